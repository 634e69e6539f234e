// The in-shop versus controller under a test parent, with scripted children that end at their
// first tick with a given code: which child follows which with what arguments, the races it
// makes and destroys, the match interface's life, the billing of a paid continue, the winner's
// entry flag, the background loss count and the cardless player's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "carmodel/spec/ShiftJisText.h"
#include "cabinet/cSystem.h"
#include "net/cQuarnetWrapper.h"
#include "platform/netservice/TestHooks.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "seq/SeqAppHooks.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqStoryMode.h"
#include "seq/versus/seqVSBattleMode.h"
#include "tests/seq/story/BackgroundStory.h"
#include "tests/seq/versus/VersusSupport.h"

namespace versus_test {

int ScriptedMatch::s_alive = 0;
int ScriptedMatch::s_deleted = 0;

namespace {

// Holds the order in which the controller made its children, since makeChild adds an entry when a
// child is made and not when it ends. The background story tests also note races here, so one
// comparison covers both orders.
std::vector<std::string> g_children; // "kind" or "kind:arg" or "kind:arg,flag"
// One queue for the scripted children of a test: a child takes the front code when it ticks, so a
// code's position decides which child gets it. A test may refill the queue while a child is
// waiting.
std::deque<long> g_codes;
std::vector<std::string> g_cues;
int g_racesMade = 0;
int g_racesAlive = 0;
std::vector<int32_t> g_raceModes;
std::vector<long> g_raceIds;
int32_t g_playState = 0;
// The interface last handed to a controller, kept so that a test can change it or read its counts.
// The controller deletes the interface at its end, so this pointer is of use only while the mode
// runs.
ScriptedMatch* g_match = nullptr;

// Stands in for a screen or for a whole background game. With option -1 it touches no race; with
// an option of 0 or more it makes a race when created and destroys it on exit, so the controller
// meets the same comings and goings of races as with a real background game.
class ScriptedChild : public cSequence
{
public:
    ScriptedChild(const char* label, int32_t choice) : kind(label), option(choice) {}
    void onCreate(void*) override
    {
        // A background game makes its own race with its option, as the real modes do.
        if (option >= 0)
            if (cGameSession* session = cGameSession::_pInstance)
                session->createRace(slot, cGameSession::SESSION_MODE_TIME_ATTACK,
                                    cGameSession::GAME_OPTION(option), nullptr);
    }
    void onTick(void*) override
    {
        // Without a scripted code the child keeps running.
        if (g_codes.empty())
            return;
        // The code becomes the sequence's result before kill(), and it is taken off the queue at
        // once so that the next child finds its own. For {2, 0, 0}, matching ends with 2, story:1
        // with 0 and the continue with 0.
        result = int32_t(g_codes.front());
        g_codes.pop_front();
        kill();
    }
    void onExit(void*) override
    {
        // The same condition as in onCreate: a child without an option must leave the race alone,
        // because the one in the session is then the controller's versus race, which has to last
        // through the condition select, the race and the result.
        if (option >= 0)
            if (cGameSession* session = cGameSession::_pInstance)
                session->destroyRace();
    }
    void makeName() override { setName(kind); }
    const char* kind;
    int32_t option;
};

// Each instantiation is a plain function of (int32_t, bool), so the child's name has to come in as
// a template argument. Args says how many of the two arguments are noted: with (1, false), 0 gives
// "matching", 1 gives "story:1" and 2 gives "continue:1,false". Background decides whether the
// first argument also becomes the child's game option.
template <const char* Kind, int Args, bool Background>
cSequence* makeChild(int32_t arg, bool flag)
{
    std::string entry = Kind;
    if (Args >= 1)
        entry += ":" + std::to_string(arg);
    if (Args >= 2)
        entry += flag ? ",true" : ",false";
    g_children.push_back(entry);
    return new ScriptedChild(Kind, Background ? arg : -1);
}

// Named arrays because a string literal cannot be a template argument.
constexpr char kMATCHING[] = "matching";
constexpr char kCOND[] = "cond";
constexpr char kTA[] = "ta";
constexpr char kSTORY[] = "story";
constexpr char kSELECT[] = "select";
constexpr char kRACE[] = "race";
constexpr char kRESULT[] = "result";
constexpr char kCONTINUE[] = "continue";

// The entries go by position, so they must keep the order of the members of Screens. The time
// attack and the story are the two background games that make their own race; the mode select also
// takes an argument, but it is noted and starts no race.
const seqVSBattleMode::Screens kSCRIPTED = {
    &makeChild<kMATCHING, 0, false>, &makeChild<kCOND, 0, false>, &makeChild<kTA, 1, true>,
    &makeChild<kSTORY, 1, true>,     &makeChild<kSELECT, 1, false>, &makeChild<kRACE, 0, false>,
    &makeChild<kRESULT, 0, false>,   &makeChild<kCONTINUE, 2, false>};

cMatchInterface* makeScriptedMatch()
{
    // Ownership passes to the controller; the tests check through s_alive that the interface is
    // gone after the mode's end.
    g_match = new ScriptedMatch;
    return g_match;
}

// Sits above the controller and catches its end. The starting code of -99 differs from the 0 the
// controller ends with, so a mode that never ended cannot pass for one that did.
class ModeParent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("ModeParent"); }
};

