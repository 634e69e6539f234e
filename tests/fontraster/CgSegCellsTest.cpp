// The rasteriser's common ground: the entry point's flags, the base segment cells, the renderer
// base and its curve flattening, the base ordering of cells and the polyline export.
#include "fontraster/CgBlues.h"
#include "fontraster/CgCellStore.h"
#include "fontraster/CgGrayLtSegCells.h"
#include "fontraster/CgMonoSegCells.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CgRenFlatten.h"
#include "fontraster/CgSegCells.h"
#include "fontraster/PIHooks.h"
#include "tests/fontraster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using rastertest::Outline;
using rastertest::PixelMap;
using rastertest::RecordingSink;
using rastertest::Store;

namespace {

// Base cells of 8 bytes whose SortInPixel slot records the runs it receives.
struct RecordingCells
{
    // Has to stay the first member: recordRun gets a pointer to it and casts that back to the
    // whole object.
    tagCgSegCells base;
    // Index pairs of the runs, both ends inclusive.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
};

void recordRun(tagCgSegCells* cells, tagCStaticArray*, uint32_t first, uint32_t last)
{
    reinterpret_cast<RecordingCells*>(cells)->runs.push_back({first, last});
}

// Takes the base slots except for the last two. Swap must move whole 8-byte elements, as the base
// version exchanges 4 bytes only and would tear a Key's payload from its pixel and line.
const sgSegCellsTable recordingTable = {fgSgCell_dt, fgSgCellRender, fgSgCellSweep, recordRun,
                                        fgGrayLtSCelSwap};

struct Key
{
    // pixel and line come first, as in the converters' 8-byte cells, so that the sorts find their
    // keys; payload tells cells with equal keys apart.
    int16_t pixel, line;
    int32_t payload;
};

void put(Store& store, const Key& k)
{
    void* slot = store.get()->base.vt->ensure(&store.get()->base, 0xFFFFFFFFu);
    ASSERT_NE(slot, nullptr);
    std::memcpy(slot, &k, sizeof k);
}

} // namespace

TEST(SegCells, BaseObjectDoesNothing)
{
    Store store;
    tagCgSegCells cells;
    // Without a converter on top, the base can neither render nor sweep: Render reports an error
    // and Sweep leaves the sink alone.
    fgSgCell_ct(&cells, store.get());
    EXPECT_EQ(cells.vt, &sgSegCells);
    EXPECT_EQ(cells.elementSize, 4);
    EXPECT_EQ(cells.store, store.get());
    Outline square;
    square.rect(0, 0, 64, 64);
    EXPECT_EQ(cells.vt->Render(&cells, &square.o, nullptr), kFgErrGeneral);
    RecordingSink sink;
    cells.vt->Sweep(&cells, sink.get());
    EXPECT_TRUE(sink.calls.empty());
    uint32_t a[2] = {1, 2}, b[2] = {3, 4};
    cells.vt->Swap(&cells, a, b);
    EXPECT_EQ(a[0], 3u);
    EXPECT_EQ(a[1], 2u); // the base exchanges 4 bytes only
    EXPECT_EQ(b[0], 1u);
    cells.vt->dt(&cells);
}

