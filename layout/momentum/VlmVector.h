#pragma once
// Draws and directions shared by the modules that scatter and aim elements (lines, particles).
// Main thread only: the draws take the engine's Mersenne Twister.
#include <cmath>

#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/ZrVector.h"

// A draw of the Mersenne Twister in [0, 1).
inline float VlmRandom01()
{
    return _sRandom::getRandMT_F32();
}

// a + (b - a) times one draw.
inline float VlmRandomBetween(float a, float b)
{
    return a + (b - a) * VlmRandom01();
}

// The unit vector of v, or (0, 1, 0) when it is too short to have a direction.
inline TzVector VlmUnitOrUp(const TzVector& v)
{
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(l2 > _sMath::EPSILON))
        return TzVector{0.0f, 1.0f, 0.0f, 0.0f};
    const float inverse = 1.0f / std::sqrt(l2);
    return TzVector{v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}
