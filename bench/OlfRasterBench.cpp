// Grey rendering of every glyph of a converted 2,000-glyph font (DejaVu Sans through
// tools/olfgen) at 24 and 48 pixels, against FreeType rendering the same font's outlines without
// hinting at the same sizes, in the same iterations:
// - BM_OlfDrawVsFreeType: the rasterisers alone, from outlines scaled beforehand (ours by the
//   plain scaler, FreeType's by FT_Load_Glyph), each into an 8-bit bitmap of the glyph's box;
// - BM_OlfGlyphVsFreeType: the whole glyph road, charstring to pixels (fetch, interpret, scale,
//   draw) against FT_Load_Glyph and FT_Render_Glyph.
// The counter "ratio" is FreeType's median time over ours: above 1 means ours is faster. The
// drawing benchmark also splits our time into render, order and sweep (with the sink) per glyph.
// FreeType is linked into this benchmark only.
#include "bench/BenchStats.h"
#include "fontraster/CArray.h"
#include "fontraster/CfAccessor.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgGrayLtSegCells.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CgSweptPixelMap.h"
#include "fontraster/CsScaler.h"
#include "fontraster/OlfFont.h"
#include "fontraster/PIHooks.h"
#include "tools/olfgen/OlfGenFreeType.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kGlyphCount = 2000;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "OlfRasterBench: %s\n", what.c_str());
    std::abort();
}

// An 8-bit bitmap over a glyph's pixel box, rows top first as FreeType fills them; our sink
// writes into it through the rasteriser's run call (the per-pixel operations serve the single
// pixels), clipping to the box.
struct Bitmap
{
    std::vector<uint8_t> pixels;
    int32_t left = 0, top = 0, width = 0, rows = 0;

    void reset(int32_t l, int32_t b, int32_t r, int32_t t)
    {
        left = l;
        top = t;
        width = r - l;
        rows = t - b;
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(rows);
        if (pixels.size() < bytes)
            pixels.resize(bytes);
        std::memset(pixels.data(), 0, bytes);
    }
};

// Our levels 0..4095 as FreeType's 0..255, rounded: one look-up per pixel in the sink.
struct ByteLevels
{
    uint8_t of[kCgGrayFull + 1];
    ByteLevels()
    {
        for (uint32_t level = 0; level <= kCgGrayFull; ++level)
            of[level] = static_cast<uint8_t>((level * 255 + 2047) / 4095);
    }
};
const ByteLevels kByteLevels;

struct BitmapSink
{
    tagCgSweptPixelMap base;
    Bitmap* bitmap;
    uint8_t* row; // the current pixel's row, null outside the box
    int32_t column;

    uint8_t* current() const
    {
        return row && column >= 0 && column < bitmap->width ? row + column : nullptr;
    }
    static BitmapSink* self(tagCgSweptPixelMap* s) { return reinterpret_cast<BitmapSink*>(s); }
    static void dt(tagCgSweptPixelMap*) {}
    static void point(tagCgSweptPixelMap* s, int32_t px, int32_t py)
    {
        BitmapSink* k = self(s);
        const int32_t r = k->bitmap->top - 1 - py;
        k->row = r >= 0 && r < k->bitmap->rows
                     ? k->bitmap->pixels.data() + static_cast<size_t>(r) * k->bitmap->width
                     : nullptr;
        k->column = px - k->bitmap->left;
    }
    static void skip(tagCgSweptPixelMap* s, int32_t n) { self(s)->column += n; }
    static void gray(tagCgSweptPixelMap* s, uint16_t level)
    {
        if (uint8_t* p = self(s)->current())
            *p = kByteLevels.of[level];
    }
    static void on(tagCgSweptPixelMap* s)
    {
        if (uint8_t* p = self(s)->current())
            *p = 255;
    }
    static int32_t isOn(tagCgSweptPixelMap* s)
    {
        const uint8_t* p = self(s)->current();
        return p && *p != 0;
    }
    static void run(tagCgSweptPixelMap* s, int32_t px, int32_t py, const uint16_t* levels,
                    int32_t count)
    {
        const Bitmap* b = self(s)->bitmap;
        const int32_t r = b->top - 1 - py;
        if (r < 0 || r >= b->rows)
            return;
        uint8_t* row = self(s)->bitmap->pixels.data() + static_cast<size_t>(r) * b->width;
        const int32_t column = px - b->left;
        const int32_t end = column + count < b->width ? column + count : b->width;
        for (int32_t c = column < 0 ? 0 : column; c < end; ++c) {
            const uint16_t level = levels[c - column];
            row[c] = level != 0 ? kByteLevels.of[level] : row[c];
        }
    }
    static constexpr sgSweptPixelMapTable table = {dt, point, skip, gray, on, isOn, run};
};

