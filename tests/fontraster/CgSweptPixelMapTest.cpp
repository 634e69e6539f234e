// The pixel sink's run call: what the converters hand over through it, and that a sink taking
// it draws exactly what the per-pixel protocol draws, over every glyph of a converted free font
// in grey and in one bit, plain, slanted and emboldened.
#include "fontraster/CfFont.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CsScaler.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tests/fontraster/RasterTestSupport.h"
#include "tools/olfgen/OlfGenFreeType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace sweptpixelmaptest {

using rastertest::Outline;
using rastertest::PixelMap;
using rastertest::RecordingSink;
using rastertest::Store;

namespace {

std::vector<std::string> drawn(tagCgOutline* outline, uint32_t flags, bool runs)
{
    Store store;
    RecordingSink sink(runs);
    EXPECT_EQ(fgRasterizerDraw(outline, store.get(), sink.get(), flags, nullptr, nullptr), 0);
    return sink.calls;
}

} // namespace

// A grey row hands over its cells' pixels and what lies between them in one run: the covered
// pixels at their levels, the uncovered ones (between the strokes, at a cell without coverage)
// as 0. A wide uncovered gap ends the run instead.
TEST(SweptPixelMap, GreyRunsCarryTheRowBetweenItsCells)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> squares; // left columns of one-pixel squares on row 0
        std::vector<std::string> perPixel, runs;
    };
    const Case cases[] = {
        {"one square: full, then the empty pixel of its right edge",
         {0},
         {"point 0 0", "gray 4095", "point 1 0"},
         {"run 0 0: 4095 0"}},
        {"a narrow gap is handed over as 0",
         {0, 4},
         {"point 0 0", "gray 4095", "point 1 0", "point 4 0", "gray 4095", "point 5 0"},
         {"run 0 0: 4095 0 0 0 4095 0"}},
        {"a wide gap ends the run",
         {0, 30},
         {"point 0 0", "gray 4095", "point 1 0", "point 30 0", "gray 4095", "point 31 0"},
         {"run 0 0: 4095 0", "run 30 0: 4095 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outline squares;
        for (int32_t left : c.squares)
            squares.rect(64 * left, 0, 64 * left + 64, 64);
        EXPECT_EQ(drawn(&squares.o, kRasterGray, false), c.perPixel);
        EXPECT_EQ(drawn(&squares.o, kRasterGray, true), c.runs);
    }
    // Covered pixels between cells take the cover's level in the run.
    Outline wide;
    wide.rect(0, 0, 640, 64);
    std::string row = "run 0 0:";
    for (int i = 0; i < 10; ++i)
        row += " 4095";
    EXPECT_EQ(drawn(&wide.o, kRasterGray, true), (std::vector<std::string>{row + " 0"}));
}

// Rows wider than what one run call carries (in grey the gathered levels, in one bit the table
// of full levels) and covered gaps wider than what a run carries through: split into several
// calls, they draw what the per-pixel protocol draws.
TEST(SweptPixelMap, WideRowsAreSplitIntoRunsThatDrawAsPixelsDo)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::pair<int32_t, int32_t>>> polygons; // 26.6 corners
        int32_t pixels; // at least this many set: the shape was drawn
    };
    const Case cases[] = {
        {"a row of 700 pixels with cut ends",
         {{{10, 0}, {44830, 0}, {44830, 100}, {10, 100}}},
         650},
        {"two strokes 300 pixels apart",
         {{{0, 0}, {200, 0}, {200, 300}, {0, 300}},
          {{19400, 0}, {19600, 0}, {19600, 300}, {19400, 300}}},
         20},
        {"a slanted band 400 pixels long", {{{0, 0}, {25600, 600}, {25600, 900}, {0, 300}}}, 1500},
        {"a wedge: a cell in each of 300 pixels of a row", {{{0, 0}, {19200, 64}, {0, 64}}}, 290},
    };
    // A comb of 60 teeth of a pixel, five pixels apart and a quarter pixel off the grid: a row
    // of cells with short gaps between them, wider than one run.
    Case comb{"a comb of 60 teeth over 300 pixels", {}, 60};
    for (int32_t k = 0; k < 60; ++k) {
        const int32_t left = 64 * 5 * k + 16;
        comb.polygons.push_back({{left, 0}, {left + 64, 0}, {left + 64, 200}, {left, 200}});
    }
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(comb);
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        Outline shape;
        for (const auto& corners : c.polygons)
            shape.polygon(corners);
        for (const uint32_t path : {uint32_t{kRasterGray}, 1u}) {
            SCOPED_TRACE(path == kRasterGray ? "grey" : "one bit");
            PixelMap pixels(-2, -2, 720, 20);
            PixelMap runs(-2, -2, 720, 20, true);
            Store store;
            ASSERT_EQ(fgRasterizerDraw(&shape.o, store.get(), pixels.get(), path, nullptr, nullptr),
                      0);
            ASSERT_EQ(fgRasterizerDraw(&shape.o, store.get(), runs.get(), path, nullptr, nullptr),
                      0);
            EXPECT_TRUE(runs.samePicture(pixels));
            EXPECT_EQ(runs.outside, pixels.outside);
            EXPECT_EQ(runs.badRuns, 0);
            EXPECT_GE(runs.runCalls, 2) << "one run could not carry the row";
            EXPECT_GE(pixels.setCount(), c.pixels);
        }
    }
}

