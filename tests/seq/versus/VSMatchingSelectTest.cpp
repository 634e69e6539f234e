// The versus matching select on a stepped frame clock with a scripted match interface: the entry
// allowance of 5999 ms and the error path, the 16-second search and its countdown, the two
// no-opponent answers, an opponent found during the search or the waiting notice, and the cues.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "player/cGameSession.h"
#include "seq/common/ModeScreen.h"
#include "seq/versus/cPlayerCarViewer.h"
#include "seq/versus/seqVSMatchingSelect.h"
#include "tests/seq/versus/VersusSupport.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace versus_test {
namespace {

std::vector<std::string> g_matchingCues;

class Parent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

class VSMatchingSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_matchingCues.clear();
        seq_common::setCueProbe([](const char* cue) { g_matchingCues.push_back(cue); });
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cSystem::_pInstance = &machine;
        cStoreMonitor::_pInstance = &monitor;
        session.initialize();
        cGameSession::_pInstance = &session;
        match = new ScriptedMatch;
        match->progress = 2;
        session.attachMatchInterface(match);
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        step(16);
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cStoreMonitor::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
    }
    void step(uint32_t ms)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Registers the screen and runs its first frame; returns the frame clock of that frame.
    uint32_t start()
    {
        screen = new seqVSMatchingSelect;
        manager.regist(screen, parentSlot);
        step(1);
        return clock;
    }
    // 1 ms frames until the screen's state is `wanted` (or it ended); the clock then.
    uint32_t until(int32_t wanted, uint32_t limit = 40000)
    {
        for (uint32_t i = 0; i < limit && parent->ended == 0; ++i) {
            if (screen->state == wanted)
                return clock;
            step(1);
        }
        return screen && parent->ended == 0 && screen->state == wanted ? clock : 0;
    }
    uint32_t untilEnd(uint32_t limit = 40000)
    {
        for (uint32_t i = 0; i < limit && parent->ended == 0; ++i)
            step(1);
        return clock;
    }
    long cueCount(const char* cue) const { return long(std::count(g_matchingCues.begin(), g_matchingCues.end(), cue)); }

    SessionHooksScope sessionHooks;
    cSequenceManager manager;
    cTimer timer;
    cSystem machine;
    ShopMonitor monitor{true, 0};
    cGameSession session;
    ScriptedMatch* match = nullptr;
    seqVSMatchingSelect* screen = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(VSMatchingSelectTest, TheEntryFailsAfter5999MsWithError6018)
{
    const uint32_t t0 = start();
    EXPECT_EQ(match->initialized, 1);
    EXPECT_EQ(match->entries, 1);
    EXPECT_EQ(match->leaves, 0) << "rematching allowed: the entry stays";
    // The first frame past now + 5999 decides; the state shows from the next one.
    const uint32_t error = until(seqVSMatchingSelect::STATE_ERROR);
    EXPECT_EQ(error - t0, 6001u);
    const uint32_t end = untilEnd();
    EXPECT_EQ(parent->code, -1);
    EXPECT_EQ(match->leaves, 1) << "the match is left";
    EXPECT_EQ(monitor.modeOff, 1) << "the in-shop match mode switched off";
    // The error notice stays 5000 ms (decided in the first frame past), then the leave state,
    // its exit and the parent's hearing take a frame each.
    EXPECT_EQ(end - error, 5001u + 3u);
}

TEST_F(VSMatchingSelectTest, WithTheAllowanceUsedUpTheEntryIsLeftAtOnce)
{
    for (int i = 0; i < 3; ++i)
        session.incMatchingLostCounterForeground();
    ASSERT_TRUE(session.isEnableRematching());
    const uint32_t t0 = start();
    EXPECT_FALSE(session.isEnableRematching()) << "the fourth attempt counted";
    EXPECT_EQ(match->entries, 1);
    EXPECT_EQ(match->leaves, 1) << "left right after the entry";
    const uint32_t error = until(seqVSMatchingSelect::STATE_ERROR);
    EXPECT_EQ(error - t0, 6001u);
    untilEnd();
    EXPECT_EQ(parent->code, -1);
}

