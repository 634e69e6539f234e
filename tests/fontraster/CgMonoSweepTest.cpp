// The one-bit converter's Sweep: runs of pixel centres inside the outline, drop-out control for
// the three kinds of gap, stub pairs, the vertical pass's run ends and the bold extensions.
#include "fontraster/CgBlues.h"
#include "fontraster/CgMonoSegCells.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/PIHooks.h"
#include "tests/fontraster/RasterTestSupport.h"

#include <gtest/gtest.h>

using rastertest::Outline;
using rastertest::PixelMap;
using rastertest::RecordingSink;
using rastertest::Store;

namespace {

// Draws with flags (drop-out mode in bits 0-1) into a map whose pixels may be preset.
std::string draw(tagCgOutline* outline, PixelMap& map, uint32_t flags = 1,
                 const tagCgBoldBlues* bold = nullptr, const tagCgItalicBlues* italic = nullptr)
{
    Store store;
    EXPECT_EQ(fgRasterizerDraw(outline, store.get(), map.get(), flags, italic, bold), 0);
    return map.picture();
}

// Sweeps hand-made cells (row crossings of row 0 unless given) through one pass.
struct Cells
{
    Store store;
    tagCgMonoSegCells cells{};
    explicit Cells(int32_t mode = 1, const tagCgBoldBlues* bold = nullptr)
    {
        fgMonSCel_ct(&cells, store.get(), mode, nullptr, bold);
    }
    void add(int16_t line, int32_t position, int8_t dir, bool stub = false, bool horizontal = true)
    {
        // Positions are in 1/64 pixel. The shift rounds down and the mask gives the matching
        // remainder, also left of zero: -300 becomes pixel -5 with remainder 20, since -5 * 64 +
        // 20 = -300. For a row crossing, line is the row and position runs along x; for a vertical
        // one, line is the column and position runs along y.
        const tagCgMonoCell c = {static_cast<int16_t>(position >> 6), line,
                                 static_cast<int8_t>(position & 63), dir,
                                 static_cast<uint16_t>((horizontal ? kMonoCellHorizontal : 0)
                                                       | (stub ? kMonoCellStub : 0))};
        // The index 0xFFFFFFFF appends, so cells lie in the store in the order of the add calls
        // until Sweep orders them.
        void* slot = store.get()->base.vt->ensure(&store.get()->base, 0xFFFFFFFFu);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &c, sizeof c);
    }
    void sweep(tagCgSweptPixelMap* sink) { cells.base.vt->Sweep(&cells.base, sink); }
};

} // namespace

TEST(MonoSweep, EmptyStoreDoesNothing)
{
    Cells empty;
    RecordingSink sink;
    empty.sweep(sink.get());
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(empty.cells.horizontalCount, 0);
}

