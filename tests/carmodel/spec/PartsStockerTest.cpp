/*
 * Packs the part lists of up to five cars into one shared table of 45 ids plus four boundary
 * bytes, and unpacks them again. A test builds garage slots and a record, lets initialize decode
 * both, then changes the lists through addCar, addParts or the dispose calls. Writing back takes
 * encode first and store after it, and a second stocker that decodes the same record shows whether
 * the lists survive. Lists are kept in ascending order of car id, which is also their order in the
 * table. Free table entries hold 0xFFFF and unused boundaries 0xFF.
 */
#include "carmodel/spec/cPartsStocker.h"

#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cGarage.h"
#include "tests/carmodel/spec/FakeCarDB.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ids = std::vector<uint16_t>;

// Five garage slots holding the given car ids (0xFFFF free).
struct Cars
{
    cCarSpec slots[5];
    explicit Cars(Ids ids)
    {
        // Pads short lists with free slots, so the loop has five ids to read: {0x0102, 0x0001}
        // becomes those two followed by three 0xFFFF.
        ids.resize(5, 0xFFFF);
        for (int i = 0; i < 5; ++i) {
            // The id is written after init, so whatever init puts into the slot cannot replace it.
            slots[i].init();
            slots[i].carId = ids[size_t(i)];
        }
    }
};

// An empty record: no boundaries and 45 free entries. It lives outside the stocker, so one stocker
// can write it and another read it.
struct Record
{
    uint8_t word[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint16_t table[45];
    Record()
    {
        for (uint16_t& t : table) {
            t = 0xFFFF;
        }
    }
};

// Appends the end mark 0xFF00, since the part lists are passed as a bare pointer without a length.
// The returned vector is a temporary: its data() holds until the end of the full call expression,
// not beyond.
Ids terminated(Ids ids)
{
    ids.push_back(0xFF00);
    return ids;
}

TEST(PartsStocker, PartsOfTheLowerCarIdComeFirst)
{
    Cars cars({0x0102, 0x0001});
    Record rec;
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    // The garage names 0x0102 first, but the ids come out sorted. carParts uses the same index, so
    // entry 0 belongs to 0x0001.
    ASSERT_EQ(s.carIds, (Ids{0x0001, 0x0102}));
    // Parts are added in the reverse of the id order, so the table order checked below cannot come
    // from the order of the calls.
    EXPECT_EQ(s.addParts(0x0102, terminated({0x0501, 0x0502}).data()), 1);
    EXPECT_EQ(s.addParts(0x0001, terminated({0x0301, 0x0302, 0x0303}).data()), 1);
    s.encode();
    s.store(rec.word, rec.table);
    // Three parts of 0x0001, then two of 0x0102.
    EXPECT_EQ(rec.word[0], 3);
    // Two cars need one boundary. The 3 in word[0] gives entries 0 to 2 to the first car, and the
    // second runs from entry 3 to the first free one.
    EXPECT_EQ(rec.word[1], 0xFF);
    EXPECT_EQ(rec.word[2], 0xFF);
    EXPECT_EQ(rec.word[3], 0xFF);
    EXPECT_EQ(Ids(rec.table, rec.table + 5), (Ids{0x0301, 0x0302, 0x0303, 0x0501, 0x0502}));
    for (int i = 5; i < 45; ++i) {
        EXPECT_EQ(rec.table[i], 0xFFFF) << "slot " << i;
    }

    // This stocker knows nothing but the garage and the stored record, so its starts 0 and 3 and
    // counts 3 and 2 must come from the boundary byte.
    cPartsStocker back;
    back.initialize(cars.slots, rec.word, rec.table);
    EXPECT_EQ(back.count, 5);
    ASSERT_EQ(back.carParts.size(), 2u);
    EXPECT_EQ(back.carParts[0], (Ids{0x0301, 0x0302, 0x0303}));
    EXPECT_EQ(back.carParts[1], (Ids{0x0501, 0x0502}));
    EXPECT_EQ(back.starts, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(back.counts, (std::vector<int32_t>{3, 2}));
}

TEST(PartsStocker, SingleCarCountsFromSlotZero)
{
    Cars cars({0x0001});
    Record rec;
    rec.table[0] = 0x0101;
    rec.table[1] = 0x0102;
    rec.table[2] = 0x0103;
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.carParts[0], (Ids{0x0101, 0x0102, 0x0103}));
    s.encode();
    s.store(rec.word, rec.table);
    // A single car has no neighbour to be divided from, so storing leaves all four boundary bytes
    // unused.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rec.word[k], 0xFF);
    }
}

