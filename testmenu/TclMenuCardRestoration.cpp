/*
 * Puts card data held in the card backup as a save failure back on the player's card, driven by a
 * test menu page. The operator steps through the entries and starts one; OnTick then calls
 * restore_rewrite or restore_clearflag once per tick until it returns true. Both are state
 * machines over nStep that share the opening steps in ReadHeader and the error display in
 * ShowError, with -1 as the error step. Load, print, eject and close requests all go through the
 * single descriptor jobDescCard, so a step waits for it to be done before it posts the next one.
 */
#include "testmenu/TclMenuCardRestoration.h"

#include "app/cJobDesc.h"
#include "cabinet/cBackup.h"
#include "cabinet/cCardBackup.h"
#include "cabinet/cSystem.h"
#include "player/cCardIF.h"
#include "player/card/AccessCode.h"
#include "testmenu/TclFormat.h"
#include "testmenu/TclPageTexts.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// The two menu items are bound to these bytes, with a range of 0 to 1. OnTick takes a nonzero
// value as a click and sets both back to 0.
uint8_t g_nClickSelect = 0;
uint8_t g_nClickRestore = 0;

// Parallel arrays of slot, card id and renew mark, filled by initialize and indexed by nSelected.
sCardResidentsArray aCardID = {};
cJobDesc jobDescCard;

TCL_MENU_CARD_RESTORATION_TRV::Clock s_clock = nullptr;

constexpr const char* kSELECT = "SELECT ACCESS CODE : ";
constexpr const char* kPREFIX = "01010";
// The issuer line of the reprint: every other detail is printed at the card's next play.
// In Shift-JIS, as the card face is drawn.
constexpr const char* kREPRINT_ISSUER =
    "\x28\x8A\x65\x8F\xEE\x95\xF1\x82\xCD\x8E\x9F\x89\xF1\x83\x76\x83\x8C\x83"
    "\x43\x8E\x9E\x82\xC9\x88\xF3\x8E\x9A\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x29";
// Where the card image keeps the player's id and name.
constexpr size_t kPLAYER_ID_AT = 4;
constexpr size_t kUSER_NAME_AT = 160;
// The unit's answer to an eject it refused with its general code: close the shutter instead.
constexpr int32_t kEJECT_REFUSED = cCardIF::RESULT_EJECT_FAILED;

cCardIF* card()
{
    return Card();
}

// The card unit client is in use (its interface is enabled for the run).
bool cardInUse()
{
    return card() && card()->unitEnabled != 0;
}

bool cardAlive()
{
    return card() && card()->isCardIFAlive();
}

cCardBackup* store()
{
    cSystem* system = tSingletonSupport<cSystem>::_pInstance;
    return system ? system->getCardBackup() : nullptr;
}

const char* accessKey()
{
    cSystem* system = tSingletonSupport<cSystem>::_pInstance;
    return system ? system->_platformSettings.device.accessCodeKey : "";
}

// Tells only that the job has ended. Whether it went well is asked of failed(), which looks at the
// unit's state and not at the job.
bool finished()
{
    return jobDescCard.getState() == cJobDesc::STATE_DONE;
}

bool failed()
{
    return card() && card()->unitState == cCardIF::UNIT_ERROR;
}

// Back to a freshly made descriptor; one still in flight is left to finish.
void prepareJob()
{
    if (!jobDescCard.reset())
        return;
    jobDescCard.callback = nullptr;
    jobDescCard.userData = nullptr;
    jobDescCard.buffer = nullptr;
    // Clears the last result, so that restore_rewrite does not take an old refusal for the answer
    // to a new eject.
    cCardIF::setJobResult(&jobDescCard, 0);
}

