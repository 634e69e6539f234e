// A stand-in for the GPU performance-counter library, built under its first file name: a few
// entry points answer values the test checks, NVPMGetExtendedError is left out on purpose.
#include <cstdint>

extern "C" {

int NVPMInit()
{
    return 0;
}

int NVPMSetWarningLevel(uint32_t level)
{
    return int(level) + 100;
}

int NVPMGetNumCounters(uint32_t* count)
{
    *count = 42;
    return 0;
}

int NVPMGetCounterValue(uint32_t index, int object, uint64_t* value, uint64_t* cycles)
{
    *value = uint64_t(index) * 1000u + uint64_t(object);
    *cycles = 77;
    return 0;
}

int NVPMShutdown()
{
    return 0;
}
}
