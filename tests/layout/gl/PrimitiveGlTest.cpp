// The layout adaptor's immediate primitives drawn for real: strips over a background in each
// layout blend mode, line lists, particles that face the camera from every side and turn by
// their angle, each submitted to the default environment, queued on its scene manager, drawn by
// the draw phase through the shipped shaders and read back pixel by pixel; the release step that
// the scene manager runs empties the pool; ExecBlendMode sets the render blend state.
#include <gtest/gtest.h>

// Checks the layout adaptor's drawing calls by comparing rendered pixels with colours worked out
// on the CPU. A drawing test opens a frame with beginFrame, sets up the adaptor's shared state,
// submits vertices, then calls drawFrame, after which readPixel samples the window. Submitting
// takes pool slots and queues packets at once, so both are inspected before drawFrame, which
// leaves the pool empty. Under the default view a world x or y is a pixel offset from the window
// centre kHalf; the two perspective tests replace that camera. The last test skips this cycle and
// looks at the render state directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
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
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/layout/gl/LayoutDrawTestSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace layoutprimitivegl {
namespace {

using gltest::colourNear;
using gltest::readPixel;

// 0xAARRGGBB from channels in 0..1.
uint32_t argb(float r, float g, float b)
{
    // Clamping comes before the scaling so that a sum above 1 saturates at 255 instead of spilling
    // into the neighbouring channel. Rounding is to nearest: 0.629 * 255 = 160.4 gives 160.
    auto byte = [](float c) { return uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Inverse of the packing in argb for one channel; shift is 16 for red, 8 for green and 0 for blue.
// For example 0x80C04020 with shift 16 gives 0xC0 / 255, about 0.753.
float channelOf(uint32_t colour, int shift)
{
    return float((colour >> shift) & 0xFF) / 255.0f;
}

// Fixture for the tests below: it starts the layout frame with a plain texture and builds quads in
// strip order.
class LayoutPrimitiveGlTest : public layoutgltest::LayoutFrameTest
{
protected:
    // A white texture, so that vertex colours show as they are.
    void SetUp() override
    {
        // The list holds 4 x 4 = 16 texels to match the side of 4. A fatal assertion inside the
        // helper returns from the helper alone, so the wrapper is what stops SetUp as well.
        ASSERT_NO_FATAL_FAILURE(startLayoutFrame(4, std::vector<uint32_t>(16, 0xFFFFFFFFu)));
    }

    // A quad of two triangles as one strip: corners (x0, y0) to (x1, y1) at depth z.
    static std::vector<OvTextureVertex> quad(float x0, float y0, float x1, float y1, float z,
                                             uint32_t colour)
    {
        // The corners zigzag, lower pair then upper pair, because a strip forms its triangles from
        // vertices 0, 1, 2 and 1, 2, 3. Listing them around the edge instead would leave part of
        // the rectangle uncovered.
        const _sSerial::_sColor8 c{colour};
        return {
            {x0, y0, z, 0, 0, c}, {x1, y0, z, 1, 0, c}, {x0, y1, z, 0, 1, c}, {x1, y1, z, 1, 1, c}};
    }
};

// Draws an opaque background and a half-transparent strip for each mode, then compares the overlap
// with the blend formula computed from the same two colours.
TEST_F(LayoutPrimitiveGlTest, StripsBlendOverTheBackgroundByTheirMode)
{
    const uint32_t base = 0xFF406080u;
    // The alpha byte 0x80 is 128 / 255, about 0.502 and not exactly one half, so the expected
    // colours use the exact fraction.
    const float a = 128.0f / 255.0f;
    const uint32_t fore = 0x80C04020u; // half alpha
    const float fr = channelOf(fore, 16), fg = channelOf(fore, 8), fb = channelOf(fore, 0);
    const float br = channelOf(base, 16), bg = channelOf(base, 8), bb = channelOf(base, 0);
    struct Row
    {
        const char* name;
        uint8_t mode;
        uint32_t want;
    };
    // Worked for red, with fore 192 and base 64: alpha blend gives 96.4 + 31.9, so 128; additive
    // gives 96.4 + 64, so 160; multiply gives 192 * 64 / 255, so 48; inverse gives 192 * (1 - 64 /
    // 255), so 144. The multiply and inverse rows do not use the strip's alpha. These numbers are
    // the attribute's modes, which differ from those of ExecBlendMode: 9 is alpha blend here but a
    // destination-alpha mode there.
    const Row rows[] = {
        {"alpha_blend", 0,
         argb(fr * a + br * (1 - a), fg * a + bg * (1 - a), fb * a + bb * (1 - a))},
        {"additive", 4, argb(fr * a + br, fg * a + bg, fb * a + bb)},
        {"multiply", 5, argb(br * fr, bg * fg, bb * fb)},
        {"multiply_too", 6, argb(br * fr, bg * fg, bb * fb)},
        {"inverse", 7, argb(fr * (1 - br), fg * (1 - bg), fb * (1 - bb))},
        {"unknown_is_alpha_blend", 9,
         argb(fr * a + br * (1 - a), fg * a + bg * (1 - a), fb * a + bb * (1 - a))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        beginFrame();
        // The background far behind, opaque over the whole window; the strip over the left half.
        g_pEnv->GetAttribute()->blendMode = 0;
        // The background is submitted first, so the strip has something to blend with. Its alpha
        // is 0xFF, so mode 0 replaces the clear colour completely. The attribute changes before
        // the second submission while both are still queued, so each must keep the mode it was
        // submitted with.
        const std::vector<OvTextureVertex> back = quad(-kHalf, -kHalf, kHalf, kHalf, -50, base);
        ASSERT_EQ(OvPolygon2DDrawStrip(back.data(), 4, 0), 1);
        g_pEnv->GetAttribute()->blendMode = row.mode;
        const std::vector<OvTextureVertex> front = quad(-kHalf, -kHalf, 0, kHalf, 0, fore);
        ASSERT_EQ(OvPolygon2DDrawStrip(front.data(), 4, 0), 1);
        // One slot per strip. The count has to be read here, because drawFrame runs the release
        // step.
        EXPECT_EQ(g_pEnv->GetPoolCount(), 2u);
        drawFrame();
        // The strip ends at x = 0, so a quarter of the way across the window lies under it and
        // three quarters across shows the background alone.
        EXPECT_TRUE(colourNear(readPixel(kHalf / 2, kHalf), row.want)) << "under the strip";
        EXPECT_TRUE(colourNear(readPixel(kHalf + kHalf / 2, kHalf), base)) << "background alone";
    }
}

TEST_F(LayoutPrimitiveGlTest, ALineListDrawsPairsOfVertices)
{
    beginFrame();
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_LINE, 0);
    OvPrimitiveSetTexture(m_texture, 0);
    OvPrimitiveSetBlendMode(0);
    // Two horizontal lines through pixel rows 148 and 88, and a vertical one in column 200.
    const _sSerial::_sColor8 red{0xFFFF0000u}, green{0xFF00FF00u}, blue{0xFF0000FFu};
    // The half offsets put the lines on pixel centres: 20.5 + 128 = 148.5 is the middle of row
    // 148. A whole number would fall on the border between two rows, and either one could be lit.
    const OvTextureVertex lines[6] = {
        {-100, 20.5f, 0, 0, 0, red}, {0, 20.5f, 0, 1, 0, red},     {-100, -39.5f, 0, 0, 0, green},
        {0, -39.5f, 0, 1, 0, green}, {72.5f, -100, 0, 0, 0, blue}, {72.5f, 100, 0, 0, 1, blue},
    };
    // Six vertices taken two at a time make three separate lines.
    ASSERT_EQ(OvPrimitiveSetTextureVertex(lines, 6, 2, nullptr), 1);
    OvPrimitiveEnd();
    drawFrame();
    EXPECT_TRUE(colourNear(readPixel(kHalf - 50, kHalf + 20), 0xFFFF0000u)) << "red line";
    EXPECT_TRUE(colourNear(readPixel(kHalf - 50, kHalf - 40), 0xFF00FF00u)) << "green line";
    EXPECT_TRUE(colourNear(readPixel(kHalf + 72, kHalf), 0xFF0000FFu)) << "blue line";
    EXPECT_TRUE(colourNear(readPixel(kHalf - 50, kHalf), kBackground)) << "between the lines";
    EXPECT_TRUE(colourNear(readPixel(kHalf + 20, kHalf + 20), kBackground)) << "past the end";
}

TEST_F(LayoutPrimitiveGlTest, AStoredRunUnderTheCurrentMatrixLandsWhereItIsMoved)
{
    beginFrame();
    ZrMatrix shift = _sSerial::_sMatrix44::unit;
    shift.m[0][3] = 60.0f; // the current matrix moves the run 60 pixels right
    // The matrix is set inside a push and pop pair so that the shift does not leak into later
    // submissions. The pop comes before drawFrame, so the run must have taken up the matrix by the
    // time it was ended.
    g_pEnv->PushMatrix();
    g_pEnv->SetCurrentMatrix(&shift);
    OvPrimitiveSetType(kOV_PRIMITIVE_POLYGON2D, 1);
    OvPrimitiveSetTexture(m_texture, 0);
    OvPrimitiveSetBlendMode(0);
    // The argument is the number of vertices per strip, so the eight vertices stored below form
    // two strips in one run.
    ASSERT_EQ(OvPrimitiveBeginTextureVertex(4), 1);
    // Two strips of four: squares left and right of the origin, 10 pixels each.
    const _sSerial::_sColor8 c{0xFFFFFF00u};
    for (float x0 : {-30.0f, 20.0f}) {
        // Same zigzag corner order as in quad.
        OvPrimitiveStoreTextureVertex(x0, -5, 0, 0, 0, c, nullptr);
        OvPrimitiveStoreTextureVertex(x0 + 10, -5, 0, 1, 0, c, nullptr);
        OvPrimitiveStoreTextureVertex(x0, 5, 0, 0, 1, c, nullptr);
        OvPrimitiveStoreTextureVertex(x0 + 10, 5, 0, 1, 1, c, nullptr);
    }
    ASSERT_EQ(OvPrimitiveEndTextureVertex(), 1);
    g_pEnv->PopMatrix();
    EXPECT_EQ(g_pEnv->GetPoolCount(), 1u) << "one slot for the joined run";
    drawFrame();
    // The first square spans x -30 to -20, so its centre -25 moves to 35; the second spans 20 to
    // 30 and its centre moves to 85. The gap between them moves to 40 to 80, which is why x = 60
    // must stay background.
    EXPECT_TRUE(colourNear(readPixel(kHalf + 60 - 25, kHalf), 0xFFFFFF00u)) << "first square";
    EXPECT_TRUE(colourNear(readPixel(kHalf + 60 + 25, kHalf), 0xFFFFFF00u)) << "second square";
    // The degenerate joins draw nothing between them.
    EXPECT_TRUE(colourNear(readPixel(kHalf + 60, kHalf), kBackground)) << "between the strips";
    // This pixel would be yellow if the current matrix had been ignored.
    EXPECT_TRUE(colourNear(readPixel(kHalf - 25, kHalf), kBackground)) << "unmoved place";
}

TEST_F(LayoutPrimitiveGlTest, ParticlesFaceTheCameraFromEverySide)
{
    m_frame.camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    struct Side
    {
        const char* name;
        _sSerial::_sVector3d eye;
        _sSerial::_sVector3d centre;
    };
    // The particle is always 10 in front of the camera; a quad that kept its own orientation
    // would be seen edge-on from the second and third sides.
    const Side sides[] = {
        {"looking_down_minus_z", {0, 0, 10}, {0, 0, 0}},
        {"looking_down_minus_x", {10, 0, 0}, {0, 0, 0}},
        {"looking_down_plus_x", {-10, 2, 3}, {0, 2, 3}},
    };
    const uint32_t colour = 0xFF20C040u;
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        m_frame.lookFrom(side.eye, side.centre);
        beginFrame();
        OvPrimitiveSetType(kOV_PRIMITIVE_PARTICLE, 1);
        OvPrimitiveSetTexture(m_texture, 0);
        OvPrimitiveSetBlendMode(0);
        ASSERT_EQ(OvPrimitiveBeginParticleVertex(), 1);
        OvPrimitiveStoreParticleVertex(side.centre.x, side.centre.y, side.centre.z, 4, 4, 0, 1, 1,
                                       0, _sSerial::_sColor8{colour}, 0, 0);
        ASSERT_EQ(OvPrimitiveEndParticleVertex(), 1);
        drawFrame();
        // At the scale of the next test, about 94 pixels for a size of 8, a size of 4 covers about
        // 47 pixels. It reaches some 23 from the centre, so an offset of 20 is inside and 100 is
        // well outside.
        EXPECT_TRUE(colourNear(readPixel(kHalf, kHalf), colour)) << "centre";
        EXPECT_TRUE(colourNear(readPixel(kHalf + 20, kHalf + 20), colour)) << "inside the quad";
        EXPECT_TRUE(colourNear(readPixel(kHalf + 100, kHalf), kBackground)) << "beside the quad";
    }
}

TEST_F(LayoutPrimitiveGlTest, AParticleTurnsAboutTheViewDirectionByItsAngle)
{
    m_frame.camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    m_frame.lookFrom({0, 0, 10}, {0, 0, 0});
    struct Row
    {
        const char* name;
        int32_t angle;
        bool wide; // the long side runs across the screen
    };
    // The angle counts 65536 to a full turn, so 16384 is 90 degrees. A half turn maps the
    // rectangle onto itself and therefore expects the same picture as upright.
    const Row rows[] = {
        {"upright", 0, true}, {"quarter_turn", 16384, false}, {"half_turn", 32768, true}};
    const uint32_t colour = 0xFFFFFFFFu;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        beginFrame();
        OvPrimitiveSetType(kOV_PRIMITIVE_PARTICLE, 1);
        OvPrimitiveSetTexture(m_texture, 0);
        // Eight wide and one high: about 94 by 12 pixels at this distance.
        const OvParticleVertex p{0, 0,         0, _sSerial::_sColor8{colour}, 8, 1, 0, 1, 1,
                                 0, row.angle, 0};
        ASSERT_EQ(OvPrimitiveSetParticleVertex(&p, 1), 1);
        drawFrame();
        // The rectangle reaches about 47 pixels from the centre along its long side and 6 along
        // its short one. A sample 35 away is therefore covered on one axis only, and which axis
        // tells the orientation.
        const uint32_t across = readPixel(kHalf + 35, kHalf);
        const uint32_t along = readPixel(kHalf, kHalf + 35);
        EXPECT_TRUE(colourNear(readPixel(kHalf, kHalf), colour)) << "centre";
        EXPECT_TRUE(colourNear(across, row.wide ? colour : kBackground)) << "across";
        EXPECT_TRUE(colourNear(along, row.wide ? kBackground : colour)) << "along";
    }
}

TEST_F(LayoutPrimitiveGlTest, TheReleaseStepEmptiesThePoolWhenTheSceneManagerDraws)
{
    beginFrame();
    OvPrimitiveSetType(kOV_PRIMITIVE_POLYGON2D, 1);
    for (int i = 0; i < 10; ++i) {
        const float x0 = -100.0f + 20.0f * float(i);
        const std::vector<OvTextureVertex> q = quad(x0, -5, x0 + 10, 5, 0, 0xFFFFFFFFu);
        OvPolygon2DDrawStrip(q.data(), 4, 0);
    }
    EXPECT_EQ(g_pEnv->GetPoolCount(), 10u);
    // Ten quads of four vertices use 40 of the 10240 vertices.
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240 - 40);
    drawFrame();
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u) << "the release step ran in the draw phase";
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(colourNear(readPixel(kHalf - 95 + 20 * i, kHalf), 0xFFFFFFFFu))
            << "quad " << i << " drawn although its record was cleared";

    // The next frame has the whole pool again.
    beginFrame();
    // The quads all lie on the same spot and are opaque, so the pile shows the colour of one.
    // Slots left over from the ten quads of the first frame would keep this many submissions from
    // fitting.
    const std::vector<OvTextureVertex> q = quad(-5, -5, 5, 5, 0, 0xFF00FFFFu);
    for (uint32_t i = 0; i < OvEnv::kPOOL_SIZE - 1; ++i)
        ASSERT_EQ(OvPrimitiveSetTextureVertex(q.data(), 4, 4, nullptr), 1) << i;
    drawFrame();
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u);
    EXPECT_TRUE(colourNear(readPixel(kHalf, kHalf), 0xFF00FFFFu));
}

