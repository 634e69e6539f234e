// The file card interface on real job threads, with the developer's buttons scripted through the
// development input (the engine's key table, polled by _sInterface::execute) and the emulated
// sleeps scaled to nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CardTestSupport.h"
#include "DatabaseTestSupport.h"
#include "tests/KilledWriter.h"
#include "app/cJobThread.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/sInterface.h"
#include "engine/system/sSystem.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "player/card/cFileCardIF.h"

namespace file_card_test {

using namespace cardtest;

typedef std::vector<uint8_t> Bytes;

// X11 key symbols of the card-file buttons of port 0.
constexpr uint16_t KEY_SHIFT = 0xFFE1;  // 0x100
constexpr uint16_t KEY_LEFT = 0xFF51;   // 0x4: next file
constexpr uint16_t KEY_RIGHT = 0xFF53;  // 0x8: previous file
constexpr uint16_t KEY_INSERT = 0xFF63; // 0x1000
constexpr uint16_t KEY_END = 0xFF57;    // 0x20000: eject

// The development input, fed frame by frame.
class DevInput
{
public:
    // The key table and its two switches are globals of the engine, so the constructor keeps the
    // old switches for the destructor. The table is cleared and the interface reset at both ends;
    // otherwise a key still held by one test would count as held in the next.
    DevInput()
    {
        savedFlags = _sSystem::ulFlags;
        savedKeyboard = _sSystem::g_isUse_Keyboard;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        _sSystem::g_isUse_Keyboard = true;
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
    }
    ~DevInput()
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
        _sSystem::ulFlags = savedFlags;
        _sSystem::g_isUse_Keyboard = savedKeyboard;
    }
    DevInput(const DevInput&) = delete;
    DevInput& operator=(const DevInput&) = delete;

    // One frame with exactly these keys held, then the card's per-frame step.
    void frame(cCardIF& card, std::initializer_list<uint16_t> held)
    {
        // The table is emptied first, so a key missing from `held` counts as released in this
        // frame. The rest keeps a fixed order: the poll takes in the table at a later time than
        // the frame before, and only then does the card's step act on what was polled.
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        for (uint16_t key : held)
            _sSystem::g_ucX11KeyTrgList[key] = 1;
        time += 16;
        _sInterface::execute(time);
        card.execute();
    }
    // A press of `key` with Shift held, and its release.
    void press(cCardIF& card, uint16_t key)
    {
        // Shift goes down a frame before the key and comes up a frame after it, so the key's own
        // press and release both happen with Shift held. The last frame is empty, which lets the
        // same key be pressed anew by the next call.
        frame(card, {KEY_SHIFT});
        frame(card, {KEY_SHIFT, key});
        frame(card, {KEY_SHIFT});
        frame(card, {});
    }

private:
    uint32_t time = 1000;
    uint32_t savedFlags = 0;
    bool savedKeyboard = false;
};

using dbtest::TempFolder;

// A card file made by the test: header fields, then an image of `fill` bytes (CRCs stored).
Bytes cardFile(uint32_t id, uint16_t writesLeft, uint16_t interim, uint16_t voided, uint32_t flags,
               uint8_t fill, bool olderForm = false)
{
    // The older form ends its header after the generation at bytes 14 and 15; the current one adds
    // the four-byte flag word at 16. With the 1808-byte image that makes files of 1824 and 1828
    // bytes, and the reader tells the forms apart by this size.
    const size_t header = olderForm ? 16 : 20;
    Bytes b(header + 1808, 0);
    std::memcpy(&b[0], &id, 4);
    const uint32_t stamp = 0x51;
    std::memcpy(&b[4], &stamp, 4);
    std::memcpy(&b[8], &writesLeft, 2);
    std::memcpy(&b[10], &interim, 2);
    std::memcpy(&b[12], &voided, 2);
    const uint16_t gen = 3;
    std::memcpy(&b[14], &gen, 2);
    if (!olderForm)
        std::memcpy(&b[16], &flags, 4);
    // The order matters here: the fill covers the whole image, the version then replaces its first
    // two bytes (low byte first), and the CRCs come last because they must match the finished
    // bytes. A later change to the image would make CheckAllCRC report an error.
    std::memset(&b[header], fill, 1808);
    b[header] = 0x09; // version 0x4109
    b[header + 1] = 0x41;
    cCardIF::CalcAllCRC(&b[header]);
    return b;
}

// Every emulated sleep while the object lives: its length, and the unit state and print progress
// at its start.
class SleepLog
{
public:
    struct Sleep
    {
        int32_t unitState;
        int milliseconds;
        int32_t progress;
    };

    // The recorder is passed as a plain function without an object, which is why the list and its
    // mutex are static. Only one log can be installed at a time, and the destructor takes the
    // recorder out again so that later jobs record nothing.
    SleepLog() { cFileCardIF::setSleepRecorder(&record); }
    ~SleepLog() { cFileCardIF::setSleepRecorder(nullptr); }
    SleepLog(const SleepLog&) = delete;
    SleepLog& operator=(const SleepLog&) = delete;

    // The sleeps since the last call.
    std::vector<Sleep> take()
    {
        // The swap hands over the list and leaves an empty one behind under the same lock, so a
        // sleep lands in exactly one call's result. Call it after a job has ended to get that
        // job's sleeps complete.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Sleep> taken;
        taken.swap(sleeps);
        return taken;
    }

private:
    static inline std::mutex mutex;
    static inline std::vector<Sleep> sleeps;

