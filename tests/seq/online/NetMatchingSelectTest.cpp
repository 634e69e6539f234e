// The online matching select headless on a stepped frame clock, with a scripted match interface:
// the search's calls and counters, its 16-second limit and the two not-found roads, an incoming
// match in each step with the found dialog's 2 or 4 seconds, the used-up rematch allowance, the
// countdown, and the class-challenge notice's texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "net/cMatchInterface.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/sSessionHooks.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetMatchingSelect.h"

namespace net_matching_test {

// The match calls in the order they came. SetUp clears the list, but the tests that loop over
// cases do not, so only tests with a single search compare it.
std::vector<std::string> g_calls;
std::vector<std::string> g_cues;

class ScriptedMatch : public cMatchInterface
{
public:
    // What entry() returns; 0 is a refusal.
    int entryAnswer = 1;
    int initialize() override
    {
        g_calls.push_back("initialize");
        return 1;
    }
    void cleanup() override {}
    int entry() override
    {
        g_calls.push_back("entry");
        return entryAnswer;
    }
    int leave() override
    {
        g_calls.push_back("leave");
        return 1;
    }
    int requestOpponentInfo() override { return 1; }
    // The field is the test's switch: runUntilEnd sets it to announce an opponent.
    int getProgress() override { return nProgress; }
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return true; }
    void sendRaceStartReady() override {}
    int getStartTime() override { return -1; }
};

class Parent : public cSequence
{
public:
    int ended = 0;
    // A value that none of the tests expects, so a screen that has not ended cannot pass for one
    // that has. It keeps the last code when a case resets ended.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

// Runs the select directly under a parent that records its exit code, with no battle mode around
// it. start() makes the screen, runUntilEnd() steps the clock to its end, and the time between is
// compared with the limits.
class NetMatchingSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_cues.clear();
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setMatchInterface(&match);
        savedSession = g_sessionHooks;
        g_sessionHooks.getProgress = [](cMatchInterface* m) { return m->getProgress(); };
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The screen is wound up while the session, the timer and the manager's pointer are still
        // set.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        // The match is a member of the fixture and not from the heap, so it is taken off the
        // session before destroy() could reach it.
        session.setMatchInterface(nullptr);
        g_sessionHooks = savedSession;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
    }
    void frame()
    {
        clock += kFRAME_MS;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    void start()
    {
        screen = new seqNetMatchingSelect;
        manager.regist(screen, parentSlot);
        frame();
        // Taken after the first frame, so all times count from the screen's first frame and not
        // from its construction.
        created = clock;
    }
    // Frames until the screen ends (or ms pass); incoming at `incomingAt` ms after the start.
    int32_t runUntilEnd(int32_t incomingAt = -1, int32_t limitMs = 40000)
    {
        // The caller must have put ended back to 0, or this returns without running a frame. When
        // the limit passes the result is merely that time, so a caller has to look at ended or at
        // the code to know that the screen ended.
        while (parent->ended == 0 && int32_t(clock - created) < limitMs) {
            // With -1 no match comes. Once announced, the progress stays at incoming after this
            // returns, until the caller resets it.
            if (incomingAt >= 0 && int32_t(clock - created) >= incomingAt)
                match.nProgress = cGameSession::kMATCH_PROGRESS_INCOMING;
            frame();
        }
        return int32_t(clock - created);
    }

    static constexpr uint32_t kFRAME_MS = 10;
    std::unique_ptr<cSystem> machine;
    cSequenceManager manager;
    cTimer timer;
    cGameSession session;
    ScriptedMatch match;
    sSessionHooks savedSession;
    Parent* parent = nullptr;
    seqNetMatchingSelect* screen = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
    uint32_t created = 0;
};

bool heard(const char* cue)
{
    for (const std::string& c : g_cues)
        if (c == cue)
            return true;
    return false;
}

TEST_F(NetMatchingSelectTest, StartsTheSearchOnCreate)
{
    start();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"initialize", "entry"}));
    EXPECT_NE(session.getFlags() & 0x20000000u, 0u) << "play flag bit 29";
    // One foreground loss is counted per search: four more refuse a rematch.
    for (int i = 0; i < 3; ++i)
        session.incMatchingLostCounterForeground();
    EXPECT_FALSE(session.isEnableRematching());
}