TEST_F(LayoutPrimitiveGlTest, ASurfaceBeyondTheDatabasesTexturesDrawsWithoutATexture)
{
    beginFrame();
    OvPrimitiveSetType(kOV_PRIMITIVE_POLYGON2D, 1);
    OvPrimitiveSetTexture(m_texture, 5);
    const std::vector<OvTextureVertex> q = quad(-5, -5, 5, 5, 0, 0xFFFFFFFFu);
    ASSERT_EQ(OvPrimitiveSetTextureVertex(q.data(), 4, 4, nullptr), 1);
    // The packet is queued on submission, so its texture can be checked before anything is drawn.
    // The assertion guards the index into the packet list.
    ASSERT_EQ(m_frame.scene.getPacketNumber(), 1u);
    EXPECT_EQ(m_frame.scene.getPacketList()[0]->pAttribute->pTexture, nullptr);
    OvPrimitiveSetTexture(m_texture, 0);
    ASSERT_EQ(OvPrimitiveSetTextureVertex(q.data(), 4, 4, nullptr), 1);
    // The valid surface index must bring the texture back, so the null from the earlier call does
    // not stick.
    EXPECT_EQ(m_frame.scene.getPacketList()[1]->pAttribute->pTexture, m_texture->GetSurface(0));
    // Drawing both packets also takes the one without a texture through the draw phase.
    drawFrame();
}

