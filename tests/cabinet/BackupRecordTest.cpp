// Duplicated backup records: the copy format, recovery from a damaged or stale copy, refusals,
// write failures, and the eth0 system record.
#include "cabinet/amBackup.h"
#include "core/morvane/ChunkProcessor.h"
#include "core/nuvoset/ByteOrder.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace backup_record_test {

using backup_test::Bytes;
using backup_test::patternData;
using backup_test::readFile;
using backup_test::StateFolder;
using backup_test::writeFile;

// Checks the duplicated record functions by writing a 300-byte record into a folder of the test's
// own and then looking at, damaging or replacing its two files behind the module's back. The usual
// path is a pattern written with amBackupRecordWriteDup, a change to the files, and a read whose
// result code tells whether both copies were good, one was repaired or none was left. Reads can
// therefore change the files, and many tests read twice to see the repair. The folder must be set
// with amBackupInit first; the codec test at the end works in memory and needs no folder.
const amBackupRecord kRanking = {{'R', 'A', 'N', 'K', 'I', 'N', 'G', 0}, 300};

class BackupRecordTest : public ::testing::Test
{
protected:
    // A fatal failure in here makes the framework skip the test body, so no test runs against a
    // folder that was not set up.
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        ASSERT_EQ(amBackupInit(folder.path().c_str()), AM_BACKUP_OK);
    }
    // Some tests have already called amBackupExit when this runs, so the function has to bear a
    // second call.
    void TearDown() override { amBackupExit(); }

    // Asks the module for the path instead of building it, so the tests touch the files the module
    // really uses. Copy 0 is A and copy 1 is B.
    std::string copyPath(const amBackupRecord& record, int copy)
    {
        char path[4096];
        EXPECT_TRUE(amBackupTestCopyPath(&record, copy, path, sizeof path));
        return path;
    }

    // Reads the record and checks the result code. The buffer starts as 0xEE bytes, so a read that
    // delivers nothing can be told from one that delivers data. A read that returns
    // AM_BACKUP_RECOVERED has also rewritten the bad copy, so the order of calls matters.
    Bytes read(const amBackupRecord& record, int expected)
    {
        Bytes data(record.size, 0xEE);
        EXPECT_EQ(amBackupRecordReadDup(&record, data.data()), expected);
        return data;
    }

    StateFolder folder;
};

TEST_F(BackupRecordTest, CopiesHoldCrcIdAndDataAndReadBack)
{
    const Bytes data = patternData(kRanking.size, 1);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, data.data()), AM_BACKUP_OK);

    EXPECT_EQ(copyPath(kRanking, 0), folder.file("RANKING.A"));
    EXPECT_EQ(copyPath(kRanking, 1), folder.file("RANKING.B"));
    const Bytes a = readFile(folder.file("RANKING.A"));
    // The header is 12 bytes, four of CRC and eight of id, so the file is 12 + 300 = 312 bytes
    // long.
    ASSERT_EQ(a.size(), AM_BACKUP_HEADER_SIZE + kRanking.size);
    EXPECT_EQ(readFile(folder.file("RANKING.B")), a);
    // Compares eight bytes, so the zero that pads the seven-letter id is checked as well.
    EXPECT_EQ(std::memcmp(a.data() + 4, "RANKING\0", 8), 0);
    EXPECT_EQ(Bytes(a.begin() + AM_BACKUP_HEADER_SIZE, a.end()), data);
    // The project's CRC-32 over id and data, stored little endian.
    EXPECT_EQ(nuvo::loadLE<uint32_t>(a.data()),
              morvane::calc_crc(a.data() + 4, unsigned(a.size() - 4)));
    // A copy is first written under a .tmp name; after a successful write that name must be gone.
    EXPECT_FALSE(std::filesystem::exists(folder.file("RANKING.A.tmp")));

    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), data);

    // A second write replaces both copies.
    const Bytes next = patternData(kRanking.size, 2);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, next.data()), AM_BACKUP_OK);
    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), next);
}

// One row per way a copy goes bad; either copy alone may be damaged, and the other serves.
struct Damage
{
    const char* name;
    // As a mask, 3 means both copies, the case in which nothing is left to recover from.
    unsigned copies; // bit 0 A, bit 1 B
    // FLIP and REMOVE act on the file itself; the other kinds change the bytes in memory and write
    // them back.
    enum Kind { FLIP, REMOVE, TRUNCATE, EXTEND, FOREIGN_ID } kind;
    // Counted from the start of the file, header included: 0 is in the CRC, 6 in the id, 12 is the
    // first data byte and 311 the last.
    uint32_t offset; // FLIP: the byte
};

