// The story's controller under a test parent, with scripted screens that end at their first tick:
// which screen follows which with what arguments, the mode's exit code, the races it makes, the
// rematch counter, the choice of the next rival and what the final rival writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "seq/SeqAppHooks.h"
#include "seq/story/seqStoryMode.h"

namespace story_mode_test {

// One screen of a script: the screen expected (with its arguments), its exit code and, for a
// race, how it ended.
struct Step
{
    std::string screen;
    long code = 0;
    bool won = false;
    // The default -1 means that the race conquered no course; 0 is already a real course.
    int32_t conquered = -1; // the battle status's last conquered course after the race
    bool aborted = false;
};

// The label of every screen made, in order, with the arguments worth checking; the tests compare
// it with the expected path.
std::vector<std::string> g_made;
// Steps still to be played, taken from the front as screens are constructed.
std::deque<Step> g_script;
// Carries the outcome from the race screen to the talk after the result, which is a different
// screen object.
bool g_lastWon = false;
int g_racesMade = 0;
// Raised by the create hook and lowered by the destroy hook, so anything but 0 after a mode has
// ended means a race left over.
int g_racesAlive = 0;
int32_t g_playState = 0;

uint32_t rivalId(uint32_t index);

// One class plays all eight screens. It is also an iStoryTalk so that it can stand where the
// controller expects a talk.
class ScriptedScreen : public cSequence, public iStoryTalk
{
public:
    ScriptedScreen(std::string label, int32_t a) : kind(std::move(label)), arg(a)
    {
        // A step is taken by position and its name is not compared here; a wrong order shows up in
        // g_made. Once the script has run out, the screen ends with code 0, so an extra screen
        // appears in the list instead of breaking the run.
        if (!g_script.empty()) {
            step = g_script.front();
            g_script.pop_front();
        } else {
            step.screen = "<none>";
        }
    }
    int32_t talkStep() const override { return iStoryTalk::kSTEP_PLAYING; }
    // All effects are written before kill(), so the controller finds them when it is told of the
    // screen's end and chooses the next one.
    void onTick(void*) override
    {
        cGameSession* session = cGameSession::_pInstance;
        if (kind == "race") {
            g_lastWon = step.won;
            if (cPlayerData* record = seqStoryMode::playerRecord())
                record->rivalBattle.lastConquered = step.conquered;
            // The abort reason is separate from winning: a lost race that reaches the goal against
            // the final rival still leads to the ending, while one stopped by time up does not.
            if (cRace* race = session->getRace())
                race->setAbortReason(step.aborted ? cRace::ABORT_REASON_TIME_UP
                                                  : cRace::ABORT_REASON_GOAL);
        }
        // Situation 2 is the talk after the result. The outcome goes to the scene helper here, not
        // in the race screen, so it is known by the time this talk ends.
        if (kind == "talk" && arg == 2)
            session->getSceneHelper()->update(true, g_lastWon);
        result = int32_t(step.code);
        kill();
    }
    void makeName() override { setName(kind.c_str()); }
    std::string kind;
    int32_t arg;
    Step step;
};

// The kind steers what the screen does in onTick, while the shown label goes into g_made alone.
cSequence* make(const std::string& kind, const std::string& shown, int32_t a)
{
    g_made.push_back(shown);
    return new ScriptedScreen(kind, a);
}

std::string num(int32_t v)
{
    return std::to_string(v);
}

cSequence* makeSelect(seqStoryMode&, int32_t, int32_t)
{
    return make("select", "select", 0);
}
cSequence* makeLoad(seqStoryMode&, int32_t rival, int32_t)
{
    // The low byte of a rival id is its index in the table, so 0xFF000103 is shown as load:3.
    return make("load", "load:" + num(rival & 0xFF), 0);
}
cSequence* makeTalk(seqStoryMode&, int32_t, int32_t situation)
{
    // Situations as the cases below use them: 0 before the race, 1 after a challenge is turned
    // down, 2 after the result, 3 before a rematch, 4 on leaving after a loss.
    return make("talk", "talk:" + num(situation), situation);
}
cSequence* makeRace(seqStoryMode&, int32_t, int32_t)
{
    // The rematch counter is read when the screen is made, so the first race is race@0 and its
    // first rematch race@1.
    return make("race", "race@" + num(cGameSession::_pInstance->getRetryCount()), 0);
}
cSequence* makeResult(seqStoryMode&, int32_t, int32_t)
{
    return make("result", "result", 0);
}
cSequence* makeArea(seqStoryMode&, int32_t course, int32_t option)
{
    // The option is shown as well, to prove that the mode hands its own option on: a mode started
    // with 3 gives area:1/3.
    return make("area", "area:" + num(course) + "/" + num(option), 0);
}
cSequence* makeContinue(seqStoryMode&, int32_t query, int32_t)
{
    return make("continue", "continue:" + num(query), 0);
}
cSequence* makeEnding(seqStoryMode&, int32_t, int32_t)
{
    return make("ending", "ending", 0);
}

class ModeParent : public cSequence
{
public:
    // run() loops while this is 0, so a test that runs the mode more than once must reset it
    // between runs, or the next loop would not step a frame.
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("ModeParent"); }
};

