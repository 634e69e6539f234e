// The bitmap-font text modules without GL, over the fixture text table and the sample font: the
// font set line (text, opacity, corner colours, position and scale from the draw matrix), the
// text box (palette and its re-blends, box size and alignment, variables) and the easy text box
// (fixed box, anchor offset, the frame and the primitive state it leaves as it found it), and
// the modules that stay disabled.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/SarithTextTable.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/momentum/vlmFontSet.h"
#include "layout/momentum/vlmTextBox.h"
#include "layout/momentum/vlmTextBoxEasy.h"
#include "layout/momentum/VlmText.h"
#include "tests/layout/ModuleTestSupport.h"
#include "text/Lib_sFontDef.h"

namespace textmodulestest {
namespace {

using layoutgen::FontSetParams;
using layoutgen::TextBoxEasyParams;
using layoutgen::TextBoxParams;

// The resource kind that start() loads unless a test passes another one; the font set test passes
// 0 to get a leaf whose resource is not a font.
constexpr uint32_t kOSFT = VlkDataInst::kKIND_OSFT;

class TextModules : public moduletest::ModuleRig
{
protected:
    // The palette maximum and the encoding are static, so a value set in one test would reach the
    // next one. Several tests count on a maximum of 2 without setting it, for example the one
    // where a change of leaf colour re-blends entries 0 and 1 but not 2.
    void TearDown() override
    {
        _vlmTextBox::setColorPalleteMax(2);
        _sFont::_idEncoding = 0;
        ModuleRig::TearDown();
    }

    // Wraps the block in a record with the given module number, loads it with the resource kind
    // and makes the module from it. Each call loads again; a test that needs a second module over
    // the same loaded record and text table calls make() alone. The result may be null, so callers
    // assert on it first.
    template <class T>
    T* start(const layoutgen::ParamBlock& block, uint32_t id, uint32_t kind = kOSFT)
    {
        load(layoutgen::paramMom(id, block), kind);
        return make<T>();
    }

    // Valid only while a kOSFT leaf is loaded: static_cast checks nothing at run time, and the
    // resource of a leaf of kind 0 is no font.
    sarith_text_table_morvane::SarithTextTable* table() const
    {
        return static_cast<OvSarithFont*>(static_cast<OvContainer*>(leaf.resource))->GetTextTable();
    }

    // The glyph items of the frame, shadows included.
    size_t glyphCount() const { return glyphs().size(); }
};

// ---- 1000 ----

TEST_F(TextModules, TheFontSetTakesItsTextAndPacksOpacityIntoEveryCorner)
{
    // The opacity is held to 0 to 1, multiplied by 255 and cut to a whole number: 0.5 gives 127.5
    // and so 127, 1.5 gives 255 and -0.5 gives 0. NAN must come out as 0 too, although it compares
    // false with both limits.
    const struct
    {
        float opacity;
        uint32_t alpha;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {1.5f, 255}, {-0.5f, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        FontSetParams p;
        p.text = 0;
        p.opacity = c.opacity;
        p.rgb[1][0] = 0x110;  // low 8 bits: 0x10
        p.rgb[1][1] = 0x20;
        p.rgb[1][2] = 0x30;
        _vlmFontSet* m = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->IsDisabled());
        EXPECT_STREQ(m->_text.text.getText(), "AB");
        EXPECT_EQ(m->_font.pFontManager, &fonts);
        // Corner 0 was given no colour and so shows the default white, while corner 1 shows its
        // own. Both carry the same alpha in the top byte, since one opacity serves the whole line.
        EXPECT_EQ(m->_font.aColor[0], c.alpha << 24 | 0xFFFFFFu) << c.opacity;
        EXPECT_EQ(m->_font.aColor[1], c.alpha << 24 | 0x102030u) << c.opacity;
    }
}

TEST_F(TextModules, AFontSetWithoutItsTextOrOffAFontLeafNeverDraws)
{
    const int32_t count = 5; // texts of the fixture table
    // The valid numbers are 0 to 4, so these are one below the range, one past its end and one far
    // outside it.
    for (int32_t number : {-1, count, 1 << 30}) {
        FontSetParams p;
        p.text = number;
        _vlmFontSet* m = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->IsDisabled()) << number;
        EXPECT_EQ(m->_font.pFontManager, nullptr) << number;
        newFrame();
        frame(m, 1.0f);
        m->initializeState(0.0f); // a restart does not bring the text back
        frame(m, 1.0f);
        // Covers the frame before the restart and the one after it.
        EXPECT_EQ(glyphCount(), 0u) << number;
    }
    // A model leaf: its resource is a list record, never read as a font.
    FontSetParams p;
    _vlmFontSet* model = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->IsDisabled());
    // No font manager in the environment.
    g_pEnv->SetFontManager(nullptr);
    // The module looks for the font manager while it is made, so the environment has to be without
    // one before start() runs; clearing it afterwards would not test this path.
    _vlmFontSet* unbound = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000);
    ASSERT_NE(unbound, nullptr);
    EXPECT_TRUE(unbound->IsDisabled());
    g_pEnv->SetFontManager(&fonts);
}

