// Side by side with FreeType: glyphs of a free outline font converted by tools/olfgen, read back,
// scaled by the plain scaler and drawn by the grey converter, against FreeType rendering the
// source font without hinting at the same size; and the one-bit converter's drop-out control
// on the stem fixtures at small sizes. FreeType is linked into this test only.
#include "fontraster/CfHint.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgRasterizer.h"
#include "fontraster/CgSegCells.h"
#include "fontraster/CsScaler.h"
#include "fontraster/FcChar.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tests/fontraster/RasterTestSupport.h"
#include "tools/olfgen/OlfGenFreeType.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdlib>
#include <memory>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace olffreetypecomparetest {

using rastertest::PixelMap;
using rastertest::Store;

namespace {

// A coverage picture 0..255 over a box of the y-up pixel grid.
struct Coverage
{
    int32_t x0, y0, width, height;
    std::vector<int32_t> v;
    Coverage(int32_t left, int32_t bottom, int32_t w, int32_t h)
        : x0(left), y0(bottom), width(w), height(h), v(static_cast<size_t>(w) * h, 0)
    {}
    int32_t& at(int32_t x, int32_t y) { return v[static_cast<size_t>(y - y0) * width + (x - x0)]; }
    int64_t ink() const
    {
        int64_t s = 0;
        for (int32_t c : v)
            s += c;
        return s;
    }
};

int64_t absoluteDifference(const Coverage& a, const Coverage& b)
{
    int64_t s = 0;
    for (size_t i = 0; i < a.v.size(); ++i)
        s += std::abs(a.v[i] - b.v[i]);
    return s;
}

// FreeType's anti-aliased spans, written into the coverage box (y up, as the outline).
void ftSpans(int y, int count, const FT_Span* spans, void* user)
{
    Coverage* c = static_cast<Coverage*>(user);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < spans[i].len; ++k) {
            const int32_t x = spans[i].x + k;
            if (x >= c->x0 && x < c->x0 + c->width && y >= c->y0 && y < c->y0 + c->height)
                c->at(x, y) = spans[i].coverage;
        }
}

void ftRender(FT_Library library, FT_Outline* outline, Coverage* out)
{
    FT_Raster_Params params = {};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    params.gray_spans = ftSpans;
    params.user = out;
    ASSERT_EQ(FT_Outline_Render(library, outline, &params), 0);
}

struct ConvertedFont
{
    olfgen::ConvertResult converted;
    std::vector<uint8_t> image;
    std::unique_ptr<fonttest::OpenFont> font;
    bool ok = false;

    explicit ConvertedFont(const std::vector<uint32_t>& codes)
    {
        olfgen::ConvertOptions options;
        options.codes = codes;
        std::string error;
        if (!olfgen::convertFont(olfgen::defaultFontPath(), options, &converted, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        if (!olfgen::build(converted.spec, &image, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        font = std::make_unique<fonttest::OpenFont>(image);
        ok = font->result == kFgErrNone;
        EXPECT_TRUE(ok) << "parse " << font->result;
    }
    // The glyph of a code, in font units (26.6 design units).
    int32_t outline(uint16_t code, tagCgOutline* out)
    {
        fgOutClear(out);
        tagCfFont* f = &font->font->base;
        return f->vt->Get_2(f, f->nativeEncoding, code, nullptr, out);
    }
};

std::vector<uint32_t> comparedCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x21; c < 0x7F; ++c)
        codes.push_back(c);
    for (uint32_t c : {0xC5u, 0xDFu, 0xE6u, 0xF8u, 0x3A9u, 0x3B1u, 0x416u, 0x2122u, 0x263Au})
        codes.push_back(c);
    return codes;
}

struct FtLibrary
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FtLibrary()
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, olfgen::defaultFontPath(), 0, &face), 0);
    }
    ~FtLibrary()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Our coverage at 0..255, as FreeType counts it.
Coverage toCoverage(const PixelMap& map)
{
    Coverage c(map.x0, map.y0, map.width, map.height);
    for (size_t i = 0; i < map.levels.size(); ++i)
        c.v[i] = (map.levels[i] * 255 + 2047) / 4095;
    return c;
}

} // namespace

