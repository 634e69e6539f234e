#include "player/card/cFileCardIF.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "cabinet/amFile.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/sInterface.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"

using nuvo::HostFile;
using nuvo::loadLE;
using nuvo::storeLE;

namespace {

std::atomic<double> g_sleepScale{1.0};
std::atomic<cFileCardIF::SleepRecorder> g_sleepRecorder{nullptr};

// Development-input buttons of port 0.
constexpr unsigned long kKEY_SHIFT = 0x100;
constexpr unsigned long kKEY_EJECT = 0x20000;
constexpr unsigned long kKEY_NEXT = 0x4;
constexpr unsigned long kKEY_PREV = 0x8;
constexpr unsigned long kKEY_INSERT = 0x1000;

// How often a waiting load looks for the emulated insertion.
constexpr int kLOAD_POLL_MS = 5;
// How long terminate waits for a running job; its sleeps end early, so this is a safety net.
constexpr int kTERMINATE_WAIT_MS = 5000;

constexpr int32_t kERROR_READ = 401;
constexpr int32_t kERROR_WRITE = 402;
constexpr int32_t kERROR_VOID = 408;
constexpr int32_t kERROR_NO_CARD = 421;
constexpr int32_t kERROR_OUT_OF_STOCK = 426;

// The jobs that only imitate the unit's timing: the unit state they show while `steps` sleeps of
// `stepMs` each run. The print raises the print progress after each sleep, to 1000 at its end.
struct sTimedJob
{
    int32_t unitState;
    int steps;
    int stepMs;
    bool showsProgress;
};
enum TIMED_JOB : int32_t { TIMED_VOID_STAMP, TIMED_PRINT, TIMED_PRINT_INTERIM, TIMED_CLEAN };
constexpr sTimedJob kTIMED_JOBS[] = {
    /* TIMED_VOID_STAMP    */ {cCardIF::UNIT_PRINTING, 80, 20, false},
    /* TIMED_PRINT         */ {cCardIF::UNIT_PRINTING, 40, 1000, true},
    /* TIMED_PRINT_INTERIM */ {cCardIF::UNIT_PRINTING, 10, 1000, false},
    /* TIMED_CLEAN         */ {cCardIF::UNIT_CLEANING, 80, 80, false},
};
constexpr int32_t kPRINT_PROGRESS_END = 1000;

// The jobs that change only the selected file's header: the unit state they show, whether they
// end at once without a card, the change, the result and error when the file cannot be read,
// the sleeps after the write and the card state they leave.
struct sHeaderJob
{
    int32_t unitState;
    bool needsCard;
    void (*change)(const cFileCardIF& card, sCardFileHeader& header);
    int32_t readResult;
    int32_t readError;
    int steps;
    int stepMs;
    int32_t cardStateAfter;
};
constexpr int32_t kKEEP_CARD_STATE = -1;

void takeStampAndFlagWord(const cFileCardIF& card, sCardFileHeader& header)
{
    header.updateStamp = card.updateStamp;
    header.flagWord = card.flagWord;
}

void makeInterim(const cFileCardIF&, sCardFileHeader& header)
{
    header.writesLeft = sCardFileHeader::kCOUNTED;
    header.interimMarker = 0xFFFF;
}

void makeVoid(const cFileCardIF&, sCardFileHeader& header)
{
    header.voidMarker = 1;
}

enum HEADER_JOB : int32_t { HEADER_FLAG_WORD, HEADER_INTERIM, HEADER_VOID };
constexpr sHeaderJob kHEADER_JOBS[] = {
    // HEADER_FLAG_WORD
    {cCardIF::UNIT_WRITING, false, takeStampAndFlagWord, cCardIF::RESULT_WRITE_FAILED, kERROR_WRITE,
     80, 10, kKEEP_CARD_STATE},
    // HEADER_INTERIM
    {cCardIF::UNIT_CREATING_INTERIM, false, makeInterim, cCardIF::RESULT_READ_FAILED, kERROR_READ,
     80, 5, cCardIF::CARD_INTERIM},
    // HEADER_VOID
    {cCardIF::UNIT_VOIDING, true, makeVoid, cCardIF::RESULT_WRITE_FAILED, kERROR_WRITE, 80, 20,
     kKEEP_CARD_STATE},
};

bool endsWith(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
}

void sleepScaled(int milliseconds)
{
    if (cFileCardIF::SleepRecorder record = g_sleepRecorder.load())
        record(milliseconds);
    const double scaled = milliseconds * g_sleepScale.load();
    if (scaled <= 0.0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(long(scaled * 1000.0)));
}

} // namespace

