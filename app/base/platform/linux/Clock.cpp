/*
 * Joins the seconds and nanoseconds of the monotonic clock into one millisecond count, in 64 bits
 * until the final cut.
 */
#include "app/base/platform/linux/Clock.h"

#include <time.h>

namespace app::platform {

uint32_t monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u
                                 + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

} // namespace app::platform
