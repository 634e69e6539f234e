// The bookkeeping record: counters and their limits, game and mode timing on the monotonic clock,
// the time histogram, monthly snapshots, the getters' ranges, and the stored layout, pinned by a
// golden file (data/bookkeeping_record.bin). With RC_WRITE_BOOKKEEPING_GOLDEN set the golden
// file is written anew from the scripted record.
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystemEnums.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bookkeeping_test {

using Bytes = std::vector<uint8_t>;

// Both fake clocks are globals read by the two functions below. A test moves time by changing
// them, so a game of 400 seconds takes no real time. SetUp gives them the same start before each
// test.
uint64_t g_fakeMs = 0;
int64_t g_fakeWall = 0;

uint64_t fakeMs()
{
    return g_fakeMs;
}

int64_t fakeWall()
{
    return g_fakeWall;
}

// Noon on the 15th of a month in local time: the same month in every time zone's reading.
int64_t midMonth(int year, int month)
{
    // The month counts from 0 as in std::tm, so midMonth(2026, 0) is January 2026 with tm_year
    // 126. The tests pass these same month numbers on into the expected month values.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month;
    parts.tm_mday = 15;
    parts.tm_hour = 12;
    // -1 lets mktime work out daylight saving itself. A fixed 0 or 1 could shift the result by an
    // hour in some zones.
    parts.tm_isdst = -1;
    return int64_t(std::mktime(&parts));
}

// Each test gets a fresh book with a cleared record, a monotonic clock at 1000000 ms and a wall
// clock in January 2026. Tests that need other contents copy the record out, edit the copy and
// attach it again.
class BookKeepingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_fakeMs = 1000000;
        g_fakeWall = midMonth(2026, 0);
        // The clock and the card error reader are set on the class, not on one book, so they
        // outlast the fixture. The clock is set before attach, so the running time starts from the
        // fake clock and not from the real one.
        cBookKeeping::setClock({fakeMs, fakeWall});
        cBookKeeping::setCardErrorReader(nullptr);
        // A null record still attaches: the book then works on a cleared record with its starting
        // values, unlike a book on which attach was never called.
        book.attach(nullptr, &lock);
    }
    void TearDown() override
    {
        // Without this the class would keep the fake functions, and a test outside this fixture
        // would run on a clock that stands still.
        cBookKeeping::setClock({});
        cBookKeeping::setCardErrorReader(nullptr);
    }

    // One game of `seconds` seconds.
    void playGame(uint32_t seconds, bool card = false)
    {
        // The card use has to fall between inGame and outGame, because a use outside a game makes
        // no card play. It also takes one off the roller countdown.
        book.inGame();
        if (card)
            book.incCardUseRoller();
        // The cast comes before the multiplication, so a long game is computed in 64 bits and
        // can't overflow the 32-bit seconds.
        g_fakeMs += uint64_t(seconds) * 1000;
        book.outGame();
    }

    // Declared before the book so that it is destroyed after it: the book is given a pointer to
    // this mutex in SetUp.
    std::mutex lock;
    cBookKeeping book;
};

TEST_F(BookKeepingTest, WithoutARecordEverythingIsZeroAndNothingCounts)
{
    // attach is never called on this book, so counting calls must be harmless and counters must
    // read 0.
    cBookKeeping detached;
    detached.inGame();
    detached.incCardIssued();
    detached.incNetError(3);
    detached.incCheatCounter0();
    EXPECT_FALSE(detached.isAttached());
    EXPECT_EQ(detached.getPlayTotalCount(), 0u);
    EXPECT_EQ(detached.getCardIssued(), 0);
    EXPECT_EQ(detached.getNetError(3), 0);
    EXPECT_EQ(detached.getCheatCounter0(), 0);
    EXPECT_EQ(detached.getTimeShortest(), 0u) << "0 without a record, not 0xFFFFFFFF";
    EXPECT_FALSE(detached.doesNeedRollerCleaning());
    EXPECT_FALSE(detached.doesNeedStockerCleaning());
    // The 7s are marker values. A getter that returns false must leave its outputs alone, so a 0
    // found here would mean it wrote before it refused.
    uint32_t total = 7;
    uint16_t a = 7, b = 7, c = 7, d = 7;
    EXPECT_FALSE(detached.getChooseCarType(0, total, a, b, c));
    EXPECT_FALSE(detached.getChooseCourseTA(0, 0, a, b, c, d));
    EXPECT_EQ(total, 7u);
    sBookKeepingRecord record;
    EXPECT_FALSE(detached.copyRecord(record));
}

