// The EEPROM stand-in: the two-copy file, recovery from one bad copy, the absent mode and write
// failures.
#include "cabinet/amEeprom.h"
#include "core/morvane/ChunkProcessor.h"
#include "core/nuvoset/ByteOrder.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace eeprom_test {

using backup_test::Bytes;
using backup_test::patternData;
using backup_test::readFile;
using backup_test::StateFolder;
using backup_test::writeFile;

class EepromTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        path = folder.file("eeprom.bin");
        ASSERT_EQ(amEepromInit(path.c_str()), AM_EEPROM_OK);
    }
    void TearDown() override
    {
        amEepromTestFailWrites(0);
        amEepromExit();
    }

    Bytes read(int expected)
    {
        Bytes record(AM_EEPROM_RECORD_SIZE, 0xEE);
        EXPECT_EQ(amEepromRead(record.data()), expected);
        return record;
    }

    StateFolder folder;
    std::string path;
};

TEST_F(EepromTest, TheFileHoldsTwoCheckedCopiesAndReadsBack)
{
    EXPECT_TRUE(amEepromIsPresent());
    // First boot: no file yet.
    EXPECT_EQ(read(AM_EEPROM_ERR_NO_DATA), Bytes(AM_EEPROM_RECORD_SIZE, 0xEE));

    const Bytes record = patternData(AM_EEPROM_RECORD_SIZE, 1);
    ASSERT_EQ(amEepromWrite(record.data()), AM_EEPROM_OK);
    const Bytes image = readFile(path);
    ASSERT_EQ(image.size(), AM_EEPROM_IMAGE_SIZE);
    for (size_t copy = 0; copy < 2; ++copy) {
        const uint8_t* at = image.data() + copy * AM_EEPROM_COPY_SIZE;
        EXPECT_EQ(nuvo::loadLE<uint32_t>(at), morvane::calc_crc(at + 4, AM_EEPROM_RECORD_SIZE));
        EXPECT_EQ(Bytes(at + 4, at + AM_EEPROM_COPY_SIZE), record) << "copy " << copy;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(read(AM_EEPROM_OK), record);

    const Bytes next = patternData(AM_EEPROM_RECORD_SIZE, 2);
    ASSERT_EQ(amEepromWrite(next.data()), AM_EEPROM_OK);
    EXPECT_EQ(read(AM_EEPROM_OK), next);
}

TEST_F(EepromTest, OneBadCopyIsRecoveredBothBadIsNoData)
{
    const Bytes record = patternData(AM_EEPROM_RECORD_SIZE, 3);
    ASSERT_EQ(amEepromWrite(record.data()), AM_EEPROM_OK);
    const Bytes good = readFile(path);
    const struct
    {
        const char* name;
        std::vector<size_t> flipped; // bytes of the image
        bool readable;
    } rows[] = {
        {"A_crc", {0}, true},
        {"A_record", {4 + 50}, true},
        {"B_crc", {AM_EEPROM_COPY_SIZE + 3}, true},
        {"B_last_byte", {AM_EEPROM_IMAGE_SIZE - 1}, true},
        {"both", {10, AM_EEPROM_COPY_SIZE + 10}, false},
    };
    for (const auto& row : rows) {
        Bytes image = good;
        for (size_t byte : row.flipped)
            image[byte] ^= 0x80;
        writeFile(path, image);
        if (!row.readable) {
            EXPECT_EQ(read(AM_EEPROM_ERR_NO_DATA), Bytes(AM_EEPROM_RECORD_SIZE, 0xEE)) << row.name;
            continue;
        }
        EXPECT_EQ(read(AM_EEPROM_RECOVERED), record) << row.name;
        EXPECT_EQ(readFile(path), good) << row.name << ": the file was not repaired";
        EXPECT_EQ(read(AM_EEPROM_OK), record) << row.name;
    }

    const struct
    {
        const char* name;
        size_t size;
    } sizes[] = {{"empty", 0},
                 {"one_copy", AM_EEPROM_COPY_SIZE},
                 {"cut", AM_EEPROM_IMAGE_SIZE - 1},
                 {"long", AM_EEPROM_IMAGE_SIZE + 1}};
    for (const auto& row : sizes) {
        Bytes image = good;
        image.resize(row.size, 0);
        writeFile(path, image);
        EXPECT_EQ(read(AM_EEPROM_ERR_NO_DATA), Bytes(AM_EEPROM_RECORD_SIZE, 0xEE)) << row.name;
    }
}

TEST_F(EepromTest, AFailedWriteReturnsAnErrorAndKeepsTheFile)
{
    const Bytes record = patternData(AM_EEPROM_RECORD_SIZE, 4);
    const Bytes next = patternData(AM_EEPROM_RECORD_SIZE, 5);
    ASSERT_EQ(amEepromWrite(record.data()), AM_EEPROM_OK);
    const Bytes image = readFile(path);

    amEepromTestFailWrites(1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(amEepromWrite(next.data()), AM_EEPROM_ERR_IO);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[amEeprom]"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_EQ(readFile(path), image);
    EXPECT_EQ(amEepromWrite(next.data()), AM_EEPROM_OK) << "only one write was to fail";
    EXPECT_EQ(read(AM_EEPROM_OK), next);

    amEepromTestFailWrites(-1);
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(amEepromWrite(record.data()), AM_EEPROM_ERR_IO);
    ::testing::internal::GetCapturedStdout();
    amEepromTestFailWrites(0);
    EXPECT_EQ(read(AM_EEPROM_OK), next);

    // A real failure: the file's folder has gone.
    folder.breakFolder();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(amEepromWrite(record.data()), AM_EEPROM_ERR_IO);
    ::testing::internal::GetCapturedStdout();
    folder.restore();
}

TEST(EepromAbsent, WithoutAFileNothingIsRegisteredOrWritten)
{
    StateFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string plain = folder.file("plain");
    writeFile(plain, Bytes{1});
    const std::string underFile = plain + "/eeprom.bin";
    const struct
    {
        const char* name;
        const char* path; // null: no file name at all
        int result;
    } rows[] = {
        {"null", nullptr, AM_EEPROM_ERR_ABSENT},
        {"empty", "", AM_EEPROM_ERR_ABSENT},
        {"a_folder", folder.path().c_str(), AM_EEPROM_ERR_PARAM},
        {"missing_folder", "/nonexistent-cabinet-folder/eeprom.bin", AM_EEPROM_ERR_PARAM},
        {"under_a_file", underFile.c_str(), AM_EEPROM_ERR_PARAM},
    };
    Bytes record(AM_EEPROM_RECORD_SIZE, 0x33);
    for (const auto& row : rows) {
        EXPECT_EQ(amEepromInit(row.path), row.result) << row.name;
        EXPECT_FALSE(amEepromIsPresent()) << row.name;
        EXPECT_EQ(amEepromRead(record.data()), AM_EEPROM_ERR_ABSENT) << row.name;
        EXPECT_EQ(record, Bytes(AM_EEPROM_RECORD_SIZE, 0x33)) << row.name;
        EXPECT_EQ(amEepromWrite(record.data()), AM_EEPROM_ERR_ABSENT) << row.name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "only the test's own file";
    EXPECT_EQ(amEepromInit(folder.file("e.bin").c_str()), AM_EEPROM_OK);
    EXPECT_EQ(amEepromRead(nullptr), AM_EEPROM_ERR_PARAM);
    EXPECT_EQ(amEepromWrite(nullptr), AM_EEPROM_ERR_PARAM);
    amEepromExit();
    EXPECT_FALSE(amEepromIsPresent());
}

TEST(EepromImage, DecodeTakesTheFirstGoodCopy)
{
    const Bytes a = patternData(AM_EEPROM_RECORD_SIZE, 6);
    Bytes image(AM_EEPROM_IMAGE_SIZE);
    amEepromImageEncode(a.data(), image.data());
    Bytes out(AM_EEPROM_RECORD_SIZE);
    int from = -1;
    bool both = false;
    ASSERT_TRUE(amEepromImageDecode(image.data(), image.size(), out.data(), &from, &both));
    EXPECT_EQ(out, a);
    EXPECT_EQ(from, 0);
    EXPECT_TRUE(both);

    // Two good copies that differ: A is taken, and they do not count as both good.
    const Bytes b = patternData(AM_EEPROM_RECORD_SIZE, 7);
    Bytes other(AM_EEPROM_IMAGE_SIZE);
    amEepromImageEncode(b.data(), other.data());
    std::copy(other.begin() + AM_EEPROM_COPY_SIZE, other.end(),
              image.begin() + AM_EEPROM_COPY_SIZE);
    ASSERT_TRUE(amEepromImageDecode(image.data(), image.size(), out.data(), &from, &both));
    EXPECT_EQ(out, a);
    EXPECT_FALSE(both);

    image[5] ^= 1;
    ASSERT_TRUE(amEepromImageDecode(image.data(), image.size(), out.data(), &from, &both));
    EXPECT_EQ(out, b);
    EXPECT_EQ(from, 1);
    EXPECT_FALSE(amEepromImageDecode(image.data(), image.size() - 1, out.data(), &from, &both));
    EXPECT_FALSE(amEepromImageDecode(nullptr, image.size(), out.data(), &from, &both));
}

} // namespace eeprom_test
