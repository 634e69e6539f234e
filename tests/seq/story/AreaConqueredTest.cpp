// The area-conquered screen on a stepped frame clock, without its layout: the sound times of each
// area, the skip and auto end, and what the conquest test writes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/database/cCourseDB.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqAreaConquered.h"
#include "seq/story/seqStoryMode.h"
#include "tools/layoutgen/LayoutGenGame.h"

namespace area_conquered_test {

std::vector<std::pair<std::string, int32_t>> g_cues; // cue, ms since the screen's first tick
// Global like the cue list, because the probe installed in SetUp captures nothing and can reach
// only such variables.
int32_t g_now = 0;

// Stands above the screen and records how it ends. The code starts at -99, a value no case
// expects, so a missing call cannot pass for a result.
class Parent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    int32_t endedAt = 0;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
        endedAt = g_now;
    }
    void makeName() override { setName("Parent"); }
};

// Drives the screen through a real sequence manager on a clock that the test advances. The
// singletons point at members, so each test starts with a fresh session.
class AreaConqueredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back({cue, g_now}); });
        // Four courses, of which number 3 is hidden. The conquest test therefore needs only bits 0
        // to 2, mask 0b111, for a full conquest.
        courses.records.resize(4);
        courses.records[3].courseType = cCourseData::kCOURSE_TYPE_HIDDEN;
        savedCourses = cCourseDB::_pInstance;
        cCourseDB::_pInstance = &courses;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences are ended and the manager is run three more times so they can finish while
        // the session, timer and course database are still in place. Only then are the pointers
        // cleared.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cCourseDB::_pInstance = savedCourses;
    }
    // Here the keys are held ones, unlike a single press, and they are released again after the
    // manager has run.
    void frame(uint32_t held = 0, uint32_t ms = 1)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulStatus = held;
        manager.routine(false);
        ui._ulStatus = 0;
    }
    // Runs the screen with 1 ms frames; START held from holdFrom ms on (-1: never).
    void run(int32_t area, int32_t option, int32_t holdFrom = -1)
    {
        parent->ended = 0;
        g_cues.clear();
        manager.regist(new seqAreaConquered(area, option), parentSlot);
        frame(); // create
        frame(); // initialise: the clock of the first conquered frame is 0
        const int32_t start = cTimer::now();
        // 9000 frames of 1 ms lie beyond the automatic end at 7 seconds, so a screen that never
        // ends shows up as a missing or wrong result and not as a hang.
        for (int i = 0; i < 9000 && parent->ended == 0; ++i) {
            // Set before the frame to the time that frame will have, since frame() moves the clock
            // on by 1. A cue rung inside it thus gets the right time, starting at 1.
            g_now = cTimer::now() + 1 - start;
            frame(holdFrom >= 0 && g_now >= holdFrom ? uint32_t(cUi::KEY_START) : 0u);
        }
    }
    cPlayerData& record() { return *seqStoryMode::playerRecord(); }

    cCourseDB_Dynamic courses;
    cCourseDB* savedCourses = nullptr;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(AreaConqueredTest, EachAreaRingsItsShocksAndTheClosingSound)
{
    using Cues = std::vector<std::pair<std::string, int32_t>>;
    const std::string shock = "SE:SHOCK_SURPRISED";
    const std::string close = "SE:CHECK_POINT";
    const struct
    {
        int32_t area;
        Cues cues;
    } cases[] = {
        {0, {{shock, 333}, {shock, 750}, {shock, 1166}, {close, 2233}}},
        {1, {{shock, 333}, {shock, 1000}, {close, 2233}}},
        {3, {{shock, 333}, {shock, 1000}, {close, 2233}}},
        {4, {{shock, 333}, {shock, 666}, {shock, 1000}, {shock, 1333}, {close, 2233}}},
        {5, {{shock, 333}, {shock, 1000}, {close, 2233}}},
        {6, {}},
        {-1, {}},
    };
    // Areas 6 and -1 have no sounds but must still end the screen normally, which the parent's
    // code shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        // With no course conquered the screen ends with code 0 and writes nothing, so the cases do
        // not affect each other.
        record().rivalBattle.conquered = 0;
        run(c.area, 0);
        EXPECT_EQ(g_cues, c.cues);
        EXPECT_EQ(parent->code, 0) << "two courses are left";
    }
}

