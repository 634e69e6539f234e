// The in-shop versus's waiting story: the controller's own screens scripted, its story the real
// story controller on the small set (tests/seq/story/BackgroundStory.h). Each road into the story
// (no opponent found: option 1; the mode select after no opponent: 1; the mode select after a
// lost opponent: 3) and out of it (a race that ends the story; an incoming match, which leads to
// the condition select under option 1 and to the continue under option 3).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "seq/SeqAppHooks.h"
#include "seq/story/seqStoryMode.h"
#include "seq/versus/seqVSBattleMode.h"
#include "tests/seq/story/BackgroundStory.h"
#include "tests/seq/versus/VersusSupport.h"

namespace versus_story_test {

using background_story::race;
using background_story::step;
using Trace = std::vector<std::string>;
using versus_test::ScriptedMatch;

Trace g_trace;            // the controller's children (with their values) and the races
std::deque<long> g_codes; // the exit code of each next scripted child
int g_racesAlive = 0;
ScriptedMatch* g_match = nullptr;

class ScriptedChild : public cSequence
{
public:
    explicit ScriptedChild(const char* label) : kind(label) {}
    void onTick(void*) override
    {
        if (g_codes.empty())
            return; // waits for the test
        result = int32_t(g_codes.front());
        g_codes.pop_front();
        kill();
    }
    void makeName() override { setName(kind); }
    const char* kind;
};

template <const char* Kind, int Args>
cSequence* makeChild(int32_t arg, bool flag)
{
    std::string entry = Kind;
    if (Args >= 1)
        entry += ":" + std::to_string(arg);
    if (Args >= 2)
        entry += flag ? ",true" : ",false";
    g_trace.push_back(entry);
    return new ScriptedChild(Kind);
}

// The real story, noted with its option.
cSequence* makeStory(int32_t option, bool flag)
{
    g_trace.push_back("story:" + std::to_string(option));
    return seqVSBattleMode::kBUILT.story(option, flag);
}

constexpr char kMATCHING[] = "matching";
constexpr char kCOND[] = "cond";
constexpr char kTA[] = "ta";
constexpr char kSELECT[] = "select";
constexpr char kRACE[] = "race";
constexpr char kRESULT[] = "result";
constexpr char kCONTINUE[] = "continue";

const seqVSBattleMode::Screens kSCREENS = {
    &makeChild<kMATCHING, 0>, &makeChild<kCOND, 0>, &makeChild<kTA, 1>,     &makeStory,
    &makeChild<kSELECT, 1>,   &makeChild<kRACE, 0>, &makeChild<kRESULT, 0>, &makeChild<kCONTINUE, 2>};

cMatchInterface* makeScriptedMatch()
{
    g_match = new ScriptedMatch;
    return g_match;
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

class VSBackgroundStoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stage.ok) << stage.data.error;
        g_trace.clear();
        g_codes.clear();
        g_racesAlive = 0;
        g_match = nullptr;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            const cGameSession* s = cGameSession::_pInstance;
            ++g_racesAlive;
            g_trace.push_back("race+" + std::to_string(s->getMode()) + "/" + std::to_string(s->getOption()));
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) {
            --g_racesAlive;
            g_trace.push_back("race-");
            delete race;
        };
        savedApp = g_seqAppHooks;
        g_seqAppHooks.setPhaseMode = [](int32_t) {};
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cSystem::_pInstance = &machine;
        cStoreMonitor::_pInstance = &monitor;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cGameSession::_pInstance = &session;
        seqVSBattleMode::screens = kSCREENS;
        seqVSBattleMode::makeMatch = &makeScriptedMatch;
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
        seqVSBattleMode::screens = seqVSBattleMode::kBUILT;
        seqVSBattleMode::makeMatch = &seqVSBattleMode::makeStoreMatch;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cStoreMonitor::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedHooks;
        g_seqAppHooks = savedApp;
    }
    void frame()
    {
        clock += 100;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    void start(std::deque<long> codes)
    {
        g_codes = std::move(codes);
        g_trace.clear();
        parent->ended = 0;
        modeSlot = manager.regist(new seqVSBattleMode, parentSlot);
    }
    void finish(int limit = 600)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    background_story::StoryStage stage;
    versus_test::SessionHooksScope sessionHooks;
    cSequenceManager manager;
    cTimer timer;
    cSystem machine;
    versus_test::ShopMonitor monitor{true, 1};
    cGameSession session;
    sGameSessionRaceHooks savedHooks;
    sSeqAppHooks savedApp;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    int32_t modeSlot = -1;
    uint32_t clock = 1000;
};

// The story's races: session mode 3 with the waiting option; the versus race: mode 4, option 0.
const std::string kVERSUS_RACE = "race+4/0";

TEST_F(VSBackgroundStoryTest, EachRoadIntoTheStoryPassesItsOptionAndEndsAtTheContinue)
{
    const std::vector<background_story::Step> kLOST = {step("load"), step("talk"), race(false), step("result"),
                                                      step("talk")};
    const struct
    {
        const char* name;
        std::deque<long> codes; // the controller's scripted children
        Trace trace;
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
        record().storyRounds = 0;
        record().rivalBattle.clear();
        ASSERT_TRUE(stage.script("RIVAL_06", kLOST));
        session.resetMatchingLostCounter();
        start(c.codes);
        finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(background_story::g_made,
                  (Trace{"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2"}))
            << "one race, then the story ends";
        EXPECT_TRUE(background_story::g_script.empty());
        EXPECT_EQ(g_trace, c.trace);
        EXPECT_EQ(g_racesAlive, 0);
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
        std::deque<long> codes; // up to the story
        Trace trace;
    } cases[] = {
        {"option 1", {2},
         {"matching", "story:1", "race+3/1", "race-", kVERSUS_RACE, "cond"}},
        {"option 3", {0, 2, 2},
         {"matching", kVERSUS_RACE, "cond", "race-", "select:3", "story:3", "race+3/3", "race-",
          "continue:0,false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().storyRounds = 0;
        record().rivalBattle.clear();
        seqStoryMode::screens = background_story::kREAL_SELECT;
        background_story::g_made.clear();
        background_story::g_script.clear();
        session.resetMatchingLostCounter();
        start(c.codes);
        for (int i = 0; i < 10; ++i)
            frame();
        ASSERT_NE(g_match, nullptr);
        ASSERT_EQ(background_story::g_made, Trace{"select"}) << "the story waits in its rival select";
        g_match->progress = cGameSession::kMATCH_PROGRESS_INCOMING;
        for (int i = 0; i < 100 && g_trace.back() != c.trace.back(); ++i)
            frame();
        EXPECT_EQ(g_trace, c.trace);
        EXPECT_EQ(parent->ended, 0);
        g_match->progress = 0;
        g_codes = {-1}; // the condition select or the continue ends the mode
        if (c.trace.back() == "cond")
            g_codes = {0, 0, 0, 0}; // the condition select, race, result, continue declined
        finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(g_racesAlive, 0);
        EXPECT_TRUE(g_codes.empty());
    }
}

} // namespace versus_story_test
