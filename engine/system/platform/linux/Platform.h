#pragma once
// What the engine's system layer asks of the host beyond the window: the time of day, the current
// directory and the path of the running program. Pauses are dravik's (dravik::sleep).
#include <cstddef>
#include <cstdint>

namespace ko::platform {

struct TimeOfDay
{
    uint64_t seconds;
    uint32_t microseconds; // 0 to 999999
};

// The wall clock, at microsecond resolution.
TimeOfDay timeOfDay();

// The current directory into buffer as a terminated string; false (buffer empty) when it cannot
// be read or does not fit.
bool currentDirectory(char* buffer, size_t size);

// The real path of the running program's file, all links resolved; false (buffer empty) when it
// cannot be resolved or does not fit.
bool executablePath(char* buffer, size_t size);

} // namespace ko::platform
