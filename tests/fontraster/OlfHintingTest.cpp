// Glyphs of writer-built Olf fonts through the whole road: parse, fetch into an outline and a
// stem-hint store, fit with the scaler the glyph data creates.
#include "fontraster/CfAccessor.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/OlfFont.h"
#include "fontraster/fFcInterpreter.h"
#include "fontraster/fFcPort.h"
#include "fontraster/fsSHr.h"
#include "tests/fontraster/ScalerTestSupport.h"
#include "tools/olfgen/OlfGen.h"
#include "tools/olfgen/OlfGenFreeType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace olfhintingtest {

using scalertest::Outline;

namespace {

// A parsed font over the writer's file, with the scaler and store its glyph data makes.
struct Font
{
    // The accessor is set up on a pointer into this vector, so the vector must not be resized or
    // replaced while the font is in use.
    std::vector<uint8_t> file;
    tagCfMemoryAccessor accessor{};
    fOlfFont font{};
    tagCsScaler* scaler = nullptr;
    tagCfHint* hints = nullptr;
    // Set only when building, construction and parsing succeeded and both objects were made. Tests
    // assert it before they call fit.
    bool ok = false;

    explicit Font(const olfgen::FontSpec& spec)
    {
        std::string error;
        if (!olfgen::build(spec, &file, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        ffMemAc_ct(&accessor, file.data(), int32_t(file.size()));
        const bool oneK = spec.variant == olfgen::Variant::OneK;
        const int32_t made =
            oneK ? fOlf1KFont_ct(&font, &accessor.base) : fOlfFont_ct(&font, &accessor.base);
        EXPECT_EQ(made, 0);
        const int32_t parsed =
            oneK ? fOlf1KFontParse(&font, &accessor.base) : fOlfFontParse(&font, &accessor.base);
        EXPECT_EQ(parsed, 0);
        if (made != 0 || parsed != 0)
            return;
        // The glyph data is asked for its own scaler and hint store, so each coding supplies the
        // kinds that match it, and the code below works through their tables of functions without
        // knowing the variant.
        tagCfOutlineGlyphData* gd = font.base.glyphData;
        scaler = gd->ovt->new_Scaler(gd);
        hints = gd->ovt->new_Hint(gd);
        EXPECT_NE(scaler, nullptr);
        EXPECT_NE(hints, nullptr);
        ok = scaler != nullptr && hints != nullptr;
        if (ok) {
            // Prepare runs once, ahead of every fit; the later calls change only parameters and
            // size.
            EXPECT_EQ(scaler->vt->Prepare(scaler), 0);
        }
    }
    ~Font()
    {
        // Teardown runs against the order of creation: the scaler and store first, then the font
        // whose glyph data made them, then the accessor the font was parsed through. The scaler
        // and store are heap objects, so each needs its dt and then PIFree; the font and accessor
        // are members and get dt only.
        if (scaler != nullptr) {
            scaler->vt->dt(scaler);
            PIFree(scaler);
        }
        if (hints != nullptr) {
            hints->vt->dt(hints);
            PIFree(hints);
        }
        font.base.vt->dt(&font.base);
        accessor.base.vt->dt(&accessor.base);
    }
    // A copy would hold the same scaler and hints pointers, and both destructors would free them.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Fetches the glyph of a code and fits it at the size: 0 or the first failure.
    int32_t fit(uint16_t code, int16_t ppem, const tagSStemHintParams& params, Outline& source,
                Outline& fitted)
    {
        // The store is shared by all calls, so the stems of the previous glyph are cleared before
        // the next fetch adds its own.
        hints->vt->Clear(hints);
        const int32_t encoding = font.base.nativeEncoding;
        const uint16_t glyph = font.base.vt->GetGlyphIndex(&font.base, code, encoding);
        EXPECT_NE(glyph, 0xFFFF);
        // Passing the store along lets a single Get fill both the outline and the stems that
        // belong to it.
        tagSfOutGlDatGlyphInfo info{hints};
        fgOutClear(&source.o);
        const int32_t got = font.base.vt->Get(&font.base, glyph, &info, &source.o);
        if (got != 0)
            return got;
        // The scaler also outlives the call, so parameters and size are set each time and no fit
        // depends on the one before.
        scaler->vt->ModifyScalingParams(scaler, &params);
        scaler->vt->SetScale(scaler, tagCsScale{ppem, ppem});
        return scaler->vt->ScaleGlyph(scaler, &source.o, &fitted.o, hints);
    }
};

// Gives the largest power of two not above the value, held within 1..64, as the grid step in 64ths
// of a pixel. 40 gives 32, 512 gives 64, and 0 gives 1. The result being a power of two is what
// lets the caller round with a mask.
int32_t stepOf(int32_t value)
{
    if (value >= 64)
        return 64;
    int32_t step = 1;
    while (step * 2 <= value)
        step *= 2;
    return step;
}

// The fitted x (axis 1) or y (axis 0) of the points whose font-unit coordinate was `units`.
int32_t fittedAt(Outline& src, Outline& dst, int32_t axis, int32_t units)
{
    // Points are paired by index, which relies on the fitted outline keeping the contours and
    // point order of the source. The first match is returned, so all points that share the
    // coordinate are represented by one of them.
    for (uint32_t c = 0; c < src.o.contourCount; ++c) {
        const std::vector<tagCgPoint> a = src.points(c);
        const std::vector<tagCgPoint> b = dst.points(c);
        for (size_t i = 0; i < a.size(); ++i)
            if ((axis == 0 ? a[i].y : a[i].x) == units * 64)
                return axis == 0 ? b[i].y : b[i].x;
    }
    // The 0 after a failure only lets the caller go on; the test is already marked as failed.
    ADD_FAILURE() << "no point at " << units;
    return 0;
}

struct Variant
{
    const char* name;
    olfgen::FontSpec spec;
    // Left edges of the uprights in font units; width is shared by the uprights and the crossbar.
    std::vector<int32_t> lefts;
    int32_t width, bottom, top;
};

std::vector<Variant> variants()
{
    // The normal coding holds bytes: its H is small in units (per em 256); the 1K one is not.
    std::vector<Variant> v;
    v.push_back({"normal", olfgen::normalSpec(), {30, 150}, 20, 0, 200});
    v.push_back({"1K", olfgen::oneKSpec(), {100, 500}, 80, 0, 700});
    return v;
}

} // namespace

TEST(OlfHinting, StemsOfFetchedGlyphsFitTheGrid)
{
    for (Variant& v : variants()) {
        // Class 3 has the glyph's stem width as its standard; the other classes a wider one.
        v.spec.zones.assign(v.spec.variant == olfgen::Variant::OneK ? 256 : 16,
                            {v.width * 2, v.width * 2});
        // The standard of class 3 equals the drawn stem, while its neighbours hold twice that. If
        // the class were lost on the way, the width check below would meet a standard of another
        // size.
        v.spec.zones[3] = {v.width, v.width};
        olfgen::Glyph g = olfgen::stemsGlyph('H', v.lefts, v.width, v.bottom, v.top, true);
        g.hintClass = 3;
        v.spec.glyphs.push_back(g);
        Font f(v.spec);
        ASSERT_TRUE(f.ok) << v.name;
        const int32_t upem = v.spec.unitsPerEm;
        // The crossbar is centred on the height: the normal H has it from (0 + 200 - 20) / 2 = 90
        // to 110, the 1K one from 310 to 390.
        const int32_t barBottom = (v.bottom + v.top - v.width) / 2;
        // Divisors of 1 give whole-pixel steps at all sizes used here, larger ones give finer
        // steps at small sizes. The last set also shifts the output by 16, a quarter pixel.
        const tagSStemHintParams params[] = {{1, 1, 0}, {16, 16, 0}, {64, 32, 16}};
        for (const tagSStemHintParams& p : params) {
            for (int16_t ppem = 8; ppem <= 48; ppem += 2) {
                const std::string what = std::string(v.name) + " at " + std::to_string(ppem)
                                         + " with fine divisor "
                                         + std::to_string(p.fineStepDivisor);
                Outline src(upem), dst(upem);
                ASSERT_EQ(f.fit('H', ppem, p, src, dst), 0) << what;
                // The class was set on the writer's glyph, so finding it in the store shows that
                // it survived encoding, parsing and fetching.
                EXPECT_EQ(reinterpret_cast<ffSH*>(f.hints)->hintClass, 3) << what;
                // The step depends on the size as well as the divisor: at 8 ppem a divisor of 16
                // gives 8 * 64 / 16 = 32, half a pixel, and at 16 ppem it gives the full 64.
                const int32_t coarse = stepOf(ppem * 64 / p.coarseStepDivisor);
                const int32_t fine = stepOf(ppem * 64 / p.fineStepDivisor);
                const int32_t standard = ppem * v.width * 64 / upem;
                // Rounds the standard width to the nearest fine step; the mask works because fine
                // is a power of two. For the normal H at 8 ppem the standard is 8 * 20 * 64 / 256
                // = 40. With a divisor of 16, fine is 32 and (40 + 16) & -32 gives 32; with a
                // divisor of 1, fine is 64 and the result is 64.
                int32_t width = (standard + fine / 2) & -fine;
                // A stem is at least one fine step wide, so rounding cannot make it vanish.
                width = width < fine ? fine : width;
                struct Edge
                {
                    int32_t axis, lo, hi;
                };
                std::vector<Edge> edges;
                for (int32_t left : v.lefts)
                    edges.push_back({1, left, left + v.width});
                edges.push_back({0, barBottom, barBottom + v.width});
                for (const Edge& e : edges) {
                    // The fitted points include the output offset, so it is taken off before the
                    // position is compared with the grid.
                    const int32_t lo = fittedAt(src, dst, e.axis, e.lo) - p.outputOffset;
                    const int32_t hi = fittedAt(src, dst, e.axis, e.hi) - p.outputOffset;
                    // Only the lower edge has to lie on the coarse grid. The upper one follows
                    // from the width, which is a multiple of the fine step and may fall between
                    // coarse lines.
                    EXPECT_EQ(lo % coarse, 0) << what << ": edge at " << e.lo << " off the grid";
                    EXPECT_EQ(hi - lo, width)
                        << what << ": stem at " << e.lo << " not of the standard width";
                }
            }
        }
    }
}

TEST(OlfHinting, SmallSizesKeepEveryStem)
{
    for (Variant& v : variants()) {
        v.spec.glyphs.push_back(olfgen::stemsGlyph('H', v.lefts, v.width, v.bottom, v.top, true));
        Font f(v.spec);
        ASSERT_TRUE(f.ok) << v.name;
        // These sizes take stems well below a pixel: at 3 ppem the normal H has 3 * 20 * 64 / 256
        // = 15, about a quarter of a pixel. With whole-pixel steps each stem must still come out
        // at least 64 wide.
        for (int16_t ppem = 3; ppem <= 12; ++ppem) {
            Outline src(v.spec.unitsPerEm), dst(v.spec.unitsPerEm);
            ASSERT_EQ(f.fit('H', ppem, tagSStemHintParams{1, 1, 0}, src, dst), 0);
            for (int32_t left : v.lefts) {
                const int32_t w =
                    fittedAt(src, dst, 1, left + v.width) - fittedAt(src, dst, 1, left);
                EXPECT_GE(w, 64) << v.name << " at " << ppem << ": stem at " << left;
            }
            // The crossbar is checked apart from the uprights because it is fitted along y, not x.
            const int32_t barBottom = (v.bottom + v.top - v.width) / 2;
            EXPECT_GE(fittedAt(src, dst, 0, barBottom + v.width) - fittedAt(src, dst, 0, barBottom),
                      64)
                << v.name << " at " << ppem << ": the crossbar";
        }
    }
}

TEST(OlfHinting, GarbageCharstringsInterpretAndFitSafely)
{
    // Random charstrings in both codings, through the ports into an outline and a store, then
    // fitted at random sizes and parameters: the interpreter answers 0 or -1, the fit succeeds,
    // and the fitted outline has the interpreted one's shape. The sanitizers watch the rest.
    uint32_t seed = 0x2545F491u;
    // A xorshift generator with a fixed start, so each run sees the same rounds and a reported
    // round number can be reproduced. The state must not start at zero, since it would stay there.
    // Adding or removing a call to next() changes all that follows.
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // Ordinary widths are mixed with negative ones, zero and both ends of the 16-bit range, so
    // that a charstring picking from the table also meets extreme stems.
    const int32_t widths[kStemWidthTableSize] = {-21, 1,    5,     20,     80, 300, -1, 0,
                                                 64,  1000, 32767, -32768, 7,  9,   11};
    // 512 values serve the 256 classes passed to fsSHr_ct, two for each, like the pairs in the
    // specs above.
    std::vector<int32_t> zones(512);
    for (int32_t& z : zones)
        z = int32_t(next() % 200) * 64;
    for (int32_t round = 0; round < 3000; ++round) {
        // Even rounds use the normal coding and odd rounds the 1K one.
        const bool oneK = (round & 1) != 0;
        std::vector<uint8_t> bytes(1 + next() % 160);
        for (uint8_t& b : bytes)
            b = uint8_t(next());
        // Many stems and masks, sometimes: start with a stem block.
        if (bytes.size() > 4 && (round % 3) == 0)
            bytes[oneK ? 2 : 1] = uint8_t(oneK ? (bytes[2] & 0xF0) : 0x0F);
        Outline src(1000), dst(1000);
        scalertest::Stems st;
        // Classes run from -20 to 279, past both ends of the 256 in the table.
        st.s.hintClass = int32_t(next() % 300) - 20;
        fFcPort port;
        int32_t result;
        if (oneK) {
            fF1cPort_ct(&port, &src.o, &st.s);
            result = fF1cInterpreterShowChar(bytes.data(), int32_t(bytes.size()), &port, 0, widths);
        } else {
            fFcPort_ct(&port, &src.o, &st.s);
            result = fFcInterpreterShowChar(bytes.data(), int32_t(bytes.size()), &port,
                                            int32_t(next() % 512) - 256, widths);
        }
        // A charstring given up halfway is not skipped: whatever reached the outline and the store
        // by then goes on to the fit.
        ASSERT_TRUE(result == 0 || result == -1) << "round " << round;
        fsSHr scaler;
        // The units per em are 1 to 2048, never zero.
        fsSHr_ct(&scaler, int16_t(1 + next() % 2048), 800, zones.data(), 256);
        // Divisors run from -3 to 66, so zero and negative ones occur. The braces also fix the
        // order of the next() calls from left to right, which plain function arguments would not,
        // and so keep the sequence the same with every compiler.
        const tagSStemHintParams params{int32_t(next() % 70) - 3, int32_t(next() % 70) - 3,
                                        int32_t(next() % 64)};
        scaler.base.vt->ModifyScalingParams(&scaler.base, &params);
        // The two sizes are drawn separately from 0 to 299, so zero and unequal scales are
        // covered.
        scaler.base.vt->SetScale(&scaler.base,
                                 tagCsScale{int16_t(next() % 300), int16_t(next() % 300)});
        ASSERT_EQ(scaler.base.vt->ScaleGlyph(&scaler.base, &src.o, &dst.o, &st.s.base), 0)
            << "round " << round;
        ASSERT_EQ(dst.o.contourCount, src.o.contourCount);
        for (uint32_t c = 0; c < src.o.contourCount; ++c)
            ASSERT_EQ(fgOutSize(&dst.o, c), fgOutSize(&src.o, c));
        // The scaler lives on the stack, so it gets dt without PIFree.
        scaler.base.vt->dt(&scaler.base);
    }
}

// Twice the signed area of a contour's polygon of end points.
double area(const std::vector<tagCgPoint>& p)
{
    // The sum has no term from the last point back to the first, so the contour must repeat its
    // start at the end. A 64 by 64 square gives 2 * 4096 = 8192, and the sign tells its direction.
    // Control points are left out, and the products are taken in double because 26.6 coordinates
    // could overflow 32 bits.
    double sum = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        sum += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
    return sum;
}

TEST(OlfHinting, ConvertedGlyphsStayNearTheirPlainShape)
{
    // Letters and digits of the converted free font, with the stems the converter found: the
    // fitting moves a point by at most a pixel from its plain place, keeps the contours closed
    // and turns no contour of some size inside out.
    olfgen::ConvertOptions options;
    // The range from '0' to 'z' also spans punctuation, which isalnum drops.
    for (uint32_t c = '0'; c <= 'z'; ++c)
        if (std::isalnum(int(c)))
            options.codes.push_back(c);
    olfgen::ConvertResult converted;
    std::string error;
    ASSERT_TRUE(olfgen::convertFont(olfgen::defaultFontPath(), options, &converted, &error))
        << error;
    Font f(converted.spec);
    ASSERT_TRUE(f.ok);
    // A scaler without hints, at the same units per em, gives the reference place of each point.
    tagCsScaler plain;
    fsScaler_ct(&plain, converted.spec.unitsPerEm);
    // The largest distance is kept over all glyphs, sizes and parameters and checked once at the
    // end, so a failure names the worst glyph instead of reporting each point.
    int32_t worst = 0;
    std::string worstAt;
    for (const tagSStemHintParams& p :
         {tagSStemHintParams{1, 1, 0}, tagSStemHintParams{64, 32, 16}}) {
        for (int16_t ppem : {9, 12, 16, 24, 33, 48}) {
            plain.vt->SetScale(&plain, tagCsScale{ppem, ppem});
            for (const olfgen::Glyph& g : converted.spec.glyphs) {
                Outline src(1000), fitted(1000), scaled(1000);
                // The fit has to come first, because it fetches the glyph into src, which the
                // plain scaler then reads.
                ASSERT_EQ(f.fit(g.code, ppem, p, src, fitted), 0);
                ASSERT_EQ(plain.vt->ScaleGlyph(&plain, &src.o, &scaled.o, nullptr), 0);
                ASSERT_EQ(fitted.o.contourCount, scaled.o.contourCount);
                for (uint32_t c = 0; c < fitted.o.contourCount; ++c) {
                    const std::vector<tagCgPoint> a = fitted.points(c);
                    const std::vector<tagCgPoint> b = scaled.points(c);
                    ASSERT_EQ(a.size(), b.size());
                    for (size_t i = 0; i < a.size(); ++i) {
                        // The distance is the larger of the x and y shifts. The offset is taken
                        // off the fitted side only, as the plain scaler was given no such
                        // parameter.
                        const int32_t d = std::max(std::abs(a[i].x - p.outputOffset - b[i].x),
                                                   std::abs(a[i].y - p.outputOffset - b[i].y));
                        if (d > worst) {
                            worst = d;
                            worstAt = std::string(1, char(g.code)) + " at " + std::to_string(ppem);
                        }
                    }
                    // First and last point must still coincide after fitting. The area below
                    // depends on this too.
                    EXPECT_EQ(a.front().x, a.back().x);
                    EXPECT_EQ(a.front().y, a.back().y);
                    const double plainArea = area(b);
                    // area() gives twice the area, so the limit of 4 * 64 * 64 is two square
                    // pixels. Smaller contours are left out, since shifts of up to a pixel can
                    // flatten or flip them. For the rest, a positive product means both areas have
                    // the same sign.
                    if (std::abs(plainArea) > 4.0 * 64 * 64) {
                        EXPECT_GT(area(a) * plainArea, 0) << char(g.code) << " at " << ppem;
                    }
                }
            }
        }
    }
    // 64 is one pixel in outline units, and the bound holds for each axis separately.
    EXPECT_LE(worst, 64) << "worst " << worst / 64.0 << " px, " << worstAt;
}

} // namespace olfhintingtest
