#include "fontraster/fsSHr.h"

#include "fontraster/FixedPoint.h"
#include "tests/fontraster/ScalerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace hintscalertest {

using scalertest::FailingMemory;
using scalertest::Outline;
using scalertest::Stems;

namespace {

// A hint-based scaler over units per em 1000 whose every class has the standard width `zone`
// (font units) on both axes.
struct Scaler
{
    fsSHr s{};
    explicit Scaler(int32_t zone = 80, tagSStemHintParams params = {1, 1, 0})
    {
        std::vector<int32_t> zones(2 * 16, zone * 64);
        EXPECT_EQ(fsSHr_ct(&s, 1000, 800, zones.data(), 16), 0);
        EXPECT_EQ(s.base.vt, &ssSHScaler);
        s.base.vt->Prepare(&s.base);
        s.base.vt->ModifyScalingParams(&s.base, &params);
    }
    ~Scaler() { s.base.vt->dt(&s.base); }
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    void size(int16_t ppem) { s.base.vt->SetScale(&s.base, tagCsScale{ppem, ppem}); }
    int32_t scale(Outline& in, Outline* out, tagCfHint* hints)
    {
        return s.base.vt->ScaleGlyph(&s.base, &in.o, out != nullptr ? &out->o : nullptr, hints);
    }
};

// The grid steps of the rounders, as the parameters define them.
int32_t stepOf(int32_t value)
{
    if (value >= 64)
        return 64;
    int32_t step = 1;
    while (step * 2 <= value)
        step *= 2;
    return step;
}

int32_t roundTo(int32_t v, int32_t step)
{
    return (v + step / 2) & -step;
}

// The fitted coordinate of every point of the outline whose font-unit coordinate on the axis
// (0: y, 1: x) was `units`, after checking they all agree.
int32_t fittedAt(Outline& src, Outline& dst, int32_t axis, int32_t units, const std::string& what)
{
    int32_t found = INT32_MIN;
    for (uint32_t c = 0; c < src.o.contourCount; ++c) {
        const std::vector<tagCgPoint> a = src.points(c);
        const std::vector<tagCgPoint> b = dst.points(c);
        for (size_t i = 0; i < a.size(); ++i) {
            const int32_t v = axis == 0 ? a[i].y : a[i].x;
            if (v != units * 64)
                continue;
            const int32_t f = axis == 0 ? b[i].y : b[i].x;
            if (found == INT32_MIN)
                found = f;
            EXPECT_EQ(f, found) << what << ": points of one edge differ";
        }
    }
    EXPECT_NE(found, INT32_MIN) << what << ": no point at " << units;
    return found;
}

struct Params
{
    const char* name;
    tagSStemHintParams params;
};
const Params kParams[] = {
    {"defaults {1, 1, 0}", {1, 1, 0}},
    {"whole pixels {16, 16, 0}", {16, 16, 0}},
    {"text mode {64, 32, 16}", {64, 32, 16}},
};

// An H: two vertical stems of 80 units and a crossbar of 80 units between them.
void buildH(Outline& o, Stems& st)
{
    o.box(100, 0, 180, 700);
    o.box(500, 0, 580, 700);
    o.box(180, 320, 500, 400);
    st.h(320, 80);
    st.v(100, 80);
    st.v(500, 80);
}

} // namespace

TEST(HintScaler, WithoutStoreScalesAsThePlainScaler)
{
    Scaler sc(80, {64, 32, 16});
    sc.size(13);
    Outline src, hinted, plain;
    src.box(101, 7, 577, 733);
    ASSERT_EQ(sc.scale(src, &hinted, nullptr), 0);
    tagCsScaler p;
    fsScaler_ct(&p, 1000);
    p.vt->SetScale(&p, tagCsScale{13, 13});
    ASSERT_EQ(p.vt->ScaleGlyph(&p, &src.o, &plain.o, nullptr), 0);
    ASSERT_EQ(hinted.o.contourCount, 1u);
    EXPECT_EQ(0, memcmp(hinted.points(0).data(), plain.points(0).data(), 5 * sizeof(tagCgPoint)))
        << "no offset and no fitting without hints";
}

