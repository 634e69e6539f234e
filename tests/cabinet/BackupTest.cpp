// The game's backup regions over the duplicated records: first start, restart (a fresh object and
// a child process), damaged copies and records, rewriting only what changed, write failures, the
// ranking tables' lookups and the memory-only modes.
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystemEnums.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace backup_test_regions {

using backup_test::Bytes;
using backup_test::readFile;
using backup_test::StateFolder;
using backup_test::writeFile;

// Runs the game's backup object through starts, saves and damage, with real files below it and a
// clock the tests move by hand. The data lives in three records (ranking tables, bookkeeping and
// stored cards), which create() loads or fills with defaults and update() writes when they have
// changed. Most tests boot a Machine, change it, call update(), drop it and boot another over the
// same files to see what came back. The record descriptions here must match the ids and sizes the
// backup uses, as the tests read and damage its files through them.
const amBackupRecord kRanking = {{'R', 'A', 'N', 'K', 'I', 'N', 'G', 0},
                                 uint32_t(sizeof(sRankingStore))};
// The id takes all eight bytes, without a terminator. The size is a plain number, which pins the
// stored layout: with the header the file has 12 + 1092 = 1104 bytes.
const amBackupRecord kBookKeeping = {{'B', 'O', 'O', 'K', 'K', 'E', 'E', 'P'}, 1092};
const amBackupRecord kCards = {{'C', 'A', 'R', 'D', 'S', 'T', 'O', 'R'},
                               uint32_t(sizeof(sCardBackupStore))};

uint64_t g_fakeMs = 0;
// Stands in for the bookkeeping's clock, in milliseconds. Time moves only when a test adds to
// g_fakeMs, so play times come out exact.
uint64_t fakeMs()
{
    return g_fakeMs;
}

// Course codes: course in bits 0-7, weather in 24-27 (1 wet), direction in 28-31 (non-zero
// reverse).
constexpr uint32_t code(uint32_t course, uint32_t weather = 0, uint32_t direction = 0)
{
    // Shifts bind tighter than the ors, so code(3, 1, 1) is 3 | 1 << 24 | 1 << 28 = 0x11000003.
    return course | weather << 24 | direction << 28;
}

// The machine services' pair: the bookkeeping and the backup that saves it.
struct Machine
{
    // Must stay ahead of the backup, which is given its address: members are built in this order
    // and destroyed in reverse, so the bookkeeping outlives the object that points to it.
    cBookKeeping book;
    cBackup backup{&book};
};

// Gives each test an empty folder, a resident backup and a clock at a known time. The resident
// flag, the clock and the folder setting are shared by the whole process, so TearDown puts them
// back.
class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        ASSERT_EQ(amBackupInit(folder.path().c_str()), AM_BACKUP_OK);
        // Has to be set before create(): with the flag off, create() reports CREATE_MEMORY_ONLY
        // and no files are written.
        cBackup::_bResident = true;
        g_fakeMs = 5000;
        cBookKeeping::setClock({fakeMs, nullptr});
    }
    void TearDown() override
    {
        cBackup::_bResident = false;
        cBookKeeping::setClock({});
        amBackupExit();
    }

    // Starts a machine and checks how its data came about. The caller owns the result, and
    // resetting it is the shutdown; where the result is not kept, the machine is gone at the end
    // of that statement. The check does not stop the test, as a function that returns a value
    // cannot use ASSERT.
    std::unique_ptr<Machine> boot(cBackup::CreateResult expected)
    {
        auto machine = std::make_unique<Machine>();
        EXPECT_EQ(machine->backup.create(), expected);
        return machine;
    }

    bool copiesExist(const char* id)
    {
        return std::filesystem::exists(folder.file(std::string(id) + ".A"))
               && std::filesystem::exists(folder.file(std::string(id) + ".B"));
    }

    StateFolder folder;
};

