// Bitmap-font text drawn for real: fonts written by tools/fontgen are loaded with their glyph
// pages uploaded, texts are laid out by _sFont into a _sFontManager bound to a 2D scene manager,
// the manager's primitives are drawn by the draw phase and the pixels read back: where each glyph
// lands, its colour and blending, kerning, line steps, shadows, vertical writing, and what an
// unbound slot or an uncounted frame leaves.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShaderScope.h"
#include "text/BuiltinFont.h"
#include "text/Database.h"
#include "text/sFont.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "tools/fontgen/FontGen.h"

namespace bitmaptextgl {
namespace {

using gltest::colourNear;
using gltest::readPixelTopLeft;
constexpr uint32_t kBackground = 0xFF404040u;
constexpr uint32_t kGreen = 0xFF20C040u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kManagerIndex = 7;

class BitmapTextGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gltest::SuiteShaders::startSuite(); }
    static void TearDownTestSuite() { gltest::SuiteShaders::endSuite(); }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started())
            << "the shader manager did not start from " << RC_SHADER_ROOT;
        m_shaders.lend();

        _sPrimitive::initializeWorkBuffer(1 << 18, 1024);
        scenePacket::rewind();
        ASSERT_TRUE(m_scene.initialize(kManagerIndex));
        m_scene.setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        m_scene.setViewportClearMode(true, true, _sSerial::_sColor8{kBackground});
        m_camera.vEye = {0, 0, 0};
        m_camera.vTarget = {0, 0, -1};
        m_camera.vUp = {0, 1, 0};
        m_camera.setLookAt();
        m_camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
        m_scene.attachCamera(&m_camera);

        const fontgen::Bytes sfz = fontgen::writeFont(fontgen::sampleFont(), "sfz");
        ASSERT_TRUE(m_font.createFromMemory(sfz.data(), sfz.size(), 0))
            << "the sample font and its pages did not load";
        m_manager.initialize(2, 256);
        m_manager.setDatabase(1, &m_font, &m_scene);
        m_text.pFontManager = &m_manager;
        m_text.ulSlot = 1;
        m_text.drawItem.ulBlendMode = m_manager.pSlots[1].ulBlendMode;
    }

    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        m_manager.terminate();
        m_font.destroy();
        m_scene.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        m_shaders.giveBack();
    }

    // The update phase: the scene manager begins its list; the text is put and the font manager
    // turns it into primitives; then the next frame's draw phase draws them.
    void beginUpdate() { m_scene.beginPacketList(); }
    void drawPhase()
    {
        m_manager.draw();
        _sScene::execute();
        glFinish();
    }

    // A text through the string buffer, as the layout runtime puts one.
    float put(const char* sjis, float x, float y)
    {
        m_text.fX = x;
        m_text.fY = y;
        uint16_t* text = m_manager.pStringCur;
        m_text.setStringBySJIS(text, sjis);
        return m_text.registerString(text);
    }

    // One character at the pen, counted as its callers count it.
    float putCharacter(uint16_t code)
    {
        ++m_manager.ulStringUsed;
        return m_text.registerCharacter(code);
    }

    // Whether every pixel of [x0, x1) x [y0, y1) is near want.
    ::testing::AssertionResult area(int x0, int y0, int x1, int y1, uint32_t want)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                ::testing::AssertionResult r = colourNear(readPixelTopLeft(x, y), want);
                if (!r)
                    return r << " at (" << x << ", " << y << ")";
            }
        return ::testing::AssertionSuccess();
    }

    _sCamera m_camera;
    _sSceneManager m_scene;
    _sFontDatabase m_font;
    _sFontManager m_manager;
    _sFont m_text;
    gltest::SuiteShaders m_shaders;
};

// The sample font: ascent 10; each glyph's image stands on the baseline, origin x 1:
// 'A' 6 x 10 advance 8, 'B' 5 x 10 advance 7, 'C' 4 x 8 advance 6, 'D' 7 x 9 advance 9,
// 'E' 8 x 10 advance 10 with its left half clear, ' ' a blank of advance 4.

