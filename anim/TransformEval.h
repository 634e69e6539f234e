#pragma once
// The parts of the node-transform evaluation that the stored properties and the baked records
// share: normalisation and the left-right mirror (across the YZ plane).

#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sVector3d.h"

namespace pelo::transformeval {

// q at unit length; the unit quaternion for one without length (or with a NaN or infinite one),
// which no rotation can be made of.
inline _sSerial::_sQuaternion normalised(const _sSerial::_sQuaternion& q)
{
    const float length2 = q.dot(q);
    if (!(length2 > 0.0f) || !(length2 < __builtin_inff()))
        return _sSerial::_sQuaternion::unit;
    const float inverse = 1.0f / __builtin_sqrtf(length2);
    return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
}

// x -> -x: a translation changes the sign of x; a rotation keeps its x axis component and
// turns the other way about the mirrored y and z axes.
inline _sSerial::_sVector3d mirrorTranslation(_sSerial::_sVector3d v, bool swapLR)
{
    if (swapLR)
        v.x = -v.x;
    return v;
}

inline _sSerial::_sQuaternion mirrorRotation(const _sSerial::_sQuaternion& q, bool swapLR)
{
    if (!swapLR)
        return q;
    return {q.x, -q.y, -q.z, q.w};
}

} // namespace pelo::transformeval
