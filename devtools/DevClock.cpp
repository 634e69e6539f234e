/*
 * Wraps the cTimer pool for tools that hold a timer by slot number; the calls that need the pool
 * look it up afresh and fall back to a neutral result without it.
 */
#include "devtools/DevClock.h"

#include "app/base/cTimer.h"
#include "engine/render/sFix.h"

int32_t DevClock::take()
{
    cTimer* timers = cTimer::_pInstance;
    return timers ? timers->createTimer() : -1;
}

void DevClock::release(int32_t& slot)
{
    if (slot >= 0)
        if (cTimer* timers = cTimer::_pInstance)
            timers->deleteTimer(slot);
    slot = -1;
}

void DevClock::toggle(int32_t slot, int32_t& count)
{
    cTimer* timers = cTimer::_pInstance;
    sTimerData* timer = timers ? timers->getTimer(slot) : nullptr;
    if (!timer)
        return;
    // The parity of the caller's count decides, not the timer's stopped flag: from 0, the first
    // press pauses and the second resumes.
    ++count;
    if (count % 2 != 0) {
        timers->stopTimer(slot);
        return;
    }
    // Unsigned: the game clock may wrap.
    const uint32_t pausedSpan = uint32_t(cTimer::now()) - uint32_t(timer->stopTime);
    // A start of 1000 paused at 5000 and resumed at 8000 becomes 4000, so 4000 ms have elapsed
    // before and after.
    timer->start = int32_t(uint32_t(timer->start) + pausedSpan);
    timer->stopped = false;
}

int32_t DevClock::elapsed(int32_t slot)
{
    cTimer* timers = cTimer::_pInstance;
    return timers && slot >= 0 ? timers->updateTimer(slot) : 0;
}

bool DevClock::isPaused(int32_t slot)
{
    cTimer* timers = cTimer::_pInstance;
    const sTimerData* timer = timers ? timers->getTimer(slot) : nullptr;
    return timer && timer->stopped;
}

int32_t DevClock::clock()
{
    return cTimer::now();
}

bool DevClock::promptShown(int32_t clockMs)
{
    // Hidden for the first 512 ms of each 2048, shown for the other 1536.
    return (uint32_t(clockMs) & 0x600u) != 0;
}

void DevClock::drawClocks(int32_t slot)
{
    const int32_t now = clock();
    _sFix::put(2, 2, _sFix::FIX_COLOR_WHITE, "SysTimer : %010d[ms]", now);
    _sFix::put(2, 3, _sFix::FIX_COLOR_WHITE, "SeqTimer : %010d[ms]", elapsed(slot));
    if (promptShown(now))
        _sFix::put(20, 16, _sFix::FIX_COLOR_WHITE, "%s", "Press BackSpace to return");
}
