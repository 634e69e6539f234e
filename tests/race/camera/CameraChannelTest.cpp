// A camera channel on a real scene manager, the game clock stepped by hand: its slots and update
// list, switches, timed blends with their end (paused, moving ends, a blend during a blend), the
// blends that end at once, removal of a blend's end, the hand-over to the engine camera, and the
// refusals of slots that name no camera.
#include "race/camera/cCameraChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "race/camera/cCamera.h"
#include "race/camera/cInterpolateCamera.h"
#include "tests/core/nuvoset/Capture.h"
#include "tests/race/camera/CameraTestSupport.h"

using _sSerial::_sVector3d;
using cameratest::expectMatrixEq;
using cameratest::expectVectorEq;
using cameratest::ProbeCamera;

namespace {

// Scene manager id shared by the fixture's engine view and its channel, so a channel update writes
// into view.camera. It fits 32 bits, which lets the out-of-range test build an id that narrows to
// it.
constexpr uint32_t kMANAGER = 12;

// Each search restarts one character after the last hit, so overlapping matches count: "aa" is
// found twice in "aaa". The tests use it to prove that a repeated failure is reported exactly
// once.
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Fixture with an initialized channel on a registered manager. The cameras it is given point at
// `deletions`, so the channel has to be gone before that member's life ends; TearDown sees to it,
// and a test that resets the channel earlier leaves it a harmless null.
class CameraChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs against an engine view that
        // was not registered.
        ASSERT_TRUE(view.registered);
        // Aspect 0 asks initialize to derive the ratio from the window size; a positive aspect is
        // kept as given.
        channel = std::make_unique<cCameraChannel>(kMANAGER, 0.0f);
        channel->initialize();
    }
    void TearDown() override { channel.reset(); }

    // A probe camera added to the channel at a pose; its slot.
    long addProbe(const _sVector3d& position, const _sVector3d& interest,
                  ProbeCamera** out = nullptr)
    {
        // The channel owns the camera once add accepts it and deletes it on remove or with itself;
        // the counter makes those deletions visible.
        auto* camera = new ProbeCamera(&deletions);
        camera->position = position;
        camera->interest = interest;
        // Computes the view for the pose before the channel sees it. This already counts as one
        // update, so tests that read `updates` either expect one more than the channel's frames or
        // reset the counter first.
        camera->update(false);
        const long slot = channel->add(camera);
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns a slot.
        EXPECT_GE(slot, 0);
        if (out)
            *out = camera;
        return slot;
    }

    cameratest::GameClock clock;
    cameratest::EngineView view{kMANAGER};
    std::unique_ptr<cCameraChannel> channel;
    int deletions = 0;
};

TEST_F(CameraChannelTest, InitializedChannelHasItsDefaultAndBlendCameras)
{
    EXPECT_EQ(channel->sceneManagerId, 12);
    EXPECT_EQ(channel->defaultSlot, 0);
    EXPECT_EQ(channel->currentSlot, 0);
    EXPECT_EQ(channel->previousSlot, -1);
    EXPECT_EQ(channel->blendSlot, 15);
    ASSERT_NE(channel->defaultCamera, nullptr);
    EXPECT_EQ(channel->getCamera(0), channel->defaultCamera);
    EXPECT_EQ(channel->getCamera(15), channel->blendCamera);
    EXPECT_EQ(channel->getCurrent(), channel->defaultCamera);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_FLOAT_EQ(channel->getInterpolateRate(), 0.0f);
    EXPECT_TRUE(channel->changed);
    EXPECT_FLOAT_EQ(channel->aspect, 800.0f / 600.0f) << "window width / height";
    // The default camera alone is moved by the channel's list. The blend camera depends on its two
    // ends, so it is kept out of that list although it holds slot 15.
    ASSERT_EQ(channel->updateCount, 1) << "the blend camera is not in the update list";
    EXPECT_EQ(channel->updateList[0], channel->defaultCamera);

    cCameraChannel given(3, 2.0f);
    given.initialize();
    EXPECT_FLOAT_EQ(given.aspect, 2.0f) << "a given aspect stays";
}

