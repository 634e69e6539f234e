// What the outline-font text modules share, without GL: the attribute word of their records,
// the anchor table, the cut of a long text on a whole character of its encoding, the edge
// colour; and on real modules over the shapes font: the anchored transform with its vertical
// offset and pixel snap, the colours handed to the text object, and the laid text's advance of
// the chain's matrix past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/text/OlfTestFonts.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/VlmOlfText.h"
#include "ui/modules/vlmOlfDraw.h"
#include "ui/modules/vlmOlfDraw2.h"

namespace olftextrulestest {
namespace {

TEST(OlfTextRules, TheAttributeWordOfBoldSlantEdgeAndShadow)
{
    const struct
    {
        int32_t bold, slant, edge, shadow;
        uint32_t word;
    } cases[] = {
        {0, 0, 0, 0, 0x1},  {1, 0, 0, 0, 0x21}, {2, 0, 0, 0, 0x1},      {-1, 0, 0, 0, 0x1},
        {0, 1, 0, 0, 0x5},  {0, 2, 0, 0, 0x9},  {0, 3, 0, 0, 0x11},     {0, 4, 0, 0, 0x1},
        {0, -1, 0, 0, 0x1}, {0, 0, 7, 0, 0x3},  {0, 0, 0, -2, 0x40001}, {1, 3, 1, 1, 0x40033},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VlmOlfAttributeWord(c.bold, c.slant, c.edge, c.shadow), c.word)
            << "bold " << c.bold << ", slant " << c.slant << ", edge " << c.edge << ", shadow "
            << c.shadow;
}

TEST(OlfTextRules, TheAnchorTableOfATenByFourText)
{
    const struct
    {
        int32_t align;
        float dx, dy;
    } cases[] = {{0, 0, 0},   {1, 0, 2},   {2, 0, 4},   {3, -5, 0}, {4, -5, 2}, {5, -5, 4},
                 {6, -10, 0}, {7, -10, 2}, {8, -10, 4}, {9, 0, 0},  {-1, 0, 0}, {1000, 0, 0}};
    for (const auto& c : cases) {
        float dx = 99, dy = 99;
        VlmOlfAnchor(c.align, 10, 4, dx, dy);
        EXPECT_EQ(dx, c.dx) << "anchor " << c.align;
        EXPECT_EQ(dy, c.dy) << "anchor " << c.align;
    }
}

TEST(OlfTextRules, ALongTextIsCutAt639BytesOnAWholeCharacter)
{
    const std::string a638(638, 'a'), a637(637, 'a'), a636(636, 'a');
    const struct
    {
        std::string text;
        int32_t encoding;
        uint32_t kept;
    } cases[] = {
        {std::string(700, 'a'), kVLM_ENCODING_UTF8, 639},
        {std::string(639, 'a'), kVLM_ENCODING_UTF8, 639},
        {a638 + "\xC3\xA9", kVLM_ENCODING_UTF8, 638}, // a two-byte character over the end
        {a637
             + "\xE3\x81\x82"
               "b",
         kVLM_ENCODING_UTF8, 637}, // a three-byte one
        {a636
             + "\xE3\x81\x82"
               "b",
         kVLM_ENCODING_UTF8, 639},                    // ends on the last byte
        {a638 + "\x82\xA0", kVLM_ENCODING_SJIS, 638}, // a double-byte character
        {a638 + "\xB1\xB1", kVLM_ENCODING_SJIS, 639}, // half-width kana: one byte each
        {a637
             + "\x82\xA0"
               "b",
         kVLM_ENCODING_SJIS, 639},
        {a638 + "\xA4\xA2", kVLM_ENCODING_EUC, 638},
        {a636
             + "\x8F\xB0\xA1"
               "b",
         kVLM_ENCODING_EUC, 639}, // a three-byte EUC character
        {a637 + "\x8F\xB0\xA1", kVLM_ENCODING_EUC, 637},
        {"ab\x82", kVLM_ENCODING_SJIS, 3}, // a lead byte before the end
        {"", kVLM_ENCODING_UTF8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VlmOlfCutLength(c.text.c_str(), c.encoding), c.kept)
            << c.text.size() << " bytes in encoding " << c.encoding;
    EXPECT_EQ(VlmOlfCutLength(nullptr, kVLM_ENCODING_UTF8), 0u);
    char out[kVLM_TEXT_BYTES];
    std::memset(out, 'x', sizeof out);
    VlmOlfCopyText(out, (a638 + "\x82\xA0").c_str(), kVLM_ENCODING_SJIS);
    EXPECT_EQ(std::strlen(out), 638u) << "terminated where the cut is";
    VlmOlfCopyText(out, nullptr, kVLM_ENCODING_SJIS);
    EXPECT_STREQ(out, "");
}

TEST(OlfTextRules, TheEdgeColourIsClampedAndOpaque)
{
    const _sSerial::_sColor8 c = VlmOlfEdgeColor(1.0f, 0.5f, 3.0f, 1.0f);
    EXPECT_EQ(c.color, _sSerial::_sColor8(255, 127, 255, 255).color);
    const _sSerial::_sColor8 d = VlmOlfEdgeColor(1.0f, -1.0f, 0.5f, 0.5f);
    EXPECT_EQ(d.color, _sSerial::_sColor8(127, 0, 63, 255).color);
}

// The text modules over the shapes font in slot 0 of the outline-font manager.
class OlfModules : public gamemodtest::GameModuleRig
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
    // The text's box as the module's text object measures it.
    static std::pair<long, long> measure(_sOlfFont& font, const char* text)
    {
        long w = 0, h = 0, top = 0, left = 0;
        _sOlfFont::_nEncodingID = 0;
        font.getBoundingInfoByString(text, w, h, top, left);
        return {w, h};
    }

    std::vector<uint8_t> image;
    _sOlfFontManager* olf = nullptr;
};

// _vlmOlfDraw: slot 0, table text 1 ("ABCDE"), glyphs of 20, the anchor, y offset and shadow
// given.
layoutgen::ParamBlock drawRecord(int32_t align, int32_t yOffset, int32_t shadow = 0)
{
    return layoutgen::ints({0, 0, 1, 0, 20, 0, 0, align, 0, 0, 0, yOffset, shadow, 3, -4})
        .f(0.5f)
        .f(1)
        .f(0)
        .f(0.5f);
}

TEST_F(OlfModules, ATextStandsWhereItsAnchorAndYOffsetPutItOnWholePixels)
{
    for (int32_t align : {0, 4, 8, 9}) {
        load(layoutgen::paramMom(_vlmOlfDraw::GetId(), drawRecord(align, 3)),
             VlkDataInst::kKIND_OSFT);
        _vlmOlfDraw* m = make<_vlmOlfDraw>();
        ASSERT_NE(m, nullptr);
        ASSERT_STREQ(m->text, "ABCDE");
        // The leaf moved by 0.75 along x: the snap cuts the offset, not the matrix.
        ZrMatrix at;
        ZrMatrixInit(&at);
        at.m[0][3] = 0.75f;
        frame(m, 1.0f, &at);
        const auto [w, h] = measure(*m->font, "ABCDE");
        ASSERT_GT(w, 0);
        float dx = 0, dy = 0;
        VlmOlfAnchor(align, float(w), float(h), dx, dy);
        EXPECT_EQ(m->font->mtxTransform.m[0][3], 0.75f + float(int32_t(dx))) << "anchor " << align;
        EXPECT_EQ(m->font->mtxTransform.m[1][3], float(int32_t(dy + 3.0f))) << "anchor " << align;
        EXPECT_EQ(m->font->ulWidth, 20u);
        EXPECT_EQ(m->font->ulHeight, 20u) << "height 0: square glyphs";
    }
}

TEST_F(OlfModules, TheTextAndShadowColoursComeFromTheLeaf)
{
    load(layoutgen::paramMom(_vlmOlfDraw::GetId(), drawRecord(0, 0, 1)), VlkDataInst::kKIND_OSFT);
    _vlmOlfDraw* m = make<_vlmOlfDraw>();
    ASSERT_NE(m, nullptr);
    leaf.color = {1.0f, 0.5f, 0.25f, 1.0f};
    frame(m, 1.0f);
    // Text: the leaf's channels times 255, cut. Shadow: leaf x factor (0.5, 1, 0) x intensity 0.5,
    // alpha the leaf's x 0.5.
    EXPECT_EQ(m->font->aColor[0].color, _sSerial::_sColor8(255, 127, 63, 255).color);
    EXPECT_EQ(m->font->aColor[3].color, m->font->aColor[0].color);
    EXPECT_EQ(m->font->aShadowColor[0].color, _sSerial::_sColor8(63, 63, 0, 127).color);
    EXPECT_EQ(m->font->fShadowX, 3.0f);
    EXPECT_EQ(m->font->fShadowY, -4.0f);
    EXPECT_EQ(m->font->ulFlags & 0x40000u, 0x40000u);
}

// _vlmOlfDraw2: slot 0, table text 1, glyphs of 20, the anchor, box anchoring and advances given.
layoutgen::ParamBlock draw2Record(int32_t align, int32_t advanceX, int32_t advanceY)
{
    std::vector<int32_t> w(30, 0);
    w[2] = 1;
    w[4] = 20;
    w[9] = align;
    w[10] = 1; // anchored on the measured box
    w[12] = -1;
    w[28] = advanceX;
    w[29] = advanceY;
    return layoutgen::ints(w);
}

TEST_F(OlfModules, TheLaidTextMovesTheChainPastItself)
{
    // d by anchor group and mode: w, 0 or w left-anchored; w/2, -w/2 centred; 0, -w, w right.
    const struct
    {
        int32_t align, advanceX;
        int halves; // d in half widths
    } cases[] = {{0, 1, 2}, {0, 2, 0},  {1, 3, 2}, {4, 1, 1}, {4, 2, -1}, {5, 5, 1},
                 {8, 1, 0}, {6, 2, -2}, {7, 3, 2}, {9, 2, 2}, {-1, 1, 2}};
    for (const auto& c : cases) {
        load(layoutgen::paramMom(_vlmOlfDraw2::GetId(), draw2Record(c.align, c.advanceX, 0)),
             VlkDataInst::kKIND_OSFT);
        _vlmOlfDraw2* m = make<_vlmOlfDraw2>();
        ASSERT_NE(m, nullptr);
        ZrMatrix chain;
        ZrMatrixInit(&chain);
        m->_serverExec(&chain, 1.0f);
        const int32_t w = m->textBounds[0];
        ASSERT_GT(w, 1);
        const int32_t d = c.halves == 2    ? w
                          : c.halves == -2 ? -w
                          : c.halves == 1  ? w / 2
                          : c.halves == -1 ? -(w / 2)
                                           : 0;
        EXPECT_EQ(chain.m[0][3], float(d)) << "anchor " << c.align << ", mode " << c.advanceX;
        EXPECT_EQ(chain.m[1][3], 0.0f);
    }
}

TEST_F(OlfModules, TheLaidTextMovesTheChainDownOrUpByItsLine)
{
    for (int32_t mode : {1, 2, 3}) {
        load(layoutgen::paramMom(_vlmOlfDraw2::GetId(), draw2Record(0, 0, mode)),
             VlkDataInst::kKIND_OSFT);
        _vlmOlfDraw2* m = make<_vlmOlfDraw2>();
        ASSERT_NE(m, nullptr);
        ZrMatrix chain;
        ZrMatrixInit(&chain);
        m->_serverExec(&chain, 1.0f);
        const int32_t e = std::max(m->textBounds[1], m->lineHeight);
        ASSERT_GT(e, 0);
        EXPECT_EQ(chain.m[1][3], mode == 2 ? float(e) : -float(e)) << "mode " << mode;
        EXPECT_EQ(chain.m[0][3], 0.0f);
        // An empty text: no width, the line height of the last text laid out.
        m->setText("");
        ZrMatrixInit(&chain);
        m->_serverExec(&chain, 1.0f);
        EXPECT_EQ(m->textBounds[0], 0);
        EXPECT_EQ(chain.m[1][3], mode == 2 ? float(m->lineHeight) : -float(m->lineHeight));
    }
}

} // namespace
} // namespace olftextrulestest
