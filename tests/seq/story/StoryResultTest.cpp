// The story result under a test parent on a stepped frame clock, without its layout: the points
// a race pays from the rules and the rival record, the count-up onto the total, the skips with
// START, the total written at the end and the time texts.
#include <gtest/gtest.h>

#include <memory>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cRival.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "seq/story/seqStoryMode.h"
#include "seq/story/seqStoryResult.h"
#include "ui/race/cVeloResult.h"

namespace story_result_test {

// With prepare() doing nothing, the rules are just the setting that SetUp fills in.
class Rules : public cGameDB
{
    void prepare() override {}
};

// Keeps the code of the last child that ended. start() sets the count back to 0 but leaves the
// code, so the code has meaning only after finish().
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

// Builds a finished race by hand: raceEnded() writes the outcome into the actors and the race,
// start() opens the result screen on it, and finish() runs the frames until the parent hears of
// its end.
class StoryResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values are chosen so that each rule shows in the sum: a win pays 500, the second 500
        // + 110 = 610, the third 610 x 1.5 = 915.
        rules.setting = std::make_unique<sGameSetting>();
        rules.setting->storyBattlePoint = 100;
        rules.setting->story2ndWinBonus = 110;
        rules.setting->story3rdBonusRate = 1.5f;
        rules.setting->storyAdvantageBonusMax = 300.0f;
        cGameDB::_pInstance = &rules;
        // Two records with the table index in the low bits of the id. raceEnded() picks index 1
        // unless told otherwise, so a lookup that always took the first record would still need
        // the right id to be noticed.
        for (uint32_t i = 0; i < 2; ++i) {
            cRivalData r;
            r.rivalId = 0xFF000000u | i;
            r.winBonus = 500;
            r.advBonusRate = 2.0f;
            rivals.records.push_back(r);
        }
        cRivalDB::_pInstance = &rivals;
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        savedActors = g_raceActorHooks;
        // The screen reaches an actor's character through this hook, which here simply returns the
        // field.
        g_raceActorHooks.pGetCharacter = [](cActor* a) { return a->character; };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORY,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        player = new cActor(nullptr, nullptr);
        other = new cActor(&rival, nullptr);
        // The returned slots are checked because the player index set below must name the player's
        // slot, 0, with the rival in slot 1.
        ASSERT_EQ(session.getRace()->addActor(0, player), 0);
        ASSERT_EQ(session.getRace()->addActor(1, other), 1);
        session.getRace()->setPlayerIndex(0);
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The parent and any screen below it are removed while the singletons still point at live
        // objects; only then are the pointers cleared and the hooks restored.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        g_raceActorHooks = savedActors;
        cRivalDB::_pInstance = nullptr;
        cGameDB::_pInstance = nullptr;
    }
    // Held comes before pressed here, the reverse of the helper in StoryRaceTest. A frame is 16 ms
    // by default, which the frame counts below rely on.
    void frame(uint32_t held = 0, uint32_t pressed = 0, uint32_t ms = 16)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulStatus = held;
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulStatus = ui._ulTrigger = 0;
    }
    // The race as it ended: at the goal or not, first or not, the distance, the rival record.
    void raceEnded(bool goal, bool first, float difference, uint32_t rivalIndex = 1,
                   bool timeUp = false)
    {
        // Everything the result depends on is written before start(), because the screen works out
        // its points in its first frame.
        player->condition = goal ? cActor::ACTOR_CONDITION_GOAL : cActor::ACTOR_CONDITION_ABORT;
        player->rank = first ? 0 : 1;
        session.getRace()->setDifference(difference);
        session.getRace()->setAbortReason(timeUp ? cRace::ABORT_REASON_TIME_UP
                                                 : cRace::ABORT_REASON_GOAL);
        // Only the id of the actor's rival changes. The win bonus and advantage rate come from the
        // database record with that id, so an index of 7 finds none of the two records and pays
        // neither.
        rival.data.rivalId = 0xFF000000u | rivalIndex;
    }
    seqStoryResult* start()
    {
        // Reset so that finish() waits for the new screen. The single frame afterwards is enough
        // for the points to be ready, so callers can read them at once.
        parent->ended = 0;
        auto* screen = new seqStoryResult;
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    // The keys are held on every frame. A screen left alone needs about 8 s, some 500 frames, so
    // 2000 leaves ample room while still ending a screen that hangs.
    int finish(uint32_t held = 0, int limit = 2000)
    {
        int frames = 0;
        for (; parent->ended == 0 && frames < limit; ++frames)
            frame(held);
        return frames;
    }
    // The same record the screen writes its total to, so tests set the starting points and read
    // the new total through it.
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    Rules rules;
    cRivalDB_Dynamic rivals;
    sGameSessionRaceHooks savedRace;
    sRaceActorHooks savedActors;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    // The second actor holds the address of this object, so changes made by raceEnded() reach the
    // race without adding the actor again.
    cRival rival;
    cActor* player = nullptr; // owned by the race
    cActor* other = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(StoryResultTest, ThePointsOfARaceAreCountedOntoTheTotal)
{
    // The race column is battle + win + advantage. For 40.7 m the advantage is 40.7 x 2 = 81.4,
    // cut to 81, giving 100 + 500 + 81 = 681; for 5000 m the product 10000 is held at 300. The
    // shown result is 0 for a loss, 1 for a win and 2 when the goal was not reached.
    const struct
    {
        const char* name;
        bool goal, first, timeUp;
        float difference;
        int32_t previous;
        uint32_t rivalIndex;
        int32_t win, adv, race, shown;
    } cases[] = {
        {"lost: behind the rival at the goal", true, false, false, -30.0f, 0, 1, 0, 0, 100, 0},
        {"time-up: battle points, result 2", false, false, true, 0.0f, 0, 1, 0, 0, 100, 2},
        {"first win", true, true, false, 0.0f, 0, 1, 500, 0, 600, 1},
        {"second win", true, true, false, 0.0f, 2, 1, 610, 0, 710, 1},
        {"third win", true, true, false, 0.0f, 3, 1, 915, 0, 1015, 1},
        {"won by 40.7 m", true, true, false, 40.7f, 0, 1, 500, 81, 681, 1},
        {"won by far: capped", true, true, false, 5000.0f, 0, 1, 500, 300, 900, 1},
        {"a rival id past the table pays no bonus", true, true, false, 40.0f, 0, 7, 0, 0, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        raceEnded(c.goal, c.first, c.difference, c.rivalIndex, c.timeUp);
        session.setPreviousResult(c.previous);
        // Set anew for each case, as the previous one has already paid its points into the record.
        record().points = 1000;
        seqStoryResult* screen = start();
        EXPECT_EQ(screen->points.battle, 100);
        EXPECT_EQ(screen->points.winBonus, c.win);
        EXPECT_EQ(screen->points.advantageBonus, c.adv);
        EXPECT_EQ(screen->points.race, c.race);
        EXPECT_EQ(screen->shownResult, c.shown);
        // A player who did not reach the goal has no time, so the text shows dashes.
        if (!c.goal) {
            EXPECT_STREQ(screen->totalTime, "--'--\"---");
        }
        finish();
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(record().points, 1000 + c.race);
    }
}

TEST_F(StoryResultTest, StartSkipsTheWaitSpeedsTheCountAndEndsTheScreen)
{
    raceEnded(true, true, 0.0f);
    record().points = 0;
    // 600 points: 50 a ms counts them in 12 ms of frames, one 16 ms frame.
    seqStoryResult* screen = start();
    int frames = 0;
    // No key is pressed, so the full wait before the count passes. The bound of 1000 frames is 16
    // s.
    while (!screen->count.done && frames < 1000) {
        frame();
        ++frames;
    }
    // In whole numbers 3000 / 16 is 187, so between 187 and 190 frames are accepted.
    EXPECT_GE(frames, 3000 / 16);
    EXPECT_LE(frames, 3000 / 16 + 3) << "the count starts 3 s after the screen";
    // The first 16 ms frame past 5 s ends it; the parent hears two frames later.
    EXPECT_EQ(finish(), (5000 / 16 + 1) + 2) << "then 5 s until the end";
    EXPECT_EQ(record().points, 600);

    // The same win again on top of the stored 600, which is why 1200 is expected at the end.
    screen = start();
    frame(cUi::KEY_START);
    EXPECT_FALSE(screen->count.done) << "START held moves the count start to now";
    // The second held frame counts: 16 ms x 50 x 10 = 8000 points, far more than the 600 to be
    // paid, so one tick is enough.
    frame(cUi::KEY_START);
    EXPECT_TRUE(screen->count.done);
    // Now START is a fresh press and not held; this is the input that cuts the closing 5 s short.
    frame(0, cUi::KEY_START);
    EXPECT_LE(finish(), 3) << "a press after the count ends the screen";
    EXPECT_EQ(record().points, 1200);
}

TEST_F(StoryResultTest, TheCarDisplayTurnsOnEveryTickFromTheFirst)
{
    // The display course is set up with the screen and the car turns a degree a tick, also
    // during the wait before the count, when the tick returns early.
    raceEnded(true, true, 0.0f);
    seqStoryResult* screen = start();
    // An assertion that stops the test, as the pointer is followed on the next lines.
    ASSERT_NE(screen->presentation, nullptr);
    EXPECT_NE(screen->presentation->displayCourse, nullptr);
    // start() has already run one tick, so the turn is measured from this angle and not from zero.
    const float yaw = screen->presentation->displayCar.yaw;
    for (int i = 0; i < 10; ++i)
        frame();
    // Ten ticks are ten degrees, about 0.1745 in radians. They last 160 ms, well inside the 3 s
    // wait.
    EXPECT_NEAR(screen->presentation->displayCar.yaw, yaw + 10.0f * _sMath::PI / 180.0f, 1e-5f);
    EXPECT_FALSE(screen->presentation->isCompletedLoadingCar())
        << "no car model without a race car";
    finish();
}

TEST_F(StoryResultTest, TheTotalIsHeldBelowOneBillion)
{
    raceEnded(true, true, 0.0f);
    // With the 600 points of a first win the sum would be 1000000400, so the stored total has to
    // stop at the limit.
    record().points = 999999800;
    start();
    finish(cUi::KEY_START);
    EXPECT_EQ(record().points, 999999999);
}

TEST(StoryResultText, TimesAreMinutesSecondsAndMilliseconds)
{
    char text[16];
    // 83456 ms are 1 minute, 23 seconds and 456 ms. Minutes are padded with a space, seconds and
    // milliseconds with zeros, so the text keeps a width of nine characters.
    EXPECT_STREQ(seqStoryResult::timeText(83456, text, sizeof text), " 1'23\"456");
    EXPECT_STREQ(seqStoryResult::timeText(600000 + 5007, text, sizeof text), "10'05\"007");
    // Zero stands for no time and gives dashes, not 0'00"000.
    EXPECT_STREQ(seqStoryResult::timeText(0, text, sizeof text), "--'--\"---");
    // The value does not fit a signed 32-bit integer, so this also needs the 64-bit parameter. It
    // is over 66000 minutes and is held at the highest time that can be shown.
    EXPECT_STREQ(seqStoryResult::timeText(int64_t(4000000000u), text, sizeof text), "99'59\"999")
        << "held at two digits of minutes";
}

} // namespace story_result_test
