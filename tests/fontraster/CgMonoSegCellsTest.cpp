// The one-bit converter's Render pass: crossing cells of row and column centre lines, the stub
// test and its marks, flattening with the one-bit tolerance, failure of the store.
#include "fontraster/CgBlues.h"
#include "fontraster/CgMonoSegCells.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/PIHooks.h"
#include "tests/fontraster/RasterTestSupport.h"

#include <gtest/gtest.h>

using rastertest::Outline;
using rastertest::RecordingSink;
using rastertest::Store;

namespace {

struct Crossing
{
    bool horizontal;
    int16_t line, pixel;
    int8_t frac, dir;
    bool stub;
    bool operator==(const Crossing&) const = default;
};

// Lets googletest print crossings when a comparison fails. The casts to int are needed because an
// int8_t would be printed as a character.
std::ostream& operator<<(std::ostream& out, const Crossing& c)
{
    return out << (c.horizontal ? "row " : "column ") << c.line << " at " << c.pixel << "+"
               << int(c.frac) << " dir " << int(c.dir) << (c.stub ? " stub" : "");
}

// Render alone, the cells in the order made.
std::vector<Crossing> render(tagCgOutline* outline, int32_t mode = 1,
                             const tagCgItalicBlues* italic = nullptr)
{
    Store store;
    tagCgMonoSegCells cells;
    fgMonSCel_ct(&cells, store.get(), mode, italic, nullptr);
    EXPECT_EQ(cells.base.vt->Render(&cells.base, outline, nullptr), 0);
    std::vector<Crossing> out;
    for (uint32_t i = 0; i < store.count(); ++i) {
        const tagCgMonoCell c = store.at<tagCgMonoCell>(i);
        out.push_back({(c.flags & kMonoCellHorizontal) != 0, c.line, c.pixel, c.frac, c.dir,
                       (c.flags & kMonoCellStub) != 0});
    }
    return out;
}

// Keeps the order in which the crossings were made, so the lists can be compared element by
// element.
std::vector<Crossing> only(const std::vector<Crossing>& all, bool horizontal)
{
    std::vector<Crossing> out;
    for (const Crossing& c : all)
        if (c.horizontal == horizontal)
            out.push_back(c);
    return out;
}

// Builds a row crossing for the stub test. The arguments begin with the line, while the struct
// begins with the pixel.
tagCgMonoCell cell(int16_t line, int16_t pixel, int8_t frac, int8_t dir)
{
    return tagCgMonoCell{pixel, line, frac, dir, kMonoCellHorizontal};
}

} // namespace

// The mode sets two separate switches: 0 keeps drop-out control without stub handling, 2 turns
// both off, 1 and 3 turn both on.
TEST(MonoRender, ConstructorFlagsByMode)
{
    struct Row
    {
        int32_t mode;
        uint8_t dropOut, stub;
    } rows[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 1, 1}};
    Store store;
    for (const Row& row : rows) {
        tagCgMonoSegCells cells;
        fgMonSCel_ct(&cells, store.get(), row.mode, nullptr, nullptr);
        EXPECT_EQ(cells.dropOutControl, row.dropOut) << "mode " << row.mode;
        EXPECT_EQ(cells.stubHandling, row.stub) << "mode " << row.mode;
        EXPECT_EQ(cells.base.elementSize, 8);
        EXPECT_EQ(cells.base.vt, &sgMonoSegCells);
    }
}

TEST(MonoRender, EmptyOutlineLeavesTheStoreEmpty)
{
    Outline none;
    EXPECT_TRUE(render(&none.o).empty());
}