// Puts one change in every region.
void changeEverything(Machine& m)
{
    m.book.incCardIssued();
    m.book.incCardIssued();
    m.book.incNetError(4);
    m.book.inGame();
    // 75000 ms between inGame and outGame make one game of 75 seconds, the value expectEverything
    // looks for.
    g_fakeMs += 75000;
    m.book.outGame();
    cRanker* best = m.backup.getTenBestRecord(1, code(3, 1, 1), 0);
    ASSERT_NE(best, nullptr);
    // Writes straight into the table through the pointer, and no call tells the backup of it;
    // update() has to find the change itself.
    best->set("WINNER", 0x0204, 3, 1, 77, 1700000000, 1, 2, 3, 123456);
    m.backup.setTenBestUpdateTime(1, code(3, 1, 1), 1700000001);
    m.backup.setCarBestUpdateTime(0, code(5), 1700000002);
    // Cards are checked in with images of 1808 bytes in all these tests.
    const Bytes image(1808, 0x5C);
    ASSERT_EQ(
        m.backup.getCardBackup().checkInAsSaveFailure(9001, 17, false, 1, 2, 3, image.data(), 1808),
        0);
}

// The counterpart of changeEverything: its numbers must be kept in step with the ones set there.
// It holds only for a machine that was changed once from defaults, as a second round would raise
// the counts.
void expectEverything(Machine& m)
{
    EXPECT_EQ(m.book.getCardIssued(), 2);
    EXPECT_EQ(m.book.getNetError(4), 1);
    EXPECT_EQ(m.book.getPlayTotalCount(), 1u);
    EXPECT_EQ(m.book.getTimeShortest(), 75u);
    // The game of 75 seconds is counted in slot 2 of the play time histogram.
    EXPECT_EQ(m.book.getTimeHistoTotal(2), 1);
    const cRanker* best = m.backup.getTenBestRecord(1, code(3, 1, 1), 0);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->name, "WINNER");
    EXPECT_EQ(best->totalTime, 123456u);
    EXPECT_EQ(m.backup.getTenBestUpdateTime(1, code(3, 1, 1)), 1700000001u);
    EXPECT_EQ(m.backup.getCarBestUpdateTime(0, code(5)), 1700000002u);
    uint32_t cardId = 0, value = 0, size = 0;
    ASSERT_TRUE(m.backup.getCardBackup().isResidentAsSaveFailure(0, cardId, value, size));
    EXPECT_EQ(cardId, 9001u);
    EXPECT_EQ(value, 17u);
}

TEST_F(BackupTest, FirstStartWritesEveryRegionsDefaults)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    EXPECT_TRUE(copiesExist("RANKING"));
    EXPECT_TRUE(copiesExist("BOOKKEEP"));
    EXPECT_TRUE(copiesExist("CARDSTOR"));
    EXPECT_EQ(readFile(folder.file("BOOKKEEP.A")).size(), AM_BACKUP_HEADER_SIZE + 1092);
    EXPECT_TRUE(m->book.isAttached());
    // The largest 32-bit value stands for no game yet, so the first finished game is sure to be
    // shorter.
    EXPECT_EQ(m->book.getTimeShortest(), 0xFFFFFFFFu);

    cRanker defaults;
    defaults.setDefaultData();
    for (long mode = 0; mode < 2; ++mode) {
        for (uint32_t course = 0; course < 6; ++course) {
            // Index 25 is the last of the 26 car entries, so defaults that stop short of the end
            // of a table would show up here.
            const cRanker* entry = m->backup.getCarBestRecordByIndex(mode, code(course, 1), 25);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(std::memcmp(entry, &defaults, sizeof defaults), 0) << mode << "/" << course;
        }
    }
    // Destroys the first machine before the next start, which then has just the files to go by.
    m.reset();
    boot(cBackup::CREATE_LOADED);
}

TEST_F(BackupTest, FreshObjectsOverTheSameFilesGetEverythingBack)
{
    {
        auto m = boot(cBackup::CREATE_DEFAULTED);
        changeEverything(*m);
        // Changes stay in memory until update() writes them; the machine is destroyed right after
        // this block.
        EXPECT_TRUE(m->backup.update());
    }
    auto again = boot(cBackup::CREATE_LOADED);
    expectEverything(*again);
}

TEST_F(BackupTest, AChildProcessWritesWhatTheParentReads)
{
    // The child inherits the folder and the settings made in SetUp, so it can start a machine at
    // once and write to the same files.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No test framework in here: the result is the exit code.
        Machine m;
        // The exit codes tell the failed step: 2 for create, 3 for update. _exit ends the child
        // without running destructors, so the child's copy of the fixture does not clean up the
        // folder the parent still needs.
        if (m.backup.create() != cBackup::CREATE_DEFAULTED)
            _exit(2);
        changeEverything(m);
        if (!m.backup.update())
            _exit(3);
        m.backup.terminate();
        _exit(0);
    }
    int status = 0;
    // Waits for the child to end, so the files are complete before the parent opens them.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself, so this is checked before
    // WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto m = boot(cBackup::CREATE_LOADED);
    expectEverything(*m);
}