TEST(SegCells, FlagsSelectTheConverter)
{
    // A stem 0.3 pixel wide: the grey converter gives levels below full, the one-bit converter
    // full pixels, with a drop-out pixel only when drop-out control is on (row 1: the end rows
    // are the stem's tips, which stub handling leaves off).
    Outline stem;
    stem.rect(70, 0, 90, 256);
    // Bit 3 (value 8) selects the grey converter whatever the drop-out bits say. Otherwise bits 0
    // and 1 give the drop-out mode, where only 2 means off, and 0x100 changes nothing.
    struct Row
    {
        uint32_t flags;
        bool grey;
        bool dropOut;
    } cases[] = {{8, true, false},  {9, true, false}, {10, true, false},
                 {11, true, false}, {0, false, true}, {1, false, true},
                 {2, false, false}, {3, false, true}, {0x100, false, true}};
    for (const Row& row : cases) {
        PixelMap map(0, 0, 4, 4);
        Store store;
        ASSERT_EQ(fgRasterizerDraw(&stem.o, store.get(), map.get(), row.flags, nullptr, nullptr),
                  0);
        if (row.grey) {
            // The stem covers 20 of the 64 units of pixel 1 over the full height of the row, an
            // area of 20 * 64 = 1280.
            EXPECT_EQ(map.at(1, 1), 20 * 64) << "flags " << row.flags;
        } else {
            // 70 to 90 lies between the centres 32 and 96, so the drop-out pixel is 0 and not
            // pixel 1, which holds the stem.
            EXPECT_EQ(map.at(0, 1), row.dropOut ? 4095 : 0) << "flags " << row.flags;
            EXPECT_EQ(map.at(1, 1), 0) << "flags " << row.flags;
        }
    }
}

TEST(SegCells, EmptyOutlineMakesNoSinkCalls)
{
    Outline none;
    for (uint32_t flags : {1u, 8u}) {
        Store store;
        RecordingSink sink;
        EXPECT_EQ(fgRasterizerDraw(&none.o, store.get(), sink.get(), flags, nullptr, nullptr), 0);
        EXPECT_TRUE(sink.calls.empty());
        EXPECT_EQ(store.count(), 0u);
    }
}

TEST(SegCells, StoreIsFormattedAndKeepsTheOrderedCells)
{
    Outline square;
    // Begins left of zero, so negative pixels take part in the order: -100 lies in pixel -2.
    square.rect(-100, 0, 100, 100);
    tagCDynamicArray store;
    // Made for 28-byte elements, so the draw itself has to set the size to 8 before it adds cells.
    ASSERT_EQ(f_dy_ar_ct(&store, 28, 4, 4, 0), 0);
    PixelMap map(-4, 0, 8, 4);
    ASSERT_EQ(fgRasterizerDraw(&square.o, &store.base, map.get(), 8, nullptr, nullptr), 0);
    EXPECT_EQ(store.base.base.elementSize, 8u);
    ASSERT_GT(store.base.base.count, 1u);
    for (uint32_t i = 1; i < store.base.base.count; ++i) {
        Key a, b;
        std::memcpy(&a, store.base.storage + 8 * (i - 1), 8);
        std::memcpy(&b, store.base.storage + 8 * i, 8);
        EXPECT_TRUE(a.line < b.line || (a.line == b.line && a.pixel <= b.pixel)) << i;
    }
    store.base.base.vt->dt(&store.base.base);
}

TEST(SegCells, FarOutlinesAreRefused)
{
    // One step past the limit on both sides, and both ends of the type. INT32_MIN has no positive
    // counterpart in 32 bits, so a check that negates the coordinate cannot handle it.
    for (int32_t far : {kRenCoordinateLimit + 1, -kRenCoordinateLimit - 1, INT32_MIN, INT32_MAX}) {
        Outline wide;
        // A drawable square comes first: one far contour makes the whole outline fail, with no
        // part of it sent to the sink.
        wide.rect(0, 0, 64, 64);
        wide.begin(far, 0);
        wide.line(0, 64);
        for (uint32_t flags : {1u, 8u}) {
            Store store;
            RecordingSink sink;
            EXPECT_EQ(fgRasterizerDraw(&wide.o, store.get(), sink.get(), flags, nullptr, nullptr),
                      kFgErrGeneral)
                << far;
            EXPECT_TRUE(sink.calls.empty());
        }
    }
    // A far control point counts too; the limit itself is drawn.
    Outline control;
    control.begin(0, 0);
    // The end points are near, so testing those alone would let this curve through.
    control.cubic(0, INT32_MAX, 64, 64, 64, 0);
    Store store;
    RecordingSink sink;
    EXPECT_EQ(fgRasterizerDraw(&control.o, store.get(), sink.get(), 8, nullptr, nullptr),
              kFgErrGeneral);
    Outline edge;
    // The limit is inclusive. The store of the refused drawing is used again, which shows that a
    // refusal leaves it usable.
    edge.rect(kRenCoordinateLimit - 64, 0, kRenCoordinateLimit, 64);
    EXPECT_EQ(fgRasterizerDraw(&edge.o, store.get(), sink.get(), 8, nullptr, nullptr), 0);
    EXPECT_FALSE(sink.calls.empty());
    // A bold strength beyond its limit is refused rather than wrapped.
    tagCgBoldBlues bold;
    fgBBlue_ct(&bold, 0);
    bold.strength = INT32_MAX;
    Outline square;
    square.rect(0, 0, 64, 64);
    EXPECT_EQ(fgRasterizerDraw(&square.o, store.get(), sink.get(), 8, nullptr, &bold),
              kFgErrGeneral);
}

