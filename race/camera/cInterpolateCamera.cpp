/*
 * Blends two cameras by a rate that runs from 0 to 1. Starting a blend stores both ends and takes
 * a pool timer; each update turns the timer's elapsed time into the rate, mixes the ends and
 * rebuilds the view. The timer goes back to the pool on completion, on finish, on a new start and
 * on destruction.
 */
#include "race/camera/cInterpolateCamera.h"

#include "app/base/cTimer.h"

using _sSerial::_sVector3d;

namespace {

float mix(float a, float b, float r)
{
    return (1.0f - r) * a + r * b;
}

_sVector3d mix(const _sVector3d& a, const _sVector3d& b, float r)
{
    return {mix(a.x, b.x, r), mix(a.y, b.y, r), mix(a.z, b.z, r)};
}

} // namespace

cInterpolateCamera::cInterpolateCamera() = default;

cInterpolateCamera::~cInterpolateCamera()
{
    releaseTimer();
}

void cInterpolateCamera::start(cCamera* fromCamera, cCamera* toCamera, long durationMs)
{
    from = fromCamera;
    to = toCamera;
    // Saturated: a caller's long must not wrap into a negative or a short blend.
    if (durationMs > INT32_MAX)
        duration = INT32_MAX;
    else if (durationMs < INT32_MIN)
        duration = INT32_MIN;
    else
        duration = int32_t(durationMs);
    rate = 0.0f;
    releaseTimer();
    if (cTimer* pool = cTimer::_pInstance)
        timer = pool->createTimer();
}

void cInterpolateCamera::update(bool)
{
    if (rate == kIDLE_RATE || !from || !to)
        return;
    cTimer* pool = cTimer::_pInstance;
    const bool timed = pool && pool->getTimer(timer) && duration > 0;
    if (timed) {
        const int32_t elapsed = pool->updateTimer(timer);
        // 250 ms of a 1000 ms blend give 0.25.
        rate = elapsed <= 0 ? 0.0f : float(elapsed) / float(duration);
    } else {
        rate = kIDLE_RATE;
    }
    // An overshoot such as 1016 / 1000 is cut to 1, and the mix below still runs once, so the
    // camera lands on the far end.
    if (rate >= kIDLE_RATE) {
        rate = kIDLE_RATE;
        releaseTimer();
    }
    const float r = rate;
    interest = mix(from->interest, to->interest, r);
    position = mix(from->position, to->position, r);
    fov = mix(from->fov, to->fov, r);
    nearClip = mix(from->nearClip, to->nearClip, r);
    farClip = mix(from->farClip, to->farClip, r);
    lens = mix(from->lens, to->lens, r);
    updateView();
}

void cInterpolateCamera::finish()
{
    // The ends are not owned, so no pointer to them is kept past the blend.
    from = nullptr;
    to = nullptr;
    rate = kIDLE_RATE;
    duration = 0;
    releaseTimer();
}

void cInterpolateCamera::releaseTimer()
{
    if (timer < 0)
        return;
    if (cTimer* pool = cTimer::_pInstance)
        pool->deleteTimer(timer);
    timer = -1;
}