TEST_F(BackupTest, AKilledChildLeavesTheLastUpdateReadable)
{
    // Through this pipe the child reports that its first update is on disk; a kill before that
    // could leave nothing to check.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Machine m;
        m.backup.create();
        changeEverything(m);
        m.backup.update();
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1)
            _exit(2);
        // Counting on until killed, with no terminate and no flush.
        for (;;) {
            // Makes the bookkeeping differ on each pass, so update() has something to write each
            // time and the kill can fall into a write.
            m.book.incCardPrint();
            m.backup.update();
        }
    }
    // The parent's own write end must be closed: otherwise the read below would wait for ever if
    // the child died before sending its byte, instead of returning 0.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Gives the child 20 ms to go round its loop, so that the kill meets it at work.
    usleep(20000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // CREATE_LOADED means that none of the three records had to fall back to defaults, wherever
    // the kill fell.
    auto m = boot(cBackup::CREATE_LOADED);
    expectEverything(*m);
    EXPECT_GT(m->book.getCardPrinted(), 0) << "the counts made before the kill";
}

TEST_F(BackupTest, OneDamagedCopyOfEachRecordLosesNothing)
{
    {
        auto m = boot(cBackup::CREATE_DEFAULTED);
        changeEverything(*m);
        ASSERT_TRUE(m->backup.update());
    }
    // The second argument is a mask: 1 is copy A, 2 is copy B and 3 is both. Each record keeps one
    // good copy here, so each must load.
    ASSERT_TRUE(amBackupTestCorrupt(&kRanking, 1, 100, 0xFF));    // copy A
    ASSERT_TRUE(amBackupTestCorrupt(&kBookKeeping, 2, 40, 0x01)); // copy B
    ASSERT_TRUE(amBackupTestCorrupt(&kCards, 1, 0, 0x80));        // copy A's CRC
    auto m = boot(cBackup::CREATE_LOADED);
    expectEverything(*m);
    EXPECT_EQ(readFile(folder.file("RANKING.A")), readFile(folder.file("RANKING.B")))
        << "the damaged copy is repaired";
}

// Spoils all three records in a different way per case and starts again. Defaults must come up, be
// written back and load normally at the next start. The cases share one folder, so each ends by
// restoring the state the next one expects.
TEST_F(BackupTest, DamagedRecordsGiveDefaultsWrittenBackNeverACrash)
{
    struct Case
    {
        const char* label;
        // A plain function pointer, so the cases below are lambdas without captures and get the
        // folder as an argument.
        void (*spoil)(const StateFolder& folder);
    };
    const Case cases[] = {
        {"both copies flipped",
         [](const StateFolder&) {
             amBackupTestCorrupt(&kRanking, 3, 2000, 0x10);
             amBackupTestCorrupt(&kBookKeeping, 3, 30, 0x10);
             amBackupTestCorrupt(&kCards, 3, 500, 0x10);
         }},
        {"truncated files",
         [](const StateFolder& f) {
             for (const char* name : {"RANKING", "BOOKKEEP", "CARDSTOR"}) {
                 for (const char* copy : {".A", ".B"}) {
                     const std::string path = f.file(std::string(name) + copy);
                     Bytes bytes = readFile(path);
                     // Keeps the first third: the 1104 bytes of a BOOKKEEP file become 368, so the
                     // header is still there but the length is wrong.
                     bytes.resize(bytes.size() / 3);
                     writeFile(path, bytes);
                 }
             }
         }},
        {"files replaced by garbage",
         [](const StateFolder& f) {
             for (const char* name : {"RANKING.A", "RANKING.B", "BOOKKEEP.A", "BOOKKEEP.B",
                                      "CARDSTOR.A", "CARDSTOR.B"})
                 writeFile(f.file(name), Bytes(333, 0xA5));
         }},
        {"good copies of foreign versions",
         [](const StateFolder&) {
             Bytes ranking(kRanking.size, 0x11);
             Bytes book(kBookKeeping.size, 0x22);
             Bytes cards(kCards.size, 0x33);
             // Written through the normal function, so id, size and CRC are all good. These
             // records can be refused only by the backup's own look at their contents.
             amBackupRecordWriteDup(&kRanking, ranking.data());
             amBackupRecordWriteDup(&kBookKeeping, book.data());
             amBackupRecordWriteDup(&kCards, cards.data());
         }},
        {"files missing",
         [](const StateFolder& f) {
             for (const char* name : {"RANKING.A", "RANKING.B", "BOOKKEEP.A", "BOOKKEEP.B",
                                      "CARDSTOR.A", "CARDSTOR.B"})
                 std::filesystem::remove(f.file(name));
         }},
    };
    // Creates the files, so that the first start of each case finds records and reports
    // CREATE_LOADED.
    boot(cBackup::CREATE_DEFAULTED);
    for (const Case& c : cases) {
        {
            auto m = boot(cBackup::CREATE_LOADED);
            changeEverything(*m);
            ASSERT_TRUE(m->backup.update()) << c.label;
        }
        c.spoil(folder);
        {
            auto m = boot(cBackup::CREATE_DEFAULTED);
            EXPECT_EQ(m->book.getPlayTotalCount(), 0u) << c.label;
            EXPECT_EQ(m->book.getTimeShortest(), 0xFFFFFFFFu) << c.label;
            const cRanker* best = m->backup.getTenBestRecord(1, code(3, 1, 1), 0);
            ASSERT_NE(best, nullptr);
            // The default class marks an entry that was never raced; the WINNER entry set before
            // the damage must be gone.
            EXPECT_EQ(best->driverClass, cRanker::kDEFAULT_CLASS) << c.label;
            sCardResidentsArray residents;
            EXPECT_EQ(m->backup.getCardBackup().getQueryResidentsAsSaveFailure(residents), 0)
                << c.label;
        }
        // The defaults were written back: the next start reads them as they are.
        boot(cBackup::CREATE_LOADED);
        // Back to a state every case starts from.
        auto m = boot(cBackup::CREATE_LOADED);
        m->backup.setDefaultData();
        // setDefaultData changes memory only; this call puts the cleared state into the files.
        m->backup.update();
    }
}

