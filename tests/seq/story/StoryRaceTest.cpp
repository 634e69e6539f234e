// The story race on a bare race (no game pack, no cameras), on a stepped frame clock: the
// standing start, the ends by goal, time-up and incoming match with their music and waits, what
// each records in the story results, retiring, and the remembered view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/cRival.h"
#include "player/database/cRivalDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqStoryRace.h"

namespace story_race_test {

// The probe and hook lambdas in SetUp capture nothing, so the cues they record and the progress
// they answer live at namespace scope. SetUp clears the cues for each test; g_progress keeps its
// last value until a test sets it.
std::vector<std::string> g_cues;
int32_t g_progress = 0;

// Takes the place of the sequence that would start the race. It counts how often a child's end is
// reported and keeps the code; -99 is a code no case expects, so it means nothing was heard yet.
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

// Publishes its own manager, timer, cabinet and session as the singletons, then drives the race
// screen one frame at a time. Nothing runs between calls of frame(), which is why the tests can
// compare exact frame counts.
class StoryRaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // The hooks are globals shared with the other tests of the program, so they are copied
        // here before being replaced and put back in TearDown.
        savedHooks = g_sessionHooks;
        g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
        savedRace = g_gameSessionRaceHooks;
        // Starting from an empty set keeps hooks left by others out of this race; only create and
        // destroy are then filled in.
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cRivalData r;
        std::snprintf(r.sectionName, sizeof r.sectionName, "R0");
        r.rivalId = 0xFF000000u;
        rivals.records.push_back(r);
        rivals.rivalsPerCourse = {2};
        cRivalDB::_pInstance = &rivals;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORY,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        // The rival object must carry the record named R0, because stored() looks the result up
        // under that section name.
        rival.data = rivals.records[0];
        player = new cActor(nullptr, nullptr);
        session.getRace()->addActor(0, player);
        session.getRace()->addActor(1, new cActor(&rival, nullptr));
        session.getRace()->setPlayerIndex(0);
        parent = new Parent;
        // The returned slot is the parent of every race screen; startRace() registers under it so
        // that the screen's end reaches childTerminationHandler().
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences go first, while the session, timer and cabinet are still published, since
        // a screen that is shutting down may use them. The three extra passes let the manager
        // finish the exit and removal.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // The incoming-match case leaves the session pointing at a local of its test, so the
        // pointer is dropped before the session is destroyed.
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cRivalDB::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        g_sessionHooks = savedHooks;
        seq_common::setCueProbe(nullptr);
    }
    // One step of the game: time moves on, the keys are set, the manager runs and the keys are
    // cleared, so a press lasts exactly one frame. Pressed comes before held here.
    void frame(uint32_t pressed = 0, uint32_t held = 0, uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        ui._ulStatus = held;
        manager.routine(false);
        ui._ulTrigger = ui._ulStatus = 0;
    }
    cRace& race() { return *session.getRace(); }
    // A race to its racing state: frames counted until then.
    seqStoryRace* startRace(int& frames)
    {
        // The count is reset so that finish() waits for this screen and not for the end of an
        // earlier one.
        parent->ended = 0;
        auto* screen = new seqStoryRace;
        manager.regist(screen, parentSlot);
        frames = 0;
        // The limit of 100 frames, 10 s of game time, keeps a screen that never reaches its racing
        // state from hanging the test.
        while (screen->state != seqStoryRace::STATE_RACE && frames < 100) {
            frame();
            ++frames;
        }
        // The screen and the race each have a state of their own; the race's is set by hand here,
        // as it is later for each end.
        race().setState(cRace::RACE_STATE_RACE);
        return screen;
    }
    // Returns the frames until the parent hears of the end, or the limit if it never does, which
    // then fails the exact comparison.
    int finish(int limit = 400)
    {
        int frames = 0;
        for (; parent->ended == 0 && frames < limit; ++frames)
            frame();
        return frames;
    }
    // As the cases below use it: 0 is no result, 1 a loss and 2 a win.
    long stored() { return session.getPlayerDataManager()->current->rivalBattle.getResult("R0"); }

    cRivalDB_Dynamic rivals;
    sSessionHooks savedHooks;
    sGameSessionRaceHooks savedRace;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cRival rival;
    cActor* player = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(StoryRaceTest, TheStartStandsThreeSeconds)
{
    int frames = 0;
    seqStoryRace* screen = startRace(frames);
    EXPECT_EQ(screen->state, seqStoryRace::STATE_RACE);
    // 3000 ms at 100 ms a frame are 30 frames; up to three more are allowed for the changes of
    // state around the wait.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 33) << "3 s of standing at 100 ms a frame";
    EXPECT_EQ(race().getState(), cRace::RACE_STATE_RACE);
    EXPECT_EQ(cUi::lightPatternMask[1], 0x40u) << "the start lamp in the last 2999 ms";
}