TEST_F(LayoutPrimitiveGlTest, ExecBlendModeSetsTheRenderBlendState)
{
    using S = _sSceneState;
    struct Row
    {
        uint32_t mode;
        S::BLEND_FACTOR src, dst;
    };
    // With the ADD operation the result is source * src + destination * dst. Mode 4 is thus
    // additive, 5 and 6 both multiply the two colours, and 7 gives source * (1 - destination).
    // Mode 1 squares the source and drops the destination; mode 2 does the reverse.
    const Row rows[] = {
        {1, S::kBLENDFACTOR_SRCCOLOR, S::kBLENDFACTOR_ZERO},
        {2, S::kBLENDFACTOR_ZERO, S::kBLENDFACTOR_DSTCOLOR},
        {3, S::kBLENDFACTOR_SRCALPHA, S::kBLENDFACTOR_INVSRCALPHA},
        {4, S::kBLENDFACTOR_SRCALPHA, S::kBLENDFACTOR_ONE},
        {5, S::kBLENDFACTOR_ZERO, S::kBLENDFACTOR_SRCCOLOR},
        {6, S::kBLENDFACTOR_ZERO, S::kBLENDFACTOR_SRCCOLOR},
        {7, S::kBLENDFACTOR_INVDSTCOLOR, S::kBLENDFACTOR_ZERO},
        {8, S::kBLENDFACTOR_DSTALPHA, S::kBLENDFACTOR_INVDSTALPHA},
        {9, S::kBLENDFACTOR_DSTALPHA, S::kBLENDFACTOR_ONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // SUB with ONE as source factor matches no row, so a call that left the operation or the
        // source factor alone would show up.
        _sRender::setBlendMode(S::kBLENDMODE_SUB, S::kBLENDFACTOR_ONE, S::kBLENDFACTOR_ONE);
        OvEnv::ExecBlendMode(row.mode);
        S::BLEND_MODE mode;
        S::BLEND_FACTOR src, dst;
        _sRender::getBlendMode(&mode, &src, &dst);
        EXPECT_EQ(mode, S::kBLENDMODE_ADD);
        EXPECT_EQ(src, row.src);
        EXPECT_EQ(dst, row.dst);
        GLint glSrc = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &glSrc);
        // No row has ONE as its source factor, so GL still reporting GL_ONE would mean that the
        // change stopped at the cached state.
        EXPECT_NE(glSrc, GL_ONE) << "GL follows";
    }
    // Values on either side of the range 1 to 9, and a far one, must leave the previous state as
    // it was, including the SUB operation.
    for (uint32_t unchanged : {0u, 10u, 255u}) {
        SCOPED_TRACE(unchanged);
        _sRender::setBlendMode(S::kBLENDMODE_SUB, S::kBLENDFACTOR_ONE, S::kBLENDFACTOR_ONE);
        OvEnv::ExecBlendMode(unchanged);
        S::BLEND_MODE mode;
        S::BLEND_FACTOR src, dst;
        _sRender::getBlendMode(&mode, &src, &dst);
        EXPECT_EQ(mode, S::kBLENDMODE_SUB);
        EXPECT_EQ(src, S::kBLENDFACTOR_ONE);
        EXPECT_EQ(dst, S::kBLENDFACTOR_ONE);
    }
    // The loop leaves SUB with ONE and ONE set in shared render state, which would carry over into
    // whatever draws next, so the defaults are put back.
    _sRender::initializeRenderStatus();
}

} // namespace
} // namespace layoutprimitivegl