TEST(HintScaler, StoreWithoutStemsGivesPlainScaleAndOffset)
{
    Scaler sc(80, {64, 32, 16});
    sc.size(13);
    Outline src, dst;
    src.box(101, 7, 577, 733);
    tagCgPoint curve{kGlPtCubic, 300 * 64, 900 * 64, 120 * 64, 800 * 64, 250 * 64, 900 * 64};
    src.append(0, curve);
    Stems st;
    ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
    const std::vector<tagCgPoint> a = src.points(0);
    const std::vector<tagCgPoint> b = dst.points(0);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        int32_t x = 0, y = 0;
        m_gFixed_mul_div(a[i].x, 13, 1000, &x, nullptr);
        m_gFixed_mul_div(a[i].y, 13, 1000, &y, nullptr);
        EXPECT_EQ(b[i].x, x + 16) << "point " << i;
        EXPECT_EQ(b[i].y, y + 16) << "point " << i;
        EXPECT_EQ(b[i].type, a[i].type);
    }
    // The curve's controls are scaled and shifted too (within the rounding of a handle).
    EXPECT_NEAR(b[5].c1x, 120 * 13 * 64 / 1000 + 16, 1);
    EXPECT_NEAR(b[5].c2y, 900 * 13 * 64 / 1000 + 16, 1);
}

TEST(HintScaler, StemEdgesLieOnTheGridAndWidthsSnapToTheStandard)
{
    for (const Params& p : kParams) {
        for (int16_t ppem = 6; ppem <= 48; ++ppem) {
            const std::string what = std::string(p.name) + " at " + std::to_string(ppem);
            Scaler sc(80, p.params);
            sc.size(ppem);
            Outline src, dst;
            Stems st;
            buildH(src, st);
            ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0) << what;

            const int32_t off = p.params.outputOffset;
            const int32_t coarse = stepOf(ppem * 64 / p.params.coarseStepDivisor);
            const int32_t fine = stepOf(ppem * 64 / p.params.fineStepDivisor);
            // The stems are of standard width: they take the rounded standard width, and never
            // less than one fine step.
            int32_t expected = roundTo(ppem * 80 * 64 / 1000, fine);
            expected = expected < fine ? fine : expected;
            const int32_t edges[][3] = {{1, 100, 180}, {1, 500, 580}, {0, 320, 400}};
            for (const auto& e : edges) {
                const int32_t lo = fittedAt(src, dst, e[0], e[1], what) - off;
                const int32_t hi = fittedAt(src, dst, e[0], e[2], what) - off;
                EXPECT_EQ(lo % coarse, 0) << what << ": edge " << e[1] << " off the grid";
                EXPECT_EQ(hi - lo, expected) << what << ": stem at " << e[1];
                EXPECT_GE(hi - lo, fine) << what << ": stem at " << e[1] << " vanished";
            }
        }
    }
}

TEST(HintScaler, WholePixelParametersPutEveryEdgeOnAPixel)
{
    for (int16_t ppem : {16, 17, 23, 31, 40, 72}) {
        Scaler sc(80, {16, 16, 0});
        sc.size(ppem);
        Outline src, dst;
        Stems st;
        buildH(src, st);
        ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
        for (int32_t x : {100, 180, 500, 580})
            EXPECT_EQ(fittedAt(src, dst, 1, x, "x") % 64, 0) << "x " << x << " at " << ppem;
        for (int32_t y : {320, 400})
            EXPECT_EQ(fittedAt(src, dst, 0, y, "y") % 64, 0) << "y " << y << " at " << ppem;
    }
}

TEST(HintScaler, TextParametersAt32UseAPixelGridAHalfPixelWidthAndAQuarterPixelShift)
{
    // At 32 pixels per em the coarse step is a pixel and the fine step half a pixel. Stems of
    // 87 and 88 units against a standard of 80: 87 lies within half a fine step of the standard
    // and takes its rounded width (5 half pixels); 88 and 100 keep their own rounded widths.
    Scaler sc(80, {64, 32, 16});
    sc.size(32);
    Outline src, dst;
    Stems st;
    src.box(100, 0, 187, 700);
    src.box(300, 0, 388, 700);
    src.box(500, 0, 600, 700);
    st.v(100, 87);
    st.v(300, 88);
    st.v(500, 100);
    ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
    const struct
    {
        int32_t lo, hi, width;
    } stems[] = {{100, 187, 160}, {300, 388, 192}, {500, 600, 192}};
    for (const auto& s : stems) {
        const int32_t lo = fittedAt(src, dst, 1, s.lo, "lo");
        const int32_t hi = fittedAt(src, dst, 1, s.hi, "hi");
        EXPECT_EQ((lo - 16) % 64, 0) << "stem at " << s.lo << ": lower edge on the pixel grid";
        EXPECT_EQ(hi - lo, s.width) << "stem at " << s.lo;
    }
}