    // On the job's thread.
    static void record(int milliseconds)
    {
        // The unit state is read through the installed interface, since a static function has no
        // card of its own; -1 stands for no interface. State and progress are atomics because the
        // test's thread uses them as well.
        const cCardIF* card = cCardIF::pInstance;
        std::lock_guard<std::mutex> lock(mutex);
        sleeps.push_back({card != nullptr ? card->unitState.load() : -1, milliseconds,
                          cCardIF::_printer_progress.load()});
    }
};

// The machine services with a cleared bookkeeping record while the object lives.
class ScopedMachine
{
public:
    ScopedMachine() : saved(cSystem::_pInstance)
    {
        machine.getBookKeeping()->attach(nullptr, &machine.getMutex());
        cSystem::_pInstance = &machine;
    }
    // The pointer goes back before the member `machine` is destroyed, as members die after the
    // destructor's body. So the global never points at a dead object.
    ~ScopedMachine() { cSystem::_pInstance = saved; }
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;

    int cardsPrinted() { return machine.getBookKeeping()->getCardPrinted(); }

private:
    cSystem machine;
    cSystem* saved;
};

// Runs a real cFileCardIF over a folder of its own, with two job threads and scripted keys. A test
// writes its card files first, then calls start(), then sends jobs through the helpers, which
// reuse one cJobDesc by resetting it before each request. Members are destroyed in reverse order,
// so the folder is removed only after the card and the threads that write into it are gone.
class FileCard : public ::testing::Test
{
protected:
    TempFolder folder;
    cJobThread jobs;
    std::unique_ptr<cFileCardIF> card;
    DevInput input;

    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        // A scale of 0 takes away the waiting but not the calls: a SleepLog still sees the full
        // lengths, such as 60 for a step of a read.
        cFileCardIF::setSleepScale(0.0);
        // The number of workers matters to the cancel test, which needs exactly this many blocking
        // jobs to keep a load waiting in the queue.
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
    }

    void TearDown() override
    {
        // terminate comes first, while the job threads and both global pointers still stand,
        // because it has to end jobs that may be waiting. Only then are the pointers cleared and
        // the card destroyed. The card is null when a test failed before start().
        if (card)
            card->terminate();
        cCardIF::pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        card.reset();
    }

    // The interface over the folder, started as the boot sequence starts it.
    void start()
    {
        // The list of card files is built from the folder during start-up, so files a test wants
        // listed must be written before this call. The global pointer is set before initialize, so
        // code that reaches the card through it finds this one.
        card = std::make_unique<cFileCardIF>(folder.path.c_str());
        cCardIF::pInstance = card.get();
        card->initialize();
        // Start-up is spread over many calls, and initPolling returns 1 once it is through. The
        // loop sleeps for about 4 seconds in total (20000 times 200 microseconds) before it gives
        // up, so a stuck start-up fails the test and does not hang it.
        for (int frame = 0; frame < 20000; ++frame) {
            if (card->initPolling(0) == 1)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        FAIL() << "start-up polling did not finish";
    }

    // Polls the job each frame (running the card's per-frame step) until it is done.
    bool finish(cJobDesc& job)
    {
        // The state is looked at before the card's step, so a job that was refused at once returns
        // true without running a frame. The limit is 50000 sleeps of 100 microseconds, at least 5
        // seconds; after that false lets the caller report a job that never ends.
        for (int frame = 0; frame < 50000; ++frame) {
            if (job.getState() == cJobDesc::STATE_DONE)
                return true;
            card->execute();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    }

    // `request` is a plain function pointer, so the lambdas passed in cannot capture anything;
    // what they need comes through their two parameters or from static data. The helpers return
    // void because a fatal assertion of the test library needs that.
    void run(cJobDesc& job, void (*request)(cFileCardIF&, cJobDesc&))
    {
        job.reset();
        request(*card, job);
        ASSERT_TRUE(finish(job)) << "the job did not end";
    }

    // A load: the sequence accepts an insertion, the developer inserts the selected card.
    void load(cJobDesc& job)
    {
        // The load job waits for a card, so the acceptance flag must be up before the key is
        // pressed; an Insert press without it is ignored. The flag is taken down at the end so
        // that a later press cannot insert a card by accident.
        job.reset();
        card->insertionAccepted = 1;
        card->reqLoad(&job);
        input.press(*card, KEY_INSERT);
        ASSERT_TRUE(finish(job));
        card->insertionAccepted = 0;
    }

    void read(cJobDesc& job, cCardIF::DATA_ACCESS_REGION region, void* buffer)
    {
        // The job carries the address of the caller's buffer, so it has to be set before the
        // request is made and the buffer has to live until finish returns.
        job.reset();
        job.buffer = buffer;
        card->reqRead(&job, region);
        ASSERT_TRUE(finish(job));
    }

    void write(cJobDesc& job, void* image, unsigned long flags)
    {
        job.reset();
        job.buffer = image;
        card->reqWrite(&job, flags);
        ASSERT_TRUE(finish(job));
    }

    void eject(cJobDesc& job)
    {
        run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqEject(&j); });
    }
};

