// The bookkeeping: the count and duration texts of namespace am as tables, then the pages on a
// record the test generates (coin lines from the credit library, modes in the order story, time
// attack, in-shop, online, car slots, course pages by selection, the histogram's folded lines,
// OVERFLOW, the monthly page with and without a completed month) and the chain's walk.
#include "cabinet/amCredit.h"
#include "cabinet/cBookKeeping.h"
#include "testmenu/TclMenuBookKeeping.h"
#include "testmenu/amCountFormat.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace page_bookkeeping_test {

using namespace page_test;
using Lines = std::vector<std::string>;

// ---- am:: ----

TEST(BookKeepingFormat, TextsOfCountsAndDurations)
{
    // Picks which formatter a row calls: a count, or a duration whose largest unit is minutes,
    // hours or days.
    enum Fn { COUNT, MS, HMS, DHMS };
    struct Case
    {
        const char* name;
        Fn fn;
        uint32_t value;
        // Null asks for the formatter's built-in layout. COUNT rows leave it null because
        // Uint32Count2Str is called without a format.
        const char* format;
        // The size told to the formatter, terminator included. It must stay at 128 or below,
        // because the loop also reads buffer[size] from a 129-byte buffer.
        size_t size;
        // 0 when the whole text fits, -1 when it was cut. A cut text is still terminated, so
        // `text` holds the shortened form.
        int result;
        const char* text;
    };
    // The rows pair values on either side of a limit. With size 5, 1234 fits with its terminator
    // and 12345 is cut to "1234". 0xFFFFFFFF is the overflow mark, so 0xFFFFFFFE is the largest
    // value printed as a number. 90061 is 86400 + 3600 + 60 + 1, one of each unit. The largest
    // unit of a layout is not wrapped: 3725 seconds give 62M 5S in minutes and 1H 2M 5S in hours.
    const Case cases[] = {
        {"count 0", COUNT, 0, nullptr, 128, 0, "0"},
        {"largest count", COUNT, 0xFFFFFFFEu, nullptr, 128, 0, "4294967294"},
        {"overflowed count", COUNT, 0xFFFFFFFFu, nullptr, 128, 0, "OVERFLOW"},
        {"count that fills the buffer", COUNT, 12345, nullptr, 5, -1, "1234"},
        {"count that just fits", COUNT, 1234, nullptr, 5, 0, "1234"},
        {"overflow cut", COUNT, 0xFFFFFFFFu, nullptr, 4, -1, "OVE"},
        {"0 seconds", MS, 0, nullptr, 128, 0, "0M 0S"},
        {"125 seconds", MS, 125, nullptr, 128, 0, "2M 5S"},
        {"minutes beyond an hour", MS, 3725, nullptr, 128, 0, "62M 5S"},
        {"own format", MS, 125, "%02luM%02luS", 128, 0, "02M05S"},
        {"overflowed duration", MS, 0xFFFFFFFFu, nullptr, 128, 0, "OVERFLOW"},
        {"3725 seconds", HMS, 3725, nullptr, 128, 0, "1H 2M 5S"},
        {"hours beyond a day", HMS, 90061, nullptr, 128, 0, "25H 1M 1S"},
        {"90061 seconds", DHMS, 90061, nullptr, 128, 0, "   1D 1H 1M 1S"},
        {"largest duration", DHMS, 0xFFFFFFFEu, nullptr, 128, 0, "49710D 6H28M14S"},
        {"a format's stray conversion is copied", DHMS, 60, "%n%luD", 128, 0, "%n0D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte more than the largest size in the table, so that even a 128-byte row has a
        // guard byte behind it.
        char buffer[129];
        // The fill makes a stray write visible. Without it the guard byte would be indeterminate
        // and the last check of the loop would mean nothing.
        std::memset(buffer, 'x', sizeof buffer);
        int result = 0;
        switch (c.fn) {
        case COUNT:
            result = am::Uint32Count2Str(buffer, c.size, c.value);
            break;
        case MS:
            result = am::Uint32Second2strMS(buffer, c.size, c.value, c.format);
            break;
        case HMS:
            result = am::Uint32Second2strHMS(buffer, c.size, c.value, c.format);
            break;
        case DHMS:
            result = am::Uint32Second2strDHMS(buffer, c.size, c.value, c.format);
            break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(buffer, c.text);
        // buffer[size] is the first byte the formatter was not given. For 12345 with size 5,
        // "1234" and its terminator take bytes 0 to 4, and byte 5 must still be 'x'.
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the given size";
    }
    // A null buffer: -1 and nothing written anywhere.
    EXPECT_EQ(am::Uint32Count2Str(nullptr, 16, 5), -1);
    EXPECT_EQ(am::Uint32Second2strMS(nullptr, 16, 5), -1);
    EXPECT_EQ(am::Uint32Second2strHMS(nullptr, 16, 5), -1);
    EXPECT_EQ(am::Uint32Second2strDHMS(nullptr, 16, 5), -1);
    char one = 'x';
    EXPECT_EQ(am::Uint32Count2Str(&one, 0, 5), -1);
    // With size 0 there is no room even for a terminator, so the byte must stay as it was.
    EXPECT_EQ(one, 'x') << "size 0 writes nothing";
}

// The split functions return their parts through references, largest unit first, and report the
// overflow mark with -1 and zeroed parts.
TEST(BookKeepingFormat, SplittingDurations)
{
    // Starting at 9, a value none of the expected results contain, tells a part the call wrote
    // from one it left alone.
    uint32_t d = 9, h = 9, m = 9, s = 9;
    EXPECT_EQ(am::Uint32Second2MS(m, s, 125), 0);
    EXPECT_EQ((std::vector<uint32_t>{m, s}), (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(am::Uint32Second2HMS(h, m, s, 3725), 0);
    EXPECT_EQ((std::vector<uint32_t>{h, m, s}), (std::vector<uint32_t>{1, 2, 5}));
    EXPECT_EQ(am::Uint32Second2DHMS(d, h, m, s, 90061), 0);
    EXPECT_EQ((std::vector<uint32_t>{d, h, m, s}), (std::vector<uint32_t>{1, 1, 1, 1}));
    // m and s still hold 1 from the split before, so the zeros checked next were written by the
    // failing call itself.
    EXPECT_EQ(am::Uint32Second2MS(m, s, 0xFFFFFFFFu), -1);
    EXPECT_EQ((std::vector<uint32_t>{m, s}), (std::vector<uint32_t>{0, 0}));
    // Back to 9, since the previous failure left m and s at 0 and those leftovers would satisfy
    // the next check on their own.
    d = h = m = s = 9;
    EXPECT_EQ(am::Uint32Second2HMS(h, m, s, 0xFFFFFFFFu), -1);
    EXPECT_EQ((std::vector<uint32_t>{h, m, s}), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(am::Uint32Second2DHMS(d, h, m, s, 0xFFFFFFFFu), -1);
    EXPECT_EQ((std::vector<uint32_t>{d, h, m, s}), (std::vector<uint32_t>{0, 0, 0, 0}));
}

// ---- Pages ----

// A bottom page standing for the root, so the chain has somewhere to return to.
class Bottom : public TCL_MENU
{
public:
    Bottom() : m_exit("EXIT", nullptr)
    {
        AddItem(&m_exit);
        SetCursor(-1);
    }

private:
    // A member, so the address handed to AddItem stays valid while the page is in use.
    TCL_LINK_ITEM m_exit;
};

// A test takes a cleared record, changes the fields it is about, installs it and then enters a
// page. The pages pick up their figures in OnEnter, so a record installed while a page is open
// needs another OnEnter before its captions are checked.
class PageBookKeeping : public ::testing::Test
{
protected:
    // Declared before m_run, so the cabinet is built first and is still there when the runner is
    // destroyed.
    Cabinet cabinet;

    // A fatal failure here keeps googletest from running the test body, so no test works on a
    // cabinet that did not start.
    void SetUp() override { ASSERT_TRUE(cabinet.start()); }

    // A cleared record with cars in slots 0 to `cars` - 1 (ids 100, 101, ...).
    static sBookKeepingRecord clearedRecord(size_t cars)
    {
        // clearedRecord(20) yields the ids 100 to 119. With 0 cars the list is empty and no slot
        // holds a car.
        std::vector<uint16_t> ids;
        for (size_t i = 0; i < cars; ++i)
            ids.push_back(uint16_t(100 + i));
        // A separate bookkeeping object does the clearing, so the record gets the values reset()
        // really gives, such as the shortest time of 0xFFFFFFFF, and the cabinet's own record is
        // not involved.
        cBookKeeping scratch;
        scratch.attach(nullptr, nullptr);
        scratch.reset(ids.data(), ids.size());
        sBookKeepingRecord record{};
        scratch.copyRecord(record);
        return record;
    }
    // Reading the record back proves that the pages will see exactly these bytes. The ASSERTs end
    // only this helper, not the calling test, which goes on with the failure recorded.
    void install(const sBookKeepingRecord& record)
    {
        cBookKeeping* book = cabinet.system().getBookKeeping();
        ASSERT_NE(book, nullptr);
        book->attach(&record, nullptr);
        sBookKeepingRecord back{};
        ASSERT_TRUE(book->copyRecord(back));
        ASSERT_EQ(std::memcmp(&back, &record, sizeof record), 0) << "the record passed its checks";
    }

    // The captions between the title and the guide.
    static Lines lines(TCL_MENU& page)
    {
        // Item 0 is the title and the last item is the guide, so a page of 10 items gives items 1
        // to 8. Index i of the result is therefore item i + 1 of the page.
        Lines out;
        for (int i = 1; i + 1 < page.GetItemCount(); ++i)
            out.push_back(captionOf(page, i));
        return out;
    }
    // Appends the value right-aligned in a field of `width` columns. The value must not be longer
    // than the width, because the unsigned subtraction would wrap to a huge count of spaces. "3"
    // in 18 columns becomes 17 spaces and the digit.
    static std::string right(const char* caption, const std::string& value, int width)
    {
        return std::string(caption) + std::string(size_t(width) - value.size(), ' ') + value;
    }
    // A direction line of a course page: dry and wet counts, 18 columns each.
    static std::string directions(const char* caption, const char* dry, const char* wet)
    {
        // The inner call appends the dry field and its result serves as caption for the wet one,
        // making 36 columns after the caption. The c_str() pointer is good here because the
        // temporary string lives until the whole expression ends.
        return right(right(caption, dry, 18).c_str(), wet, 18);
    }
    // Enters a page alone on a test root and leaves it open.
    void enter(TCL_MENU& page)
    {
        // A second enter() in the same test replaces the runner, so each page opens on a fresh
        // root.
        m_run = std::make_unique<Runner>();
        m_run->open(page);
    }
    std::unique_ptr<Runner> m_run;
};

TEST_F(PageBookKeeping, CoinPageShowsTheCreditCountersTakenAtEntry)
{
    ASSERT_GE(amCreditAddCoin(0, 3, true), 0);
    ASSERT_GE(amCreditAddCoin(1, 2, true), 0);
    ASSERT_GE(amCreditAddCoin(2, 7, true), 0); // chute 3: counted, never shown
    ASSERT_GE(amCreditAddService(4), 0);
    // The totals and coin credits are expected as the library reports them, so the test does not
    // depend on how many coins make a credit. They are read before the page opens and before the
    // later coin is added.
    uint32_t c[AM_CREDIT_COUNTERS] = {};
    ASSERT_EQ(amCreditGetCounters(c, nullptr), AM_CREDIT_OK);

    TCL_MENU_BOOKKEEPING_TRV chain;
    auto& coin = *chain.GetPage(0);
    enter(coin);
    EXPECT_EQ(captionOf(coin, 0), "BOOKKEEPING 1/3");
    const Lines expected = {
        right("COIN 1              ", "3", 18),
        right("COIN 2              ", "2", 18),
        right("TOTAL COINS         ", std::to_string(c[4]), 18),
        " ",
        right("COIN CREDITS        ", std::to_string(c[5]), 18),
        right("SERVICE CREDITS     ", "4", 18),
        right("TOTAL CREDITS       ", std::to_string(c[7]), 18),
        " ",
    };
    EXPECT_EQ(lines(coin), expected);
    EXPECT_EQ(expected[0].size(), 38u);
    // -1 means that no item has this caption. The seven coins of chute 3 have no line of their
    // own.
    EXPECT_EQ(findItem(coin, "COIN 3"), -1);
    EXPECT_EQ(findItem(coin, "COIN 4"), -1);
    EXPECT_EQ(captionOf(coin, coin.GetItemCount() - 1), "PRESS TEST BUTTON TO CONTINUE");

    // A coin while the page is shown changes nothing; a new entry reads it.
    ASSERT_GE(amCreditAddCoin(0, 1, true), 0);
    EXPECT_EQ(captionOf(coin, 1), right("COIN 1              ", "3", 18));
    // Calling OnEnter directly stands for a new visit: the 3 coins taken before and the one added
    // meanwhile make 4.
    coin.OnEnter();
    EXPECT_EQ(captionOf(coin, 1), right("COIN 1              ", "4", 18));
}

TEST_F(PageBookKeeping, ChainShowsItsThreePagesThenReturns)
{
    // The root page and the chain are declared before the runner, so they outlive it.
    Bottom bottom;
    TCL_MENU_BOOKKEEPING_TRV chain;
    Runner run;
    run.open(bottom);
    ASSERT_GE(run.test().AddMenu(&chain), 0);
    // The added page has to become the top menu before the loop looks at it. The same two frames
    // follow each TEST press below.
    run.frames(2);
    const char* const titles[] = {"BOOKKEEPING 1/3", "BOOKKEEPING 2/3", "BOOKKEEPING 3/3"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(titles[page]);
        EXPECT_EQ(run.test().GetTopMenu(), chain.GetPage(page));
        EXPECT_EQ(captionOf(*chain.GetPage(page), 0), titles[page]);
        run.decide();
        run.frames(2);
    }
    EXPECT_EQ(run.test().GetTopMenu(), &bottom) << "after the last page the opener is back";
    EXPECT_EQ(captionOf(*chain.GetPage(2), chain.GetPage(2)->GetItemCount() - 1),
              "PRESS TEST BUTTON TO EXIT");
    EXPECT_EQ(chain.GetPage(3), nullptr);
}

TEST_F(PageBookKeeping, PlayCountPageOrdersTheModesAndSumsEveryCarSlot)
{
    sBookKeepingRecord r = clearedRecord(32);
    r.playTotalCount = 0xFFFFFFFFu;
    // Distinct numbers reveal the order of the rows: the page prints indexes 0, 1, 3, 2, so
    // in-store versus (13 / 23) comes before online (12 / 22).
    const uint16_t played[4] = {10, 11, 12, 13};
    const uint16_t continued[4] = {20, 21, 22, 23};
    std::memcpy(r.gameModePlayed, played, sizeof played);
    std::memcpy(r.gameModeContinued, continued, sizeof continued);
    // The highest 16-bit count is an ordinary number on the page. Only 0xFFFFFFFF, as in the total
    // above, turns into OVERFLOW.
    r.cardIssued = 65535;
    r.cardPlayed = 7;
    // Index 2 is the count of additions. The page adds it up over the slots in more than 16 bits:
    // 5 + 65535 = 65540.
    r.carSlot[0].count[2] = 5;
    r.carSlot[31].count[2] = 65535; // beyond the car pages, still summed
    install(r);

    TCL_MENU_BOOKKEEPING_TRV chain;
    auto& page = *chain.GetPage(1);
    enter(page);
    const Lines expected = {
        right("NUMBER OF GAMES        ", "OVERFLOW", 22),
        " ",
        "                       FIRST PLAY /  CONTINUE",
        "NUMBER OF VIRANE               10 /        20",
        "NUMBER OF TIME ATTACK          11 /        21",
        "NUMBER OF IN-STORE VS          13 /        23",
        "NUMBER OF QUARNET VS           12 /        22",
        " ",
        right("NUMBER OF CARD SELL    ", "65535", 22),
        right("NUMBER OF CARD PLAY    ", "7", 22),
        right("NUMBER OF CAR ADDITION ", "65540", 22),
    };
    EXPECT_EQ(lines(page), expected);
}

TEST_F(PageBookKeeping, EmptyRecordShowsZeros)
{
    install(clearedRecord(0));
    TCL_MENU_BOOKKEEPING_TRV chain;
    auto& page = *chain.GetPage(1);
    enter(page);
    // Item numbers count the title as 0, so this is the row after the blank and the column
    // heading.
    EXPECT_EQ(captionOf(page, 4), "NUMBER OF VIRANE                0 /         0");
    EXPECT_EQ(captionOf(page, 11), right("NUMBER OF CAR ADDITION ", "0", 22));
}

TEST_F(PageBookKeeping, CarPagesShowTheirSlotsAndZerosForEmptyOnes)
{
    sBookKeepingRecord r = clearedRecord(20); // slots 20 to 31 hold no car
    // Every slot and kind gets its own number, so a mixed-up row or column shows. Slot 1 holds 11,
    // 12 and 13, and its total is 36. The slots without a car are filled too, which proves that
    // the page goes by the car and not by the counts.
    for (int slot = 0; slot < 32; ++slot)
        for (int kind = 0; kind < 3; ++kind)
            r.carSlot[slot].count[kind] = uint16_t(slot * 10 + kind + 1);
    install(r);

    TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV first(nullptr);
    enter(first);
    EXPECT_EQ(captionOf(first, 0), "BOOKKEEPING 0/0") << "no owner";
    EXPECT_EQ(captionOf(first, 1), " [CAR TYPE]            Total  NoCard UseCard     Add");
    EXPECT_EQ(captionOf(first, 3), "KESTREL GT(KR16)           6       1       2       3");
    EXPECT_EQ(captionOf(first, 4), "MERLIN GT(KR16)           36      11      12      13");
    EXPECT_EQ(captionOf(first, 8), " ");
    EXPECT_EQ(captionOf(first, 19), "HQ SPYDER (HQ1)          426     141     142     143");

    TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV second(nullptr);
    enter(second);
    // The second page carries on at slot 15: 151 + 152 + 153 = 456.
    EXPECT_EQ(captionOf(second, 3), "ROTA II (RW3S)           456     151     152     153");
    EXPECT_EQ(captionOf(second, 12), "LYNX X4 (LN9B)             0       0       0       0")
        << "slot 22 holds no car";
    EXPECT_EQ(captionOf(second, 17), "DALIA-PD                   0       0       0       0");
}

TEST_F(PageBookKeeping, CoursePagesFollowTheirSelection)
{
    sBookKeepingRecord r = clearedRecord(0);
    // [course][night][wet][reverse]; time attack, in-shop and online apart.
    r.courseTA[0][0][0][0] = 1;
    // Day and night are added together, while wet and reverse pick the column and the row. LEFT
    // dry is 1 + 2 = 3, RIGHT wet is 3, and the course total is 6.
    r.courseTA[0][1][0][0] = 2;
    r.courseTA[0][0][1][1] = 3;
    r.courseVS[0][0][0][1] = 40;
    r.courseNT[0][1][1][0] = 500;
    for (int night = 0; night < 2; ++night)
        for (int wet = 0; wet < 2; ++wet)
            for (int reverse = 0; reverse < 2; ++reverse)
                r.courseTA[5][night][wet][reverse] = 65535;
    install(r);

    struct Case
    {
        const char* name;
        enmTRV_PLAYNUM_COURSESELECT selection;
        const char* total;
        // Strings rather than pointers, because directions() returns a temporary that a stored
        // pointer would outlive.
        std::string first;
        std::string second;
    };
    const Case cases[] = {
        {"time attack", TRV_PLAYNUM_COURSESELECT_TIMEATTACK, "6",
         directions("  LEFT              ", "3", "0"),
         directions("  RIGHT             ", "0", "3")},
        {"in-shop versus", TRV_PLAYNUM_COURSESELECT_VS, "40",
         directions("  LEFT              ", "0", "0"),
         directions("  RIGHT             ", "40", "0")},
        {"any other value: online", enmTRV_PLAYNUM_COURSESELECT(7), "500",
         directions("  LEFT              ", "0", "500"),
         directions("  RIGHT             ", "0", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV page(nullptr, c.selection);
        enter(page);
        EXPECT_EQ(captionOf(page, 1), right("VESKALA     ", c.total, 14));
        EXPECT_EQ(captionOf(page, 2), "                                   DRY               WET");
        EXPECT_EQ(captionOf(page, 3), c.first);
        EXPECT_EQ(captionOf(page, 4), c.second);
        // A course without plays proves that the counts of the first one do not spill over.
        EXPECT_EQ(captionOf(page, 6), right("TERVO       ", "0", 14));
    }
    // Totals are summed in 32 bits: eight counts of 65535.
    TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV second(nullptr,
                                                          TRV_PLAYNUM_COURSESELECT_TIMEATTACK);
    enter(second);
    EXPECT_EQ(captionOf(second, 6), right("KARVELO     ", "524280", 14));
    // Each figure joins the day and the night count: 2 x 65535 = 131070.
    EXPECT_EQ(captionOf(second, 8), directions("  OUTBOUND          ", "131070", "131070"));
    EXPECT_EQ(captionOf(second, 4), directions("  REVERSE           ", "0", "0"));
}

TEST_F(PageBookKeeping, RivalPagesShowStoryPlaysAndSpecialWithoutNumber)
{
    sBookKeepingRecord r = clearedRecord(0);
    // The second index starts at 0 and the caption at 1, so [3][4] appears as BORUN-5 and [5][5]
    // as KARVELO-6.
    r.courseST[3][4] = 9;
    r.courseST[5][5] = 65535;
    install(r);
    TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV first(nullptr);
    enter(first);
    EXPECT_EQ(captionOf(first, 1), "GAME / VIRANE SENKI");
    EXPECT_EQ(captionOf(first, 3), right("VESKALA-1           ", "0", 18));
    EXPECT_EQ(captionOf(first, 19), right("BORUN-5             ", "9", 18));
    TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV second(nullptr);
    enter(second);
    EXPECT_EQ(captionOf(second, 12), right("KARVELO-6           ", "65535", 18));
    EXPECT_EQ(captionOf(second, 14), "SPECIAL             ");
}

TEST_F(PageBookKeeping, PlayTimePageFoldsTheHistogram)
{
    sBookKeepingRecord r = clearedRecord(0);
    EXPECT_EQ(r.timeShortest, 0xFFFFFFFFu) << "no game has ended";
    install(r);
    TCL_MENU_BOOKKEEPING_TRV chain;
    auto& page = *chain.GetPage(2);
    enter(page);
    EXPECT_EQ(captionOf(page, 0), "BOOKKEEPING 3/3");
    EXPECT_EQ(captionOf(page, 1), right("TOTAL TIME             ", "   0D 0H 0M 0S", 18));
    // Average, longest and shortest time before any game. The average must cope with a play count
    // of 0, and the shortest time's 0xFFFFFFFF reads as 0M 0S here, not as OVERFLOW. The substr
    // skips the 23-column caption.
    for (int row : {3, 4, 5})
        EXPECT_EQ(captionOf(page, row).substr(23), right("", "0M 0S", 18)) << row;
    EXPECT_EQ(captionOf(page, 7), "PLAY TIME HISTOGRAM");
    for (int row = 9; row <= 28; ++row)
        EXPECT_EQ(captionOf(page, row).substr(24), right("", "0", 18)) << row;

    // Three games of 60 s (bin 2), one of 629 s (bin 20), 630 s (bin 21) and over (bin 31).
    r.timeTotal = 90061;
    // 420 seconds over the 4 games set next give an average of 105 seconds, shown as 1M45S.
    r.playTimeTotal = 7 * 60;
    r.playTotalCount = 4;
    r.timeLongest = 0xFFFFFFFFu;
    r.timeShortest = 59;
    // A bin spans 30 seconds, but the first rows span a minute: bins 0 and 1 make 1 + 2 = 3, and
    // bins 2 and 3 make 3 + 0 = 3. Bin 20 has a row to itself. The last row gathers bin 21 and up,
    // 65535 + 65535 = 131070, so it needs more than 16 bits.
    r.timeHisto[0] = 1;
    r.timeHisto[1] = 2;
    r.timeHisto[2] = 3;
    r.timeHisto[20] = 4;
    r.timeHisto[21] = 65535;
    r.timeHisto[31] = 65535;
    install(r);
    page.OnEnter();
    EXPECT_EQ(captionOf(page, 1), right("TOTAL TIME             ", "   1D 1H 1M 1S", 18));
    EXPECT_EQ(captionOf(page, 2), right("PLAY  TIME             ", "   0D 0H 7M 0S", 18));
    EXPECT_EQ(captionOf(page, 3), right(" AVERAGE  PLAY TIME    ", "1M45S", 18));
    EXPECT_EQ(captionOf(page, 4), right(" LONGEST  PLAY TIME    ", "OVERFLOW", 18));
    EXPECT_EQ(captionOf(page, 5), right(" SHORTEST PLAY TIME    ", "0M59S", 18));
    EXPECT_EQ(captionOf(page, 9), right(" 0M00S - 0M59S          ", "3", 18));
    EXPECT_EQ(captionOf(page, 10), right(" 1M00S - 1M59S          ", "3", 18));
    EXPECT_EQ(captionOf(page, 27), right("10M00S -10M29S          ", "4", 18));
    EXPECT_EQ(captionOf(page, 28), right("OVER    10M30S          ", "131070", 18));
}

TEST_F(PageBookKeeping, MonthlyPageNeedsACompletedMonth)
{
    install(clearedRecord(0));
    TCL_MENU_BOOKKEEPING_MONTHLY_TRV page(nullptr);
    enter(page);
    // The rows left out are blank lines and the stored time, which has its own placeholder checked
    // below.
    for (int row : {1, 5, 6, 7, 8, 9, 11, 12, 13})
        EXPECT_EQ(captionOf(page, row).substr(23), "N/A") << row;
    EXPECT_EQ(captionOf(page, 3), "STORED TIME            ----/--/-- --:--");

    sBookKeepingRecord r = clearedRecord(0);
    tm when = {};
    // tm counts years from 1900 and months from 0, so 107 and 6 mean July 2007.
    when.tm_year = 107;
    when.tm_mon = 6;
    when.tm_mday = 2;
    when.tm_hour = 9;
    when.tm_min = 5;
    // -1 lets mktime work out daylight saving itself. It takes local time, so the page prints
    // 09:05 in whatever time zone the test runs.
    when.tm_isdst = -1;
    const time_t stored = mktime(&when);
    r.monthly[0] = {uint32_t(stored), 1290, 1, 30, {5, 7, 9, 11}, {1, 1, 1, 1}, 9, 8, 3, 0};
    // The page shows the newer entry minus this older one. Games are 30 - 10 = 20, taken from
    // their own field and not from the modes. A mode adds first plays and continues before
    // subtracting: 5 + 1 - 1 = 5 for the story. Cards sold are 9 - 4 = 5, cards played 8 - 4 = 4,
    // cars added 3 - 1 = 2.
    r.monthly[1] = {
        uint32_t(stored - 86400 * 30), 1289, 1, 10, {1, 2, 3, 4}, {0, 0, 0, 0}, 4, 4, 1, 0};
    install(r);
    page.OnEnter();
    const Lines expected = {
        "MONTHLY RECORD OF ...  2007 / 06",         " ",
        "STORED TIME            2007/07/02 09:05",  " ",
        right("NUMBER OF GAMES        ", "20", 18), right(" NUMBER OF VIRANE      ", "5", 18),
        right(" NUMBER OF TIME ATTACK ", "6", 18),  right(" NUMBER OF IN-STORE VS ", "8", 18),
        right(" NUMBER OF QUARNET VS  ", "7", 18),  " ",
        right("NUMBER OF CARD SELL    ", "5", 18),  right("NUMBER OF CARD PLAY    ", "4", 18),
        right("NUMBER OF CAR ADDITION ", "2", 18),
    };
    // In-store versus shows 11 + 1 - 4 = 8 from index 3, and online 9 + 1 - 3 = 7 from index 2,
    // the same swapped order as on the play count page.
    EXPECT_EQ(lines(page), expected);
}

} // namespace page_bookkeeping_test