TEST_F(BitmapTextGlTest, EachGlyphLandsWhereItsMetricsSay)
{
    m_text.aColor[0] = m_text.aColor[1] = m_text.aColor[2] = m_text.aColor[3] = kGreen;
    beginUpdate();
    EXPECT_FLOAT_EQ(put("AB C", 20, 30), 25.0f);
    drawPhase();
    // 'A' at pen 20: image [21, 27) x [30, 40); 'B' at 28: [29, 34); the blank advances 4;
    // 'C' at 39: [40, 44) x [32, 40).
    EXPECT_TRUE(area(21, 30, 27, 40, kGreen)) << "A";
    EXPECT_TRUE(area(29, 30, 34, 40, kGreen)) << "B";
    EXPECT_TRUE(area(40, 32, 44, 40, kGreen)) << "C";
    EXPECT_TRUE(area(20, 30, 21, 40, kBackground)) << "A's border column";
    EXPECT_TRUE(area(27, 29, 29, 41, kBackground)) << "between A and B, and B's border";
    EXPECT_TRUE(area(34, 30, 40, 40, kBackground)) << "after B and the blank";
    EXPECT_TRUE(area(40, 30, 44, 32, kBackground)) << "above the shorter C";
    EXPECT_TRUE(area(21, 40, 44, 42, kBackground)) << "below the baseline";
}

TEST_F(BitmapTextGlTest, TheImageKeepsItsOrientation)
{
    beginUpdate();
    put("E", 100, 100);
    drawPhase();
    // 'E' at pen 100: image [101, 109) x [100, 110), its left half clear.
    EXPECT_TRUE(area(101, 100, 105, 110, kBackground)) << "left half";
    EXPECT_TRUE(area(105, 100, 109, 110, 0xFFFFFFFFu)) << "right half";
}

TEST_F(BitmapTextGlTest, VerticalWritingTurnsTheImageClockwise)
{
    m_text.bVertical = true;
    m_text.fX = 100;
    m_text.fY = 100;
    beginUpdate();
    putCharacter('E');
    drawPhase();
    // The quad is 12 x 10 from (89, 100); the image's columns run down the screen: its clear
    // left half is now on top.
    EXPECT_TRUE(area(90, 101, 100, 105, kBackground)) << "top half";
    EXPECT_TRUE(area(90, 105, 100, 109, 0xFFFFFFFFu)) << "bottom half";
    EXPECT_TRUE(area(100, 100, 104, 110, kBackground)) << "right of the quad";
}

// The sample font stored for vertical writing: written down a column, each glyph stands upright
// where it stands in horizontal writing at the same pen, its advance centred in the column (10,
// the tallest image), and the pen moves down by the line height (12).
TEST_F(BitmapTextGlTest, AVerticalFontsGlyphsStandUprightDownTheColumn)
{
    m_manager.terminate();
    m_font.destroy();
    const fontgen::Bytes sfz =
        fontgen::writeFont(fontgen::verticalFont(fontgen::sampleFont()), "sfz");
    ASSERT_TRUE(m_font.createFromMemory(sfz.data(), sfz.size(), 0));
    m_manager.initialize(2, 256);
    m_manager.setDatabase(1, &m_font, &m_scene);
    m_text.drawItem.ulBlendMode = m_manager.pSlots[1].ulBlendMode;
    m_text.bVertical = true;
    m_text.fX = 100;
    m_text.fY = 100;
    beginUpdate();
    const float advance = putCharacter('E');
    m_text.fY = 100 + advance;
    putCharacter('A');
    drawPhase();
    EXPECT_FLOAT_EQ(advance, 12.0f);
    // 'E' (advance 10, the column's width): [101, 109) x [100, 110), its clear half on the left.
    EXPECT_TRUE(area(101, 100, 105, 110, kBackground)) << "E's left half";
    EXPECT_TRUE(area(105, 100, 109, 110, 0xFFFFFFFFu)) << "E's right half";
    // 'A' (advance 8, a texel right of the column's edge): [102, 108) x [112, 122).
    EXPECT_TRUE(area(102, 112, 108, 122, 0xFFFFFFFFu)) << "A";
    EXPECT_TRUE(area(100, 110, 102, 122, kBackground)) << "left of A";
    EXPECT_TRUE(area(108, 110, 112, 122, kBackground)) << "right of A";
}