static_assert(sCardFileHeader::kIMAGE_SIZE == cCardIF::kIMAGE_SIZE);

// ---- The job frame ----

// Marks the interface busy for the life of one job and counts the job out at its end.
struct cFileCardIF::Job
{
    cFileCardIF* card;
    cJobDesc* desc;

    explicit Job(cJobDesc* job) : card(static_cast<cFileCardIF*>(job->userData)), desc(job)
    {
        card->busy = 1;
        card->errorDetail = 0;
    }
    ~Job()
    {
        card->busy = 0;
        card->jobsInFlight.fetch_sub(1);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void succeed(int32_t unitState)
    {
        card->unitState = unitState;
        setJobResult(desc, RESULT_OK);
    }
    // Ends the job on a failure; the job function's return value.
    int32_t fail(int32_t result, int32_t error)
    {
        card->fail(desc, result, error);
        return 0;
    }
    // False, with the job ended as "no card", when no card is in.
    bool hasCard()
    {
        if (card->cardState != CARD_NONE)
            return true;
        fail(RESULT_NO_CARD, kERROR_NO_CARD);
        return false;
    }
};

cFileCardIF::cFileCardIF(const char* folderPath)
    : folder(folderPath && *folderPath ? folderPath : ".")
{}

cFileCardIF::~cFileCardIF()
{
    if (fileList != nullptr)
        terminate();
}

void cFileCardIF::setSleepScale(double scale)
{
    g_sleepScale.store(scale < 0.0 ? 0.0 : scale);
}

void cFileCardIF::setSleepRecorder(SleepRecorder recorder)
{
    g_sleepRecorder.store(recorder);
}

void cFileCardIF::initialize()
{
    unitEnabled = 1;
    terminating = 0;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        if (fileList == nullptr)
            fileList = new tSelecter<cCardFileInfo>();
    }
    pollingStep = POLL_START;
}

void cFileCardIF::terminate()
{
    terminating = 1;
    cancelFlag = 1;
    insertionAccepted = 0;
    // A queued job still refers to the list and the interface: wait for it to run out, which
    // is quick, since every sleep of a job ends once terminating is set.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTERMINATE_WAIT_MS);
    while (jobsInFlight.load() > 0 || busy.load() != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "cFileCardIF : %d card job(s) still queued at terminate; "
                                      "the file list is kept.\n",
                                      int(jobsInFlight.load()));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(listMutex);
    delete fileList; // the items free their name copies
    fileList = nullptr;
    fileInfos.clear();
}

// ---- Queries ----

int cFileCardIF::getLeftCount()
{
    std::lock_guard<std::mutex> lock(listMutex);
    return header.writesLeft;
}

int cFileCardIF::getCardID()
{
    std::lock_guard<std::mutex> lock(listMutex);
    return int(header.cardId & 0x7FFFFFFFu);
}

int cFileCardIF::reqCancel()
{
    cancelFlag = 1;
    insertionAccepted = 0;
    return 1;
}

std::string cFileCardIF::getSelectedName()
{
    std::lock_guard<std::mutex> lock(listMutex);
    if (fileList == nullptr || fileList->getSize() == 0)
        return std::string();
    return fileList->getCurrent()->data->name;
}

int cFileCardIF::getFileCount()
{
    std::lock_guard<std::mutex> lock(listMutex);
    return fileList != nullptr ? int(fileList->getSize()) : 0;
}

bool cFileCardIF::pathOfSelected(std::string* path)
{
    std::lock_guard<std::mutex> lock(listMutex);
    if (fileList == nullptr || fileList->getSize() == 0)
        return false;
    *path = folder + "/" + fileList->getCurrent()->data->name;
    return true;
}

void cFileCardIF::addFile(const char* name, bool select)
{
    std::lock_guard<std::mutex> lock(listMutex);
    if (fileList == nullptr)
        return;
    for (long i = 0; i < fileList->getSize(); ++i) {
        if (std::strcmp(fileList->getItem(i)->data->name, name) == 0) {
            if (select)
                fileList->setCursor(i);
            return;
        }
    }
    fileInfos.push_back(std::make_unique<cCardFileInfo>());
    cCardFileInfo* info = fileInfos.back().get();
    std::snprintf(info->name, sizeof info->name, "%s", name);
    const long size = fileList->addItem(info->name, info, true);
    if (select)
        fileList->setCursor(size - 1);
}