// Counts the calls a draw makes on its sink, the run call included.
struct CountingSink
{
    tagCgSweptPixelMap base;
    uint64_t calls;

    static void count(tagCgSweptPixelMap* s) { ++reinterpret_cast<CountingSink*>(s)->calls; }
    static void dt(tagCgSweptPixelMap*) {}
    static void point(tagCgSweptPixelMap* s, int32_t, int32_t) { count(s); }
    static void skip(tagCgSweptPixelMap* s, int32_t) { count(s); }
    static void gray(tagCgSweptPixelMap* s, uint16_t) { count(s); }
    static void on(tagCgSweptPixelMap* s) { count(s); }
    static int32_t isOn(tagCgSweptPixelMap* s)
    {
        count(s);
        return 0;
    }
    static void run(tagCgSweptPixelMap* s, int32_t, int32_t, const uint16_t*, int32_t) { count(s); }
    static constexpr sgSweptPixelMapTable table = {dt, point, skip, gray, on, isOn, run};
};

// The converted font, opened as the callers open one, and the same font in FreeType.
struct Fonts
{
    olfgen::ConvertResult converted;
    std::vector<uint8_t> image;
    tagCfMemoryAccessor accessor{};
    fOlfFont font{};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint16_t> codes;
    std::vector<FT_UInt> indices; // FreeType's glyph of each code

    Fonts()
    {
        olfgen::ConvertOptions options;
        options.maxGlyphs = kGlyphCount;
        std::string error;
        if (!olfgen::convertFont(olfgen::defaultFontPath(), options, &converted, &error))
            fail("conversion: " + error);
        if (!olfgen::build(converted.spec, &image, &error))
            fail("writer: " + error);
        ffMemAc_ct(&accessor, image.data(), static_cast<int32_t>(image.size()));
        if (fOlf1KFont_ct(&font, &accessor.base) != 0
            || fOlf1KFontParse(&font, &accessor.base) != 0)
            fail("the converted font does not parse");
        if (FT_Init_FreeType(&library) != 0
            || FT_New_Face(library, olfgen::defaultFontPath(), 0, &face) != 0)
            fail("FreeType cannot open the source font");
        for (const olfgen::Glyph& glyph : converted.spec.glyphs) {
            const FT_UInt index = FT_Get_Char_Index(face, glyph.code);
            if (index == 0)
                continue;
            codes.push_back(glyph.code);
            indices.push_back(index);
        }
        if (codes.size() < kGlyphCount * 9 / 10)
            fail("too few glyphs converted: " + std::to_string(codes.size()));
    }
    int32_t fetch(uint16_t code, tagCgOutline* outline)
    {
        fgOutClear(outline);
        return font.base.vt->Get_2(&font.base, font.base.nativeEncoding, code, nullptr, outline);
    }
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

// The glyph's pixel box from FreeType's control box at the size, shared by both sides so both
// clear and fill the same bitmap.
struct Box
{
    int32_t left, bottom, right, top;
};

Box boxOf(const FT_Outline* outline)
{
    FT_BBox cbox;
    FT_Outline_Get_CBox(outline, &cbox);
    // One pixel of margin: the control boxes of the two outlines differ by the conversion's
    // rounding.
    return Box{static_cast<int32_t>(cbox.xMin >> 6) - 1, static_cast<int32_t>(cbox.yMin >> 6) - 1,
               static_cast<int32_t>((cbox.xMax + 63) >> 6) + 1,
               static_cast<int32_t>((cbox.yMax + 63) >> 6) + 1};
}

// Everything one size needs, scaled beforehand.
struct Prepared
{
    std::vector<tagCgOutline> ours;
    std::vector<FT_Outline> theirs; // translated so the box starts at the bitmap's origin
    std::vector<Box> boxes;
    tagCsScaler scaler{};

