/*
 * Checks the line, segment, plane, polygon, box, sphere, cylinder and wheel routines of _sMath2
 * against results worked out by hand. Many tests walk a local table of cases and print the case
 * name on failure; the larger ones call several routines on the same shapes to show where their
 * answers differ. Output arguments are often primed with a far-off marker first, which tells a
 * result that was written from one left alone. Much of what is pinned down is edge behaviour:
 * which end of a range counts as a hit, what a miss leaves in the outputs, and what happens with
 * zero-length or parallel input. The data shared between tests is constant, so they need no
 * particular order.
 */
#include <cmath>

#include "engine/scene/physics/sMath2.h"
#include "engine/scene/physics/sPhysics.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;

namespace {

// Marker for outputs. No expected point in these tests equals it, so finding it after a call shows
// that nothing was written, and a stale value cannot pass for a result.
const _sVector3d kUntouched{99, 99, 99};

// The unit cube in the box numbering: 0 minimum, 1/2/3 one step along x/y/z, 4 = x+y,
// 5 = x+z, 6 = y+z, 7 maximum; outward normals in table row order.
const _sVector3d kCube[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                             {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
// Row f points along axis f / 2, toward the maximum for even f and the minimum for odd f. The axis
// and side arrays of the topology test spell out the same layout, so a change of row order has to
// be made in both places and in the expected faces of LineVsBox.
const _sVector3d kCubeNormals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

} // namespace

// The third argument is a direction, here of unit length. The foot is o + ((p - o) . d) d: (1, 1,
// 0) . (1, 0, 0) = 1, which gives (0, 0, 5) + (1, 0, 0) = (1, 0, 5).
TEST(PointToLine, FootOfThePerpendicular)
{
    _sVector3d out;
    _sMath2::getPointToLine({1, 1, 5}, {0, 0, 5}, _sVector3d::unitPX, &out);
    EXPECT_EQ(out, (_sVector3d{1, 0, 5}));
}

// The foot lies at t = (p - o) . d / |d|^2. The result is true for 0 < t <= 1, and out is the foot
// clamped to the segment in either case. "middle" has t = 3 / 4 and gives x = 1.5; "beyond the
// end" has t = 8 / 4 = 2, so it returns false with the end (3, 1, 1). A zero-length segment would
// divide 0 by 0 and has to yield its start and false.
TEST(PointToSegment, Cases)
{
    // d is the offset from o to the far end, not the end point itself: o = (1, 1, 1) with d = (2,
    // 0, 0) ends at (3, 1, 1).
    struct Case
    {
        const char* name;
        _sVector3d point, o, d;
        bool inside;
        _sVector3d out;
    } const cases[] = {
        {"level with the start counts as outside",
         {0, 3, 0},
         {0, 0, 0},
         {2, 0, 0},
         false,
         {0, 0, 0}},
        {"level with the end counts as inside", {2, 3, 0}, {0, 0, 0}, {2, 0, 0}, true, {2, 0, 0}},
        {"middle", {1.5f, -3, 1}, {0, 0, 0}, {2, 0, 0}, true, {1.5f, 0, 0}},
        {"before the start", {-1, 1, 0}, {0, 0, 0}, {2, 0, 0}, false, {0, 0, 0}},
        {"beyond the end", {5, 1, 0}, {1, 1, 1}, {2, 0, 0}, false, {3, 1, 1}},
        {"zero-length segment", {5, 1, 0}, {1, 1, 1}, {0, 0, 0}, false, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        _sVector3d out = kUntouched;
        EXPECT_EQ(_sMath2::getPointToSegment(c.point, c.o, c.d, &out), c.inside) << c.name;
        EXPECT_TRUE(near(out, c.out)) << c.name;
    }
}

// The point is taken to lie on the line already, so one component is enough to find t, and no
// projection is made. The first row shows this: t = 1 / 2 is in range and (1, 7, 7) comes back
// unchanged, although o + t d would be (1, 1, 1). With t = 3 / 2 the result is the end o + d, and
// with t = -1 / 2 it is o. Components of d that are zero must be skipped, since they cannot be
// divided by.
TEST(ClampLineToSegment, ParameterFromTheFirstNonZeroDirectionComponent)
{
    struct Case
    {
        const char* name;
        _sVector3d point, o, d, out;
    } const cases[] = {
        {"from x, inside", {1, 7, 7}, {0, 0, 0}, {2, 2, 2}, {1, 7, 7}},
        {"from x, beyond", {3, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}},
        {"d.x = 0 reads y, inside", {0, 1, 0}, {0, 0, 0}, {0, 2, 0}, {0, 1, 0}},
        {"d.x = 0 reads y, beyond", {0, 3, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0}},
        {"reads z, before", {0, 0, -1}, {0, 0, 0}, {0, 0, 2}, {0, 0, 0}},
        {"at the start is clamped to it", {5, 0, 0}, {5, 0, 0}, {1, 0, 0}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        _sVector3d out = kUntouched;
        _sMath2::clampLineToSegment(c.point, c.o, c.d, &out);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

// Runs the line and segment forms over the same pairs. In the first row (0, 0) + t (2, 2) meets
// (0, 2) + s (2, -2) at t = s = 1 / 2. Shortening d1 to (0.5, 0.5) moves the crossing to t = 2,
// which the line form accepts and the segment form refuses; with (1, 1) it falls at t = 1, which
// still counts. Vertical lines have no finite slope, so they are tried in both positions.
TEST(Crossing2D, Cases)
{
    struct Case
    {
        const char* name;
        _sVector2d o1, d1, o2, d2;
        bool lineResult, segmentResult;
        _sVector2d out;
    } const cases[] = {
        {"two sloped lines", {0, 0}, {2, 2}, {0, 2}, {2, -2}, true, true, {1, 1}},
        {"vertical and sloped cross at the vertical x",
         {2, 0},
         {0, 4},
         {0, 0},
         {4, 4},
         true,
         true,
         {2, 2}},
        {"sloped and vertical", {0, 0}, {4, 4}, {2, 0}, {0, 4}, true, true, {2, 2}},
        {"crossing off the first segment",
         {0, 0},
         {0.5f, 0.5f},
         {0, 2},
         {2, -2},
         true,
         false,
         {1, 1}},
        {"crossing off the second segment",
         {0, 2},
         {2, -2},
         {0, 0},
         {0.5f, 0.5f},
         true,
         false,
         {1, 1}},
        {"crossing at an end point", {0, 0}, {1, 1}, {0, 2}, {2, -2}, true, true, {1, 1}},
    };
    for (const Case& c : cases) {
        _sVector2d out{99, 99};
        EXPECT_EQ(_sMath2::getCrossLine(&c.o1, &c.d1, &c.o2, &c.d2, &out), c.lineResult) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
        // Primed again, or the next comparison could pass on the value getCrossLine left behind.
        out = {99, 99};
        EXPECT_EQ(_sMath2::getCrossSegment(&c.o1, &c.d1, &c.o2, &c.d2, &out), c.segmentResult)
            << c.name;
        EXPECT_EQ(out, c.out) << c.name << ": the crossing is written even when off a segment";
    }
}

// The first pair has d2 = 2 d1, so the determinant is 1 * 4 - 2 * 2 = 0. Coinciding lines fail
// too, although they share endless points, because no single crossing can be named. Two vertical
// lines need their own row, since neither has a slope to compare.
TEST(Crossing2D, ParallelAndVerticalPairsFail)
{
    struct Case
    {
        const char* name;
        _sVector2d o1, d1, o2, d2;
    } const cases[] = {
        {"parallel", {0, 0}, {1, 2}, {1, 0}, {2, 4}},
        {"the same line", {0, 0}, {1, 1}, {1, 1}, {1, 1}},
        {"two vertical lines", {0, 0}, {0, 1}, {1, 0}, {0, 3}},
    };
    for (const Case& c : cases) {
        _sVector2d out{99, 99};
        EXPECT_FALSE(_sMath2::getCrossLine(&c.o1, &c.d1, &c.o2, &c.d2, &out)) << c.name;
        EXPECT_FALSE(_sMath2::getCrossSegment(&c.o1, &c.d1, &c.o2, &c.d2, &out)) << c.name;
        // One check covers both calls above, as neither may write on failure.
        EXPECT_EQ(out, (_sVector2d{99, 99})) << c.name << ": out untouched";
    }
}

// With d1 = (0, 0) the determinant is 0 in all the rows, just as for parallel lines, so the answer
// has to come from where the point lies. Along the second segment (1, 1) is at 0.5 and hits, (3,
// 3) is at 1.5 and misses, and (1, 5) is not on the line at all.
TEST(Crossing2D, SegmentOfZeroLength)
{
    // A point-like first segment crosses the second exactly when the point lies on it.
    const _sVector2d d1{0, 0}, o2{0, 0}, d2{2, 2};
    struct Case
    {
        const char* name;
        _sVector2d o1;
        bool crosses;
    } const cases[] = {
        {"point on the segment", {1, 1}, true},
        {"point on the line, beyond the segment", {3, 3}, false},
        {"point off the line", {1, 5}, false},
    };
    for (const Case& c : cases) {
        // Left unprimed because these cases check the return value alone.
        _sVector2d out;
        EXPECT_EQ(_sMath2::getCrossSegment(&c.o1, &d1, &o2, &d2, &out), c.crosses) << c.name;
        EXPECT_EQ(_sMath2::getCrossSegment(&o2, &d2, &c.o1, &d1, &out), c.crosses)
            << c.name << ", as the second segment";
    }
}

// For lines that do not meet, the results are the two nearest points, one on each line. In the
// first row, (3, -1, 2) + s (0, 1, 0) comes closest to the x axis at s = 1, giving (3, 0, 0) and
// (3, 0, 2). The oblique rows have no hand-worked points and rely on the geometric properties,
// which fix the pair uniquely for lines that are not parallel.
TEST(Crossing3D, SkewLines)
{
    struct Case
    {
        const char* name;
        _sVector3d o1, d1, o2, d2;
        bool known; // else only the properties of nearest points are checked
        _sVector3d out1, out2;
    } const cases[] = {
        {"x axis and a line along y above it",
         {0, 0, 0},
         {1, 0, 0},
         {3, -1, 2},
         {0, 1, 0},
         true,
         {3, 0, 0},
         {3, 0, 2}},
        {"crossing lines", {0, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1, -1, 0}, true, {1, 1, 0}, {1, 1, 0}},
        {"first line along z (XY plane skipped)",
         {1, 2, 0},
         {0, 0, 1},
         {0, 0, 5},
         {1, 0, 0},
         true,
         {1, 2, 5},
         {1, 0, 5}},
        {"oblique", {1, 0, 0}, {1, 2, 3}, {0, 1, 0}, {-2, 1, 0.5f}, false, {}, {}},
        {"oblique, steep",
         {0, 0, 0},
         {0.1f, 0.2f, 5},
         {3, 1, -2},
         {1, -0.3f, 0.01f},
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
        _sVector3d out1 = kUntouched, out2 = kUntouched;
        // A fatal check, since the properties below mean nothing when the points were not written.
        // It ends the whole test, not just this case.
        ASSERT_TRUE(_sMath2::getCrossLine(&c.o1, &c.d1, &c.o2, &c.d2, &out1, &out2)) << c.name;
        // On their lines, joined along d1 x d2.
        EXPECT_LT((out1 - c.o1).cross(c.d1).length(), 1e-4f) << c.name;
        EXPECT_LT((out2 - c.o2).cross(c.d2).length(), 1e-4f) << c.name;
        // The joining vector must be perpendicular to both lines. When the lines really cross it
        // is zero and this holds trivially. The bounds here apply to cross products, so they scale
        // with the directions: a d1 of length 5 allows a point about 2e-5 off its line.
        EXPECT_LT((out2 - out1).cross(c.d1.cross(c.d2)).length(), 1e-4f) << c.name;
        if (!c.known)
            continue;
        EXPECT_TRUE(near(out1, c.out1)) << c.name;
        EXPECT_TRUE(near(out2, c.out2)) << c.name;
    }
}

// d2 is exactly 2 d1, so the cross product is zero and nearest points are not unique. Both forms
// must fail without touching either output, which the two comparisons after them confirm together.
TEST(Crossing3D, ParallelLinesFail)
{
    const _sVector3d o1{0, 0, 0}, d1{1, 2, 3}, o2{1, 0, 0}, d2{2, 4, 6};
    _sVector3d out1 = kUntouched, out2 = kUntouched;
    EXPECT_FALSE(_sMath2::getCrossLine(&o1, &d1, &o2, &d2, &out1, &out2));
    EXPECT_FALSE(_sMath2::getCrossSegment(&o1, &d1, &o2, &d2, &out1, &out2));
    EXPECT_EQ(out1, kUntouched);
    EXPECT_EQ(out2, kUntouched);
    // |d1 x d2| just at the threshold counts as parallel.
    const _sVector3d e1{1, 0, 0}, e2{1, 1.0f / 8388608.0f, 0};
    // The cross product is (0, 0, 2^-23), about 1.19e-7 long. A float holds that value exactly, so
    // the case sits on the limit itself and a strict comparison would change the answer.
    EXPECT_FALSE(_sMath2::getCrossLine(&o1, &e1, &o2, &e2, &out1, &out2));
}

// d1 x d2 = (0, -2e-4, 0), well above the limit for parallel lines, so the pair has to succeed.
// The nearest points are at t = 5 on the first line and at the start of the second.
TEST(Crossing3D, ShortDirectionsThatFitNoCoordinatePlane)
{
    // d2 is too short in ZX and absent from XY; d1 absent from YZ. The crossing is still
    // found, instead of keeping whatever out1 held.
    const _sVector3d o1{0, 0, 0}, d1{1, 0, 0}, o2{5, 3, 0}, d2{0, 0, 2e-4f};
    _sVector3d out1 = kUntouched, out2 = kUntouched;
    ASSERT_TRUE(_sMath2::getCrossLine(&o1, &d1, &o2, &d2, &out1, &out2));
    EXPECT_TRUE(near(out1, {5, 0, 0}));
    EXPECT_TRUE(near(out2, {5, 3, 0}));
}

// Unlike the 2D form, which returns false off a segment, this one still succeeds and moves the
// points to the segment ends. In the second row the lines are nearest at (3, 0, 0) and (3, 0, 2);
// the first becomes (1, 0, 0), the second is within its segment and stays. In the third row the
// second line's parameter is -2, so its point becomes the start (3, 2, 1). A true result therefore
// does not mean that the segments touch.
TEST(Crossing3D, SegmentsAreLimitedToTheirEnds)
{
    struct Case
    {
        const char* name;
        _sVector3d o1, d1, o2, d2, out1, out2;
    } const cases[] = {
        {"crossing inside both",
         {-1, 0, 0},
         {2, 0, 0},
         {0, -1, 1},
         {0, 2, 0},
         {0, 0, 0},
         {0, 0, 1}},
        {"nearest points beyond the first segment",
         {0, 0, 0},
         {1, 0, 0},
         {3, -1, 2},
         {0, 2, 0},
         {1, 0, 0},
         {3, 0, 2}},
        {"nearest points beyond both",
         {0, 0, 0},
         {1, 0, 0},
         {3, 2, 1},
         {0, 1, 0},
         {1, 0, 0},
         {3, 2, 1}},
    };
    for (const Case& c : cases) {
        _sVector3d out1, out2;
        ASSERT_TRUE(_sMath2::getCrossSegment(&c.o1, &c.d1, &c.o2, &c.d2, &out1, &out2)) << c.name;
        EXPECT_TRUE(near(out1, c.out1)) << c.name;
        EXPECT_TRUE(near(out2, c.out2)) << c.name;
    }
}

// The plane is hit at t = (q - o) . n / (d . n). The length 3 of n cancels: 6 / 3 = 2 leads from y
// = 0 to y = 2. The line form takes any t, including -3 for a start above the plane, while the
// segment form needs t within the segment, with t = 1 still a hit.
TEST(Planes, LineAndSegment)
{
    const _sVector3d q{0, 2, 0}, n{0, 3, 0}; // the plane y = 2, normal not of unit length
    _sVector3d out = kUntouched;
    EXPECT_TRUE(_sMath2::detectLineVsPlane({1, 0, 1}, {0, 1, 0}, q, n, &out));
    EXPECT_EQ(out, (_sVector3d{1, 2, 1}));
    out = kUntouched;
    EXPECT_TRUE(_sMath2::detectLineVsPlane({1, 5, 1}, {0, 1, 0}, q, n, &out)) << "behind o";
    EXPECT_EQ(out, (_sVector3d{1, 2, 1}));

    out = kUntouched;
    EXPECT_TRUE(_sMath2::detectSegmentVsPlane({1, 0, 1}, {0, 2, 0}, q, n, &out))
        << "ending exactly on the plane (t = 1)";
    EXPECT_EQ(out, (_sVector3d{1, 2, 1}));
    out = kUntouched;
    // Misses past the end (t = 2 / 1.5, about 1.33) and, further down, before the start (t = -3).
    // Both must leave the marker in place, which is why out is not primed again between them.
    EXPECT_FALSE(_sMath2::detectSegmentVsPlane({1, 0, 1}, {0, 1.5f, 0}, q, n, &out));
    EXPECT_EQ(out, kUntouched);
    EXPECT_FALSE(_sMath2::detectSegmentVsPlane({1, 5, 1}, {0, 1, 0}, q, n, &out));
    EXPECT_EQ(out, kUntouched);
}

// d . n is 0, so no t exists. The segment overlaps both the triangle and the quad, yet all these
// routines must report a miss. None of them may write the point, so it is primed once and checked
// once at the end.
TEST(Planes, ASegmentLyingInThePlaneMissesEveryPlaneTest)
{
    const _sVector3d o{0.2f, 0.2f, 0}, d{0.5f, 0.1f, 0}; // in the plane z = 0
    const _sVector3d V1{0, 0, 0}, V2{1, 0, 0}, V3{1, 1, 0}, V4{0, 1, 0}, n{0, 0, 1};
    _sVector3d point = kUntouched, normal;
    EXPECT_FALSE(_sMath2::detectLineVsPlane(o, d, V1, n, &point));
    EXPECT_FALSE(_sMath2::detectSegmentVsPlane(o, d, V1, n, &point));
    EXPECT_FALSE(_sMath2::detectSegmentVsTriangle(o, d, V1, V2, V3, &point, &normal));
    // (-1, 0, 0) x (-1, -1, 0) = (0, 0, 1). The normal changes even on a miss, unlike the point.
    // This check has to stay ahead of the quad call that receives the same variable.
    EXPECT_EQ(normal, (V1 - V2).cross(V1 - V3)) << "the unnormalised normal is written first";
    EXPECT_FALSE(_sMath2::detectSegmentVsTriangle(o, d, V1, V2, V3, n, &point));
    EXPECT_FALSE(_sMath2::detectSegmentVsQuad(o, d, V1, V2, V3, V4, &point, &normal));
    EXPECT_FALSE(_sMath2::detectSegmentVsQuad(o, d, V1, V2, V3, V4, n, &point));
    EXPECT_FALSE(_sMath2::detectLineVsQuad(o, d, V1, V2, V3, V4, n, &point));
    EXPECT_EQ(point, kUntouched);
}

// The products noted in the table are dot products of neighbouring corner crosses taken at P. For
// (0.5, -1e-8, 0), (V1 - P) x (V2 - P) has z = -1e-8 and (V2 - P) x (V3 - P) has z = 0.5, which
// gives -5e-9. On an edge or corner the product is 0 and counts as inside. The two near misses
// hold the tolerance between 5e-9 and 5e-7.
TEST(PointInPolygon, Triangle)
{
    const _sVector3d V1{0, 0, 0}, V2{1, 0, 0}, V3{0, 1, 0};
    struct Case
    {
        const char* name;
        _sVector3d P;
        bool inside;
    } const cases[] = {
        {"inside", {0.25f, 0.25f, 0}, true},
        {"on an edge", {0.5f, 0, 0}, true},
        {"on the long edge", {0.5f, 0.5f, 0}, true},
        {"on a corner", {1, 0, 0}, true},
        {"within the tolerance", {0.5f, -1e-8f, 0}, true}, // product -5e-9
        {"just outside", {0.5f, -1e-6f, 0}, false},        // product -5e-7
        {"outside", {0.6f, 0.6f, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_sMath2::detectPointInTriangle(c.P, V1, V2, V3), c.inside) << c.name;
        // Reversing the corners flips the sign of all the crosses, so their products, and with
        // them the answer, stay the same.
        EXPECT_EQ(_sMath2::detectPointInTriangle(c.P, V3, V2, V1), c.inside)
            << c.name << ", other winding";
    }
}

// Corners run round the outline, in a plane away from the origin. The last row is the subtle one:
// the two edges meeting at V1 both give a cross of -0.2, so their product is positive. It takes
// the comparison with the far edges, whose crosses are 4.2, to show that the point is outside.
TEST(PointInPolygon, Quad)
{
    const _sVector3d V1{0, 0, 2}, V2{2, 0, 2}, V3{2, 2, 2}, V4{0, 2, 2};
    struct Case
    {
        const char* name;
        _sVector3d P;
        bool inside;
    } const cases[] = {
        {"inside", {1, 1, 2}, true},
        {"on an edge", {2, 1, 2}, true},
        {"on a corner", {0, 2, 2}, true},
        {"outside", {2.5f, 1, 2}, false},
        {"outside past a corner", {-0.1f, -0.1f, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_sMath2::detectPointInQuad(c.P, V1, V2, V3, V4), c.inside) << c.name;
        EXPECT_EQ(_sMath2::detectPointInQuad(c.P, V4, V3, V2, V1), c.inside)
            << c.name << ", other winding";
    }
}

// Covers both overloads: one works out and returns the unit normal, the other is given a normal.
// The first call drops from z = 1 by 2, reaching the plane at t = 0.5, and (-1, 0, 0) x (0, -1, 0)
// gives the normal (0, 0, 1).
TEST(SegmentVsPolygon, Triangle)
{
    const _sVector3d V1{0, 0, 0}, V2{1, 0, 0}, V3{0, 1, 0};
    _sVector3d point = kUntouched, normal = kUntouched;
    EXPECT_TRUE(
        _sMath2::detectSegmentVsTriangle({0.2f, 0.2f, 1}, {0, 0, -2}, V1, V2, V3, &point, &normal));
    EXPECT_TRUE(near(point, {0.2f, 0.2f, 0}));
    EXPECT_TRUE(near(normal, {0, 0, 1})) << "unit normal (V1 - V2) x (V1 - V3)";

    EXPECT_FALSE(_sMath2::detectSegmentVsTriangle({0.2f, 0.2f, 1}, {0, 0, -0.5f}, V1, V2, V3,
                                                  &point, &normal))
        << "segment ends before the plane";
    // The plane is hit at t = 0.5, but x + y = 1.8 is past the long edge at x + y = 1. The point
    // is written before the inside test, so callers must look at the return value before using it.
    EXPECT_FALSE(
        _sMath2::detectSegmentVsTriangle({0.9f, 0.9f, 1}, {0, 0, -2}, V1, V2, V3, &point, &normal))
        << "plane hit outside the triangle";
    EXPECT_TRUE(near(point, {0.9f, 0.9f, 0})) << "the plane point is still written";

    point = kUntouched;
    // The normal of length 5 cancels out of t = 5 / 5 = 1, so it need not be normalised, and the
    // end of the segment is included.
    EXPECT_TRUE(_sMath2::detectSegmentVsTriangle({0.2f, 0.2f, -1}, {0, 0, 1}, V1, V2, V3, {0, 0, 5},
                                                 &point))
        << "given normal, segment ending exactly on the plane";
    EXPECT_TRUE(near(point, {0.2f, 0.2f, 0}));
}

// The same start and direction separate the forms: from z = 3 with d.z = -2 the plane is at t =
// 1.5, a miss for the segment and a hit for the line.
TEST(SegmentVsPolygon, Quad)
{
    const _sVector3d V1{0, 0, 0}, V2{2, 0, 0}, V3{2, 2, 0}, V4{0, 2, 0}, n{0, 0, 1};
    _sVector3d point, normal;
    EXPECT_TRUE(
        _sMath2::detectSegmentVsQuad({1.5f, 1.5f, 1}, {0, 0, -2}, V1, V2, V3, V4, &point, &normal));
    EXPECT_TRUE(near(point, {1.5f, 1.5f, 0}));
    EXPECT_TRUE(near(normal, {0, 0, 1}));
    EXPECT_TRUE(
        _sMath2::detectSegmentVsQuad({1.5f, 1.5f, 1}, {0, 0, -2}, V1, V2, V3, V4, n, &point));
    EXPECT_FALSE(
        _sMath2::detectSegmentVsQuad({1.5f, 1.5f, 3}, {0, 0, -2}, V1, V2, V3, V4, n, &point));
    EXPECT_FALSE(_sMath2::detectSegmentVsQuad({2.5f, 1, 1}, {0, 0, -2}, V1, V2, V3, V4, n, &point));
    // The line form has no range on t.
    EXPECT_TRUE(_sMath2::detectLineVsQuad({1.5f, 1.5f, 3}, {0, 0, -2}, V1, V2, V3, V4, n, &point));
    EXPECT_TRUE(near(point, {1.5f, 1.5f, 0}));
    // Pointing away from the plane gives t = -1.5, which leads back to the same point.
    EXPECT_TRUE(_sMath2::detectLineVsQuad({1.5f, 1.5f, 3}, {0, 0, 2}, V1, V2, V3, V4, n, &point));
    EXPECT_FALSE(_sMath2::detectLineVsQuad({3, 1.5f, 3}, {0, 0, 2}, V1, V2, V3, V4, n, &point));
}

// Guards the agreement between the face table and the corner numbering that the box routines rely
// on. Face 0 is x = 1, so its row must hold corners 1, 4, 5 and 7 in some order; face 1 is x = 0,
// with corners 0, 2, 3 and 6.
TEST(Box, TopologyTableMatchesTheCornerNumbering)
{
    // Each row's four corners share the face's coordinate.
    const int axis[6] = {0, 0, 1, 1, 2, 2};
    const float side[6] = {1, 0, 1, 0, 1, 0};
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const _sVector3d& c = kCube[_sPhysics::ulPlane2VertexList_Box[f][k]];
            const float coord = axis[f] == 0 ? c.x : axis[f] == 1 ? c.y : c.z;
            EXPECT_EQ(coord, side[f]) << "face " << f << " corner " << k;
        }
}

// The point belongs to the first face in table order that the line hits, not to the nearest one. A
// line along x therefore reports x = 1 from either side, even when it enters at x = 0. Code that
// needs the entry point cannot take it from here.
TEST(Box, LineVsBox)
{
    struct Case
    {
        const char* name;
        _sVector3d o, d;
        bool hit;
        _sVector3d point;
    } const cases[] = {
        {"along x through the centre: face 0, the maximum side",
         {-5, 0.5f, 0.5f},
         {1, 0, 0},
         true,
         {1, 0.5f, 0.5f}},
        {"along x from the other side: still face 0",
         {5, 0.5f, 0.5f},
         {-1, 0, 0},
         true,
         {1, 0.5f, 0.5f}},
        {"along y: face 2", {0.5f, -5, 0.5f}, {0, 1, 0}, true, {0.5f, 1, 0.5f}},
        // Faces 0 to 3 are parallel to the line; face 4 takes it at its corner 7.
        {"along z through an edge: face 4", {1, 1, -3}, {0, 0, 1}, true, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        _sVector3d point = kUntouched;
        EXPECT_EQ(_sMath2::detectLineVsBox(c.o, c.d, kCube, kCubeNormals, &point), c.hit) << c.name;
        EXPECT_TRUE(near(point, c.point)) << c.name;
    }
    _sVector3d point;
    // The line meets the planes of faces 0 and 1 at y = 2, outside both, and runs parallel to the
    // other four.
    EXPECT_FALSE(_sMath2::detectLineVsBox({-5, 2, 0.5f}, {1, 0, 0}, kCube, kCubeNormals, &point));
}

// The centre (1, 2, 0) is 2 away from the x axis, so the limit is compared with 2 squared = 4,
// equality included. Callers holding a radius must square it first.
TEST(Sphere, LimitIsASquaredRadius)
{
    struct Case
    {
        const char* name;
        float limit;
        bool hit;
    } const cases[] = {
        {"distance 2, limit 4: touching", 4.0f, true},
        {"limit just below", 3.99f, false},
        {"limit 2 is not a radius of 2", 2.0f, false},
    };
    for (const Case& c : cases) {
        _sVector3d foot = kUntouched;
        EXPECT_EQ(_sMath2::detectLineVsSphere({-3, 0, 0}, {1, 0, 0}, {1, 2, 0}, c.limit, &foot),
                  c.hit)
            << c.name;
        // The foot of the perpendicular is written on a miss as well, so it is checked for all the
        // rows.
        EXPECT_EQ(foot, (_sVector3d{1, 0, 0})) << c.name;
    }
}

// The hit point is midway between the nearest points of the line and the axis, not on the surface:
// z = 0.5 and z = 0 give 0.25. The axis is limited to its two ends, so a line at y = 12 passes 2
// away from the end at y = 10 and misses a radius of 1.
TEST(Cylinder, LineVsCylinder)
{
    const _sVector3d a0{0, 0, 0}, a1{0, 10, 0};
    struct Case
    {
        const char* name;
        _sVector3d o, d;
        bool hit;
        _sVector3d point;
    } const cases[] = {
        {"across the axis", {-5, 5, 0.5f}, {1, 0, 0}, true, {0, 5, 0.25f}},
        {"passing outside", {-5, 5, 2}, {1, 0, 0}, false, {}},
        {"beyond the axis ends", {-5, 12, 0}, {1, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        _sVector3d point = kUntouched;
        EXPECT_EQ(_sMath2::detectLineVsCylinder(c.o, c.d, a0, a1, 1.0f, &point), c.hit) << c.name;
        // Miss rows carry no expected point, so there is nothing to compare.
        if (c.hit) {
            EXPECT_TRUE(near(point, c.point, 1e-3f)) << c.name;
        }
    }
    // Parallel to the axis, inside: a hit with a finite point half way to the axis.
    _sVector3d point = kUntouched;
    // Any height along the axis is equally near, so y is held to a range, while x must be half of
    // 0.5.
    ASSERT_TRUE(_sMath2::detectLineVsCylinder({0.5f, 5, 0}, {0, 1, 0}, a0, a1, 1.0f, &point));
    EXPECT_TRUE(finite(point));
    EXPECT_NEAR(point.x, 0.25f, 1e-5f);
    EXPECT_NEAR(point.z, 0.0f, 1e-5f);
    EXPECT_GE(point.y, -1e-3f);
    EXPECT_LE(point.y, 10.001f);
}

// The first two arguments are the segment's end points, not a start and an offset as in the line
// form. Depth is radius minus distance, 1 - 0.5 = 0.5. The point lies halfway between the segment
// at z = 0.5 and the surface at z = 1, hence 0.75. Touching at depth 0 is not a hit.
TEST(Cylinder, SegmentVsCylinder)
{
    const _sVector3d a0{0, 0, 0}, a1{0, 10, 0};
    _sVector3d point = kUntouched, normal = kUntouched;
    float depth = -1;
    ASSERT_TRUE(_sMath2::detectSegmentVsCylinder({-5, 5, 0.5f}, {5, 5, 0.5f}, a0, a1, 1.0f, &point,
                                                 &normal, &depth));
    EXPECT_NEAR(depth, 0.5f, 1e-6f);
    EXPECT_TRUE(near(normal, {0, 0, -1})) << "from the segment toward the axis";
    EXPECT_TRUE(near(point, {0, 5, 0.75f}))
        << "midway between the segment and the surface behind it";

    EXPECT_FALSE(_sMath2::detectSegmentVsCylinder({-5, 5, 1}, {5, 5, 1}, a0, a1, 1.0f, &point,
                                                  &normal, &depth))
        << "touching exactly at the radius";
    EXPECT_FALSE(_sMath2::detectSegmentVsCylinder({-5, 5, 0.5f}, {-2, 5, 0.5f}, a0, a1, 1.0f,
                                                  &point, &normal, &depth))
        << "segment ends before the axis";
}

// At distance 0 the vector from segment to axis has no direction, and normalising it would give a
// value that is not finite. The routine has to pick a unit normal of its own; its sign is left
// open here. Depth is then the full radius, 2 - 0.
TEST(Cylinder, SegmentMeetingTheAxisGivesAUnitNormal)
{
    const _sVector3d a0{0, 0, 0}, a1{0, 10, 0};
    struct Case
    {
        const char* name;
        _sVector3d s0, s1, axis0, axis1;
    } const cases[] = {
        {"crossing the axis", {-5, 5, 0}, {5, 5, 0}, a0, a1},
        {"crossing the axis obliquely", {-5, 2, 0}, {5, 8, 0}, a0, a1},
        {"lying on the axis", {0, 2, 0}, {0, 8, 0}, a0, a1},
        {"lying on the axis, reaching beyond it", {0, -5, 0}, {0, 15, 0}, a0, a1},
        {"a point on the axis", {0, 3, 0}, {0, 3, 0}, a0, a1},
        {"segment through a point-like axis", {-1, 0, 0}, {1, 0, 0}, a0, a0},
        {"everything one point", {0, 0, 0}, {0, 0, 0}, a0, a0},
    };
    for (const Case& c : cases) {
        _sVector3d point = kUntouched, normal = kUntouched;
        float depth = -1;
        ASSERT_TRUE(_sMath2::detectSegmentVsCylinder(c.s0, c.s1, c.axis0, c.axis1, 2.0f, &point,
                                                     &normal, &depth))
            << c.name;
        EXPECT_TRUE(finite(point) && finite(normal)) << c.name;
        EXPECT_NEAR(normal.length(), 1.0f, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(depth, 2.0f) << c.name;
        const _sVector3d axis = c.axis1 - c.axis0;
        EXPECT_NEAR(normal.dot(axis), 0.0f, 1e-5f) << c.name << ": perpendicular to the axis";
        const _sVector3d seg = c.s1 - c.s0;
        // The cross product is zero when the segment is parallel to the axis or when either has no
        // length. In the parallel case the axis check above already covers the segment; with a
        // point-like axis, no angle to the segment is demanded.
        if (seg.cross(axis).lengthSquared() > 0) {
            EXPECT_NEAR(normal.dot(seg), 0.0f, 1e-5f) << c.name << ": and to the segment";
        }
    }
}

// The result is the centre moved by the radius 0.5 against the part of the normal that lies in the
// wheel's plane, so a centre at y = 1 gives 0.5. With the axle along the normal that part is zero
// and has no direction, and the centre is returned.
TEST(CirclePlane, WheelContactPoint)
{
    struct Case
    {
        const char* name;
        _sVector3d centre, axis, normal, out;
    } const cases[] = {
        {"axle along x on flat ground", {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0.5f, 0}},
        {"axle along z", {2, 1, 3}, {0, 0, 1}, {0, 1, 0}, {2, 0.5f, 3}},
        {"axle along the normal: the centre", {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        _sVector3d out = kUntouched;
        // A normal is passed but no plane position, so the result is the rim point furthest
        // against the normal, whether or not it reaches the ground.
        _sMath2::getCircleToPlanePosition(c.centre, c.axis, 0.5f, c.normal, &out);
        EXPECT_TRUE(near(out, c.out)) << c.name;
    }
}
