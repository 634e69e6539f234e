// Collision planes: derived fields, the inside test, the refused inputs and the copy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/race/particles/cPlanes.h"

namespace {

using _sSerial::_sVector3d;

// Each case sizes a cPlanes with initialize, which fills every slot with the same default
// triangle, then replaces corners through setPlane or setPoint. Those calls report refusal by
// returning false, and the stored normal, distance and axis mask are read back or exercised
// through isOnPlane and findHit. Slots that a case leaves alone keep the default, and later checks
// rely on that.
TEST(Planes, DefaultPlanesAreTheHorizontalPlaneThroughTheOrigin)
{
    cPlanes p;
    p.initialize(6);
    ASSERT_EQ(p.getPlaneNumber(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(p.getNormal(i), (_sVector3d{0, 1, 0}));
        EXPECT_EQ(p.getDistance(i), 0.0f);
    }
    EXPECT_TRUE(p.isOnPlane(0, {0.2f, 0, 0.2f}));
    // In the default triangle x + z may not exceed 1: 0.2 + 0.2 = 0.4 is inside, 0.6 + 0.6 = 1.2
    // lies past the slanted edge.
    EXPECT_FALSE(p.isOnPlane(0, {0.6f, 0, 0.6f}));
    // Corners and edges count as inside.
    EXPECT_TRUE(p.isOnPlane(0, {0, 0, 0}));
    EXPECT_TRUE(p.isOnPlane(0, {1, 0, 0}));
    EXPECT_TRUE(p.isOnPlane(0, {0.5f, 0, 0.5f}));
    EXPECT_TRUE(p.isOnPlane(0, {0, 0, 0.5f}));
}

TEST(Planes, TheInsideTestDropsTheNormalsLargestAxis)
{
    struct Case
    {
        const char* name;
        _sVector3d a, b, c;
        _sVector3d mask;
    };
    const Case cases[] = {
        {"plane x = 0 drops x", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}},
        {"plane z = 0 drops z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
        // Triangles in the planes with normals (0.6, 0.8, 0) and (0.8, 0.6, 0).
        {"normal (0.6, 0.8, 0) drops y", {0, 0, 0}, {0, 0, 1}, {0.8f, -0.6f, 0}, {1, 0, 1}},
        {"normal (0.8, 0.6, 0) drops x", {0, 0, 0}, {0, 0, 1}, {0.6f, -0.8f, 0}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        cPlanes p;
        p.initialize(1);
        ASSERT_TRUE(p.setPlane(0, c.a, c.b, c.c)) << c.name;
        // The mask holds 0 on the dropped axis and 1 on the two that are kept.
        EXPECT_EQ(p.getPlane(0).axisMask, c.mask) << c.name;
        EXPECT_NEAR(p.getNormal(0).length(), 1.0f, 1e-6f) << c.name;
        // The distance is signed so that normal · point + distance = 0 for points on the plane.
        EXPECT_NEAR(p.getNormal(0).dot(c.a) + p.getDistance(0), 0.0f, 1e-6f) << c.name;
        EXPECT_TRUE(p.isOnPlane(0, (c.a + c.b + c.c) * (1.0f / 3.0f)))
            << c.name << ": the centroid";
        EXPECT_TRUE(p.isOnPlane(0, c.b)) << c.name << ": a corner";
        // Still on the plane, so only the edge test can reject it; with a at the origin the point
        // is 2b.
        EXPECT_FALSE(p.isOnPlane(0, c.b + (c.b - c.a))) << c.name << ": beyond a corner";
    }
    // The normal follows the corner order: (p0 - p1) x (p0 - p2).
    cPlanes p;
    p.initialize(1);
    // The default triangle with its last two corners swapped: (-1, 0, 0) x (0, 0, -1) = (0, -1,
    // 0), so the normal flips.
    ASSERT_TRUE(p.setPlane(0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(p.getNormal(0), (_sVector3d{0, -1, 0}));
}

TEST(Planes, RefusedInputsKeepTheOldPlane)
{
    cPlanes p;
    p.initialize(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        _sVector3d a, b, c;
    };
    const Case cases[] = {
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {"two corners equal", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {"not a number", {nan, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"overflowing", {1e30f, 0, 0}, {0, 0, 1e30f}, {-1e30f, 1e30f, 0}},
    };
    // Every case targets plane 1 without a reset, so a refusal that wrote anything would also show
    // in the cases after it.
    for (const Case& c : cases) {
        EXPECT_FALSE(p.setPlane(1, c.a, c.b, c.c)) << c.name;
        EXPECT_EQ(p.getNormal(1), (_sVector3d{0, 1, 0})) << c.name;
        EXPECT_EQ(p.getPoint(1, 1), (_sVector3d{0, 0, 1})) << c.name;
    }
    EXPECT_FALSE(p.setPlane(2, {0, 0, 0}, {0, 0, 1}, {1, 0, 0})) << "plane index out of range";
    EXPECT_FALSE(p.setPoint(0, 3, {0, 0, 0})) << "corner index out of range";
    // (0.5, 0, 0) lies between the two kept corners (0, 0, 0) and (1, 0, 0), leaving no area.
    EXPECT_FALSE(p.setPoint(0, 1, {0.5f, 0, 0})) << "a corner that makes it degenerate";
    EXPECT_TRUE(p.setPoint(0, 1, {0, 0, 2}));
    EXPECT_EQ(p.getPoint(0, 1), (_sVector3d{0, 0, 2}));
    EXPECT_FALSE(p.isOnPlane(5, {0, 0, 0}));
}

TEST(Planes, CloneCopiesInPlaceOrResizes)
{
    cPlanes a, b;
    a.initialize(3);
    // This normal is (1, 0, 0), unlike the default (0, 1, 0), so a clone that only resized would
    // fail.
    ASSERT_TRUE(a.setPlane(2, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    b.initialize(1);
    b.clone(a);
    ASSERT_EQ(b.getPlaneNumber(), 3u);
    EXPECT_EQ(b.getNormal(2), a.getNormal(2));
    ASSERT_TRUE(a.setPlane(0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    b.clone(a);
    EXPECT_EQ(b.getPlaneNumber(), 3u);
    EXPECT_EQ(b.getNormal(0), a.getNormal(0));
    cPlanes empty;
    b.clone(empty);
    EXPECT_EQ(b.getPlaneNumber(), 0u);
}

TEST(Planes, AStepThroughATriangleHitsTheFirstPlaneItCrosses)
{
    cPlanes p;
    p.initialize(2);
    // Plane 0 the ground triangle, plane 1 a wall x = 0.5 across it.
    ASSERT_TRUE(p.setPlane(1, {0.5f, -1, -1}, {0.5f, 2, -1}, {0.5f, -1, 2}));
    float a = 0, b = 0;
    EXPECT_EQ(p.findHit({0.2f, 0.1f, 0.2f}, {0.2f, -0.1f, 0.2f}, a, b), 0);
    // a receives the signed distance of the step's end, b that of its start.
    EXPECT_FLOAT_EQ(a, -0.1f);
    EXPECT_FLOAT_EQ(b, 0.1f);
    EXPECT_EQ(p.findHit({0.2f, 0.1f, 0.2f}, {0.2f, 0.05f, 0.2f}, a, b), -1) << "no crossing";
    EXPECT_EQ(p.findHit({0.8f, 0.1f, 0.8f}, {0.8f, -0.1f, 0.8f}, a, b), -1)
        << "outside the triangle";
    // y stays at 0.5, so the ground is not crossed; the wall is met at (0.5, 0.5, 0), inside its
    // triangle.
    EXPECT_EQ(p.findHit({0.4f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.0f}, a, b), 1) << "the wall";
}

} // namespace
