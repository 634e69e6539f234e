// The outline rasterizer and its pixel sinks: sizes at 96 pixels per inch, black boxes, offsets
// and advances of exact fixture shapes in both row orders and depths, synthetic italic and bold,
// glyph lookups by code type, refused setups, and sinks that scale coverage, never write outside
// their bitmap and take runs exactly as they take single pixels.
#include "fontraster/CfGlyphData.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CsScaler.h"
#include "fontraster/PIHooks.h"
#include "tests/text/OlfTestFonts.h"
#include "text/OlfFont.h"
#include "text/OlfRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace olfrastertest {
namespace {

using sarith::olf::Font;
using sarith::olf::Rasterizer;
using sarith::olf::sweptPixelMapBT;
using sarith::olf::sweptPixelMapTB;

// Short names for the setup flags, which the tests combine with | into one mode word.
constexpr uint32_t kHint = Rasterizer::FLAG_HINT;
constexpr uint32_t kGrey = Rasterizer::FLAG_ANTIALIAS;
constexpr uint32_t kUp = Rasterizer::FLAG_BOTTOM_UP;
constexpr uint32_t k16 = Rasterizer::FLAG_16_LEVELS;

// ---- sinks

TEST(OlfPixelSinkTest, ConstructorsPackOriginAndDepth)
{
    struct Case
    {
        int32_t depth;
        int32_t maxLevel;
    };
    // The first four depths give 2 to the depth, minus 1. The last four are not such depths and
    // pin what the constructors do with them: 9 gives 1, 12 gives 15, 16 gives 255 and a negative
    // depth gives 0.
    const Case cases[] = {{0, 0}, {1, 1}, {4, 15}, {8, 255}, {9, 1}, {12, 15}, {16, 255}, {-3, 0}};
    uint8_t bitmap[4] = {};
    for (const Case& c : cases) {
        sweptPixelMapBT up;
        // The packed origin holds x in its high half and y in its low half, each read as a signed
        // 16-bit number: 0x0003 is x 3 and 0xFFFE is y -2.
        sarith::olf::sweptPixelMapBT_ctor(&up, bitmap, 2, 2, 0x0003FFFEu, c.depth);
        EXPECT_EQ(up.pTable, &sarith::olf::sg_SweptPixelMapBT_vtable);
        EXPECT_EQ(up.sOriginY, -2);
        EXPECT_EQ(up.sOriginX, 3);
        EXPECT_EQ(up.lMaxLevel, c.maxLevel) << "depth " << c.depth;
        sweptPixelMapTB down;
        // Here the negative half is the high one: 0xFFFF is x -1 and 0x0005 is y 5, so a sign
        // carried from one half into the other would show in one of the two cases.
        sarith::olf::sweptPixelMapTB_ctor(&down, bitmap, 2, 2, 0xFFFF0005u, c.depth);
        EXPECT_EQ(down.pTable, &sarith::olf::sg_SweptPixelMapTB_vtable);
        EXPECT_EQ(down.sOriginY, 5);
        EXPECT_EQ(down.sOriginX, -1);
        EXPECT_EQ(down.lMaxLevel, c.maxLevel) << "depth " << c.depth;
    }
}

// Both sinks over an 8 x 6 bitmap inside a guarded buffer: positions, levels and clipping.
TEST(OlfPixelSinkTest, PositionsScaleCoverageAndClip)
{
    constexpr int32_t kPitch = 8, kRows = 6, kGuard = 64;
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        // The guard on each side is 64 bytes of 0xEE, or eight rows of this pitch, so a write a
        // row or so outside the bitmap changes a guard byte instead of going unseen.
        std::vector<uint8_t> buffer(kGuard + kPitch * kRows + kGuard, 0xEE);
        uint8_t* bitmap = buffer.data() + kGuard;
        std::memset(bitmap, 0, kPitch * kRows);
        sweptPixelMapBT up;
        sweptPixelMapTB down;
        tagCgSweptPixelMap* sink;
        const uint32_t origin = (2u << 16) | 1u; // x + 2, y + 1
        if (bottomUp) {
            sarith::olf::sweptPixelMapBT_ctor(&up, bitmap, kPitch, kRows, origin, 4);
            sink = reinterpret_cast<tagCgSweptPixelMap*>(&up);
        } else {
            // The two constructors take their sizes in opposite order: bottom-up has pitch then
            // rows, top-down has rows then pitch. Swapping them goes unnoticed on a square bitmap,
            // which is one reason this one is 8 by 6.
            sarith::olf::sweptPixelMapTB_ctor(&down, bitmap, kRows, kPitch, origin, 4);
            sink = reinterpret_cast<tagCgSweptPixelMap*>(&down);
        }
        // A reference, so each check below reads the position the sink holds at that moment and
        // not a copy from before the first call.
        const int32_t& current = bottomUp ? up.lCurrent : down.lCurrent;
        // The origin adds 1 to y. Bottom-up then uses that as the row, while top-down counts it
        // back from the row count. For y = 2 both give row 3, since 6 - 3 = 3, and with x = 1
        // moved to column 3 the position is 3 * 8 + 3 = 27.
        auto rowOf = [&](int32_t y) { return bottomUp ? y + 1 : kRows - (y + 1); };

        sink->vt->pointPixel(sink, 1, 2);
        EXPECT_EQ(current, rowOf(2) * kPitch + 3);
        sink->vt->setGrayScale(sink, 4095);
        sink->vt->skipPixels(sink, 1);
        EXPECT_EQ(current, rowOf(2) * kPitch + 4);
        sink->vt->setGrayScale(sink, 137); // the first coverage of level 1 in 16 levels
        sink->vt->skipPixels(sink, 1);
        // 136 * 15 / 4096 is about 0.498 and rounds to level 0, while 137 gives about 0.502 and
        // rounds to 1, so the two writes stand on either side of the rounding step.
        sink->vt->setGrayScale(sink, 136);
        sink->vt->skipPixels(sink, 1);
        // onPixel writes the full level of the depth, 15 here, at the current position, and isOn
        // then reads the same pixel back.
        sink->vt->onPixel(sink);
        EXPECT_EQ(current, rowOf(2) * kPitch + 6) << "writes do not move the position";
        EXPECT_NE(sink->vt->isOn(sink), 0);
        const uint8_t* row = bitmap + rowOf(2) * kPitch;
        EXPECT_EQ(row[3], 15);
        EXPECT_EQ(row[4], 1);
        EXPECT_EQ(row[5], 0);
        EXPECT_EQ(row[6], 15);

        // Outside the bitmap: left and right of a row, rows above and below. Nothing lands.
        const std::vector<uint8_t> before(bitmap, bitmap + kPitch * kRows);
        // The origin still applies: x = -3 is column -1 and x = 6 is column 8. For rows, y = -2
        // and y = 6 are the nearest values that miss in both orders, because y = -1 is row 0
        // bottom-up and y = 5 is row 0 top-down.
        const std::pair<int32_t, int32_t> outside[] = {{-3, 0}, {6, 0},     {0, -2},
                                                       {0, 6},  {0, 40000}, {-40000, 1}};
        for (auto [x, y] : outside) {
            sink->vt->pointPixel(sink, x, y);
            sink->vt->onPixel(sink);
            sink->vt->setGrayScale(sink, 4095);
        }
        // x = 5 is column 7. One skip further, the next byte in memory is column 0 of the
        // following row: bottom-up that is still inside the bitmap, so the comparison with the
        // snapshot catches a write, and top-down, where y = 0 is the last row, it is the first
        // guard byte.
        sink->vt->pointPixel(sink, 5, 0); // last column, then skipped past the row's end
        sink->vt->skipPixels(sink, 1);
        sink->vt->onPixel(sink);
        EXPECT_EQ(std::vector<uint8_t>(bitmap, bitmap + kPitch * kRows), before);
        for (int32_t i = 0; i < kGuard; ++i) {
            EXPECT_EQ(buffer[size_t(i)], 0xEE);
            EXPECT_EQ(buffer[size_t(kGuard + kPitch * kRows + i)], 0xEE);
        }
    }
}