TEST(SegCells, RendererBaseAndBounds)
{
    tagCgRenderer renderer;
    EXPECT_EQ(fgRen_ct(&renderer), &renderer);
    EXPECT_EQ(renderer.vt, &sgRenderer);
    EXPECT_EQ(renderer.depth, 5);
    // The box starts inside out, minimum sides at 32767 and maximum sides at -32768, so the first
    // point recorded sets all four.
    EXPECT_EQ(renderer.box.top, -32768);
    EXPECT_EQ(renderer.box.left, 32767);
    EXPECT_EQ(renderer.box.bottom, 32767);
    EXPECT_EQ(renderer.box.right, -32768);
    // Minimum sides round down and maximum sides round up to whole pixels, so both points fall
    // inside. The y values 130 and -1 give top 3 and bottom -1, as (130 + 63) >> 6 is 3.
    const tagCgRenPoint a = {-65, 130}, b = {200, -1};
    fgRenRecordBounds(&renderer, &a);
    fgRenRecordBounds(&renderer, &b);
    EXPECT_EQ(renderer.box.left, -2); // -65 >> 6
    EXPECT_EQ(renderer.box.right, 4); // (200 + 63) >> 6
    EXPECT_EQ(renderer.box.bottom, -1);
    EXPECT_EQ(renderer.box.top, 3); // (130 + 63) >> 6
    renderer.vt->dt(&renderer);
}

// A chord is taken once its extents are within the tolerance, tested per axis and without regard
// to the control points: 60 by 60 passes at 63 although it is about 85 long. With halveFirst the
// curve is split once before the first test, hence at least 2 pieces. Five levels of halving, the
// renderer's depth, cap the count at 32, which the long cubic reaches: 100000 / 32 is still far
// above 95.
TEST(SegCells, CurveFlatteningPieces)
{
    struct Row
    {
        const char* name;
        tagCgRenPoint p0, p1, p2, p3;
        int32_t tolerance;
        bool halveFirst;
        int minPieces, maxPieces;
    } cases[] = {
        {"short cubic, far controls, one-bit: one chord",
         {0, 0},
         {5000, 5000},
         {-5000, 3000},
         {60, 60},
         63,
         false,
         1,
         1},
        {"short cubic, grey: halved once first",
         {0, 0},
         {5000, 5000},
         {-5000, 3000},
         {60, 60},
         95,
         true,
         2,
         32},
        {"long cubic: at most 32 pieces",
         {0, 0},
         {0, 100000},
         {100000, 100000},
         {100000, 0},
         95,
         true,
         32,
         32},
        {"coincident points: zero-length pieces", {9, 9}, {9, 9}, {9, 9}, {9, 9}, 63, false, 1, 1},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        tagCgRenderer renderer;
        fgRen_ct(&renderer);
        std::vector<std::pair<tagCgRenPoint, tagCgRenPoint>> pieces;
        // The lambda checks that indexes start at 0 and rise by one per piece.
        int expectedIndex = 0;
        fgRenFlattenCubic(&renderer, row.p0, row.p1, row.p2, row.p3,
                          tagCgRenChordPolicy{row.tolerance}, row.halveFirst,
                          [&](const tagCgRenPoint& from, const tagCgRenPoint& to, int32_t index) {
                              EXPECT_EQ(index, expectedIndex++);
                              pieces.push_back({from, to});
                          });
        ASSERT_GE(static_cast<int>(pieces.size()), row.minPieces);
        ASSERT_LE(static_cast<int>(pieces.size()), row.maxPieces);
        // In order along the curve, from its start to its end without gaps.
        EXPECT_EQ(pieces.front().first.x, row.p0.x);
        EXPECT_EQ(pieces.front().first.y, row.p0.y);
        EXPECT_EQ(pieces.back().second.x, row.p3.x);
        EXPECT_EQ(pieces.back().second.y, row.p3.y);
        for (size_t i = 1; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].first.x, pieces[i - 1].second.x);
            EXPECT_EQ(pieces[i].first.y, pieces[i - 1].second.y);
        }
    }
    // Quadratic: the midpoint of the single halving of a grey curve lies on the curve.
    tagCgRenderer renderer;
    fgRen_ct(&renderer);
    std::vector<tagCgRenPoint> ends;
    // The midpoint is (p0 + 2 * p1 + p2) / 4: x is (0 + 128 + 128) / 4 = 64 and y is (0 + 256 + 0)
    // / 4 = 64. Both halves then span 64 by 64, within 95, so no further split follows.
    fgRenFlattenQuadratic(
        &renderer, {0, 0}, {64, 128}, {128, 0}, tagCgRenChordPolicy{95}, true,
        [&](const tagCgRenPoint&, const tagCgRenPoint& to, int32_t) { ends.push_back(to); });
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].x, 64);
    EXPECT_EQ(ends[0].y, 64);
}

