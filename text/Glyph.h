#pragma once
// The glyph record of one character of a font database: its advance, the page and rectangle of
// its pre-rendered image, the image's offset from the pen, and its kerning pairs.
//
// The bitmap font shows the rectangle widened by one pixel on every side: its texture rectangle
// starts at (box_x1 - 1, box_y1 - 1) and is box_x2 - box_x1 + 2 by box_y2 - box_y1 + 2 pixels.

#include "core/morvane/Reflection.h"

#include <cstdint>

namespace sarith {

class KerningInfo;
class Libsarith;

#define Glyph_FIELDS(F)                                                                            \
    F(VALUE, uint16_t, code, "u16", 1, 0)                                                          \
    F(VALUE, uint16_t, cell_inc_x, "u16", 1, 0)                                                    \
    F(VALUE, uint16_t, cell_inc_y, "u16", 1, 0)                                                    \
    F(VALUE, uint16_t, page, "u16", 1, 0)                                                          \
    F(VALUE, int16_t, origin_x, "s16", 1, 0)                                                       \
    F(VALUE, int16_t, origin_y, "s16", 1, 0)                                                       \
    F(VALUE, uint16_t, box_x1, "u16", 1, 0)                                                        \
    F(VALUE, uint16_t, box_y1, "u16", 1, 0)                                                        \
    F(VALUE, uint16_t, box_x2, "u16", 1, 0)                                                        \
    F(VALUE, uint16_t, box_y2, "u16", 1, 0)                                                        \
    F(VALUE, uint16_t, kerning_info_cnt, "u16", 1, 0)                                              \
    F(STRONG_LIST, KerningInfo, kerning_info, 0)

class Glyph : public morvane::Object
{
    MORVANE_CLASS(sarith, Glyph, morvane::Object, Libsarith)

public:
    // page of a glyph without image (a blank): it advances the pen and draws nothing.
    static constexpr uint16_t kNO_PAGE = 0xFFFF;

    // The amount of the pair (this glyph, second), 0 without one. The entries are sorted by
    // second; only the first kerning_info_cnt of them (at most the list's size) are searched.
    int32_t getKerningAmount(uint16_t second) const;
};

} // namespace sarith