int32_t resultOf(const cJobDesc& job)
{
    return cCardIF::jobResult(&job);
}

TEST_F(FileCard, TheCardCycleRunsAndTheCardUnpacksIntoAnEqualRecord)
{
    CardWorld world; // databases for the image (its scripted card is not installed below)
    start();
    cCardIF::pInstance = card.get();
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    EXPECT_EQ(card->getFileCount(), 0);
    EXPECT_EQ(card->unitEnabled, 1);

    cJobDesc job;
    // A new card drawn out of the stocker.
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqDrawout(&j); });
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NEW);
    EXPECT_EQ(card->getSelectedName(), "TorvCrd000.crd");
    const Bytes blank = readFile(folder.file("TorvCrd000.crd"));
    ASSERT_EQ(blank.size(), 1828u);
    EXPECT_EQ(get16(blank, 8), 0xFFFF) << "never written";
    // getCardID gives the id as an int, so a clear top bit keeps the number from turning negative
    // when the two are compared below.
    EXPECT_EQ(get32(blank, 0) >> 31, 0u) << "a 31-bit card id";
    EXPECT_EQ(card->getCardID(), int(get32(blank, 0)));

    // Read back: a new card.
    cPlayerData record;
    cGameConfig config;
    // Known option bytes go onto the card here, so the end of the test can look for them in a
    // second configuration that started from init().
    std::memcpy(config.bytes, kGAME_OPTIONS, sizeof config.bytes);
    cPlayerDataManager manager(&record);
    manager.gameConfig = &config;
    manager.initialize();
    manager.readBasicCardData(&job, false);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NEW);
    EXPECT_EQ(manager.checkCardData(), cPlayerDataManager::KIND_NEW);
    EXPECT_EQ(manager.checkIssuedCard(), 1);
    EXPECT_EQ(record.cardId, uint32_t(card->getCardID()));

    // The record written with a counted write.
    const uint32_t cardId = record.cardId;
    // Scripting the record would put another id in place of the one read from the drawn-out card,
    // so the id was saved just before and is put back right after.
    scriptRecord(record);
    record.cardId = cardId;
    manager.cardStamp = 0x77;
    // The record gets to the file in two steps: this call packs it into `manager.image`, and the
    // write below sends that image. Changes made to the record after this line would not reach the
    // card.
    manager.syncCardData(0x3E);
    job.reset();
    manager.writeCardData(&job, cCardIF::WRITE_COUNTED);
    ASSERT_TRUE(finish(job));
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    // A write through a job leaves the CRCs in the caller's own image, which is why the image can
    // be compared with the file byte for byte below. rewriteCard, tested further down, leaves its
    // caller's image alone.
    EXPECT_EQ(manager.checkCRC(), 0u) << "the write stores the CRCs";
    const Bytes written = readFile(folder.file("TorvCrd000.crd"));
    ASSERT_EQ(written.size(), 1828u);
    // The first counted write turns the never-written mark 0xFFFF into 0xFFF0; it does not count
    // down by one. From then on the card reads back as CARD_LICENCE and no longer as CARD_NEW.
    EXPECT_EQ(get16(written, 8), 0xFFF0);
    EXPECT_EQ(get32(written, 4), 0x77u) << "the card stamp";
    EXPECT_EQ(std::memcmp(&written[20], manager.image, 1808), 0);

    eject(job);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NONE);

    // Inserted again, read and unpacked into a record equal to the one written.
    load(job);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_LOADING) << "stays loading until the next job";
    EXPECT_EQ(card->cardState, cCardIF::CARD_LICENCE);

    // A fresh record, configuration and manager take the card's data, so a value that the card
    // failed to carry cannot pass as equal by being left over from the writing side.
    cPlayerData back;
    back.init();
    cGameConfig backConfig;
    backConfig.init();
    cPlayerDataManager reader(&back);
    reader.gameConfig = &backConfig;
    reader.initialize();
    reader.readBasicCardData(&job, true);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(card->cardState, cCardIF::CARD_LICENCE) << "written with a counted write";
    EXPECT_EQ(card->getLeftCount(), 0xFFF0);
    // The basic read fills only part of the image and this second read brings the rest, so the
    // full comparison and the CRC check have to wait for both.
    reader.readProgressExtraCardData(&job);
    ASSERT_TRUE(finish(job));
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(std::memcmp(reader.image, manager.image, 1808), 0);
    EXPECT_EQ(reader.checkCRC(), 0u);
    EXPECT_EQ(card->updateStamp, 0x77u);
    ASSERT_TRUE(reader.applyCardData());
    ASSERT_TRUE(reader.applyCardDataEx());
    EXPECT_EQ(back.userId, record.userId);
    EXPECT_STREQ(back.name, record.name);
    EXPECT_EQ(back.points, record.points);
    EXPECT_EQ(back.playCount, record.playCount);
    EXPECT_EQ(std::memcmp(&back.driverClass, &record.driverClass, sizeof back.driverClass), 0);
    EXPECT_EQ(std::memcmp(back.avatar.partsId, record.avatar.partsId, sizeof back.avatar.partsId),
              0);
    EXPECT_EQ(std::memcmp(back.battleCounters, record.battleCounters, 9 * sizeof(uint32_t)), 0);
    EXPECT_EQ(std::memcmp(&back.garage.cars[0], &record.garage.cars[0], 2 * sizeof(cCarSpec)), 0);
    EXPECT_EQ(back.garage.currentCar, record.garage.currentCar);
    EXPECT_EQ(std::memcmp(back.garage.stockTable, record.garage.stockTable,
                          sizeof back.garage.stockTable),
              0);
    EXPECT_EQ(back.bestTimes[0].time, record.bestTimes[0].time);
    EXPECT_EQ(std::memcmp(back.bestTimes[0].details, record.bestTimes[0].details,
                          sizeof back.bestTimes[0].details),
              0);
    EXPECT_EQ(std::memcmp(backConfig.bytes, kGAME_OPTIONS, 3), 0);

    // The developer ejects with Shift and End.
    job.reset();
    // No job of the test is behind this eject, as the key press alone starts it. The loop
    // therefore watches the card state where the other steps wait on a job, and it stops after
    // 20000 rounds if the card stays in.
    input.press(*card, KEY_END);
    for (int i = 0; i < 20000 && card->cardState != cCardIF::CARD_NONE; ++i) {
        card->execute();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(card->cardState, cCardIF::CARD_NONE);
}