class BackupDamageTest : public BackupRecordTest, public ::testing::WithParamInterface<Damage>
{
protected:
    // Applies the row's damage to each copy named in its mask. It returns void because the ASSERT
    // macros need that, and a failed ASSERT leaves only this function, not the test that called
    // it.
    void damage(const Damage& row)
    {
        for (int copy = 0; copy < 2; ++copy) {
            if ((row.copies & (1u << copy)) == 0)
                continue;
            const std::string path = copyPath(kRanking, copy);
            Bytes bytes = readFile(path);
            switch (row.kind) {
            case Damage::FLIP:
                ASSERT_TRUE(amBackupTestCorrupt(&kRanking, 1u << copy, row.offset, 0x10));
                // Goes on with the next copy, past the writeFile below the switch. With a break
                // here, the undamaged bytes read earlier would be written over the flipped ones.
                continue;
            case Damage::REMOVE:
                std::filesystem::remove(path);
                // A break here would let writeFile create the removed file again.
                continue;
            case Damage::TRUNCATE:
                bytes.pop_back();
                break;
            case Damage::EXTEND:
                bytes.push_back(0);
                break;
            case Damage::FOREIGN_ID:
                // A good copy of another record with the same size, under this record's name.
                bytes[4 + 1] = 'U';
                // The id now reads RUNKING and the CRC is made to fit it, so the comparison of ids
                // is the one check left that can refuse this copy.
                nuvo::storeLE<uint32_t>(
                    bytes.data(), morvane::calc_crc(bytes.data() + 4, unsigned(bytes.size() - 4)));
                break;
            }
            writeFile(path, bytes);
        }
    }
};

// Writes a good record, damages it as the row says and reads it back. With one bad copy the data
// survives and the files are made equal again; with two the read fails.
TEST_P(BackupDamageTest, OneBadCopyIsRecoveredAndRepairedBothBadIsNegative)
{
    const Damage& row = GetParam();
    const Bytes data = patternData(kRanking.size, 3);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, data.data()), AM_BACKUP_OK);
    damage(row);

    if (row.copies == 3) {
        Bytes untouched(kRanking.size, 0xEE);
        // The buffer must still hold its 0xEE filling: a failed read hands out no part of a
        // damaged copy.
        EXPECT_EQ(read(kRanking, AM_BACKUP_ERR_NO_DATA), untouched);
        return;
    }
    EXPECT_EQ(read(kRanking, AM_BACKUP_RECOVERED), data);
    // The bad copy was rewritten from the good one.
    EXPECT_EQ(readFile(copyPath(kRanking, 0)), readFile(copyPath(kRanking, 1)));
    // The second read returns AM_BACKUP_OK instead of AM_BACKUP_RECOVERED, which shows that the
    // first one left two good, equal copies.
    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), data);
}

INSTANTIATE_TEST_SUITE_P(Copies, BackupDamageTest,
                         ::testing::Values(Damage{"A_crc_byte", 1, Damage::FLIP, 0},
                                           Damage{"A_id_byte", 1, Damage::FLIP, 6},
                                           Damage{"A_first_data_byte", 1, Damage::FLIP, 12},
                                           Damage{"A_last_data_byte", 1, Damage::FLIP, 311},
                                           Damage{"B_data_byte", 2, Damage::FLIP, 100},
                                           Damage{"A_missing", 1, Damage::REMOVE, 0},
                                           Damage{"B_missing", 2, Damage::REMOVE, 0},
                                           Damage{"A_cut_short", 1, Damage::TRUNCATE, 0},
                                           Damage{"B_too_long", 2, Damage::EXTEND, 0},
                                           Damage{"A_foreign_id", 1, Damage::FOREIGN_ID, 0},
                                           Damage{"both_flipped", 3, Damage::FLIP, 40},
                                           Damage{"both_missing", 3, Damage::REMOVE, 0},
                                           Damage{"both_cut_short", 3, Damage::TRUNCATE, 0}),
                         [](const ::testing::TestParamInfo<Damage>& row) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and made of letters, digits and underscores.
                             return std::string(row.param.name);
                         });

