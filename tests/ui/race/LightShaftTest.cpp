// Light shafts: the head following the light, turns that freeze the trail, cuts, the 42-step
// fade, the static list's strips and connectors; the tail light's own primitive set-up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "ui/race/particles/cLightShaft.h"

namespace {

using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;

// Projection and view-projection that map world (x, y, 0) to screen pixels (x, 100 - y) on a 200
// x 200 viewport with aspect 1: the shaft's tests then speak in pixels.
struct Screen
{
    _sMatrix44 vp = _sMatrix44::unit;
    _sMatrix44 p = _sMatrix44::unit;
    _sViewport viewport;
    Screen()
    {
        // x' = x / 100 - 1 ... so that pixel x = world x; y' = y / 100 so that pixel y = 100 - y.
        vp.m[0][0] = 0.01f;
        vp.m[0][3] = 0.0f;
        vp.m[1][1] = 0.01f;
        viewport.width = 200;
        viewport.height = 200;
    }
    _sVector3d world(float px, float py) const { return {px - 100.0f, 100.0f - py, 0.0f}; }
};

struct Shaft
{
    Screen s;
    cLightShaft shaft;
    Shaft(uint32_t dyn = 16, uint32_t st = 32) { shaft.initialize(dyn, st, 0.0f, 1.0f); }
    void at(float px, float py, uint32_t colour = 0xFFFFFFFF, float minSegmentSquared = 100.0f)
    {
        shaft.appendPoint(s.world(px, py), colour, 2.0f, 0.0f, minSegmentSquared, s.vp, s.p, 1.0f,
                          s.viewport);
    }
    uint32_t dyn() const { return shaft.getDynamicPoints().getPointNumber(); }
    uint32_t st() const { return shaft.getStaticPoints().getPointNumber(); }
    _sVector3d centre(uint32_t i) const
    {
        _sVector3d c;
        EXPECT_TRUE(shaft.getDynamicPoints().getCenterPosition(i, c));
        return c;
    }
};

TEST(LightShaft, TheHeadFollowsTheLightAndStartsPointsPastTheSegmentLength)
{
    Shaft t;
    t.at(50, 50);
    ASSERT_EQ(t.dyn(), 1u);
    EXPECT_NEAR(t.centre(0).x, 50.0f, 1e-4f);
    EXPECT_NEAR(t.centre(0).y, 50.0f, 1e-4f);
    t.at(50.5f, 50); // less than a pixel
    EXPECT_EQ(t.dyn(), 1u);
    EXPECT_NEAR(t.centre(0).x, 50.0f, 1e-4f) << "nothing changes";
    t.at(55, 50); // the second point always starts
    ASSERT_EQ(t.dyn(), 2u);
    t.at(60, 50); // 5 pixels from the newest: the head moves (100 = 10 pixels squared)
    ASSERT_EQ(t.dyn(), 2u);
    EXPECT_NEAR(t.centre(1).x, 60.0f, 1e-4f);
    t.at(71, 50); // 11 pixels: a new point
    ASSERT_EQ(t.dyn(), 3u);
    EXPECT_NEAR(t.centre(2).x, 71.0f, 1e-4f);
    // The ribs stand across the motion, halfWidth either side; u spread from oldest to newest.
    const cLightShaft::cDynamicPoints::sPoint& p = t.shaft.getDynamicPoints().getPoint(2);
    EXPECT_NEAR(std::fabs(p.sideB.y - p.sideA.y), 4.0f, 1e-4f);
    EXPECT_NEAR(p.sideA.x, p.sideB.x, 1e-4f);
    EXPECT_FLOAT_EQ(t.shaft.getDynamicPoints().getPoint(0).u, 0.0f);
    EXPECT_FLOAT_EQ(t.shaft.getDynamicPoints().getPoint(1).u, 0.5f);
    EXPECT_FLOAT_EQ(t.shaft.getDynamicPoints().getPoint(2).u, 1.0f);
    EXPECT_EQ(t.st(), 0u);
}

TEST(LightShaft, ASharpTurnFreezesTheTrailBehindTheCorner)
{
    Shaft t;
    t.at(10, 50);
    t.at(30, 50);
    t.at(50, 50);
    ASSERT_EQ(t.dyn(), 3u);
    // A turn of 60 degrees (cosine 0.5 < 0.6) at the newest point.
    t.at(50 + 20 * 0.5f, 50 - 20 * 0.8660254f);
    EXPECT_EQ(t.dyn(), 2u) << "the head restarts with the corner and the new point";
    // Three points frozen (all but the newest); the static strip's points numbered 0, 1, 2.
    ASSERT_EQ(t.st(), 3u);
    const cLightShaft::cStaticPoints& s = t.shaft.getStaticPoints();
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(s.getPoint(i).indexInStrip, int32_t(i));
    EXPECT_FLOAT_EQ(t.shaft.getDynamicPoints().getPoint(0).u, 0.0f);
    EXPECT_FLOAT_EQ(t.shaft.getDynamicPoints().getPoint(1).u, 1.0f);
    // A turn of 45 degrees (cosine 0.707) runs on.
    Shaft u;
    u.at(10, 50);
    u.at(30, 50);
    u.at(50, 50);
    u.at(50 + 20 * 0.7071068f, 50 - 20 * 0.7071068f);
    EXPECT_EQ(u.dyn(), 4u);
    EXPECT_EQ(u.st(), 0u);
    // A point with alpha 0 breaks the trail at once.
    Shaft v;
    v.at(10, 50);
    v.at(30, 50);
    v.at(50, 50, 0x00FFFFFF);
    EXPECT_EQ(v.dyn(), 2u);
    EXPECT_EQ(v.st(), 2u);
}

TEST(LightShaft, ACutFreezesMoreThanTwoPointsAndDropsFewer)
{
    Shaft t;
    t.at(10, 50);
    t.at(30, 50);
    t.shaft.cut(1.0f);
    EXPECT_EQ(t.dyn(), 0u);
    EXPECT_EQ(t.st(), 0u) << "two points are dropped";
    t.at(10, 60);
    t.at(30, 60);
    t.at(50, 60);
    t.shaft.cut(1.0f);
    EXPECT_EQ(t.dyn(), 0u);
    EXPECT_EQ(t.st(), 3u);
    // A second frozen strip joins the first through a transparent connector.
    t.at(10, 80);
    t.at(30, 80);
    t.at(50, 80);
    t.shaft.cut(1.0f);
    ASSERT_EQ(t.st(), 7u);
    const cLightShaft::cStaticPoints& s = t.shaft.getStaticPoints();
    EXPECT_EQ(s.getPoint(3).indexInStrip, -1);
    EXPECT_EQ(s.getPoint(3).colour, 0u);
    EXPECT_EQ(s.getPoint(3).sideA, s.getPoint(2).sideB);
    EXPECT_EQ(s.getPoint(3).sideB, s.getPoint(4).sideA);
    EXPECT_EQ(s.getPointNumberInStrip(0), 4u) << "the connector counted";
    EXPECT_EQ(s.getPointNumberInStrip(4), 3u);
    EXPECT_EQ(s.getPointNumberInStrip(7), 0u);
}

TEST(LightShaft, AFullStaticListPushesOutItsOldestStrips)
{
    Shaft t(16, 8);
    for (int k = 0; k < 2; ++k) {
        t.at(10, 20.0f + 20 * float(k));
        t.at(30, 20.0f + 20 * float(k));
        t.at(50, 20.0f + 20 * float(k));
        t.shaft.cut(1.0f);
    }
    ASSERT_EQ(t.st(), 7u) << "3 + connector + 3";
    // Four more points need 4 + a connector: the oldest strip (with its connector) goes first.
    t.at(10, 90);
    t.at(30, 90);
    t.at(50, 90);
    t.at(70, 90);
    t.shaft.cut(1.0f);
    const cLightShaft::cStaticPoints& s = t.shaft.getStaticPoints();
    ASSERT_EQ(t.st(), 8u);
    EXPECT_NEAR(s.getPoint(0).sideA.y + s.getPoint(0).sideB.y, 2 * 40.0f, 1e-3f)
        << "the second strip first";
    EXPECT_EQ(s.getPoint(3).indexInStrip, -1);
    EXPECT_EQ(s.getPoint(7).indexInStrip, 3);
}

TEST(LightShaft, PointsFadeSixAStepAndTheHeadLosesOneAStep)
{
    Shaft t;
    t.at(10, 50);
    t.at(30, 50);
    t.at(50, 50);
    for (int step = 1; step <= 41; ++step) {
        t.shaft.update();
        ASSERT_EQ(t.dyn(), 3u) << "step " << step;
    }
    EXPECT_EQ(t.shaft.getDynamicPoints().getPoint(0).colour >> 24, 255u - 41 * 6);
    EXPECT_EQ(t.shaft.getDynamicPoints().getPoint(0).colour & 0xFFFFFF, 0xFFFFFFu)
        << "colour bytes kept";
    t.shaft.update(); // step 42: 255 - 252 = 3, below 6
    EXPECT_EQ(t.dyn(), 2u) << "one point a step";
    t.shaft.update();
    EXPECT_EQ(t.dyn(), 1u);
    t.shaft.update();
    EXPECT_EQ(t.dyn(), 0u);
}

TEST(LightShaft, FrozenStripsFadeFromTheirOldEnd)
{
    Shaft t;
    t.at(10, 50);
    t.at(30, 50);
    t.at(50, 50);
    t.at(70, 50);
    t.shaft.cut(1.0f);
    ASSERT_EQ(t.st(), 4u);
    for (int step = 1; step <= 41; ++step)
        t.shaft.update();
    ASSERT_EQ(t.st(), 4u) << "alpha 9 left after 41 steps";
    EXPECT_EQ(t.shaft.getStaticPoints().getPoint(3).colour >> 24, 9u);
    t.shaft.update();
    ASSERT_EQ(t.st(), 4u);
    EXPECT_EQ(t.shaft.getStaticPoints().getPoint(0).colour >> 24, 3u) << "below 6 after 42 steps";
    // Step 43 finds them faded: the first of the strip goes, the rest is renumbered and becomes
    // the first in turn, within the same step.
    t.shaft.update();
    EXPECT_EQ(t.st(), 0u);
    t.shaft.clearPoints();
    EXPECT_EQ(t.dyn() + t.st(), 0u);
}

TEST(LightShaft, TheListsRefuseWhatDoesNotFit)
{
    cLightShaft::cDynamicPoints d;
    d.initialize(2);
    EXPECT_TRUE(d.appendPoint({}));
    EXPECT_TRUE(d.appendPoint({}));
    EXPECT_FALSE(d.appendPoint({}));
    EXPECT_FALSE(d.remove(3));
    EXPECT_TRUE(d.remove(1));
    _sVector3d c;
    EXPECT_FALSE(d.getCenterPosition(1, c));
    cLightShaft::cStaticPoints s;
    s.initialize(3);
    EXPECT_FALSE(s.removeStrip()) << "empty";
    EXPECT_TRUE(s.appendPoint({{}, {}, 0, 0, 0}));
    EXPECT_FALSE(s.removePoints(0, 2));
    EXPECT_TRUE(s.removeStrip()) << "no connector: everything";
    EXPECT_EQ(s.getPointNumber(), 0u);
    // A fix that cannot fit even in an empty list is refused.
    cLightShaft::cDynamicPoints big;
    big.initialize(8);
    for (int i = 0; i < 5; ++i)
        big.appendPoint({});
    EXPECT_FALSE(cLightShaft::fix(big, s, 5));
    EXPECT_FALSE(cLightShaft::fix(big, s, 1));
    EXPECT_TRUE(cLightShaft::fix(big, s, 3));
    EXPECT_EQ(s.getPointNumber(), 3u);
}

} // namespace
