#pragma once
// The fixture font of the scrolling-text tests and benchmark: squares for the printable ASCII
// bytes, the ideographic space and the white star, nothing else, so that a kanji has no glyph.
#include <cstdint>

#include "tests/text/OlfTestFonts.h"

namespace tickertest {

constexpr uint16_t kIDEOGRAPHIC_SPACE = 0x3000; // Shift-JIS 0x81 0x40
constexpr uint16_t kWHITE_STAR = 0x2606;        // Shift-JIS 0x81 0x99
constexpr char kKANJI[] = "\x8a\xbf";          // in no glyph of the font

inline olfgen::FontSpec tickerSpec()
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.name = "ticker squares";
    olfgen::Glyph space;
    space.code = 0x20;
    space.advance = olftest::units(spec, 10);
    spec.glyphs.push_back(space);
    for (uint16_t c = 0x21; c <= 0x7E; ++c)
        spec.glyphs.push_back(olftest::box(spec, c, 1, 0, 10, 12, 12));
    olfgen::Glyph wide;
    wide.code = kIDEOGRAPHIC_SPACE;
    wide.advance = olftest::units(spec, 24);
    spec.glyphs.push_back(wide);
    spec.glyphs.push_back(olftest::box(spec, kWHITE_STAR, 2, 0, 18, 18, 22));
    return spec;
}

} // namespace tickertest
