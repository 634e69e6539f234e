// Layout cameras drawn through for real: a camera built from its resource for a second scene
// manager sizes its projection to the viewport (one world unit a pixel when the environment asks
// for it), projects points where they are drawn, and when it is given up the scene manager goes
// on drawing with it until the deletion check, which puts the default camera back.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/VelotraCameraResource.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/TexelTexture.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace envcameragl {
namespace {

using gltest::colourNear;
using gltest::readPixel;
constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMainId = 7;   // the game's scene manager, default environment
constexpr uint32_t kLayoutId = 9; // the layout's scene manager
constexpr uint8_t kLayoutGroup = 2;
constexpr int kHalf = int(gltest::kWindowWidth) / 2;

class EnvCameraGlTest : public gltest::SceneFrameTest
{
protected:
    // The frame is the game's scene manager.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(kMainId, kBackground, 1 << 16, 64));
        OvContainer::Init(16);
        ASSERT_TRUE(m_layout.initialize(kLayoutId));
        m_layout.setViewportClearMode(true, true, _sSerial::_sColor8{kBackground});
        // The game's camera: orthographic, one unit a pixel, looking down -z from (60, 0, 10),
        // so that what it shows is 60 pixels left of where a layout camera at x 0 shows it.
        m_frame.lookFrom({60, 0, 10}, {60, 0, 0});
        m_frame.pixelOrtho(1.0f, 100.0f);
        OvEnv::createOvEnv(&m_frame.scene, true, 0);
        OvEnv::createOvEnv(&m_layout, false, kLayoutGroup);
        m_database = gltest::texelScene(4, std::vector<uint32_t>(16, kWhite));
        ASSERT_NE(m_database, nullptr);
        m_texture = new OvTexture(m_database, false);
    }

    void TearDown() override
    {
        expectNoGlError();
        layoutgltest::endLayoutAdaptor(m_texture);
        EXPECT_EQ(m_frame.scene.getAttachedCamera(), &m_frame.camera)
            << "the game's camera untouched";
        m_layout.terminate();
        endFrame();
        if (m_database)
            m_database->destroy();
    }

    // A layout camera of the layout's group: eye at z 500 looking at the origin, authored for a
    // 640 x 480 screen, registered (and so attached) in the layout's environment.
    OvCamera* layoutCamera(bool perspective, bool perPixel)
    {
        OvEnv::get(kLayoutId)->SetAutoPerPixel(perPixel);
        velotra_nuvo::VelotraCameraResource* r = velotra_nuvo::VelotraCameraResource::_create();
        r->_cameraID = kLayoutGroup;
        r->_position = {0, 0, 500};
        r->_target = {0, 0, 0};
        r->_upVector = {0, 1, 0};
        r->_fFovY = 45.0f;
        r->_fNear = 1.0f;
        r->_fFar = 2000.0f;
        r->_bPerspective = perspective;
        r->_width = 640;
        r->_height = 480;
        OvCamera* camera = OvCamera::Create(r);
        if (camera)
            OvEnv::get(kLayoutId)->registCamera("camera", camera);
        return camera;
    }

    // One frame of the layout's scene manager: a white square of half size `half` centred at
    // (x, y, 0), drawn as a 2D strip from the layout's environment.
    void drawSquare(float x, float y, float half)
    {
        m_layout.beginPacketList();
        OvEnv::setCurrent(kLayoutId);
        g_pEnv->SetTexture(m_texture, 0);
        const _sSerial::_sColor8 c{kWhite};
        const OvTextureVertex q[4] = {{x - half, y - half, 0, 0, 0, c},
                                      {x + half, y - half, 0, 1, 0, c},
                                      {x - half, y + half, 0, 0, 1, c},
                                      {x + half, y + half, 0, 1, 1, c}};
        OvPolygon2DDrawStrip(q, 4, 0);
        g_pEnv->AddCallback();
        gltest::drawPhase();
    }

    bool lit(int x, int y) const { return colourNear(readPixel(x, y), kWhite); }
    bool dark(int x, int y) const { return colourNear(readPixel(x, y), kBackground); }

