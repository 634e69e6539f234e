#pragma once
// The IC CARD R/W & PRINTER TEST page: the card unit's maintenance operations one at a time
// (reset, check a card, check the printer, check the stocker, clean the rollers, erase a print),
// the step the unit is at, the last result and the unit's eight sensors live. It posts one unit
// command at a time through the mailbox client and polls for the answer once per frame, so the
// menu keeps running while the unit works; it leaves the client alone while a job of the card
// interface holds it.
#include <cstdint>

#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenu.h"

// The state of the running operation.
struct cCardPollingTask
{
    int32_t nStep = 0;
    uint8_t bWaiting = 0;
    // 0 never an error; 1 a code of 128 or more; 2 also 3, 4, 5 and 7 (taking in, reading).
    int32_t nErrorCheck = 1;
    uint8_t bStepOnAnswer = 0;
    int32_t nErrorStep = -1; // negative: none
    uint8_t ret = 0;
    uint8_t retsub = 0;
    // 0 running, 1 done, -1 failed, 2 card data for the page to evaluate.
    int32_t nResult = 0;
};

class TCL_MENU_CARD_TEST_TRV : public TCL_MENU
{
public:
    enum WORK : int32_t {
        WORK_NONE = 0,
        WORK_RESET,
        WORK_CHECK_CARD,
        WORK_CHECK_PRINTER,
        WORK_CHECK_STOCKER,
        WORK_CLEAN_ROLLER,
        WORK_CLEAN_STOCKER,
        WORK_ERASE_PRINT,
    };
    static constexpr int32_t kITEM_SLOTS = 32;
    static constexpr int kOPERATIONS = 7;
    static constexpr int kSENSORS = 8;

    TCL_MENU_CARD_TEST_TRV();
    ~TCL_MENU_CARD_TEST_TRV() override;

    void OnTick(uint32_t word) override;
    void OnEnter() override;
    void OnExit() override;

    // One step of an operation; `status` gets the step's text (untouched for a step without).
    int resetunit(cCardPollingTask& task, const char*& status);
    int checkcard(cCardPollingTask& task, const char*& status);
    int checkprinter(cCardPollingTask& task, const char*& status);
    int checkstocker(cCardPollingTask& task, const char*& status);
    int cleanroller(cCardPollingTask& task, const char*& status);
    int cleanstocker(cCardPollingTask& task, const char*& status);
    int eraseprint(cCardPollingTask& task, const char*& status);

    static int32_t GetCurrentWork();
    // The running operation (WORK), one for the program.
    static int32_t g_enmCurrentWork;
    static const cCardPollingTask& GetTask();

    int32_t g_nItemIndexMenuTop = 0; // 0: no operation items (no unit library)
    int32_t g_nItemIndexExit = 0;
    int32_t g_nItemIndexStatus = 0;
    int32_t g_nItemIndexCheckRW = 0;
    int32_t g_nItemIndexSensor[kSENSORS] = {};
    int32_t g_nItemIndexGuide = 0;

private:
    void ShowError(int number);
    void EvaluateCard();

    // Ticks of a unit not alive since the mailbox was last opened again.
    static constexpr int32_t kREOPEN_TICKS = 60;
    int32_t m_nReopenTicks = 0;

    TCL_ITEM** m_ppItems = nullptr;
    int32_t m_nUsed = 0;
    TCL_INTEGER_ITEM* m_pOperations[kOPERATIONS] = {};
    TCL_LINK_ITEM* m_pExit = nullptr;
    TCL_ITEM* m_pStatus = nullptr;
    TCL_ITEM* m_pResult = nullptr;
    TCL_ITEM* m_pSensors[kSENSORS] = {};

    int Add(TCL_ITEM* item);
};
