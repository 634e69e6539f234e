#pragma once
// The frame of a drawing test that goes through the engine's scene managers: a manager with its
// camera, the primitive work buffer the update phase queues into, the engine's draw phase, and
// the window pixel a world point falls on. A test holds a frame as a member, starts it in SetUp
// (under ASSERT_TRUE) and ends it in TearDown, with the programs of SuiteShaders or ShaderScope
// beside it; SceneFrameTest is that fixture for a suite that lends SuiteShaders' programs.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdint>

#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShaderScope.h"

namespace gltest {

class SceneFrame
{
public:
    // Registers scene manager index over the whole window, with the frame's camera attached
    // unless withCamera is false; false when the index is taken or the manager cannot start.
    bool start(uint32_t index, bool withCamera = true)
    {
        if (!scene.initialize(index))
            return false;
        if (withCamera)
            scene.attachCamera(&camera);
        return true;
    }
    void end() { scene.terminate(); }

    // Colour and depth cleared to background (0xAARRGGBB) before the manager draws.
    void clearTo(uint32_t background)
    {
        scene.setViewportClearMode(true, true, _sSerial::_sColor8{background});
    }

    // The camera at eye looking at target, +y up.
    void lookFrom(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target)
    {
        camera.vEye = eye;
        camera.vTarget = target;
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
    }

    // Orthographic, one world unit a pixel, the origin at the window's centre.
    void pixelOrtho(float nearZ, float farZ)
    {
        const float halfX = float(kWindowWidth) / 2, halfY = float(kWindowHeight) / 2;
        camera.setOrtho(-halfY, halfY, -halfX, halfX, nearZ, farZ);
    }

    // The update phase: the manager begins its list, taking the camera's matrices.
    void beginUpdate() { scene.beginPacketList(); }

    // The window pixel (rows from the bottom) that world point p falls on through the camera.
    uint32_t pixelAt(const _sSerial::_sVector3d& p) const;

    _sCamera camera;
    _sSceneManager scene;
};

// The window pixel (rows from the bottom) that world point p falls on through camera c.
inline uint32_t pixelThrough(const _sCamera& c, const _sSerial::_sVector3d& p)
{
    const _sSerial::_sVector3d v = c.mView.transformPoint(p);
    const auto& m = c.mProjection.m;
    const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
    const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
    const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
    return readPixel(int((x + 1.0f) * 0.5f * kWindowWidth), int((y + 1.0f) * 0.5f * kWindowHeight));
}

// Whether the pixel that world point p falls on through camera c, or one next to it (a one-pixel
// line may fall beside the rounded pixel), has the colour within tolerance.
inline bool colourAroundThrough(const _sCamera& c, const _sSerial::_sVector3d& p, uint32_t colour,
                                int tolerance = 3)
{
    const _sSerial::_sVector3d v = c.mView.transformPoint(p);
    const auto& m = c.mProjection.m;
    const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
    const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
    const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
    const int px = int((x + 1.0f) * 0.5f * kWindowWidth);
    const int py = int((y + 1.0f) * 0.5f * kWindowHeight);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (colourNear(readPixel(px + dx, py + dy), colour, tolerance))
                return true;
    return false;
}

inline uint32_t SceneFrame::pixelAt(const _sSerial::_sVector3d& p) const
{
    return pixelThrough(camera, p);
}

// The next frame's draw phase: every begun manager draws, then the work buffer is recycled; the
// pixels are there to read when it returns.
inline void drawPhase()
{
    _sScene::execute();
    glFinish();
}

// The primitive work buffer of one test (bytes, and packets of immediate primitives), with the
// packet pool emptied of what earlier tests left.
inline void startWorkBuffer(uint32_t bytes, uint32_t packets)
{
    _sPrimitive::initializeWorkBuffer(bytes, packets);
    scenePacket::rewind();
}

// Gives the work buffer back and puts the primitive drawer's current state back.
inline void endWorkBuffer()
{
    _sPrimitive::terminateWorkBuffer();
    _sPrimitive::resetCurrentState();
    scenePacket::rewind();
}

// A suite of drawing tests over one frame with SuiteShaders' programs. SetUp calls startFrame
// under ASSERT_NO_FATAL_FAILURE; TearDown calls expectNoGlError, its own clean-up of what it
// drew with, then endFrame.
class SceneFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteShaders::startSuite(); }
    static void TearDownTestSuite() { SuiteShaders::endSuite(); }

    // Lends the programs, starts a work buffer of workBytes and workPackets and scene manager
    // index clearing to background (0xAARRGGBB), the frame's camera attached.
    void startFrame(uint32_t index, uint32_t background, uint32_t workBytes, uint32_t workPackets)
    {
        ASSERT_TRUE(SuiteShaders::started())
            << "the shader manager did not start from " << RC_SHADER_ROOT;
        m_shaders.lend();
        startWorkBuffer(workBytes, workPackets);
        ASSERT_TRUE(m_frame.start(index)) << "scene manager " << index;
        m_frame.clearTo(background);
    }

    static void expectNoGlError()
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
    }

    void endFrame()
    {
        m_frame.end();
        endWorkBuffer();
        m_shaders.giveBack();
    }

    SceneFrame m_frame;

private:
    SuiteShaders m_shaders;
};

} // namespace gltest
