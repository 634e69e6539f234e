/*
 * Edits eye, interest and field of view directly and derives a rolled view from them. The
 * manipulations share one pattern: take the offset between eye and interest, scale or rotate it,
 * and put it back on the point that stays fixed. They read their axes from the view matrix, so
 * several calls before an update all use the same old axes.
 */
#include "race/camera/cPellCamera.h"

#include <cmath>

#include "app/cPrimitive.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sSceneManager.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

constexpr uint32_t kMAIN_SCENE_MANAGER = 12;

bool usable(const _sVector3d& v)
{
    const float l = v.lengthSquared();
    // A NaN length fails the first test, an infinite one the second.
    return l > _sMath::EPSILON && std::isfinite(l);
}

} // namespace

cPellCamera::cPellCamera()
{
    kind = KIND_FREE;
}

cPellCamera::~cPellCamera() = default;

_sVector3d cPellCamera::rotate(const _sVector3d& v, const _sVector3d& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The axis must have length 1. Turning (1, 0, 0) about +y by a quarter turn gives (0, 0, -1).
    return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1.0f - c));
}

bool cPellCamera::rolledView(_sMatrix34& out, const _sVector3d& eye, const _sVector3d& at,
                             float rollAngle, _sVector3d& previousUp)
{
    const _sVector3d back = eye - at;
    if (!usable(back))
        return false;
    const _sVector3d n = back.normalized();
    const _sVector3d side = _sVector3d::unitPY.cross(n);
    _sVector3d up;
    // The cross product with the world up shrinks to nothing as the line of sight nears the
    // vertical, so it must be tested before it is normalised.
    if (usable(side)) {
        const _sVector3d s = side.normalized();
        const _sVector3d u = n.cross(s).normalized();
        up = rotate(u, n, rollAngle);
        // Exact compare: only a vanished up falls back to the world up.
        if (up == _sVector3d::zero)
            up = _sVector3d::unitPY;
    } else {
        // Looking straight up or down: no un-rolled up exists; the last one keeps the picture.
        up = previousUp;
    }
    if (!lookAt(out, eye, at, up))
        return false;
    // Stored only after success, so a failed view cannot replace the fallback direction.
    previousUp = up;
    return true;
}

void cPellCamera::update(bool)
{
    // The result is ignored: when no view can be built, the last one stays.
    rolledView(view, position, interest, roll, _vPreviousUp);
}

void cPellCamera::doDolly(float f)
{
    const _sVector3d o = position - interest;
    const float d = o.length();
    // Written as a negated test so that a NaN distance is refused too.
    if (!(d > 1e-6f) || !std::isfinite(f))
        return;
    // From distance 10, f = 0.25 gives 7.5, while f = 1 would give 0 and is held at 0.1.
    const float next = std::fmax(kMIN_DOLLY_DISTANCE, d - f * d);
    if (!std::isfinite(next))
        return;
    position = interest + o * (next / d);
}

void cPellCamera::doZoom(float d)
{
    const float next = fov + d;
    // Infinities end at a limit; a NaN fails all three tests and leaves the field of view
    // unchanged.
    if (next < kMIN_FOV)
        fov = kMIN_FOV;
    else if (next > kMAX_FOV)
        fov = kMAX_FOV;
    else if (std::isfinite(next))
        fov = next;
    projectionChanged = true;
}

void cPellCamera::doMove(float a, float b, float c)
{
    // Eye and interest get the same offset, which keeps the distance and line of sight.
    const _sVector3d offset = viewRow(0) * a + viewRow(1) * b + viewRow(2) * c;
    position += offset;
    interest += offset;
}

void cPellCamera::doOrbit(float a, float b)
{
    const _sVector3d o = position - interest;
    // The vertical turn comes first, and the right axis is not turned with it. Rotation keeps the
    // length, so the eye stays at its distance.
    const _sVector3d turned = rotate(rotate(o, _sVector3d::unitPY, -a), viewRow(0), -b);
    position = interest + turned;
}

void cPellCamera::doTurn(float a, float b)
{
    const _sVector3d o = interest - position;
    const _sVector3d turned = rotate(rotate(o, viewRow(1), -a), viewRow(0), -b);
    interest = position + turned;
}

void cPellCamera::drawInterest(float s)
{
    _sSceneManager* manager = _sSceneManager::get(kMAIN_SCENE_MANAGER);
    const _sVector3d& p = interest;
    const struct
    {
        _sVector3d axis;
        const _sSerial::_sColor8& color;
    } segments[3] = {
        {{s, 0.0f, 0.0f}, _sSerial::_sColor8::red},
        {{0.0f, s, 0.0f}, _sSerial::_sColor8::green},
        {{0.0f, 0.0f, s}, _sSerial::_sColor8::blue},
    };
    for (const auto& segment : segments) {
        const _sVector3d a = p + segment.axis;
        const _sVector3d b = p - segment.axis;
        cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
        cPrimitive::setColor(segment.color);
        cPrimitive::setVertex(a.x, a.y, a.z);
        cPrimitive::setVertex(b.x, b.y, b.z);
        cPrimitive::end(manager);
    }
}
