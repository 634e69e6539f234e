/*
 * Runs the card unit by posting commands into a mailbox and turning the answers into card state,
 * unit state and job results. A request checks its preconditions and queues a job; the job's
 * worker posts through command(), which polls until an answer, a deadline or an abandon. Stamp,
 * flag word and generation are taken from the mailbox after a load or header read and given back
 * before writes. initialize creates the mailbox client that all jobs share, and terminate must
 * drain the jobs before deleting it. The operator functions mostly post without waiting and are
 * polled afterwards.
 */
#include "player/card/cRealCardIF.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "app/CardNumber.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCardBackup.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/sKeshLib.h"

using namespace cardunit;

namespace {

// Atomics because job workers read the scales during their waits while another thread may set
// them.
std::atomic<double> g_deadlineScale{1.0};
std::atomic<double> g_pollScale{1.0};

// The sleep between two looks at the mailbox.
void pollSleep(int ms)
{
    // A 2 ms sleep at scale 0.1 lasts 200 microseconds. Below one microsecond, as with scale 0,
    // the thread only yields.
    const double us = ms * 1000.0 * g_pollScale.load();
    if (us < 1.0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(long(us)));
}
// Guards g_procFolder, which isDaemonEnable copies before it scans.
std::mutex g_procMutex;
std::string g_procFolder = "/proc";

// Write arguments (unit count, first unit) by the caller's flag bits 0 and 1.
uint32_t writeRange(unsigned long flags)
{
    // The unit count sits from bit 16 up and the first unit in bits 8 to 15, leaving the low byte
    // for writeOptions. Flags 0 give 216 units from unit 10, 1 gives all 226 from unit 0, 2 gives
    // one unit, and 3 gives 22. The count 226 is 0xE2, so a whole write starts from 0xE20000.
    const bool whole = (flags & 1) != 0, first8 = (flags & 2) != 0;
    if (whole && !first8)
        return (226u << 16) | (0u << 8);
    if (whole && first8)
        return (22u << 16) | (0u << 8);
    if (first8)
        return (1u << 16) | (0u << 8);
    return (216u << 16) | (10u << 8);
}

uint32_t writeOptions(unsigned long flags)
{
    // The caller's bits are renumbered here: 4 becomes 0x02, 8 becomes 0x01 and 64 becomes 0x08.
    // Bits 16 and 32 steer jobWrite itself and do not reach the unit.
    uint32_t options = 0;
    if (flags & 4)
        options |= 0x02;
    if (flags & 8)
        options |= 0x01;
    if (flags & 64)
        options |= 0x08;
    return options;
}

long scaledMs(int ms)
{
    // At least 1 ms, so a very small scale cannot produce a deadline that has passed before the
    // first look.
    const double v = ms * g_deadlineScale.load();
    return v < 1.0 ? 1 : long(v);
}

cSystem* machine()
{
    return cSystem::_pInstance;
}

void saveBackup()
{
    // Without a system object or a backup there is nothing to save, and the caller is not told.
    if (cSystem* m = machine())
        if (cBackup* backup = m->getBackup())
            backup->update();
}

} // namespace

// Marks the interface busy for the life of one job and counts the job out at its end.
struct cRealCardIF::Job
{
    cRealCardIF* card;
    cJobDesc* desc;

    Job(cJobDesc* job, bool markBusy) : card(static_cast<cRealCardIF*>(job->userData)), desc(job)
    {
        // jobRewrite passes false and so never shows as busy; it is still counted in jobsInFlight,
        // which terminate also waits for.
        if (markBusy)
            card->busy = 1;
        // Cleared so that a detail left by an earlier job is not read as this one's.
        card->errorDetail = 0;
    }
    ~Job()
    {
        // The count must drop last: once both values are zero terminate can finish and the
        // interface may be destroyed, so nothing here may touch the card afterwards.
        card->busy = 0;
        card->jobsInFlight.fetch_sub(1);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void end(int32_t unitState, int32_t result)
    {
        // command() stores the same two values itself when it returns a negative code, which is
        // why most jobs then return without calling this.
        card->unitState = unitState;
        setJobResult(desc, result);
    }
    // The alive check most jobs start with.
    bool alive()
    {
        // On false the outcome is already stored and the job has to return at once.
        if (_pSkesh != nullptr && _pSkesh->isunitalive())
            return true;
        card->errorNumber = kUNIT_NOT_ALIVE;
        end(UNIT_ERROR, RESULT_NOT_ALIVE);
        return false;
    }
};

cRealCardIF::cRealCardIF() : printImage(std::make_unique<cPrintImage>())
{
    // Stays so until initialize has found a unit that is open, alive and in use.
    pollingStep = POLL_UNAVAILABLE;
}

cRealCardIF::~cRealCardIF()
{
    // Covers an owner that did not call terminate. After a completed terminate the client is null
    // and nothing is left to do.
    if (_pSkesh != nullptr)
        terminate();
}

void cRealCardIF::setDeadlineScale(double scale)
{
    // Zero is not accepted, unlike for the poll scale: it would cut every deadline to the 1 ms
    // minimum.
    g_deadlineScale = scale > 0.0 ? scale : 1.0;
}

void cRealCardIF::setPollScale(double scale)
{
    // Zero is allowed and makes the polls yield instead of sleep.
    g_pollScale = scale >= 0.0 ? scale : 1.0;
}

void cRealCardIF::setProcFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(g_procMutex);
    g_procFolder = folder != nullptr ? folder : "/proc";
}

// ---- Device steps ----

void cRealCardIF::initialize()
{
    // A second call keeps the existing client, which jobs may be using.
    if (_pSkesh != nullptr)
        return;
    unitEnabled = 1;
    abandon = 0;
    // The client stays allocated even if the checks below fail. The queries can then still ask it,
    // and terminate still has to delete it.
    _pSkesh = new sKeshLib;
    const bool opened = _pSkesh->open();
    cSystem* m = machine();
    // Without a system object the unit counts as used.
    const bool used = m == nullptr || m->isCardUnitUsed();
    if (opened && _pSkesh->isunitalive() && used) {
        pollingStep = POLL_START;
    } else {
        pollingStep = POLL_UNAVAILABLE;
        unitEnabled = 0;
    }
}

