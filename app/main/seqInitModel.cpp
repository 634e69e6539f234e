#include "app/main/seqInitModel.h"

#include "app/base/cTimer.h"
#include "carmodel/cache/cCarModelCacher.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"

seqInitModel::seqInitModel() : finishTime(cTimer::now()) {}

void seqInitModel::makeName()
{
    setName("InitModel");
}

float seqInitModel::barFraction(float completedRate)
{
    const int percent = int(completedRate * 100.0f);
    if (percent < 1)
        return 0.01f;
    if (percent > 100)
        return 1.0f;
    return float(percent) / 100.0f;
}

void seqInitModel::onCreate(void*)
{
    step = kSTEP_SHOW;
    if (cCarModelCacher* earlier = cCarModelCacher::_pInstance) {
        earlier->destroy();
        delete earlier;
    }
    cCarModelCacher::_pInstance = new cCarModelCacher;
    cCarModelCacher::_pInstance->initialize();
}

void seqInitModel::showRate()
{
    const cCarModelCacher* cacher = cCarModelCacher::_pInstance;
    drawWidth = barFraction(cacher ? cacher->getCompletedRate() : 1.0f) * barWidth;
}

void seqInitModel::onTick(void*)
{
    cCarModelCacher* cacher = cCarModelCacher::_pInstance;
    switch (step) {
    case kSTEP_SHOW:
        step = kSTEP_LOADING;
        if (cacher)
            cacher->update();
        break;
    case kSTEP_LOADING:
        if (!cacher || cacher->isCompleted()) {
            step = kSTEP_FINISHED;
            finishTime = cTimer::now();
        } else {
            cacher->update();
        }
        showRate();
        break;
    default:
        if (cTimer::now() - finishTime >= kHOLD_MS)
            kill();
        break;
    }
}

void seqInitModel::onDraw(void*)
{
    if (!isTextShown(cTimer::now()))
        return;
    const cCarModelCacher* cacher = cCarModelCacher::_pInstance;
    const double percent = double(cacher ? cacher->getCompletedRate() : 1.0f) * 100.0;
    const long column = long(_sSystem::ulWindowSizeX / 16) - 13;
    const long row = long(_sSystem::ulWindowSizeY / 32);
    _sFix::put(column, row, _sFix::FIX_COLOR_WHITE, "Initializing Model... %3.0f %%", percent);
}

void seqInitModel::onExit(void*)
{
    if (cCarModelCacher* cacher = cCarModelCacher::_pInstance) {
        cacher->destroy();
        delete cacher;
        cCarModelCacher::_pInstance = nullptr;
    }
}