// The singletons point at members of this fixture, so they are set in SetUp and cleared in
// TearDown, before the members are destroyed. Tests that run several modes in a loop share one
// session, monitor and parent, and must themselves reset whatever a case leaves behind.
class VSBattleModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_children.clear();
        g_codes.clear();
        g_cues.clear();
        g_raceModes.clear();
        g_racesMade = g_racesAlive = 0;
        g_match = nullptr;
        ScriptedMatch::s_alive = ScriptedMatch::s_deleted = 0;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        // Notes the session's mode at the moment the race is made, so a test sees what was set by
        // then and not what a later step made of it. The count made keeps growing, while the count
        // alive must come back to 0.
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            ++g_racesMade;
            ++g_racesAlive;
            g_raceIds.push_back(code);
            if (cGameSession::_pInstance)
                g_raceModes.push_back(int32_t(cGameSession::_pInstance->getMode()));
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) {
            --g_racesAlive;
            delete race;
        };
        savedApp = g_seqAppHooks;
        // Replaces this one hook and leaves the others as they were; savedApp puts back the whole
        // set.
        g_seqAppHooks.setPhaseMode = [](int32_t word) { g_playState = word; };
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cSystem::_pInstance = &machine;
        cStoreMonitor::_pInstance = &monitor;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cGameSession::_pInstance = &session;
        netservice::test::reset();
        wrapper.clientRunning.store(true);
        wrapper.serviceAvailable.store(true);
        cQuarnetWrapper::_pInstance = &wrapper;
        seqVSBattleMode::screens = kSCRIPTED;
        seqVSBattleMode::makeMatch = &makeScriptedMatch;
        parent = new ModeParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences are ended and the manager is run while the session, the hooks and the
        // other singletons are still in place, because the controller's end uses them to destroy
        // its race and detach its interface. Clearing the pointers first would take these away
        // from it.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seqVSBattleMode::screens = seqVSBattleMode::kBUILT;
        seqVSBattleMode::makeMatch = &seqVSBattleMode::makeStoreMatch;
        seq_common::setCueProbe(nullptr);
        cQuarnetWrapper::_pInstance = nullptr;
        netservice::test::reset();
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cStoreMonitor::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedHooks;
        g_seqAppHooks = savedApp;
    }
    // The timer is advanced before the sequences run, so they all see the new time of 16 ms later
    // in this pass.
    void frame()
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Starts a controller and steps it until the parent hears of its end or the limit is reached.
    // Reaching the limit is no failure here, so callers check parent->ended themselves. They must
    // also set it back to 0 before another run, or the loop would not step a single frame.
    void run(int limit = 400)
    {
        manager.regist(new seqVSBattleMode, parentSlot);
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }
    int billed() const
    {
        // Every report the service was asked for, accepted or not.
        return int(netservice::test::calls().reportItems.size());
    }

    SessionHooksScope sessionHooks;
    cSequenceManager manager;
    cTimer timer;
    cSystem machine;
    ShopMonitor monitor{true, 1};
    cGameSession session;
    cQuarnetWrapper wrapper;
    sGameSessionRaceHooks savedHooks;
    sSeqAppHooks savedApp;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

