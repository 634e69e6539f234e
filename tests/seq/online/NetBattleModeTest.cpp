// The online battle's controller under a test parent, with scripted screens that end at their
// first tick with a given code and a scripted match interface: the order of screens, races and
// match calls for every row of the transition table, the values handed to each screen, the
// matching-lost counters, and what the mode's end releases.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "net/cMatchInterface.h"
#include "player/cGameSession.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/SeqAppHooks.h"
#include "seq/online/seqNetBattleMode.h"
#include "seq/story/seqStoryMode.h"
#include "tests/seq/story/BackgroundStory.h"

namespace net_mode_test {

std::vector<std::string> g_trace; // screens made (with their values), races, match calls
std::deque<long> g_codes;          // the exit code of each next screen
// Raised by the create hook and lowered by the destroy hook, so 0 after a run means that each race
// made through the hooks was also destroyed through them.
int g_racesAlive = 0;
// Counted in the interface's constructor and destructor, so it shows a real delete and not just a
// call of cleanup.
int g_interfacesAlive = 0;
// The last word given to the phase hook; words written earlier are overwritten.
int32_t g_playState = 0;
// Read once, when the interface is constructed. A test has to set it before the mode makes its
// match.
int32_t g_seat = 0;
bool g_markDisconnected = false; // the next race screen marks the race disconnected
std::vector<bool> g_allowedAtMatching; // the session's rematch allowance as each search starts
std::vector<bool> g_allowedAtContinue;

// Stands in for the network: calls answer at once with fixed values and just leave and cleanup are
// traced. Progress is whatever the test writes into nProgress.
class ScriptedMatch : public cMatchInterface
{
public:
    ScriptedMatch()
    {
        ++g_interfacesAlive;
        opponent.ownIndex = g_seat;
    }
    ~ScriptedMatch() override { --g_interfacesAlive; }
    int initialize() override { return 1; }
    // Traced apart from the destroy hook's "detach": a cleanup without a detach before it means
    // the interface was closed but not handed to that hook for deletion.
    void cleanup() override { g_trace.push_back("cleanup"); }
    int entry() override { return 1; }
    int leave() override
    {
        g_trace.push_back("leave");
        return 1;
    }
    int requestOpponentInfo() override { return 1; }
    int getProgress() override { return nProgress; }
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return true; }
    void sendRaceStartReady() override {}
    int getStartTime() override { return -1; }
};

// Ownership passes to the caller. In these tests the session's destroy hook does the delete.
cMatchInterface* makeMatch()
{
    return new ScriptedMatch;
}

// Takes its exit code at its first tick, not when it is made. The code list can therefore still be
// changed between the making of a screen and its tick.
class ScriptedScreen : public cSequence
{
public:
    explicit ScriptedScreen(const char* label) : kind(label) {}
    void onTick(void*) override
    {
        // An empty list answers 0, so a script that is too short does not hang the run; it goes on
        // as if each further screen had ended with 0.
        result = g_codes.empty() ? 0 : int32_t(g_codes.front());
        if (!g_codes.empty())
            g_codes.pop_front();
        // The flag is not cleared here: each race screen marks its race until a test or SetUp
        // resets it. The mark is set before the kill, so it is already on the race when the
        // controller handles the race's end.
        if (std::string(kind) == "race" && g_markDisconnected)
            if (cRace* race = cGameSession::_pInstance->getRace())
                race->setOpponentLost(true);
        kill();
    }
    void makeName() override { setName(kind); }
    // The pointer is kept, not the text. The labels are arrays with static storage, so they
    // outlive every screen.
    const char* kind;
};

// The label is a template argument because the table holds plain function pointers, which cannot
// carry a value of their own. Each label gives its own function with the signature the table
// needs.
template <const char* Kind>
cSequence* makeScripted(seqNetBattleMode&, int32_t code, bool flag)
{
    std::string entry = Kind;
    // These two screens are traced with the values the controller passes. A select with code -1
    // becomes "select(-1)"; a continue with code 1 and a true flag becomes "continue(1,1)". The
    // flag of a select is not shown.
    if (entry == "select" || entry == "continue")
        entry += "(" + std::to_string(code) + (entry == "continue" ? flag ? ",1" : ",0" : "") + ")";
    g_trace.push_back(entry);
    // The allowance is read as the screen is made, before its tick, so it shows what the
    // controller did between the end of the previous screen and the start of this one.
    if (const cGameSession* session = cGameSession::_pInstance) {
        if (std::string(Kind) == "matching")
            g_allowedAtMatching.push_back(session->isEnableRematching());
        if (std::string(Kind) == "continue")
            g_allowedAtContinue.push_back(session->isEnableRematching());
    }
    return new ScriptedScreen(Kind);
}

