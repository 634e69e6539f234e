// The line module (102) without GL: emission timing and the newest line in slot 0, the trail
// that grows one step a frame, the velocity scale and its clamp, colour keys with their loop and
// unclamped channels, ribbons of the given width facing the camera, the buffer's capacity and
// the lines beyond it, and the blocks that set the error bit.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "layout/momentum/vlmLineEx.h"
#include "tests/layout/ModuleTestSupport.h"
#include "tools/layoutgen/LayoutGenParticles.h"

namespace linemoduletest {
namespace {

using layoutgen::ColourKey;
using layoutgen::LineParams;
using moduletest::EngineVertex;

ColourKey key(float time, float r, float g, float b, float a)
{
    ColourKey k;
    k.time = time;
    k.colour[0] = r;
    k.colour[1] = g;
    k.colour[2] = b;
    k.colour[3] = a;
    return k;
}

// Lines from the origin moving (1, 0, 0) a time unit.
LineParams moving()
{
    LineParams p;
    p.velocity[0] = p.velocity[1] = 1;
    return p;
}

class LineModule : public moduletest::ModuleRig
{
protected:
    _vlmLineEx* start(const LineParams& p)
    {
        load(layoutgen::paramMom(102, layoutgen::lineBlock(p)));
        return make<_vlmLineEx>();
    }
};

TEST_F(LineModule, LinesAreEmittedAtOnceAndTheirTrailsGrowOneStepAFrame)
{
    LineParams p = moving();
    p.emitNum = 3;
    p.emitInterval = 2.5f;
    _vlmLineEx* m = start(p);
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 1.0f);
    ASSERT_FALSE(m->IsFailed());
    EXPECT_EQ(m->capacity, 5u * 3u) << "(trunc(10 / 2.5) + 1) x 3";
    EXPECT_EQ(m->count(), 3u) << "the first frame emits at once";
    newFrame();
    frame(m, 0.0f);
    EXPECT_EQ(m->count(), 3u) << "a paused frame changes nothing";
    EXPECT_EQ(m->lines->points[0].x, 1.0f);
    frame(m, 1.0f);
    frame(m, 1.0f);
    EXPECT_EQ(m->count(), 3u) << "the timer at 2";
    frame(m, 1.0f);
    EXPECT_EQ(m->count(), 6u) << "the next batch past 2.5";
    // The oldest line has moved four frames: head at 4, then 3, 2, 1.
    const _vlmLineEx::_line* oldest = m->lines;
    while (oldest->older)
        oldest = oldest->older;
    for (uint32_t j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(oldest->points[j].x, 4.0f - float(j)) << j;
    // The newest is in slot 0 and is still a point.
    EXPECT_FLOAT_EQ(m->vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(m->vertices[3].x, 0.0f);
    newFrame();
    frame(m, 1.0f);
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_EQ(packet(0)->ulVertexCount, 6u * 4u) << "a line list of every line's points";
}

TEST_F(LineModule, TheStartVelocityScalesWithAgeAndItsClampHoldsIt)
{
    for (int32_t clamp : {1, 0}) {
        SCOPED_TRACE(clamp);
        LineParams p = moving();
        p.speedRate = -0.5f;
        p.speedClamp = clamp;
        p.emitInterval = 100;
        _vlmLineEx* m = start(p);
        std::vector<float> heads;
        for (int f = 0; f < 4; ++f) {
            newFrame();
            frame(m, 1.0f);
            heads.push_back(m->lines->points[0].x);
        }
        // Scales 0.5, 0, then -0.5 and -1 (or 0 with the clamp).
        const std::vector<float> want = clamp ? std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}
                                              : std::vector<float>{0.5f, 0.5f, 0.0f, -1.0f};
        EXPECT_EQ(heads, want);
    }
}

TEST_F(LineModule, ColourKeysLoopOverTheAgeAndKeepTheLowBits)
{
    LineParams p = moving();
    p.colorKeys = {key(5, 0, 0, 0, 0), key(10, 1, 1, 1, 1)};
    _vlmLineEx* m = start(p);
    frame(m, 1.0f);
    EXPECT_EQ(m->colorCycle, 15.0f);
    EXPECT_EQ(m->_getLineColor(5.0f), 0x7F7F7F7Fu);
    EXPECT_EQ(m->_getLineColor(10.0f), 0xFFFFFFFFu);
    EXPECT_EQ(m->_getLineColor(16.0f), 0xFFFFFFFFu) << "held without the loop";
    p.colorLoop = 1;
    _vlmLineEx* looped = start(p);
    frame(looped, 1.0f);
    EXPECT_EQ(looped->_getLineColor(12.0f), 0xFFFFFFFFu) << "ages 10 to 15 show key 1";
    EXPECT_EQ(looped->_getLineColor(20.0f), 0x7F7F7F7Fu) << "age 5 of the second cycle";
    EXPECT_EQ(looped->_getLineColor(1e30f), looped->_getLineColor(std::fmod(1e30f, 15.0f)))
        << "a huge age wraps at once";
    p.colorKeys = {key(0, 1.2f, 0, 0, 1)};
    _vlmLineEx* bright = start(p);
    frame(bright, 1.0f);
    EXPECT_EQ(bright->_getLineColor(3.0f), 0xFF320000u) << "306 keeps its low byte";
    EXPECT_EQ(bright->vertices[0].colour.color, 0xFF320000u);
}

TEST_F(LineModule, RibbonsHaveTheGivenWidthAndFaceTheCamera)
{
    LineParams p = moving();
    p.polygonMode = 1;
    p.lineWidth = 2;
    p.emitInterval = 100;
    _vlmLineEx* m = start(p);
    for (int f = 0; f < 4; ++f) {
        newFrame();
        frame(m, 1.0f);
    }
    // Camera on +z: the line runs along x, the ribbon spreads along y by the half width.
    for (uint32_t j = 0; j < 4; ++j) {
        const OvTextureVertex* pair = &m->vertices[2 * j];
        EXPECT_FLOAT_EQ(pair[0].x, 4.0f - float(j));
        EXPECT_NEAR(std::fabs(pair[0].y - pair[1].y), 2.0f, 1e-5f) << j;
        EXPECT_NEAR(pair[0].z, 0.0f, 1e-6f);
        EXPECT_EQ(pair[0].u, 0.0f);
        EXPECT_EQ(pair[1].u, 1.0f);
        EXPECT_FLOAT_EQ(pair[0].v, float(j) / 3.0f);
    }
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_EQ(packet(0)->ulVertexCount, 8u);
}

TEST_F(LineModule, TheBufferIsBoundedAndLinesPastItAreNotWritten)
{
    // One line slot; a frame step below the interval lets two lines live at once.
    LineParams p = moving();
    p.emitInterval = 1;
    p.lineLife = 0.5f;
    _vlmLineEx* m = start(p);
    frame(m, 0.5f);
    EXPECT_EQ(m->capacity, 1u);
    frame(m, 0.5f);
    frame(m, 0.6f);
    EXPECT_LE(m->lineCount, m->capacity);

    const struct
    {
        const char* what;
        void (*change)(LineParams&);
    } refused[] = {
        {"buffer past 65536 vertices", [](LineParams& q) { q.emitInterval = 1e-6f; }},
        {"no interval", [](LineParams& q) { q.emitInterval = 0; }},
        {"huge emitNum", [](LineParams& q) { q.emitNum = INT32_MAX; }},
        {"huge pointNum", [](LineParams& q) { q.pointNum = INT32_MAX; }},
        {"polygon mode 2", [](LineParams& q) { q.polygonMode = 2; }},
        {"no colour key", [](LineParams& q) { q.colorKeys.clear(); }},
        {"negative duration", [](LineParams& q) { q.colorKeys = {key(0, 1, 1, 1, 1), key(-1, 0, 0, 0, 0)}; }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        LineParams q = moving();
        c.change(q);
        _vlmLineEx* r = start(q);
        ASSERT_NE(r, nullptr);
        newFrame();
        frame(r, 1.0f);
        EXPECT_TRUE(r->IsFailed());
        EXPECT_EQ(packetCount(), 0u);
    }
    // A point count below 2 is raised, and the slots are sized by the raised count.
    LineParams one = moving();
    one.pointNum = 1;
    _vlmLineEx* raised = start(one);
    frame(raised, 1.0f);
    EXPECT_EQ(raised->slotSize(), 2u);
    EXPECT_EQ(raised->lines->pointNum, 2u);
    // An unknown velocity type gives no velocity.
    LineParams odd = moving();
    odd.velocityType = 7;
    _vlmLineEx* still = start(odd);
    frame(still, 1.0f);
    EXPECT_EQ(still->lines->points[0].x, 0.0f);
}

} // namespace
} // namespace linemoduletest