// ---- Requests ----

bool cFileCardIF::queue(cJobDesc* job, int32_t (*callback)(cJobDesc*), int32_t argument)
{
    if (job == nullptr)
        return false;
    cJobThread* jobs = cJobThread::_pInstance;
    if (jobs == nullptr) {
        refuse(job, RESULT_NOT_POSTED, 0);
        return false;
    }
    if (job->isInFlight())
        return false; // its owner still polls it; a second request would run it twice
    job->callback = callback;
    job->userData = this;
    job->userWord[0] = argument;
    jobsInFlight.fetch_add(1);
    if (jobs->addJob(job) == 0) {
        jobsInFlight.fetch_sub(1);
        return false;
    }
    return true;
}

sCardFileHeader cFileCardIF::currentHeader()
{
    std::lock_guard<std::mutex> lock(listMutex);
    return header;
}

void cFileCardIF::setHeader(const sCardFileHeader& card)
{
    std::lock_guard<std::mutex> lock(listMutex);
    header = card;
}

void cFileCardIF::adoptHeader(const sCardFileHeader& card)
{
    setHeader(card);
    updateStamp = card.updateStamp;
    generation = card.generation;
    flagWord = card.flagWord;
}

// A request its guard refuses: nothing is queued, the descriptor reads done with the result.
void cFileCardIF::refuse(cJobDesc* job, int32_t result, int32_t error)
{
    unitState = UNIT_ERROR;
    if (error != 0)
        errorNumber = error;
    if (job == nullptr || job->isInFlight())
        return;
    setJobResult(job, result);
    job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
}

// A job that ends on a failure.
void cFileCardIF::fail(cJobDesc* job, int32_t result, int32_t error)
{
    unitState = UNIT_ERROR;
    if (error != 0)
        errorNumber = error;
    setJobResult(job, result);
}

void cFileCardIF::reqInitialize(cJobDesc* job)
{
    queue(job, &jobFind, 0);
}

void cFileCardIF::reqLoad(cJobDesc* job)
{
    // Cleared here, not in the job: a cancel that comes before the job starts still ends it.
    cancelFlag = 0;
    queue(job, &jobLoad, 0);
}

void cFileCardIF::reqEject(cJobDesc* job)
{
    queue(job, &jobEject, 0);
}

void cFileCardIF::reqRead(cJobDesc* job, DATA_ACCESS_REGION region)
{
    if (cardState == CARD_NONE)
        return refuse(job, RESULT_NO_CARD, kERROR_NO_CARD);
    queue(job, &jobRead, int32_t(region));
}

void cFileCardIF::reqWrite(cJobDesc* job, unsigned long flags)
{
    if (cardState == CARD_NONE)
        return refuse(job, RESULT_NO_CARD, kERROR_NO_CARD);
    queue(job, &jobWrite, int32_t(flags));
}

void cFileCardIF::reqWriteCheatCounter(cJobDesc* job)
{
    if (unitEnabled == 0)
        return;
    if (cardState == CARD_NONE)
        return refuse(job, RESULT_NO_CARD, kERROR_NO_CARD);
    queue(job, &jobHeader, HEADER_FLAG_WORD);
}

void cFileCardIF::reqDrawout(cJobDesc* job)
{
    if (unitState != UNIT_READY)
        return refuse(job, -1, 0);
    if (cardState != CARD_NONE)
        return refuse(job, RESULT_WRONG_CARD_STATE, kERROR_NO_CARD);
    queue(job, &jobDrawout, 0);
}

void cFileCardIF::reqCreateInterim(cJobDesc* job)
{
    if (unitState != UNIT_READY)
        return refuse(job, -1, 0);
    if (cardState == CARD_NONE)
        return refuse(job, RESULT_WRONG_CARD_STATE, kERROR_NO_CARD);
    queue(job, &jobHeader, HEADER_INTERIM);
}

void cFileCardIF::reqVoidCard(cJobDesc* job)
{
    queue(job, &jobHeader, HEADER_VOID);
}

void cFileCardIF::reqVoidStamp(cJobDesc* job)
{
    queue(job, &jobTimed, TIMED_VOID_STAMP);
}

