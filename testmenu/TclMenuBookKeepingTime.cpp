// The bookkeeping pages of times: the play times with their histogram (the chain's last page)
// and the monthly record (no menu constructs it).
#include "cabinet/cBookKeeping.h"
#include "testmenu/TclFormat.h"
#include "testmenu/TclMenuBookKeeping.h"
#include "testmenu/amCountFormat.h"

#include <ctime>

namespace {

using Row = TclBookKeepingRow;

// OnEnter addresses rows 0 to 4 by literal index and the histogram from kFIRST_HISTO_ROW on, so a
// row inserted or moved here needs the same change there.
constexpr Row kPLAYTIME_ROWS[] = {
    {"TOTAL TIME             ", Row::VALUE},  {"PLAY  TIME             ", Row::VALUE},
    {" AVERAGE  PLAY TIME    ", Row::VALUE},  {" LONGEST  PLAY TIME    ", Row::VALUE},
    {" SHORTEST PLAY TIME    ", Row::VALUE},  {" ", Row::VALUE},
    {"PLAY TIME HISTOGRAM", Row::VALUE},      {" ", Row::VALUE},
    {" 0M00S - 0M59S          ", Row::VALUE}, {" 1M00S - 1M59S          ", Row::VALUE},
    {" 2M00S - 2M29S          ", Row::VALUE}, {" 2M30S - 2M59S          ", Row::VALUE},
    {" 3M00S - 3M29S          ", Row::VALUE}, {" 3M30S - 3M59S          ", Row::VALUE},
    {" 4M00S - 4M29S          ", Row::VALUE}, {" 4M30S - 4M59S          ", Row::VALUE},
    {" 5M00S - 5M29S          ", Row::VALUE}, {" 5M30S - 5M59S          ", Row::VALUE},
    {" 6M00S - 6M29S          ", Row::VALUE}, {" 6M30S - 6M59S          ", Row::VALUE},
    {" 7M00S - 7M29S          ", Row::VALUE}, {" 7M30S - 7M59S          ", Row::VALUE},
    {" 8M00S - 8M29S          ", Row::VALUE}, {" 8M30S - 8M59S          ", Row::VALUE},
    {" 9M00S - 9M29S          ", Row::VALUE}, {" 9M30S - 9M59S          ", Row::VALUE},
    {"10M00S -10M29S          ", Row::VALUE}, {"OVER    10M30S          ", Row::VALUE},
};
constexpr int32_t kPLAYTIME_ROW_COUNT = int32_t(sizeof kPLAYTIME_ROWS / sizeof kPLAYTIME_ROWS[0]);
char s_playTimeValues[kPLAYTIME_ROW_COUNT][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];
// The row of the caption " 0M00S - 0M59S"; the 20 histogram lines fill rows 8 to 27.
constexpr int32_t kFIRST_HISTO_ROW = 8;
// The histogram's bins are 30 s wide; the first two lines fold two bins each, the last line
// everything from bin 21 on (bin 31 holds 930 s and more).
struct BinRange
{
    // Both ends are inclusive.
    long first;
    long last;
};
constexpr BinRange kHISTO_BINS[] = {
    {0, 1},   {2, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},   {8, 8},
    {9, 9},   {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15},
    {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 31},
};
// Keeps one caption per bin range, so the running row in OnEnter cannot leave the table.
static_assert(kFIRST_HISTO_ROW + sizeof kHISTO_BINS / sizeof kHISTO_BINS[0] == kPLAYTIME_ROW_COUNT);

// Row 0 takes the month, row 2 the time of storing and the other captioned rows a count. The
// indices are literals in OnEnter and in kMONTHLY_NUMBER_ROWS, and all three places must agree.
constexpr Row kMONTHLY_ROWS[] = {
    {"MONTHLY RECORD OF ...  ", Row::VALUE}, {" ", Row::VALUE},
    {"STORED TIME            ", Row::VALUE}, {" ", Row::VALUE},
    {"NUMBER OF GAMES        ", Row::VALUE}, {" NUMBER OF VIRANE      ", Row::VALUE},
    {" NUMBER OF TIME ATTACK ", Row::VALUE}, {" NUMBER OF IN-STORE VS ", Row::VALUE},
    {" NUMBER OF QUARNET VS  ", Row::VALUE}, {" ", Row::VALUE},
    {"NUMBER OF CARD SELL    ", Row::VALUE}, {"NUMBER OF CARD PLAY    ", Row::VALUE},
    {"NUMBER OF CAR ADDITION ", Row::VALUE},
};
constexpr int32_t kMONTHLY_ROW_COUNT = int32_t(sizeof kMONTHLY_ROWS / sizeof kMONTHLY_ROWS[0]);
char s_monthlyValues[kMONTHLY_ROW_COUNT][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];
// The number rows of the monthly page.
constexpr int32_t kMONTHLY_NUMBER_ROWS[] = {0, 4, 5, 6, 7, 8, 10, 11, 12};

} // namespace

