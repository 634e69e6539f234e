// The operator settings record: defaults, the getters' bounds, loading over the EEPROM file
// (missing, foreign, damaged), update's result and the global record.
#include "cabinet/amEeprom.h"
#include "cabinet/cBackup_eeprom.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace eeprom_record_test {

using backup_test::Bytes;
using backup_test::readFile;
using backup_test::StateFolder;
using backup_test::writeFile;
using trv::cBackup_eeprom;

class EepromRecordTest : public ::testing::Test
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
        cBackup_eeprom::destroyGlobal();
        amEepromTestFailWrites(0);
        amEepromExit();
    }

    // What the file holds now, read the library's way.
    Bytes stored()
    {
        Bytes record(AM_EEPROM_RECORD_SIZE, 0xEE);
        EXPECT_GE(amEepromRead(record.data()), 0);
        return record;
    }

    StateFolder folder;
    std::string path;
};

TEST_F(EepromRecordTest, DefaultsFollowTheTable)
{
    const cBackup_eeprom record(0xC0A80A01u);
    struct Field
    {
        const char* label;
        uint32_t offset;
        uint8_t value;
    };
    const Field bytes[] = {
        {"advertise sound", 32, 1}, {"difficulty", 33, 2},
        {"default view", 34, 1},    {"seat", 35, 0},
        {"card unit", 36, 1},       {"continue", 37, 1},
        {"shop win limit", 38, 1},  {"online win limit", 39, 1},
        {"force feedback", 40, 4},  {"steering", 41, 0},
        {"gas min", 42, 0x1D},      {"gas max", 43, 0xCB},
        {"brake min", 44, 0x0C},    {"brake max", 45, 0xE5},
        {"close type", 46, 0},      {"reserved", 63, 0},
    };
    for (const Field& f : bytes)
        EXPECT_EQ(record.getByte(f.offset), f.value) << f.label;
    for (uint32_t i = 0; i < cBackup_eeprom::kCLOSE_TIMES; ++i) {
        EXPECT_EQ(record.getByte(47 + 2 * i), 24) << "close hour " << i;
        EXPECT_EQ(record.getByte(48 + 2 * i), 0) << "close minute " << i;
    }
    for (uint32_t offset = 64; offset <= 84; offset += 4)
        EXPECT_EQ(record.getWord(offset), 1u) << "switch at " << offset;
    EXPECT_EQ(record.getWord(88), 1u);
    EXPECT_EQ(record.getWord(92), 0xC0A80A01u);
    EXPECT_EQ(record.getWord(96), 0xFFFFFF00u);
    EXPECT_EQ(record.bytes()[96], 0x00) << "words are little endian";
    EXPECT_EQ(record.bytes()[99], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes())), cBackup_eeprom::kID_TEXT);
}

TEST_F(EepromRecordTest, GettersBoundWhatTheRecordHolds)
{
    struct Case
    {
        const char* label;
        uint8_t steer, feedback, seat;
        int8_t steerOut;
        int32_t feedbackOut, seatOut;
    };
    const Case cases[] = {
        {"defaults", 0, 4, 0, 0, 4, 0},
        {"upper limits", 40, 10, 8, 40, 10, 8},
        {"lower steering limit", uint8_t(-40), 0, 1, -40, 0, 1},
        {"one past", 41, 11, 9, 0, 4, 0},
        {"one below", uint8_t(-41), 255, 200, 0, 4, 0},
        {"steering -128", 0x80, 99, 255, 0, 4, 0},
    };
    for (const Case& c : cases) {
        cBackup_eeprom record;
        record.setByte(cBackup_eeprom::OFS_STEER_ADJ, c.steer);
        record.setByte(cBackup_eeprom::OFS_FORCE_FEEDBACK, c.feedback);
        record.setByte(cBackup_eeprom::OFS_SEAT, c.seat);
        EXPECT_EQ(record.getAdjSteerValue(), c.steerOut) << c.label;
        EXPECT_EQ(record.getForceFeedBackValue(), c.feedbackOut) << c.label;
        EXPECT_EQ(record.getSeatNumber(), c.seatOut) << c.label;
    }

    // The pedal bytes are given as stored, whatever they hold.
    cBackup_eeprom record;
    record.setByte(cBackup_eeprom::OFS_ACC_MIN, 250);
    record.setByte(cBackup_eeprom::OFS_ACC_MAX, 3);
    record.setByte(cBackup_eeprom::OFS_BRK_MIN, 0);
    record.setByte(cBackup_eeprom::OFS_BRK_MAX, 255);
    EXPECT_EQ(record.getAdjAccMinValue(), 250);
    EXPECT_EQ(record.getAdjAccMaxValue(), 3);
    EXPECT_EQ(record.getAdjBrkMinValue(), 0);
    EXPECT_EQ(record.getAdjBrkMaxValue(), 255);
}