TEST_F(StoryRaceTest, EachEndPlaysItsMusicWaitsAndRecords)
{
    // A wait ends on the first frame past it, so 3 s take 31 frames, not 30, and 9 s take 91. The
    // win thus takes 1 + 31 + 91 + 2 = 125 frames, the time-up 94 and the incoming match 54. The
    // time-up row has the player in first place and still expects a loss.
    const struct
    {
        const char* name;
        cRace::RACE_STATE end;
        bool first;
        bool incoming;
        const char* music;
        long code;
        int frames; // 100 ms frames from the end to the parent's hearing of it
        long result; // stored result after the race
    } cases[] = {
        // The frame that sees the end, the first frame past each wait, and two frames of the
        // manager's exit and removal.
        {"won: 3 s, SONG:WIN for 9 s, recorded", cRace::RACE_STATE_GOAL, true, false, "SONG:WIN", 0, 1 + 31 + 91 + 2, 2},
        {"lost at the goal", cRace::RACE_STATE_GOAL, false, false, "SONG:LOSE", 0, 1 + 31 + 91 + 2, 1},
        {"time-up: SONG:TIME_UP for 9 s, a loss", cRace::RACE_STATE_END, true, false, "SONG:TIME_UP", 0, 1 + 91 + 2, 1},
        {"incoming match: 5 s, nothing recorded", cRace::RACE_STATE_END, true, true, "SE:RIVAL_FOUND", -1, 1 + 51 + 2, 0},
    };
    // Only its address is used, as a match interface that is not null; the getProgress hook
    // ignores its argument and answers g_progress.
    int dummy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the win of the first case would still be stored when the later ones are
        // checked.
        session.getPlayerDataManager()->current->rivalBattle.clear();
        session.setMatchInterface(c.incoming ? reinterpret_cast<cMatchInterface*>(&dummy) : nullptr);
        g_progress = c.incoming ? cGameSession::kMATCH_PROGRESS_INCOMING : 0;
        int frames = 0;
        startRace(frames);
        // Cues of the start are dropped, so the count below sees only what plays after the end.
        g_cues.clear();
        // Rank 0 is first place. It is set before the end state, because the next frame already
        // judges the race.
        player->rank = c.first ? 0 : 1;
        race().setState(c.end);
        const int took = finish();
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(took, c.frames);
        // Exactly one: the cue must not be repeated on the frames of the wait.
        EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), c.music), 1);
        EXPECT_EQ(stored(), c.result);
    }
}

TEST_F(StoryRaceTest, ViewAndStartTogetherRetireOnlyWhenPermitted)
{
    for (bool permitted : {false, true}) {
        SCOPED_TRACE(permitted);
        session.getGameConfig()->setRaceOption(permitted);
        int frames = 0;
        startRace(frames);
        // A known time well above zero makes the retirement visible: the limit drops to -1 when
        // permitted and otherwise stays at exactly 30000.
        race().timeLimit().timeLeft = 30000;
        // The view key is a fresh press while START is only held; the two arrive in different key
        // words.
        frame(cUi::KEY_VIEW_CHANGE, cUi::KEY_START);
        EXPECT_EQ(race().timeLimit().timeLeft, permitted ? -1 : 30000);
        // The race is brought to its goal in both passes, so the next one does not start beside a
        // screen that is still running.
        race().setState(cRace::RACE_STATE_GOAL);
        finish();
    }
}

TEST_F(StoryRaceTest, TheViewIsRememberedForTheNextRace)
{
    session.getGameConfig()->setView(0);
    int frames = 0;
    seqStoryRace* screen = startRace(frames);
    frame(cUi::KEY_VIEW_CHANGE);
    EXPECT_EQ(screen->viewCount, 1);
    race().setState(cRace::RACE_STATE_GOAL);
    finish();
    // The view is read from the configuration only after the screen has ended; the second race
    // then has to take it from there, since its screen is a new object.
    EXPECT_EQ(session.getGameConfig()->getView(), 1u);
    screen = startRace(frames);
    EXPECT_EQ(screen->viewCount, 1) << "restored at the start";
    race().setState(cRace::RACE_STATE_GOAL);
    finish();
}

} // namespace story_race_test