TEST_F(BitmapTextGlTest, KerningMovesTheSecondCharacter)
{
    m_text.aColor[0] = m_text.aColor[1] = m_text.aColor[2] = m_text.aColor[3] = kGreen;
    beginUpdate();
    // 'A' then 'B' at the advance plus the pair's amount (-2): B's image [27, 32).
    m_text.fX = 20;
    m_text.fY = 30;
    putCharacter('A');
    ASSERT_FLOAT_EQ(m_text.getKerningAmount('A', 'B'), -2.0f);
    m_text.fX += m_text.getNextCharOffset('A') + m_text.getKerningAmount('A', 'B');
    putCharacter('B');
    // Without a pair: 'C' right after 'B' at B's advance.
    EXPECT_FLOAT_EQ(m_text.getKerningAmount('B', 'C'), 0.0f);
    m_text.fX += m_text.getNextCharOffset('B') + m_text.getKerningAmount('B', 'C');
    putCharacter('C');
    drawPhase();
    EXPECT_TRUE(area(21, 30, 27, 40, kGreen)) << "A";
    EXPECT_TRUE(area(27, 30, 32, 40, kGreen)) << "B moved left by two";
    EXPECT_TRUE(area(32, 30, 34, 40, kBackground)) << "where B would have ended";
    EXPECT_TRUE(area(34, 32, 38, 40, kGreen)) << "C at pen 33";
}

TEST_F(BitmapTextGlTest, LinesFollowEachOtherByTheLineHeight)
{
    m_text.aColor[0] = m_text.aColor[1] = m_text.aColor[2] = m_text.aColor[3] = kGreen;
    beginUpdate();
    put("AB", 20, 30);
    EXPECT_FLOAT_EQ(m_text.getMaxHeight(), 12.0f);
    put("CD", 20, 30 + m_text.getMaxHeight());
    drawPhase();
    // Line 2 has its baseline at 52: 'C' [21, 25) x [44, 52), 'D' at 26: [27, 34) x [43, 52).
    EXPECT_TRUE(area(21, 30, 27, 40, kGreen)) << "line 1, A";
    EXPECT_TRUE(area(21, 44, 25, 52, kGreen)) << "line 2, C";
    EXPECT_TRUE(area(27, 43, 34, 52, kGreen)) << "line 2, D";
    EXPECT_TRUE(area(20, 40, 40, 43, kBackground)) << "between the lines";
    EXPECT_TRUE(area(21, 52, 34, 55, kBackground)) << "below line 2";
}

TEST_F(BitmapTextGlTest, ShadowsFallDownRightInBlack)
{
    m_text.aColor[0] = m_text.aColor[1] = m_text.aColor[2] = m_text.aColor[3] = kRed;
    m_text.bShadow = true;
    beginUpdate();
    put("A", 20, 30);
    drawPhase();
    // Glyph [21, 27) x [30, 40), shadow [23, 29) x [32, 42) under it.
    EXPECT_TRUE(area(21, 30, 27, 40, kRed)) << "the glyph over its shadow";
    EXPECT_TRUE(area(27, 32, 29, 42, kBlack)) << "shadow right of the glyph";
    EXPECT_TRUE(area(23, 40, 29, 42, kBlack)) << "shadow below the glyph";
    EXPECT_TRUE(area(21, 40, 23, 42, kBackground)) << "left of the shadow";
    EXPECT_TRUE(area(29, 30, 31, 42, kBackground)) << "right of the shadow";
}

TEST_F(BitmapTextGlTest, TranslucentTextBlendsOverTheBackground)
{
    m_text.aColor[0] = m_text.aColor[1] = m_text.aColor[2] = m_text.aColor[3] = 0x80FFFFFFu;
    beginUpdate();
    put("D", 50, 50);
    drawPhase();
    // Half of white over 0x40: 0x40 + (0xFF - 0x40) / 2.
    EXPECT_TRUE(area(51, 51, 58, 60, 0xFF9F9F9Fu));
}

