// Immediate primitives drawn for real: lines, a textured sprite, billboards that face the camera
// and the 2D layer over the 3D one, each queued into a scene manager during an update, drawn by
// the draw phase through the default shaders, and read back pixel by pixel. drawVerticesUP on its
// own: layouts it does not know draw nothing.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/engine/gl/TexelTexture.h"
#include "tools/scenegen/SceneGen.h"

namespace primitivegl {
namespace {

// Interpolation and the 8-bit framebuffer round a little.
using gltest::colourNear;
using gltest::readPixelTopLeft;
constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kManagerIndex = 7;

struct VertexPC
{
    float x, y, z;
    uint32_t argb;
};
struct VertexPT
{
    float x, y, z, u, v;
};

class PrimitiveGlTest : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(kManagerIndex, kBackground, 1 << 16, 64));
        m_frame.lookFrom({0, 0, 0}, {0, 0, -1});
        m_frame.camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    }

    void TearDown() override
    {
        expectNoGlError();
        endFrame();
        if (m_database)
            m_database->destroy();
    }

    // The update phase, where the static drawing operations queue into the manager.
    void beginUpdate()
    {
        m_frame.beginUpdate();
        _sPrimitive::pSceneManagerCurrent = &m_frame.scene;
    }

    // The texture of gltest::loadTexelTexture, its database kept for the tear-down.
    _sSerial::_sTexture* loadTexture(std::vector<uint32_t>* texels)
    {
        return gltest::loadTexelTexture(&m_database, texels);
    }

    _sSerial::_sSceneDatabase* m_database = nullptr;
};

TEST_F(PrimitiveGlTest, ScreenLinesDrawInTheirVertexColours)
{
    beginUpdate();
    // Horizontal lines in rows 40 and 80 (pixel centres), a vertical one in column 200.
    const VertexPC lines[6] = {
        {10, 40.5f, 0.5f, 0xFFFF0000u},  {120, 40.5f, 0.5f, 0xFFFF0000u},
        {10, 80.5f, 0.5f, 0xFF00FF00u},  {120, 80.5f, 0.5f, 0xFF00FF00u},
        {200.5f, 10, 0.5f, 0xFF0000FFu}, {200.5f, 120, 0.5f, 0xFF0000FFu},
    };
    _sPrimitive::drawPrimitive(lines, 6, _sAttribute::kMATRIX_2D_SCREEN, _sScene::kPRIMITIVE_LINES,
                               _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR);
    ASSERT_EQ(m_frame.scene.getPacketNumber(), 1u);
    gltest::drawPhase();

    EXPECT_TRUE(colourNear(readPixelTopLeft(60, 40), 0xFFFF0000u)) << "red line";
    EXPECT_TRUE(colourNear(readPixelTopLeft(60, 80), 0xFF00FF00u)) << "green line";
    EXPECT_TRUE(colourNear(readPixelTopLeft(200, 60), 0xFF0000FFu)) << "blue line";
    EXPECT_TRUE(colourNear(readPixelTopLeft(60, 60), kBackground)) << "between the lines";
    EXPECT_TRUE(colourNear(readPixelTopLeft(150, 40), kBackground)) << "past the line's end";
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u) << "the draw phase recycles the buffer";
}

TEST_F(PrimitiveGlTest, ATexturedSpriteShowsEachTexelWhereItBelongs)
{
    std::vector<uint32_t> texels;
    _sSerial::_sTexture* texture = loadTexture(&texels);
    ASSERT_NE(texture, nullptr) << "no texture from the generated scene";

    beginUpdate();
    _sPrimitive::pTextureCurrent = texture;
    // 60 x 60 pixels from (20, 30): texel k's centre falls on pixel 15k + 7 of the sprite.
    const float x0 = 20, y0 = 30, x1 = 80, y1 = 90;
    const VertexPT quad[6] = {
        {x0, y0, 0.5f, 0, 0}, {x0, y1, 0.5f, 0, 1}, {x1, y1, 0.5f, 1, 1},
        {x1, y1, 0.5f, 1, 1}, {x1, y0, 0.5f, 1, 0}, {x0, y0, 0.5f, 0, 0},
    };
    _sPrimitive::drawPrimitive(quad, 6, _sAttribute::kMATRIX_2D_SCREEN,
                               _sScene::kPRIMITIVE_TRIANGLES,
                               _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_TEXCOORD0);
    gltest::drawPhase();

    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_TRUE(colourNear(readPixelTopLeft(int(x0) + 15 * col + 7, int(y0) + 15 * row + 7),
                                   texels[size_t(row * 4 + col)]))
                << "texel (" << col << ", " << row << ")";
    EXPECT_TRUE(colourNear(readPixelTopLeft(int(x1) + 5, int(y0) + 5), kBackground))
        << "right of it";
}