TEST_F(BackupTest, StoredCardSlotsOutOfRangeAreDropped)
{
    {
        auto m = boot(cBackup::CREATE_DEFAULTED);
        const Bytes image(1808, 1);
        m->backup.getCardBackup().checkInAsSaveFailure(1, 1, false, 0, 0, 0, image.data(), 1808);
        m->backup.getCardBackup().checkInAsSaveFailure(2, 2, false, 0, 0, 0, image.data(), 1808);
        ASSERT_TRUE(m->backup.update());
    }
    sCardBackupStore store;
    // Zero and above covers both a clean and a recovered read; errors are negative.
    ASSERT_GE(amBackupRecordReadDup(&kCards, &store), 0);
    store.slot[1].length = 0xFFFFFFFFu;
    // Writing the changed store gives it a fresh CRC, so the bad length gets past the record
    // checks and reaches the code that loads the slots.
    ASSERT_EQ(amBackupRecordWriteDup(&kCards, &store), AM_BACKUP_OK);

    // The record itself was good: it is loaded, its bad slot emptied and the store written back.
    auto m = boot(cBackup::CREATE_LOADED);
    sCardResidentsArray residents;
    // Two cards went in and slot 1, which held the second, is dropped; card 1 must be the one that
    // stays.
    ASSERT_EQ(m->backup.getCardBackup().getQueryResidentsAsSaveFailure(residents), 1);
    EXPECT_EQ(residents.cardId[0], 1u);
    sCardBackupStore repaired;
    ASSERT_GE(amBackupRecordReadDup(&kCards, &repaired), 0);
    EXPECT_EQ(repaired.slot[1].used, 0) << "the repaired store was written back";
}