void cRealCardIF::terminate()
{
    if (_pSkesh == nullptr)
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(scaledMs(kTERMINATE_LIMIT_MS));
    // Both are checked: a queued job that has not started is counted but not busy. The loop
    // cancels every 10 ms, sets abandon after one limit and gives up after two.
    while (busy.load() != 0 || jobsInFlight.load() > 0) {
        if (std::chrono::steady_clock::now() - start >= limit) {
            // The daemon does not answer the cancel: the waits give up on their own.
            abandon = 1;
        }
        // The client is left allocated because the job that still runs would otherwise use freed
        // memory.
        if (abandon != 0 && std::chrono::steady_clock::now() - start >= limit * 2) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "cRealCardIF : a card job still runs at terminate; the "
                                      "mailbox is kept.\n");
            return;
        }
        // Repeated each round because a load or test job that starts later clears cancelRequested
        // and posts a new command.
        reqCancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    delete _pSkesh;
    _pSkesh = nullptr;
    unitEnabled = 0;
}

// ---- Queries ----

int cRealCardIF::getLeftCount()
{
    // The number is derived from counter 3 by writesLeftOf. Without a client it is 0.
    return _pSkesh != nullptr ? writesLeftOf(_pSkesh->getcounter3()) : 0;
}

int cRealCardIF::getCounter(int n)
{
    return _pSkesh != nullptr ? _pSkesh->getcounter(n) : 0;
}

int cRealCardIF::getCardID()
{
    return _pSkesh != nullptr ? int(_pSkesh->getuid()) : -1;
}

bool cRealCardIF::isCardIFAlive()
{
    return _pSkesh != nullptr && _pSkesh->isunitalive();
}

bool cRealCardIF::isOutOfStock()
{
    return _pSkesh != nullptr && _pSkesh->iscardempty();
}

bool cRealCardIF::isInserted()
{
    return _pSkesh != nullptr && _pSkesh->isinsertedcard();
}

void cRealCardIF::getErrorCounter(int& a, int& b, int& c, int& d)
{
    // The zeros are what the caller gets when there is no client, so the four outputs are set in
    // every case.
    unsigned short v[4] = {0, 0, 0, 0};
    if (_pSkesh != nullptr)
        _pSkesh->geterrorcntr(v[0], v[1], v[2], v[3]);
    a = v[0];
    b = v[1];
    c = v[2];
    d = v[3];
}

void cRealCardIF::dumpCardData(void* buffer, unsigned int length)
{
    if (unitEnabled == 0 || _pSkesh == nullptr || buffer == nullptr)
        return;
    // Clamped before the cast to int, so a huge unsigned length cannot turn negative.
    if (length > kCARD_DATA_SIZE)
        length = kCARD_DATA_SIZE;
    _pSkesh->getcardbuffer(static_cast<unsigned char*>(buffer), 0, int(length));
}

// ---- Posting and waiting ----

int cRealCardIF::command(cJobDesc* job, uint8_t code, uint32_t argument, int sleepMs, WAIT wait,
                         int area, int areas)
{
    // Posts one command and waits for its answer. The result is the unit's return code from 0 to
    // 255, where the callers take 128 and above as errors, or -1 when it could not be posted, or
    // -2 when no answer came. For both negative results the unit state and the job's result are
    // already stored.
    sKeshLib* lib = _pSkesh;
    if (lib == nullptr || !lib->execcmd(code, argument)) {
        unitState = UNIT_ERROR;
        setJobResult(job, RESULT_NOT_POSTED);
        return -1;
    }
    // Set only after a successful post; pollingCard and waitCleaning put it into the error detail.
    lastCommand = code;
    // auto_wait keeps its position in waitStep, so each command has to start it from 0.
    lib->waitStep = 0;
    const auto start = std::chrono::steady_clock::now();
    // A load has no deadline (-1): it ends by an answer, which a cancel can bring about, or by
    // abandon.
    const long deadline =
        wait == WAIT_LOAD ? -1 : scaledMs(wait == WAIT_PRINT ? kPRINT_DEADLINE_MS : kREPLY_DEADLINE_MS);
    int ret;
    for (;;) {
        // A step that moved on is followed by the next one at once; the sleeps fall only where
        // the daemon has not answered yet, so the mailbox is still looked at every sleepMs.
        const int32_t step = lib->waitStep;
        ret = lib->auto_wait();
        if (ret >= 0)
            break;
        if (lib->waitStep != step)
            continue;
        const long waited = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
        // Reached only when the last look made no step forward. Abandon ends even a load here,
        // which is how terminate gets rid of a wait the daemon does not answer.
        if ((deadline >= 0 && waited >= deadline) || abandon != 0) {
            errorNumber = kUNIT_NOT_ALIVE;
            unitState = UNIT_ERROR;
            setJobResult(job, RESULT_NOT_ALIVE);
            return -2;
        }
        if (area >= 0 && areas > 0) {
            // One area's 0 to 256 becomes 0 to 1000 and is spread over all areas: progress 128 in
            // area 2 of 10 gives (500 + 2000) / 10 = 250. The value never falls below 10.
            const int progress = std::min<int>(lib->getprogress(), 256);
            _printer_progress = std::max(10, (progress * 1000 / 256 + 1000 * area) / areas);
        }
        pollSleep(sleepMs);
    }
    // Taken once more after the answer, since a quick one leaves the loop before any update. A
    // full last area of 10 gives (1000 + 9000) / 10 = 1000.
    if (area >= 0 && areas > 0) {
        const int progress = std::min<int>(lib->getprogress(), 256);
        _printer_progress = std::max(10, (progress * 1000 / 256 + 1000 * area) / areas);
    }
    unsigned char rc = 0, sub = 0;
    lib->getretcode(rc, sub);
    // Packed as command, return code and sub code: code 0x81 with sub code 2 gives 0x8102 in the
    // low 16 bits.
    errorDetail = uint32_t(code) << 16 | uint32_t(rc) << 8 | sub;
    // Written for good answers too, so a job that sends further commands after an error must save
    // the detail and number first, as jobRead and jobPrint do.
    errorNumber = translateCardErrorCode(rc);
    return rc;
}

void cRealCardIF::takeHeader()
{
    // The client must exist and its command must have been answered. These values go back to the
    // card in later writes.
    updateStamp = _pSkesh->getupdatestamp();
    flagWord = _pSkesh->getflag();
    generation = _pSkesh->getgeneration();
}

void cRealCardIF::giveHeader(bool withGeneration)
{
    // Fills the mailbox only; the caller must post a command afterwards. Without withGeneration
    // the mailbox keeps the generation it has.
    _pSkesh->setupdatestamp(updateStamp);
    _pSkesh->setflag(flagWord);
    if (withGeneration)
        _pSkesh->setgeneration(uint16_t(generation));
}

