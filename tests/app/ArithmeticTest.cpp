// The arithmetic helpers: angle wrapping and interpolation (including angles the stepping loops
// could never finish), window coordinates through a perspective camera, matrix interpolation
// against quaternion slerp and against rotations about one axis, and the line, segment and plane
// tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "app/cArith.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/scene/sCamera.h"

namespace arithmetic_test {
namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sQuaternion;
using _sSerial::_sVector3d;

// Copied from cArith so that the expected values below start from the very same floats as the code
// under test; a literal rounded differently could miss an exact comparison by one bit.
constexpr float kTwoPi = cArith::kTWO_PI;
constexpr float kPi = cArith::kPI;

// One row of the angle table. The call is held as a function so that it runs inside the loop,
// after SCOPED_TRACE has put the row's name on the trace.
struct AngleCase
{
    const char* name;
    std::function<float()> call;
    float expected;
    float tolerance; // 0: exact
};

TEST(ArithAngles, FollowTheirWrappingRules)
{
    // Exact rows repeat the wrapping in the same float steps: 20 loses one turn three times,
    // giving about 1.15, because a single subtraction of three turns may round differently. The
    // two lerpAngleSimple rows show its one-sided correction. From 0.2 to 6.0 the difference 5.8
    // exceeds pi and becomes about -0.483, so half way is about -0.042. From 6.0 to 0.2 the
    // difference -5.8 is left alone, so half way is 3.1, the long way round.
    const AngleCase cases[] = {
        {"clamp2pi_small_negative", [] { return cArith::clampAngle2Pi(-0.1f); }, kTwoPi - 0.1f, 0},
        {"clamp2pi_zero_stays", [] { return cArith::clampAngle2Pi(0.0f); }, 0.0f, 0},
        {"clamp2pi_two_pi_stays", [] { return cArith::clampAngle2Pi(kTwoPi); }, kTwoPi, 0},
        {"clamp2pi_seven", [] { return cArith::clampAngle2Pi(7.0f); }, 7.0f - kTwoPi, 0},
        {"clamp2pi_minus_two_pi_to_two_pi", [] { return cArith::clampAngle2Pi(-kTwoPi); }, kTwoPi,
         0},
        {"clamp2pi_three_turns", [] { return cArith::clampAngle2Pi(20.0f); },
         ((20.0f - kTwoPi) - kTwoPi) - kTwoPi, 0},
        {"clamppi_above_pi", [] { return cArith::clampAnglePi(3.5f); }, 3.5f - kTwoPi, 0},
        {"clamppi_below_minus_pi", [] { return cArith::clampAnglePi(-3.5f); }, -3.5f + kTwoPi, 0},
        {"clamppi_pi_stays", [] { return cArith::clampAnglePi(kPi); }, kPi, 0},
        {"clamppi_minus_pi_stays", [] { return cArith::clampAnglePi(-kPi); }, -kPi, 0},
        {"closest_turns_up", [] { return cArith::findClosestAngle(0.1f, 6.2f); }, 0.1f + kTwoPi,
         1e-6f},
        {"closest_turns_down", [] { return cArith::findClosestAngle(6.2f, 0.1f); }, 6.2f - kTwoPi,
         1e-6f},
        {"closest_already_close", [] { return cArith::findClosestAngle(1.0f, 1.5f); }, 1.0f, 0},
        {"lerp_short_way_through_two_pi", [] { return cArith::lerpAngle(6.0f, 0.2f, 0.5f); },
         6.2415929f, 1e-5f},
        {"lerp_end_wraps", [] { return cArith::lerpAngle(6.0f, 0.2f, 1.0f); }, 0.2f, 1e-5f},
        {"lerp_start", [] { return cArith::lerpAngle(6.0f, 0.2f, 0.0f); }, 6.0f, 0},
        {"small_deviation_not_wrapped",
         [] { return cArith::lerpAngleInSmallDeviation(6.0f, 0.2f, 1.0f); }, 0.2f + kTwoPi, 1e-5f},
        {"simple_corrects_above_pi", [] { return cArith::lerpAngleSimple(0.2f, 6.0f, 0.5f); },
         0.2f + (5.8f - kTwoPi) * 0.5f, 1e-6f},
        {"simple_leaves_below_minus_pi", [] { return cArith::lerpAngleSimple(6.0f, 0.2f, 0.5f); },
         3.1f, 1e-6f},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float got = c.call();
        // A zero tolerance selects EXPECT_EQ, which takes no rounding slack; the rows with
        // interpolation or added turns carry a tolerance instead.
        if (c.tolerance == 0)
            EXPECT_EQ(got, c.expected);
        else
            EXPECT_NEAR(got, c.expected, c.tolerance);
    }
}

// Stepping by whole turns never ends for infinite angles and takes for ever for huge ones: those
// must come back (NaN for the non-finite, an angle in range for the finite).
TEST(ArithAngles, NonFiniteAndHugeAnglesComeBack)
{
    const float inf = INFINITY, nan = NAN;
    // Either end of lerpAngle may be the bad one, so both positions are tried. An endless loop
    // would show here as a hanging test, not as a failed expectation.
    for (float x : {inf, -inf, nan}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(std::isnan(cArith::clampAngle2Pi(x)));
        EXPECT_TRUE(std::isnan(cArith::clampAnglePi(x)));
        EXPECT_TRUE(std::isnan(cArith::lerpAngle(x, 0.0f, 0.5f)));
        EXPECT_TRUE(std::isnan(cArith::lerpAngle(0.0f, x, 0.5f)));
        EXPECT_TRUE(std::isnan(cArith::findClosestAngle(x, 1.0f)));
    }
    // The last value lies just below the largest float, about 3.4e38, so adding to it or scaling
    // it up could overflow to infinity.
    for (float x : {1000.0f, -1000.0f, 1e30f, -1e30f, 3e38f}) {
        SCOPED_TRACE(x);
        const float a = cArith::clampAngle2Pi(x);
        EXPECT_GE(a, 0.0f);
        // The upper bound is inclusive because clampAngle2Pi keeps two pi itself and turns minus
        // two pi into two pi.
        EXPECT_LE(a, kTwoPi);
        const float b = cArith::clampAnglePi(x);
        EXPECT_GE(b, -kPi);
        EXPECT_LE(b, kPi);
        // The same angle modulo a turn, within the float's own spacing at that size.
        const double turn = double(kTwoPi);
        // The inner fmod keeps the sign of x, so one turn is added and the second fmod brings the
        // sum back under a turn. For -1000 the inner result is about -0.974 and the reference
        // about 5.310.
        const double ref = std::fmod(std::fmod(double(x), turn) + turn, turn);
        // Only the two values of size 1000 get this comparison. At 1e30 neighbouring floats lie
        // far more than a turn apart, so the angle within a turn carries no meaning and the range
        // checks above have to do.
        if (std::fabs(x) < 1e4f) {
            EXPECT_NEAR(a, ref, 1e-4);
        }
    }
}

// A camera at (0, 0, 10) looking down -z, a 90-degree field of view on a 200 x 100 window.
TEST(ArithScreen, ProjectsThroughViewAndProjection)
{
    _sCamera camera;
    camera.vEye = {0, 0, 10};
    camera.vTarget = {0, 0, 0};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    // The aspect ratio 2 matches the 200 x 100 window, so at distance 10 one unit covers 5 pixels
    // both ways. The point 20 to the right at distance 20 reaches only half of the 40-unit half
    // width, hence 100 + 0.5 * 100 = 150.
    camera.setPerspective(1.5707964f, 2.0f, 1.0f, 100.0f);
    struct Row
    {
        const char* name;
        _sVector3d point;
        float x, y;
    };
    // At distance 10 the view is 20 high and 40 wide.
    const Row rows[] = {
        {"centre", {0, 0, 0}, 100, 50},
        {"right_edge", {20, 0, 0}, 200, 50},
        {"top_edge_is_row_0", {0, 10, 0}, 100, 0},
        {"bottom_left_corner", {-20, -10, 0}, 0, 100},
        {"twice_as_far_half_as_big", {20, 0, -10}, 150, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Start values that no row expects, so a call that leaves its outputs unwritten fails.
        float x = -1, y = -1;
        cArith::calcScreenCoordinate(r.point, camera.mView, camera.mProjection, 200, 100, x, y);
        EXPECT_NEAR(x, r.x, 1e-3f);
        EXPECT_NEAR(y, r.y, 1e-3f);
    }
}

// ---- Matrix interpolation ----

_sMatrix34 rotationAbout(const _sVector3d& axis, float angle, const _sVector3d& t)
{
    // Rodrigues: independent of the quaternion code under test.
    const _sVector3d n = axis.normalized();
    // The formula holds for a unit axis only, which is why the axis is normalised first; the
    // callers pass axes such as (1, 2, -0.5), whose length is about 2.29. The translation goes
    // into the fourth column of each row.
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    _sMatrix34 m = {{{c + n.x * n.x * k, n.x * n.y * k - n.z * s, n.x * n.z * k + n.y * s, t.x},
                     {n.y * n.x * k + n.z * s, c + n.y * n.y * k, n.y * n.z * k - n.x * s, t.y},
                     {n.z * n.x * k - n.y * s, n.z * n.y * k + n.x * s, c + n.z * n.z * k, t.z}}};
    return m;
}

::testing::AssertionResult matrixNear(const _sMatrix34& got, const _sMatrix34& want, float tol)
{
    // The comparison is written as not (difference <= tol) so that a NaN element fails too;
    // difference > tol would be false for NaN and let it pass. The first element out of tolerance
    // ends the search and is the one reported.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(got.m[i][j] - want.m[i][j]) <= tol))
                return ::testing::AssertionFailure()
                       << "element " << i << "," << j << ": " << got.m[i][j] << " instead of "
                       << want.m[i][j];
    return ::testing::AssertionSuccess();
}

// Four independent normal values have no preferred direction, so dividing by their length gives
// rotations spread evenly. It also makes the dot product of two such quaternions negative about
// half the time, which the count at the end of the random test relies on.
_sQuaternion randomRotation(std::mt19937& rng)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    _sQuaternion q{n(rng), n(rng), n(rng), n(rng)};
    const float len = std::sqrt(q.dot(q));
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

TEST(ArithLerp, AgreesWithQuaternionSlerpOnRandomPairs)
{
    // A fixed seed keeps the pairs the same from run to run, so a failing pair number in the trace
    // can be looked up again.
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    int negativeDots = 0;
    for (int pair = 0; pair < 200; ++pair) {
        SCOPED_TRACE(pair);
        const _sQuaternion qa = randomRotation(rng), qb = randomRotation(rng);
        // Adds 1 when the two quaternions lie in opposite halves. A quaternion and its negative
        // are the same rotation, so in these pairs the short arc needs one of them negated.
        negativeDots += qa.dot(qb) < 0.0f;
        _sMatrix34 a, b;
        a.setRotationQuaternion(qa);
        a.setTranslation({coord(rng), coord(rng), coord(rng)});
        b.setRotationQuaternion(qb);
        b.setTranslation({coord(rng), coord(rng), coord(rng)});
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            _sMatrix34 got;
            cArith::lerp(a, b, t, got);
            _sMatrix34 want;
            // The expectation comes from the quaternions the matrices were built from, not from
            // ones read back out of the matrices, so an error in reading a matrix cannot cancel
            // itself out.
            want.setRotationQuaternion(_sQuaternion::slerp(qa, qb, t));
            const _sVector3d ta = a.getTranslation(), tb = b.getTranslation();
            want.setTranslation(ta + (tb - ta) * t);
            EXPECT_TRUE(matrixNear(got, want, 2e-5f)) << "t " << t;
        }
    }
    // Both arcs were exercised: pairs whose quaternions point apart take the turned-round one.
    EXPECT_GT(negativeDots, 50);
}

// Two rotations about one axis: the interpolation turns by the angle in between (the short arc,
// also when the angles lie more than half a turn apart) and moves the translation linearly.
TEST(ArithLerp, TurnsAboutACommonAxisByTheAngleBetween)
{
    struct Row
    {
        const char* name;
        float from, to; // angles about the axis
        float t;
        float expected; // angle of the result
    };
    // Going from 3.0 to -3.0 directly would be a turn of 6.0, more than pi. The short arc is only
    // 2 pi - 6, about 0.283, and its middle is pi, where the direct way would give 0.
    const Row rows[] = {
        {"quarter", 0.3f, 2.0f, 0.25f, 0.3f + 1.7f * 0.25f},
        {"half", -1.0f, 1.0f, 0.5f, 0.0f},
        {"short_arc_through_pi", 3.0f, -3.0f, 0.5f, kPi},
        {"start", 0.5f, 1.5f, 0.0f, 0.5f},
        {"end", 0.5f, 1.5f, 1.0f, 1.5f},
    };
    const _sVector3d axis{1, 2, -0.5f};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The start has no translation, so the expected one is simply the end's scaled by t: the
        // quarter row must give (2.5, -5, 1).
        const _sMatrix34 a = rotationAbout(axis, r.from, {0, 0, 0});
        const _sMatrix34 b = rotationAbout(axis, r.to, {10, -20, 4});
        _sMatrix34 got;
        cArith::lerp(a, b, r.t, got);
        EXPECT_TRUE(
            matrixNear(got, rotationAbout(axis, r.expected, _sVector3d{10, -20, 4} * r.t), 5e-5f));
    }
}

