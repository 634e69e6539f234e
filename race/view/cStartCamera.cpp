/*
 * Fixes a point, a backward direction and an end time at construction, then derives the whole pose
 * from the time left at each update. Nothing accumulates between updates. The pause argument goes
 * unread, so only the timer moves the sweep.
 */
#include "race/view/cStartCamera.h"

#include <cmath>

#include "app/base/cTimer.h"
#include "app/cPathUtil.h"
#include "course/cCourse.h"
#include "race/view/RaceCameraMath.h"

using _sSerial::_sVector3d;

cStartCamera::cStartCamera(cCourse* startCourse, float startPathPosition, long durationMs)
    : course(startCourse), pathPosition(startPathPosition)
{
    duration = int32_t(std::fmin(std::fmax(double(durationMs), -2147483648.0), 2147483647.0));
    // The unsigned sum may wrap; update takes the signed difference, so the time left stays right
    // across a timer overflow.
    endTime = int32_t(uint32_t(cTimer::now()) + uint32_t(duration));
    const cPathUtil* path = course != nullptr ? course->getCenterPath() : nullptr;
    if (path == nullptr || path->pointCount <= 0)
        return;
    const long index = std::isfinite(pathPosition) && std::fabs(pathPosition) < 1e9f
                           ? long(pathPosition)
                           : 0;
    const long step = course->isReverse() ? -1 : 1;
    const _sVector3d a = path->getPoint(index + step);
    startPoint = path->getPoint(index);
    backDirection = racecam::normalizedOr(startPoint - a, _sVector3d::unitNZ);
}

cStartCamera::~cStartCamera() = default;

void cStartCamera::update(bool)
{
    // Without a length the sweep stands at its end pose; past its end it swings back.
    float rem = 0.0f;
    if (duration > 0)
        rem = float(int32_t(uint32_t(endTime) - uint32_t(cTimer::now()))) / float(duration);
    // The time left runs from 1 to 0 and is squared, so the swing starts fast and settles gently:
    // at half time k is 0.75, the angle 0.375 PI and the distance 6.25.
    const float k = 1.0f - rem * rem;
    if (k <= 1.0f)
        sweepAngle = (1.5f - 1.5f * k) * _sMath::PI;
    const float dist = (2.0f - k) * 5.0f;
    const float base = startPoint.y + 0.5f + 0.5f * (1.0f - k);
    const _sVector3d& d = backDirection;
    const float ca = std::cos(sweepAngle);
    const float sa = std::sin(sweepAngle);
    position = {startPoint.x + dist * (ca * d.x + sa * d.z), base + dist * d.y,
                startPoint.z + dist * (-sa * d.x + ca * d.z)};
    interest = {startPoint.x, base + 2.0f, startPoint.z};
    updateView();
}
