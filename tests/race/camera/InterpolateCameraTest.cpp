// The blend camera on its own, the game clock stepped by hand: the mix of its two ends by the
// fraction of game time passed, the timer it takes and gives back, a paused clock, and the
// blends it cannot time (no timer pool, no free timer, no duration), which end instead of
// waiting for ever.
#include "race/camera/cInterpolateCamera.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/race/camera/CameraTestSupport.h"

using _sSerial::_sVector3d;
using cameratest::expectVectorEq;

namespace {

// Drives a blend from start, which records the two end cameras and takes a timer, through clock
// steps and updates, which turn the elapsed game time into rate and mix pose and lens by it, to
// the release of the timer at rate 1. The blend keeps pointers to from and to, so both must
// outlive its use. The GameClock member installs the pool the blends draw on; each blend is a
// local of its test and is destroyed before that pool.
class InterpolateCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ends differ in each lens value and in both points, by round amounts, so a value left
        // out of the mix cannot pass unnoticed.
        from.position = {0.0f, 0.0f, 10.0f};
        from.interest = {0.0f, 0.0f, 0.0f};
        from.fov = 1.0f;
        from.nearClip = 0.5f;
        from.farClip = 100.0f;
        from.lens = 100.0f;
        to.position = {10.0f, 0.0f, 0.0f};
        to.interest = {0.0f, 2.0f, 0.0f};
        to.fov = 0.5f;
        to.nearClip = 1.5f;
        to.farClip = 300.0f;
        to.lens = 300.0f;
    }

    cameratest::GameClock clock;
    cCamera from;
    cCamera to;
};

TEST_F(InterpolateCameraTest, StartsIdle)
{
    cInterpolateCamera blend;
    EXPECT_EQ(blend.kind, cCamera::KIND_PLAIN);
    EXPECT_EQ(blend.from, nullptr);
    EXPECT_EQ(blend.to, nullptr);
    EXPECT_EQ(blend.timer, -1);
    EXPECT_EQ(blend.duration, 0);
    EXPECT_FLOAT_EQ(blend.rate, 1.0f);
    // An idle blend has rate 1 and no ends; update must not build a view from missing cameras.
    const _sSerial::_sMatrix34 before = blend.view;
    blend.update(false);
    EXPECT_TRUE(blend.view == before) << "an idle blend does nothing";
}

