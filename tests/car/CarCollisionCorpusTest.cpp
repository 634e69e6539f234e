// The seeds of the fuzz target car_collision (fuzz/corpus/car_collision): the checked-in seeds are
// what this test makes, and each does what it is named for. With RC_WRITE_CAR_COLLISION_CORPUS
// set the test writes them anew. Layout as fuzz/CarCollisionFuzz.cpp reads it.
#include "car/CarCollision.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace carcollisioncorpustest {
namespace {

struct Record
{
    // Every field is four bytes wide, so a record takes 4 + 3 * 12 = 40 bytes in a seed.
    int32_t id;
    Vector half, pos, rot;
};

struct Seed
{
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
    bool hits; // the first record gets a hit from the step
};

// Appends exactly four bytes in the host's byte order. The pointer has lost its type, so the
// caller must pass a value at least that wide.
void put(std::vector<uint8_t>& out, const void* value)
{
    const auto* b = static_cast<const uint8_t*>(value);
    out.insert(out.end(), b, b + 4);
}

void put(std::vector<uint8_t>& out, const Vector& v)
{
    put(out, &v.x);
    put(out, &v.y);
    put(out, &v.z);
}

Seed seed(const std::string& name, const std::vector<Record>& records, bool hits,
          bool physics = false)
{
    Seed s{name, {}, records, hits};
    // The first byte holds the record count less one in its low three bits and the physics flag in
    // bit 3. Two records with physics give 1 | 8 = 9. The list must hold one to eight records: an
    // empty one would wrap, and a ninth would run into the flag.
    s.bytes.push_back(uint8_t((records.size() - 1) | (physics ? 8 : 0)));
    for (const Record& r : records)
    {
        put(s.bytes, &r.id);
        put(s.bytes, r.half);
        put(s.bytes, r.pos);
        put(s.bytes, r.rot);
    }
    // The physics tail follows the last record: 2 * 11 floats of geometry and 4 of state, 104
    // bytes. A two-record physics seed is therefore 1 + 80 + 104 = 185 bytes long.
    if (physics)
    {
        const float geometry[11] = {0.8f, 0.8f, 1.3f, 1.2f, 0.9f, 0.85f, 2.1f, 2.3f, 0.33f, 0.34f, 0.2f};
        for (int car = 0; car < 2; ++car)
            for (float g : geometry)
                put(s.bytes, &g);
        const float state[4] = {1.4f, 0.1f, 0.2f, -0.3f};
        for (float v : state)
            put(s.bytes, &v);
    }
    return s;
}

std::vector<Seed> seeds()
{
    const Vector car{1, 1.2f, 2};
    const Vector level{0, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Record> stacked;
    // The last box is 1.4 off in x and 0.7 in z, less than the full width of 2 and length of 4, so
    // the first box overlaps all the others.
    for (int i = 0; i < 8; ++i)
        stacked.push_back({i, car, {0.2f * i, 0, 0.1f * i}, {0, 0.1f * i, 0}});
    return {
        seed("apart_plus_x", {{1, car, level, level}, {2, car, {20, 0, 0}, level}}, false),
        seed("apart_minus_z", {{1, car, level, level}, {2, car, {0, 0, -20}, level}}, false),
        seed("identical", {{1, car, {3, 0, 3}, {0.1f, 0.2f, 0}}, {2, car, {3, 0, 3}, {0.1f, 0.2f, 0}}},
             true),
        seed("side_by_side", {{1, car, level, level}, {2, car, {1.5f, 0, 0}, level}}, true),
        seed("rotated_corner", {{1, car, level, {0.05f, 0.3f, -0.04f}},
                                {2, car, {1.2f, 0.3f, 3.1f}, {0, 1.1f, 0.1f}}},
             true),
        seed("inside", {{1, {4, 4, 4}, level, level}, {2, {0.5f, 0.5f, 0.5f}, {0.5f, -1, 0.2f}, {0.3f, 0.2f, 0.1f}}},
             true),
        seed("eight_stacked", stacked, true),
        seed("non_finite", {{1, car, level, level}, {2, {nan, 1, inf}, {0.5f, nan, 0}, {inf, 0, -inf}}},
             false),
        seed("physics_contact", {{0, car, level, {0, 0.1f, 0}}, {1, car, {1.4f, 0, 0.2f}, level}}, true,
             true),
        seed("bad_hit_count", {{-7, car, level, level}, {2, car, {0.5f, 0, 0}, level}}, true),
    };
}

TEST(CarCollisionCorpus, SeedsAreWhatTheTestMakesAndDoWhatTheyAreNamedFor)
{
    const std::vector<Seed> made = seeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("car_collision"), made,
                             corpustest::Keeping{.rewriteVariable = "RC_WRITE_CAR_COLLISION_CORPUS"});
    for (const Seed& s : made)
    {
        // The vector gets its full size before any address is taken, so the pointers in list stay
        // valid.
        std::vector<CC_Param> params(s.records.size());
        std::vector<CC_Param*> list;
        for (size_t i = 0; i < s.records.size(); ++i)
        {
            std::memset(&params[i], 0, sizeof(CC_Param));
            params[i].id = s.records[i].id;
            params[i].halfSize = s.records[i].half;
            params[i].pos = s.records[i].pos;
            params[i].rot = s.records[i].rot;
            list.push_back(&params[i]);
        }
        CarCollision(list.data(), int(list.size()));
        // Only the first record's hits are compared. The physics tail of a seed plays no part in
        // this check, which runs the boxes alone.
        EXPECT_EQ(params[0].nbHit > 0, s.hits) << s.name;
    }
}

} // namespace
} // namespace carcollisioncorpustest