// The expiry count changes only the printed face, which this interface does not print.
void cFileCardIF::reqPrint(cJobDesc* job, bool)
{
    _printer_progress = 0;
    queue(job, &jobTimed, TIMED_PRINT);
}

void cFileCardIF::reqPrintInterim(cJobDesc* job)
{
    queue(job, &jobTimed, TIMED_PRINT_INTERIM);
}

void cFileCardIF::reqCleaning(cJobDesc* job)
{
    queue(job, &jobTimed, TIMED_CLEAN);
}

// ---- File access ----

bool cFileCardIF::readCard(const std::string& path, sCardFileHeader* out, uint8_t* image)
{
    HostFile file;
    if (file.open(path.c_str(), HostFile::MODE_READ) != HostFile::RESULT_OK || !file.isRegular())
        return false;
    uint64_t size = 0;
    if (file.size(&size) != HostFile::RESULT_OK)
        return false;
    uint8_t bytes[sCardFileHeader::kFILE_SIZE];
    size_t done = 0;
    if (file.readAt(bytes, sizeof bytes, 0, &done) != HostFile::RESULT_OK)
        return false;
    sCardFileHeader read;
    uint32_t offset = 0;
    if (!read.load(bytes, done, size, &offset) || done < offset + kIMAGE_SIZE)
        return false;
    if (image != nullptr)
        std::memcpy(image, bytes + offset, kIMAGE_SIZE);
    *out = read;
    return true;
}

bool cFileCardIF::writeCard(const std::string& path, const sCardFileHeader& cardHeader,
                            const void* image)
{
    uint8_t bytes[sCardFileHeader::kFILE_SIZE];
    cardHeader.store(bytes);
    std::memcpy(bytes + sCardFileHeader::kSIZE, image, kIMAGE_SIZE);
    return amFileReplace(path, bytes, sizeof bytes, true);
}

bool cFileCardIF::sleepSteps(cJobDesc* job, int count, int milliseconds)
{
    for (int i = 0; i < count; ++i) {
        if (terminating.load() != 0 || job->isStopRequested())
            return false;
        sleepScaled(milliseconds);
    }
    return true;
}

