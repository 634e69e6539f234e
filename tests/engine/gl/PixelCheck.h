#pragma once
// Pixel checks of the drawing tests: the channels of 0xAARRGGBB words, colours compared within a
// tolerance, and pixels addressed with the 2D layer's top-left origin.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "tests/engine/gl/GlTestSupport.h"

namespace gltest {

// One channel of 0xAARRGGBB: shift 24 alpha, 16 red, 8 green, 0 blue.
inline int channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

// Red, green and blue of `got` (and alpha when asked) each within `tolerance` of `want`.
inline ::testing::AssertionResult colourNear(uint32_t got, uint32_t want, int tolerance = 3,
                                             bool withAlpha = false)
{
    for (int shift = withAlpha ? 24 : 16; shift >= 0; shift -= 8) {
        const int d = channel(got, shift) - channel(want, shift);
        if (d > tolerance || d < -tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel 0x%08X, expected 0x%08X", unsigned(got),
                          unsigned(want));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A pixel of the window with a top-left origin, as the 2D layer places it.
inline uint32_t readPixelTopLeft(int x, int y)
{
    return readPixel(x, int(kWindowHeight) - 1 - y);
}

} // namespace gltest
