#include "anim/CameraProperty.h"

#include "anim/AnimCurve.h"
#include "anim/Libpelo.h"
#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_CLASS_IMPLEMENT(CameraProperty)

namespace {

_sSerial::_sVector3d cameraVector(const CameraProperty& p, unsigned first,
                                  const _sSerial::_sVector3d& stored, float frame)
{
    return {p.calcCurve(first, frame, stored.x), p.calcCurve(first + 1, frame, stored.y),
            p.calcCurve(first + 2, frame, stored.z)};
}

} // namespace

_sSerial::_sVector3d CameraProperty::calcPosition(float frame) const
{
    return cameraVector(*this, kSLOT_POSITION, _position, frame);
}

_sSerial::_sVector3d CameraProperty::calcUpVector(float frame) const
{
    return cameraVector(*this, kSLOT_UP, _upVector, frame);
}

_sSerial::_sVector3d CameraProperty::calcTarget(float frame) const
{
    return cameraVector(*this, kSLOT_TARGET, _target, frame);
}

float CameraProperty::calcFovY(float frame) const
{
    return calcCurve(kSLOT_FOVY, frame, _fovY);
}

} // namespace pelo
