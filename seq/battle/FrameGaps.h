#pragma once
// The longest frame of a battle race, on the race clock: a cabinet's own long frame is the
// peer's silence on the other side, and the race's end logs it so that a broken-off race
// tells which cabinet stalled.
#include <cstdint>

#include "core/nuvoset/Platform.h"

namespace battle {

struct FrameGaps
{
    bool started = false;
    int32_t previous = 0;
    int32_t longest = 0; // ms
    int32_t at = 0;      // the race clock at the frame that ended it
    int32_t frames = 0;

    void tick(int32_t raceClock)
    {
        if (started) {
            const int32_t gap = int32_t(uint32_t(raceClock) - uint32_t(previous));
            if (gap > longest) {
                longest = gap;
                at = raceClock;
            }
        }
        started = true;
        previous = raceClock;
        ++frames;
    }
    void log(const char* sequence, int32_t startTime) const
    {
        nuvo::Platform::printf("[%s] %d racing frames, the longest %d ms, ending at race time %d\n",
                               sequence, int(frames), int(longest), int(at - startTime));
    }
};

} // namespace battle
