#include "fontraster/CsScaler.h"

#include "fontraster/CArray.h"
#include "tests/fontraster/ScalerTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace plainscalertest {

using scalertest::Outline;

namespace {

tagCsScaler makeScaler(int16_t upem, int16_t x, int16_t y)
{
    tagCsScaler s;
    EXPECT_EQ(fsScaler_ct(&s, upem), 0);
    EXPECT_EQ(s.vt, &ssScaler);
    s.vt->Prepare(&s);
    const tagSStemHintParams params{64, 32, 16};
    s.vt->ModifyScalingParams(&s, &params); // ignored by the plain scaler
    s.vt->SetScale(&s, tagCsScale{x, y});
    return s;
}

tagCgPoint point(int32_t type, int32_t x, int32_t y, int32_t c1x = 0, int32_t c1y = 0,
                 int32_t c2x = 0, int32_t c2y = 0)
{
    return tagCgPoint{type, x, y, c1x, c1y, c2x, c2y};
}

} // namespace

TEST(PlainScaler, ScalesValuesTruncatingTowardZero)
{
    struct Case
    {
        const char* name;
        int32_t v;
        int32_t expected;
    } cases[] = {
        {"64000 at 16 ppem", 64000, 1024},
        {"-32000 at 16 ppem", -32000, -512},
        {"63 truncates down", 63, 1},
        {"-63 truncates toward zero", -63, -1},
        {"zero", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fsScalerScaleValue(c.v, 16, 1000), c.expected) << c.name;
    // Values beyond what the 32-bit product holds saturate instead of wrapping.
    EXPECT_EQ(fsScalerScaleValue(INT32_MAX / 2, 1000, 1), INT32_MAX);
    EXPECT_EQ(fsScalerScaleValue(INT32_MIN / 2, 1000, 1), INT32_MIN);
    // A units per em of 0 (a damaged font record) gives no size instead of a division by 0.
    EXPECT_EQ(fsScalerScaleValue(100, 16, 0), 0);
}

// The scaler divides by multiplying with the reciprocal of the units per em; every coordinate
// must come out as the wide division of fsScalerScaleValue gives it, truncated toward zero and
// saturated, for every units per em and size a record can hold: products near multiples of the
// units, the extremes of both sizes and of the coordinates, negative units and sizes.
TEST(PlainScaler, ScalesEveryCoordinateAsTheValueFunction)
{
    const int16_t units[] = {1,    2,     3,     7,  64, 1000,  1024,  2048,
                             2049, 30000, 32767, -1, -3, -1000, -32768};
    const int16_t sizes[] = {1, 9, 24, 48, 255, 1024, 32767, -7, -32768, 0};
    std::mt19937 random(35);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> near(-1 << 20, 1 << 20);
    for (int16_t upem : units) {
        for (int16_t ppem : sizes) {
            SCOPED_TRACE(testing::Message() << upem << " units per em at " << ppem);
            std::vector<int32_t> values = {
                0, 1, -1, 63, -63, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
            // Coordinates whose products lie around a multiple of the units, where the
            // truncation turns, up to the largest products the record allows.
            for (int64_t k : {int64_t{1}, int64_t{12345}, int64_t{1} << 30, int64_t{1} << 31,
                              -(int64_t{1} << 31)}) {
                for (int64_t off = -2; off <= 2 && ppem != 0; ++off) {
                    const int64_t v = k * upem / ppem + off;
                    if (v >= INT32_MIN && v <= INT32_MAX)
                        values.push_back(static_cast<int32_t>(v));
                }
            }
            for (int i = 0; i < 200; ++i) {
                values.push_back(any(random));
                values.push_back(near(random));
            }
            // Each value in every slot of a cubic, with others and their opposites beside it.
            auto opposite = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; };
            std::vector<std::array<int32_t, 6>> inputs;
            for (size_t i = 0; i < values.size(); ++i) {
                const int32_t v = values[i];
                const int32_t w = values[values.size() - 1 - i];
                inputs.push_back({v, w, opposite(v), w, v, opposite(w)});
            }
            tagCsScaler s = makeScaler(upem, ppem, ppem);
            Outline src, dst;
            const uint32_t c = uint32_t(fgOutAddContour(&src.o));
            for (const auto& in : inputs)
                src.append(c, point(kGlPtCubic, in[0], in[1], in[2], in[3], in[4], in[5]));
            ASSERT_EQ(s.vt->ScaleGlyph(&s, &src.o, &dst.o, nullptr), 0);
            ASSERT_EQ(s.vt->ScaleGlyph(&s, &src.o, nullptr, nullptr), 0); // in place, likewise
            const std::vector<tagCgPoint> copied = dst.points(0);
            const std::vector<tagCgPoint> inPlace = src.points(0);
            ASSERT_EQ(copied.size(), inputs.size());
            ASSERT_EQ(inPlace.size(), inputs.size());
            auto slots = [](const tagCgPoint& p) {
                return std::array<int32_t, 6>{p.x, p.y, p.c1x, p.c1y, p.c2x, p.c2y};
            };
            for (size_t i = 0; i < inputs.size(); ++i) {
                const std::array<int32_t, 6> a = slots(copied[i]), b = slots(inPlace[i]);
                for (int k = 0; k < 6; ++k) {
                    const int32_t expected = fsScalerScaleValue(inputs[i][k], ppem, upem);
                    ASSERT_EQ(a[k], expected) << "coordinate " << inputs[i][k];
                    ASSERT_EQ(b[k], expected) << "coordinate " << inputs[i][k] << " in place";
                }
            }
        }
    }
}

TEST(PlainScaler, ScalesTheMembersOfEachPointType)
{
    tagCsScaler s = makeScaler(1000, 16, 32);
    Outline src, dst;
    const uint32_t c = uint32_t(fgOutAddContour(&src.o));
    src.append(c, point(kGlPtMove, 64000, -32000));
    src.append(c, point(kGlPtLine, 1000, 1000));
    src.append(c, point(kGlPtCubic, 2000, 3000, 4000, 5000, 6000, 7000));
    src.append(c, point(kGlPtQuadratic, 2000, 3000, 4000, 5000, 6000, 7000));
    src.append(c, point(kGlPtNone, 2000, 3000, 4000, 5000, 6000, 7000));
    ASSERT_EQ(s.vt->ScaleGlyph(&s, &src.o, &dst.o, nullptr), 0);

    ASSERT_EQ(dst.o.contourCount, 1u);
    const std::vector<tagCgPoint> p = dst.points(0);
    ASSERT_EQ(p.size(), 5u);
    // x uses 16 pixels per em, y 32.
    EXPECT_EQ(p[0].x, 1024);
    EXPECT_EQ(p[0].y, -1024);
    EXPECT_EQ(p[1].x, 16);
    EXPECT_EQ(p[1].y, 32);
    const tagCgPoint cubic = point(kGlPtCubic, 32, 96, 64, 160, 96, 224);
    EXPECT_EQ(0, memcmp(&p[2], &cubic, sizeof cubic)) << "a cubic scales its end and both controls";
    const tagCgPoint quadratic = point(kGlPtQuadratic, 32, 96, 64, 160, 6000, 7000);
    EXPECT_EQ(0, memcmp(&p[3], &quadratic, sizeof quadratic)) << "a quadratic keeps c2";
    const tagCgPoint none = point(kGlPtNone, 2000, 3000, 4000, 5000, 6000, 7000);
    EXPECT_EQ(0, memcmp(&p[4], &none, sizeof none)) << "a point without segment keeps everything";
}

TEST(PlainScaler, ReplacesWhatTheDestinationHeld)
{
    tagCsScaler s = makeScaler(1000, 10, 10);
    Outline src, dst;
    dst.box(0, 0, 5, 5);
    dst.box(0, 0, 5, 5);
    dst.box(0, 0, 5, 5);
    src.box(0, 0, 100, 200);
    src.polygon({{0, 0}, {300, 0}, {300, 300}});
    ASSERT_EQ(s.vt->ScaleGlyph(&s, &src.o, &dst.o, nullptr), 0);
    ASSERT_EQ(dst.o.contourCount, 2u);
    EXPECT_EQ(fgOutSize(&dst.o, 0), 5u);
    EXPECT_EQ(fgOutSize(&dst.o, 1), 4u);
    EXPECT_EQ(dst.at(0, 2).x, 64); // 100 units at 10 ppem: one pixel
    EXPECT_EQ(dst.at(0, 2).y, 128);
    EXPECT_EQ(dst.at(1, 1).x, 192);
    // The source is untouched.
    EXPECT_EQ(src.at(0, 2).x, 100 * 64);
}

TEST(PlainScaler, EmptySourceGivesEmptyDestination)
{
    tagCsScaler s = makeScaler(1000, 10, 10);
    Outline src, dst;
    dst.box(0, 0, 5, 5);
    EXPECT_EQ(s.vt->ScaleGlyph(&s, &src.o, &dst.o, nullptr), 0);
    EXPECT_EQ(dst.o.contourCount, 0u);
}

TEST(PlainScaler, ScalesInPlaceWithoutDestination)
{
    tagCsScaler s = makeScaler(1000, 20, 40);
    Outline o;
    o.box(0, 0, 100, 100);
    o.box(200, 200, 300, 300);
    ASSERT_EQ(s.vt->ScaleGlyph(&s, &o.o, nullptr, nullptr), 0);
    EXPECT_EQ(o.at(0, 2).x, 128);
    EXPECT_EQ(o.at(0, 2).y, 256);
    EXPECT_EQ(o.at(1, 0).x, 256);
    EXPECT_EQ(o.at(1, 0).y, 512);
}

TEST(PlainScaler, RefusedInsertionSkipsTheRestOfItsContour)
{
    // The destination's points go into a static array of 3: the second contour's second point
    // cannot be stored, and its third is not tried.
    scalertest::FixedOutline<3> fixed;
    tagCgOutline& dst = fixed.o;

    tagCsScaler s = makeScaler(1000, 10, 10);
    Outline src;
    const uint32_t a = uint32_t(fgOutAddContour(&src.o));
    src.append(a, point(kGlPtMove, 0, 0));
    src.append(a, point(kGlPtLine, 1000, 0));
    const uint32_t b = uint32_t(fgOutAddContour(&src.o));
    src.append(b, point(kGlPtMove, 2000, 0));
    src.append(b, point(kGlPtLine, 3000, 0));
    src.append(b, point(kGlPtLine, 4000, 0));

    EXPECT_EQ(s.vt->ScaleGlyph(&s, &src.o, &dst, nullptr), kFgErrGeneral);
    ASSERT_EQ(dst.contourCount, 2u);
    EXPECT_EQ(fgOutSize(&dst, 0), 2u);
    EXPECT_EQ(fgOutSize(&dst, 1), 1u);
    EXPECT_EQ(fgOutGetArray(&dst, 1)[0].x, 20); // the point that fitted is scaled
}

} // namespace plainscalertest