TEST(MonoRender, CrossingsOfSinglePieces)
{
    struct Row
    {
        const char* name;
        int32_t x0, y0, x1, y1;
        std::vector<Crossing> rows;    // horizontal-scan cells
        std::vector<Crossing> columns; // vertical-scan cells
    } cases[] = {
        {"horizontal piece: no row crossings",
         0,
         32,
         200,
         32,
         {},
         {{false, 0, 0, 32, 1, false}, {false, 1, 0, 32, 1, false}, {false, 2, 0, 32, 1, false}}},
        {"vertical piece: no column crossings",
         40,
         0,
         40,
         100,
         {{true, 0, 0, 40, 1, false}, {true, 1, 0, 40, 1, false}},
         {}},
        {"32 to 96 upward: line 1 only", 10, 32, 10, 96, {{true, 1, 0, 10, 1, false}}, {}},
        {"96 to 32 downward: line 1 only", 10, 96, 10, 32, {{true, 1, 0, 10, -1, false}}, {}},
        {"diagonal to (128, 128)",
         0,
         0,
         128,
         128,
         {{true, 0, 0, 32, 1, false}, {true, 1, 1, 32, 1, false}},
         {{false, 0, 0, 32, 1, false}, {false, 1, 1, 32, 1, false}}},
        {"steep to (64, 128)",
         0,
         0,
         64,
         128,
         {{true, 0, 0, 16, 1, false}, {true, 1, 0, 48, 1, false}},
         {{false, 0, 0, 63, 1, false}}},
        {"negative coordinates",
         -100,
         -100,
         -100,
         0,
         {{true, -2, -2, 28, 1, false}, {true, -1, -2, 28, 1, false}},
         {}},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Outline o;
        o.begin(row.x0, row.y0);
        o.line(row.x1, row.y1);
        // Mode 2 has stub handling off, so the expected lists depend on the crossings alone.
        const std::vector<Crossing> all = render(&o.o, 2);
        EXPECT_EQ(only(all, true), row.rows);
        EXPECT_EQ(only(all, false), row.columns);
    }
}

// Counting the upper end but not the lower keeps joints consistent. A contour going on through y
// 96 crosses once, a maximum there is counted by both pieces and a minimum by neither. A different
// rule for each direction could leave a row with an odd number of crossings.
TEST(MonoRender, PiecesMeetingOnACentreLine)
{
    struct Row
    {
        const char* name;
        int32_t ya, yb, yc;
        size_t crossings; // of row centre line 1 (y 96)
    } cases[] = {
        {"going on upward", 64, 96, 128, 1},
        {"local maximum", 64, 96, 64, 2},
        {"local minimum", 128, 96, 128, 0},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Outline o;
        o.begin(10, row.ya);
        o.line(20, row.yb);
        o.line(30, row.yc);
        EXPECT_EQ(only(render(&o.o, 2), true).size(), row.crossings);
    }
}

// Two crossings can form a stub only on the same line and in opposite directions. Distance alone
// does not decide: 40 units apart is a stub when the lower one has frac 40 and none when it has
// frac 10. Distances run across pixels, so pixel 1 with frac 16 is 80, which is 40 from frac 40 in
// pixel 0.
TEST(MonoRender, StubTest)
{
    struct Row
    {
        const char* name;
        tagCgMonoCell a, b;
        bool stub;
    } cases[] = {
        {"20 apart, lower frac 10", cell(3, 0, 10, 1), cell(3, 0, 30, -1), true},
        {"40 apart, lower frac 10", cell(3, 0, 10, 1), cell(3, 0, 50, -1), false},
        {"40 apart, lower frac 40", cell(3, 0, 40, 1), cell(3, 1, 16, -1), true},
        {"96 apart, lower frac 40", cell(3, 0, 40, 1), cell(3, 2, 8, -1), false},
        {"same position", cell(3, 5, 7, -1), cell(3, 5, 7, 1), true},
        {"same direction", cell(3, 0, 10, 1), cell(3, 0, 12, 1), false},
        {"different lines", cell(3, 0, 10, 1), cell(4, 0, 12, -1), false},
        {"order does not matter", cell(3, 0, 30, -1), cell(3, 0, 10, 1), true},
    };
    for (const Row& row : cases)
        EXPECT_EQ(fgMonRenIsStub(&row.a, &row.b), row.stub) << row.name;
}

TEST(MonoRender, SpikeTipIsMarkedOnlyWithStubHandling)
{
    // A spike whose tip crosses row centre line 2 (y 160) at x 111 and 89, 22/64 pixel apart.
    Outline spike;
    spike.polygon({{0, 0}, {200, 0}, {105, 170}, {95, 170}});
    const std::vector<Crossing> marked = only(render(&spike.o, 1), true);
    int stubs = 0;
    for (const Crossing& c : marked)
        stubs += c.stub;
    EXPECT_EQ(stubs, 2);
    for (const Crossing& c : marked)
        EXPECT_EQ(c.stub, c.line == 2) << c;

    for (int mode : {0, 2})
        for (const Crossing& c : render(&spike.o, mode))
            EXPECT_FALSE(c.stub) << "mode " << mode << ": " << c;
}