TEST(HintScaler, TouchingStemsStayTouching)
{
    // Two bars that share the edge y = 183 and a vertical pair that shares x = 333, at widths
    // that round apart when fitted one by one.
    for (const Params& p : kParams) {
        for (int16_t ppem = 6; ppem <= 40; ++ppem) {
            const std::string what = std::string(p.name) + " at " + std::to_string(ppem);
            Scaler sc(80, p.params);
            sc.size(ppem);
            Outline src, dst;
            Stems st;
            src.box(100, 100, 600, 183);
            src.box(100, 183, 600, 261);
            src.box(250, 400, 333, 700);
            src.box(333, 400, 409, 700);
            st.h(100, 83);
            st.h(183, 78);
            st.v(250, 83);
            st.v(333, 76);
            ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0) << what;
            // Both contours' points at the shared coordinate agree (fittedAt checks it), and
            // each stem keeps a width.
            const int32_t y = fittedAt(src, dst, 0, 183, what);
            EXPECT_GT(y, fittedAt(src, dst, 0, 100, what)) << what;
            EXPECT_LT(y, fittedAt(src, dst, 0, 261, what)) << what;
            const int32_t x = fittedAt(src, dst, 1, 333, what);
            EXPECT_GT(x, fittedAt(src, dst, 1, 250, what)) << what;
            EXPECT_LT(x, fittedAt(src, dst, 1, 409, what)) << what;
        }
    }
}

TEST(HintScaler, WideStemsKeepTheirEdgesRoundedOneByOne)
{
    // 260 units against a standard of 80 is no standard stem: each edge rounds by itself.
    Scaler sc(80);
    for (int16_t ppem : {9, 14, 22, 37}) {
        sc.size(ppem);
        Outline src, dst;
        Stems st;
        src.box(100, 130, 600, 390);
        st.h(130, 260);
        ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
        EXPECT_EQ(fittedAt(src, dst, 0, 130, "lo"), roundTo(130 * ppem * 64 / 1000, 64));
        EXPECT_EQ(fittedAt(src, dst, 0, 390, "hi"), roundTo(390 * ppem * 64 / 1000, 64));
    }
}

TEST(HintScaler, PointsBetweenStemsFollowTheFittedEdges)
{
    Scaler sc(80);
    sc.size(11);
    Outline src, dst;
    Stems st;
    buildH(src, st);
    // A notch between the crossbar and the top: it keeps its place between the fitted edges.
    src.polygon({{250, 500}, {300, 500}, {300, 600}, {250, 600}});
    ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
    const int32_t barTop = fittedAt(src, dst, 0, 400, "bar top");
    const int32_t notch = fittedAt(src, dst, 0, 500, "notch");
    EXPECT_EQ(notch, barTop + (500 - 400) * 11 * 64 / 1000) << "shifted with the bar top";
    // And the points of the stems' ends (not on any horizontal stem) keep their scaled place
    // relative to the bar.
    const int32_t bottom = fittedAt(src, dst, 0, 0, "bottom");
    const int32_t barBottom = fittedAt(src, dst, 0, 320, "bar bottom");
    EXPECT_LT(bottom, barBottom);
    EXPECT_NEAR(bottom, barBottom - 320 * 11 * 64 / 1000, 1);
}

TEST(HintScaler, EdgeHintsFitASingleEdge)
{
    // Width -21 (stored 21 units lower by the port) holds a lower edge, -20 an upper one; the
    // bar's other edge follows its hinted edge at the plain scale.
    struct Case
    {
        const char* name;
        int32_t edge;  // y of the hinted edge
        int32_t other; // y of the bar's other edge
        int32_t width;
    } cases[] = {{"bottom edge, -21", 103, 377, -21}, {"top edge, -20", 377, 103, -20}};
    for (const Case& c : cases) {
        for (int16_t ppem : {10, 17, 26}) {
            Scaler sc(80);
            sc.size(ppem);
            Outline src, dst;
            Stems st;
            src.box(100, 103, 600, 377);
            st.h(c.edge, c.width);
            ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
            const int32_t e = fittedAt(src, dst, 0, c.edge, c.name);
            EXPECT_EQ(e % 64, 0) << c.name << " at " << ppem;
            EXPECT_NEAR(fittedAt(src, dst, 0, c.other, c.name) - e,
                        (c.other - c.edge) * ppem * 64 / 1000, 1)
                << c.name << " at " << ppem;
        }
    }
}

