/*
 * Builds the chain of bookkeeping pages and turns counters into their text. A page's constructor
 * makes items from its row table over static text buffers; on entry the coin page reads the credit
 * library and the play-count page the cabinet's record, and both format the numbers into those
 * buffers. Rows are addressed by table index, so a table and the row numbers used in its page's
 * OnEnter must change together. The chain creates, numbers and deletes its pages.
 */
#include "testmenu/TclMenuBookKeeping.h"

#include "cabinet/amCredit.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "testmenu/TclFormat.h"
#include "testmenu/amCountFormat.h"

#include <cstring>

// ---- Page frame ----

TCL_BOOKKEEPING_PAGE::TCL_BOOKKEEPING_PAGE(TCL_GENERAL_CONTINUOUS_MENU* owner, int32_t slots,
                                           const TclBookKeepingRow* rows, int32_t rowCount,
                                           char* values, size_t valueSize, const char* guide)
    : TCL_GENERAL_CONTINUOUS_MENU_SUB(owner), m_nSlots(slots), m_pRows(rows), m_nRows(rowCount),
      m_pValues(values), m_nValueSize(valueSize)
{
    // Allocation failure ends the program (operator new).
    m_ppItems = new TCL_ITEM*[size_t(slots)]();
    // Value items show these buffers, so zeroing leaves empty text until OnEnter fills them; rows
    // never written, such as the blank lines, stay empty. The buffer must hold rowCount *
    // valueSize bytes.
    std::memset(values, 0, size_t(rowCount) * valueSize);
    m_pTitle = new TCL_TITLE_ITEM("BOOKKEEPING ?/?");
    Add(m_pTitle);
    for (int32_t row = 0; row < rowCount; ++row) {
        switch (rows[row].kind) {
        case TclBookKeepingRow::VALUE:
            Add(new TCL_STRING_ITEM(rows[row].caption, Value(row)));
            break;
        case TclBookKeepingRow::PLAIN:
            Add(new TCL_ITEM(rows[row].caption));
            break;
        // The row still takes an index, so the rows after it keep their numbers.
        case TclBookKeepingRow::HIDDEN:
            break;
        }
    }
    Add(new TCL_GUIDE_ITEM(guide, 1));
    SetCursor(-1);
}