// Named arrays and not literals, since a string literal cannot be a template argument.
constexpr char kMATCHING[] = "matching";
constexpr char kSELECT[] = "select";
constexpr char kTA[] = "timeattack";
constexpr char kSTORY[] = "story";
constexpr char kMODES[] = "modes";
constexpr char kRACE[] = "race";
constexpr char kRESULT[] = "result";
constexpr char kSLOT[] = "slot";
constexpr char kCLASS[] = "class";
constexpr char kCONTINUE[] = "continue";

// The position in the list is the state's number, so the order has to follow the controller's
// states. Entry 0 has no maker. A new state needs its maker at the same index.
const seqNetBattleMode::Screens kSCRIPTED = {
    {nullptr, &makeScripted<kMATCHING>, &makeScripted<kSELECT>, &makeScripted<kTA>, &makeScripted<kSTORY>,
     &makeScripted<kMODES>, &makeScripted<kRACE>, &makeScripted<kRESULT>, &makeScripted<kSLOT>,
     &makeScripted<kCLASS>, &makeScripted<kCONTINUE>},
    &makeMatch,
};

// Stands where the controller's caller would be and records how it ended. The frame loops stop on
// the ended count, so a test that runs several modes sets it back to 0 before each one.
class ModeParent : public cSequence
{
public:
    int ended = 0;
    // A value that no script uses, so a code that was never delivered cannot pass for a real one.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("ModeParent"); }
};

class NetBattleModeTest : public ::testing::Test
{
protected:
    // Saves each global hook set before replacing it and points the singletons at the fixture's
    // members. All of this has to stand before the first frame, since sequences reach the session,
    // timer and hooks through these globals.
    void SetUp() override
    {
        g_trace.clear();
        g_codes.clear();
        g_racesAlive = g_interfacesAlive = 0;
        g_seat = 0;
        g_markDisconnected = false;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        // A real race is built, so the session and the screens can use it as usual; the hook just
        // adds the count and the trace entry.
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            ++g_racesAlive;
            g_trace.push_back("race+");
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) {
            --g_racesAlive;
            g_trace.push_back("race-");
            delete race;
        };
        savedSession = g_sessionHooks;
        g_sessionHooks.leave = [](cMatchInterface* m) { return m->leave(); };
        // "detach" is written before cleanup, which adds its own entry. The pair "detach",
        // "cleanup" therefore marks the interface's deletion, while a lone "cleanup" marks a
        // direct call.
        g_sessionHooks.destroy = [](cMatchInterface* m) {
            g_trace.push_back("detach");
            m->cleanup();
            delete m;
        };
        g_sessionHooks.getProgress = [](cMatchInterface* m) { return m->getProgress(); };
        savedApp = g_seqAppHooks;
        g_seqAppHooks.setPhaseMode = [](int32_t word) { g_playState = word; };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        seqNetBattleMode::screens = kSCRIPTED;
        parent = new ModeParent;
        parentSlot = manager.regist(parent, -1);
        // Lets the manager take the parent in before a test registers a mode beneath its slot.
        frame();
    }
    // Ends the sequences first, while session, hooks and scripted screens are still in place: a
    // mode that is still waiting releases its race and interface through them as it exits.
    // Restoring the globals first would send those calls elsewhere.
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        // Termination is carried out by the manager's routine, so it gets a few rounds before the
        // singletons are cleared.
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seqNetBattleMode::screens = seqNetBattleMode::kBUILT;
        cGameSession::_pInstance = nullptr;
        // Still ahead of the hooks' restoration, so whatever the session releases here goes
        // through the test's hooks.
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedHooks;
        g_sessionHooks = savedSession;
        g_seqAppHooks = savedApp;
    }
    // One step of 16 ms. The clock moves before the manager runs, so the sequences see the new
    // time in the same frame.
    void frame()
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Runs a new mode until the parent hears of its end or the limit is reached; 400 frames are
    // 6.4 s of stepped time. The limit keeps a mode that waits for ever from hanging the test, so
    // callers must check ended themselves.
    void run(int limit = 400)
    {
        manager.regist(new seqNetBattleMode, parentSlot);
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }

    cSequenceManager manager;
    cTimer timer;
    cGameSession session;
    sGameSessionRaceHooks savedHooks;
    sSessionHooks savedSession;
    sSeqAppHooks savedApp;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    // Runs on through all the modes of one test and is not set back between cases, so time never
    // goes backwards for the shared timer.
    uint32_t clock = 1000;
};