TEST_F(BackupRecordTest, WhenTheCopiesDifferTheFirstWrittenWins)
{
    // A writer stopped between its two copies leaves A new and B old.
    const Bytes older = patternData(kRanking.size, 4);
    const Bytes newer = patternData(kRanking.size, 5);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, older.data()), AM_BACKUP_OK);
    // Taken before the second write replaces it. Put back afterwards, it gives the state of a
    // writer that stopped after copy A.
    const Bytes staleB = readFile(copyPath(kRanking, 1));
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, newer.data()), AM_BACKUP_OK);
    writeFile(copyPath(kRanking, 1), staleB);

    // Both copies pass their CRC here, so the checksum cannot tell which is newer. Copy A is
    // written first, hence when they differ A holds the later data and B is rewritten from it.
    EXPECT_EQ(read(kRanking, AM_BACKUP_RECOVERED), newer);
    EXPECT_EQ(readFile(copyPath(kRanking, 1)), readFile(copyPath(kRanking, 0)));
    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), newer);
}

TEST_F(BackupRecordTest, RefusesBadRecordsAndArguments)
{
    const Bytes data = patternData(16, 6);
    Bytes out(16);
    // Each row breaks one rule for the id or the size. The id becomes a file name, so a separator
    // or a dot in it could lead to other files.
    const struct
    {
        const char* name;
        amBackupRecord record;
    } rows[] = {
        {"empty_id", {{0}, 16}},
        {"lower_case", {{'c', 'r', 'e', 'd', 'i', 't', 0, 0}, 16}},
        {"path_separator", {{'.', '.', '/', 'X', 0, 0, 0, 0}, 16}},
        {"dot", {{'A', '.', 'B', 0, 0, 0, 0, 0}, 16}},
        {"text_after_padding", {{'A', 0, 'B', 0, 0, 0, 0, 0}, 16}},
        {"size_zero", {{'A', 0, 0, 0, 0, 0, 0, 0}, 0}},
        {"size_above_limit", {{'A', 0, 0, 0, 0, 0, 0, 0}, AM_BACKUP_RECORD_MAX + 1}},
    };
    for (const auto& row : rows) {
        // The data buffer has 16 bytes while the last row claims more than AM_BACKUP_RECORD_MAX,
        // so the refusal must come before the data is read.
        EXPECT_EQ(amBackupRecordWriteDup(&row.record, data.data()), AM_BACKUP_ERR_PARAM)
            << row.name;
        EXPECT_EQ(amBackupRecordReadDup(&row.record, out.data()), AM_BACKUP_ERR_PARAM) << row.name;
    }
    // A valid record with the same id as the two size rows, so the refusals that follow are due to
    // the null pointers alone.
    const amBackupRecord good = {{'A', 0, 0, 0, 0, 0, 0, 0}, 16};
    EXPECT_EQ(amBackupRecordWriteDup(nullptr, data.data()), AM_BACKUP_ERR_PARAM);
    EXPECT_EQ(amBackupRecordWriteDup(&good, nullptr), AM_BACKUP_ERR_PARAM);
    EXPECT_EQ(amBackupRecordReadDup(&good, nullptr), AM_BACKUP_ERR_PARAM);
    // Nothing of the refused records reached the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // With valid arguments and an empty folder the result is AM_BACKUP_ERR_NO_DATA, which a caller
    // can tell from a wrong call and from a module without a folder.
    EXPECT_EQ(amBackupRecordReadDup(&good, out.data()), AM_BACKUP_ERR_NO_DATA);
    amBackupExit();
    EXPECT_EQ(amBackupRecordWriteDup(&good, data.data()), AM_BACKUP_ERR_NOT_READY);
    EXPECT_EQ(amBackupRecordReadDup(&good, out.data()), AM_BACKUP_ERR_NOT_READY);
}

