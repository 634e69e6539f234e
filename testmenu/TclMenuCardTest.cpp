#include "testmenu/TclMenuCardTest.h"

#include "player/cCardIF.h"
#include "player/card/cPrintImage.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "player/sErrorMsg.h"
#include "testmenu/TclFormat.h"
#include "testmenu/TclPageTexts.h"

#include <cstdio>
#include <cstring>

namespace {

// The click flags of the seven operation items, in click order.
uint8_t g_nClickReset = 0;
uint8_t g_nClickCheckCard = 0;
uint8_t g_nClickCheckPrinter = 0;
uint8_t g_nClickCheckStocker = 0;
uint8_t g_nClickCleanRoller = 0;
uint8_t g_nClickCleanStocker = 0;
uint8_t g_nClickErasePrint = 0;
uint8_t* const kCLICKS[TCL_MENU_CARD_TEST_TRV::kOPERATIONS] = {
    &g_nClickReset,       &g_nClickCheckCard,    &g_nClickCheckPrinter, &g_nClickCheckStocker,
    &g_nClickCleanRoller, &g_nClickCleanStocker, &g_nClickErasePrint,
};
constexpr const char* kOPERATION_CAPTIONS[TCL_MENU_CARD_TEST_TRV::kOPERATIONS] = {
    "RESET UNIT",   "CHECK CARD",    "CHECK PRINTER", "CHECK STOCKER",
    "CLEAN ROLLER", "CLEAN STOCKER", "ERASE PRINT",
};
// RESET UNIT and the three checks need a live unit to be chosen.
constexpr int kNEED_ALIVE = 4;

const char* const sensor_label[TCL_MENU_CARD_TEST_TRV::kSENSORS] = {
    "SENSOR (PT1)       : %s", "SENSOR (PT3)       : %s", "SENSOR (PT4)       : %s",
    "SENSOR (PT5)       : %s", "SENSOR (PT6)       : %s", "SENSOR (DISPENSER) : %s",
    "SENSOR (SHUTTER1)  : %s", "SENSOR (SHUTTER2)  : %s",
};

cCardPollingTask pollCard;
uint8_t _sCardImage[cCardIF::kIMAGE_SIZE];

// Unit commands (the unit library's numbers).
enum : uint8_t {
    kCMD_INITIALIZE = 16,
    kCMD_PRINT_WHOLE = 21,
    kCMD_PRINT_AREA = 22,
    kCMD_STOCKER_TEST = 25,
    kCMD_CLEAN_STOCKER = 29,
    kCMD_LOAD = 128,
    kCMD_READ_HEADER = 130,
    kCMD_READ = 132,
    kCMD_EJECT = 138,
    kCMD_CLEAN_ROLLER = 139,
};

// One step of an operation's table.
struct Step
{
    enum Kind : uint8_t { COMMAND, RESULT };
    enum Image : uint8_t { NO_IMAGE, TEST_PATTERN, BLANK_LINES };
    const char* status; // null: the step leaves the status text as it is
    Kind kind;
    uint8_t command;
    uint32_t argument;
    int32_t check;
    int32_t errorStep; // negative: none
    int32_t result;
    Image image; // the print image handed over before the command
};

constexpr Step command(const char* status, uint8_t code, uint32_t argument, int32_t check,
                       int32_t errorStep, Step::Image image = Step::NO_IMAGE)
{
    return {status, Step::COMMAND, code, argument, check, errorStep, 0, image};
}
constexpr Step result(const char* status, int32_t value)
{
    return {status, Step::RESULT, 0, 0, 0, -1, value, Step::NO_IMAGE};
}

constexpr const char* kEJECTED = "EJECTED. REMOVE THE CARD";

constexpr Step kRESET[] = {
    command("INITIALIZING", kCMD_INITIALIZE, 1, 1, 3),
    command("DONE", kCMD_EJECT, 0, 1, 3),
    result("---", 1),
    result("ERROR", -1),
    result(nullptr, 1),
};
// A header answer of 3, 4, 5 or 7 skips the body and goes to the evaluation (step 3).
constexpr Step kCHECK_CARD[] = {
    command("INSERT THE CARD THAT REQUIRES CHECKING", kCMD_LOAD, 0, 2, 6),
    command("READING HEADER...", kCMD_READ_HEADER, 0, 2, 3),
    command("READING BODY...", kCMD_READ, 0x1FFF, 1, 6),
    result(nullptr, 2),
    command(kEJECTED, kCMD_EJECT, 0, 1, 6),
    result("DONE", 1),
    result("ERROR", -1),
    command(kEJECTED, kCMD_EJECT, 0, 0, -1),
    result("DONE", 1),
};
constexpr Step kCHECK_PRINTER[] = {
    command("INSERT THE DISPOSABLE CARD", kCMD_LOAD, 0, 2, 4),
    command("MAKING IMAGE (WAIT MOMENTS) ...", kCMD_PRINT_WHOLE, 0, 1, 4, Step::TEST_PATTERN),
    command(kEJECTED, kCMD_EJECT, 0, 1, 4),
    result("DONE", 1),
    result("ERROR", -1),
    result("DONE", 1),
};
constexpr Step kCHECK_STOCKER[] = {
    command("DRAWING OUT", kCMD_STOCKER_TEST, 0, 2, 3),
    command("EJECTED. REMOVE THE CARD AND PLACE BACK INTO STOCKER", kCMD_EJECT, 0, 1, 3),
    result("DONE", 1),
    result("ERROR", -1),
    result("DONE", 1),
};
constexpr Step kCLEAN_ROLLER[] = {
    command("CLEANING UNIT ROLLER", kCMD_CLEAN_ROLLER, 0, 0, -1),
    result("DONE", 1),
};
constexpr Step kCLEAN_STOCKER[] = {
    command("CLEANING STOCKER ROLLER", kCMD_CLEAN_STOCKER, 0, 0, -1),
    result("DONE", 1),
};
constexpr Step kERASE_PRINT[] = {
    command("INSERT CARD", kCMD_LOAD, 0, 2, 4),
    command("ERASING ...", kCMD_PRINT_AREA, 3, 1, 4, Step::BLANK_LINES),
    command(kEJECTED, kCMD_EJECT, 0, 1, 4),
    result("DONE", 1),
    result("ERROR", -1),
    result("DONE", 1),
};

// Hands the print image of a step to the unit; false when it could not be made or taken.
bool handOverImage(Step::Image image)
{
    cPrintImage face;
    if (image == Step::TEST_PATTERN)
        face.setTestPattern();
    else
        face.clear();
    const std::unique_ptr<uint8_t[]> dots = face.exportImage();
    if (!dots || !_pSkesh->setimagebuffer(dots.get(), true))
        return false;
    return image != Step::BLANK_LINES || _pSkesh->setimagearea(0, 0, 556, 8, true);
}

bool isCardAnswer(uint8_t ret)
{
    return ret == 3 || ret == 4 || ret == 5 || ret == 7;
}

// The step engine: one call per frame.
template <size_t N>
void runStep(const Step (&table)[N], cCardPollingTask& task, const char*& status)
{
    if (task.nStep >= 0 && size_t(task.nStep) < N && table[task.nStep].status)
        status = table[task.nStep].status;
    if (task.bWaiting) {
        const int rc = _pSkesh->auto_wait();
        if (rc < 0) {
            task.ret = task.retsub = 0;
            return;
        }
        task.bWaiting = 0;
        if (task.bStepOnAnswer)
            ++task.nStep;
        if (rc != 0) {
            _pSkesh->getretcode(task.ret, task.retsub);
            if (task.nErrorCheck > 0 && rc >= 128 && task.nErrorStep >= 0)
                task.nStep = task.nErrorStep;
            if (task.nErrorCheck == 2 && isCardAnswer(task.ret) && task.nErrorStep >= 0)
                task.nStep = task.nErrorStep;
        } else {
            task.ret = task.retsub = 0;
        }
    }
    if (task.nStep < 0 || size_t(task.nStep) >= N)
        return;
    const Step& step = table[task.nStep];
    if (step.kind == Step::RESULT) {
        task.nResult = step.result;
        return;
    }
    // A refused post (the mailbox lock, an image the unit did not take) is tried again next
    // frame rather than waited for.
    if (step.image != Step::NO_IMAGE && !handOverImage(step.image))
        return;
    if (!_pSkesh->execcmd(step.command, step.argument))
        return;
    _pSkesh->waitStep = 0;
    task.bWaiting = 1;
    task.nErrorCheck = step.check;
    task.nErrorStep = step.errorStep;
    task.bStepOnAnswer = 1;
}

// The client is there and no job of the card interface holds it.
bool clientFree()
{
    if (!_pSkesh)
        return false;
    const auto* real = dynamic_cast<const cRealCardIF*>(Card());
    return !real || !real->isJobInFlight();
}

uint32_t cardWordAt(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

int32_t TCL_MENU_CARD_TEST_TRV::g_enmCurrentWork = WORK_NONE;

TCL_MENU_CARD_TEST_TRV::TCL_MENU_CARD_TEST_TRV()
{
    // Allocation failure ends the program (operator new).
    m_ppItems = new TCL_ITEM*[kITEM_SLOTS]();
    Add(new TCL_TITLE_ITEM("IC CARD R/W & PRINTER TEST"));
    Add(new TCL_ITEM(" "));
    if (_pSkesh) {
        for (int i = 0; i < kOPERATIONS; ++i) {
            m_pOperations[i] = new TCL_INTEGER_ITEM(kOPERATION_CAPTIONS[i], kCLICKS[i], 0, 1);
            const int index = Add(m_pOperations[i]);
            if (i == 0)
                g_nItemIndexMenuTop = index;
        }
        Add(new TCL_ITEM(" "));
    }
    m_pExit = new TCL_LINK_ITEM("EXIT", nullptr);
    g_nItemIndexExit = Add(m_pExit);
    Add(new TCL_ITEM(" "));
    m_pStatus = new TCL_ITEM(_pSkesh && _pSkesh->isunitalive() ? "UNIT STATUS : ---"
                                                               : "UNIT STATUS : NOT FOUND");
    g_nItemIndexStatus = Add(m_pStatus);
    m_pResult = new TCL_ITEM("UNIT RESULT : ---");
    g_nItemIndexCheckRW = Add(m_pResult);
    Add(new TCL_ITEM(" "));
    for (int i = 0; i < kSENSORS; ++i) {
        char line[TCL_ITEM::kCAPTION_SIZE];
        TclFormat(line, sizeof line, sensor_label[i], "---");
        m_pSensors[i] = new TCL_ITEM(line);
        g_nItemIndexSensor[i] = Add(m_pSensors[i]);
    }
    Add(new TCL_ITEM(" "));
    g_nItemIndexGuide = Add(new TCL_GUIDE_ITEM(tclpage::kGUIDE, 0));
    SetCursor(-1);
}

TCL_MENU_CARD_TEST_TRV::~TCL_MENU_CARD_TEST_TRV()
{
    for (int32_t i = kITEM_SLOTS - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
}

int TCL_MENU_CARD_TEST_TRV::Add(TCL_ITEM* item)
{
    m_ppItems[m_nUsed++] = item;
    return AddItem(item);
}

int32_t TCL_MENU_CARD_TEST_TRV::GetCurrentWork()
{
    return g_enmCurrentWork;
}

const cCardPollingTask& TCL_MENU_CARD_TEST_TRV::GetTask()
{
    return pollCard;
}

void TCL_MENU_CARD_TEST_TRV::OnEnter()
{
    // No operation runs on entry, so EXIT is free: the page may have been left by EXIT while the
    // unit was gone under an operation, and a tick that saw the unit back held EXIT again.
    g_enmCurrentWork = WORK_NONE;
    if (m_pExit)
        m_pExit->SetDisabled(0);
    for (uint8_t* click : kCLICKS)
        *click = 0;
    TCL_MENU::OnEnter();
}

void TCL_MENU_CARD_TEST_TRV::OnExit()
{
    TCL_MENU::OnExit();
}

int TCL_MENU_CARD_TEST_TRV::resetunit(cCardPollingTask& task, const char*& status)
{
    runStep(kRESET, task, status);
    return 0;
}

int TCL_MENU_CARD_TEST_TRV::checkcard(cCardPollingTask& task, const char*& status)
{
    runStep(kCHECK_CARD, task, status);
    return 0;
}

int TCL_MENU_CARD_TEST_TRV::checkprinter(cCardPollingTask& task, const char*& status)
{
    runStep(kCHECK_PRINTER, task, status);
    return 0;
}

int TCL_MENU_CARD_TEST_TRV::checkstocker(cCardPollingTask& task, const char*& status)
{
    runStep(kCHECK_STOCKER, task, status);
    return 0;
}

int TCL_MENU_CARD_TEST_TRV::cleanroller(cCardPollingTask& task, const char*& status)
{
    runStep(kCLEAN_ROLLER, task, status);
    return 0;
}

int TCL_MENU_CARD_TEST_TRV::cleanstocker(cCardPollingTask& task, const char*& status)
{
    runStep(kCLEAN_STOCKER, task, status);
    return 0;
}

int TCL_MENU_CARD_TEST_TRV::eraseprint(cCardPollingTask& task, const char*& status)
{
    runStep(kERASE_PRINT, task, status);
    return 0;
}

void TCL_MENU_CARD_TEST_TRV::ShowError(int number)
{
    sErrorMsg message;
    searchCardErrorMsg(message, number);
    char line[TCL_ITEM::kCAPTION_SIZE];
    TclFormat(line, sizeof line, "UNIT RESULT : [ERROR:%03d] %s", number,
              message.name() ? message.name() : "");
    m_pResult->SetCaption(line);
}

void TCL_MENU_CARD_TEST_TRV::EvaluateCard()
{
    if (!_pSkesh->getcardbuffer(_sCardImage, 0, int(sizeof _sCardImage)))
        std::memset(_sCardImage, 0, sizeof _sCardImage);
    const uint8_t ret = pollCard.ret;
    if (ret == 4) {
        m_pResult->SetCaption("UNIT RESULT : NEW CARD");
    } else if (ret == 5) {
        m_pResult->SetCaption("UNIT RESULT : REISSUED CARD");
    } else if (ret >= 128) {
        ShowError(translateCardErrorCode(ret));
    } else if ((Card() ? Card()->getLeftCount() : 0) == 0) {
        m_pResult->SetCaption("UNIT RESULT : DEADLINE CARD");
    } else {
        const uint32_t player = cardWordAt(_sCardImage + 4);
        m_pResult->SetCaption(
            player == 0 || player == 0xFFFFFFFFu
                ? "UNIT RESULT : OFFLINE CARD"
                : "UNIT RESULT : NORMAL (CAN BE UNUSABLE DUE TO NETWORK PROBLEM)");
    }
}

void TCL_MENU_CARD_TEST_TRV::OnTick(uint32_t word)
{
    // While a job of the card interface holds the client the page leaves the unit alone; its
    // lines keep what they show.
    if (_pSkesh && !clientFree()) {
        TCL_MENU::OnTick(word);
        return;
    }
    bool alive = _pSkesh && _pSkesh->isunitalive();
    // A unit that went away comes back as a new mailbox: look for it about once a second.
    if (_pSkesh && !alive && ++m_nReopenTicks >= kREOPEN_TICKS) {
        m_nReopenTicks = 0;
        alive = _pSkesh->open() && _pSkesh->isunitalive();
        // A command posted to the old mailbox is never answered: post it again.
        if (alive)
            pollCard.bWaiting = 0;
    }
    if (alive)
        m_nReopenTicks = 0;
    for (int i = 0; i < kNEED_ALIVE; ++i)
        if (m_pOperations[i])
            m_pOperations[i]->SetDisabled(!alive);

    if (g_enmCurrentWork == WORK_NONE) {
        for (int i = 0; i < kOPERATIONS; ++i) {
            if (*kCLICKS[i] == 0)
                continue;
            g_enmCurrentWork = WORK_RESET + i;
            m_pExit->SetDisabled(1);
            pollCard = cCardPollingTask{};
            m_pResult->SetCaption("UNIT RESULT : ---");
            break;
        }
    }
    // Clicks made while an operation runs are dropped.
    for (uint8_t* click : kCLICKS)
        *click = 0;

    if (!alive) {
        m_pStatus->SetCaption("UNIT STATUS : UNIT NOT FOUND");
        m_pExit->SetDisabled(0);
    } else if (g_enmCurrentWork != WORK_NONE) {
        // EXIT was let free while the unit was gone; the operation runs on again, so it is held.
        m_pExit->SetDisabled(1);
        const char* status = nullptr;
        switch (g_enmCurrentWork) {
        case WORK_RESET:
            resetunit(pollCard, status);
            break;
        case WORK_CHECK_CARD:
            checkcard(pollCard, status);
            break;
        case WORK_CHECK_PRINTER:
            checkprinter(pollCard, status);
            break;
        case WORK_CHECK_STOCKER:
            checkstocker(pollCard, status);
            break;
        case WORK_CLEAN_ROLLER:
            cleanroller(pollCard, status);
            break;
        case WORK_CLEAN_STOCKER:
            cleanstocker(pollCard, status);
            break;
        case WORK_ERASE_PRINT:
            eraseprint(pollCard, status);
            break;
        default:
            break;
        }
        char line[TCL_ITEM::kCAPTION_SIZE];
        TclFormat(line, sizeof line, "UNIT STATUS : %s", status ? status : "---");
        m_pStatus->SetCaption(line);
        if (pollCard.nResult == 1) {
            m_pExit->SetDisabled(0);
            g_enmCurrentWork = WORK_NONE;
        } else {
            // The unit's answer bytes, for the service engineer; only when they change.
            static int lastRet = -1, lastSub = -1;
            if (pollCard.ret != lastRet || pollCard.retsub != lastSub) {
                lastRet = pollCard.ret;
                lastSub = pollCard.retsub;
                std::fprintf(stderr, "ret=%d retsub=%d\n", pollCard.ret, pollCard.retsub);
            }
            if (pollCard.nResult == -1) {
                int number = translateCardErrorCode(pollCard.ret);
                if (pollCard.ret == 3)
                    number = 426;
                else if (pollCard.ret == 7)
                    number = 400;
                ShowError(number);
            } else if (pollCard.nResult == 2) {
                EvaluateCard();
            }
            if (pollCard.nResult == -1 || pollCard.nResult == 2) {
                pollCard.nResult = 0;
                if (pollCard.bWaiting) {
                    pollCard.bStepOnAnswer = 1;
                } else {
                    pollCard.bStepOnAnswer = 0;
                    ++pollCard.nStep;
                }
            }
        }
    }
    if (alive) {
        unsigned char a = 0, b = 0, c = 0;
        _pSkesh->getrps(a, b, c);
        for (int i = 0; i < kSENSORS; ++i) {
            char line[TCL_ITEM::kCAPTION_SIZE];
            TclFormat(line, sizeof line, sensor_label[i], (a >> i) & 1 ? "ON" : "OFF");
            m_pSensors[i]->SetCaption(line);
        }
    }
    TCL_MENU::OnTick(word);
}