// With 256 levels the steps lie elsewhere: 8 * 255 / 4096 is about 0.498 and gives 0, 9 gives
// about 0.56 and so 1, and half coverage, 2048, gives 127.5, which rounds up to 128.
TEST(OlfPixelSinkTest, LevelsOf256)
{
    uint8_t bitmap[4] = {};
    sweptPixelMapTB sink;
    sarith::olf::sweptPixelMapTB_ctor(&sink, bitmap, 2, 2, 0, 8);
    tagCgSweptPixelMap* s = reinterpret_cast<tagCgSweptPixelMap*>(&sink);
    const std::pair<uint16_t, uint8_t> cases[] = {{8, 0}, {9, 1}, {2048, 128}, {4095, 255}};
    for (auto [coverage, level] : cases) {
        // Row 1 of a bitmap with a pitch of 2 starts at byte 2, which is the byte checked below.
        // The levels rise from case to case, so from the second case on a write that did not
        // happen leaves the smaller value behind.
        s->vt->pointPixel(s, 0, 1); // row 2 - 1 = 1
        s->vt->setGrayScale(s, coverage);
        EXPECT_EQ(bitmap[2], level) << coverage;
    }
    s->vt->onPixel(s);
    EXPECT_EQ(bitmap[2], 255);
}

// The run call against the per-pixel operations on twin bitmaps that start with the same
// pattern: runs inside, cut at either end of a row, on rows outside, far off in x, and with
// levels of 0 inside, which leave their bytes.
TEST(OlfPixelSinkTest, RunsWriteWhatThePixelOperationsWrite)
{
    constexpr int32_t kPitch = 8, kRows = 6, kGuard = 64;
    struct Run
    {
        int32_t x, y;
        std::vector<uint16_t> levels;
    };
    // With x moved by 2, the first run fills columns 2 to 6. The second starts at column -2 and
    // loses its first two levels, and the third starts at column 6 and keeps only two of its
    // seven. The rest lie on rows outside the bitmap, far off in x, or consist of zeros around a
    // single full level.
    const Run runs[] = {
        {0, 2, {4095, 137, 136, 0, 2048}},
        {-4, 0, {4095, 4095, 4095, 4095, 9, 8, 3000}},
        {4, 3, {1, 2, 3, 4, 5, 6, 7}},
        {0, -2, {4095}},
        {0, 6, {4095, 4095}},
        {-40000, 1, {4095, 4095}},
        {40000, 1, {4095}},
        {1, 4, {0, 0, 4095, 0}},
    };
    for (bool bottomUp : {true, false}) {
        for (int32_t depth : {4, 8}) {
            SCOPED_TRACE(testing::Message()
                         << (bottomUp ? "bottom-up" : "top-down") << " depth " << depth);
            std::vector<uint8_t> byRuns(kGuard + kPitch * kRows + kGuard, 0xEE);
            // Multiples of 7 modulo 256 differ for all 48 bytes, so a byte that is cleared,
            // shifted or written by only one of the two methods cannot match by chance of the
            // background.
            for (int32_t i = 0; i < kPitch * kRows; ++i)
                byRuns[size_t(kGuard + i)] = static_cast<uint8_t>(i * 7);
            const std::vector<uint8_t> pattern = byRuns;
            std::vector<uint8_t> byPixels = byRuns;
            sweptPixelMapBT up[2];
            sweptPixelMapTB down[2];
            tagCgSweptPixelMap* sinks[2];
            std::vector<uint8_t>* bitmaps[2] = {&byRuns, &byPixels};
            const uint32_t origin = (2u << 16) | 1u; // x + 2, y + 1
            for (int k = 0; k < 2; ++k) {
                // The pointers are taken only once both vectors are filled and copied. Neither
                // vector is resized afterwards, so they stay valid for all runs.
                uint8_t* bitmap = bitmaps[k]->data() + kGuard;
                if (bottomUp) {
                    sarith::olf::sweptPixelMapBT_ctor(&up[k], bitmap, kPitch, kRows, origin, depth);
                    sinks[k] = reinterpret_cast<tagCgSweptPixelMap*>(&up[k]);
                } else {
                    sarith::olf::sweptPixelMapTB_ctor(&down[k], bitmap, kRows, kPitch, origin,
                                                      depth);
                    sinks[k] = reinterpret_cast<tagCgSweptPixelMap*>(&down[k]);
                }
            }
            for (const Run& run : runs) {
                sinks[0]->vt->putRun(sinks[0], run.x, run.y, run.levels.data(),
                                     static_cast<int32_t>(run.levels.size()));
                tagCgSweptPixelMap* s = sinks[1];
                s->vt->pointPixel(s, run.x, run.y);
                for (uint16_t level : run.levels) {
                    // A level of 0 still moves the position on but writes nothing, which is what
                    // putRun is expected to do with zeros inside a run. Without the test,
                    // setGrayScale would be called for pixels that the run call leaves alone.
                    if (level != 0)
                        s->vt->setGrayScale(s, level);
                    s->vt->skipPixels(s, 1);
                }
            }
            // Whole buffers are compared, guards included, so a run that spills over either end of
            // the bitmap fails here too.
            EXPECT_EQ(byRuns, byPixels);
            EXPECT_NE(byRuns, pattern) << "the runs drew";
        }
    }
}

