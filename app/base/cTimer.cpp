#include "app/base/cTimer.h"

#include "app/base/platform/linux/Clock.h"

int32_t cTimer::_nFrameTime = 0;
int32_t cTimer::_nPrev = 0;
uint32_t cTimer::_nFrameHost = 0;
int32_t cTimer::_nBaseOffset = 0;
int32_t cTimer::_nPauseTime = 0;
bool cTimer::_bIsPaused = false;
int32_t cTimer::_nCounter = 0;

namespace {

// a - b on the 32-bit clock: unsigned, so that a clock passing the wrap gives the true distance.
int32_t since(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

cTimer::cTimer()
{
    _nFrameHost = readClock();
    _nFrameTime = static_cast<int32_t>(_nFrameHost);
    _nPrev = _nFrameTime;
    _nBaseOffset = _nFrameTime;
    _nPauseTime = 0;
    _bIsPaused = false;
}

uint32_t cTimer::readClock()
{
    return app::platform::monotonicMilliseconds();
}

void cTimer::advanceFrame()
{
    advanceFrame(readClock());
}

void cTimer::advanceFrame(uint32_t frameTime)
{
    _nFrameHost = readClock();
    _nPrev = _nFrameTime;
    _nFrameTime = static_cast<int32_t>(frameTime);
}

int32_t cTimer::msIntoFrame()
{
    return since(static_cast<int32_t>(readClock()), static_cast<int32_t>(_nFrameHost));
}

int32_t cTimer::now()
{
    return _bIsPaused ? _nPauseTime : since(_nFrameTime, _nBaseOffset);
}

void cTimer::pause()
{
    if (_bIsPaused)
        return;
    _nPauseTime = since(_nFrameTime, _nBaseOffset);
    _bIsPaused = true;
}

void cTimer::resume()
{
    if (!_bIsPaused)
        return;
    _nBaseOffset = since(_nFrameTime, _nPauseTime);
    _bIsPaused = false;
}

int32_t cTimer::createTimer()
{
    ++_nCounter;
    sTimerData* timer = new sTimerData{now(), 0, 0, false};
    const int32_t slot = add(timer);
    if (slot < 0)
        delete timer;
    return slot;
}

int32_t cTimer::updateTimer(int32_t slot)
{
    sTimerData* timer = get(slot);
    if (!timer)
        return 0;
    timer->elapsed = since(timer->stopped ? timer->stopTime : now(), timer->start);
    return timer->elapsed;
}

void cTimer::stopTimer(int32_t slot)
{
    sTimerData* timer = get(slot);
    if (!timer)
        return;
    updateTimer(slot);
    // The game clock, not the raw frame time: a timer stopped during a pause must stop where
    // the paused clock stands, or it would count the pause.
    timer->stopTime = now();
    timer->stopped = true;
}

void cTimer::deleteTimer(int32_t slot)
{
    if (!get(slot))
        return;
    erase(slot);
    --_nCounter;
}
