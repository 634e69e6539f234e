// The frame wait by video sync and by swap interval. The virtual X server of the tests offers
// neither GLX extension, so this program defines the two GLX calls itself: its definitions take
// the place of the GL library's for every caller in the program, and record what the frame wait
// asks of them. The capabilities are switched on for the test's duration only; everywhere else
// they stay off, as detection leaves them, and the recorders are never reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"

namespace {

struct GlxCall
{
    std::string name;
    int first;
    int second;
    bool operator==(const GlxCall& other) const
    {
        return name == other.name && first == other.first && second == other.second;
    }
};

std::vector<GlxCall> g_calls;

} // namespace

extern "C" int glXWaitVideoSyncSGI(int divisor, int remainder, unsigned int* count)
{
    g_calls.push_back({"wait", divisor, remainder});
    if (count)
        *count = 0;
    return 0;
}

extern "C" int glXSwapIntervalSGI(int interval)
{
    g_calls.push_back({"interval", interval, 0});
    return 0;
}

namespace {

std::ostream& operator<<(std::ostream& out, const GlxCall& call)
{
    return out << call.name << "(" << call.first << ", " << call.second << ")";
}

class FrameWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFlags = _sSystem::ulFlags;
        savedInterval = _sSystem::ulIntervalCount;
        savedCount = _sSystem::ulCount;
        savedVideoSync = ko::g_glh_helper_glx.bVideoSync;
        savedSwapControl = ko::g_glh_helper_glx.bSwapControl;
        savedMode = ko::g_bUseUserVideoSyncControl;
        _sSystem::ulFlags &= ~(_sSystem::kFLAG_FULLSCREEN | _sSystem::kFLAG_NO_FRAME_WAIT
                               | _sSystem::kFLAG_SOFT_WAIT_NO_SLEEP);
        _sSystem::ulFlags |= _sSystem::kFLAG_HIGH_PREC_CLOCK;
        g_calls.clear();
    }
    void TearDown() override
    {
        _sSystem::ulFlags = savedFlags;
        _sSystem::ulIntervalCount = savedInterval;
        _sSystem::ulCount = savedCount;
        ko::g_glh_helper_glx.bVideoSync = savedVideoSync;
        ko::g_glh_helper_glx.bSwapControl = savedSwapControl;
        ko::g_bUseUserVideoSyncControl = savedMode;
        g_calls.clear();
    }

    // Video-sync mode (the variable __GL_SYNC_TO_VBLANK absent at start-up) or swap-interval mode.
    static void useVideoSync(bool capable)
    {
        ko::g_bUseUserVideoSyncControl = true;
        ko::g_glh_helper_glx.bVideoSync = capable;
        ko::g_glh_helper_glx.bSwapControl = false;
    }
    static void useSwapInterval(bool capable)
    {
        ko::g_bUseUserVideoSyncControl = false;
        ko::g_glh_helper_glx.bVideoSync = false;
        ko::g_glh_helper_glx.bSwapControl = capable;
    }

    // Microseconds that n waits take.
    static uint32_t timeOfWaits(int n)
    {
        const uint32_t start = _sSystem::getTimeHighPrec();
        for (int i = 0; i < n; ++i)
            _sScene::waitMain();
        return _sSystem::getTimeHighPrec() - start;
    }

    uint32_t savedFlags = 0;
    uint32_t savedInterval = 0;
    uint32_t savedCount = 0;
    bool savedVideoSync = false;
    bool savedSwapControl = false;
    bool savedMode = false;
};

TEST_F(FrameWait, VideoSyncWaitsForAMultipleOfTheIntervalEveryFrame)
{
    useVideoSync(true);
    _sSystem::ulIntervalCount = 2;
    for (int i = 0; i < 3; ++i)
        _sScene::waitMain();
    _sSystem::ulIntervalCount = 0; // the extension refuses a divisor of 0: no wait, no sleep
    _sScene::waitMain();
    const std::vector<GlxCall> expected = {
        {"wait", 2, 0}, {"wait", 2, 0}, {"wait", 2, 0}, {"wait", 0, 0}};
    EXPECT_EQ(g_calls, expected);
    g_calls.clear();
    _sSystem::ulIntervalCount = 1;
    EXPECT_LT(timeOfWaits(50), 50000u) << "a video-sync wait adds no 1 ms sleep";
    EXPECT_EQ(g_calls.size(), 50u);
}

