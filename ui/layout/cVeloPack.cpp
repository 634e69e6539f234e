/*
 * Measures a pack's frame step on a timer slot taken at construction and given back at
 * destruction. onUpdate hands the slot to measureStep, which picks two clock readings and turns
 * their distance into frames. The initialised flag is only set and cleared here; the pack manager
 * tests it.
 */
#include "ui/layout/cVeloPack.h"

#include "app/base/cTimer.h"
#include "ui/layout/cVeloManager.h"

namespace {

// Subtracting as unsigned keeps the distance right when the clock wraps: from 0x7FFFFFFB to
// 0x80000005 it is 10, not an overflow.
int32_t since(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

} // namespace

cVeloPack::cVeloPack()
{
    if (cTimer* pool = cTimer::_pInstance)
        timerId = pool->createTimer();
}

cVeloPack::~cVeloPack()
{
    if (cTimer* pool = cTimer::_pInstance; pool && timerId >= 0)
        pool->deleteTimer(timerId);
}

void cVeloPack::initialize()
{
    spare = 0;
    frameStep = 0.0f;
    initialised = 1;
    if (cVeloManager* manager = cVeloManager::get())
        manager->FadeReset();
}

void cVeloPack::destroy()
{
    initialised = 0;
}

float cVeloPack::onUpdate()
{
    frameStep = measureStep(timerId);
    return frameStep;
}

float cVeloPack::measureStep(int32_t slot)
{
    cTimer* pool = cTimer::_pInstance;
    sTimerData* timer = pool && slot >= 0 ? pool->getTimer(slot) : nullptr;
    int32_t now = 0;
    int32_t prev = 0;
    if (timer && timer->stopped) {
        now = prev = timer->stopTime;
    } else if (cTimer::_bIsPaused) {
        now = prev = cTimer::_nPauseTime;
    } else {
        now = since(cTimer::_nFrameTime, cTimer::_nBaseOffset);
        prev = since(cTimer::_nPrev, cTimer::_nBaseOffset);
    }
    if (timer)
        timer->elapsed = since(now, timer->start);
    // Milliseconds to frames: 16 ms gives 0.96, 50 ms gives 3.
    return float(since(now, prev)) * 0.001f * 60.0f;
}
