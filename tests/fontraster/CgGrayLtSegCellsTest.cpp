// The grey converter: cells of edges and row pieces, the merging of contributions to one pixel,
// the Sweep's levels and spans, and the coverage of whole shapes against their exact area.
#include "fontraster/CgBlues.h"
#include "fontraster/CgGrayLtSegCells.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/PIHooks.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tests/fontraster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using rastertest::Outline;
using rastertest::PixelMap;
using rastertest::RecordingSink;
using rastertest::Store;

namespace {

// Runs the whole grey conversion on a fresh store and returns what the sink was told, one string
// for each call in the order made. Since neither store nor sink outlives the call, the results of
// two calls can be compared directly, with or without the italic and bold modifiers.
std::vector<std::string> drawGray(tagCgOutline* outline, const tagCgItalicBlues* italic = nullptr,
                                  const tagCgBoldBlues* bold = nullptr)
{
    Store store;
    RecordingSink sink;
    // EXPECT rather than ASSERT, because a fatal googletest assertion may only stand in a function
    // that returns void.
    EXPECT_EQ(fgRasterizerDraw(outline, store.get(), sink.get(), kRasterGray, italic, bold), 0);
    return sink.calls;
}

// A grey renderer over a store, for the edge and row-piece steps alone.
struct GrayBench
{
    // Declared first, so it is constructed before the cells that are given its pointer and
    // destroyed after them.
    Store store;
    tagCgGrayLtSegCells cells{};
    tagCgGrayLtRenderer renderer{};
    // The cells are bound to the store first and the renderer to the cells second. RenderLine is
    // later handed the renderer alone and reaches the store through this chain.
    GrayBench()
    {
        fgGrayLtSCel_ct(&cells, store.get(), nullptr, nullptr);
        fgGrayLtRen_ct(&renderer, &cells);
    }
    // Copies a cell that has already reached the store. A contribution still held in the
    // renderer's pending fields is not found here, so tests check both places.
    tagCgGrayLtCell cell(uint32_t i) const { return store.at<tagCgGrayLtCell>(i); }
};

// Cover is the signed height an edge passes inside the pixel in 1/64 units, positive upward. Area
// is that height times the edge's mean distance from the pixel's left border: an edge at offset 16
// over 64 units gives cover 64 and area 1024.
void expectCell(const tagCgGrayLtCell& c, int16_t pixel, int16_t line, int16_t cover, int16_t area)
{
    EXPECT_EQ(c.pixel, pixel);
    EXPECT_EQ(c.line, line);
    EXPECT_EQ(c.cover, cover);
    EXPECT_EQ(c.area, area);
}

// Sums the cross products of neighbouring corners, the last one paired with the first, and drops
// the sign so that either winding gives the same result. The square (0,0), (64,0), (64,64), (0,64)
// gives 4096 + 4096 = 8192, twice its area. No corners give 0.
int64_t shoelace2(const std::vector<std::pair<int32_t, int32_t>>& corners)
{
    int64_t twice = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        // Each product is widened before it is multiplied, so it cannot overflow 32 bits.
        twice +=
            static_cast<int64_t>(a.first) * b.second - static_cast<int64_t>(b.first) * a.second;
    }
    return twice < 0 ? -twice : twice;
}

} // namespace

// A pixel is 64 by 64 units, so full cover is 4096 and is held to 4095, the top level. The shifted
// square covers 32 * 64 = 2048 in each of two pixels. The last "point 1 0" comes from the right
// edge at x 64, which lies in pixel 1 at offset 0 and covers nothing of it.
TEST(GrayRenderer, AlignedSquareIsOneFullPixelAndShiftedSquareTwoHalves)
{
    Outline aligned;
    aligned.rect(0, 0, 64, 64);
    EXPECT_EQ(drawGray(&aligned.o),
              (std::vector<std::string>{"point 0 0", "gray 4095", "point 1 0"}));

    Outline shifted;
    shifted.rect(32, 0, 96, 64);
    EXPECT_EQ(drawGray(&shifted.o),
              (std::vector<std::string>{"point 0 0", "gray 2048", "point 1 0", "gray 2048"}));
}