// The ids 0x8801 and 0x8880 are left out of the stock. addParts returns 0 when nothing in the list
// remains to be added, and 1 when the rest went in.
TEST(PartsStocker, StickersAreNeverStocked)
{
    Cars cars({0x0001});
    Record rec;
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    EXPECT_EQ(s.addParts(0x0001, terminated({0x8801, 0x8880}).data()), 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.addParts(0x0001, terminated({0x8801, 0x0101}).data()), 1);
    EXPECT_EQ(s.carParts[0], (Ids{0x0101}));
    EXPECT_EQ(s.count, 1);
}

// A list goes in whole or not at all. With 43 parts stocked, three more would make 46, so the call
// returns 2 and the list stays as it was; two more make exactly 45 and are accepted.
TEST(PartsStocker, FullStockRefusesWithoutChange)
{
    Cars cars({0x0001});
    Record rec;
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    Ids many;
    for (int i = 0; i < 43; ++i) {
        many.push_back(uint16_t(0x0100 + i));
    }
    ASSERT_EQ(s.addParts(0x0001, terminated(many).data()), 1);
    EXPECT_EQ(s.addParts(0x0001, terminated({0x0201, 0x0202, 0x0203}).data()), 2);
    EXPECT_EQ(s.count, 43);
    EXPECT_EQ(s.carParts[0], many);
    EXPECT_EQ(s.addParts(0x0001, terminated({0x0201, 0x0202}).data()), 1);
    EXPECT_EQ(s.count, 45);
}

// Starts from an empty garage, so the cars come from addCar alone. A sixth car is refused, while
// an id already present succeeds without a second entry.
TEST(PartsStocker, AtMostFiveCarsInAscendingOrder)
{
    Cars cars({});
    Record rec;
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    for (uint16_t id : {0x0500, 0x0100, 0x0300, 0x0200, 0x0400}) {
        EXPECT_TRUE(s.addCar(id));
    }
    EXPECT_FALSE(s.addCar(0x0600));
    EXPECT_TRUE(s.addCar(0x0300)); // already there
    EXPECT_EQ(s.carIds, (Ids{0x0100, 0x0200, 0x0300, 0x0400, 0x0500}));
    // A car that is not in the list gives 0, unlike the 2 of a full stock, and addParts does not
    // add the car itself.
    EXPECT_EQ(s.addParts(0x0600, terminated({0x0101}).data()), 0);
    EXPECT_EQ(s.count, 0);
}

