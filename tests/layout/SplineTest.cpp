/*
 * Checks curve evaluation, forward-difference stepping, easing and a keyed spline by comparing
 * results with hand-worked numbers or with the direct curve functions. Most tests run a table of
 * named cases and print the name on failure. The spline tests build keys through key(), construct
 * or create a spline from them, require state 1, and then read positions or the computed tangents.
 * Creation has to succeed before any position is read, because an empty spline leaves the output
 * variables untouched. No state is shared between tests.
 */
#include "layout/adaptor/ZrInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// Named, so that nothing here meets the helpers of other test files built in the same batch.
namespace splinetest {

using Key = ZrInterpolationKBSpline::Key;

// Absolute tolerance, not relative. The largest curve value compared with it is 16, where
// neighbouring floats lie about 2e-6 apart, so only a few rounding steps fit inside it.
constexpr float kTOLERANCE = 1e-5f;

// The order here is easeTo before easeFrom, while Ease() takes from before to, so swapping them
// compiles silently. Tangents are not passed in; tests below expect the outer ones to read 0 after
// a spline is built from these keys.
Key key(float time, float x, float y = 0.0f, float z = 0.0f, float tension = 0.0f,
        float continuity = 0.0f, float bias = 0.0f, float easeTo = 0.0f, float easeFrom = 0.0f)
{
    Key k;
    ZrInterpolationKBSpline::SetKey(k, time, x, y, z, tension, continuity, bias, easeTo, easeFrom);
    return k;
}

// The zeros are what comes back if the spline writes nothing, so an empty spline looks like one
// standing at x 0. Callers therefore assert GetState() first.
float positionX(const ZrInterpolationKBSpline& spline, float time)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    spline.GetPosition(x, y, z, time);
    return x;
}

// ---- Curves ----

