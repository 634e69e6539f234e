// Text boxes drawn for real: a font written by tools/fontgen is loaded with its glyph pages
// uploaded, boxes lay their text out into a _sFontManager bound to a 2D scene manager, the draw
// phase draws the primitives and the pixels are read back: lines broken by the line-break rules
// in palette colours, a box turned about its centre by its matrix, and a vertical column.
#include <gtest/gtest.h>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShaderScope.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"
#include "text/sFontTextBox.h"
#include "tools/fontgen/FontGen.h"

namespace textboxgl {
namespace {

constexpr uint32_t kBackground = 0xFF404040u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF20C040u;
constexpr uint32_t kBlue = 0xFF2040FFu;
constexpr uint32_t kManagerIndex = 7;

// Each glyph an 8 x 10 solid image one pixel inside a 10 x 12 quad whose left-top corner is the
// pen, advance 10; 'E' has its left half clear, so that a turned image shows which way it turned.
fontgen::FontSpec boxFont()
{
    fontgen::FontSpec spec;
    spec.maxAscent = 10;
    spec.maxDescent = 2;
    spec.lineHeight = 12;
    spec.glyphMargin = 1;
    spec.pageSize = 64;
    for (uint16_t code : {uint16_t('A'), uint16_t('B'), uint16_t('E'), uint16_t(0x3002)}) {
        fontgen::GlyphSpec g;
        g.code = code;
        g.width = 8;
        g.height = 10;
        g.advance = 10;
        g.originX = 1;
        g.originY = 9;
        g.alpha.assign(80, 0xFF);
        if (code == 'E')
            for (uint32_t row = 0; row < 10; ++row)
                for (uint32_t col = 0; col < 4; ++col)
                    g.alpha[row * 8 + col] = 0;
        spec.glyphs.push_back(g);
    }
    return spec;
}

class FontTextBoxDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_shaders.started)
            << "the shader manager did not start from " << RC_SHADER_ROOT;
        m_oldConstant = _sRender::pShaderConstant;
        _sRender::pShaderConstant = _sScene::pShaderManager->getShaderConstant();
        *_sRender::pShaderConstant = _sShaderConstant();
        gltest::clearGlErrors();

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

        const fontgen::Bytes sfo = fontgen::writeFont(boxFont(), "sfo");
        ASSERT_TRUE(m_font.createFromMemory(sfo.data(), sfo.size(), 0))
            << "the box font and its pages did not load";
        m_manager.initialize(2, 256);
        m_manager.setDatabase(1, &m_font, &m_scene);
        m_box.pFontManager = &m_manager;
        m_box.ulSlot = 1;
        m_box.drawItem.ulBlendMode = m_manager.pSlots[1].ulBlendMode;
        for (auto& entry : m_box.aPalette)
            std::fill(entry, entry + 4, kRed);
        std::fill(m_box.aPalette[1], m_box.aPalette[1] + 4, kGreen);
        std::fill(m_box.aPalette[2], m_box.aPalette[2] + 4, kBlue);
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
        _sRender::pShaderConstant = m_oldConstant;
    }

    // One frame: the update phase puts the text, the draw phase draws it.
    void drawFrame(const char* text)
    {
        _sFont::_idEncoding = 0;
        m_scene.beginPacketList();
        m_box.putText(text);
        m_manager.draw();
        _sScene::execute();
        glFinish();
    }

    // Whether every pixel of [x0, x1) x [y0, y1) (top-left origin) is near want.
    ::testing::AssertionResult area(int x0, int y0, int x1, int y1, uint32_t want)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                ::testing::AssertionResult r =
                    gltest::colourNear(gltest::readPixelTopLeft(x, y), want);
                if (!r)
                    return r << " at (" << x << ", " << y << ")";
            }
        return ::testing::AssertionSuccess();
    }

    gltest::ShaderScope m_shaders;
    _sCamera m_camera;
    _sSceneManager m_scene;
    _sFontDatabase m_font;
    _sFontManager m_manager;
    _sFontTextBox m_box;
    _sShaderConstant* m_oldConstant = nullptr;
};

TEST_F(FontTextBoxDrawTest, LinesBreakByTheRulesInPaletteColours)
{
    // Two characters wide: the full stop overhangs the first line, the last A goes down.
    m_box.fPosX = 40;
    m_box.fPosY = 30;
    m_box.fWidth = 20;
    m_box.fHeight = 100;
    drawFrame("A$C1A\xE3\x80\x82$C2A");
    // Images one pixel inside their quads: line 1 at y [31, 41), line 2 at [43, 53).
    EXPECT_TRUE(area(41, 31, 49, 41, kRed)) << "first A, palette entry 0";
    EXPECT_TRUE(area(51, 31, 59, 41, kGreen)) << "second A";
    EXPECT_TRUE(area(61, 31, 69, 41, kGreen)) << "the overhanging full stop";
    EXPECT_TRUE(area(41, 43, 49, 53, kBlue)) << "the last A on the next line";
    EXPECT_TRUE(area(51, 43, 70, 53, kBackground)) << "nothing else on line 2";
    EXPECT_TRUE(area(40, 41, 70, 43, kBackground)) << "between the lines";
    EXPECT_TRUE(area(71, 28, 90, 60, kBackground)) << "past the overhang";
}

TEST_F(FontTextBoxDrawTest, TheMatrixTurnsTheBoxAboutItsCentre)
{
    // Half a turn: the glyph at the box's top-left corner lands at its bottom-right, its image
    // turned, so that the clear half is now on the right.
    m_box.fPosX = 100;
    m_box.fPosY = 100;
    m_box.fWidth = 40;
    m_box.fHeight = 40;
    m_box.mtxLocal = {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}}};
    drawFrame("E");
    // Local image [1, 9) x [1, 11) turned about (20, 20): [31, 39) x [29, 39), then moved.
    EXPECT_TRUE(area(131, 129, 135, 139, kRed)) << "the solid half, now on the left";
    EXPECT_TRUE(area(135, 129, 139, 139, kBackground)) << "the clear half, now on the right";
    EXPECT_TRUE(area(100, 100, 112, 114, kBackground)) << "nothing at the box's top-left";
}

TEST_F(FontTextBoxDrawTest, VerticalColumnsStartAtTheRightEdge)
{
    m_box.bVertical = true;
    m_box.fPosX = 160;
    m_box.fPosY = 40;
    m_box.fWidth = 40;
    m_box.fHeight = 20; // two characters a column
    drawFrame("A$C1AB");
    // Column 1 at the right edge (x 200): quads 12 wide hanging left of it, 10 high; the image
    // turned a quarter turn lies one pixel inside: x [189, 199). Column 2 steps left by 12.
    EXPECT_TRUE(area(189, 41, 199, 49, kRed)) << "first A";
    EXPECT_TRUE(area(189, 51, 199, 59, kGreen)) << "second A below it";
    EXPECT_TRUE(area(177, 41, 187, 49, kGreen)) << "B heads the next column";
    EXPECT_TRUE(area(177, 51, 187, 62, kBackground)) << "the rest of column 2";
    EXPECT_TRUE(area(160, 40, 176, 62, kBackground)) << "no third column";
}

} // namespace
} // namespace textboxgl