TEST_F(BackupRecordTest, InitCreatesTheFolderAndRefusesUnusablePaths)
{
    // Neither of the two folder levels exists yet, so init has to create both. It also moves the
    // module away from the folder set in SetUp, without an exit in between.
    const std::string nested = folder.file("state/backup");
    EXPECT_EQ(amBackupInit(nested.c_str()), AM_BACKUP_OK);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    const Bytes data = patternData(kRanking.size, 7);
    EXPECT_EQ(amBackupRecordWriteDup(&kRanking, data.data()), AM_BACKUP_OK);
    EXPECT_TRUE(std::filesystem::exists(nested + "/RANKING.A"));

    // A plain file stands where a parent folder is needed, so the folder below it cannot be
    // created.
    writeFile(folder.file("plain"), Bytes{1});
    EXPECT_EQ(amBackupInit(folder.file("plain/sub").c_str()), AM_BACKUP_ERR_IO);
    // The failed init has also dropped the folder that was in use before; writes are refused
    // instead of going to the old place.
    EXPECT_EQ(amBackupRecordWriteDup(&kRanking, data.data()), AM_BACKUP_ERR_NOT_READY);
    EXPECT_EQ(amBackupInit(nullptr), AM_BACKUP_ERR_PARAM);
    EXPECT_EQ(amBackupInit(""), AM_BACKUP_ERR_PARAM);
}

TEST_F(BackupRecordTest, AFailedWriteReportsAnErrorAndLosesNothing)
{
    const Bytes older = patternData(kRanking.size, 8);
    const Bytes newer = patternData(kRanking.size, 9);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, older.data()), AM_BACKUP_OK);

    // A folder in the way of copy A's temporary file: nothing may change, B included.
    const std::string blockA = copyPath(kRanking, 0) + ".tmp";
    std::filesystem::create_directory(blockA);
    const Bytes b = readFile(copyPath(kRanking, 1));
    EXPECT_EQ(amBackupRecordWriteDup(&kRanking, newer.data()), AM_BACKUP_ERR_IO);
    EXPECT_EQ(readFile(copyPath(kRanking, 1)), b);
    // AM_BACKUP_OK shows that both copies still agree on the old data: copy B is not touched when
    // copy A fails.
    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), older);
    std::filesystem::remove(blockA);

    // Copy B cannot be written: the write fails, yet copy A holds the new data.
    const std::string blockB = copyPath(kRanking, 1) + ".tmp";
    std::filesystem::create_directory(blockB);
    EXPECT_EQ(amBackupRecordWriteDup(&kRanking, newer.data()), AM_BACKUP_ERR_IO);
    std::filesystem::remove(blockB);
    // An I/O error thus does not mean that the old data is still in force. Copy A was replaced
    // before B failed, and the next read takes A and repairs B.
    EXPECT_EQ(read(kRanking, AM_BACKUP_RECOVERED), newer);
    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), newer);

    // Without its folder every write fails.
    folder.breakFolder();
    EXPECT_EQ(amBackupRecordWriteDup(&kRanking, newer.data()), AM_BACKUP_ERR_IO);
    folder.restore();
}

TEST_F(BackupRecordTest, DeferredCopiesReadBackAndAreFlushedLater)
{
    // The fixture does not set this switch, so the test turns it off again itself before it ends.
    amBackupSetDeferredSync(true);
    const Bytes data = patternData(kRanking.size, 11);
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, data.data()), AM_BACKUP_OK);
    EXPECT_EQ(read(kRanking, AM_BACKUP_OK), data);
    EXPECT_EQ(amBackupSync(), AM_BACKUP_OK);
    EXPECT_EQ(amBackupSync(), AM_BACKUP_OK) << "nothing left to flush";

    // A copy that vanished before its flush is reported, and reported again until it is back.
    ASSERT_EQ(amBackupRecordWriteDup(&kRanking, data.data()), AM_BACKUP_OK);
    const Bytes a = readFile(copyPath(kRanking, 0));
    std::filesystem::remove(copyPath(kRanking, 0));
    // The flush that failed is not forgotten: the second call fails in the same way, and the sync
    // succeeds once a file is back under that name.
    EXPECT_EQ(amBackupSync(), AM_BACKUP_ERR_IO);
    EXPECT_EQ(amBackupSync(), AM_BACKUP_ERR_IO);
    writeFile(copyPath(kRanking, 0), a);
    EXPECT_EQ(amBackupSync(), AM_BACKUP_OK);
    amBackupSetDeferredSync(false);

    amBackupExit();
    EXPECT_EQ(amBackupSync(), AM_BACKUP_ERR_NOT_READY);
}

