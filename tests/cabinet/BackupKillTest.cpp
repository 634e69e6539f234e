// A writer process killed with SIGKILL at random points, many times over: after every kill one
// good copy of the record remains, whole, and never older than what was read before.
#include "cabinet/amBackup.h"
#include "tests/KilledWriter.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace backup_kill_test {

using backup_test::Bytes;
using backup_test::StateFolder;

// Large enough that a kill often lands inside a copy's write.
const amBackupRecord kJournal = {{'J', 'O', 'U', 'R', 'N', 'A', 'L', 0}, 16 * 1024};

// Both flush policies: flushed copies cost a few fsyncs per write, deferred ones only renames.
struct Policy
{
    const char* name;
    bool deferred;
    int rounds;
};

// Generation g: its number in the first four bytes, every other byte derived from it, so that a
// mixture of two generations cannot pass as either.
Bytes generation(uint32_t g)
{
    Bytes data = backup_test::patternData(kJournal.size, g);
    std::memcpy(data.data(), &g, sizeof g);
    return data;
}

bool wholeGeneration(const Bytes& data, uint32_t* g)
{
    std::memcpy(g, data.data(), sizeof *g);
    return data == generation(*g);
}

class BackupKill : public ::testing::TestWithParam<Policy>
{};

TEST_P(BackupKill, OneGoodCopyRemainsWhereverTheWriterIsKilled)
{
    const int rounds = GetParam().rounds;
    StateFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(amBackupInit(folder.path().c_str()), AM_BACKUP_OK);
    amBackupSetDeferredSync(GetParam().deferred);
    ASSERT_EQ(amBackupRecordWriteDup(&kJournal, generation(0).data()), AM_BACKUP_OK);

    std::mt19937 random(20261215);
    uint32_t last = 0;
    int recovered = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        killedwriter::killAWriter(last + 1, random, [](uint32_t g) {
            return amBackupRecordWriteDup(&kJournal, generation(g).data()) == AM_BACKUP_OK;
        });
        if (HasFatalFailure())
            return;

        Bytes data(kJournal.size);
        const int result = amBackupRecordReadDup(&kJournal, data.data());
        ASSERT_GE(result, 0) << "no good copy after the kill of round " << round;
        uint32_t g = 0;
        ASSERT_TRUE(wholeGeneration(data, &g)) << "a mixed record after round " << round;
        // The child had finished generation last + 1 before the kill.
        ASSERT_GT(g, last) << "a finished write was lost in round " << round;
        recovered += result == AM_BACKUP_RECOVERED ? 1 : 0;
        last = g;
    }
    // How many kills caught the writer between its two copies is left to chance; reported only.
    RecordProperty("rounds_recovered", recovered);
    RecordProperty("last_generation", int(last));

    // After the repairs both copies are whole and equal.
    Bytes data(kJournal.size);
    EXPECT_EQ(amBackupRecordReadDup(&kJournal, data.data()), AM_BACKUP_OK);
    amBackupExit();
    amBackupSetDeferredSync(false);
}

INSTANTIATE_TEST_SUITE_P(Policies, BackupKill,
                         ::testing::Values(Policy{"flushed", false, 60},
                                           Policy{"deferred", true, 100}),
                         [](const ::testing::TestParamInfo<Policy>& row) {
                             return std::string(row.param.name);
                         });

} // namespace backup_kill_test
