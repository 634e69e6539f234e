// The story's close on the generated small set: the controller with scripted screens but the
// real area screen, and races whose results go through the real battle status, so that the
// set's rivals decide the conquest: a card one course short of completion wins SORAGATA's last
// rival before the final one, the area's conquest brings the final rival (record "BORUN_LAST")
// without the rival select, and its race leads to the ending, which completes the story once.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/SeqAppHooks.h"
#include "seq/story/StoryRules.h"
#include "seq/story/seqStoryMode.h"
#include "tests/player/DatabaseTestSupport.h"
#include "tests/seq/story/BackgroundStory.h"

namespace story_final_path_test {

// The scripted screens of the story's tests (BackgroundStory.h).
using background_story::g_made;
using background_story::g_script;
using background_story::makeContinue;
using background_story::makeEnding;
using background_story::makeLoad;
using background_story::makeRace;
using background_story::makeResult;
using background_story::makeSelect;
using background_story::makeTalk;
using background_story::Step;

// The real area screen, its course noted.
cSequence* makeArea(seqStoryMode& mode, int32_t area, int32_t option)
{
    g_made.push_back("area:" + std::to_string(area));
    return seqStoryMode::kBUILT.areaConquered(mode, area, option);
}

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

class StoryFinalPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.ok) << data.error;
        const std::string coursePath = data.path("COURSE/COURSE_DATA.ini");
        courses.dataPath = coursePath;
        courses.prepare();
        savedCourses = cCourseDB::_pInstance;
        cCourseDB::_pInstance = &courses;
        rivals.dataPath = data.path("GAME/RIVAL_DATA.ini");
        rivals.specPath = data.path("GAME/RIVALSPEC_DATA.ini");
        rivals.prepare();
        savedRivals = cRivalDB::_pInstance;
        cRivalDB::_pInstance = &rivals;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        savedApp = g_seqAppHooks;
        g_seqAppHooks.setPhaseMode = [](int32_t) {};
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        seqStoryMode::screens = {&makeSelect, &makeLoad, &makeTalk,     &makeRace,
                                 &makeResult, &makeArea, &makeContinue, &makeEnding};
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seqStoryMode::screens = seqStoryMode::kBUILT;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedHooks;
        g_seqAppHooks = savedApp;
        cRivalDB::_pInstance = savedRivals;
        cCourseDB::_pInstance = savedCourses;
    }
    void frame()
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // The mode from a select that chooses `key`; 16 ms frames, the area screen ending by itself.
    void run(const char* key, std::vector<Step> after)
    {
        const cRivalData* chosen = rivals.get(key);
        ASSERT_NE(chosen, nullptr) << key;
        g_made.clear();
        g_script.clear();
        g_script.push_back({"select", long(int32_t(chosen->rivalId))});
        g_script.insert(g_script.end(), after.begin(), after.end());
        parent->ended = 0;
        manager.regist(new seqStoryMode(0), parentSlot);
        for (int i = 0; i < 2000 && parent->ended == 0; ++i)
            frame();
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    dbtest::DataFolder data{gamedbgen::SetSize::Small};
    cCourseDB_Dynamic courses;
    cRivalDB_Dynamic rivals;
    cCourseDB* savedCourses = nullptr;
    cRivalDB* savedRivals = nullptr;
    sGameSessionRaceHooks savedHooks;
    sSeqAppHooks savedApp;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

using Made = std::vector<std::string>;

Step s(const char* screen, long code = 0)
{
    return Step{screen, code};
}
Step race(bool won)
{
    return Step{"race", 0, won};
}

TEST_F(StoryFinalPathTest, TheLastConquestBringsTheFinalRivalAndTheEnding)
{
    ASSERT_EQ(story_rules::finalRivalKey(), std::string("BORUN_LAST"));
    const struct
    {
        const char* name;
        uint32_t words[2]; // KIRIMI's and SORAGATA's results before
        uint32_t conquered;
        const char* rival;
        std::vector<Step> script;
        Made made;
        long exit;
        int32_t roundsAfter;
        uint32_t level;
    } cases[] = {
        {"one course short: the conquest, the final rival, the ending",
         {0x2222, 0x0002},
         0x1,
         "RIVAL_06",
         {s("load"), s("talk"), race(true), s("result"), s("talk"), s("load"), s("talk"),
          race(false), s("result"), s("talk"), s("ending")},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2", "area:1",
          "load:BORUN_LAST", "talk:0", "race", "result", "talk:2", "ending"},
         1,
         1,
         1},
        {"the hidden rivals not beaten: the area only, then the continue of query mode 4",
         {0x0022, 0x0002},
         0x0,
         "RIVAL_06",
         {s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 7)},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2", "area:1", "continue:4"},
         0,
         0,
         0},
        {"the course's other rival left: no conquest, the continue of query mode 3",
         {0x2222, 0x0000},
         0x1,
         "RIVAL_06",
         {s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 7)},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2", "continue:3"},
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().storyRounds = 0;
        record().rivalBattle.clear();
        record().rivalBattle.results[0] = c.words[0];
        record().rivalBattle.results[1] = c.words[1];
        record().rivalBattle.conquered = c.conquered;
        session.getGameConfig()->setRivalLevel(0);
        run(c.rival, c.script);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.exit);
        EXPECT_EQ(g_made, c.made);
        EXPECT_TRUE(g_script.empty()) << g_script.size() << " scripted screens were not made";
        EXPECT_EQ(record().storyRounds, c.roundsAfter);
        EXPECT_EQ(session.getGameConfig()->getRivalLevel(), c.level);
        if (c.roundsAfter == 1) {
            for (uint32_t word : record().rivalBattle.results)
                EXPECT_EQ(word, 0u) << "the completed story starts over";
            EXPECT_EQ(record().rivalBattle.conquered, 0u);
        } else {
            EXPECT_EQ(record().rivalBattle.results[1] & 0xF0u, 0x20u) << "RIVAL_06 won once";
        }
    }
}

// After a won race the next rival is the next open one of the table, the final rival passed
// over, on the set's records: the continue's next rival after SORAGATA's slow rival is not the
// final rival after it but, the table wrapping, the first rival of KIRIMI.
TEST_F(StoryFinalPathTest, TheNextRivalPassesOverTheFinalOne)
{
    record().storyRounds = 0;
    record().rivalBattle.clear();
    run("RIVAL_06", {s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 6),
                     s("load", -1)});
    ASSERT_GE(g_made.size(), 8u);
    EXPECT_EQ(g_made[6], "continue:3");
    EXPECT_EQ(g_made[7], "load:RIVAL_00");
}

} // namespace story_final_path_test
