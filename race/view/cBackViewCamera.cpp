/*
 * Follows a car from behind, using a heading taken from a history of timestamped yaws and an
 * offset that leans with the road. Each running update places the interest, records the yaw,
 * blends the up vectors and builds the view. A pause or an unusable pose leaves the history and
 * blend state untouched.
 */
#include "race/view/cBackViewCamera.h"

#include <cmath>

#include "app/base/cTimer.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourseCollision.h"
#include "race/view/RaceCameraMath.h"

using _sSerial::_sVector3d;

cBackViewCamera::cBackViewCamera()
{
    setDefaultCameraSetting();
}

cBackViewCamera::~cBackViewCamera() = default;

void cBackViewCamera::setDefaultCameraSetting()
{
    cCamera::setDefaultCameraSetting();
    fov = kFOV;
    projectionChanged = true;
    distance = -5.0f;
    interestForward = 0.0f;
    interestHeight = 1.25f;
    cameraLift = 0.2f;
    viewUp = _sVector3d::unitPY;
    offsetNormal = _sVector3d::unitPY;
    tiltThreshold = 0.9973f;
    smoothingRate = 1.0f;
}

float cBackViewCamera::delayedHeading(float yaw, int32_t now) const
{
    int i = -1;
    for (int k = 0; k < kHISTORY; ++k) {
        // Samples run from oldest to newest, so this finds the oldest one younger than kDELAY_MS.
        // Unsigned subtraction keeps ages right when the timer wraps.
        if (int32_t(uint32_t(now) - uint32_t(history[k].time)) <= kDELAY_MS - 1) {
            i = k;
            break;
        }
    }
    if (i < 0)
        return yaw;
    if (i == 0)
        i = 1;
    const HeadingSample& newer = history[i];
    const HeadingSample& older = history[i - 1];
    // Wrapped so that a step across pi, such as 3.1 to -3.1, counts as about 0.08 and not -6.2.
    const float d = racecam::wrapAngle(newer.heading - older.heading);
    const float span = float(int32_t(uint32_t(newer.time) - uint32_t(older.time)));
    // Two samples of one game millisecond (two updates in a frame) have no rate between them.
    if (!(span > 0.0f))
        return older.heading;
    const float elapsed = float(int32_t(uint32_t(now) - uint32_t(newer.time)) - kDELAY_MS);
    return older.heading + (elapsed / span) * d;
}

void cBackViewCamera::update(bool paused)
{
    if (paused) {
        updateView();
        return;
    }
    const cCarState* state = racecam::poseOf(target);
    if (state == nullptr)
        return;
    const float yaw = state->yaw;
    interest = {state->position.x + std::sin(yaw) * interestForward,
                state->position.y + interestHeight,
                state->position.z + std::cos(yaw) * interestForward};

    const int32_t now = cTimer::now();
    for (int k = 0; k + 1 < kHISTORY; ++k)
        history[k] = history[k + 1];
    history[kHISTORY - 1] = {yaw, now};

    const float delayed = delayedHeading(yaw, now);
    const float a = racecam::wrapAngle(-delayed);
    // This points to the car's side; its cross product with the normal below gives forward. At
    // heading 0 on level ground that is +Z, so the default distance of -5 puts the camera 5 behind
    // the interest and 0.2 above it.
    const _sVector3d heading{-std::sin(a + _sMath::PI / 2.0f), 0.0f,
                             std::cos(a + _sMath::PI / 2.0f)};

    _sVector3d normal = _sVector3d::unitPY;
    if (collision != nullptr && collision->check(&_result, interest))
        normal = racecam::normalizedOr(_result.vNormal, _sVector3d::unitPY);

    const _sVector3d bodyUp = racecam::column(state->bodyMatrix, 1);
    _sVector3d upTarget = _sVector3d::unitPY;
    _sVector3d normalTarget = normal;
    float rate = smoothingRate;
    // At the default threshold, a body tilted more than about 4.2 degrees from the road normal
    // becomes the target for both vectors, approached at kTILT_RATE.
    if (normal.dot(bodyUp) < tiltThreshold) {
        rate = kTILT_RATE;
        upTarget = normalTarget = bodyUp;
    }
    viewUp = racecam::normalizedOr(upTarget * rate + viewUp * (1.0f - rate), viewUp);
    offsetNormal =
        racecam::normalizedOr(normalTarget * rate + offsetNormal * (1.0f - rate), offsetNormal);
    // The rate climbs back step by step after a tilt; at 1 the blend drops the old vectors
    // entirely.
    smoothingRate = std::fmin(rate + kRATE_RECOVERY, 1.0f);

    position = interest + offsetNormal.cross(heading) * distance + offsetNormal * cameraLift;
    lookAt(view, position, interest, viewUp);
}