TEST_F(InterpolateCameraTest, MixesTheEndsByTheGameTimePassed)
{
    cInterpolateCamera blend;
    blend.start(&from, &to, 200);
    EXPECT_FLOAT_EQ(blend.rate, 0.0f);
    EXPECT_EQ(blend.duration, 200);
    ASSERT_TRUE(blend.holdsTimer());
    EXPECT_EQ(clock.timersInUse(), 1);

    clock.step(50);
    blend.update(false);
    // 50 of 200 ms give 0.25, and each value is from + (to - from) * rate: x = 0 + 10 * 0.25 =
    // 2.5, fov = 1 - 0.5 * 0.25 = 0.875, farClip = 100 + 200 * 0.25 = 150.
    EXPECT_FLOAT_EQ(blend.rate, 0.25f);
    expectVectorEq(blend.position, {2.5f, 0.0f, 7.5f});
    expectVectorEq(blend.interest, {0.0f, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(blend.fov, 0.875f);
    EXPECT_FLOAT_EQ(blend.nearClip, 0.75f);
    EXPECT_FLOAT_EQ(blend.farClip, 150.0f);
    EXPECT_FLOAT_EQ(blend.lens, 150.0f);
    _sSerial::_sMatrix34 expected;
    ASSERT_TRUE(cCamera::lookAt(expected, blend.position, blend.interest));
    EXPECT_TRUE(blend.view == expected) << "the view follows the mixed pose";

    // 50 + 150 lands exactly on the duration, so reaching it already counts as the end, not only
    // passing it.
    clock.step(150);
    blend.update(false);
    EXPECT_FLOAT_EQ(blend.rate, 1.0f);
    expectVectorEq(blend.position, to.position);
    EXPECT_EQ(blend.timer, -1) << "the timer is released at the end";
    EXPECT_EQ(clock.timersInUse(), 0);
}

TEST_F(InterpolateCameraTest, LateUpdateStopsAtTheTarget)
{
    cInterpolateCamera blend;
    blend.start(&from, &to, 200);
    // 5000 / 200 would be a rate of 25 and throw the eye out to x = 250; the rate stops at 1.
    clock.step(5000);
    blend.update(false);
    EXPECT_FLOAT_EQ(blend.rate, 1.0f);
    expectVectorEq(blend.position, to.position);
    EXPECT_FLOAT_EQ(blend.fov, to.fov);
}

TEST_F(InterpolateCameraTest, PausedGameClockHoldsTheBlend)
{
    cInterpolateCamera blend;
    blend.start(&from, &to, 200);
    clock.step(100);
    blend.update(false);
    EXPECT_FLOAT_EQ(blend.rate, 0.5f);
    cTimer::pause();
    // These 1000 ms pass while the game clock is paused and must not count: after resuming, 100 +
    // 50 = 150 of 200 ms give 0.75.
    clock.step(1000);
    blend.update(true);
    EXPECT_FLOAT_EQ(blend.rate, 0.5f);
    cTimer::resume();
    clock.step(50);
    blend.update(false);
    EXPECT_FLOAT_EQ(blend.rate, 0.75f);
}

TEST_F(InterpolateCameraTest, RestartGivesBackTheTimerItHeld)
{
    cInterpolateCamera blend;
    blend.start(&from, &to, 200);
    // Started again without a finish in between. A count of 1 afterwards shows that the first
    // timer went back to the pool; a leak here would drain the pool over repeated blends.
    blend.start(&to, &from, 300);
    EXPECT_EQ(clock.timersInUse(), 1);
    EXPECT_EQ(blend.from, &to);
    EXPECT_EQ(blend.duration, 300);
    blend.finish();
    EXPECT_EQ(clock.timersInUse(), 0);
    EXPECT_EQ(blend.from, nullptr);
    EXPECT_EQ(blend.to, nullptr);
    EXPECT_FLOAT_EQ(blend.rate, 1.0f);
    EXPECT_EQ(blend.duration, 0);
}

TEST_F(InterpolateCameraTest, DestructionGivesBackItsTimer)
{
    {
        // The inner scope destroys the blend halfway while the clock and its pool are still there
        // to be counted.
        cInterpolateCamera blend;
        blend.start(&from, &to, 200);
        EXPECT_EQ(clock.timersInUse(), 1);
    }
    EXPECT_EQ(clock.timersInUse(), 0);
}

// Blends that cannot be timed reach their end on the next update, at the to camera.
TEST_F(InterpolateCameraTest, UntimedBlendsEndOnTheNextUpdate)
{
    struct Case
    {
        const char* name;
        long duration;
        bool exhaustPool;
        bool noPool;
    };
    const Case cases[] = {
        {"duration 0", 0, false, false},
        {"negative duration", -200, false, false},
        {"no free timer", 200, true, false},
        {"no timer pool", 200, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installs its own pool in place of the fixture's for this pass, so an exhausted pool does
        // not affect the next case.
        cameratest::GameClock fresh;
        if (c.exhaustPool)
            fresh.exhaust();
        if (c.noPool)
            cTimer::_pInstance = nullptr;
        cInterpolateCamera blend;
        blend.start(&from, &to, c.duration);
        // For a zero or negative duration nothing is claimed about a timer at this point, only
        // that none is held after the update.
        if (c.exhaustPool || c.noPool) {
            EXPECT_FALSE(blend.holdsTimer());
        }
        // The clock has not been stepped since start, so a rate of 1 comes from the handling of
        // untimed blends and not from elapsed time.
        blend.update(false);
        EXPECT_FLOAT_EQ(blend.rate, 1.0f);
        expectVectorEq(blend.position, to.position);
        EXPECT_FALSE(blend.holdsTimer());
        // Puts the pool back before the blend and then the clock are destroyed at the end of the
        // pass.
        cTimer::_pInstance = fresh.pool.get();
    }
}

TEST_F(InterpolateCameraTest, HugeDurationIsSaturatedNotWrapped)
{
    cInterpolateCamera blend;
    // Needs a long wider than 32 bits. Cut down to 32 bits, this value would wrap to -2147483644,
    // and a negative duration ends the blend on its next update; held at INT32_MAX, 1000 ms give a
    // tiny rate above 0.
    blend.start(&from, &to, long(INT32_MAX) + 5);
    EXPECT_EQ(blend.duration, INT32_MAX);
    clock.step(1000);
    blend.update(false);
    EXPECT_GT(blend.rate, 0.0f);
    EXPECT_LT(blend.rate, 1.0f);
}

TEST_F(InterpolateCameraTest, WithoutBothEndsNothingMoves)
{
    cInterpolateCamera blend;
    blend.start(&from, nullptr, 200);
    clock.step(100);
    const _sVector3d before = blend.position;
    blend.update(false);
    // Half the duration has passed, yet the rate stays at the 0 set by start: without a target,
    // update leaves the blend untouched.
    EXPECT_FLOAT_EQ(blend.rate, 0.0f);
    expectVectorEq(blend.position, before);
}

} // namespace
