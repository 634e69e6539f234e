// Time records kept per course, direction and weather, and the ranking entry made from one.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "cabinet/cRanker.h"
#include "player/cPlayerData.h"
#include "race/record/cTimeRecord.h"

namespace {

// init() runs before the two assignments, so the chosen car and time are what the record ends up
// with, and the remaining fields keep the state init() leaves them in.
cRecordData record(uint16_t car, uint32_t time)
{
    cRecordData r{};
    r.init();
    r.carId = car;
    r.time = time;
    return r;
}

// Course 2, reverse, wet: entry 2 * 4 + 2 + 1.
constexpr unsigned long kCODE = 0x11000002ul;
// Must change together with kCODE. The low byte 0x02 is the course and gives 2 * 4 = 8, the digit
// 0x10000000 adds 2 for reverse, and 0x01000000 adds 1 for wet, which makes 11.
constexpr int kINDEX = 11;

} // namespace

// Each row asks isBetter() first and updateRecord() second on the same table, so the two must
// agree on one rule and the question must leave the table as it was.
TEST(TimeRecordTest, RecordsReplaceOnlyEmptyZeroOrSlowerEntries)
{
    struct Case
    {
        const char* label;
        uint16_t storedCar;
        uint32_t storedTime;
        uint32_t newTime;
        bool stored;
    };
    // 0xFFFFFFF0 is -16 when read as a signed 32-bit number, so 90000 replaces it although it is
    // the larger value. The last three rows bracket the stored 60000 by one on each side, which
    // pins the comparison as strictly faster.
    const Case cases[] = {
        {"an empty entry takes even a zero time", cRecordData::kNO_CAR, 50000, 0, true},
        {"a stored zero time is always replaced", 0x0102, 0, 90000, true},
        {"a stored negative time is always replaced", 0x0102, 0xFFFFFFF0u, 90000, true},
        {"a faster time replaces", 0x0102, 60000, 59999, true},
        {"an equal time keeps the stored record", 0x0102, 60000, 60000, false},
        {"a slower time keeps the stored record", 0x0102, 60000, 60001, false},
    };
    for (const Case& c : cases) {
        cPlayerData player;
        player.bestTimes[kINDEX] = record(c.storedCar, c.storedTime);
        cRecordData fresh = record(0x0305, c.newTime);
        // A value outside car and time, so that the byte comparison below can tell a whole copied
        // record from one where only those two fields were written.
        fresh.details[0] = 111;
        cTimeRecord records(&player);
        // This has to come before updateRecord(): once a nonzero time is stored, the entry holds
        // an equal time and the answer would turn to false.
        EXPECT_EQ(records.isBetter(kCODE, &fresh), c.stored) << c.label;
        EXPECT_EQ(player.bestTimes[kINDEX].time, c.storedTime) << c.label << ": compared only";
        EXPECT_EQ(records.updateRecord(kCODE, &fresh), c.stored) << c.label;
        const cRecordData& entry = player.bestTimes[kINDEX];
        EXPECT_EQ(entry.carId, c.stored ? 0x0305 : c.storedCar) << c.label;
        EXPECT_EQ(entry.time, c.stored ? c.newTime : c.storedTime) << c.label;
        if (c.stored) {
            EXPECT_EQ(std::memcmp(&entry, &fresh, sizeof fresh), 0) << c.label << ": all 24 bytes";
        }
    }
}

// Accepted codes are shown by the entry they fill. For refused ones the return value must be
// false, whether the cause is the code, the record or the player.
TEST(TimeRecordTest, CourseCodesPickTheirEntryAndCodesBeyondTheTableStoreNothing)
{
    cPlayerData player;
    for (cRecordData& r : player.bestTimes)
        r.init();
    cTimeRecord records(&player);
    const cRecordData fresh = record(0x0101, 1234);
    EXPECT_TRUE(records.updateRecord(0x00000003ul, &fresh));
    EXPECT_EQ(player.bestTimes[12].time, 1234u) << "course 3, forward, dry";
    // The same record is accepted a second time because it lands in another entry, 3 * 4 + 2 = 14.
    // Had it reached entry 12 again, the equal time would have been refused.
    EXPECT_TRUE(records.updateRecord(0x10000003ul, &fresh));
    EXPECT_EQ(player.bestTimes[14].time, 1234u) << "course 3, reverse, dry";
    // 12 * 4 = 48 is the first index past the end, since the entries run from 0 to 47.
    EXPECT_FALSE(records.updateRecord(0x0000000Cul, &fresh)) << "course 12 lies past 48 entries";
    EXPECT_FALSE(records.updateRecord(0x000000FFul, &fresh));
    EXPECT_EQ(records.getRecord(0x000000FFul), nullptr);
    // kCODE picks a valid entry, so only the null record can cause this refusal.
    EXPECT_FALSE(records.updateRecord(kCODE, nullptr));
    EXPECT_FALSE(records.isBetter(0x000000FFul, &fresh));
    EXPECT_FALSE(records.isBetter(kCODE, nullptr));
    EXPECT_FALSE(cTimeRecord(nullptr).isBetter(kCODE, &fresh));
    EXPECT_FALSE(cTimeRecord(nullptr).updateRecord(kCODE, &fresh));
}