// Two equal squares sum to 8192, which must saturate at 4095 and not wrap to a lower level.
TEST(GrayRenderer, WindingSaturatesSameDirectionAndCancelsOpposite)
{
    Outline twice;
    twice.rect(0, 0, 64, 64);
    twice.rect(0, 0, 64, 64);
    EXPECT_EQ(drawGray(&twice.o),
              (std::vector<std::string>{"point 0 0", "gray 4095", "point 1 0"}));

    Outline opposite;
    // The last argument sets the direction of the contour. Opposite directions give covers that
    // cancel to 0, so points may still be reported but no level may follow them.
    opposite.rect(0, 0, 64, 64, true);
    opposite.rect(0, 0, 64, 64, false);
    for (const std::string& call : drawGray(&opposite.o))
        EXPECT_EQ(call.rfind("gray", 0), std::string::npos) << call;
}

TEST(GrayRenderer, RowRectangleGivesTwoCellsAndASpan)
{
    Outline wide;
    wide.rect(0, 0, 640, 64);
    Store store;
    RecordingSink sink;
    ASSERT_EQ(fgRasterizerDraw(&wide.o, store.get(), sink.get(), kRasterGray, nullptr, nullptr), 0);
    // Only the two vertical sides make cells. The horizontal sides have no height, and the pixels
    // between get no cell of their own.
    ASSERT_EQ(store.count(), 2u);
    // The default rectangle runs counter-clockwise, so its left side goes down and has cover -64,
    // while the right side at x 640 goes up in pixel 10. Both lie exactly on a pixel's left
    // border, hence area 0.
    expectCell(store.at<tagCgGrayLtCell>(0), 0, 0, -64, 0);
    expectCell(store.at<tagCgGrayLtCell>(1), 10, 0, 64, 0);
    // Pixel 0 is drawn from its cell. Pixels 1 to 9 have none and take their level from the cover
    // carried along the row, each followed by a skip to the next pixel. At pixel 10 the cover is
    // back to 0, so only a point is sent.
    std::vector<std::string> expected = {"point 0 0", "gray 4095", "skip 1"};
    for (int i = 1; i <= 9; ++i) {
        expected.push_back("gray 4095");
        expected.push_back("skip 1");
    }
    expected.push_back("point 10 0");
    EXPECT_EQ(sink.calls, expected);
}

TEST(GrayRenderer, HorizontalAndZeroLengthEdgesDrawNothing)
{
    GrayBench bench;
    fgGrayLtRenRenderLine(&bench.renderer, 0, 100, 500, 100);
    EXPECT_EQ(bench.store.count(), 0u);
    // Nothing may stay pending either, or an empty contribution would reach the store with a later
    // edge.
    EXPECT_FALSE(bench.renderer.pendingInUse);

    // A contour that goes out and back along one height, with a zero-length piece at its far end.
    Outline flat;
    flat.begin(10, 10);
    flat.line(300, 10);
    flat.line(300, 10);
    flat.line(10, 10);
    EXPECT_TRUE(drawGray(&flat.o).empty());

    Outline none;
    EXPECT_TRUE(drawGray(&none.o).empty());
}