using Children = std::vector<std::string>;

// In each row the codes and the children pair up by position. In the first, matching ends with -1,
// select:3 with 3, ta:1 with 0 and the continue with 0, which ends the mode. A child too many or
// too few shows in the list of children or in codes left over.
TEST_F(VSBattleModeTest, EveryRowOfTheTransitionTable)
{
    struct Case
    {
        const char* name;
        std::deque<long> codes; // each child's code in the order they run
        Children children;
        // Counts the versus races of the controller and the races of background games together.
        // With codes {0, 2, 3, 0, 0}, matching's 0 makes the versus race and the time attack under
        // option 3 makes its own, which gives 2.
        int racesMade;
        int leaves; // match interface leave() calls by the controller
    };
    // The background game's option does not follow from the mode select's argument: after a failed
    // matching select:3 leads to ta:1, but after a lost opponent the same select:3 leads to ta:3.
    // The continue gets 1 after a versus result and 0 after a background game, and its flag is bit
    // 0 of the result's code, so 3 gives true and 2 gives false.
    const Case cases[] = {
        {"entry failed: mode select 3, then the chosen time attack 1, then the continue",
         {-1, 3, 0, 0}, {"matching", "select:3", "ta:1", "continue:0,false"}, 1, 0},
        {"found: race, condition select, race, result, continue declined",
         {0, 0, 0, 0, 0}, {"matching", "cond", "race", "result", "continue:1,false"}, 1, 0},
        {"none, no time attack: story 1", {2, 0, 0}, {"matching", "story:1", "continue:0,false"}, 1, 0},
        {"none, time attack offered: mode select 1, story 1",
         {3, 2, 0, 0}, {"matching", "select:1", "story:1", "continue:0,false"}, 1, 0},
        {"mode select 5: an incoming match during the selection",
         {3, 8, 0, 0, 0, 0}, {"matching", "select:1", "cond", "race", "result", "continue:1,false"}, 1, 0},
        {"condition select lost the opponent: mode select 6, time attack 3",
         {0, 2, 3, 0, 0}, {"matching", "cond", "select:3", "ta:3", "continue:0,false"}, 2, 0},
        {"mode select 6: story 3", {0, 2, 2, 0, 0}, {"matching", "cond", "select:3", "story:3", "continue:0,false"}, 2, 0},
        {"background time attack 1 interrupted: straight to the condition select",
         {3, 3, -1, 0, 0, 0, 0}, {"matching", "select:1", "ta:1", "cond", "race", "result", "continue:1,false"}, 2, 0},
        {"background story 1 interrupted", {2, -1, 0, 0, 0, 0},
         {"matching", "story:1", "cond", "race", "result", "continue:1,false"}, 2, 0},
        {"-1 under option 3 leads to the continue", {0, 2, 3, -1, 0},
         {"matching", "cond", "select:3", "ta:3", "continue:0,false"}, 2, 0},
        {"race broken off (-1): the match is left, mode select 6", {0, 0, -1, 3, 0, 0},
         {"matching", "cond", "race", "select:3", "ta:3", "continue:0,false"}, 2, 1},
        {"race broken off (-2)", {0, 0, -2, 2, 0, 0},
         {"matching", "cond", "race", "select:3", "story:3", "continue:0,false"}, 2, 1},
        {"result bit 0: the continue gets the streak flag", {0, 0, 0, 3, 0},
         {"matching", "cond", "race", "result", "continue:1,true"}, 1, 0},
        {"continue paid: matching again", {0, 0, 0, 2, 1, 0, 0, 0, 0, 0},
         {"matching", "cond", "race", "result", "continue:1,false", "matching", "cond", "race",
          "result", "continue:1,false"}, 2, 1},
        {"the winner stays: matching again", {0, 0, 0, 2, 2, 2, 0, 0},
         {"matching", "cond", "race", "result", "continue:1,false", "matching", "story:1",
          "continue:0,false"}, 2, 1},
        {"continue closing (-1) ends", {0, 0, 0, 0, -1}, {"matching", "cond", "race", "result", "continue:1,false"}, 1, 0},
        {"continue switched off (-2) ends", {0, 0, 0, 0, -2}, {"matching", "cond", "race", "result", "continue:1,false"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_children.clear();
        g_codes = c.codes;
        g_racesMade = 0;
        // Set back so that the phase word checked below must come from this row's mode and not
        // from the one before.
        g_playState = 0;
        g_match = nullptr;
        parent->ended = 0;
        // The session outlives the rows, so background losses counted in one would otherwise still
        // stand in the next.
        session.resetMatchingLostCounter();
        run();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, 0) << "the controller always ends with 0";
        EXPECT_EQ(g_children, c.children);
        EXPECT_EQ(g_racesMade, c.racesMade);
        EXPECT_EQ(g_racesAlive, 0) << "the end destroys the race";
        EXPECT_EQ(ScriptedMatch::s_alive, 0) << "the end detaches and deletes the interface";
        EXPECT_EQ(session.getMatchInterface(), nullptr);
        EXPECT_EQ(g_playState, 0x20005);
        EXPECT_TRUE(g_codes.empty()) << "every scripted code was taken";
    }
}

// An ignored code leaves the controller running with no child at all, so nothing ends it from
// within. Each case therefore steps a fixed number of frames, checks that nothing followed, and
// ends the mode by its slot.
TEST_F(VSBattleModeTest, CodesOutsideTheTableAreIgnored)
{
    // Matching 7, condition select 5, mode select 4 and race 1 start no child: the mode stays.
    const struct
    {
        const char* name;
        std::deque<long> codes;
        Children children;
    } cases[] = {
        {"matching 7", {7}, {"matching"}},
        {"condition select 5", {0, 5}, {"matching", "cond"}},
        {"mode select 4", {3, 4}, {"matching", "select:1"}},
        {"race 1", {0, 0, 1}, {"matching", "cond", "race"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_children.clear();
        g_codes = c.codes;
        parent->ended = 0;
        auto* mode = new seqVSBattleMode;
        const int32_t modeSlot = manager.regist(mode, parentSlot);
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_EQ(parent->ended, 0) << "still running";
        EXPECT_EQ(g_children, c.children);
        manager.forceTerminate(modeSlot);
        manager.killSequence(modeSlot);
        for (int i = 0; i < 3; ++i)
            frame();
        // The cases cover an end with and without a race: after "condition select 5" the versus
        // race is still alive when the mode is terminated, while after "matching 7" none was ever
        // made.
        EXPECT_EQ(g_racesAlive, 0) << "ended from outside: the race destroyed";
        EXPECT_EQ(session.getMatchInterface(), nullptr) << "and the interface detached";
        EXPECT_EQ(ScriptedMatch::s_alive, 0);
    }
}

TEST_F(VSBattleModeTest, RacesAreVersusRacesWithTheSeatsActorIndex)
{
    struct Case
    {
        const char* name;
        int32_t seat;
        int32_t actor;
    } cases[] = {{"seat 1 is actor 1", 1, 1}, {"seat 0 is actor 0", 0, 0}, {"a bad seat is actor 0", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A single code, for the matching. The condition select finds the queue empty and keeps
        // running, which holds the mode at the point where the versus race has been made and can
        // be looked at.
        g_codes = {0};
        g_raceModes.clear();
        g_raceIds.clear();
        parent->ended = 0;
        const int32_t modeSlot = manager.regist(new seqVSBattleMode, parentSlot);
        frame();
        ASSERT_NE(g_match, nullptr);
        // The seat must be written between the making of the interface in the first frame and the
        // making of the race after the matching's end, because the actor index is taken from it.
        // Seat 5 is neither 0 nor 1 and gives actor 0.
        g_match->opponent.ownIndex = c.seat;
        for (int i = 0; i < 6; ++i)
            frame();
        EXPECT_EQ(g_children.back(), "cond");
        ASSERT_EQ(g_raceModes.size(), 1u);
        EXPECT_EQ(g_raceModes[0], int32_t(cGameSession::SESSION_MODE_STORE_VERSUS));
        EXPECT_EQ(session.getOption(), cGameSession::GAME_OPTION_NONE);
        EXPECT_EQ(session.getPlayerActorIndex(), c.actor);
        ASSERT_NE(session.getRace(), nullptr);
        ASSERT_EQ(g_raceIds.size(), 1u);
        EXPECT_EQ(g_raceIds[0], long(modeSlot)) << "the race id is the own slot";
        manager.forceTerminate(modeSlot);
        manager.killSequence(modeSlot);
        for (int i = 0; i < 3; ++i)
            frame();
    }
}

TEST_F(VSBattleModeTest, APaidContinueBillsOnlyACardHolderAndTheWinnerMarksItsEntry)
{
    struct Case
    {
        const char* name;
        cGameSession::CARD_MODE card;
        long answer;
        int billed;
        uint32_t entryFlag;
    } cases[] = {
        {"paid, with a card: billed", cGameSession::CARD_MODE_IN_PLAY, 1, 1, 0},
        {"paid, without a card: not billed", cGameSession::CARD_MODE_NONE, 1, 0, 0},
        {"the winner stays: not billed, entry flag", cGameSession::CARD_MODE_IN_PLAY, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.setCardMode(c.card);
        // With no report pending and the record of calls empty, billed() counts this case alone.
        wrapper.reportPending.store(false);
        netservice::test::reset();
        g_children.clear();
        // Up to the continue, which waits for its answer.
        g_codes = {0, 0, 0, 0};
        parent->ended = 0;
        const int32_t modeSlot = manager.regist(new seqVSBattleMode, parentSlot);
        // Four codes carry the mode through matching, condition select, race and result. The fifth
        // child is the continue, which waits without a code while the test prepares the counters.
        for (int i = 0; i < 100 && g_children.size() < 5; ++i)
            frame();
        ASSERT_EQ(g_children.size(), 5u);
        // One background loss is still allowed and the second forbids a rematch, so without a
        // reset by the continue the check of isEnableRematching() below would fail.
        session.incMatchingLostCounterForeground();
        session.incMatchingLostCounterBackground();
        session.incMatchingLostCounterBackground();
        ASSERT_NE(g_match, nullptr);
        const int leavesBefore = g_match->leaves;
        // The waiting continue looks at the queue at every tick and takes this answer at its next
        // one. The second matching then finds the queue empty and stays, so the state right after
        // the continue can be checked.
        g_codes = {c.answer};
        for (int i = 0; i < 100 && g_children.size() < 6; ++i)
            frame();
        ASSERT_EQ(g_children.size(), 6u);
        EXPECT_EQ(g_children.back(), "matching");
        EXPECT_EQ(billed(), c.billed);
        // The first report may be read only when there is one; the two unbilled cases leave the
        // list empty.
        if (c.billed) {
            EXPECT_EQ(netservice::test::calls().reportItems[0],
                      wrapper.billingItems[QUARNET_ID_BILLING_NORMALGAME_CONTINUE].code)
                << "the normal game's continue";
        }
        EXPECT_EQ(g_match->nEntryOption, c.entryFlag);
        EXPECT_EQ(g_match->leaves, leavesBefore + 1) << "the match is left";
        EXPECT_EQ(g_match->cleanups, 1);
        EXPECT_TRUE(session.isEnableRematching()) << "both lost counters reset";
        EXPECT_EQ(session.getRace(), nullptr) << "the versus race destroyed";
        manager.forceTerminate(modeSlot);
        manager.killSequence(modeSlot);
        for (int i = 0; i < 3; ++i)
            frame();
    }
}

// The counter is not read directly. The test adds one loss of its own and watches
// isEnableRematching() turn false, which shows that the story had added one and no more.
TEST_F(VSBattleModeTest, ABackgroundGameThatEndsCountsOneBackgroundLoss)
{
    g_codes = {2, 0};
    const int32_t modeSlot = manager.regist(new seqVSBattleMode, parentSlot);
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_TRUE(session.isEnableRematching()) << "one background loss is allowed";
    session.incMatchingLostCounterBackground();
    EXPECT_FALSE(session.isEnableRematching()) << "so exactly one was counted";
    // The waiting continue takes the 1, the new matching the 2 and the second story the 0. The
    // counter stood at 2, falls to 0 with the paid continue and rises to 1 with this story, so a
    // rematch is allowed; without the reset it would stand at 3.
    g_codes = {1, 2, 0};
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(g_children, (Children{"matching", "story:1", "continue:0,false", "matching", "story:1",
                                    "continue:0,false"}));
    EXPECT_TRUE(session.isEnableRematching()) << "the paid continue reset the counters";
    manager.forceTerminate(modeSlot);
    manager.killSequence(modeSlot);
    for (int i = 0; i < 3; ++i)
        frame();
}

TEST_F(VSBattleModeTest, IncomingMatchesRestartTheSelectionMusic)
{
    // From the mode select the music always starts; after a background game only when no pack
    // was current (there is no pack manager here, so none is made and no music plays).
    g_codes = {3, 8, 0, 0, 0, 0};
    run();
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), std::string("SONG:SELECT02")), 1);
    // The second run reaches the condition select from story:1, which ends with -1, and not from
    // the mode select, so its cues have to be counted apart from the first run's.
    g_cues.clear();
    parent->ended = 0;
    g_children.clear();
    g_codes = {2, -1, 0, 0, 0, 0};
    run();
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), std::string("SONG:SELECT02")), 0);
}