TEST_F(FileCard, ACancelledLoadEndsWithStateOneAndResultOne)
{
    start();
    cJobDesc job;
    job.reset();
    card->insertionAccepted = 1;
    card->reqLoad(&job);
    // No Insert key is pressed in this test, so the cancel is the only thing that can end the
    // waiting load. It also takes back the acceptance, which keeps a late key press from inserting
    // a card.
    EXPECT_EQ(card->reqCancel(), 1);
    EXPECT_EQ(card->insertionAccepted, 0);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NOT_CARRIED_OUT);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NONE);

    // A cancel that comes before the job has started still ends it.
    cJobDesc blocker;
    // Holds one worker until `release` becomes nonzero. It also watches for a stop request, so the
    // thread pool can still be shut down if the test ends early.
    blocker.callback = [](cJobDesc* j) -> int32_t {
        while (!j->isStopRequested() && *static_cast<std::atomic<int>*>(j->userData) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    std::atomic<int> release{0};
    blocker.userData = &release;
    cJobDesc blocker2;
    blocker2.callback = blocker.callback;
    blocker2.userData = &release;
    jobs.addJob(&blocker);
    jobs.addJob(&blocker2); // both workers busy
    job.reset();
    card->reqLoad(&job);
    card->reqCancel();
    release = 1;
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NOT_CARRIED_OUT);

    // terminate ends a waiting load as well.
    job.reset();
    card->insertionAccepted = 1;
    card->reqLoad(&job);
    // terminate must have ended the job by the time it returns, as nothing polls the job
    // afterwards. TearDown calls terminate once more on the same card, so a second call has to be
    // harmless.
    card->terminate();
    EXPECT_EQ(job.getState(), cJobDesc::STATE_DONE);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NOT_CARRIED_OUT);
    EXPECT_EQ(card->fileList, nullptr);
}

TEST_F(FileCard, TheOlderFormReadsWithFlagWordZeroAndIsRewrittenWhole)
{
    writeFile(folder.file("old.crd"), cardFile(0x1234, 0xFFF0, 0, 0, 0, 0x5A, true));
    start();
    ASSERT_EQ(card->getFileCount(), 1);
    cJobDesc job;
    load(job);
    ASSERT_EQ(card->cardState, cCardIF::CARD_LICENCE);
    EXPECT_EQ(card->getCardID(), 0x1234) << "the inserted card's header is read on insertion";
    // A value the read must replace: if the unit just skipped the missing word, 0xDEAD would still
    // stand there and not 0.
    card->flagWord = 0xDEAD;
    uint8_t image[1808];
    std::memset(image, 0xEE, sizeof image);
    read(job, cCardIF::REGION_ALL, image);
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->flagWord, 0u) << "no flag word in the older form";
    EXPECT_EQ(card->generation, 3u);
    // Bytes 0 and 1 are the version, so this checks near the start of the fill and the next line
    // checks its very end. An image taken from offset 20 would find only 1804 bytes in this
    // 1824-byte file and leave the last four unread.
    EXPECT_EQ(image[2], 0x5A);
    EXPECT_EQ(image[1807], 0x5A) << "the image starts at offset 16";
    EXPECT_EQ(cCardIF::CheckAllCRC(image), 0u);

    uint8_t dump[1808] = {};
    card->dumpCardData(dump, 4000); // a length beyond the image is cut to it
    EXPECT_EQ(std::memcmp(dump, image, sizeof dump), 0);

    // The request below takes no buffer. It writes the unit's own flag word and stamp into the
    // header and keeps the image that is on the card, which the last comparison shows.
    card->flagWord = 0x00510000;
    card->updateStamp = 0x99;
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqWriteCheatCounter(&j); });
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    const Bytes now = readFile(folder.file("old.crd"));
    ASSERT_EQ(now.size(), 1828u) << "every write gives the current form";
    EXPECT_EQ(get32(now, 16), 0x00510000u);
    EXPECT_EQ(get32(now, 4), 0x99u);
    EXPECT_EQ(std::memcmp(&now[20], image, 1808), 0);
}

