// The game's primitive drawer and simple sprite drawn for real: a 3D line strip, a 2D polygon, a
// textured quad and a sprite queued during an update, drawn by the next draw phase through the
// engine's default shaders and read back pixel by pixel; the local matrix moving every position;
// a primitive that does not fit in the work buffer left out of the frame.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "app/cPrimitive.h"
#include "app/cSimpleSprite.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/engine/gl/TexelTexture.h"
#include "tools/scenegen/SceneGen.h"

namespace app_primitive_draw {
namespace {

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;
using gltest::colourNear;
using gltest::readPixel;
using gltest::readPixelTopLeft;

constexpr uint32_t kBackground = 0xFF000000u;
// The camera's field of view: at distance 5 the view is 2 x 5 tan(0.5) world units across.
constexpr float kFieldOfView = 1.0f;
constexpr float kDistance = 5.0f;

// World x or y at distance 5 in front of the camera whose pixel centre is `pixel` (bottom-left
// origin), so that a one-pixel line falls inside one row or column.
float worldAt(int pixel)
{
    const float half = float(gltest::kWindowWidth) * 0.5f;
    return (float(pixel) + 0.5f - half) / half * kDistance * std::tan(kFieldOfView * 0.5f);
}

class PrimitiveDraw : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        // Sprites always go to manager 4: the same manager takes every primitive here.
        ASSERT_NO_FATAL_FAILURE(
            startFrame(cSimpleSprite::kSCENE_MANAGER, kBackground, 1 << 16, 64));
        cPrimitive::initialize();
        m_frame.lookFrom({0, 0, 0}, {0, 0, -1});
        m_frame.camera.setPerspective(kFieldOfView, 1.0f, 1.0f, 100.0f);
    }

    void TearDown() override
    {
        expectNoGlError();
        cPrimitive::terminate();
        endFrame();
        if (m_database)
            m_database->destroy();
    }

    static void useWorkBuffer(uint32_t bytes) { gltest::startWorkBuffer(bytes, 64); }

    // The texture of gltest::loadTexelTexture, its database kept for the tear-down.
    _sSerial::_sTexture* loadTexture(std::vector<uint32_t>* texels)
    {
        return gltest::loadTexelTexture(&m_database, texels);
    }

    // Each texel's centre of a 60 x 60 square from (x0, y0) (top-left origin): texel k falls on
    // pixel 15k + 7.
    static void expectTexels(int x0, int y0, const std::vector<uint32_t>& texels)
    {
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_TRUE(colourNear(readPixelTopLeft(x0 + 15 * col + 7, y0 + 15 * row + 7),
                                       texels[size_t(row * 4 + col)]))
                    << "texel (" << col << ", " << row << ")";
    }

    _sSerial::_sSceneDatabase* m_database = nullptr;
};

TEST_F(PrimitiveDraw, AThreeDLineStripDrawsInItsColourThroughTheCamera)
{
    m_frame.beginUpdate();
    // Along row 128 from column 81 to 174, then up column 174: one strip of three points.
    const float row = worldAt(128), column = worldAt(174);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setColor(_sColor8::red);
    cPrimitive::setVertex(worldAt(81), row, -kDistance);
    cPrimitive::setVertex(column, row, -kDistance);
    cPrimitive::setVertex(column, worldAt(200), -kDistance);
    ASSERT_NE(cPrimitive::end(&m_frame.scene), nullptr);
    gltest::drawPhase();

    EXPECT_TRUE(colourNear(readPixel(100, 128), 0xFFFF0000u)) << "first segment";
    EXPECT_TRUE(colourNear(readPixel(150, 128), 0xFFFF0000u)) << "first segment";
    EXPECT_TRUE(colourNear(readPixel(174, 170), 0xFFFF0000u)) << "second segment of the strip";
    EXPECT_TRUE(colourNear(readPixel(128, 100), kBackground)) << "below the line";
    EXPECT_TRUE(colourNear(readPixel(60, 128), kBackground)) << "before its start";
    EXPECT_TRUE(colourNear(readPixel(174, 220), kBackground)) << "past its end";
    EXPECT_TRUE(colourNear(readPixel(130, 170), kBackground)) << "inside the corner";
}

TEST_F(PrimitiveDraw, ATwoDPolygonFillsItsRectangle)
{
    m_frame.beginUpdate();
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setColor(_sColor8::green);
    cPrimitive::setRectangle(20, 30, 80, 90, 0.5f);
    ASSERT_NE(cPrimitive::end(&m_frame.scene), nullptr);
    gltest::drawPhase();

    EXPECT_TRUE(colourNear(readPixelTopLeft(21, 31), 0xFF00FF00u)) << "top-left corner";
    EXPECT_TRUE(colourNear(readPixelTopLeft(50, 60), 0xFF00FF00u)) << "centre";
    EXPECT_TRUE(colourNear(readPixelTopLeft(78, 88), 0xFF00FF00u)) << "bottom-right corner";
    EXPECT_TRUE(colourNear(readPixelTopLeft(50, 20), kBackground)) << "above";
    EXPECT_TRUE(colourNear(readPixelTopLeft(90, 60), kBackground)) << "right";
    EXPECT_TRUE(colourNear(readPixelTopLeft(50, 100), kBackground)) << "below";
}