TEST_F(EepromRecordTest, CloseTimesOutOfRangeMeanNoClosing)
{
    struct Case
    {
        const char* label;
        uint8_t hour, minute;
        bool valid;
    };
    const Case cases[] = {
        {"default 24:00", 24, 0, true}, {"19:00", 19, 0, true},         {"30:45", 30, 45, true},
        {"00:59", 0, 59, true},         {"hour 31", 31, 0, false},      {"hour 99", 99, 0, false},
        {"minute 60", 20, 60, false},   {"minute 200", 20, 200, false},
    };
    for (const Case& c : cases) {
        cBackup_eeprom record;
        record.setByte(cBackup_eeprom::OFS_CLOSE_TIMES + 2 * 3, c.hour);
        record.setByte(cBackup_eeprom::OFS_CLOSE_TIMES + 2 * 3 + 1, c.minute);
        int32_t hour = -7, minute = -7;
        EXPECT_EQ(record.getCloseTime(3, hour, minute), c.valid) << c.label;
        EXPECT_EQ(hour, c.valid ? c.hour : -7) << c.label;
        EXPECT_EQ(minute, c.valid ? c.minute : -7) << c.label;
    }
    cBackup_eeprom record;
    int32_t hour = 0, minute = 0;
    EXPECT_FALSE(record.getCloseTime(-1, hour, minute));
    EXPECT_FALSE(record.getCloseTime(8, hour, minute));
    EXPECT_TRUE(record.getCloseTime(7, hour, minute));
    record.setByte(cBackup_eeprom::OFS_CLOSE_TYPE, 7);
    EXPECT_EQ(record.getCloseType(), 7) << "the type is given as stored; any non-zero is weekly";
}

TEST_F(EepromRecordTest, RawAccessStaysInsideTheRecord)
{
    cBackup_eeprom record;
    record.setByte(100, 0x55);
    record.setWord(97, 0x12345678);
    EXPECT_EQ(record.getByte(100), 0);
    EXPECT_EQ(record.getWord(97), 0u);
    EXPECT_EQ(record.getWord(96), 0xFFFFFF00u) << "a refused word write must not touch the mask";
    record.setWord(96, 0xFFFF0000u);
    EXPECT_EQ(record.getWord(96), 0xFFFF0000u);
}

TEST_F(EepromRecordTest, FirstLoadWritesTheDefaultsOnceAndLaterLoadsReadThem)
{
    cBackup_eeprom record;
    EXPECT_FALSE(record.isRegistered());
    EXPECT_EQ(record.load(), cBackup_eeprom::LOAD_DEFAULTED);
    EXPECT_TRUE(record.isRegistered());
    EXPECT_EQ(stored(), Bytes(record.bytes(), record.bytes() + 100));

    record.setByte(cBackup_eeprom::OFS_DIFFICULTY, 4);
    record.setByte(cBackup_eeprom::OFS_CLOSE_TYPE, 1);
    ASSERT_TRUE(record.update());

    cBackup_eeprom again;
    EXPECT_EQ(again.load(), cBackup_eeprom::LOAD_OK);
    EXPECT_EQ(again.getByte(cBackup_eeprom::OFS_DIFFICULTY), 4);
    EXPECT_EQ(again.getCloseType(), 1);
}