TEST_F(FileCard, DrawingOutTakesTheFirstFreeNumber)
{
    writeFile(folder.file("TorvCrd000.crd"), cardFile(1, 0xFFFF, 0, 0, 0, 0));
    writeFile(folder.file("TorvCrd001.crd"), cardFile(2, 0xFFFF, 0, 0, 0, 0));
    start();
    cJobDesc job;
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqDrawout(&j); });
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    // Numbers 000 and 001 are taken, so the new card gets 002. It also joins the list and becomes
    // the selected file without a new start-up.
    EXPECT_EQ(card->getSelectedName(), "TorvCrd002.crd");
    EXPECT_EQ(card->getFileCount(), 3);
    EXPECT_EQ(readFile(folder.file("TorvCrd002.crd")).size(), 1828u);

    // A second draw-out with a card in is refused, and the refusal reads done.
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqDrawout(&j); });
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_WRONG_CARD_STATE);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);

    // Interim card made from the drawn-out card.
    card->unitState = cCardIF::UNIT_READY;
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqCreateInterim(&j); });
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->cardState, cCardIF::CARD_INTERIM);
    const Bytes interim = readFile(folder.file("TorvCrd002.crd"));
    // The card was still unwritten at 0xFFFF, so making it interim changes two header fields:
    // writes left becomes 0xFFF0 and the interim marker becomes 0xFFFF.
    EXPECT_EQ(get16(interim, 8), 0xFFF0);
    EXPECT_EQ(get16(interim, 10), 0xFFFF);
}

TEST_F(FileCard, CursorKeysSkipDisabledFilesAndWrap)
{
    for (const char* name : {"a.crd", "b.crd", "c.crd", "d.crd"})
        writeFile(folder.file(name), cardFile(7, 0xFFF0, 0, 0, 0, 0));
    writeFile(folder.file("e.crd.tmp"), cardFile(7, 0xFFF0, 0, 0, 0, 0)); // a write in progress
    writeFile(folder.file("notes.txt"), Bytes(10, 'x'));
    std::filesystem::create_directory(folder.file("dir.crd"));
    start();
    ASSERT_EQ(card->getFileCount(), 4) << "only regular files ending in .crd are listed";
    // A folder's entries come in no fixed order, so the steps below rely on the list being sorted
    // by name with its first file selected. That is also what makes index 2 the file c.crd.
    EXPECT_EQ(card->getSelectedName(), "a.crd");
    card->fileList->getItem(2)->enable = false; // c.crd

    // The rows form one walk, each starting where the last one ended: a, b, d, a, d, b and again
    // b. Moving or removing a row changes what the following rows must expect.
    struct Step
    {
        const char* name;
        uint16_t key;
        bool shift;
        const char* selected;
    } steps[] = {
        {"next", KEY_LEFT, true, "b.crd"},
        {"next skips the disabled file", KEY_LEFT, true, "d.crd"},
        {"next wraps to the first", KEY_LEFT, true, "a.crd"},
        {"previous wraps to the last", KEY_RIGHT, true, "d.crd"},
        {"previous skips the disabled file", KEY_RIGHT, true, "b.crd"},
        {"without Shift nothing moves", KEY_LEFT, false, "b.crd"},
    };
    for (const Step& s : steps) {
        if (s.shift) {
            input.press(*card, s.key);
        } else {
            input.frame(*card, {s.key});
            input.frame(*card, {});
        }
        EXPECT_EQ(card->getSelectedName(), s.selected) << s.name;
    }

    // Insertion only while the sequence accepts one.
    input.press(*card, KEY_INSERT);
    EXPECT_EQ(card->cardState, cCardIF::CARD_NONE);
    card->insertionAccepted = 1;
    input.press(*card, KEY_INSERT);
    EXPECT_EQ(card->cardState, cCardIF::CARD_LICENCE);
    // With a card in, the cursor keys do nothing.
    input.press(*card, KEY_LEFT);
    EXPECT_EQ(card->getSelectedName(), "b.crd");
}