TEST_F(BookKeepingTest, AClearedRecordHasItsStartingValues)
{
    EXPECT_TRUE(book.isAttached());
    // Starting at the largest value lets the first finished game become the shortest by a plain
    // comparison; a start at 0 could never be beaten.
    EXPECT_EQ(book.getTimeShortest(), 0xFFFFFFFFu) << "before the first game ends";
    EXPECT_EQ(book.getTimeLongest(), 0u);
    EXPECT_EQ(book.getPlayTotalCount(), 0u);
    EXPECT_FALSE(book.doesNeedRollerCleaning());
    EXPECT_FALSE(book.doesNeedStockerCleaning());
    sBookKeepingRecord record;
    ASSERT_TRUE(book.copyRecord(record));
    EXPECT_EQ(record.version, sBookKeepingRecord::kVERSION);
    EXPECT_EQ(record.rollerCountdown, 200);
    EXPECT_EQ(record.stockerCountdown, 200);
    // 0xFFFF marks an empty car slot. The record was cleared without a car list, so every slot has
    // to carry the marker.
    for (const sBookKeepingCarSlot& slot : record.carSlot)
        EXPECT_EQ(slot.carId, 0xFFFF);
}

TEST_F(BookKeepingTest, HistogramBinsByThirtySecondsWithTheLastOpenEnded)
{
    struct Case
    {
        const char* label;
        uint32_t seconds;
        long bin;
    };
    // The bin is seconds / 30, cut off at 31. So 929 s gives 30, 930 s gives 31, and 3600 s would
    // give 120 but lands in 31. The cases sit on both sides of the edges.
    const Case cases[] = {
        {"0 s", 0, 0},      {"29 s", 29, 0},    {"30 s", 30, 1},    {"899 s", 899, 29},
        {"900 s", 900, 30}, {"929 s", 929, 30}, {"930 s", 930, 31}, {"1 h", 3600, 31},
    };
    for (const Case& c : cases) {
        // Clearing the record for each case means that the one game just played must fill exactly
        // one bin, and that it is both the longest and the shortest.
        book.reset();
        playGame(c.seconds);
        for (long bin = 0; bin < 32; ++bin)
            EXPECT_EQ(book.getTimeHistoTotal(bin), bin == c.bin ? 1 : 0)
                << c.label << ", bin " << bin;
        EXPECT_EQ(book.getTimeLongest(), c.seconds) << c.label;
        EXPECT_EQ(book.getTimeShortest(), c.seconds) << c.label;
    }
    // An index outside 0 to 31 reads as 0. This differs from the game mode getters, which clamp to
    // the nearest mode.
    EXPECT_EQ(book.getTimeHistoTotal(32), 0);
    EXPECT_EQ(book.getTimeHistoTotal(-1), 0);
}

TEST_F(BookKeepingTest, GamesGiveTotalsLongestShortestAndCardPlays)
{
    playGame(100);
    playGame(40, true);
    playGame(400);
    EXPECT_EQ(book.getPlayTotalCount(), 3u);
    // 100 + 40 + 400 seconds. The order puts the shortest game in the middle, so neither the first
    // nor the last game can pass for the extremes by accident.
    EXPECT_EQ(book.getPlayTimeTotal(), 540u);
    EXPECT_EQ(book.getTimeLongest(), 400u);
    EXPECT_EQ(book.getTimeShortest(), 40u);
    EXPECT_EQ(book.getCardPlayed(), 1) << "only the game with a card use";

    // A card use outside a game, and an outGame without inGame, count no card play.
    book.incCardUseRoller();
    // With no game open there is no start time to measure from, so the total play time has to stay
    // at 540.
    book.outGame();
    EXPECT_EQ(book.getCardPlayed(), 1);
    EXPECT_EQ(book.getPlayTimeTotal(), 540u);

    // A game started but not ended is counted as started only.
    book.inGame();
    // The game count rises in inGame, while play time is added in outGame. A game cut short
    // therefore shows in the first figure and not in the second.
    EXPECT_EQ(book.getPlayTotalCount(), 4u);
    EXPECT_EQ(book.getPlayTimeTotal(), 540u);
}

// The session end says a game had a card whatever stands for the unit (card files turn no
// roller); with the roller's count too it is still one card play.
TEST_F(BookKeepingTest, TheSessionEndCountsACardPlayOncePerGame)
{
    // This call comes before any game is open. It must not be remembered, or the game that starts
    // next would wrongly count as a card play.
    book.countCardPlay();
    book.inGame();
    book.outGame();
    EXPECT_EQ(book.getCardPlayed(), 0) << "told outside a game";
    book.inGame();
    // Three reports of a card within one game, from both sources, must end as one card play when
    // outGame runs.
    book.countCardPlay();
    book.incCardUseRoller();
    book.countCardPlay();
    book.outGame();
    EXPECT_EQ(book.getCardPlayed(), 1);
    book.inGame();
    book.outGame();
    EXPECT_EQ(book.getCardPlayed(), 1) << "the next game without a card";
}

