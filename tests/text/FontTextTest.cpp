// Bitmap-font text without GL: the manager's buffers and draw lists, and the quads a text object
// queues (positions, texture corners, colours, shadows, vertical writing, 3D), its metrics and
// its conversions into the string buffer. The font's page scene is read, not uploaded.
#include "engine/scene/math/sVector2d.h"
#include "text/CodeUtils.h"
#include "text/Glyph.h"
#include "text/sFont.h"
#include "text/sFontGlyph.h"
#include "text/sFontManager.h"
#include "tests/text/FontTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace fonttest {
namespace {

// 'X' is the glyph of the layout examples: advance 20, image 16 x 22 (18 x 24 with its border),
// origin (1, 2), in a font of ascent 22 and margin 1. 'M' is missing, ' ' a blank.
fontgen::FontSpec layoutFont()
{
    // The arguments of block are code, image width and height, advance, then origin x and y. An
    // image's top lies ascent minus origin y below the pen: for 'Y' that is 22 - 6 = 16, and its
    // height of 6 puts the bottom on the baseline at 22. The expected coordinates in the tests
    // below are worked out from these numbers, so a change here moves them.
    fontgen::FontSpec spec;
    spec.maxAscent = 22;
    spec.maxDescent = 4;
    spec.lineHeight = 26;
    spec.glyphMargin = 1;
    spec.pageSize = 64;
    spec.glyphs.push_back(block('X', 16, 22, 20, 1, 2));
    spec.glyphs.push_back(block('Y', 4, 6, 7, 0, 6));
    spec.glyphs.push_back(block('2', 3, 5, 5, 0, 5));
    spec.glyphs.push_back(block('4', 3, 5, 6, 0, 5));
    spec.glyphs.push_back(blank(' ', 5));
    // The pair is attached by index, so 'X' has to stay the first glyph pushed.
    spec.glyphs[0].kerning = {{'Y', -4}};
    return spec;
}

class FontText : public ::testing::Test
{
protected:
    // initialize makes the slots, so it has to run before setDatabase can put the font into slot
    // 0. A failed ASSERT here keeps the test body from running. The pen starts at (100, 50), the
    // base of the positions expected below unless a test moves it.
    void SetUp() override
    {
        ASSERT_TRUE(m_font.ready());
        m_manager.initialize(4, 64);
        m_manager.setDatabase(0, &m_font.font, nullptr);
        m_text.pFontManager = &m_manager;
        m_text.ulSlot = 0;
        m_text.fX = 100;
        m_text.fY = 50;
    }

    // The result is a reference, so the fallback is a static object that outlives the call.
    // ADD_FAILURE records the miss without returning, since the fatal macros can't be used in a
    // function that returns a value.
    const fontgen::Placement& placementOf(uint16_t code) const
    {
        for (const fontgen::Placement& p : m_font.placements)
            if (p.code == code)
                return p;
        static const fontgen::Placement none{};
        ADD_FAILURE() << "no placement for " << code;
        return none;
    }

    // Reads the list through pSlots at each call, because several tests initialize the manager
    // again and need the list of the slot as it is then.
    const std::vector<_sFontManager::DrawItem>& items() const
    {
        return m_manager.pSlots[0].drawItems;
    }
    // Neither index is checked, so callers assert the size of the list before they read a vertex.
    // k runs from 0 to 5.
    const _sSerial::_sVertexPCT& vertex(size_t item, int k) const
    {
        return items()[item].pVertices[k];
    }
    // Left, top, right and bottom of a queued quad, from vertices 1 (left-top) and 3
    // (right-bottom).
    void expectQuad(size_t item, float l, float t, float r, float b) const
    {
        // A quad is two triangles: right-top, left-top, left-bottom, then right-bottom, right-top,
        // left-bottom. Vertices 1 and 3 therefore hold all four edges. In 3D layout y grows
        // upwards and t is the larger number.
        EXPECT_FLOAT_EQ(vertex(item, 1).position.x, l);
        EXPECT_FLOAT_EQ(vertex(item, 1).position.y, t);
        EXPECT_FLOAT_EQ(vertex(item, 3).position.x, r);
        EXPECT_FLOAT_EQ(vertex(item, 3).position.y, b);
        // The other corners repeat them.
        EXPECT_FLOAT_EQ(vertex(item, 0).position.x, r);
        EXPECT_FLOAT_EQ(vertex(item, 0).position.y, t);
        EXPECT_FLOAT_EQ(vertex(item, 2).position.x, l);
        EXPECT_FLOAT_EQ(vertex(item, 2).position.y, b);
        EXPECT_FLOAT_EQ(vertex(item, 4).position.x, r);
        EXPECT_FLOAT_EQ(vertex(item, 5).position.y, b);
    }

