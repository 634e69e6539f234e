// The time attack's controller under a test parent, with scripted screens that end at their
// first tick with a given code: which screen follows which, the mode's exit code, the race it
// keeps, replaces or restarts, the retry's wait for car models that never load, and a screen
// missing from the program.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "seq/SeqAppHooks.h"
#include "seq/timeattack/seqTimeAttackMode.h"

namespace ta_mode_test {

std::vector<std::string> g_screens; // the screens in the order they were made
std::deque<long> g_codes;           // the exit code of each next screen
int g_racesMade = 0;
int g_racesAlive = 0;
std::vector<int32_t> g_raceOptions;
int32_t g_playState = 0;

class ScriptedScreen : public cSequence
{
public:
    explicit ScriptedScreen(const char* label) : kind(label) {}
    void onTick(void*) override
    {
        result = g_codes.empty() ? 0 : int32_t(g_codes.front());
        if (!g_codes.empty())
            g_codes.pop_front();
        kill();
    }
    void makeName() override { setName(kind); }
    const char* kind;
};

template <const char* Kind>
cSequence* makeScripted(seqTimeAttackMode&)
{
    g_screens.push_back(Kind);
    if (cGameSession* session = cGameSession::_pInstance)
        g_raceOptions.push_back(int32_t(session->getOption()));
    return new ScriptedScreen(Kind);
}

// A car model that never finishes loading, on the player of the race the select screen sees.
class StuckCarModel : public cCarModel
{
public:
    StuckCarModel() : cCarModel(nullptr) {}
    void update(void*) override {}
};
StuckCarModel* g_stuckModel = nullptr;

constexpr char kSELECT[] = "select";
constexpr char kRACE[] = "race";
constexpr char kRESULT[] = "result";
constexpr char kCONTINUE[] = "continue";

cSequence* makeSelectWithStuckCar(seqTimeAttackMode& mode)
{
    if (cRace* race = cGameSession::_pInstance ? cGameSession::_pInstance->getRace() : nullptr) {
        auto* actor = new cActor(nullptr, nullptr);
        actor->carModel = g_stuckModel;
        race->addActor(0, actor);
    }
    return makeScripted<kSELECT>(mode);
}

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

class TimeAttackModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_screens.clear();
        g_codes.clear();
        g_raceOptions.clear();
        g_racesMade = g_racesAlive = 0;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            ++g_racesMade;
            ++g_racesAlive;
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) {
            --g_racesAlive;
            delete race;
        };
        savedApp = g_seqAppHooks;
        g_seqAppHooks.setPhaseMode = [](int32_t word) { g_playState = word; };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        seqTimeAttackMode::screens = {&makeScripted<kSELECT>, &makeScripted<kRACE>,
                                      &makeScripted<kRESULT>, &makeScripted<kCONTINUE>};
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
        seqTimeAttackMode::screens = seqTimeAttackMode::kBUILT;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedHooks;
        g_seqAppHooks = savedApp;
    }
    void frame()
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Runs a mode of the option until it ends (or the frame limit).
    void run(int32_t option, int limit = 400)
    {
        manager.regist(new seqTimeAttackMode(option), parentSlot);
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }

    cSequenceManager manager;
    cTimer timer;
    cGameSession session;
    sGameSessionRaceHooks savedHooks;
    sSeqAppHooks savedApp;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

using Screens = std::vector<std::string>;

TEST_F(TimeAttackModeTest, TheScreensFollowTheirExitCodes)
{
    struct Case
    {
        const char* name;
        int32_t option;
        std::deque<long> codes; // select, race, result, continue, ... in the order they run
        Screens screens;
        long exit;
        int racesMade;
    };
    const Case cases[] = {
        {"select interrupted", 0, {-1}, {kSELECT}, -1, 1},
        {"race interrupted", 0, {0, -1}, {kSELECT, kRACE}, -1, 1},
        {"declined continue", 0, {0, 0, 0, 0}, {kSELECT, kRACE, kRESULT, kCONTINUE}, 0, 1},
        {"continue after closing time", 0, {0, 0, 0, -1}, {kSELECT, kRACE, kRESULT, kCONTINUE}, 0, 1},
        {"an unknown continue answer ends", 0, {0, 0, 0, 7}, {kSELECT, kRACE, kRESULT, kCONTINUE}, 0, 1},
        {"behind a versus mode: no continue", 1, {0, 0, 0}, {kSELECT, kRACE, kRESULT}, 0, 1},
        {"behind an online battle: no continue", 2, {0, 0, 5}, {kSELECT, kRACE, kRESULT}, 0, 1},
        {"new course: a new race and the select again", 0, {0, 0, 0, 2, 0, 0, 0, 0},
         {kSELECT, kRACE, kRESULT, kCONTINUE, kSELECT, kRACE, kRESULT, kCONTINUE}, 0, 2},
        {"retry: the same race, no select", 0, {0, 0, 0, 1, 0, 0, 0},
         {kSELECT, kRACE, kRESULT, kCONTINUE, kRACE, kRESULT, kCONTINUE}, 0, 1},
        {"a race's other codes go on to the result", 0, {3, 9, 0, 0}, {kSELECT, kRACE, kRESULT, kCONTINUE}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_screens.clear();
        g_codes = c.codes;
        g_racesMade = 0;
        g_playState = 0;
        parent->ended = 0;
        run(c.option);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.exit);
        EXPECT_EQ(g_screens, c.screens);
        EXPECT_EQ(g_racesMade, c.racesMade);
        EXPECT_EQ(g_racesAlive, 0) << "the mode's end destroys its race";
        EXPECT_EQ(g_playState, seqTimeAttackMode::kPLAY_STATE);
        EXPECT_EQ(g_playState, 0x20003);
    }
}

