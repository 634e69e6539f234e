/*
 * Two mouse-driven cameras that look at an interest point from a distance. The first rebuilds its
 * eye every update from yaw, pitch and length, so those values, not the position, are its real
 * state. The second places the eye by tilting and turning about an orbit axis, and its drags set
 * speeds that persist, so it keeps spinning, zooming and panning after the button is let go. Both
 * work with Ctrl held, except for the second one's wheel roll.
 */
#include "race/camera/cViewerCamera.h"

#include <cmath>

#include "cabinet/sInterface.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

namespace {

constexpr auto kPORT = _sInterface::PORT_KEYBOARD_MOUSE;

bool held(uint32_t mask)
{
    return _sInterface::checkStsOn(kPORT, mask);
}

// The axis-angle rotation of v with the axis taken as it is (not normalised first).
_sVector3d rodrigues(const _sVector3d& v, const _sVector3d& axis, float angle)
{
    // An axis that is not of length 1 also scales or skews the result.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float m[3][3] = {
        {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
        {t * x * z - s * y, t * y * z + s * x, t * z * z + c},
    };
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

} // namespace

cViewerCamera::cViewerCamera()
{
    reset();
}

cViewerCamera::~cViewerCamera() = default;

void cViewerCamera::reset()
{
    viewDirection = _sVector3d::unitPZ;
    length = 20.0f;
    pitch = 0.0f;
    yaw = 0.0f;
    minLength = 1.0f;
    rollScale = 0.015f;
    moveScale = 0.06f;
    position = {0.0f, 0.0f, 20.0f};
    interest = _sVector3d::zero;
}

void cViewerCamera::reset(_sVector3d interestPoint, _sVector3d eye, float pitchAngle,
                          float yawAngle)
{
    interest = interestPoint;
    position = eye;
    // The next update places the eye from the angles and this length, so the given eye then counts
    // only by its distance.
    length = (eye - interestPoint).length();
    pitch = pitchAngle;
    yaw = yawAngle;
    viewDirection = _sVector3d::unitPZ;
    minLength = 1.0f;
    rollScale = 0.015f;
    moveScale = 0.06f;
}

void cViewerCamera::focus(const _sSerial::_sVector4d* sphere)
{
    if (sphere == nullptr)
        return;
    // With w = 2 and a field of view of 45 degrees the length is 2. All values are tested before
    // the first is stored, so length and interest change together or not at all.
    const float next = sphere->w / std::tan(fov);
    if (!std::isfinite(next) || !std::isfinite(sphere->x) || !std::isfinite(sphere->y)
        || !std::isfinite(sphere->z))
        return;
    length = next;
    interest = {sphere->x, sphere->y, sphere->z};
}

void cViewerCamera::update(bool)
{
    const bool ctrl = held(kCTRL);
    const float mx = float(_sInterface::getMouseVecX());
    const float my = float(_sInterface::getMouseVecY());
    const float wheel = float(_sInterface::getMouseWheelVec());

    // The drag takes precedence over the wheel. At the default scale, 10 units of mouse travel
    // shorten the length by 0.6.
    if (ctrl && held(kRIGHT_BUTTON))
        length -= (mx + my) * moveScale;
    else if (ctrl && wheel != 0.0f)
        length += wheel;

    // An update that has to raise the length to its minimum does not pan or turn.
    if (length < minLength) {
        length = minLength;
    } else if (ctrl && held(kMIDDLE_BUTTON)) {
        // The axes are those of the last update's view, as this one's is not built yet. The
        // interest moves against the horizontal drag, so the picture follows the mouse.
        const float k = 0.2f * moveScale;
        const _sVector3d right{view.m[0][0], view.m[0][1], view.m[0][2]};
        const _sVector3d up{view.m[1][0], view.m[1][1], view.m[1][2]};
        interest += up * (my * k) - right * (mx * k);
    } else if (ctrl && held(kLEFT_BUTTON)) {
        yaw -= mx * rollScale;
        pitch += my * rollScale;
        pitch = std::fmin(std::fmax(pitch, -kPITCH_LIMIT), kPITCH_LIMIT);
    }

    if (length != 0.0f) {
        // v points from the eye to the interest. With yaw and pitch 0 and length 20 it is (0, 0,
        // -20), which puts the eye 20 units along +z from the interest.
        const _sVector3d v = _sVector3d{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                        std::cos(yaw) * std::cos(pitch)}
                             * -length;
        position = interest - v;
        if (v.lengthSquared() > 0.0f)
            viewDirection = v.normalized();
    }
    // Reached only with a minLength below zero. The eye has then passed through the interest; the
    // interest is moved to the home distance in front of it and the eye stays put.
    if (length < 0.0f) {
        interest -= viewDirection * (kHOME_LENGTH - length);
        length = kHOME_LENGTH;
    }
    if (ctrl && _sInterface::checkRelOn(kPORT, kHOME)) {
        // Slides the interest along the line of sight by the change in length, so the eye does not
        // move when the length is set.
        interest += viewDirection * (kHOME_LENGTH - length);
        length = kHOME_LENGTH;
    }
    updateView();
}

cOrbitCamera::cOrbitCamera()
{
    // The base constructor has already set the common values; this replaces its length of 20 with
    // 8.
    resetOrbit();
}

cOrbitCamera::~cOrbitCamera() = default;

void cOrbitCamera::resetOrbit()
{
    orbitAxis = _sVector3d::unitPY;
    orbitAngle = 0.0f;
    spin = 0.0f;
    elevation = kELEVATION;
    panOffset = _sVector3d::zero;
    zoomSpeed = 0.0f;
    panSpeed = _sVector3d::zero;
    roll = 0.0f;
    heading = 0.0f;
    length = 8.0f;
}

void cOrbitCamera::reset()
{
    // The base goes first, because both set the length and the orbit's value must win.
    cViewerCamera::reset();
    resetOrbit();
}

void cOrbitCamera::update(bool)
{
    const bool ctrl = held(kCTRL);
    const float mx = float(_sInterface::getMouseVecX());
    const float my = float(_sInterface::getMouseVecY());
    const float wheel = float(_sInterface::getMouseWheelVec());

    if (ctrl && held(kLEFT_BUTTON)) {
        const float next = elevation + my * 0.0075f;
        // A step that lands within about 1.2e-7 of zero is not stored, and the previous elevation
        // stays.
        if (!(std::fabs(next) <= 1.1920929e-7f))
            elevation = next;
        elevation = std::fmin(std::fmax(elevation, -kELEVATION_LIMIT), kELEVATION_LIMIT);
        // Assigned, not added: holding the mouse still during the drag stops the spin, and letting
        // go while moving leaves it running.
        spin = -mx * kSPIN_PER_UNIT;
    }
    if (ctrl && held(kRIGHT_BUTTON))
        zoomSpeed = -(mx + my) * moveScale * 0.25f;
    length = std::fmax(length + zoomSpeed, minLength);

    // The orbit plane's wing: an axis along x gives none, and the last one stands in.
    _sVector3d w = _sVector3d::unitPX.cross(orbitAxis);
    if (w.lengthSquared() > _sMath::EPSILON && std::isfinite(w.lengthSquared()))
        _vPreviousWing = w;
    else
        w = _vPreviousWing;
    const _sVector3d u = w.cross(orbitAxis);
    // The clamp keeps rounding from pushing asin outside its domain, which would yield NaN. With
    // the axis along +y, w.y is 0 and the tilt is the elevation alone.
    const float tilt = std::asin(std::fmin(std::fmax(w.y, -1.0f), 1.0f)) + elevation;
    const _sVector3d q = rodrigues(w, u, tilt);
    // The tilt is applied before the turn about the orbit axis, so the elevation holds all the way
    // round. Heading then turns the result about the world vertical.
    const _sVector3d offset = rodrigues(q, orbitAxis, orbitAngle) * length;
    const float ch = std::cos(heading);
    const float sh = std::sin(heading);
    position = interest + _sVector3d{offset.x * ch + offset.z * sh, offset.y,
                                     -offset.x * sh + offset.z * ch};
    lookAt(view, position, interest, orbitAxis);

    // The view was just rebuilt without roll, so the whole angle is applied each time. One wheel
    // unit adds 0.03 radians at the default scale.
    roll = std::fmin(std::fmax(roll + 2.0f * rollScale * wheel, -kROLL_LIMIT), kROLL_LIMIT);
    const float cr = std::cos(roll);
    const float sr = std::sin(roll);
    for (int k = 0; k < 4; ++k) {
        const float r0 = view.m[0][k];
        const float r1 = view.m[1][k];
        view.m[0][k] = cr * r0 - sr * r1;
        view.m[1][k] = sr * r0 + cr * r1;
    }

    if (ctrl && held(kMIDDLE_BUTTON))
        panSpeed = {mx * 0.2f * moveScale, -(my * 0.2f * moveScale), 0.0f};
    // The offset accumulates because each update starts from a fresh view. It shifts only the
    // view's translation, after the roll, so it acts along screen axes and leaves position and
    // interest alone.
    panOffset += panSpeed;
    view.m[0][3] += panOffset.x;
    view.m[1][3] += panOffset.y;
    view.m[2][3] += panOffset.z;
    // Advanced after use, so a new spin first shows on the next update.
    orbitAngle += spin;
}
