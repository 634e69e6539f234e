// Time of day for the platform library's callers (the test menu's blink phase).
#include "cabinet/amTimer.h"

#include <chrono>

amTimer* amTimerGet(amTimer* timer)
{
    if (!timer)
        return nullptr;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    // Floor division, so that a clock before 1970 still gives microseconds in 0..999999.
    int64_t sec = micros / 1000000;
    int64_t usec = micros % 1000000;
    if (usec < 0) {
        usec += 1000000;
        --sec;
    }
    timer->sec = sec;
    timer->usec = int32_t(usec);
    return timer;
}