TEST_F(FileCard, FileErrorsEndTheJobWithTheirResults)
{
    writeFile(folder.file("a.crd"), cardFile(7, 0xFFF0, 0, 0, 0, 0x11));
    start();
    cJobDesc job;
    uint8_t buffer[1808];

    // No card: refused before anything is queued.
    read(job, cCardIF::REGION_BASIC, buffer);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NO_CARD);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);
    EXPECT_EQ(card->errorNumber, 421);

    load(job);
    ASSERT_EQ(card->cardState, cCardIF::CARD_LICENCE);

    // The sizes sit around the two file forms. The smallest whole file is the older form with 16 +
    // 1808 = 1824 bytes, so 1823 fails by one byte. A file of 4000 bytes is not the current form's
    // 1828, so it is read as the older form and the surplus is ignored. The last row has a whole
    // file and fails through its region alone.
    struct Case
    {
        const char* name;
        size_t size; // of the file the read finds
        cCardIF::DATA_ACCESS_REGION region;
        int32_t result;
        int32_t error;
    } cases[] = {
        {"empty file", 0, cCardIF::REGION_BASIC, cCardIF::RESULT_READ_FAILED, 401},
        {"header only", 20, cCardIF::REGION_BASIC, cCardIF::RESULT_READ_FAILED, 401},
        {"image cut short", 1000, cCardIF::REGION_EXTRA, cCardIF::RESULT_READ_FAILED, 401},
        {"one byte short", 1823, cCardIF::REGION_BASIC, cCardIF::RESULT_READ_FAILED, 401},
        {"longer file reads as the older form", 4000, cCardIF::REGION_BASIC, cCardIF::RESULT_OK, 0},
        {"region out of range", 1828, cCardIF::DATA_ACCESS_REGION(7), cCardIF::RESULT_READ_FAILED,
         401},
    };
    for (const Case& c : cases) {
        // The file starts as a whole card of the current form and is then cut or lengthened, so a
        // short row still has a proper beginning and fails for its length only.
        Bytes file = cardFile(7, 0xFFF0, 0, 0, 0, 0x22);
        file.resize(c.size, 0x22);
        writeFile(folder.file("a.crd"), file);
        std::memset(buffer, 0xEE, sizeof buffer);
        // The error number stays until something changes it, so it is cleared for each row; the
        // 401 of one row could otherwise pass for that of the next.
        card->errorNumber = 0;
        read(job, c.region, buffer);
        EXPECT_EQ(resultOf(job), c.result) << c.name;
        if (c.result != cCardIF::RESULT_OK) {
            EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR) << c.name;
            EXPECT_EQ(card->errorNumber, c.error) << c.name;
            EXPECT_EQ(buffer[0], 0xEE) << c.name << ": the buffer is left as it was";
            EXPECT_EQ(buffer[175], 0xEE) << c.name;
        }
        // A failed read may change the card state, and the next row needs a card in the unit to
        // get as far as the file. The unit state is left at its error, since a read is accepted
        // from there: the row with 4000 bytes follows a failure and succeeds.
        card->cardState = cCardIF::CARD_LICENCE;
    }

    // A void card reads like a void card of the unit.
    writeFile(folder.file("a.crd"), cardFile(7, 0xFFF0, 0, 1, 0, 0x33));
    read(job, cCardIF::REGION_BASIC, buffer);
    EXPECT_EQ(card->cardState, cCardIF::CARD_VOID);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_READ_FAILED);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);

    // A write the host refuses: the temporary file's name is taken by a folder.
    card->cardState = cCardIF::CARD_LICENCE;
    writeFile(folder.file("a.crd"), cardFile(7, 0xFFF0, 0, 0, 0, 0x44));
    std::filesystem::create_directory(folder.file("a.crd.tmp"));
    uint8_t image[1808] = {};
    write(job, image, 0);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_WRITE_FAILED);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_ERROR);
    EXPECT_EQ(card->errorNumber, 402);
    // Byte 20 is the first of the image and byte 30 lies in its fill. The refused write carried an
    // image of zeros, so a write that had got through would not leave 0x44 there.
    EXPECT_EQ(readFile(folder.file("a.crd"))[20], 0x09) << "the card file is unchanged";
    EXPECT_EQ(readFile(folder.file("a.crd"))[30], 0x44);
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqWriteCheatCounter(&j); });
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_WRITE_FAILED);
    EXPECT_EQ(card->errorNumber, 402);

    // The unit is usable again after the failure.
    std::filesystem::remove(folder.file("a.crd.tmp"));
    // The unit state still says error from the failed writes, and the test does not reset it: the
    // next good write has to bring it back to ready by itself.
    write(job, image, 0);
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
}

TEST_F(FileCard, ImmediateRewriteAndInherit)
{
    writeFile(folder.file("a.crd"), cardFile(7, 0xFFFF, 0, 0, 0, 0x11));
    start();
    cJobDesc job;
    load(job);
    uint8_t image[1808];
    std::memset(image, 0x66, sizeof image);
    card->updateStamp = 5;
    card->flagWord = 0x00010000;
    // rewriteCard works within the call and needs no job; 1 means the file has been written. The
    // flag word shows the added bit: 0x00010000 becomes 0x00010002.
    ASSERT_EQ(card->rewriteCard(image), 1);
    EXPECT_EQ(card->unitState, cCardIF::UNIT_READY);
    Bytes now = readFile(folder.file("a.crd"));
    EXPECT_EQ(get16(now, 8), 0xFFF0);
    EXPECT_EQ(get32(now, 16), 0x00010002u) << "a rewrite sets flag bit 1";
    EXPECT_EQ(cCardIF::CheckAllCRC(&now[20]), 0u);
    EXPECT_EQ(image[174], 0x66) << "the caller's image is not changed";

    // The generation is taken from the file after the rewrite, so the check below measures the
    // inheritance alone. The cast keeps the sum in the field's two bytes, where 0xFFFF would be
    // followed by 0.
    const uint16_t generation = get16(now, 14);
    ASSERT_EQ(card->inheritCard(image), 1);
    now = readFile(folder.file("a.crd"));
    EXPECT_EQ(get16(now, 14), uint16_t(generation + 1));
}