// In one bit the row pass's runs come through the run call at full level; the column pass and
// the drop-out pixels keep the per-pixel calls.
TEST(SweptPixelMap, OneBitRowRunsComeAsRunsAndTheRestPixelByPixel)
{
    Outline bar;
    bar.rect(20, 0, 200, 64); // pixel centres 0, 1 and 2 inside
    const std::vector<std::string> perPixel = drawn(&bar.o, 2, false);
    std::vector<std::string> expected;
    const std::vector<std::string> rowRun = {"point 0 0", "on", "skip 1", "on",
                                             "skip 1",    "on", "skip 1"};
    auto found = std::search(perPixel.begin(), perPixel.end(), rowRun.begin(), rowRun.end());
    ASSERT_NE(found, perPixel.end());
    expected.insert(expected.end(), perPixel.begin(), found);
    expected.push_back("run 0 0: 4095 4095 4095");
    expected.insert(expected.end(), found + static_cast<std::ptrdiff_t>(rowRun.size()),
                    perPixel.end());
    EXPECT_EQ(drawn(&bar.o, 2, true), expected);
}

// The pixel box of a scaled outline's points and controls, with room for the slant and the
// strength: the picture a draw must land in.
struct Box
{
    int32_t left, bottom, width, height;
};

Box boxOf(tagCgOutline* outline, int32_t margin)
{
    int32_t left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;
    auto take = [&](int32_t x, int32_t y) {
        left = std::min(left, x >> 6);
        right = std::max(right, (x + 63) >> 6);
        bottom = std::min(bottom, y >> 6);
        top = std::max(top, (y + 63) >> 6);
    };
    for (uint32_t c = 0; c < outline->contourCount; ++c) {
        const tagCgPoint* points = fgOutGetArray(outline, c);
        for (uint32_t i = 0; i < fgOutSize(outline, c); ++i) {
            take(points[i].x, points[i].y);
            take(points[i].c1x, points[i].c1y);
            take(points[i].c2x, points[i].c2y);
        }
    }
    if (left > right)
        return Box{0, 0, 1, 1};
    return Box{left - margin, bottom - margin, right - left + 2 * margin,
               top - bottom + 2 * margin};
}

