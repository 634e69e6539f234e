/*
 * Exercises adding and disposing of cars in cGarage, and checks that the packed parts stock stays
 * in step with the car slots. The stock is held as boundary bytes in stockWord and ids in
 * stockTable, which make sense only together with the cars present. The helpers therefore decode
 * it through a cPartsStocker initialized from all three, and write it back by encoding before
 * storing. Any add or dispose that changes the set of cars has to rewrite that record, or parts
 * would pass to another car.
 */
#include "carmodel/spec/cGarage.h"

#include "carmodel/spec/cPartsStocker.h"
#include "tests/carmodel/spec/FakeCarDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Ids = std::vector<uint16_t>;

// Colour 2 and serial 4321 differ from what init() stores (0 and 13954), so a test can tell a
// copied spec from a freshly initialized one. The ids go in unfiltered and must not exceed the 32
// slots.
cCarSpec specOf(uint16_t carId, Ids parts = {})
{
    cCarSpec spec;
    spec.init();
    spec.carId = carId;
    spec.bodyColor = 2;
    spec.plate.serial = 4321;
    for (size_t i = 0; i < parts.size(); ++i) {
        spec.parts[i] = parts[i];
    }
    return spec;
}

class Garage : public ::testing::Test
{
protected:
    void SetUp() override { garage.init(); }

    // Gives an empty list both for a car without stocked parts and for a car that has no entry at
    // all, so an empty result does not tell the two apart.
    Ids stockOf(uint16_t carId)
    {
        cPartsStocker s;
        s.initialize(garage.cars, garage.stockWord, garage.stockTable);
        for (size_t k = 0; k < s.carIds.size(); ++k) {
            if (s.carIds[k] == carId) {
                return s.carParts[k];
            }
        }
        return {};
    }

    // Decodes the present stock first, so parts stocked earlier for other cars survive the
    // rewrite. The terminator is appended here, so callers pass bare ids. A failed ASSERT leaves
    // this helper alone; the calling test runs on.
    void stock(uint16_t carId, Ids parts)
    {
        cPartsStocker s;
        s.initialize(garage.cars, garage.stockWord, garage.stockTable);
        parts.push_back(0xFF00);
        ASSERT_EQ(s.addParts(carId, parts.data()), 1);
        s.encode();
        s.store(garage.stockWord, garage.stockTable);
    }

    // Comes before the garage so that the car lookups are in place for the whole life of the
    // object under test.
    fakecardb::Scope db;
    cGarage garage;
};

TEST_F(Garage, InitIsEmpty)
{
    // Dirties the whole object first, so a field that init() leaves out cannot pass by happening
    // to hold the right value.
    std::memset(&garage, 0x5A, sizeof(garage));
    garage.init();
    for (const cCarSpec& car : garage.cars) {
        EXPECT_EQ(car.carId, 0xFFFF);
        EXPECT_EQ(car.getPartsCount(), 0);
    }
    for (const auto& table : garage.records) {
        for (const cRecordData& r : table) {
            EXPECT_EQ(r.carId, 0xFFFF);
            EXPECT_EQ(r.time, 0u);
        }
    }
    EXPECT_EQ(garage.carCount, 0);
    EXPECT_EQ(garage.currentCar, -1);
    EXPECT_EQ(garage.counter, 0);
    for (uint8_t b : garage.stockWord) {
        EXPECT_EQ(b, 0xFF);
    }
    for (uint16_t t : garage.stockTable) {
        EXPECT_EQ(t, 0xFFFF);
    }
}