TEST_F(PrimitiveGlTest, ABillboardFacesTheCameraFromEverySide)
{
    struct Side
    {
        const char* name;
        _sSerial::_sVector3d eye;
        _sSerial::_sVector3d centre;
    };
    // The billboard is always 10 in front of the camera; a quad that kept its own orientation
    // would be seen edge-on from the second and third sides.
    const Side sides[] = {
        {"looking_down_minus_z", {0, 0, 0}, {0, 0, -10}},
        {"looking_down_minus_x", {10, 0, 0}, {0, 0, 0}},
        {"looking_down_plus_x", {-10, 2, 3}, {0, 2, 3}},
    };
    const uint32_t colour = 0xFF20C040u;
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        m_frame.lookFrom(side.eye, side.centre);
        beginUpdate();
        _sPrimitive::uColorCurrent = _sSerial::_sColor8{colour};
        const _sSerial::_sBillboardVertexP board{side.centre.x, side.centre.y, side.centre.z, 4, 4};
        _sPrimitive::drawPolyBillboard3D(&board, 1);
        ASSERT_EQ(m_frame.scene.getPacketNumber(), 1u);
        gltest::drawPhase();
        const int cx = int(gltest::kWindowWidth) / 2, cy = int(gltest::kWindowHeight) / 2;
        EXPECT_TRUE(colourNear(gltest::readPixel(cx, cy), colour)) << "centre";
        EXPECT_TRUE(colourNear(gltest::readPixel(cx + 20, cy + 20), colour)) << "inside the quad";
        EXPECT_TRUE(colourNear(gltest::readPixel(cx + 100, cy), kBackground)) << "beside the quad";
    }
}

TEST_F(PrimitiveGlTest, TheTwoDLayerDrawsOverTheThreeDLayerWhateverTheQueueOrder)
{
    beginUpdate();
    // Queued first: a white screen quad of half alpha over the left half of the window.
    _sPrimitive::bEnableAlphaBlendCurrent = true;
    const float w = float(gltest::kWindowWidth), h = float(gltest::kWindowHeight);
    const VertexPC screen[4] = {
        {0, 0, 0.1f, 0x80FFFFFFu},
        {0, h, 0.1f, 0x80FFFFFFu},
        {w / 2, h, 0.1f, 0x80FFFFFFu},
        {w / 2, 0, 0.1f, 0x80FFFFFFu},
    };
    _sPrimitive::drawPrimitive(screen, 4, _sAttribute::kMATRIX_2D_SCREEN, _sScene::kPRIMITIVE_QUADS,
                               _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR);
    // Then an opaque red 3D billboard far away that covers the whole view.
    _sPrimitive::bEnableAlphaBlendCurrent = false;
    _sPrimitive::uColorCurrent = _sSerial::_sColor8{0xFFFF0000u};
    const _sSerial::_sBillboardVertexP backdrop{0, 0, -90, 400, 400};
    _sPrimitive::drawPolyBillboard3D(&backdrop, 1);
    ASSERT_EQ(m_frame.scene.getPacketNumber(), 2u);
    gltest::drawPhase();

    // 2D after 3D: white at half alpha over red. The other order would leave plain red.
    EXPECT_TRUE(colourNear(gltest::readPixel(40, 128), 0xFFFF8080u)) << "under the 2D quad";
    EXPECT_TRUE(colourNear(gltest::readPixel(200, 128), 0xFFFF0000u)) << "3D alone";
}

TEST_F(PrimitiveGlTest, DrawVerticesUPDrawsItsLayoutsAndNothingForOthers)
{
    struct Row
    {
        const char* name;
        unsigned long desc;
        bool draws;
    };
    const Row rows[] = {
        {"position_colour", 0x9, true},
        {"colour_alone", 0x8, false},
        {"normal_layout", 0x3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        glViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Fixed-function GL: the colour word reaches glColor as red, green, blue.
        const VertexPC tri[3] = {
            {-1, -1, 0, 0xFF00FF00u}, {1, -1, 0, 0xFF00FF00u}, {0, 1, 0, 0xFF00FF00u}};
        _sRender::drawVerticesUP(_sScene::kPRIMITIVE_TRIANGLES, 3, tri, row.desc);
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const uint32_t centre = gltest::readPixel(128, 100);
        EXPECT_TRUE(colourNear(centre, row.draws ? 0xFF00FF00u : 0xFF000000u));
    }
    // A type past the table and missing vertices draw nothing and raise no error.
    _sRender::drawVerticesUP(_sScene::PRIMITIVE_TYPE(9), 3, nullptr, 0x1);
    _sRender::drawVerticesUP(_sScene::kPRIMITIVE_TRIANGLES, 3, nullptr, 0x1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    _sRender::initializeRenderStatus();
}

} // namespace
} // namespace primitivegl