using Trace = std::vector<std::string>;

// One battle to the continue, which the last code answers.
const Trace kBATTLE = {"race+", "select(0)", "race", "class", "result"};

// Joins the parts in the order given, so a case can name the shared stretches of a trace and spell
// out just what is special to it.
Trace concat(std::initializer_list<Trace> parts)
{
    Trace all;
    for (const Trace& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(NetBattleModeTest, TheChildrenFollowTheTransitionTable)
{
    // The way back to a new search: the race goes before the match is left, and the interface is
    // cleaned up without a detach.
    const Trace kLEAVE = {"race-", "leave", "cleanup"};
    const Trace kEND = {"race-", "leave", "detach", "cleanup"}; // onExit: race, then the interface
    // Back at matching, the search ends in the story, which ends normally: the continue declines.
    const Trace kAGAIN = {"matching", "story", "continue(0,0)", "leave", "detach", "cleanup"};
    struct Case
    {
        const char* name;
        // One code for each screen, in the order the screens are made; race and match entries take
        // none. In {0, 0, 0, 0, 2, 0, 0} matching, select, race and class end with 0, the result
        // with 2, which brings the slot, and then slot and continue with 0.
        std::deque<long> codes;
        Trace trace;
    } cases[] = {
        {"one battle, no continue", {0, 0, 0, 0, 0, 0},
         concat({{"matching"}, kBATTLE, {"continue(1,0)"}, kEND})},
        {"result bit 1: the slot machine", {0, 0, 0, 0, 2, 0, 0},
         concat({{"matching"}, kBATTLE, {"slot", "continue(1,0)"}, kEND})},
        {"result bits 0 and 1: the limit reaches the continue after the slot", {0, 0, 0, 0, 3, 0, 0},
         concat({{"matching"}, kBATTLE, {"slot", "continue(1,1)"}, kEND})},
        {"result bit 0 alone", {0, 0, 0, 0, 1, 0},
         concat({{"matching"}, kBATTLE, {"continue(1,1)"}, kEND})},
        {"continue 1: leave and search again", {0, 0, 0, 0, 0, 1, 2, 0, 0},
         concat({{"matching"}, kBATTLE, {"continue(1,0)"}, kLEAVE, kAGAIN})},
        {"profile missing: back to matching", {0, 1, 2, 0, 0},
         concat({{"matching", "race+", "select(0)"}, kLEAVE, kAGAIN})},
        {"opponent lost in the select", {0, 2, 2, 0, 0},
         concat({{"matching", "race+", "select(0)"}, kLEAVE, kAGAIN})},
        {"start not synchronised", {0, 0, -1, 2, 0, 0},
         concat({{"matching", "race+", "select(0)", "race"}, kLEAVE, kAGAIN})},
        {"race broken off", {0, 0, -2, 2, 0, 0},
         concat({{"matching", "race+", "select(0)", "race"}, kLEAVE, kAGAIN})},
        {"not found: the story waits; it ends normally", {2, 0, 0},
         concat({{"matching", "story", "continue(0,0)"}, {"leave", "detach", "cleanup"}})},
        {"not found: a mode; time attack; an incoming match", {3, 3, -1, 0, 0, 0, 0, 0},
         concat({{"matching", "modes", "timeattack", "race+", "select(-1)", "race", "class", "result",
                  "continue(1,0)"}, kEND})},
        {"the story interrupted by a match", {2, -1, 1, 2, 0, 0},
         concat({{"matching", "story", "race+", "select(-1)"}, kLEAVE, kAGAIN})},
        {"a match during the mode select", {3, 8, 0, 0, 0, 0, 0},
         concat({{"matching", "modes", "race+", "select(8)", "race", "class", "result", "continue(1,0)"}, kEND})},
        {"the mode select's story", {3, 2, 0, 0},
         concat({{"matching", "modes", "story", "continue(0,0)"}, {"leave", "detach", "cleanup"}})},
    };
    // Parent, session and manager are shared by all cases, so everything a case reads afterwards
    // is set back first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_trace.clear();
        g_codes = c.codes;
        g_playState = 0;
        parent->ended = 0;
        session.resetMatchingLostCounter();
        run();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, 0) << "the controller always ends with 0";
        EXPECT_EQ(g_trace, c.trace);
        EXPECT_EQ(g_racesAlive, 0);
        EXPECT_EQ(g_interfacesAlive, 0) << "the mode's end deletes its interface";
        EXPECT_EQ(session.getMatchInterface(), nullptr);
        // The scripted story writes no word of its own, so the controller's stays the last one
        // even in the cases that pass through a story.
        EXPECT_EQ(g_playState, 0x20004);
        EXPECT_TRUE(g_codes.empty()) << "every scripted code was used";
    }
}