TEST_F(VSBattleModeTest, WithoutTheInShopLinkTheModeEndsAtOnce)
{
    // The fixture's monitor starts out linked, so the state has to be changed before the mode is
    // registered. Ten frames are enough because the mode is expected to end without waiting for
    // anything.
    monitor.nLinkState = cStoreMonitor::LINK_COUNTING;
    run(10);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, 0);
    EXPECT_TRUE(g_children.empty()) << "no child without an interface";
    EXPECT_EQ(g_match, nullptr) << "no interface made";
    EXPECT_EQ(g_playState, 0x20005);
}

// Linked, an even seat is player 2 and an odd one player 1; without the link the number is 1
// whatever the seat, as seat 0 and seat 2 show.
TEST_F(VSBattleModeTest, ACardlessPlayerIsNamedBySeatParity)
{
    struct Case
    {
        const char* name;
        int32_t language; // 0 Japanese, 1 English
        bool linked;
        uint8_t seat;
        const char* expected; // UTF-8
        // Full-width characters take two bytes each in Shift-JIS: seven characters make 14 bytes
        // and six make 12. In UTF-8 they would take three each, so the length also tells the two
        // encodings apart.
        int bytes;            // as the record keeps it
    } cases[] = {
        {"English, linked, even seat", 1, true, 2, "ＰＬＡＹＥＲ２", 14},
        {"English, linked, odd seat", 1, true, 3, "ＰＬＡＹＥＲ１", 14},
        {"English, not linked, even seat", 1, false, 0, "ＰＬＡＹＥＲ１", 14},
        {"Japanese, linked, even seat", 0, true, 0, "プレイヤー２", 12},
        {"Japanese, linked, odd seat", 0, true, 1, "プレイヤー１", 12},
        {"Japanese, not linked", 0, false, 2, "プレイヤー１", 12},
    };
    session.setCardMode(cGameSession::CARD_MODE_NONE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine._config._nLanguage = c.language;
        monitor.nLinkState = c.linked ? cStoreMonitor::LINK_LINKED : cStoreMonitor::LINK_STANDALONE;
        monitor.own.ucSeat = c.seat;
        // At 27 characters this is longer than any of the expected names, so a name written
        // without its terminator would leave part of the old text behind it. The comparison takes
        // in one byte more than the name for that reason.
        std::strcpy(session.getPlayer()->data.name, "Someone who has a long name");
        parent->ended = 0;
        g_codes = {0, 0, 0, 0, 0};
        run();
        char expected[32] = {};
        ASSERT_EQ(shiftjis::fromUtf8(expected, int(sizeof expected), c.expected), c.bytes);
        EXPECT_EQ(std::memcmp(session.getPlayer()->data.name, expected, size_t(c.bytes) + 1), 0)
            << "the name and its terminator";
    }
    g_codes.clear();
    // A card holder keeps the name.
    session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    std::strcpy(session.getPlayer()->data.name, "Keeper");
    parent->ended = 0;
    g_codes = {0, 0, 0, 0, 0};
    run();
    EXPECT_STREQ(session.getPlayer()->data.name, "Keeper");
}