TCL_MENU_BOOKKEEPING_PLAYTIME_TRV::TCL_MENU_BOOKKEEPING_PLAYTIME_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_BOOKKEEPING_PAGE(owner, 32, kPLAYTIME_ROWS, kPLAYTIME_ROW_COUNT, &s_playTimeValues[0][0],
                           kVALUE_SIZE, "PRESS TEST BUTTON TO EXIT")
{}

TCL_MENU_BOOKKEEPING_PLAYTIME_TRV::~TCL_MENU_BOOKKEEPING_PLAYTIME_TRV() = default;

// Writes the times to rows 0 to 4 and the summed bins to the histogram rows, then enters the menu.
// One scratch text serves all the times, so each is put on its row before the next is formatted.
void TCL_MENU_BOOKKEEPING_PLAYTIME_TRV::OnEnter()
{
    SetTitle();
    const cBookKeeping& record = Record();
    char text[kSCRATCH_SIZE];
    am::Uint32Second2strDHMS(text, sizeof text, record.getTimeTotal());
    PutText(0, "%18s", text);
    am::Uint32Second2strDHMS(text, sizeof text, record.getPlayTimeTotal());
    PutText(1, "%18s", text);
    const uint32_t games = record.getPlayTotalCount();
    // Whole seconds, rounded down: 1000 s over 3 games gives 333 s. With no games the division is
    // skipped and the average is 0.
    am::Uint32Second2strMS(text, sizeof text, games ? record.getPlayTimeTotal() / games : 0);
    PutText(2, "%18s", text);
    am::Uint32Second2strMS(text, sizeof text, record.getTimeLongest());
    PutText(3, "%18s", text);
    // The record holds 0xFFFFFFFF until a game has ended: no shortest game yet.
    const uint32_t shortest = record.getTimeShortest();
    am::Uint32Second2strMS(text, sizeof text, shortest == am::kCOUNT_OVERFLOW ? 0 : shortest);
    PutText(4, "%18s", text);
    int32_t row = kFIRST_HISTO_ROW;
    for (const BinRange& bins : kHISTO_BINS) {
        uint32_t count = 0;
        // Adds up the bins of one line; for the last line these are the 11 bins from 21 to 31.
        for (long bin = bins.first; bin <= bins.last; ++bin)
            count += record.getTimeHistoTotal(bin);
        PutCount(row++, "%18s", count);
    }
    TCL_MENU::OnEnter();
}

TCL_MENU_BOOKKEEPING_MONTHLY_TRV::TCL_MENU_BOOKKEEPING_MONTHLY_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_BOOKKEEPING_PAGE(owner, 26, kMONTHLY_ROWS, kMONTHLY_ROW_COUNT, &s_monthlyValues[0][0],
                           kVALUE_SIZE, kGUIDE_CONTINUE)
{}

TCL_MENU_BOOKKEEPING_MONTHLY_TRV::~TCL_MENU_BOOKKEEPING_MONTHLY_TRV() = default;

// Shows the stored monthly report, or placeholders when there is none or its time cannot be
// converted. Either branch writes the same ten rows, because the static texts would otherwise keep
// what an earlier entry left.
void TCL_MENU_BOOKKEEPING_MONTHLY_TRV::OnEnter()
{
    SetTitle();
    const cBookKeeping& record = Record();
    const uint16_t month = record.getReportMonthlyMonth();
    const time_t stored = time_t(record.getReportedDateTime());
    tm local = {};
    // The tests run from left to right, so localtime_r is asked only for a month and a time that
    // are set. It fills local in the machine's time zone and returns null on failure.
    const bool known = month != 0 && stored > 0 && localtime_r(&stored, &local) != nullptr;
    if (known) {
        // The month is a running number counted from January 1900: 1285 is 107 years and 1 month,
        // shown as 2007 / 02. A stored 0 means no report.
        TclFormat(Value(0), m_nValueSize, "%04d / %02d", month / 12 + 1900, month % 12 + 1);
        // tm counts years from 1900 and months from 0, hence the two corrections. The 5 passed
        // below is the length of this array.
        const TclFormatArg date[] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour, local.tm_min};
        TclFormat(Value(2), m_nValueSize, "%04d/%02d/%02d %02d:%02d", date, 5);
        PutCount(4, "%18s", record.getPlayTotalCountMonthly());
        for (int i = 0; i < 4; ++i)
            PutCount(5 + i, "%18s",
                     uint32_t(record.getGameModePlayedMonthly(kMODE_OF_LINE[i]))
                         + record.getGameModeContinuedMonthly(kMODE_OF_LINE[i]));
        PutCount(10, "%18s", record.getCardIssuedMonthly());
        PutCount(11, "%18s", record.getCardPlayedMonthly());
        PutCount(12, "%18s", record.getCarAdditionMonthly());
    } else {
        for (int32_t row : kMONTHLY_NUMBER_ROWS)
            TclFormat(Value(row), m_nValueSize, "N/A");
        TclFormat(Value(2), m_nValueSize, "----/--/-- --:--");
    }
    TCL_MENU::OnEnter();
}
