#pragma once
// A microsecond stopwatch for network timing, on the microsecond clock (MicroTime.h). Stamps wrap
// every 71.6 minutes, so spans are taken as unsigned 32-bit differences: right for any span
// shorter than the wrap.
#include <cstdint>

#include "app/base/tSingletonSupport.h"

class cMicroTimer : public tSingletonSupport<cMicroTimer>
{
public:
    int64_t start = 0; // microsecond stamp of the last restart
    int64_t mark = 0;  // microsecond stamp at which the watch was stopped
    int64_t pausedTotal = 0;
    bool stopped = false;
    bool running = true;

    cMicroTimer();
    virtual ~cMicroTimer() = default;

    // The microsecond clock now.
    static int64_t current();
    // The span from a to b on the wrapping clock.
    static int64_t span(int64_t from, int64_t to);

    void restart();
    // Freezes the watch at the current stamp.
    void stop();
    // Microseconds since the restart less the paused total; up to the stop when stopped.
    int64_t elapsed() const;
};