    // Members are destroyed in reverse order, so the font outlives the manager that points to it,
    // and the manager outlives the text object. Keep this order.
    OfflineFont m_font{layoutFont()};
    _sFontManager m_manager;
    _sFont m_text;
};

// The length given to initialize counts string units, and the vertex buffer holds twice as many
// quads, enough for a shadow and an image per character: 512 units give 1024 quads. The matrix
// mode is set before initialize to show that it isn't reset there.
TEST(FontManager, InitializeSizesEveryStore)
{
    _sFontManager manager;
    EXPECT_EQ(manager.usDefaultSortGroup, 1);
    EXPECT_EQ(manager.lMatrixMode, 1);
    EXPECT_EQ(manager.pStringBuffer, nullptr);
    manager.lMatrixMode = 0;
    manager.initialize(16, 512);
    EXPECT_EQ(manager.ulSlotNum, 16u);
    EXPECT_EQ(manager.ulBufferLength, 512u);
    EXPECT_EQ(manager.pVertexEnd - manager.pVertexBuffer, 1024);
    EXPECT_EQ(manager.pVertexCur, manager.pVertexBuffer);
    EXPECT_EQ(manager.pStringEnd - manager.pStringBuffer, 512);
    EXPECT_EQ(manager.pStringCur, manager.pStringBuffer);
    EXPECT_EQ(manager.lMatrixMode, 0) << "kept through initialize";
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_FALSE(manager.pSlots[i].bUse);
        EXPECT_GE(manager.pSlots[i].drawItems.capacity(), 1024u);
    }
    // Quads are handed out up to the end of the buffer, never past it.
    EXPECT_NE(manager.getVerticesPtr(0, 1000), nullptr);
    // 1000 + 24 uses up the 1024 quads exactly, so the next request, even for a single quad, gets
    // null and leaves the current pointer at the end.
    EXPECT_NE(manager.getVerticesPtr(0, 24), nullptr);
    EXPECT_EQ(manager.getVerticesPtr(0, 1), nullptr);
    EXPECT_EQ(manager.pVertexCur, manager.pVertexEnd);
    manager.terminate();
    EXPECT_EQ(manager.pSlots, nullptr);
    EXPECT_EQ(manager.ulSlotNum, 16u) << "counts keep their values";
}

// Snapping adds one half and cuts towards zero, which is not the same as floor for negative
// values: -1.7 becomes -1.2 and then -1, where floor would give -2, and -3.6 becomes -3. Exact
// halves go up, so 10.5 gives 11 and -2.5 gives -2.
TEST(FontManager, RegisterVerticesSnapsTheFirstQuadToWholeUnits)
{
    _sFontManager manager;
    manager.initialize(2, 8);
    manager.setDatabase(1, nullptr, nullptr);
    _sFontManager::Quad* quads = manager.getVerticesPtr(1, 2);
    ASSERT_NE(quads, nullptr);
    const float xs[6] = {10.5f, -2.5f, 1.5f, 2.49f, -1.7f, 0.0f};
    const float ys[6] = {-0.4f, 3.5f, 7.0f, -0.5f, 0.49f, -3.6f};
    const float sx[6] = {11, -2, 2, 2, -1, 0};
    const float sy[6] = {0, 4, 7, 0, 0, -3};
    for (int i = 0; i < 6; ++i) {
        // z and colour get values of their own so that the checks below can tell that snapping
        // touches x and y alone.
        quads[0].v[i].position = {xs[i], ys[i], 0.25f};
        quads[0].v[i].color = 0x12345678u;
        quads[1].v[i].position = {0.5f, 0.5f, 0.5f};
    }
    _sFontManager::DrawItem item;
    item.ulQuadNum = 2;
    item.pVertices = quads[0].v;
    manager.registerVertices(item, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(quads[0].v[i].position.x, sx[i]) << i;
        EXPECT_FLOAT_EQ(quads[0].v[i].position.y, sy[i]) << i;
        EXPECT_FLOAT_EQ(quads[0].v[i].position.z, 0.25f);
        EXPECT_EQ(quads[0].v[i].color, 0x12345678u);
    }
    EXPECT_FLOAT_EQ(quads[1].v[0].position.x, 0.5f) << "only the first quad is snapped";
    ASSERT_EQ(manager.pSlots[1].drawItems.size(), 1u);
    // The manager has two slots, so index 7 has to be ignored and not written to. unsetDatabase
    // then empties the queue of slot 1 along with giving up its font.
    manager.registerVertices(item, 7); // no such slot
    manager.unsetDatabase(1);
    EXPECT_TRUE(manager.pSlots[1].drawItems.empty());
}