TEST_F(TextModules, TheFontSetLineFollowsTheDrawMatrixInWholePixels)
{
    // The fraction of the translation is dropped toward zero, not rounded down: 10.7 + 5 gives 15,
    // and -10.7 gives -10 where rounding down would give -11. The depth keeps its fraction.
    const struct
    {
        float tx, ty;
        int32_t dx, dy;
        float sx, sy;
        bool turned;
        float x, y, scaleX, scaleY;
    } cases[] = {
        {10.7f, 3.2f, 5, 0, 1, 1, false, 15.0f, 3.0f, 1.0f, 1.0f},
        {-10.7f, -3.9f, 0, 2, 1, 1, false, -10.0f, -1.0f, 1.0f, 1.0f},
        {0, 0, 0, 0, 2, 3, false, 0.0f, 0.0f, 2.0f, 3.0f},
        {0, 0, 0, 0, 1, 1, true, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        FontSetParams p;
        p.x = c.dx;
        p.y = c.dy;
        p.depth = 0.25f;
        p.shadow = 2; // only 1 switches it on
        _vlmFontSet* m = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->_font.bShadow);
        ZrMatrix matrix;
        ZrMatrixInit(&matrix);
        ZrMatrixTranslateXYZ(&matrix, c.tx, c.ty, 1.0f);
        // The turned case expects a scale of 1 on both axes. A rotation makes the diagonal
        // elements of the matrix smaller than 1, so the scale has to come from the lengths of the
        // axes and cannot be read off the diagonal.
        if (c.turned)
            ZrMatrixRotateZ(&matrix, 5000);
        ZrMatrixScaleXYZ(&matrix, c.sx, c.sy, 1.0f);
        newFrame();
        frame(m, 1.0f, &matrix);
        EXPECT_FLOAT_EQ(m->_font.fX, c.x);
        EXPECT_FLOAT_EQ(m->_font.fY, c.y);
        EXPECT_NEAR(m->_font.fScaleX, c.scaleX, 1e-6f);
        EXPECT_NEAR(m->_font.fScaleY, c.scaleY, 1e-6f);
        EXPECT_FLOAT_EQ(m->_font.fZ, 1.25f) << "depth offset plus the translation's z";
        EXPECT_EQ(glyphCount(), 2u) << "one quad a glyph of \"AB\"";
    }
}

TEST_F(TextModules, AnEmptyTextStillLaysOutNothingAndTheShadowDoublesTheQuads)
{
    FontSetParams p;
    p.text = 3; // ""
    _vlmFontSet* m = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000);
    ASSERT_NE(m, nullptr);
    // An empty text is still a text: the module stays enabled and has no glyph to lay out, whereas
    // a number outside the table disables it.
    EXPECT_FALSE(m->IsDisabled());
    newFrame();
    frame(m, 1.0f);
    EXPECT_EQ(glyphCount(), 0u);

    p.text = 1; // "ABCDE"
    p.shadow = 1;
    _vlmFontSet* shadowed = start<_vlmFontSet>(layoutgen::fontSetBlock(p), 1000);
    ASSERT_NE(shadowed, nullptr);
    newFrame();
    frame(shadowed, 1.0f);
    // Five glyphs with one shadow quad each: 5 x 2 = 10.
    EXPECT_EQ(glyphCount(), 10u);
    // An encoding the program never sets converts as UTF-8.
    _sFont::_idEncoding = 9;
    newFrame();
    frame(shadowed, 1.0f);
    EXPECT_EQ(glyphCount(), 10u);
}

// ---- 1001 ----

