// Loads an ".olf" font image of either variant from memory as the text layer does, and takes
// every glyph along its whole road: lookup by code and by index, charstring interpretation
// into an outline and stem hints, plain and hint-based scaling, and rendering. Every length,
// offset, count, charstring and stem of the image comes from the input. Seeds are written by
// tools/olfgen --corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fontraster/CArray.h"
#include "fontraster/CfAccessor.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CgSweptPixelMap.h"
#include "fontraster/CsScaler.h"
#include "fontraster/FcChar.h"
#include "fontraster/OlfFont.h"
#include "fontraster/PIHooks.h"
#include "fontraster/ffSH.h"
#include "fontraster/fsSHr.h"

namespace {

// Enough glyphs to cross several pages; the replay of a large font stays quick.
constexpr uint32_t kMaxGlyphsPerInput = 600;
// The sink's box in pixels, larger than the biggest size rendered (48 pixels per em).
constexpr int32_t kSinkSize = 96;
constexpr int32_t kSinkLeft = -24;
constexpr int32_t kSinkBottom = -24;
// Cells of one glyph at most; a 48-pixel glyph needs a few hundred.
constexpr uint32_t kCellCapacity = 1u << 15;

// The per-input objects of the road, released in one place.
struct Road
{
    tagCfMemoryAccessor accessor{};
    fOlfFont* font = nullptr;
    tagCsScaler* hinted = nullptr;
    tagCsScaler plain{};
    tagCfHint* hints = nullptr;
    tagCgOutline units{};
    tagCgOutline pixels{};
    tagCStaticArray cells{};

    ~Road()
    {
        cells.base.vt->dt(&cells.base);
        fgOut_dt(&pixels);
        fgOut_dt(&units);
        if (hints) {
            hints->vt->dt(hints);
            PIFree(hints);
        }
        if (hinted) {
            hinted->vt->dt(hinted);
            PIFree(hinted);
        }
        plain.vt->dt(&plain);
        if (font) {
            font->base.vt->dt(&font->base);
            PIFree(font);
        }
    }
};

// A clipping 8-bit sink over a box around the origin, as the callers' glyph buffers: every
// write outside the box is dropped, and one inside it lands in the buffer.
struct BoxSink
{
    tagCgSweptPixelMap base;
    int32_t x, y;
    uint8_t pixels[kSinkSize * kSinkSize];

    uint8_t* current()
    {
        const int64_t column = static_cast<int64_t>(x) - kSinkLeft;
        const int64_t row = static_cast<int64_t>(y) - kSinkBottom;
        if (column < 0 || column >= kSinkSize || row < 0 || row >= kSinkSize)
            return nullptr;
        return &pixels[row * kSinkSize + column];
    }
    static BoxSink* self(tagCgSweptPixelMap* s) { return reinterpret_cast<BoxSink*>(s); }
    static void dt(tagCgSweptPixelMap*) {}
    static void point(tagCgSweptPixelMap* s, int32_t px, int32_t py)
    {
        self(s)->x = px;
        self(s)->y = py;
    }
    static void skip(tagCgSweptPixelMap* s, int32_t n) { self(s)->x += n; }
    static void gray(tagCgSweptPixelMap* s, uint16_t level)
    {
        if (level > kCgGrayFull)
            std::abort(); // the protocol's levels are 0..4095
        if (uint8_t* p = self(s)->current())
            *p = static_cast<uint8_t>(level >> 4);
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
    static constexpr sgSweptPixelMapTable table = {dt, point, skip, gray, on, isOn, nullptr};
};

// Renders one scaled glyph in grey and in one bit (each drop-out mode), each plain, italic and
// bold. The cell store has a fixed capacity, so a glyph of too many cells takes the store's
// failure path (-108) instead of growing without bound; a glyph beyond the coordinate limit is
// refused (-1).
// The sink is told every pixel of a glyph's box, inside the sink's own box or not, so the time of
// a draw grows with the glyph's area: a file can make a glyph thousands of pixels wide. Only boxes
// up to this size are drawn, so that one input stays well inside the fuzzer's time limit.
constexpr int64_t kMaxDrawnSpan = 1024 * 64; // 26.6

bool drawableSize(tagCgOutline* outline)
{
    int64_t left = INT64_MAX, right = INT64_MIN, bottom = INT64_MAX, top = INT64_MIN;
    auto take = [&](int32_t x, int32_t y) {
        left = std::min<int64_t>(left, x);
        right = std::max<int64_t>(right, x);
        bottom = std::min<int64_t>(bottom, y);
        top = std::max<int64_t>(top, y);
    };
    for (uint32_t c = 0; c < outline->contourCount && c < kOutlineMaxContours; ++c) {
        tagCgOutlineCursor cursor;
        fgOutBegin(outline, c, &cursor);
        const uint32_t n = fgOutSize(outline, c);
        for (uint32_t i = 0; i < n; ++i) {
            const tagCgPoint* p = fgOutAt(outline, &cursor);
            take(p->x, p->y);
            if (p->type == kGlPtCubic || p->type == kGlPtQuadratic)
                take(p->c1x, p->c1y);
            if (p->type == kGlPtCubic)
                take(p->c2x, p->c2y);
            fgOutSeek(outline, &cursor, 1);
        }
    }
    return right < left || (right - left <= kMaxDrawnSpan && top - bottom <= kMaxDrawnSpan);
}

void renderGlyph(tagCgOutline* scaled, tagCStaticArray* store)
{
    if (!drawableSize(scaled))
        return;
    tagCgItalicBlues italic;
    fgiBlue_ct(&italic, 2);
    tagCgBoldBlues bold;
    fgBBlue_ct(&bold, 24);
    static BoxSink sink;
    sink.base.vt = &BoxSink::table;
    const uint32_t flags[] = {kRasterGray, 1, 0, 2};
    for (uint32_t f : flags) {
        for (int modifiers = 0; modifiers < 3; ++modifiers) {
            std::memset(sink.pixels, 0, sizeof sink.pixels);
            const int32_t result =
                fgRasterizerDraw(scaled, store, &sink.base, f, modifiers == 1 ? &italic : nullptr,
                                 modifiers == 2 ? &bold : nullptr);
            if (result != kFgErrNone && result != kFgErrNoMemory && result != kFgErrGeneral)
                std::abort();
        }
    }
}

void walkGlyph(Road& road, tagSfOutGlDatGlyphInfo* info)
{
    const tagSStemHintParams params[2] = {{64, 32, 16}, {16, 16, 0}};
    const tagCsScale sizes[2] = {{24, 24}, {9, 12}};
    for (int i = 0; i < 2; ++i) {
        road.hinted->vt->ModifyScalingParams(road.hinted, &params[i]);
        road.hinted->vt->SetScale(road.hinted, sizes[i]);
        if (road.hinted->vt->ScaleGlyph(road.hinted, &road.units, &road.pixels, road.hints)
            == kFgErrNone)
            renderGlyph(&road.pixels, &road.cells);
    }
    road.plain.vt->SetScale(&road.plain, tagCsScale{48, 48});
    if (road.plain.vt->ScaleGlyph(&road.plain, &road.units, &road.pixels, nullptr) == kFgErrNone)
        renderGlyph(&road.pixels, &road.cells);
    (void)info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > INT32_MAX)
        return 0;
    Road road;
    fsScaler_ct(&road.plain, 1000);
    fgOut_ct(&road.units, 1000, nullptr);
    fgOut_ct(&road.pixels, 1000, nullptr);
    if (f_stat_ar_ct(&road.cells, 8, kCellCapacity) != kFgErrNone)
        return 0;

