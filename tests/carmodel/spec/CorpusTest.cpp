// The seeds of the garage stock fuzz target (fuzz/corpus/garage_stock). The test checks that the
// checked-in seeds are what it makes today and that each decodes as expected; with
// RC_WRITE_CARMODEL_CORPUS set it writes them anew.
#include "carmodel/spec/cGarage.h"
#include "carmodel/spec/cPartsStocker.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Seed
{
    std::string name;
    Bytes bytes;
    int32_t stocked; // parts the record decodes to
};

void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Five car ids, the boundary word, the table (free slots after the given parts), the car count,
// then the script bytes.
Bytes record(std::vector<uint16_t> cars, std::vector<uint8_t> word, std::vector<uint16_t> parts,
             uint8_t carCount, Bytes script = {})
{
    cars.resize(5, 0xFFFF);
    parts.resize(45, 0xFFFF);
    Bytes b;
    for (uint16_t c : cars) {
        put16(b, c);
    }
    b.insert(b.end(), word.begin(), word.end());
    for (uint16_t p : parts) {
        put16(b, p);
    }
    b.push_back(carCount);
    b.insert(b.end(), script.begin(), script.end());
    return b;
}

std::vector<uint16_t> run(uint16_t first, int n)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(uint16_t(first + i));
    }
    return v;
}

// One script step: operation, car, five part ids.
void step(Bytes& s, uint8_t op, uint8_t car, std::vector<uint16_t> parts)
{
    parts.resize(5, 0xFF00);
    s.push_back(op);
    s.push_back(car);
    for (uint16_t p : parts) {
        put16(s, p);
    }
}

std::vector<Seed> seeds()
{
    Bytes script;
    step(script, 0, 1, {0x0101, 0x8801, 0x0102}); // stock two parts, not the sticker
    step(script, 1, 1, {0x0101});                 // dispose one
    step(script, 0x84, 3, {0x0301});              // add a car with its stock entry
    step(script, 5, 0, {1});                      // dispose garage slot 1
    step(script, 3, 2, {});                       // dispose a stocked car
    step(script, 6, 1, {0x0102});                 // ask
    return {
        {"empty", {}, 0},
        {"two_cars", record({0x0102, 0x0001}, {3, 0xFF, 0xFF, 0xFF}, run(0x0301, 5), 2), 5},
        {"single_car_full", record({0x0004}, {0xFF, 0xFF, 0xFF, 0xFF}, run(0x0100, 45), 1), 45},
        {"falling_boundaries", record({1, 2, 3, 4}, {30, 10, 5, 0xFF}, run(0x0100, 40), 4), 40},
        {"boundary_beyond", record({1, 2, 3}, {200, 250, 0xFF, 0xFF}, run(0x0100, 45), 3), 45},
        {"script", record({0x0001, 0x0002}, {1, 0xFF, 0xFF, 0xFF}, {0x0201, 0x0202}, 2, script), 2},
    };
}

// What the record part of a seed decodes to (short seeds read as free bytes, as the target does).
int32_t decoded(const Bytes& bytes)
{
    size_t at = 0;
    const auto byte = [&]() -> uint8_t { return at < bytes.size() ? bytes[at++] : 0xFF; };
    const auto word = [&]() { return uint16_t(byte() | byte() << 8); };
    cGarage garage;
    garage.init();
    for (cCarSpec& car : garage.cars) {
        car.carId = word();
    }
    for (uint8_t& b : garage.stockWord) {
        b = byte();
    }
    for (uint16_t& t : garage.stockTable) {
        t = word();
    }
    cPartsStocker s;
    s.initialize(garage.cars, garage.stockWord, garage.stockTable);
    return s.count;
}

TEST(CarModelCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    const std::vector<Seed> made = seeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("garage_stock"), made,
                             {.rewriteVariable = "RC_WRITE_CARMODEL_CORPUS"});
    for (const Seed& s : made)
        EXPECT_EQ(decoded(s.bytes), s.stocked) << s.name;
}

} // namespace