TextBoxParams paletteBox()
{
    TextBoxParams p;
    p.text = 0;
    p.opacity = 0.5f;
    // Three entries of four corner colours, each as red, green and blue. The third entry is read
    // only when the maximum is raised to 3, and its 9s make it easy to tell from the default
    // white.
    p.palette = {{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}},
                 {{255, 255, 255}, {200, 100, 0}, {1, 2, 3}, {4, 5, 6}},
                 {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
    return p;
}

TEST_F(TextModules, TheTextBoxPaletteTakesItsFirstEntriesAndWhiteForTheRest)
{
    // The maximum is set before start() because the palette is filled while the module is made. 2
    // leaves the third entry of the list unused, 0 ignores the whole list and 3 uses all of it.
    for (uint8_t max : {uint8_t(2), uint8_t(0), uint8_t(3)}) {
        _vlmTextBox::setColorPalleteMax(max);
        _vlmTextBox* m = start<_vlmTextBox>(layoutgen::textBoxBlock(paletteBox()), 1001);
        ASSERT_NE(m, nullptr);
        // Opacity 0.5 as alpha, 127.5 cut to 127. The white entries that are not in the list carry
        // it as well.
        const uint32_t a = 127u << 24;
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t expected0 = i == 0 && max > 0   ? a | 0x0A141Eu
                                       : i == 1 && max > 1 ? a | 0xFFFFFFu
                                       : i == 2 && max > 2 ? a | 0x090909u
                                                           : a | 0xFFFFFFu;
            EXPECT_EQ(m->_box.aPalette[i][0], expected0) << "max " << int(max) << " entry " << i;
        }
        // Corner 0 of entry 1 is white in the list, so the loop above cannot tell it from the
        // default. Corner 1 is (200, 100, 0), or 0xC86400, and shows that the entry really came
        // from the list.
        if (max > 1) {
            EXPECT_EQ(m->_box.aPalette[1][1], a | 0xC86400u);
        }
    }
}

