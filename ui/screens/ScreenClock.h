#pragma once
// The clock the screens keep their deadlines on: milliseconds of the game timer's frame clock
// (its pause time while the game is paused). The clock is a 32-bit count that wraps after about
// 49 days of uptime, so deadlines are compared by the signed difference, never by magnitude.
#include <cstdint>

#include "app/base/cTimer.h"

namespace screen_clock {

inline int32_t now()
{
    return cTimer::now();
}

// True once `clock` has reached `deadline`.
inline bool reached(int32_t clock, int32_t deadline)
{
    return int32_t(uint32_t(clock) - uint32_t(deadline)) >= 0;
}

// `clock` + `ms` with the wrap of the 32-bit clock.
inline int32_t after(int32_t clock, int32_t ms)
{
    return int32_t(uint32_t(clock) + uint32_t(ms));
}

} // namespace screen_clock