// Every glyph of the converted font at three sizes, in grey and in one bit with drop-out
// control, plain, slanted and emboldened: 18 renders per glyph, each through a sink with the
// run call and through the same sink without it, the pictures compared pixel by pixel.
TEST(SweptPixelMap, RunsDrawEveryGlyphAsThePerPixelProtocol)
{
    olfgen::ConvertOptions options;
    options.maxGlyphs = 2000;
    olfgen::ConvertResult converted;
    std::string error;
    if (!olfgen::convertFont(olfgen::defaultFontPath(), options, &converted, &error))
        GTEST_SKIP() << olfgen::defaultFontPath() << " is not installed (scripts/deps.sh)";
    const std::vector<uint8_t> image = fonttest::buildFont(converted.spec);
    fonttest::OpenFont font(image);
    ASSERT_NE(font.font, nullptr);
    ASSERT_EQ(font.result, kFgErrNone);
    tagCfFont* f = &font.font->base;
    tagCsScaler scaler;
    fsScaler_ct(&scaler, converted.spec.unitsPerEm);
    tagCgItalicBlues italic;
    fgiBlue_ct(&italic, 2);
    Outline source, scaled;
    Store store(4096, 4096);
    const int16_t sizes[] = {9, 24, 48};
    const uint32_t paths[] = {kRasterGray, 1};
    int32_t renders = 0;
    int32_t mismatches = 0;
    int64_t ink = 0;
    int64_t runCalls = 0;
    for (const olfgen::Glyph& glyph : converted.spec.glyphs) {
        fgOutClear(&source.o);
        ASSERT_EQ(f->vt->Get_2(f, f->nativeEncoding, glyph.code, nullptr, &source.o), kFgErrNone)
            << glyph.code;
        for (int16_t ppem : sizes) {
            scaler.vt->SetScale(&scaler, tagCsScale{ppem, ppem});
            ASSERT_EQ(scaler.vt->ScaleGlyph(&scaler, &source.o, &scaled.o, nullptr), kFgErrNone);
            tagCgBoldBlues bold;
            fgBBlue_ct(&bold, ppem);
            const Box box = boxOf(&scaled.o, ppem / 2 + 2);
            PixelMap pixels(box.left, box.bottom, box.width, box.height);
            PixelMap runs(box.left, box.bottom, box.width, box.height, true);
            for (uint32_t path : paths) {
                for (int modifier = 0; modifier < 3; ++modifier) {
                    const tagCgItalicBlues* slant = modifier == 1 ? &italic : nullptr;
                    const tagCgBoldBlues* heavy = modifier == 2 ? &bold : nullptr;
                    pixels.clear();
                    runs.clear();
                    ASSERT_EQ(
                        fgRasterizerDraw(&scaled.o, store.get(), pixels.get(), path, slant, heavy),
                        kFgErrNone);
                    ASSERT_EQ(
                        fgRasterizerDraw(&scaled.o, store.get(), runs.get(), path, slant, heavy),
                        kFgErrNone);
                    ++renders;
                    if (path == kRasterGray && modifier == 0)
                        ink += pixels.sum();
                    if (runs.samePicture(pixels) && runs.outside == pixels.outside)
                        continue;
                    // The first few differences are named; the count says how many there are.
                    if (++mismatches <= 5)
                        ADD_FAILURE() << "glyph " << glyph.code << " at " << ppem
                                      << (path == kRasterGray ? " in grey" : " in one bit")
                                      << (modifier == 1   ? ", slanted"
                                          : modifier == 2 ? ", emboldened"
                                                          : "")
                                      << " draws differently through the run call";
                }
            }
            ASSERT_EQ(runs.badRuns, 0) << "runs without pixels or beyond full";
            ASSERT_EQ(pixels.runCalls, 0) << "the run call reached a sink without it";
            runCalls += runs.runCalls;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(renders, 18 * static_cast<int32_t>(converted.spec.glyphs.size()));
    EXPECT_GT(ink, 0);
    EXPECT_GT(runCalls, renders) << "most renders hand over several runs";
}

} // namespace sweptpixelmaptest