TEST(TextBlend, EachModeCombinesTheLeafColourAsItsRuleSays)
{
    // Worked by channel. Multiply: 0x0A x 0xFF is 2550, and div 256 gives 9; alpha is multiplied
    // too. Add: a leaf red of 0xFF masked by alpha 0x80 is 0x80, plus 0x10 gives 0x90. Select:
    // with leaf alpha 0x0F the leaf's 0xF0 keeps no bit, and the palette's 0x0F loses all of its
    // bits to the inverted mask, which leaves black.
    const struct
    {
        int32_t mode;
        uint32_t colour, leaf, blended;
    } cases[] = {
        // Multiply: (own x leaf) div 256 on all four channels; opaque white turns 255 into 254.
        {0, 0xFF0A141Eu, 0xFFFFFFFFu, 0xFE09131Du},
        {0, 0x80FF8040u, 0x80808080u, 0x407F4020u},
        // Add: red, green, blue plus the leaf's masked by its alpha, saturated; alpha kept.
        {1, 0x7F102030u, 0xFFFFFFFFu, 0x7FFFFFFFu},
        {1, 0x7F102030u, 0x80FF0000u, 0x7F902030u},
        // Select by alpha, bitwise: all the leaf's at alpha 255, all the palette's at 0.
        {2, 0x7F102030u, 0xFF405060u, 0x7F405060u},
        {2, 0x7F102030u, 0x00405060u, 0x7F102030u},
        {2, 0x7F0F0F0Fu, 0x0FF0F0F0u, 0x7F000000u},
        // Any other mode: unchanged.
        {3, 0x7F102030u, 0xFF405060u, 0x7F102030u},
        {-1, 0x7F102030u, 0xFF405060u, 0x7F102030u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VlmBlendLeafColor(c.colour, c.leaf, c.mode), c.blended)
            << "mode " << c.mode << std::hex << " colour " << c.colour << " leaf " << c.leaf;
}

TEST_F(TextModules, ThePaletteIsReBlendedOnlyWhenTheLeafColourChanges)
{
    TextBoxParams p = paletteBox();
    p.blend = 1; // add
    _vlmTextBox* m = start<_vlmTextBox>(layoutgen::textBoxBlock(p), 1001);
    ASSERT_NE(m, nullptr);
    const uint32_t a = 127u << 24;
    // Opaque white from the first frame: never a re-blend, the palette as made.
    leaf.subColor = {1, 1, 1, 1};
    newFrame();
    frame(m, 1.0f);
    // Adding opaque white would have turned this entry into 0xFFFFFF, so the untouched colour
    // shows that no blend ran.
    EXPECT_EQ(m->_box.aPalette[0][0], a | 0x0A141Eu);
    // Another colour, then opaque white again: in add mode every red, green and blue is 255.
    leaf.subColor = {1, 0, 0, 1};
    frame(m, 1.0f);
    // Red is 0x0A + 0xFF, held at 0xFF; the leaf's green and blue are 0, so 0x14 and 0x1E stay.
    EXPECT_EQ(m->_box.aPalette[0][0], a | 0xFF141Eu);
    EXPECT_EQ(m->_box.aPalette[2][0], a | 0xFFFFFFu) << "entries from the maximum on stay";
    leaf.subColor = {1, 1, 1, 1};
    frame(m, 1.0f);
    EXPECT_EQ(m->_box.aPalette[0][0], a | 0xFFFFFFu);
    EXPECT_EQ(m->_box.aPalette[1][2], a | 0xFFFFFFu);

    // A maximum of 0: all white, nothing re-blended whatever the leaf does.
    _vlmTextBox::setColorPalleteMax(0);
    // Mode 0 multiplies, so a leaf colour of one half would darken white to 0x7E. Entries that are
    // still white therefore prove that none was blended.
    p.blend = 0;
    _vlmTextBox* none = start<_vlmTextBox>(layoutgen::textBoxBlock(p), 1001);
    ASSERT_NE(none, nullptr);
    leaf.subColor = {0.5f, 0.5f, 0.5f, 0.5f};
    newFrame();
    frame(none, 1.0f);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(none->_box.aPalette[i][3], a | 0xFFFFFFu) << i;
}

TEST_F(TextModules, TheBoxIsSizedByTheDrawMatrixAndAlignedAboutItsAnchor)
{
    // The alignment runs through a 3 x 3 grid: the remainder by 3 moves the box left by none, half
    // or all of its width, the quotient moves it up by none, half or all of its height. The anchor
    // is (20, 30), from 15.9 cut to 15 plus 5 and 32.5 cut to 32 minus 2. Alignment 4 with a width
    // of 100 x 1.5 = 150 gives x = 20 - 75. The size is scaled before the shift, and half of 101
    // counts as 50.
    const struct
    {
        int32_t width, height, alignment;
        float sx, sy;
        float boxW, boxH, x, y;
    } cases[] = {
        {100, 50, 4, 1.5f, 1.0f, 150, 50, 20 - 75, 30 + 25},
        {100, 50, 0, 1.0f, 1.0f, 100, 50, 20, 30},
        {100, 50, 2, 1.0f, 1.0f, 100, 50, 20 - 100, 30},
        {100, 50, 8, 1.0f, 2.0f, 100, 100, 20 - 100, 30 + 100},
        {101, 51, 7, 1.0f, 1.0f, 101, 51, 20 - 50, 30 + 51},
        {100, 50, 9, 1.0f, 1.0f, 100, 50, 20, 30},
        {100, 50, -1, 1.0f, 1.0f, 100, 50, 20, 30},
    };
    for (const auto& c : cases) {
        TextBoxParams p;
        p.width = c.width;
        p.height = c.height;
        p.alignment = c.alignment;
        p.x = 5;
        p.y = -2;
        // The block's own scale enlarges the glyphs but not the box: the expected widths contain
        // only the matrix scale, while fScaleX is the product of both.
        p.scaleX = 2.0f;
        _vlmTextBox* m = start<_vlmTextBox>(layoutgen::textBoxBlock(p), 1001);
        ASSERT_NE(m, nullptr);
        ZrMatrix matrix;
        ZrMatrixInit(&matrix);
        ZrMatrixTranslateXYZ(&matrix, 15.9f, 32.5f, 3.0f);
        ZrMatrixScaleXYZ(&matrix, c.sx, c.sy, 1.0f);
        newFrame();
        frame(m, 1.0f, &matrix);
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
        EXPECT_FLOAT_EQ(m->_box.fWidth, c.boxW);
        EXPECT_FLOAT_EQ(m->_box.fHeight, c.boxH);
        EXPECT_FLOAT_EQ(m->_box.fPosX, c.x);
        EXPECT_FLOAT_EQ(m->_box.fPosY, c.y);
        EXPECT_FLOAT_EQ(m->_box.fScaleX, 2.0f * c.sx);
        EXPECT_FLOAT_EQ(m->_box.fDepth, 3.0f);
        // A number outside 0 to 8 is laid out as 0, and the box is placed as for 0 as well.
        EXPECT_EQ(m->_box.lLayoutMode, c.alignment >= 0 && c.alignment <= 8 ? c.alignment : 0);
        EXPECT_EQ(glyphCount(), 2u);
    }

    // An engine-wide encoding the program never sets converts as UTF-8 here too.
    {
        TextBoxParams p;
        _vlmTextBox* m = start<_vlmTextBox>(layoutgen::textBoxBlock(p), 1001);
        ASSERT_NE(m, nullptr);
        _sFont::_idEncoding = 7;
        newFrame();
        frame(m, 1.0f);
        EXPECT_EQ(glyphCount(), 2u);
        EXPECT_EQ(_sFont::_idEncoding, 7) << "the setting is left as it was";
        _sFont::_idEncoding = 0;
    }

    // A scale of 0.004 on x makes a 200 wide box 0 wide: nothing that frame.
    TextBoxParams p;
    _vlmTextBox* m = start<_vlmTextBox>(layoutgen::textBoxBlock(p), 1001);
    ASSERT_NE(m, nullptr);
    ZrMatrix thin;
    ZrMatrixInit(&thin);
    // 200 x 0.004 is 0.8, which is cut to 0. The height is unaffected, so one empty side is enough
    // to drop the text.
    ZrMatrixScaleXYZ(&thin, 0.004f, 1.0f, 1.0f);
    newFrame();
    frame(m, 1.0f, &thin);
    EXPECT_EQ(glyphCount(), 0u);
}

TEST_F(TextModules, VariablesComeFromTheTrunksRecordedValuesElseFromTheDefaults)
{
    TextBoxParams p;
    p.text = 2;
    _vlmTextBox* defaults = start<_vlmTextBox>(layoutgen::textBoxBlock(p), 1001);
    ASSERT_NE(defaults, nullptr);
    // With nothing recorded for the trunk the module makes its own array from the defaults of text
    // 2, here the single integer 42, and points the box at it.
    ASSERT_NE(defaults->_pOwnVariables, nullptr);
    EXPECT_EQ(defaults->_box.pVariables, defaults->_pOwnVariables);
    ASSERT_EQ(defaults->_box.ulVariableNum, 1u);
    EXPECT_EQ(defaults->_box.pVariables[0].type, _sFontDef::kTYPE_SIGNED_INTEGER);
    EXPECT_EQ(defaults->_box.pVariables[0].iValue, 42);

    _sFontDef::Variant values[2];
    values[0].iValue = 5;
    values[1].type = _sFontDef::kTYPE_FLOAT;
    values[1].fValue = 2.5f;
    // Recorded for this trunk before the module is made (same table, same record).
    table()->setUserData(&trunk, values, 2);
    _vlmTextBox* recorded = make<_vlmTextBox>();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->_pOwnVariables, nullptr);
    // The box points straight at the recorded array and the module makes none of its own, so the
    // array must live as long as the module may draw. The count comes from the recording too: 2,
    // although the text has one default.
    EXPECT_EQ(recorded->_box.pVariables, values);
    EXPECT_EQ(recorded->_box.ulVariableNum, 2u);
    // The values are local to this test, so the table must forget them before they go out of
    // scope.
    table()->clearUserData();
}

