#pragma once
// A race time as the selection screens print it: minutes, seconds and milliseconds as
// m'ss"mmm. Shared by the course record board and the driver profile, and by every later screen
// that prints a time.
#include <cstdint>
#include <cstdio>
#include <string>

// A negative time prints as 0'00"000; ten minutes and more as 9'59"999, the widest the boards'
// one-digit minute field holds.
inline std::string makeTimeString(long ms)
{
    constexpr long kMAX_MS = 10L * 60000L - 1L;
    const long clamped = ms < 0 ? 0 : (ms > kMAX_MS ? kMAX_MS : ms);
    const long minutes = clamped / 60000;
    const long seconds = clamped / 1000 - minutes * 60;
    const long millis = clamped % 1000;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%01ld'%02ld\"%03ld", minutes, seconds, millis);
    return buffer;
}