    explicit Prepared(int16_t ppem)
    {
        Fonts& f = fonts();
        fsScaler_ct(&scaler, f.converted.spec.unitsPerEm);
        scaler.vt->SetScale(&scaler, tagCsScale{ppem, ppem});
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(ppem));
        tagCgOutline source;
        fgOut_ct(&source, f.converted.spec.unitsPerEm, nullptr);
        ours.resize(f.codes.size());
        theirs.resize(f.codes.size());
        for (size_t i = 0; i < f.codes.size(); ++i) {
            fgOut_ct(&ours[i], f.converted.spec.unitsPerEm, nullptr);
            if (f.fetch(f.codes[i], &source) != 0
                || scaler.vt->ScaleGlyph(&scaler, &source, &ours[i], nullptr) != 0)
                fail("glyph " + std::to_string(f.codes[i]) + " does not load");
            if (FT_Load_Glyph(f.face, f.indices[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
                fail("FreeType cannot load glyph " + std::to_string(f.codes[i]));
            FT_Outline* from = &f.face->glyph->outline;
            boxes.push_back(boxOf(from));
            FT_Outline_New(f.library, static_cast<FT_UInt>(from->n_points), from->n_contours,
                           &theirs[i]);
            FT_Outline_Copy(from, &theirs[i]);
            FT_Outline_Translate(&theirs[i], -64 * boxes[i].left, -64 * boxes[i].bottom);
        }
        fgOut_dt(&source);
    }
    ~Prepared()
    {
        for (tagCgOutline& o : ours)
            fgOut_dt(&o);
        for (FT_Outline& o : theirs)
            FT_Outline_Done(fonts().library, &o);
        scaler.vt->dt(&scaler);
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
};

struct CellStore
{
    tagCDynamicArray cells{};
    CellStore() { f_dy_ar_ct(&cells, 8, 4096, 4096, 1); }
    ~CellStore() { cells.base.base.vt->dt(&cells.base.base); }
};

uint64_t checksum(const Bitmap& bitmap)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(bitmap.width) * bitmap.rows; ++i)
        sum += bitmap.pixels[i];
    return sum;
}

uint64_t drawOurs(Prepared& p, CellStore& store, Bitmap& bitmap)
{
    BitmapSink sink{{&BitmapSink::table}, &bitmap, nullptr, 0};
    uint64_t ink = 0;
    for (size_t i = 0; i < p.ours.size(); ++i) {
        const Box& b = p.boxes[i];
        bitmap.reset(b.left, b.bottom, b.right, b.top);
        if (fgRasterizerDraw(&p.ours[i], &store.cells.base, &sink.base, kRasterGray, nullptr,
                             nullptr)
            != 0)
            fail("draw failed");
        ink += checksum(bitmap);
    }
    return ink;
}

uint64_t drawFreeType(Prepared& p, Bitmap& bitmap)
{
    uint64_t ink = 0;
    for (size_t i = 0; i < p.theirs.size(); ++i) {
        const Box& b = p.boxes[i];
        bitmap.reset(b.left, b.bottom, b.right, b.top);
        FT_Bitmap target = {};
        target.rows = static_cast<unsigned>(bitmap.rows);
        target.width = static_cast<unsigned>(bitmap.width);
        target.pitch = bitmap.width;
        target.buffer = bitmap.pixels.data();
        target.num_grays = 256;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(fonts().library, &p.theirs[i], &target) != 0)
            fail("FreeType draw failed");
        ink += checksum(bitmap);
    }
    return ink;
}

// Where our time goes: the Render pass alone, Render and the ordering, and the whole draw into
// the bitmap (whose rest is the Sweep with the sink's calls), medians of a few passes each. The
// order and sweep figures are differences of medians: rough on a busy machine.
struct Phases
{
    double render, order, sweep; // seconds for all glyphs
};

Phases phasesOf(Prepared& p, CellStore& store, Bitmap& bitmap)
{
    auto timed = [&](int stages) {
        std::vector<double> seconds;
        for (int pass = 0; pass < 7; ++pass) {
            const auto t0 = benchstats::Clock::now();
            if (stages == 3) {
                drawOurs(p, store, bitmap);
            } else {
                for (tagCgOutline& outline : p.ours) {
                    tagCgGrayLtSegCells cells;
                    fgGrayLtSCel_ct(&cells, &store.cells.base, nullptr, nullptr);
                    if (cells.base.vt->Render(&cells.base, &outline, nullptr) != 0)
                        fail("render failed");
                    if (stages == 2)
                        fgGrayLtSCelQSort(&cells.base);
                }
            }
            seconds.push_back(benchstats::secondsBetween(t0, benchstats::Clock::now()));
        }
        return benchstats::median(seconds);
    };
    const double render = timed(1);
    const double ordered = timed(2);
    const double drawn = timed(3);
    return Phases{render, ordered - render, drawn - ordered};
}

// Both sides alternate within each iteration after one untimed pass each; the counters are
// medians of the per-iteration times. The inks (sums of coverage) show both drew the glyphs.
void BM_OlfDrawVsFreeType(benchmark::State& state)
{
    const int16_t ppem = static_cast<int16_t>(state.range(0));
    Prepared prepared(ppem);
    CellStore store;
    Bitmap bitmap;
    uint64_t ourInk = drawOurs(prepared, store, bitmap);
    uint64_t theirInk = drawFreeType(prepared, bitmap);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const auto t0 = benchstats::Clock::now();
        ourInk = drawOurs(prepared, store, bitmap);
        const auto t1 = benchstats::Clock::now();
        theirInk = drawFreeType(prepared, bitmap);
        const auto t2 = benchstats::Clock::now();
        ours.push_back(benchstats::secondsBetween(t0, t1));
        theirs.push_back(benchstats::secondsBetween(t1, t2));
    }
    const double ourSeconds = benchstats::median(ours);
    const double theirSeconds = benchstats::median(theirs);
    const double glyphs = static_cast<double>(prepared.ours.size());
    state.counters["glyphs"] = glyphs;
    state.counters["ours_us_per_glyph"] = ourSeconds / glyphs * 1e6;
    state.counters["freetype_us_per_glyph"] = theirSeconds / glyphs * 1e6;
    state.counters["ratio"] = theirSeconds / ourSeconds;
    state.counters["ink_ratio"] = static_cast<double>(ourInk) / static_cast<double>(theirInk);
    // The work behind the figures: cells per glyph and calls on the pixel sink per glyph (a run
    // call per piece of a row inside the outline).
    uint64_t cells = 0;
    CountingSink counting{{&CountingSink::table}, 0};
    for (size_t i = 0; i < prepared.ours.size(); ++i) {
        fgRasterizerDraw(&prepared.ours[i], &store.cells.base, &counting.base, kRasterGray, nullptr,
                         nullptr);
        cells += store.cells.base.base.count;
    }
    state.counters["cells_per_glyph"] = static_cast<double>(cells) / glyphs;
    // The draw's rest includes clearing and summing the bitmap, as FreeType's side does.
    const Phases phases = phasesOf(prepared, store, bitmap);
    state.counters["render_us_per_glyph"] = phases.render / glyphs * 1e6;
    state.counters["order_us_per_glyph"] = phases.order / glyphs * 1e6;
    state.counters["sweep_us_per_glyph"] = phases.sweep / glyphs * 1e6;
    state.counters["sink_calls_per_glyph"] = static_cast<double>(counting.calls) / glyphs;
}

