#include "anim/Environment.h"

#include "engine/system/sSystem.h"

namespace pelo {

uint32_t Environment::_updateMode = 0;
uint16_t Environment::_framePerSecond = 60;

void Environment::dependOnTime(unsigned short framePerSecond)
{
    if (framePerSecond == 0) {
        // A swap interval of 0 (no wait) still means the display's 60 Hz.
        const uint32_t interval = _sSystem::ulIntervalCount ? _sSystem::ulIntervalCount : 1;
        framePerSecond = static_cast<unsigned short>(interval < 60 ? 60 / interval : 1);
    }
    _framePerSecond = framePerSecond;
    _updateMode = 1;
}

} // namespace pelo
