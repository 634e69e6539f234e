#pragma once
// The effect files' texture of the race's drawing tests, and how a read-back pixel is told apart.
#include <cstdint>
#include <vector>

namespace race_gl {

constexpr uint32_t kRED = 0xFFFF0000u, kGREEN = 0xFF00FF00u, kBLUE = 0xFF0000FFu, kWHITE = 0xFFFFFFFFu;

// Texel (col, row), row 0 at v 0: the quarter (u < 0.5, v < 0.5) red, (u >= 0.5, v < 0.5)
// green, (u < 0.5, v >= 0.5) blue, the last white.
inline std::vector<uint32_t> quarterTexels()
{
    std::vector<uint32_t> t(16);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            t[size_t(row * 4 + col)] = row < 2 ? (col < 2 ? kRED : kGREEN) : (col < 2 ? kBLUE : kWHITE);
    return t;
}

// The strongest channel of a colour: 0 red, 1 green, 2 blue; 3 when all three are strong.
inline int dominant(uint32_t c)
{
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    if (r > 150 && g > 150 && b > 150)
        return 3;
    if (r > g && r > b)
        return 0;
    return g > b ? 1 : 2;
}

} // namespace race_gl