TEST_F(NetBattleModeTest, UnlistedCodesLeaveTheControllerWhereItIs)
{
    // Matching answers 1 (not one of its codes): nothing follows, the mode waits.
    g_codes = {1};
    // The limit is the expected way out here: 30 frames are enough for matching to end and for any
    // wrong follower to appear in the trace.
    run(30);
    EXPECT_EQ(parent->ended, 0);
    EXPECT_EQ(g_trace, (Trace{"matching"}));
    // A waiting mode still holds its match. TearDown ends it, which is why the sequences are ended
    // there while the hooks still stand.
    ASSERT_NE(session.getMatchInterface(), nullptr);
}

TEST_F(NetBattleModeTest, TheOnlineRaceTakesTheSeatAsActorIndex)
{
    for (int32_t seat : {0, 1}) {
        SCOPED_TRACE(seat);
        // Set before the mode is registered, because the interface copies the seat as it is
        // constructed.
        g_seat = seat;
        g_trace.clear();
        g_codes = {0, 0};
        parent->ended = 0;
        // Stepped by hand and not through run, since the race and the session's values have to be
        // read while the mode is alive; its end destroys the race.
        manager.regist(new seqNetBattleMode, parentSlot);
        for (int i = 0; i < 6; ++i)
            frame();
        EXPECT_EQ(session.getPlayerActorIndex(), seat);
        ASSERT_NE(session.getRace(), nullptr);
        EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_ONLINE_BATTLE);
        EXPECT_EQ(session.getOption(), cGameSession::GAME_OPTION_NONE);
        // -2 is the race screen's code for a race broken off, which sends the mode back to
        // matching.
        g_codes = {-2};
        // Back at matching; end it there.
        for (int i = 0; i < 6; ++i)
            frame();
        // From matching, 2 leads to the story, the story's 0 to the continue, and the continue's 0
        // to the end of the mode.
        g_codes = {2, 0, 0};
        for (int i = 0; i < 20 && parent->ended == 0; ++i)
            frame();
        EXPECT_EQ(parent->ended, 1);
    }
}