TEST(ArithLerp, AMatrixWithItselfAndAliasedOutput)
{
    const _sMatrix34 a = rotationAbout({0, 1, 0}, 2.5f, {1, 2, 3});
    // With equal inputs the angle between them is zero, where the usual slerp weights would divide
    // by the sine of zero. The result must stay the input for any t, including 2.0, which lies
    // beyond the end.
    for (float t : {0.0f, 0.3f, 1.0f, 2.0f}) {
        _sMatrix34 got;
        cArith::lerp(a, a, t, got);
        EXPECT_TRUE(matrixNear(got, a, 1e-5f)) << "t " << t;
    }
    // out the same object as a: both inputs are read before it is written.
    _sMatrix34 inPlace = a;
    // Half way between the angles 2.5 and 0.5 is 1.5, and between the x translations 1 and 5 it is
    // 3. If the output were written while the input was still being read, later elements would mix
    // old and new values.
    const _sMatrix34 b = rotationAbout({0, 1, 0}, 0.5f, {5, 2, 3});
    cArith::lerp(inPlace, b, 0.5f, inPlace);
    EXPECT_TRUE(matrixNear(inPlace, rotationAbout({0, 1, 0}, 1.5f, {3, 2, 3}), 1e-5f));
}

// ---- Lines, segments, planes ----

