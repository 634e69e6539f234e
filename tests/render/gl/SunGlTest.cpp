// The sun probe under Xvfb, against the window's depth: open sky reads 1, a sun behind the
// camera 0, geometry over half the probe about 0.5; the probe changes no pixel unless its box
// is switched on.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cSun.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"

namespace {

class SunGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        camera.vEye = {0, 0, 0};
        camera.vTarget = {0, 0, -1};
        camera.setLookAt();
        camera.setPerspective(1.0f, 1.0f, 0.5f, 100.0f);
        ASSERT_TRUE(manager.initialize(30));
        manager.attachCamera(&camera);
        saved = _sScene::pCurrentSceneManager;
        _sScene::pCurrentSceneManager = &manager;
        _sRender::setRenderTarget(nullptr, true, true);
        _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
        sun.initialize(nullptr);
    }
    void TearDown() override
    {
        sun.destroy();
        _sScene::pCurrentSceneManager = saved;
        manager.terminate();
        _sRender::setColorMask(true, true, true, true);
    }
    // Colour black, depth far; then the probe a few times, as frames would.
    float measure(bool halfCovered)
    {
        _sRender::setColorMask(true, true, true, true);
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_ALWAYS,
                               true);
        _sRender::clear(true, true, false, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
        if (halfCovered) {
            // Near geometry over the left half of the screen's top, where the probe sits.
            _sVector4 clip;
            sun.getProjectiveCoordinates(&camera, clip);
            const float x = clip.x / clip.w;
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
            const GLboolean culling = glIsEnabled(GL_CULL_FACE);
            glDisable(GL_CULL_FACE);
            glBegin(GL_QUADS);
            glVertex3f(-1.0f, -1.0f, 0.0f);
            glVertex3f(x, -1.0f, 0.0f);
            glVertex3f(x, 1.0f, 0.0f);
            glVertex3f(-1.0f, 1.0f, 0.0f);
            glEnd();
            if (culling)
                glEnable(GL_CULL_FACE);
        }
        for (int i = 0; i < 4; ++i) {
            sun.update();
            glFinish();
        }
        return sun.getVisibility();
    }
    using _sVector4 = _sSerial::_sVector4d;

    _sCamera camera;
    _sSceneManager manager;
    _sSceneManager* saved = nullptr;
    cSun sun;
};

TEST_F(SunGl, OpenSkyReadsOneBehindTheCameraZeroAndHalfCoveredAboutAHalf)
{
    sun.setDirection(_sSerial::_sVector3d(0.2f, -0.3f, 1.0f).normalized()); // ahead, to the right
    EXPECT_NEAR(measure(false), 1.0f, 0.02f);
    // The probe drew no colour.
    EXPECT_TRUE(gltest::colourNear(gltest::readPixelTopLeft(128 + 20, 5), 0xFF000000u));
    EXPECT_NEAR(measure(true), 0.5f, 0.05f);

    sun.setDirection({0, 0, -1}); // light along the view: the sun behind the camera
    EXPECT_EQ(measure(false), 0.0f);

    // The box switched on shows the probe.
    sun.setDirection({0, -0.3f, 1.0f});
    sun.setEnableDrawBox(true);
    measure(false);
    EXPECT_FALSE(gltest::colourNear(gltest::readPixelTopLeft(128, 5), 0xFF000000u));
    sun.setEnableDrawBox(false);
}

TEST(ProjectionLight, CarriesItsMapOnAPlainCamera)
{
    cProjectionLight light;
    EXPECT_EQ(light.getMap(), nullptr);
    EXPECT_EQ(_sSerial::_sVector3d(light.vDirection), _sSerial::_sVector3d::unitNZ);
    EXPECT_EQ(light.fFovY, -1.0f);
    light.initialize(reinterpret_cast<_sSerial::_sTexture*>(&light));
    EXPECT_NE(light.getMap(), nullptr);
    light.destroy();
    EXPECT_EQ(light.getMap(), nullptr);
}

} // namespace
