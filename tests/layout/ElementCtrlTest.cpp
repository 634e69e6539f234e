// The sparkling tail unit's stand-alone interpolator: four values follow an element number from
// startElement to endElement, each call counting the step of the call before it.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "layout/momentum/vlmSparklingTail.h"

namespace {

using Values = std::array<float, 4>;

// Copied into an array so that all four values compare in one expression; that comparison is
// exact, which suits start values taken over without arithmetic.
Values current(const _ElementCtrl& c)
{
    return {c.currentValue[0], c.currentValue[1], c.currentValue[2], c.currentValue[3]};
}

_ElementCtrl controller(int32_t startElement, int32_t endElement)
{
    _ElementCtrl c;
    const Values from = {0.0f, 10.0f, -4.0f, 1.0f};
    // The deltas are 8, 10, 8 and 0, so the last value must hold still while the others move.
    const Values to = {8.0f, 20.0f, 4.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        c.startValue[i] = from[size_t(i)];
        c.endValue[i] = to[size_t(i)];
        c.currentValue[i] = 99.0f; // _InitElement puts the start here
        c.deltaValue[i] = 99.0f;
    }
    c.startElement = startElement;
    c.endElement = endElement;
    // A leftover step that _InitElement has to clear, or the first counted call would take 7 off
    // remaining.
    c.lastStep = 7.0f;
    c._InitElement();
    return c;
}

TEST(ElementCtrl, ValuesFollowTheElementsAStepBehind)
{
    _ElementCtrl c = controller(2, 6);
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.span, 4);
    EXPECT_FLOAT_EQ(c.remaining, 4.0f);
    EXPECT_FLOAT_EQ(c.lastStep, 0.0f);
    EXPECT_EQ(current(c), (Values{0.0f, 10.0f, -4.0f, 1.0f}));
    EXPECT_FLOAT_EQ(c.deltaValue[0], 0.0f);
    struct Call
    {
        const char* name;
        int32_t element;
        float step;
        Values values;
        float remaining;
        int32_t active;
    };
    // The rows share one controller and build on each other, so their order matters. The expected
    // values fit end - delta * remaining / span: at element 4, remaining is 3 and the first value
    // is 8 - 8 * 3 / 4 = 2. The step of 2 passed at element 5 lowers remaining from 2 to 0 only at
    // element 6. The step passed at element 2, the start itself, is never counted.
    const Call calls[] = {
        {"before the start", 1, 1.0f, {0.0f, 10.0f, -4.0f, 1.0f}, 4.0f, 1},
        {"at the start", 2, 1.0f, {0.0f, 10.0f, -4.0f, 1.0f}, 4.0f, 1},
        {"the first step counts next time", 3, 1.0f, {0.0f, 10.0f, -4.0f, 1.0f}, 4.0f, 1},
        {"a quarter", 4, 1.0f, {2.0f, 12.5f, -2.0f, 1.0f}, 3.0f, 1},
        {"half, a step of 2 passed", 5, 2.0f, {4.0f, 15.0f, 0.0f, 1.0f}, 2.0f, 1},
        {"the 2 counted: the end value", 6, 1.0f, {8.0f, 20.0f, 4.0f, 1.0f}, 0.0f, 1},
        {"past the end: stopped there", 7, 1.0f, {8.0f, 20.0f, 4.0f, 1.0f}, 0.0f, 0},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        c._CalcCurElemnt(call.element, call.step);
        const Values got = current(c);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], call.values[i]) << i;
        EXPECT_FLOAT_EQ(c.remaining, call.remaining);
        EXPECT_EQ(c.active, call.active);
    }
    EXPECT_FLOAT_EQ(c.deltaValue[0], 8.0f) << "the last interpolation's delta";
    // A marker no later call may overwrite: element 4 lies inside the span again, but active fell
    // to 0 at element 7 and going back does not restart it.
    c.currentValue[0] = 5.0f;
    c._CalcCurElemnt(4, 1.0f);
    EXPECT_FLOAT_EQ(c.currentValue[0], 5.0f) << "a stopped controller moves nothing";
}

TEST(ElementCtrl, AnEmptyOrBackwardSpanNeverMoves)
{
    // The spans are 0 and -3; both leave active at 0 straight from _InitElement.
    for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {5, 2}}) {
        SCOPED_TRACE(::testing::Message() << from << " to " << to);
        _ElementCtrl c = controller(from, to);
        EXPECT_EQ(c.active, 0);
        // For 3 to 3 these lie before, on and past the span; for 5 to 2 they fall below, between
        // and above the two ends.
        for (int32_t element : {0, 3, 4, 10})
            c._CalcCurElemnt(element, 1.0f);
        EXPECT_EQ(current(c), (Values{0.0f, 10.0f, -4.0f, 1.0f})) << "no division by the span";
    }
}

} // namespace
