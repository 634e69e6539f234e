// The rival talk under a test parent, headless, for rivals without a cut-scene pack (the scene is
// over at its first playing tick): the scene chosen by situation, meeting count and outcome, the
// cue of the rival's row, START and an incoming match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "media/cutscene/cDemoController.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/cRival.h"
#include "player/database/cRivalDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqRivalTalk.h"

namespace rival_talk_test {

// Runs a rival talk as the child of a parent sequence that records its exit, then compares scene,
// cue and exit code. SetUp points the global singletons and hooks at the fixture's members,
// creates a story race with one rival and one player car, and registers the parent. Tests set the
// stored result, rank, abort reason or match progress and step frames by hand. TearDown has to
// stop the sequences first, while the globals they may use are still set, and puts the hooks back
// after the session is destroyed.
std::vector<std::string> g_cues;
// Namespace scope is needed because the hook that returns it is a lambda without captures.
int32_t g_progress = 0;

class Parent : public cSequence
{
public:
    int ended = 0;
    // -99 is an exit code no test expects, so a parent that was never told of an end cannot pass
    // for one that was.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

class RivalTalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        savedHooks = g_sessionHooks;
        g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        // Starts from an empty hook table and fills in just creation and destruction, so no hook
        // from outside the test stays active.
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cDemoController::characterDataPath = "./nothing.ini";
        cDemoController::edgeTransparencyPath = "./nothing.dat";
        cRivalData r;
        std::snprintf(r.sectionName, sizeof r.sectionName, "BORUN_LAST");
        // The talk takes this id as a long. The casts at the call sites go through int32_t first,
        // so 0xFF000000 becomes -16777216 whether long has 32 or 64 bits; a direct cast would give
        // 4278190080 on 64 bits.
        r.rivalId = 0xFF000000u;
        rivals.records.push_back(r);
        cRivalDB::_pInstance = &rivals;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setSceneHelper(&helper);
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORY,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        auto* opponent = dynamic_cast<cRival*>(session.getOpponent());
        ASSERT_NE(opponent, nullptr);
        // Gives the race's opponent the database's single row, so that the opponent and the id
        // passed to the talk name the same rival.
        opponent->data = rivals.records[0];
        player = new cActor(nullptr, nullptr);
        session.getRace()->addActor(0, player);
        session.getRace()->setPlayerIndex(0);
        parent = new Parent;
        // The slot returned here is what talk() passes as the parent, which is how a talk's exit
        // reaches childTerminationHandler.
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        // Three more runs let the manager work off the termination while session, timer and UI
        // pointers are still set; clearing those first would leave a closing sequence without
        // them.
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // The match test stores the address of a local variable here, and that variable is already
        // gone when TearDown runs.
        session.setMatchInterface(nullptr);
        session.setSceneHelper(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cRivalDB::_pInstance = nullptr;
        // These two paths are written out, not saved in SetUp, so a change of the defaults has to
        // be repeated here.
        cDemoController::characterDataPath = "./data/CHARACTER/CHARACTER_DATA.ini";
        cDemoController::edgeTransparencyPath = "./data/CHARACTER/EdgeTransparency.dat";
        g_gameSessionRaceHooks = savedRace;
        g_sessionHooks = savedHooks;
        seq_common::setCueProbe(nullptr);
    }
    // A key counts as pressed for exactly one frame: the trigger is set just before the manager
    // runs and cleared right after. Every call moves the clock by 16 ms, so talk()'s default limit
    // of 100 frames is 1.6 s.
    void frame(uint32_t pressed = 0)
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // One talk to its end; its scene id and cue.
    void talk(int32_t situation, int limit = 100)
    {
        parent->ended = 0;
        g_cues.clear();
        auto* t = new seqRivalTalk(long(int32_t(rivals.records[0].rivalId)), situation);
        manager.regist(t, parentSlot);
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            frame();
            // The talk is read only while the parent has not heard of its end, since the object
            // may be gone afterwards. The values of the last such frame are what the test
            // compares.
            if (parent->ended == 0) {
                lastScene = t->sceneId;
                lastCue = t->cue;
            }
        }
    }
    cPlayerData& record() { return *session.getPlayerDataManager()->current; }

    cRivalDB_Dynamic rivals;
    sSessionHooks savedHooks;
    sGameSessionRaceHooks savedRace;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cRivalSceneHelper helper;
    cActor* player = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
    int32_t lastScene = -1;
    std::string lastCue;
};

