/*
 * Evaluates a stored node transform at a frame. Each component comes from calcCurve with the
 * stored component as fallback, so animated and fixed components mix freely; the left-right
 * mirroring is applied last, to the finished vector or quaternion.
 */
#include "anim/SceneNodeProperty.h"

#include "anim/AnimCurve.h"
#include "anim/Libpelo.h"
#include "anim/TransformEval.h"
#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_CLASS_IMPLEMENT(SceneNodeProperty)

_sSerial::_sVector3d SceneNodeProperty::calcTranslation(float frame, bool swapLR) const
{
    const _sSerial::_sVector3d& t = _translation;
    const _sSerial::_sVector3d v{calcCurve(kSLOT_TRANSLATION + 0, frame, t.x),
                                 calcCurve(kSLOT_TRANSLATION + 1, frame, t.y),
                                 calcCurve(kSLOT_TRANSLATION + 2, frame, t.z)};
    return transformeval::mirrorTranslation(v, swapLR);
}

_sSerial::_sVector3d SceneNodeProperty::calcScale(float frame) const
{
    const _sSerial::_sVector3d& s = _scale;
    return {calcCurve(kSLOT_SCALE + 0, frame, s.x), calcCurve(kSLOT_SCALE + 1, frame, s.y),
            calcCurve(kSLOT_SCALE + 2, frame, s.z)};
}

_sSerial::_sQuaternion SceneNodeProperty::calcRotation(float frame, bool swapLR) const
{
    const _sSerial::_sQuaternion& q = _quaternion;
    const _sSerial::_sQuaternion r{
        calcCurve(kSLOT_ROTATION + 0, frame, q.x), calcCurve(kSLOT_ROTATION + 1, frame, q.y),
        calcCurve(kSLOT_ROTATION + 2, frame, q.z), calcCurve(kSLOT_ROTATION + 3, frame, q.w)};
    // Components evaluated one by one need not form a unit quaternion, so the length is restored
    // first; the mirroring then merely flips signs and keeps it.
    return transformeval::mirrorRotation(transformeval::normalised(r), swapLR);
}

} // namespace pelo