TEST_F(BookKeepingTest, ModePlaysAndContinuesCountPerModeAndTimeTheirDurations)
{
    book.inGame();
    // Mode 1 stays open across both continues, so its time is 50 + 20 + 10 = 80 seconds. A
    // continue adds to the continue count but does not count as another play.
    book.inGameModePlay(1);
    g_fakeMs += 50000;
    book.inGameModeContinue();
    g_fakeMs += 20000;
    book.inGameModeContinue();
    g_fakeMs += 10000;
    book.outGameMode();
    // This play is left open on purpose, to see that outGame alone books its 5 seconds.
    book.inGameModePlay(3);
    g_fakeMs += 5000;
    book.outGame();

    EXPECT_EQ(book.getGameModePlayed(1), 1);
    EXPECT_EQ(book.getGameModeContinued(1), 2);
    EXPECT_EQ(book.getGameModeTime(1), 80u);
    EXPECT_EQ(book.getGameModePlayed(3), 1);
    EXPECT_EQ(book.getGameModeTime(3), 5u) << "outGame closes the open mode play";
    EXPECT_EQ(book.getGameModePlayed(0), 0);

    // Out-of-range modes are ignored when counting and clamped when reading.
    book.inGameModePlay(4);
    // Neither refused play may open a mode. If one did, the continue on the next line would be
    // counted in some mode, and with clamping 4 would land in mode 3.
    book.inGameModePlay(-1);
    book.inGameModeContinue();
    EXPECT_EQ(book.getGameModePlayed(99), book.getGameModePlayed(3));
    EXPECT_EQ(book.getGameModePlayed(-5), book.getGameModePlayed(0));
    EXPECT_EQ(book.getGameModeContinued(3), 0) << "a continue without an open play";
}

TEST_F(BookKeepingTest, CleaningCountdownsStopAtZeroAndRestartAtTwoHundred)
{
    // The countdowns start at 200, so 199 uses leave 1 and no cleaning is due. The 200th use
    // brings them to 0 and raises both requests; the 201st must not take them below 0, where an
    // unsigned value would wrap.
    for (int i = 0; i < 199; ++i) {
        book.incCardUseRoller();
        book.incCardIssued();
    }
    EXPECT_FALSE(book.doesNeedRollerCleaning());
    EXPECT_FALSE(book.doesNeedStockerCleaning());
    book.incCardUseRoller();
    book.incCardIssued();
    EXPECT_TRUE(book.doesNeedRollerCleaning());
    EXPECT_TRUE(book.doesNeedStockerCleaning());
    book.incCardUseRoller();
    book.incCardIssued();
    EXPECT_TRUE(book.doesNeedRollerCleaning()) << "the countdown stays at 0";
    EXPECT_EQ(book.getCardIssued(), 201);

    // The two countdowns restart separately: resetting the roller must leave the stocker's request
    // standing.
    book.resetRollerCleaned();
    EXPECT_FALSE(book.doesNeedRollerCleaning());
    EXPECT_TRUE(book.doesNeedStockerCleaning());
    book.resetStockerCleaned();
    EXPECT_FALSE(book.doesNeedStockerCleaning());
    sBookKeepingRecord record;
    book.copyRecord(record);
    EXPECT_EQ(record.rollerCountdown, 200);
    EXPECT_EQ(record.stockerCountdown, 200);

    book.incCardPrint();
    book.incCardPrint();
    EXPECT_EQ(book.getCardPrinted(), 2);
}

