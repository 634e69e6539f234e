// The online battle's waiting story: the controller's own screens scripted, its story the real
// story controller on the small set (tests/seq/story/BackgroundStory.h). Each road into the story
// (no opponent found; the mode select's story) and out of it (a race that ends the story, an
// incoming match in the rival select or in the race), with the story's race and its game option.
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

namespace net_story_test {

using background_story::race;
using background_story::step;
using Trace = std::vector<std::string>;

Trace g_trace;            // the controller's screens (with their values) and the races
// One code is used up by each scripted screen in turn. When the queue is empty the current screen
// stays open, which lets a test stop the controller at a chosen point.
std::deque<long> g_codes; // the exit code of each next controller screen
int g_racesAlive = 0;
int32_t g_progress = 0;   // the match interface's progress
std::vector<int32_t> g_playStates;

// A match interface with fixed answers, apart from the progress, which is read from g_progress at
// each call so that a test can make a challenger appear between two frames.
class ScriptedMatch : public cMatchInterface
{
public:
    int initialize() override { return 1; }
    void cleanup() override {}
    int entry() override { return 1; }
    int leave() override { return 1; }
    int requestOpponentInfo() override { return 1; }
    int getProgress() override { return g_progress; }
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
    // The label is kept as a pointer and not copied, so it must outlive the screen; the constexpr
    // arrays below do.
    explicit ScriptedScreen(const char* label) : kind(label) {}
    void onTick(void*) override
    {
        if (g_codes.empty())
            return; // waits for the test
        // The exit code is stored before kill(), so that it is in place when the controller learns
        // of the end.
        result = int32_t(g_codes.front());
        g_codes.pop_front();
        kill();
    }
    void makeName() override { setName(kind); }
    const char* kind;
};

// The label is a template argument because the screen table holds plain function pointers, which
// cannot carry a value of their own. A string literal is not allowed there, hence the named arrays
// below.
template <const char* Kind>
cSequence* makeScripted(seqNetBattleMode&, int32_t code, bool flag)
{
    std::string entry = Kind;
    // Only these two screens show what they were given: select gives "select(-1)" and continue
    // adds the flag, as in "continue(0,0)".
    if (entry == "select" || entry == "continue")
        entry += "(" + std::to_string(code) + (entry == "continue" ? flag ? ",1" : ",0" : "") + ")";
    g_trace.push_back(entry);
    return new ScriptedScreen(Kind);
}

// The real story, noted in the trace.
cSequence* makeStory(seqNetBattleMode& mode, int32_t code, bool flag)
{
    // The entry is added before the real builder runs, so "story" comes ahead of the race that the
    // story creates.
    g_trace.push_back("story");
    return seqNetBattleMode::kBUILT.screen[seqNetBattleMode::STATE_STORY](mode, code, flag);
}

constexpr char kMATCHING[] = "matching";
constexpr char kSELECT[] = "select";
constexpr char kTA[] = "timeattack";
constexpr char kMODES[] = "modes";
constexpr char kRACE[] = "race";
constexpr char kRESULT[] = "result";
constexpr char kSLOT[] = "slot";
constexpr char kCLASS[] = "class";
constexpr char kCONTINUE[] = "continue";

// The position in the table is the controller's state, so the order must follow its enum: index 0
// has no screen and the real story sits at STATE_STORY between the scripted ones.
const seqNetBattleMode::Screens kSCREENS = {
    {nullptr, &makeScripted<kMATCHING>, &makeScripted<kSELECT>, &makeScripted<kTA>, &makeStory,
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

class NetBackgroundStoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The story data is loaded by the stage's constructor; without it no test here can run, so
        // its error text is reported first.
        ASSERT_TRUE(stage.ok) << stage.data.error;
        g_trace.clear();
        g_codes.clear();
        g_racesAlive = 0;
        g_progress = 0;
        savedHooks = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        // The session's mode and option are read at the moment of creation, so the trace also
        // proves that both were set before the race was built.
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
        // Unlike the race hooks, these are not reset to defaults: three members are replaced and
        // the others keep their values. The destroy hook deletes what makeMatch allocated.
        savedSession = g_sessionHooks;
        g_sessionHooks.leave = [](cMatchInterface* m) { return m->leave(); };
        g_sessionHooks.destroy = [](cMatchInterface* m) { delete m; };
        g_sessionHooks.getProgress = [](cMatchInterface* m) { return m->getProgress(); };
        savedApp = g_seqAppHooks;
        g_seqAppHooks.setPhaseMode = [](int32_t word) { g_playStates.push_back(word); };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        seqNetBattleMode::screens = kSCREENS;
        parent = new ModeParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The controller and its story must be gone before the screen table and the session are
        // put back. The session is destroyed while the test's hooks are still installed, so
        // anything it releases passes through them.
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
        // Frames are 100 ms, so the 600 frames allowed by run() are a minute of story time.
        clock += 100;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // The story a matching's code leads into, to the mode's end (or `limit` frames).
    void run(std::deque<long> codes, int limit = 600)
    {
        // The queue is filled before the controller is registered, since its first screen takes a
        // code as soon as it ticks. The end count is cleared because one fixture serves several
        // cases.
        g_codes = std::move(codes);
        parent->ended = 0;
        manager.regist(new seqNetBattleMode, parentSlot);
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    // Members are destroyed in reverse order, so the stage declared first outlives the manager,
    // timer and session.
    background_story::StoryStage stage;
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

// The story's race: session mode 3 with the online waiting option 2; the online race: mode 5,
// option 0.
const std::string kSTORY_RACE = "race+3/2";
// The online race is expected only when a challenger interrupts the story; a story that ends by
// itself leaves no such entry.
const std::string kONLINE_RACE = "race+5/0";

TEST_F(NetBackgroundStoryTest, TheWaitingStoryPlaysOneRaceAndTheContinueFollows)
{
    const struct
    {
        const char* name;
        // The story's own screens do not draw on this queue. In {3, 2, 0} the matching ends with 3
        // and opens the modes, the modes end with 2 and open the story, and the continue ends with
        // 0 and closes the controller.
        std::deque<long> codes; // the controller's screens
        uint32_t words[2];      // the battle status before: KIRIMI's and SORAGATA's results
        uint32_t conquered;
        std::vector<background_story::Step> story;
        Trace storyMade;
        Trace trace;
    } cases[] = {
        {"not found (2): the story; a lost race ends it",
         {2, 0},
         {0, 0},
         0,
         {step("load"), step("talk"), race(false), step("result"), step("talk")},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2"},
         {"matching", "story", kSTORY_RACE, "race-", "continue(0,0)"}},
        {"the mode select's story (3, 2): a won race without a conquest ends it",
         {3, 2, 0},
         {0, 0},
         0,
         {step("load"), step("talk"), race(true), step("result"), step("talk")},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2"},
         {"matching", "modes", "story", kSTORY_RACE, "race-", "continue(0,0)"}},
        {"a conquest: the area screen with the option, then the story ends",
         {2, 0},
         {0x2222, 0x0002},
         0x1,
         {step("load"), step("talk"), race(true), step("result"), step("talk"), step("area")},
         {"select", "load:RIVAL_06", "talk:0", "race", "result", "talk:2", "area:1/2"},
         {"matching", "story", kSTORY_RACE, "race-", "continue(0,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one player record, so the rounds and battle status are reset before the
        // case's own words are written.
        record().storyRounds = 0;
        record().rivalBattle.clear();
        record().rivalBattle.results[0] = c.words[0];
        record().rivalBattle.results[1] = c.words[1];
        record().rivalBattle.conquered = c.conquered;
        ASSERT_TRUE(stage.script("RIVAL_06", c.story));
        g_trace.clear();
        g_playStates.clear();
        // The counter starts from zero in each case; otherwise losses from the previous case would
        // decide the last check.
        session.resetMatchingLostCounter();
        run(c.codes);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(background_story::g_made, c.storyMade);
        // An empty script together with the matching g_made list shows that the story neither
        // stopped early nor asked for a further screen.
        EXPECT_TRUE(background_story::g_script.empty()) << "every story screen was made";
        EXPECT_EQ(g_trace, c.trace);
        // Creation adds one and destruction takes one away, so zero means that no race outlives
        // the controller.
        EXPECT_EQ(g_racesAlive, 0);
        EXPECT_EQ(g_playStates, (std::vector<int32_t>{0x20004, 0x20002}))
            << "the battle, then the story write the play state";
        // The counter is not read directly. The test adds a loss of its own, and the refusal that
        // follows reveals the one already counted during the story.
        session.incMatchingLostCounterBackground();
        EXPECT_FALSE(session.isEnableRematching()) << "the story counted one background loss";
    }
}

TEST_F(NetBackgroundStoryTest, AnIncomingMatchTakesTheStoryToTheConditionSelect)
{
    // In the real rival select, and in the story's race (which ends with -1).
    const struct
    {
        const char* name;
        bool realSelect;
        std::vector<background_story::Step> story;
        Trace storyMade;
    } cases[] = {
        {"in the rival select", true, {}, {"select"}},
        {"in the race", false, {step("load"), step("talk"), step("race", -1)},
         {"select", "load:RIVAL_06", "talk:0", "race"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().storyRounds = 0;
        record().rivalBattle.clear();
        ASSERT_TRUE(stage.script("RIVAL_06", c.story));
        // For the real select the scripted steps are cleared and the story's screen table is
        // swapped, so the story stays in its rival select until the match arrives.
        if (c.realSelect) {
            background_story::g_script.clear();
            seqStoryMode::screens = background_story::kREAL_SELECT;
        }
        g_trace.clear();
        g_progress = 0;
        parent->ended = 0;
        // A single code takes the matching into the story. run() is not used, because the test has
        // to step in halfway; with the queue empty, the condition select that comes later stays
        // open for the checks.
        g_codes = {2};
        manager.regist(new seqNetBattleMode, parentSlot);
        // Ten frames, one second, let the controller get into the story before the progress
        // changes.
        for (int i = 0; i < 10; ++i)
            frame();
        // The challenger arrives while the story runs.
        g_progress = cGameSession::kMATCH_PROGRESS_INCOMING;
        // The trace cannot be empty here, since the matching screen wrote to it already. The loop
        // ends as soon as the select is made, or after 100 frames, when the comparison below shows
        // how far the controller came.
        for (int i = 0; i < 100 && g_trace.back() != "select(-1)"; ++i)
            frame();
        EXPECT_EQ(background_story::g_made, c.storyMade);
        // "race-" before the online race shows that the story's race is released first, so two
        // races never exist side by side.
        EXPECT_EQ(g_trace, (Trace{"matching", "story", kSTORY_RACE, "race-", kONLINE_RACE,
                                  "select(-1)"}))
            << "the story's race, then the online race";
        EXPECT_EQ(parent->ended, 0) << "the battle goes on";
        ASSERT_NE(session.getRace(), nullptr);
        EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_ONLINE_BATTLE);
        EXPECT_TRUE(session.isEnableRematching()) << "a match in the background counts no loss";
        // The select that has been waiting takes the first 2 on the next frame. The scripted table
        // and a fresh script are in place before any frame runs, and the progress returns to 0 so
        // that the second story is not interrupted as well.
        g_codes = {2, 2, 0}; // the condition select lost the opponent; the story again, the continue
        seqStoryMode::screens = background_story::kSCRIPTED;
        ASSERT_TRUE(stage.script("RIVAL_06", {step("load"), step("talk"), race(false), step("result"), step("talk")}));
        g_progress = 0;
        for (int i = 0; i < 200 && parent->ended == 0; ++i)
            frame();
        EXPECT_EQ(parent->ended, 1);
        // Covers the online race too: it was still alive at the check above and has to be released
        // on the way back through the story.
        EXPECT_EQ(g_racesAlive, 0);
    }
}

} // namespace net_story_test
