// The game clock and its timer table, stepped by hand: pause and resume, the 16-slot table, the
// counter, a stop during a pause, the wrap of the 32-bit frame clock; and the microsecond clock.
#include "app/base/MicroTime.h"
#include "app/base/cMicroTimer.h"
#include "app/base/cTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sys/time.h>

namespace {

// Drives the static clock of cTimer by hand and checks the timers that read it. Game time is the
// frame time less a base offset, and a pause holds it still while frames go on. The clock and the
// counter are static and outlive each test, so SetUp() resets them before a case starts. The last
// tests cover the microsecond stamp and the stopwatch, which do not use this fixture.
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cTimer::_nCounter = 0;
        // Constructing a cTimer restarts the game clock, so the fixed start has to be set after
        // this line or it would be lost.
        timer = std::make_unique<cTimer>();
        // A fixed start, so the cases read as game times.
        cTimer::_nFrameTime = cTimer::_nBaseOffset = 5000;
    }
    // The sum is made in unsigned arithmetic, so a step past the 32-bit limit wraps instead of
    // overflowing a signed integer.
    void step(uint32_t ms) { cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms); }

    std::unique_ptr<cTimer> timer;
};

TEST_F(TimerTest, GameClockStartsAtZeroAndFollowsTheFrames)
{
    cTimer fresh;
    EXPECT_EQ(cTimer::now(), 0);
    EXPECT_EQ(cTimer::_nPrev, cTimer::_nFrameTime);
    step(16);
    EXPECT_EQ(cTimer::now(), 16);
    const int32_t before = cTimer::_nFrameTime;
    cTimer::advanceFrame();
    EXPECT_EQ(cTimer::_nPrev, before);
}

TEST_F(TimerTest, PauseFreezesTheClockAndResumeContinuesIt)
{
    step(100);
    cTimer::pause();
    step(5000);
    EXPECT_EQ(cTimer::now(), 100);
    cTimer::pause(); // a second pause moves nothing
    step(10);
    EXPECT_EQ(cTimer::now(), 100);
    // The 5010 ms stepped during the pause are taken out of game time: the clock goes on from 100
    // and reaches 120 after the next 20 ms.
    cTimer::resume();
    EXPECT_EQ(cTimer::now(), 100);
    step(20);
    EXPECT_EQ(cTimer::now(), 120);
}

TEST_F(TimerTest, TimerCreatedInPauseSeesNoTimeUntilResumed)
{
    step(50);
    cTimer::pause();
    const int32_t slot = timer->createTimer();
    ASSERT_GE(slot, 0);
    step(1000);
    EXPECT_EQ(timer->updateTimer(slot), 0);
    cTimer::resume();
    step(30);
    EXPECT_EQ(timer->updateTimer(slot), 30);
    // The start is kept in game time, so it is 50 although 1000 ms of frames passed before the
    // clock ran again.
    EXPECT_EQ(timer->getTimer(slot)->start, 50);
}

TEST_F(TimerTest, TimerStoppedInPauseStopsAtTheGameClock)
{
    const int32_t slot = timer->createTimer();
    step(200);
    cTimer::pause();
    step(3000);
    timer->stopTimer(slot);
    // The frames have reached 3200 ms by now, but the stop is recorded at the frozen game time.
    EXPECT_EQ(timer->getTimer(slot)->stopTime, 200);
    cTimer::resume();
    step(500);
    EXPECT_EQ(timer->updateTimer(slot), 200) << "a stopped timer counts no further";
    EXPECT_TRUE(timer->getTimer(slot)->stopped);
}

TEST_F(TimerTest, SeventeenthTimerGetsNoSlotButCounts)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(timer->createTimer(), i);
    EXPECT_EQ(timer->createTimer(), -1);
    // The counter follows the calls to createTimer(), not the slots in use: the refused timer
    // raises it to 17.
    EXPECT_EQ(cTimer::_nCounter, 17);
    EXPECT_EQ(timer->cursor, 15) << "the cursor returns to where it started";
}

