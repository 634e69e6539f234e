// The billboard tail (122) and the tail machinery without GL: the history and its head index,
// dt 0 frames, u coordinates and half widths, point alphas, fade rates in closed form, the fade,
// the approach, the strip queued from the second frame, restarts, and the blocks that set the
// failed bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "layout/adaptor/OvScreen.h"
#include "layout/momentum/VlmTail.h"
#include "layout/momentum/vlmBillboardTail.h"
#include "tests/layout/ModuleTestSupport.h"
#include "tools/layoutgen/LayoutGenTails.h"

namespace tailmoduletest {
namespace {

using layoutgen::BillboardTailParams;

class TailModule : public moduletest::ModuleRig
{
protected:
    _vlmBillboardTail* start(const BillboardTailParams& p)
    {
        load(layoutgen::paramMom(122, layoutgen::billboardTailBlock(p)));
        return make<_vlmBillboardTail>();
    }
    // A frame with the leaf at (x, 0, 0).
    void at(_vlkMomBase* m, float x, float step = 1.0f)
    {
        ZrMatrix leafMatrix = identity;
        leafMatrix.m[0][3] = x;
        newFrame();
        frame(m, step, &leafMatrix);
    }
};

TEST_F(TailModule, TheHistoryKeepsTheLastPointsAndItsHeadIndex)
{
    BillboardTailParams p;
    p.historyLength = 3;
    _vlmBillboardTail* m = start(p);
    ASSERT_NE(m, nullptr);
    at(m, 1.0f);
    ASSERT_FALSE(m->IsFailed());
    EXPECT_EQ(packetCount(), 0u) << "the first frame records, builds nothing";
    at(m, 2.0f);
    EXPECT_EQ(packetCount(), 1u) << "drawn from the second entry on";
    EXPECT_EQ(packet(0)->ulVertexCount, 10u);
    for (int f = 3; f <= 5; ++f)
        at(m, float(f));
    EXPECT_EQ(m->headIndex, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(m->history[i].x, float(i + 2)) << "frames 2 to 5, the first dropped";
    // A paused frame overwrites the newest entry.
    at(m, 9.0f, 0.0f);
    EXPECT_EQ(m->headIndex, 3);
    EXPECT_FLOAT_EQ(m->history[3].x, 9.0f);
    EXPECT_FLOAT_EQ(m->history[2].x, 4.0f);
}

TEST_F(TailModule, CoordinatesWidthsAndAlphasAlongTheStrip)
{
    BillboardTailParams p;
    p.segmentNum = 4;
    p.headWidth = 2;
    p.tailWidth = 0;
    p.headAlpha = 1;
    p.alphaStep = 0.3f;
    p.historyLength = 8;
    _vlmBillboardTail* m = start(p);
    for (int f = 0; f < 6; ++f)
        at(m, float(f));
    const float us[5] = {0, 0.25f, 0.5f, 0.75f, 1.0f};
    const float halves[5] = {1, 0.75f, 0.5f, 0.25f, 0};
    for (int j = 0; j < 5; ++j) {
        const OvTextureVertex* pair = &m->vertices[2 * j];
        EXPECT_FLOAT_EQ(pair[0].u, us[j]) << j;
        EXPECT_EQ(pair[0].v, 0.0f);
        EXPECT_EQ(pair[1].v, 1.0f);
        const float half = std::hypot(pair[0].x - pair[1].x, pair[0].y - pair[1].y) / 2;
        EXPECT_NEAR(half, halves[j], 1e-5f) << j;
        const float alpha = std::max(0.0f, 1.0f - float(j) * 0.3f);
        EXPECT_EQ(pair[0].colour.color >> 24, uint32_t(alpha * 255.0f)) << j;
        EXPECT_EQ(pair[1].colour.color, pair[0].colour.color);
    }
    EXPECT_EQ(m->vertices[9].u, 1.0f) << "the last u is exactly 1";
    // The strip trails behind the leaf: the head at 5, sampled back along the history.
    EXPECT_NEAR((m->vertices[0].x + m->vertices[1].x) / 2, 5.0f, 1e-5f);
    EXPECT_LT((m->vertices[8].x + m->vertices[9].x) / 2, 5.0f);

    // From the leaf's texture rectangle: one step short of its end.
    p.uvMode = 1;
    _vlmBillboardTail* rect = start(p);
    for (int f = 0; f < 3; ++f)
        at(rect, float(f));
    for (int j = 0; j < 5; ++j)
        EXPECT_FLOAT_EQ(rect->vertices[2 * j].u, 0.2f * float(j)) << j;
}

TEST_F(TailModule, FadeRatesAreComputedAtOnce)
{
    // 0.5 / 10 raised in steps of 1/255 to the first value not below 0.1.
    EXPECT_NEAR(VlmTailFadeRate(0.5f, 10.0f), 0.05f + 13.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(VlmTailFadeRate(1.0f, 0.5f), 2.0f, 1e-6f) << "already enough";
    const float tiny = VlmTailFadeRate(0.5f, 1e-30f);
    EXPECT_GE(tiny * 1e-30f, 1.0f);
    // The belt's: trunc(255 a / t), raised by 1 until rate x t reaches 255.
    EXPECT_EQ(VlmBeltFadeRate(1.0f, 10.0f), 26);
    EXPECT_EQ(VlmBeltFadeRate(1.0f, 1.0f), 255);
    EXPECT_EQ(VlmBeltFadeRate(0.1f, 2.0f), 128);
    EXPECT_EQ(VlmBeltFadeRate(1.0f, 1e-30f), INT32_MAX);
}

TEST_F(TailModule, AfterTheEmissionEndTheTailFadesThenStays)
{
    BillboardTailParams p;
    p.emitEndTime = 3;
    p.fadeTime = 2;
    p.headAlpha = 1;
    _vlmBillboardTail* m = start(p);
    std::vector<uint32_t> alphas;
    for (int f = 0; f < 8; ++f) {
        at(m, float(f));
        alphas.push_back(m->vertices[0].colour.color >> 24);
    }
    // Rate 0.5: trail times 4 and 5 fade to 127 and 0; after 5 the strip stays as it was.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{255, 255, 255, 255, 127, 0, 0, 0}));
    const float x = m->vertices[0].x;
    at(m, 20.0f);
    EXPECT_EQ(m->vertices[0].x, x) << "done: no longer updated";
    EXPECT_EQ(packetCount(), 1u) << "but still drawn";
    // The After hook resets it unless the record keeps it.
    ZrMatrix local = identity;
    m->ExecCallingAfter(&local, 1.0f);
    EXPECT_EQ(m->filled[0], 0u);
    EXPECT_EQ(m->headIndex, 0);
}

TEST_F(TailModule, TheApproachAndTheSplineSampling)
{
    TzVector point{0, 0, 0, 0};
    VlmApproach(&point, TzVector{0, 0, 10, 0}, 2.0f);
    EXPECT_FLOAT_EQ(point.z, 2.0f);
    TzVector same{1, 1, 1, 0};
    VlmApproach(&same, TzVector{1, 1, 1, 0}, 2.0f);
    EXPECT_FLOAT_EQ(same.y, 3.0f) << "no direction: (0, 1, 0)";

    BillboardTailParams p;
    p.useLinear = 0;
    p.cameraApproach = 1;
    _vlmBillboardTail* m = start(p);
    for (int f = 0; f < 5; ++f)
        at(m, float(f));
    ASSERT_FALSE(m->IsFailed());
    ASSERT_NE(m->splineCurve, nullptr);
    // The head sample at the newest point (4, 0, 0), moved 1 toward the camera at (0, 0, 10).
    TzVector head{4, 0, 0, 0};
    VlmApproach(&head, TzVector{0, 0, 10, 0}, 1.0f);
    EXPECT_NEAR(m->samples[0].x, head.x, 1e-3f);
    EXPECT_NEAR(m->samples[0].z, head.z, 1e-3f);
    EXPECT_LT(m->samples[4].x, m->samples[0].x);
}

TEST_F(TailModule, FrameBufferCoordinatesAreTheScreenPlaceOverTheTextureSize)
{
    // Ranges (0, 640) and (0, 480) on the 640 x 480 window: a vertex samples the pixel behind it;
    // the rig's texture is 4 x 4 texels.
    BillboardTailParams p;
    p.uvMode = 2;
    p.fbRangeU[1] = 640;
    p.fbRangeV[1] = 480;
    _vlmBillboardTail* m = start(p);
    at(m, 0.0f);
    at(m, 0.0f);
    ASSERT_FALSE(m->IsFailed());
    for (int i = 0; i < m->vertexNum; ++i) {
        const OvTextureVertex& v = m->vertices[i];
        const TzVector point{v.x, v.y, v.z, 0.0f};
        float sx = 0, sy = 0;
        OvScreen::CalculateProjection(nullptr, &point, &sx, &sy);
        EXPECT_NEAR(v.u, sx / 4.0f, 1e-3f) << i;
        EXPECT_NEAR(v.v, sy / 4.0f, 1e-3f) << i;
    }
    // The head's pair at the origin straddles the window's centre.
    EXPECT_NEAR((m->vertices[0].u + m->vertices[1].u) / 2, 320.0f / 4.0f, 0.5f);
    EXPECT_NEAR((m->vertices[0].v + m->vertices[1].v) / 2, 240.0f / 4.0f, 0.5f);
}

TEST_F(TailModule, BlocksThatCannotMakeAStripSetTheFailedBit)
{
    const struct
    {
        const char* what;
        void (*change)(BillboardTailParams&);
    } cases[] = {
        {"no segment", [](BillboardTailParams& q) { q.segmentNum = 0; }},
        {"too many segments", [](BillboardTailParams& q) { q.segmentNum = 4096; }},
        {"no history", [](BillboardTailParams& q) { q.historyLength = 0; }},
        {"too long a history", [](BillboardTailParams& q) { q.historyLength = INT32_MAX; }},
        {"negative fade", [](BillboardTailParams& q) { q.fadeTime = -1; }},
        {"fade not a number", [](BillboardTailParams& q) { q.fadeTime = std::nanf(""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BillboardTailParams p;
        c.change(p);
        _vlmBillboardTail* m = start(p);
        ASSERT_NE(m, nullptr);
        at(m, 0.0f);
        at(m, 1.0f);
        EXPECT_TRUE(m->IsFailed());
        EXPECT_EQ(packetCount(), 0u);
    }
    // Without a texture: failed.
    BillboardTailParams p;
    _vlmBillboardTail* m = start(p);
    leaf.texture = nullptr;
    at(m, 0.0f);
    EXPECT_TRUE(m->IsFailed());
    // A restart sets up again over the earlier arrays (the leak checker sees a lost one).
    leaf.texture = texture();
    _vlmBillboardTail* again = start(p);
    at(again, 0.0f);
    at(again, 1.0f);
    again->initializeState(0.0f);
    at(again, 2.0f);
    EXPECT_FALSE(again->IsFailed());
    EXPECT_EQ(again->filled[1], 0u) << "set up afresh";
}

} // namespace
} // namespace tailmoduletest