TEST_F(CameraChannelTest, InitializeRunsOnce)
{
    // Keeping both pointers shows that a second initialize neither replaces the two built-in
    // cameras nor adds the default to the update list again.
    cCamera* first = channel->defaultCamera;
    cInterpolateCamera* blend = channel->blendCamera;
    channel->initialize();
    EXPECT_EQ(channel->defaultCamera, first);
    EXPECT_EQ(channel->blendCamera, blend);
    EXPECT_EQ(channel->updateCount, 1);
}

TEST_F(CameraChannelTest, WindowWithoutHeightGivesAspectOne)
{
    // The aspect is taken during initialize, and the fixture's channel already has its own, so a
    // new channel is built after the height is cleared. Width divided by 0 must not reach the
    // projection.
    _sSystem::ulWindowSizeY = 0;
    cCameraChannel flat(kMANAGER, 0.0f);
    flat.initialize();
    EXPECT_FLOAT_EQ(flat.aspect, 1.0f);
}

TEST_F(CameraChannelTest, FourteenCamerasFillSlotsOneToFourteen)
{
    // Of the 16 slots, 0 holds the default camera and 15 the blend camera, which leaves 1 to 14,
    // handed out in ascending order.
    for (long expected = 1; expected <= 14; ++expected)
        EXPECT_EQ(addProbe({0, 0, 5}, _sVector3d::zero), expected);
    // The refused camera lives on the stack: had the channel taken it, deleting it later would be
    // undefined behaviour.
    ProbeCamera spare(&deletions);
    EXPECT_EQ(channel->add(&spare), -1) << "no slot is left";
    // Fourteen added cameras plus the default; the blend camera is not counted.
    EXPECT_EQ(channel->updateCount, 15);
    for (int32_t i = 0; i < channel->updateCount; ++i)
        EXPECT_NE(channel->updateList[i], &spare);
    // The channel is destroyed here so the count can be read before `spare` goes out of scope and
    // runs its own destructor.
    channel.reset();
    EXPECT_EQ(deletions, 14) << "the channel deletes what it owns and not the refused camera";
}

TEST_F(CameraChannelTest, AddRefusesNullAndCamerasItHolds)
{
    EXPECT_EQ(channel->add(nullptr), -1);
    ProbeCamera* camera = nullptr;
    const long slot = addProbe({0, 0, 5}, _sVector3d::zero, &camera);
    EXPECT_EQ(channel->add(camera), -1) << "a second slot would delete it twice";
    // The blend camera is absent from the update list, so a duplicate check that searched only
    // that list would miss it.
    EXPECT_EQ(channel->add(channel->blendCamera), -1);
    EXPECT_EQ(channel->add(channel->defaultCamera), -1);
    EXPECT_EQ(channel->updateCount, 2);
    EXPECT_EQ(channel->getCamera(slot), camera);
}

TEST_F(CameraChannelTest, RemovingTheCurrentCameraFallsBackToTheDefault)
{
    const long a = addProbe({0, 0, 5}, _sVector3d::zero);
    const long b = addProbe({5, 0, 0}, _sVector3d::zero);
    channel->setCurrent(a);
    // setCurrent moves the slot that was current, here the default's 0, into previousSlot.
    EXPECT_EQ(channel->previousSlot, 0);
    // Cleared by hand so that the true value checked further down can only come from the removal.
    channel->changed = false;

    EXPECT_EQ(channel->remove(b), 1);
    EXPECT_EQ(channel->currentSlot, a) << "removing another camera leaves the current one";
    EXPECT_EQ(channel->previousSlot, 0);
    EXPECT_EQ(channel->getCamera(b), nullptr);

    EXPECT_EQ(channel->remove(a), 1);
    EXPECT_EQ(channel->currentSlot, 0);
    // After the fallback previousSlot still names the slot just emptied, so it must not be taken
    // as proof that a camera is there.
    EXPECT_EQ(channel->previousSlot, a);
    EXPECT_TRUE(channel->changed);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(channel->updateCount, 1);
    EXPECT_EQ(channel->updateList[0], channel->defaultCamera);
}