using background_story::race;
using background_story::step;

// The real story, noted with its option.
cSequence* makeRealStory(int32_t option, bool flag)
{
    // The real maker is called through kBUILT and not through seqVSBattleMode::screens, whose
    // story entry is this very function and would call itself without end.
    g_children.push_back("story:" + std::to_string(option));
    return seqVSBattleMode::kBUILT.story(option, flag);
}

// The waiting story: the controller's other children scripted, its story the real story
// controller on the small set, whose own screens are scripted one step each (or the real rival
// select). The races are noted among the children with the session mode and game option they
// were made with.
class VSBackgroundStoryTest : public VSBattleModeTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it installs the scripted screens and the race hooks that
        // are replaced below. It has also saved the original hooks by then, so its TearDown
        // restores those and not the ones set here.
        VSBattleModeTest::SetUp();
        ASSERT_TRUE(stage.ok) << stage.data.error;
        seqVSBattleMode::Screens screens = kSCRIPTED;
        screens.story = &makeRealStory;
        seqVSBattleMode::screens = screens;
        // Races go into the same list as the children, so the tests see at which point each one is
        // made and destroyed. The entry reads mode, then option: "race+3/1" is the story's race
        // under option 1.
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            const cGameSession* s = cGameSession::_pInstance;
            ++g_racesAlive;
            g_children.push_back("race+" + std::to_string(s->getMode()) + "/" + std::to_string(s->getOption()));
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* r) {
            --g_racesAlive;
            g_children.push_back("race-");
            delete r;
        };
        record().storyRounds = 0;
        record().rivalBattle.clear();
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    background_story::StoryStage stage;
};