TEST(ArithLines, DistancesToLineAndSegment)
{
    cArith::cLine line;
    line.origin = {0, 0, 0};
    line.direction = {1, 0, 0};
    cArith::cLineSegment segment;
    segment.set({0, 0, 0}, {10, 0, 0});
    // These comparisons can be exact because a length of 10 along one axis comes out without
    // rounding.
    EXPECT_EQ(segment.length, 10.0f);
    EXPECT_EQ(segment.direction, _sVector3d(1, 0, 0));
    EXPECT_EQ(segment.endPoint, _sVector3d(10, 0, 0));
    struct Row
    {
        const char* name;
        _sVector3d p;
        float toLine, toSegment;
    };
    // The line runs on for ever while the segment stops at x = 0 and x = 10, so the two distances
    // differ only beyond the ends. For (-3, 4, 0) the line is 4 away, but the nearest point of the
    // segment is its start, at sqrt(9 + 16) = 5; (13, 0, 4) does the same at the other end.
    const Row rows[] = {
        {"beside_the_middle", {5, 3, 4}, 5, 5},
        {"before_the_start", {-3, 4, 0}, 4, 5},
        {"past_the_end", {13, 0, 4}, 4, 5},
        {"on_the_segment", {7, 0, 0}, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(line.calcDistance(r.p), r.toLine, 1e-5f);
        EXPECT_NEAR(segment.calcDistance(r.p), r.toSegment, 1e-5f);
        // Through the base: the segment's own override is the one called.
        const cArith::cLine& asLine = segment;
        EXPECT_NEAR(asLine.calcDistance(r.p), r.toSegment, 1e-5f);
    }
}

TEST(ArithLines, ASegmentOfTwoEqualPointsIsAPoint)
{
    cArith::cLineSegment segment;
    // Equal points give no direction to normalise, so set must fall back to a fixed unit vector
    // instead of dividing by a zero length, which would put NaN into every later distance.
    segment.set({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(segment.length, 0.0f);
    EXPECT_EQ(segment.direction, _sVector3d(0, 1, 0));
    EXPECT_EQ(segment.endPoint, _sVector3d(1, 2, 3));
    // The offset is (3, 4, 0), so the distance to the single point is 5.
    EXPECT_NEAR(segment.calcDistance({4, 6, 3}), 5.0f, 1e-6f);
    // This point lies straight along (0, 1, 0) from the base. Treated as an endless line the
    // distance would be 0; only limiting the position to the length 0 gives 5.
    EXPECT_NEAR(segment.calcDistance({1, 7, 3}), 5.0f, 1e-6f) << "along the stand-in direction";
}

TEST(ArithPlanes, SignedDistanceAndIntersection)
{
    cArith::cPlane plane;
    plane.point = {0, 2, 0};
    plane.normal = {0, 1, 0};
    // The sign tells the side: y = 5 is 3 along the normal from the plane at y = 2, and y = -1 is
    // 3 against it.
    EXPECT_EQ(plane.calcDistance({5, 5, 5}), 3.0f);
    EXPECT_EQ(plane.calcDistance({5, -1, 5}), -3.0f);

    cArith::cLine down;
    down.origin = {1, 10, 3};
    down.direction = {0, -1, 0};
    // Filled with a value that is no answer, so that the comparison after the call proves it was
    // written.
    _sVector3d hit{9, 9, 9};
    EXPECT_TRUE(plane.calcIntersection(down, hit));
    EXPECT_EQ(hit, _sVector3d(1, 2, 3));

    cArith::cLineSegment slanted;
    // The segment crosses y = 2 half way, at (2, 2, 0). Its unit direction holds 1 / sqrt(2),
    // which is not exact in float, hence the tolerances.
    slanted.set({0, 0, 0}, {4, 4, 0});
    EXPECT_TRUE(plane.calcIntersection(slanted, hit));
    EXPECT_NEAR(hit.x, 2.0f, 1e-5f);
    EXPECT_NEAR(hit.y, 2.0f, 1e-5f);

    cArith::cLine parallel;
    parallel.origin = {0, 5, 0};
    parallel.direction = {1, 0, 0};
    // Set again before the parallel case, because a miss is expected to zero the point as well as
    // return false; callers cannot count on their old value surviving.
    hit = {9, 9, 9};
    EXPECT_FALSE(plane.calcIntersection(parallel, hit));
    EXPECT_EQ(hit, _sVector3d(0, 0, 0));
}

} // namespace
} // namespace arithmetic_test
