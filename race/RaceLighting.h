#pragma once
// The night lighting of a car's shadow, as plain functions: the light direction from the
// nearest street light and the other car's headlights, its relaxation toward that direction at
// 10 % a frame, and the darkness of the projected shadow.
#include <cstdint>

#include "course/cCourseLight.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

namespace race_light {

struct sTarget
{
    _sSerial::_sVector3d direction{0.0f, -1.0f, 0.0f};
    float darkness = 0.0f; // w, 0..1
};

// The target direction of the car at P (path position pathPos). light: the nearest street
// light or null, standing at lightPos (its path point's position plus its offset). otherLit:
// the other car exists and has its headlamps on, with its model matrix Q.
sTarget target(const _sSerial::_sVector3d& P, float pathPos, const cCourseLight::Light* light,
               const _sSerial::_sVector3d& lightPos, bool otherLit, const _sSerial::_sMatrix34& Q);

// normalise(0.9 prev + 0.1 L), or prev when that sum is zero.
_sSerial::_sVector3d relax(const _sSerial::_sVector3d& prev, const _sSerial::_sVector3d& L);

// The shadow scene manager's background alpha for a darkness.
uint8_t shadowAlpha(uint8_t alpha, float darkness);

} // namespace race_light
