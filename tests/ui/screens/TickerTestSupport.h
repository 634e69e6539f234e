#pragma once
// What the tests of the scrolling texts stand on: a fixture font in slot 0 of the layout
// manager's outline-font manager (squares for the printable ASCII bytes, the ideographic space
// and the white star, nothing else, so that a kanji has no glyph), a window width, and the text
// module of an effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "engine/system/sSystem.h"
#include "tests/text/OlfTestFonts.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/vlmOlfDrawEx.h"

namespace tickertest {

// SJIS 0x81 0x40 and 0x81 0x99.
constexpr uint16_t kIDEOGRAPHIC_SPACE = 0x3000;
constexpr uint16_t kWHITE_STAR = 0x2606;
constexpr char kKANJI[] = "\x8a\xbf"; // in no glyph of the font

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

class FontScope
{
public:
    explicit FontScope(uint32_t windowWidth = 1280) : savedWidth(_sSystem::ulWindowSizeX)
    {
        _sSystem::ulWindowSizeX = windowWidth;
        image = olftest::build(tickerSpec());
        _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
        EXPECT_NE(olf, nullptr);
        EXPECT_FALSE(image.empty());
        if (olf && !image.empty()) {
            EXPECT_TRUE(olf->setupSlotFromMemory(0, 256, image.data(), image.size(), nullptr, 0,
                                                 nullptr, 0, nullptr, 0, 0));
        }
    }
    ~FontScope()
    {
        if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
            olf->resetSlot(0);
        _sSystem::ulWindowSizeX = savedWidth;
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

    std::vector<uint8_t> image;
    uint32_t savedWidth;
};

inline _vlmOlfDrawEx* textModule(const cVeloEffect* effect, long code = 1)
{
    if (!effect || !effect->registered)
        return nullptr;
    return static_cast<_vlmOlfDrawEx*>(effect->getMomOfKind(code, cVeloEffect::kID_OLF_DRAW_EX));
}

// The width the module's font gives text, -1 when it cannot be measured.
inline long widthOf(_vlmOlfDrawEx* module, const std::string& text)
{
    long width = -1;
    if (!module || !getOlfStringSize(module->font, text.c_str(), &width, nullptr))
        return -1;
    return width;
}

inline std::string clipOf(const _vlmOlfDrawEx* module)
{
    if (!module || !module->font->bClip)
        return "none";
    const int32_t* r = module->font->clipRect;
    return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " "
           + std::to_string(r[3]);
}

} // namespace tickertest