TEST_F(BackupTest, UpdateRewritesOnlyTheRecordsThatChanged)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    const uint64_t afterCreate = m->backup.getWriteCount();
    // One write for each of the three records. The two copies of a record count as one write.
    EXPECT_EQ(afterCreate, 3u);

    // The fake clock has not moved since create(), so the running time gives no change either.
    EXPECT_TRUE(m->backup.update());
    EXPECT_EQ(m->backup.getWriteCount(), afterCreate) << "nothing changed, nothing written";

    // The removed B copies serve as markers: a rewrite of a record would bring its file back, so a
    // missing file proves that the record was left alone.
    std::filesystem::remove(folder.file("RANKING.B"));
    std::filesystem::remove(folder.file("CARDSTOR.B"));
    m->book.incCardIssued();
    EXPECT_TRUE(m->backup.update());
    EXPECT_EQ(m->backup.getWriteCount(), afterCreate + 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("RANKING.B"))) << "ranking rewritten";
    EXPECT_FALSE(std::filesystem::exists(folder.file("CARDSTOR.B"))) << "card store rewritten";

    // A write through an entry pointer is seen too.
    m->backup.getCarBestRecordByIndex(0, code(0), 3)->totalTime = 4242;
    EXPECT_TRUE(m->backup.update());
    EXPECT_EQ(m->backup.getWriteCount(), afterCreate + 2);
    // The changed car entry made the whole ranking record be written, which brought its missing
    // copy back.
    EXPECT_TRUE(std::filesystem::exists(folder.file("RANKING.B")));

    // The running time is brought up to date first: a second later it is a change.
    g_fakeMs += 1000;
    EXPECT_TRUE(m->backup.update());
    EXPECT_EQ(m->backup.getWriteCount(), afterCreate + 3);
    EXPECT_EQ(m->book.getTimeTotal(), 1u);
}

// Checks that a failed save stays pending: the change is written by the next update() without a
// new change to set it off.
TEST_F(BackupTest, AFailedWriteIsReportedAndRetried)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    m->book.incCardIssued();
    folder.breakFolder();
    EXPECT_FALSE(m->backup.update());
    folder.restore();
    EXPECT_TRUE(m->backup.update());
    EXPECT_TRUE(copiesExist("BOOKKEEP"));
    m.reset();
    // Although the bookkeeping loads, the result is CREATE_DEFAULTED: one record that needs
    // defaults is enough for that.
    auto again = boot(cBackup::CREATE_DEFAULTED); // the other records were lost with the folder
    EXPECT_EQ(again->book.getCardIssued(), 1);
}

TEST_F(BackupTest, NotResidentOrWithoutAFolderNothingIsWritten)
{
    cBackup::_bResident = false;
    {
        auto m = boot(cBackup::CREATE_MEMORY_ONLY);
        m->book.incCardIssued();
        // With nowhere to save, update() still reports success, and the counts go on working in
        // memory.
        EXPECT_TRUE(m->backup.update());
        EXPECT_EQ(m->book.getCardIssued(), 1);
        EXPECT_EQ(m->backup.getWriteCount(), 0u);
    }
    EXPECT_FALSE(copiesExist("BOOKKEEP"));

    cBackup::_bResident = true;
    // The second way to end up in memory: the flag is on, but the backup module has no folder.
    amBackupExit();
    {
        auto m = boot(cBackup::CREATE_MEMORY_ONLY);
        m->book.incCardIssued();
        EXPECT_TRUE(m->backup.update());
        EXPECT_EQ(m->backup.getWriteCount(), 0u);
    }
    ASSERT_EQ(amBackupInit(folder.path().c_str()), AM_BACKUP_OK);
    EXPECT_FALSE(copiesExist("BOOKKEEP"));
}