TEST_F(AreaConqueredTest, StartEndsTheScreenFromFourSecondsOn)
{
    record().rivalBattle.conquered = 0;
    // The screen was initialised 1 ms before its first conquered frame and decides in the first
    // frame past its time; the parent hears of the end two 1 ms frames later (exit, removal).
    run(0, 0);
    // The extra 2 are the two frames until the parent is told.
    EXPECT_EQ(parent->endedAt, 7000 + 2) << "without START: the first frame past 7 s";
    run(0, 0, 100);
    EXPECT_EQ(parent->endedAt, 4000 + 2) << "START held: the first frame past 4 s";
    run(0, 0, 3990);
    EXPECT_EQ(parent->endedAt, 4000 + 2) << "START held before 4 s waits for it";
}

TEST_F(AreaConqueredTest, TheConquestTestWritesOnlyWhenEveryCourseIsConquered)
{
    const struct
    {
        const char* name;
        int32_t option;
        uint32_t conquered;
        int32_t roundsBefore;
        long code;
        int32_t roundsAfter;
        bool cleared;
        uint32_t nibble; // 9: untouched
    } cases[] = {
        {"one course left", 0, 0b011, 1, 0, 1, false, 9},
        {"the hidden record takes no part", 0, 0b0111, 0, 1, 0, false, 9},
        {"first full conquest", 0, 0b1111, 0, 1, 0, false, 9},
        {"a negative count becomes 0", 0, 0b111, -3, 1, 0, false, 9},
        {"completed once before", 0, 0b111, 1, 2, 2, true, 2},
        {"the nibble stops at 10", 0, 0b111, 10, 2, 11, true, 10},
        {"the count stops at 99", 0, 0b111, 99, 2, 99, true, 10},
        {"a count above 99 is held", 0, 0b111, 500, 2, 99, true, 10},
        {"background: always raised", 2, 0b111, 0, 2, 1, true, 1},
        {"background: one course left", 1, 0b101, 0, 0, 0, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record().rivalBattle.clear();
        record().rivalBattle.conquered = c.conquered;
        // A nonzero mark whose disappearance shows that the results were cleared.
        record().rivalBattle.results[0] = 0x32;
        record().storyRounds = c.roundsBefore;
        // No case that writes a level ends at 9, so a 9 afterwards proves it was left alone.
        session.getGameConfig()->setRivalLevel(9);
        // Holding START from 4.5 seconds ends the screen sooner than the automatic 7.
        run(2, c.option, 4500);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(record().storyRounds, c.roundsAfter);
        EXPECT_EQ(record().rivalBattle.results[0], c.cleared ? 0u : 0x32u);
        EXPECT_EQ(record().rivalBattle.conquered, c.cleared ? 0u : c.conquered);
        EXPECT_EQ(session.getGameConfig()->getRivalLevel(), c.nibble);
    }
}

TEST(AreaConqueredLayout, TheGeneratedLayoutsHoldTheClearedAnimationInBothLanguages)
{
    std::vector<std::string> stems;
    for (const layoutgen::GameLayoutFile& f : layoutgen::gameLayouts("data"))
        if (f.stem.find(seqAreaConquered::kLAYOUT) != std::string::npos && !f.vld.empty())
            stems.push_back(f.stem);
    // Asserted before the second stem is read, because a shorter list would have no element 1.
    ASSERT_EQ(stems.size(), 2u) << "the Japanese layout and its English one";
    EXPECT_NE(stems[1].find("E_"), std::string::npos) << stems[1];
}

} // namespace area_conquered_test