TCL_BOOKKEEPING_PAGE::~TCL_BOOKKEEPING_PAGE()
{
    // The array starts zeroed, so unused slots are null and deleting them does nothing.
    for (int32_t i = m_nSlots - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
}

// Takes ownership of the item. The coin page fills 10 of its 26 slots: the title, eight visible
// rows and the guide.
void TCL_BOOKKEEPING_PAGE::Add(TCL_ITEM* item)
{
    // The tables are fixed and fit their arrays; a row past them would be a table fault.
    if (m_nUsed >= m_nSlots) {
        delete item;
        return;
    }
    m_ppItems[m_nUsed++] = item;
    AddItem(item);
}

// Called from OnEnter, because a page gets its number only after construction, when the chain
// calls SetPageNumber; until then the title reads ?/?.
void TCL_BOOKKEEPING_PAGE::SetTitle()
{
    const long pages = m_pOwner ? m_pOwner->GetPageCount() : 0;
    char title[TCL_ITEM::kCAPTION_SIZE];
    TclFormat(title, sizeof title, "BOOKKEEPING %lu/%lu", long(m_nPageNumber), pages);
    m_pTitle->SetCaption(title);
}

void TCL_BOOKKEEPING_PAGE::PutCount(int32_t row, const char* format, uint32_t count)
{
    char text[kSCRATCH_SIZE];
    am::Uint32Count2Str(text, sizeof text, count);
    PutText(row, format, text);
}

void TCL_BOOKKEEPING_PAGE::PutText(int32_t row, const char* format, const char* text)
{
    TclFormat(Value(row), m_nValueSize, format, text);
}

// The fallback is a static object, so the returned reference stays valid after the call and
// callers need no null check.
const cBookKeeping& TCL_BOOKKEEPING_PAGE::Record()
{
    static const cBookKeeping empty;
    cSystem* system = tSingletonSupport<cSystem>::_pInstance;
    const cBookKeeping* record = system ? system->getBookKeeping() : nullptr;
    return record ? *record : empty;
}

// ---- The chain ----

TCL_MENU_BOOKKEEPING_TRV::TCL_MENU_BOOKKEEPING_TRV()
{
    // Three of the 26 slots are filled; the rest stay null, which GetPage hands back and the
    // destructor may delete.
    m_ppPages = new TCL_MENU*[kPAGE_SLOTS]();
    TCL_GENERAL_CONTINUOUS_MENU_SUB* pages[] = {
        new TCL_MENU_BOOKKEEPING_COIN_TRV(this),
        new TCL_MENU_BOOKKEEPING_PLAYNUM_TRV(this),
        new TCL_MENU_BOOKKEEPING_PLAYTIME_TRV(this),
    };
    int32_t number = 0;
    for (TCL_GENERAL_CONTINUOUS_MENU_SUB* page : pages) {
        m_ppPages[number] = page;
        AddPageMenu(page);
        // The increment turns the slot into a number counted from 1: slot 0 is page 1, slot 2 is
        // page 3.
        page->SetPageNumber(++number);
    }
    SetCursor(-1);
}

TCL_MENU_BOOKKEEPING_TRV::~TCL_MENU_BOOKKEEPING_TRV()
{
    for (int32_t i = kPAGE_SLOTS - 1; i >= 0; --i)
        delete m_ppPages[i];
    delete[] m_ppPages;
}

// Goes straight to TCL_MENU, as OnExit does, while OnEnter calls the continuous menu's version.
void TCL_MENU_BOOKKEEPING_TRV::OnTick(uint32_t word)
{
    TCL_MENU::OnTick(word);
}

void TCL_MENU_BOOKKEEPING_TRV::OnExit()
{
    TCL_MENU::OnExit();
}

void TCL_MENU_BOOKKEEPING_TRV::OnEnter()
{
    TCL_GENERAL_CONTINUOUS_MENU::OnEnter();
}

TCL_MENU* TCL_MENU_BOOKKEEPING_TRV::GetPage(int32_t slot) const
{
    return slot >= 0 && slot < kPAGE_SLOTS ? m_ppPages[slot] : nullptr;
}

// ---- Coins and credits ----

namespace {

using Row = TclBookKeepingRow;

// In the order of the credit library's eight counters, then the two blank lines. Chutes 3 and
// 4 are counted but this cabinet has no such chutes, so they get no line.
constexpr Row kCOIN_ROWS[] = {
    {"COIN 1              ", Row::VALUE},  {"COIN 2              ", Row::VALUE},
    {"COIN 3              ", Row::HIDDEN}, {"COIN 4              ", Row::HIDDEN},
    {"TOTAL COINS         ", Row::VALUE},  {" ", Row::VALUE},
    {"COIN CREDITS        ", Row::VALUE},  {"SERVICE CREDITS     ", Row::VALUE},
    {"TOTAL CREDITS       ", Row::VALUE},  {" ", Row::VALUE},
};
constexpr int32_t kCOIN_ROW_COUNT = int32_t(sizeof kCOIN_ROWS / sizeof kCOIN_ROWS[0]);
// Rows 0 to 4 take counters 0 to 4, rows 6 to 8 counters 5 to 7.
constexpr int32_t kCOIN_COUNTER_ROW[AM_CREDIT_COUNTERS] = {0, 1, 2, 3, 4, 6, 7, 8};
char s_coinValues[kCOIN_ROW_COUNT][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];

// OnEnter writes rows 0, 3 to 6 and 8 to 10 by number; rows 1, 2 and 7 keep empty values and serve
// as blanks and a header.
constexpr Row kPLAYNUM_ROWS[] = {
    {"NUMBER OF GAMES        ", Row::VALUE},
    {" ", Row::VALUE},
    {"                       FIRST PLAY /  CONTINUE", Row::VALUE},
    {"NUMBER OF VIRANE       ", Row::VALUE},
    {"NUMBER OF TIME ATTACK  ", Row::VALUE},
    {"NUMBER OF IN-STORE VS  ", Row::VALUE},
    {"NUMBER OF QUARNET VS   ", Row::VALUE},
    {" ", Row::VALUE},
    {"NUMBER OF CARD SELL    ", Row::VALUE},
    {"NUMBER OF CARD PLAY    ", Row::VALUE},
    {"NUMBER OF CAR ADDITION ", Row::VALUE},
};
constexpr int32_t kPLAYNUM_ROW_COUNT = int32_t(sizeof kPLAYNUM_ROWS / sizeof kPLAYNUM_ROWS[0]);
char s_playNumValues[kPLAYNUM_ROW_COUNT][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];

} // namespace

TCL_MENU_BOOKKEEPING_COIN_TRV::TCL_MENU_BOOKKEEPING_COIN_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_BOOKKEEPING_PAGE(owner, 26, kCOIN_ROWS, kCOIN_ROW_COUNT, &s_coinValues[0][0], kVALUE_SIZE,
                           kGUIDE_CONTINUE)
{}

TCL_MENU_BOOKKEEPING_COIN_TRV::~TCL_MENU_BOOKKEEPING_COIN_TRV() = default;

void TCL_MENU_BOOKKEEPING_COIN_TRV::OnEnter()
{
    SetTitle();
    uint32_t counters[AM_CREDIT_COUNTERS] = {};
    // Before the credit library is up the counts read 0.
    if (amCreditGetCounters(counters, nullptr) != AM_CREDIT_OK)
        std::memset(counters, 0, sizeof counters);
    // The totals are the library's own counters 4 and 7, not sums made here. Counter 5 lands in
    // row 6, past the blank row 5.
    for (int i = 0; i < AM_CREDIT_COUNTERS; ++i)
        PutCount(kCOIN_COUNTER_ROW[i], "%18s", counters[i]);
    TCL_MENU::OnEnter();
}

// ---- Play counts ----

TCL_MENU_BOOKKEEPING_PLAYNUM_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_BOOKKEEPING_PAGE(owner, 26, kPLAYNUM_ROWS, kPLAYNUM_ROW_COUNT, &s_playNumValues[0][0],
                           kVALUE_SIZE, kGUIDE_CONTINUE)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_TRV() = default;

void TCL_MENU_BOOKKEEPING_PLAYNUM_TRV::OnEnter()
{
    SetTitle();
    const cBookKeeping& record = Record();
    PutCount(0, "%22s", record.getPlayTotalCount());
    // The lines follow the table, not the mode numbers: i = 2 fills row 5 from mode 3, and i = 3
    // fills row 6 from mode 2.
    for (int i = 0; i < 4; ++i) {
        char played[kSCRATCH_SIZE];
        char continued[kSCRATCH_SIZE];
        am::Uint32Count2Str(played, sizeof played, record.getGameModePlayed(kMODE_OF_LINE[i]));
        am::Uint32Count2Str(continued, sizeof continued,
                            record.getGameModeContinued(kMODE_OF_LINE[i]));
        // Ten columns, a two-character separator and ten more make 22, so the pair ends in line
        // with the %22s counts while each text fits its ten.
        TclFormat(Value(3 + i), m_nValueSize, "%10s /%10s", played, continued);
    }
    PutCount(8, "%22s", record.getCardIssued());
    PutCount(9, "%22s", record.getCardPlayed());
    uint32_t additions = 0;
    // Sums one of the four values a slot returns; a slot that reports false adds nothing. 32
    // sixteen-bit values sum to at most 2097120, which fits the 32-bit total.
    for (long slot = 0; slot < 32; ++slot) {
        uint32_t total = 0;
        uint16_t withoutCard = 0, withCard = 0, added = 0;
        if (record.getChooseCarType(slot, total, withoutCard, withCard, added))
            additions += added;
    }
    PutCount(10, "%22s", additions);
    TCL_MENU::OnEnter();
}