    _sSceneManager m_layout;
    _sSerial::_sSceneDatabase* m_database = nullptr;
    OvTexture* m_texture = nullptr;
};

TEST_F(EnvCameraGlTest, APerspectiveCameraKeepsOnePixelPerUnitWhenAsked)
{
    struct Row
    {
        const char* name;
        bool perPixel;
        int halfPixels; // half the square's width on screen
    };
    // Authored 640 x 480, drawn into 256 x 256: per pixel, 20 units are 20 pixels; at the
    // authored 45 degrees, 20 / (500 tan 22.5) x 128 = 12.4 pixels.
    const Row rows[] = {{"per_pixel", true, 20}, {"authored_field_of_view", false, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OvCamera* camera = layoutCamera(true, row.perPixel);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(m_layout.getAttachedCamera(), camera->GetEngineCamera());
        drawSquare(0, 0, 20);
        EXPECT_TRUE(lit(kHalf, kHalf)) << "centre";
        EXPECT_TRUE(lit(kHalf + row.halfPixels - 2, kHalf)) << "just inside";
        EXPECT_TRUE(lit(kHalf, kHalf - row.halfPixels + 2)) << "just inside, below";
        EXPECT_TRUE(dark(kHalf + row.halfPixels + 2, kHalf)) << "just outside";
        camera->Destroy();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
    }
}

TEST_F(EnvCameraGlTest, AnOrthographicCameraWithoutScalingIsOnePixelPerUnit)
{
    OvCamera* camera = layoutCamera(false, true);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(m_layout.isEnableOrthoScale()) << "per pixel: no scaling";
    drawSquare(30, -20, 10);
    EXPECT_TRUE(lit(kHalf + 30, kHalf - 20)) << "centre";
    EXPECT_TRUE(lit(kHalf + 38, kHalf - 28)) << "inside";
    EXPECT_TRUE(dark(kHalf + 42, kHalf - 20)) << "right of it";
    EXPECT_TRUE(dark(kHalf + 30, kHalf - 8)) << "above it";
}

TEST_F(EnvCameraGlTest, AProjectedPointIsWhereItIsDrawn)
{
    OvCamera* camera = layoutCamera(true, true);
    ASSERT_NE(camera, nullptr);
    drawSquare(30, 40, 2);
    // The projection reads the camera state the scene manager took at the frame's begin.
    OvEnv::setCurrent(kLayoutId);
    const TzVector point{30, 40, 0, 0};
    float x = 0, y = 0;
    ASSERT_EQ(OvScreen::CalculateProjection(nullptr, &point, &x, &y), 1);
    EXPECT_NEAR(x, float(kHalf + 30), 0.05f);
    EXPECT_NEAR(y, float(kHalf - 40), 0.05f) << "y grows downwards";
    EXPECT_TRUE(colourNear(gltest::readPixelTopLeft(int(x), int(y)), kWhite));
}

TEST_F(EnvCameraGlTest, AGivenUpCameraDrawsToTheDeletionCheckAndTheDefaultComesBack)
{
    OvCamera* camera = layoutCamera(false, true);
    ASSERT_NE(camera, nullptr);
    const _sCamera* engine = camera->GetEngineCamera();
    EXPECT_EQ(camera->Destroy(), 1);
    EXPECT_FALSE(OvEnv::get(kLayoutId)->isRegisted(engine));
    // The frame it was given up in still draws with it.
    drawSquare(0, 0, 10);
    EXPECT_TRUE(lit(kHalf, kHalf)) << "drawn through the layout camera";
    OvContainer::DeleteCheck();
    drawSquare(0, 0, 10);
    EXPECT_TRUE(lit(kHalf, kHalf)) << "the first check keeps it";
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    EXPECT_EQ(m_layout.getAttachedCamera(), &m_frame.camera) << "the default camera is back";
    // Now the game's camera, 60 units to the right, shows the square 60 pixels to the left.
    drawSquare(0, 0, 10);
    EXPECT_TRUE(dark(kHalf, kHalf));
    EXPECT_TRUE(lit(kHalf - 60, kHalf));
}

} // namespace
} // namespace envcameragl
