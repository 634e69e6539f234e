// The stepped frame clock: [ DebugSetting ] FRAME_STEP_MS and FRAME_LOG read at start-up, the
// frame count logged, and the frame clock moving by exactly that step a frame (0: the host clock).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/base/cSettingFile.h"
#include "app/base/cTimer.h"
#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "app/main/UserHooks.h"
#include "app/main/cApplication.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/app/main/AppMainTestSupport.h"

namespace {

TEST(FrameStep, SettingRange)
{
    struct Case
    {
        const char* name;
        const char* text;
        uint32_t step;
        uint32_t logEvery = 0; // [ DebugSetting ] FRAME_LOG
        bool cueLog = false;   // [ DebugSetting ] CUE_LOG
    };
    const Case cases[] = {
        {"absent", "[ DebugSetting ]\nSYNCMODE = 0\n", 0},
        {"16 ms", "[ DebugSetting ]\nFRAME_STEP_MS = 16\n", 16},
        {"the limit", "[ DebugSetting ]\nFRAME_STEP_MS = 1000\n", 1000},
        {"past the limit", "[ DebugSetting ]\nFRAME_STEP_MS = 1001\n", 0},
        {"negative", "[ DebugSetting ]\nFRAME_STEP_MS = -5\n", 0},
        {"no number", "[ DebugSetting ]\nFRAME_STEP_MS = fast\n", 0},
        {"frame log every 10", "[ DebugSetting ]\nFRAME_STEP_MS = 16\nFRAME_LOG = 10\n", 16, 10},
        {"frame log at its limit", "[ DebugSetting ]\nFRAME_LOG = 1000000\n", 0, 1000000},
        {"frame log past its limit", "[ DebugSetting ]\nFRAME_LOG = 1000001\n", 0, 0},
        {"frame log negative", "[ DebugSetting ]\nFRAME_LOG = -1\n", 0, 0},
        {"cue log on", "[ DebugSetting ]\nCUE_LOG = 1\n", 0, 0, true},
        {"cue log off", "[ DebugSetting ]\nCUE_LOG = 0\n", 0, 0, false},
        {"cue log not a switch", "[ DebugSetting ]\nCUE_LOG = 2\n", 0, 0, false},
    };
    appmaintest::TempFolder folder;
    for (const Case& c : cases) {
        cSettingFile file;
        ASSERT_TRUE(file.load(folder.write("s.ini", c.text).c_str()));
        const sStartupSettings settings = readStartupSettings(&file);
        EXPECT_EQ(settings.frameStepMs, c.step) << c.name;
        EXPECT_EQ(settings.frameLogEvery, c.logEvery) << c.name;
        EXPECT_EQ(settings.cueLog, c.cueLog) << c.name;
    }
    EXPECT_EQ(readStartupSettings(nullptr).frameStepMs, 0u);
    EXPECT_EQ(readStartupSettings(nullptr).frameLogEvery, 0u);
    EXPECT_FALSE(readStartupSettings(nullptr).cueLog);
}

// The count a script outside measures its waits by: every N-th frame run, numbered from the
// first; none without the setting.
TEST(FrameStep, FrameLogCountsTheFramesRun)
{
    cApplication app;
    app.frameLogEvery = 3;
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 7; ++i)
        app.countFrame();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[cApplication] frame 3\n[cApplication] frame 6\n");
    EXPECT_EQ(app.framesRun, 7u);
    app.frameLogEvery = 0;
    ::testing::internal::CaptureStdout();
    app.countFrame();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(app.framesRun, 8u);
}

TEST(FrameStep, ClockMovesByTheStep)
{
    cApplication app;
    app.frameStepMs = 20;
    cTimer::advanceFrame(1000);
    for (int i = 1; i <= 3; ++i) {
        app.advanceFrameClock();
        EXPECT_EQ(cTimer::_nFrameTime, 1000 + 20 * i);
        EXPECT_EQ(cTimer::_nFrameTime - cTimer::_nPrev, 20);
    }
    // Across the 32-bit wrap too.
    cTimer::advanceFrame(0xFFFFFFF0u);
    app.advanceFrameClock();
    EXPECT_EQ(uint32_t(cTimer::_nFrameTime), 0x00000004u);
    // 0: the host clock.
    app.frameStepMs = 0;
    const uint32_t before = cTimer::readClock();
    app.advanceFrameClock();
    const uint32_t after = cTimer::readClock();
    EXPECT_LE(uint32_t(cTimer::_nFrameTime) - before, after - before);
}

