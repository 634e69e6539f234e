/*
 * Places eye and interest at set offsets along the car's yaw, probes the road under both, and
 * tilts the view by a smoothed difference of the two clearances. While paused it only rebuilds the
 * view from the points already set. Without a usable pose it leaves the camera as it was.
 */
#include "race/view/cOnboardCamera.h"

#include <cmath>

#include "carmodel/state/cCarState.h"
#include "course/cCourseCollision.h"
#include "race/view/RaceCameraMath.h"

using _sSerial::_sVector3d;

cOnboardCamera::cOnboardCamera()
{
    setDefaultCameraSetting();
}

cOnboardCamera::~cOnboardCamera() = default;

void cOnboardCamera::setDefaultCameraSetting()
{
    cCamera::setDefaultCameraSetting();
    fov = kFOV;
    projectionChanged = true;
    cameraOffsetX = 0.0f;
    cameraOffsetZ = 0.7f;
    interestOffsetX = 0.0f;
    interestOffsetZ = 1.0f;
    cameraHeight = 0.7f;
    slopeValue = 0.0f;
}

void cOnboardCamera::update(bool paused)
{
    if (paused) {
        updateView();
        return;
    }
    const cCarState* state = racecam::poseOf(target);
    if (state == nullptr)
        return;
    const float s = std::sin(state->yaw);
    const float c = std::cos(state->yaw);
    const _sVector3d& car = state->position;
    const float h = car.y + cameraHeight;
    const _sVector3d eye{car.x + s * cameraOffsetZ - c * cameraOffsetX, h,
                         car.z + c * cameraOffsetZ + s * cameraOffsetX};
    _sVector3d at{car.x + s * interestOffsetZ - c * interestOffsetX, h,
                  car.z + c * interestOffsetZ + s * interestOffsetX};

    // Without the road collision no road is found under either point: clearances 0.
    float eyeClearance = 0.0f;
    if (collision != nullptr && collision->check(&_eyeResult, eye))
        eyeClearance = _eyeResult.fDistance;
    if (collision != nullptr && collision->check(&_interestResult, at)) {
        // Averaging with the old slope halves the remaining error each update: clearances of 0.7
        // and 0.6 take it from 0 to 0.05, then 0.075, nearing 0.1.
        const float next = (eyeClearance - _interestResult.fDistance + slopeValue) * 0.5f;
        // slopeValue feeds its own next value, so a NaN stored once would never leave.
        if (std::isfinite(next))
            slopeValue = next;
        at.y = h + 0.2f * slopeValue;
    }
    position = eye;
    interest = at;
    updateView();
}