TEST_F(BackupTest, RankingLookupsCheckModeCourseDirectionWeatherAndPlace)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    struct Case
    {
        const char* label;
        uint32_t courseCode;
        int32_t race;
    };
    // The race index is course * 4, plus 2 for reverse, plus 1 for wet. Course 5 wet reverse gives
    // 20 + 2 + 1 = 23, the highest, and course 4 wet forward gives 16 + 1 = 17.
    const Case cases[] = {
        {"course 0", code(0), 0},
        {"course 5 wet reverse", code(5, 1, 1), 23},
        {"reverse any non-zero direction", code(2, 0, 0xF), 10},
        {"weather 2 is not wet", code(2, 2, 0), 8},
        {"weather 15 is not wet", code(2, 15, 0), 8},
        {"time bits ignored", code(4, 1, 0) | 0x00FF0000u, 17},
        {"course 6", code(6), -1},
        {"course 255", code(255, 1, 1), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cBackup::raceIndex(c.courseCode), c.race) << c.label;
        // The two table lookups must agree with raceIndex: an entry where it gives an index, null
        // where it gives -1.
        const bool table = c.race >= 0;
        EXPECT_EQ(m->backup.getTenBestRecord(0, c.courseCode, 0) != nullptr, table) << c.label;
        EXPECT_EQ(m->backup.getCarBestRecordByIndex(1, c.courseCode, 0) != nullptr, table)
            << c.label;
    }
    // The store mode shares the tables of mode 1, while the network mode has different ones.
    EXPECT_EQ(m->backup.getTenBestRecord(NET_INFRA_MODE_STORE, code(1), 3),
              m->backup.getTenBestRecord(1, code(1), 3));
    EXPECT_NE(m->backup.getTenBestRecord(NET_INFRA_MODE_NETWORK, code(1), 3),
              m->backup.getTenBestRecord(NET_INFRA_MODE_STORE, code(1), 3));
    EXPECT_EQ(m->backup.getTenBestRecord(2, code(0), 0), nullptr) << "mode 2";
    EXPECT_EQ(m->backup.getTenBestRecord(-1, code(0), 0), nullptr) << "mode -1";
    // Places run from 0 to 9 in the ten-best tables and from 0 to 25 in the car tables; one past
    // either end gives null, not an entry of the next table.
    EXPECT_EQ(m->backup.getTenBestRecord(0, code(0), 10), nullptr) << "place 10";
    EXPECT_EQ(m->backup.getTenBestRecord(0, code(0), -1), nullptr) << "place -1";
    EXPECT_EQ(m->backup.getCarBestRecordByIndex(0, code(0), 26), nullptr) << "index 26";
    EXPECT_NE(m->backup.getCarBestRecordByIndex(0, code(0), 25), nullptr);
    EXPECT_EQ(m->backup.getTenBestUpdateTime(0, code(6)), 0u);
    m->backup.setTenBestUpdateTime(0, code(6), 5); // no table: ignored, no write past the end

    // Every variant and mode has tables of its own.
    m->backup.getTenBestRecord(0, code(1, 1, 0), 9)->totalTime = 1;
    m->backup.getTenBestRecord(1, code(1, 1, 0), 9)->totalTime = 2;
    m->backup.getTenBestRecord(0, code(1, 0, 1), 9)->totalTime = 3;
    m->backup.getCarBestRecordByIndex(0, code(1, 1, 0), 0)->totalTime = 4;
    // Read back after all the writes above, so two tables that shared memory would show the later
    // value.
    EXPECT_EQ(m->backup.getTenBestRecord(0, code(1, 1, 0), 9)->totalTime, 1u);
    EXPECT_EQ(m->backup.getTenBestRecord(1, code(1, 1, 0), 9)->totalTime, 2u);
    EXPECT_EQ(m->backup.getTenBestRecord(0, code(1, 0, 1), 9)->totalTime, 3u);
    // The dry forward table of the same course was not written and still has its default time of
    // 0.
    EXPECT_EQ(m->backup.getTenBestRecord(0, code(1, 0, 0), 9)->totalTime, 0u);

    // The copy functions are given no length, so the arrays must have room for a whole table: 10
    // entries here and 26 for the cars.
    cRanker tenBest[10];
    ASSERT_TRUE(m->backup.copyTenBest(0, code(1, 1, 0), tenBest));
    EXPECT_EQ(tenBest[9].totalTime, 1u);
    cRanker carBest[26];
    ASSERT_TRUE(m->backup.copyCarBest(0, code(1, 1, 0), carBest));
    EXPECT_EQ(carBest[0].totalTime, 4u);
    EXPECT_FALSE(m->backup.copyCarBest(0, code(9), carBest));
}

TEST_F(BackupTest, CarBestIsFoundByCarId)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    // Car 0x0305 is put at index 7, so the lookup has to search the entries for the id and cannot
    // take the index from it.
    m->backup.getCarBestRecordByIndex(1, code(2), 7)->set("CAR", 0x0305, 1, 0, 9, 0, 0, 0, 0, 777);
    const cRanker* found = m->backup.getCarBestRecord(1, code(2), 0x0305);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, m->backup.getCarBestRecordByIndex(1, code(2), 7));
    EXPECT_EQ(m->backup.getCarBestRecord(1, code(2), 0x0306), nullptr);
    EXPECT_EQ(m->backup.getCarBestRecord(0, code(2), 0x0305), nullptr) << "the other mode";
    EXPECT_EQ(m->backup.getCarBestRecord(1, code(6), 0x0305), nullptr);
    // An empty name marks an unused entry, which must not be found even though its car id still
    // matches.
    m->backup.getCarBestRecordByIndex(1, code(2), 7)->name[0] = '\0';
    EXPECT_EQ(m->backup.getCarBestRecord(1, code(2), 0x0305), nullptr) << "an empty entry";
}

