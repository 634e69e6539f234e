// Stand-in for the platform's memory-reclaim library: gives back what it is asked for and counts
// the calls, so that a test sees whether a call reached the library or stopped in the wrapper.
#include "platform/kswap/kswapapi.h"

#include <atomic>

namespace {

std::atomic<long> g_calls{0};

} // namespace

extern "C" long kswap_collect(long amount)
{
    g_calls.fetch_add(1);
    return amount;
}

extern "C" __attribute__((visibility("default"))) long kswap_stub_calls()
{
    return g_calls.load();
}