// The unit keeps no stamp or flag word for a card it has just drawn out: a new card's first write
// must not carry those of the card read before it.
TEST_F(FileCard, ADrawnOutCardStartsWithStampAndFlagWordZero)
{
    writeFile(folder.file("a.crd"), cardFile(7, 0xFFF0, 0, 0, 0x00AB0000, 0x11));
    start();
    cJobDesc job;
    load(job);
    uint8_t image[1808];
    read(job, cCardIF::REGION_ALL, image);
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    // These three checks make sure that the unit really holds nonzero values from the first card.
    // Without them the zeros expected after the draw-out would prove nothing.
    ASSERT_EQ(card->flagWord, 0x00AB0000u);
    ASSERT_EQ(card->updateStamp, 0x51u);
    ASSERT_EQ(card->generation, 3u);
    // The old card has to leave first, because a draw-out with a card in the unit is refused.
    eject(job);

    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqDrawout(&j); });
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    ASSERT_EQ(card->getSelectedName(), "TorvCrd000.crd");
    EXPECT_EQ(card->flagWord, 0u);
    EXPECT_EQ(card->updateStamp, 0u);
    EXPECT_EQ(card->generation, 0u);

    std::memset(image, 0x22, sizeof image);
    write(job, image, cCardIF::WRITE_COUNTED);
    ASSERT_EQ(resultOf(job), cCardIF::RESULT_OK);
    const Bytes made = readFile(folder.file("TorvCrd000.crd"));
    ASSERT_EQ(made.size(), 1828u);
    EXPECT_EQ(get32(made, 4), 0u) << "update stamp";
    EXPECT_EQ(get32(made, 16), 0u) << "flag word";
    EXPECT_EQ(get16(made, 14), 0u) << "generation";
    EXPECT_EQ(get16(made, 8), 0xFFF0) << "the first counted write";
    EXPECT_EQ(get32(readFile(folder.file("a.crd")), 16), 0x00AB0000u) << "the old card is kept";
}

// The sleeps of one job: `steps` of `milliseconds` each, all in `unitState`.
void expectSleeps(const std::vector<SleepLog::Sleep>& sleeps, const char* name, int32_t unitState,
                  int steps, int milliseconds)
{
    // The number of sleeps is checked before any single one. The checks are fatal, so a job with a
    // wrong timing gives one message and not one for each of its steps.
    ASSERT_EQ(sleeps.size(), size_t(steps)) << name;
    for (size_t i = 0; i < sleeps.size(); ++i) {
        ASSERT_EQ(sleeps[i].unitState, unitState) << name << ", sleep " << i;
        ASSERT_EQ(sleeps[i].milliseconds, milliseconds) << name << ", sleep " << i;
    }
}

// Each job imitates the unit with so many sleeps of so many milliseconds in its unit state, and
// ends ready; the print raises its progress by 25 a second to 1000, and only the eject counts a
// printed card in the bookkeeping.
TEST_F(FileCard, JobsImitateTheUnitsTimingInTheirUnitStates)
{
    // Installed before start(), so a card wrongly counted during the start-up polling would show
    // up in `printed` below.
    ScopedMachine machine;
    writeFile(folder.file("a.crd"), cardFile(7, 0xFFF0, 0, 0, 0, 0x11));
    start();
    cJobDesc job;
    load(job);
    const int printed = machine.cardsPrinted();
    EXPECT_EQ(printed, 0) << "the start-up polling's eject of an empty unit printed no card";
    // Created only after the load, so the sleeps of start-up and insertion stay out of the first
    // row's count.
    SleepLog log;

    // Static because the request lambdas are plain functions and cannot capture a local array. The
    // read fills it first, and the two write rows then put the same bytes back.
    static uint8_t image[1808];
    // All rows work on the one loaded card, so their order counts: the read has to come before the
    // writes that use its image, and the eject comes last because the other rows need the card in
    // the unit. A row's real duration would be steps times milliseconds, for example 80 times 60,
    // or 4.8 seconds, for the read.
    struct Case
    {
        const char* name;
        void (*request)(cFileCardIF&, cJobDesc&);
        int32_t unitState; // while the job sleeps
        int steps;
        int milliseconds;
        int printedAfter; // cards counted as printed in the bookkeeping since the load
    } cases[] = {
        {"read",
         [](cFileCardIF& c, cJobDesc& j) {
             j.buffer = image;
             c.reqRead(&j, cCardIF::REGION_ALL);
         },
         cCardIF::UNIT_READING, 80, 60, 0},
        {"write",
         [](cFileCardIF& c, cJobDesc& j) {
             j.buffer = image;
             c.reqWrite(&j, 0);
         },
         cCardIF::UNIT_WRITING, 80, 80, 0},
        {"slow write",
         [](cFileCardIF& c, cJobDesc& j) {
             j.buffer = image;
             c.reqWrite(&j, cCardIF::WRITE_SLOW);
         },
         cCardIF::UNIT_WRITING, 80, 200, 0},
        {"write flag word", [](cFileCardIF& c, cJobDesc& j) { c.reqWriteCheatCounter(&j); },
         cCardIF::UNIT_WRITING, 80, 10, 0},
        {"void stamp", [](cFileCardIF& c, cJobDesc& j) { c.reqVoidStamp(&j); },
         cCardIF::UNIT_PRINTING, 80, 20, 0},
        {"print", [](cFileCardIF& c, cJobDesc& j) { c.reqPrint(&j, true); }, cCardIF::UNIT_PRINTING,
         40, 1000, 0},
        {"print interim", [](cFileCardIF& c, cJobDesc& j) { c.reqPrintInterim(&j); },
         cCardIF::UNIT_PRINTING, 10, 1000, 0},
        {"clean", [](cFileCardIF& c, cJobDesc& j) { c.reqCleaning(&j); }, cCardIF::UNIT_CLEANING,
         80, 80, 0},
        {"create interim", [](cFileCardIF& c, cJobDesc& j) { c.reqCreateInterim(&j); },
         cCardIF::UNIT_CREATING_INTERIM, 80, 5, 0},
        {"void", [](cFileCardIF& c, cJobDesc& j) { c.reqVoidCard(&j); }, cCardIF::UNIT_VOIDING, 80,
         20, 0},
        {"eject", [](cFileCardIF& c, cJobDesc& j) { c.reqEject(&j); }, cCardIF::UNIT_EJECTING, 80,
         30, 1},
    };
    for (const Case& c : cases) {
        cCardIF::_printer_progress = 555; // the print starts its progress at 0
        run(job, c.request);
        EXPECT_EQ(resultOf(job), cCardIF::RESULT_OK) << c.name;
        EXPECT_EQ(card->unitState, cCardIF::UNIT_READY) << c.name;
        EXPECT_EQ(machine.cardsPrinted(), printed + c.printedAfter) << c.name;
        const std::vector<SleepLog::Sleep> sleeps = log.take();
        expectSleeps(sleeps, c.name, c.unitState, c.steps, c.milliseconds);
        if (std::strcmp(c.name, "print") == 0) {
            // The progress rises after a sleep and not before it: sleep 0 starts at 0, sleep 39
            // starts at 975, and the final step brings the 1000 checked below.
            for (size_t i = 0; i < sleeps.size(); ++i)
                ASSERT_EQ(sleeps[i].progress, int32_t(25 * i)) << "print, sleep " << i;
            EXPECT_EQ(cCardIF::_printer_progress.load(), 1000);
        }
    }
    EXPECT_EQ(card->cardState, cCardIF::CARD_NONE);
    const Bytes changed = readFile(folder.file("a.crd"));
    EXPECT_EQ(get16(changed, 10), 0xFFFF) << "interim marker";
    EXPECT_EQ(get16(changed, 12), 1) << "void marker";

    // Without a card in: a draw-out runs, a void ends at once.
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqDrawout(&j); });
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_OK);
    expectSleeps(log.take(), "draw out", cCardIF::UNIT_DRAWING_OUT, 80, 5);
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqEject(&j); });
    EXPECT_EQ(machine.cardsPrinted(), printed + 2);
    log.take();
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqEject(&j); });
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_OK);
    EXPECT_EQ(machine.cardsPrinted(), printed + 2) << "an eject without a card counts none";
    // The log is emptied here so that the last check speaks for the void request alone. That
    // request is refused before any imitated work starts, so it must leave no sleep at all.
    log.take();
    run(job, [](cFileCardIF& c, cJobDesc& j) { c.reqVoidCard(&j); });
    EXPECT_EQ(resultOf(job), cCardIF::RESULT_NO_CARD);
    EXPECT_EQ(card->errorNumber, 421);
    EXPECT_TRUE(log.take().empty());
}