TEST_F(NetMatchingSelectTest, NoOpponentWithin16Seconds)
{
    struct Case
    {
        const char* name;
        bool timeAttackOffered;
        long code;
        // 16,000 is the search limit alone; 21,000 is the search limit plus the 5,000 ms of the
        // not-found step.
        int32_t endsAfter; // ms from the start, to the first frame past it
        bool selectCue;
    } cases[] = {
        {"time attack offered: choose a mode at once", true, 3, 16000, false},
        {"no time attack: 5 s of not found, then the story", false, 2, 21000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->_config._bTimeAttackEnable = c.timeAttackOffered;
        // The cases share one session and one parent, so the count and the cues are cleared before
        // the next screen is made.
        parent->ended = 0;
        g_cues.clear();
        start();
        const int32_t ended = runUntilEnd();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_GE(ended, c.endsAfter);
        // The screen changes steps on whole frames, so up to four are allowed on top; the lower
        // bound is exact and catches an early end.
        EXPECT_LE(ended, c.endsAfter + 4 * int32_t(kFRAME_MS));
        EXPECT_EQ(heard("SE:SELECT_A"), c.selectCue);
        EXPECT_FALSE(heard("SE:RIVAL_FOUND"));
    }
}

TEST_F(NetMatchingSelectTest, AnIncomingMatchLeadsToTheFoundSteps)
{
    struct Case
    {
        const char* name;
        // 17,000 lies within the not-found step, which runs from 16,000 to 21,000, so the match
        // arrives after the search has given up but before the screen leaves.
        int32_t incomingAt;
        int32_t challengeState;
        int32_t endsAfter;
    } cases[] = {
        // Found (2 s), notice (2 s).
        {"during the search", 3000, 0, 3000 + 2000 + 2000},
        {"during the search, a challenge pending", 3000, 1, 3000 + 2000 + 2000},
        // Not found from 16 s; the found dialog stays 4 s without a challenge, else 2 s.
        {"while not found", 17000, 0, 17000 + 4000 + 2000},
        {"while not found, a challenge pending", 17000, 2, 17000 + 2000 + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With time attack offered the screen would end at 16,000 and the matches arriving at
        // 17,000 would find no screen.
        machine->_config._bTimeAttackEnable = false;
        session.getPlayer()->data.driverClass.state = c.challengeState;
        session.getPlayer()->data.driverClass.classNo = 5;
        // The case before left the progress at incoming, and a new search would find its opponent
        // at once.
        match.nProgress = 0;
        parent->ended = 0;
        g_cues.clear();
        start();
        const int32_t ended = runUntilEnd(c.incomingAt);
        EXPECT_EQ(parent->code, seqNetMatchingSelect::EXIT_FOUND);
        EXPECT_GE(ended, c.endsAfter);
        // Two frames more than in the test without an opponent, as more steps follow one another
        // here.
        EXPECT_LE(ended, c.endsAfter + 6 * int32_t(kFRAME_MS));
        EXPECT_TRUE(heard("SE:RIVAL_FOUND"));
    }
}

TEST_F(NetMatchingSelectTest, AUsedUpAllowanceLeavesButStillCountsDown)
{
    machine->_config._bTimeAttackEnable = true;
    // Two background losses before the search use up the allowance. The entry is still made and
    // then left, yet the screen ends as for a search without an opponent: code 3 after 16 s, with
    // time attack offered.
    session.incMatchingLostCounterBackground();
    session.incMatchingLostCounterBackground();
    start();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"initialize", "entry", "leave"}));
    const int32_t ended = runUntilEnd();
    EXPECT_EQ(parent->code, 3);
    EXPECT_GE(ended, 16000) << "the screen runs its course";
}

TEST_F(NetMatchingSelectTest, ARefusedEntryTakesTheNotFoundRoad)
{
    machine->_config._bTimeAttackEnable = false;
    match.entryAnswer = 0;
    start();
    // The same time and code as for a search that finds no one: the refusal does not shorten the
    // 16 s or the 5 s after them.
    EXPECT_EQ(runUntilEnd() >= 21000, true);
    EXPECT_EQ(parent->code, 2);
}

TEST_F(NetMatchingSelectTest, TheCountdownShowsWholeSecondsFrom15)
{
    machine->_config._bTimeAttackEnable = true;
    start();
    // 15,999 ms in whole seconds, with the rest dropped.
    EXPECT_EQ(screen->shownSeconds, 15);
    std::vector<int32_t> shown;
    // What is left, cut to whole seconds: at 990 it is 15,009 ms, so 15; at 1,010 it is 14,989, so
    // 14; at 8,000 it is 7,999, so 7; at 15,010 it is 989, so 0.
    for (int32_t at : {990, 1010, 8000, 15010, 15995}) {
        while (int32_t(clock - created) < at)
            frame();
        shown.push_back(screen->shownSeconds);
    }
    // The deadline is 15,999 ms after the first frame: 15 until almost a second has passed.
    EXPECT_EQ(shown, (std::vector<int32_t>{15, 14, 7, 0, 0}));
}

// Calls a static function, so it needs neither the fixture nor a session. Class 5 is taken both
// ways, up to C1 with state 1 and down to C3 with state 2.
TEST(NetMatchingNotice, ChallengeTexts)
{
    struct Case
    {
        int32_t state, classNo;
        bool english;
        int32_t kind;
        const char* line1;
        const char* line2;
    } cases[] = {
        {1, 5, true, 4, "Target to Promote!", "Win Next Battle and Promote to Class C1"},
        {2, 5, true, 3, "Avoid to Demote!", "Win Next Battle or Demote to Class C3"},
        {1, 15, false, 4, "走り屋クラス昇格を狙え！", "今回のバトルに勝利すると SS クラスに昇格します。"},
        {2, 2, false, 3, "走り屋クラス降格を阻止しろ！", "今回のバトルに敗北すると D3 クラスに降格します。"},
        {0, 5, true, 0, "", ""},
    };
    for (const Case& c : cases) {
        // Left unset on purpose of the check: the case with state 0 expects empty strings, so the
        // function must write both buffers even when there is no notice.
        char line1[256], line2[256];
        EXPECT_EQ(seqNetMatchingSelect::challengeNotice(c.state, c.classNo, c.english, line1, line2, 256), c.kind);
        EXPECT_STREQ(line1, c.line1);
        EXPECT_STREQ(line2, c.line2);
    }
    // Cut to the room given, terminated.
    char small1[8], small2[8];
    seqNetMatchingSelect::challengeNotice(1, 5, true, small1, small2, 8);
    // Eight bytes hold seven characters and the terminator, which cuts the line just after the
    // space.
    EXPECT_STREQ(small1, "Target ");
}

} // namespace net_matching_test