TEST(TimeRecordTest, RankingEntryTakesPlayerCarClassAndSwappedRecordFlags)
{
    cPlayerData player;
    std::strcpy(player.name, "DRIVER");
    player.userId = 0x01020304;
    player.driverClass.classNo = 7;
    // The slot is not 0, so a lookup that ignores currentCar would miss this car.
    player.garage.cars[1].carId = 0x0213;
    player.garage.currentCar = 1;
    cRecordData run = record(0x0213, 185000);
    // The three sections add up to the run's total: 60000 + 61000 + 64000 = 185000.
    run.details[0] = 60000;
    run.details[1] = 61000;
    run.details[2] = 64000;

    struct Case
    {
        uint8_t recordFlags;
        uint8_t entryFlagsBefore;
        uint8_t entryFlags;
    };
    // Single-bit rows come first, so a mix-up of the two flags shows. 0x53 also carries the bits
    // 0x50, which must not reach the entry.
    const Case cases[] = {
        {0x00, 0x00, 0x00},
        {0x01, 0x00, cRanker::FLAG_NIGHT},
        {0x02, 0x00, cRanker::FLAG_TRANSMISSION},
        {0x53, 0x00, cRanker::FLAG_NIGHT | cRanker::FLAG_TRANSMISSION},
        {0x00, 0xF3, 0xF0}, // the entry's other bits stay, its two record bits follow the record
    };
    for (const Case& c : cases) {
        run.flags = c.recordFlags;
        cRanker entry{};
        entry.flags = c.entryFlagsBefore;
        // set() stamps the entry with the current time. The clock may tick during the call, so the
        // date is checked against a range and not for equality.
        const uint32_t before = uint32_t(std::time(nullptr));
        entry.set(&player, &run);
        const uint32_t after = uint32_t(std::time(nullptr));
        EXPECT_EQ(entry.flags, c.entryFlags) << "record flags " << int(c.recordFlags);
        EXPECT_STREQ(entry.name, "DRIVER");
        EXPECT_EQ(entry.carId, 0x0213);
        EXPECT_EQ(entry.driverClass, 7);
        EXPECT_EQ(entry.playerId, 0x01020304u);
        EXPECT_GE(entry.date, before);
        EXPECT_LE(entry.date, after);
        EXPECT_EQ(entry.sectionTime[0], 60000u);
        EXPECT_EQ(entry.sectionTime[1], 61000u);
        EXPECT_EQ(entry.sectionTime[2], 64000u);
        EXPECT_EQ(entry.totalTime, 185000u);
    }

    // The record still names car 0x0213, so the 0xFFFF expected below shows that the entry takes
    // its car from the garage and not from the run.
    player.garage.currentCar = -1;
    cRanker noCar{};
    noCar.set(&player, &run);
    EXPECT_EQ(noCar.carId, 0xFFFF) << "no current car names no car, and reads no slot outside";
    cRanker untouched{};
    // A marker value: with either argument null, set() must return without writing the car.
    untouched.carId = 0x1234;
    untouched.set(nullptr, &run);
    untouched.set(&player, nullptr);
    EXPECT_EQ(untouched.carId, 0x1234);
}

TEST(TimeRecordTest, RankingNamesAreCutWithinNineteenBytesAtACharacterBoundary)
{
    struct Case
    {
        const char* label;
        std::string name;
        std::string expected;
    };
    // "\x83\x67" is one double-byte character; 'A' one byte.
    auto kana = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "\x83\x67";
        return text;
    };
    // The limit is 19 bytes, and a double-byte character counts only when both its bytes fit.
    // Eighteen letters plus one such character need 20 bytes, so 18 remain; ten double-byte
    // characters also need 20, so nine of them, 18 bytes, remain.
    const Case cases[] = {
        {"25 single bytes keep their first 19", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS"},
        {"nine double bytes and one single fit", kana(9) + "A", kana(9) + "A"},
        {"a double byte across byte 19 is left out whole", std::string(18, 'A') + kana(1),
         std::string(18, 'A')},
        {"ten double bytes keep nine", kana(10), kana(9)},
        {"a lead byte without its trail ends the name", "AB\x83", "AB"},
    };
    for (const Case& c : cases) {
        cPlayerData player;
        // The copy below brings no terminator, so the zeros set here end the name. The longest row
        // has 25 bytes and needs room for a zero after it.
        std::memset(player.name, 0, sizeof player.name);
        std::memcpy(player.name, c.name.data(), c.name.size());
        cRecordData run = record(1, 1000);
        cRanker entry;
        // Filling the entry with a non-zero letter means a terminator found afterwards was written
        // by set() and was not there before.
        std::memset(&entry, 'Z', sizeof entry);
        entry.set(&player, &run);
        EXPECT_EQ(std::string(entry.name), c.expected) << c.label;
        EXPECT_EQ(entry.name[cRanker::kNAME_SIZE - 1], '\0') << c.label;
    }
}