TEST(SegCells, BaseOrderingByLineThenPixel)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pixel(-300, 300), line(-20, 20), repeat(0, 3);
    for (int round = 0; round < 20; ++round) {
        Store store;
        std::vector<Key> keys;
        for (int i = 0; i < 200; ++i) {
            Key k{static_cast<int16_t>(pixel(random)), static_cast<int16_t>(line(random)), i};
            keys.push_back(k);
            put(store, k);
            if (repeat(random) == 0) { // runs of equal keys
                // About one cell in four gets a twin with the same key. Adding 1000 keeps payloads
                // unique, as i stays below 200.
                keys.push_back(Key{k.pixel, k.line, i + 1000});
                put(store, keys.back());
            }
        }
        RecordingCells cells;
        fgSgCell_ct(&cells.base, store.get());
        // The constructor sets the base table and 4-byte elements, so both have to be replaced
        // before sorting.
        cells.base.vt = &recordingTable;
        cells.base.elementSize = 8;
        fgSgCellSort(&cells.base);
        std::vector<Key> sorted;
        for (uint32_t i = 0; i < store.count(); ++i)
            sorted.push_back(store.at<Key>(i));
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_TRUE(
                sorted[i - 1].line < sorted[i].line
                || (sorted[i - 1].line == sorted[i].line && sorted[i - 1].pixel <= sorted[i].pixel))
                << "round " << round << " index " << i;
        // The same multiset of cells, with the pixels' bias removed.
        auto less = [](const Key& a, const Key& b) { return a.payload < b.payload; };
        // Ordering both lists by the unique payload pairs each cell with its original, so a pixel
        // left biased or a key swapped without its payload shows up.
        std::sort(sorted.begin(), sorted.end(), less);
        std::sort(keys.begin(), keys.end(), less);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(sorted[i].pixel, keys[i].pixel);
            EXPECT_EQ(sorted[i].line, keys[i].line);
        }
        // Every run handed to SortInPixel holds one key.
        for (auto [first, last] : cells.runs) {
            // A run has at least two cells; single ones need no order within the pixel and must
            // not be passed on.
            ASSERT_LT(first, last);
            for (uint32_t i = first; i <= last; ++i) {
                EXPECT_EQ(store.at<Key>(i).pixel, store.at<Key>(first).pixel);
                EXPECT_EQ(store.at<Key>(i).line, store.at<Key>(first).line);
            }
        }
    }
    // A range of the store only: the elements around it stay.
    Store store;
    for (int16_t p : {9, 5, 3, 1, -2, 7, 0})
        put(store, Key{p, 0, p});
    RecordingCells cells;
    fgSgCell_ct(&cells.base, store.get());
    cells.base.vt = &recordingTable;
    cells.base.elementSize = 8;
    // Both bounds are inclusive. Indexes 1 to 4 hold 5, 3, 1 and -2 and become -2, 1, 3 and 5; the
    // 9 before and the 7 and 0 after keep their places.
    fgSgCellSort_int(&cells.base, store.get(), 1, 4);
    std::vector<int16_t> got;
    for (uint32_t i = 0; i < store.count(); ++i)
        got.push_back(store.at<Key>(i).pixel);
    EXPECT_EQ(got, (std::vector<int16_t>{9, -2, 1, 3, 5, 7, 0}));
}