// ---- 1002 ----

TEST_F(TextModules, TheEasyBoxIsPlacedOnceByItsAlignment)
{
    // The box is placed on the same grid as the text box, but the results are checked straight
    // after start(), before any frame. The offset leads from the centre of the box to its anchor:
    // 100 x 40 at alignment 0 has its centre at (50, -20), hence (-50, 20). Halves are whole
    // numbers, 101 giving 50. Unlike alignment 0, the unknown alignment 12 leaves the offset at
    // zero.
    const struct
    {
        int32_t width, height, alignment, x, y;
        int32_t boxX, boxY, offsetX, offsetY;
    } cases[] = {
        {101, 40, 2, 0, 0, -101, 0, 50, 20},
        {100, 40, 4, 7, 3, 7 - 50, 3 + 20, 0, 0},
        {100, 40, 0, 0, 0, 0, 0, -50, 20},
        {100, 40, 8, 0, 0, -100, 40, 50, -20},
        {100, 40, 12, 4, 4, 4, 4, 0, 0},
    };
    for (const auto& c : cases) {
        TextBoxEasyParams p;
        p.width = c.width;
        p.height = c.height;
        p.alignment = c.alignment;
        p.x = c.x;
        p.y = c.y;
        _vlmTextBoxEasy* m = start<_vlmTextBoxEasy>(layoutgen::textBoxEasyBlock(p), 1002);
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
        EXPECT_EQ(m->_boxX, c.boxX);
        EXPECT_EQ(m->_boxY, c.boxY);
        EXPECT_EQ(m->_anchorOffsetX, c.offsetX);
        EXPECT_EQ(m->_anchorOffsetY, c.offsetY);
    }
}

