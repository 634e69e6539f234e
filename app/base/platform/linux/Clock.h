#pragma once
// The host clock of the game's frame clock: monotonic, since the time of day can jump, which
// would stall or race the game clock.
#include <cstdint>

namespace app::platform {

// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits; take differences unsigned.
uint32_t monotonicMilliseconds();

} // namespace app::platform
