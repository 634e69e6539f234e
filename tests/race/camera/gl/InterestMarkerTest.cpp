// The free camera's interest marker drawn for real: its red, green and blue segments queued into
// scene manager 12 during an update, drawn by the next draw phase and read back along each axis
// through the interest point.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>

#include "app/cPrimitive.h"
#include "race/camera/cPellCamera.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"

namespace race_camera_gl {
namespace {

using _sSerial::_sVector3d;

constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kMAIN = 12;

class InterestMarker : public gltest::SceneFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFrame(kMAIN, kBackground, 1 << 16, 64));
        cPrimitive::initialize();
        m_frame.lookFrom({6, 5, 12}, {0, 0, 0});
        m_frame.camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
    }
    void TearDown() override
    {
        expectNoGlError();
        cPrimitive::terminate();
        endFrame();
    }

    bool colourAround(const _sVector3d& p, uint32_t colour)
    {
        return gltest::colourAroundThrough(m_frame.camera, p, colour);
    }
};

TEST_F(InterestMarker, DrawsRedGreenAndBlueSegmentsThroughTheInterest)
{
    cPellCamera camera;
    camera.interest = {0.5f, -0.5f, 0.25f};
    m_frame.beginUpdate();
    camera.drawInterest(2.0f);
    gltest::drawPhase();

    const _sVector3d p = camera.interest;
    struct Axis
    {
        const char* name;
        _sVector3d along;
        uint32_t colour;
    };
    const Axis axes[] = {
        {"x", {1, 0, 0}, 0xFFFF0000u},
        {"y", {0, 1, 0}, 0xFF00FF00u},
        {"z", {0, 0, 1}, 0xFF0000FFu},
    };
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.name);
        // Both halves, up to near the ends; nothing a little past the ends.
        for (float t : {-1.6f, -0.8f, 0.6f, 1.4f})
            EXPECT_TRUE(colourAround(p + a.along * t, a.colour)) << "at " << t;
        for (float t : {-3.0f, 3.0f})
            EXPECT_FALSE(colourAround(p + a.along * t, a.colour)) << "past the end at " << t;
    }
    // Off the three lines the background stays.
    EXPECT_TRUE(colourAround(p + _sVector3d{1.0f, 1.0f, 0.0f}, kBackground));
    EXPECT_TRUE(colourAround(p + _sVector3d{0.0f, -1.0f, 1.0f}, kBackground));
}

} // namespace
} // namespace race_camera_gl
