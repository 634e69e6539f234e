/*
 * Each update reads the camera's matrices and field of view, works out the lens that would just
 * fit a sphere around the car, and eases value towards it. framingFov does the geometry without
 * touching the object. A missing car, manager or camera leaves value as it was.
 */
#include "carmodel/state/cActFloatZoomCarFov.h"

#include <algorithm>
#include <cmath>

#include "app/cArith.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"

using _sSerial::_sVector3d;

float cActFloatZoomCarFov::framingFov(const _sVector3d& at, float sphereRadius,
                                      const _sSerial::_sMatrix34& view,
                                      const _sSerial::_sMatrix44& projection, float cameraFov,
                                      float width, float height)
{
    // World-space camera axes, read from rows 0 and 1 of the view rotation.
    const _sVector3d right{view.m[0][0], view.m[0][1], view.m[0][2]};
    const _sVector3d up{view.m[1][0], view.m[1][1], view.m[1][2]};
    float x[2] = {};
    float y[2] = {};
    float unused = 0.0f;
    cArith::calcScreenCoordinate(at + right * sphereRadius, view, projection, width, height, x[0], unused);
    cArith::calcScreenCoordinate(at - right * sphereRadius, view, projection, width, height, x[1], unused);
    cArith::calcScreenCoordinate(at + up * sphereRadius, view, projection, width, height, unused, y[0]);
    cArith::calcScreenCoordinate(at - up * sphereRadius, view, projection, width, height, unused, y[1]);
    // std::min and std::max keep their first argument against a NaN: a point in the camera's
    // plane leaves the far bounds in place.
    const float xmin = std::min({kFAR_SCREEN, x[0], x[1]});
    const float xmax = std::max({-kFAR_SCREEN, x[0], x[1]});
    const float ymin = std::min({kFAR_SCREEN, y[0], y[1]});
    const float ymax = std::max({-kFAR_SCREEN, y[0], y[1]});
    const float halfW = width * 0.5f;
    const float halfH = height * 0.5f;
    const float rx = std::max(std::fabs(halfW - xmin), std::fabs(halfW - xmax)) / halfW;
    const float ry = std::max(std::fabs(halfH - ymin), std::fabs(halfH - ymax)) / halfH;
    const float k = std::max(rx, ry);
    // Screen distance from the centre grows with the tangent of the half angle, so k scales the
    // tangent and not the angle: with a 60 degree lens and k = 0.5, tan 30 degrees is halved to
    // 0.289 and the result is about 32 degrees.
    const float fov = 2.0f * std::atan(std::tan(cameraFov * 0.5f) * k);
    // Tested before the clamp, because std::clamp would hand a NaN straight back.
    if (std::isnan(fov))
        return kMAX_FOV;
    return std::clamp(fov, kMIN_FOV, kMAX_FOV);
}

void cActFloatZoomCarFov::update()
{
    if (!car)
        return;
    const _sSceneManager* manager = _sSceneManager::get(kSCENE_MANAGER);
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (!camera)
        return;
    const _sSerial::_sMatrix34 view = camera->mView;
    const _sSerial::_sMatrix44 projection = camera->mProjection;
    const _sSerial::_sMatrix34& body = car->bodyMatrix;
    const _sVector3d at{body.m[0][3], body.m[1][3], body.m[2][3]};
    const float fov = framingFov(at, radius, view, projection, camera->fFovY,
                                 float(_sSystem::ulWindowSizeX), float(_sSystem::ulWindowSizeY));
    // From 1.0 towards a steady 2.0 the value goes 1.2, 1.36, 1.488; the step is per call, not per
    // unit of time.
    value += (fov - value) * kRATE;
}