TEST_F(NetBattleModeTest, TheLostCountersFollowTheRaceAndTheContinue)
{
    // Two background losses refuse a rematch; what each step does to them shows in the allowance
    // the next screen sees.
    struct Case
    {
        const char* name;
        int lossesBefore;
        bool disconnected;
        std::deque<long> codes;
        // One entry for each time the screen is made. In the last case one loss stands at both
        // searches, as the interrupted story adds none; the second story ends normally and makes
        // it two, so the continue sees false.
        std::vector<bool> atMatching, atContinue;
    } cases[] = {
        {"a result gives the allowance back", 2, false, {0, 0, 0, 0, 0, 0}, {false}, {true}},
        {"not when the opponent was lost in the race", 2, true, {0, 0, 0, 0, 0, 0}, {false}, {false}},
        {"continue 1 resets the counters", 2, true, {0, 0, 0, 0, 0, 1, 2, 0, 0}, {false, true}, {false, true}},
        {"continue 2 keeps them", 2, true, {0, 0, 0, 0, 0, 2, 2, 0, 0}, {false, false}, {false, false}},
        {"a background game without a match counts one loss", 1, false, {2, 0, 0}, {true}, {false}},
        {"an incoming match counts none", 1, false, {2, -1, 1, 2, 0, 0}, {true, true}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.resetMatchingLostCounter();
        // Losses are counted through the session's own call, after the reset, so each case starts
        // from exactly this number.
        for (int i = 0; i < c.lossesBefore; ++i)
            session.incMatchingLostCounterBackground();
        // Set before the run and left on for all of it, so every race screen of the case marks its
        // race.
        g_markDisconnected = c.disconnected;
        g_allowedAtMatching.clear();
        g_allowedAtContinue.clear();
        g_codes = c.codes;
        parent->ended = 0;
        run();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(g_allowedAtMatching, c.atMatching);
        EXPECT_EQ(g_allowedAtContinue, c.atContinue);
    }
}

TEST_F(NetBattleModeTest, AScreenMissingFromTheProgramEndsTheMode)
{
    // A copy with one maker taken out; the shared table stays whole for the other tests.
    seqNetBattleMode::Screens screens = kSCRIPTED;
    screens.screen[seqNetBattleMode::STATE_RACE] = nullptr;
    seqNetBattleMode::screens = screens;
    // Matching and select end normally, so the controller reaches the race state with a race
    // already made. The expected trace shows that race and the interface still being released, as
    // at an ordinary end.
    g_codes = {0, 0};
    run(30);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(g_trace, (Trace{"matching", "race+", "select(0)", "race-", "leave", "detach", "cleanup"}));
    EXPECT_EQ(g_interfacesAlive, 0);
}

} // namespace net_mode_test

namespace net_mode_test {

// The program's own table: each state's screen is the one the state names.
TEST(NetBattleModeTable, TheBuiltScreensSitInTheirStates)
{
    const struct
    {
        int32_t state;
        const char* name;
    } rows[] = {
        {seqNetBattleMode::STATE_MATCHING, "NetMatchingSelect"},
        {seqNetBattleMode::STATE_COND_SELECT, "NetCondSelect"},
        {seqNetBattleMode::STATE_TIME_ATTACK, "TimeAttackMode"},
        {seqNetBattleMode::STATE_STORY, "StoryMode"},
        {seqNetBattleMode::STATE_RACE, "NetRace"},
        {seqNetBattleMode::STATE_RESULT, "NetResult"},
        {seqNetBattleMode::STATE_AVATAR_SLOT, "NetAvatarSlot"},
        {seqNetBattleMode::STATE_CLASS_RESULT, "NetDrvClassResult"},
        {seqNetBattleMode::STATE_CONTINUE, "NetContinue"},
    };
    // Just an argument for the makers. It is not registered with a manager and runs no frame.
    seqNetBattleMode mode;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Read from the built table and not from the replaceable one, so another test's scripted
        // screens cannot affect the result.
        const seqNetBattleMode::Maker make = seqNetBattleMode::kBUILT.screen[row.state];
        ASSERT_NE(make, nullptr);
        cSequence* screen = make(mode, 0, false);
        // No manager runs the screen here, so the name has to be made by hand before it can be
        // read.
        screen->makeName();
        ASSERT_NE(screen->name, nullptr);
        EXPECT_STREQ(screen->name, row.name);
        // The screen was not registered anywhere, so the test owns it.
        delete screen;
    }
}

} // namespace net_mode_test

