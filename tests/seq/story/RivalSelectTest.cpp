// The story's rival select on a stepped frame clock, without layouts: the courses and rivals the
// player's progress offers, their labels, the decide lock, the time limits of both steps, the
// disabled course and an incoming match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "player/sSessionHooks.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqRivalSelect.h"
#include "seq/story/seqStoryMode.h"
#include "tests/seq/common/SpriteQueue.h"

namespace rival_select_test {

// Runs the real rival select under a small parent sequence, with hand-filled course and rival
// tables, a session and a UI installed as the global instances. Each call to frame moves the
// clock, offers one set of pressed keys and runs the sequence manager once, so time limits can be
// counted in frames of 100 ms. The screen's exit code reaches the parent through its termination
// handler, and that is where the tests read the chosen rival. Progress is set by writing the
// player's battle record before start, because the lists are built from it. SetUp and TearDown
// must stay in step, as what one installs the other has to take out.
std::vector<std::string> g_cues;
// Kept at namespace scope, like the cue list, because the probe and the hook are lambdas without
// captures and can reach nothing in the fixture.
int32_t g_progress = 0;

class Parent : public cSequence
{
public:
    int ended = 0;
    // -99 is no code the tests expect, so a screen that never ended can't be mistaken for one that
    // returned -1.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

// Courses: 0 "Kirimi" with A0, A1; 1 "Hidden" (no course); 2 "Soragata" with B0 and the final
// rival; 3 "Yukisawa" with the two hidden rivals only.
struct RivalRow
{
    const char* key;
    const char* name;
    uint32_t course, position;
};
// The order matters: the tests address rivals by index, records[0] being A0 and records[2] B0, and
// the index also goes into the rival id.
const RivalRow kRIVALS[] = {
    {"A0", "Ren", 0, 0},          {"A1", "Kai", 0, 1},          {"B0", "Mio", 2, 0},
    {"BORUN_LAST", "Last", 2, 1}, {"KARVELO_EX1", "Ex1", 3, 0}, {"KARVELO_EX2", "Ex2", 3, 1},
};

class RivalSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // Saved before the progress hook is replaced, so that TearDown can put the whole set back.
        savedHooks = g_sessionHooks;
        g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
        const char* names[] = {"Kirimi", "Hidden", "Soragata", "Yukisawa"};
        courses.records.resize(4);
        for (int i = 0; i < 4; ++i)
            std::snprintf(courses.records[size_t(i)].name, 32, "%s", names[i]);
        // The hidden type leaves a gap in the table: Soragata is record 2 but item 1 of the list,
        // so a mix-up of cursor and course index shows.
        courses.records[1].courseType = cCourseData::kCOURSE_TYPE_HIDDEN;
        cCourseDB::_pInstance = &courses;
        uint32_t index = 0;
        for (const RivalRow& row : kRIVALS) {
            cRivalData r;
            std::snprintf(r.sectionName, sizeof r.sectionName, "%s", row.key);
            std::snprintf(r.name, sizeof r.name, "%s", row.name);
            // Position, course and running index each get a byte, which keeps the ids distinct:
            // KARVELO_EX2 at position 1 of course 3, index 5, becomes 0xFF010305.
            r.rivalId = 0xFF000000u | row.position << 16 | row.course << 8 | index++;
            r.courseCode = row.course;
            rivals.records.push_back(r);
        }
        // Must agree with kRIVALS, as the records are appended directly and nothing here counts
        // them.
        rivals.rivalsPerCourse = {2, 0, 2, 2};
        cRivalDB::_pInstance = &rivals;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        parent = new Parent;
        // Registered with -1 as it has no parent of its own; the slot returned is what start hangs
        // each screen under.
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    // Ends the sequences first and gives the manager three rounds to finish with them while the
    // session, UI and tables are still installed. Only then are the global pointers cleared, since
    // the objects behind them are fixture members about to go.
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        // The incoming match test points this at a local variable that is gone by now, so it is
        // cleared before the session is destroyed.
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cRivalDB::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
        g_sessionHooks = savedHooks;
        seq_common::setCueProbe(nullptr);
    }
    // The keys count for a single frame: the trigger is cleared after the manager has run, so a
    // press never carries over into the next call.
    void frame(uint32_t pressed = 0, uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // Resets the parent's count so that finish waits for this screen and not an earlier one. The
    // frame run here counts towards the screen's time, so tests allow a few frames of slack.
    seqRivalSelect* start()
    {
        parent->ended = 0;
        auto* screen = new seqRivalSelect;
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    // Gives up after limit frames, 60 s of stepped time by default. A screen that hangs returns
    // 600, which the callers' upper bounds reject.
    int finish(int limit = 600)
    {
        int frames = 0;
        for (; parent->ended == 0 && frames < limit; ++frames)
            frame();
        return frames;
    }
    // Adds " (off)" to disabled items, so one comparison covers order, text and whether the item
    // can be chosen.
    std::vector<std::string> labels(tSelecter<selCrsInfo>* list)
    {
        std::vector<std::string> out;
        for (long i = 0; i < list->getSize(); ++i)
            out.push_back(std::string(list->getItem(i)->label) + (list->getItem(i)->enable ? "" : " (off)"));
        return out;
    }
    std::vector<std::string> labels(tSelecter<cRivalData>* list)
    {
        std::vector<std::string> out;
        for (long i = 0; i < list->getSize(); ++i)
            out.push_back(std::string(list->getItem(i)->label) + (list->getItem(i)->enable ? "" : " (off)"));
        return out;
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    cCourseDB_Dynamic courses;
    cRivalDB_Dynamic rivals;
    sSessionHooks savedHooks;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

using Labels = std::vector<std::string>;

TEST_F(RivalSelectTest, TheCoursesAndRivalsFollowTheProgress)
{
    // Results hold four bits a rival, the lowest for position 0: 0x32 means A0 won once and A1 won
    // again. Conquered has one bit a course, so 0x5 marks courses 0 and 2. Soragata counts there
    // although its final rival, the upper digit of 0x02, is still unbeaten.
    const struct
    {
        const char* name;
        int32_t rounds;
        uint32_t results0, results2, conquered;
        Labels courses;
    } cases[] = {
        {"a new player: the special rivals are closed", 0, 0, 0, 0,
         {"- Kirimi", "- Soragata", "- Yukisawa (off)"}},
        {"Kirimi conquered", 0, 0x22, 0, 0x1, {"o Kirimi", "- Soragata", "- Yukisawa (off)"}},
        {"every other rival beaten: the first hidden rival opens", 0, 0x32, 0x02, 0x5,
         {"o Kirimi", "o Soragata", "- Yukisawa"}},
        {"a completed story opens everything", 1, 0, 0, 0, {"- Kirimi", "- Soragata", "- Yukisawa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().storyRounds = c.rounds;
        record().rivalBattle.clear();
        record().rivalBattle.results[0] = c.results0;
        record().rivalBattle.results[2] = c.results2;
        record().rivalBattle.conquered = c.conquered;
        seqRivalSelect* screen = start();
        EXPECT_EQ(labels(screen->courses), c.courses);
        // Ends the screen without a choice; the parent stays registered, as the next case starts
        // its screen under the same slot.
        manager.forceTerminate(parentSlot);
        frame();
    }
}

TEST_F(RivalSelectTest, WithoutInputTheFirstCourseAndRivalAreTakenWhenTheTimeRunsOut)
{
    record().rivalBattle.clear();
    record().rivalBattle.results[0] = 0x31; // A0 lost, A1 won again
    seqRivalSelect* screen = start();
    int frames = 0;
    // Accepts the waiting state as well as the rival step itself, because the course is already
    // decided in both. The 400 frame cap ends the loop if the time limit never fires.
    while (screen->state != seqRivalSelect::STATE_WAIT_RIVAL && screen->state != seqRivalSelect::STATE_RIVAL
           && frames < 400) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 200) << "20 s at 100 ms a frame";
    EXPECT_LE(frames, 203);
    ASSERT_NE(screen->rivalList, nullptr);
    EXPECT_EQ(labels(screen->rivalList), (Labels{"Ren [m]", "Kai [X]"}));
    EXPECT_EQ(screen->chosenCourse, 0);
    frame();
    // One frame has used up part of the 10 s and the display drops the fraction, so about 9.9
    // shows as 9.
    EXPECT_EQ(screen->shownSeconds, 9) << "the rival step's fresh 10 s show as 9";
    frames = finish();
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 105);
    // Rival ids have the top bit set. Going through int32_t gives the same negative number the
    // screen returns, -16777216 for 0xFF000000, where a direct cast to a 64-bit long would stay
    // positive.
    EXPECT_EQ(parent->code, long(int32_t(rivals.records[0].rivalId)));
}

TEST_F(RivalSelectTest, TheDecideLockHoldsTheFirstSecondUnlessTheCursorMoved)
{
    seqRivalSelect* screen = start();
    frame(); // the course step
    ASSERT_EQ(screen->state, seqRivalSelect::STATE_COURSE);
    frame(cUi::KEY_START);
    EXPECT_EQ(screen->state, seqRivalSelect::STATE_COURSE) << "START in the first second does nothing";
    frame(cUi::KEY_DOWN);
    EXPECT_EQ(screen->courses->getCursor(), 1) << "the hidden record is no item";
    frame(cUi::KEY_DOWN);
    EXPECT_EQ(screen->courses->getCursor(), 0) << "the closed course is skipped, wrapping round";
    frame(cUi::KEY_UP);
    EXPECT_EQ(screen->courses->getCursor(), 1) << "and back the other way";
    frame(cUi::KEY_START);
    // chosenCourse is the index in the course table, 2 for Soragata, while the cursor stood on
    // list item 1.
    EXPECT_EQ(screen->chosenCourse, 2) << "a move allows the decision on the next frame";
    frame();
    frame();
    ASSERT_EQ(screen->state, seqRivalSelect::STATE_RIVAL);
    EXPECT_EQ(labels(screen->rivalList), (Labels{"Mio [_]", "Last [_] (off)"}));
    frame(cUi::KEY_RIGHT_SELECT);
    EXPECT_EQ(screen->rivalList->getCursor(), 0) << "the closed final rival is skipped";
    frame(cUi::KEY_GAS);
    finish();
    EXPECT_EQ(parent->code, long(int32_t(rivals.records[2].rivalId)));
    // One cue for the course and one for the rival; the START refused during the lock must not
    // have sounded.
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), "SE:KETTEI_NORM"), 2);
}

TEST_F(RivalSelectTest, AnIncomingMatchEndsTheSelectionAfterThreeSeconds)
{
    int dummy = 0;
    // The replaced hook ignores its argument and returns g_progress, so the pointer only has to be
    // non-null and is never followed by it.
    session.setMatchInterface(reinterpret_cast<cMatchInterface*>(&dummy));
    g_progress = cGameSession::kMATCH_PROGRESS_INCOMING;
    seqRivalSelect* screen = start();
    EXPECT_EQ(screen->state, seqRivalSelect::STATE_WAIT_COURSE) << "not checked while loading";
    frame();
    frame();
    EXPECT_EQ(screen->state, seqRivalSelect::STATE_INCOMING);
    const int frames = finish();
    // Three seconds are 30 frames of 100 ms, with a little slack on both sides.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 33);
    EXPECT_EQ(parent->code, -1);
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), "SE:RIVAL_FOUND"), 1);
}