TEST_F(BookKeepingTest, CheatCountersSaturateAndCountDownOnlyInsideTheirRange)
{
    struct Case
    {
        const char* label;
        uint16_t start;
        uint16_t afterInc;
        uint16_t afterDec;
    };
    // Counting up stops at 0xFFFF. Counting down stops at 0 and also leaves 0xFFFF as it is: once
    // saturated, the true count is unknown, so the value stays put.
    const Case cases[] = {
        {"zero", 0, 1, 0},
        {"one", 1, 2, 0},
        {"middle", 500, 501, 499},
        {"0xFFFE", 0xFFFE, 0xFFFF, 0xFFFD},
        {"saturated", 0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        for (int counter = 0; counter < 2; ++counter) {
            sBookKeepingRecord record;
            // A cleared record copied out is a valid base to edit. attach checks what it is given,
            // and a record built by hand could fail on its version.
            book.reset();
            book.copyRecord(record);
            record.cheatCounter[counter] = c.start;
            book.attach(&record, &lock);
            if (counter == 0)
                book.incCheatCounter0();
            else
                book.incCheatCounter1();
            const uint16_t afterInc =
                counter == 0 ? book.getCheatCounter0() : book.getCheatCounter1();
            EXPECT_EQ(afterInc, c.afterInc) << c.label << ", counter " << counter;

            // The start value is put back and attached again, so the count down is tested from the
            // same value and not from the result of the count up.
            record.cheatCounter[counter] = c.start;
            book.attach(&record, &lock);
            if (counter == 0)
                book.decCheatCounter0();
            else
                book.decCheatCounter1();
            const uint16_t afterDec =
                counter == 0 ? book.getCheatCounter0() : book.getCheatCounter1();
            EXPECT_EQ(afterDec, c.afterDec) << c.label << ", counter " << counter;
            // The reset left the other counter at 0, so any other value means that the two
            // counters were mixed up.
            EXPECT_EQ(counter == 0 ? book.getCheatCounter1() : book.getCheatCounter0(), 0)
                << c.label << ": the other counter moved";
        }
    }
}

TEST_F(BookKeepingTest, NetErrorTypesAreClampedAndSaturate)
{
    const struct
    {
        // Out-of-range types are still counted, in the nearest type: -3 goes to 0, and 8 and 1000
        // go to 7. Game modes out of range are dropped instead when counting.
        long type;
        long counted;
    } cases[] = {{-3, 0}, {0, 0}, {5, 5}, {7, 7}, {8, 7}, {1000, 7}};
    for (const auto& c : cases) {
        book.reset();
        book.incNetError(c.type);
        for (long t = 0; t < 8; ++t)
            EXPECT_EQ(book.getNetError(t), t == c.counted ? 1 : 0) << "type " << c.type;
    }
    // The callers' enumerations are the same numbers.
    book.reset();
    book.incNetError(TORV_LOGGING_NET_ERROR_UPDATE_FAILED);
    // No inGame came before this call, so it also shows that a mode play is counted without an
    // open game.
    book.inGameModePlay(TORV_LOGGING_GAME_MODE_STORE_VS);
    EXPECT_EQ(book.getNetError(5), 1);
    EXPECT_EQ(book.getGameModePlayed(TORV_LOGGING_GAME_MODE_STORE_VS), 1);
    EXPECT_EQ(book.getGameModePlayed(3), 1);

    sBookKeepingRecord record;
    book.copyRecord(record);
    // Starting at the limit shows that one more error leaves 0xFFFF in place and does not wrap to
    // 0, as the count of issued cards does.
    record.netError[2] = 0xFFFF;
    book.attach(&record, &lock);
    book.incNetError(2);
    EXPECT_EQ(book.getNetError(2), 0xFFFF);
}

TEST_F(BookKeepingTest, CarChoicesCountInTheListedCarsSlot)
{
    const uint16_t cars[] = {0x0101, 0x0102, 0x0203};
    // The list fills the slots in order, so 0x0102 sits in slot 1 and slot 3 is the first empty
    // one. The counting call takes a car id, while the getter takes a slot number.
    book.reset(cars, 3);
    // The first argument is the kind: 0 without a card, 1 with a card, 2 for an added car, and 3,
    // which is stored but not returned. Slot 1 ends with 1, 2, 1 and 1, and the total is 1 + 2 + 1
    // = 4.
    book.incChooseCarType(0, 0x0102);
    book.incChooseCarType(1, 0x0102);
    book.incChooseCarType(1, 0x0102);
    book.incChooseCarType(2, 0x0102);
    book.incChooseCarType(3, 0x0102);
    book.incChooseCarType(4, 0x0102); // kind above 3
    book.incChooseCarType(-1, 0x0102);
    book.incChooseCarType(0, 0x0999); // not listed
    book.incChooseCarType(0, 0xFFFF); // the empty marker
    book.incChooseCarType(2, 0x0203);

    uint32_t total = 0;
    uint16_t withoutCard = 0, withCard = 0, added = 0;
    ASSERT_TRUE(book.getChooseCarType(1, total, withoutCard, withCard, added));
    EXPECT_EQ(withoutCard, 1);
    EXPECT_EQ(withCard, 2);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(total, 4u) << "kind 3 is kept but not in the sum";
    ASSERT_TRUE(book.getChooseCarType(0, total, withoutCard, withCard, added));
    EXPECT_EQ(total, 0u);

    // A marker again: an empty slot and slot numbers outside 0 to 31 must return false without
    // writing.
    total = 99;
    EXPECT_FALSE(book.getChooseCarType(3, total, withoutCard, withCard, added)) << "empty slot";
    EXPECT_FALSE(book.getChooseCarType(32, total, withoutCard, withCard, added));
    EXPECT_FALSE(book.getChooseCarType(-1, total, withoutCard, withCard, added));
    EXPECT_EQ(total, 99u) << "outputs untouched on false";

    sBookKeepingRecord record;
    book.copyRecord(record);
    EXPECT_EQ(record.carSlot[1].count[3], 1);
    // The additions are counted over all cars: one of kind 2 for 0x0102 and one for 0x0203.
    EXPECT_EQ(record.carAddition, 2);
}

TEST_F(BookKeepingTest, CourseTablesKeepEveryVariantApart)
{
    // The arguments are course, day or night, dry or wet, and direction. The getter takes course
    // and time of day and returns dry in both directions, then wet in both. The different counts
    // 1, 2, 1 and 3 would reveal most swapped cells.
    book.incChooseCourseTA(2, 0, 0, 0);
    book.incChooseCourseTA(2, 0, 0, 1);
    book.incChooseCourseTA(2, 0, 0, 1);
    book.incChooseCourseTA(2, 0, 1, 0);
    book.incChooseCourseTA(2, 0, 1, 1);
    book.incChooseCourseTA(2, 0, 1, 1);
    book.incChooseCourseTA(2, 0, 1, 1);
    book.incChooseCourseTA(2, 1, 0, 0);
    book.incChooseCourseVS(5, 1, 1, 1);
    book.incChooseCourseNT(0, 0, 0, 0);
    // Ignored: out of range.
    book.incChooseCourseTA(6, 0, 0, 0);
    book.incChooseCourseTA(-1, 0, 0, 0);
    book.incChooseCourseTA(2, 2, 0, 0);
    book.incChooseCourseTA(2, 0, -1, 0);
    book.incChooseCourseTA(2, 0, 0, 2);

    uint16_t dry1 = 0, dry2 = 0, wet1 = 0, wet2 = 0;
    ASSERT_TRUE(book.getChooseCourseTA(2, 0, dry1, dry2, wet1, wet2));
    EXPECT_EQ(dry1, 1);
    EXPECT_EQ(dry2, 2);
    EXPECT_EQ(wet1, 1);
    EXPECT_EQ(wet2, 3);
    ASSERT_TRUE(book.getChooseCourseTA(2, 1, dry1, dry2, wet1, wet2));
    EXPECT_EQ(dry1, 1);
    EXPECT_EQ(dry2 + wet1 + wet2, 0);
    ASSERT_TRUE(book.getChooseCourseVS(5, 1, dry1, dry2, wet1, wet2));
    EXPECT_EQ(wet2, 1);
    EXPECT_EQ(dry1 + dry2 + wet1, 0);
    ASSERT_TRUE(book.getChooseCourseNT(0, 0, dry1, dry2, wet1, wet2));
    EXPECT_EQ(dry1, 1);
    ASSERT_TRUE(book.getChooseCourseVS(2, 0, dry1, dry2, wet1, wet2));
    EXPECT_EQ(dry1 + dry2 + wet1 + wet2, 0) << "the tables are separate";

    dry1 = 77;
    EXPECT_FALSE(book.getChooseCourseTA(6, 0, dry1, dry2, wet1, wet2));
    EXPECT_FALSE(book.getChooseCourseNT(0, 2, dry1, dry2, wet1, wet2));
    EXPECT_FALSE(book.getChooseCourseVS(-1, 0, dry1, dry2, wet1, wet2));
    EXPECT_EQ(dry1, 77);
}

TEST_F(BookKeepingTest, StoryCourseTableIgnoresValuesOutOfItsSixBySix)
{
    // In a flat table, rival 6 of course 3 would be cell 3 * 6 + 6 = 24, which belongs to course
    // 4, rival 0. Both values must therefore be checked on their own, not just the combined index.
    book.incChooseCourseST(0, 0);
    book.incChooseCourseST(5, 5);
    book.incChooseCourseST(5, 5);
    book.incChooseCourseST(3, 6); // a rival id past the table
    book.incChooseCourseST(6, 0);
    book.incChooseCourseST(-1, 2);
    book.incChooseCourseST(2, 0xFF); // rival & 0xFF from the caller
    EXPECT_EQ(book.getChooseCourseST(0, 0), 1);
    EXPECT_EQ(book.getChooseCourseST(5, 5), 2);
    EXPECT_EQ(book.getChooseCourseST(3, 6), 0);
    EXPECT_EQ(book.getChooseCourseST(6, 0), 0);
    sBookKeepingRecord record;
    book.copyRecord(record);
    // Reading back the refused pairs would not show a stray write to another cell, so the whole
    // table is summed: one race at 0, 0 and two at 5, 5 make 3.
    uint32_t sum = 0;
    for (const auto& course : record.courseST)
        for (uint16_t count : course)
            sum += count;
    EXPECT_EQ(sum, 3u) << "an out-of-range story race was written somewhere";
}

TEST_F(BookKeepingTest, MonthlyFiguresAreTheDifferenceOfTheLastTwoSnapshots)
{
    // This snapshot has to be taken before the game below, because the monthly figures count what
    // happened between two snapshots.
    book.updateMonthlyStatistics(); // January: the first snapshot, nothing to compare
    playGame(60, true);
    book.incCardIssued();
    book.inGameModePlay(2);
    book.inGameModeContinue();
    book.outGameMode();
    EXPECT_EQ(book.getPlayTotalCountMonthly(), 0u) << "no previous snapshot yet";
    EXPECT_EQ(book.getReportMonthlyMonth(), 0);
    EXPECT_EQ(book.getReportedDateTime(), uint32_t(midMonth(2026, 0)));

    g_fakeWall = midMonth(2026, 0) + 3600;
    book.updateMonthlyStatistics(); // the same month: no new snapshot
    EXPECT_EQ(book.getPlayTotalCountMonthly(), 0u);

    // The February call makes a second snapshot, with the January one as its predecessor. The game
    // count went from 0 to 1 in between, so the monthly figure is 1.
    g_fakeWall = midMonth(2026, 1);
    book.updateMonthlyStatistics();
    EXPECT_EQ(book.getPlayTotalCountMonthly(), 1u);
    EXPECT_EQ(book.getCardIssuedMonthly(), 1);
    EXPECT_EQ(book.getCardPlayedMonthly(), 1);
    EXPECT_EQ(book.getGameModePlayedMonthly(2), 1);
    EXPECT_EQ(book.getGameModeContinuedMonthly(2), 1);
    EXPECT_EQ(book.getGameModePlayedMonthly(1), 0);
    // A month is stored as years since 1900 times 12 plus the month, here 126 * 12 + 0 = 1512. The
    // report names the older snapshot's month, while the reported date is that of the newer one.
    EXPECT_EQ(book.getReportMonthlyMonth(), (2026 - 1900) * 12 + 0);
    EXPECT_EQ(book.getReportedDateTime(), uint32_t(midMonth(2026, 1)));

    // 16-bit counters wrap between snapshots; the difference is taken modulo 2^16.
    sBookKeepingRecord record;
    book.copyRecord(record);
    record.cardIssued = 0xFFFE;
    record.playTotalCount = 0xFFFFFFFFu;
    // The latest snapshot gets the same values as the live counters, so the difference starts at
    // 0. Five more cards take 0xFFFE to 3, and 3 - 0xFFFE modulo 2^16 is 5. The 32-bit game count
    // goes from 0xFFFFFFFF to 1 in the same way, giving 2.
    record.monthly[0].cardIssued = 0xFFFE;
    record.monthly[0].playTotalCount = 0xFFFFFFFFu;
    book.attach(&record, &lock);
    for (int i = 0; i < 5; ++i)
        book.incCardIssued();
    book.inGame();
    book.inGame();
    g_fakeWall = midMonth(2026, 2);
    book.updateMonthlyStatistics();
    EXPECT_EQ(book.getCardIssued(), 3) << "0xFFFE + 5 wraps";
    EXPECT_EQ(book.getCardIssuedMonthly(), 5);
    EXPECT_EQ(book.getPlayTotalCountMonthly(), 2u);
    EXPECT_EQ(book.getReportMonthlyMonth(), (2026 - 1900) * 12 + 1);
}

TEST_F(BookKeepingTest, RunningTimeFollowsTheMonotonicClockInBoundedSteps)
{
    // 1500 ms adds 1 second and keeps 500 ms over. The next 1500 ms then makes 2000 ms, which
    // brings the total to 3 and not 2.
    g_fakeMs += 1500;
    book.syncTimeTotal();
    EXPECT_EQ(book.getTimeTotal(), 1u);
    g_fakeMs += 1500;
    book.syncTimeTotal();
    EXPECT_EQ(book.getTimeTotal(), 3u) << "the half seconds are kept";

    g_fakeWall -= 86400; // a wall-clock step changes nothing
    // Ten hours pass between two calls but only 3600 seconds are added. The other nine hours are
    // dropped and not carried over, as the small steps below show.
    g_fakeMs += 10 * 3600 * 1000ull;
    book.syncTimeTotal();
    EXPECT_EQ(book.getTimeTotal(), 3u + 3600u) << "one step adds at most an hour";

    g_fakeMs -= 5000; // a clock that went back
    book.syncTimeTotal();
    EXPECT_EQ(book.getTimeTotal(), 3603u);
    // The step back added nothing but became the new starting point. These 2 seconds count in full
    // although the clock is still 3 seconds short of its highest reading.
    g_fakeMs += 2000;
    book.syncTimeTotal();
    EXPECT_EQ(book.getTimeTotal(), 3605u);
}

TEST_F(BookKeepingTest, AttachRefusesARecordThatFailsItsChecks)
{
    playGame(10);
    sBookKeepingRecord record;
    book.copyRecord(record);
    EXPECT_TRUE(cBookKeeping::isValidRecord(record));

    sBookKeepingRecord wrongVersion = record;
    wrongVersion.version = 2;
    EXPECT_FALSE(cBookKeeping::isValidRecord(wrongVersion));
    // The book had one game before this call. After a refused record it reads 0, so neither the
    // old counts nor those of the bad record remain visible.
    book.attach(&wrongVersion, &lock);
    EXPECT_EQ(book.getPlayTotalCount(), 0u);

    sBookKeepingRecord shortestAboveLongest = record;
    // The one game lasted 10 seconds, so a shortest time of 50 contradicts the longest. A record
    // without a finished game also has its shortest above its longest, 0xFFFFFFFF and 0, yet it
    // must pass: the cheat counter test attaches such records.
    shortestAboveLongest.timeShortest = 50;
    EXPECT_FALSE(cBookKeeping::isValidRecord(shortestAboveLongest));

    book.attach(&record, &lock);
    EXPECT_EQ(book.getPlayTotalCount(), 1u);
    EXPECT_EQ(book.getTimeShortest(), 10u);
}

int32_t g_cardErrors[4] = {};

// Reading hands over the counts and clears them, so each outGame adds what is new since the last
// one. Without the clearing, the 2 errors of the first game would be added again after the second.
void readCardErrors(int32_t counters[4])
{
    // The size is taken from the global array because the parameter is really a pointer, whose
    // sizeof would be too small for four counters.
    std::memcpy(counters, g_cardErrors, sizeof g_cardErrors);
    std::memset(g_cardErrors, 0, sizeof g_cardErrors);
}

TEST_F(BookKeepingTest, OutGameAddsTheCardUnitsErrorCounters)
{
    cBookKeeping::setCardErrorReader(readCardErrors);
    g_cardErrors[0] = 2;
    g_cardErrors[3] = 5;
    playGame(10);
    g_cardErrors[1] = 1;
    g_cardErrors[2] = -4; // a negative count adds nothing
    playGame(10);
    sBookKeepingRecord record;
    book.copyRecord(record);
    EXPECT_EQ(record.cardUnitError[0], 2u);
    EXPECT_EQ(record.cardUnitError[1], 1u);
    EXPECT_EQ(record.cardUnitError[2], 0u);
    EXPECT_EQ(record.cardUnitError[3], 5u);
}

TEST_F(BookKeepingTest, CountsFromSeveralThreadsAreNotLost)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // Each worker changes the same counters with no locking of its own; the book was given the
        // fixture's mutex for that. 4 * 1000 = 4000 stays far below the 16-bit limit, so neither
        // wrapping nor saturation can hide a lost count.
        workers.emplace_back([this] {
            for (int i = 0; i < 1000; ++i) {
                book.incCardPrint();
                book.incNetError(4);
                book.incCardUseRoller();
            }
        });
    }
    for (int i = 0; i < 1000; ++i) {
        book.incCardIssued();
        // Copying the whole record while the workers count makes reads and writes overlap as well,
        // not just writes with writes.
        sBookKeepingRecord record;
        book.copyRecord(record);
    }
    // The totals are read after all workers have ended. Destroying a std::thread that was not
    // joined would also end the program.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(book.getCardPrinted(), 4000);
    EXPECT_EQ(book.getNetError(4), 4000);
    EXPECT_EQ(book.getCardIssued(), 1000);
}