TEST_F(TextModules, AnOlderEasyBlockHasNoFittingWrapOrFrame)
{
    TextBoxEasyParams p;
    p.words = 18;
    // Set on purpose although the 18 word block is too short to deliver it: the missing frame
    // vertices below show that it was not read.
    p.frameKind = 1;
    // One entry only, while the maximum is 2: entry 1 has to become white and must not be read
    // from beyond the list.
    p.palette = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    _vlmTextBoxEasy* m = start<_vlmTextBoxEasy>(layoutgen::textBoxEasyBlock(p), 1002);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_box.ucFlags, _sFontTextBox::FLAG_KINSOKU);
    EXPECT_EQ(m->_pFrameVertices, nullptr);
    EXPECT_EQ(m->_box.drawItem.lSortGroup, -1);
    EXPECT_EQ(m->_box.aPalette[0][1], 0xFF040506u) << "entry 0 from the list";
    EXPECT_EQ(m->_box.aPalette[1][0], 0xFFFFFFFFu) << "entry 1 white";
    // Both are re-blended when the leaf colour changes (maximum 2, one entry in the list).
    leaf.subColor = {0.5f, 0.5f, 0.5f, 1.0f};
    newFrame();
    frame(m, 1.0f);
    EXPECT_EQ(m->_box.aPalette[0][1], VlmBlendLeafColor(0xFF040506u, 0xFF7F7F7Fu, 0));
    // White times the leaf's 0x7F is 255 x 127 div 256 = 126, or 0x7E, and alpha 255 x 255 div 256
    // = 0xFE. Entry 2 lies past the maximum and keeps its 0xFF.
    EXPECT_EQ(m->_box.aPalette[1][0], 0xFE7E7E7Eu);
    EXPECT_EQ(m->_box.aPalette[2][0], 0xFFFFFFFFu);
    EXPECT_EQ(packetCount(), 0u) << "no frame";

    // At 27 words the block also delivers the fitting, the word wrap and the sort group, which was
    // -1 for the short block. FLAG_KINSOKU is set for both lengths.
    p.words = 27;
    p.frameKind = 3;
    p.fitWidth = 1;
    p.fitHeight = 1;
    p.wordWrap = 1;
    p.sortGroup = 9;
    _vlmTextBoxEasy* newer = start<_vlmTextBoxEasy>(layoutgen::textBoxEasyBlock(p), 1002);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->_pFrameVertices, nullptr) << "frame kind 3 has no frame";
    EXPECT_EQ(newer->_box.ucFlags, _sFontTextBox::FLAG_KINSOKU | _sFontTextBox::FLAG_FIT_WIDTH
                                       | _sFontTextBox::FLAG_KEEP_ASPECT
                                       | _sFontTextBox::FLAG_SPACE_BREAK);
    EXPECT_EQ(newer->_box.drawItem.lSortGroup, 9);
}

// The centre of the queued frame: the mean of its corners (positions only, three floats each).
_sSerial::_sVector3d frameCentre(const scenePacket* packet)
{
    // The packet must hold at least four vertices. The order of the corners does not matter to the
    // mean, so the tests do not depend on how the quad is wound.
    const float* v = static_cast<const float*>(packet->pVertexData);
    _sSerial::_sVector3d c{0, 0, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        c.x += v[3 * i] / 4.0f;
        c.y += v[3 * i + 1] / 4.0f;
        c.z += v[3 * i + 2] / 4.0f;
    }
    return c;
}

