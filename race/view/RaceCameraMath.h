#pragma once
// Small helpers the race and replay cameras share: angle wrapping, the car state's pose as the
// cameras read it, and whether that pose can be filmed at all.
#include <cmath>

#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sVector3d.h"

namespace racecam {

// x wrapped into [-pi, pi]; a value that is not finite gives 0.
inline float wrapAngle(float x)
{
    if (!std::isfinite(x))
        return 0.0f;
    constexpr double kTWO_PI = 6.283185307179586;
    const double r = std::remainder(double(x), kTWO_PI);
    return float(r);
}

inline bool finite(const _sSerial::_sVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool finite(const _sSerial::_sMatrix34& m)
{
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f))
                return false;
    return true;
}

// The car state a reference points at, or null; a state whose position, heading or body matrix
// is not finite counts as none, so a camera keeps its last view instead of taking in NaN.
inline const cCarState* poseOf(cCarState* const* reference)
{
    if (reference == nullptr || *reference == nullptr)
        return nullptr;
    const cCarState* state = *reference;
    if (!finite(state->position) || !std::isfinite(state->yaw) || !finite(state->bodyMatrix))
        return nullptr;
    return state;
}

// Column j of a matrix's rotation: 0 the car's side, 1 its up, 2 its forward axis.
inline _sSerial::_sVector3d column(const _sSerial::_sMatrix34& m, int j)
{
    return {m.m[0][j], m.m[1][j], m.m[2][j]};
}

// v normalised, or `fallback` when v has no usable length.
inline _sSerial::_sVector3d normalizedOr(const _sSerial::_sVector3d& v,
                                         const _sSerial::_sVector3d& fallback)
{
    const float l = v.lengthSquared();
    if (!(l > _sMath::EPSILON) || !std::isfinite(l))
        return fallback;
    return v.normalized();
}

} // namespace racecam