TEST_F(FontText, ACharacterIsAQuadOfItsImageAndBorder)
{
    // The return value is the advance, not the image width. Left is 100 + origin 1 - margin 1 =
    // 100, and top is 50 + ascent 22 - origin 2 - margin 1 = 69. The border adds one unit on each
    // side, so 16 x 22 becomes 18 x 24 and the quad ends at (118, 93).
    EXPECT_FLOAT_EQ(m_text.registerCharacter('X'), 20.0f);
    ASSERT_EQ(items().size(), 1u);
    expectQuad(0, 100, 69, 118, 93);
    EXPECT_EQ(items()[0].ulQuadNum, 1u);
    EXPECT_EQ(items()[0].ulPage, 0u);
    EXPECT_EQ(items()[0].lSortGroup, -1);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(vertex(0, k).position.z, 0.0f);
        EXPECT_EQ(vertex(0, k).color, 0xFFFFFFFFu);
    }
    // The texture rectangle: the glyph's box widened by one pixel, on a 64 x 64 page.
    _sFontGlyph glyph(&m_font.font);
    ASSERT_TRUE(glyph.setCharByUNICODE('X'));
    EXPECT_EQ(glyph.usWidth, 18);
    EXPECT_EQ(glyph.usHeight, 24);
    // The packer chooses where the glyph sits on the page, so the expected corner comes from its
    // placement and not from fixed numbers.
    const fontgen::Placement& box = placementOf('X');
    const float u = float(box.x1 - 1) / 64, v = float(box.y1 - 1) / 64;
    EXPECT_FLOAT_EQ(glyph.fTexU, u);
    EXPECT_FLOAT_EQ(glyph.fTexV, v);
    EXPECT_FLOAT_EQ(glyph.fTexW, 18.0f / 64);
    EXPECT_FLOAT_EQ(glyph.fTexH, 24.0f / 64);
    EXPECT_FLOAT_EQ(vertex(0, 1).texCoord0.x, u);
    EXPECT_FLOAT_EQ(vertex(0, 1).texCoord0.y, v);
    EXPECT_FLOAT_EQ(vertex(0, 3).texCoord0.x, u + 18.0f / 64);
    EXPECT_FLOAT_EQ(vertex(0, 3).texCoord0.y, v + 24.0f / 64);
    EXPECT_FLOAT_EQ(vertex(0, 0).texCoord0.x, u + 18.0f / 64);
    EXPECT_FLOAT_EQ(vertex(0, 0).texCoord0.y, v);
    EXPECT_EQ(m_manager.ulStringUsed, 0u) << "the caller counts registered characters";
}

TEST_F(FontText, ShadowsComeFirstOffsetAndBlackWithTheCornersAlpha)
{
    // The shadow has to be queued before the image to be drawn under it. It is moved by 2 units
    // right and down, so 100, 69 becomes 102, 71.
    m_text.bShadow = true;
    m_text.aColor[2] = 0x80FF0000u; // half-transparent red, left-bottom
    EXPECT_FLOAT_EQ(m_text.registerCharacter('X'), 20.0f);
    ASSERT_EQ(items().size(), 2u);
    expectQuad(0, 102, 71, 120, 95);
    expectQuad(1, 100, 69, 118, 93);
    for (int k = 0; k < 6; ++k) {
        // In 2D the shadow's z is 0.01 against 0 for the image; 3D layout uses the opposite sign.
        // The mask keeps the alpha byte of each corner, so a fading text gets a shadow that fades
        // with it.
        EXPECT_FLOAT_EQ(vertex(0, k).position.z, 0.01f);
        const uint32_t corner = vertex(1, k).color;
        EXPECT_EQ(vertex(0, k).color, corner & 0xFF000000u) << k;
    }
    EXPECT_EQ(vertex(0, 2).color, 0x80000000u) << "half-transparent black";
    EXPECT_EQ(vertex(0, 1).color, 0xFF000000u) << "opaque black under white";
    EXPECT_EQ(items()[0].pVertices + 6, items()[1].pVertices) << "the two quads of one request";
}

