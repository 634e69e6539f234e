#pragma once
// The millisecond clock of the network layer's time limits. A monotonic clock in 32 bits unless
// a test installs its own; differences are taken unsigned (netElapsed), so a wrap costs nothing.
#include <cstdint>

typedef uint32_t (*NetClockFunc)();

// The clock now, in milliseconds.
uint32_t netMilliseconds();
// Milliseconds from `since` to now, unsigned.
inline uint32_t netElapsed(uint32_t since)
{
    return netMilliseconds() - since;
}
// Installs a clock (null: the monotonic one). Set while no network job runs.
void setNetClock(NetClockFunc clock);
