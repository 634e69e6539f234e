// The stepped frame clock: [ DebugSetting ] FRAME_STEP_MS read at start-up, and the frame clock
// moving by exactly that step a frame (0: the host clock).
#include <gtest/gtest.h>

#include "app/base/cSettingFile.h"
#include "app/base/cTimer.h"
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
    };
    const Case cases[] = {
        {"absent", "[ DebugSetting ]\nSYNCMODE = 0\n", 0},
        {"16 ms", "[ DebugSetting ]\nFRAME_STEP_MS = 16\n", 16},
        {"the limit", "[ DebugSetting ]\nFRAME_STEP_MS = 1000\n", 1000},
        {"past the limit", "[ DebugSetting ]\nFRAME_STEP_MS = 1001\n", 0},
        {"negative", "[ DebugSetting ]\nFRAME_STEP_MS = -5\n", 0},
        {"no number", "[ DebugSetting ]\nFRAME_STEP_MS = fast\n", 0},
    };
    appmaintest::TempFolder folder;
    for (const Case& c : cases) {
        cSettingFile file;
        ASSERT_TRUE(file.load(folder.write("s.ini", c.text).c_str()));
        EXPECT_EQ(readStartupSettings(&file).frameStepMs, c.step) << c.name;
    }
    EXPECT_EQ(readStartupSettings(nullptr).frameStepMs, 0u);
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

} // namespace
