#pragma once
// The stored description of one animated camera: position, up vector, target and vertical field
// of view (radians), each with its curves: slots 0 to 2 position x, y, z; 3 to 5 up x, y, z; 6 to
// 8 target x, y, z; 9 the field of view. The camera animator evaluates it.

#include "anim/SceneElementProperty.h"
#include "engine/scene/math/sMathReflection.h"

namespace pelo {

class Libpelo;

#define CameraProperty_FIELDS(F)                                                                   \
    F(VALUE, _sSerial::_sVector3d, _position, "_sVector3d", 1, _sSerial::_sVector3d::zero)         \
    F(VALUE, _sSerial::_sVector3d, _upVector, "_sVector3d", 1, _sSerial::_sVector3d::unitPY)       \
    F(VALUE, _sSerial::_sVector3d, _target, "_sVector3d", 1, _sSerial::_sVector3d::zero)           \
    F(VALUE, float, _fovY, "f32", 1, 0.0f)

class CameraProperty : public SceneElementProperty
{
    MORVANE_CLASS(pelo, CameraProperty, SceneElementProperty, Libpelo)

public:
    enum SLOT : unsigned {
        kSLOT_POSITION = 0,
        kSLOT_UP = 3,
        kSLOT_TARGET = 6,
        kSLOT_FOVY = 9,
        kCAMERA_SLOTS = 10,
    };

    // Stored values, or per component the curve of its slot while _bHasAnim is true.
    _sSerial::_sVector3d calcPosition(float frame) const;
    _sSerial::_sVector3d calcUpVector(float frame) const;
    _sSerial::_sVector3d calcTarget(float frame) const;
    float calcFovY(float frame) const;
};

} // namespace pelo