bool cRealCardIF::handOverImage(const cPrintImage& image)
{
    // False stands alike for a failed export, no client and a client that refused the image.
    std::unique_ptr<uint8_t[]> bits = image.exportImage();
    return bits && _pSkesh != nullptr && _pSkesh->setimagebuffer(bits.get(), true);
}

void cRealCardIF::countPrint(bool printed)
{
    // The roller is counted for every call and the print only when it succeeded. The counters are
    // saved at once.
    if (cSystem* m = machine()) {
        if (cBookKeeping* book = m->getBookKeeping()) {
            book->incCardUseRoller();
            if (printed)
                book->incCardPrint();
        }
    }
    saveBackup();
}

// ---- Requests ----

bool cRealCardIF::queue(cJobDesc* job, int32_t (*callback)(cJobDesc*), int32_t argument)
{
    if (job == nullptr)
        return false;
    cJobThread* jobs = cJobThread::_pInstance;
    if (jobs == nullptr) {
        // Ends the job with a result, so an owner that polls it is not left waiting.
        refuse(job, RESULT_NOT_POSTED, 0);
        return false;
    }
    // Checked before the descriptor is changed, because a worker may be reading it.
    if (job->isInFlight())
        return false; // its owner still polls it
    // The worker gets everything through the descriptor: Job finds the interface in userData, and
    // the job function finds its argument in userWord[0].
    job->callback = callback;
    job->userData = this;
    job->userWord[0] = argument;
    job->hostTimed = true; // the card unit's answer, timed by its owner on the frame clock
    // Counted before the job is added, because a worker may finish it and count it out before
    // addJob returns. A rejected job is counted back.
    jobsInFlight.fetch_add(1);
    if (jobs->addJob(job) == 0) {
        jobsInFlight.fetch_sub(1);
        return false;
    }
    return true;
}

void cRealCardIF::refuse(cJobDesc* job, int32_t result, int32_t error)
{
    unitState = UNIT_ERROR;
    // Error 0 means the refusal has no number of its own, and the previous one stays.
    if (error != 0)
        errorNumber = error;
    // A descriptor in flight belongs to its running job, whose result must not be overwritten.
    if (job == nullptr || job->isInFlight())
        return;
    setJobResult(job, result);
    // The result is stored first and the state released after it, so an owner that sees the job
    // done with an acquiring read also sees the result.
    job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
}

bool cRealCardIF::guardCard(cJobDesc* job, int32_t result)
{
    // Any state but CARD_NONE passes, including unknown, void and interrupted cards. The caller
    // picks the result because reqCreateInterim reports a missing card differently.
    if (cardState != CARD_NONE)
        return true;
    refuse(job, result, kUNIT_NO_CARD);
    return false;
}

bool cRealCardIF::guardAlive(cJobDesc* job)
{
    if (isCardIFAlive())
        return true;
    refuse(job, RESULT_NOT_ALIVE, kUNIT_NOT_ALIVE);
    return false;
}

void cRealCardIF::reqInitialize(cJobDesc* job)
{
    // With the unit disabled the request returns without touching the descriptor; the other
    // requests that check unitEnabled do the same.
    if (unitEnabled == 0 || !guardAlive(job))
        return;
    queue(job, jobInitialize, 0);
}

void cRealCardIF::reqLoad(cJobDesc* job)
{
    // No alive check here: jobLoad makes it and reports the failure as its result.
    if (unitEnabled != 0)
        queue(job, jobLoad, 0);
}

void cRealCardIF::reqEject(cJobDesc* job)
{
    // The command code travels as the job's argument, so eject and close share jobEject.
    if (unitEnabled != 0)
        queue(job, jobEject, CMD_EJECT);
}

void cRealCardIF::reqClose(cJobDesc* job)
{
    if (unitEnabled != 0)
        queue(job, jobEject, CMD_CLOSE_SHUTTER);
}

void cRealCardIF::reqCleaning(cJobDesc* job)
{
    // Unlike the other queued requests this one does not check unitEnabled. Without a client
    // command() fails the post and the job ends with that result.
    queue(job, jobClean, 0);
}

void cRealCardIF::reqRead(cJobDesc* job, DATA_ACCESS_REGION region)
{
    if (unitEnabled == 0 || !guardCard(job, RESULT_NO_CARD))
        return;
    queue(job, jobRead, region);
}

void cRealCardIF::reqWrite(cJobDesc* job, unsigned long flags)
{
    if (unitEnabled == 0 || !guardCard(job, RESULT_NO_CARD))
        return;
    // Bits 0 to 7 are kept, which covers every flag jobWrite tests.
    queue(job, jobWrite, int32_t(flags & 0xFF));
}

void cRealCardIF::reqWriteCheatCounter(cJobDesc* job)
{
    if (unitEnabled == 0 || !guardCard(job, RESULT_NO_CARD))
        return;
    queue(job, jobWriteFlag, 0);
}

void cRealCardIF::reqRewriteCard(cJobDesc* job)
{
    if (unitEnabled == 0 || !guardCard(job, RESULT_NO_CARD))
        return;
    // 1 makes jobRewrite send the generation too and use the other write argument; the editor's
    // variant passes 0.
    queue(job, jobRewrite, 1);
}

void cRealCardIF::reqRewriteCardForEditor(cJobDesc* job)
{
    if (unitEnabled == 0 || !guardCard(job, RESULT_NO_CARD))
        return;
    queue(job, jobRewrite, 0);
}

void cRealCardIF::reqVoidCard(cJobDesc* job)
{
    if (unitEnabled == 0)
        return;
    // The unit has to be ready, and a load alone is not enough because it ends in UNIT_LOADING. A
    // later job, such as a read, must first end ready.
    if (unitState != UNIT_READY) {
        refuse(job, RESULT_NOT_READY, 0);
        return;
    }
    if (guardCard(job, RESULT_NO_CARD))
        queue(job, jobVoid, 0);
}

void cRealCardIF::reqVoidStamp(cJobDesc* job)
{
    if (unitEnabled == 0)
        return;
    if (unitState != UNIT_READY) {
        refuse(job, RESULT_NOT_READY, 0);
        return;
    }
    if (guardCard(job, RESULT_NO_CARD))
        queue(job, jobVoidStamp, 0);
}

