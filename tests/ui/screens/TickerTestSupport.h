#pragma once
// What the tests of the scrolling texts stand on: the fixture font (TickerFont.h) in slot 0 of
// the layout manager's outline-font manager, a window width, and the text module of an effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/TextHelpers.h"
#include "engine/system/sSystem.h"
#include "tests/ui/screens/TickerFont.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/vlmOlfDrawEx.h"

namespace tickertest {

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
