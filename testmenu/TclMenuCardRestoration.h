#pragma once
// The IC CARD RESTORATION page: the operator picks an entry of the store of card images whose
// save failed (by the access code of its card), inserts the matching card and puts it right.
// An entry kept after a failed save is written back and the card face reprinted (rewrite work);
// an entry kept while the card was being renewed only has the card's counter 2 stepped to even
// (clear-flag work). Either way the entry is erased only after the card was put right. The work
// runs one step per frame over the card interface's jobs; the input is ignored meanwhile.
//
// The access code and the card data are secrets: nothing of them is logged.
#include <cstdint>

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

class TCL_MENU_CARD_RESTORATION_TRV : public TCL_MENU
{
public:
    enum WORK : int32_t { WORK_IDLE = 0, WORK_REWRITE = 1, WORK_CLEAR_FLAG = 2 };
    enum ERROR : int32_t {
        ERROR_NONE = -1,
        ERROR_READ = 0,
        ERROR_DIFFERENT_CARD = 1,
        ERROR_NO_RESPONSE = 2,
        ERROR_WRITE = 3,
        ERROR_CANCELLED = 4,
        ERROR_UNIT = 5,
    };
    static constexpr int32_t kITEM_SLOTS = 32;
    // Seconds a load waits for a card before it is cancelled (more than this many).
    static constexpr int32_t kLOAD_WAIT_S = 9;
    // Seconds between two tries of a refused eject or close, and the pause after an unanswered
    // unit (more than this many).
    static constexpr int32_t kRETRY_S = 3;
    // Counter 2 is stepped at most this many times; a unit that does not change it is an error.
    static constexpr int kCOUNTER_STEPS = 4;
    // The stored image a rewrite needs: exactly one whole card image.
    static constexpr uint32_t kIMAGE_LENGTH = 1808;

    // The seconds of the clock the timed steps count on (null: the system's time of day).
    using Clock = int32_t (*)();
    static void SetClock(Clock clock);

    TCL_MENU_CARD_RESTORATION_TRV();
    ~TCL_MENU_CARD_RESTORATION_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // Refreshes the list of entries and the items.
    void initialize();
    // The selection caption of an entry (a negative renew mark: no entry).
    void store_accesscode(int renewMark, uint32_t cardId, int index, int count);
    void setstatus(const char* text);
    void setresult(const char* text);
    // One step of the work; true when it has ended.
    bool restore_rewrite();
    bool restore_clearflag();

    static int32_t GetCurrentWork();
    // The running work (WORK), one for the program.
    static int32_t g_enmCurrentWork;
    int32_t GetStep() const { return nStep; }
    int32_t GetError() const { return nError; }
    int32_t GetResidents() const { return nResidents; }

    int32_t g_nItemIndexSelect = 0;
    int32_t g_nItemIndexRestore = 0;
    int32_t g_nItemIndexExit = 0;
    int32_t g_nItemIndexStatus = 0;
    int32_t g_nItemIndexResult = 0;

private:
    // Step 0 and 1 of both works: load a card, wait for it (or cancel), read its header.
    void StepLoad();
    bool StepWaitLoad();
    // Step 2: the inserted card against the selected entry; the slot or -1 (error set).
    int32_t CheckCard(uint32_t& storedLength);
    // The steps both works begin with: a unit that stops answering at a step up to
    // `lastLiveStep` ends the work with no response; steps 0 and 1 load and wait; step 2 checks
    // the inserted card. The entry's slot once step 2 found the card (its stored length in
    // `storedLength`); kHEADER_BUSY when a shared step took the frame; kHEADER_OTHER_STEP when
    // the work is past them (or at its error step).
    static constexpr int32_t kHEADER_OTHER_STEP = -1;
    static constexpr int32_t kHEADER_BUSY = -2;
    int32_t ReadHeader(int32_t lastLiveStep, uint32_t& storedLength);
    // Step -1: the error's result line and the step it goes on with.
    void ShowError(int32_t ejectStep, int32_t pauseStep);
    bool EndWork();
    bool Elapsed(int32_t seconds) const;
    static int32_t Now();

    TCL_ITEM** m_ppItems = nullptr;
    int32_t m_nUsed = 0;
    TCL_INTEGER_ITEM* m_pSelect = nullptr;
    TCL_INTEGER_ITEM* m_pRestore = nullptr;
    TCL_LINK_ITEM* m_pExit = nullptr;
    TCL_ITEM* m_pStatus = nullptr;
    TCL_ITEM* m_pResult = nullptr;

    char szSelectCaption[64] = {};
    int32_t nResidents = 0;
    int32_t nSelected = 0;
    int32_t nStep = 0;
    int32_t nError = ERROR_NONE;
    uint8_t* pCardData = nullptr;
    int32_t nPlayerId = 0;
    char szUserName[32] = {};
    int32_t tStart = 0;
    uint8_t bUnitAlive = 0;

    int Add(TCL_ITEM* item);
};
