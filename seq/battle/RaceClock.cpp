#include "seq/battle/RaceClock.h"

#include "app/base/cTimer.h"
#include "net/cNetClock.h"

namespace battle {

int32_t raceClockOrigin(int32_t syncOffset)
{
    // Unsigned arithmetic: the clocks wrap, and their distance must not overflow. The frame
    // clock was read when the frame began: the network clock is taken back to that moment, or
    // the race clock would run ahead by whatever this frame did before the call.
    const uint32_t netAtFrameStart = netMilliseconds() - uint32_t(cTimer::msIntoFrame());
    const int32_t frameLead = int32_t(uint32_t(cTimer::now()) - netAtFrameStart);
    return int32_t(uint32_t(syncOffset) + uint32_t(frameLead));
}

} // namespace battle