TEST_F(TimerTest, FreedSlotIsReusedOnlyWhenTheCursorComesRound)
{
    for (int i = 0; i < 5; ++i)
        timer->createTimer();
    timer->deleteTimer(1);
    EXPECT_EQ(cTimer::_nCounter, 4);
    EXPECT_EQ(timer->getTimer(1), nullptr);
    EXPECT_EQ(timer->createTimer(), 5);
    for (int i = 6; i < 16; ++i)
        EXPECT_EQ(timer->createTimer(), i);
    EXPECT_EQ(timer->createTimer(), 1) << "wrapped round to the freed slot";
    timer->deleteTimer(-1);
    timer->deleteTimer(16);
    timer->deleteTimer(1);
    timer->deleteTimer(1); // empty now: ignored
    // Four timers were left after the first delete, eleven more filled slots 5 to 15 and slot 1,
    // less one for the delete that found a timer: 4 + 1 + 10 + 1 - 1 = 15. Out-of-range and empty
    // slots must not lower it.
    EXPECT_EQ(cTimer::_nCounter, 15);
    EXPECT_EQ(timer->updateTimer(1), 0);
}

TEST_F(TimerTest, ClockDifferencesHoldOverTheWrap)
{
    cTimer::_nFrameTime = cTimer::_nBaseOffset = int32_t(0xFFFFFF00u);
    const int32_t slot = timer->createTimer();
    step(0x200); // the frame clock passes 2^32 (and int32's maximum on the way, earlier)
    // The frame time goes from 0xFFFFFF00 to 0x00000100, and the 32-bit difference is still 0x200.
    EXPECT_EQ(cTimer::now(), 0x200);
    EXPECT_EQ(timer->updateTimer(slot), 0x200);
    cTimer::_nFrameTime = cTimer::_nBaseOffset = INT32_MAX - 10;
    step(100);
    EXPECT_EQ(cTimer::now(), 100);
}

TEST(MicroTime, StampIsTheTimeOfDayInThirtyTwoBits)
{
    _initgetmicrotime();
    timeval before{};
    // Taken before the stamp, so that the unsigned distance cannot come out as a huge number from
    // a stamp that is slightly earlier.
    gettimeofday(&before, nullptr);
    long long stamp = 0;
    EXPECT_EQ(_getmicrotime(&stamp), 0);
    EXPECT_GE(stamp, INT32_MIN);
    EXPECT_LE(stamp, INT32_MAX);
    const uint32_t expected = uint32_t(before.tv_sec) * 1000000u + uint32_t(before.tv_usec);
    // Unsigned distance from the stamp taken just before: small, and right over the wrap.
    EXPECT_LT(uint32_t(stamp) - expected, 1000000u);
    EXPECT_EQ(_getmicrotime(nullptr), 0);
}

TEST(MicroTimer, SpanIsUnsignedOverTheWrap)
{
    // Five steps to INT32_MAX, one across to INT32_MIN and five more make 11.
    EXPECT_EQ(cMicroTimer::span(INT32_MAX - 5, INT32_MIN + 5), 11);
    EXPECT_EQ(cMicroTimer::span(-10, 10), 20);
    EXPECT_EQ(cMicroTimer::span(100, 250), 150);
}

TEST(MicroTimer, StoppedWatchReadsMarkLessStartLessPauses)
{
    cMicroTimer watch;
    EXPECT_TRUE(watch.running);
    EXPECT_FALSE(watch.stopped);
    watch.start = 1000;
    watch.mark = 0;
    watch.stop();
    // Set after stop(), so the result rests on these numbers whatever stop() records: 6000 - 1000
    // - 500 = 4500.
    watch.mark = 6000;
    watch.pausedTotal = 500;
    EXPECT_EQ(watch.elapsed(), 4500);
    watch.restart();
    EXPECT_FALSE(watch.stopped);
    EXPECT_EQ(watch.mark, 0);
    EXPECT_EQ(watch.pausedTotal, 0);
    // The watch runs on the real clock again, so the test can give bounds but no exact value.
    EXPECT_GE(watch.elapsed(), 0);
    EXPECT_LT(watch.elapsed(), 1000000);
}

} // namespace