// Pixel n has its centre at 64 * n + 32, and a span covers it when from < centre <= to. So 31 to
// 32 still takes pixel 0, while 32 to 40 starts on that centre, covers none and gets its pixel
// from drop-out control alone.
TEST(MonoSweep, SpansSetThePixelsWhoseCentresTheyCover)
{
    struct Row
    {
        const char* name;
        int32_t from, to;
        uint32_t flags;
        const char* picture;
    } cases[] = {
        {"20 to 200: pixels 0 to 2", 20, 200, 2, "###.\n"},
        {"31 to 32: pixel 0", 31, 32, 2, "#...\n"},
        {"32 to 40 without drop-out control: nothing", 32, 40, 2, "....\n"},
        {"32 to 40 with drop-out control: pixel 0", 32, 40, 1, "#...\n"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Cells cells(row.flags == 2 ? 2 : 1);
        cells.add(0, row.from, 1);
        cells.add(0, row.to, -1);
        PixelMap map(0, 0, 4, 1);
        cells.sweep(map.get());
        EXPECT_EQ(map.picture(), row.picture);
    }
}

// Each of these stems slips between two neighbouring centres, and the drop-out pixel is the left
// one of the pair. 40 to 70 and 66 to 90 both lie between 32 and 96, which gives pixel 0; 100 to
// 120 lies between 96 and 160, which gives pixel 1.
TEST(MonoSweep, ThinStemsKeepOnePixelPerRow)
{
    struct Row
    {
        const char* name;
        int32_t left, right;
        const char* row; // each of the 4 rows
    } cases[] = {
        {"40 to 70, between the centres of 0 and 1", 40, 70, "#..."},
        {"66 to 90, left half of 1", 66, 90, "#..."},
        {"100 to 120, right half of 1", 100, 120, ".#.."},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Outline stem;
        stem.rect(row.left, 0, row.right, 256);
        const std::string expected = std::string(row.row) + "\n";
        {
            PixelMap map(0, 0, 4, 4);
            EXPECT_EQ(draw(&stem.o, map, 0), expected + expected + expected + expected);
        }
        {
            SCOPED_TRACE("with stub handling the end rows are the stem's tips");
            PixelMap map(0, 0, 4, 4);
            EXPECT_EQ(draw(&stem.o, map, 1), "....\n" + expected + expected + "....\n");
        }
        {
            SCOPED_TRACE("without drop-out control nothing");
            PixelMap map(0, 0, 4, 4);
            EXPECT_EQ(draw(&stem.o, map, 2), "....\n....\n....\n....\n");
        }
        {
            SCOPED_TRACE("a neighbour of the gap already on");
            PixelMap map(0, 0, 4, 1);
            const int32_t neighbour = row.row[0] == '#' ? 1 : 2;
            map.levels[static_cast<size_t>(neighbour)] = kCgGrayFull;
            Outline one;
            one.rect(row.left, 0, row.right, 64);
            // Mode 0 matters here: in mode 1 a stem's end rows stay blank anyway, and the effect
            // of the neighbour could not be seen.
            std::string picture = draw(&one.o, map, 0);
            // Blanks the preset pixel in the picture, so what is left shows only what the draw
            // itself added.
            picture[static_cast<size_t>(neighbour)] = '.';
            EXPECT_EQ(picture, "....\n");
        }
    }
}

TEST(MonoSweep, StubPairsGetNoDropOutPixel)
{
    for (bool stub : {false, true}) {
        SCOPED_TRACE(stub ? "both marked" : "unmarked");
        Cells cells(1);
        cells.add(0, 66, 1, stub);
        cells.add(0, 90, -1, stub);
        PixelMap map(0, 0, 4, 1);
        cells.sweep(map.get());
        EXPECT_EQ(map.picture(), stub ? "....\n" : "#...\n");
    }
    {
        SCOPED_TRACE("one mark is no pair");
        Cells cells(1);
        cells.add(0, 100, 1, true);
        cells.add(0, 120, -1, false);
        PixelMap map(0, 0, 4, 1);
        cells.sweep(map.get());
        EXPECT_EQ(map.picture(), ".#..\n");
    }
    {
        SCOPED_TRACE("marks without stub handling count as no marks");
        Cells cells(0);
        cells.add(0, 40, 1, true);
        cells.add(0, 70, -1, true);
        PixelMap map(0, 0, 4, 1);
        cells.sweep(map.get());
        EXPECT_EQ(map.picture(), "#...\n");
    }
}

TEST(MonoSweep, RightHalfGapAtTheEndOfARowIsSettledBeforeTheNextRow)
{
    // No further crossing in row 0 follows the gap, so the decision falls due at the change of
    // line. Pixel 1 is asked first, then pixel 0, and with both off pixel 0 is set, still in row
    // 0.
    Cells cells(1);
    cells.add(0, 40, 1);
    cells.add(0, 60, -1); // right half of pixel 0, the row's last crossings
    cells.add(1, 100, 1);
    cells.add(1, 300, -1);
    RecordingSink sink;
    cells.sweep(sink.get());
    const std::vector<std::string> expected = {
        "point 1 0", "ison", "point 0 0", "ison", "on", // drop-out of row 0
        "point 2 1", "on",   "skip 1",    "on",   "skip 1", "on", "skip 1"};
    // The row run of row 1 is pixels 2 to 4 (centres 160, 224, 288).
    EXPECT_EQ(sink.calls, expected);
}

TEST(MonoSweep, WindingJoinsSameDirectionAndLeavesHoles)
{
    // The winding count goes 1, 2, 1, 0 at 0, 192, 320 and 512. Toggling at each crossing would
    // instead leave a hole in pixels 3 and 4.
    Outline overlap;
    overlap.rect(0, 0, 320, 64);
    overlap.rect(192, 0, 512, 64);
    PixelMap one(0, 0, 10, 1);
    EXPECT_EQ(draw(&overlap.o, one, 2), "########..\n");

    Outline ring;
    ring.rect(0, 0, 640, 64 * 5);
    // The false argument reverses the contour, so the count falls back to 0 inside it: x 192 to
    // 448 in row 2 leaves pixels 3 to 6 off.
    ring.rect(192, 128, 448, 192, false);
    PixelMap holed(0, 0, 10, 5);
    EXPECT_EQ(draw(&ring.o, holed, 2),
              "##########\n##########\n###....###\n##########\n##########\n");
}

TEST(MonoSweep, NegativePixelsAreOrderedFirst)
{
    Cells cells(2);
    cells.add(0, 100, 1);
    cells.add(0, 300, -1);
    // Added last although they belong first; read as unsigned, pixel -5 would be 65531 and sort
    // behind the positive ones.
    cells.add(0, -300, 1);
    cells.add(0, -100, -1);
    PixelMap map(-6, 0, 12, 1);
    cells.sweep(map.get());
    EXPECT_EQ(map.picture(), ".###....###.\n");
    // Ordered by pixel with the keys restored.
    for (uint32_t i = 1; i < cells.store.count(); ++i)
        EXPECT_LE(cells.store.at<tagCgMonoCell>(i - 1).pixel,
                  cells.store.at<tagCgMonoCell>(i).pixel);
    EXPECT_EQ(cells.store.at<tagCgMonoCell>(0).pixel, -5);
}

TEST(MonoSweep, BoldExtendsRunsAndDropOutPixels)
{
    tagCgBoldBlues bold;
    fgBBlue_ct(&bold, 24);
    {
        SCOPED_TRACE("row run 3 to 5 sets 3 to 6");
        Cells cells(1, &bold);
        // 202 to 370 covers the centres 224, 288 and 352, so the plain run is 3 to 5 and pixel 6
        // comes from the bold extension.
        cells.add(0, 3 * 64 + 10, 1);
        cells.add(0, 5 * 64 + 50, -1);
        PixelMap map(0, 0, 8, 1);
        cells.sweep(map.get());
        EXPECT_EQ(map.picture(), "...####.\n");
    }
    {
        SCOPED_TRACE("a drop-out pixel 4 also sets 5");
        Cells cells(1, &bold);
        // 296 to 330 falls between the centres 288 and 352, so there is no run and pixel 4 is a
        // drop-out.
        cells.add(0, 4 * 64 + 40, 1);
        cells.add(0, 5 * 64 + 10, -1);
        PixelMap map(0, 0, 8, 1);
        cells.sweep(map.get());
        EXPECT_EQ(map.picture(), "....##..\n");
    }
}

TEST(MonoSweep, VerticalPassTouchesOnlyTheEndsOfItsRuns)
{
    // Column 5 crossed upward below row 2's centre and downward above row 7's.
    Cells cells(2);
    // 148 lies before the centre of row 2 at 160 and 488 past that of row 7 at 480, so the run is
    // rows 2 to 7; rows 3 to 6 cause no sink call.
    cells.add(5, 2 * 64 + 20, 1, false, false);
    cells.add(5, 7 * 64 + 40, -1, false, false);
    RecordingSink sink;
    cells.sweep(sink.get());
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{"point 5 2", "ison", "on", "point 5 7", "ison", "on"}));

    // Sweeping the same cells again works because the store still holds them. A sink that reports
    // pixels as on is asked at both ends but not told to set either.
    RecordingSink allOn;
    allOn.onAnswer = 1;
    cells.sweep(allOn.get());
    EXPECT_EQ(allOn.calls, (std::vector<std::string>{"point 5 2", "ison", "point 5 7", "ison"}));
}

