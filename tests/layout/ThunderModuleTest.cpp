// The thunder module without GL: groups along the ribbon and the surfaces they take, the colour
// ranges clipped against their bases, the colour sections, the ribbon's width across the view,
// the flicker intervals and a paused frame, the move toward the camera, and the blocks that set
// the error bit.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/adaptor/OvTexture.h"
#include "layout/momentum/vlmThunder.h"
#include "tests/layout/ModuleTestSupport.h"

namespace thundermoduletest {
namespace {

using layoutgen::ThunderKey;
using layoutgen::ThunderParams;
using moduletest::EngineVertex;

// A straight bolt from (-10, 0, 0) to (10, 0, 0) over the times 0 to 1.
ThunderParams straight(uint32_t segments, uint32_t groups)
{
    ThunderParams p;
    p.segments = segments;
    p.groups = groups;
    p.width = 2.0f;
    ThunderKey a, b;
    a.time = 0.0f;
    a.position[0] = -10.0f;
    b.time = 1.0f;
    b.position[0] = 10.0f;
    p.keys = {a, b};
    return p;
}

class ThunderModule : public moduletest::ModuleRig
{
protected:
    _vlmThunder* start(const ThunderParams& p)
    {
        load(layoutgen::paramMom(600, layoutgen::thunderBlock(p)));
        return make<_vlmThunder>();
    }
};

TEST_F(ThunderModule, GroupsCutTheRibbonAndStepThroughTheSurfaces)
{
    const struct
    {
        uint32_t segments, groups;
        uint32_t groupNum, groupLength;
        std::vector<uint32_t> strips;
    } cases[] = {
        // 11 points in 3 groups of 3: strips of 4, 4 and the last 5 points.
        {10, 3, 3, 3, {8, 8, 10}},
        {10, 1, 1, 10, {22}},
        // More groups than segments: every segment its own group, the last a lone point.
        {3, 9, 4, 1, {4, 4, 4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segments << " segments, " << c.groups << " groups");
        ThunderParams p = straight(c.segments, c.groups);
        p.groupRepeat = 2;
        _vlmThunder* m = start(p);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->_groupNum, c.groupNum);
        EXPECT_EQ(m->_groupLength, c.groupLength);
        newFrame();
        frame(m, 1.0f);
        ASSERT_EQ(packetCount(), c.strips.size());
        const _sSerial::_sTexture* surfaces[2] = {texture()->GetSurface(0), texture()->GetSurface(1)};
        for (uint32_t g = 0; g < c.strips.size(); ++g) {
            EXPECT_EQ(packet(g)->ulVertexCount, c.strips[g]) << "group " << g;
            EXPECT_EQ(packet(g)->pAttribute->pTexture, surfaces[g % 2]) << "surface of group " << g;
            // v runs from 0 to the span once over every group (a lone point has only its end).
            if (c.strips[g] > 2) {
                EXPECT_FLOAT_EQ(vertices(g)[0].v, 0.0f);
            }
            EXPECT_FLOAT_EQ(vertices(g)[c.strips[g] - 1].v, 2.0f);
        }
    }
}

TEST(ThunderColour, ARangeIsClippedSoThatTheColourStaysInsideZeroToOne)
{
    const struct
    {
        float base, range, clipped;
    } cases[] = {{0.8f, 0.5f, 0.2f}, {0.3f, 0.5f, 0.3f}, {0.5f, 0.25f, 0.25f}, {0.0f, 0.4f, 0.0f}};
    for (const auto& c : cases) {
        OvColorReal base{c.base, c.base, c.base, c.base};
        OvColorReal range{c.range, c.range, c.range, c.range};
        _vlmThunder::_ClipColorTolerance(&range, &base);
        EXPECT_NEAR(range.r, c.clipped, 1e-6f) << c.base << " +- " << c.range;
        EXPECT_NEAR(range.a, c.clipped, 1e-6f);
    }
}

TEST_F(ThunderModule, TheColourRampsOverTheStartAndEndSections)
{
    ThunderParams p = straight(10, 1);
    p.startSection = 3;
    p.endSection = 2;
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    std::copy(red, red + 4, p.start.colour);
    std::copy(green, green + 4, p.middle.colour);
    std::copy(blue, blue + 4, p.end.colour);
    _vlmThunder* m = start(p);
    ASSERT_NE(m, nullptr);
    frame(m, 1.0f);
    // Points 0 to 2 ramp from red toward green, 3 to 8 are green, 8 to 10 ramp to blue.
    const float greens[11] = {0, 1.0f / 3, 2.0f / 3, 1, 1, 1, 1, 1, 1, 0.5f, 0};
    const float blues[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1};
    for (uint32_t i = 0; i < 11; ++i) {
        EXPECT_NEAR(m->_pPoints[i].color.g, greens[i], 1e-5f) << i;
        EXPECT_NEAR(m->_pPoints[i].color.b, blues[i], 1e-5f) << i;
        EXPECT_EQ(m->_pPoints[i].section, i < 3 ? -1 : i >= 8 ? 1 : 0) << i;
    }
    EXPECT_EQ(m->_pVertices[20].colour.color, 0xFF0000FFu) << "the last point is blue";
    EXPECT_EQ(m->_pVertices[0].colour.color, 0xFFFF0000u);
}

TEST_F(ThunderModule, TheRibbonLiesAcrossTheViewAtItsHalfWidth)
{
    _vlmThunder* m = start(straight(4, 1));
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 1.0f);
    ASSERT_EQ(packetCount(), 1u);
    // Seen down -z, a bolt along +x has its sides along y: (0, 0, -1) x (1, 0, 0) = (0, -1, 0).
    for (uint32_t i = 0; i < 5; ++i) {
        const OvTextureVertex* pair = &m->_pVertices[2 * i];
        EXPECT_NEAR(pair[0].y, -2.0f, 1e-4f) << i;
        EXPECT_NEAR(pair[1].y, 2.0f, 1e-4f) << i;
        EXPECT_NEAR(pair[0].x, pair[1].x, 1e-4f) << i;
        EXPECT_FLOAT_EQ(pair[0].u, 0.0f);
        EXPECT_FLOAT_EQ(pair[1].u, 1.0f);
    }
    EXPECT_NEAR(m->_pVertices[0].x, -10.0f, 1e-4f);
    // The spline stops just short of its last time.
    EXPECT_NEAR(m->_pVertices[8].x, 10.0f, 3e-3f);
}

TEST_F(ThunderModule, JitterIsDrawnAgainOnlyWhenItsIntervalRunsOut)
{
    ThunderParams p = straight(4, 1);
    p.keys[1].range[1] = 3.0f;
    p.middle.jitter[2] = 0.5f;
    p.positionInterval = 2.0f;
    p.colourInterval = 3.0f;
    _vlmThunder* m = start(p);
    ASSERT_NE(m, nullptr);
    std::vector<float> keyY, offsetZ;
    for (int n = 0; n < 7; ++n) {
        frame(m, 1.0f);
        keyY.push_back(m->_pKeyPositions[1].y);
        offsetZ.push_back(m->_pPoints[2].offset.z);
    }
    // Positions at frames 0, 2, 4, 6; per-point values at 0, 3, 6.
    for (int n = 1; n < 7; ++n) {
        EXPECT_EQ(keyY[n] != keyY[n - 1], n % 2 == 0) << "key jitter, frame " << n;
        EXPECT_EQ(offsetZ[n] != offsetZ[n - 1], n % 3 == 0) << "offsets, frame " << n;
    }
    for (float y : keyY)
        EXPECT_LE(std::fabs(y), 3.0f);

    // A paused frame rebuilds the spline but keeps the vertices and the timers.
    const float x = m->_pVertices[4].x, timer = m->_positionTimer;
    m->_pKeyPositions[0].x = -20.0f; // would move the vertices if they were written
    frame(m, 0.0f);
    EXPECT_FLOAT_EQ(m->_pVertices[4].x, x);
    EXPECT_FLOAT_EQ(m->_positionTimer, timer);
}

TEST_F(ThunderModule, ACameraOffsetMovesTheBoltTowardTheCamera)
{
    ThunderParams p = straight(4, 1);
    p.cameraOffset = 5.0f;
    _vlmThunder* m = start(p);
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 1.0f);
    // The middle point (0, 0, 0) and the camera at (0, 0, 10): five units along +z.
    EXPECT_NEAR(m->_cameraShift.x, 0.0f, 1e-4f);
    EXPECT_NEAR(m->_cameraShift.z, 5.0f, 1e-4f);
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_NEAR(vertices(0)[0].z, 5.0f, 1e-4f);
    EXPECT_NEAR(vertices(0)[0].x, -10.0f, 1e-3f);
}