TEST_F(FrameWait, SwapIntervalIsAppliedOnlyWhenItChanges)
{
    useSwapInterval(true);
    // The interval last applied is kept across calls; a value not used below brings it to a
    // known state.
    _sSystem::ulIntervalCount = 7;
    _sScene::waitMain();
    g_calls.clear();

    struct Step
    {
        const char* what;
        uint32_t interval;
        std::vector<GlxCall> calls;
    };
    const Step steps[] = {
        {"the same interval again", 7, {}},
        {"a new interval", 2, {{"interval", 2, 0}}},
        {"unchanged", 2, {}},
        {"interval 0 applies 1", 0, {{"interval", 1, 0}}},
        {"back to 2", 2, {{"interval", 2, 0}}},
    };
    for (const Step& step : steps) {
        g_calls.clear();
        _sSystem::ulIntervalCount = step.interval;
        _sScene::waitMain();
        EXPECT_EQ(g_calls, step.calls) << step.what;
    }
    g_calls.clear();
    EXPECT_LT(timeOfWaits(50), 50000u) << "the swap interval paces the frames, not a sleep";
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(FrameWait, WithoutTheCapabilityBothModesFallBackToTheSoftwareWait)
{
    struct Row
    {
        const char* what;
        void (*mode)(bool);
    };
    const Row rows[] = {
        {"video-sync mode", &FrameWait::useVideoSync},
        {"swap-interval mode", &FrameWait::useSwapInterval},
    };
    for (const Row& row : rows) {
        row.mode(false);
        _sSystem::ulIntervalCount = 1;
        EXPECT_GE(timeOfWaits(5), 5000u) << row.what << ": one 1 ms sleep per frame";
        EXPECT_TRUE(g_calls.empty()) << row.what;
    }
}

TEST_F(FrameWait, SoftwareWaitSleepsOnlyInAWindowWithAFrameInterval)
{
    useVideoSync(false);
    struct Row
    {
        const char* what;
        uint32_t flags;
        uint32_t interval;
        bool sleeps;
    };
    const Row rows[] = {
        {"window, interval 1", 0, 1, true},
        {"full screen", _sSystem::kFLAG_FULLSCREEN, 1, false},
        {"no frame wait", _sSystem::kFLAG_NO_FRAME_WAIT, 1, false},
        {"interval 0", 0, 0, false},
        {"no sleeping", _sSystem::kFLAG_SOFT_WAIT_NO_SLEEP, 1, false},
    };
    const uint32_t base = _sSystem::ulFlags;
    for (const Row& row : rows) {
        _sSystem::ulFlags = base | row.flags;
        _sSystem::ulIntervalCount = row.interval;
        const uint32_t spent = timeOfWaits(50);
        if (row.sleeps) {
            EXPECT_GE(spent, 50000u) << row.what;
        } else {
            EXPECT_LT(spent, 50000u) << row.what;
        }
    }
}

TEST_F(FrameWait, FrameWaitCountsAndWaitsOnlyWhileGraphicsAreUp)
{
    useVideoSync(true);
    _sSystem::ulIntervalCount = 1;
    _sSystem::ulFlags &= ~_sSystem::kFLAG_GRAPHICS_UP;
    const uint32_t frames = _sSystem::ulCount;
    _sScene::waitFrame();
    EXPECT_EQ(_sSystem::ulCount, frames);
    EXPECT_TRUE(g_calls.empty()) << "no wait while graphics are down";

    _sSystem::ulFlags |= _sSystem::kFLAG_GRAPHICS_UP;
    const uint32_t before = _sSystem::getTimeHighPrec();
    _sScene::waitFrame();
    _sScene::waitFrame();
    EXPECT_EQ(_sSystem::ulCount, frames + 2);
    EXPECT_EQ(g_calls, (std::vector<GlxCall>{{"wait", 1, 0}, {"wait", 1, 0}}));
    // Differences, since the microsecond clock wraps.
    const uint32_t elapsed = _sSystem::getTimeHighPrec() - before;
    EXPECT_LE(_sSystem::ulWaitFrameEndTime - before, elapsed)
        << "the end of the last wait is recorded";
    EXPECT_LE(_sSystem::ulPrevGPUTime, elapsed);
}

} // namespace