TEST(MonoSweep, PartitionPutsRowCrossingsFirst)
{
    // Row crossings and vertical ones are mixed, so the partition has to move cells.
    // horizontalCount is the index where the vertical part begins, and that part is ordered by
    // line in turn: 3, 3, 4.
    Cells cells(2);
    cells.add(3, 10, 1, false, false);
    cells.add(0, 20, 1);
    cells.add(4, 30, 1, false, false);
    cells.add(0, 200, -1);
    cells.add(3, 100, -1, false, false);
    fgMonSCelQSort(&cells.cells);
    EXPECT_EQ(cells.cells.horizontalCount, 2);
    for (uint32_t i = 0; i < cells.store.count(); ++i)
        EXPECT_EQ((cells.store.at<tagCgMonoCell>(i).flags & kMonoCellHorizontal) != 0, i < 2) << i;
    EXPECT_EQ(cells.store.at<tagCgMonoCell>(2).line, 3);
    EXPECT_EQ(cells.store.at<tagCgMonoCell>(4).line, 4);
}

TEST(MonoSweep, ManyCrossingsInOnePixel)
{
    // A span opening in pixel 1 and 100 zig-zag crossings in its right half, more than the
    // pixel buffer holds, then the span closing in pixel 3: pixels 1 to 3 are set.
    Cells cells(1);
    // 84 opens before the centre at 96. The zig-zag positions run from 97 to 127, past that centre
    // but inside pixel 1, and each -1 has its +1, so the span is still open when it leaves the
    // pixel and closes at 232, past the centre of pixel 3.
    cells.add(0, 64 + 20, 1);
    for (int k = 0; k < 50; ++k) {
        cells.add(0, 64 + 33 + k % 30, -1);
        cells.add(0, 64 + 34 + k % 30, 1);
    }
    cells.add(0, 3 * 64 + 40, -1);
    PixelMap map(0, 0, 5, 1);
    cells.sweep(map.get());
    EXPECT_EQ(map.picture(), ".###.\n");
}

