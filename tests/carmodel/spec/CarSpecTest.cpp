/*
 * Checks the stored form of cCarSpec and the filtering of part lists assigned to it. The first
 * tests read raw bytes at fixed offsets, so a moved or resized field fails even if the named
 * members still agree. The rest call setPartsList(), which looks each id up for the spec's carId
 * through the car database hooks; carId therefore has to be set first and a fakecardb::Scope has
 * to be alive for any part to be kept.
 */
#include "carmodel/spec/cCarSpec.h"

#include "tests/carmodel/spec/FakeCarDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copying the bytes out avoids alignment and aliasing trouble when reading at an arbitrary offset.
// The value comes out in the byte order of the host.
uint16_t u16At(const void* base, size_t offset)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, 2);
    return v;
}

uint32_t u32At(const void* base, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, 4);
    return v;
}

std::vector<uint16_t> listOf(const cCarSpec& spec)
{
    return std::vector<uint16_t>(spec.parts, spec.parts + spec.getPartsCount());
}

TEST(CarSpec, EmptySpecHasTheStoredDefaults)
{
    cCarSpec spec;
    // A non-zero fill makes every byte that init() fails to write show up in the checks below.
    std::memset(&spec, 0xA5, sizeof(spec));
    spec.init();
    EXPECT_EQ(u16At(&spec, 0), 0xFFFF);
    for (size_t i = 2; i < 24; ++i) {
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&spec)[i], 0) << "byte " << i;
    }
    // The plate: area 25, kana 4, class 55, serial 13954.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&spec)[24], 25);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&spec)[25], 4);
    EXPECT_EQ(u16At(&spec, 26), 55);
    EXPECT_EQ(u32At(&spec, 28), 13954u);
    // The list takes bytes 32 to 95, and each slot has to hold the terminator, not just the first.
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(u16At(&spec, 32 + 2 * i), 0xFF00) << "slot " << i;
    }
    EXPECT_TRUE(spec.isEmpty());
    EXPECT_EQ(spec.getPartsCount(), 0);
}

TEST(CarSpec, LevelsArePackedThreeBitsEach)
{
    cCarSpec spec;
    spec.init();
    spec.setLevel(cCarSpec::ENGINE, 5);
    spec.setLevel(cCarSpec::ELECTRICAL, 7);
    spec.setLevel(cCarSpec::BODY, 9); // only three bits are kept
    // Engine sits at bit 0, body at bit 3 and electrical at bit 12. Body level 9 is 1001 in binary
    // and keeps its low three bits, which gives 1, so the word is 5 + 8 + 0x7000 = 0x700D.
    EXPECT_EQ(spec.tuning, uint16_t(5 | (1 << 3) | (7 << 12)));
    EXPECT_EQ(spec.getLevel(cCarSpec::ENGINE), 5);
    EXPECT_EQ(spec.getLevel(cCarSpec::FOOTWORK), 0);
    EXPECT_FALSE(spec.isManual());
}

struct PartsCase
{
    const char* name;
    uint16_t carId;
    std::vector<uint16_t> input;
    std::vector<uint16_t> kept;
};

class SetPartsList : public ::testing::TestWithParam<PartsCase>
{
protected:
    // Built anew for each case, so the lookups are installed before setPartsList() runs.
    fakecardb::Scope db_;
};

TEST_P(SetPartsList, KeepsKnownPartsInOrder)
{
    const PartsCase& c = GetParam();
    cCarSpec spec;
    spec.init();
    spec.carId = c.carId;
    // Exactly as long as the case: a read past a terminator or past 32 slots is caught.
    std::vector<uint16_t> input = c.input;
    const int n = spec.setPartsList(input.data());
    EXPECT_EQ(n, int(c.kept.size()));
    EXPECT_EQ(listOf(spec), c.kept);
    // Slots after the kept parts must be terminators too, so nothing of a longer or unfiltered
    // list stays behind.
    for (int i = n; i < cCarSpec::kLIST_SLOTS; ++i) {
        EXPECT_EQ(spec.parts[i], 0xFF00) << "slot " << i;
    }
}

// Consecutive ids from 0x0100. Their low bytes stay below 0x80 for the lengths used here, so the
// fake knows them all and only the length limit can drop one.
std::vector<uint16_t> ordinary(int n)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(uint16_t(0x0100 + i));
    }
    return v;
}

// 31 unknown ids, then the given ones from slot 31 on.
std::vector<uint16_t> unknownThen(std::vector<uint16_t> tail)
{
    std::vector<uint16_t> v(31, 0x01F0);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

// Two limits meet here: at most 32 input slots are read and at most 31 parts are kept, as the last
// slot stays a terminator. In OnlyFirst32Read the 31 unknown ids use up reads but no places, so
// 0x0101 at index 31 is kept and 0x0102 at index 32 is not reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPartsList,
    ::testing::Values(PartsCase{"TerminatorFirst", 0x0001, {0xFF00, 0x0101}, {}},
                      PartsCase{"HighTerminatorFirst", 0x0001, {0xFFFF, 0x0101}, {}},
                      PartsCase{"UnknownIdsDropped",
                                0x0001,
                                {0x0101, 0x01F0, 0x0205, 0xFC01, 0xFE00, 0xFF00},
                                {0x0101, 0x0205, 0xFE00}},
                      PartsCase{"StopsAtAnyTerminator", 0x0001, {0x0101, 0xFF07, 0x0102}, {0x0101}},
                      PartsCase{"ReadsAtMost32", 0x0001, ordinary(32), ordinary(31)},
                      PartsCase{"LongListCut", 0x0001, ordinary(40), ordinary(31)},
                      PartsCase{"OnlyFirst32Read", 0x0001, unknownThen({0x0101, 0x0102}), {0x0101}},
                      PartsCase{"UnknownCarKeepsNothing", 0x0999, {0x0101, 0xFF00}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CarSpec, SetPartsListFromItsOwnList)
{
    fakecardb::Scope db;
    cCarSpec spec;
    spec.init();
    spec.carId = 0x0001;
    spec.parts[0] = 0x01F0; // unknown
    spec.parts[1] = 0x0101;
    spec.parts[2] = 0x0102;
    // Source and destination are the same array. Clearing the list before reading it would lose
    // both known parts; here they move down one slot over the dropped 0x01F0.
    EXPECT_EQ(spec.setPartsList(spec.parts), 2);
    EXPECT_EQ(listOf(spec), (std::vector<uint16_t>{0x0101, 0x0102}));
}

// No Scope is created here, so the lookup is whatever is installed by default, and even an id the
// fake would know is dropped. A null list also gives 0.
TEST(CarSpec, WithoutCarDatabaseNoPartIsKnown)
{
    cCarSpec spec;
    spec.init();
    spec.carId = 0x0001;
    const uint16_t list[] = {0x0101, 0xFF00};
    EXPECT_EQ(spec.setPartsList(list), 0);
    EXPECT_EQ(spec.setPartsList(nullptr), 0);
}

} // namespace
