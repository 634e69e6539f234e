#include "anim/CameraAnimator.h"

#include <cmath>

#include "anim/CameraProperty.h"
#include "engine/scene/scene/sCamera.h"

using _sSerial::_sVector3d;

namespace pelo {

CameraAnimator::CameraAnimator(CameraProperty* property, _sCamera* camera)
    : _pProperty(property), _pCamera(camera)
{}

CameraAnimator::~CameraAnimator() = default;

bool CameraAnimator::hasAnim() const
{
    return _pProperty && _pProperty->_bHasAnim;
}

void CameraAnimator::update(float frame)
{
    if (!_pProperty || !_pCamera)
        return;
    const CameraProperty& p = *_pProperty;
    _sCamera& c = *_pCamera;
    c.vEye = p.calcPosition(frame);
    c.vUp = p.calcUpVector(frame);
    c.vTarget = p.calcTarget(frame);

    const _sVector3d d = c.vTarget - c.vEye;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero (or non-finite) length has no direction: dividing by it would put NaN into the
    // direction and, through setLookAt, into the view matrix.
    const bool degenerate = !(length > 0.0f) || !std::isfinite(length);
    if (!degenerate)
        c.vDirection = d * (1.0f / length);
    c.setPerspective(p.calcFovY(frame), c.fAspect, c.fNear, c.fFar);
    if (!degenerate) {
        c.setLookAt();
        return;
    }
    const _sVector3d target = c.vTarget;
    c.vTarget = c.vEye + c.vDirection;
    c.setLookAt();
    c.vTarget = target;
}

void CameraAnimator::clone(CameraAnimator* target) const
{
    if (!target)
        return;
    target->_pProperty = _pProperty;
    target->_pCamera = _pCamera;
}

} // namespace pelo
