#pragma once
// The drawing tests' window at another size (the X window and its GL drawable), for screens laid
// out for the game's own resolution. In a translation unit of its own: Xlib's macros would clash
// with the tree's names in a unity build.
#include <cstdint>

namespace appmaintest {

void resizeTestWindow(uint32_t width, uint32_t height);

} // namespace appmaintest