TEST(MonoSweep, DropOutKeepsEveryStemAtSmallSizes)
{
    // Stems of 0.1 to 0.9 pixel at every 1/8 pixel phase keep exactly one pixel in each row.
    for (int32_t width = 6; width <= 58; width += 13) {
        for (int32_t phase = 0; phase < 64; phase += 8) {
            Outline stem;
            stem.rect(128 + phase, 0, 128 + phase + width, 64 * 6);
            PixelMap map(0, 0, 8, 6);
            draw(&stem.o, map, 0);
            for (int32_t y = 0; y < 6; ++y) {
                int32_t set = 0;
                for (int32_t x = 0; x < 8; ++x)
                    set += map.at(x, y) != 0;
                EXPECT_EQ(set, 1) << "width " << width << " phase " << phase << " row " << y;
            }
        }
    }
}

TEST(MonoSweep, OrderingWithoutContiguousStorageFallsBack)
{
    // A store whose table offers no storage pointer: the quick sort refuses it and the base
    // ordering orders both parts through the cursor.
    static s_arrayTable cursorOnly = s_array;
    cursorOnly.get_array = f_ar_get_array;
    Outline shape;
    shape.rect(-100, 0, 300, 300);
    shape.rect(50, 50, 200, 200, false);
    shape.rect(400, 20, 420, 280); // thin: drop-out pixels
    PixelMap expected(-4, -1, 12, 8), actual(-4, -1, 12, 8);
    Store plain, cursor;
    ASSERT_EQ(fgRasterizerDraw(&shape.o, plain.get(), expected.get(), 1, nullptr, nullptr), 0);
    cursor.a.base.base.vt = &cursorOnly;
    ASSERT_EQ(fgRasterizerDraw(&shape.o, cursor.get(), actual.get(), 1, nullptr, nullptr), 0);
    EXPECT_EQ(expected.picture(), actual.picture());
    // Guards against two blank maps comparing equal.
    EXPECT_GT(expected.setCount(), 20);
    tagCgMonoSegCells cells;
    fgMonSCel_ct(&cells, cursor.get(), 1, nullptr, nullptr);
    // False is the refusal that makes the fallback necessary. A range of one cell succeeds even
    // without a storage pointer, the end index being exclusive.
    EXPECT_FALSE(fgMonSCelQSort_int(&cells, cursor.get(), 0, cursor.count()));
    EXPECT_TRUE(fgMonSCelQSort_int(&cells, cursor.get(), 0, 1)); // nothing to order
    cursor.a.base.base.vt = &s_array;
}