TEST(MonoRender, ContourEndPairsFirstAndLastCrossing)
{
    // The contour starts on the spike's descending side: its first and last row crossings are
    // the two sides of the tip.
    Outline spike;
    // The same corners as in the test above, but starting at the tip. Its two crossings are now
    // the first and the last made, so they can only be paired once the contour ends.
    spike.polygon({{105, 170}, {95, 170}, {0, 0}, {200, 0}});
    int stubs = 0;
    for (const Crossing& c : only(render(&spike.o, 1), true))
        stubs += c.stub && c.line == 2;
    EXPECT_EQ(stubs, 2);
}

// The end points are only 60 units apart in each axis, so the curve becomes a single line although
// its control points lie thousands of units away.
TEST(MonoRender, ShortCubicIsOneLineAndItalicShifts)
{
    Outline curve, chord;
    curve.begin(0, 0);
    curve.cubic(4000, 1000, -3000, 2000, 60, 60);
    chord.begin(0, 0);
    chord.line(60, 60);
    EXPECT_EQ(render(&curve.o), render(&chord.o));

    tagCgItalicBlues italic;
    fgiBlue_ct(&italic, 0);
    Outline stem;
    stem.begin(100, 0);
    stem.line(100, 700);
    const std::vector<Crossing> slanted = only(render(&stem.o, 1, &italic), true);
    ASSERT_EQ(slanted.size(), 11u);
    // Row 10 is crossed at y 671.5 of the upright piece, slanted by 44/250 of it: 118 units.
    EXPECT_EQ(64 * slanted[10].pixel + slanted[10].frac, 100 + 118);
    // Row 0 is crossed at y 32, and 32 * 44 / 250 = 5.6 rounds to 6.
    EXPECT_EQ(64 * slanted[0].pixel + slanted[0].frac, 100 + 6);
}

TEST(MonoRender, LongCubicBoundsAndNoStubsBetweenItsPieces)
{
    // Only a curve's first piece is stub-tested against the crossing before it; the contour's
    // first and last crossings lie far apart.
    Outline arc;
    arc.begin(0, 0);
    arc.cubic(0, 64000, 64000, 64000, 64000, 0);
    Store store;
    tagCgMonoSegCells cells;
    fgMonSCel_ct(&cells, store.get(), 1, nullptr, nullptr);
    // The renderer is driven directly here, with stub handling switched on, so the missing marks
    // further down do not come from the mode.
    tagCgMonoRenderer renderer;
    fgMonRen_ct(&renderer, 1);
    tagCgRenBounds bounds;
    ASSERT_EQ(fgMonRenRender(&renderer, &arc.o, &cells, &bounds, nullptr), 0);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 1000);
    EXPECT_EQ(bounds.bottom, 0);
    // With both control points at 64000 the curve peaks at three quarters of that, 48000 units or
    // 750 pixels. The ends of the flattened pieces may miss the peak, so a slightly lower top is
    // accepted.
    EXPECT_LE(bounds.top, 750);
    EXPECT_GE(bounds.top, 740);
    for (uint32_t i = 0; i < store.count(); ++i)
        EXPECT_EQ(store.at<tagCgMonoCell>(i).flags & kMonoCellStub, 0) << i;
}

TEST(MonoRender, StoreThatCannotGrowFailsWithoutSweep)
{
    Outline big;
    big.rect(0, 0, 6400, 6400);
    tagCStaticArray fixed;
    // The square crosses 100 row and 100 column centre lines twice each, far more than 16 cells.
    // The failure comes while cells are still being made, so the sink gets no call and the 16
    // stored cells remain.
    ASSERT_EQ(f_stat_ar_ct(&fixed, 8, 16), 0);
    RecordingSink sink;
    EXPECT_EQ(fgRasterizerDraw(&big.o, &fixed, sink.get(), 1, nullptr, nullptr), kFgErrNoMemory);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(fixed.base.count, 16u);
    fixed.base.vt->dt(&fixed.base);
}
