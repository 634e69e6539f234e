#include "app/base/MicroTime.h"

#include "engine/system/platform/linux/Platform.h"

#include <cstdint>

void _initgetmicrotime() {}

int _getmicrotime(long long* out)
{
    const ko::platform::TimeOfDay now = ko::platform::timeOfDay();
    // Unsigned arithmetic wraps where the 32-bit stamp is meant to; signed would overflow.
    const uint32_t stamp = static_cast<uint32_t>(now.seconds) * 1000000u + now.microseconds;
    if (out)
        *out = static_cast<int32_t>(stamp);
    return 0;
}