TEST_F(PrimitiveDraw, ATexturedQuadShowsEachTexelWhereItBelongs)
{
    std::vector<uint32_t> texels;
    _sSerial::_sTexture* texture = loadTexture(&texels);
    ASSERT_NE(texture, nullptr) << "no texture from the generated scene";

    m_frame.beginUpdate();
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setTexture(texture);
    cPrimitive::setRectanglePT(20, 30, 80, 90, 0.5f);
    ASSERT_NE(cPrimitive::end(&m_frame.scene), nullptr);
    gltest::drawPhase();

    expectTexels(20, 30, texels);
    EXPECT_TRUE(colourNear(readPixelTopLeft(85, 35), kBackground)) << "right of it";
}

TEST_F(PrimitiveDraw, ASpriteShowsItsTextureAndIsGoneTheFrameAfter)
{
    std::vector<uint32_t> texels;
    _sSerial::_sTexture* texture = loadTexture(&texels);
    ASSERT_NE(texture, nullptr) << "no texture from the generated scene";

    cSimpleSprite sprite;
    m_frame.beginUpdate();
    sprite.depth = 0.5f;
    sprite.rect(120, 40, 60, 60);
    sprite.uv();
    sprite.texture = texture;
    sprite.draw();
    ASSERT_EQ(m_frame.scene.getPacketNumber(), 1u);
    gltest::drawPhase();
    expectTexels(120, 40, texels);
    EXPECT_TRUE(colourNear(readPixelTopLeft(110, 70), kBackground)) << "left of it";

    // A frame in which nothing is queued shows nothing of it.
    m_frame.beginUpdate();
    gltest::drawPhase();
    EXPECT_TRUE(colourNear(readPixelTopLeft(150, 70), kBackground));
}

TEST_F(PrimitiveDraw, ALocalMatrixMovesEveryPosition)
{
    _sMatrix34 across = _sMatrix34::unit;
    across.setTranslation({180, 190, 0});
    // Behind the camera, where nothing is seen, until the matrix takes it 10 units forward.
    _sMatrix34 forward = _sMatrix34::unit;
    forward.setTranslation({0, 0, -10});

    for (bool withMatrix : {false, true}) {
        SCOPED_TRACE(withMatrix ? "with the matrix" : "without");
        m_frame.beginUpdate();
        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
        cPrimitive::setColor(_sColor8::yellow);
        if (withMatrix)
            cPrimitive::setMatrix(across);
        cPrimitive::setRectangle(0, 0, 40, 40, 0.5f);
        ASSERT_NE(cPrimitive::end(&m_frame.scene), nullptr);

        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON);
        cPrimitive::setColor(_sColor8::blue);
        if (withMatrix)
            cPrimitive::setMatrix(forward);
        cPrimitive::setVertex(-0.5f, 0.5f, 5);
        cPrimitive::setVertex(-0.5f, -0.5f, 5);
        cPrimitive::setVertex(0.5f, 0.5f, 5);
        cPrimitive::setVertex(0.5f, -0.5f, 5);
        ASSERT_NE(cPrimitive::end(&m_frame.scene), nullptr);
        gltest::drawPhase();

        // The 2D square: all four corners moved by (180, 190), clear of the 3D square.
        for (const auto& [x, y] : {std::pair{2, 2}, {37, 2}, {2, 37}, {37, 37}}) {
            EXPECT_TRUE(colourNear(readPixelTopLeft(x, y), withMatrix ? kBackground : 0xFFFFFF00u))
                << "at its own place " << x << ", " << y;
            EXPECT_TRUE(colourNear(readPixelTopLeft(180 + x, 190 + y),
                                   withMatrix ? 0xFFFFFF00u : kBackground))
                << "moved " << x << ", " << y;
        }
        // The 3D square at distance 5 spans columns 105 to 151 about the centre.
        EXPECT_TRUE(colourNear(readPixel(128, 128), withMatrix ? 0xFF0000FFu : kBackground))
            << "3D square at the centre";
        EXPECT_TRUE(colourNear(readPixel(110, 110), withMatrix ? 0xFF0000FFu : kBackground))
            << "3D square near its corner";
        EXPECT_TRUE(colourNear(readPixel(90, 128), kBackground)) << "beside the 3D square";
    }
}

// 60 bytes: one rectangle (48 bytes) and one more position. The second rectangle of the frame
// does not fit and is left out whole; the next frame has room again.
TEST_F(PrimitiveDraw, AFullWorkBufferDropsThePrimitive)
{
    useWorkBuffer(60);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        m_frame.beginUpdate();
        if (frame == 0) {
            cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
            cPrimitive::setColor(_sColor8::red);
            cPrimitive::setRectangle(10, 10, 50, 50, 0.5f);
            ASSERT_NE(cPrimitive::end(&m_frame.scene), nullptr);
        }
        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
        cPrimitive::setColor(_sColor8::blue);
        cPrimitive::setRectangle(100, 10, 140, 50, 0.5f);
        _sPrimitive* second = cPrimitive::end(&m_frame.scene);
        EXPECT_EQ(second != nullptr, frame == 1);
        EXPECT_EQ(cPrimitive::getOverflowCount(), 1u);
        gltest::drawPhase();
        EXPECT_TRUE(colourNear(readPixelTopLeft(30, 30), frame == 0 ? 0xFFFF0000u : kBackground));
        EXPECT_TRUE(colourNear(readPixelTopLeft(120, 30), frame == 0 ? kBackground : 0xFF0000FFu))
            << "the dropped rectangle is not drawn, nor any part of it";
    }
}

} // namespace
} // namespace app_primitive_draw