// The tolerance, per glyph: the sum of absolute differences (0..255 per pixel) over the glyph's
// box, divided by FreeType's ink (the sum of its coverage), at most 6% at 12 pixels, 4% at 24
// and 3% at 48, and on average half of that. What differs besides the rasterisers: the converter
// rounds the source outline to 1/1000 em and raises its quadratics to cubics, and the two
// rasterisers flatten curves differently. These are edge effects, so thin glyphs at small sizes,
// whose ink is mostly edge, differ most.
TEST(OlfFreeTypeCompare, GreyCoverageAgreesPerGlyph)
{
    const std::vector<uint32_t> codes = comparedCodes();
    ConvertedFont font(codes);
    ASSERT_TRUE(font.ok);
    FtLibrary ft;
    ASSERT_NE(ft.face, nullptr);
    tagCsScaler scaler;
    ASSERT_EQ(fsScaler_ct(&scaler, font.converted.spec.unitsPerEm), 0);
    rastertest::Outline source, scaled;
    Store store(1024, 1024);
    struct Size
    {
        int16_t ppem;
        double tolerance;
    } sizes[] = {{12, 0.06}, {24, 0.04}, {48, 0.03}};
    for (const Size& size : sizes) {
        const int16_t ppem = size.ppem;
        ASSERT_EQ(scaler.vt->SetScale(&scaler, tagCsScale{ppem, ppem}), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(ppem)), 0);
        double sum = 0, worst = 0;
        int compared = 0;
        for (uint32_t code : codes) {
            SCOPED_TRACE("code " + std::to_string(code) + " at " + std::to_string(ppem));
            ASSERT_EQ(font.outline(static_cast<uint16_t>(code), &source.o), 0);
            ASSERT_EQ(scaler.vt->ScaleGlyph(&scaler, &source.o, &scaled.o, nullptr), 0);
            const int32_t box = 3 * ppem;
            PixelMap ours(-ppem, -ppem, box, box);
            ASSERT_EQ(
                fgRasterizerDraw(&scaled.o, store.get(), ours.get(), kRasterGray, nullptr, nullptr),
                0);
            EXPECT_EQ(ours.outside, 0);
            const Coverage mine = toCoverage(ours);

            Coverage reference(-ppem, -ppem, box, box);
            const FT_UInt index = FT_Get_Char_Index(ft.face, code);
            ASSERT_NE(index, 0u);
            ASSERT_EQ(FT_Load_Glyph(ft.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            ftRender(ft.library, &ft.face->glyph->outline, &reference);
            const int64_t ink = reference.ink();
            ASSERT_GT(ink, 0);
            const double difference = double(absoluteDifference(mine, reference)) / double(ink);
            EXPECT_LE(difference, size.tolerance);
            sum += difference;
            worst = std::max(worst, difference);
            ++compared;
        }
        ASSERT_EQ(compared, static_cast<int>(codes.size()));
        EXPECT_LE(sum / compared, size.tolerance / 2) << "at " << ppem;
        std::printf("%d glyphs at %d pixels: difference %.4f of the ink on average, %.4f at most\n",
                    compared, ppem, sum / compared, worst);
    }
    scaler.vt->dt(&scaler);
}

namespace {

// Stem fixtures: thin and thick vertical stems with a crossbar, counters, in both variants.
olfgen::FontSpec stemFixtures(olfgen::Variant variant)
{
    olfgen::FontSpec spec =
        variant == olfgen::Variant::Normal ? olfgen::normalSpec() : olfgen::oneKSpec();
    const int32_t u = spec.unitsPerEm / 16; // 1/16 em
    spec.glyphs.push_back(olfgen::stemsGlyph('a', {u, 5 * u, 9 * u}, u, 0, 10 * u));
    spec.glyphs.push_back(olfgen::stemsGlyph('b', {2 * u, 10 * u}, u / 2, 0, 10 * u, true));
    spec.glyphs.push_back(olfgen::stemsGlyph('c', {3 * u, 7 * u, 11 * u}, u / 3, 0, 10 * u));
    spec.glyphs.push_back(olfgen::counterGlyph('d', u, 0, 12 * u, 10 * u, u / 2));
    return spec;
}

// A contour's box in 26.6 pixels.
struct StemBox
{
    int32_t left, right, bottom, top;
};

std::vector<StemBox> contourBoxes(tagCgOutline* o)
{
    std::vector<StemBox> boxes;
    for (uint32_t c = 0; c < o->contourCount; ++c) {
        StemBox b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        const tagCgPoint* p = fgOutGetArray(o, c);
        for (uint32_t k = 0; k < fgOutSize(o, c); ++k) {
            b.left = std::min(b.left, p[k].x);
            b.right = std::max(b.right, p[k].x);
            b.bottom = std::min(b.bottom, p[k].y);
            b.top = std::max(b.top, p[k].y);
        }
        boxes.push_back(b);
    }
    return boxes;
}

} // namespace

TEST(OlfFreeTypeCompare, MonoDropOutKeepsEveryStemAtSmallSizes)
{
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        const olfgen::FontSpec spec = stemFixtures(variant);
        const std::vector<uint8_t> image = fonttest::buildFont(spec);
        fonttest::OpenFont font(image);
        ASSERT_EQ(font.result, kFgErrNone);
        tagCfFont* f = &font.font->base;
        tagCfOutlineGlyphData* gd = f->glyphData;
        tagCsScaler plain;
        ASSERT_EQ(fsScaler_ct(&plain, gd->unitsPerEm), 0);
        tagCsScaler* hinted = gd->ovt->new_Scaler(gd);
        tagCfHint* hints = gd->ovt->new_Hint(gd);
        ASSERT_NE(hinted, nullptr);
        ASSERT_NE(hints, nullptr);
        ASSERT_EQ(hinted->vt->Prepare(hinted), 0);
        rastertest::Outline source, scaled;
        Store store;
        for (const olfgen::Glyph& glyph : spec.glyphs) {
            for (int16_t ppem = 8; ppem <= 12; ++ppem) {
                for (bool fitted : {false, true}) {
                    SCOPED_TRACE(std::string(variant == olfgen::Variant::Normal ? "normal" : "1K")
                                 + " glyph " + char(glyph.code) + " at " + std::to_string(ppem)
                                 + (fitted ? " hinted" : " plain"));
                    hints->vt->Clear(hints);
                    tagSfOutGlDatGlyphInfo info{hints};
                    fgOutClear(&source.o);
                    ASSERT_EQ(f->vt->Get_2(f, f->nativeEncoding, glyph.code, &info, &source.o), 0);
                    tagCsScaler* scaler = fitted ? hinted : &plain;
                    ASSERT_EQ(scaler->vt->SetScale(scaler, tagCsScale{ppem, ppem}), 0);
                    ASSERT_EQ(scaler->vt->ScaleGlyph(scaler, &source.o, &scaled.o,
                                                     fitted ? hints : nullptr),
                              0);
                    PixelMap map(-2, -2, ppem + 4, ppem + 4);
                    ASSERT_EQ(
                        fgRasterizerDraw(&scaled.o, store.get(), map.get(), 1, nullptr, nullptr),
                        0);
                    EXPECT_EQ(map.outside, 0);
                    // Along each contour's long axis, every row (or column) whose centre line
                    // the contour crosses holds a set pixel within one pixel of the contour's
                    // box, except the end ones: those are the stems' tips, which stub handling
                    // leaves without a drop-out pixel.
                    for (const StemBox& b : contourBoxes(&scaled.o)) {
                        const bool tall = b.top - b.bottom >= b.right - b.left;
                        const int32_t lo = tall ? b.bottom : b.left, hi = tall ? b.top : b.right;
                        const int32_t acrossLo = tall ? b.left : b.bottom;
                        const int32_t acrossHi = tall ? b.right : b.top;
                        const int32_t first = ((lo - 32) >> 6) + 1;
                        const int32_t last = (hi - 32) >> 6;
                        EXPECT_GT(last - first,
                                  2); // the fixtures' stems are longer than their tips
                        for (int32_t along = first + 1; along < last; ++along) {
                            bool kept = false;
                            for (int32_t a = (acrossLo >> 6) - 1; a <= (acrossHi + 63) >> 6; ++a)
                                kept = kept || (tall ? map.at(a, along) : map.at(along, a)) != 0;
                            EXPECT_TRUE(kept)
                                << (tall ? "row " : "column ") << along << " of the contour from x "
                                << b.left / 64.0 << " y " << b.bottom / 64.0 << "\n"
                                << map.picture();
                        }
                    }
                }
            }
        }
        plain.vt->dt(&plain);
        hinted->vt->dt(hinted);
        PIFree(hinted);
        hints->vt->dt(hints);
        PIFree(hints);
    }
}

} // namespace olffreetypecomparetest