TEST_F(Garage, AddCopiesTheSpecWithKnownPartsOnly)
{
    // Plants an old record in the slot the car is about to take. Adding has to clear it, or the
    // new car would show a time it never drove.
    garage.records[0][5].carId = 0x0001;
    garage.records[0][5].time = 777;
    const cCarSpec spec = specOf(0x0001, {0x0101, 0x01F0, 0x0202, 0xFF00});
    EXPECT_EQ(garage.add(&spec, false), 0);
    EXPECT_EQ(garage.carCount, 1);
    EXPECT_EQ(garage.currentCar, 0);
    const cCarSpec& car = garage.cars[0];
    EXPECT_EQ(car.bodyColor, 2);
    EXPECT_EQ(car.plate.serial, 4321);
    EXPECT_EQ(Ids(car.parts, car.parts + car.getPartsCount()), (Ids{0x0101, 0x0202}));
    EXPECT_EQ(garage.records[0][5].carId, 0xFFFF);
    EXPECT_EQ(garage.records[0][5].time, 0u);
}

TEST_F(Garage, AddRefuses)
{
    // Four different reasons to refuse: an id the database lacks, a car it marks as disabled, the
    // empty id, and a null spec. The stock is asked for each time, so the bytes checked below show
    // that a refusal leaves it alone.
    const cCarSpec unknown = specOf(0x0999);
    const cCarSpec disabled = specOf(0x0103);
    const cCarSpec empty = specOf(0xFFFF);
    EXPECT_EQ(garage.add(&unknown, true), -1);
    EXPECT_EQ(garage.add(&disabled, true), -1);
    EXPECT_EQ(garage.add(&empty, true), -1);
    EXPECT_EQ(garage.add(nullptr, true), -1);
    EXPECT_EQ(garage.carCount, 0);
    for (uint8_t b : garage.stockWord) {
        EXPECT_EQ(b, 0xFF);
    }

    const cCarSpec a = specOf(0x0001), b = specOf(0x0102), c = specOf(0x0200), d = specOf(0x0201);
    EXPECT_EQ(garage.add(&a, true), 0);
    EXPECT_EQ(garage.add(&b, true), 1);
    EXPECT_EQ(garage.add(&c, true), 2);
    EXPECT_EQ(garage.add(&d, true), -1); // three cars at most
    EXPECT_EQ(garage.carCount, 3);
}

TEST_F(Garage, RefusedCarNeverJoinsTheStock)
{
    // Slots 0 to 2 taken while the count says 2 (as a damaged card can leave it): the add is
    // refused for want of a slot, and the stock record must still match the slots.
    const cCarSpec a = specOf(0x0102), b = specOf(0x0200), c = specOf(0x0201);
    garage.add(&a, true);
    garage.add(&b, true);
    garage.add(&c, true);
    garage.carCount = 2;
    stock(0x0200, {0x0301, 0x0302});
    uint8_t word[4];
    std::memcpy(word, garage.stockWord, 4);
    // This id is lower than those of all three cars, so joining the stock would put it first and
    // shift the boundaries. Comparing the word before and after catches a join made ahead of the
    // slot search.
    const cCarSpec low = specOf(0x0001);
    EXPECT_EQ(garage.add(&low, true), -1);
    EXPECT_EQ(std::memcmp(word, garage.stockWord, 4), 0);
    EXPECT_EQ(stockOf(0x0200), (Ids{0x0301, 0x0302}));
}

TEST_F(Garage, AddToStockKeepsTheOtherCarsParts)
{
    const cCarSpec high = specOf(0x0201);
    garage.add(&high, true);
    stock(0x0201, {0x0401, 0x0402});
    // A car with a lower id goes first in the stock; the parts stay with their car.
    const cCarSpec low = specOf(0x0001);
    EXPECT_EQ(garage.add(&low, true), 1);
    EXPECT_EQ(stockOf(0x0201), (Ids{0x0401, 0x0402}));
    EXPECT_EQ(stockOf(0x0001), Ids{});
    // The first boundary is where the second car's parts begin. 0x0001 now comes first with no
    // parts, so the parts of 0x0201 start at index 0.
    EXPECT_EQ(garage.stockWord[0], 0);
}