TEST_F(BitmapTextGlTest, PrimitivesGoWhereTheirItemsSay)
{
    _sSceneManager other;
    ASSERT_TRUE(other.initialize(kManagerIndex + 1));
    other.beginPacketList();
    beginUpdate();
    m_text.fX = 10;
    m_text.fY = 10;
    putCharacter('A'); // the slot's manager, default sort group
    m_text.drawItem.lSortGroup = 5;
    putCharacter('B'); // the slot's manager, group 5
    m_text.drawItem.pSceneManager = &other;
    putCharacter('C'); // its own manager
    m_manager.draw();
    ASSERT_EQ(m_scene.getPacketNumber(), 2u);
    ASSERT_EQ(other.getPacketNumber(), 1u);
    std::vector<uint16_t> groups;
    for (uint32_t i = 0; i < m_scene.getPacketNumber(); ++i)
        groups.push_back(m_scene.getPacketList()[i]->pAttribute->usSortGroup);
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<uint16_t>{1, 5}));
    const _sAttribute* attribute = other.getPacketList()[0]->pAttribute;
    EXPECT_TRUE(attribute->isAlphaBlend);
    EXPECT_EQ(attribute->ulMatrixMode, uint32_t(_sAttribute::kMATRIX_2D_SCREEN));
    EXPECT_NE(attribute->pTexture, nullptr) << "the glyph's page";
    EXPECT_EQ(m_manager.pVertexCur, m_manager.pVertexBuffer) << "the quads are rewound";
    EXPECT_EQ(m_manager.ulStringUsed, 0u);
    _sScene::execute();
    other.terminate();
}

TEST_F(BitmapTextGlTest, AnUnboundSlotOrAnUncountedFrameDrawsNothing)
{
    beginUpdate();
    m_text.fX = 10;
    m_text.fY = 10;
    m_text.registerCharacter('A'); // not counted
    ASSERT_EQ(m_manager.pSlots[1].drawItems.size(), 1u);
    m_manager.draw();
    EXPECT_EQ(m_scene.getPacketNumber(), 0u);
    EXPECT_EQ(m_manager.pSlots[1].drawItems.size(), 1u) << "kept for a later draw";
    EXPECT_NE(m_manager.pVertexCur, m_manager.pVertexBuffer);

    m_manager.unsetDatabase(1);
    EXPECT_TRUE(m_manager.pSlots[1].drawItems.empty());
    ++m_manager.ulStringUsed;
    drawPhase();
    EXPECT_EQ(m_manager.ulStringUsed, 0u);
    EXPECT_TRUE(area(0, 0, 40, 40, kBackground));
}

TEST_F(BitmapTextGlTest, TheBuiltInFontDraws)
{
    _sFontDatabase builtin;
    ASSERT_TRUE(builtin.createFromMemory(sarith::getBuiltinFontImage(),
                                         sarith::getBuiltinFontImageSize(), 0));
    ASSERT_NE(builtin.pDatabase, nullptr);
    EXPECT_EQ(builtin.pDatabase->max_ascent, 11);
    m_manager.setDatabase(1, &builtin, &m_scene);
    beginUpdate();
    EXPECT_FLOAT_EQ(put("H?", 40, 60), 16.0f);
    drawPhase();
    // misc-fixed 8x13: 'H' has two full-height stems, '?' a dot; some pixels of each cell are
    // lit, none outside the two cells.
    int lit[2] = {0, 0};
    for (int y = 60; y < 73; ++y)
        for (int x = 40; x < 56; ++x)
            if (!colourNear(readPixelTopLeft(x, y), kBackground))
                ++lit[(x - 40) / 8];
    EXPECT_GT(lit[0], 15) << "H";
    EXPECT_GT(lit[1], 8) << "?";
    EXPECT_TRUE(area(30, 50, 40, 80, kBackground)) << "left of the text";
    EXPECT_TRUE(area(56, 50, 66, 80, kBackground)) << "right of the text";
    m_manager.unsetDatabase(1);
    builtin.destroy();
}

} // namespace
} // namespace bitmaptextgl
