#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/scene/math/sRandom.h"

namespace {

// Run as the first draws of a fresh process; the exit status says whether they were right.
[[noreturn]] void checkFirstIntegerDraws()
{
    uint32_t first[3];
    for (uint32_t& v : first)
        v = _sRandom::getRandMT_U32();
    std::fprintf(stderr, "first draws %u %u %u\n", first[0], first[1], first[2]);
    std::exit(first[0] == 3499211612u && first[1] == 581869302u && first[2] == 3890346734u ? 0 : 1);
}

[[noreturn]] void checkFirstFloatDraw()
{
    const float f = _sRandom::getRandMT_F32();
    std::fprintf(stderr, "first float draw %.9g\n", double(f));
    std::exit(f == 0.814723670f ? 0 : 1);
}

} // namespace

// The untouched generator can be seen only by the first draw of a process: these run their
// check in a fresh process of this program ("threadsafe" death tests re-execute it).
TEST(RandomDeathTest, UnseededSequenceStartsFromTheDefaultSeed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkFirstIntegerDraws(), ::testing::ExitedWithCode(0), "");
}

TEST(RandomDeathTest, UnseededFloatDraw)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkFirstFloatDraw(), ::testing::ExitedWithCode(0), "");
}

TEST(Random, FollowsTheReferenceSequenceAcrossRegenerations)
{
    // The standard library's mt19937 is the same generator; 2000 draws cross three
    // regenerations of the 624-word state (draws 1, 625 and 1249).
    _sRandom::initRandMT(5489);
    std::mt19937 reference;
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(_sRandom::getRandMT_U32(), reference()) << "draw " << i + 1;
}

TEST(Random, TenThousandthDrawOfTheDefaultSeed)
{
    _sRandom::initRandMT(5489);
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i)
        v = _sRandom::getRandMT_U32();
    EXPECT_EQ(v, 4123659995u);
}

TEST(Random, SeedingRestartsAndOtherSeeds)
{
    struct Case
    {
        const char* name;
        unsigned long seed;
        uint32_t reseedAs;
    } const cases[] = {
        {"default seed", 5489ul, 5489u},
        {"zero", 0ul, 0u},
        {"all bits", 0xFFFFFFFFul, 0xFFFFFFFFu},
        {"only the low 32 bits count", 0x100000005ul, 5u},
    };
    for (const Case& c : cases) {
        _sRandom::getRandMT_U32(); // leave the state somewhere in the middle
        _sRandom::initRandMT(c.seed);
        std::mt19937 reference(c.reseedAs);
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(_sRandom::getRandMT_U32(), reference()) << c.name << ", draw " << i + 1;
    }
}

TEST(Random, BothGettersConsumeOneWordEach)
{
    _sRandom::initRandMT(5489);
    std::mt19937 reference;
    for (int i = 0; i < 1300; ++i) {
        const uint32_t expected = reference();
        if (i % 3 == 0)
            ASSERT_EQ(_sRandom::getRandMT_F32(), _sRandom::toUnitFloat(expected)) << i;
        else
            ASSERT_EQ(_sRandom::getRandMT_U32(), expected) << i;
    }
    _sRandom::initRandMT(5489);
    EXPECT_EQ(_sRandom::getRandMT_F32(), 0.814723670f) << "from 3499211612";
}

TEST(Random, FloatScalingEnds)
{
    struct Case
    {
        const char* name;
        uint32_t value;
        float expected;
    } const cases[] = {
        {"zero", 0u, 0.0f},
        {"first draw", 3499211612u, 0.814723670f},
        {"largest below the top 129", 4294967166u, 0.99999994f},
        {"lowest of the top 129", 4294967167u, 1.0f},
        {"largest", 4294967295u, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_sRandom::toUnitFloat(c.value), c.expected) << c.name;
}