namespace net_mode_test {

using background_story::race;
using background_story::step;

// The real story, noted in the trace.
cSequence* makeRealStory(seqNetBattleMode& mode, int32_t code, bool flag)
{
    // The same entry as the scripted story, so traces compare alike. Unlike that one, the real
    // story takes no code from g_codes: {2, 0} is matching's 2 and then the continue's 0.
    g_trace.push_back("story");
    return seqNetBattleMode::kBUILT.screen[seqNetBattleMode::STATE_STORY](mode, code, flag);
}

// The waiting story: the controller's other screens scripted, its story the real story
// controller on the small set, whose own screens are scripted one step each. The races are
// noted with the session mode and game option they were made with.
class NetBackgroundStoryTest : public NetBattleModeTest
{
protected:
    void SetUp() override
    {
        // The base has to come first: it saves the original hooks and installs its own, some of
        // which are replaced below. Its TearDown then restores the originals.
        NetBattleModeTest::SetUp();
        ASSERT_TRUE(stage.ok) << stage.data.error;
        seqNetBattleMode::Screens screens = kSCRIPTED;
        screens.screen[seqNetBattleMode::STATE_STORY] = &makeRealStory;
        seqNetBattleMode::screens = screens;
        // Mode and option are read from the session during the call, so an entry such as
        // "race+3/2" also proves that both were set before the race was made.
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            const cGameSession* s = cGameSession::_pInstance;
            ++g_racesAlive;
            g_trace.push_back("race+" + std::to_string(s->getMode()) + "/" + std::to_string(s->getOption()));
            return new cRace(code);
        };
        // Keeps all the words in order, where the base keeps just the last one.
        g_seqAppHooks.setPhaseMode = [](int32_t word) { g_playStates.push_back(word); };
        g_playStates.clear();
        record().storyRounds = 0;
        record().rivalBattle.clear();
    }
    // A reference to the record the story itself uses, so what a test writes here is what the
    // story's next decision reads.
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }
    // The scripts of the stories one after another, each picking RIVAL_06.
    void stories(std::initializer_list<std::vector<background_story::Step>> each)
    {
        const cRivalData* chosen = stage.rivals.get("RIVAL_06");
        ASSERT_NE(chosen, nullptr);
        background_story::g_made.clear();
        background_story::g_script.clear();
        // Each story starts with its rival select, so that step is put in front of the given ones;
        // its exit code is the id of the chosen rival. Five given steps thus become six entries in
        // the script.
        for (const auto& steps : each) {
            background_story::g_script.push_back({"select", long(int32_t(chosen->rivalId))});
            background_story::g_script.insert(background_story::g_script.end(), steps.begin(), steps.end());
        }
    }

    // Static because the phase hook is a lambda without captures and cannot reach a member of the
    // fixture. It outlives each test, so SetUp empties it.
    static inline std::vector<int32_t> g_playStates;
    // Built together with the fixture, before SetUp, which checks that its data loaded before
    // anything uses it.
    background_story::StoryStage stage;
};

// The story's race: session mode 3 with the online waiting option 2; the online race: mode 5,
// option 0.
const std::string kSTORY_RACE = "race+3/2";
// The numbers are the session's mode and option as the create hook sees them; the pair tells the
// two kinds of race apart in a trace.
const std::string kONLINE_RACE = "race+5/0";
const std::vector<background_story::Step> kLOST = {step("load"), step("talk"), race(false),
                                                   step("result"), step("talk")};