// A writer killed at random points: the card file is always the old card or the new one, whole.
TEST_F(FileCard, AWriterKilledAtRandomLeavesTheOldOrTheNewFileWhole)
{
    writeFile(folder.file("k.crd"), cardFile(9, 0xFFF0, 0, 0, 0, 0));
    start();
    ASSERT_EQ(card->getFileCount(), 1);
    uint8_t zero[1808] = {};
    // Brings the file to generation 0 by the rules of the check below. The file made above has
    // stamp 0x51 with a fill of 0, which the check would reject.
    card->updateStamp = 0;
    ASSERT_EQ(card->rewriteCard(zero), 1);
    // Generation g: stamp g, every image byte outside the CRC words g's low byte.
    auto check = [&](const Bytes& file, uint32_t* stamp) {
        // A whole file must pass all three tests: its exact size, its CRCs, and a stamp that
        // agrees with two distant image bytes. A mix of two generations would break at least one
        // of them. Only the low byte is compared, so generation 257 has image bytes of 1.
        if (file.size() != 1828u)
            return false;
        *stamp = get32(file, 4);
        if (cCardIF::CheckAllCRC(&file[20]) != 0)
            return false;
        return file[20 + 300] == uint8_t(*stamp) && file[20 + 1800] == uint8_t(*stamp);
    };
    // A fixed seed gives each run the same sequence of random numbers.
    std::mt19937 random(12345);
    uint32_t lastSeen = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round begins one above the stamp found last, so a larger stamp afterwards proves
        // that a write of this round reached the file. The callback sets the stamp before writing
        // and returns true only when rewriteCard reports success.
        killedwriter::killAWriter(lastSeen + 1, random, [&](uint32_t g) {
            uint8_t image[1808];
            std::memset(image, uint8_t(g), sizeof image);
            card->updateStamp = g;
            return card->rewriteCard(image) == 1;
        });
        // A fatal failure inside the helper returns from the helper only, so the test has to ask
        // for it and stop here before it judges the file.
        if (HasFatalFailure())
            return;
        uint32_t stamp = 0;
        ASSERT_TRUE(check(readFile(folder.file("k.crd")), &stamp)) << "round " << round;
        EXPECT_GT(stamp, lastSeen) << "round " << round << ": the reported write is kept";
        lastSeen = stamp;
    }
}

} // namespace file_card_test
