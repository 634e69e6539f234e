// The outline-font text modules headless: a text of the leaf's table put through the shapes
// font in slot 0 of the outline-font manager, its glyph quads read back from the slot's draw
// records; the program's texts replace it, and a table number past the table disables it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/text/OlfTestFonts.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

class GameTextModules : public GameModuleRig
{
protected:
    void SetUp() override
    {
        GameModuleRig::SetUp();
        image = olftest::build(olftest::shapesSpec());
        olf = _sOlfFontManager::create(&manager, 2);
        ASSERT_NE(olf, nullptr);
        ASSERT_TRUE(olf->setupSlotFromMemory(0, 256, image.data(), image.size(), nullptr, 0,
                                             nullptr, 0, nullptr, 0, 0));
    }
    void TearDown() override
    {
        _sOlfFontManager::destroy();
        GameModuleRig::TearDown();
    }
    uint32_t quads()
    {
        uint32_t n = 0;
        for (const _sOlfFontManager::DrawItem& item : olf->pSlots[0].drawItems)
            n += item.ulQuadNum;
        return n;
    }
    // The record of _vlmOlfDraw: slot 0, table text textNo, glyphs of 20, left-aligned.
    static layoutgen::ParamBlock record(int32_t textNo)
    {
        return layoutgen::ints({0, 0, textNo, 0, 20, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0})
            .f(0).f(0).f(0).f(0);
    }

    std::vector<uint8_t> image;
    _sOlfFontManager* olf = nullptr;
};

TEST_F(GameTextModules, ATableTextIsPutGlyphByGlyph)
{
    load(layoutgen::paramMom(_vlmOlfDraw::GetId(), record(0)), VlkDataInst::kKIND_OSFT);
    _vlmOlfDraw* m = make<_vlmOlfDraw>();
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->isDisabled());
    EXPECT_STREQ(m->text, "AB");
    olf->clear();
    frame(m, 1.0f);
    EXPECT_EQ(quads(), 2u) << "A and B";
    m->setTextSJIS("A");
    olf->clear();
    frame(m, 1.0f);
    EXPECT_EQ(quads(), 1u) << "the program's text replaces the table's";
}

TEST_F(GameTextModules, ATableNumberPastTheTableDisablesTheText)
{
    load(layoutgen::paramMom(_vlmOlfDraw::GetId(), record(40)), VlkDataInst::kKIND_OSFT);
    _vlmOlfDraw* m = make<_vlmOlfDraw>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isDisabled());
}

} // namespace
} // namespace gamemodtest