uint64_t glyphOurs(int16_t ppem, tagCsScaler& scaler, tagCgOutline& source, tagCgOutline& scaled,
                   CellStore& store, Bitmap& bitmap, const std::vector<Box>& boxes)
{
    Fonts& f = fonts();
    scaler.vt->SetScale(&scaler, tagCsScale{ppem, ppem});
    BitmapSink sink{{&BitmapSink::table}, &bitmap, nullptr, 0};
    uint64_t ink = 0;
    for (size_t i = 0; i < f.codes.size(); ++i) {
        if (f.fetch(f.codes[i], &source) != 0
            || scaler.vt->ScaleGlyph(&scaler, &source, &scaled, nullptr) != 0)
            fail("glyph road failed");
        const Box& b = boxes[i];
        bitmap.reset(b.left, b.bottom, b.right, b.top);
        if (fgRasterizerDraw(&scaled, &store.cells.base, &sink.base, kRasterGray, nullptr, nullptr)
            != 0)
            fail("draw failed");
        ink += checksum(bitmap);
    }
    return ink;
}

uint64_t glyphFreeType(int16_t ppem)
{
    Fonts& f = fonts();
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(ppem));
    uint64_t ink = 0;
    for (FT_UInt index : f.indices) {
        if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
            || FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            fail("FreeType glyph failed");
        const FT_Bitmap& b = f.face->glyph->bitmap;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned x = 0; x < b.width; ++x)
                ink += b.buffer[static_cast<size_t>(row) * static_cast<size_t>(b.pitch) + x];
    }
    return ink;
}