    ffMemAc_ct(&road.accessor, data, static_cast<int32_t>(size));
    tagCfAccessor* ac = &road.accessor.base;
    uint32_t tag = 0;
    ffAcOpen(ac, 0);
    int32_t count = 4;
    ffAcRead(ac, &count, &tag);
    ffAcSeek(ac, 0);
    ffAcClose(ac);
    if (tag != kOlfTagNormal && tag != kOlfTag1K)
        return 0;
    const bool is1K = tag == kOlfTag1K;

    road.font = static_cast<fOlfFont*>(PIAlloc(sizeof(fOlfFont)));
    if (!road.font)
        return 0;
    int32_t result = is1K ? fOlf1KFont_ct(road.font, ac) : fOlfFont_ct(road.font, ac);
    if (result == kFgErrNone)
        result = is1K ? fOlf1KFontParse(road.font, ac) : fOlfFontParse(road.font, ac);
    tagCfFont* font = &road.font->base;
    if (result != kFgErrNone) {
        // A refused font answers no lookups.
        if (font->glyphData != nullptr)
            std::abort();
        return 0;
    }
    char name[kFontNameSize];
    font->vt->GetFontName(font, name);

    tagCfOutlineGlyphData* gd = font->glyphData;
    road.hinted = gd->ovt->new_Scaler(gd);
    road.hints = gd->ovt->new_Hint(gd);
    if (!road.hinted || !road.hints)
        return 0;
    road.hinted->vt->Prepare(road.hinted);
    tagSfOutGlDatGlyphInfo info{road.hints};

    // By index, over every glyph the pages announce.
    const fFcChar* olf = reinterpret_cast<const fFcChar*>(gd);
    const uint32_t glyphs =
        olf->totalGlyphs < kMaxGlyphsPerInput ? olf->totalGlyphs : kMaxGlyphsPerInput;
    for (uint32_t glyph = 0; glyph <= glyphs; ++glyph) {
        fgOutClear(&road.units);
        road.hints->vt->Clear(road.hints);
        if (font->vt->Get(font, static_cast<uint16_t>(glyph), &info, &road.units) == kFgErrNone)
            walkGlyph(road, &info);
    }

    // By code, through the encoding run table the font builds on demand.
    const int32_t encoding = font->nativeEncoding;
    tagCfEncodingRun* run = font->vt->GetEncodingRun(font, encoding);
    if (run) {
        const uint32_t runs = ffEncRunCount(run);
        uint32_t visited = 0;
        for (uint32_t i = 0; i < runs && visited < kMaxGlyphsPerInput; ++i) {
            tagSfEncodingRange range;
            run->runs.base.base.vt->at(&run->runs.base.base, i, &range);
            for (uint32_t k = 0; k <= range.countMinusOne && visited < kMaxGlyphsPerInput;
                 ++k, ++visited) {
                const uint16_t code = static_cast<uint16_t>(range.firstCode + k);
                const uint16_t glyph = font->vt->GetGlyphIndex(font, code, encoding);
                tagSfCodeList codes{};
                font->vt->GetCodes(font, glyph, encoding, &codes);
                fgOutClear(&road.units);
                road.hints->vt->Clear(road.hints);
                if (font->vt->Get_2(font, encoding, code, &info, &road.units) == kFgErrNone)
                    walkGlyph(road, &info);
            }
        }
    }
    return 0;
}
