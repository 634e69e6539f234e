/*
 * Supplies the network layer's millisecond time through a replaceable function pointer, held in an
 * atomic so that a reader gets either the old clock or the new one.
 */
#include "net/cNetClock.h"

#include <atomic>
#include <ctime>

namespace {

uint32_t monotonicMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Cutting to 32 bits makes the value wrap after about 49.7 days.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

std::atomic<NetClockFunc> g_clock{&monotonicMilliseconds};

} // namespace

uint32_t netMilliseconds()
{
    return g_clock.load(std::memory_order_acquire)();
}

void setNetClock(NetClockFunc clock)
{
    g_clock.store(clock ? clock : &monotonicMilliseconds, std::memory_order_release);
}