TEST(PartsStocker, DisposeRemovesFirstOccurrences)
{
    // Declared first, so the fake database is destroyed last and is there for all the stocker
    // calls below.
    fakecardb::Scope db;
    Cars cars({0x0001, 0x0102});
    Record rec;
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    // A repeated part id is kept as a second part, so 0x0001 holds three and the total with the
    // next line is four.
    s.addParts(0x0001, terminated({0x0101, 0x0102, 0x0101}).data());
    s.addParts(0x0102, terminated({0x0201}).data());
    EXPECT_TRUE(s.hasParts(0x0001, 0x0101));
    EXPECT_FALSE(s.hasParts(0x0001, 0x0201));
    EXPECT_FALSE(s.hasParts(0x0001, 0x01F0)); // not a part the database knows
    EXPECT_FALSE(s.hasParts(0xFFFF, 0x0101));
    EXPECT_FALSE(s.hasParts(0x0300, 0x0101)); // car not stocked

    EXPECT_TRUE(s.disposeParts(0x0001, 0x0101));
    EXPECT_EQ(s.carParts[0], (Ids{0x0102, 0x0101}));
    // True does not mean that something was removed: an absent part also gives true, and the count
    // stays at 3.
    EXPECT_TRUE(s.disposeParts(0x0001, 0x0999)); // absent: nothing changes
    EXPECT_EQ(s.count, 3);
    // One 0x0101 is left, but the list names it twice. The second mention finds nothing and is
    // passed over, so two parts go and the one of 0x0102 remains.
    EXPECT_TRUE(s.disposePartsList(0x0001, terminated({0x0101, 0x0102, 0x0101}).data()));
    EXPECT_TRUE(s.carParts[0].empty());
    EXPECT_EQ(s.count, 1);

    // The car stays listed after its last part is gone and needs its own removal. The other car
    // then moves to index 0 and its start is computed anew.
    EXPECT_TRUE(s.disposeCar(0x0001));
    EXPECT_FALSE(s.disposeCar(0x0001));
    EXPECT_EQ(s.carIds, (Ids{0x0102}));
    EXPECT_EQ(s.starts, (std::vector<int32_t>{0}));
    EXPECT_EQ(s.count, 1);
}

// One row: the car ids in the garage, the four boundary bytes as read, and how many table entries
// are filled from the front.
struct DamagedCase
{
    const char* name;
    Ids cars;
    uint8_t word[4];
    int tableParts;
};

class DamagedRecord : public ::testing::TestWithParam<DamagedCase>
{};

// The record comes from cards and the server: no boundary may move a read out of the table, and
// the count always equals the parts decoded.
TEST_P(DamagedRecord, DecodesInsideTheTable)
{
    const DamagedCase& c = GetParam();
    Cars cars(c.cars);
    Record rec;
    for (int k = 0; k < 4; ++k) {
        rec.word[k] = c.word[k];
    }
    // No generated id equals 0xFFFF, so finding that value in a decoded list means a free entry
    // was taken for a part.
    for (int i = 0; i < c.tableParts; ++i) {
        rec.table[i] = uint16_t(0x0100 + i);
    }
    cPartsStocker s;
    s.initialize(cars.slots, rec.word, rec.table);
    size_t total = 0;
    for (const Ids& list : s.carParts) {
        total += list.size();
        for (uint16_t id : list) {
            EXPECT_NE(id, 0xFFFF);
        }
    }
    EXPECT_EQ(size_t(s.count), total);
    EXPECT_LE(s.count, 45);
    // The lists are compared after a round trip, not the bytes, because encode may write other
    // boundaries than the damaged ones as long as they decode to the same lists.
    s.encode();
    s.store(rec.word, rec.table);
    cPartsStocker again;
    again.initialize(cars.slots, rec.word, rec.table);
    EXPECT_EQ(again.carParts, s.carParts);
}

// The rows cover a missing boundary, boundaries past entry 45, boundaries that fall from 30 to 10
// to 5, and ten parts with no car to own them. FiveCarsFullTable is the well-formed one, with nine
// parts for each car.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    ::testing::Values(DamagedCase{"NoBoundaryForTwoCars", {1, 2}, {0xFF, 0xFF, 0xFF, 0xFF}, 45},
                      DamagedCase{"BoundaryBeyondTable", {1, 2, 3}, {200, 250, 0xFF, 0xFF}, 45},
                      DamagedCase{"FallingBoundaries", {1, 2, 3, 4}, {30, 10, 5, 0xFF}, 40},
                      DamagedCase{"FiveCarsFullTable", {1, 2, 3, 4, 5}, {9, 18, 27, 36}, 45},
                      DamagedCase{"EmptyGarage", {}, {3, 4, 5, 6}, 10}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
