// Ranking entries: the stored layout, set's name bound, the default entry.
#include "cabinet/cRanker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ranker_test {

TEST(RankerTest, SetStoresEveryFieldAtItsStoredOffset)
{
    cRanker entry;
    // The filler is neither zero nor a value stored below, so a byte that set() leaves alone shows
    // up in the checks.
    std::memset(&entry, 0xAA, sizeof entry);
    entry.set("ABC", 0x0213, 4, cRanker::FLAG_NIGHT, 0x11223344, 1700000000, 30001, 30002, 30003,
              90006);

    // The entry is looked at as raw bytes because its layout is what gets stored: moving or
    // resizing a field must fail here even if all the accessors still agree.
    uint8_t bytes[sizeof entry];
    std::memcpy(bytes, &entry, sizeof entry);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "ABC");
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(bytes[i], 0) << "name byte " << i << " not cleared";
    // Numbers are stored low byte first: car id 0x0213 is 0x13 at 20 and 0x02 at 21, and player id
    // 0x11223344 begins with 0x44 at 24.
    EXPECT_EQ(bytes[20], 0x13);
    EXPECT_EQ(bytes[21], 0x02);
    EXPECT_EQ(bytes[22], 4);
    EXPECT_EQ(bytes[23], cRanker::FLAG_NIGHT);
    EXPECT_EQ(bytes[24], 0x44);
    EXPECT_EQ(bytes[27], 0x11);
    uint32_t word = 0;
    // memcpy reads the word without asking for alignment, which a plain byte array does not
    // promise. The date is at 28, the section times start at 32 and the total is at 44.
    std::memcpy(&word, bytes + 28, 4);
    EXPECT_EQ(word, 1700000000u);
    std::memcpy(&word, bytes + 32, 4);
    EXPECT_EQ(word, 30001u);
    std::memcpy(&word, bytes + 40, 4);
    EXPECT_EQ(word, 30003u);
    std::memcpy(&word, bytes + 44, 4);
    EXPECT_EQ(word, 90006u);
    EXPECT_TRUE(entry.isValid());
}

TEST(RankerTest, NamesAreCutToNineteenBytesAndAlwaysTerminated)
{
    struct Case
    {
        const char* label;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"null", nullptr, ""},
        {"nineteen", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
        {"twenty", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS"},
        {"twenty-five", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS"},
    };
    for (const Case& c : cases) {
        cRanker entry;
        // With 'Z' everywhere, a missing terminator would make the name run on into the filler and
        // the comparison fail.
        std::memset(&entry, 'Z', sizeof entry);
        entry.set(c.name, 1, 2, 3, 4, 5, 6, 7, 8, 9);
        EXPECT_EQ(entry.name[cRanker::kNAME_SIZE - 1], '\0') << c.label;
        EXPECT_EQ(std::string(entry.name), c.expected) << c.label;
        // An entry counts as valid when it has a name, so the empty and the null name both give an
        // invalid one.
        EXPECT_EQ(entry.isValid(), !c.expected.empty()) << c.label;
        EXPECT_EQ(entry.carId, 1) << c.label << ": the name ran into the car id";
    }
}

TEST(RankerTest, DefaultEntryIsTheTitleWithClassNineAndNinetySecondSections)
{
    cRanker entry;
    std::memset(&entry, 0x5A, sizeof entry);
    entry.setDefaultData();
    const uint8_t title[] = {0x83, 0x67, 0x83, 0x8B, 0x83, 0x94,
                             0x83, 0x46, 0x83, 0x43, 0x83, 0x93};
    // title has no terminator, so it is compared by length. The loop then requires zeros in the 8
    // bytes left of the 20.
    EXPECT_EQ(std::memcmp(entry.name, title, sizeof title), 0);
    for (size_t i = sizeof title; i < cRanker::kNAME_SIZE; ++i)
        EXPECT_EQ(entry.name[i], '\0') << "name byte " << i;
    EXPECT_EQ(entry.carId, 0);
    EXPECT_EQ(entry.driverClass, 9);
    EXPECT_EQ(entry.flags, 0);
    EXPECT_EQ(entry.playerId, 0u);
    EXPECT_EQ(entry.date, 1136041200u);
    // Times are in milliseconds, so 90000 is ninety seconds. The total stays 0 and is not the sum
    // of the sections.
    for (uint32_t time : entry.sectionTime)
        EXPECT_EQ(time, 90000u);
    EXPECT_EQ(entry.totalTime, 0u);
    EXPECT_TRUE(entry.isValid());

    entry.init();
    EXPECT_EQ(entry.date, 1136041200u) << "init must leave the entry as it is";
}

} // namespace ranker_test

TEST(RankerTest, ShiftJisNamesAreNeverCutInsideACharacter)
{
    // Nine double-byte characters and 'A' fill 19 bytes; a tenth double-byte character would
    // need bytes 19 and 20, so it is left out whole.
    std::string nine;
    // The second byte, 0x67, is also the ASCII letter g. Looking at the last byte alone cannot
    // tell where a character begins, so the name has to be walked from its start.
    for (int i = 0; i < 9; ++i)
        nine += "\x83\x67";
    const std::string full = nine + "\x83\x67";
    cRanker entry;
    entry.set(full.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(std::string(entry.name), nine);
    // 18 letters and one double-byte character make 20 bytes. A plain cut at 19 would keep a lone
    // 0x83 at the end, so the name stops at 18.
    entry.set((std::string(18, 'A') + "\x83\x67").c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(std::string(entry.name), std::string(18, 'A'));
    EXPECT_EQ(cRanker::nameLength((nine + "A").c_str()), 19u);
}
