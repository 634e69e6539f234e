/*
 * Drives the car model cacher through one full pass and shows its progress as a bar and as text.
 * onCreate builds a fresh bar and a fresh global cacher, onTick advances the cacher and resizes
 * the bar, and onExit frees both. A null cacher is treated as complete, so the step still reaches
 * its hold time and ends.
 */
#include "app/main/seqInitModel.h"

#include "app/base/cTimer.h"
#include "carmodel/cache/cCarModelCacher.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloProgressBar.h"

seqInitModel::seqInitModel() : finishTime(cTimer::now()) {}

// The bar is owned: a step deleted without its exit (a manager torn down mid-run) frees it too.
seqInitModel::~seqInitModel()
{
    destroyEffect(progressBar);
}

void seqInitModel::makeName()
{
    setName("InitModel");
}

// Whole percents are cut, not rounded: 0.375 becomes 37.5 and then 37. A rate of 5.0 is first held
// to 2.0, giving 200, which the bar's own limit brings down to full.
float seqInitModel::barFraction(float completedRate)
{
    // Clamped before the conversion: a rate far out of range must not overflow the integer.
    const float rate = completedRate < 0.0f ? 0.0f : (completedRate > 2.0f ? 2.0f : completedRate);
    return cVeloProgressBar::fraction(int(rate * 100.0f));
}

void seqInitModel::onCreate(void*)
{
    step = kSTEP_SHOW;
    destroyEffect(progressBar);
    progressBar = new cVeloProgressBar;
    progressBar->initialize(cVeloProgressBar::kTRUNK);
    // A cacher left from an earlier run is destroyed and deleted before the global pointer is
    // replaced; otherwise it would leak.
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
    if (progressBar)
        progressBar->setLayerDrawW(cVeloProgressBar::kBAR_CODE, cVeloProgressBar::kBAR_LAYER,
                                   drawWidth);
}

void seqInitModel::onTick(void*)
{
    cCarModelCacher* cacher = cCarModelCacher::_pInstance;
    switch (step) {
    case kSTEP_SHOW:
        if (progressBar) {
            progressBar->open();
            // The full width must be read here, before showRate first changes the layer's width,
            // since every later width is a share of it. On failure the zeros make the drawn width
            // 0.
            if (!progressBar->getLayerDrawUVWH(cVeloProgressBar::kBAR_CODE,
                                               cVeloProgressBar::kBAR_LAYER, barU, barV, barWidth,
                                               barHeight))
                barU = barV = barWidth = barHeight = 0.0f;
        }
        step = kSTEP_LOADING;
        if (cacher)
            cacher->update();
        break;
    case kSTEP_LOADING:
        // Completion is tested before updating, so a finished cacher gets no further update.
        // showRate below still runs on that tick and sets the final width.
        if (!cacher || cacher->isCompleted()) {
            step = kSTEP_FINISHED;
            finishTime = cTimer::now();
            if (progressBar)
                progressBar->close();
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
    // The text rounds where the bar cuts: a rate of 0.996 prints 100 % while the bar stands at 99
    // %.
    const double percent = double(cacher ? cacher->getCompletedRate() : 1.0f) * 100.0;
    const long column = long(_sSystem::ulWindowSizeX / 16) - 13;
    const long row = long(_sSystem::ulWindowSizeY / 32);
    _sFix::put(column, row, _sFix::FIX_COLOR_WHITE, "Initializing Model... %3.0f %%", percent);
}

void seqInitModel::onExit(void*)
{
    destroyEffect(progressBar);
    if (cCarModelCacher* cacher = cCarModelCacher::_pInstance) {
        cacher->destroy();
        delete cacher;
        cCarModelCacher::_pInstance = nullptr;
    }
}