// Puts the word together byte by byte, lowest first, so p needs no alignment and the host's byte
// order does not matter: the bytes 39 30 00 00 (hex) give 12345.
uint32_t storedWordAt(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

int32_t TCL_MENU_CARD_RESTORATION_TRV::g_enmCurrentWork = WORK_IDLE;

void TCL_MENU_CARD_RESTORATION_TRV::SetClock(Clock clock)
{
    s_clock = clock;
}

int32_t TCL_MENU_CARD_RESTORATION_TRV::Now()
{
    return s_clock ? s_clock() : int32_t(std::time(nullptr));
}

// The comparison is strict because the clock counts whole seconds: with 5 it turns true at a
// difference of 6, so at least 5 full seconds have passed. tStart must be set before the step that
// asks.
bool TCL_MENU_CARD_RESTORATION_TRV::Elapsed(int32_t seconds) const
{
    return Now() - tStart > seconds;
}

int32_t TCL_MENU_CARD_RESTORATION_TRV::GetCurrentWork()
{
    return g_enmCurrentWork;
}

TCL_MENU_CARD_RESTORATION_TRV::TCL_MENU_CARD_RESTORATION_TRV()
{
    // Allocation failure ends the program (operator new).
    m_ppItems = new TCL_ITEM*[kITEM_SLOTS]();
    Add(new TCL_TITLE_ITEM("CARD RESTORATION"));
    Add(new TCL_ITEM(" "));
    m_pSelect = new TCL_INTEGER_ITEM(
        "SELECT ACCESS CODE :                              ", &g_nClickSelect, 0, 1);
    g_nItemIndexSelect = Add(m_pSelect);
    m_pRestore = new TCL_INTEGER_ITEM("RESTORE", &g_nClickRestore, 0, 1);
    g_nItemIndexRestore = Add(m_pRestore);
    m_pExit = new TCL_LINK_ITEM("EXIT", nullptr);
    g_nItemIndexExit = Add(m_pExit);
    Add(new TCL_ITEM(" "));
    m_pStatus = new TCL_ITEM("STATUS : ---");
    g_nItemIndexStatus = Add(m_pStatus);
    m_pResult = new TCL_ITEM("RESULT : ---");
    g_nItemIndexResult = Add(m_pResult);
    Add(new TCL_GUIDE_ITEM(tclpage::kGUIDE, 0));
    SetCursor(-1);
}

TCL_MENU_CARD_RESTORATION_TRV::~TCL_MENU_CARD_RESTORATION_TRV()
{
    delete[] pCardData;
    // All slots are visited, used or not. The array was created zeroed, and deleting a null
    // pointer does nothing.
    for (int32_t i = kITEM_SLOTS - 1; i >= 0; --i)
        delete m_ppItems[i];
    delete[] m_ppItems;
}

// Keeps the item for the destructor and returns the index AddItem gives it. The constructor adds
// nine items, so kITEM_SLOTS must be at least nine.
int TCL_MENU_CARD_RESTORATION_TRV::Add(TCL_ITEM* item)
{
    m_ppItems[m_nUsed++] = item;
    return AddItem(item);
}

void TCL_MENU_CARD_RESTORATION_TRV::OnEnter()
{
    initialize();
    g_enmCurrentWork = WORK_IDLE;
    TCL_MENU::OnEnter();
}

void TCL_MENU_CARD_RESTORATION_TRV::OnExit()
{
    TCL_MENU::OnExit();
}

// Builds the text in szSelectCaption only; the caller puts it on the item. A negative renewMark
// means no entry, 0 a plain entry, and any other value adds [*]. The index counts from 0 and is
// shown from 1, so entry 0 of 3 ends in "( 1/ 3)".
void TCL_MENU_CARD_RESTORATION_TRV::store_accesscode(int renewMark, uint32_t cardId, int index,
                                                     int count)
{
    std::strcpy(szSelectCaption, kSELECT);
    if (renewMark < 0) {
        std::strcat(szSelectCaption, "[NO DATA]");
        return;
    }
    char code[accesscode::kCODE_LENGTH + 1] = {};
    char text[TCL_ITEM::kCAPTION_SIZE];
    // Without a key (or with one that is not 16 hexadecimal digits) there is no code to show;
    // the entry can be restored all the same.
    if (ACKEY_EncodeAccessCode(int(cardId), kPREFIX, accessKey(), code) == 0) {
        char grouped[32];
        size_t at = 0;
        // A dash goes before every fourth character except the first, so 12345678 becomes
        // 1234-5678 with no dash at either end.
        for (int i = 0; i < accesscode::kCODE_LENGTH; ++i) {
            if (i > 0 && i % 4 == 0)
                grouped[at++] = '-';
            grouped[at++] = code[i];
        }
        grouped[at] = '\0';
        TclFormat(text, sizeof text, "%s%s ", szSelectCaption, grouped);
    } else {
        TclFormat(text, sizeof text, "%s[NO KEY] ", szSelectCaption);
    }
    std::memset(code, 0, sizeof code);
    if (count > 0) {
        char counter[16];
        TclFormat(counter, sizeof counter, "(%2d/%2d)", index + 1, count);
        // strncat's limit does not count the terminating zero it adds, hence the - 1.
        std::strncat(text, counter, sizeof text - std::strlen(text) - 1);
    }
    if (renewMark != 0)
        std::strncat(text, " [*]", sizeof text - std::strlen(text) - 1);
    // The line is put together in text and copied back at the end, since szSelectCaption is itself
    // an input of the formatting above.
    std::snprintf(szSelectCaption, sizeof szSelectCaption, "%s", text);
}

void TCL_MENU_CARD_RESTORATION_TRV::setstatus(const char* text)
{
    char line[TCL_ITEM::kCAPTION_SIZE];
    TclFormat(line, sizeof line, "STATUS : %s", text ? text : "----");
    m_pStatus->SetCaption(line);
}

void TCL_MENU_CARD_RESTORATION_TRV::setresult(const char* text)
{
    char line[TCL_ITEM::kCAPTION_SIZE];
    TclFormat(line, sizeof line, "RESULT : %s", text ? text : "----");
    m_pResult->SetCaption(line);
}

// Reads the list of entries afresh and selects the first. It runs on entry and after every work,
// so an entry erased by the work drops out of the list. It also sets bUnitAlive, the state against
// which OnTick detects a change.
void TCL_MENU_CARD_RESTORATION_TRV::initialize()
{
    cCardBackup* backup = store();
    aCardID = {};
    nResidents = backup ? backup->getQueryResidentsAsSaveFailure(aCardID) : 0;
    nSelected = 0;
    if (nResidents <= 0) {
        nResidents = 0;
        store_accesscode(-1, 0, 0, 0);
        m_pSelect->SetDisabled(1);
    } else {
        store_accesscode(aCardID.renew[0], aCardID.cardId[0], 0, nResidents);
        m_pSelect->SetDisabled(0);
    }
    m_pSelect->SetCaption(szSelectCaption);
    bUnitAlive = cardInUse() && cardAlive();
    m_pRestore->SetDisabled(!(bUnitAlive && nResidents > 0));
}

// Step 0 of both works. The descriptor has been made ready by OnTick, and tStart begins the wait
// for a card.
void TCL_MENU_CARD_RESTORATION_TRV::StepLoad()
{
    card()->insertionAccepted = 1;
    card()->reqLoad(&jobDescCard);
    setstatus("INSERT THE CARD REQUIRES RESTORING");
    tStart = Now();
    nStep = 1;
}

bool TCL_MENU_CARD_RESTORATION_TRV::StepWaitLoad()
{
    if (!finished()) {
        // The time limit holds only while no card is in the unit; once one is inserted the load is
        // left to finish.
        if (Elapsed(kLOAD_WAIT_S) && !card()->isInserted()) {
            card()->reqCancel();
            nError = ERROR_CANCELLED;
            nStep = -1;
        }
        return false;
    }
    if (failed()) {
        const int32_t number = card()->errorNumber;
        nError = number == 423 || number == 417 ? ERROR_NO_RESPONSE : ERROR_UNIT;
        nStep = -1;
        return false;
    }
    setstatus("READING");
    card()->insertionAccepted = 0;
    // Only starts the reading; CheckCard polls for the answer in step 2.
    if (card()->readHeader() == 0) {
        nError = ERROR_READ;
        nStep = -1;
        return false;
    }
    nStep = 2;
    return true;
}

// Returns the entry's slot once the card in the unit is the selected one, -2 while the answer is
// pending and -1 after setting the error step. storedLength is of use only with a slot.
int32_t TCL_MENU_CARD_RESTORATION_TRV::CheckCard(uint32_t& storedLength)
{
    const int answer = card()->pollingCard();
    if (answer == 0)
        return -2; // still waiting
    if (answer < 0) {
        nError = ERROR_READ;
        nStep = -1;
        return -1;
    }
    const int32_t slot = aCardID.slot[nSelected];
    uint32_t cardId = 0, value = 0;
    cCardBackup* backup = store();
    // The entry is looked up again by slot and its id compared with the inserted card's, so that
    // one player's data is not written to another player's card.
    if (!backup || !backup->isResidentAsSaveFailure(slot, cardId, value, storedLength)
        || cardId != uint32_t(card()->getCardID())) {
        nError = ERROR_DIFFERENT_CARD;
        nStep = -1;
        return -1;
    }
    return slot;
}

// Runs in the error step and always leaves it. Most errors eject the card and go on at ejectStep;
// the callers pass their own step numbers because the two works number their closing steps
// differently.
void TCL_MENU_CARD_RESTORATION_TRV::ShowError(int32_t ejectStep, int32_t pauseStep)
{
    switch (nError) {
    case ERROR_READ:
        setresult("READ ERROR");
        break;
    case ERROR_DIFFERENT_CARD:
        setresult("DIFFERENT ACCESS CODE");
        break;
    case ERROR_WRITE:
        setresult("WRITE ERROR");
        break;
    case ERROR_CANCELLED:
        setresult("CANCELLED");
        break;
    case ERROR_NO_RESPONSE:
        setresult("CARD R/W UNIT NO RESPONSES");
        setstatus(nullptr);
        m_pSelect->SetDisabled(0);
        m_pExit->SetDisabled(0);
        // A unit that does not answer gets no eject request. The pause step keeps the message on
        // screen until EndWork replaces it.
        tStart = Now();
        nStep = pauseStep;
        return;
    case ERROR_UNIT:
        setresult("ERROR");
        setstatus(nullptr);
        // Step 10 of the rewrite posts the close itself while the unit reports an error. The other
        // work has its close posted here and waits for it in step 6.
        if (g_enmCurrentWork == WORK_REWRITE) {
            nStep = 10;
        } else {
            card()->reqClose(&jobDescCard);
            nStep = 6;
        }
        return;
    default:
        break;
    }
    setstatus("EJECT");
    card()->reqEject(&jobDescCard);
    nStep = ejectStep;
}

// Returns true so that a step can end the work with "return EndWork()". RESTORE is not touched
// here; initialize, which OnTick calls next, sets it.
bool TCL_MENU_CARD_RESTORATION_TRV::EndWork()
{
    setresult(nullptr);
    setstatus(nullptr);
    m_pSelect->SetDisabled(0);
    m_pExit->SetDisabled(0);
    delete[] pCardData;
    pCardData = nullptr;
    return true;
}

int32_t TCL_MENU_CARD_RESTORATION_TRV::ReadHeader(int32_t lastLiveStep, uint32_t& storedLength)
{
    // The error step, -1, is within the limit too, so a unit lost after another error turns that
    // error into ERROR_NO_RESPONSE before ShowError would request an eject. Steps after
    // lastLiveStep are exempt.
    if (!cardAlive() && nStep <= lastLiveStep) {
        nStep = -1;
        nError = ERROR_NO_RESPONSE;
    }
    switch (nStep) {
    case 0:
        StepLoad();
        return kHEADER_BUSY;
    case 1:
        StepWaitLoad();
        return kHEADER_BUSY;
    case 2: {
        const int32_t slot = CheckCard(storedLength);
        return slot < 0 ? kHEADER_BUSY : slot;
    }
    default:
        return kHEADER_OTHER_STEP;
    }
}

// Steps: 2 takes the image from the backup and posts the write, 3 waits for it, 4 and 5 reprint
// the card, 6 waits for the eject, 7 retries it, 9 and 10 close the unit instead, and 8 is the
// pause after a unit that did not answer.
bool TCL_MENU_CARD_RESTORATION_TRV::restore_rewrite()
{
    uint32_t length = 0;
    const int32_t slot = ReadHeader(5, length);
    if (slot == kHEADER_BUSY)
        return false;
    switch (nStep) {
    case 2: {
        // Only a whole card image can be written back.
        if (length != kIMAGE_LENGTH) {
            nError = ERROR_READ;
            nStep = -1;
            return false;
        }
        pCardData = new uint8_t[kIMAGE_LENGTH];
        uint32_t flagWord = 0, updateStamp = 0, generation = 0;
        const bool taken =
            store()->checkOutAsSaveFailure(slot, aCardID.cardId[nSelected], pCardData,
                                           kIMAGE_LENGTH, flagWord, updateStamp, generation);
        bool posted = false;
        if (taken) {
            card()->flagWord = flagWord;
            card()->updateStamp = updateStamp;
            // Keeps the low 14 bits, clears bit 15 and sets bit 14: 0xC005 becomes 0x4005.
            card()->generation = (generation & 0x3FFF) | 0x4000;
            // The image buffer is gone at the end of this step, so the name and the player id,
            // which step 4 prints, are copied out first.
            std::memcpy(szUserName, pCardData + kUSER_NAME_AT, sizeof szUserName - 1);
            szUserName[sizeof szUserName - 1] = '\0';
            nPlayerId = int32_t(storedWordAt(pCardData + kPLAYER_ID_AT));
            posted = card()->rewriteCard(pCardData) != 0;
        }
        std::memset(pCardData, 0, kIMAGE_LENGTH);
        delete[] pCardData;
        pCardData = nullptr;
        setstatus("WRITING");
        if (posted) {
            nStep = 3;
        } else {
            nError = taken ? ERROR_WRITE : ERROR_READ;
            nStep = -1;
        }
        return false;
    }
    case 3: {
        const int answer = card()->pollingCard();
        if (answer > 0) {
            // The entry is erased only after the unit has confirmed the write, so a failed write
            // leaves it in the backup for another try.
            store()->eraseAsSaveFailure(aCardID.slot[nSelected]);
            if (cSystem* system = tSingletonSupport<cSystem>::_pInstance)
                system->getBackup()->update();
            nStep = 4;
        } else if (answer < 0) {
            nError = ERROR_WRITE;
            nStep = -1;
        }
        return false;
    }
    case 4:
        card()->clearBmp();
        card()->setIssuerName(kREPRINT_ISSUER);
        card()->setCharaID(nPlayerId);
        card()->setUserName(szUserName);
        card()->reqPrint(&jobDescCard, false);
        std::memset(szUserName, 0, sizeof szUserName);
        setstatus("PRINTING");
        nStep = 5;
        return false;
    case 5:
        // The reprint's outcome is not judged: the data is on the card already.
        if (finished()) {
            setresult("FINISHED NORMALLY");
            setstatus("EJECT");
            card()->reqEject(&jobDescCard);
            nStep = 6;
        }
        return false;
    case 6:
        if (!finished())
            return false;
        if (!failed())
            return EndWork();
        tStart = Now();
        // A refused eject goes to step 9, which closes the unit after a pause; any other failure
        // goes to step 7, which ejects again after the same pause. Steps 6 and 7 alternate for as
        // long as the eject keeps failing.
        nStep = cCardIF::jobResult(&jobDescCard) == kEJECT_REFUSED ? 9 : 7;
        return false;
    case 7:
        if (Elapsed(kRETRY_S)) {
            prepareJob();
            card()->reqEject(&jobDescCard);
            nStep = 6;
        }
        return false;
    case 8:
        return Elapsed(kRETRY_S) ? EndWork() : false;
    case 9:
        if (Elapsed(kRETRY_S)) {
            prepareJob();
            card()->reqClose(&jobDescCard);
            tStart = Now();
            nStep = 10;
        }
        return false;
    case 10:
        if (!finished())
            return false;
        if (!failed())
            return EndWork();
        card()->reqClose(&jobDescCard);
        return false;
    case -1:
        ShowError(6, 8);
        return false;
    default:
        return EndWork();
    }
}

// The work for entries with a renew mark: no image is written, the unit's counter 2 is made even
// and the entry erased. Step 4 waits for the eject; steps 5 and 6 are entered only from ShowError.
bool TCL_MENU_CARD_RESTORATION_TRV::restore_clearflag()
{
    uint32_t length = 0;
    const int32_t slot = ReadHeader(3, length);
    if (slot == kHEADER_BUSY)
        return false;
    switch (nStep) {
    case 2: {
        // setCounter waits for the unit; a unit that never changes the counter is an error.
        int steps = 0;
        while (card()->getCounter(2) & 1) {
            // Tested before the call and counted up after it, so setCounter is called at most
            // kCOUNTER_STEPS times. An even counter skips the loop, and the error path leaves the
            // entry in the backup.
            if (steps++ == kCOUNTER_STEPS) {
                nError = ERROR_UNIT;
                nStep = -1;
                return false;
            }
            card()->setCounter(2);
        }
        setstatus("WRITING");
        store()->eraseAsSaveFailure(slot);
        if (cSystem* system = tSingletonSupport<cSystem>::_pInstance)
            system->getBackup()->update();
        nStep = 3;
        return false;
    }
    case 3:
        setresult("FINISHED NORMALLY");
        setstatus("EJECT");
        card()->reqEject(&jobDescCard);
        nStep = 4;
        return false;
    case 4:
        if (!finished())
            return false;
        if (!failed())
            return EndWork();
        // A failed eject is posted again at once, without the pause the rewrite makes.
        prepareJob();
        card()->reqEject(&jobDescCard);
        return false;
    case 5:
        return Elapsed(kRETRY_S) ? EndWork() : false;
    case 6:
        if (!finished())
            return false;
        if (!failed())
            return EndWork();
        card()->reqClose(&jobDescCard);
        return false;
    case -1:
        ShowError(4, 5);
        return false;
    default:
        return EndWork();
    }
}

void TCL_MENU_CARD_RESTORATION_TRV::OnTick(uint32_t word)
{
    if (cardInUse()) {
        const bool alive = cardAlive();
        // RESTORE is switched only when the unit's state changes, and comes back only if there is
        // an entry to restore.
        if (alive && !bUnitAlive)
            m_pRestore->SetDisabled(nResidents <= 0);
        if (!alive && bUnitAlive)
            m_pRestore->SetDisabled(1);
        bUnitAlive = alive;
    } else {
        bUnitAlive = 0;
    }

    if (g_enmCurrentWork != WORK_IDLE) {
        const bool ended =
            g_enmCurrentWork == WORK_REWRITE ? restore_rewrite() : restore_clearflag();
        // The entry list is rebuilt before the menu goes idle, since a finished work has erased
        // its entry.
        if (ended) {
            initialize();
            g_enmCurrentWork = WORK_IDLE;
        }
        // No cursor moves nor decisions while the card is worked on.
        TCL_MENU::OnTick(0);
        return;
    }
    if (g_nClickSelect) {
        if (nResidents > 0) {
            // Wraps round: with three entries the selection goes 0, 1, 2, 0. If both clicks arrive
            // in one tick, the selection wins and the restore click is dropped.
            nSelected = (nSelected + 1) % nResidents;
            store_accesscode(aCardID.renew[nSelected], aCardID.cardId[nSelected], nSelected,
                             nResidents);
        } else {
            store_accesscode(-1, 0, 0, 0);
        }
        m_pSelect->SetCaption(szSelectCaption);
    } else if (g_nClickRestore && bUnitAlive && nResidents > 0) {
        // The renew mark chooses the work. Only the state is set up here; step 0 runs on the next
        // tick.
        g_enmCurrentWork = aCardID.renew[nSelected] ? WORK_CLEAR_FLAG : WORK_REWRITE;
        prepareJob();
        m_pSelect->SetDisabled(1);
        m_pExit->SetDisabled(1);
        nStep = 0;
        nError = ERROR_NONE;
    }
    // Cleared on the starting tick as well, so the click that began a work does not start another
    // when it ends.
    g_nClickSelect = 0;
    g_nClickRestore = 0;
    TCL_MENU::OnTick(word);
}
