#pragma once
// Small float helpers of the physics car's steps.
#include "engine/scene/math/sRandom.h"

#include <cmath>

namespace tolva_math {

constexpr float kPI_F = 3.14159265358979f;
constexpr float kTWO_PI_F = 6.28318530717959f;

inline float clampf(float v, float lo, float hi)
{
    // A NaN reads as the low bound, so no step carries it on.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// v moved toward 0 by step (>= 0) without crossing 0.
inline float towardZero(float v, float step)
{
    if (v > 0.0f)
        return v > step ? v - step : 0.0f;
    if (v < 0.0f)
        return -v > step ? v + step : 0.0f;
    return v;
}

// Into -pi..pi by one turn at most.
inline float wrapOnce(float a)
{
    if (a > kPI_F)
        return a - kTWO_PI_F;
    if (a < -kPI_F)
        return a + kTWO_PI_F;
    return a;
}

// Into -pi..pi however far out; a value that is not finite reads 0.
inline float wrapFull(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    if (a > kPI_F || a < -kPI_F)
        a = std::remainder(a, kTWO_PI_F);
    return wrapOnce(a);
}

// A table row of the course direction, 0..11.
inline int cdIndex(int cd) { return cd < 0 ? 0 : (cd > 11 ? 11 : cd); }

// A physics state's random start value: a 15-bit draw (the C library's rand() range the value
// was made for) of the game's own generator, so a race set-up stays reproducible from its seed.
inline float randomStartValue() { return float(_sRandom::getRandMT_U32() & 0x7FFFu) * 0.01f + 0.001f; }

} // namespace tolva_math