// Feeds single edges to the renderer and looks at both places where a contribution can be. It
// stays in the pending fields while the edge is still in that pixel and moves to the store once
// the edge enters another. Arguments are x0, y0, x1, y1 in 1/64 pixel.
TEST(GrayRenderer, EdgeCells)
{
    {
        SCOPED_TRACE("vertical over two whole rows");
        GrayBench bench;
        fgGrayLtRenRenderLine(&bench.renderer, 64 * 5 + 16, 0, 64 * 5 + 16, 128);
        ASSERT_EQ(bench.store.count(), 2u);
        expectCell(bench.cell(0), 5, 0, 64, 1024);
        expectCell(bench.cell(1), 5, 1, 64, 1024);
        // The whole rows of a vertical edge are stored at once, so unlike in the cases below
        // nothing is left pending.
        EXPECT_FALSE(bench.renderer.pendingInUse);
    }
    {
        SCOPED_TRACE("downward from a row border begins in the row below");
        GrayBench bench;
        // The start y 128 is the border between rows 1 and 2. Since the edge goes down, it must be
        // counted in row 1, with cover 100 - 128 = -28; no empty contribution for row 2 may
        // appear.
        fgGrayLtRenRenderLine(&bench.renderer, 16, 128, 16, 100);
        EXPECT_EQ(bench.store.count(), 0u);
        ASSERT_TRUE(bench.renderer.pendingInUse);
        EXPECT_EQ(bench.renderer.pendingLine, 1);
        EXPECT_EQ(bench.renderer.pendingCover, -28);
        EXPECT_EQ(bench.renderer.pendingArea, (32 * -28) >> 1);
    }
    {
        SCOPED_TRACE("sloped edge in one row: one pending contribution");
        GrayBench bench;
        fgGrayLtRenRenderLine(&bench.renderer, 10, 70, 40, 120);
        EXPECT_EQ(bench.store.count(), 0u);
        ASSERT_TRUE(bench.renderer.pendingInUse);
        EXPECT_EQ(bench.renderer.pendingPixel, 0);
        EXPECT_EQ(bench.renderer.pendingLine, 1);
        EXPECT_EQ(bench.renderer.pendingCover, 50);
        // The sum of both x offsets, 10 + 40, times the height 120 - 70, halved: 1250.
        EXPECT_EQ(bench.renderer.pendingArea, (50 * 50) >> 1);
    }
    {
        SCOPED_TRACE("diagonal over two pixels and two rows");
        GrayBench bench;
        fgGrayLtRenRenderLine(&bench.renderer, 0, 0, 128, 128);
        // Row 0: pixel 0 from (0,0) to (64,64); row 1: pixel 1 from (0,0) to (64,64).
        ASSERT_EQ(bench.store.count(), 1u);
        // The edge leaves row 0 exactly at the corner (64, 64) and goes on in pixel 1 of row 1. No
        // extra cell is made for pixel 1 of row 0, which it only touches.
        expectCell(bench.cell(0), 0, 0, 64, 2048);
        ASSERT_TRUE(bench.renderer.pendingInUse);
        EXPECT_EQ(bench.renderer.pendingPixel, 1);
        EXPECT_EQ(bench.renderer.pendingLine, 1);
        EXPECT_EQ(bench.renderer.pendingCover, 64);
        EXPECT_EQ(bench.renderer.pendingArea, 2048);
    }
    {
        SCOPED_TRACE("row piece across columns: partial, whole, partial");
        GrayBench bench;
        // From (32, 0) to (224, 48): 192 wide, crossings at x 64 (y 8), 128 (y 24), 192 (y 40).
        fgGrayLtRenRenderLine(&bench.renderer, 32, 0, 224, 48);
        // The covers 8, 16, 16 and the pending 8 add up to 48, the full height of the edge.
        // Splitting a row piece by columns must not lose or gain any height.
        ASSERT_EQ(bench.store.count(), 3u);
        expectCell(bench.cell(0), 0, 0, 8, ((32 + 64) * 8) >> 1);
        expectCell(bench.cell(1), 1, 0, 16, 32 * 16);
        expectCell(bench.cell(2), 2, 0, 16, 32 * 16);
        ASSERT_TRUE(bench.renderer.pendingInUse);
        EXPECT_EQ(bench.renderer.pendingPixel, 3);
        EXPECT_EQ(bench.renderer.pendingCover, 8);
        EXPECT_EQ(bench.renderer.pendingArea, ((0 + 32) * 8) >> 1);
    }
}

// Looks at the cells right after Render, before any ordering. The contour starts and ends in pixel
// 0 of row 0, so its last contribution belongs to the cell made first.
TEST(GrayRenderer, ClosedContourFoldsItsEndIntoItsFirstCell)
{
    Outline triangle;
    triangle.polygon({{10, 10}, {10, 200}, {200, 100}});
    Store store;
    tagCgGrayLtSegCells cells;
    fgGrayLtSCel_ct(&cells, store.get(), nullptr, nullptr);
    ASSERT_EQ(cells.base.vt->Render(&cells.base, &triangle.o, nullptr), 0);
    int sameAsFirst = 0;
    const tagCgGrayLtCell first = store.at<tagCgGrayLtCell>(0);
    EXPECT_EQ(first.pixel, 0);
    EXPECT_EQ(first.line, 0);
    for (uint32_t i = 0; i < store.count(); ++i) {
        const tagCgGrayLtCell c = store.at<tagCgGrayLtCell>(i);
        sameAsFirst += c.pixel == 0 && c.line == 0;
    }
    // Had the end of the contour been appended as a cell of its own, this count would be 2.
    EXPECT_EQ(sameAsFirst, 1);
    // Cover sums to 0 along every row of a closed contour.
    std::map<int, int> rows;
    for (uint32_t i = 0; i < store.count(); ++i)
        rows[store.at<tagCgGrayLtCell>(i).line] += store.at<tagCgGrayLtCell>(i).cover;
    // The cover is carried from cell to cell along a row, so a sum other than 0 would leave the
    // row filled beyond the contour's last edge.
    for (const auto& [line, cover] : rows)
        EXPECT_EQ(cover, 0) << "row " << line;
}