TEST_F(ThunderModule, BlocksThatCannotMakeARibbonSetTheErrorBit)
{
    const struct
    {
        const char* what;
        uint32_t segments, groups, keys;
    } cases[] = {
        {"no segment", 0, 1, 2},
        {"one key", 10, 1, 1},
        {"no group", 10, 0, 2},
        {"past the vertex budget", _vlmThunder::kMAX_SEGMENTS + 1, 1, 2},
        {"segments wrapping to no point", 0xFFFFFFFFu, 1, 2},
    };
    for (const auto& c : cases) {
        ThunderParams p = straight(c.segments, c.groups);
        p.keys.resize(c.keys);
        _vlmThunder* m = start(p);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_TRUE(m->IsFailed()) << c.what;
        newFrame();
        frame(m, 1.0f);
        m->initializeState(0.0f); // a restart clears the failed bit, not the block's fault
        frame(m, 1.0f);
        EXPECT_TRUE(m->IsFailed()) << c.what;
        EXPECT_EQ(m->_pPoints, nullptr) << c.what << ": nothing allocated";
        EXPECT_EQ(packetCount(), 0u) << c.what;
    }
    // The longest ribbon is drawn.
    _vlmThunder* longest = start(straight(_vlmThunder::kMAX_SEGMENTS, 1));
    ASSERT_NE(longest, nullptr);
    EXPECT_FALSE(longest->IsFailed());
    // A key in a space the data does not define is taken in the leaf's space.
    ThunderParams odd = straight(4, 1);
    odd.keys[0].space = 7;
    _vlmThunder* m = start(odd);
    ASSERT_NE(m, nullptr);
    frame(m, 1.0f);
    EXPECT_NEAR(m->_pPoints[0].base.x, -10.0f, 1e-4f);
}

} // namespace
} // namespace thundermoduletest