TEST_F(FontText, CornerColoursStayWithTheScreenCorners)
{
    m_text.aColor[0] = 0xFF000001u;
    m_text.aColor[1] = 0xFF000002u;
    m_text.aColor[2] = 0xFF000003u;
    m_text.aColor[3] = 0xFF000004u;
    // Both passes queue into the same slot, so the quad just added is the last item and not item
    // 0. The colour order is left-top, right-top, left-bottom, right-bottom, and it must not turn
    // with the image in vertical writing.
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        m_text.bVertical = vertical;
        m_text.registerCharacter('X');
        const size_t i = items().size() - 1;
        const uint32_t expected[6] = {0xFF000002u, 0xFF000001u, 0xFF000003u,
                                      0xFF000004u, 0xFF000002u, 0xFF000003u};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(vertex(i, k).color, expected[k]) << k;
    }
}

TEST_F(FontText, VerticalWritingTurnsTheImageAQuarterTurn)
{
    m_text.bVertical = true;
    // The ascent now runs leftwards from the pen. The right edge is 100 - 19 = 81, with 19 being
    // ascent 22 - origin 2 - margin 1, and the left edge is 81 - 24 = 57. The image's width of 18
    // runs down from 50 to 68.
    EXPECT_FLOAT_EQ(m_text.registerCharacter('X'), 20.0f);
    ASSERT_EQ(items().size(), 1u);
    expectQuad(0, 57, 50, 81, 68);
    const fontgen::Placement& box = placementOf('X');
    const float u = float(box.x1 - 1) / 64, v = float(box.y1 - 1) / 64;
    const float w = 18.0f / 64, h = 24.0f / 64;
    // The image's top-left texel at the right-top corner.
    EXPECT_FLOAT_EQ(vertex(0, 0).texCoord0.x, u);
    // The turn is clockwise: the image's bottom-left texel lands at the left-top corner, its
    // bottom-right at the left-bottom and its top-right at the right-bottom. Only the texture
    // corners are rearranged; the vertices keep their screen order.
    EXPECT_FLOAT_EQ(vertex(0, 0).texCoord0.y, v);
    EXPECT_FLOAT_EQ(vertex(0, 1).texCoord0.x, u);
    EXPECT_FLOAT_EQ(vertex(0, 1).texCoord0.y, v + h);
    EXPECT_FLOAT_EQ(vertex(0, 2).texCoord0.x, u + w);
    EXPECT_FLOAT_EQ(vertex(0, 2).texCoord0.y, v + h);
    EXPECT_FLOAT_EQ(vertex(0, 3).texCoord0.x, u + w);
    EXPECT_FLOAT_EQ(vertex(0, 3).texCoord0.y, v);
}

TEST_F(FontText, ThreeDLayoutGrowsUpwards)
{
    m_text.bShadow = true;
    // The method itself chooses the upward layout, as the manager's matrix mode is still 1 here.
    // Top is 50 - 19 = 31 and bottom is 31 - 24 = 7. The shadow goes down too, which now means
    // subtracting 2, giving 29 and 5.
    EXPECT_FLOAT_EQ(m_text.registerCharacter3D('X'), 20.0f);
    ASSERT_EQ(items().size(), 2u);
    expectQuad(1, 100, 31, 118, 7);
    expectQuad(0, 102, 29, 120, 5);
    EXPECT_FLOAT_EQ(vertex(0, 0).position.z, -0.01f);
}