TEST(GrayRenderer, NegativePixelsAreOrderedAndSweptUnchanged)
{
    Outline left;
    left.rect(-200, -70, 40, 60);
    // The window starts at pixel (-8, -4) and is 16 wide and 8 high, which leaves room on each
    // side of the shape.
    PixelMap map(-8, -4, 16, 8);
    Store store;
    ASSERT_EQ(fgRasterizerDraw(&left.o, store.get(), map.get(), kRasterGray, nullptr, nullptr), 0);
    // Row -1 is crossed whole: pixel -4 (x -256..-192) holds 8 units of it, -3 all, 0 holds 40.
    // Row -2 holds 6 units of height (y -70..-64), row 0 holds 60.
    EXPECT_EQ(map.at(-4, -1), 8 * 64);
    // Pixels are numbered by rounding down, not toward 0: x -200 is -3.125 pixels and lies in
    // pixel -4, so pixel -3 is fully inside.
    EXPECT_EQ(map.at(-3, -1), 4095);
    EXPECT_EQ(map.at(-1, -1), 4095);
    EXPECT_EQ(map.at(0, -1), 40 * 64);
    EXPECT_EQ(map.at(1, -1), 0);
    EXPECT_EQ(map.at(-2, -2), 6 * 64);
    EXPECT_EQ(map.at(-2, 0), 60 * 64);
    EXPECT_EQ(map.outside, 0);
    // The store keeps the ordered cells with their keys restored.
    for (uint32_t i = 1; i < store.count(); ++i) {
        const tagCgGrayLtCell a = store.at<tagCgGrayLtCell>(i - 1);
        const tagCgGrayLtCell b = store.at<tagCgGrayLtCell>(i);
        // Equal keys are allowed, since separate edges may each leave a cell in one pixel.
        EXPECT_TRUE(a.line < b.line || (a.line == b.line && a.pixel <= b.pixel)) << i;
    }
    EXPECT_EQ(store.at<tagCgGrayLtCell>(0).pixel, -4);
}

// Draws random triangles and compares the sum of all levels with the area computed from the
// corners. The corners come in either winding, so the level must not depend on the direction of
// the contour.
TEST(GrayRenderer, CoverageMatchesTheExactAreaOfPolygons)
{
    // The fixed seed makes a failing round repeatable with the same standard library; another
    // library may map the numbers to other coordinates.
    std::mt19937 random(17);
    std::uniform_int_distribution<int32_t> coordinate(-600, 1400);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::pair<int32_t, int32_t>> corners;
        for (int k = 0; k < 3; ++k)
            corners.push_back({coordinate(random), coordinate(random)});
        Outline triangle;
        triangle.polygon(corners);
        // Coordinates from -600 to 1400 fall in pixels -10 to 21, well inside the window of -12 to
        // 27.
        PixelMap map(-12, -12, 40, 40);
        Store store;
        ASSERT_EQ(
            fgRasterizerDraw(&triangle.o, store.get(), map.get(), kRasterGray, nullptr, nullptr),
            0);
        // Each level is 1/4096 pixel: the area in 26.6 squared units. Crossings round to 1/64,
        // so every pixel an edge crosses may be off by a few units.
        const int64_t exact = shoelace2(corners) / 2;
        // Sums the horizontal and vertical lengths of the sides. Divided by 64 this estimates how
        // many pixel borders they cross.
        int64_t perimeter = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % 3];
            perimeter += std::abs(a.first - b.first) + std::abs(a.second - b.second);
        }
        // The allowance is 96 levels for each crossing plus 64, so a perimeter of 6400 units
        // allows 9664. It also takes up the one level lost in each full pixel, which counts 4095
        // instead of 4096: at most 488 levels, as no triangle here exceeds 2,000,000 squared
        // units.
        EXPECT_NEAR(static_cast<double>(map.sum()), static_cast<double>(exact),
                    static_cast<double>(perimeter) / 64 * 96 + 64)
            << "triangle " << round;
        EXPECT_EQ(map.outside, 0);
    }
}

