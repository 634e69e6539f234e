/*
 * Gives a node tree a place to be updated and drawn beside two running timers. onCreate takes a
 * clock slot, a tree and a viewer camera slot, the update and draw calls work on that tree, and
 * onExit hands everything back. BackSpace calls kill, while the End key toggles the sequence
 * timer.
 */
#include "devtools/seqLocatorTest.h"

#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "engine/render/sFix.h"
#include "engine/scene/node/sTree.h"

namespace {

const DevToolRegistrar kLocatorTestTool(23, "seqLocatorTest",
                                  []() -> cSequence* { return new seqLocatorTest; });

} // namespace

// Repeats the deletions of onExit for an instance destroyed without it. Both null what they
// delete, so running one after the other frees nothing twice.
seqLocatorTest::~seqLocatorTest()
{
    for (_sTree*& object : objects) {
        delete object;
        object = nullptr;
    }
    delete tree;
    tree = nullptr;
}

void seqLocatorTest::onCreate(void*)
{
    timerSlot = DevClock::take();
    tree = new _sTree;
    tree->reportRoot();
    endCount = 0;
    const long added = DevCamera::addViewer(DevCamera::channel0());
    cameraSlot = int32_t(added);
}

void seqLocatorTest::onTick(void*)
{
    if (DevInput::keyWentDown(DevClock::kKEY_END))
        DevClock::toggle(timerSlot, endCount);
    if (DevInput::keyWentDown(DevClock::kKEY_BACKSPACE))
        kill();
}

void seqLocatorTest::onUpdate(void*)
{
    if (tree)
        tree->update();
}

void seqLocatorTest::onDraw(void*)
{
    const int32_t now = DevClock::clock();
    _sFix::put(2, 2, _sFix::FIX_COLOR_WHITE, "SysTimer : %010d[ms]", now);
    _sFix::put(2, 3, _sFix::FIX_COLOR_WHITE, "SeqTimer : %010d[ms]", DevClock::elapsed(timerSlot));
    _sFix::put(2, 4, _sFix::FIX_COLOR_WHITE, "%s", "SeqLocatorTest");
    if (tree)
        tree->addScene(static_cast<_sSceneManager*>(nullptr));
    if (DevClock::promptShown(now))
        _sFix::put(20, 16, _sFix::FIX_COLOR_WHITE, "%s", "Press BackSpace to return");
}

void seqLocatorTest::onExit(void*)
{
    // The clock and camera slots are given back only here, not in the destructor.
    DevClock::release(timerSlot);
    for (_sTree*& object : objects) {
        delete object;
        object = nullptr;
    }
    long held = cameraSlot;
    DevCamera::remove(DevCamera::channel0(), held);
    cameraSlot = -1;
    delete tree;
    tree = nullptr;
}
