// One wheel's ring of mark points: the spacing rule, the ring's overwrite, and the vertices of
// its marking runs.
#include <gtest/gtest.h>

#include <vector>

#include "ui/race/particles/cTireMarkManager.h"

namespace {

using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

const _sVector3d kUP{0.0f, 1.0f, 0.0f};

TEST(TireMarkRing, StartsOnTheFirstMarkingPointAndKeepsPointsRootSevenApart)
{
    cTireMarkManager ring;
    ring.update({0.0f, 0.0f, 0.0f, 1.0f}, kUP);
    EXPECT_FALSE(ring.started) << "not marking: nothing";
    ring.marking = true;
    ring.update({0.0f, 0.0f, 0.0f, 1.0f}, kUP);
    EXPECT_TRUE(ring.started);
    EXPECT_EQ(ring.getWrite(), 0u) << "the start stores no point";
    ring.update({0.0f, 0.0f, 2.6457f, 1.0f}, kUP); // just under root 7
    EXPECT_EQ(ring.getWrite(), 0u);
    ring.update({0.0f, 0.0f, 2.65f, 0.5f}, kUP);
    ASSERT_EQ(ring.getWrite(), 1u);
    const cTireMarkManager::sRingPoint& p = ring.getPoint(0);
    // Travel along +z, up +y: the left edge lies at +x (d x up).
    EXPECT_FLOAT_EQ(p.left.x, -0.15f);
    EXPECT_FLOAT_EQ(p.right.x, 0.15f);
    EXPECT_FLOAT_EQ(p.left.z, 2.65f);
    EXPECT_EQ(p.strength, 0.5f);
    EXPECT_TRUE(p.marking);
    ring.marking = false;
    ring.update({0.0f, 0.0f, 6.0f, 0.5f}, kUP);
    EXPECT_EQ(ring.getWrite(), 2u) << "the last point of a mark is stored, not marking";
    EXPECT_FALSE(ring.getPoint(1).marking);
    EXPECT_FALSE(ring.started);
}

TEST(TireMarkRing, AFullRingDropsItsOldestPoint)
{
    cTireMarkManager ring;
    ring.marking = true;
    for (int i = 0; i <= 40; ++i)
        ring.update({0.0f, 0.0f, 3.0f * float(i), 1.0f}, kUP);
    // 40 points stored in a ring of 32: the head follows the write index.
    EXPECT_EQ(ring.getWrite(), 40u % 32u);
    EXPECT_EQ(ring.getHead(), (40u + 1u) % 32u);
    EXPECT_FLOAT_EQ(ring.getPoint(ring.getHead()).left.z, 3.0f * 10.0f);
}

TEST(TireMarkRing, RunsOfMarkingPointsBecomeOneStrip)
{
    cTireMarkManager ring;
    ring.marking = true;
    float z = 0.0f;
    auto step = [&](float strength) {
        z += 3.0f;
        ring.update({0.0f, 0.0f, z, strength}, kUP);
    };
    ring.update({0.0f, 0.0f, 0.0f, 0.0f}, kUP);
    step(1.0f);
    step(0.5f);
    step(0.25f); // a run of three
    ring.marking = false;
    step(1.0f); // ends it
    ring.marking = true;
    ring.update({0.0f, 0.0f, z, 0.0f}, kUP);
    step(1.0f); // a run of one: not drawn
    ring.marking = false;
    step(1.0f);
    std::vector<sPCTVertex> v(cTireMarkManager::kVERTICES);
    const uint32_t n = ring.buildVertices(v.data());
    ASSERT_EQ(n, 6u);
    const float vs[3] = {0.0f, 0.5f, 1.0f};
    const uint32_t alpha[3] = {255, 127, 63};
    for (uint32_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(v[2 * j].colour, alpha[j] << 24) << "black, the strength as alpha";
        EXPECT_EQ(v[2 * j].u, 0.0f);
        EXPECT_EQ(v[2 * j + 1].u, 1.0f);
        EXPECT_EQ(v[2 * j].v, vs[j]);
        EXPECT_FLOAT_EQ(v[2 * j].y, 0.001f) << "lifted off the road";
    }

    // Two runs share the strip through two joining vertices: a second run of two points (the
    // ring stopped with the last mark, so the first marking step only starts it again).
    ring.marking = true;
    step(1.0f);
    step(1.0f);
    step(1.0f);
    ring.marking = false;
    step(1.0f);
    const uint32_t m = ring.buildVertices(v.data());
    ASSERT_EQ(m, 6u + 2u + 4u);
    EXPECT_EQ(v[6].z, v[5].z) << "repeat of the last vertex";
    EXPECT_EQ(v[7].z, v[8].z) << "the next run's first vertex twice";
}

} // namespace