void BM_OlfGlyphVsFreeType(benchmark::State& state)
{
    const int16_t ppem = static_cast<int16_t>(state.range(0));
    Fonts& f = fonts();
    std::vector<Box> boxes;
    {
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(ppem));
        for (FT_UInt index : f.indices) {
            FT_Load_Glyph(f.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            boxes.push_back(boxOf(&f.face->glyph->outline));
        }
    }
    tagCsScaler scaler;
    fsScaler_ct(&scaler, f.converted.spec.unitsPerEm);
    tagCgOutline source, scaled;
    fgOut_ct(&source, f.converted.spec.unitsPerEm, nullptr);
    fgOut_ct(&scaled, f.converted.spec.unitsPerEm, nullptr);
    CellStore store;
    Bitmap bitmap;
    uint64_t ourInk = glyphOurs(ppem, scaler, source, scaled, store, bitmap, boxes);
    uint64_t theirInk = glyphFreeType(ppem);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const auto t0 = benchstats::Clock::now();
        ourInk = glyphOurs(ppem, scaler, source, scaled, store, bitmap, boxes);
        const auto t1 = benchstats::Clock::now();
        theirInk = glyphFreeType(ppem);
        const auto t2 = benchstats::Clock::now();
        ours.push_back(benchstats::secondsBetween(t0, t1));
        theirs.push_back(benchstats::secondsBetween(t1, t2));
    }
    const double ourSeconds = benchstats::median(ours);
    const double theirSeconds = benchstats::median(theirs);
    const double glyphs = static_cast<double>(f.codes.size());
    state.counters["glyphs"] = glyphs;
    state.counters["ours_us_per_glyph"] = ourSeconds / glyphs * 1e6;
    state.counters["freetype_us_per_glyph"] = theirSeconds / glyphs * 1e6;
    state.counters["ratio"] = theirSeconds / ourSeconds;
    state.counters["ink_ratio"] = static_cast<double>(ourInk) / static_cast<double>(theirInk);
    fgOut_dt(&source);
    fgOut_dt(&scaled);
    scaler.vt->dt(&scaler);
}

} // namespace

BENCHMARK(BM_OlfDrawVsFreeType)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OlfGlyphVsFreeType)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