// Glyphs of the fixture font and, where it is installed, the converted free font, drawn by the
// scan converter through each sink with its run call and through the same sink with the table
// lacking it: grey and one bit, both row orders, bitmaps that hold the glyph whole and bitmaps
// that cut it on every side, all starting from the same pattern.
TEST(OlfPixelSinkTest, RunsDrawGlyphsAsThePixelOperations)
{
    std::vector<std::unique_ptr<olftest::LoadedFont>> fonts;
    fonts.push_back(std::make_unique<olftest::LoadedFont>(olftest::shapesSpec()));
#ifdef RC_OLF_FREETYPE
    // The range covers 0x21 to 0x7E, the 94 printable ASCII characters without the space.
    std::vector<uint32_t> printable(0x7F - 0x21);
    std::iota(printable.begin(), printable.end(), 0x21u);
    // When no converted font can be made, the condition is false and the test goes on with the
    // fixture font alone.
    if (olfgen::FontSpec converted; olftest::convertedSpec(printable, &converted))
        fonts.push_back(std::make_unique<olftest::LoadedFont>(converted));
#endif
    int32_t compared = 0;
    for (const auto& loaded : fonts) {
        ASSERT_TRUE(loaded->ok);
        Font& font = loaded->font;
        for (const bool grey : {true, false}) {
            // The stem-hint parameters belong to the drawing mode and must match the flags passed
            // to fgRasterizerDraw below, so each mode gets its own scaler.
            const tagSStemHintParams params =
                grey ? tagSStemHintParams{64, 32, 16} : tagSStemHintParams{16, 16, 0};
            tagCsScaler* scaler = font.createScaler(&params);
            ASSERT_NE(scaler, nullptr);
            for (const int16_t ppem : {int16_t(12), int16_t(32)}) {
                scaler->vt->SetScale(scaler, tagCsScale{ppem, ppem});
                for (int index = 0; index < font.getGlyphCount(); ++index) {
                    ffSH hints;
                    ffSH_ct(&hints);
                    tagCgOutline outline;
                    fgOut_ct(&outline, font.getUnitsPerEM(), nullptr);
                    // The glyph info points at the hints object, so the hints that getGlyphOutline
                    // works with are the same ones ScaleGlyph receives next.
                    tagSfOutGlDatGlyphInfo info{&hints.base};
                    ASSERT_TRUE(
                        font.getGlyphOutline(static_cast<unsigned short>(index), info, outline));
                    // The outline is scaled in place once, then drawn eight times: two frames, two
                    // row orders and two sinks. Both sinks therefore see identical coordinates.
                    scaler->vt->ScaleGlyph(scaler, &outline, nullptr, &hints.base);
                    // Whole: twice the em with the origin a quarter in; cut: half the em with
                    // the origin a quarter out, so that the glyph leaves it on every side.
                    const struct
                    {
                        int32_t size;
                        int16_t originX, originY;
                    } frames[] = {{2 * ppem, int16_t(ppem / 2), int16_t(ppem / 2)},
                                  {ppem / 2, int16_t(-ppem / 4), int16_t(-ppem / 4)}};
                    for (const auto& frame : frames) {
                        for (const bool bottomUp : {true, false}) {
                            SCOPED_TRACE(testing::Message()
                                         << "glyph " << index << " at " << ppem
                                         << (grey ? " grey" : " one bit") << " in " << frame.size
                                         << (bottomUp ? " bottom-up" : " top-down"));
                            const size_t bytes = size_t(frame.size) * size_t(frame.size);
                            std::vector<uint8_t> byRuns(bytes), byPixels(bytes);
                            // The background takes the values 0, 3, 1, 4, 2 in turn, so pixels
                            // that one path writes as 0 and the other leaves alone show up as a
                            // difference.
                            for (size_t i = 0; i < bytes; ++i)
                                byRuns[i] = byPixels[i] = static_cast<uint8_t>(i * 13 % 5);
                            // Each half goes through uint16_t first. A negative value widened
                            // directly would be sign-extended and fill the high half: -3 must
                            // enter as 0xFFFD, not 0xFFFFFFFD, or the x origin would be lost in
                            // the OR.
                            const uint32_t origin = uint32_t(uint16_t(frame.originY))
                                                    | uint32_t(uint16_t(frame.originX)) << 16;
                            sweptPixelMapBT up[2];
                            sweptPixelMapTB down[2];
                            // A private copy of the table, so clearing putRun leaves the shared
                            // one untouched. It has to outlive the draws below, because the second
                            // sink keeps only a pointer to it.
                            sgSweptPixelMapTable perPixel =
                                bottomUp ? sarith::olf::sg_SweptPixelMapBT_vtable
                                         : sarith::olf::sg_SweptPixelMapTB_vtable;
                            perPixel.putRun = nullptr;
                            tagCgSweptPixelMap* sinks[2];
                            uint8_t* bitmaps[2] = {byRuns.data(), byPixels.data()};
                            for (int k = 0; k < 2; ++k) {
                                if (bottomUp) {
                                    sarith::olf::sweptPixelMapBT_ctor(
                                        &up[k], bitmaps[k], frame.size, frame.size, origin, 8);
                                    sinks[k] = reinterpret_cast<tagCgSweptPixelMap*>(&up[k]);
                                } else {
                                    sarith::olf::sweptPixelMapTB_ctor(
                                        &down[k], bitmaps[k], frame.size, frame.size, origin, 8);
                                    sinks[k] = reinterpret_cast<tagCgSweptPixelMap*>(&down[k]);
                                }
                            }
                            // This has to follow the constructors, since they set pTable to the
                            // shared table and would undo the change.
                            if (bottomUp)
                                up[1].pTable = &perPixel;
                            else
                                down[1].pTable = &perPixel;
                            for (int k = 0; k < 2; ++k) {
                                // Each draw gets its own cell array, constructed and destroyed
                                // around the call, so nothing gathered for the first sink can
                                // reach the second.
                                tagCDynamicArray cells;
                                f_dy_ar_ct(&cells, 8, 256, 256, 0);
                                EXPECT_EQ(fgRasterizerDraw(&outline, &cells.base, sinks[k],
                                                           grey ? kRasterGray | 1u : 1u, nullptr,
                                                           nullptr),
                                          kFgErrNone);
                                cells.base.base.vt->dt(&cells.base.base);
                            }
                            ASSERT_EQ(byRuns, byPixels);
                            ++compared;
                        }
                    }
                    fgOut_dt(&outline);
                    hints.base.vt->dt(&hints.base);
                }
            }
            // The destructor does not release the object itself, so the scaler is destroyed first
            // and its memory is then freed with PIFree.
            scaler->vt->dt(scaler);
            PIFree(scaler);
        }
    }
    // One glyph gives 16 comparisons: two modes, two sizes, two frames and two row orders. The
    // bound asks for at least two glyphs' worth, so the test cannot pass by drawing nothing.
    EXPECT_GE(compared, 32);
}