TEST_F(TextModules, TheFrameTurnsWithTheDrawMatrixAndThePrimitiveStateIsPutBack)
{
    TextBoxEasyParams p;
    p.width = 100;
    p.height = 40;
    p.alignment = 0;
    p.depth = 2.0f;
    p.frameKind = 1;
    // Only the low 8 bits count, so 0x110 becomes 0x10. With alpha 128 in the top byte the packed
    // colour is 0x80102233.
    p.frame[0] = 0x110;
    p.frame[1] = 0x22;
    p.frame[2] = 0x33;
    p.frame[3] = 128;
    _vlmTextBoxEasy* m = start<_vlmTextBoxEasy>(layoutgen::textBoxEasyBlock(p), 1002);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->_frameVertexNum, 4u);
    // Taken before the first frame, to be compared once both frames have been drawn.
    const _sSerial::_sColor8 colour = _sPrimitive::uColorCurrent;
    const bool blend = _sPrimitive::bEnableAlphaBlendCurrent;
    const uint16_t group = _sPrimitive::usSortGroupCurrent;
    g_pEnv->SetSortGroup(6);

    newFrame();
    frame(m, 1.0f);
    ASSERT_EQ(packetCount(), 1u);
    const _sSerial::_sVector3d still = frameCentre(packet(0));
    // The box hangs down from its top left corner at (0, 0), so its centre is at (100 / 2, -40 /
    // 2).
    EXPECT_FLOAT_EQ(still.x, 50.0f);
    EXPECT_FLOAT_EQ(still.y, -20.0f);
    EXPECT_FLOAT_EQ(still.z, 1.5f) << "half a unit behind the text";
    EXPECT_EQ(packet(0)->pAttribute->Color.color, 0x80102233u);
    EXPECT_TRUE(packet(0)->pAttribute->isAlphaBlend) << "alpha 128";
    EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 6u) << "the environment's group";
    EXPECT_EQ(glyphCount(), 2u);

    // A quarter turn about z turns it about the anchor (0, 0): (50, -20) goes to (20, 50).
    ZrMatrix turn;
    ZrMatrixInit(&turn);
    // 16384 is a quarter turn, which takes (x, y) to (-y, x).
    ZrMatrixRotateZ(&turn, 16384);
    newFrame();
    frame(m, 1.0f, &turn);
    ASSERT_EQ(packetCount(), 1u);
    const _sSerial::_sVector3d turned = frameCentre(packet(0));
    EXPECT_NEAR(turned.x, 20.0f, 1e-3f);
    EXPECT_NEAR(turned.y, 50.0f, 1e-3f);

    EXPECT_EQ(_sPrimitive::uColorCurrent, colour) << "nothing drawn later inherits the frame's";
    EXPECT_EQ(_sPrimitive::bEnableAlphaBlendCurrent, blend);
    EXPECT_EQ(_sPrimitive::usSortGroupCurrent, group);
    EXPECT_TRUE(_sPrimitive::matrixCurrent == _sSerial::_sMatrix34::unit);

    // Alpha 255 draws it opaque, an outline as a closed line strip of five corners.
    p.frame[3] = 255;
    p.frameKind = 2;
    // A group of its own takes the place of the environment's, which is still 6 here.
    p.sortGroup = 12;
    _vlmTextBoxEasy* outline = start<_vlmTextBoxEasy>(layoutgen::textBoxEasyBlock(p), 1002);
    ASSERT_NE(outline, nullptr);
    newFrame();
    frame(outline, 1.0f);
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_FALSE(packet(0)->pAttribute->isAlphaBlend);
    EXPECT_EQ(packet(0)->ulVertexCount, 5u);
    EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 12u);
}

TEST_F(TextModules, AVanishingGlyphScaleOrAnEmptyBoxDrawsNothing)
{
    // One case for each way to end up with nothing: a glyph scale close to zero in a good box, no
    // width, and no height. All of them ask for a frame, so the packet count shows that the frame
    // is left out together with the text. The module itself is still made.
    const struct
    {
        float scaleX;
        int32_t width, height;
    } cases[] = {{0.0001f, 100, 40}, {1.0f, 0, 40}, {1.0f, 100, 0}};
    for (const auto& c : cases) {
        TextBoxEasyParams p;
        p.scaleX = c.scaleX;
        p.width = c.width;
        p.height = c.height;
        p.frameKind = 1;
        _vlmTextBoxEasy* m = start<_vlmTextBoxEasy>(layoutgen::textBoxEasyBlock(p), 1002);
        ASSERT_NE(m, nullptr);
        newFrame();
        frame(m, 1.0f);
        EXPECT_EQ(glyphCount(), 0u) << c.scaleX << " " << c.width << " " << c.height;
        EXPECT_EQ(packetCount(), 0u);
    }
}

} // namespace
} // namespace textmodulestest
