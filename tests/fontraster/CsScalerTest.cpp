#include "fontraster/CsScaler.h"

#include "fontraster/CArray.h"
#include "tests/fontraster/ScalerTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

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
    tagCgPoint storage[3];
    tagCStaticArray points;
    ASSERT_EQ(f_stat_ar_ct_2(&points, sizeof(tagCgPoint), 3, storage), 0);
    tagCgOutline dst;
    ASSERT_EQ(fgOut_ct(&dst, 1000, &points), 0);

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
    fgOut_dt(&dst);
}

} // namespace plainscalertest
