/*
 * Turns one glyph at a time into a coverage bitmap. setup fixes the size and options and makes the
 * scaler, stores and bitmap; rasterizeByCode resolves a code to an index and passes it to
 * rasterizeByGlyphIndex, which fetches the outline, scales it, draws it through a pixel sink and
 * measures the ink. The two sinks share the clipping templates and differ in how y becomes a row.
 * pFont doubles as the mark that the stores are constructed, so reset and the rasterize calls stop
 * early without it. Each glyph drawn replaces the bitmap and metrics of the one before.
 */
#include "text/OlfRasterizer.h"

#include "core/nuvoset/Platform.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CsScaler.h"
#include "fontraster/PIHooks.h"
#include "text/OlfFont.h"

#include <cstring>

namespace sarith {
namespace olf {

namespace {

constexpr uint32_t kPointSize = 28; // the engine's outline point record
constexpr uint32_t kPointsInitial = 256;
constexpr uint32_t kPointsStep = 16;
constexpr uint32_t kCellSize = 8;
constexpr uint32_t kCellsInitial = 4096;
constexpr uint32_t kCellsStep = 4096;

// Rounds a non-negative single-precision value as the engine does, (int)(v + 0.5), saturating so
// that values derived from file metrics cannot overflow the conversion.
int32_t roundHalfUp(float v, int32_t low, int32_t high)
{
    const float r = v + 0.5f;
    // Written as a negated test so that NaN, which fails every comparison, also gives low. For
    // high = 0x7FFFFFFF the float bound rounds up to 2^31, and the >= below stops that value
    // before the cast.
    if (!(r >= float(low)))
        return low;
    if (r >= float(high))
        return high;
    return static_cast<int32_t>(r);
}

int32_t maxLevelOfDepth(int32_t depth)
{
    // Depth 4 gives 15 and depth 8 gives 255; the count repeats every 8, so depth 16 gives 255
    // again.
    const int32_t d = (depth - 1) % 8 + 1; // truncating: depth 0 gives 0
    // Negative depths would shift by a negative count; they give no levels, as depth 0 does.
    return d <= 0 ? 0 : (1 << d) - 1;
}

uint8_t levelOf(int32_t maxLevel, uint16_t coverage)
{
    const uint32_t c = coverage > uint32_t(kCgGrayFull) ? uint32_t(kCgGrayFull) : coverage;
    // Adding 2047 rounds to the nearest level. With maxLevel 15, coverage 2048 gives (30720 +
    // 2047) / 4095 = 8, while 136 gives 4087 / 4095 = 0 and 137 is the first to reach 1.
    return static_cast<uint8_t>((c * static_cast<uint32_t>(maxLevel) + 2047u) / 4095u);
}

// Chooses the byte span of one bitmap row for the writes that follow; a row outside the bitmap
// gives an empty span, which drops those writes.
template <class Sink>
void pointAt(Sink* s, int32_t row, int32_t x)
{
    const int16_t column = static_cast<int16_t>(x + s->sOriginX);
    if (row < 0 || row >= s->lRows) {
        s->lRowBegin = 0;
        s->lRowEnd = 0;
        s->lCurrent = 0;
        return;
    }
    s->lRowBegin = row * s->lPitch;
    s->lRowEnd = s->lRowBegin + s->lPitch;
    // May lie outside the row on purpose. With pitch 86, row 2 and column -3 the span is 172 to
    // 258 and lCurrent is 169; writes are dropped until skipPixels has moved it on by 3.
    s->lCurrent = s->lRowBegin + column;
}

template <class Sink>
void writeLevel(Sink* s, uint8_t level)
{
    // Tested against the row, not the whole bitmap, so a run leaving the right edge does not
    // continue in the next row.
    if (s->lCurrent >= s->lRowBegin && s->lCurrent < s->lRowEnd)
        s->pBitmap[s->lCurrent] = level;
}

// A run of one bitmap row, its first pixel found as pointAt finds it; the part outside the row
// is dropped, as writeLevel drops it pixel by pixel, and a level 0 leaves its byte.
template <class Sink>
void putRow(Sink* s, int32_t row, int32_t x, const uint16_t* levels, int32_t count)
{
    if (row < 0 || row >= s->lRows)
        return;
    uint8_t* const pixels = s->pBitmap + static_cast<size_t>(row) * static_cast<size_t>(s->lPitch);
    const int32_t column = static_cast<int16_t>(x + s->sOriginX);
    const int32_t end = column + count < s->lPitch ? column + count : s->lPitch;
    // Clipping on the left also skips the matching levels: column -3 with count 5 gives end 2, so
    // pixels 0 and 1 take levels[3] and levels[4].
    for (int32_t c = column < 0 ? 0 : column; c < end; ++c) {
        const uint16_t level = levels[c - column];
        // Only a coverage of exactly 0 keeps the old byte; a small one that levelOf rounds to 0
        // overwrites it with 0.
        pixels[c] = level != 0 ? levelOf(s->lMaxLevel, level) : pixels[c];
    }
}

sweptPixelMapBT* bt(tagCgSweptPixelMap* sink)
{
    return reinterpret_cast<sweptPixelMapBT*>(sink);
}

sweptPixelMapTB* tb(tagCgSweptPixelMap* sink)
{
    return reinterpret_cast<sweptPixelMapTB*>(sink);
}

// Twice the signed area of the outline's on-curve polygons (y up): positive when the outer
// contours run counter-clockwise. Curves count by their end points, enough for the sign.
int64_t windingArea(const tagCgOutline& outline)
{
    // Without points the area is 0, which leaves the caller's bold strength unflipped.
    if (!outline.points || !outline.points->storage)
        return 0;
    const uint8_t* storage = outline.points->storage;
    const uint32_t total = outline.points->base.count;
    int64_t area = 0;
    uint32_t first = 0;
    for (uint32_t c = 0; c < outline.contourCount && c < kOutlineMaxContours; ++c) {
        const uint32_t n = outline.contourPoints[c];
        // A contour claiming more points than remain ends the sum. The check also keeps first at
        // or below total, so the unsigned subtraction cannot wrap.
        if (n > total - first)
            break;
        tagCgPoint a, b;
        for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(&a, storage + size_t(first + i) * sizeof a, sizeof a);
            // The modulo joins the last point to the first and so closes the contour.
            std::memcpy(&b, storage + size_t(first + (i + 1) % n) * sizeof b, sizeof b);
            // The square (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0 = 200, twice its
            // area and positive for counter-clockwise. Inner contours wound the other way
            // subtract.
            area += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
        }
        first += n;
    }
    return area;
}

} // namespace

// ---- pixel sinks

const sgSweptPixelMapTable sg_SweptPixelMapBT_vtable = {
    sweptPixelMapBT_dtor,         sweptPixelMapBT_pointPixel, sweptPixelMapBT_skipPixels,
    sweptPixelMapBT_setGrayScale, sweptPixelMapBT_onPixel,    sweptPixelMapBT_isOn,
    sweptPixelMapBT_putRun,
};

// Entries are matched by position, so both tables must follow the member order of
// sgSweptPixelMapTable.
const sgSweptPixelMapTable sg_SweptPixelMapTB_vtable = {
    sweptPixelMapTB_dtor,         sweptPixelMapTB_pointPixel, sweptPixelMapTB_skipPixels,
    sweptPixelMapTB_setGrayScale, sweptPixelMapTB_onPixel,    sweptPixelMapTB_isOn,
    sweptPixelMapTB_putRun,
};

void sweptPixelMapBT_ctor(sweptPixelMapBT* sink, uint8_t* bitmap, int32_t pitch, int32_t rows,
                          uint32_t origin, int32_t depth)
{
    sink->pTable = &sg_SweptPixelMapBT_vtable;
    sink->pBitmap = bitmap;
    sink->lPitch = pitch;
    // The casts to int16_t restore negative origins. For example, 0x0015001B unpacks to sOriginY
    // 27 and sOriginX 21.
    sink->sOriginY = static_cast<int16_t>(origin & 0xFFFF);
    sink->sOriginX = static_cast<int16_t>(origin >> 16);
    sink->lMaxLevel = maxLevelOfDepth(depth);
    sink->lCurrent = 0;
    // With no bitmap there are no rows, so pointAt and putRow reject every row and the null
    // pointer is never written through.
    sink->lRows = bitmap ? rows : 0;
    sink->lRowBegin = 0;
    sink->lRowEnd = 0;
}

void sweptPixelMapBT_dtor(tagCgSweptPixelMap*) {}

void sweptPixelMapBT_pointPixel(tagCgSweptPixelMap* sink, int32_t x, int32_t y)
{
    sweptPixelMapBT* s = bt(sink);
    pointAt(s, static_cast<int16_t>(y + s->sOriginY), x);
}

void sweptPixelMapBT_skipPixels(tagCgSweptPixelMap* sink, int32_t n)
{
    // Only the position moves; the row bounds stay as pointPixel set them, so lCurrent may pass
    // either edge and come back.
    bt(sink)->lCurrent += n;
}

void sweptPixelMapBT_setGrayScale(tagCgSweptPixelMap* sink, uint16_t coverage)
{
    sweptPixelMapBT* s = bt(sink);
    // Writing does not advance the position; that is left to skipPixels.
    writeLevel(s, levelOf(s->lMaxLevel, coverage));
}

void sweptPixelMapBT_onPixel(tagCgSweptPixelMap* sink)
{
    sweptPixelMapBT* s = bt(sink);
    writeLevel(s, static_cast<uint8_t>(s->lMaxLevel));
}

int32_t sweptPixelMapBT_isOn(tagCgSweptPixelMap*)
{
    // A constant: the bitmap is not consulted.
    return 1;
}

void sweptPixelMapBT_putRun(tagCgSweptPixelMap* sink, int32_t x, int32_t y, const uint16_t* levels,
                            int32_t count)
{
    sweptPixelMapBT* s = bt(sink);
    // Finds its row from y directly and leaves lCurrent and the row bounds alone, so it needs no
    // pointPixel before it and does not disturb one.
    putRow(s, static_cast<int16_t>(y + s->sOriginY), x, levels, count);
}

// Takes rows before pitch, the reverse of the BT constructor; both are int32_t, so swapped
// arguments would compile unnoticed.
void sweptPixelMapTB_ctor(sweptPixelMapTB* sink, uint8_t* bitmap, int32_t rows, int32_t pitch,
                          uint32_t origin, int32_t depth)
{
    sink->pTable = &sg_SweptPixelMapTB_vtable;
    sink->pBitmap = bitmap;
    sink->lRows = bitmap ? rows : 0;
    sink->lPitch = pitch;
    sink->sOriginY = static_cast<int16_t>(origin & 0xFFFF);
    sink->sOriginX = static_cast<int16_t>(origin >> 16);
    sink->lMaxLevel = maxLevelOfDepth(depth);
    sink->lCurrent = 0;
    sink->lRowBegin = 0;
    sink->lRowEnd = 0;
}

void sweptPixelMapTB_dtor(tagCgSweptPixelMap*) {}

void sweptPixelMapTB_pointPixel(tagCgSweptPixelMap* sink, int32_t x, int32_t y)
{
    sweptPixelMapTB* s = tb(sink);
    // Flips y so that larger values land higher up. With 86 rows, a sum of 86 is row 0 and a sum
    // of 1 is row 85; a sum of 0 gives row 86, which is outside and dropped.
    pointAt(s, s->lRows - static_cast<int16_t>(y + s->sOriginY), x);
}

void sweptPixelMapTB_skipPixels(tagCgSweptPixelMap* sink, int32_t n)
{
    tb(sink)->lCurrent += n;
}

void sweptPixelMapTB_setGrayScale(tagCgSweptPixelMap* sink, uint16_t coverage)
{
    sweptPixelMapTB* s = tb(sink);
    writeLevel(s, levelOf(s->lMaxLevel, coverage));
}

void sweptPixelMapTB_onPixel(tagCgSweptPixelMap* sink)
{
    sweptPixelMapTB* s = tb(sink);
    writeLevel(s, static_cast<uint8_t>(s->lMaxLevel));
}

int32_t sweptPixelMapTB_isOn(tagCgSweptPixelMap*)
{
    return 1;
}

void sweptPixelMapTB_putRun(tagCgSweptPixelMap* sink, int32_t x, int32_t y, const uint16_t* levels,
                            int32_t count)
{
    sweptPixelMapTB* s = tb(sink);
    // The same flip as in pointPixel, so runs and single pixels meet in the same row.
    putRow(s, s->lRows - static_cast<int16_t>(y + s->sOriginY), x, levels, count);
}

// ---- rasterizer

Rasterizer::~Rasterizer()
{
    reset();
}

void Rasterizer::releaseStores()
{
    // Reverse order of construction in setup: the outline store refers to the point array and so
    // goes before it. Call it only while the stores are constructed.
    cellArray.base.base.vt->dt(&cellArray.base.base);
    hintStore.base.vt->dt(&hintStore.base);
    fgOut_dt(&outlineStore);
    pointArray.base.base.vt->dt(&pointArray.base.base);
}

void Rasterizer::reset()
{
    // setup sets pFont just before it constructs the stores, so null means there is nothing to
    // destroy, and a second reset does nothing.
    if (!pFont)
        return;
    releaseStores();
    // The scaler needs nothing of the font to be released, so a rasterizer reset after its
    // font went away stays sound.
    if (pScaler) {
        pScaler->vt->dt(pScaler);
        PIFree(pScaler);
    }
    pScaler = nullptr;
    nuvo::Platform::raw_free(pBitmap);
    pBitmap = nullptr;
    pFont = nullptr;
    ulFlags = 0;
}

bool Rasterizer::setup(Font* font, uint32_t width, uint32_t height, uint32_t flags, int32_t bold)
{
    // The old binding goes first, so a setup that fails leaves the rasterizer unbound.
    reset();
    if (!font || width == 0)
        return false;
    ulWidth = width;
    // A height of 0 asks for a square size.
    ulHeight = height != 0 ? height : width;
    ulFlags = flags;
    lBold = bold;

    // Sizes are points at 96 pixels per inch. Sizes that cannot be drawn, and fonts whose
    // metrics would divide by zero, are refused before anything is made.
    const int32_t pixelW = roundHalfUp(float(ulWidth) * 96.0f / 72.0f, 0, 0x7FFF);
    // 32 points give 32 * 96 / 72 = 42.67, rounded to 43 pixels. The 0x7FFF bound keeps the result
    // within the int16_t fields.
    const int32_t pixelH = roundHalfUp(float(ulHeight) * 96.0f / 72.0f, 0, 0x7FFF);
    const int unitsPerEm = font->getUnitsPerEM();
    if (pixelW < 1 || pixelH < 1 || pixelW > MAX_PIXEL_SIZE || pixelH > MAX_PIXEL_SIZE
        || unitsPerEm <= 0) {
        ulFlags = 0;
        return false;
    }

    const tagSStemHintParams params =
        (flags & FLAG_ANTIALIAS) ? tagSStemHintParams{64, 32, 16} : tagSStemHintParams{16, 16, 0};
    pScaler = font->createScaler(&params);
    if (!pScaler) {
        ulFlags = 0;
        return false;
    }
    // From here on a failure has to go through reset; the earlier exits had no stores or scaler to
    // release.
    pFont = font;

    f_dy_ar_ct(&pointArray, kPointSize, kPointsInitial, kPointsStep, 0);
    // The outline store gets the units per em this rasterizer held before this setup.
    fgOut_ct(&outlineStore, lUnitsPerEm, &pointArray.base);
    ffSH_ct(&hintStore);
    f_dy_ar_ct(&cellArray, kCellSize, kCellsInitial, kCellsStep, 0);

    sPixelW = static_cast<int16_t>(pixelW);
    sPixelH = static_cast<int16_t>(pixelH);
    pScaler->vt->SetScale(pScaler, tagCsScale{sPixelW, sPixelH});

    lUnitsPerEm = unitsPerEm;
    sAscender = static_cast<int16_t>(font->getAscender());
    // With 1000 units per em, an ascender of 880 at 43 pixels gives 37.84, so 38.
    sAscentPx = static_cast<int16_t>(
        roundHalfUp(float(sPixelH) * float(sAscender) / float(lUnitsPerEm), -0x8000, 0x7FFF));

    lPitch = 2 * sPixelW;
    lRows = 2 * sPixelH;
    pBitmap = static_cast<uint8_t*>(
        nuvo::Platform::raw_memalign(16, static_cast<size_t>(lPitch) * size_t(lRows)));
    if (!pBitmap) {
        reset();
        return false;
    }

    // Leaves a margin of half an em on the left and above the ascender. For 43 pixels and an
    // ascent of 38, sOriginX is 21 and sOriginY is 86 - 21 - 38 = 27; the ascender line then falls
    // on top-down row 86 - (38 + 27) = 21.
    sOriginX = static_cast<int16_t>(sPixelW >> 1);
    sOriginY = static_cast<int16_t>(2 * sPixelH - (sPixelH >> 1) - sAscentPx);
    ulDrawFlags = (flags & FLAG_ANTIALIAS) ? (kRasterGray | 1u) : 1u;
    lAdvance = 0;
    lBoxLeft = lBoxTop = lBoxWidth = lBoxHeight = 0;
    lOffsetX = lOffsetY = 0;
    return true;
}

bool Rasterizer::rasterizeByCode(unsigned short code, bool bold, ItalicAngleType italic)
{
    if (!pFont)
        return false;
    unsigned short index = Font::NO_GLYPH;
    if (lCodeType == 2)
        index = pFont->getGlyphIndexBySJIS(code);
    else if (lCodeType == 3)
        index = pFont->getGlyphIndexByUNICODE(code);
    // Also reached with an lCodeType other than 2 or 3, since index then keeps its initial value.
    if (index == Font::NO_GLYPH)
        return false;
    return rasterizeByGlyphIndex(index, bold, italic);
}

bool Rasterizer::rasterizeByGlyphIndex(unsigned short index, bool bold, ItalicAngleType italic)
{
    if (!pFont)
        return false;
    // Hands the hint store to the engine so that hints can arrive together with the outline.
    tagSfOutGlDatGlyphInfo info{&hintStore.base};
    if (!pFont->getGlyphOutline(index, info, outlineStore)) {
        // Whatever a failed fetch left in the stores is cleared, so it cannot mix with the next
        // glyph.
        fgOutClear(&outlineStore);
        hintStore.base.vt->Clear(&hintStore.base);
        return false;
    }
    pScaler->vt->ScaleGlyph(pScaler, &outlineStore, nullptr,
                            (ulFlags & FLAG_HINT) ? &hintStore.base : nullptr);

    cellArray.base.base.vt->clear(&cellArray.base.base);
    // Needed for each glyph: the sinks leave uncovered pixels alone, and detectBlackBox counts any
    // non-zero byte as ink.
    std::memset(pBitmap, 0, static_cast<size_t>(lPitch) * size_t(lRows));

    tagCgItalicBlues slant;
    // Any other angle value, ITALIC_NONE included, draws upright; slant then stays unconstructed
    // and null is passed in its place.
    const bool slanted = italic >= ITALIC_10 && italic <= ITALIC_15;
    if (slanted)
        fgiBlue_ct(&slant, italic);
    tagCgBoldBlues heavy;
    if (bold) {
        fgBBlue_ct(&heavy, static_cast<int32_t>(ulWidth));
        // The strength is given in pixels; bounded so that the 26.6 amount cannot overflow.
        int32_t strength = lBold;
        if (strength > MAX_PIXEL_SIZE)
            strength = MAX_PIXEL_SIZE;
        if (strength < -MAX_PIXEL_SIZE)
            strength = -MAX_PIXEL_SIZE;
        // The grey converter moves upward edges to the right, which widens strokes only of
        // contours wound counter-clockwise; fonts wound the other way (as converted TrueType
        // outlines are) are emboldened by moving those edges left.
        if (windingArea(outlineStore) < 0)
            strength = -strength;
        // 26.6 fixed point has 64 steps to a pixel, so 2 pixels become 128 and the bound of 1024
        // becomes 65536.
        heavy.strength = strength * 64;
    }

    const int32_t depth = (ulFlags & FLAG_16_LEVELS) ? 4 : 8;
    // Going through uint16_t first stops a negative sOriginY from sign-extending into the half
    // that holds sOriginX.
    const uint32_t origin = uint32_t(uint16_t(sOriginY)) | uint32_t(uint16_t(sOriginX)) << 16;
    // Only the sink chosen below is constructed. Both are declared out here so that it outlives
    // the draw call.
    sweptPixelMapBT up;
    sweptPixelMapTB down;
    tagCgSweptPixelMap* sink = nullptr;
    if (ulFlags & FLAG_BOTTOM_UP) {
        sweptPixelMapBT_ctor(&up, pBitmap, lPitch, lRows, origin, depth);
        sink = reinterpret_cast<tagCgSweptPixelMap*>(&up);
    } else {
        sweptPixelMapTB_ctor(&down, pBitmap, lRows, lPitch, origin, depth);
        sink = reinterpret_cast<tagCgSweptPixelMap*>(&down);
    }
    fgRasterizerDraw(&outlineStore, &cellArray.base, sink, ulDrawFlags, slanted ? &slant : nullptr,
                     bold ? &heavy : nullptr);

    // The shift removes six fractional bits before scaling: 32000 becomes 500 units, and 500 * 43
    // / 1000 = 21.5 rounds to 22 pixels. This has to happen before fgOutClear empties the store.
    lAdvance =
        roundHalfUp(float(outlineStore.advanceWidth >> 6) * float(sPixelW) / float(lUnitsPerEm),
                    -0x7FFFFFFF, 0x7FFFFFFF);
    detectBlackBox();
    // A box starting at column 24 with sOriginX 21 begins 3 pixels right of the pen.
    lOffsetX = lBoxLeft - sOriginX;
    lOffsetY = lBoxTop - sOriginY;

    fgOutClear(&outlineStore);
    hintStore.base.vt->Clear(&hintStore.base);
    return true;
}

void Rasterizer::detectBlackBox()
{
    // A glyph without ink, such as a space, keeps this empty box and still counts as rasterized;
    // its offsets then come out as minus the origin.
    lBoxLeft = lBoxTop = lBoxWidth = lBoxHeight = 0;
    if (!pBitmap)
        return;
    auto rowHasInk = [this](int32_t r) {
        const uint8_t* row = pBitmap + size_t(r) * size_t(lPitch);
        for (int32_t c = 0; c < lPitch; ++c)
            if (row[c] != 0)
                return true;
        return false;
    };
    int32_t r1 = 0;
    while (r1 < lRows && !rowHasInk(r1))
        ++r1;
    if (r1 == lRows)
        return;
    int32_t r2 = lRows - 1;
    // Stops at r1 at the latest, which is known to have ink, so r2 never drops below it.
    while (r2 > r1 && !rowHasInk(r2))
        --r2;
    // Looking at rows r1 to r2 is enough, as the rows outside them are blank.
    auto columnHasInk = [&](int32_t c) {
        for (int32_t r = r1; r <= r2; ++r)
            if (pBitmap[size_t(r) * size_t(lPitch) + size_t(c)] != 0)
                return true;
        return false;
    };
    int32_t c1 = 0;
    while (c1 < lPitch && !columnHasInk(c1))
        ++c1;
    int32_t c2 = lPitch - 1;
    while (c2 > c1 && !columnHasInk(c2))
        --c2;
    lBoxLeft = c1;
    // With the bottom row first, the glyph's upper edge is the highest row index, so the box
    // extends downwards from r2 in falling row numbers.
    lBoxTop = (ulFlags & FLAG_BOTTOM_UP) ? r2 : r1;
    // Both ends are inclusive: columns 24 to 40 make a width of 17.
    lBoxWidth = c2 - c1 + 1;
    lBoxHeight = r2 - r1 + 1;
}

} // namespace olf
} // namespace sarith