// ---- rasterizer

class OlfRasterizerTest : public ::testing::Test
{
protected:
    // Each test gets its own loaded font. Rasterizers are given its address and live in the test
    // bodies, so they are gone before the font is destroyed.
    olftest::LoadedFont shapes{olftest::shapesSpec()};
};

TEST_F(OlfRasterizerTest, SizesArePointsAt96PixelsPerInch)
{
    ASSERT_TRUE(shapes.ok);
    struct Case
    {
        uint32_t width, height;
        int16_t pixelW, pixelH;
    };
    // Pixels are points * 96 / 72, rounded to nearest: 32 gives 42.67 and so 43, 16 gives 21.33
    // and so 21, 1 gives 1.33 and so 1. A height of 0 means the same as the width.
    const Case cases[] = {{32, 0, 43, 43}, {16, 0, 21, 21},  {24, 0, 32, 32},
                          {48, 0, 64, 64}, {24, 48, 32, 64}, {1, 0, 1, 1}};
    // One rasterizer goes through all sizes, up and down, so every setup has to replace what the
    // one before it left.
    Rasterizer r;
    for (const Case& c : cases) {
        ASSERT_TRUE(r.setup(&shapes.font, c.width, c.height, kHint | kGrey, 3));
        EXPECT_EQ(r.ulWidth, c.width);
        EXPECT_EQ(r.ulHeight, c.height ? c.height : c.width);
        EXPECT_EQ(r.sPixelW, c.pixelW);
        EXPECT_EQ(r.sPixelH, c.pixelH);
        // The bitmap is twice the glyph size in both directions, which leaves half an em around
        // the em box for ink that reaches outside it.
        EXPECT_EQ(r.lPitch, 2 * c.pixelW);
        EXPECT_EQ(r.lRows, 2 * c.pixelH);
        EXPECT_EQ(r.lUnitsPerEm, 256);
        EXPECT_EQ(r.sAscender, 220);
        // At 32 pixels this is 32 * 220 / 256 = 27.5, plus 0.5, cut to 28. The vertical origin
        // below then comes to 64 - 16 - 28 = 20.
        EXPECT_EQ(r.sAscentPx, int16_t(float(c.pixelH) * 220.0f / 256.0f + 0.5f));
        EXPECT_EQ(r.sOriginX, c.pixelW >> 1);
        EXPECT_EQ(r.sOriginY, 2 * c.pixelH - (c.pixelH >> 1) - r.sAscentPx);
        EXPECT_EQ(r.ulDrawFlags, 9u);
        EXPECT_EQ(r.lBold, 3);
        EXPECT_NE(r.pBitmap, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.pBitmap) % 16, 0u);
    }
    ASSERT_TRUE(r.setup(&shapes.font, 24, 0, kHint, -1));
    EXPECT_EQ(r.ulDrawFlags, 1u);
}