TEST_F(FontText, ScaleAppliesToEveryMeasure)
{
    m_text.fScaleX = 2.0f;
    m_text.fScaleY = 0.5f;
    // The advance is 20 * 2. The top works out at 59.5 and the bottom at 71.5, and the snapping
    // when the quad is registered turns them into 60 and 72.
    EXPECT_FLOAT_EQ(m_text.registerCharacter('X'), 40.0f);
    // L = 100 + 2 * 0, T = 50 + 0.5 * 19, W = 36, H = 12.
    expectQuad(0, 100, 60, 136, 72);
    EXPECT_FLOAT_EQ(m_text.getNextCharOffset('X'), 40.0f);
    EXPECT_FLOAT_EQ(m_text.getCharWidth('X'), 36.0f);
    EXPECT_FLOAT_EQ(m_text.getCharHeight('X'), 12.0f);
    EXPECT_FLOAT_EQ(m_text.getMaxHeight(), 13.0f);
    EXPECT_FLOAT_EQ(m_text.getKerningAmount('X', 'Y'), -2.0f);
    m_text.bVertical = true;
    // In vertical writing the advance follows fScaleY, 20 * 0.5 = 10. Width and height change
    // places before scaling: the width is 24 * 2 = 48 and the height 18 * 0.5 = 9. The line's
    // extent lies along x, so 26 * 2 = 52.
    EXPECT_FLOAT_EQ(m_text.getNextCharOffset('X'), 10.0f) << "the advance axis is y";
    EXPECT_FLOAT_EQ(m_text.getCharWidth('X'), 48.0f);
    EXPECT_FLOAT_EQ(m_text.getCharHeight('X'), 9.0f);
    EXPECT_FLOAT_EQ(m_text.getMaxHeight(), 52.0f);
    EXPECT_FLOAT_EQ(m_text.getKerningAmount('X', 'Y'), -8.0f);
}

TEST_F(FontText, BlanksMissingCodesAndCodeZero)
{
    // A blank still moves the pen by its advance, while a code the font lacks and code 0 move it
    // by nothing. Neither kind takes up a draw item.
    EXPECT_FLOAT_EQ(m_text.registerCharacter(' '), 5.0f);
    EXPECT_FLOAT_EQ(m_text.registerCharacter('M'), 0.0f);
    EXPECT_FLOAT_EQ(m_text.registerCharacter(0), 0.0f);
    EXPECT_TRUE(items().empty()) << "nothing drawn for any of them";
    for (uint16_t code : {uint16_t('M'), uint16_t(0)}) {
        EXPECT_FLOAT_EQ(m_text.getNextCharOffset(code), 0.0f);
        EXPECT_FLOAT_EQ(m_text.getCharWidth(code), 0.0f);
        EXPECT_FLOAT_EQ(m_text.getCharHeight(code), 0.0f);
    }
    EXPECT_FLOAT_EQ(m_text.getNextCharOffset(' '), 5.0f);
    EXPECT_FLOAT_EQ(m_text.getCharWidth(' '), 0.0f) << "a blank has no image";
    _sFontGlyph blankGlyph(&m_font.font);
    // A blank and a missing code both have no texture, so pTexture alone can't tell them apart.
    // The return value and pGlyph do: a blank is found and keeps its glyph, a missing code leaves
    // both pointers null.
    EXPECT_TRUE(blankGlyph.setCharByUNICODE(' '));
    EXPECT_EQ(blankGlyph.pTexture, nullptr);
    EXPECT_NE(blankGlyph.pGlyph, nullptr);
    _sFontGlyph missing(&m_font.font);
    EXPECT_FALSE(missing.setCharByUNICODE('M'));
    EXPECT_EQ(missing.pGlyph, nullptr);
    EXPECT_EQ(missing.pTexture, nullptr);
    EXPECT_FALSE(missing.setCharByUNICODE(0x3000)) << "outside the font's range";
}

TEST_F(FontText, AStringAdvancesOverTheCharactersItHas)
{
    // The missing 'M' in the middle must not end the string. The width is 20 + 0 + 5 + 7 = 32.
    const uint16_t text[] = {'X', 'M', ' ', 'Y', 0};
    EXPECT_FLOAT_EQ(m_text.registerString(text), 32.0f);
    ASSERT_EQ(items().size(), 2u);
    expectQuad(0, 100, 69, 118, 93);
    // 'Y' at pen 100 + 20 + 5: image 4 x 6 standing on the baseline (origin 0, 6).
    expectQuad(1, 124, 65, 130, 73);
    EXPECT_FLOAT_EQ(m_text.getStringWidth(text), 32.0f);
    EXPECT_FLOAT_EQ(m_text.fX, 100.0f) << "the pen stays";
    EXPECT_FLOAT_EQ(m_text.registerString(nullptr), 0.0f);
    const uint16_t none[] = {'M', 0};
    EXPECT_FLOAT_EQ(m_text.registerString3D(none), 0.0f);
}

