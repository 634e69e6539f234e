#pragma once
// Fixture outline fonts for the text tests and benchmarks, written by tools/olfgen. Shapes are
// given in pixels at 32 pixels per em (24 points): in the normal variant (256 units per em) a
// pixel is 8 units, so every edge falls on a pixel edge and black boxes are exact.
//
//     olftest::LoadedFont font(olftest::shapesSpec());
//     ASSERT_TRUE(font.ok);
//     // font.font is a loaded and opened sarith::olf::Font
//
// With RC_OLF_FREETYPE (the program links olfgen_freetype) convertedSpec() converts the
// installed free outline font for realistic text.
#include "text/OlfFont.h"
#include "tools/olfgen/OlfGen.h"

#include <cstdint>
#include <string>
#include <vector>

#ifdef RC_OLF_FREETYPE
#include "tools/olfgen/OlfGenFreeType.h"
#endif

namespace olftest {

// Codes of shapesSpec() (UCS-2; the Shift-JIS variant stores the Japanese shapes under their
// Shift-JIS codes).
constexpr uint16_t kSquare = 0x41;      // 'A': 20 x 20 pixels from (4, 0), advance 28
constexpr uint16_t kTall = 0x42;        // 'B': 8 x 24 pixels from (8, -4), advance 24
constexpr uint16_t kDot = 0x2E;         // '.': 1 x 1 pixel at (12, 0), advance 16
constexpr uint16_t kSpace = 0x20;       // no contours, advance 10
constexpr uint16_t kRing = 0x4F;        // 'O': 20 x 20 ring, wall 4, advance 28
constexpr uint16_t kHiraganaA = 0x3042; // two 12 x 12 squares from (2, 2) and (18, 2), advance 31
constexpr uint16_t kKanji = 0x6F22;     // three stems and a crossbar, advance 31
constexpr uint16_t kAbsent = 0x5A;      // 'Z': in no fixture font
constexpr uint16_t kSjisHiraganaA = 0x82A0;
constexpr uint16_t kSjisKanji = 0x8ABF;

constexpr int32_t kUnitsPerPixel = 8; // normal variant at 32 pixels per em

// Pixels at 32 per em to font units of spec. The normal coding stores bytes: x and advances up to
// 31 pixels, y from -4 to 27.
inline int32_t units(const olfgen::FontSpec& spec, int32_t px)
{
    return int32_t((int64_t(px) * spec.unitsPerEm + (px >= 0 ? 16 : -16)) / 32);
}

inline olfgen::Glyph box(const olfgen::FontSpec& spec, uint16_t code, int32_t left, int32_t bottom,
                         int32_t width, int32_t height, int32_t advance)
{
    return olfgen::squareGlyph(code, units(spec, left), units(spec, bottom),
                               units(spec, left + width), units(spec, bottom + height),
                               units(spec, advance));
}

// The shapes above. sjis stores the Japanese glyphs under their Shift-JIS codes.
inline olfgen::FontSpec shapesSpec(olfgen::Variant variant = olfgen::Variant::Normal,
                                   bool sjis = false)
{
    olfgen::FontSpec spec =
        variant == olfgen::Variant::Normal ? olfgen::normalSpec() : olfgen::oneKSpec();
    spec.encoding = sjis ? olfgen::TextEncoding::ShiftJis : olfgen::TextEncoding::Unicode;
    spec.name = "olftest shapes";
    spec.glyphs.push_back(box(spec, kSquare, 4, 0, 20, 20, 28));
    spec.glyphs.push_back(box(spec, kTall, 8, -4, 8, 24, 24));
    spec.glyphs.push_back(box(spec, kDot, 12, 0, 1, 1, 16));
    olfgen::Glyph space;
    space.code = kSpace;
    space.advance = units(spec, 10);
    spec.glyphs.push_back(space);
    spec.glyphs.push_back(olfgen::counterGlyph(kRing, units(spec, 4), 0, units(spec, 24),
                                               units(spec, 20), units(spec, 4), units(spec, 28)));
    olfgen::Glyph kana = box(spec, sjis ? kSjisHiraganaA : kHiraganaA, 2, 2, 12, 12, 31);
    kana.contours.push_back(box(spec, 0, 18, 2, 12, 12, 0).contours[0]);
    spec.glyphs.push_back(kana);
    olfgen::Glyph kanji = olfgen::stemsGlyph(
        sjis ? kSjisKanji : kKanji, {units(spec, 4), units(spec, 14), units(spec, 24)},
        units(spec, 4), 0, units(spec, 24), true, units(spec, 31));
    spec.glyphs.push_back(kanji);
    return spec;
}

// A vertical-forms font: kHiraganaA as a tall bar (4 x 24 from (14, -2)), advance 31; nothing
// else.
inline olfgen::FontSpec verticalSpec()
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.name = "olftest vertical";
    spec.glyphs.push_back(box(spec, kHiraganaA, 14, -2, 4, 24, 31));
    return spec;
}

// count codes from first, each the same square of `side` pixels at 32 per em from (1, 0).
inline olfgen::FontSpec squaresSpec(uint16_t first, uint16_t count, int32_t side)
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.name = "olftest squares";
    for (uint16_t i = 0; i < count; ++i)
        spec.glyphs.push_back(box(spec, uint16_t(first + i), 1, 0, side, side, side + 2));
    return spec;
}

inline std::vector<uint8_t> build(const olfgen::FontSpec& spec, std::string* error = nullptr)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!olfgen::build(spec, &bytes, &reason)) {
        if (error)
            *error = reason;
        bytes.clear();
    }
    return bytes;
}

// A font loaded from a written image (kept alive here) and opened.
struct LoadedFont
{
    std::vector<uint8_t> image;
    sarith::olf::Font font;
    bool ok = false;

    explicit LoadedFont(const olfgen::FontSpec& spec) : image(build(spec))
    {
        ok = !image.empty()
             && font.loadFromMemory(image.data(), static_cast<unsigned>(image.size()), false)
             && font.open();
    }
    ~LoadedFont()
    {
        if (ok)
            font.close();
        font.destroy();
    }
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;
};

#ifdef RC_OLF_FREETYPE
// The installed free outline font converted for the given codes (1K variant); false when it is
// not installed or cannot be converted.
inline bool convertedSpec(const std::vector<uint32_t>& codes, olfgen::FontSpec* spec,
                          std::string* error = nullptr)
{
    olfgen::ConvertOptions options;
    options.codes = codes;
    olfgen::ConvertResult result;
    std::string reason;
    if (!olfgen::convertFont(olfgen::defaultFontPath(), options, &result, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    *spec = result.spec;
    return true;
}
#endif

} // namespace olftest