TEST(SegCells, QuickSortOfCellsMatchesTheBaseOrdering)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pixel(-2000, 2000), line(-40, 40);
    for (int n : {2, 7, 8, 50, 3000}) {
        std::vector<Key> keys;
        for (int i = 0; i < n; ++i)
            keys.push_back(
                Key{static_cast<int16_t>(pixel(random)), static_cast<int16_t>(line(random)), i});
        std::vector<Key> quick = keys;
        ASSERT_TRUE(fgCellQuickSort(reinterpret_cast<uint8_t*>(quick.data()), 0,
                                    static_cast<uint32_t>(n - 1)));
        std::vector<Key> expected = keys;
        std::stable_sort(expected.begin(), expected.end(), [](const Key& a, const Key& b) {
            return a.line != b.line ? a.line < b.line : a.pixel < b.pixel;
        });
        // Payloads are not compared, since the quick sort does not promise an order among equal
        // keys.
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(quick[i].line, expected[i].line) << n << " " << i;
            EXPECT_EQ(quick[i].pixel, expected[i].pixel) << n << " " << i;
        }
    }
}

TEST(SegCells, CellOrderOfAWholeStoreIsTheStableOrderByLineAndPixel)
{
    // The one pass over the box (a box of few buckets per cell), the two counting passes (few
    // cells, narrow ranges), the distribution to lines (more cells, or pixels spread wider than
    // the counting array), and the quick sort (lines spread wider).
    struct Case
    {
        const char* name;
        int n, pixelLow, pixelHigh, lineLow, lineHigh;
        bool stable; // only the counting passes promise the order of equal keys
    };
    // The boundary cases follow from the sizes. 64 pixels by 64 lines is 4096 buckets, exactly 4
    // for each of 1024 cells; 21 by 20 is 420, above 4 * 100; 64 by 65 is 4160, over 4096 although
    // there are fewer than 4 buckets per cell. -512 to 511 is 1024 pixels, and -600 to 600 is 1201
    // values. 2049 cells are one more than the largest case that is still stable.
    const Case cases[] = {
        {"two cells", 2, -1, 1, 0, 0, true},
        {"an odd count", 401, -30, 60, -10, 50, true},
        {"three cells in one pixel", 3, 5, 5, 7, 7, true},
        {"a glyph's cells", 400, -30, 60, -10, 50, true},
        {"every key repeated", 2048, 0, 3, 0, 3, true},
        {"a box of exactly the one pass's buckets", 1024, -32, 31, -20, 43, true},
        {"a box just over four buckets per cell", 100, 0, 20, 0, 19, true},
        {"a box of the one pass's buckets and one more line", 2048, 0, 63, 0, 64, true},
        {"pixels spanning exactly the counting array", 900, -512, 511, 0, 9, true},
        {"more cells than the scratch copy", 2049, -40, 40, -20, 20, false},
        {"pixels wider than the counting array", 300, -600, 600, 0, 5, false},
        {"lines wider than the buckets", 300, -5, 5, -600, 600, false},
    };
    std::mt19937 random(23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uniform_int_distribution<int> pixel(c.pixelLow, c.pixelHigh),
            line(c.lineLow, c.lineHigh);
        std::vector<Key> keys;
        for (int i = 0; i < c.n; ++i)
            keys.push_back(
                Key{static_cast<int16_t>(pixel(random)), static_cast<int16_t>(line(random)), i});
        // The ends of the ranges are present, so the ranges are as wide as the case says.
        keys[0].pixel = static_cast<int16_t>(c.pixelLow);
        keys[1].pixel = static_cast<int16_t>(c.pixelHigh);
        keys[0].line = static_cast<int16_t>(c.lineLow);
        keys[1].line = static_cast<int16_t>(c.lineHigh);
        std::vector<Key> ordered = keys;
        ASSERT_TRUE(
            fgCellOrder(reinterpret_cast<uint8_t*>(ordered.data()), static_cast<uint32_t>(c.n)));
        std::vector<Key> expected = keys;
        auto byKey = [](const Key& a, const Key& b) {
            return a.line != b.line ? a.line < b.line : a.pixel < b.pixel;
        };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        for (int i = 0; i < c.n; ++i) {
            ASSERT_EQ(ordered[i].line, expected[i].line) << i;
            ASSERT_EQ(ordered[i].pixel, expected[i].pixel) << i;
            // Where keys are equal, the payload shows whether the cells kept their input order,
            // since it was numbered in that order.
            if (c.stable) {
                ASSERT_EQ(ordered[i].payload, expected[i].payload) << i;
            }
        }
        // Nothing lost or duplicated: the payloads are a permutation.
        std::vector<int> payloads;
        for (const Key& k : ordered)
            payloads.push_back(k.payload);
        std::sort(payloads.begin(), payloads.end());
        for (int i = 0; i < c.n; ++i)
            ASSERT_EQ(payloads[i], i);
    }
}

