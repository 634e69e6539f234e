#pragma once
// The frame clock of animation playback, process-wide: with _updateMode 0 an update step adds
// the animation's speed; with 1 it adds the time passed at _framePerSecond frames per second.

#include <cstdint>

namespace pelo {

class Environment
{
public:
    // Time-based steps at framePerSecond, or, for 0, at 60 divided by the engine's swap
    // interval (60 while the interval is 0).
    static void dependOnTime(unsigned short framePerSecond);
    // Back to one speed step per update.
    static void dependOnFrame() { _updateMode = 0; }

    static uint32_t _updateMode;
    static uint16_t _framePerSecond;
};

} // namespace pelo