TEST(HintScaler, MasksSwitchStemsOffForLaterContours)
{
    // Stem 1 fits the second box's left edge (307) to the grid, unless the mask stated before
    // the second contour switches it off: the edge then keeps its distance to stem 0's edge.
    for (bool masked : {false, true}) {
        Scaler sc(80);
        sc.size(10);
        Outline src, dst;
        Stems st;
        src.box(100, 0, 180, 700);
        src.box(307, 0, 387, 700);
        st.v(100, 80);
        st.v(307, 80);
        if (masked) {
            const uint8_t both[8] = {0xC0};
            const uint8_t first[8] = {0x80};
            ffSHRecordMask(&st.s, 0, 0, both);
            ffSHRecordMask(&st.s, 1, 0, first);
        }
        ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
        const int32_t left = fittedAt(src, dst, 1, 307, "left");
        if (!masked) {
            EXPECT_EQ(left % 64, 0);
        } else {
            const int32_t stem0Right = fittedAt(src, dst, 1, 180, "stem 0");
            EXPECT_EQ(left, stem0Right + (307 - 180) * 10 * 64 / 1000) << "moved with stem 0";
            EXPECT_NE(left % 64, 0);
        }
    }
}

TEST(HintScaler, ShortHandlesCollapseUpTo128PixelsPerEm)
{
    // A curve whose first handle is 2 units long: a fifth of a pixel at 100 pixels per em (it
    // collapses onto its anchor), four tenths at 200 (it stays).
    for (int16_t ppem : {100, 128, 129, 200}) {
        Scaler sc(80);
        sc.size(ppem);
        Outline src, dst;
        const uint32_t c = uint32_t(fgOutAddContour(&src.o));
        src.append(c, tagCgPoint{kGlPtMove, 100 * 64, 100 * 64, 0, 0, 0, 0});
        src.append(
            c, tagCgPoint{kGlPtCubic, 600 * 64, 600 * 64, 102 * 64, 100 * 64, 500 * 64, 600 * 64});
        src.append(c, tagCgPoint{kGlPtLine, 100 * 64, 100 * 64, 0, 0, 0, 0});
        Stems st;
        ASSERT_EQ(sc.scale(src, &dst, st.hint()), 0);
        const tagCgPoint anchor = dst.at(0, 0);
        const tagCgPoint curve = dst.at(0, 1);
        const int32_t handle = curve.c1x - anchor.x;
        if (ppem <= 128)
            EXPECT_EQ(handle, 0) << ppem;
        else
            EXPECT_NEAR(handle, 2 * ppem * 64 / 1000, 1) << ppem;
        EXPECT_EQ(curve.c1y, anchor.y) << ppem;
        EXPECT_GT(curve.c2x, anchor.x) << "the long handle stays, at " << ppem;
    }
}

TEST(HintScaler, ScalesInPlaceAndKeepsContoursClosed)
{
    Scaler sc(80);
    sc.size(15);
    Outline o;
    Stems st;
    buildH(o, st);
    ASSERT_EQ(sc.scale(o, nullptr, st.hint()), 0);
    for (uint32_t c = 0; c < o.o.contourCount; ++c) {
        const std::vector<tagCgPoint> p = o.points(c);
        EXPECT_EQ(p.front().x, p.back().x) << "contour " << c;
        EXPECT_EQ(p.front().y, p.back().y) << "contour " << c;
        for (const tagCgPoint& q : p) {
            EXPECT_EQ(q.x % 64, 0) << "the H's corners all lie on stems or their ends";
            EXPECT_GE(q.y, 0);
        }
    }
}

TEST(HintScaler, WorkBufferGrowsInStepsAndFailsCleanly)
{
    Scaler sc(80);
    sc.size(12);
    EXPECT_EQ(sc.s.workSize, kSHrWorkStep) << "Prepare gives the first buffer";
    Outline big, dst;
    Stems st;
    st.v(0, 80);
    std::vector<scalertest::Corner> corners;
    for (int32_t i = 0; i < 1000; ++i)
        corners.push_back({i, (i * 37) % 700});
    big.polygon(corners);
    ASSERT_EQ(sc.scale(big, &dst, st.hint()), 0);
    EXPECT_GT(sc.s.workSize, kSHrWorkStep);
    EXPECT_EQ(sc.s.workSize % kSHrWorkStep, 0);

    // Without memory for a larger buffer: -108, and the outline scaled in place is untouched.
    Scaler fresh(80);
    fresh.s.base.vt->dt(&fresh.s.base); // drop the first buffer
    fresh.size(12);
    const std::vector<tagCgPoint> before = big.points(0);
    {
        FailingMemory none(0);
        EXPECT_EQ(fresh.scale(big, nullptr, st.hint()), kFgErrNoMemory);
    }
    const std::vector<tagCgPoint> after = big.points(0);
    EXPECT_EQ(0, memcmp(before.data(), after.data(), before.size() * sizeof(tagCgPoint)));
}