// What kLOST leaves in the list of made screens; the first entry is the select that stories()
// adds.
const Trace kLOST_MADE = {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2"};

TEST_F(NetBackgroundStoryTest, TheWaitingStoryPlaysOneRaceAndTheContinueFollows)
{
    const struct
    {
        const char* name;
        std::deque<long> codes; // the controller's screens
        uint32_t words[2];      // the battle status before: KIRIMI's and SORAGATA's results
        uint32_t conquered;
        std::vector<background_story::Step> story;
        Trace storyMade;
        Trace trace;
    } cases[] = {
        {"not found (2): the story; a lost race ends it", {2, 0}, {0, 0}, 0, kLOST, kLOST_MADE,
         {"matching", "story", kSTORY_RACE, "race-", "continue(0,0)", "leave", "detach", "cleanup"}},
        {"the mode select's story (3, 2): a won race without a conquest ends it",
         {3, 2, 0},
         {0, 0},
         0,
         {step("load"), step("talk"), race(true), step("result"), step("talk")},
         kLOST_MADE,
         {"matching", "modes", "story", kSTORY_RACE, "race-", "continue(0,0)", "leave", "detach", "cleanup"}},
        {"a conquest: the area screen with the option, then the story ends",
         {2, 0},
         {0x2222, 0x0002},
         0x1,
         {step("load"), step("talk"), race(true), step("result"), step("talk"), step("area")},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2", "area:1/2"},
         {"matching", "story", kSTORY_RACE, "race-", "continue(0,0)", "leave", "detach", "cleanup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases, so the battle status of the case before is wiped
        // before this one's words go in.
        record().rivalBattle.clear();
        record().rivalBattle.results[0] = c.words[0];
        record().rivalBattle.results[1] = c.words[1];
        record().rivalBattle.conquered = c.conquered;
        stories({c.story});
        g_trace.clear();
        g_playStates.clear();
        g_codes = c.codes;
        parent->ended = 0;
        session.resetMatchingLostCounter();
        // More frames than the default, as the story inside the mode now runs its own screens too.
        run(600);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(background_story::g_made, c.storyMade);
        EXPECT_TRUE(background_story::g_script.empty()) << "every story screen was made";
        EXPECT_EQ(g_trace, c.trace);
        EXPECT_EQ(g_racesAlive, 0);
        // Exactly two words in this order: the controller does not write its own again when the
        // story has ended.
        EXPECT_EQ(g_playStates, (std::vector<int32_t>{0x20004, 0x20002}))
            << "the battle, then the story write the play state";
        // The counters were reset before the run and two losses refuse a rematch. This adds one,
        // so the refusal shows that the run had already counted one.
        session.incMatchingLostCounterBackground();
        EXPECT_FALSE(session.isEnableRematching()) << "the story counted one background loss";
    }
}

TEST_F(NetBackgroundStoryTest, AnIncomingMatchTakesTheStoryToTheConditionSelect)
{
    // The story broken off in its race (which ends with -1), then, in the real rival select, by
    // the challenger's arrival; each time the online race follows and its condition select
    // (-1), which here loses the opponent again: back to matching and a story that ends.
    const Trace kAFTER = {"race-", kONLINE_RACE, "select(-1)", "race-", "leave", "cleanup", "matching",
                          "story", kSTORY_RACE, "race-", "continue(0,0)", "leave", "detach", "cleanup"};
    {
        SCOPED_TRACE("in the race");
        // Two scripts for two stories: the first stops in its race with -1, the second runs to a
        // lost race and ends normally.
        stories({{step("load"), step("talk"), step("race", -1)}, kLOST});
        g_trace.clear();
        // Matching 2 starts the first story, the condition select's 2 loses the opponent, matching
        // 2 starts the second story, and the continue's 0 ends the mode. The real stories take
        // none of these.
        g_codes = {2, 2, 2, 0};
        parent->ended = 0;
        run(600);
        Trace expected = {"matching", "story", kSTORY_RACE};
        expected.insert(expected.end(), kAFTER.begin(), kAFTER.end());
        EXPECT_EQ(g_trace, expected);
        EXPECT_TRUE(background_story::g_script.empty());
        EXPECT_EQ(parent->ended, 1);
    }
    {
        SCOPED_TRACE("in the rival select");
        seqStoryMode::screens = background_story::kREAL_SELECT;
        // One real select, for the first story; the second story's select is scripted again and
        // takes its rival from the script.
        background_story::g_realSelects = 1;
        stories({kLOST}); // the second story's; the first waits in the real select
        g_trace.clear();
        g_codes = {2, 2, 2, 0};
        parent->ended = 0;
        // Stepped by hand, because the match's progress has to change while the story is waiting
        // in its select.
        manager.regist(new seqNetBattleMode, parentSlot);
        for (int i = 0; i < 10; ++i)
            frame();
        ASSERT_EQ(background_story::g_made, Trace{"select"}) << "the story waits in its rival select";
        cMatchInterface* match = session.getMatchInterface();
        ASSERT_NE(match, nullptr);
        // The challenger arrives; only the real select watches for it.
        match->nProgress = cGameSession::kMATCH_PROGRESS_INCOMING;
        for (int i = 0; i < 600 && parent->ended == 0; ++i)
            frame();
        // The same trace as in the race: the story's race already exists while the rival select
        // waits, so the challenger's arrival destroys it before the online race is made.
        Trace expected = {"matching", "story", kSTORY_RACE};
        expected.insert(expected.end(), kAFTER.begin(), kAFTER.end());
        EXPECT_EQ(g_trace, expected);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(g_racesAlive, 0);
    }
}

} // namespace net_mode_test