// The versus race: mode 4, option 0; the story's: mode 3 with its waiting option.
const std::string kVERSUS_RACE = "race+4/0";
// The steps after the rival select, whose rival is given to stage.script() by name. That is why
// the expected list has six entries, with "select" ahead of these five.
const std::vector<background_story::Step> kLOST = {step("load"), step("talk"), race(false),
                                                   step("result"), step("talk")};

// The real story takes no code from g_codes, as its screens have their own script. In the first
// case matching takes the 2 and the continue the 0, although story:1 runs between them. Where the
// opponent was lost, "race-" comes before "select:3": the versus race is gone before the player
// chooses again.
TEST_F(VSBackgroundStoryTest, EachRoadIntoTheStoryPassesItsOptionAndEndsAtTheContinue)
{
    const struct
    {
        const char* name;
        std::deque<long> codes; // the controller's scripted children
        Children children;
    } cases[] = {
        {"no opponent, no time attack (2): story 1",
         {2, 0},
         {"matching", "story:1", "race+3/1", "race-", "continue:0,false"}},
        {"no opponent, the mode select 1 (3): its story (2) is story 1",
         {3, 2, 0},
         {"matching", "select:1", "story:1", "race+3/1", "race-", "continue:0,false"}},
        {"matching failed (-1): the mode select 3 offers story 1",
         {-1, 2, 0},
         {"matching", "select:3", "story:1", "race+3/1", "race-", "continue:0,false"}},
        {"the opponent lost in the condition select: the mode select 6's story is story 3",
         {0, 2, 2, 0},
         {"matching", kVERSUS_RACE, "cond", "race-", "select:3", "story:3", "race+3/3", "race-",
          "continue:0,false"}},
        {"the race broken off: story 3",
         {0, 0, -2, 2, 0},
         {"matching", kVERSUS_RACE, "cond", "race", "race-", "select:3", "story:3", "race+3/3", "race-",
          "continue:0,false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(stage.script("RIVAL_06", kLOST));
        g_children.clear();
        g_codes = c.codes;
        parent->ended = 0;
        session.resetMatchingLostCounter();
        // The story's screens take a step each on top of the controller's own children, hence a
        // higher limit than the usual 400 frames.
        run(600);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(background_story::g_made,
                  (Children{"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2"}))
            << "one race, then the story ends";
        EXPECT_TRUE(background_story::g_script.empty());
        EXPECT_EQ(g_children, c.children);
        EXPECT_EQ(g_racesAlive, 0);
        // Works because the counter was reset before the run: the story's loss is the first and
        // this one the second, which forbids a rematch.
        session.incMatchingLostCounterBackground();
        EXPECT_FALSE(session.isEnableRematching()) << "the story counted one background loss";
    }
}

TEST_F(VSBackgroundStoryTest, AnIncomingMatchInTheStorysRivalSelect)
{
    // The real rival select sees the challenger and ends with -1, and so does the story. Under
    // option 1 the versus race is made and the condition select follows; under option 3 (the
    // opponent was lost before) the continue follows.
    const struct
    {
        const char* name;
        std::deque<long> codes;
        Children children;
    } cases[] = {
        {"option 1", {2, 0, 0, 0, 0},
         {"matching", "story:1", "race+3/1", "race-", kVERSUS_RACE, "cond", "race", "result",
          "continue:1,false", "race-"}},
        {"option 3", {0, 2, 2, -1},
         {"matching", kVERSUS_RACE, "cond", "race-", "select:3", "story:3", "race+3/3", "race-",
          "continue:0,false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seqStoryMode::screens = background_story::kREAL_SELECT;
        background_story::g_realSelects = 1;
        background_story::g_made.clear();
        background_story::g_script.clear();
        g_children.clear();
        g_codes = c.codes;
        // Cleared so that the check after the first frames can pass only with an interface made by
        // this case's controller.
        g_match = nullptr;
        parent->ended = 0;
        // Registered by hand and not through run(), because the test has to step in while the
        // story is waiting and make the challenger appear.
        manager.regist(new seqVSBattleMode, parentSlot);
        for (int i = 0; i < 10; ++i)
            frame();
        ASSERT_NE(g_match, nullptr);
        ASSERT_EQ(background_story::g_made, Children{"select"}) << "the story waits in its rival select";
        // From here the real rival select can see the challenger. The story takes no scripted code
        // for its -1: under option 3 the codes 0, 2, 2 and -1 belong to matching, condition
        // select, mode select and continue.
        g_match->progress = cGameSession::kMATCH_PROGRESS_INCOMING;
        for (int i = 0; i < 600 && parent->ended == 0; ++i)
            frame();
        // Under option 1 the story's "race-" must come before the new versus race. That race stays
        // through the continue and goes at the mode's end, which is why the list closes with
        // "race-".
        EXPECT_EQ(g_children, c.children);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(g_racesAlive, 0);
        EXPECT_TRUE(g_codes.empty());
    }
}

} // namespace
} // namespace versus_test