TEST_F(RivalSelectTest, ATableThatOffersNoRivalEndsTheSelection)
{
    // Only the records go; rivalsPerCourse still claims two rivals for three of the courses, so
    // the screen has to cope with counts that find no match.
    rivals.records.clear();
    start();
    const int frames = finish();
    EXPECT_LE(frames, 210) << "at the end of the 20 s, not never";
    EXPECT_EQ(parent->code, -1);
}

TEST(RivalSelectMarks, EachResultHasItsMark)
{
    EXPECT_EQ(seqRivalSelect::resultMark(0), '_');
    EXPECT_EQ(seqRivalSelect::resultMark(1), 'm');
    EXPECT_EQ(seqRivalSelect::resultMark(2), '/');
    EXPECT_EQ(seqRivalSelect::resultMark(3), 'X');
    // Values outside 0 to 3 give '?' on both sides, so a damaged record still gets a printable
    // label.
    EXPECT_EQ(seqRivalSelect::resultMark(4), '?');
    EXPECT_EQ(seqRivalSelect::resultMark(-1), '?');
}

// The button guide: the template's top half while the course is chosen, its bottom half while
// the rival is, at (848, 123) in 512 x 64; nothing once the choice is made.
TEST_F(RivalSelectTest, TheButtonGuideShowsTheHalfOfTheStepBeingChosen)
{
    seqtest::SpriteQueue sprites;
    ASSERT_TRUE(sprites.ok);
    record().rivalBattle.clear();
    seqRivalSelect* screen = start();
    for (int i = 0; i < 10 && screen->state != seqRivalSelect::STATE_COURSE; ++i)
        frame();
    ASSERT_EQ(screen->state, seqRivalSelect::STATE_COURSE);
    // Empties the queue so that the comparison sees the quads of the one frame that follows.
    sprites.clear();
    frame();
    // The corners are 848 + 512 = 1360 and 123 + 64 = 187; the last four numbers are texture
    // coordinates, with v from 0 to 0.5 for the top half.
    EXPECT_EQ(sprites.quads(), (std::vector<seqtest::SpriteQuad>{{848, 123, 1360, 187, 0, 0, 1, 0.5f}}));
    // A single 1100 ms frame passes the one second lock without moving the cursor. START is
    // pressed again on the next frame, so the test does not depend on the lock lifting within the
    // long one.
    frame(cUi::KEY_START, 1100); // past the decide lock
    frame(cUi::KEY_START);
    for (int i = 0; i < 10 && screen->state != seqRivalSelect::STATE_RIVAL; ++i)
        frame();
    ASSERT_EQ(screen->state, seqRivalSelect::STATE_RIVAL);
    sprites.clear();
    frame();
    EXPECT_EQ(sprites.quads(), (std::vector<seqtest::SpriteQuad>{{848, 123, 1360, 187, 0, 0.5f, 1, 1}}));
    frame(cUi::KEY_START, 1100);
    frame(cUi::KEY_START);
    // Waits for the step to be left, not for a particular next state, since the guide has to
    // vanish as soon as the choice is made.
    for (int i = 0; i < 10 && screen->state == seqRivalSelect::STATE_RIVAL; ++i)
        frame();
    ASSERT_NE(screen->state, seqRivalSelect::STATE_RIVAL);
    sprites.clear();
    frame();
    EXPECT_TRUE(sprites.quads().empty()) << "no guide after the decision";
    finish();
}

} // namespace rival_select_test
