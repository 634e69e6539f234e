#include "devtools/seqVeloGenerator.h"

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "devtools/DevToolRegistry.h"
#include "engine/scene/math/sMatrix34.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloObject.h"

namespace {

const DevToolRegistrar kVeloGeneratorTool(25, "seqVeloGenerator", []() -> cSequence* {
    return new seqVeloGenerator(nullptr, nullptr);
});

} // namespace

seqVeloGenerator::seqVeloGenerator(char*, char*) : data(new cVeloData), object(new cVeloObject)
{
    if (cTimer* timers = cTimer::_pInstance)
        timer = timers->createTimer();
    object->initialize(data, 0);
}

seqVeloGenerator::~seqVeloGenerator()
{
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    object->destroy();
    delete object;
    data->destroy();
    delete data;
}

void seqVeloGenerator::makeName()
{
    setName("seqVeloGenerator");
}

void seqVeloGenerator::onTick(void*)
{
    object->setMatrix(_sSerial::_sMatrix34::unit);
    object->timeScale = 1.0f;
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(cUi::KEY_EXIT))
        kill();
}

void seqVeloGenerator::onUpdate(void*)
{
    previousElapsedMs = elapsedMs;
    if (timer >= 0 && cTimer::_pInstance)
        elapsedMs = cTimer::_pInstance->updateTimer(timer);
    lastStep = float(elapsedMs - previousElapsedMs) * 0.001f * 60.0f;
    object->onUpdate(lastStep);
}

void seqVeloGenerator::onDraw(void*)
{
    object->onDraw();
}
