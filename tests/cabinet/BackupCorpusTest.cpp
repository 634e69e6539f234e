// The seeds of the backup record fuzz target (fuzz/corpus/backup_record): good and damaged copy
// files of the eth0 and credit records, EEPROM files, and credit records that pass their CRC but
// not their own checks. The test checks that the checked-in seeds are what it makes today; with
// RC_WRITE_BACKUP_CORPUS set it writes them anew. The layout is in fuzz/BackupRecordFuzz.h.
#include "cabinet/amBackup.h"
#include "cabinet/amCredit.h"
#include "cabinet/amEeprom.h"
#include "fuzz/BackupRecordFuzz.h"
#include "tests/cabinet/BackupTestSupport.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace backup_corpus_test {

using backup_test::Bytes;

// Builds named byte strings for the fuzz target and holds them against the checked-in corpus. A
// seed is one control byte, which selects the kind of input, followed by a file image. The images
// start from the real encoders, and small helpers then flip a bit or change the length, so a
// damaged seed differs from a good image in a known way. The second test takes the control byte
// off again and runs three seeds through the decoders, one each for the network, credit and EEPROM
// formats.
struct Seed
{
    std::string name;
    Bytes bytes;
};

Bytes copyImage(const amBackupRecord& record, const void* data)
{
    Bytes image(AM_BACKUP_HEADER_SIZE + record.size);
    EXPECT_TRUE(amBackupRecordEncode(&record, data, image.data(), image.size()));
    return image;
}

// Builds a credit copy file from the given state without checking it here, so impossible states
// can be made too: (2, 2, 0) has a remainder equal to the price.
Bytes creditImage(uint32_t price, uint32_t remainder, uint32_t credits)
{
    amCreditState state{};
    state.coinsPerCredit = price;
    state.coinRemainder = remainder;
    state.credits = credits;
    // The counters become 1, 4, 7 and so on; as no two are equal, an encoder that swapped two of
    // them would change the seed.
    for (int i = 0; i < AM_CREDIT_COUNTERS; ++i)
        state.counters[i] = uint32_t(i * 3 + 1);
    Bytes data(AM_CREDIT_RECORD_SIZE);
    amCreditRecordEncode(state, data.data());
    return copyImage(amCreditRecord, data.data());
}

// Works on its own copy of the image, so one image can serve many seeds. An empty image gives a
// seed of the control byte alone.
Bytes seed(uint8_t control, Bytes image)
{
    image.insert(image.begin(), control);
    return image;
}

// Flips one bit, so the byte is sure to change. The index must lie inside the image.
Bytes flipped(Bytes image, size_t byte)
{
    image[byte] ^= 0x40;
    return image;
}

// Cuts the image or lengthens it with zero bytes, and leaves the CRC as it was.
Bytes resized(Bytes image, size_t size)
{
    image.resize(size, 0);
    return image;
}

