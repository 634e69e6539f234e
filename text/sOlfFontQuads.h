#pragma once
// Small rules shared by the outline text object's layout and its quad builder (text/sOlfFont.cpp,
// text/sOlfFontQuads.cpp). Not for other users.

#include "text/sOlfFontCache.h"

#include <cmath>
#include <cstdint>

namespace _sSerial {
class _sTexture;
} // namespace _sSerial

namespace olfquads {

// Sprite sizes are clamped to this many pixels: a markup scale may be any finite float, and
// pens, boxes and clip tests truncate sizes to 32-bit integers.
constexpr float kMAX_EXTENT = 1048576.0f;

// Truncation toward zero that is defined for every float: NaN gives 0, the rest is clamped.
inline int32_t truncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

inline float spriteExtent(uint16_t size, float scale)
{
    const float extent = float(size) * scale;
    if (!std::isfinite(extent))
        return 0.0f;
    return extent > kMAX_EXTENT ? kMAX_EXTENT : extent < -kMAX_EXTENT ? -kMAX_EXTENT : extent;
}

// Sprite commands are grouped by their texture's whole address (user addresses stay below bit
// 63), with bit 63 set so that they sort after every glyph key (slot | page << 16) and never
// meet one.
inline uint64_t spriteKey(const _sSerial::_sTexture* texture)
{
    constexpr uint64_t top = uint64_t(1) << 63;
    return top | (uint64_t(reinterpret_cast<uintptr_t>(texture)) & ~top);
}

// In vertical writing, codes below this (Latin and its marks, drawn upright) are centred in
// their cell.
constexpr uint16_t kCENTRED_BELOW = 0x0300;

struct Offset
{
    int32_t x = 0;
    int32_t y = 0;
};

// A glyph's bitmap offset from the pen, or its centring in the cell.
inline Offset glyphOffset(const _sOlfFontCache::GlyphItem& g, bool vertical)
{
    if (vertical && g.usCode < kCENTRED_BELOW)
        return {(g.lCellW - g.lBitmapW) >> 1, (g.lCellH - g.lBitmapH) >> 1};
    return {g.lOffsetX, g.lOffsetY};
}

} // namespace olfquads