TEST(FrameStep, SoundFollowsTheSteppedClockInTenMillisecondBlocks)
{
    cApplication app;
    app.frameStepMs = 25;
    app.stepSound(); // 25 ms: two blocks, 5 ms carried; the mixer is paced by hand from here
    EXPECT_EQ(app.soundStepCarry, 5u);
    const uint64_t before = soundkit::test::blocksRendered();
    const uint32_t expected[] = {3, 2, 3, 2}; // 30, 25 (+5 carried), 30, 25 ms
    uint64_t total = 0;
    for (uint32_t blocks : expected) {
        app.stepSound();
        total += blocks;
        EXPECT_EQ(soundkit::test::blocksRendered() - before, total);
    }
    EXPECT_EQ(app.soundStepCarry, 5u);
    // The host clock leaves the mixer to its own thread.
    cApplication host;
    const uint64_t still = soundkit::test::blocksRendered();
    host.stepSound();
    EXPECT_EQ(soundkit::test::blocksRendered(), still);
    soundkit::test::setManualPacing(false);
}


TEST(FrameStep, AFrameWithHostTimedWorkInFlightWaitsTheRestOfItsStep)
{
    struct Case
    {
        int32_t step;
        uint32_t elapsed;
        int32_t jobs;
        uint32_t wait;
    };
    const Case cases[] = {
        {16, 3, 1, 13},  {16, 0, 2, 16},  {16, 15, 1, 1},          {16, 16, 1, 0},
        {16, 40, 1, 0},  {16, 3, 0, 0},   {0, 3, 1, 0},            {-5, 3, 1, 0},
        {1000, 1, 1, 999}, {16, 0xFFFFFFF0u, 1, 0}, // the first frame, from a start of 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(cApplication::steppedFrameHoldMs(c.step, c.elapsed, c.jobs), c.wait)
            << c.step << " " << c.elapsed << " " << c.jobs;
}

int32_t holdUntilReleased(cJobDesc* job)
{
    auto* release = static_cast<std::atomic<bool>*>(job->userData);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!release->load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

TEST(FrameStep, SteppedFramesKeepTheHostsPaceOnlyWhileHostTimedWorkIsInFlight)
{
    cJobThread queue;
    queue.initialize(1);
    cJobThread* const before = cJobThread::_pInstance;
    cJobThread::_pInstance = &queue;
    cApplication app;
    app.frameStepMs = 25;
    std::atomic<bool> release{false};
    cJobDesc job;
    job.callback = &holdUntilReleased;
    job.userData = &release;
    job.hostTimed = true;
    ASSERT_EQ(queue.addJob(&job), 1);

    app.holdSteppedFrame(); // the first frame starts the count
    const auto start = std::chrono::steady_clock::now();
    uint32_t waited = 0;
    for (int i = 0; i < 4; ++i)
        waited += app.holdSteppedFrame();
    const auto lasted = std::chrono::steady_clock::now() - start;
    // Four frames of 25 ms on the host clock, however little each frame did.
    EXPECT_GE(lasted, std::chrono::milliseconds(4 * 25 - 4));
    EXPECT_GT(waited, 0u);

    release = true;
    while (job.getState() != cJobDesc::STATE_DONE)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Nothing in flight: a stepped frame does not wait.
    EXPECT_EQ(app.holdSteppedFrame(), 0u);
    EXPECT_EQ(app.holdSteppedFrame(), 0u);
    // Nor on the host clock.
    app.frameStepMs = 0;
    release = false;
    job.reset();
    ASSERT_EQ(queue.addJob(&job), 1);
    EXPECT_EQ(app.holdSteppedFrame(), 0u);
    release = true;
    while (job.getState() != cJobDesc::STATE_DONE)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cJobThread::_pInstance = before;
}

} // namespace
