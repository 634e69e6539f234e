/*
 * Holds one clock timer and one viewer camera from onCreate to onExit, which gives both back; in
 * between onTick reads keys and onDraw shows the clocks, so nothing is simulated and the timing is
 * that of a bare frame.
 */
#include "devtools/seqMomentumTest.h"

#include "cabinet/cUi.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"

namespace {

const DevToolRegistrar kMomentumTestTool(8, "seqMomentumTest",
                                  []() -> cSequence* { return new seqMomentumTest; });

} // namespace

void seqMomentumTest::onCreate(void*)
{
    timerSlot = DevClock::take();
    endCount = 0;
    const long added = DevCamera::addViewer(DevCamera::mainChannel());
    cameraSlot = int32_t(added);
}

void seqMomentumTest::onTick(void*)
{
    if (DevInput::keyWentDown(DevClock::kKEY_END))
        DevClock::toggle(timerSlot, endCount);
    // With no UI object the exit key can't be read, and BackSpace alone ends the tool.
    const cUi* ui = cUi::pInstance;
    if (DevInput::keyWentDown(DevClock::kKEY_BACKSPACE) || (ui && ui->checkTrg(cUi::KEY_EXIT)))
        kill();
}

void seqMomentumTest::onUpdate(void*) {}

void seqMomentumTest::onDraw(void*)
{
    DevClock::drawClocks(timerSlot);
}

void seqMomentumTest::onExit(void*)
{
    DevClock::release(timerSlot);
    long held = cameraSlot;
    DevCamera::remove(DevCamera::mainChannel(), held);
    cameraSlot = -1;
}
