// The time attack's condition select under a test parent, on a stepped frame clock, without
// layouts, with a scripted ranking update and a small course database: the course list, the
// ranking wait, the decide lock, the packed choice, the time limits, an incoming match in every
// state that looks for one, the end without a race to build and the wait for the race's models.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "cabinet/cSystem.h"
#include "player/database/cCourseDB.h"
#include "player/sSessionHooks.h"
#include "seq/common/ModeScreen.h"
#include "seq/ranking/seqUpdateRankTable.h"
#include "seq/timeattack/seqTACondSelect.h"

namespace ta_cond_select_test {

// Shared with the hooks that SetUp installs: those lambdas capture nothing, so their script and
// their records live at namespace level. SetUp resets them for each test.
int g_rankingFrames = 0; // frames the scripted ranking update runs
int g_rankingMade = 0;
int32_t g_progress = 0;
std::vector<std::string> g_cues;

// Stands in for the ranking update and ends itself after a set number of ticks.
class ScriptedRanking : public cSequence
{
public:
    // Copied when the sequence is made, so a test has to set g_rankingFrames before it starts the
    // screen. With 0 it ends on its first tick, with 50 on its 51st.
    int left = g_rankingFrames;
    void onTick(void*) override
    {
        if (left-- <= 0)
            kill();
    }
    void makeName() override { setName("ScriptedRanking"); }
};

class SelectParent : public cSequence
{
public:
    int ended = 0;
    // Starts at a value that no test expects, so a missing end can't pass for the codes 0 or -1.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("SelectParent"); }
};

constexpr uint32_t kUP = cUi::KEY_UP;
constexpr uint32_t kDOWN = cUi::KEY_DOWN;
constexpr uint32_t kSTART = cUi::KEY_START;

// A car model that never finishes loading.
class StuckCarModel : public cCarModel
{
public:
    StuckCarModel() : cCarModel(nullptr) {}
    void update(void*) override {}
};

// A bare race in the session for the selection to build on, and a car model for its player that
// never loads; the model is taken back before the race goes.
class RaceScope
{
public:
    // Swaps the race hooks for a plain create and destroy and makes the race at once. The session
    // is held by reference and must outlive this object.
    explicit RaceScope(cGameSession& s) : session(s)
    {
        saved = g_gameSessionRaceHooks;
        // Starts from default hooks, so nothing installed earlier runs beside the two set here.
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cSystem::_pInstance = &machine;
        // A constructor can't use the fatal assertions, so the result is kept for the test to
        // check.
        made = session.createRace(0, cGameSession::SESSION_MODE_TIME_ATTACK,
                                  cGameSession::GAME_OPTION_NONE, nullptr);
    }
    // The order matters. The model is a member of this object, so the race must let go of it
    // before it is destroyed, and the race is destroyed through the hook installed above, so the
    // saved hooks come back last.
    ~RaceScope()
    {
        release();
        session.destroyRace();
        cSystem::_pInstance = nullptr;
        g_gameSessionRaceHooks = saved;
    }
    // Gives the built player's car the stuck model; false without a built player.
    bool stickModel()
    {
        // Works only after the build state has run, since the player's actor doesn't exist before.
        // An actor that already has a model is left alone, so that no other model's pointer is
        // overwritten.
        cRace* race = session.getRace();
        cActor* actor = race ? race->getActor(0) : nullptr;
        if (!actor || actor->carModel)
            return false;
        actor->carModel = &model;
        return true;
    }
    // Takes back this object's own model only, and does nothing without a race or an actor, so it
    // is harmless in the cases that never stuck the model.
    void release()
    {
        if (cRace* race = session.getRace())
            if (cActor* actor = race->getActor(0))
                if (actor->carModel == &model)
                    actor->carModel = nullptr;
    }

