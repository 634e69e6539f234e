// The particle strips' layout, the screen projection and the two-colour blend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/cLightGlareSprite.h"
#include "ui/race/particles/cPCTStrip.h"
#include "ui/race/particles/iParticles.h"

namespace {

using _sSerial::_sVector3d;

TEST(ParticleStrip, QuadsJoinThroughDegenerateTriangles)
{
    EXPECT_EQ(cPCTStrip::verticesForQuads(0), 0u);
    EXPECT_EQ(cPCTStrip::verticesForQuads(1), 4u);
    EXPECT_EQ(cPCTStrip::verticesForQuads(3), 16u);
    sPCTVertex out[16] = {};
    uint32_t n = 0;
    for (int q = 0; q < 3; ++q) {
        sPCTVertex c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = {float(q * 10 + i), 0, 0, 0, 0, 0};
        n = cPCTStrip::appendQuad(out, n, c);
    }
    ASSERT_EQ(n, 16u);
    const float want[16] = {0, 1, 2, 3, 3, 10, 10, 11, 12, 13, 13, 20, 20, 21, 22, 23};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i].x, want[i]) << "vertex " << i;
}

TEST(ParticleStrip, AnEmptyStripQueuesAndDrawsNothing)
{
    cPCTStrip strip;
    strip.intialize(nullptr, 10);
    EXPECT_EQ(strip.getCapacity(), 10u);
    strip.flush(0);
    EXPECT_EQ(strip.getVertexCount(), 0u);
    strip.draw(12); // no manager, no vertices: nothing, and no crash
    strip.drawOnCallback();
    strip.flush(50);
    EXPECT_EQ(strip.getVertexCount(), 10u) << "never more than the capacity";
    strip.destroy();
    strip.destroy();
}

TEST(ParticleColour, BlendWeighsTheTwoColoursByte_byByte)
{
    struct Case
    {
        const char* name;
        uint32_t a, b, t, want;
    };
    const Case cases[] = {
        {"t 0 gives b x 255/256", 0x00FFFFFF, 0x00808080, 0, 0xFF7F7F7F},
        {"t 255 gives a x 255/256", 0x00FF8040, 0x00000000, 255, 0xFFFE7F3F},
        {"alpha forced", 0x12000000, 0x34000000, 100, 0xFF000000},
        {"t modulo 256", 0x00FF0000, 0x0000FF00, 256, 0xFF00FE00},
        {"half", 0x00C80064, 0x00006400, 128, 0xFF643132},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iParticles::blendColor(c.a, c.b, c.t), c.want)
            << c.name << std::hex << " got " << iParticles::blendColor(c.a, c.b, c.t);
}

// The glare curve: dark up to 135 degrees between the lamp's beam and the view from the camera,
// then the square of the way from 135 to 180 degrees, full when the two directions are opposite.
TEST(GlareAlpha, DarkUpTo135DegreesThenTheSquareOfTheWayToOpposite)
{
    const float pi = 3.14159265358979f;
    const _sVector3d forward{0.0f, 0.0f, 1.0f};
    struct Case
    {
        float degrees;
        float alpha;
    };
    const Case cases[] = {{0.0f, 0.0f},       {45.0f, 0.0f},   {90.0f, 0.0f},      {135.0f, 0.0f},
                          {146.25f, 0.0625f}, {157.5f, 0.25f}, {168.75f, 0.5625f}, {180.0f, 1.0f}};
    for (const Case& c : cases) {
        const float a = c.degrees * pi / 180.0f;
        const _sVector3d view{std::sin(a), 0.0f, std::cos(a)};
        EXPECT_NEAR(cLightGlareSprite::getAlpha(forward, view), c.alpha, 1e-4f)
            << c.degrees << " degrees";
    }
    // Directions a little longer than unit length clamp their cosine instead of making NaN.
    EXPECT_FLOAT_EQ(cLightGlareSprite::getAlpha(forward, _sVector3d{0.0f, 0.0f, -1.0001f}), 1.0f);
    EXPECT_FLOAT_EQ(cLightGlareSprite::getAlpha(forward, _sVector3d{0.0f, 0.0f, 1.0001f}), 0.0f);
    const float nan = std::nanf("");
    EXPECT_EQ(cLightGlareSprite::getAlpha(forward, _sVector3d{nan, 0.0f, -1.0f}), 0.0f);
}

TEST(ParticleProjection, TheLookAtPointLandsInTheViewportCentre)
{
    _sCamera c;
    c.vEye = {3, 4, 10};
    c.vTarget = {1, 0, -2};
    c.vUp = {0, 1, 0};
    c.setLookAt();
    c.setPerspective(0.9f, 640.0f / 480.0f, 1.0f, 500.0f);
    _sSerial::_sMatrix44 VP;
    VP.setMul(c.mProjection, c.mView);
    _sVector3d s;
    iParticles::getScreenPosition(c.vTarget, 0.0f, VP, c.mProjection, 640, 480, s);
    EXPECT_NEAR(s.x, 320.0f, 1e-3f);
    EXPECT_NEAR(s.y, 240.0f, 1e-3f);
    // A point above the target is higher on the screen: y grows downward.
    _sVector3d up;
    iParticles::getScreenPosition(c.vTarget + _sVector3d{0, 1, 0}, 0.0f, VP, c.mProjection, 640,
                                  480, up);
    EXPECT_LT(up.y, s.y);
    // The depth: (clip z - P[2][3] / 2) / w; depthBlend 1 pushes it to the far end, 0.5 halfway.
    const _sSerial::_sVector4d clip = VP.transform({c.vTarget.x, c.vTarget.y, c.vTarget.z, 1.0f});
    EXPECT_NEAR(s.z, (clip.z - 0.5f * c.mProjection.m[2][3]) / clip.w, 1e-5f);
    _sVector3d far, half;
    iParticles::getScreenPosition(c.vTarget, 1.0f, VP, c.mProjection, 640, 480, far);
    iParticles::getScreenPosition(c.vTarget, 0.5f, VP, c.mProjection, 640, 480, half);
    EXPECT_FLOAT_EQ(far.z, 1.0f);
    EXPECT_NEAR(half.z, s.z + (1.0f - s.z) * 0.5f, 1e-6f);
}

} // namespace