TEST_F(RivalTalkTest, TheSceneFollowsTheMeetingAndTheRace)
{
    struct Case
    {
        const char* name;
        uint32_t result;   // the rival's stored result before the talk before the race
        int32_t situation; // the talk after that one
        bool first;        // the player was first
        bool aborted;      // the race ended by time-up
        int32_t before, after;
        const char* beforeCue;
        const char* afterCue; // "" none
    };
    // Scene numbers come in rows of six. The stored result picks the row before the race (0, 1, 2
    // give 0, 6, 12), and the later talk adds 1 for situation 1, 2 for a win, 3 for a loss, 4 for
    // situation 3 and 5 for situation 4. Example: result 1 and a lost race give 6 + 3 = 9. A
    // time-up while first uses row 18 whatever the result, so situation 3 gives 18 + 4 = 22.
    const Case cases[] = {
        {"a new rival, won", 0, 2, true, false, 0, 2, "SONG:RIVAL_IN_07", "SONG:RIVAL_WIN_05"},
        {"fought, lost", 1, 2, false, false, 6, 9, "SONG:RIVAL_IN_07", "SONG:RIVAL_LOSE_05"},
        {"won before, lost the rematch", 2, 2, false, false, 12, 15, "SONG:RIVAL_IN_07",
         "SONG:RIVAL_LOSE_05"},
        {"won before, rematch accepted", 2, 3, false, false, 12, 16, "SONG:RIVAL_IN_07", ""},
        {"fought, gave up", 1, 4, false, false, 6, 11, "SONG:RIVAL_IN_07", ""},
        {"declined", 0, 1, false, false, 0, 1, "SONG:RIVAL_IN_07", ""},
        {"time-up after the race (not a win: 18 + 3)", 0, 2, true, true, 0, 21, "SONG:RIVAL_IN_07",
         "SONG:RIVAL_LOSE_05"},
        {"time-up, rematch", 1, 3, true, true, 6, 22, "SONG:RIVAL_IN_07", ""},
        {"time-up, gave up", 1, 4, true, true, 6, 23, "SONG:RIVAL_IN_07", ""},
        {"a lost race is no time-up", 1, 2, false, true, 6, 9, "SONG:RIVAL_IN_07",
         "SONG:RIVAL_LOSE_05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole table, so the previous case's results have to go
        // first.
        record().rivalBattle.clear();
        // BORUN_LAST is rival 0 of course slot 0.
        record().rivalBattle.results[0] = c.result;
        player->rank = 0;
        session.getRace()->setAbortReason(cRace::ABORT_REASON_NONE);
        talk(0);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(lastScene, c.before);
        EXPECT_EQ(lastCue, c.beforeCue);
        // Checked between the two talks, with the count taken back from the scene number: 12 / 6 =
        // 2.
        EXPECT_EQ(seqRivalTalk::versusCnt, c.before / 6);
        player->rank = c.first ? 0 : 1;
        session.getRace()->setAbortReason(c.aborted ? cRace::ABORT_REASON_TIME_UP
                                                    : cRace::ABORT_REASON_GOAL);
        talk(c.situation);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(lastScene, c.after);
        EXPECT_EQ(lastCue, c.afterCue);
        // An empty cue name has a zero first character, so the expected count becomes 0; otherwise
        // the cue must have been sent once, not once per frame.
        EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), c.afterCue), *c.afterCue ? 1 : 0)
            << "no cue: the music goes on";
    }
}

// The final rival is the scenario's stage 26 (its 17th row of the cue table): its results and
// the last stage land there, not on the stage of the cue row's number.
TEST_F(RivalTalkTest, TheRivalsResultsGoToTheirStageVariables)
{
    ASSERT_EQ(cDemoScenario::getStageInfo("BORUN_LAST"), 26);
    cPlayerData& data = helper.getPlayerData();
    data.rivalBattle.setResult("BORUN_LAST", true);
    helper.setLastStage(long(int32_t(rivals.records[0].rivalId)));
    // Never registered with the manager: fillFacts is called directly, so no frame runs and the
    // facts come just from the stored data.
    seqRivalTalk t(long(int32_t(rivals.records[0].rivalId)), 0);
    sDemoScenarioFacts facts;
    t.fillFacts(facts);
    // Winning sets both bits, 1 for won and 2 for raced, so the expected value is 3.
    EXPECT_EQ(facts.stageResult[26], 1 | 2) << "won and raced";
    for (int stage = 1; stage < 26; ++stage)
        EXPECT_EQ(facts.stageResult[stage], 0) << stage;
    EXPECT_EQ(facts.lastStage, 26);
}

TEST_F(RivalTalkTest, AnIncomingMatchClosesTheTalkWithMinusOne)
{
    int dummy = 0;
    // The progress hook ignores its argument, so the address of any object will do; what counts is
    // that the session's match interface is not null.
    session.setMatchInterface(reinterpret_cast<cMatchInterface*>(&dummy));
    g_progress = cGameSession::kMATCH_PROGRESS_INCOMING;
    talk(0);
    EXPECT_EQ(parent->code, -1);
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), "SE:RIVAL_FOUND"), 1) << "the message once";
}

TEST_F(RivalTalkTest, TheControllerSeesTheStepOfTheTalk)
{
    auto* t = new seqRivalTalk(long(int32_t(rivals.records[0].rivalId)), 0);
    EXPECT_EQ(t->talkStep(), 2);
    manager.regist(t, parentSlot);
    bool sawPlaying = false;
    for (int i = 0; i < 50 && parent->ended == 0; ++i) {
        frame(i == 1 ? uint32_t(cUi::KEY_START) : 0u);
        // Latches once the playing step is seen. Testing ended first keeps the talk from being
        // read after its exit.
        sawPlaying =
            sawPlaying || (parent->ended == 0 && t->talkStep() == iStoryTalk::kSTEP_PLAYING);
    }
    EXPECT_TRUE(sawPlaying);
    EXPECT_EQ(parent->code, 0);
}

} // namespace rival_talk_test