TEST_F(CameraChannelTest, SlotsThatNameNoCameraAreRefused)
{
    const long filled = addProbe({0, 0, 5}, _sVector3d::zero);
    // The current slot is made different from the default, so a refused switch that fell back to
    // slot 0 would be noticed.
    channel->setCurrent(filled);
    struct Case
    {
        const char* name;
        long slot;
    };
    // 4294967296 is 2^32, whose low 32 bits are 0: a range check made after narrowing to 32 bits
    // would accept it as the default camera. Slot 9 is inside the table but was never filled.
    const Case cases[] = {
        {"none", -1},           {"negative", -7},
        {"past the table", 16}, {"wraps to slot 0 when narrowed", 4294967296L},
        {"empty", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps an earlier case's message from satisfying this one. It
        // spans all three calls, so it proves at least one report among them.
        nuvotest::OutputCapture output;
        EXPECT_EQ(channel->getCamera(c.slot), nullptr);
        EXPECT_EQ(channel->remove(c.slot), 0);
        channel->setCurrent(c.slot);
        EXPECT_EQ(channel->currentSlot, filled);
        EXPECT_NE(output.text().find("holds no camera"), std::string::npos);
    }
    EXPECT_EQ(channel->updateCount, 2);
    EXPECT_EQ(deletions, 0);
}

TEST_F(CameraChannelTest, DefaultAndBlendCamerasCannotBeRemoved)
{
    nuvotest::OutputCapture output;
    // The channel falls back to slot 0 and shows blends through slot 15, so both have to stay
    // filled. A refusal returns 0 and leaves the camera in place.
    EXPECT_EQ(channel->remove(0), 0);
    EXPECT_EQ(channel->remove(15), 0);
    EXPECT_EQ(channel->getCamera(0), channel->defaultCamera);
    EXPECT_EQ(channel->getCamera(15), channel->blendCamera);
    EXPECT_NE(output.text().find("default camera"), std::string::npos);
    EXPECT_NE(output.text().find("blend camera"), std::string::npos);
}

TEST_F(CameraChannelTest, BlendEndsWhenItsGameTimeHasPassed)
{
    const long target = addProbe({10, 0, 0}, _sVector3d::zero);
    // Starting a blend makes slot 15 current at once; the target slot is only remembered in
    // blendTargetSlot until the end.
    channel->interpolate(target, 200);
    EXPECT_TRUE(channel->isInterpolating());
    EXPECT_EQ(channel->currentSlot, 15);
    EXPECT_EQ(channel->previousSlot, 0);
    EXPECT_EQ(channel->blendTargetSlot, target);
    EXPECT_EQ(channel->getCurrent(), channel->blendCamera) << "the blend camera is shown";
    EXPECT_EQ(channel->blendCamera->from, channel->defaultCamera);
    EXPECT_EQ(channel->blendCamera->to, channel->getCamera(target));

    // 100 ms of 200 gives a rate of 0.5, which the channel reads through to the blend camera.
    clock.step(100);
    channel->update(false);
    EXPECT_TRUE(channel->isInterpolating());
    EXPECT_FLOAT_EQ(channel->getInterpolateRate(), 0.5f);
    EXPECT_FLOAT_EQ(channel->getInterpolateRate(), channel->blendCamera->rate);
    clock.step(99);
    channel->update(false);
    EXPECT_TRUE(channel->isInterpolating()) << "199 ms of 200";

    // The end is inclusive: at exactly 200 ms the target becomes current, the blend slot becomes
    // the previous one, and the blend camera drops its ends, duration and timer.
    clock.step(1);
    channel->update(false);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_EQ(channel->currentSlot, target);
    EXPECT_EQ(channel->previousSlot, 15);
    EXPECT_FLOAT_EQ(channel->getInterpolateRate(), 0.0f);
    EXPECT_EQ(channel->blendCamera->from, nullptr);
    EXPECT_EQ(channel->blendCamera->to, nullptr);
    EXPECT_EQ(channel->blendCamera->duration, 0);
    EXPECT_EQ(clock.timersInUse(), 0) << "the blend's timer is given back";
}

TEST_F(CameraChannelTest, PausedGameHoldsTheBlend)
{
    const long target = addProbe({10, 0, 0}, _sVector3d::zero);
    channel->interpolate(target, 200);
    // 50 ms of 200 puts the rate at 0.25 before the pause.
    clock.step(50);
    channel->update(false);
    cTimer::pause();
    // 30 steps of 16 ms make 480 ms, far more than the 150 ms left, so a blend that kept counting
    // while paused would have ended here.
    for (int frame = 0; frame < 30; ++frame) {
        clock.step(16);
        channel->update(true);
    }
    EXPECT_TRUE(channel->isInterpolating());
    EXPECT_FLOAT_EQ(channel->getInterpolateRate(), 0.25f);
    cTimer::resume();
    // 50 ms before the pause and 150 ms after it add up to the full 200 ms.
    clock.step(150);
    channel->update(false);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_EQ(channel->currentSlot, target);
}

// The ends stay in the update list during a blend: a moving end is followed.
TEST_F(CameraChannelTest, BlendMixesTheEndsAsTheyMove)
{
    ProbeCamera* mover = nullptr;
    const long target = addProbe({10, 0, 0}, _sVector3d::zero, &mover);
    // Set after addProbe, whose own update would otherwise have moved the camera before the test
    // began.
    mover->moveX = 1.0f;
    channel->interpolate(target, 200);
    clock.step(50);
    channel->update(false);
    // The default camera stands at (1, 1, 1); the mover was at 10 and moved to 11 this frame.
    const cCamera& shown = *channel->getCurrent();
    // This gives 3.5. Had the blend been mixed before its ends were updated, it would have used 10
    // instead of 11 and given 3.25, so the order inside update is tested here.
    EXPECT_FLOAT_EQ(shown.position.x, 0.75f * 1.0f + 0.25f * 11.0f);
    EXPECT_FLOAT_EQ(shown.position.y, 0.75f);
    EXPECT_FLOAT_EQ(shown.position.z, 0.75f);
    // One update from addProbe and one from the channel: being an end of the blend does not move
    // the camera a second time in a frame.
    EXPECT_EQ(mover->updates, 2);
}

TEST_F(CameraChannelTest, BlendDuringABlendStartsFromTheBlendCamera)
{
    const long first = addProbe({10, 0, 0}, _sVector3d::zero);
    const long second = addProbe({0, 0, -10}, _sVector3d::zero);
    channel->interpolate(first, 200);
    clock.step(100);
    channel->update(false);
    // A copy, because the blend camera's position changes later. Halfway from (1, 1, 1) to (10, 0,
    // 0) is (5.5, 0.5, 0.5).
    const _sVector3d midway = channel->blendCamera->position;

    channel->interpolate(second, 200);
    // The blend camera is its own start, so its present pose has to serve as the fixed starting
    // point; going back to the default camera would make the view jump.
    EXPECT_EQ(channel->blendCamera->from, channel->blendCamera);
    EXPECT_EQ(channel->blendTargetSlot, second);
    EXPECT_EQ(channel->previousSlot, 15);
    EXPECT_EQ(clock.timersInUse(), 1) << "the first blend's timer is given back";
    // No time has passed since the second blend began, so its rate is 0 and the pose must equal
    // the start.
    channel->update(false);
    SCOPED_TRACE("the view goes on from midway");
    expectVectorEq(channel->blendCamera->position, midway);
    // The second blend runs its own full 200 ms, counted from its start and not from that of the
    // first.
    clock.step(200);
    channel->update(false);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_EQ(channel->currentSlot, second);
}

TEST_F(CameraChannelTest, SetCurrentDuringABlendIsUndoneByItsEnd)
{
    const long target = addProbe({10, 0, 0}, _sVector3d::zero);
    const long other = addProbe({0, 0, 10}, _sVector3d::zero);
    channel->interpolate(target, 200);
    // A plain switch changes what is shown but does not cancel the blend: its timer runs on, and
    // its end makes the blend target current. A caller who wants the switch to last has to account
    // for that.
    channel->setCurrent(other);
    EXPECT_EQ(channel->currentSlot, other);
    EXPECT_TRUE(channel->isInterpolating());
    clock.step(200);
    channel->update(false);
    EXPECT_EQ(channel->currentSlot, target);
    EXPECT_EQ(channel->previousSlot, other);
}

// Blends that cannot run end at once, as a finished blend ends.
TEST_F(CameraChannelTest, BlendsThatCannotRunEndAtOnce)
{
    struct Case
    {
        const char* name;
        long target; // kADDED: the added camera's slot
        long duration;
        bool exhaustTimers;
        long expectedCurrent; // kADDED: the added camera's slot
        long expectedPrevious;
    };
    // Lies outside slots 0 to 15, so as a marker it cannot be confused with a slot the cases
    // really use.
    constexpr long kADDED = 100;
    // A target without a camera ends on the default. Slot 7 is then kept as previous because it is
    // in the table, while 40 gives -1, just as -1 does. With a valid target but no time or no
    // timer, the result is that of a finished blend: target current, 15 previous.
    const Case cases[] = {
        {"to slot -1", -1, 200, false, 0, -1},
        {"to an empty slot", 7, 200, false, 0, 7},
        {"to a slot past the table", 40, 200, false, 0, -1},
        {"to the blend camera", 15, 200, false, 15, 15},
        {"of 0 ms", kADDED, 0, false, kADDED, 15},
        {"of a negative time", kADDED, -5, false, kADDED, 15},
        {"without a free timer", kADDED, 200, true, kADDED, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own clock and channel, so exhausted timers do not affect the next
        // case. The clock is declared first and therefore outlives the channel that uses it.
        cameratest::GameClock fresh;
        cCameraChannel probe(kMANAGER, 0.0f);
        probe.initialize();
        const long added = probe.add(new cCamera);
        ASSERT_EQ(added, 1);
        if (c.exhaustTimers)
            fresh.exhaust();
        // Taken after the optional exhaustion, so the same comparison works whether the timers
        // were free or all in use.
        const int32_t timersBefore = fresh.timersInUse();
        probe.interpolate(c.target == kADDED ? added : c.target, c.duration);
        EXPECT_FALSE(probe.isInterpolating());
        EXPECT_EQ(probe.currentSlot, c.expectedCurrent == kADDED ? added : c.expectedCurrent);
        EXPECT_EQ(probe.previousSlot, c.expectedPrevious);
        EXPECT_EQ(probe.blendCamera->from, nullptr);
        EXPECT_EQ(probe.blendCamera->to, nullptr);
        EXPECT_FALSE(probe.blendCamera->holdsTimer());
        EXPECT_EQ(fresh.timersInUse(), timersBefore) << "no timer is kept";
        EXPECT_NE(probe.getCurrent(), nullptr);
        // A further frame shows that nothing left over from the refused blend starts it again.
        probe.update(false);
        EXPECT_FALSE(probe.isInterpolating());
    }
}

TEST_F(CameraChannelTest, RemovingTheBlendTargetEndsTheBlendFirst)
{
    ProbeCamera* target = nullptr;
    const long slot = addProbe({10, 0, 0}, _sVector3d::zero, &target);
    channel->interpolate(slot, 200);
    clock.step(50);
    channel->update(false);
    // Two steps in order: ending the blend makes the target current, then removing the current
    // camera falls back to the default. That is why previousSlot ends as the removed slot and not
    // as 15.
    EXPECT_EQ(channel->remove(slot), 1);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_EQ(channel->blendCamera->to, nullptr);
    EXPECT_EQ(channel->currentSlot, 0) << "the target was current at the blend's end";
    EXPECT_EQ(channel->previousSlot, slot);
    EXPECT_EQ(clock.timersInUse(), 0);
    // The blend camera no longer reads the deleted camera (the sanitizer would report it).
    clock.step(100);
    // A frame after the deletion would touch freed memory if the blend camera still held its
    // pointer to the target.
    channel->update(false);
    EXPECT_EQ(channel->getCurrent(), channel->defaultCamera);
}

TEST_F(CameraChannelTest, RemovingTheBlendStartEndsTheBlendFirst)
{
    const long start = addProbe({0, 0, 10}, _sVector3d::zero);
    const long target = addProbe({10, 0, 0}, _sVector3d::zero);
    channel->setCurrent(start);
    channel->interpolate(target, 200);
    // The end of the blend has already made the target current when the start is deleted, so no
    // fallback follows and previousSlot stays 15.
    EXPECT_EQ(channel->remove(start), 1);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_EQ(channel->blendCamera->from, nullptr);
    EXPECT_EQ(channel->currentSlot, target);
    EXPECT_EQ(channel->previousSlot, 15);
    clock.step(100);
    channel->update(false);
    EXPECT_EQ(channel->getCurrent(), channel->getCamera(target));
}

TEST_F(CameraChannelTest, RemovingAnotherCameraLeavesTheBlendRunning)
{
    const long target = addProbe({10, 0, 0}, _sVector3d::zero);
    const long other = addProbe({0, 0, 10}, _sVector3d::zero);
    channel->interpolate(target, 200);
    // This camera is neither end of the blend, so only its own slot and list entry are affected.
    EXPECT_EQ(channel->remove(other), 1);
    EXPECT_TRUE(channel->isInterpolating());
    EXPECT_EQ(channel->currentSlot, 15);
}

TEST_F(CameraChannelTest, ReplacingTheBlendCameraDeletesTheOldOneOnce)
{
    int replaced = 0;
    // Counts its deletions through a pointer, since the object itself is gone by the time the
    // count is read.
    struct CountedBlend : cInterpolateCamera
    {
        explicit CountedBlend(int* counter) : deleted(counter) {}
        ~CountedBlend() override { ++*deleted; }
        int* deleted;
    };
    auto* first = new CountedBlend(&replaced);
    EXPECT_EQ(channel->setInterporateCamera(first), 15);
    EXPECT_EQ(channel->blendCamera, first);
    // Installing the same camera again must be recognised before the old one is deleted, or the
    // channel would be left with a dangling pointer.
    EXPECT_EQ(channel->setInterporateCamera(first), 15) << "the installed camera again";
    EXPECT_EQ(replaced, 0);
    auto* second = new CountedBlend(&replaced);
    EXPECT_EQ(channel->setInterporateCamera(second), 15);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(channel->getCamera(15), second);
    EXPECT_EQ(channel->updateCount, 1) << "never in the update list";
    EXPECT_EQ(channel->setInterporateCamera(nullptr), -1);
    // The installed camera writes to the local `replaced` when deleted, so the channel has to go
    // before this function returns; TearDown would be too late.
    channel.reset();
    EXPECT_EQ(replaced, 2);
}

TEST_F(CameraChannelTest, ReplacingTheBlendCameraDuringABlendEndsIt)
{
    const long target = addProbe({10, 0, 0}, _sVector3d::zero);
    channel->interpolate(target, 200);
    // The running blend is finished first, though none of its 200 ms has passed: its target
    // becomes current and its timer is returned before the new camera takes over.
    EXPECT_EQ(channel->setInterporateCamera(new cInterpolateCamera), 15);
    EXPECT_FALSE(channel->isInterpolating());
    EXPECT_EQ(channel->currentSlot, target);
    EXPECT_EQ(clock.timersInUse(), 0);
}

// Before initialize, the table rule can put a camera into slot 15: it is not replaced.
TEST_F(CameraChannelTest, BlendSlotHeldByAnotherCameraIsNotTaken)
{
    cCameraChannel raw(kMANAGER, 1.0f);
    // Without initialize no slot is reserved, so adding fills all of 0 to 15 and leaves no place
    // for either built-in camera.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(raw.add(new ProbeCamera(&deletions)), i);
    nuvotest::OutputCapture output;
    raw.initialize();
    EXPECT_EQ(raw.defaultCamera, nullptr);
    EXPECT_EQ(raw.blendCamera, nullptr);
    EXPECT_EQ(raw.currentSlot, -1);
    EXPECT_NE(output.text().find("no default camera"), std::string::npos);
    EXPECT_NE(output.text().find("no blend camera"), std::string::npos);
    // Removal has to work although there is no default camera to fall back to; the current slot is
    // still -1 here.
    ASSERT_EQ(raw.remove(3), 1);
    raw.interpolate(5, 200);
    EXPECT_EQ(raw.currentSlot, 5) << "without a blend camera the switch is immediate";
    EXPECT_FALSE(raw.isInterpolating());
    // A frame has to pass with both built-in camera pointers null.
    raw.update(false);
}

TEST_F(CameraChannelTest, UpdateHandsTheCurrentCameraToTheEngineCamera)
{
    ProbeCamera* camera = nullptr;
    const long slot = addProbe({3, 4, 12}, {1, 1, 0}, &camera);
    // The lens values are set after the camera was added, and the channel reads them from the
    // camera during its update.
    camera->fov = 0.9f;
    camera->nearClip = 0.5f;
    camera->farClip = 2500.0f;
    channel->setCurrent(slot);
    channel->update(false);

    const _sCamera& engine = view.camera;
    expectMatrixEq(engine.mView, camera->view);
    expectVectorEq(engine.vEye, {3, 4, 12});
    expectVectorEq(engine.vTarget, {1, 1, 0});
    // From eye to target is (-2, -3, -12), of length about 12.53; the engine gets that line scaled
    // to length 1.
    const _sVector3d line = (_sVector3d(1, 1, 0) - _sVector3d(3, 4, 12)).normalized();
    expectVectorEq(engine.vDirection, line);
    EXPECT_TRUE(engine.mProjection
                == cameratest::perspective(0.9f, 800.0f / 600.0f, 0.5f, 2500.0f));
    EXPECT_FLOAT_EQ(engine.fFovY, 0.9f);
    EXPECT_FLOAT_EQ(engine.fNear, 0.5f);
    EXPECT_FLOAT_EQ(engine.fFar, 2500.0f);

    // The aspect belongs to the channel and not to the camera, so the same camera yields a new
    // projection on the next update.
    channel->setAspect(2.0f);
    channel->update(false);
    EXPECT_TRUE(engine.mProjection == cameratest::perspective(0.9f, 2.0f, 0.5f, 2500.0f));
}

TEST_F(CameraChannelTest, UpdateMovesOnlyActiveCamerasWithThePauseFlag)
{
    ProbeCamera* moving = nullptr;
    ProbeCamera* still = nullptr;
    addProbe({0, 0, 10}, _sVector3d::zero, &moving);
    const long stillSlot = addProbe({0, 0, 20}, _sVector3d::zero, &still);
    // addProbe has already updated each camera once, so the counters start again from 0.
    moving->updates = still->updates = 0;
    still->active = false;
    // Would shift the camera to x = 5 if the channel updated it in spite of its being inactive,
    // and the eye check below would then fail.
    still->moveX = 5.0f;
    channel->setCurrent(stillSlot);
    channel->update(true);
    EXPECT_EQ(moving->updates, 1);
    EXPECT_TRUE(moving->lastPaused);
    EXPECT_EQ(still->updates, 0);
    // An inactive current camera still drives the engine camera.
    expectVectorEq(view.camera.vEye, {0, 0, 20});
    expectMatrixEq(view.camera.mView, still->view);
}

TEST_F(CameraChannelTest, EyeOnItsTargetKeepsTheEngineDirection)
{
    const long slot = addProbe({0, 0, 5}, _sVector3d::zero);
    channel->setCurrent(slot);
    channel->update(false);
    // Copied after a valid frame, as the value the engine has to keep.
    const _sVector3d direction = view.camera.vDirection;
    // The line from eye to target now has length 0 and cannot be normalized; dividing by that
    // length would spread NaN into the direction and the view.
    channel->getCurrent()->interest = channel->getCurrent()->position;
    channel->update(false);
    expectVectorEq(view.camera.vDirection, direction);
    EXPECT_FALSE(std::isnan(view.camera.mView.m[0][0]));
}

TEST_F(CameraChannelTest, PerspectiveWithoutAFiniteMatrixIsNotSetAndReportedOnce)
{
    const long slot = addProbe({0, 0, 5}, _sVector3d::zero);
    channel->setCurrent(slot);
    // One valid frame first, so that a usable projection is in place for the first case to
    // preserve.
    channel->update(false);
    struct Case
    {
        const char* name;
        float fov, nearClip, farClip;
    };
    // In a perspective matrix fov 0 makes the tangent of the half angle 0 and equal planes make
    // the depth range 0, and both are divisors. NaN compares false with everything, so a test such
    // as far <= near does not catch it.
    const Case cases[] = {
        {"fov 0", 0.0f, 0.1f, 100.0f},
        {"fov pi", _sMath::PI, 0.1f, 100.0f},
        {"near equals far", 0.8f, 10.0f, 10.0f},
        {"near 0", 0.8f, 0.0f, 10.0f},
        {"NaN far", 0.8f, 0.1f, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const _sSerial::_sMatrix44 good = view.camera.mProjection;
        cCamera* current = channel->getCurrent();
        current->fov = c.fov;
        current->nearClip = c.nearClip;
        current->farClip = c.farClip;
        nuvotest::OutputCapture output;
        // Two bad frames in a row with one message between them: the report is not repeated every
        // frame.
        channel->update(false);
        channel->update(false);
        EXPECT_TRUE(view.camera.mProjection == good);
        EXPECT_EQ(count(output.text(), "make no perspective"), 1u);
        current->fov = 0.8f;
        current->nearClip = 0.1f;
        current->farClip = 100.0f;
        // A valid frame restores the projection. The next case then expects a report of its own,
        // so one failure does not silence later ones for good.
        channel->update(false);
        EXPECT_TRUE(view.camera.mProjection
                    == cameratest::perspective(0.8f, 800.0f / 600.0f, 0.1f, 100.0f));
    }
}

TEST_F(CameraChannelTest, MissingSceneManagerOrEngineCameraIsSkippedAndReportedOnce)
{
    ProbeCamera* camera = nullptr;
    const long slot = addProbe({0, 0, 5}, _sVector3d::zero, &camera);
    channel->setCurrent(slot);
    const long target = addProbe({9, 0, 0}, _sVector3d::zero);
    {
        nuvotest::OutputCapture output;
        view.manager.attachCamera(nullptr);
        channel->update(false);
        channel->update(false);
        EXPECT_EQ(count(output.text(), "has no attached camera"), 1u);
        // One update from addProbe and two from the channel's frames: missing output does not stop
        // the cameras.
        EXPECT_EQ(camera->updates, 3) << "the cameras move on";
    }
    view.manager.attachCamera(&view.camera);
    channel->update(false);
    expectVectorEq(view.camera.vEye, {0, 0, 5});
    {
        nuvotest::OutputCapture output;
        view.manager.terminate();
        ASSERT_EQ(_sSceneManager::get(kMANAGER), nullptr);
        // The whole 100 ms blend starts and ends while the manager is gone, which shows that its
        // timing rests on the game clock alone.
        channel->interpolate(target, 100);
        clock.step(100);
        channel->update(false);
        channel->update(false);
        EXPECT_EQ(count(output.text(), "has not been created"), 1u);
        EXPECT_FALSE(channel->isInterpolating()) << "the blend goes on without the manager";
        EXPECT_EQ(channel->currentSlot, target);
    }
    // The channel identifies its manager by id, so it picks up the newly initialized one without
    // being told; the engine camera has to be attached again.
    ASSERT_TRUE(view.manager.initialize(kMANAGER));
    view.manager.attachCamera(&view.camera);
    channel->update(false);
    expectVectorEq(view.camera.vEye, {9, 0, 0});
}

TEST_F(CameraChannelTest, SceneManagerOutsideTheTableDrivesNothing)
{
    // 4294967308 is 2^32 + 12, which narrows to the fixture's valid manager 12. The id must be
    // checked at full width, or this channel would drive that manager's camera.
    for (const long id : {-1L, 48L, 4294967308L}) {
        SCOPED_TRACE(id);
        nuvotest::OutputCapture output;
        cCameraChannel outside(id, 1.0f);
        outside.initialize();
        // A refused id is stored as -1, and update has to run with it without reaching any engine
        // camera.
        EXPECT_EQ(outside.sceneManagerId, -1);
        outside.update(false);
        EXPECT_NE(output.text().find("outside the table"), std::string::npos);
    }
}

} // namespace