TEST(InterpolationCurves, KnownValues)
{
    struct Case
    {
        const char* name;
        // One pointer type serves three-point and four-point curves. Rows with three points leave
        // p[3] at 0 through aggregate initialization.
        float (*curve)(const float*, float);
        float p[4];
        float t;
        float expected;
    };
    // Hermite rows list start, end, start tangent, end tangent: at t 0.5 the start tangent weighs
    // 0.125 - 0.5 + 0.5 = 0.125 and the end tangent 0.125 - 0.25 = -0.125. Neville rows hold the
    // values at t 0, 1 and 2, so (1,4,9) is (t + 1) squared and t 3 extrapolates to 16.
    const Case cases[] = {
        {"hermite from 0 to 1 at the middle", ZrInterpolationHermite, {0, 1, 0, 0}, 0.5f, 0.5f},
        {"hermite start tangent alone", ZrInterpolationHermite, {0, 0, 1, 0}, 0.5f, 0.125f},
        {"hermite end tangent alone", ZrInterpolationHermite, {0, 0, 0, 1}, 0.5f, -0.125f},
        {"hermite at t 0 is the start", ZrInterpolationHermite, {3, 7, 5, -2}, 0.0f, 3.0f},
        {"hermite at t 1 is the end", ZrInterpolationHermite, {3, 7, 5, -2}, 1.0f, 7.0f},
        {"cubic bezier (0,0,1,1) at the middle", ZrInterpolationBezier4, {0, 0, 1, 1}, 0.5f, 0.5f},
        {"cubic bezier of a line", ZrInterpolationBezier4, {1, 2, 3, 4}, 0.3f, 1.9f},
        {"cubic bezier at t 0", ZrInterpolationBezier4, {5, -1, 8, 2}, 0.0f, 5.0f},
        {"cubic bezier at t 1", ZrInterpolationBezier4, {5, -1, 8, 2}, 1.0f, 2.0f},
        {"quadratic bezier (0,1,0) at the middle", ZrInterpolationBezier3, {0, 1, 0}, 0.5f, 0.5f},
        {"quadratic bezier of a line", ZrInterpolationBezier3, {0, 1, 2}, 0.25f, 0.5f},
        {"quadratic bezier at t 1", ZrInterpolationBezier3, {4, 9, -6}, 1.0f, -6.0f},
        {"neville (1,4,9) beyond the points", ZrInterpolationNeville3, {1, 4, 9}, 3.0f, 16.0f},
        {"neville through its first point", ZrInterpolationNeville3, {1, 4, 9}, 0.0f, 1.0f},
        {"neville through its middle point", ZrInterpolationNeville3, {1, 4, 9}, 1.0f, 4.0f},
        {"neville through its last point", ZrInterpolationNeville3, {1, 4, 9}, 2.0f, 9.0f},
        {"neville between points", ZrInterpolationNeville3, {1, 4, 9}, 0.5f, 2.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve(c.p, c.t), c.expected, kTOLERANCE) << c.name;
}

// ---- Forward differences ----

TEST(InterpolationBezierAD3, StepsContinuePastTheEndOfTheCurve)
{
    const float p[3] = {0.0f, 1.0f, 0.0f};
    ZrInterpolationBezierAD3 stepper(p, 0.0f, 0.5f);
    // These points give the curve 2t(1 - t). With start 0 and step 0.5 the fourth value is at t
    // 1.5: 2 * 1.5 * -0.5 = -1.5, so the stepper must not clamp at t 1.
    const float expected[] = {0.0f, 0.5f, 0.0f, -1.5f};
    for (float e : expected)
        EXPECT_NEAR(stepper.Next(), e, kTOLERANCE);
}

TEST(InterpolationBezierAD3, FollowsTheCurveFromAnyStart)
{
    const float p[3] = {2.0f, -3.0f, 5.0f};
    ZrInterpolationBezierAD3 stepper;
    EXPECT_EQ(stepper.Create(p, 0.1f, 0.05f), &stepper);
    // Nineteen values run from t 0.1 to t 1.0. The tolerance is wider than kTOLERANCE because each
    // step adds to earlier sums and carries their rounding along.
    for (int k = 0; k <= 18; ++k)
        EXPECT_NEAR(stepper.Next(), ZrInterpolationBezier3(p, 0.1f + 0.05f * float(k)), 1e-4f)
            << "step " << k;
}

TEST(InterpolationBezierAD3Point, StepsEachCoordinateAndHandsOutTheValueBeforeTheStep)
{
    const TzVector p[3] = {{0, 10, -2, 0}, {1, 20, 4, 0}, {0, -5, 8, 0}};
    const float xs[3] = {p[0].x, p[1].x, p[2].x};
    const float ys[3] = {p[0].y, p[1].y, p[2].y};
    const float zs[3] = {p[0].z, p[1].z, p[2].z};
    ZrInterpolationBezierAD3Point stepper;
    EXPECT_EQ(stepper.Create(p, 0.0f, 0.125f), &stepper);
    // The step 0.125 is exact in binary, so t has no rounding of its own. Twelve steps reach t
    // 1.5, where y is 2.5 - 30 - 11.25 = -38.75; y has the largest values and therefore the widest
    // tolerance.
    for (int k = 0; k <= 12; ++k) {
        const float t = 0.125f * float(k);
        const TzVector* point = stepper.Next();
        // Next() hands out the address of the stepper's own result, the same one on each call. A
        // caller that needs a point after the following step has to copy it.
        ASSERT_EQ(point, &stepper.vResult);
        EXPECT_NEAR(point->x, ZrInterpolationBezier3(xs, t), 1e-4f) << "step " << k;
        EXPECT_NEAR(point->y, ZrInterpolationBezier3(ys, t), 1e-3f) << "step " << k;
        EXPECT_NEAR(point->z, ZrInterpolationBezier3(zs, t), 1e-4f) << "step " << k;
    }
    // The dereferenced value is copied within this statement, before the temporary stepper and its
    // result are destroyed. Keeping the pointer instead would leave it dangling.
    const TzVector first = *ZrInterpolationBezierAD3Point(p, 0.0f, 0.5f).Next();
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    EXPECT_FLOAT_EQ(first.y, 10.0f);
    EXPECT_FLOAT_EQ(first.z, -2.0f);
}

// ---- Easing ----

TEST(InterpolationKBSplineEase, Zones)
{
    struct Case
    {
        const char* name;
        float u, from, to, expected;
    };
    // With from and to 0.5, u 0.25 gives 0.0625 / 0.5 = 0.125 and u 0.75 mirrors it as 1 - 0.125.
    // Shares adding up to more than 1 are scaled to a sum of 1, so 0.8 and 0.8 become 0.5 each.
    // With 0.5 and 0 the linear part is (2u - 0.5) / 1.5, which reaches 1 at u 1.
    const Case cases[] = {
        {"no easing keeps u", 0.37f, 0.0f, 0.0f, 0.37f},
        {"easing cancelling to 0 keeps u", 0.37f, -0.5f, 0.5f, 0.37f},
        {"ease-in zone", 0.25f, 0.5f, 0.5f, 0.125f},
        {"middle of a symmetric ease", 0.5f, 0.5f, 0.5f, 0.5f},
        {"ease-out zone", 0.75f, 0.5f, 0.5f, 0.875f},
        {"0.8 and 0.8 act as 0.5 and 0.5", 0.25f, 0.8f, 0.8f, 0.125f},
        {"linear zone of an ease-in", 0.75f, 0.5f, 0.0f, (2.0f * 0.75f - 0.5f) / 1.5f},
        {"ease-in reaches 1 at the end", 1.0f, 0.3f, 0.0f, 1.0f},
        {"ease-out reaches 1 at the end", 1.0f, 0.0f, 0.3f, 1.0f},
        {"ease starts at 0", 0.0f, 0.4f, 0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        const float eased = ZrInterpolationKBSpline::Ease(c.u, c.from, c.to);
        // A zone of width 0 met exactly at its edge could turn into 0 / 0. EXPECT_NEAR fails on
        // NaN as well, but this line names the cause.
        EXPECT_FALSE(std::isnan(eased)) << c.name;
        EXPECT_NEAR(eased, c.expected, kTOLERANCE) << c.name;
    }
}

// ---- Key spline ----

TEST(InterpolationKBSpline, TwoKeysRunStraightAndClampTheTime)
{
    const Key keys[] = {key(0.0f, 0.0f), key(10.0f, 10.0f)};
    ZrInterpolationKBSpline spline(keys, 2);
    ASSERT_EQ(spline.GetState(), 1);
    EXPECT_EQ(spline.GetKeyCount(), 2);
    struct Case
    {
        const char* name;
        float time, x;
    };
    // The line rises one x per time unit, so a time error shows up as an equal x error. NaN fails
    // ordered comparisons, so the clamp has to send it to 0 explicitly or by the way its test is
    // phrased.
    const Case cases[] = {
        {"start", 0.0f, 0.0f},
        {"middle", 5.0f, 5.0f},
        {"end is pulled back by 0.0001", 10.0f, 9.9999f},
        {"negative time counts as 0", -3.0f, 0.0f},
        {"time past the end as the pulled-back end", 25.0f, 9.9999f},
        {"NaN counts as 0", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(positionX(spline, c.time), c.x, 1e-4f) << c.name;
    // At slope 1 the pull-back of 0.0001 is a hundred times this tolerance, so clamping to 10
    // instead of 9.9999 would fail here.
    EXPECT_NEAR(positionX(spline, 25.0f), positionX(spline, 9.9999f), 1e-6f);

    TzVector v = {1.0f, 2.0f, 3.0f, 42.0f};
    spline.GetPosition(v, 5.0f);
    EXPECT_NEAR(v.x, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.w, 42.0f) << "the fourth component is not written";
}

TEST(InterpolationKBSpline, TwoKeyTangentsScaleByEachKeysTension)
{
    const Key keys[] = {key(0.0f, 2.0f, 1.0f, 0.0f, 0.25f), key(4.0f, 6.0f, -3.0f, 8.0f, 0.75f)};
    ZrInterpolationKBSpline spline(keys, 2);
    ASSERT_EQ(spline.GetState(), 1);
    const Key* k = spline.GetKeys();
    // The position differences are 4, -4 and 8, scaled by 1 - tension of the key that owns the
    // tangent. Key 0 has tension 0.25 and gives 3, -3, 6; key 1 has 0.75 and gives 1, -1, 2.
    const float out[3] = {4.0f * 0.75f, -4.0f * 0.75f, 8.0f * 0.75f};
    const float in[3] = {4.0f * 0.25f, -4.0f * 0.25f, 8.0f * 0.25f};
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(k[0].vTangentOut[c], out[c]) << c;
        EXPECT_FLOAT_EQ(k[1].vTangentIn[c], in[c]) << c;
        EXPECT_FLOAT_EQ(k[0].vTangentIn[c], 0.0f) << "key 0's incoming tangent is kept";
        EXPECT_FLOAT_EQ(k[1].vTangentOut[c], 0.0f) << "the last outgoing tangent is kept";
    }
}

TEST(InterpolationKBSpline, EasingComesFromTheSegmentsStartAndEndKeys)
{
    struct Case
    {
        const char* name;
        float fromOfKey0, toOfKey1, toOfKey0, fromOfKey1;
        float xAtQuarter; // keys 0 -> 10 over 10 time units, read at time 2.5 (u = 0.25)
    };
    // Both tangents equal the full rise of 10, so x is 10 times the eased u. Easing at both ends
    // turns 0.25 into 0.125, hence 1.25; easing from key 0 alone gives 0.125 / 1.5, hence about
    // 0.833; no easing gives 2.5.
    const Case cases[] = {
        {"ease from key 0 and to key 1", 0.5f, 0.5f, 0.0f, 0.0f, 1.25f},
        {"ease from key 0 alone", 0.5f, 0.0f, 0.0f, 0.0f, 10.0f * (0.0625f / 0.5f) / 1.5f},
        {"the other two ease values do not act on the segment", 0.0f, 0.0f, 0.5f, 0.5f, 2.5f},
    };
    for (const Case& c : cases) {
        Key keys[] = {key(0.0f, 0.0f), key(10.0f, 10.0f)};
        // Set by field name, so the result does not depend on the order of the two ease arguments
        // in key().
        keys[0].fEaseFrom = c.fromOfKey0;
        keys[0].fEaseTo = c.toOfKey0;
        keys[1].fEaseTo = c.toOfKey1;
        keys[1].fEaseFrom = c.fromOfKey1;
        ZrInterpolationKBSpline spline(keys, 2);
        ASSERT_EQ(spline.GetState(), 1) << c.name;
        EXPECT_NEAR(positionX(spline, 2.5f), c.xAtQuarter, 1e-4f) << c.name;
    }
}

TEST(InterpolationKBSpline, InnerAndEndTangentsFollowTheKeysAndTheirTimes)
{
    // x: 0, 1, 3 at times 0, 1, 2; the middle key with continuity 0.5 and bias 0.25.
    const Key keys[] = {key(0.0f, 0.0f), key(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.25f),
                        key(2.0f, 3.0f)};
    ZrInterpolationKBSpline spline(keys, 3);
    ASSERT_EQ(spline.GetState(), 1);
    const Key* k = spline.GetKeys();
    // The differences are 1 before the key and 2 after it. Incoming: 0.5 * 1.25 / 2 * 1 + 1.5 *
    // 0.75 / 2 * 2 = 1.4375. Outgoing swaps the two continuity factors: 0.9375 + 0.375 = 1.3125.
    EXPECT_FLOAT_EQ(k[1].vTangentIn[0], 1.4375f);
    EXPECT_FLOAT_EQ(k[1].vTangentOut[0], 1.3125f);
    // This is (3 * 1 - 1.5) / 2, and the last tangent is (3 * 2 - 1.5) / 2 = 2.25, where 1.5 is
    // half the total rise of 3. Using the middle key's 1.4375 instead would give 0.78125, so its
    // continuity and bias stay out of the end tangents.
    EXPECT_FLOAT_EQ(k[0].vTangentOut[0], 0.75f);
    EXPECT_FLOAT_EQ(k[2].vTangentIn[0], 2.25f);

    // Uneven end segments: x 0, 1, 4 at times 0, 1, 4, and 0, 3, 4 at times 0, 3, 4.
    const Key first[] = {key(0.0f, 0.0f), key(1.0f, 1.0f), key(4.0f, 4.0f, 0.0f, 0.0f)};
    ZrInterpolationKBSpline a(first, 3);
    EXPECT_FLOAT_EQ(a.GetKeys()[0].vTangentOut[0], 1.0f);
    // The inner key weighs its tangents by the share of each segment in the two.
    EXPECT_FLOAT_EQ(a.GetKeys()[1].vTangentIn[0], 0.25f * 4.0f);
    // The results, 1 in and 3 out, equal the rise of the segment on each side. Tangents are thus
    // measured per segment, not per time unit, which keeps the speed steady across segments of
    // different length.
    EXPECT_FLOAT_EQ(a.GetKeys()[1].vTangentOut[0], 0.75f * 4.0f);
    const Key last[] = {key(0.0f, 0.0f), key(3.0f, 3.0f), key(4.0f, 4.0f)};
    ZrInterpolationKBSpline b(last, 3);
    EXPECT_FLOAT_EQ(b.GetKeys()[2].vTangentIn[0], 1.0f);
}

TEST(InterpolationKBSpline, EvenlySpacedKeysOnALineGiveTheLine)
{
    const Key keys[] = {key(0.0f, 0.0f, 0.0f, 5.0f), key(1.0f, 2.0f, -1.0f, 5.0f),
                        key(2.0f, 4.0f, -2.0f, 5.0f), key(3.0f, 6.0f, -3.0f, 5.0f)};
    ZrInterpolationKBSpline spline(keys, 4);
    ASSERT_EQ(spline.GetState(), 1);
    // Stops at 2.875, short of the last key's time, so the pull-back at the end plays no part.
    // Steps of 0.125 add up without rounding.
    for (float time = 0.0f; time < 2.99f; time += 0.125f) {
        TzVector v = {};
        spline.GetPosition(v, time);
        EXPECT_NEAR(v.x, 2.0f * time, 1e-4f) << "time " << time;
        EXPECT_NEAR(v.y, -time, 1e-4f) << "time " << time;
        EXPECT_NEAR(v.z, 5.0f, 1e-4f) << "time " << time;
    }
}

TEST(InterpolationKBSpline, PassesThroughEveryKeyAtItsTime)
{
    const Key keys[] = {
        key(1.0f, 3.0f, -2.0f, 7.0f, 0.2f, -0.3f, 0.4f),
        key(2.0f, -1.0f, 4.0f, 0.0f, 0.5f, 0.1f, -0.2f, 0.3f, 0.2f),
        key(5.0f, 8.0f, 8.0f, -6.0f, -0.4f, 0.6f, 0.0f, 0.1f, 0.6f),
        key(9.0f, 0.5f, 1.0f, 2.0f, 0.0f, 0.0f, 0.9f, 0.7f, 0.0f),
        key(12.0f, 4.0f, -4.0f, 4.0f),
    };
    ZrInterpolationKBSpline spline(keys, 5);
    ASSERT_EQ(spline.GetState(), 1);
    // The last key is left out because its time is pulled back and never reached exactly. At the
    // others, tension, continuity, bias and easing must not matter: eased u is 0 at a segment's
    // start, and there the curve equals the key's position.
    for (int i = 0; i < 4; ++i) {
        TzVector v = {};
        spline.GetPosition(v, keys[i].fTime);
        EXPECT_NEAR(v.x, keys[i].vPosition[0], 1e-4f) << "key " << i;
        EXPECT_NEAR(v.y, keys[i].vPosition[1], 1e-4f) << "key " << i;
        EXPECT_NEAR(v.z, keys[i].vPosition[2], 1e-4f) << "key " << i;
    }
    // Before key 0 the spline stands at key 0.
    TzVector before = {};
    spline.GetPosition(before, 0.5f);
    EXPECT_FLOAT_EQ(before.x, 3.0f);
    EXPECT_FLOAT_EQ(before.y, -2.0f);
    EXPECT_FLOAT_EQ(before.z, 7.0f);
    // Near the end it approaches the last key.
    TzVector end = {};
    spline.GetPosition(end, 12.0f);
    EXPECT_NEAR(end.x, 4.0f, 1e-3f);
    EXPECT_NEAR(end.y, -4.0f, 1e-3f);
    EXPECT_NEAR(end.z, 4.0f, 1e-3f);
}

TEST(InterpolationKBSpline, FullTensionMakesEveryComputedTangentZero)
{
    std::vector<Key> keys;
    const float xs[] = {0.0f, 5.0f, -2.0f, 9.0f, 1.0f};
    // Each coordinate varies from key to key, so zeros can only come from the factor 1 - tension,
    // not from equal positions. Continuity and bias are nonzero to show that they cannot bring a
    // tangent back.
    for (int i = 0; i < 5; ++i)
        keys.push_back(key(float(i) * 1.5f, xs[i], xs[4 - i], float(i * i), 1.0f, 0.3f, -0.6f));
    ZrInterpolationKBSpline spline(keys.data(), uint32_t(keys.size()));
    ASSERT_EQ(spline.GetState(), 1);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(spline.GetKeys()[i].vTangentIn[c], 0.0f) << i << "," << c;
            EXPECT_FLOAT_EQ(spline.GetKeys()[i].vTangentOut[c], 0.0f) << i << "," << c;
        }
}

TEST(InterpolationKBSpline, KeepsItsOwnCopyAndTheGivenOuterTangents)
{
    Key keys[] = {key(0.0f, 0.0f), key(1.0f, 1.0f), key(2.0f, 0.0f)};
    // No segment uses the first incoming or the last outgoing tangent, so computing the others
    // must leave these two alone. Different components are marked, so a mix-up between the keys
    // would show.
    keys[0].vTangentIn[1] = 7.0f;
    keys[2].vTangentOut[2] = -3.0f;
    ZrInterpolationKBSpline spline(keys, 3);
    ASSERT_EQ(spline.GetState(), 1);
    EXPECT_FLOAT_EQ(spline.GetKeys()[0].vTangentIn[1], 7.0f);
    EXPECT_FLOAT_EQ(spline.GetKeys()[2].vTangentOut[2], -3.0f);
    const float before = positionX(spline, 0.5f);
    // Time 0.5 lies between keys 0 and 1, so this change would move the sampled point if the
    // spline still read the caller's keys.
    keys[1].vPosition[0] = 100.0f;
    EXPECT_FLOAT_EQ(positionX(spline, 0.5f), before) << "the caller's array is not referenced";
    EXPECT_NE(spline.GetKeys(), keys);
}

TEST(InterpolationKBSpline, RecreatingReplacesTheKeysAndRecomputingKeepsTheTangents)
{
    const Key first[] = {key(0.0f, 0.0f), key(1.0f, 1.0f), key(3.0f, -2.0f), key(4.0f, 5.0f)};
    const Key second[] = {key(0.0f, 10.0f), key(2.0f, 20.0f)};
    ZrInterpolationKBSpline spline;
    EXPECT_EQ(spline.GetState(), 0);
    ASSERT_EQ(spline.Create(first, 4), 1);
    // A copy is needed because GetKeys() points into the spline, whose tangents the next call
    // writes again. Equal values afterwards mean that the computation does not feed on its own
    // earlier output.
    std::vector<Key> computed(spline.GetKeys(), spline.GetKeys() + 4);
    spline.calcPositionDerivs();
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(spline.GetKeys()[i].vTangentIn[c], computed[i].vTangentIn[c]);
            EXPECT_FLOAT_EQ(spline.GetKeys()[i].vTangentOut[c], computed[i].vTangentOut[c]);
        }
    ASSERT_EQ(spline.Create(second, 2), 1);
    EXPECT_EQ(spline.GetKeyCount(), 2);
    // Halfway from 10 to 20 over two time units gives 15. The first key set had x 1 at this time,
    // so leftover keys would be noticed.
    EXPECT_NEAR(positionX(spline, 1.0f), 15.0f, 1e-4f);
}

TEST(InterpolationKBSpline, UnusableKeysLeaveTheSplineEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Key good[] = {key(0.0f, 1.0f), key(1.0f, 2.0f), key(2.0f, 3.0f)};
    struct Case
    {
        const char* name;
        std::vector<Key> keys;
        // Kept apart from the vector's size so that a row can state a count that differs from it.
        // With 0x80000000, one more than the largest 32-bit signed value, only two keys exist, so
        // creation has to refuse before reading that many.
        uint32_t count;
        bool nullKeys;
    };
    // Times must rise strictly from key to key. A NaN passes a check that merely looks for a time
    // at or below the previous one, so the rule has to demand that each time is greater.
    const std::vector<Case> cases = {
        {"no keys", {}, 0, true},
        {"null keys with a count", {}, 3, true},
        {"a single key", {key(0.0f, 1.0f)}, 1, false},
        {"zero count", {key(0.0f, 1.0f), key(1.0f, 2.0f)}, 0, false},
        {"equal neighbouring times", {key(0.0f, 1.0f), key(1.0f, 2.0f), key(1.0f, 3.0f)}, 3, false},
        {"falling times", {key(2.0f, 1.0f), key(1.0f, 2.0f)}, 2, false},
        {"a NaN time", {key(0.0f, 1.0f), key(nan, 2.0f), key(3.0f, 2.0f)}, 3, false},
        {"a count past the signed key count",
         {key(0.0f, 1.0f), key(1.0f, 2.0f)},
         0x80000000u,
         false},
    };
    for (const Case& c : cases) {
        // Starts from a working spline, so a refused Create() must also drop the old keys rather
        // than keep them in use.
        ZrInterpolationKBSpline spline(good, 3);
        ASSERT_EQ(spline.GetState(), 1);
        const Key* keys = c.nullKeys ? nullptr : c.keys.data();
        EXPECT_EQ(spline.Create(keys, c.count), 0) << c.name;
        EXPECT_EQ(spline.GetState(), 0) << c.name;
        EXPECT_EQ(spline.GetKeyCount(), 0) << c.name;
        EXPECT_EQ(spline.GetKeys(), nullptr) << c.name;
        float x = -7.0f;
        float y = -8.0f;
        float z = -9.0f;
        spline.GetPosition(x, y, z, 0.5f);
        EXPECT_EQ(x, -7.0f) << c.name << ": an empty spline writes nothing";
        EXPECT_EQ(y, -8.0f) << c.name;
        EXPECT_EQ(z, -9.0f) << c.name;
        // Has to do nothing without keys: there is no array to walk, and the state must stay 0.
        spline.calcPositionDerivs();
        EXPECT_EQ(spline.GetState(), 0) << c.name;
    }
}

TEST(InterpolationKBSpline, InitializeEmptiesTheSpline)
{
    const Key keys[] = {key(0.0f, 0.0f), key(1.0f, 1.0f)};
    ZrInterpolationKBSpline spline(keys, 2);
    ASSERT_EQ(spline.GetState(), 1);
    EXPECT_EQ(spline.Initialize(), &spline);
    EXPECT_EQ(spline.GetState(), 0);
    EXPECT_EQ(spline.GetKeyCount(), 0);
    EXPECT_EQ(spline.GetKeys(), nullptr);
    TzVector v = {5.0f, 6.0f, 7.0f, 8.0f};
    spline.GetPosition(v, 0.5f);
    EXPECT_EQ(v.x, 5.0f);
    ASSERT_EQ(spline.Create(keys, 2), 1) << "an emptied spline can be created again";
    EXPECT_NEAR(positionX(spline, 0.5f), 0.5f, 1e-5f);
}

TEST(InterpolationKBSpline, InnerKeyRuleTakesWrappedTimesAndSurvivesCoincidentOnes)
{
    // A spline whose last key time (10) is the wrap.
    const Key keys[] = {key(0.0f, 0.0f), key(10.0f, 1.0f)};
    ZrInterpolationKBSpline spline(keys, 2);
    ASSERT_EQ(spline.GetState(), 1);
    struct Case
    {
        const char* name;
        float a, b, c;             // times of previous, key, next
        float weightIn, weightOut; // expected (b' - a) / (c' - a) and (c' - b') / (c' - a)
    };
    // A time below the one before it gets the wrap of 10 added. Times 8, 1, 3 become 8, 11, 13 and
    // give 3 / 5 and 2 / 5; times 1, 9, 2 become 1, 9, 12 and give 8 / 11 and 3 / 11. Equal times
    // span 0, and both weights must come out 0 instead of 0 / 0.
    const Case cases[] = {
        {"in order", 0.0f, 1.0f, 4.0f, 0.25f, 0.75f},
        {"previous time above the key's: key and next wrap", 8.0f, 1.0f, 3.0f, 0.6f, 0.4f},
        {"key's time above the next: next wraps", 1.0f, 9.0f, 2.0f, 8.0f / 11.0f, 3.0f / 11.0f},
        {"all times equal", 2.0f, 2.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Key prev = key(c.a, 1.0f);
        Key middle = key(c.b, 3.0f);
        Key next = key(c.c, 7.0f);
        // The keys are locals outside the spline, which supplies only the wrap time. The result is
        // written into the middle key.
        spline.CompDeriv(&prev, &middle, &next);
        // With tension, continuity and bias 0 both tangents weigh din + dout = 2 + 4.
        EXPECT_NEAR(middle.vTangentIn[0], c.weightIn * 6.0f, 1e-5f) << c.name;
        EXPECT_NEAR(middle.vTangentOut[0], c.weightOut * 6.0f, 1e-5f) << c.name;
    }
    Key k0 = key(3.0f, 1.0f);
    Key k1 = key(3.0f, 2.0f);
    Key k2 = key(3.0f, 4.0f);
    // Writes the outgoing tangent of k0, and the next call the incoming tangent of k2. The
    // positions differ, so a zero result comes from the handling of the zero time span, not from
    // equal keys.
    spline.CompDerivFirst(&k0, &k1, &k2);
    spline.CompDerivLast(&k0, &k1, &k2);
    EXPECT_EQ(k0.vTangentOut[0], 0.0f) << "coincident end times give no tangent, not NaN";
    EXPECT_EQ(k2.vTangentIn[0], 0.0f);
}

} // namespace splinetest