TEST_F(BookKeepingTest, LogPrintsOneLinePerGroup)
{
    playGame(30);
    testing::internal::CaptureStdout();
    book.log();
    std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = out.find("[BookKeeping] "); at != std::string::npos;
         at = out.find("[BookKeeping] ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 6u) << out;
    // The space after the 1 matters: without it, 10 games would match too.
    EXPECT_NE(out.find("games 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("[BookKeeping] time attack courses none\n"), std::string::npos) << out;

    // The time-attack choices that were made, in course, time, weather and direction order.
    book.incChooseCourseTA(5, 1, 1, 0);
    // The choices are made with course 5 first, yet the line must list course 1 first, so the
    // output follows the table and not the order of play. The repeated choice appears once with
    // its count of 2.
    book.incChooseCourseTA(1, 0, 0, 1);
    book.incChooseCourseTA(1, 0, 0, 1);
    book.incChooseCourseVS(2, 0, 0, 0); // not a time attack
    testing::internal::CaptureStdout();
    book.log();
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("[BookKeeping] time attack courses 1 day dry reverse 2, 5 night wet forward 1\n"),
        std::string::npos)
        << out;
}

// --- the stored layout ------------------------------------------------------------------------

std::string goldenPath()
{
    const std::string file = __FILE__;
    // If the path has no slash, find_last_of returns npos, npos + 1 is 0 and the folder part is
    // empty, so the file is looked for in data/ under the working directory.
    return file.substr(0, file.find_last_of('/') + 1) + "data/bookkeeping_record.bin";
}

// A record where every group holds distinct values.
sBookKeepingRecord scriptedRecord(cBookKeeping& book)
{
    const uint16_t cars[] = {0x0101, 0x0102, 0x0205, 0x0310};
    book.reset(cars, 4);
    g_fakeWall = midMonth(2026, 3);
    book.updateMonthlyStatistics();
    book.inGame();
    book.inGameModePlay(0);
    book.incCardUseRoller();
    // The first game lasts 95 + 40 = 135 seconds and the second 1000, so the play time is 1135.
    // They fall into histogram bins 4 and 31.
    g_fakeMs += 95000;
    book.inGameModeContinue();
    g_fakeMs += 40000;
    book.outGame();
    book.inGame();
    book.inGameModePlay(2);
    g_fakeMs += 1000000;
    book.outGame();
    for (int i = 0; i < 3; ++i)
        book.incCardIssued();
    book.incCardPrint();
    book.incCheatCounter0();
    book.incCheatCounter1();
    book.incCheatCounter1();
    book.incNetError(0);
    book.incNetError(5);
    book.incChooseCarType(0, 0x0101);
    book.incChooseCarType(1, 0x0205);
    book.incChooseCarType(2, 0x0310);
    book.incChooseCarType(3, 0x0310);
    book.incChooseCourseTA(1, 0, 1, 0);
    book.incChooseCourseVS(3, 1, 0, 1);
    book.incChooseCourseNT(5, 1, 1, 1);
    book.incChooseCourseST(4, 2);
    // These 7 seconds lie outside any game, which sets the running time of 1142 apart from the
    // play time of 1135. The sum is below the one-hour limit of a single step.
    g_fakeMs += 7000;
    book.syncTimeTotal();
    // A second month is needed to fill both snapshots; the April one becomes the previous one.
    g_fakeWall = midMonth(2026, 4);
    book.updateMonthlyStatistics();
    sBookKeepingRecord record;
    book.copyRecord(record);
    // The wall clock's reading of a month depends on the zone; the snapshot dates are pinned.
    record.monthly[0].date = 0x6A000000u;
    record.monthly[1].date = 0x69000000u;
    // The pinned dates are in the returned copy alone; the book keeps the real ones.
    return record;
}

TEST_F(BookKeepingTest, RecordIsExactly1092BytesAtPinnedOffsets)
{
    static_assert(sizeof(sBookKeepingRecord) == 1092);
    const sBookKeepingRecord record = scriptedRecord(book);
    uint8_t bytes[1092];
    std::memcpy(bytes, &record, sizeof bytes);
    // The low byte comes first, so the checks pin the byte order as well as the offsets. Reading
    // single bytes also avoids unaligned access.
    auto u16 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(u32(0), 1u) << "version";
    EXPECT_EQ(u32(4), 1142u) << "running time since the record was attached";
    EXPECT_EQ(u32(8), 1135u) << "play time";
    EXPECT_EQ(u32(12), 1000u) << "longest";
    EXPECT_EQ(u32(16), 135u) << "shortest";
    EXPECT_EQ(u32(20), 2u) << "games";
    EXPECT_EQ(u16(24), 3u) << "cards issued";
    EXPECT_EQ(u16(26), 1u) << "card plays";
    EXPECT_EQ(u16(28), 1u) << "cards printed";
    EXPECT_EQ(u16(30), 199u) << "roller countdown";
    EXPECT_EQ(u16(32), 197u) << "stocker countdown";
    EXPECT_EQ(u16(34), 1u) << "disconnects";
    EXPECT_EQ(u16(36), 2u) << "power-offs";
    EXPECT_EQ(u16(38), 1u) << "cars bought";
    EXPECT_EQ(u16(40 + 2 * 5), 1u) << "net error 5";
    EXPECT_EQ(u16(56 + 2 * 2), 1u) << "mode 2 played";
    EXPECT_EQ(u16(64 + 2 * 0), 1u) << "mode 0 continued";
    EXPECT_EQ(u16(72 + 2 * 4), 1u) << "histogram bin 4 (135 s)";
    EXPECT_EQ(u16(72 + 2 * 31), 1u) << "histogram bin 31 (1000 s)";
    EXPECT_EQ(u32(152 + 4 * 0), 135u) << "mode 0 time";
    // A car slot takes 10 bytes, a 2-byte id and four 2-byte counts. 32 slots from offset 168 end
    // at 488, where the course tables begin.
    EXPECT_EQ(u16(168 + 10 * 2), 0x0205u) << "car slot 2 id";
    EXPECT_EQ(u16(168 + 10 * 2 + 2 + 2 * 1), 1u) << "car slot 2 kind 1";
    EXPECT_EQ(u16(168 + 10 * 4), 0xFFFFu) << "car slot 4 empty";
    // The cell is course * 8 + time * 4 + weather * 2 + direction, here 8 + 0 + 2 + 0 = 10, which
    // is byte 508. Each table has 6 * 8 cells of 2 bytes, 96 in all, hence the starts at 488, 584
    // and 680.
    EXPECT_EQ(u16(488 + 2 * (1 * 8 + 0 * 4 + 1 * 2 + 0)), 1u) << "TA course 1 day wet normal";
    EXPECT_EQ(u16(584 + 2 * (3 * 8 + 1 * 4 + 0 * 2 + 1)), 1u) << "VS course 3 night dry reverse";
    EXPECT_EQ(u16(680 + 2 * (5 * 8 + 7)), 1u) << "NT course 5 night wet reverse";
    EXPECT_EQ(u16(776 + 2 * (4 * 6 + 2)), 1u) << "ST course 4 rival 2";
    EXPECT_EQ(u32(848), 0x6A000000u) << "latest snapshot date";
    EXPECT_EQ(u16(852), uint32_t((2026 - 1900) * 12 + 4)) << "latest snapshot month";
    EXPECT_EQ(u32(856), 2u) << "latest snapshot games";
    // A snapshot takes 36 bytes, so the previous one starts at 848 + 36 = 884 and ends at 920,
    // where the reserved bytes begin.
    EXPECT_EQ(u16(852 + 36), uint32_t((2026 - 1900) * 12 + 3)) << "previous snapshot month";
    for (size_t i = 920; i < 1092; ++i)
        EXPECT_EQ(bytes[i], 0) << "reserved byte " << i;
}

TEST_F(BookKeepingTest, RecordBytesMatchTheGoldenFile)
{
    const sBookKeepingRecord record = scriptedRecord(book);
    const uint8_t* first = reinterpret_cast<const uint8_t*>(&record);
    const Bytes made(first, first + sizeof record);
    // A run with the variable set compares the record with the file it has just written, so only a
    // run without it tests the layout. The data folder must already exist, as ofstream does not
    // create it.
    if (std::getenv("RC_WRITE_BOOKKEEPING_GOLDEN") != nullptr) {
        std::ofstream out(goldenPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(made.data()), std::streamsize(made.size()));
    }
    std::ifstream in(goldenPath(), std::ios::binary);
    ASSERT_TRUE(in.good()) << goldenPath() << " missing; run with RC_WRITE_BOOKKEEPING_GOLDEN=1";
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const Bytes golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loop below runs over the golden file's size and indexes the record with it, so a longer
    // file has to stop the test here.
    ASSERT_EQ(golden.size(), 1092u);
    for (size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(made[i], golden[i]) << "stored layout changed at byte " << i;
}

} // namespace bookkeeping_test