TEST(GrayRenderer, CircleOfCubicsCoversPiRSquared)
{
    // Four arcs with the usual 0.5523 control distance; radius 10 pixels about (12, 12).
    const int32_t c = 12 * 64, r = 640, k = static_cast<int32_t>(std::lround(640 * 0.5522847498));
    Outline circle;
    circle.begin(c + r, c);
    circle.cubic(c + r, c + k, c + k, c + r, c, c + r);
    circle.cubic(c - k, c + r, c - r, c + k, c - r, c);
    circle.cubic(c - r, c - k, c - k, c - r, c, c - r);
    circle.cubic(c + k, c - r, c + r, c - k, c + r, c);
    PixelMap map(0, 0, 24, 24);
    Store store;
    ASSERT_EQ(fgRasterizerDraw(&circle.o, store.get(), map.get(), kRasterGray, nullptr, nullptr),
              0);
    const double area = 3.14159265 * 100.0 * 4096.0;
    // 314.16 pixels of 4096 levels make about 1,286,800, and half a percent of that is about
    // 6,430.
    EXPECT_NEAR(static_cast<double>(map.sum()), area, area * 0.005);
    EXPECT_EQ(map.at(12, 12), 4095);
    EXPECT_EQ(map.at(0, 0), 0);
    // Each pixel against the true circle sampled 32 x 32 times. A chord of the flattening spans
    // at most 95 units in each axis, so up to 2.1 pixels at 45 degrees, and bows up to 0.055
    // pixel off the arc: up to 8% of a pixel's area.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 32; ++sy)
                for (int sx = 0; sx < 32; ++sx) {
                    const double px = x + (sx + 0.5) / 32 - 12, py = y + (sy + 0.5) / 32 - 12;
                    // Samples sit in the middle of their 1/32 squares, so the count leans to
                    // neither side of the arc. 1024 hits stand for a full pixel and are scaled to
                    // 4095 below.
                    inside += px * px + py * py <= 100.0;
                }
            EXPECT_NEAR(map.at(x, y), inside * 4095.0 / 1024, 330) << x << "," << y;
        }
    }
}

// Curves whose points all coincide flatten to pieces without height. They must neither store a
// cell nor leave a pending one that is stored when the contour ends.
TEST(GrayRenderer, CoincidentCurvePointsMakeNoCells)
{
    Outline dot;
    dot.begin(100, 100);
    dot.cubic(100, 100, 100, 100, 100, 100);
    dot.quadratic(100, 100, 100, 100);
    Store store;
    RecordingSink sink;
    ASSERT_EQ(fgRasterizerDraw(&dot.o, store.get(), sink.get(), kRasterGray, nullptr, nullptr), 0);
    EXPECT_EQ(store.count(), 0u);
    EXPECT_TRUE(sink.calls.empty());
}

TEST(GrayRenderer, BoldMovesUpwardEdgesAndItalicSlants)
{
    tagCgBoldBlues bold;
    fgBBlue_ct(&bold, 24);
    // The constructor gives 23 for weight 24. Setting exactly one pixel instead makes the widened
    // shape end on a pixel border, so the levels come out whole.
    bold.strength = 64;
    {
        SCOPED_TRACE("bold widens a counter-clockwise square by its strength");
        Outline square;
        square.rect(64, 0, 128, 64);
        PixelMap map(0, 0, 4, 1);
        Store store;
        ASSERT_EQ(fgRasterizerDraw(&square.o, store.get(), map.get(), kRasterGray, nullptr, &bold),
                  0);
        // The right side runs upward and moves from x 128 to 192, while the left side runs
        // downward and stays at 64. Pixels 1 and 2 are therefore filled.
        EXPECT_EQ(map.picture(), ".##.\n");
        EXPECT_EQ(map.at(2, 0), 4095);
    }
    {
        SCOPED_TRACE("no upward pieces: drawn unchanged");
        Outline down;
        down.begin(100, 128);
        down.line(100, 0);
        // The calls are compared one by one, so even a changed point without a level would be
        // noticed.
        EXPECT_EQ(drawGray(&down.o, nullptr, &bold), drawGray(&down.o));
    }
    {
        SCOPED_TRACE("italic shifts each row by the shift at its height");
        tagCgItalicBlues italic;
        fgiBlue_ct(&italic, 2);
        Outline stem;
        stem.rect(0, 0, 128, 768);
        PixelMap upright(0, 0, 8, 12), slanted(0, 0, 8, 12);
        // One store serves both draws, so the second must not pick up cells of the first.
        Store store;
        ASSERT_EQ(
            fgRasterizerDraw(&stem.o, store.get(), upright.get(), kRasterGray, nullptr, nullptr),
            0);
        ASSERT_EQ(
            fgRasterizerDraw(&stem.o, store.get(), slanted.get(), kRasterGray, &italic, nullptr),
            0);
        // The allowance is 64 levels for each of the two sides in each of the 12 rows, that is one
        // unit of x over a full row height.
        EXPECT_NEAR(static_cast<double>(upright.sum()), static_cast<double>(slanted.sum()),
                    12 * 2 * 64.0); // a shear keeps the area, up to rounded crossings
        // Row 10 (y 640..704) is shifted by 172..189 units: pixels 2 to 4 take the stem.
        EXPECT_EQ(slanted.at(0, 10), 0);
        // The left side lies at 172 to 189 and the right side at 300 to 317 here. Pixel 3 spans
        // 192 to 256, between the two, and is full.
        EXPECT_EQ(slanted.at(3, 10), 4095);
        EXPECT_GT(slanted.at(4, 10), 0);
        EXPECT_EQ(upright.at(0, 10), 4095);
    }
}

