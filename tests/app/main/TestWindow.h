#pragma once
// The drawing tests' window at another size (the X window and its GL drawable, resized by the
// drawing tests' main, where the X headers stay), for screens laid out for the game's own
// resolution.
#include <cstdint>

namespace appmaintest {

void resizeTestWindow(uint32_t width, uint32_t height);

} // namespace appmaintest
