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

namespace net_mode_test {

std::vector<std::string> g_trace; // screens made (with their values), races, match calls
std::deque<long> g_codes;          // the exit code of each next screen
int g_racesAlive = 0;
int g_interfacesAlive = 0;
int32_t g_playState = 0;
int32_t g_seat = 0;
bool g_markDisconnected = false; // the next race screen marks the race disconnected
std::vector<bool> g_allowedAtMatching; // the session's rematch allowance as each search starts
std::vector<bool> g_allowedAtContinue;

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

cMatchInterface* makeMatch()
{
    return new ScriptedMatch;
}

class ScriptedScreen : public cSequence
{
public:
    explicit ScriptedScreen(const char* label) : kind(label) {}
    void onTick(void*) override
    {
        result = g_codes.empty() ? 0 : int32_t(g_codes.front());
        if (!g_codes.empty())
            g_codes.pop_front();
        if (std::string(kind) == "race" && g_markDisconnected)
            if (cRace* race = cGameSession::_pInstance->getRace())
                race->setOpponentLost(true);
        kill();
    }
    void makeName() override { setName(kind); }
    const char* kind;
};

template <const char* Kind>
cSequence* makeScripted(seqNetBattleMode&, int32_t code, bool flag)
{
    std::string entry = Kind;
    if (entry == "select" || entry == "continue")
        entry += "(" + std::to_string(code) + (entry == "continue" ? flag ? ",1" : ",0" : "") + ")";
    g_trace.push_back(entry);
    if (const cGameSession* session = cGameSession::_pInstance) {
        if (std::string(Kind) == "matching")
            g_allowedAtMatching.push_back(session->isEnableRematching());
        if (std::string(Kind) == "continue")
            g_allowedAtContinue.push_back(session->isEnableRematching());
    }
    return new ScriptedScreen(Kind);
}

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

const seqNetBattleMode::Screens kSCRIPTED = {
    {nullptr, &makeScripted<kMATCHING>, &makeScripted<kSELECT>, &makeScripted<kTA>, &makeScripted<kSTORY>,
     &makeScripted<kMODES>, &makeScripted<kRACE>, &makeScripted<kRESULT>, &makeScripted<kSLOT>,
     &makeScripted<kCLASS>, &makeScripted<kCONTINUE>},
    &makeMatch,
};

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

class NetBattleModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trace.clear();
        g_codes.clear();
        g_racesAlive = g_interfacesAlive = 0;
        g_seat = 0;
        g_markDisconnected = false;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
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
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seqNetBattleMode::screens = seqNetBattleMode::kBUILT;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedHooks;
        g_sessionHooks = savedSession;
        g_seqAppHooks = savedApp;
    }
    void frame()
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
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
    uint32_t clock = 1000;
};

using Trace = std::vector<std::string>;

// One battle to the continue, which the last code answers.
const Trace kBATTLE = {"race+", "select(0)", "race", "class", "result"};

Trace concat(std::initializer_list<Trace> parts)
{
    Trace all;
    for (const Trace& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(NetBattleModeTest, TheChildrenFollowTheTransitionTable)
{
    const Trace kLEAVE = {"race-", "leave", "cleanup"};
    const Trace kEND = {"race-", "leave", "detach", "cleanup"}; // onExit: race, then the interface
    // Back at matching, the search ends in the story, which ends normally: the continue declines.
    const Trace kAGAIN = {"matching", "story", "continue(0,0)", "leave", "detach", "cleanup"};
    struct Case
    {
        const char* name;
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
        EXPECT_EQ(g_playState, 0x20004);
        EXPECT_TRUE(g_codes.empty()) << "every scripted code was used";
    }
}

TEST_F(NetBattleModeTest, UnlistedCodesLeaveTheControllerWhereItIs)
{
    // Matching answers 1 (not one of its codes): nothing follows, the mode waits.
    g_codes = {1};
    run(30);
    EXPECT_EQ(parent->ended, 0);
    EXPECT_EQ(g_trace, (Trace{"matching"}));
    ASSERT_NE(session.getMatchInterface(), nullptr);
}

TEST_F(NetBattleModeTest, TheOnlineRaceTakesTheSeatAsActorIndex)
{
    for (int32_t seat : {0, 1}) {
        SCOPED_TRACE(seat);
        g_seat = seat;
        g_trace.clear();
        g_codes = {0, 0};
        parent->ended = 0;
        manager.regist(new seqNetBattleMode, parentSlot);
        for (int i = 0; i < 6; ++i)
            frame();
        EXPECT_EQ(session.getPlayerActorIndex(), seat);
        ASSERT_NE(session.getRace(), nullptr);
        EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_ONLINE_BATTLE);
        EXPECT_EQ(session.getOption(), cGameSession::GAME_OPTION_NONE);
        g_codes = {-2};
        // Back at matching; end it there.
        for (int i = 0; i < 6; ++i)
            frame();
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
        for (int i = 0; i < c.lossesBefore; ++i)
            session.incMatchingLostCounterBackground();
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
    seqNetBattleMode::Screens screens = kSCRIPTED;
    screens.screen[seqNetBattleMode::STATE_RACE] = nullptr;
    seqNetBattleMode::screens = screens;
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
    seqNetBattleMode mode;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const seqNetBattleMode::Maker make = seqNetBattleMode::kBUILT.screen[row.state];
        ASSERT_NE(make, nullptr);
        cSequence* screen = make(mode, 0, false);
        screen->makeName();
        ASSERT_NE(screen->name, nullptr);
        EXPECT_STREQ(screen->name, row.name);
        delete screen;
    }
}

} // namespace net_mode_test