bool cFileCardIF::waitForInsertion(cJobDesc* job)
{
    for (;;) {
        if (cardState.load() != CARD_NONE)
            return true;
        if (cancelFlag.load() != 0 || terminating.load() != 0 || job->isStopRequested())
            return false;
        sleepScaled(kLOAD_POLL_MS);
        // A scaled sleep of 0 must still let the main thread insert.
        if (g_sleepScale.load() <= 0.0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// ---- Jobs ----

int32_t cFileCardIF::jobFind(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    self->unitState = UNIT_INITIALIZING;
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(self->folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= size_t(cCardFileInfo::kNAME_SIZE) || !endsWith(name, kSUFFIX))
            continue;
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        names.push_back(name);
    }
    // Directory order is the file system's; sorted, the list reads the same on every machine.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        self->addFile(name.c_str(), false);
    self->unitState = UNIT_READY;
    return 0;
}

int32_t cFileCardIF::jobLoad(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    if (!self->waitForInsertion(desc)) {
        self->unitState = UNIT_READY;
        setJobResult(desc, RESULT_NOT_CARRIED_OUT);
        return 0;
    }
    self->unitState = UNIT_LOADING;
    if (!self->sleepSteps(desc, 80, 20)) {
        setJobResult(desc, RESULT_NOT_CARRIED_OUT);
        return 0;
    }
    setJobResult(desc, RESULT_OK); // the unit state stays "loading", as with the unit
    return 0;
}

int32_t cFileCardIF::jobEject(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    self->unitState = UNIT_EJECTING;
    self->sleepSteps(desc, 80, 30);
    // Only a card that leaves the unit counts: the start-up polling ejects an empty unit on
    // every boot. The bookkeeping and the backup take the backup lock themselves (it is not
    // recursive).
    cSystem* machine = self->cardState != CARD_NONE ? cSystem::_pInstance : nullptr;
    if (machine != nullptr) {
        if (cBookKeeping* book = machine->getBookKeeping())
            book->incCardPrint();
        if (cBackup* backup = machine->getBackup())
            backup->update();
    }
    self->cardState = CARD_NONE;
    job.succeed(UNIT_READY);
    return 0;
}

int32_t cFileCardIF::jobRead(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    self->unitState = UNIT_READING;
    const DATA_ACCESS_REGION region = DATA_ACCESS_REGION(desc->userWord[0]);
    if (!job.hasCard())
        return 0;
    std::string path;
    sCardFileHeader read;
    uint8_t image[kIMAGE_SIZE];
    const uint32_t size = getDataSize(region);
    if (!self->pathOfSelected(&path) || size == 0 || !self->readCard(path, &read, image))
        return job.fail(RESULT_READ_FAILED, kERROR_READ);
    self->adoptHeader(read);
    if (read.voidMarker != 0) {
        self->cardState = CARD_VOID;
        return job.fail(RESULT_READ_FAILED, kERROR_VOID);
    }
    if (!self->sleepSteps(desc, 80, 60))
        return job.fail(RESULT_READ_FAILED, kERROR_READ);
    // The caller's buffer changes only now, with the whole region.
    if (desc->buffer != nullptr)
        std::memcpy(desc->buffer, image + getDataOffset(region), size);
    if (read.interimMarker != 0)
        self->cardState = CARD_INTERIM;
    else if (read.writesLeft == sCardFileHeader::kNEVER_WRITTEN)
        self->cardState = CARD_NEW;
    else
        self->cardState = CARD_LICENCE;
    job.succeed(UNIT_READY);
    return 0;
}

int32_t cFileCardIF::jobWrite(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    self->unitState = UNIT_WRITING;
    const unsigned long flags = static_cast<unsigned long>(uint32_t(desc->userWord[0]));
    if (!job.hasCard())
        return 0;
    std::string path;
    if (desc->buffer == nullptr || !self->pathOfSelected(&path))
        return job.fail(RESULT_WRITE_FAILED, kERROR_WRITE);
    sCardFileHeader written = self->currentHeader();
    if (flags & WRITE_COUNTED)
        written.countWrite();
    written.updateStamp = self->updateStamp;
    written.flagWord = self->flagWord;
    CalcAllCRC(desc->buffer);
    if (!self->writeCard(path, written, desc->buffer))
        return job.fail(RESULT_WRITE_FAILED, kERROR_WRITE);
    self->setHeader(written);
    self->sleepSteps(desc, 80, (flags & WRITE_SLOW) ? 200 : 80);
    job.succeed(UNIT_READY);
    return 0;
}

int32_t cFileCardIF::jobDrawout(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    timeval now = {};
    gettimeofday(&now, nullptr);
    std::srand(unsigned(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_usec) / 1000u));
    self->unitState = UNIT_DRAWING_OUT;
    char name[32] = {};
    bool found = false;
    for (int n = 0; n < kMAX_CARDS && !found; ++n) {
        std::snprintf(name, sizeof name, kNAME_FORMAT, n);
        found = !HostFile::exists((self->folder + "/" + name).c_str());
    }
    if (!found)
        return job.fail(RESULT_OUT_OF_STOCK, kERROR_OUT_OF_STOCK);
    sCardFileHeader made;
    made.cardId = (uint32_t(std::rand()) << 16 | uint32_t(std::rand())) & 0x7FFFFFFFu;
    made.writesLeft = sCardFileHeader::kNEVER_WRITTEN;
    static const uint8_t kBLANK[kIMAGE_SIZE] = {};
    if (!self->writeCard(self->folder + "/" + name, made, kBLANK))
        return job.fail(RESULT_WRITE_FAILED, kERROR_WRITE);
    // Listed only once the file exists whole. The new card's stamp and flag word are 0, as the
    // unit's after a draw-out: the previous card's must not reach its first write.
    self->addFile(name, true);
    self->adoptHeader(made);
    self->sleepSteps(desc, 80, 5);
    self->cardState = CARD_NEW;
    job.succeed(UNIT_READY);
    return 0;
}

int32_t cFileCardIF::jobHeader(cJobDesc* desc)
{
    Job job(desc);
    cFileCardIF* self = job.card;
    const sHeaderJob& row = kHEADER_JOBS[desc->userWord[0]];
    self->unitState = row.unitState;
    if (row.needsCard && !job.hasCard())
        return 0;
    std::string path;
    sCardFileHeader card;
    uint8_t image[kIMAGE_SIZE];
    // The file is rewritten whole (in the current form), so that the header change is atomic.
    if (!self->pathOfSelected(&path) || !self->readCard(path, &card, image))
        return job.fail(row.readResult, row.readError);
    row.change(*self, card);
    if (!self->writeCard(path, card, image))
        return job.fail(RESULT_WRITE_FAILED, kERROR_WRITE);
    self->setHeader(card);
    self->sleepSteps(desc, row.steps, row.stepMs);
    if (row.cardStateAfter != kKEEP_CARD_STATE)
        self->cardState = row.cardStateAfter;
    job.succeed(UNIT_READY);
    return 0;
}

int32_t cFileCardIF::jobTimed(cJobDesc* desc)
{
    Job job(desc);
    const sTimedJob& timed = kTIMED_JOBS[desc->userWord[0]];
    job.card->unitState = timed.unitState;
    for (int i = 0; i < timed.steps && job.card->sleepSteps(desc, 1, timed.stepMs); ++i) {
        if (timed.showsProgress)
            _printer_progress += kPRINT_PROGRESS_END / timed.steps;
    }
    job.succeed(UNIT_READY);
    return 0;
}

// ---- Immediate operations ----

void cFileCardIF::dumpCardData(void* buffer, unsigned int length)
{
    if (buffer == nullptr || cardState == CARD_NONE)
        return;
    std::string path;
    sCardFileHeader card;
    uint8_t image[kIMAGE_SIZE];
    if (!pathOfSelected(&path) || !readCard(path, &card, image))
        return;
    std::memcpy(buffer, image, length < kIMAGE_SIZE ? length : kIMAGE_SIZE);
}

int cFileCardIF::inheritCard(const void* image)
{
    return writeImmediate(image, true);
}

int cFileCardIF::rewriteCard(const void* image)
{
    return writeImmediate(image, false);
}

// The selected file written from scratch with writes left 0xFFF0: an inherit raises the
// generation, a rewrite marks the flag word as rewritten.
int cFileCardIF::writeImmediate(const void* image, bool inherit)
{
    unitState = UNIT_WRITING;
    std::string path;
    if (image == nullptr || !pathOfSelected(&path)) {
        unitState = UNIT_ERROR;
        errorNumber = kERROR_WRITE;
        return 0;
    }
    uint8_t copy[kIMAGE_SIZE];
    std::memcpy(copy, image, sizeof copy);
    CalcAllCRC(copy);
    sCardFileHeader card = currentHeader();
    if (inherit)
        card.generation = uint16_t(card.generation + 1);
    else
        flagWord |= FLAG_REWRITTEN;
    card.writesLeft = sCardFileHeader::kCOUNTED;
    card.updateStamp = updateStamp;
    card.flagWord = flagWord;
    if (!writeCard(path, card, copy)) {
        unitState = UNIT_ERROR;
        errorNumber = kERROR_WRITE;
        return 0;
    }
    setHeader(card);
    if (inherit)
        generation = card.generation;
    unitState = UNIT_READY;
    return 1;
}

// ---- Emulation ----

void cFileCardIF::emulation()
{
    using Port = _sInterface::PORT_NUMBER;
    if (!_sInterface::checkStsOn(Port::PORT_MERGED, kKEY_SHIFT))
        return;
    if (cardState != CARD_NONE) {
        if (_sInterface::checkTrgOn(Port::PORT_MERGED, kKEY_EJECT) && !pollingJob.isInFlight()) {
            pollingJob.reset();
            reqEject(&pollingJob);
        }
        return;
    }
    std::string path;
    {
        std::lock_guard<std::mutex> lock(listMutex);
        if (fileList == nullptr)
            return;
        if (_sInterface::checkTrgOn(Port::PORT_MERGED, kKEY_NEXT))
            fileList->next();
        if (_sInterface::checkTrgOn(Port::PORT_MERGED, kKEY_PREV))
            fileList->prev();
        if (!_sInterface::checkTrgOn(Port::PORT_MERGED, kKEY_INSERT) || insertionAccepted != 1
            || fileList->getSize() == 0)
            return;
        path = folder + "/" + fileList->getCurrent()->data->name;
    }
    // The inserted card's own header, so that its id and kind are known before the first read.
    sCardFileHeader inserted;
    if (readCard(path, &inserted, nullptr))
        setHeader(inserted);
    cardState = inserted.interimMarker != 0 ? CARD_INTERIM : CARD_LICENCE;
}