// Rivals: A0, A1 on course slot 0; the final rival, B0 and B1 on slot 1.
const char* const kKEYS[] = {"A0", "A1", "BORUN_LAST", "B0", "B1"};
// Course slot and position within it, by table index. The final rival sits at index 2, ahead of B0
// and B1, yet has the last position of its slot, so table order and position order differ on
// purpose for the search of the next rival.
const uint32_t kSLOTS[] = {0, 0, 1, 1, 1};
const uint32_t kPOSITIONS[] = {0, 1, 2, 0, 1};

uint32_t rivalId(uint32_t index)
{
    // Position in bits 16 to 23, slot in bits 8 to 15, index in the low byte: index 2 gives
    // 0xFF020102.
    return 0xFF000000u | kPOSITIONS[index] << 16 | kSLOTS[index] << 8 | index;
}

class StoryModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_made.clear();
        g_script.clear();
        g_racesMade = g_racesAlive = 0;
        savedHooks = g_gameSessionRaceHooks;
        // Starts from empty hooks, so that the two set below are the only ones in force during the
        // test.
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
        // Keeps the last word handed over, so a test can see that the mode set the phase.
        g_seqAppHooks.setPhaseMode = [](int32_t word) { g_playState = word; };
        for (uint32_t i = 0; i < 5; ++i) {
            cRivalData r;
            // The section name is the rival's key; BORUN_LAST is what marks the final rival.
            std::snprintf(r.sectionName, sizeof(r.sectionName), "%s", kKEYS[i]);
            r.rivalId = rivalId(i);
            rivals.records.push_back(r);
        }
        // The records are filled in by hand, so the counts must agree with them: 2 rivals on slot
        // 0 and 3 on slot 1, 5 in all.
        rivals.recordCount = 5;
        rivals.rivalsPerCourse = {2, 3};
        savedRivals = cRivalDB::_pInstance;
        cRivalDB::_pInstance = &rivals;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        session.initialize();
        cGameSession::_pInstance = &session;
        // The table is filled by position, so these must stay in the order of its members: two
        // makers swapped would still compile, as their signatures are the same.
        seqStoryMode::screens = {&makeSelect, &makeLoad,     &makeTalk,     &makeRace,
                                 &makeResult, &makeArea,     &makeContinue, &makeEnding};
        parent = new ModeParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // Ends whatever a failed test left running, while the singletons it may use are still set.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // The table is static, so a test that empties an entry would otherwise change the tests
        // after it.
        seqStoryMode::screens = seqStoryMode::kBUILT;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cRivalDB::_pInstance = savedRivals;
        // Comes after session.destroy(), which may still need the counting destroy hook for a race
        // it holds.
        g_gameSessionRaceHooks = savedHooks;
        g_seqAppHooks = savedApp;
    }
    void frame()
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager.routine(false);
    }
    // Starts a new mode under the parent and steps it until it ends. The limit keeps a mode that
    // never ends from hanging the test; the caller then sees ended still at 0.
    void run(int32_t option, int limit = 600)
    {
        manager.regist(new seqStoryMode(option), parentSlot);
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    cSequenceManager manager;
    cTimer timer;
    cGameSession session;
    cRivalDB_Dynamic rivals;
    cRivalDB* savedRivals = nullptr;
    sGameSessionRaceHooks savedHooks;
    sSeqAppHooks savedApp;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

using Made = std::vector<std::string>;

Step s(const char* screen, long code = 0)
{
    return Step{screen, code};
}
Step race(bool won, int32_t conquered = -1, long code = 0, bool aborted = false)
{
    return Step{"race", code, won, conquered, aborted};
}
long id(uint32_t index)
{
    // Passing through int32_t gives the signed value that a screen's result carries: 0xFF000000
    // becomes -16777216 even where long has 64 bits.
    return long(int32_t(rivalId(index)));
}

TEST_F(StoryModeTest, TheScreensFollowTheControllersTables)
{
    struct Case
    {
        const char* name;
        // 0 is the normal story; 1 to 3 are the background forms, which stop after one race
        // without a continue screen.
        int32_t option;
        std::vector<Step> script;
        Made made;
        long exit;
        // Counts new race objects, not races driven: a rematch adds none, while a next rival and a
        // return to the select add one each.
        int racesMade;
    };
    // The continue's queries are 1 after a loss, 2 for a challenge, 3 after a plain win and 4
    // after the area screen. Its answers are 1 rematch, 2 expedition, 3 no, 4 accept, 5 expedition
    // from a challenge, 6 next rival and 7 decline; 0, -1 and -2 give up. The mode exits with -1
    // when interrupted, 1 after the ending and 0 otherwise. One race exists even if the select is
    // interrupted, since it is made before that screen. A talk's -1 ends the mode before a first
    // race, but before a challenge the question still comes.
    const Case cases[] = {
        {"select interrupted", 0, {s("select", -1)}, {"select"}, -1, 1},
        {"loading interrupted", 0, {s("select", id(0)), s("load", -1)}, {"select", "load:0"}, -1, 1},
        {"talk before interrupted", 0, {s("select", id(0)), s("load"), s("talk", -1)},
         {"select", "load:0", "talk:0"}, -1, 1},
        {"race interrupted", 0, {s("select", id(1)), s("load"), s("talk"), race(false, -1, -1)},
         {"select", "load:1", "talk:0", "race@0"}, -1, 1},
        {"lost, then gives up at the question", 0,
         {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", 0), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:1", "talk:4"}, 0, 1},
        {"lost, continues off (-2) and closing (-1) give up too", 0,
         {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", -2), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:1", "talk:4"}, 0, 1},
        {"lost, rematch twice, then gives up", 0,
         {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", 1), s("talk"),
          race(false), s("result"), s("talk"), s("continue", 1), s("talk"),
          race(false), s("result"), s("talk"), s("continue", -1), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:1", "talk:3",
          "race@1", "result", "talk:2", "continue:1", "talk:3",
          "race@2", "result", "talk:2", "continue:1", "talk:4"}, 0, 1},
        {"lost, expedition: a new race and the select", 0,
         {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", 2), s("talk"),
          s("select", -1)},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:1", "talk:4", "select"}, -1, 2},
        {"won without a conquest, declines", 0,
         {s("select", id(0)), s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 7)},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:3"}, 0, 1},
        {"won, continues with the next rival, accepts its challenge", 0,
         {s("select", id(0)), s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 6),
          s("load"), s("talk"), s("continue", 4), race(false), s("result"), s("talk"), s("continue", 0), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:3",
          "load:1", "talk:0", "continue:2", "race@0", "result", "talk:2", "continue:1", "talk:4"}, 0, 2},
        {"the challenge's expedition goes back to the select", 0,
         {s("select", id(0)), s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 6),
          s("load"), s("talk", -1), s("continue", 5), s("talk"), s("select", -1)},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:3",
          "load:1", "talk:0", "continue:2", "talk:1", "select"}, -1, 3},
        {"the challenge's no answer ends", 0,
         {s("select", id(0)), s("load"), s("talk"), race(true), s("result"), s("talk"), s("continue", 6),
          s("load"), s("talk"), s("continue", 3), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:3",
          "load:1", "talk:0", "continue:2", "talk:1"}, 0, 2},
        {"won with a conquest: area, then the continue of query mode 4", 0,
         {s("select", id(1)), s("load"), s("talk"), race(true, 0), s("result"), s("talk"), s("area", 0), s("continue", 7)},
         {"select", "load:1", "talk:0", "race@0", "result", "talk:2", "area:0/0", "continue:4"}, 0, 1},
        {"a completed story again (area 2) also asks query mode 4", 0,
         {s("select", id(1)), s("load"), s("talk"), race(true, 0), s("result"), s("talk"), s("area", 2), s("continue", 7)},
         {"select", "load:1", "talk:0", "race@0", "result", "talk:2", "area:0/0", "continue:4"}, 0, 1},
        {"the first full conquest brings the final rival and the ending", 0,
         {s("select", id(1)), s("load"), s("talk"), race(true, 0), s("result"), s("talk"), s("area", 1),
          s("load"), s("talk"), race(false), s("result"), s("talk"), s("ending")},
         {"select", "load:1", "talk:0", "race@0", "result", "talk:2", "area:0/0",
          "load:2", "talk:0", "race@0", "result", "talk:2", "ending"}, 1, 2},
        {"the final rival's aborted race ends without the ending", 0,
         {s("select", id(2)), s("load"), s("talk"), race(false, -1, 0, true), s("result"), s("talk")},
         {"select", "load:2", "talk:0", "race@0", "result", "talk:2"}, 0, 1},
        {"background: a loss ends after one race", 1,
         {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2"}, 0, 1},
        {"background: a win without a conquest ends", 2,
         {s("select", id(0)), s("load"), s("talk"), race(true), s("result"), s("talk")},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2"}, 0, 1},
        {"background: a conquest shows the area, then ends", 3,
         {s("select", id(0)), s("load"), s("talk"), race(true, 1), s("result"), s("talk"), s("area", 1)},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "area:1/3"}, 0, 1},
        {"background: the final rival still ends after one race", 1,
         {s("select", id(2)), s("load"), s("talk"), race(true), s("result"), s("talk")},
         {"select", "load:2", "talk:0", "race@0", "result", "talk:2"}, 0, 1},
        {"a continue code outside -2..7 ends the mode", 0,
         {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", 9)},
         {"select", "load:0", "talk:0", "race@0", "result", "talk:2", "continue:1"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_made.clear();
        g_script.assign(c.script.begin(), c.script.end());
        g_racesMade = 0;
        // Cleared so that the value checked below must have been set during this case.
        g_playState = 0;
        parent->ended = 0;
        // The cases share one player record, and the screens write their results into it, so both
        // parts start afresh.
        record().storyRounds = 0;
        record().rivalBattle.clear();
        run(c.option);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.exit);
        EXPECT_EQ(g_made, c.made);
        // Screens left over mean that the mode ended early; g_made alone would show a shorter path
        // but not how much was missing.
        EXPECT_TRUE(g_script.empty()) << g_script.size() << " scripted screens were not made";
        EXPECT_EQ(g_racesMade, c.racesMade);
        // This counter is not reset between cases, so a race left behind by one case makes the
        // later ones fail too.
        EXPECT_EQ(g_racesAlive, 0) << "the mode's end destroys its race";
        EXPECT_EQ(g_playState, 0x20002);
        EXPECT_EQ(session.getMode(), cGameSession::SESSION_MODE_STORY);
    }
}

TEST_F(StoryModeTest, TheFinalRivalCompletesTheStoryOnce)
{
    const struct
    {
        const char* name;
        // The first completion is judged after a negative count is raised to 0: -7 becomes 0, then
        // 1. A count of 3 stays, and 250 is merely brought down to 99.
        int32_t roundsBefore;
        int32_t roundsAfter;
        bool cleared;
        // The rival level after the run. It is 5 before each case, so 1 proves that completion
        // wrote it and 5 that it was left alone.
        uint32_t nibble;
    } cases[] = {
        {"first completion", 0, 1, true, 1},
        {"negative count is first brought to 0", -7, 1, true, 1},
        {"completed before: nothing changes", 3, 3, false, 5},
        {"count above 99 is held at 99", 250, 99, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_made.clear();
        parent->ended = 0;
        record().storyRounds = c.roundsBefore;
        record().rivalBattle.clear();
        // Results and conquest start at values other than 0, as clearing them could not be seen
        // otherwise.
        record().rivalBattle.results[0] = 0x22;
        record().rivalBattle.conquered = 0x1;
        session.getGameConfig()->setRivalLevel(5);
        g_script = {s("select", id(2)), s("load"), s("talk"), race(true), s("result"), s("talk"), s("ending")};
        run(0);
        // The ending is shown and the code is 1 in all four cases, whether or not this run
        // completed the story.
        EXPECT_EQ(parent->code, 1);
        EXPECT_EQ(record().storyRounds, c.roundsAfter);
        EXPECT_EQ(record().rivalBattle.results[0], c.cleared ? 0u : 0x22u);
        EXPECT_EQ(record().rivalBattle.conquered, c.cleared ? 0u : 1u);
        EXPECT_EQ(session.getGameConfig()->getRivalLevel(), c.nibble);
    }
}

TEST_F(StoryModeTest, AContinueAfterAWinTakesTheNextOpenRivalButNeverTheFinalOne)
{
    const struct
    {
        const char* name;
        uint32_t current;
        // Bit i closes the rival at index i. 0b11011 closes 0, 1, 3 and 4, leaving just the final
        // rival at 2, which doesn't count as open, so the mode returns to the select. With 0b00010
        // the search from 0 passes 1 as closed and 2 as final, and takes 3.
        uint32_t closedMask; // rivals whose flags close them
        const char* next;    // the next screen after the continue
    } cases[] = {
        {"the next in table order", 0, 0, "load:1"},
        {"the final rival is skipped", 1, 0, "load:3"},
        {"the search wraps", 4, 0, "load:0"},
        {"closed rivals are passed over", 0, 0b00010, "load:3"},
        {"no open rival: a fresh race and the select", 0, 0b11011, "select"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_made.clear();
        parent->ended = 0;
        g_racesMade = 0;
        record().storyRounds = 0;
        record().rivalBattle.clear();
        for (uint32_t i = 0; i < 5; ++i)
            rivals.records[i].flags = (c.closedMask >> i) & 1 ? 0x01000000 : 0;
        // The last step answers -1, which interrupts the mode right after the screen under test.
        // Its name may be a full label such as load:3, since steps are taken by position.
        g_script = {s("select", id(c.current)), s("load"), s("talk"), race(true), s("result"), s("talk"),
                    s("continue", 6), s(c.next, -1)};
        // Seeded with 4 so that the 0 checked below must have been written during the run.
        session.setRetryCount(4);
        run(0);
        // Seven screens come before the one of interest, at index 7; the assertion guards the
        // access to it.
        ASSERT_GE(g_made.size(), 8u);
        EXPECT_EQ(g_made[7], c.next);
        // This also holds when no rival is open: the select is then entered with a fresh race.
        EXPECT_EQ(g_racesMade, 2) << "the next rival gets a race of its own";
        EXPECT_EQ(session.getRetryCount(), 0) << "a new rival resets the rematch counter";
    }
    for (cRivalData& r : rivals.records)
        r.flags = 0;
}

TEST_F(StoryModeTest, TheExpeditionResetsTheRematchCounter)
{
    // One rematch raises the counter to 1 before the second loss is answered with the expedition,
    // so there is something to reset.
    g_script = {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", 1),
                s("talk"), race(false), s("result"), s("talk"), s("continue", 2), s("talk"), s("select", -1)};
    run(0);
    EXPECT_EQ(parent->code, -1);
    EXPECT_EQ(session.getRetryCount(), 0);
    // Index 8 is the second race: six screens up to the talk after the result, then the continue,
    // the rematch talk and the race.
    EXPECT_EQ(g_made[8], "race@1") << "the rematch counted";
}

TEST_F(StoryModeTest, ARematchKeepsTheRaceObject)
{
    g_script = {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk"), s("continue", 1),
                s("talk"), race(false), s("result"), s("talk"), s("continue", 0), s("talk")};
    manager.regist(new seqStoryMode(0), parentSlot);
    // The frames are stepped here instead of through run(), because the race is gone once the mode
    // ends and must be looked at on the way.
    cRace* first = nullptr;
    // Stays at -1 if the moment below never comes, so the final check fails instead of passing
    // unseen.
    int restarts = -1;
    for (int i = 0; i < 600 && parent->ended == 0; ++i) {
        frame();
        if (!first)
            first = session.getRace();
        // Nine screens made means that the rematch's race screen has just been created; the
        // counter is read once, at that point.
        if (g_made.size() == 9 && restarts < 0 && session.getRace()) {
            EXPECT_EQ(session.getRace(), first);
            restarts = session.getRace()->getRestartCounter();
        }
    }
    EXPECT_EQ(restarts, 1) << "reset once for the rematch";
    EXPECT_EQ(g_racesMade, 1);
}

TEST_F(StoryModeTest, AScreenMissingFromTheProgramEndsTheModeAtOnce)
{
    // A loss needs the continue screen next, so the mode has to end at that spot with code 0 and
    // still destroy its race.
    seqStoryMode::screens.continueScreen = nullptr;
    g_script = {s("select", id(0)), s("load"), s("talk"), race(false), s("result"), s("talk")};
    // The low limit makes the test fail if the mode waits for a screen that can't be made.
    run(0, 40);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(g_racesAlive, 0);
    EXPECT_NE(seqStoryMode::kBUILT.ending, nullptr) << "the program's table holds the ending";
    // The continue entry stays empty as well; the final rival's path never asks for it, so this
    // run tests the ending alone.
    seqStoryMode::screens.ending = nullptr;
    parent->ended = 0;
    g_made.clear();
    record().storyRounds = 0;
    g_script = {s("select", id(2)), s("load"), s("talk"), race(true), s("result"), s("talk")};
    run(0, 40);
    EXPECT_EQ(parent->ended, 1) << "without the ending the mode ends where it would start";
    EXPECT_EQ(parent->code, 0);
    // The path stops after the talk, where the ending would otherwise be the next entry.
    EXPECT_EQ(g_made, (Made{"select", "load:2", "talk:0", "race@0", "result", "talk:2"}));
    EXPECT_EQ(record().storyRounds, 1) << "the completion is written before the ending";
}

} // namespace story_mode_test
