/*
 * Checks the nearest-point routines for pairs of segments, pairs of infinite lines, and a point
 * against a segment, using hand-worked tables and an independent distance calculation. Two thin
 * wrappers gather the many reference outputs into one Result, so a test passes vectors in and
 * reads named points back. The tables fix the exact points for crossing, parallel, collinear,
 * zero-length and clamped input, while the random pairs compare distances and check that the
 * points lie on their segments. The last tests call the point, parallel and adjusting steps
 * directly, supplying the directions and parameters those steps take as arguments.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include "engine/scene/physics/IntersectLineSegments.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;

namespace {

// PA is the point found on A and PB the one on B; M is their midpoint and V runs from PA to PB.
// Only intersect fills M, V and hit.
struct Result
{
    _sVector3d PA, PB, M, V;
    bool hit;
};

Result intersect(const _sVector3d& A1, const _sVector3d& A2, const _sVector3d& B1,
                 const _sVector3d& B2, bool infinite = false, float e = 1e-6f)
{
    Result r{};
    r.hit = IntersectLineSegments(A1.x, A1.y, A1.z, A2.x, A2.y, A2.z, B1.x, B1.y, B1.z, B2.x, B2.y,
                                  B2.z, infinite, e, r.PA.x, r.PA.y, r.PA.z, r.PB.x, r.PB.y, r.PB.z,
                                  r.M.x, r.M.y, r.M.z, r.V.x, r.V.y, r.V.z);
    return r;
}

Result intersectSV(const _sVector3d& A1, const _sVector3d& A2, const _sVector3d& B1,
                   const _sVector3d& B2)
{
    // Value initialisation leaves M and V at zero and hit false, because the _SV routine reports
    // just the two points. A test must not read those three from this wrapper's result.
    Result r{};
    IntersectLineSegments_SV(A1.x, A1.y, A1.z, A2.x, A2.y, A2.z, B1.x, B1.y, B1.z, B2.x, B2.y, B2.z,
                             r.PA.x, r.PA.y, r.PA.z, r.PB.x, r.PB.y, r.PB.z);
    return r;
}

// Exact segment distance in double: the interior critical point when it lies on both
// segments, else the best of the four end-point-to-segment distances.
double pointSegmentDistance(const _sVector3d& p, const _sVector3d& a, const _sVector3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    // A zero-length segment would divide by zero, so t stays 0 and the distance is taken to a.
    // Otherwise t is the projection of p, clamped on the next line: p = (3, 1, 0) against (0, 0,
    // 0)-(2, 0, 0) gives 6 / 4 = 1.5, clamped to 1, and the distance sqrt(2) to the end point.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y, ez = a.z + dz * t - p.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

double segmentDistance(const _sVector3d& A1, const _sVector3d& A2, const _sVector3d& B1,
                       const _sVector3d& B2)
{
    // The nearest pair either lies inside both segments or includes an end point of one of them.
    // These four candidates therefore settle parallel and zero-length segments, as well as pairs
    // whose critical point falls outside.
    double best = std::min({pointSegmentDistance(A1, B1, B2), pointSegmentDistance(A2, B1, B2),
                            pointSegmentDistance(B1, A1, A2), pointSegmentDistance(B2, A1, A2)});
    const double ax = A2.x - A1.x, ay = A2.y - A1.y, az = A2.z - A1.z;
    const double bx = B2.x - B1.x, by = B2.y - B1.y, bz = B2.z - B1.z;
    // With r = A1 - B1 the squared length of r + s*(A2 - A1) - t*(B2 - B1) is minimised. Setting
    // both derivatives to zero gives a*s - b*t = -c and b*s - e*t = -f, which the formulas for s
    // and t solve.
    const double rx = A1.x - B1.x, ry = A1.y - B1.y, rz = A1.z - B1.z;
    const double a = ax * ax + ay * ay + az * az, e = bx * bx + by * by + bz * bz;
    const double b = ax * bx + ay * by + az * bz, c = ax * rx + ay * ry + az * rz;
    const double f = bx * rx + by * ry + bz * rz;
    const double den = a * e - b * b;
    // den is a*e times the squared sine of the angle between the segments, so scaling the limit by
    // a*e makes it independent of their lengths: directions within about 1e-6 radians count as
    // parallel. A zero-length segment gives 0 > 0, which is false, so the division is never
    // reached.
    if (den > 1e-12 * a * e) {
        const double s = (b * f - c * e) / den, t = (a * f - b * c) / den;
        // Outside these ranges the critical point belongs to the infinite lines, and its distance
        // can be shorter than the segments can reach. Taking it would make the reference too
        // small.
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
            const double x = rx + ax * s - bx * t, y = ry + ay * s - by * t,
                         z = rz + az * s - bz * t;
            best = std::min(best, std::sqrt(x * x + y * y + z * z));
        }
    }
    return best;
}

} // namespace

TEST(NearestPoints, Cases)
{
    // PA and PB are the expected points. The skew rows show what infinite changes: B is (5, -1 +
    // 2t, 1) and A the x axis, so s = 5 and t = 0.5. Lines keep PA = (5, 0, 0); segments clamp s
    // to 1 and give PA = (1, 0, 0), while t stays 0.5.
    struct Case
    {
        const char* name;
        _sVector3d A1, A2, B1, B2;
        bool infinite;
        _sVector3d PA, PB;
    } const cases[] = {
        {"crossing at their midpoints",
         {-1, 0, 0},
         {1, 0, 0},
         {0, -1, 0},
         {0, 1, 0},
         false,
         {0, 0, 0},
         {0, 0, 0}},
        // B's ends lie at parameters 0.25 and 1.5 along A: the middle of the overlap is
        // (0.25 + 1) / 2, and PB its projection on B.
        {"parallel side by side, overlapping",
         {0, 0, 0},
         {4, 0, 0},
         {1, 1, 0},
         {6, 1, 0},
         false,
         {2.5f, 0, 0},
         {2.5f, 1, 0}},
        {"collinear, B after A",
         {0, 0, 0},
         {1, 0, 0},
         {2, 0, 0},
         {3, 0, 0},
         false,
         {1, 0, 0},
         {2, 0, 0}},
        {"collinear, B after A and reversed",
         {0, 0, 0},
         {1, 0, 0},
         {3, 0, 0},
         {2, 0, 0},
         false,
         {1, 0, 0},
         {2, 0, 0}},
        {"collinear, B before A",
         {0, 0, 0},
         {1, 0, 0},
         {-3, 0, 0},
         {-2, 0, 0},
         false,
         {0, 0, 0},
         {-2, 0, 0}},
        {"first segment of zero length",
         {0.5f, 1, 0},
         {0.5f, 1, 0},
         {0, 0, 0},
         {1, 0, 0},
         false,
         {0.5f, 1, 0},
         {0.5f, 0, 0}},
        {"second segment of zero length",
         {0, 0, 0},
         {1, 0, 0},
         {0.5f, 1, 0},
         {0.5f, 1, 0},
         false,
         {0.5f, 0, 0},
         {0.5f, 1, 0}},
        {"both of zero length",
         {1, 2, 3},
         {1, 2, 3},
         {4, 5, 6},
         {4, 5, 6},
         false,
         {1, 2, 3},
         {4, 5, 6}},
        {"skew lines beyond the end points",
         {0, 0, 0},
         {1, 0, 0},
         {5, -1, 1},
         {5, 1, 1},
         true,
         {5, 0, 0},
         {5, 0, 1}},
        {"the same as segments: only s outside",
         {0, 0, 0},
         {1, 0, 0},
         {5, -1, 1},
         {5, 1, 1},
         false,
         {1, 0, 0},
         {5, 0, 1}},
        {"only t outside",
         {5, -1, 1},
         {5, 1, 1},
         {0, 0, 0},
         {1, 0, 0},
         false,
         {5, 0, 1},
         {1, 0, 0}},
        // Unconstrained s = 3 and t = -2: clamp, project, clamp, project.
        {"both beyond the ends",
         {0, 0, 0},
         {1, 0, 0},
         {3, 2, 1},
         {3, 3, 1},
         false,
         {1, 0, 0},
         {3, 2, 1}},
    };
    for (const Case& c : cases) {
        const Result r = intersect(c.A1, c.A2, c.B1, c.B2, c.infinite);
        EXPECT_TRUE(near(r.PA, c.PA)) << c.name << ": PA";
        EXPECT_TRUE(near(r.PB, c.PB)) << c.name << ": PB";
        EXPECT_TRUE(near(r.M, (c.PA + c.PB) * 0.5f)) << c.name << ": M";
        // The sign matters: V points from A towards B.
        EXPECT_TRUE(near(r.V, c.PB - c.PA)) << c.name << ": V";
        // Both sides of this equality are table literals, so rounding in the result cannot alter
        // the expectation. Only the crossing row has equal points and expects a hit.
        EXPECT_EQ(r.hit, c.PA == c.PB) << c.name;
        // The _SV routine has no flag for infinite lines, so the row that sets it is left out
        // here.
        if (!c.infinite) {
            const Result sv = intersectSV(c.A1, c.A2, c.B1, c.B2);
            EXPECT_TRUE(near(sv.PA, c.PA)) << c.name << ": PA of the _SV variant";
            EXPECT_TRUE(near(sv.PB, c.PB)) << c.name << ": PB of the _SV variant";
        }
    }
}

TEST(NearestPoints, SegmentsAgreeWithTheExactDistance)
{
    // The fixed seed repeats the same pairs on each run, which makes the pair number in a failure
    // message usable for debugging.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    for (int i = 0; i < 2000; ++i) {
        // Braced initialisation evaluates its elements from left to right, so x, y and z take
        // consecutive draws in a defined order.
        const _sVector3d A1{coord(gen), coord(gen), coord(gen)};
        const _sVector3d A2{coord(gen), coord(gen), coord(gen)};
        const _sVector3d B1{coord(gen), coord(gen), coord(gen)};
        const _sVector3d B2{coord(gen), coord(gen), coord(gen)};
        const Result r = intersectSV(A1, A2, B1, B2);
        const double expected = segmentDistance(A1, A2, B1, B2);
        // The tolerance is absolute near zero and grows with the distance: about 1e-4 for touching
        // segments and 1e-3 at distance 9.
        ASSERT_NEAR((r.PB - r.PA).length(), expected, 1e-4 * (1 + expected)) << "pair " << i;
        // The right distance alone does not prove the points valid, since two points off the
        // segments could be equally far apart. These two checks tie each point to its own segment.
        ASSERT_LT(pointSegmentDistance(r.PA, A1, A2), 1e-4) << "PA off segment A, pair " << i;
        ASSERT_LT(pointSegmentDistance(r.PB, B1, B2), 1e-4) << "PB off segment B, pair " << i;
    }
}

TEST(NearestPoints, DegenerateInputsGiveNoNaN)
{
    struct Case
    {
        const char* name;
        _sVector3d A1, A2, B1, B2;
        // The threshold is set per row. With 0, a guard that compares a squared length as strictly
        // less than the threshold would not catch a zero length, and 0 / 0 would give NaN.
        float e;
    } const cases[] = {
        {"threshold 0, both segments points", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, 0.0f},
        {"threshold 0, first a point", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {4, 0, 0}, 0.0f},
        {"threshold 0, second a point", {0, 0, 0}, {4, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0.0f},
        {"threshold 0, parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0.0f},
        {"threshold 0, collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.0f},
        {"parallel, long segments", {0, 0, 0}, {4000, 0, 0}, {10, 1, 0}, {20, 1, 0}, 1e-6f},
        // Da = 0.005 lies between e^2 and e: not degenerate, but too short for the parallel
        // case's projection.
        {"parallel, first segment shorter than e",
         {0, 0, 0},
         {0.0707107f, 0, 0},
         {0, 1, 0},
         {1, 1, 0},
         0.01f},
    };
    for (const Case& c : cases) {
        for (bool infinite : {false, true}) {
            const Result r = intersect(c.A1, c.A2, c.B1, c.B2, infinite, c.e);
            EXPECT_TRUE(finite(r.PA) && finite(r.PB) && finite(r.M) && finite(r.V))
                << c.name << (infinite ? ", lines" : ", segments") << ": PA "
                << ::testing::PrintToString(r.PA) << " PB " << ::testing::PrintToString(r.PB);
            // segmentDistance measures segments, so with infinite lines only finiteness is
            // checked.
            if (!infinite) {
                EXPECT_NEAR((r.PB - r.PA).length(), segmentDistance(c.A1, c.A2, c.B1, c.B2), 1e-4)
                    << c.name;
            }
        }
        // This call takes neither the threshold nor the infinite flag, so one run per row, outside
        // the inner loop, is enough.
        const Result sv = intersectSV(c.A1, c.A2, c.B1, c.B2);
        EXPECT_TRUE(finite(sv.PA) && finite(sv.PB)) << c.name << ", _SV";
    }
}

TEST(NearestPoints, PointOnSegment)
{
    // The start values match none of the results expected below, so an output that was not written
    // shows up.
    float x = 7, y = 7, z = 7, s = 42;
    // The second triple is a direction, not an end point. The point (3, 1, 0) projects to s = 3 *
    // 2 / 4 = 1.5, which the segment form clamps to 1 and the line form further down keeps.
    FindNearestPointOnLineSegment(0, 0, 0, 2, 0, 0, 3, 1, 0, false, 1e-6f, x, y, z, s);
    EXPECT_EQ(s, 1.0f) << "clamped";
    EXPECT_TRUE(near({x, y, z}, {2, 0, 0}));
    FindNearestPointOnLineSegment(0, 0, 0, 2, 0, 0, 3, 1, 0, true, 1e-6f, x, y, z, s);
    EXPECT_EQ(s, 1.5f) << "free on a line";
    EXPECT_TRUE(near({x, y, z}, {3, 0, 0}));
    // Here s = -2 / 4 = -0.5, clamped to the start of the segment.
    FindNearestPointOnLineSegment(0, 0, 0, 2, 0, 0, -1, 1, 0, false, 1e-6f, x, y, z, s);
    EXPECT_EQ(s, 0.0f);

    // The previous call wrote 0 into s, so the marker is set again before checking that a zero
    // direction leaves it alone.
    s = 42;
    FindNearestPointOnLineSegment(1, 2, 3, 0, 0, 0, 5, 5, 5, false, 1e-6f, x, y, z, s);
    EXPECT_EQ(s, 42.0f) << "a zero direction leaves the parameter unchanged";
    EXPECT_TRUE(near({x, y, z}, {1, 2, 3}));
    FindNearestPointOnLineSegment(1, 2, 3, 0, 0, 0, 5, 5, 5, false, 0.0f, x, y, z, s);
    EXPECT_EQ(s, 42.0f) << "also with a threshold of 0";
    EXPECT_TRUE(near({x, y, z}, {1, 2, 3}));

    // The _SV form returns no parameter. The three calls project to 0.5, project to 4.5 and clamp
    // to the end, and fall back to the origin for a zero direction.
    FindNearestPointOnLineSegment_SV(0, 0, 0, 2, 0, 0, 1, 5, 0, x, y, z);
    EXPECT_TRUE(near({x, y, z}, {1, 0, 0}));
    FindNearestPointOnLineSegment_SV(0, 0, 0, 2, 0, 0, 9, 5, 0, x, y, z);
    EXPECT_TRUE(near({x, y, z}, {2, 0, 0}));
    FindNearestPointOnLineSegment_SV(1, 1, 1, 0, 0, 0, 9, 5, 0, x, y, z);
    EXPECT_TRUE(near({x, y, z}, {1, 1, 1}));
}

TEST(NearestPoints, ParallelStepAlone)
{
    // These receive PA and PB. The argument order per segment is first end, second end, then their
    // difference, which the caller computes.
    float a[3], b[3];
    // Overlap from parameter 0.25 to 1.5 as in the full search.
    FindNearestPointOfParallelLineSegments(0, 0, 0, 4, 0, 0, 4, 0, 0, 1, 1, 0, 6, 1, 0, 5, 0, 0,
                                           false, 1e-6f, a[0], a[1], a[2], b[0], b[1], b[2]);
    EXPECT_TRUE(near({a[0], a[1], a[2]}, {2.5f, 0, 0}));
    EXPECT_TRUE(near({b[0], b[1], b[2]}, {2.5f, 1, 0}));
    // Lines: PA the foot of B1 on A, PB = B1.
    FindNearestPointOfParallelLineSegments(0, 0, 0, 4, 0, 0, 4, 0, 0, 1, 1, 0, 6, 1, 0, 5, 0, 0,
                                           true, 1e-6f, a[0], a[1], a[2], b[0], b[1], b[2]);
    EXPECT_TRUE(near({a[0], a[1], a[2]}, {1, 0, 0}));
    EXPECT_TRUE(near({b[0], b[1], b[2]}, {1, 1, 0}));
    // A degenerate first segment: PA = A1 and PB the point of B nearest to it.
    FindNearestPointOfParallelLineSegments_SV(3, 2, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0,
                                              0, a[0], a[1], a[2], b[0], b[1], b[2]);
    // B runs from 0 to 10 along x, so the point (3, 2, 0) projects to parameter 0.3, giving (3, 0,
    // 0). The general form must agree with this at threshold 0.
    EXPECT_TRUE(near({a[0], a[1], a[2]}, {3, 2, 0}));
    EXPECT_TRUE(near({b[0], b[1], b[2]}, {3, 0, 0}));
    FindNearestPointOfParallelLineSegments(3, 2, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0,
                                           false, 0.0f, a[0], a[1], a[2], b[0], b[1], b[2]);
    EXPECT_TRUE(near({a[0], a[1], a[2]}, {3, 2, 0}));
    EXPECT_TRUE(near({b[0], b[1], b[2]}, {3, 0, 0}));
}

TEST(NearestPoints, AdjustStepAlone)
{
    // Lines A = x axis and B = (5, t, 1): unconstrained s = 5, t = 0.5.
    float pa[3] = {5, 0, 0}, pb[3] = {5, 0, 1};
    // Here each segment is passed as start and direction, followed by the threshold and the
    // unconstrained s and t. The points are both input and output: s = 5 is clamped to 1, and
    // projecting (1, 0, 0) on B gives t = 0.5 again, so only PA moves.
    AdjustNearestPoints(0, 0, 0, 1, 0, 0, 5, -1, 1, 0, 2, 0, 1e-6f, 5.0f, 0.5f, pa[0], pa[1], pa[2],
                        pb[0], pb[1], pb[2]);
    EXPECT_TRUE(near({pa[0], pa[1], pa[2]}, {1, 0, 0}));
    EXPECT_TRUE(near({pb[0], pb[1], pb[2]}, {5, 0, 1}));
    // Both inside: nothing changes.
    float qa[3] = {0.5f, 0, 0}, qb[3] = {0.5f, 0, 1};
    AdjustNearestPoints(0, 0, 0, 1, 0, 0, 0.5f, -1, 1, 0, 2, 0, 1e-6f, 0.5f, 0.5f, qa[0], qa[1],
                        qa[2], qb[0], qb[1], qb[2]);
    // Exact comparison fits here, since points already inside must come back untouched.
    EXPECT_EQ(qa[0], 0.5f);
    EXPECT_EQ(qb[2], 1.0f);
}