TEST(HintScaler, RoundersFollowTheirValue)
{
    struct Case
    {
        int32_t value, step, half, mask;
    } cases[] = {{64, 64, 32, -64}, {1000, 64, 32, -64}, {0, 1, 0, -1},    {-5, 1, 0, -1},
                 {63, 32, 16, -32}, {32, 32, 16, -32},   {20, 16, 8, -16}, {1, 1, 0, -1}};
    for (const Case& c : cases) {
        fsSHrRounder r;
        fsSHrRounder_ct(&r, c.value);
        EXPECT_EQ(r.step, c.step) << c.value;
        EXPECT_EQ(r.half, c.half) << c.value;
        EXPECT_EQ(r.mask, c.mask) << c.value;
    }
    fsSHrRounder r;
    fsSHrRounder_ct(&r, 64);
    EXPECT_EQ(fsSHrRound(&r, 95), 64);
    EXPECT_EQ(fsSHrRound(&r, 96), 128);
    EXPECT_EQ(fsSHrRound(&r, -33), -64);
}

TEST(HintScaler, ConstructorDefaults)
{
    fsSHr s;
    const int32_t zones[4] = {1, 2, 3, 4};
    ASSERT_EQ(fsSHr_ct(&s, 1000, 800, zones, 2), 0);
    EXPECT_EQ(s.base.unitsPerEm, 1000);
    EXPECT_EQ(s.ascender, 800);
    EXPECT_EQ(s.zones[1][1], 4);
    EXPECT_EQ(s.zones[2][0], 0) << "pairs beyond the given ones are 0";
    EXPECT_EQ(s.fineStepDivisor, 1);
    EXPECT_EQ(s.coarseStepDivisor, 1);
    EXPECT_EQ(s.outputOffset, 0);
    EXPECT_EQ(s.nearTolerance, 320) << "((1000 x 320) / 1000 + 63) to a multiple of 64";
    EXPECT_EQ(s.cachedClass, -1);
    EXPECT_EQ(s.work, nullptr);
    fsSHr t;
    fsSHr_ct(&t, 256, 220, zones, 2);
    EXPECT_EQ(t.nearTolerance, 128) << "(81 + 63) rounded down to 128";
}

TEST(HintScaler, ExtremeValuesSaturateInsteadOfOverflowing)
{
    // Stores and outlines filled by hand with values no font gives: the scaler answers 0 and
    // leaves no undefined arithmetic behind (the undefined-behaviour sanitizer watches).
    const int32_t values[] = {INT32_MIN, INT32_MIN / 2, -(1 << 26),    -1,       0,
                              1,         1 << 26,       INT32_MAX / 2, INT32_MAX};
    for (int16_t upem : {int16_t(1), int16_t(1000), int16_t(-5), int16_t(0)}) {
        for (int16_t ppem : {int16_t(1), int16_t(127), int16_t(32767), int16_t(-3)}) {
            std::vector<int32_t> zones(32, INT32_MAX);
            fsSHr s;
            fsSHr_ct(&s, upem, 0, zones.data(), 16);
            s.base.vt->SetScale(&s.base, tagCsScale{ppem, ppem});
            Outline src, dst;
            Stems st;
            for (size_t i = 0; i + 1 < std::size(values); i += 2) {
                ffSHAppendStem(&st.s, fStem{values[i], values[i + 1]}, int32_t(i % 4 / 2));
                ffSHAppendStem(&st.s, fStem{values[i + 1], values[i]}, 1);
            }
            const uint32_t c = uint32_t(fgOutAddContour(&src.o));
            for (size_t i = 0; i < std::size(values); ++i) {
                const int32_t a = values[i];
                const int32_t b = values[std::size(values) - 1 - i];
                src.append(c, tagCgPoint{i == 0 ? kGlPtMove : kGlPtCubic, a, b, b, a, a, a});
            }
            src.append(c,
                       tagCgPoint{kGlPtLine, values[0], values[std::size(values) - 1], 0, 0, 0, 0});
            EXPECT_EQ(s.base.vt->ScaleGlyph(&s.base, &src.o, &dst.o, &st.s.base), 0)
                << upem << " " << ppem;
            s.base.vt->dt(&s.base);
        }
    }
}

} // namespace hintscalertest
