/*
 * Measures microseconds from a restart until now, or until a stop.
 */
#include "app/base/cMicroTimer.h"

#include "app/base/MicroTime.h"

cMicroTimer::cMicroTimer()
{
    _initgetmicrotime();
    start = current();
}

int64_t cMicroTimer::current()
{
    long long stamp = 0;
    _getmicrotime(&stamp);
    return stamp;
}

int64_t cMicroTimer::span(int64_t from, int64_t to)
{
    // Unsigned subtraction carries across the wrap: from 0xFFFFFFF0 to 0x00000010 gives 32.
    return static_cast<int64_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

void cMicroTimer::restart()
{
    start = current();
    mark = 0;
    pausedTotal = 0;
    stopped = false;
    running = true;
}

void cMicroTimer::stop()
{
    // A second stop keeps the first mark, so the reading stays frozen.
    if (stopped)
        return;
    mark = current();
    stopped = true;
    running = false;
}

int64_t cMicroTimer::elapsed() const
{
    return span(start, stopped ? mark : current()) - pausedTotal;
}