TEST_F(FontText, LocateInfoGivesTheImageCornerAndSize)
{
    // The start values of -1 can't be mistaken for results, so the checks show that both outputs
    // were written. The offset is relative to the pen: (100, 50) is not part of it.
    _sSerial::_sVector2d offset(-1, -1), size(-1, -1);
    m_text.getCharLocateInfo('X', offset, size);
    EXPECT_FLOAT_EQ(offset.x, 0.0f);
    EXPECT_FLOAT_EQ(offset.y, 19.0f);
    EXPECT_FLOAT_EQ(size.x, 18.0f);
    EXPECT_FLOAT_EQ(size.y, 24.0f);
    // For this getter the manager's mode decides the direction of y, unlike registration, which
    // has a separate 3D method.
    m_manager.lMatrixMode = 0;
    m_text.getCharLocateInfo('X', offset, size);
    EXPECT_FLOAT_EQ(offset.y, -19.0f) << "y up in 3D";
    m_text.bVertical = true;
    m_text.getCharLocateInfo('X', offset, size);
    EXPECT_FLOAT_EQ(offset.x, -19.0f);
    EXPECT_FLOAT_EQ(offset.y, -0.0f);
    EXPECT_FLOAT_EQ(size.x, 24.0f);
    EXPECT_FLOAT_EQ(size.y, 18.0f);
    _sSerial::_sVector2d keep(7, 8);
    m_text.getCharLocateInfo('M', keep, size);
    EXPECT_FLOAT_EQ(keep.x, 7.0f) << "unchanged for a missing glyph";
}