void cRealCardIF::reqPrintInterim(cJobDesc* job)
{
    if (unitEnabled == 0)
        return;
    if (unitState != UNIT_READY) {
        refuse(job, RESULT_NOT_READY, 0);
        return;
    }
    if (guardCard(job, RESULT_NO_CARD))
        queue(job, jobPrintInterim, 0);
}

void cRealCardIF::reqCreateInterim(cJobDesc* job)
{
    if (unitEnabled == 0)
        return;
    if (unitState != UNIT_READY) {
        refuse(job, RESULT_NOT_READY, 0);
        return;
    }
    // Here a missing card is reported as a wrong card state, not as RESULT_NO_CARD.
    if (guardCard(job, RESULT_WRONG_CARD_STATE))
        queue(job, jobCreateInterim, 0);
}

void cRealCardIF::reqDrawout(cJobDesc* job)
{
    if (unitEnabled == 0 || !guardAlive(job))
        return;
    if (unitState != UNIT_READY) {
        refuse(job, RESULT_NOT_READY, 0);
        return;
    }
    // The new card comes from the stock, so no other card may be in the unit.
    if (cardState != CARD_NONE) {
        refuse(job, RESULT_WRONG_CARD_STATE, kUNIT_NO_CARD);
        return;
    }
    queue(job, jobDrawout, 0);
}

void cRealCardIF::reqPrint(cJobDesc* job, bool withExpireCount)
{
    // Reset before any check, so a refused print does not show the previous print's progress.
    _printer_progress = 0;
    if (unitEnabled == 0 || !guardAlive(job) || !guardCard(job, RESULT_NO_CARD))
        return;
    queue(job, jobPrint, withExpireCount ? 1 : 0);
}

void cRealCardIF::reqTestCard(cJobDesc* job)
{
    if (unitEnabled == 0 || !guardAlive(job))
        return;
    queue(job, jobTest, 0);
}

int cRealCardIF::reqCancel()
{
    if (unitEnabled == 0 || !isCardIFAlive())
        return 0;
    // The flag ends jobTest's loop, while the call to the client reaches the command now waiting.
    // jobLoad and jobTest clear the flag when they start.
    cancelRequested = 1;
    _pSkesh->cancel();
    return 1;
}

// ---- Card face ----

void cRealCardIF::setIssuerName(const char* text)
{
    printImage->setIssuer(reinterpret_cast<const unsigned char*>(text));
}

void cRealCardIF::setUserName(const char* text)
{
    printImage->setUserName(reinterpret_cast<const unsigned char*>(text));
}

void cRealCardIF::setHomeArea(const char* text)
{
    printImage->setHomeArea(reinterpret_cast<const unsigned char*>(text));
}

void cRealCardIF::setClass(int driverClass)
{
    printImage->setClass(driverClass);
}

void cRealCardIF::setOccupiedFlag(unsigned long bits)
{
    printImage->setOccupiedArea(bits);
}

void cRealCardIF::setAvatar(const unsigned char* avatar)
{
    printImage->setAvatarImage(avatar);
}

void cRealCardIF::setAroundCounts(int n)
{
    // Zero leaves the field blank, although the image class could print it.
    if (n > 0)
        printImage->setAroundNum(n);
}

void cRealCardIF::setExpireCount(int n)
{
    if (n >= 0 && n <= 9)
        printImage->setExpireCount(n);
}

void cRealCardIF::setCharaID(int id)
{
    // A fixed 4 is followed by ten digits padded with zeros: if shuffle7 returns 42 the text is
    // 40000000042. The id -1 prints dashes instead.
    char text[24];
    if (id == -1)
        std::snprintf(text, sizeof text, "-----------");
    else
        std::snprintf(text, sizeof text, "4%010d", shuffle7(id));
    printImage->setLicenseID(reinterpret_cast<const unsigned char*>(text));
}

void cRealCardIF::setVoidStamp()
{
    // The stamp is printed alone, so the licence face is wiped and has to be composed again before
    // the next normal print.
    printImage->clear();
    printImage->setVoidStamp();
}

void cRealCardIF::setInterimCard()
{
    printImage->clear();
    printImage->setInterimCard();
}

void cRealCardIF::clearBmp()
{
    printImage->clear();
}

// ---- Operator pages ----

int cRealCardIF::immediate(uint8_t code, uint32_t argument)
{
    // Posts and returns at once: 1 when the command went out, 0 when not. The answer has to be
    // collected by calling pollingCard or waitCleaning until it is no longer 0.
    if (_pSkesh == nullptr || !_pSkesh->execcmd(code, argument))
        return 0;
    lastCommand = code;
    _pSkesh->waitStep = 0;
    return 1;
}

int cRealCardIF::readHeader()
{
    // Poll this one with pollingCard, which also takes over the header; waitCleaning does not.
    return immediate(CMD_READ_HEADER, 0);
}

int cRealCardIF::setCleanStocker()
{
    return immediate(CMD_CLEAN_STOCKER, 0);
}

int cRealCardIF::setCleanPrinter()
{
    return immediate(CMD_CLEAN_PRINTER, 0);
}

int cRealCardIF::rewriteCard(const void* image)
{
    if (_pSkesh == nullptr || image == nullptr)
        return 0;
    // The checksums go into a copy, so the caller's image stays unchanged. jobWrite and jobRewrite
    // put them into the job's own buffer instead.
    uint8_t copy[kIMAGE_SIZE];
    std::memcpy(copy, image, kIMAGE_SIZE);
    CalcAllCRC(copy);
    if (!_pSkesh->setcardbuffer(copy, 0, kIMAGE_SIZE))
        return 0;
    // The header has to be in the mailbox before the command is posted.
    _pSkesh->setupdatestamp(updateStamp);
    // The extra flag goes only into the mailbox; flagWord changes when a later poll takes the
    // header.
    _pSkesh->setflag(flagWord | FLAG_REWRITTEN);
    return immediate(CMD_REWRITE, 0);
}

int cRealCardIF::inheritCard(const void* image)
{
    if (_pSkesh == nullptr || image == nullptr)
        return 0;
    uint8_t copy[kIMAGE_SIZE];
    std::memcpy(copy, image, kIMAGE_SIZE);
    CalcAllCRC(copy);
    if (!_pSkesh->setcardbuffer(copy, 0, kIMAGE_SIZE))
        return 0;
    // In contrast to rewriteCard, the generation is handed over and the flag word goes out
    // unchanged.
    giveHeader(true);
    return immediate(CMD_INHERIT, 0);
}

