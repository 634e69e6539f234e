#pragma once
// The stored transform of one animated scene node: translation, scale and rotation quaternion
// with their curves. Slots 0 to 2 translation x, y, z; 3 to 6 the quaternion x, y, z, w; 7 to 9
// scale x, y, z. An empty slot, a slot beyond the list, or a property without animation
// (_bHasAnim false) gives the stored component.
//
// The left-right swap mirrors the transform across the YZ plane (x -> -x): the translation's x
// is negated and the rotation (x, y, z, w) becomes (x, -y, -z, w), the same rotation seen in the
// mirror. Turning a root node about Y is the animator's business.

#include "anim/SceneElementProperty.h"
#include "engine/scene/math/sMathReflection.h"

#include <cstdint>

namespace pelo {

class Libpelo;

#define SceneNodeProperty_FIELDS(F)                                                                \
    F(VALUE, _sSerial::_sVector3d, _translation, "_sVector3d", 1, _sSerial::_sVector3d::zero)      \
    F(VALUE, _sSerial::_sVector3d, _scale, "_sVector3d", 1, _sSerial::_sVector3d::one)             \
    F(VALUE, _sSerial::_sQuaternion, _quaternion, "_sQuaternion", 1, _sSerial::_sQuaternion::unit)

class SceneNodeProperty : public SceneElementProperty
{
    MORVANE_CLASS(pelo, SceneNodeProperty, SceneElementProperty, Libpelo)

public:
    enum SLOT : unsigned {
        kSLOT_TRANSLATION = 0,
        kSLOT_ROTATION = 3,
        kSLOT_SCALE = 7,
        kTRANSFORM_SLOTS = 10,
    };

    _sSerial::_sVector3d calcTranslation(float frame, bool swapLR = false) const;
    _sSerial::_sVector3d calcScale(float frame) const;
    // Normalised; the stored quaternion (normalised) when every component is stored, and the
    // unit quaternion when the result has no length.
    _sSerial::_sQuaternion calcRotation(float frame, bool swapLR = false) const;

    // The number of earlier properties of the same database with the same name (modulo 256),
    // written by the registry when the database registers; not stored.
    uint8_t _sameNameIndex = 0;
};

} // namespace pelo
