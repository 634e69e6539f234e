#pragma once
// The bookkeeping: a chain of read-only pages (coins and credits, play counts, play times)
// shown one after another, TEST moving on; after the last the operator is back on the root.
// Beside the chain stand page classes that no menu constructs (car, course and story-rival
// choices, the monthly record); they are built like the chained pages.
//
// Every page has the same frame: a title "BOOKKEEPING n/m", value lines (a caption and the
// current text of a value buffer) made from the page's table of rows, and a guide that closes
// the page on TEST. The value buffers belong to the page class (one set per class) and are
// written only by OnEnter, so the numbers are those of the moment the page was entered.
#include <cstddef>
#include <cstdint>

#include "testmenu/TclGeneralMenus.h"
#include "testmenu/TclItemKinds.h"

class cBookKeeping;

// One row of a page's table.
struct TclBookKeepingRow
{
    enum Kind : uint8_t {
        VALUE,  // the caption followed by the row's buffer
        PLAIN,  // the caption alone (a fixed header)
        HIDDEN, // a value row that gets no line (its buffer is filled all the same)
    };
    const char* caption;
    Kind kind;
};

// The frame shared by the bookkeeping pages.
class TCL_BOOKKEEPING_PAGE : public TCL_GENERAL_CONTINUOUS_MENU_SUB
{
public:
    static constexpr size_t kVALUE_SIZE = 64;
    static constexpr size_t kSCRATCH_SIZE = 128;
    static constexpr const char* kGUIDE_CONTINUE = "PRESS TEST BUTTON TO CONTINUE";
    // The game modes of the mode lines, in their order: story, time attack, in-shop, online.
    static constexpr long kMODE_OF_LINE[4] = {0, 1, 3, 2};

    ~TCL_BOOKKEEPING_PAGE() override;

    // The title "BOOKKEEPING page/pages" (pages of the owner, 0 without one).
    void SetTitle();
    TCL_TITLE_ITEM* GetTitle() const { return m_pTitle; }

protected:
    // `values` holds one buffer of `valueSize` bytes per row, zeroed here.
    TCL_BOOKKEEPING_PAGE(TCL_GENERAL_CONTINUOUS_MENU* owner, int32_t slots,
                         const TclBookKeepingRow* rows, int32_t rowCount, char* values,
                         size_t valueSize, const char* guide);

    // Row `row`'s buffer.
    char* Value(int32_t row) const { return m_pValues + size_t(row) * m_nValueSize; }
    // A count (am::Uint32Count2Str) right-aligned by `format` ("%18s", ...) into row `row`.
    void PutCount(int32_t row, const char* format, uint32_t count);
    // `text` through `format` into row `row`.
    void PutText(int32_t row, const char* format, const char* text);
    // The record the numbers come from: the cabinet's, or an empty one that reads 0.
    static const cBookKeeping& Record();

    TCL_ITEM** m_ppItems = nullptr;
    int32_t m_nSlots;
    const TclBookKeepingRow* m_pRows;
    int32_t m_nRows;
    char* m_pValues;
    size_t m_nValueSize;
    TCL_TITLE_ITEM* m_pTitle = nullptr;

private:
    void Add(TCL_ITEM* item);
    int32_t m_nUsed = 0;
};

class TCL_MENU_BOOKKEEPING_TRV : public TCL_GENERAL_CONTINUOUS_MENU
{
public:
    static constexpr int32_t kPAGE_SLOTS = 26;

    TCL_MENU_BOOKKEEPING_TRV();
    ~TCL_MENU_BOOKKEEPING_TRV() override;

    void OnTick(uint32_t word) override;
    void OnExit() override;
    void OnEnter() override;

    TCL_MENU* GetPage(int32_t slot) const;

private:
    TCL_MENU** m_ppPages = nullptr;
};

class TCL_MENU_BOOKKEEPING_COIN_TRV : public TCL_BOOKKEEPING_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_COIN_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_COIN_TRV() override;
    void OnEnter() override;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_TRV : public TCL_BOOKKEEPING_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_PLAYNUM_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_TRV() override;
    void OnEnter() override;
};

// Car choices: slots 0 to 14 (first page) or 15 to 25 (second).
class TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE : public TCL_BOOKKEEPING_PAGE
{
public:
    static constexpr size_t kCAR_VALUE_SIZE = 128;
    void OnEnter() override;

protected:
    TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE(TCL_GENERAL_CONTINUOUS_MENU* owner,
                                                const TclBookKeepingRow* rows, int32_t rowCount,
                                                char* values, long firstSlot);
    long m_nFirstSlot;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV
    : public TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV() override;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV
    : public TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV() override;
};

// Which mode's counts a course page shows; any other value shows online battle.
enum enmTRV_PLAYNUM_COURSESELECT : int32_t {
    TRV_PLAYNUM_COURSESELECT_TIMEATTACK = 0,
    TRV_PLAYNUM_COURSESELECT_VS = 1,
    TRV_PLAYNUM_COURSESELECT_NETWORK = 2,
};

// Course variant choices; each course takes five lines (total, header, two directions, blank).
class TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE : public TCL_BOOKKEEPING_PAGE
{
public:
    void OnEnter() override;
    int32_t GetSelection() const { return m_nSelection; }

protected:
    TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE(TCL_GENERAL_CONTINUOUS_MENU* owner,
                                                   const TclBookKeepingRow* rows, int32_t rowCount,
                                                   char* values, long firstCourse,
                                                   enmTRV_PLAYNUM_COURSESELECT selection);
    long m_nFirstCourse;
    int32_t m_nSelection;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV
    : public TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE
{
public:
    TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner,
                                                   enmTRV_PLAYNUM_COURSESELECT selection);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV() override;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV
    : public TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE
{
public:
    TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner,
                                                   enmTRV_PLAYNUM_COURSESELECT selection);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV() override;
};

// Story plays per course and rival; a row's course -1 has no counter.
struct TclBookKeepingRivalRow
{
    long course;
    long rival;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE : public TCL_BOOKKEEPING_PAGE
{
public:
    void OnEnter() override;

protected:
    TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE(TCL_GENERAL_CONTINUOUS_MENU* owner,
                                             const TclBookKeepingRow* rows, int32_t rowCount,
                                             char* values, const TclBookKeepingRivalRow* rivals);
    const TclBookKeepingRivalRow* m_pRivals; // one per row
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV : public TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV() override;
};

class TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV : public TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV() override;
};

class TCL_MENU_BOOKKEEPING_PLAYTIME_TRV : public TCL_BOOKKEEPING_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_PLAYTIME_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_PLAYTIME_TRV() override;
    void OnEnter() override;
};

class TCL_MENU_BOOKKEEPING_MONTHLY_TRV : public TCL_BOOKKEEPING_PAGE
{
public:
    explicit TCL_MENU_BOOKKEEPING_MONTHLY_TRV(TCL_GENERAL_CONTINUOUS_MENU* owner);
    ~TCL_MENU_BOOKKEEPING_MONTHLY_TRV() override;
    void OnEnter() override;
};
