#pragma once

#include <cstdint>

// The engine's one random generator: MT19937 with the improved initialisation, one global state
// without a lock (draw from one thread at a time). Never seeded by the system, so every run
// draws the sequence of the default seed 5489.
class _sRandom
{
public:
    // Seeds with the low 32 bits of seed.
    static void initRandMT(unsigned long seed);
    static uint32_t getRandMT_U32();
    // The next output scaled into [0, 1], both ends included.
    static float getRandMT_F32();

    // The scaling of getRandMT_F32: value times the double nearest to 1/(2^32 - 1), rounded to
    // the nearest float, so 0 gives 0.0 and the 129 largest values give exactly 1.0.
    static float toUnitFloat(uint32_t value);
};