TEST_F(Garage, DisposeFreesTheSlotAndAddRefillsIt)
{
    const cCarSpec a = specOf(0x0001), b = specOf(0x0102), c = specOf(0x0200);
    garage.add(&a, true);
    garage.add(&b, true);
    garage.add(&c, true);
    // A record in the slot about to be freed, to show that disposing clears the records along with
    // the car.
    garage.records[1][0].carId = 0x0102;
    stock(0x0102, {0x0501});
    stock(0x0001, {0x0101});

    EXPECT_TRUE(garage.dispose(1));
    EXPECT_EQ(garage.carCount, 2);
    const cCarSpec& freed = garage.cars[1];
    EXPECT_TRUE(freed.isEmpty());
    EXPECT_EQ(freed.bodyColor, 0);
    EXPECT_EQ(freed.plate.serial, 4321); // the plate is left alone
    EXPECT_EQ(freed.getPartsCount(), 0);
    EXPECT_EQ(garage.records[1][0].carId, 0xFFFF);
    EXPECT_EQ(stockOf(0x0001), (Ids{0x0101}));
    EXPECT_EQ(stockOf(0x0102), Ids{}); // gone with its car
    // The car in slot 2 stays where it is: slots are not closed up, so a garage of two cars can
    // have its gap in the middle.
    EXPECT_FALSE(garage.cars[2].isEmpty());

    const cCarSpec d = specOf(0x0201);
    // The new car takes the free slot 1, not the index given by the car count, which would be 2
    // and is occupied.
    EXPECT_EQ(garage.add(&d, false), 1);
}

TEST_F(Garage, DisposeKeepsStockOfACarInTwoSlots)
{
    const cCarSpec a = specOf(0x0001), b = specOf(0x0001);
    garage.add(&a, true);
    garage.add(&b, true);
    stock(0x0001, {0x0101, 0x0102});
    // The stock is kept by car id, not by slot. Slot 0 still holds 0x0001 after this, so the parts
    // must stay.
    EXPECT_TRUE(garage.dispose(1));
    EXPECT_EQ(stockOf(0x0001), (Ids{0x0101, 0x0102}));
}

TEST_F(Garage, DisposeRefuses)
{
    const cCarSpec a = specOf(0x0001);
    garage.add(&a, false);
    EXPECT_FALSE(garage.dispose(0)); // the last car stays
    const cCarSpec b = specOf(0x0102);
    garage.add(&b, false);
    EXPECT_FALSE(garage.dispose(-1));
    EXPECT_FALSE(garage.dispose(2)); // not below the car count
    EXPECT_FALSE(garage.dispose(5));
    EXPECT_EQ(garage.carCount, 2);
}

TEST_F(Garage, DisposingAFreeSlotChangesNothing)
{
    const cCarSpec a = specOf(0x0001), b = specOf(0x0102), c = specOf(0x0200);
    garage.add(&a, false);
    garage.add(&b, false);
    garage.add(&c, false);
    ASSERT_TRUE(garage.dispose(1));
    // Index 1 is below the car count of 2, so the range check alone lets it through; the slot
    // itself has to be found empty, or the count would drop a second time.
    EXPECT_FALSE(garage.dispose(1));
    EXPECT_EQ(garage.carCount, 2);
}

TEST_F(Garage, CurrentCarMovesToACar)
{
    const cCarSpec a = specOf(0x0001), b = specOf(0x0102), c = specOf(0x0200);
    garage.add(&a, false);
    garage.add(&b, false);
    garage.add(&c, false);
    // Points the current car at the slot being disposed of, so it has to move; slot 0 is the first
    // one still holding a car.
    garage.currentCar = 1;
    ASSERT_TRUE(garage.dispose(1));
    EXPECT_EQ(garage.currentCar, 0);
    garage.currentCar = 0;
    ASSERT_TRUE(garage.dispose(0));
    // Slot 0 is free now: the current car becomes the first slot that holds one.
    EXPECT_EQ(garage.currentCar, 2);
}

} // namespace