// A setup that fails must also drop the previous binding, so each case starts with one that
// succeeds. Otherwise a caller who ignores the result would go on drawing with the old font and
// size.
TEST_F(OlfRasterizerTest, RefusedSetupsLeaveItUnbound)
{
    ASSERT_TRUE(shapes.ok);
    Font empty;
    struct Case
    {
        const char* name;
        Font* font;
        uint32_t width;
    };
    const Case cases[] = {
        {"null_font", nullptr, 24},
        {"zero_width", &shapes.font, 0},
        {"empty_font", &empty, 24},
        {"beyond_largest_size", &shapes.font, 769}, // 1025 pixels
        {"huge", &shapes.font, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Rasterizer r;
        ASSERT_TRUE(r.setup(&shapes.font, 24, 0, kHint, -1));
        EXPECT_FALSE(r.setup(c.font, c.width, 0, kHint, -1)) << c.name;
        EXPECT_FALSE(r.isSetUp()) << c.name;
        EXPECT_EQ(r.pBitmap, nullptr) << c.name;
        EXPECT_FALSE(r.rasterizeByCode(olftest::kSquare, false, Rasterizer::ITALIC_NONE));
        EXPECT_FALSE(r.rasterizeByGlyphIndex(0, false, Rasterizer::ITALIC_NONE));
    }
    Rasterizer largest;
    EXPECT_TRUE(largest.setup(&shapes.font, 768, 0, kHint, -1)) << "1024 pixels";
    // reset leads to the same unbound state as a refused setup and clears the flags too.
    largest.reset();
    EXPECT_FALSE(largest.isSetUp());
    EXPECT_EQ(largest.ulFlags, 0u);
}

// The 20 x 20 square at 24 points (32 pixels, 8 units a pixel). Monochrome conversion gives the
// exact box; the grey mode's stem-hint parameters add a quarter pixel to every coordinate, so its
// box gains a partly covered row and column while the ink stays the square's area.
TEST_F(OlfRasterizerTest, SquareBlackBoxInEveryMode)
{
    ASSERT_TRUE(shapes.ok);
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint8_t full;
    };
    const Case cases[] = {
        {"mono16", kHint | k16, 15},      {"mono_unhinted", k16, 15},
        {"mono256_up", kHint | kUp, 255}, {"grey16", kHint | kGrey | k16, 15},
        {"grey256", kHint | kGrey, 255},  {"grey16_up", kHint | kGrey | k16 | kUp, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rasterizer r;
        ASSERT_TRUE(r.setup(&shapes.font, 24, 0, c.flags, -1));
        ASSERT_EQ(r.sAscentPx, 28);
        ASSERT_EQ(r.sOriginY, 20);
        ASSERT_TRUE(r.rasterizeByCode(olftest::kSquare, false, Rasterizer::ITALIC_NONE));
        // At 8 units a pixel, the advance of 28 pixels stands for 224 font units.
        EXPECT_EQ(r.lAdvance, 28);
        // Column 20 is the pen origin, 16, plus the 4 pixels between the pen and the ink. The
        // offset checked next is the same distance without the origin.
        EXPECT_EQ(r.lBoxLeft, 16 + 4);
        EXPECT_EQ(r.lOffsetX, 4);
        // Rows of pixel y (y up from the baseline): top-down 64 - (y + 20), bottom-up y + 20.
        const bool up = (c.flags & kUp) != 0;
        const bool grey = (c.flags & kGrey) != 0;
        const int32_t extra = grey ? 1 : 0;
        // The box top is the row of the highest ink in either order, so bottom-up it is the
        // largest row index. Without grey it is 64 - 39 = 25 top-down and 39 bottom-up; the extra
        // grey row makes these 24 and 40.
        const int32_t top = up ? 19 + extra + 20 : 64 - (19 + extra + 20);
        EXPECT_EQ(r.lBoxWidth, 20 + extra);
        EXPECT_EQ(r.lBoxHeight, 20 + extra);
        EXPECT_EQ(r.lBoxTop, top);
        EXPECT_EQ(r.lOffsetY, top - 20);
        // This is the smallest row index with ink: the top edge when top-down, the baseline row
        // when bottom-up. It differs from the box top in the second case, so the scan below needs
        // it separately.
        const int32_t firstRow = up ? 20 : 25 - extra;
        uint64_t ink = 0;
        for (int32_t row = 0; row < r.lRows; ++row)
            for (int32_t col = 0; col < r.lPitch; ++col) {
                const uint8_t v = r.pBitmap[row * r.lPitch + col];
                ink += v;
                const bool inBox =
                    col >= 20 && col < 40 + extra && row >= firstRow && row < firstRow + 20 + extra;
                if (!inBox) {
                    ASSERT_EQ(v, 0) << row << "," << col;
                }
                // The inside, away from the partly covered edges, is fully covered.
                const bool inside = col > 20 && col < 39 && row > firstRow && row < firstRow + 19;
                if (inside) {
                    ASSERT_EQ(v, c.full) << row << "," << col;
                }
            }
        // Dividing by the full level turns the sum into pixels: 20 * 20 = 400. Without grey this
        // is exact. In grey the quarter and three-quarter edges add up to whole pixels, but each
        // one is rounded to a level, hence the tolerance.
        const double area = double(ink) / c.full;
        EXPECT_NEAR(area, 400.0, grey ? 12.0 : 0.0);
    }
}

TEST_F(OlfRasterizerTest, SpaceHasNoInkButItsAdvance)
{
    ASSERT_TRUE(shapes.ok);
    Rasterizer r;
    ASSERT_TRUE(r.setup(&shapes.font, 24, 0, kHint | kGrey | k16, -1));
    // The square is drawn first so that the bitmap holds ink, which the inkless glyph after it
    // must clear.
    ASSERT_TRUE(r.rasterizeByCode(olftest::kSquare, false, Rasterizer::ITALIC_NONE));
    ASSERT_TRUE(r.rasterizeByCode(olftest::kSpace, false, Rasterizer::ITALIC_NONE));
    EXPECT_EQ(r.lBoxLeft, 0);
    EXPECT_EQ(r.lBoxTop, 0);
    EXPECT_EQ(r.lBoxWidth, 0);
    EXPECT_EQ(r.lBoxHeight, 0);
    // Offsets are the box position minus the origin, and an empty box sits at 0, so they come out
    // as the negated origin and not as 0.
    EXPECT_EQ(r.lOffsetX, -r.sOriginX);
    EXPECT_EQ(r.lOffsetY, -r.sOriginY);
    EXPECT_EQ(r.lAdvance, 10);
    for (int32_t i = 0; i < r.lPitch * r.lRows; ++i)
        ASSERT_EQ(r.pBitmap[i], 0) << "the previous glyph is cleared away";
}

// The code type is fixed when the rasterizer is constructed and is independent of the font's own
// encoding, so the first four cases cross both code types with both kinds of font and must all
// reach the same glyph.
TEST_F(OlfRasterizerTest, CodeTypesAndMissingGlyphs)
{
    ASSERT_TRUE(shapes.ok);
    olftest::LoadedFont sjisFont(olftest::shapesSpec(olfgen::Variant::Normal, true));
    ASSERT_TRUE(sjisFont.ok);
    struct Case
    {
        const char* name;
        Font* font;
        int32_t codeType;
        uint16_t code;
        bool found;
    };
    const Case cases[] = {
        {"ucs_in_unicode_font", &shapes.font, 3, olftest::kHiraganaA, true},
        {"ucs_in_sjis_font", &sjisFont.font, 3, olftest::kHiraganaA, true},
        {"sjis_in_unicode_font", &shapes.font, 2, olftest::kSjisHiraganaA, true},
        {"sjis_in_sjis_font", &sjisFont.font, 2, olftest::kSjisHiraganaA, true},
        {"absent", &shapes.font, 3, olftest::kAbsent, false},
        {"sjis_code_taken_as_ucs", &shapes.font, 3, olftest::kSjisHiraganaA, false},
        {"unknown_code_type", &shapes.font, 7, olftest::kHiraganaA, false},
    };
    for (const Case& c : cases) {
        Rasterizer r(c.codeType);
        // Setup succeeds even for the unknown code type. Only the lookup fails, as it does for a
        // code the font lacks.
        ASSERT_TRUE(r.setup(c.font, 24, 0, kHint | k16, -1)) << c.name;
        EXPECT_EQ(r.rasterizeByCode(c.code, false, Rasterizer::ITALIC_NONE), c.found) << c.name;
        if (c.found) {
            // Two 12 x 12 squares 4 pixels apart.
            EXPECT_EQ(r.lBoxWidth, 28) << c.name;
            EXPECT_EQ(r.lBoxHeight, 12) << c.name;
            EXPECT_EQ(r.lOffsetX, 2) << c.name;
        }
    }
    Rasterizer r;
    ASSERT_TRUE(r.setup(&shapes.font, 24, 0, kHint, -1));
    EXPECT_FALSE(r.rasterizeByGlyphIndex(0xFFFF, false, Rasterizer::ITALIC_NONE));
    EXPECT_FALSE(r.rasterizeByGlyphIndex(500, false, Rasterizer::ITALIC_NONE));
    EXPECT_TRUE(r.rasterizeByCode(olftest::kSquare, false, Rasterizer::ITALIC_NONE))
        << "a failed glyph leaves the rasterizer usable";
    EXPECT_EQ(r.lBoxWidth, 20);
}

// Slant moves the top of the tall bar to the right by about tan(angle) x height. Bold widens
// strokes by its strength in pixels whichever way the font winds its contours.
TEST_F(OlfRasterizerTest, ItalicAndBoldChangeTheBox)
{
    ASSERT_TRUE(shapes.ok);
    Rasterizer r;
    ASSERT_TRUE(r.setup(&shapes.font, 24, 0, kHint | k16, -1));
    ASSERT_TRUE(r.rasterizeByCode(olftest::kTall, false, Rasterizer::ITALIC_NONE));
    EXPECT_EQ(r.lBoxWidth, 8);
    EXPECT_EQ(r.lBoxHeight, 24);
    int32_t previous = r.lBoxWidth;
    for (Rasterizer::ItalicAngleType italic :
         {Rasterizer::ITALIC_10, Rasterizer::ITALIC_12, Rasterizer::ITALIC_15}) {
        // The height stays at 24 because the slant moves points sideways only. At 15 degrees the
        // top moves by about 0.268 * 24 = 6.4 pixels, which stays under the bound of a third of
        // the height plus 2 pixels for rounding.
        ASSERT_TRUE(r.rasterizeByCode(olftest::kTall, false, italic));
        EXPECT_GT(r.lBoxWidth, previous) << "steeper slant, wider box";
        EXPECT_LE(r.lBoxWidth, 8 + 24 / 3 + 2);
        EXPECT_EQ(r.lBoxHeight, 24);
        previous = r.lBoxWidth;
    }

    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.glyphs.push_back(olftest::box(spec, 'C', 8, 0, 8, 24, 24)); // clockwise
    olfgen::Glyph ccw = olftest::box(spec, 'D', 8, 0, 8, 24, 24);
    // Reversing the order of the points turns the winding round and leaves the shape as it was, so
    // both glyphs must grow by the same amount.
    std::reverse(ccw.contours[0].points.begin(), ccw.contours[0].points.end());
    spec.glyphs.push_back(ccw);
    olftest::LoadedFont wound(spec);
    ASSERT_TRUE(wound.ok);
    Rasterizer grey;
    ASSERT_TRUE(grey.setup(&wound.font, 24, 0, kGrey | k16, -1));
    for (uint16_t code : {uint16_t('C'), uint16_t('D')}) {
        ASSERT_TRUE(grey.rasterizeByCode(code, false, Rasterizer::ITALIC_NONE));
        const int32_t upright = grey.lBoxWidth;
        for (int32_t strength : {1, 2, 4}) {
            // The strength is read at each call, so it can be changed between glyphs without
            // another setup.
            grey.lBold = strength;
            ASSERT_TRUE(grey.rasterizeByCode(code, true, Rasterizer::ITALIC_NONE));
            EXPECT_EQ(grey.lBoxWidth, upright + strength) << char(code) << strength;
        }
        // The strength is still 4 at this point. Only the bold argument decides whether it is
        // applied.
        ASSERT_TRUE(grey.rasterizeByCode(code, false, Rasterizer::ITALIC_NONE));
        EXPECT_EQ(grey.lBoxWidth, upright) << "bold is a per-call option";
    }
    // A ring: the outside grows and the counter shrinks, so the wall at mid height thickens.
    Rasterizer ring;
    ASSERT_TRUE(ring.setup(&shapes.font, 24, 0, kGrey | k16, -1));
    // Counts the inked pixels on the middle row of the current box, which crosses both walls of
    // the ring. It reads the live bitmap and box, so it has to be called before the next glyph is
    // drawn. Going down from the box top by half the height is right for top-down rows only.
    auto wall = [&ring]() {
        const uint8_t* row =
            ring.pBitmap + size_t(ring.lBoxTop + ring.lBoxHeight / 2) * ring.lPitch;
        int32_t inked = 0;
        for (int32_t c = 0; c < ring.lPitch; ++c)
            inked += row[c] != 0;
        return inked;
    };
    ASSERT_TRUE(ring.rasterizeByCode(olftest::kRing, false, Rasterizer::ITALIC_NONE));
    const int32_t ringWidth = ring.lBoxWidth, ringWall = wall();
    ring.lBold = 2;
    ASSERT_TRUE(ring.rasterizeByCode(olftest::kRing, true, Rasterizer::ITALIC_NONE));
    EXPECT_EQ(ring.lBoxWidth, ringWidth + 2);
    EXPECT_EQ(wall(), ringWall + 4) << "2 more on the outside, 2 more into the counter";

    grey.lBold = 0x7FFFFFFF; // bounded before it reaches the converter
    ASSERT_TRUE(grey.rasterizeByCode('D', true, Rasterizer::ITALIC_15));
    EXPECT_LE(grey.lBoxLeft + grey.lBoxWidth, grey.lPitch);
}

// detectBlackBox works from the bitmap alone: any byte other than 0 counts as ink. Two pixels set
// by hand at row 3, column 5 and row 7, column 2 give columns 2 to 5 and rows 3 to 7, so a box of
// 4 by 5.
TEST_F(OlfRasterizerTest, DetectBlackBoxRescansTheBitmap)
{
    ASSERT_TRUE(shapes.ok);
    for (uint32_t flags : {kHint | k16, kHint | k16 | kUp}) {
        Rasterizer r;
        ASSERT_TRUE(r.setup(&shapes.font, 24, 0, flags, -1));
        ASSERT_TRUE(r.rasterizeByCode(olftest::kDot, false, Rasterizer::ITALIC_NONE));
        EXPECT_EQ(r.lBoxWidth, 1);
        EXPECT_EQ(r.lBoxHeight, 1);
        const int32_t offsetX = r.lOffsetX;
        std::memset(r.pBitmap, 0, size_t(r.lPitch * r.lRows));
        r.pBitmap[3 * r.lPitch + 5] = 1;
        r.pBitmap[7 * r.lPitch + 2] = 1;
        r.detectBlackBox();
        EXPECT_EQ(r.lBoxLeft, 2);
        // Bottom-up, the topmost ink lies on the largest row index, so the same bitmap reports row
        // 7 instead of 3.
        EXPECT_EQ(r.lBoxTop, (flags & kUp) ? 7 : 3);
        EXPECT_EQ(r.lBoxWidth, 4);
        EXPECT_EQ(r.lBoxHeight, 5);
        EXPECT_EQ(r.lOffsetX, offsetX) << "offsets are left as they are";
        std::memset(r.pBitmap, 0, size_t(r.lPitch * r.lRows));
        r.detectBlackBox();
        EXPECT_EQ(r.lBoxWidth, 0);
        EXPECT_EQ(r.lBoxHeight, 0);
    }
}

// A glyph far larger than its em box (outside the half-em margin) is clipped at the bitmap.
TEST(OlfRasterizerClipTest, OutlinesBeyondTheMarginAreClipped)
{
    olfgen::FontSpec spec = olfgen::oneKSpec();
    spec.glyphs.push_back(olfgen::squareGlyph('W', -900, -900, 1900, 1900));
    olftest::LoadedFont font(spec);
    ASSERT_TRUE(font.ok);
    Rasterizer r;
    // The bitmap is therefore 16 by 16. Bold and the steepest slant are added on the next call to
    // push the outline out still further.
    ASSERT_TRUE(r.setup(&font.font, 6, 0, kHint | kGrey | k16, -1)); // 8 pixels
    ASSERT_TRUE(r.rasterizeByCode('W', true, Rasterizer::ITALIC_15));
    EXPECT_LE(r.lBoxLeft + r.lBoxWidth, r.lPitch);
    EXPECT_LE(r.lBoxHeight, r.lRows);
}

#ifdef RC_OLF_FREETYPE
// Letters of the installed free font, converted: every glyph renders at every size with ink
// inside its bitmap, and box and advance grow with the size.
TEST(OlfRasterizerConvertedTest, RealGlyphsScaleWithTheSize)
{
    // Only letters are taken, because the loop below demands a box with some width and a positive
    // advance from every glyph, which a space would not give.
    std::vector<uint32_t> codes;
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
        codes.push_back(c);
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        codes.push_back(c);
    olfgen::FontSpec spec;
    std::string error;
    // Without the font there is nothing to check, so the test is reported as skipped, with the
    // reason, instead of failing.
    if (!olftest::convertedSpec(codes, &spec, &error))
        GTEST_SKIP() << "no converted font: " << error;
    olftest::LoadedFont font(spec);
    ASSERT_TRUE(font.ok);
    Rasterizer small, large;
    ASSERT_TRUE(small.setup(&font.font, 24, 0, kHint | kGrey | k16, -1));
    ASSERT_TRUE(large.setup(&font.font, 48, 0, kHint | kGrey | k16, -1));
    for (uint32_t code : codes) {
        SCOPED_TRACE(std::string(1, char(code)));
        ASSERT_TRUE(small.rasterizeByCode(uint16_t(code), false, Rasterizer::ITALIC_NONE));
        ASSERT_TRUE(large.rasterizeByCode(uint16_t(code), false, Rasterizer::ITALIC_NONE));
        for (const Rasterizer* r : {&small, &large}) {
            EXPECT_GT(r->lBoxWidth, 0);
            EXPECT_GT(r->lAdvance, 0);
            EXPECT_LE(r->lBoxLeft + r->lBoxWidth, r->lPitch);
            EXPECT_LE(r->lBoxTop + r->lBoxHeight, r->lRows);
            // The ink lies around the pen origin's em box, not at the bitmap's edge.
            EXPECT_GT(r->lBoxTop, 0);
            EXPECT_GT(r->lBoxLeft, 0);
        }
        // Each advance is rounded by itself. Half a pixel of rounding at the small size doubles to
        // 1 and the large size adds up to another half, so an exact factor of 2 cannot be
        // expected. The box height gets one pixel more, since partly covered rows count in full.
        EXPECT_NEAR(large.lAdvance, 2 * small.lAdvance, 2);
        EXPECT_NEAR(large.lBoxHeight, 2 * small.lBoxHeight, 3);
    }
    // Capitals stand on the baseline: their ink ends on the pen origin's row.
    ASSERT_TRUE(small.rasterizeByCode('H', false, Rasterizer::ITALIC_NONE));
    // Top-down, pixel y lies on row lRows - (y + sOriginY). The last inked row is the box top plus
    // its height minus 1, and a tolerance of one row allows for the grey mode's quarter-pixel
    // shift.
    const int32_t baselineRow = small.lRows - small.sOriginY; // pixel y = 0, top-down
    EXPECT_NEAR(small.lBoxTop + small.lBoxHeight - 1, baselineRow, 1);
    EXPECT_NEAR(small.lBoxHeight, 23, 2) << "cap height of about 0.73 em at 32 pixels";
}
#endif

} // namespace
} // namespace olfrastertest
