#pragma once
// The platform's wall-clock reading: the system time of day in seconds and microseconds.
#include <cstdint>

struct amTimer
{
    int64_t sec;  // seconds since 1970
    int32_t usec; // 0 to 999999
};

// Stores the current time of day in *timer and returns timer; null for a null argument.
amTimer* amTimerGet(amTimer* timer);