int cRealCardIF::pollingCard()
{
    if (_pSkesh == nullptr)
        return -1;
    // One look without waiting: 0 means still running, 1 finished, and -1 an error or no client.
    const int ret = _pSkesh->auto_wait();
    if (ret < 0)
        return 0;
    unsigned char rc = 0, sub = 0;
    _pSkesh->getretcode(rc, sub);
    if (rc < 128) {
        takeHeader();
        return 1;
    }
    errorDetail = uint32_t(lastCommand) << 16 | uint32_t(rc) << 8 | sub;
    errorNumber = translateCardErrorCode(rc);
    return -1;
}

int cRealCardIF::waitCleaning()
{
    if (_pSkesh == nullptr)
        return -1;
    // Like pollingCard, but a good answer leaves the stored header alone.
    const int ret = _pSkesh->auto_wait();
    if (ret < 0)
        return 0;
    unsigned char rc = 0, sub = 0;
    _pSkesh->getretcode(rc, sub);
    if (rc < 128)
        return 1;
    errorDetail = uint32_t(lastCommand) << 16 | uint32_t(rc) << 8 | sub;
    errorNumber = translateCardErrorCode(rc);
    return -1;
}

int cRealCardIF::setCounter(int n)
{
    if (_pSkesh == nullptr)
        return 0;
    // command() needs a descriptor for its result; this one is thrown away.
    cJobDesc scratch;
    // Blocks the calling thread until the answer or the reply deadline. The mask keeps the posted
    // counter within 0 to 3, so 5 posts counter 1.
    const int rc = command(&scratch, CMD_COUNTER, uint32_t(n & 3), 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    // The unit has counters 0 to 3 only: another n reads none, whatever the post stepped.
    return _pSkesh->getcounter(n);
}

int cRealCardIF::killhim()
{
    // Does not wait for an answer, and returns 0 even when the post failed.
    immediate(CMD_STOP, kSTOP_GUARD);
    return 0;
}

bool cRealCardIF::isDaemonEnable()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_procMutex);
        // Copied so that the lock is not held during the scan.
        folder = g_procFolder;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (!found) {
        struct dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        // Process folders are named by number; every other entry is skipped.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string path = folder + "/" + entry->d_name + "/cmdline";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // A process can end between the listing and this open, so a failure only skips it.
        if (file == nullptr)
            continue;
        char line[4096];
        // One byte is left free for the terminator. A longer command line is searched only in its
        // first 4095 bytes.
        const size_t n = std::fread(line, 1, sizeof line - 1, file);
        std::fclose(file);
        // The arguments are separated by NULs: look at every one.
        for (size_t i = 0; i < n; i += std::strlen(line + i) + 1) {
            // Set before strstr and before the strlen in the loop's step, since the last argument
            // may have been cut off without its NUL.
            line[n] = 0;
            if (std::strstr(line + i, "keshdaemon") != nullptr) {
                found = true;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}

// ---- Jobs ----

int32_t cRealCardIF::jobInitialize(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_INITIALIZING;
    self->errorNumber = 0;
    // The print mode is sent only after this returned 0. Any other code skips it and ends the job
    // in error.
    int rc = self->command(desc, CMD_INITIALIZE, 1, 1, WAIT_REPLY);
    if (rc == 0)
        rc = self->command(desc, CMD_PRINT_MODE, 0, 1, WAIT_REPLY);
    // A code of -2 matches neither branch: command() has stored RESULT_NOT_ALIVE, and end() would
    // replace it.
    if (rc == 0)
        job.end(UNIT_READY, RESULT_OK);
    else if (rc >= 0 || rc == -1)
        job.end(UNIT_ERROR, RESULT_NOT_POSTED);
    return 0;
}

int32_t cRealCardIF::jobLoad(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_LOADING;
    if (!job.alive())
        return 0;
    // A cancel from before this job must not count for it, and the last card's stamp and
    // generation must not be carried over.
    self->cancelRequested = 0;
    self->errorNumber = 0;
    self->updateStamp = 0;
    self->generation = 0;
    // The face is emptied for every load, so its texts have to be set after the load has started.
    self->printImage->clear();
    if (cSystem* m = machine())
        if (cBookKeeping* book = m->getBookKeeping())
            book->incCardUseRoller();
    saveBackup();
    const int rc = self->command(desc, CMD_LOAD, 0, 1, WAIT_LOAD);
    if (rc < 0)
        return 0;
    // Taken for every answer, even an error, before the code is looked at.
    self->takeHeader();
    if (rc == 0) {
        self->cardState = CARD_TAKEN_IN;
        // The unit stays in UNIT_LOADING although the job succeeded: the card is inside but not
        // yet read, and its kind is unknown.
        job.end(UNIT_LOADING, RESULT_OK);
    } else if (rc < 128) {
        // Codes 1 to 127 mean that no card was taken in. The unit is ready again and the card
        // state is left as it was.
        job.end(UNIT_READY, RESULT_NOT_CARRIED_OUT);
    } else {
        job.end(UNIT_ERROR, rc == RET_NOT_READY ? RESULT_NOT_READY
                            : rc == RET_SHUTTER ? RESULT_SHUTTER
                                                : RESULT_LOAD_FAILED);
    }
    return 0;
}

int32_t cRealCardIF::jobRead(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_READING;
    if (!job.alive())
        return 0;
    const DATA_ACCESS_REGION region = DATA_ACCESS_REGION(desc->userWord[0]);
    const uint32_t offset = getDataOffset(region);
    const uint32_t size = getDataSize(region);
    unsigned char* buffer = static_cast<unsigned char*>(desc->buffer);
    // False when the client refused the copy (the mailbox was locked): the buffer then holds
    // what it held before, which must not pass for the card's data.
    auto copyData = [&]() {
        // No buffer or an empty region counts as copied, so a caller can ask for the card's state
        // alone.
        return buffer == nullptr || size == 0 ||
               _pSkesh->getcardbuffer(buffer, offset, int(size));
    };

    // Only the basic regions send the header command first, and it alone decides the card state.
    if (region == REGION_BASIC || region == REGION_BASIC_CHECK) {
        int rc = self->command(desc, CMD_READ_HEADER, 0, 1, WAIT_REPLY);
        if (rc < 0)
            return 0;
        self->takeHeader();
        int32_t headerResult = RESULT_OK;
        // Except for the wrong-side case, a bad header does not end the job: the data is still
        // read into the buffer, and the header's error is reported afterwards.
        if (rc >= 128) {
            if (rc == RET_INTERRUPTED) {
                self->cardState = CARD_INTERRUPTED;
                headerResult = RESULT_NOT_POSTED;
            } else if (rc == RET_VOID) {
                self->cardState = CARD_VOID;
                headerResult = RESULT_READ_FAILED;
            } else if (rc == RET_NOT_READABLE && region == REGION_BASIC_CHECK) {
                // Only REGION_BASIC_CHECK treats an unreadable card as the wrong side and stops.
                // With REGION_BASIC the same code falls to the last branch and the card counts as
                // a licence.
                self->errorNumber = kUNIT_WRONG_SIDE;
                self->cardState = CARD_UNKNOWN;
                job.end(UNIT_ERROR, RESULT_READ_FAILED);
                return 0;
            } else {
                self->cardState = CARD_LICENCE;
                headerResult = RESULT_READ_FAILED;
            }
        } else {
            self->cardState = rc == RET_NEW_CARD       ? CARD_NEW
                              : rc == RET_INTERIM_CARD ? CARD_INTERIM
                                                       : CARD_LICENCE;
        }
        // The read below overwrites both values, so the header's are kept and restored if they are
        // what the job reports.
        const uint32_t headerDetail = self->errorDetail;
        const int32_t headerNumber = self->errorNumber;
        rc = self->command(desc, CMD_READ, 1, 1, WAIT_REPLY);
        if (rc < 0)
            return 0;
        const bool copied = copyData();
        if (headerResult != RESULT_OK) {
            self->errorDetail = headerDetail;
            self->errorNumber = headerNumber;
            job.end(UNIT_ERROR, headerResult);
        } else if (rc < 128 && !copied) {
            job.end(UNIT_ERROR, RESULT_READ_FAILED);
        } else if (rc < 128) {
            job.end(UNIT_READY, RESULT_OK);
        } else if (rc == RET_NOT_CARRIED_OUT) {
            job.end(UNIT_ERROR, RESULT_NOT_CARRIED_OUT);
        } else {
            job.end(UNIT_ERROR, RESULT_READ_FAILED);
        }
        return 0;
    }
    // Other regions leave the card state and the stored header as the last header read set them.
    const int rc = self->command(desc, CMD_READ, 0x3FFE, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    if (rc == RET_NOT_CARRIED_OUT) {
        job.end(UNIT_ERROR, RESULT_NOT_CARRIED_OUT);
        return 0;
    }
    // The copy is tried even after an error code, so the buffer may change although the job fails.
    const bool good = copyData() && rc < 128;
    job.end(good ? UNIT_READY : UNIT_ERROR, good ? RESULT_OK : RESULT_READ_FAILED);
    return 0;
}

int32_t cRealCardIF::jobWrite(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_WRITING;
    const unsigned long flags = unsigned(desc->userWord[0]);
    uint8_t* image = static_cast<uint8_t*>(desc->buffer);
    if (image == nullptr) {
        job.end(UNIT_ERROR, RESULT_NOT_POSTED);
        return 0;
    }
    // Changes the caller's buffer, so that the mailbox and the backup below get the same image
    // with current checksums.
    CalcAllCRC(image);
    if (!job.alive())
        return 0;
    // The whole image goes to the mailbox whatever the flags say; the range in the command selects
    // the units to write.
    if (!_pSkesh->setcardbuffer(image, 0, kIMAGE_SIZE)) {
        job.end(UNIT_ERROR, RESULT_NOT_POSTED);
        return 0;
    }
    // Flags 5 give 226 units from unit 0 with option 0x02, so 0xE20002.
    const uint32_t argument = writeRange(flags) | writeOptions(flags);
    // Bit 16 leaves the mailbox header alone and also skips the backup. Otherwise bit 32 sends a
    // zero stamp and flag word in place of the stored ones.
    const bool keepHeader = (flags & 16) != 0;
    if (!keepHeader) {
        if (flags & 32) {
            _pSkesh->setupdatestamp(0);
            _pSkesh->setflag(0);
        } else {
            _pSkesh->setupdatestamp(self->updateStamp);
            _pSkesh->setflag(self->flagWord);
        }
    }
    // Stored before the command goes out, so an unanswered write leaves it for a retry.
    int32_t slot = -1;
    cCardBackup* store = nullptr;
    if (!keepHeader) {
        if (cSystem* m = machine())
            store = m->getCardBackup();
        if (store != nullptr) {
            slot = store->checkInAsSaveFailure(_pSkesh->getuid(), self->sessionUserId, false,
                                               self->flagWord, self->updateStamp,
                                               self->generation, image, kIMAGE_SIZE);
            saveBackup();
        }
    }
    const int rc = self->command(desc, CMD_WRITE, argument, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    if (rc == RET_NOT_CARRIED_OUT) {
        job.end(UNIT_ERROR, RESULT_NOT_CARRIED_OUT);
    } else if (rc < 128) {
        // Erased only after a confirmed write; every failure keeps the entry. A negative slot
        // means nothing was stored.
        if (slot >= 0 && store != nullptr) {
            store->eraseAsSaveFailure(slot);
            saveBackup();
        }
        job.end(UNIT_READY, RESULT_OK);
    } else {
        job.end(UNIT_ERROR, RESULT_WRITE_FAILED);
    }
    return 0;
}

int32_t cRealCardIF::jobWriteFlag(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_WRITING;
    if (!job.alive())
        return 0;
    // Stamp and flag word only; the generation in the mailbox stays.
    self->giveHeader(false);
    const int rc = self->command(desc, CMD_WRITE_FLAG, 0, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    if (rc == RET_NOT_CARRIED_OUT)
        job.end(UNIT_ERROR, RESULT_NOT_CARRIED_OUT);
    else
        job.end(rc < 128 ? UNIT_READY : UNIT_ERROR, rc < 128 ? RESULT_OK : RESULT_WRITE_FAILED);
    return 0;
}

int32_t cRealCardIF::jobRewrite(cJobDesc* desc)
{
    Job job(desc, false);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_WRITING;
    const bool forced = desc->userWord[0] != 0;
    uint8_t* image = static_cast<uint8_t*>(desc->buffer);
    if (image == nullptr) {
        job.end(UNIT_ERROR, RESULT_NOT_POSTED);
        return 0;
    }
    // As in jobWrite, the checksums are written into the caller's buffer.
    CalcAllCRC(image);
    if (!job.alive())
        return 0;
    if (!_pSkesh->setcardbuffer(image, 0, kIMAGE_SIZE)) {
        job.end(UNIT_ERROR, RESULT_NOT_POSTED);
        return 0;
    }
    // Only the forced variant replaces the generation.
    self->giveHeader(forced);
    // Both arguments cover 226 units from unit 0, as in writeRange, and differ only in the low
    // byte. No backup entry is made for a rewrite.
    const int rc = self->command(desc, CMD_WRITE, forced ? 0xE20011 : 0xE20001, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    if (rc == RET_NOT_CARRIED_OUT)
        job.end(UNIT_ERROR, RESULT_NOT_CARRIED_OUT);
    else
        job.end(rc < 128 ? UNIT_READY : UNIT_ERROR, rc < 128 ? RESULT_OK : RESULT_WRITE_FAILED);
    return 0;
}

int32_t cRealCardIF::jobEject(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    const uint8_t code = uint8_t(desc->userWord[0]);
    self->unitState = code == CMD_EJECT ? UNIT_EJECTING : UNIT_CLOSING;
    if (!job.alive())
        return 0;
    const int rc = self->command(desc, code, 0, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    if (rc < 128) {
        // Closing the shutter also clears the card state, because both commands end here.
        self->cardState = CARD_NONE;
        job.end(UNIT_READY, RESULT_OK);
    } else {
        job.end(UNIT_ERROR, rc == RET_SHUTTER     ? RESULT_SHUTTER
                            : rc == RET_NOT_READY ? RESULT_NOT_READY
                                                  : RESULT_EJECT_FAILED);
    }
    return 0;
}

int32_t cRealCardIF::jobClean(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_CLEANING;
    const int rc = self->command(desc, CMD_CLEAN_PRINTER, 0, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    // Only 0 is a success here, while most other jobs accept every code below 128.
    job.end(rc == 0 ? UNIT_READY : UNIT_ERROR, rc == 0 ? RESULT_OK : RESULT_CLEAN_FAILED);
    return 0;
}

int32_t cRealCardIF::jobVoid(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_VOIDING;
    if (!job.alive())
        return 0;
    const int rc = self->command(desc, CMD_VOID, 0, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    // The unit's answer that the card is void counts as success. The card state is not changed
    // here; a later basic read sets it.
    const bool ok = rc == 0 || rc == RET_VOID;
    job.end(ok ? UNIT_READY : UNIT_ERROR, ok ? RESULT_OK : RESULT_WRITE_FAILED);
    return 0;
}

int32_t cRealCardIF::jobDrawout(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_DRAWING_OUT;
    // Cleared before the alive check, so a draw that fails leaves no card state behind.
    self->cardState = CARD_NONE;
    if (!job.alive())
        return 0;
    const int rc = self->command(desc, CMD_DRAWOUT, 0, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    // Every code below 128 counts as a drawn card except the two with their own branches. A new
    // card starts with a zero stamp and flag word in the mailbox.
    if (rc == RET_NEW_CARD || (rc < 128 && rc != RET_STOCK_EMPTY && rc != RET_INTERIM_CARD)) {
        _pSkesh->setupdatestamp(0);
        _pSkesh->setflag(0);
        self->cardState = rc == RET_NEW_CARD ? CARD_NEW : CARD_LICENCE;
        job.end(UNIT_READY, RESULT_OK);
    } else if (rc == RET_INTERIM_CARD) {
        // The state records that an interim card is in the unit, although the draw itself counts
        // as failed.
        self->cardState = CARD_INTERIM;
        job.end(UNIT_ERROR, RESULT_LOAD_FAILED);
    } else if (rc == RET_STOCK_EMPTY) {
        // Replaces the number command() translated from the return code.
        self->errorNumber = kUNIT_OUT_OF_STOCK;
        job.end(UNIT_ERROR, RESULT_OUT_OF_STOCK);
    } else {
        job.end(UNIT_ERROR, RESULT_LOAD_FAILED);
    }
    return 0;
}

int32_t cRealCardIF::jobCreateInterim(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_CREATING_INTERIM;
    // The card's kind is uncertain until the unit confirms the change, so a failed attempt leaves
    // it unknown.
    self->cardState = CARD_UNKNOWN;
    if (!job.alive())
        return 0;
    const int rc = self->command(desc, CMD_MAKE_INTERIM, 0, 1, WAIT_REPLY);
    if (rc < 0)
        return 0;
    if (rc == RET_INTERIM_CARD) {
        self->cardState = CARD_INTERIM;
        job.end(UNIT_READY, RESULT_OK);
    } else {
        job.end(UNIT_ERROR, RESULT_READ_FAILED);
    }
    return 0;
}

int32_t cRealCardIF::jobPrint(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_PRINTING;
    self->printFailed = 0;
    _printer_progress = 0;
    if (!job.alive())
        return 0;
    const bool withExpire = desc->userWord[0] != 0;
    // The image is handed over once; the loop then only moves the print area over it.
    if (!self->handOverImage(*self->printImage)) {
        self->printFailed = 1;
        job.end(UNIT_ERROR, RESULT_PRINT_IMAGE);
        return 0;
    }
    const int last = cPrintImage::getImageAreaNum(withExpire);
    const int areas = last + 1;
    int32_t failure = RESULT_OK;
    // The error detail and number of the failing area; the good areas sent after it would
    // overwrite them.
    uint32_t failureDetail = 0;
    int32_t failureNumber = 0;
    for (int i = 0; i <= last; ++i) {
        int x, y, w, h;
        cPrintImage::getImageArea(i, x, y, w, h, withExpire);
        if (!_pSkesh->setimagearea(x, y, w, h, true)) {
            self->printFailed = 1;
            job.end(UNIT_ERROR, RESULT_PRINT_IMAGE);
            return 0;
        }
        // Without this the full progress of the previous area would count for the new one and push
        // the display ahead.
        _pSkesh->clearprogress();
        // Bit 0 marks the first area and bit 1 the last: ten areas send 1, then 0 eight times,
        // then 2.
        const uint32_t argument = (i == 0 ? 1u : 0u) | (i == last ? 2u : 0u);
        const int rc = self->command(desc, CMD_PRINT_AREA, argument, 2, WAIT_PRINT, i, areas);
        if (rc < 0) {
            self->printFailed = 1;
            return 0;
        }
        if (rc >= 128) {
            self->printFailed = 1;
            if (rc == RET_NOT_CARRIED_OUT) {
                job.end(UNIT_ERROR, RESULT_NOT_CARRIED_OUT);
                return 0;
            }
            // The loop goes on after a failed area, so the last one still goes out with its end
            // bit. If several fail, the latest is reported.
            failure = rc == RET_NOT_READY ? RESULT_NOT_READY
                      : rc == RET_SHUTTER ? RESULT_SHUTTER
                                          : RESULT_PRINT_FAILED;
            failureDetail = self->errorDetail;
            failureNumber = self->errorNumber;
        }
    }
    if (failure != RESULT_OK) {
        self->errorDetail = failureDetail;
        self->errorNumber = failureNumber;
        job.end(UNIT_ERROR, failure);
        return 0;
    }
    // Counted only when every area was printed.
    self->countPrint(true);
    job.end(UNIT_READY, RESULT_OK);
    return 0;
}

int32_t cRealCardIF::jobPrintInterim(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_PRINTING;
    if (!job.alive())
        return 0;
    if (!self->handOverImage(*self->printImage)) {
        self->printFailed = 1;
        job.end(UNIT_ERROR, RESULT_PRINT_IMAGE);
        return 0;
    }
    int x, y, w, h;
    cPrintImage::getInterimImageArea(x, y, w, h);
    if (!_pSkesh->setimagearea(x, y, w, h, true)) {
        job.end(UNIT_ERROR, RESULT_PRINT_IMAGE);
        return 0;
    }
    _pSkesh->clearprogress();
    // 3 is the first and the last bit together, as this area is the whole print; 0 and 1 make it
    // area 0 of 1 for the progress.
    const int rc = self->command(desc, CMD_PRINT_AREA, 3, 2, WAIT_PRINT, 0, 1);
    if (rc < 0)
        return 0;
    if (rc < 128) {
        // Set to full because the unit's last progress value may have stopped short of 256.
        _printer_progress = 1000;
        self->countPrint(true);
        job.end(UNIT_READY, RESULT_OK);
    } else {
        self->printFailed = 1;
        job.end(UNIT_ERROR, rc == RET_NOT_READY ? RESULT_NOT_READY
                            : rc == RET_SHUTTER ? RESULT_SHUTTER
                                                : RESULT_PRINT_FAILED);
    }
    return 0;
}

int32_t cRealCardIF::jobVoidStamp(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_PRINTING;
    if (!job.alive())
        return 0;
    // Mode 1 is set for the stamp and mode 0 again at the end. Between the two, failures are
    // therefore kept in result and state instead of ending the job.
    int rc = self->command(desc, CMD_PRINT_MODE, 1, 1, WAIT_REPLY);
    // After -2 the daemon no longer answers, so the job ends without trying to set the mode back.
    if (rc == -2)
        return 0;
    if (rc >= 128) {
        job.end(UNIT_ERROR, RESULT_PRINT_FAILED);
        return 0;
    }
    int32_t result = rc == -1 ? RESULT_NOT_POSTED : RESULT_OK;
    int32_t state = rc == -1 ? UNIT_ERROR : UNIT_READY;
    if (!self->handOverImage(*self->printImage)) {
        result = RESULT_PRINT_IMAGE;
        state = UNIT_ERROR;
    } else {
        int x, y, w, h;
        cPrintImage::getVoidImageArea(x, y, w, h);
        if (!_pSkesh->setimagearea(x, y, w, h, true)) {
            result = RESULT_PRINT_IMAGE;
            state = UNIT_ERROR;
        } else {
            _pSkesh->clearprogress();
            rc = self->command(desc, CMD_PRINT_AREA, 3, 2, WAIT_PRINT, 0, 1);
            if (rc == -2)
                return 0;
            if (rc >= 128) {
                result = rc == RET_NOT_READY ? RESULT_NOT_READY
                         : rc == RET_SHUTTER ? RESULT_SHUTTER
                                             : RESULT_PRINT_FAILED;
                state = UNIT_ERROR;
            } else if (rc == -1) {
                result = RESULT_NOT_POSTED;
                state = UNIT_ERROR;
            }
        }
    }
    // Sent also when the stamp failed, or later prints would run in mode 1.
    rc = self->command(desc, CMD_PRINT_MODE, 0, 1, WAIT_REPLY);
    if (rc == -2)
        return 0;
    // A failure to set the mode back outranks the stamp's own result.
    if (rc >= 128 || rc == -1) {
        job.end(UNIT_ERROR, rc == -1 ? RESULT_NOT_POSTED : RESULT_PRINT_FAILED);
        return 0;
    }
    job.end(state, result);
    return 0;
}

int32_t cRealCardIF::jobTest(cJobDesc* desc)
{
    Job job(desc, true);
    cRealCardIF* self = job.card;
    self->unitState = UNIT_PRINTING;
    self->cancelRequested = 0;
    if (!job.alive())
        return 0;
    // A separate image, so the face being composed in printImage is not touched.
    cPrintImage pattern;
    pattern.setTestPattern();
    // Either the operator's cancel or a stop request on the descriptor ends the run.
    auto stop = [&]() { return self->cancelRequested != 0 || desc->isStopRequested(); };
    // Waits for a card without a deadline. Only a negative code ends the job; every answer from
    // the unit lets the rounds begin.
    if (self->command(desc, CMD_LOAD, 0, 10, WAIT_LOAD) < 0)
        return 0;
    // The burn-in loop runs until the operator cancels it.
    static const struct
    {
        uint8_t code;
        uint32_t argument;
    } kROUND[] = {{CMD_PRINT_WHOLE, 0}, {CMD_READ_HEADER, 0}, {CMD_READ, 0x3FFF},
                  {CMD_WRITE, 0xE2000F}};
    while (!stop()) {
        // Handed over again at the start of every round.
        if (!self->handOverImage(pattern)) {
            job.end(UNIT_ERROR, RESULT_PRINT_IMAGE);
            return 0;
        }
        for (const auto& step : kROUND) {
            if (stop())
                break;
            // Error codes from the unit are ignored so that the run continues; only a failed post
            // or a missing answer ends it.
            if (self->command(desc, step.code, step.argument, 10, WAIT_REPLY) < 0)
                return 0;
        }
    }
    // Being stopped is the normal end of this job, so the unit is ready although the result says
    // not carried out.
    job.end(UNIT_READY, RESULT_NOT_CARRIED_OUT);
    return 0;
}
