// The time attack's result under a test parent, on stepped frame and engine clocks, without
// layouts: the run time and rank from the course's thresholds, the points and their count-up,
// the point total written back, and the rank-in with its texts; and on the generated layouts,
// the texts in their modules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "race/record/cTimeRecord.h"
#include "seq/ranking/cRankingUpdater.h"
#include "seq/timeattack/TACommentTable.h"
#include "seq/timeattack/seqTAResult.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/race/cVeloResultTABalloon.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/modules/vlmOlfDraw.h"

namespace ta_result_test {

// Milliseconds of the engine clock, read by the screen through seqTAResult::engineClock. It is
// kept apart from the fixture's frame clock so that a test can advance one and hold the other
// still.
uint32_t g_engine = 0;
// The value the link source hands out. It outlives each test, so SetUp puts both members back to
// true; the rank-in test changes the first to play offline.
cRankingUpdater::Links g_links;

// Stands in for the sequence that owns the result screen. Its count of ended children is how the
// tests learn that the screen has left, so a test that runs several screens under one parent
// resets ended before each.
class ResultParent : public cSequence
{
public:
    int ended = 0;
    void childTerminationHandler(long, long) override { ++ended; }
    void makeName() override { setName("ResultParent"); }
};

// The empty prepare() loads nothing, so the bonuses SetUp writes into setting are the ones the
// points come from.
struct Rules : cGameDB
{
    void prepare() override {}
};

// Course record 1: a point-to-point course of five checkpoints (four sections), thresholds S
// and A per variant (forward dry 80 / 95 s, reverse wet 70 / 85 s).
class TAResultTest : public ::testing::Test
{
protected:
    // Builds the world the screen reads through singletons, each pointing at a member of this
    // fixture. The course, the rules and the race hooks are in place before createRace, and the
    // manager before anything is registered with it.
    void SetUp() override
    {
        // Two records make index 1 valid; the race and the runs use course 1, and record 0 is only
        // a filler.
        courses.records.resize(2);
        cCourseData& course = courses.records[1];
        course.checkpointCount = 5;
        // Four S thresholds by variant come first, then four A thresholds: forward dry reads
        // elements 0 and 4 (80, 95), reverse wet 3 and 7 (70, 85). The zeros belong to variants
        // that no test here runs.
        const int32_t thresholds[8] = {80, 0, 0, 70, 95, 0, 0, 85};
        std::memcpy(course.rankTimes, thresholds, sizeof thresholds);
        cCourseDB::_pInstance = &courses;
        rules.setting = std::make_unique<sGameSetting>();
        rules.setting->raceBonus = 100;
        rules.setting->taFinishBonus = 50;
        rules.setting->taRecordBonus = 200;
        cGameDB::_pInstance = &rules;
        // The hooks are global, so the previous set is kept and TearDown puts it back after the
        // session is destroyed.
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cSystem::_pInstance = &machine;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_TIME_ATTACK,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.setPlayerActorIndex(0);
        actor = new cActor(nullptr, nullptr);
        ASSERT_EQ(session.getRace()->addActor(0, actor), 0);
        // Starts far from the frame clock's 1000, so the two clocks never hold the same value in
        // these tests.
        g_engine = 100000;
        seqTAResult::engineClock = [] { return g_engine; };
        g_links = {true, true};
        cRankingUpdater::setLinkSource([] { return g_links; });
        // The run is static and would carry over from the previous test.
        seqTimeAttackMode::run = sTimeAttackRun{};
        seqTimeAttackMode::run.record.init();
        // This index is static too and moves on with each result screen. Starting at 0 makes the
        // comment variant predictable.
        seqTAResult::rivalSelectIndex = 0;
        parent = new ResultParent;
        // The returned slot is what start() passes as the parent, which routes the screen's
        // termination to ResultParent.
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences go first, while the session, databases, timer and UI they may read are
        // still in place; the singletons are cleared only afterwards.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cRankingUpdater::setLinkSource(nullptr);
        seqTAResult::engineClock = nullptr;
        seqTAResult::rivalSelectIndex = 0;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        cGameDB::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
    }
    // The run: section times of the player, how it ended, its record.
    void race(uint32_t code, std::initializer_list<uint32_t> sections, bool goal, bool newRecord)
    {
        // Actor 0 is the one SetUp added and made the player's.
        cRace::sActorRecord* record = session.getRace()->getActorRecord(0);
        int i = 0;
        for (uint32_t t : sections)
            record->sectionTime[i++] = t;
        // How the run ended is set in two places that must agree: the actor's condition here and
        // endReason in the run below.
        actor->condition = goal ? cActor::ACTOR_CONDITION_GOAL : cActor::ACTOR_CONDITION_ABORT;
        sTimeAttackRun& run = seqTimeAttackMode::run;
        run.courseCode = code;
        run.endReason = goal ? 0 : 1;
        run.newRecord = newRecord;
        // The sum is stored even for a run that missed the goal: {20000, 0, 20000, 20000} gives
        // the record 60000 ms. Such a run is told apart by its zero section, the actor's condition
        // and endReason, not by the record's time.
        uint64_t total = 0;
        for (uint32_t t : sections)
            total += t;
        run.record.setTime(total);
        run.record.carId = 0;
    }
    // 50 ms frames, engine and frame clocks together.
    void frame(uint32_t held = 0, uint32_t pressed = 0)
    {
        // 50 ms is more than the limiter's 33, so each of these frames is also a limited tick.
        // Tests that need skipped frames step the clocks themselves.
        clock += 50;
        g_engine += 50;
        cTimer::advanceFrame(clock);
        // Held and pressed are separate: holding START through finish() sets the status without a
        // trigger, and a call without arguments releases everything.
        ui._ulStatus = held;
        ui._ulTrigger = pressed;
        manager.routine(false);
        // With the layout manager (the tests on the generated layouts) its frame too.
        if (cVeloManager::get())
            screentest::GameLayoutScope::frame(0);
    }
    seqTAResult* start()
    {
        // The screen gets its first frame before this returns, so the rank, bonuses and texts can
        // be checked at once. The pointer should not be read after the parent has counted the
        // screen's end.
        auto* screen = new seqTAResult;
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    int finish(uint32_t held = 0, int limit = 600)
    {
        // Returns how many frames the screen still took. The default limit is 600 frames, or 30 s,
        // and reaching it is not reported as a failure, so callers check parent->ended too. With
        // ended left above 0 from an earlier screen it would return 0 at once.
        int frames = 0;
        while (parent->ended == 0 && frames < limit) {
            frame(held);
            ++frames;
        }
        return frames;
    }
    // The current player's data, the same object the screen writes the point total back to.
    cPlayerData& record() { return *session.getPlayerDataManager()->current; }

    cCourseDB courses;
    Rules rules;
    sGameSessionRaceHooks savedRace;
    cSystem machine;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cActor* actor = nullptr; // owned by the race
    ResultParent* parent = nullptr;
    int32_t parentSlot = -1;
    // Frame clock in milliseconds, handed to cTimer::advanceFrame before the manager runs.
    uint32_t clock = 1000;
};

TEST_F(TAResultTest, RunTimeAndRankFromTheVariantsThresholds)
{
    // The thresholds are in seconds, the times in milliseconds, and a time equal to a threshold
    // still earns the rank: 80000 is rank 0, 80001 rank 1, and 95001, past A, rank 2. The reverse
    // wet run of 75000 lies between its own 70 s and 85 s and gets rank 1, where the forward dry
    // thresholds would give 0.
    const struct
    {
        const char* name;
        uint32_t code;
        std::initializer_list<uint32_t> sections;
        bool goal;
        int32_t runTime, rank;
        const char* total;
    } cases[] = {
        {"at S, forward dry", 1, {20000, 20000, 20000, 20000}, true, 80000, 0, "1'20\"000"},
        {"above S", 1, {20000, 20000, 20000, 20001}, true, 80001, 1, "1'20\"001"},
        {"above A", 1, {25000, 25000, 25000, 20001}, true, 95001, 2, "1'35\"001"},
        {"reverse wet has its own", 0x11000001u, {20000, 20000, 20000, 15000}, true, 75000, 1, "1'15\"000"},
        {"a missing section: no time", 1, {20000, 0, 20000, 20000}, false, 0, 2, "-'--\"---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent->ended = 0;
        race(c.code, c.sections, c.goal, false);
        seqTAResult* screen = start();
        // Five checkpoints bound four sections.
        EXPECT_EQ(screen->sectionCount, 4);
        EXPECT_EQ(screen->rank, c.rank);
        if (c.goal) {
            EXPECT_STREQ(screen->texts.total, c.total);
        }
        EXPECT_EQ(screen->finishBonus, c.goal ? 50 : 0);
        // START shortens the stay, and the screen must be gone before the next case registers
        // another under the same parent.
        finish(cUi::KEY_START);
        EXPECT_EQ(parent->ended, 1);
    }
}

TEST_F(TAResultTest, ThePointsCountOntoTheTotalAfterThreeSeconds)
{
    record().points = 1000;
    race(1, {20000, 20000, 20000, 20000}, true, true);
    seqTAResult* screen = start();
    EXPECT_EQ(screen->earned, 350) << "race 100, finish 50, record 200";
    EXPECT_STREQ(screen->texts.points[3], "350");
    // The total starts from the stored points, with a thousands separator; the earned 350 are not
    // yet in it.
    EXPECT_STREQ(screen->texts.points[4], "1,000");
    // 58 frames and the one in start() make 2950 ms, just short of the 3 s.
    for (int i = 0; i < 58; ++i)
        frame();
    EXPECT_FALSE(screen->countUp.done) << "nothing counts in the first 3 s";
    EXPECT_EQ(record().points, 1000);
    // The remaining wait is a frame or two, the count-up one tick and the leave about ten frames,
    // which fits in the 20 allowed.
    const int frames = finish();
    EXPECT_EQ(parent->ended, 1);
    EXPECT_LE(frames, 20) << "one tick covers the 350 points, then the 500 ms leave";
    EXPECT_EQ(record().points, 1350);
}

TEST_F(TAResultTest, HoldingStartSkipsTheWaitAndTheTotalIsClamped)
{
    // 999999900 + 350 would be 1000000250, so the total stops at its ceiling of 999999999.
    record().points = 999999900;
    race(1, {20000, 20000, 20000, 20000}, true, true);
    start();
    // The wait alone would take 3000 / 50 = 60 frames, so a bound of 20 shows that it was skipped.
    const int frames = finish(cUi::KEY_START);
    EXPECT_LE(frames, 20) << "no 3 s wait with START held";
    EXPECT_EQ(record().points, 999999999);
}

TEST_F(TAResultTest, TheLimiterSkipsFramesWithinThirtyThreeMilliseconds)
{
    record().points = 0;
    // Without a new record the points are 100 + 50 = 150.
    race(1, {20000, 20000, 20000, 20000}, true, false);
    seqTAResult* screen = start();
    // Engine time stands still: past the count-up's start on the frame clock, nothing counts.
    for (int i = 0; i < 70; ++i) {
        // frame() is not used here because it would move the engine clock as well. 70 frames bring
        // the frame clock 3500 ms on, past the 3 s wait.
        clock += 50;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    EXPECT_FALSE(screen->countUp.done);
    EXPECT_EQ(screen->countUp.shown, 0);
    // The limiter compares strictly: 33 ms since the last tick is still a skipped frame. A skipped
    // frame does not restart the period, so the single millisecond added next makes it 34.
    g_engine += 33;
    clock += 50;
    cTimer::advanceFrame(clock);
    manager.routine(false);
    EXPECT_FALSE(screen->countUp.done) << "33 ms are not more than the period";
    g_engine += 1;
    clock += 50;
    cTimer::advanceFrame(clock);
    manager.routine(false);
    EXPECT_TRUE(screen->countUp.done) << "34 ms x 250 points cover the 150";
    EXPECT_EQ(screen->countUp.shown, 150);
    EXPECT_EQ(seqTAResult::kMUSIC_STEP, 2);
}

TEST_F(TAResultTest, TheRankInShowsTheStoredRanksPlusOne)
{
    struct Case
    {
        const char* name;
        bool network;
        int16_t netRank, shopRank;
        bool rankIn;
        const char* net;
        const char* shop;
    };
    // Stored ranks count from 0 and -1 means none, so 0 reads "1st" and 10 reads "11th". Offline
    // the national rank is not used: with a shop rank its text becomes dashes, and without one the
    // rank-in is left out although netRank holds 3.
    const Case cases[] = {
        {"both ranks", true, 0, 10, true, "1st", "11th"},
        {"offline: the national rank left out", false, 20, 1, true, "---", "2nd"},
        {"no rank at all", true, -1, -1, false, "", ""},
        {"offline and no shop rank", false, 3, -1, false, "", ""},
    };
    // The expected texts are English ordinals, so the language is fixed before the screen builds
    // them.
    machine._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->ended = 0;
        g_links = {c.network, true};
        race(1, {20000, 20000, 20000, 20000}, true, false);
        // Copying the run's record gives the stored one the same time and car, so that only the
        // ranks have to be filled in.
        cRecordData stored = seqTimeAttackMode::run.record;
        stored.carId = 0;
        stored.netRank = c.netRank;
        stored.shopRank = c.shopRank;
        *cTimeRecord(&record()).getRecord(1) = stored;
        seqTAResult* screen = start();
        bool sawRankIn = false;
        std::string net, shop;
        int frames = 0;
        // An own loop in place of finish(), because the rank-in has to be observed while it is
        // showing. START is held to get through it quickly.
        while (parent->ended == 0 && frames < 600) {
            frame(cUi::KEY_START);
            ++frames;
            // ended is tested first so that the screen is not read once it has left. For the same
            // reason the texts are copied into strings that outlive it.
            if (parent->ended == 0 && screen->state == seqTAResult::STATE_RANK_IN) {
                sawRankIn = true;
                net = screen->texts.rankNet;
                shop = screen->texts.rankShop;
                EXPECT_EQ(screen->offline, !c.network);
            }
        }
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(sawRankIn, c.rankIn);
        if (c.rankIn) {
            EXPECT_EQ(net, c.net);
            EXPECT_EQ(shop, c.shop);
        }
    }
}

// At 16 ms frames the limited work runs on every third frame; a press of START, which shows on
// one frame only, ends the rank-in (its 500 ms close) on whichever frame it comes.
TEST_F(TAResultTest, APressEndsTheRankInOnAFrameTheLimiterSkips)
{
    machine._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    // After a limited tick the next frames lie 16, 32 and 48 ms later, and only the third passes
    // 33. Offsets 0 and 1 therefore press on skipped frames, offset 2 on a limited one.
    for (int offset = 0; offset < 3; ++offset) {
        SCOPED_TRACE("pressed " + std::to_string(offset) + " frame(s) after a limited tick");
        parent->ended = 0;
        race(1, {20000, 20000, 20000, 20000}, true, false);
        cRecordData stored = seqTimeAttackMode::run.record;
        stored.carId = 0;
        stored.netRank = 0;
        stored.shopRank = 10;
        *cTimeRecord(&record()).getRecord(1) = stored;
        seqTAResult* screen = start();
        for (int i = 0; i < 600 && screen->state != seqTAResult::STATE_RANK_IN; ++i)
            frame(cUi::KEY_START);
        ASSERT_EQ(screen->state, seqTAResult::STATE_RANK_IN);
        // Sets status and trigger for one frame; the next step(0) clears both, so a press not
        // remembered by the screen would be lost.
        auto step = [this](uint32_t pressed) {
            clock += 16;
            g_engine += 16;
            cTimer::advanceFrame(clock);
            ui._ulStatus = pressed;
            ui._ulTrigger = pressed;
            manager.routine(false);
        };
        // Up to a limited tick: the frame whose 16 ms pass 33 since the last.
        uint32_t before = screen->lastTick;
        // The last 50 ms frame was a limited tick itself, so three steps of 16 ms are enough to
        // reach the next.
        for (int i = 0; i < 3 && screen->lastTick == before; ++i)
            step(0);
        ASSERT_NE(screen->lastTick, before);
        for (int i = 0; i < offset; ++i)
            step(0);
        before = screen->lastTick;
        step(cUi::KEY_START);
        if (offset < 2) {
            EXPECT_EQ(screen->lastTick, before) << "the press comes on a skipped frame";
        }
        // The frame of the press, already run, counts as the first.
        int frames = 1;
        while (screen->state == seqTAResult::STATE_RANK_IN && frames < 10) {
            step(0);
            ++frames;
        }
        EXPECT_EQ(screen->state, seqTAResult::STATE_RANK_IN_CLOSING);
        // The press's frame and up to three more: the limited tick after it.
        EXPECT_LE(frames, 4) << "the next limited tick takes the press";
        while (parent->ended == 0 && frames < 100) {
            step(0);
            ++frames;
        }
        EXPECT_EQ(parent->ended, 1);
        // Then more than 500 ms of 16 ms frames and the parent's frame: not the 10 s deadline.
        EXPECT_LE(frames, 4 + 500 / 16 + 2) << "the 500 ms close, not the 10 s deadline";
    }
}

TEST_F(TAResultTest, TheCommentFollowsCourseRankAndVariantAndIsSkippedWhenItCannotPlay)
{
    // No character table in the test's data: every chosen comment fails to load and the screen
    // goes on at once; the variant still alternates with each result screen.
    const struct
    {
        const char* name;
        // Written into the course record as its section name, which selects the comments. The rank
        // comes from the times: 120000 ms is past A for rank 2, 80001 is just past S for rank 1.
        const char* section;
        std::initializer_list<uint32_t> sections;
        int32_t scene; // chosen, 0 none
    } cases[] = {
        {"first course, rank 0, variant 0", "KIRIMI", {20000, 20000, 20000, 20000}, 3},
        {"same again, variant 1: the pair", "KIRIMI", {20000, 20000, 20000, 20000}, 6},
        {"second course, rank 2, variant 0", "SORAGATA", {30000, 30000, 30000, 30000}, 7},
        {"sixth course, rank 1, variant 1", "YUKISAWA", {20000, 20000, 20000, 20001}, 35},
        {"a course without comments, variant 0", "KAZEMORI", {20000, 20000, 20000, 20000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent->ended = 0;
        // The record's array is limited in size; snprintf cuts a longer name and still terminates
        // it.
        std::snprintf(courses.records[1].sectionName, sizeof courses.records[1].sectionName, "%s", c.section);
        race(1, c.sections, true, false);
        seqTAResult* screen = start();
        // The choice stays readable although its scene could not be loaded, so the selection can
        // be tested without the character data.
        EXPECT_EQ(screen->commentScene, c.scene);
        EXPECT_EQ(screen->demoPhase, seqTAResult::DEMO_LOOPED) << "may leave at once";
        EXPECT_EQ(screen->demoScene, nullptr);
        EXPECT_EQ(screen->characterScene, nullptr);
        EXPECT_EQ(screen->balloonLines(), nullptr);
        // START is not held, so the 3 s wait runs in full: about 60 frames, the count-up and the
        // leave. The bound of 200 frames is 10 s.
        const int frames = finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_LT(frames, 200) << "the count-up alone holds the screen";
    }
    EXPECT_EQ(seqTAResult::rivalSelectIndex, 1) << "five screens: 0 1 0 1 0, then 1";
}

TEST_F(TAResultTest, TheCarTurnsOneDegreeEachLimitedTickAtAnyFrameRate)
{
    const struct
    {
        // At 10 ms a tick comes on every fourth frame, 40 ms apart, so 400 ms hold 10. At 50 ms
        // each of the 8 frames is a tick. At 34 ms the loop runs 12 frames, the last one starting
        // at 374, and each is a tick.
        uint32_t frameMs;
        int32_t ticks; // limited ticks in 400 ms: one whenever more than 33 ms have passed
    } cases[] = {{10, 10}, {50, 8}, {34, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameMs);
        parent->ended = 0;
        race(1, {20000, 20000, 20000, 20000}, true, false);
        seqTAResult* screen = start();
        // Ten degrees in radians; the tilt stays fixed while the yaw turns.
        EXPECT_FLOAT_EQ(screen->carTilt, 0.1745329f);
        EXPECT_FLOAT_EQ(screen->carState.position.x, -0.4f);
        EXPECT_FLOAT_EQ(screen->carState.position.y, -0.1f);
        EXPECT_FLOAT_EQ(screen->carState.position.z, -5.5f);
        // Taken after the frame in start(), so only ticks from the loop below are counted.
        const float startYaw = screen->carYaw;
        for (uint32_t t = 0; t < 400; t += c.frameMs) {
            clock += c.frameMs;
            g_engine += c.frameMs;
            cTimer::advanceFrame(clock);
            manager.routine(false);
        }
        ASSERT_EQ(screen->state, seqTAResult::STATE_RESULT) << "still counting";
        EXPECT_NEAR(screen->carYaw - startYaw, float(c.ticks) * 0.017453292f, 1e-5f);
        // The body shows the rotation of the tick's yaw (before its step) at the tilt.
        float rows[3][3];
        // The matrix is built before the yaw steps on, so the yaw now stored is one degree ahead
        // of the one shown.
        seqTAResult::carRotation(screen->carTilt, screen->carYaw - 0.017453292f, rows);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(screen->carState.bodyMatrix.m[r][k], rows[r][k], 1e-5f) << r << k;
        finish(cUi::KEY_START);
    }
    float rows[3][3];
    const float t = 0.3f, y = 1.1f;
    seqTAResult::carRotation(t, y, rows);
    // The closed form for column vectors: the turn about y is applied first, then the tilt about
    // x. Two unrelated angles keep a swapped order or sign from passing unnoticed.
    const float expect[3][3] = {{std::cos(y), 0.0f, std::sin(y)},
                                {std::sin(t) * std::sin(y), std::cos(t), -std::sin(t) * std::cos(y)},
                                {-std::cos(t) * std::sin(y), std::sin(t), std::cos(t) * std::cos(y)}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(rows[r][k], expect[r][k]);
}

// One maker with one car (id 0x0000) whose wheel layout p0 to p3 differs from its body's
// widths and lengths p4 to p7.
struct OneCarDB : cCarDB
{
    // Loads nothing, so the single car the test puts in remains the whole database.
    int prepare() override { return 0; }
};

TEST_F(TAResultTest, TheCarStandsOnItsWheelLayout)
{
    OneCarDB cars;
    cars.makers.resize(1);
    cCarData car;
    const float p[8] = {0.74f, 0.72f, 1.31f, 1.24f, 0.88f, 0.87f, 2.11f, 2.05f};
    std::memcpy(car.parameters, p, sizeof p);
    cars.makers[0].cars.push_back(std::move(car));
    cars.makerCount = 1;
    // The fixture does not manage this singleton, so the test restores it itself. Only EXPECT
    // checks follow, since an ASSERT would return early and leave the pointer on the destroyed
    // local database.
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &cars;
    // Id 0x0000 leads to maker 0, car 0, the only entry there is.
    record().garage.cars[0].carId = 0x0000;
    record().garage.currentCar = 0;
    race(1, {20000, 20000, 20000, 20000}, true, false);
    seqTAResult* screen = start();
    // Wheels 0 and 1 at the front axle, 2 and 3 at the rear, left and right of the centre line.
    const float expect[4][3] = {{0.74f, 0.0f, 1.31f}, {-0.74f, 0.0f, 1.31f},
                                {0.72f, 0.0f, -1.24f}, {-0.72f, 0.0f, -1.24f}};
    for (int w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        EXPECT_FLOAT_EQ(screen->carState.tireMountOffset[w].x, expect[w][0]);
        EXPECT_FLOAT_EQ(screen->carState.tireMountOffset[w].y, expect[w][1]);
        EXPECT_FLOAT_EQ(screen->carState.tireMountOffset[w].z, expect[w][2]);
    }
    // The screen has to end while cars is still the database in use.
    finish(cUi::KEY_START);
    cCarDB::_pInstance = saved;
}

TEST_F(TAResultTest, TheBalloonsFadeOnceALimitedTick)
{
    // A lone speaker talks in the middle balloon, a pair in balloons 1 and 2 in speaking order.
    EXPECT_EQ(seqTAResult::balloonOf(0, false), 0);
    EXPECT_EQ(seqTAResult::balloonOf(0, true), 1);
    EXPECT_EQ(seqTAResult::balloonOf(1, true), 2);

    // 10 ms frames for 200 ms: a limited tick every fourth frame (more than 33 ms), five in all;
    // the balloon gains 31 of alpha at each, not at each frame.
    race(1, {20000, 20000, 20000, 20000}, true, false);
    seqTAResult* screen = start();
    ASSERT_NE(screen->balloon, nullptr);
    // Opened by hand, because no comment plays on this test's course and the fade would not start
    // by itself.
    screen->balloon->openBalloon(2, "a", "b");
    const float startYaw = screen->carYaw;
    for (int f = 0; f < 20; ++f) {
        clock += 10;
        g_engine += 10;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    ASSERT_EQ(screen->state, seqTAResult::STATE_RESULT);
    // The yaw gains one degree a tick, which makes it a tick counter; rounding takes out the float
    // error.
    const int ticks = int(std::lround((screen->carYaw - startYaw) / 0.017453292f));
    EXPECT_EQ(ticks, 5);
    // Five ticks at 31 give 155, where a step on each of the 20 frames would have gone far beyond.
    EXPECT_EQ(screen->balloon->balloons[2].alpha, 5 * cVeloResultTABalloon::kFADE_SPEED);
    EXPECT_EQ(screen->balloon->balloons[0].alpha, 0);
    finish(cUi::KEY_START);
}

// The generated "T050_result_m" and "T100_rank_up_m" hold a module for every text the screen
// writes, of the kind its setter reaches; the modules hold the texts.
TEST_F(TAResultTest, OnTheGeneratedLayoutsEveryTextReachesItsModule)
{
    screentest::GameLayoutScope layouts;
    // The frame clock goes on from the time the timer holds once the layouts are up, so that the
    // next frame does not jump from it.
    clock = uint32_t(cTimer::_nFrameTime);
    // The misses are counted globally; clearing them makes the final count of 0 speak for this
    // test alone.
    cVeloEffect::resetSetterMisses();
    machine._config._nLanguage = cSystem::LANGUAGE_JAPANESE;
    session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    record().points = 1000;
    race(1, {20000, 20000, 20000, 20000}, true, true);
    cRecordData stored = seqTimeAttackMode::run.record;
    stored.carId = 0;
    stored.netRank = 0;
    stored.shopRank = 10;
    *cTimeRecord(&record()).getRecord(1) = stored;
    seqTAResult* screen = start();
    frame();
    ASSERT_NE(screen->layout, nullptr);
    ASSERT_TRUE(screen->layout->loaded) << "T050_result_m loaded";
    // A null effect, a missing module and one of another kind all yield a string naming the code,
    // so a failed comparison shows which module is wrong instead of crashing.
    auto text = [](cVeloEffect* e, long code) -> std::string {
        auto* mom = dynamic_cast<_vlmOlfDraw*>(e ? e->getMom(code) : nullptr);
        return mom ? std::string(mom->text) : "<no text module " + std::to_string(code) + ">";
    };
    // Codes 4 to 7 are the four section times. The total at 14 still reads 1,000, as the count-up
    // has not begun.
    const struct
    {
        long code;
        const char* text;
    } result[] = {
        {1, "SECTION"},      {3, "1'20\"000"}, {4, "0'20\"000"}, {5, "0'20\"000"},
        {6, "0'20\"000"},   {7, "0'20\"000"}, {10, "100"},      {11, "50"},
        {12, "200"},         {13, "350"},      {14, "1,000"},
    };
    for (const auto& r : result)
        EXPECT_EQ(text(screen->layout, r.code), r.text) << "result text " << r.code;
    for (int i = 0; i < 600 && parent->ended == 0 && screen->state != seqTAResult::STATE_RANK_IN; ++i)
        frame(cUi::KEY_START);
    ASSERT_EQ(screen->state, seqTAResult::STATE_RANK_IN);
    // One more frame after the change of state, before the rank-up layout and its texts are read.
    frame();
    ASSERT_NE(screen->rankUp, nullptr);
    EXPECT_EQ(text(screen->rankUp, 1), "1'20\"000");
    EXPECT_EQ(text(screen->rankUp, 2), "1\x88\xCA") << "1st nationally, in Shift-JIS";
    EXPECT_EQ(text(screen->rankUp, 6), "11\x88\xCA");
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0)
        << (cVeloEffect::getSetterMisses().empty() ? "" : *cVeloEffect::getSetterMisses().begin());
    finish(cUi::KEY_START);
    EXPECT_EQ(parent->ended, 1);
    // The layout scope is a local and ends before TearDown, so the closed screen gets its last
    // frames while the layouts still exist.
    for (int i = 0; i < 3; ++i)
        frame();
}

} // namespace ta_result_test
