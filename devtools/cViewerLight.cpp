/*
 * Keeps a light direction and turns it with the mouse. update checks camera, key and button,
 * scales the movement to radians and hands it to turn, which applies rotate twice to the stored
 * vector.
 */
#include "devtools/cViewerLight.h"

#include <cmath>

#include "cabinet/sInterface.h"
#include "engine/scene/scene/sCamera.h"

using _sSerial::_sVector3d;

// Turning (0, -1, 0) about (1, 0, 0) by a quarter turn gives c = 0, s = 1, d = 0 and k = (0, 0,
// -1), so the result is (0, 0, -1).
_sVector3d cViewerLight::rotate(const _sVector3d& v, const _sVector3d& axis, float angle)
{
    // cos I + sin [axis]x + (1 - cos) axis axis^T, applied to v.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    const _sVector3d k = axis.cross(v);
    return {c * v.x + s * k.x + t * d * axis.x, c * v.y + s * k.y + t * d * axis.y,
            c * v.z + s * k.z + t * d * axis.z};
}

void cViewerLight::turn(const _sCamera& camera, float a, float b)
{
    const _sSerial::_sMatrix34& view = camera.mView;
    const _sVector3d right(view.m[0][0], view.m[0][1], view.m[0][2]);
    const _sVector3d back(view.m[2][0], view.m[2][1], view.m[2][2]);
    // The second rotation works on the result of the first, so swapping them changes the outcome.
    vector = rotate(vector, right, a);
    vector = rotate(vector, back, b);
}

void cViewerLight::update(const _sCamera* camera)
{
    if (camera == nullptr || !_sInterface::checkKeyboardSts(kKEY_L)
        || !_sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, kLEFT_BUTTON))
        return;
    turn(*camera, float(_sInterface::getMouseVecY()) * kRADIANS_PER_UNIT,
         float(_sInterface::getMouseVecX()) * kRADIANS_PER_UNIT);
}
