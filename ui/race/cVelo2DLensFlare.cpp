/*
 * Places the flare in front of the current camera's world by rebuilding its matrix on each draw
 * from the light direction and the camera position. onDraw does nothing without a renderer and a
 * camera; otherwise it sets the matrix, advances the effect and then lets the sun's visibility
 * decide whether to draw.
 */
#include "ui/race/cVelo2DLensFlare.h"

#include <cmath>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/cSun.h"

using _sSerial::_sMatrix34;
using _sSerial::_sQuaternion;
using _sSerial::_sVector3d;

_sMatrix34 cVelo2DLensFlare::flareMatrix(const _sVector3d& light, const _sVector3d& camera)
{
    const float length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    float lx = 0.0f, ly = 0.0f, lz = 1.0f;
    // A zero, infinite or NaN length keeps the +Z default instead of spreading NaN through the
    // matrix.
    if (length > 0.0f && std::isfinite(length)) {
        lx = light.x / length;
        ly = light.y / length;
        lz = light.z / length;
    }
    // Axis Z x L; along -Z any axis in the XY plane turns it, X is taken.
    float ax = -ly, ay = lx;
    const float axisLength = std::sqrt(ax * ax + ay * ay);
    if (axisLength > 1.0e-6f) {
        ax /= axisLength;
        ay /= axisLength;
    } else {
        ax = 1.0f;
        ay = 0.0f;
    }
    // acos of a rounded cosine past 1 would be NaN.
    const float angle = std::acos(lz > 1.0f ? 1.0f : (lz < -1.0f ? -1.0f : lz));
    const float s = std::sin(angle * 0.5f);
    // A quaternion takes half the angle. Light along +X gives axis (0, 1, 0) and 90 degrees, which
    // turns +Z onto +X.
    const _sQuaternion q(ax * s, ay * s, 0.0f, std::cos(angle * 0.5f));
    _sMatrix34 m;
    m.setRotationQuaternion(q);
    // Scales just the rotation part; the camera position is written afterwards and stays unscaled.
    for (auto& row : m.m) {
        for (int c = 0; c < 3; ++c)
            row[c] *= kSCALE;
    }
    m.m[0][3] = camera.x;
    m.m[1][3] = camera.y;
    m.m[2][3] = camera.z;
    return m;
}

void cVelo2DLensFlare::onDraw()
{
    const cRenderer* renderer = cRenderer::_pInstance;
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    const cCamera* camera = channel ? channel->getCurrent() : nullptr;
    if (!renderer || !camera)
        return;
    setMatrix(flareMatrix(renderer->getLightScatteringLightVector(), camera->position));
    // Stepped before the visibility test, so the animation runs on while the sun is hidden.
    onUpdate(1.0f);
    const cSun* sun = renderer->getSun();
    if (sun && sun->getVisibility() > kMIN_SUN_VISIBILITY)
        cVeloEffect::onDraw();
}
