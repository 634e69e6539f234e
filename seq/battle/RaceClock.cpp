#include "seq/battle/RaceClock.h"

#include "app/base/cTimer.h"
#include "net/cNetClock.h"

namespace battle {

int32_t raceClockOrigin(int32_t syncOffset)
{
    // Unsigned arithmetic: the clocks wrap, and their distance must not overflow.
    const int32_t frameLead = int32_t(uint32_t(cTimer::now()) - netMilliseconds());
    return int32_t(uint32_t(syncOffset) + uint32_t(frameLead));
}

} // namespace battle