TEST_F(VSMatchingSelectTest, NobodyFoundGivesThreeOrTwo)
{
    struct Case
    {
        const char* name;
        bool timeAttack;
        long code;
        uint32_t afterSearch; // ms from the search's end to the parent's hearing
        long selectCues;
    } cases[] = {
        {"time attack offered: the mode select at once", true, 3, 3, 0},
        {"no time attack: the waiting notice for 5 s, then the story", false, 2, 5001 + 2 + 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine._config._bTimeAttackEnable = c.timeAttack;
        parent->ended = 0;
        g_matchingCues.clear();
        match->progress = 2;
        start();
        step(100);
        match->progress = 8;
        const uint32_t search = until(seqVSMatchingSelect::STATE_SEARCH);
        ASSERT_NE(search, 0u);
        ASSERT_NE(screen->timeLeft, nullptr);
        ASSERT_NE(screen->viewer, nullptr) << "the viewer is made when the search starts";
        step(1);
        EXPECT_EQ(screen->timeLeft->shownSeconds, 15) << "15999 ms truncated";
        const uint32_t end = untilEnd();
        EXPECT_EQ(parent->code, c.code);
        // The search deadline is 15999 ms from the frame that saw progress 8; its first frame
        // past it is 16000 ms later.
        EXPECT_EQ(end - (search - 1) - 16000u, c.afterSearch);
        EXPECT_EQ(cueCount("SE:SELECT_A"), c.selectCues);
        EXPECT_EQ(cueCount("SE:RIVAL_FOUND"), 0);
        EXPECT_EQ(match->leaves, 0) << "the entry is kept for the other cabinet";
    }
}

TEST_F(VSMatchingSelectTest, TheCountdownRunsFrom15To0)
{
    start();
    match->progress = 8;
    until(seqVSMatchingSelect::STATE_SEARCH);
    std::vector<int32_t> shown;
    for (int i = 0; i < 16000 && parent->ended == 0; ++i) {
        step(1);
        if (screen->state == seqVSMatchingSelect::STATE_SEARCH && screen->timeLeft
            && (shown.empty() || shown.back() != screen->timeLeft->shownSeconds))
            shown.push_back(screen->timeLeft->shownSeconds);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(seqVSMatchingSelect::shownSeconds(-5), 0);
    EXPECT_EQ(seqVSMatchingSelect::shownSeconds(999), 0);
    EXPECT_EQ(seqVSMatchingSelect::shownSeconds(1000), 1);
}

TEST_F(VSMatchingSelectTest, AnOpponentFound)
{
    struct Case
    {
        const char* name;
        bool timeAttack;
        uint32_t arriveAfter; // ms after the search began
        uint32_t foundDialog; // ms the found dialog stays (2000 from the search, 4000 from the notice)
    } cases[] = {
        {"during the search", true, 3000, 2000},
        // Seen in the frame at the deadline itself, the last that is not past it.
        {"in the last frame of the search", true, 15997, 2000},
        {"during the waiting notice", false, 17000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine._config._bTimeAttackEnable = c.timeAttack;
        parent->ended = 0;
        g_matchingCues.clear();
        match->progress = 8;
        start();
        const uint32_t search = until(seqVSMatchingSelect::STATE_SEARCH);
        while (clock - search < c.arriveAfter)
            step(1);
        match->progress = 12;
        const uint32_t found = until(seqVSMatchingSelect::STATE_FOUND);
        ASSERT_NE(found, 0u);
        const uint32_t leave = until(seqVSMatchingSelect::STATE_LEAVE);
        // Asked to close in the first frame past the deadline, closed in the next, left after.
        EXPECT_EQ(leave - found, c.foundDialog + 2u);
        untilEnd();
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(cueCount("SE:RIVAL_FOUND"), 1);
        EXPECT_EQ(match->leaves, 0);
    }
}

TEST_F(VSMatchingSelectTest, TheViewerTurnsTheCarBy001RadAFrame)
{
    start();
    match->progress = 8;
    until(seqVSMatchingSelect::STATE_SEARCH);
    ASSERT_NE(screen->viewer, nullptr);
    const float yaw0 = screen->viewer->carState.yaw;
    for (int i = 0; i < 10; ++i)
        step(16);
    EXPECT_NEAR(screen->viewer->carState.yaw - yaw0, 0.10f, 1e-5f);
    EXPECT_FLOAT_EQ(cPlayerCarViewer::kTURN_PER_FRAME, 0.01f);
    EXPECT_EQ(screen->viewer->courseModel, nullptr) << "no \"Selector\" record: nothing shown";
    EXPECT_EQ(screen->viewer->carModel, nullptr);
    EXPECT_EQ(screen->viewer->cameraSlot, -1) << "no camera channel";
}

} // namespace
} // namespace versus_test
