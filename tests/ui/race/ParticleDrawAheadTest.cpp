// The emission rules' look-ahead draws against plain calls of the same generator: the same
// values in the same order and the same state after, from seeds across the generator's range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "ui/race/particles/ParticleMath.h"

TEST(ParticleDrawAhead, GivesTheValuesAndTheStateOfPlainCalls)
{
    const uint32_t seeds[] = {1u, 7u, 48271u, 12345678u, 2147483646u};
    for (const uint32_t seed : seeds)
        for (size_t n = 1; n <= particle_math::kAHEAD_DRAWS; ++n) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << n << " draws");
            std::minstd_rand plain(seed), ahead(seed);
            // Two rounds: the second starts from the state the first left.
            for (int round = 0; round < 2; ++round) {
                uint32_t got[particle_math::kAHEAD_DRAWS] = {};
                particle_math::drawAhead(ahead, got, n);
                for (size_t j = 0; j < n; ++j)
                    EXPECT_EQ(got[j], uint32_t(plain())) << "draw " << j << ", round " << round;
            }
            EXPECT_EQ(ahead(), plain()) << "the state after";
        }
}

TEST(ParticleDrawAhead, NoDrawsLeaveTheGeneratorAsItWas)
{
    std::minstd_rand plain(99u), ahead(99u);
    particle_math::drawAhead(ahead, nullptr, 0);
    EXPECT_EQ(ahead(), plain());
}