TEST(GrayRenderer, BoundsOfThePiecesRasterised)
{
    Store store;
    tagCgGrayLtSegCells cells;
    fgGrayLtSCel_ct(&cells, store.get(), nullptr, nullptr);
    tagCgRenBounds bounds{};
    Outline none;
    ASSERT_EQ(cells.base.vt->Render(&cells.base, &none.o, &bounds), 0);
    // Without pieces each limit stays at the opposite extreme, where any real point would replace
    // it. Left is then greater than right, so such bounds are no usable box.
    EXPECT_EQ(bounds.top, -32768);
    EXPECT_EQ(bounds.left, 32767);
    EXPECT_EQ(bounds.bottom, 32767);
    EXPECT_EQ(bounds.right, -32768);

    Outline square;
    square.rect(-70, 10, 130, 200);
    ASSERT_EQ(cells.base.vt->Render(&cells.base, &square.o, &bounds), 0);
    // Bounds are whole pixels rounded outward: 200 / 64 = 3.125 gives 4 and -70 / 64 = -1.09 gives
    // -2. Top and right thus lie just past the last pixel touched.
    EXPECT_EQ(bounds.top, 4);    // 200 rounded up
    EXPECT_EQ(bounds.left, -2);  // -70 rounded down
    EXPECT_EQ(bounds.bottom, 0); // 10 rounded down
    EXPECT_EQ(bounds.right, 3);  // 130 rounded up
}

TEST(GrayRenderer, StoreThatCannotGrowFailsWithoutSweep)
{
    Outline big;
    big.rect(0, 0, 640, 640);
    {
        SCOPED_TRACE("a static array of fixed capacity");
        tagCStaticArray fixed;
        // Room for 4 cells of 8 bytes. The square has two vertical sides over 10 rows and needs
        // 20, so Render fails and the sink must not be called at all.
        ASSERT_EQ(f_stat_ar_ct(&fixed, 8, 4), 0);
        RecordingSink sink;
        EXPECT_EQ(fgRasterizerDraw(&big.o, &fixed, sink.get(), kRasterGray, nullptr, nullptr),
                  kFgErrNoMemory);
        EXPECT_TRUE(sink.calls.empty());
        EXPECT_EQ(fixed.base.count, 4u); // the cells appended so far stay
        fixed.base.vt->dt(&fixed.base);
    }
    {
        SCOPED_TRACE("a dynamic array whose growth fails");
        Store store(4, 4);
        // Created after the store, so that only allocations made from here on can fail.
        fonttest::FailingAllocator failing(1);
        RecordingSink sink;
        EXPECT_EQ(fgRasterizerDraw(&big.o, store.get(), sink.get(), kRasterGray, nullptr, nullptr),
                  kFgErrNoMemory);
        EXPECT_TRUE(sink.calls.empty());
    }
}

