// The editable and baked curves: Hermite keys at and between keys (expected values from the
// Hermite formula), clamping, step keys, plots, 16-bit forms, vector and quaternion curves, and
// the holder that owns a baked curve.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace animtest;
using pelo::HermiteKey;

namespace {

// The cubic Hermite between two keys, written out independently of the library.
float hermite(const HermiteKey& a, const HermiteKey& b, float frame)
{
    // Tangents are slopes per frame, so each is multiplied by the span d before it is weighted.
    // Halfway along, the four weights are 0.5, 0.125, 0.5 and -0.125, so a span of 10 frames from
    // 1 to 5 gives 3 + 1.25 * (a.outTangent - b.inTangent). The sum is formed in double and
    // narrowed once at the end. The two keys must lie on different frames, and the formula does
    // not clamp: callers pass a frame inside the span.
    const double d = b.frame - a.frame;
    const double t = (frame - a.frame) / d;
    const double h00 = 2 * t * t * t - 3 * t * t + 1;
    const double h10 = t * t * t - 2 * t * t + t;
    const double h01 = -2 * t * t * t + 3 * t * t;
    const double h11 = t * t * t - t * t;
    return static_cast<float>(h00 * a.value + h10 * d * a.outTangent + h01 * b.value
                              + h11 * d * b.inTangent);
}

// The spans differ in length (10 and 20 frames) and each key's two tangents differ, so a curve
// that left out the span length or swapped the tangents would miss the expected values.
const HermiteKey kKeys[3] = {
    {0.0f, 1.0f, 0.0f, 2.0f},
    {10.0f, 5.0f, -1.0f, 0.5f},
    {30.0f, -2.0f, 0.25f, 0.0f},
};

} // namespace