std::vector<Seed> seeds()
{
    using namespace backupfuzz;
    amSysDataNetwork dhcp{};
    amSysData_InitNetwork0(&dhcp);
    const amSysDataNetwork fixed = {0, 0xC0A80A01, 0xFFFFFF00, 0xC0A80AFE, {0xC0A80AFE, 0}};
    const Bytes eth0 = copyImage(amSysDataRecord_Eth0, &dhcp);
    const Bytes credit = creditImage(2, 1, 5);
    Bytes eeprom(AM_EEPROM_IMAGE_SIZE);
    const Bytes record = backup_test::patternData(AM_EEPROM_RECORD_SIZE, 1);
    amEepromImageEncode(record.data(), eeprom.data());
    Bytes foreignId = eth0;
    // Byte 5 is the second character of the id, which follows the four CRC bytes: SYS_ETH0 becomes
    // SZS_ETH0. The stored CRC no longer fits, which is why this seed carries kFIX_CRC.
    foreignId[5] = 'Z';

    return {
        {"eth0_dhcp", seed(kETH0_COPY, eth0)},
        {"eth0_fixed", seed(kETH0_COPY, copyImage(amSysDataRecord_Eth0, &fixed))},
        {"eth0_bad_crc", seed(kETH0_COPY, flipped(eth0, 1))},
        {"eth0_bad_data", seed(kETH0_COPY, flipped(eth0, eth0.size() - 1))},
        {"eth0_cut", seed(kETH0_COPY, resized(eth0, eth0.size() - 1))},
        {"eth0_header_only", seed(kETH0_COPY, resized(eth0, AM_BACKUP_HEADER_SIZE))},
        {"eth0_foreign_id", seed(kETH0_COPY | kFIX_CRC, foreignId)},
        {"eth0_empty", seed(kETH0_COPY, Bytes{})},
        {"credit_good", seed(kCREDIT_COPY, credit)},
        {"credit_long", seed(kCREDIT_COPY, resized(credit, credit.size() + 1))},
        {"credit_version_2", seed(kCREDIT_COPY | kFIX_CRC, flipped(credit, AM_BACKUP_HEADER_SIZE))},
        {"credit_remainder_at_price", seed(kCREDIT_COPY | kFIX_CRC, creditImage(2, 2, 0))},
        {"credit_price_zero", seed(kCREDIT_COPY | kFIX_CRC, creditImage(0, 0, 0))},
        {"eeprom_good", seed(kEEPROM_IMAGE, eeprom)},
        {"eeprom_a_bad", seed(kEEPROM_IMAGE, flipped(eeprom, 7))},
        {"eeprom_both_bad",
         seed(kEEPROM_IMAGE, flipped(flipped(eeprom, 7), AM_EEPROM_COPY_SIZE + 7))},
        {"eeprom_one_copy", seed(kEEPROM_IMAGE, resized(eeprom, AM_EEPROM_COPY_SIZE))},
        {"eeprom_fixed_crc", seed(kEEPROM_IMAGE | kFIX_CRC, flipped(eeprom, 60))},
        {"folder_credit_good", seed(kCREDIT_FOLDER, credit)},
        {"folder_credit_price_3", seed(kCREDIT_FOLDER, creditImage(3, 2, 1))},
        {"folder_credit_bad_price", seed(kCREDIT_FOLDER | kFIX_CRC, creditImage(100, 0, 0))},
        {"folder_credit_cut", seed(kCREDIT_FOLDER, resized(credit, 20))},
        {"folder_empty", seed(kCREDIT_FOLDER, Bytes{})},
    };
}

TEST(BackupCorpus, CheckedInSeedsAreWhatTheEncodersMake)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("backup_record"), seeds(),
                             {.rewriteVariable = "RC_WRITE_BACKUP_CORPUS"});
}

TEST(BackupCorpus, TheGoodSeedsDecode)
{
    // Seeds meant to pass do pass, so the target reaches the code behind the checks.
    for (const Seed& s : seeds()) {
        // Drops the control byte. Every seed has at least that byte, so begin() + 1 is valid for
        // the empty images too.
        const Bytes image(s.bytes.begin() + 1, s.bytes.end());
        if (s.name == "eth0_dhcp") {
            amSysDataNetwork network{};
            EXPECT_TRUE(
                amBackupRecordDecode(&amSysDataRecord_Eth0, image.data(), image.size(), &network));
            EXPECT_EQ(network.flags, AM_SYSDATA_NETWORK_DHCP);
        } else if (s.name == "credit_good") {
            Bytes data(AM_CREDIT_RECORD_SIZE);
            ASSERT_TRUE(
                amBackupRecordDecode(&amCreditRecord, image.data(), image.size(), data.data()));
            amCreditState state{};
            EXPECT_TRUE(amCreditRecordDecode(data.data(), data.size(), &state));
            EXPECT_EQ(state.credits, 5u);
        } else if (s.name == "eeprom_a_bad") {
            Bytes record(AM_EEPROM_RECORD_SIZE);
            int from = -1;
            EXPECT_TRUE(
                amEepromImageDecode(image.data(), image.size(), record.data(), &from, nullptr));
            // Byte 7 of the first EEPROM copy was flipped, so the record has to come from the
            // second copy, index 1.
            EXPECT_EQ(from, 1);
        }
    }
}

} // namespace backup_corpus_test