TEST(SegCells, PolylineExport)
{
    Outline shape;
    shape.begin(0, 0);
    shape.line(640, 0);
    shape.quadratic(640, 640, 0, 640);
    // A point of this type adds nothing to the export, so the curve's end is directly followed by
    // the closing line's.
    shape.point(kGlPtNone, 5, 5);
    shape.line(0, 0);
    tagCgRenderer renderer;
    fgRen_ct(&renderer);
    tagCDynamicArray points;
    ASSERT_EQ(f_dy_ar_ct(&points, 8, 16, 16, 0), 0);
    ASSERT_EQ(fgRenComputeSegments(&renderer, &shape.o, 0, &points.base.base), 0);
    const uint32_t n = points.base.base.count;
    // The least possible is the start, the first line's end, two curve points and the last line's
    // end, as a curve 640 units wide cannot be a single piece. The three points outside the curve
    // are why n - 3 counts its pieces below.
    ASSERT_GE(n, 5u);
    auto at = [&](uint32_t i) {
        int32_t xy[2];
        std::memcpy(xy, points.base.storage + 8 * i, 8);
        return std::pair{xy[0], xy[1]};
    };
    EXPECT_EQ(at(0), (std::pair{0, 0}));
    EXPECT_EQ(at(1), (std::pair{640, 0}));
    EXPECT_EQ(at(n - 2), (std::pair{0, 640})); // the curve's end, then the line's
    EXPECT_EQ(at(n - 1), (std::pair{0, 0}));
    // Each curve piece taken spans 1 to 63 units in both axes (or is a 1/32 piece).
    EXPECT_LE(n - 3, 32u);
    for (uint32_t i = 2; i < n - 1; ++i) {
        EXPECT_GE(at(i).first, 0);
        EXPECT_LE(at(i).first, 640);
        EXPECT_GE(at(i).second, 0);
    }
    EXPECT_EQ(fgRenComputeSegments(&renderer, &shape.o, 3, &points.base.base), kFgErrGeneral);
    // The failed call, for a contour that does not exist, still empties the array, so points of
    // the earlier export cannot be mistaken for its result.
    EXPECT_EQ(points.base.base.count, 0u);
    points.base.base.vt->dt(&points.base.base);
}
