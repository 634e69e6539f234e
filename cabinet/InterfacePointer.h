#pragma once
// The pointer of the engine's X11 window, in window pixels from the top left. False without a
// window (headless).
#include <cstdint>

bool interfaceQueryWindowPointer(int32_t* x, int32_t* y);