TEST_F(TimeAttackModeTest, ANewCourseAlwaysGetsOptionZero)
{
    // Behind a versus mode the result is the last screen; the option only reaches the race.
    g_codes = {0, 0, 0};
    run(3);
    ASSERT_FALSE(g_raceOptions.empty());
    EXPECT_EQ(g_raceOptions.front(), 3) << "the mode's own race has the mode's option";
    parent->ended = 0;
    g_raceOptions.clear();
    g_screens.clear();
    g_codes = {0, 0, 0, 2, 0, 0, 0, 0};
    run(0);
    ASSERT_EQ(g_raceOptions.size(), 8u);
    EXPECT_EQ(g_raceOptions[4], 0) << "the second course's select sees a race of option 0";
    EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_TIME_ATTACK);
}

TEST_F(TimeAttackModeTest, ARetryRestartsTheSameRaceWithoutReturningToTheSelect)
{
    g_codes = {0, 0, 0, 1, 0, 0, 0};
    cRace* first = nullptr;
    manager.regist(new seqTimeAttackMode(0), parentSlot);
    int restartsSeen = -1;
    for (int i = 0; i < 400 && parent->ended == 0; ++i) {
        frame();
        if (!first && session.getRace())
            first = session.getRace();
        if (session.getRace() && g_screens.size() == 5 && restartsSeen < 0) {
            EXPECT_EQ(session.getRace(), first) << "the retry keeps the race object";
            restartsSeen = session.getRace()->getRestartCounter();
        }
    }
    EXPECT_EQ(restartsSeen, 1) << "reset once before the second run";
    EXPECT_EQ(g_screens, (Screens{kSELECT, kRACE, kRESULT, kCONTINUE, kRACE, kRESULT, kCONTINUE}));
}

TEST_F(TimeAttackModeTest, ARetryWaitsSixtySecondsForTheCarModelsThenEnds)
{
    StuckCarModel model;
    g_stuckModel = &model;
    g_gameSessionRaceHooks.destroy = [](cRace* race) {
        --g_racesAlive;
        if (cActor* actor = race->getActor(0))
            if (actor->carModel == g_stuckModel)
                actor->carModel = nullptr;
        delete race;
    };
    seqTimeAttackMode::screens = {&makeSelectWithStuckCar, &makeScripted<kRACE>,
                                  &makeScripted<kRESULT>, &makeScripted<kCONTINUE>};
    g_codes = {0, 0, 0, 1}; // the continue asks for a retry
    manager.regist(new seqTimeAttackMode(0), parentSlot);
    uint32_t retried = 0; // the frame of the race's reset
    for (int i = 0; i < 5000 && parent->ended == 0; ++i) {
        frame();
        const cRace* race = session.getRace();
        if (retried == 0 && race && race->getRestartCounter() == 1)
            retried = clock;
    }
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(g_screens, (Screens{kSELECT, kRACE, kRESULT, kCONTINUE})) << "no second race";
    ASSERT_NE(retried, 0u);
    // The first 16 ms frame past 60,000 ms ends the mode; then its exit and its removal.
    EXPECT_EQ(clock - retried, 60016u + 2u * 16u);
    EXPECT_EQ(g_racesAlive, 0);
    g_stuckModel = nullptr;
}

TEST_F(TimeAttackModeTest, AScreenMissingFromTheProgramEndsTheModeAtOnce)
{
    const struct
    {
        const char* name;
        seqTimeAttackMode::Screens screens;
        std::deque<long> codes;
        Screens made;
    } cases[] = {
        {"no select", {nullptr, &makeScripted<kRACE>, &makeScripted<kRESULT>, &makeScripted<kCONTINUE>}, {}, {}},
        {"no race", {&makeScripted<kSELECT>, nullptr, &makeScripted<kRESULT>, &makeScripted<kCONTINUE>}, {0}, {kSELECT}},
        {"no continue", {&makeScripted<kSELECT>, &makeScripted<kRACE>, &makeScripted<kRESULT>, nullptr},
         {0, 0, 0}, {kSELECT, kRACE, kRESULT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seqTimeAttackMode::screens = c.screens;
        g_screens.clear();
        g_codes = c.codes;
        parent->ended = 0;
        run(0, 20);
        EXPECT_EQ(parent->ended, 1) << "ended, not left idle";
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(g_screens, c.made);
        EXPECT_EQ(g_racesAlive, 0);
    }
}

} // namespace ta_mode_test