TEST_F(BackupTest, StoredNamesWithoutTerminatorAreCutOnLoad)
{
    {
        auto m = boot(cBackup::CREATE_DEFAULTED);
        ASSERT_TRUE(m->backup.update());
    }
    std::vector<uint8_t> store(sizeof(sRankingStore));
    ASSERT_GE(amBackupRecordReadDup(&kRanking, store.data()), 0);
    auto* ranking = reinterpret_cast<sRankingStore*>(store.data());
    // Fills the name to its last byte and leaves no terminating zero. Without the cut on load,
    // reading it as a string would run on into the fields behind it.
    std::memset(ranking->entry[0][0][0].name, 'N', cRanker::kNAME_SIZE);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, store.data()), AM_BACKUP_OK);

    auto m = boot(cBackup::CREATE_LOADED);
    const cRanker* entry = m->backup.getTenBestRecord(0, code(0), 0);
    // The load gives up the last character for the terminator, so 19 letters are left.
    EXPECT_EQ(std::string(entry->name), std::string(19, 'N'));
}

TEST_F(BackupTest, SetDefaultDataClearsInMemoryAndKeepsTheCarList)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    const uint16_t cars[] = {0x0101, 0x0202};
    m->book.reset(cars, 2);
    m->book.incChooseCarType(0, 0x0202);
    changeEverything(*m);
    ASSERT_TRUE(m->backup.update());
    const uint64_t writes = m->backup.getWriteCount();

    // Clears the games, rankings and cards but keeps the list of cars. Nothing reaches the files
    // until the update() further down.
    m->backup.setDefaultData();
    EXPECT_EQ(m->backup.getWriteCount(), writes) << "in memory only";
    EXPECT_EQ(m->book.getPlayTotalCount(), 0u);
    EXPECT_EQ(m->book.getTimeShortest(), 0xFFFFFFFFu);
    EXPECT_EQ(m->backup.getTenBestRecord(1, code(3, 1, 1), 0)->driverClass, 9);
    EXPECT_EQ(m->backup.getTenBestUpdateTime(1, code(3, 1, 1)), 0u);
    sCardResidentsArray residents;
    EXPECT_EQ(m->backup.getCardBackup().getQueryResidentsAsSaveFailure(residents), 0);
    // Starts at 9 so that the 0 expected below must have been set by the call.
    uint32_t total = 9;
    uint16_t a = 0, b = 0, c = 0;
    // Index 1 is car 0x0202 from the list given to reset(); it was chosen once, and that count is
    // cleared while the car stays.
    ASSERT_TRUE(m->book.getChooseCarType(1, total, a, b, c)) << "the slot stays listed";
    EXPECT_EQ(total, 0u);

    EXPECT_TRUE(m->backup.update());
    m.reset();
    // The cleared state is a valid record like any other, so this start loads it and does not
    // report defaults.
    auto again = boot(cBackup::CREATE_LOADED);
    EXPECT_EQ(again->book.getPlayTotalCount(), 0u);
}

TEST_F(BackupTest, CountsFromCardThreadsWhileTheMainThreadSaves)
{
    auto m = boot(cBackup::CREATE_DEFAULTED);
    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < 3; ++t) {
        // The thread number is captured by value, since the loop changes it while the worker is
        // running; the machine is shared by reference and outlives the workers because they are
        // joined below.
        workers.emplace_back([&m, t] {
            const Bytes image(1808, uint8_t(t));
            for (uint32_t i = 0; i < 300; ++i) {
                m->book.incCardPrint();
                // Each worker goes round four card ids, for example 100 to 103 for worker 1.
                // Together that makes 12 different ids, more than the store keeps.
                m->backup.getCardBackup().checkInAsSaveFailure(t * 100 + i % 4, t, false, 0, 0, 0,
                                                               image.data(), 1808);
            }
        });
    }
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(m->backup.update());
    // The workers must be finished before the last update(), or counts made after it would be
    // missing from the files.
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_TRUE(m->backup.update());
    m.reset();
    auto again = boot(cBackup::CREATE_LOADED);
    // Three workers with 300 counts each make 900; a count lost between two threads would make it
    // less.
    EXPECT_EQ(again->book.getCardPrinted(), 900);
    sCardResidentsArray residents;
    // Of the 12 ids only 10 are still held, so the store is full and has stayed within its bounds.
    EXPECT_EQ(again->backup.getCardBackup().getQueryResidentsAsSaveFailure(residents), 10);
}

} // namespace backup_test_regions