TEST(GrayRenderer, CellsDoNotDependOnHowTheStoreGrows)
{
    // Cells are written in place while the store has room and through its ensure when it must
    // grow (and may move): the cells and their order after Render are the same either way.
    Outline shape;
    shape.begin(-300, -40);
    shape.cubic(200, 900, 700, -500, 1400, 600);
    shape.quadratic(900, 1500, 100, 1100);
    shape.line(-300, -40);
    shape.rect(200, 200, 600, 700, false);
    std::vector<tagCgGrayLtCell> reference;
    std::vector<uint16_t> referenceLevels;
    struct Growth
    {
        const char* name;
        uint32_t initial, step;
    };
    for (const Growth& g : {Growth{"roomy", 4096, 64}, Growth{"one cell at a time", 1, 1},
                            Growth{"a few at a time", 3, 5}}) {
        SCOPED_TRACE(g.name);
        Store store(g.initial, g.step);
        ASSERT_EQ(store.get()->base.vt->format(&store.get()->base, 8), 0);
        tagCgGrayLtSegCells cells;
        fgGrayLtSCel_ct(&cells, store.get(), nullptr, nullptr);
        ASSERT_EQ(cells.base.vt->Render(&cells.base, &shape.o, nullptr), 0);
        // The cells are copied out now because the draw below uses the same store and puts its
        // cells in order.
        std::vector<tagCgGrayLtCell> got;
        for (uint32_t i = 0; i < store.count(); ++i)
            got.push_back(store.at<tagCgGrayLtCell>(i));
        PixelMap map(-6, -2, 30, 28);
        ASSERT_EQ(fgRasterizerDraw(&shape.o, store.get(), map.get(), kRasterGray, nullptr, nullptr),
                  0);
        EXPECT_EQ(map.outside, 0);
        if (reference.empty()) {
            // More than 100 cells ensure that the stores beginning with room for 1 and 3 have to
            // grow many times.
            ASSERT_GT(got.size(), 100u);
            reference = got;
            referenceLevels = map.levels;
            continue;
        }
        ASSERT_EQ(got.size(), reference.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            expectCell(got[i], reference[i].pixel, reference[i].line, reference[i].cover,
                       reference[i].area);
        }
        EXPECT_EQ(map.levels, referenceLevels);
    }
    {
        SCOPED_TRACE("a static array with room for exactly the cells");
        tagCStaticArray fixed;
        // Succeeds only if Render never asks for more room than the cells it keeps, since this
        // array cannot grow.
        ASSERT_EQ(f_stat_ar_ct(&fixed, 8, static_cast<uint32_t>(reference.size())), 0);
        tagCgGrayLtSegCells cells;
        fgGrayLtSCel_ct(&cells, &fixed, nullptr, nullptr);
        EXPECT_EQ(cells.base.vt->Render(&cells.base, &shape.o, nullptr), 0);
        ASSERT_EQ(fixed.base.count, reference.size());
        EXPECT_EQ(std::memcmp(fixed.storage, reference.data(), 8 * reference.size()), 0);
        fixed.base.vt->dt(&fixed.base);
    }
}

TEST(GrayRenderer, OrderingWithoutContiguousStorageFallsBack)
{
    // A store whose table offers no storage pointer: cursor access only.
    static s_arrayTable cursorOnly = s_array;
    cursorOnly.get_array = f_ar_get_array;
    Outline shape;
    shape.rect(-100, 0, 300, 300);
    shape.rect(50, 50, 200, 200, false);
    PixelMap expected(-4, -1, 12, 8), actual(-4, -1, 12, 8);
    Store plain, cursor;
    ASSERT_EQ(
        fgRasterizerDraw(&shape.o, plain.get(), expected.get(), kRasterGray, nullptr, nullptr), 0);
    // Swapped in after construction, so that the store itself is set up with its normal table.
    cursor.a.base.base.vt = &cursorOnly;
    ASSERT_EQ(fgRasterizerDraw(&shape.o, cursor.get(), actual.get(), kRasterGray, nullptr, nullptr),
              0);
    EXPECT_EQ(expected.levels, actual.levels);
    tagCgGrayLtSegCells cells;
    fgGrayLtSCel_ct(&cells, cursor.get(), nullptr, nullptr);
    // The sort reports an error without a storage pointer, although the draw above succeeded with
    // the same table. The draw must therefore order the cells another way instead of passing this
    // error on.
    EXPECT_EQ(fgGrayLtSCelQSort(&cells.base), kFgErrGeneral);
    // The normal table is put back before the store's destructor runs.
    cursor.a.base.base.vt = &s_array;
}