TEST_F(FontText, ConversionsCountTheirTerminatorOrNothing)
{
    struct Row
    {
        const char* name;
        int encoding;
        const char* text;
        int advance;
    };
    // The advance counts UTF-16 units plus the terminator, so two characters give 3, while an
    // empty text takes no room at all. In the Shift-JIS pair the second byte 0x41 is also ASCII
    // 'A'; a converter that went byte by byte would advance by 4. The hex escapes end at 'X' since
    // it is no hex digit.
    const Row rows[] = {
        {"sjis_empty", 1, "", 0},
        {"sjis_two", 1, "XY", 3},
        {"sjis_two_byte_character", 1, "\x83\x41X", 3},
        {"utf8_empty", 0, "", 0},
        {"utf8_two", 0, "XY", 3},
        {"utf8_katakana", 0, "\xE3\x82\xA2X", 3},
        {"euc_two", 2, "XY", 3},
        {"euc_katakana", 2, "\xA5\xA2X", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh buffer for each row lets the used count be compared with the row's advance
        // alone. Conversion reads no glyphs, so no font is set again.
        m_manager.initialize(4, 64);
        uint16_t* start = m_manager.pStringCur;
        switch (row.encoding) {
        case 0:
            m_text.setStringByUTF8(start, row.text);
            break;
        case 1:
            m_text.setStringBySJIS(start, row.text);
            break;
        default:
            m_text.setStringByEUC(start, row.text);
            break;
        }
        EXPECT_EQ(m_manager.pStringCur - start, row.advance);
        EXPECT_EQ(m_manager.ulStringUsed, uint32_t(row.advance));
        if (row.advance == 3) {
            EXPECT_EQ(start[1], 'X' == row.text[0] ? 'Y' : 'X');
            EXPECT_EQ(start[2], 0);
        }
    }
    // Katakana 'a' is U+30A2 in all three.
    m_manager.initialize(4, 64);
    m_text.setStringByEUC(m_manager.pStringCur, "\xA5\xA2");
    EXPECT_EQ(m_manager.pStringBuffer[0], 0x30A2);
}

TEST_F(FontText, TextsThatDoNotFitAreNotCounted)
{
    // Four characters need five units with the terminator, one more than there are. A refused text
    // must leave the free position and the count as they were, or the next text would start in the
    // wrong place.
    m_manager.initialize(1, 4); // room for three characters and the terminator
    uint16_t* start = m_manager.pStringCur;
    m_text.setStringBySJIS(start, "XXXX");
    EXPECT_EQ(m_manager.pStringCur, start);
    m_text.setStringByUTF8(start, "XXXX");
    EXPECT_EQ(m_manager.pStringCur, start);
    EXPECT_EQ(start[0], 0) << "a cut UTF-8 text leaves the room terminated";
    const uint16_t four[] = {'X', 'X', 'X', 'X', 0};
    EXPECT_EQ(m_text.setStringByUNICODE(four), nullptr);
    EXPECT_EQ(m_manager.ulStringUsed, 0u);
    // Three characters and the terminator fill the four units exactly, which is still accepted.
    const uint16_t three[] = {'X', 'Y', 'X', 0};
    EXPECT_EQ(m_text.setStringByUNICODE(three), start);
    EXPECT_EQ(m_manager.ulStringUsed, 4u);
    EXPECT_EQ(m_manager.pStringCur, m_manager.pStringEnd);
    m_text.setStringBySJIS(m_manager.pStringCur, "X");
    EXPECT_EQ(m_manager.ulStringUsed, 4u) << "a full buffer takes nothing";
    m_text.setStringBySJIS(start, "X");
    EXPECT_EQ(m_manager.ulStringUsed, 4u) << "only at the free position";
    // An EUC text as long as the work buffer is refused, not cut.
    m_manager.initialize(1, 2048);
    // The 1500 characters would fit into the string buffer of 2048, so the refusal comes from the
    // converter's own work buffer.
    const std::string longText(1500, 'X');
    m_text.setStringByEUC(m_manager.pStringCur, longText.c_str());
    EXPECT_EQ(m_manager.ulStringUsed, 0u);
}

TEST_F(FontText, PutFormatSetsThePenConvertsAndLaysOut)
{
    // The encoding is static and shared by every text object, so the old value is put back at the
    // end for the tests that run later.
    const int old = _sFont::_idEncoding;
    for (int encoding : {0, 1, 2}) {
        SCOPED_TRACE(encoding);
        _sFont::_idEncoding = encoding;
        m_manager.initialize(4, 64);
        m_manager.setDatabase(0, &m_font.font, nullptr);
        // The width is the advance 6 of '4' plus 5 of '2'. The three units used are the two digits
        // and the terminator, and the pen stays at the start of the text rather than moving to its
        // end.
        EXPECT_FLOAT_EQ(m_text.putFormat(10, 20, "%d", 42), 11.0f);
        EXPECT_FLOAT_EQ(m_text.fX, 10.0f);
        EXPECT_FLOAT_EQ(m_text.fY, 20.0f);
        EXPECT_EQ(m_manager.pStringBuffer[0], '4');
        EXPECT_EQ(m_manager.pStringBuffer[1], '2');
        EXPECT_EQ(m_manager.pStringBuffer[2], 0);
        EXPECT_EQ(m_manager.ulStringUsed, 3u);
        ASSERT_EQ(items().size(), 2u);
        // '2' at pen 16 (after the advance 6 of '4'): its 5 x 7 quad from (15, 36), the image
        // on the baseline at 20 + 22.
        expectQuad(1, 15, 36, 20, 43);
    }
    _sFont::_idEncoding = 7;
    m_manager.initialize(4, 64);
    EXPECT_FLOAT_EQ(m_text.putFormat("%s", "XY"), 0.0f) << "an unknown encoding converts nothing";
    EXPECT_EQ(m_manager.ulStringUsed, 0u);
    m_manager.setDatabase(0, &m_font.font, nullptr);
    _sFont::_idEncoding = 1;
    // 20 + 7 = 27: the kerning pair of 'X' and 'Y' is not applied to the string width.
    EXPECT_FLOAT_EQ(m_text.getStringWidth("XY"), 27.0f);
    _sFont::_idEncoding = 0;
    EXPECT_FLOAT_EQ(m_text.getStringWidth("X\xE3\x82\xA2Y"), 27.0f) << "a character it lacks";
    _sFont::_idEncoding = old;
}

TEST_F(FontText, WithoutRoomForQuadsNothingIsQueued)
{
    m_manager.initialize(1, 1); // two quads a frame
    m_manager.setDatabase(0, &m_font.font, nullptr);
    m_text.bShadow = true;
    m_text.registerCharacter('X');
    EXPECT_EQ(items().size(), 2u);
    // The advance is still returned when the vertex buffer is full, so a layout keeps its width
    // even if the characters can't be drawn.
    EXPECT_FLOAT_EQ(m_text.registerCharacter('X'), 20.0f);
    EXPECT_EQ(items().size(), 2u) << "the third and fourth quad have no room";
}

} // namespace
} // namespace fonttest