TEST_F(EepromRecordTest, ForeignOrDamagedRecordsGiveDefaultsWrittenBack)
{
    struct Case
    {
        const char* label;
        void (*spoil)(const std::string& path);
    };
    const Case cases[] = {
        {"another program's record",
         [](const std::string&) {
             uint8_t other[AM_EEPROM_RECORD_SIZE] = {'O', 'T', 'H', 'E', 'R'};
             other[33] = 9;
             amEepromWrite(other);
         }},
        {"both copies damaged",
         [](const std::string& file) {
             Bytes image = readFile(file);
             image[10] ^= 0xFF;
             image[AM_EEPROM_COPY_SIZE + 10] ^= 0xFF;
             writeFile(file, image);
         }},
        {"truncated", [](const std::string& file) { writeFile(file, Bytes(57, 0x33)); }},
        {"empty", [](const std::string& file) { writeFile(file, Bytes()); }},
        {"overlong", [](const std::string& file) { writeFile(file, Bytes(5000, 0x44)); }},
    };
    for (const Case& c : cases) {
        cBackup_eeprom first;
        first.load();
        first.setByte(cBackup_eeprom::OFS_DIFFICULTY, 0);
        ASSERT_TRUE(first.update()) << c.label;
        c.spoil(path);

        cBackup_eeprom record;
        EXPECT_EQ(record.load(), cBackup_eeprom::LOAD_DEFAULTED) << c.label;
        EXPECT_EQ(record.getByte(cBackup_eeprom::OFS_DIFFICULTY), 2) << c.label;
        EXPECT_EQ(stored(), Bytes(record.bytes(), record.bytes() + 100))
            << c.label << ": the defaults were not written back";
    }
}

TEST_F(EepromRecordTest, OneDamagedCopyKeepsTheOperatorsSettings)
{
    cBackup_eeprom first;
    first.load();
    first.setByte(cBackup_eeprom::OFS_FORCE_FEEDBACK, 9);
    ASSERT_TRUE(first.update());
    Bytes image = readFile(path);
    image[4 + cBackup_eeprom::OFS_FORCE_FEEDBACK] ^= 0x01;
    writeFile(path, image);

    cBackup_eeprom record;
    EXPECT_EQ(record.load(), cBackup_eeprom::LOAD_OK);
    EXPECT_EQ(record.getForceFeedBackValue(), 9);
}

TEST_F(EepromRecordTest, UpdateIsFalseUnregisteredOrOnAFailedWriteAndKeepsTheRecord)
{
    cBackup_eeprom unregistered;
    unregistered.setByte(cBackup_eeprom::OFS_SEAT, 3);
    EXPECT_FALSE(unregistered.update());
    EXPECT_EQ(unregistered.getSeatNumber(), 3);
    EXPECT_FALSE(std::filesystem::exists(path)) << "an unregistered record must not write";

    cBackup_eeprom record;
    ASSERT_EQ(record.load(), cBackup_eeprom::LOAD_DEFAULTED);
    const Bytes before = stored();
    record.setByte(cBackup_eeprom::OFS_SEAT, 5);
    amEepromTestFailWrites(1);
    EXPECT_FALSE(record.update());
    EXPECT_EQ(record.getSeatNumber(), 5) << "a failed write must leave the memory record";
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(record.update());
    EXPECT_EQ(stored()[cBackup_eeprom::OFS_SEAT], 5);
}

TEST_F(EepromRecordTest, DefaultsThatCannotBeWrittenAreReportedAndRetried)
{
    cBackup_eeprom record;
    amEepromTestFailWrites(1);
    EXPECT_EQ(record.load(), cBackup_eeprom::LOAD_NOT_SAVED);
    EXPECT_TRUE(record.isRegistered());
    EXPECT_EQ(record.getByte(cBackup_eeprom::OFS_DIFFICULTY), 2);
    EXPECT_TRUE(record.update());
}

TEST_F(EepromRecordTest, GlobalRecordIsNullWithoutAnEeprom)
{
    EXPECT_EQ(cBackup_eeprom::createGlobal(0x0A000001u), cBackup_eeprom::LOAD_DEFAULTED);
    ASSERT_NE(g_pBackup_eeprom, nullptr);
    EXPECT_EQ(g_pBackup_eeprom->getWord(cBackup_eeprom::OFS_SHOP_SERVER_ADDR), 0x0A000001u);
    EXPECT_EQ(cBackup_eeprom::createGlobal(), cBackup_eeprom::LOAD_OK);

    amEepromExit();
    ASSERT_EQ(amEepromInit(nullptr), AM_EEPROM_ERR_ABSENT);
    EXPECT_EQ(cBackup_eeprom::createGlobal(), cBackup_eeprom::LOAD_ABSENT);
    EXPECT_EQ(g_pBackup_eeprom, nullptr);

    cBackup_eeprom record;
    EXPECT_EQ(record.load(), cBackup_eeprom::LOAD_ABSENT);
    EXPECT_FALSE(record.isRegistered());
    EXPECT_FALSE(record.update());
}

} // namespace eeprom_record_test