TEST_F(BackupRecordTest, TheEth0RecordDefaultsToDhcpAndKeepsAFixedAddress)
{
    // The id uses all eight bytes and has no terminating zero, so the string needs an explicit
    // length.
    EXPECT_EQ(std::string(amSysDataRecord_Eth0.id, 8), "SYS_ETH0");
    EXPECT_EQ(amSysDataRecord_Eth0.size, sizeof(amSysDataNetwork));
    EXPECT_EQ(amSysData_InitNetwork0(nullptr), AM_BACKUP_ERR_PARAM);

    // The boot's first read: nothing there, so the defaults are filled and written.
    amSysDataNetwork network{};
    // Filled with 0x5A so that the zeros checked below must come from amSysData_InitNetwork0 and
    // not from the initialiser above.
    std::memset(&network, 0x5A, sizeof network);
    EXPECT_EQ(amBackupRecordReadDup(&amSysDataRecord_Eth0, &network), AM_BACKUP_ERR_NO_DATA);
    ASSERT_EQ(amSysData_InitNetwork0(&network), AM_BACKUP_OK);
    EXPECT_EQ(network.flags, AM_SYSDATA_NETWORK_DHCP);
    EXPECT_EQ(network.address, 0u);
    EXPECT_EQ(network.mask, 0u);
    EXPECT_EQ(network.gateway, 0u);
    EXPECT_EQ(network.dns[0], 0u);
    EXPECT_EQ(network.dns[1], 0u);
    ASSERT_EQ(amBackupRecordWriteDup(&amSysDataRecord_Eth0, &network), AM_BACKUP_OK);
    EXPECT_TRUE(std::filesystem::exists(folder.file("SYS_ETH0.A")));

    // A fixed-address record (DHCP bit clear) reads back as it was written.
    const amSysDataNetwork fixed = {0, 0xC0A80A01, 0xFFFFFF00, 0xC0A80AFE, {0xC0A80AFE, 0}};
    ASSERT_EQ(amBackupRecordWriteDup(&amSysDataRecord_Eth0, &fixed), AM_BACKUP_OK);
    amSysDataNetwork back{};
    ASSERT_EQ(amBackupRecordReadDup(&amSysDataRecord_Eth0, &back), AM_BACKUP_OK);
    EXPECT_EQ(back.flags & AM_SYSDATA_NETWORK_DHCP, 0u);
    EXPECT_EQ(back.address, fixed.address);
    EXPECT_EQ(back.gateway, fixed.gateway);
    EXPECT_EQ(back.dns[0], fixed.dns[0]);
}

// Checks the conversion between data and file image in memory. The image length must match the
// record exactly, and the id and CRC must fit.
TEST(BackupRecordCodec, EncodeAndDecodeAgreeAndRefuseMismatches)
{
    const Bytes data = patternData(kRanking.size, 10);
    Bytes image(AM_BACKUP_HEADER_SIZE + kRanking.size);
    ASSERT_TRUE(amBackupRecordEncode(&kRanking, data.data(), image.data(), image.size()));
    EXPECT_FALSE(amBackupRecordEncode(&kRanking, data.data(), image.data(), image.size() - 1));
    Bytes out(kRanking.size);
    // Uses the image after the refused encode above, so that call must have left the good bytes in
    // place.
    ASSERT_TRUE(amBackupRecordDecode(&kRanking, image.data(), image.size(), out.data()));
    EXPECT_EQ(out, data);

    Bytes bigger = image;
    bigger.push_back(0);
    EXPECT_FALSE(amBackupRecordDecode(&kRanking, bigger.data(), bigger.size(), out.data()));
    EXPECT_FALSE(amBackupRecordDecode(&kRanking, image.data(), image.size() - 1, out.data()));
    EXPECT_FALSE(amBackupRecordDecode(&kRanking, nullptr, image.size(), out.data()));
    // The size is the same and the CRC is good; only the last letter of the id differs, so the id
    // check must refuse it.
    const amBackupRecord other = {{'R', 'A', 'N', 'K', 'I', 'N', 'H', 0}, kRanking.size};
    EXPECT_FALSE(amBackupRecordDecode(&other, image.data(), image.size(), out.data()));
    // The first and last byte of the CRC, the last byte of the id and the last data byte: the
    // edges of the three parts.
    for (size_t byte : {size_t(0), size_t(3), size_t(11), image.size() - 1}) {
        Bytes flipped = image;
        flipped[byte] ^= 0x01;
        EXPECT_FALSE(amBackupRecordDecode(&kRanking, flipped.data(), flipped.size(), out.data()))
            << "byte " << byte;
    }
}

} // namespace backup_record_test
