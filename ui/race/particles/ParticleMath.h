#pragma once
// Small helpers shared by the particle kinds: camera rows, point culling, safe truncations of
// values that may be out of range (a particle fed NaN or a huge value must not reach undefined
// float-to-integer conversions).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"

namespace particle_math {

constexpr float kEPSILON = 1.1920929e-7f;

// Row r of the view applied to (p, 1): row 2 gives the view-space z, negative in front.
inline float viewRow(const _sSerial::_sMatrix34& v, int r, const _sSerial::_sVector3d& p)
{
    return v.m[r][0] * p.x + v.m[r][1] * p.y + v.m[r][2] * p.z + v.m[r][3];
}

// The camera's unit view direction in world space (its view z axis points back to the eye).
inline _sSerial::_sVector3d viewDirection(const _sCamera& c)
{
    return {-c.mView.m[2][0], -c.mView.m[2][1], -c.mView.m[2][2]};
}

inline bool pointVisible(const _sCamera& c, const _sSerial::_sVector3d& p)
{
    const _sSerial::_sVector4d sphere{p.x, p.y, p.z, 0.0f};
    return c.isVisible(&sphere);
}

// trunc(f), 0 for NaN and clamped to the range of a u32.
inline uint32_t truncU32(float f)
{
    if (!(f > 0.0f))
        return 0;
    if (f >= 4294967040.0f)
        return 0xFFFFFFFFu;
    return uint32_t(f);
}

// trunc(f) modulo 256 for the shading weights; 0 for values that are not finite.
inline uint32_t truncByteWrap(float f)
{
    if (!std::isfinite(f) || std::fabs(f) >= 2147483520.0f)
        return 0;
    return uint32_t(int32_t(f)) & 0xFF;
}

// An alpha byte from a 0..1 value: 255 above 1, else trunc(a x 255) (0 for NaN or below 0).
inline uint32_t alphaByte(float a)
{
    if (a > 1.0f)
        return 255;
    return truncU32(a * 255.0f);
}

inline _sSerial::_sVector3d column(const _sSerial::_sMatrix34& m, int j)
{
    return {m.m[0][j], m.m[1][j], m.m[2][j]};
}

inline void setColumn(_sSerial::_sMatrix34& m, int j, const _sSerial::_sVector3d& v)
{
    m.m[0][j] = v.x;
    m.m[1][j] = v.y;
    m.m[2][j] = v.z;
}

inline _sSerial::_sVector3d reflect(const _sSerial::_sVector3d& v, const _sSerial::_sVector3d& n)
{
    return v - n * (2.0f * v.dot(n));
}

// The generator's multiplier to the powers 0 to kAHEAD_DRAWS - 1, modulo its modulus.
constexpr size_t kAHEAD_DRAWS = 8;
struct AheadPowers
{
    uint64_t power[kAHEAD_DRAWS];
};
constexpr AheadPowers aheadPowers()
{
    AheadPowers p{};
    p.power[0] = 1;
    for (size_t j = 1; j < kAHEAD_DRAWS; ++j)
        p.power[j] = p.power[j - 1] * std::minstd_rand::multiplier % std::minstd_rand::modulus;
    return p;
}
constexpr AheadPowers kAHEAD_POWERS = aheadPowers();

// The next n draws of a minimal-standard generator, values and end state exactly as n calls
// give them: each draw after the first is the first times a power of the multiplier, so that
// the draws do not wait on each other (the plain chain is a multiply and a modulo per draw).
inline void drawAhead(std::minstd_rand& random, uint32_t* out, size_t n)
{
    static_assert(std::minstd_rand::increment == 0, "the powers hold for a pure multiplier");
    if (n == 0)
        return;
    if (n > kAHEAD_DRAWS)
        n = kAHEAD_DRAWS;
    const uint64_t first = random();
    out[0] = uint32_t(first);
    for (size_t j = 1; j < n; ++j)
        out[j] = uint32_t(kAHEAD_POWERS.power[j] * first % std::minstd_rand::modulus);
    // A state in 1 .. modulus - 1 is taken as it is.
    random.seed(out[n - 1]);
}

} // namespace particle_math
