#include "engine/scene/math/sRandom.h"

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kDefaultSeed = 5489u;

uint32_t mt[N];
// N + 1 marks a generator never seeded; N a used-up state, regenerated before the next draw.
int32_t mti = N + 1;
// The twist matrix's last row, chosen by the low bit.
constexpr uint32_t mag01[2] = {0x0u, 0x9908B0DFu};

void seed(uint32_t s)
{
    mt[0] = s;
    for (int i = 1; i < N; ++i)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + uint32_t(i);
    mti = N;
}

inline uint32_t twist(uint32_t upper, uint32_t lower, uint32_t far)
{
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ mag01[y & 1u];
}

void regenerate()
{
    int k = 0;
    // Split at the wrap of k + M so that neither loop takes a modulo.
#pragma GCC unroll 4
    for (; k < N - M; ++k)
        mt[k] = twist(mt[k], mt[k + 1], mt[k + M]);
#pragma GCC unroll 4
    for (; k < N - 1; ++k)
        mt[k] = twist(mt[k], mt[k + 1], mt[k + M - N]);
    mt[N - 1] = twist(mt[N - 1], mt[0], mt[M - 1]);
    mti = 0;
}

uint32_t draw()
{
    if (mti >= N) {
        if (mti == N + 1)
            seed(kDefaultSeed);
        regenerate();
    }
    uint32_t y = mt[mti++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace

void _sRandom::initRandMT(unsigned long s)
{
    seed(uint32_t(s & 0xFFFFFFFFul));
}

uint32_t _sRandom::getRandMT_U32()
{
    return draw();
}

float _sRandom::getRandMT_F32()
{
    return toUnitFloat(draw());
}

float _sRandom::toUnitFloat(uint32_t value)
{
    // Rounded twice, to a double and then to a float: that is what sends 4294967167 (whose
    // double product lands exactly half way below 1.0) up to 1.0.
    return float(double(value) * (1.0 / 4294967295.0));
}