// Checks calcValue against literal key values where no blending is needed and against the local
// formula inside the spans. Frames outside the keys expect the nearest end key's value, with no
// extrapolation along its tangent.
TEST(AnimCurveFloat, HermiteAtKeysBetweenThemAndClampedOutside)
{
    Owned<pelo::AnimCurveFloat> curve(hermiteCurve({kKeys[0], kKeys[1], kKeys[2]}));
    struct Row
    {
        const char* name;
        float frame;
        float expected;
    };
    // The rows near a border matter most: 29.9 must still blend the second span, and a NaN frame,
    // which fails every ordered comparison, is expected to end at the first key's value, 1.
    const Row rows[] = {
        {"first key", 0.0f, 1.0f},
        {"second key", 10.0f, 5.0f},
        {"last key", 30.0f, -2.0f},
        {"before the first key", -5.0f, 1.0f},
        {"after the last key", 100.0f, -2.0f},
        {"first span, quarter", 2.5f, hermite(kKeys[0], kKeys[1], 2.5f)},
        {"first span, middle", 5.0f, hermite(kKeys[0], kKeys[1], 5.0f)},
        {"second span", 17.0f, hermite(kKeys[1], kKeys[2], 17.0f)},
        {"just before the last key", 29.9f, hermite(kKeys[1], kKeys[2], 29.9f)},
        {"NaN frame", std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(curve->calcValue(row.frame), row.expected, 1e-4f) << row.name;
    // The tangents shape the span: with flat tangents the middle would be the mean.
    EXPECT_GT(std::fabs(curve->calcValue(5.0f) - 3.0f), 0.1f);
}

// A step curve ignores the tangents and changes its value exactly on a key's frame: 9.99 still
// gives 1 and 10 gives 5. The comparisons are exact because a held value is a key's own value, not
// the result of a blend.
TEST(AnimCurveFloat, StepKeysHoldUntilTheNextKey)
{
    Owned<pelo::AnimCurveFloat> curve(hermiteCurve({kKeys[0], kKeys[1], kKeys[2]}, true));
    EXPECT_EQ(curve->calcValue(0.0f), 1.0f);
    EXPECT_EQ(curve->calcValue(9.99f), 1.0f);
    EXPECT_EQ(curve->calcValue(10.0f), 5.0f);
    EXPECT_EQ(curve->calcValue(29.0f), 5.0f);
    EXPECT_EQ(curve->calcValue(30.0f), -2.0f);
    EXPECT_EQ(curve->calcValue(-1.0f), 1.0f);
}

// Key lists from a damaged or empty stream can have no span to search or one of zero length. No
// keys give 0, and a single key gives its value on both sides, whatever its tangents are.
TEST(AnimCurveFloat, DegenerateKeyListsStayInsideTheList)
{
    Owned<pelo::AnimCurveFloat> none(hermiteCurve({}));
    EXPECT_EQ(none->calcValue(3.0f), 0.0f);
    Owned<pelo::AnimCurveFloat> one(hermiteCurve({{4.0f, 7.0f, 1.0f, 1.0f}}));
    EXPECT_EQ(one->calcValue(0.0f), 7.0f);
    EXPECT_EQ(one->calcValue(9.0f), 7.0f);
    // Two keys on one frame: no division by zero.
    Owned<pelo::AnimCurveFloat> same(hermiteCurve({{0.0f, 1.0f, 0.0f, 0.0f},
                                                   {5.0f, 2.0f, 0.0f, 0.0f},
                                                   {5.0f, 3.0f, 0.0f, 0.0f},
                                                   {9.0f, 4.0f, 0.0f, 0.0f}}));
    // Half frames are exact in binary, so the loop lands exactly on frame 5, where the two keys
    // meet, as well as on either side of it.
    for (float f = -1.0f; f < 11.0f; f += 0.5f)
        EXPECT_TRUE(std::isfinite(same->calcValue(f))) << f;
    // Keys out of order (damaged input): a value of the keys' range, never a read outside.
    Owned<pelo::AnimCurveFloat> unordered(hermiteCurve({{0.0f, 0.0f, 0.0f, 0.0f},
                                                        {20.0f, 10.0f, 0.0f, 0.0f},
                                                        {5.0f, 20.0f, 0.0f, 0.0f},
                                                        {30.0f, 30.0f, 0.0f, 0.0f}}));
    // The flat tangents make the bounds meaningful: with t between 0 and 1 a flat span stays
    // between its end values, so 0 and 30, the smallest and largest key values, bound the curve. A
    // t outside that range would overshoot; at t = 2 the end weights are already 5 and -4.
    for (float f = 0.0f; f <= 30.0f; f += 1.0f) {
        const float v = unordered->calcValue(f);
        EXPECT_GE(v, 0.0f) << f;
        EXPECT_LE(v, 30.0f) << f;
    }
}

// Sample i belongs to frame start + i. Frame 11.25 lies a quarter of the way from sample 1 to
// sample 2, so it gives 4 + 0.25 * (8 - 4) = 5.
TEST(AnimCurveFloatPlot, OneValuePerFrameLinearBetween)
{
    Owned<pelo::AnimCurveFloatPlot> curve(plotCurve(10.0f, {2.0f, 4.0f, 8.0f}));
    struct Row
    {
        const char* name;
        float frame;
        float expected;
    };
    const Row rows[] = {
        {"first sample", 10.0f, 2.0f},  {"between the first two", 10.5f, 3.0f},
        {"second sample", 11.0f, 4.0f}, {"between the last two", 11.25f, 5.0f},
        {"last sample", 12.0f, 8.0f},   {"before the start", 0.0f, 2.0f},
        {"after the end", 50.0f, 8.0f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(curve->calcValue(row.frame), row.expected) << row.name;
    // With no samples there is no end value to clamp to, so the result is 0, as for a curve
    // without keys.
    Owned<pelo::AnimCurveFloatPlot> empty(plotCurve(0.0f, {}));
    EXPECT_EQ(empty->calcValue(1.0f), 0.0f);
}

// A stored value stands for raw * scale + offset, so 1 is kept as (1 - 2) / 0.01 = -100 and 5 as
// 300. Tangents are slopes and take the scale without the offset: 200 stands for 2 and -100 for
// -1.
TEST(AnimCurveShort, QuantisedKeysEvaluateThroughScaleAndOffset)
{
    Owned<pelo::AnimCurveShort> curve(create<pelo::AnimCurveShort>());
    curve->_scale = 0.01f;
    curve->_offset = 2.0f;
    // The same curve as kKeys[0..1] in quantised form.
    curve->_keyVec.setArraySize(2);
    curve->_keyVec[0] = {0.0f, curve->quantise(1.0f), 0, 200};
    curve->_keyVec[1] = {10.0f, curve->quantise(5.0f), -100, 50};
    EXPECT_EQ(curve->_keyVec[0].value, -100);
    EXPECT_EQ(curve->_keyVec[1].value, 300);
    // The local formula does not clamp, so the expected side holds the frame at 10 itself; frame
    // 12 is compared with the value at the last key.
    for (float f : {0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 12.0f})
        EXPECT_NEAR(curve->calcValue(f), hermite(kKeys[0], kKeys[1], f < 10.0f ? f : 10.0f), 1e-4f)
            << f;
    curve->_bStep = true;
    // The held raw value -100 becomes -100 * 0.01 + 2 = 1. The check allows a small error because
    // 0.01 has no exact float form.
    EXPECT_NEAR(curve->calcValue(9.0f), 1.0f, 1e-6f);

    // quantise clamps to 16 bits and refuses NaN and a zero scale.
    EXPECT_EQ(curve->quantise(1e9f), 32767);
    EXPECT_EQ(curve->quantise(-1e9f), -32768);
    // Converting NaN to an integer is undefined in C++, so quantise has to catch it before the
    // cast; the same goes for the division by a zero scale below.
    EXPECT_EQ(curve->quantise(std::numeric_limits<float>::quiet_NaN()), 0);
    curve->_scale = 0.0f;
    EXPECT_EQ(curve->quantise(3.0f), 0);
}

// Frames count from the start frame 1, so 2.75 lies three quarters of the way from sample 1 to
// sample 2: 2 + 0.75 * (-2 - 2) = -1.
TEST(AnimCurveShortPlot, SamplesDequantisedAndInterpolated)
{
    Owned<pelo::AnimCurveShortPlot> curve(create<pelo::AnimCurveShortPlot>());
    curve->_startFrame = 1.0f;
    curve->_scale = 0.5f;
    curve->_offset = -1.0f;
    curve->_valueVec.setArraySize(3);
    curve->_valueVec[0] = 2;  // 0
    curve->_valueVec[1] = 6;  // 2
    curve->_valueVec[2] = -2; // -2
    EXPECT_FLOAT_EQ(curve->calcValue(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve->calcValue(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve->calcValue(2.75f), -1.0f);
    EXPECT_FLOAT_EQ(curve->calcValue(-4.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve->calcValue(9.0f), -2.0f);
}

TEST(AnimCurvePrimitive, BakedScalarCurvesMatchTheEditableOnes)
{
    Owned<pelo::AnimCurveFloat> editable(hermiteCurve({kKeys[0], kKeys[1], kKeys[2]}));
    pelo::AnimCurvePrimitiveHermite baked(kKeys, 3, false);
    pelo::AnimCurvePrimitiveHermite step(kKeys, 3, true);
    // The comparison is exact, so both forms must evaluate a span in the same way and not merely
    // come close. The frames run past both ends to cover the clamping too.
    for (float f = -2.0f; f < 33.0f; f += 0.75f)
        EXPECT_EQ(baked.calcValue(f), editable->calcValue(f)) << f;
    EXPECT_EQ(baked.getKind(), pelo::AnimCurvePrimitive::kKIND_HERMITE);
    EXPECT_EQ(step.getKind(), pelo::AnimCurvePrimitive::kKIND_STEP);
    EXPECT_EQ(step.calcValue(20.0f), 5.0f);

    const float samples[3] = {2.0f, 4.0f, 8.0f};
    pelo::AnimCurvePrimitivePlot plot(10.0f, samples, 3);
    EXPECT_FLOAT_EQ(plot.calcValue(11.25f), 5.0f);
}

// Each axis is a curve of its own and may be of another kind or null. The test keeps no pointer to
// the curves it creates here, so freeing them is left to the vector curve. Asked for a single
// value, the vector gives its first component.
TEST(AnimCurvePrimitive, VectorCurveGivesThreeComponents)
{
    const float xs[2] = {1.0f, 3.0f};
    pelo::AnimCurvePrimitiveVector vector(new pelo::AnimCurvePrimitivePlot(0.0f, xs, 2), nullptr,
                                          new pelo::AnimCurvePrimitiveHermite(kKeys, 2, false));
    ASSERT_EQ(vector.getComponentNumber(), 3);
    float v[3];
    vector.calcValues(0.5f, v);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[1], 0.0f) << "an empty axis gives 0";
    EXPECT_NEAR(v[2], hermite(kKeys[0], kKeys[1], 0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(vector.calcValue(0.5f), 2.0f);
}

TEST(AnimCurvePrimitive, QuaternionCurveSlerpsAndNormalises)
{
    const _sSerial::_sQuaternion a = _sSerial::_sQuaternion::unit;
    const _sSerial::_sQuaternion b{0.0f, 0.70710678f, 0.0f, 0.70710678f}; // 90 degrees about Y
    // The second key is not at unit length: the curve normalises its keys and its result.
    const pelo::QuaternionKey keys[2] = {{0.0f, a}, {10.0f, {0.0f, 2.0f, 0.0f, 2.0f}}};
    pelo::AnimCurvePrimitiveQuaternion curve(keys, 2);
    ASSERT_EQ(curve.getComponentNumber(), 4);
    struct Row
    {
        float frame;
        float angle; // about Y, radians
    };
    // A rotation by an angle about Y has y = sin(angle / 2) and w = cos(angle / 2). Slerp turns at
    // a constant rate, so frame 2.5 of 10 is a quarter of 90 degrees, 0.3926991 radians.
    const Row rows[] = {{-3.0f, 0.0f},      {0.0f, 0.0f},        {2.5f, 0.3926991f},
                        {5.0f, 0.7853982f}, {10.0f, 1.5707964f}, {12.0f, 1.5707964f}};
    for (const Row& row : rows) {
        const _sSerial::_sQuaternion q = curve.calcQuaternion(row.frame);
        EXPECT_NEAR(q.x, 0.0f, 1e-6f) << row.frame;
        EXPECT_NEAR(q.y, std::sin(row.angle / 2), 1e-5f) << row.frame;
        EXPECT_NEAR(q.z, 0.0f, 1e-6f) << row.frame;
        EXPECT_NEAR(q.w, std::cos(row.angle / 2), 1e-5f) << row.frame;
    }
    // Frame 3 of 10 is t = 0.3. The components come out in the order x, y, z, w, so out[1] and
    // out[3] are the two that a turn about Y changes.
    const _sSerial::_sQuaternion mid = _sSerial::_sQuaternion::slerp(a, b, 0.3f);
    float out[4];
    curve.calcValues(3.0f, out);
    EXPECT_NEAR(out[1], mid.y, 1e-5f);
    EXPECT_NEAR(out[3], mid.w, 1e-5f);
    // Without keys, or with a zero quaternion, no rotation.
    pelo::AnimCurvePrimitiveQuaternion empty;
    EXPECT_EQ(empty.calcQuaternion(1.0f), _sSerial::_sQuaternion::unit);
    // A zero quaternion has no direction; dividing it by its length would give NaN in each
    // component.
    const pelo::QuaternionKey zero[1] = {{0.0f, {0.0f, 0.0f, 0.0f, 0.0f}}};
    EXPECT_EQ(pelo::AnimCurvePrimitiveQuaternion(zero, 1).calcQuaternion(0.0f),
              _sSerial::_sQuaternion::unit);
}

TEST(AnimCurveDelegater, CopiesOwnTheirCurveAndMovesHandItOver)
{
    pelo::AnimCurveDelegater first(new pelo::AnimCurvePrimitiveHermite(kKeys, 3, false));
    pelo::AnimCurveDelegater copy(first);
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), first.get()) << "a copy must not share the curve it would free";
    EXPECT_EQ(copy.get()->calcValue(5.0f), first.get()->calcValue(5.0f));

    // Changing the source's curve leaves the copy as it was.
    static_cast<pelo::AnimCurvePrimitiveHermite*>(first.get())->_keyVec[1].value = 100.0f;
    EXPECT_EQ(copy.get()->calcValue(10.0f), 5.0f);

    pelo::AnimCurveDelegater assigned;
    assigned = copy;
    EXPECT_NE(assigned.get(), copy.get());
    // Self-assignment through an alias, as a caller's aliasing reference would reach it.
    const pelo::AnimCurveDelegater& self = assigned;
    assigned = self; // keeps the curve
    ASSERT_NE(assigned.get(), nullptr);
    EXPECT_EQ(assigned.get()->calcValue(10.0f), 5.0f);

    // The address is remembered to tell a hand-over from a clone: after each move the target must
    // hold this very object.
    pelo::AnimCurvePrimitive* held = copy.get();
    pelo::AnimCurveDelegater moved(std::move(copy));
    EXPECT_EQ(moved.get(), held);
    EXPECT_TRUE(
        copy.isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    // The target already owns a curve of its own, so move assignment has to let go of that one as
    // well as take over the new one.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.get(), held);

    pelo::AnimCurveDelegater empty;
    pelo::AnimCurveDelegater emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.isEmpty());
}