    cGameSession& session;
    sGameSessionRaceHooks saved;
    cSystem machine;
    StuckCarModel model;
    bool made = false;
};

// Points the singletons at members of the fixture and drives the sequence manager by hand, one
// frame() at a time. The screen runs as a child of a parent that records how it ended.
class TACondSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_rankingFrames = 0;
        g_rankingMade = 0;
        g_progress = 0;
        g_cues.clear();
        // Replaces the factory of the real update, and counts how often the screen asks for one.
        seqTACondSelect::makeRankingUpdate = [] {
            ++g_rankingMade;
            return static_cast<cSequence*>(new ScriptedRanking);
        };
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        savedHooks = g_sessionHooks;
        // The answer ignores its argument, which lets tests pass the address of a plain int as the
        // match interface.
        g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
        // Records: a hidden one first, so that list positions and record indices differ.
        addCourse("HIDDEN", cCourseData::kCOURSE_TYPE_HIDDEN, true);
        addCourse("NOFILES", 0, false);
        addCourse("FIRST", 0, true);
        addCourse("LAPS", cCourseData::kCOURSE_TYPE_LAPS, true);
        // Record indices are now 0 hidden, 1 without files, 2 "FIRST" and 3 "LAPS"; the expected
        // choice codes below count on this order.
        cCourseDB::_pInstance = &courses;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        parent = new SelectParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences go first and get three passes to finish while the singletons they may use
        // still stand; the pointers are cleared after that.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // Tests put the address of a local variable here, which must not stay in the session.
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
        g_sessionHooks = savedHooks;
        seq_common::setCueProbe(nullptr);
        // The factory is static, so the real one is put back for whatever runs next in the
        // process.
        seqTACondSelect::makeRankingUpdate = &seqUpdateRankTable::make;
    }
    void addCourse(const char* name, int32_t type, bool files)
    {
        cCourseData record;
        std::snprintf(record.name, sizeof record.name, "%s", name);
        record.courseType = type;
        // One file name in the first model set is enough for a course to be enabled in the list;
        // without it the course is listed but can't be chosen.
        if (files)
            std::snprintf(record.modelSets[0].files[0], sizeof record.modelSets[0].files[0], "model");
        record.songForDay = 3;
        record.songForNight = 4;
        courses.records.push_back(std::move(record));
    }
    void frame(uint32_t pressed = 0, uint32_t ms = 100)
    {
        // Time moves before the sequences run, so they see the new clock in the same frame. The
        // trigger is cleared afterwards, which makes a key press last exactly one frame.
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // Returns after the screen's first frame, so the counts taken by until() start behind that
    // frame.
    seqTACondSelect* start()
    {
        auto* screen = new seqTACondSelect;
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    // Frames until the screen is in the state (or the limit); the frames taken.
    int until(seqTACondSelect* screen, int32_t state, int limit = 100)
    {
        int frames = 0;
        // Also stops once the parent has seen an end, so a test that starts several screens has to
        // reset `ended` first. Reaching the limit isn't reported; callers check the state or the
        // count.
        while (screen->state != state && frames < limit && parent->ended == 0) {
            frame();
            ++frames;
        }
        return frames;
    }
    int cues(const char* name) const
    {
        int n = 0;
        for (const std::string& cue : g_cues)
            n += cue == name ? 1 : 0;
        return n;
    }
    // Frames from the course step (its decide lock past) until the next frame runs in `state`:
    // every step is decided at once.
    void reach(seqTACondSelect* screen, int32_t state)
    {
        // Watches nextState, not state, so it returns before the wanted state has run and the test
        // can still change what that state will find.
        for (int i = 0; i < 30 && screen->nextState != state && parent->ended == 0; ++i) {
            // The range goes by the numbers of the states, not by the order of play, in which the
            // weather step comes before the time step.
            const bool step = screen->state >= seqTACondSelect::STATE_COURSE
                              && screen->state <= seqTACondSelect::STATE_WEATHER;
            frame(step ? kSTART : 0);
        }
    }

    cCourseDB courses;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    sSessionHooks savedHooks;
    SelectParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

// The hidden course shifts the list against the database: list positions 0, 1, 2 stand for records
// 1, 2, 3. In the packed choice the low digits hold the record, and the top three hex digits stay
// F until direction, weather and time are chosen.
TEST_F(TACondSelectTest, ListsTheShownCoursesWithTheirRecordIndex)
{
    seqTACondSelect* screen = start();
    ASSERT_NE(screen->courseList, nullptr);
    ASSERT_EQ(screen->courseList->getSize(), 3) << "the hidden course is not listed";
    EXPECT_FALSE(screen->courseList->getItem(0)->enable) << "no day/dry model: listed, not chosen";
    EXPECT_EQ(screen->courseList->getCursor(), 1) << "the first enabled course";
    EXPECT_EQ(screen->courseRecord, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(screen->packedChoice(), 0xFFF00002u) << "record index 2, not list position 1";
}

TEST_F(TACondSelectTest, TheRankingMessageStaysTwoSecondsAndUntilTheUpdateEnded)
{
    const struct
    {
        const char* name;
        int rankingFrames;
        int minFrames, maxFrames; // frames until the layouts load (state 1)
    } cases[] = {
        {"a quick update: 2000 ms", 0, 20, 22},
        {"a slow update: its end", 50, 50, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_rankingFrames = c.rankingFrames;
        // The message lasts for the longer of two waits: 2000 ms are 20 frames of 100 ms, and an
        // update of 50 frames outlasts them. The spare frames in the table allow for the changes
        // of state.
        seqTACondSelect* screen = start();
        EXPECT_TRUE(screen->waitingForRankings);
        const int frames = until(screen, seqTACondSelect::STATE_LOADING);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        // Ends this case's screen and lets the manager remove it, so that the next case starts
        // with a parent without children.
        manager.forceTerminate(manager.get(parentSlot)->firstChild);
        for (int i = 0; i < 3; ++i)
            frame();
    }
    EXPECT_EQ(g_rankingMade, 2);
}

TEST_F(TACondSelectTest, TheCourseStepTakesADecisionOnlyAfterItsLock)
{
    seqTACondSelect* screen = start();
    until(screen, seqTACondSelect::STATE_COURSE);
    frame(); // the step's first frame has run
    frame(kSTART);
    EXPECT_EQ(screen->nextState, seqTACondSelect::STATE_COURSE) << "within the first second";
    // Ten frames of 100 ms carry the step past its lock of one second.
    for (int i = 0; i < 10; ++i)
        frame();
    // The move wins over a decision in the same frame: the cursor goes from 1 to 2, which is
    // record 3, and the step stays.
    frame(kDOWN | kSTART);
    EXPECT_EQ(screen->nextState, seqTACondSelect::STATE_COURSE) << "the frame of a move";
    EXPECT_EQ(screen->courseList->getCursor(), 2);
    EXPECT_EQ(screen->packedChoice(), 0xFFF00003u);
    frame(kSTART);
    EXPECT_EQ(screen->nextState, seqTACondSelect::STATE_DIRECTION) << "the frame after a move";
    EXPECT_EQ(cues("SE:CURSOR_MOVE"), 1);
    // One decision sound in all: the START within the lock and the one pressed with the move made
    // none.
    EXPECT_EQ(cues("SE:KETTEI_NORM"), 1);
}

TEST_F(TACondSelectTest, TheStepsPackTheirChoiceAndTimeLimitsDecide)
{
    seqTACondSelect* screen = start();
    until(screen, seqTACondSelect::STATE_COURSE);
    // 20 s untouched: six warnings, then the course under the cursor is taken.
    const int frames = until(screen, seqTACondSelect::STATE_DIRECTION, 300);
    EXPECT_GE(frames, 200);
    EXPECT_LE(frames, 202);
    EXPECT_EQ(cues("SE:TIME_ALEAT_LIGHT"), 6);
    frame();
    // Entering the direction step turns its digit from F to 0, the first entry; the digits not yet
    // chosen stay F.
    EXPECT_EQ(screen->packedChoice(), 0x0FF00002u);
    // With two entries, moving up from the first lands on the second, so the top digit becomes 1.
    frame(kUP); // wraps to the second direction
    EXPECT_EQ(screen->packedChoice(), 0x1FF00002u);
    frame(kSTART);
    frame();
    EXPECT_EQ(screen->state, seqTACondSelect::STATE_WEATHER);
    frame(kDOWN);
    // Weather is the second digit from the top and time of day the third, so each step changes its
    // own digit and keeps the earlier ones.
    EXPECT_EQ(screen->packedChoice(), 0x11F00002u);
    frame(kSTART);
    frame();
    EXPECT_EQ(screen->state, seqTACondSelect::STATE_TIME);
    frame(kDOWN);
    EXPECT_EQ(screen->packedChoice(), 0x11100002u);
    frame(kSTART);
    frame();
    EXPECT_EQ(screen->state, seqTACondSelect::STATE_DECIDED);
    // No race in the session to build on: the selection ends with -1, logged.
    for (int i = 0; i < 10 && parent->ended == 0; ++i)
        frame();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, -1);
}

TEST_F(TACondSelectTest, AnIncomingMatchEndsTheSelectionAfterThreeSeconds)
{
    // Only the address is used, to make the session hold a match interface; the scripted progress
    // hook never reads it.
    int dummy = 0;
    session.setMatchInterface(reinterpret_cast<cMatchInterface*>(&dummy));
    const struct
    {
        const char* name;
        int32_t at;
    } cases[] = {
        {"choosing the course", seqTACondSelect::STATE_COURSE},
        {"choosing the direction", seqTACondSelect::STATE_DIRECTION},
        {"choosing the weather", seqTACondSelect::STATE_WEATHER},
        {"choosing the time of day", seqTACondSelect::STATE_TIME},
        {"decided, the loading screen started", seqTACondSelect::STATE_DECIDED},
        {"about to build the race", seqTACondSelect::STATE_BUILD},
        {"waiting for the race's models", seqTACondSelect::STATE_WAIT_MODELS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the later cases build on the race. Its destructor
        // removes the race before the next case begins.
        RaceScope race(session);
        ASSERT_TRUE(race.made);
        // until() and reach() stop at once while this is not zero, so the end seen in the previous
        // case has to be wiped.
        parent->ended = 0;
        g_progress = 0;
        g_cues.clear();
        seqTACondSelect* screen = start();
        until(screen, seqTACondSelect::STATE_COURSE);
        // 1200 ms, past the course step's lock, so that the first START pressed by reach() counts.
        for (int i = 0; i < 12; ++i)
            frame();
        reach(screen, c.at);
        ASSERT_EQ(screen->nextState, c.at) << "the next frame runs in the state";
        ASSERT_EQ(parent->ended, 0);
        // Has to happen before the next frame: the actor exists by now, and the stuck model keeps
        // the wait from ending before the match is seen.
        if (c.at == seqTACondSelect::STATE_WAIT_MODELS)
            ASSERT_TRUE(race.stickModel());
        // Set this late because the earlier steps look for a match too and would end the selection
        // before the state under test.
        g_progress = cGameSession::kMATCH_PROGRESS_INCOMING;
        frame();
        EXPECT_EQ(screen->state, seqTACondSelect::STATE_INCOMING) << "in the same frame";
        EXPECT_TRUE(screen->interrupted);
        EXPECT_EQ(cues("SE:RIVAL_FOUND"), 1);
        // Both sides are truth values: the code must be set in the model wait and must still be
        // zero in the other six cases.
        EXPECT_EQ(screen->builtCode != 0, c.at == seqTACondSelect::STATE_WAIT_MODELS)
            << "the race is built only once the build state has run";
        int frames = 0;
        while (parent->ended == 0 && frames < 100) {
            frame();
            ++frames;
        }
        EXPECT_EQ(parent->code, -1);
        // 3000 ms at 100 ms a frame, then the end state, the exit and the removal.
        EXPECT_GE(frames, 31);
        EXPECT_LE(frames, 34);
        g_progress = 0;
    }
}

TEST_F(TACondSelectTest, TheRaceModelsGetSixtySecondsToLoad)
{
    RaceScope race(session);
    ASSERT_TRUE(race.made);
    seqTACondSelect* screen = start();
    until(screen, seqTACondSelect::STATE_COURSE);
    for (int i = 0; i < 12; ++i)
        frame();
    reach(screen, seqTACondSelect::STATE_WAIT_MODELS);
    ASSERT_EQ(screen->nextState, seqTACondSelect::STATE_WAIT_MODELS);
    // Taken before the wait's first frame, so the 60 seconds are measured from the frame that
    // built the race.
    const int32_t built = cTimer::now();
    ASSERT_TRUE(race.stickModel());
    // 60,000 ms at 100 ms a frame: the models may still come in the last of them.
    for (int i = 0; i < 600; ++i) {
        frame();
        ASSERT_EQ(screen->nextState, seqTACondSelect::STATE_WAIT_MODELS) << "frame " << i;
    }
    // The limit itself still belongs to the wait: at exactly 60000 ms the state holds, and a frame
    // of a single millisecond ends it.
    EXPECT_EQ(cTimer::now(), built + 60000);
    frame(0, 1);
    EXPECT_EQ(screen->nextState, seqTACondSelect::STATE_END) << "one millisecond past the wait";
    for (int i = 0; i < 5 && parent->ended == 0; ++i)
        frame();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, -1);
}

TEST_F(TACondSelectTest, NoMatchIsLookedAtWhileTheRankingsUpdate)
{
    int dummy = 0;
    session.setMatchInterface(reinterpret_cast<cMatchInterface*>(&dummy));
    // The match is there from the beginning, yet the ranking message and the loading state must
    // pass without reacting to it.
    g_progress = cGameSession::kMATCH_PROGRESS_INCOMING;
    g_rankingFrames = 5;
    seqTACondSelect* screen = start();
    until(screen, seqTACondSelect::STATE_LOADING);
    EXPECT_EQ(screen->state, seqTACondSelect::STATE_LOADING);
    EXPECT_FALSE(screen->interrupted);
    // Two frames lead from loading into the course step, the first state that looks for a match.
    frame();
    frame();
    EXPECT_EQ(screen->state, seqTACondSelect::STATE_INCOMING) << "from the course step on";
    g_progress = 0;
}

TEST_F(TACondSelectTest, TheDecidedChoiceBuildsTheRaceWithItsCodeAndDifficultyTime)
{
    sGameSessionRaceHooks savedRace = g_gameSessionRaceHooks;
    g_gameSessionRaceHooks = sGameSessionRaceHooks{};
    g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
    g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
    // A rules database without loading: prepare() does nothing and the test fills the one setting
    // it needs.
    struct Rules : cGameDB
    {
        void prepare() override {}
    } rules;
    rules.setting = std::make_unique<sGameSetting>();
    // The table is flat, indexed by course * kCONDITIONS + condition, so course 3 needs room for
    // four courses.
    rules.setting->courseTimes.resize(4 * sGameSetting::kCONDITIONS);
    // Course 3, rain, forward.
    rules.setting->courseTimes[3 * sGameSetting::kCONDITIONS + sGameSetting::RAIN_FORWARD].diffAdjust[3] = 7;
    cGameDB::_pInstance = &rules;
    cSystem machine;
    // Difficulty counts from 1 and the adjustments from 0, so 4 picks diffAdjust[3]. Its value 7
    // becomes a bonus of 7000, a factor of 1000.
    machine._config._nGameDifficulty = 4;
    cSystem::_pInstance = &machine;
    // The selection builds on a race that the session already has; without one it would end with
    // -1.
    ASSERT_TRUE(session.createRace(0, cGameSession::SESSION_MODE_TIME_ATTACK,
                                   cGameSession::GAME_OPTION_NONE, nullptr));
    seqTACondSelect* screen = start();
    until(screen, seqTACondSelect::STATE_COURSE);
    for (int i = 0; i < 12; ++i)
        frame();
    frame(kDOWN); // LAPS, record 3, course type 3
    frame();
    frame(kSTART);
    frame();
    frame(kSTART); // forward
    frame();
    frame(kDOWN); // rain
    frame(kSTART);
    frame();
    frame(kDOWN); // night
    frame(kSTART);
    int frames = 0;
    uint32_t built = 0;
    while (parent->ended == 0 && frames < 200) {
        // Read before each frame, because the screen must not be touched once the parent has seen
        // its end. The value kept is the one from before the last frame.
        built = screen->builtCode;
        frame();
        ++frames;
    }
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, 0);
    // The choice 0x01100003 with the course type 3 added in the digit below the time of day.
    EXPECT_EQ(built, 0x01130003u) << "course 3, lap course type, night, rain, forward";
    cRace* race = session.getRace();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->getActorCount(), 1);
    EXPECT_EQ(session.getPlayerActorIndex(), 0);
    EXPECT_EQ(race->timeLimit().bonus, 7000) << "difficulty 4 takes the fourth adjustment";
    // The race goes while its destroy hook is still installed. The rules and the machine are
    // locals of this test, so both pointers must be cleared before it returns.
    session.destroyRace();
    cGameDB::_pInstance = nullptr;
    cSystem::_pInstance = nullptr;
    g_gameSessionRaceHooks = savedRace;
}

} // namespace ta_cond_select_test
