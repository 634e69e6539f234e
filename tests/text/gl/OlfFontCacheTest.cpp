// The outline glyph cache under a real GL context: pages made, uploaded and read back from GL,
// records found by code, size and style, shelf packing, outlines, vertical forms and fallbacks,
// the full cache refusing new glyphs, clear and destroy, and that a cleared page never serves a
// glyph from a slot another glyph took since.
#include <gtest/gtest.h>

// Drives the glyph cache through getGlyph and checks the result at three levels: the record
// returned, the page's CPU copy in pPixels, and the texels GL holds. A first request rasterizes a
// glyph, copies it into a page and marks that page dirty; update then uploads dirty pages, so a GL
// read-back means something only after it. Fixture tests start with one created page and the
// shapes font, while the lifecycle, setting and full-cache tests build their own cache to control
// the order of create, setFont, clear and destroy. Every test needs a current GL context. The
// macro must precede the GL headers to have an effect.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sRect.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/text/OlfTestFonts.h"
#include "text/OlfFont.h"
#include "text/OlfRasterizer.h"
#include "text/sOlfFontCache.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace olfcachegl {
namespace {

using Cache = _sOlfFontCache;
using Glyph = _sOlfFontCache::GlyphItem;
using sarith::olf::Rasterizer;

constexpr uint32_t kMono = 0;   // monochrome: exact fixture boxes
constexpr uint32_t kGrey = 0x1; // anti-aliased
// Points become pixels at a ratio of 4/3 throughout the tests: 24 gives 32, 375 gives 500 and 768
// gives 1024.
constexpr uint32_t kSize = 24;  // points: 32 pixels per em
// Texels hold four bits per channel with alpha in the top nibble and red in the lowest, so this is
// opaque white.
constexpr uint16_t kFull = 0xFFFF;
// White with alpha 0, not zero: an untouched texel differs from full ink in alpha alone.
constexpr uint16_t kEmpty = 0x0FFF;
const _sSerial::_sColor8 kNoColour{0u};

// The page's texels as GL holds them.
std::vector<uint16_t> readBack(const Cache::TextureItem& page, uint32_t size)
{
    // The filler is neither kEmpty nor kFull, so a read that writes nothing cannot pass for an
    // empty or inked page. The size must be the texture's side, because glGetTexImage writes the
    // whole level.
    std::vector<uint16_t> texels(size_t(size) * size, 0xABCD);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, page.pTexture->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    // This format and type put red in the low nibble and alpha in the high one, the layout of
    // pPixels, so the two can be compared word for word.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV, texels.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return texels;
}

uint16_t at(const Cache::TextureItem& page, int32_t x, int32_t y)
{
    // Reads the CPU copy, which may be ahead of GL until update runs. There is no bounds check, so
    // both coordinates must lie in 0..1023.
    return page.pPixels[size_t(y) * Cache::PAGE_SIZE + size_t(x)];
}

// Every texel of the w x h rectangle at (x, y) is `value`.
::testing::AssertionResult filled(const Cache::TextureItem& page, int32_t x, int32_t y, int32_t w,
                                  int32_t h, uint16_t value)
{
    // Stops at the first mismatch, so a wrong page gives one message with its position and not up
    // to a million.
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (at(page, x + i, y + j) != value)
                return ::testing::AssertionFailure()
                       << std::hex << "texel (" << std::dec << x + i << ", " << y + j << ") is 0x"
                       << std::hex << at(page, x + i, y + j) << ", expected 0x" << value;
    return ::testing::AssertionSuccess();
}

class OlfFontCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops errors left over from earlier work, so that the check in TearDown counts only what
        // this test caused.
        gltest::clearGlErrors();
        ASSERT_TRUE(shapes.ok);
        ASSERT_TRUE(cache.create());
        ASSERT_TRUE(cache.setFont(&shapes.font, nullptr, nullptr, nullptr, 32, 32, 1));
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    // The defaults describe a plain monochrome glyph of kSize that is made if missing, so each
    // call spells out only what it varies. Height 0 asks for a height equal to the width.
    Glyph* get(uint16_t code, uint32_t flags = kMono, uint32_t width = kSize, uint32_t height = 0,
               int32_t bold = 0, uint32_t edge = 0, _sSerial::_sColor8 colour = kNoColour,
               bool make = true)
    {
        return cache.getGlyph(code, width, height, flags, bold, edge, colour, make);
    }

    // Fonts outlive the cache whose rasterizers are bound to them.
    olftest::LoadedFont shapes{olftest::shapesSpec()};
    olftest::LoadedFont squares20{olftest::squaresSpec(0x4E00, 50, 20)};
    olftest::LoadedFont squares10{olftest::squaresSpec(0x4E00, 4, 10)};
    olftest::LoadedFont vertical{olftest::verticalSpec()};
    // Members are destroyed in reverse order of declaration, so the cache has to stay below the
    // fonts.
    Cache cache;
};

TEST_F(OlfFontCacheTest, CreateMakesOneEmptyPageThatUpdateUploads)
{
    ASSERT_EQ(cache.vecPage.size(), 1u);
    const Cache::TextureItem& page = cache.vecPage[0];
    // Packing starts two texels in from the page's edge, which leaves room for the margin around a
    // glyph at the very first slot.
    EXPECT_EQ(page.lNextShelfY, 2);
    EXPECT_EQ(page.lCursorX, 2);
    EXPECT_EQ(page.lShelfY, 2);
    EXPECT_EQ(page.bDirty, 1);
    ASSERT_NE(page.pTexture, nullptr);
    EXPECT_EQ(page.pTexture->format, 2);
    EXPECT_EQ(page.pTexture->width, 1024);
    EXPECT_EQ(page.pTexture->height, 1024);
    EXPECT_EQ(page.pTexture->glTarget, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(glIsTexture(page.pTexture->glTextureName), GL_TRUE);
    EXPECT_EQ(page.pTexture->getLockBuffer(), page.pPixels);
    EXPECT_TRUE(filled(page, 0, 0, 1024, 1024, kEmpty));

    cache.update();
    EXPECT_EQ(page.bDirty, 0);
    const std::vector<uint16_t> texels = readBack(page, 1024);
    EXPECT_EQ(std::set<uint16_t>(texels.begin(), texels.end()), std::set<uint16_t>{kEmpty});

    // The name is copied out first because the second create replaces the page that the reference
    // points to.
    const GLuint oldName = page.pTexture->glTextureName;
    ASSERT_TRUE(cache.create()) << "create starts over";
    EXPECT_EQ(cache.vecPage.size(), 1u);
    // GL may hand a deleted name out again, so a name that is still live is accepted only when the
    // new page is its owner.
    EXPECT_TRUE(glIsTexture(oldName) == GL_FALSE
                || cache.vecPage[0].pTexture->glTextureName == oldName)
        << "the old page's texture is deleted";
}

TEST_F(OlfFontCacheTest, AGlyphIsPlacedRecordedAndUploaded)
{
    Glyph* g = get(olftest::kSquare);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->usCode, olftest::kSquare);
    EXPECT_EQ(g->usPage, 0);
    EXPECT_EQ(g->ulFlags, kMono);
    EXPECT_EQ(g->ulWidth, kSize);
    EXPECT_EQ(g->ulHeight, kSize) << "height 0 stores the width";
    EXPECT_EQ(g->lX, 2);
    EXPECT_EQ(g->lY, 2);
    EXPECT_EQ(g->lBitmapW, 20);
    EXPECT_EQ(g->lBitmapH, 20);
    EXPECT_FLOAT_EQ(g->fTexel, 1.0f / 1024.0f);
    // The texture rectangle is one texel larger than the bitmap on every side: it starts at 2 - 1
    // = 1 and spans 20 + 2 = 22 texels.
    EXPECT_FLOAT_EQ(g->fU, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(g->fV, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(g->fDU, 22.0f / 1024.0f);
    EXPECT_FLOAT_EQ(g->fDV, 22.0f / 1024.0f);
    EXPECT_EQ(g->lOffsetX, 4);
    EXPECT_EQ(g->lOffsetY, 64 - 39 - 20) << "the rasterizer's top-down offset";
    EXPECT_EQ(g->lAscent, 28);
    EXPECT_EQ(g->lAdvanceX, 28);
    EXPECT_EQ(g->lAdvanceY, 32);
    EXPECT_EQ(g->lCellW, 32);
    EXPECT_EQ(g->lCellH, 32);

    const Cache::TextureItem& page = cache.vecPage[0];
    EXPECT_TRUE(filled(page, 2, 2, 20, 20, kFull)) << "white, coverage 15 as alpha";
    // These three strips cover everything above, to the right of and below the square, so a texel
    // written outside the box on those sides is caught.
    EXPECT_TRUE(filled(page, 0, 0, 1024, 2, kEmpty));
    EXPECT_TRUE(filled(page, 22, 0, 1002, 1024, kEmpty));
    EXPECT_TRUE(filled(page, 0, 22, 22, 1002, kEmpty));
    // The cursor moves past the bitmap and a four-texel gap, to 26. The next shelf starts two rows
    // below the bitmap, at 24.
    EXPECT_EQ(page.lCursorX, 2 + 20 + 4);
    EXPECT_EQ(page.lNextShelfY, 2 + 20 + 2);
    EXPECT_EQ(page.bDirty, 1);

    cache.update();
    const std::vector<uint16_t> texels = readBack(page, 1024);
    EXPECT_EQ(texels, std::vector<uint16_t>(page.pPixels, page.pPixels + 1024 * 1024));
    // The square covers columns 2 to 21, so column 5 is ink and column 25 lies in the gap after
    // it.
    EXPECT_EQ(texels[5 * 1024 + 5], kFull);
    EXPECT_EQ(texels[5 * 1024 + 25], kEmpty);
}

TEST_F(OlfFontCacheTest, AntiAliasedCoverageBecomesAlpha)
{
    Glyph* g = get(olftest::kSquare, kGrey);
    ASSERT_NE(g, nullptr);
    const Cache::TextureItem& page = cache.vecPage[0];
    std::set<uint16_t> alphas;
    for (int32_t j = 0; j < g->lBitmapH; ++j)
        for (int32_t i = 0; i < g->lBitmapW; ++i) {
            // The low twelve bits must stay white even where coverage is partial; only the top
            // nibble carries the coverage, from 0 to 15.
            const uint16_t t = at(page, g->lX + i, g->lY + j);
            EXPECT_EQ(t & 0x0FFF, kEmpty) << "the colour is white";
            alphas.insert(uint16_t(t >> 12));
        }
    EXPECT_TRUE(alphas.count(15)) << "the inside is fully covered";
    EXPECT_GT(alphas.size(), 1u) << "edges are partly covered";
}

// The same request is served from its record without the rasterizer; requests differ only where
// the flags say they do.
TEST_F(OlfFontCacheTest, LookupsCompareWhatTheRequestAsksFor)
{
    const _sSerial::_sColor8 red(0xFF, 0x00, 0x00, 0xFF);
    Glyph* first = get(olftest::kSquare);
    ASSERT_NE(first, nullptr);
    // The value works as a tripwire: if it is still -77 after the repeated requests, none of them
    // reached the rasterizer.
    cache.apRasterizer[0]->lAdvance = -77; // a rasterisation would overwrite it
    EXPECT_EQ(get(olftest::kSquare), first);
    EXPECT_EQ(get(olftest::kSquare, kMono, kSize, kSize), first) << "explicit height = width";
    EXPECT_EQ(get(olftest::kSquare, kMono | 0x40000), first) << "bits above 17 are ignored";
    EXPECT_EQ(get(olftest::kSquare, kMono, kSize, 0, 5), first) << "bold strength without bold";
    // Edge and colour are passed here without bit 0x2, so they must not take part in the
    // comparison.
    EXPECT_EQ(get(olftest::kSquare, kMono, kSize, 0, 0, 3, red), first)
        << "outline width and colour without outline";
    EXPECT_EQ(cache.apRasterizer[0]->lAdvance, -77);
    EXPECT_EQ(cache.mapGlyph.size(), 1u);
    EXPECT_TRUE(cache.cacheByCode(olftest::kSquare, kSize, 0, kMono, 0, 0, kNoColour, false));

    // Each of these is a request of its own.
    struct Case
    {
        const char* name;
        uint32_t flags, width, height;
        int32_t bold;
        uint32_t edge;
        _sSerial::_sColor8 colour;
    };
    // Each row differs from the plain request or from a neighbouring row in one respect. The
    // colour rows vary one byte of outline_1's red. Red 0xFE and 0xFF share the high nibble that
    // texels keep, yet they must get separate records, because the lookup compares whole bytes.
    const Case cases[] = {
        {"anti_aliased", kGrey, kSize, 0, 0, 0, kNoColour},
        {"other_width", kMono, 16, 0, 0, 0, kNoColour},
        {"other_height", kMono, kSize, 30, 0, 0, kNoColour},
        {"bit_15", kMono | 0x8000, kSize, 0, 0, 0, kNoColour},
        {"italic", kMono | 0x4, kSize, 0, 0, 0, kNoColour},
        {"bold_1", kMono | 0x20, kSize, 0, 1, 0, kNoColour},
        {"bold_2", kMono | 0x20, kSize, 0, 2, 0, kNoColour},
        {"outline_1", kMono | 0x2, kSize, 0, 0, 1, red},
        {"outline_2", kMono | 0x2, kSize, 0, 0, 2, red},
        {"outline_red_byte", kMono | 0x2, kSize, 0, 0, 1, _sSerial::_sColor8(0xFE, 0, 0, 0xFF)},
        {"outline_green_byte", kMono | 0x2, kSize, 0, 0, 1, _sSerial::_sColor8(0xFF, 1, 0, 0xFF)},
        {"outline_blue_byte", kMono | 0x2, kSize, 0, 0, 1, _sSerial::_sColor8(0xFF, 0, 1, 0xFF)},
        {"outline_alpha_byte", kMono | 0x2, kSize, 0, 0, 1, _sSerial::_sColor8(0xFF, 0, 0, 0x7F)},
    };
    // Seeded with the plain record, so a case that wrongly matches it, or any earlier case, fails
    // to insert. At the end the set holds 14 records: the first and 13 cases.
    std::set<const Glyph*> records{first};
    for (const Case& c : cases) {
        Glyph* g = get(olftest::kSquare, c.flags, c.width, c.height, c.bold, c.edge, c.colour);
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_TRUE(records.insert(g).second) << c.name << " found an earlier record";
        EXPECT_EQ(get(olftest::kSquare, c.flags, c.width, c.height, c.bold, c.edge, c.colour), g)
            << c.name << " is found again";
    }
    EXPECT_EQ(cache.mapGlyph.size(), records.size());

    // A code no font has, or make false: nothing is stored.
    EXPECT_EQ(get(olftest::kAbsent), nullptr);
    // The ring has not been requested before, so a null result shows that make = false looks a
    // glyph up without drawing it.
    EXPECT_EQ(get(olftest::kRing, kMono, kSize, 0, 0, 0, kNoColour, false), nullptr);
    EXPECT_FALSE(cache.cacheByCode(olftest::kRing, kSize, 0, kMono, 0, 0, kNoColour, false));
    EXPECT_EQ(cache.mapGlyph.size(), records.size());

    // createGlyphCache does not look first: a second record of the same request.
    Glyph* again = cache.createGlyphCache(olftest::kSquare, kSize, 0, kMono, 0, 0, kNoColour);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    // Two records now match this request, and the lookup must settle on the older one so that
    // pointers handed out earlier stay the ones served.
    EXPECT_EQ(get(olftest::kSquare), first) << "records of a code keep their insertion order";
}

TEST_F(OlfFontCacheTest, ShelvesPackGlyphsFourTexelsApart)
{
    ASSERT_TRUE(squares20.ok);
    cache.setFont(&squares20.font, nullptr, nullptr, nullptr, 32, 32, 1);
    // The pitch is 20 + 4 = 24 texels, so the last of the 42 squares starts at 2 + 24 * 41 = 986
    // and leaves the cursor at 1010.
    for (int i = 0; i < 42; ++i) {
        Glyph* g = get(uint16_t(0x4E00 + i));
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->lBitmapW, 20);
        EXPECT_EQ(g->lX, 2 + 24 * i);
        EXPECT_EQ(g->lY, 2);
    }
    const Cache::TextureItem& page = cache.vecPage[0];
    EXPECT_EQ(page.lCursorX, 1010);
    Glyph* next = get(0x4E00 + 42); // 1010 + 20 + 2 >= 1024
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->lX, 2);
    // The first shelf starts at 2 and is 20 rows high with two rows of spacing, which puts the
    // second at 24.
    EXPECT_EQ(next->lY, 24);
    EXPECT_EQ(next->usPage, 0);
    EXPECT_TRUE(filled(page, 986, 2, 20, 20, kFull));
    EXPECT_TRUE(filled(page, 2, 24, 20, 20, kFull));
    // Columns 1006 to 1023 beside the last square must be untouched: the square that did not fit
    // left nothing there before moving to the next shelf.
    EXPECT_TRUE(filled(page, 1006, 2, 18, 22, kEmpty));
}

TEST_F(OlfFontCacheTest, OutlinesWriteTheirRingAndMargin)
{
    const _sSerial::_sColor8 colour(0x12, 0x34, 0x56, 0x78);
    // Each colour byte keeps its high nibble: 0x12, 0x34 and 0x56 become 1, 3 and 5, which gives
    // 0x0531. The colour's own alpha, 0x78, does not appear in the texels.
    const uint16_t base = 0x1 | (0x3 << 4) | (0x5 << 8); // alpha 0, the colour's high nibbles

    Glyph* dot = get(olftest::kDot, kMono | 0x2, kSize, 0, 0, 1, colour);
    ASSERT_NE(dot, nullptr);
    // The dot is a single texel, and an edge of 1 adds one on each side: 1 + 2 * 1 = 3.
    EXPECT_EQ(dot->lBitmapW, 3);
    EXPECT_EQ(dot->lBitmapH, 3);
    EXPECT_EQ(dot->lOffsetX, 12) << "offsets are the glyph's, not moved by the outline";
    const Cache::TextureItem& page = cache.vecPage[0];
    EXPECT_EQ(page.lCursorX, 2 + 3 + 4);
    // An outlined glyph pushes the next shelf down by four rows, where a plain one needs two. Its
    // two-texel margin and that of the glyph below would otherwise fall on the same rows.
    EXPECT_EQ(page.lNextShelfY, 2 + 3 + 4);
    const int32_t x = dot->lX, y = dot->lY;
    // 7 x 7 texels from (x - 2, y - 2): the margin in the colour with alpha 0, a plus of full
    // alpha around the white dot.
    for (int32_t j = -2; j < 5; ++j)
        for (int32_t i = -2; i < 5; ++i) {
            // Starts as margin, then is overridden for the four direct neighbours of the centre
            // and for the centre itself. The corners of the 3 x 3 box stay margin.
            uint16_t want = base;
            if ((i == 1 && (j == 0 || j == 2)) || (j == 1 && (i == 0 || i == 2)))
                want = uint16_t(base | 0xF000);
            if (i == 1 && j == 1)
                want = kFull;
            EXPECT_EQ(at(page, x + i, y + j), want) << i << "," << j;
        }

    // Edge 2: only the ring of radius 2 is stamped, with a gap between ring and dot.
    Glyph* wide = get(olftest::kDot, kMono | 0x2, kSize, 0, 0, 2, colour);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->lBitmapW, 5);
    // The dot fills columns 2 to 4 and its margin 5 and 6. This glyph starts at 9 with its margin
    // in 7 and 8, so the two margins meet without overlapping.
    EXPECT_EQ(wide->lX, 9);
    int32_t ring = 0;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 5; ++i) {
            // Distance counted in horizontal plus vertical steps from the centre. Of the 25 texels
            // one has distance 0, eight have distance 2, and the other 16 must be margin,
            // including the four next to the dot.
            const int32_t d = std::abs(i - 2) + std::abs(j - 2);
            const uint16_t t = at(page, wide->lX + i, wide->lY + j);
            if (d == 0) {
                EXPECT_EQ(t, kFull);
            } else if (d == 2) {
                EXPECT_EQ(t, uint16_t(base | 0xF000)) << i << "," << j;
                ++ring;
            } else {
                EXPECT_EQ(t, base) << i << "," << j;
            }
        }
    EXPECT_EQ(ring, 8) << "4 x edge points";

    // The glyph over a partly covered outline: every channel min(15, s + n (15 - s) / 15).
    EXPECT_EQ(Cache::_invSrcAlphaTable[0 * 16 + 9], 9);
    EXPECT_EQ(Cache::_invSrcAlphaTable[15 * 16 + 15], 0);
    EXPECT_EQ(Cache::_invSrcAlphaTable[5 * 16 + 15], 10);
    EXPECT_EQ(Cache::_invSrcAlphaTable[7 * 16 + 8], 4);
    for (uint32_t a = 0; a < 16; ++a)
        for (uint32_t v = 0; v < 16; ++v)
            ASSERT_EQ(Cache::_invSrcAlphaTable[a * 16 + v], v * (15 - a) / 15);
}

TEST_F(OlfFontCacheTest, ASpaceTakesNoTexels)
{
    Glyph* space = get(olftest::kSpace);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->usPage, 0);
    EXPECT_EQ(space->lBitmapW, 0);
    EXPECT_EQ(space->lBitmapH, 0);
    EXPECT_EQ(space->lX, 0);
    EXPECT_EQ(space->lOffsetX, 0);
    EXPECT_EQ(space->lOffsetY, 0);
    EXPECT_FLOAT_EQ(space->fDU, 0.0f);
    EXPECT_EQ(space->lAdvanceX, 10);
    EXPECT_EQ(space->lCellW, 32);
    // The cursor has not moved, so an empty glyph reserves no slot. It still gets a record, and
    // the second request below finds it.
    EXPECT_EQ(cache.vecPage[0].lCursorX, 2);
    EXPECT_EQ(get(olftest::kSpace), space);
}

TEST_F(OlfFontCacheTest, FallbackFontsAnswerWhatTheMainFontLacks)
{
    ASSERT_TRUE(squares10.ok);
    // Only position 2 is replaced; the null arguments keep what SetUp put in position 0.
    cache.setFont(nullptr, nullptr, &squares10.font, nullptr, 32, 32, 1);
    EXPECT_EQ(cache.apFont[0], &shapes.font) << "a null font leaves its position";
    EXPECT_EQ(cache.apFont[2], &squares10.font);
    Glyph* fromFallback = get(0x4E01);
    ASSERT_NE(fromFallback, nullptr);
    // The bitmap width tells which font drew the glyph: the fallback's squares are 10 texels wide
    // and the main font's square is 20.
    EXPECT_EQ(fromFallback->lBitmapW, 10);
    Glyph* fromMain = get(olftest::kSquare);
    ASSERT_NE(fromMain, nullptr);
    EXPECT_EQ(fromMain->lBitmapW, 20);
    EXPECT_EQ(get(olftest::kAbsent), nullptr);
}

TEST_F(OlfFontCacheTest, VerticalRequestsPreferVerticalForms)
{
    ASSERT_TRUE(vertical.ok);
    cache.setFont(nullptr, &vertical.font, nullptr, nullptr, 32, 32, 1);
    // Bits 17 and 16 of the flags. The record's copy of bit 16 can differ from the request's, as
    // the first case below shows.
    constexpr uint32_t kVertical = 0x20000, kNotForm = 0x10000;

    // A vertical form exists: drawn by the vertical font, bit 16 cleared in the record.
    Glyph* form = get(olftest::kHiraganaA, kMono | kVertical | kNotForm);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ulFlags, kMono | kVertical);
    EXPECT_EQ(form->lBitmapW, 4);
    EXPECT_EQ(form->lBitmapH, 24);
    // A horizontal request never gets a record with bit 17: drawn again by the main font.
    Glyph* horizontal = get(olftest::kHiraganaA);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_NE(horizontal, form);
    EXPECT_EQ(horizontal->lBitmapW, 28);

    // No vertical form: the main font draws it, bit 17 set and bit 16 as requested.
    Glyph* square = get(olftest::kSquare, kMono | kVertical | kNotForm);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->ulFlags, kMono | kVertical | kNotForm);
    EXPECT_EQ(square->lBitmapW, 20);

    // A vertical request after the same horizontal one takes the horizontal record.
    Glyph* ring = get(olftest::kRing);
    ASSERT_NE(ring, nullptr);
    // Both rasterizers are marked, since a vertical request might use either of them. Unchanged
    // values show that the record alone answered.
    cache.apRasterizer[0]->lAdvance = -5;
    cache.apRasterizer[1]->lAdvance = -5;
    EXPECT_EQ(get(olftest::kRing, kMono | kVertical), ring);
    EXPECT_EQ(cache.apRasterizer[0]->lAdvance, -5);
    EXPECT_EQ(cache.apRasterizer[1]->lAdvance, -5);

    // The vertical lookup prefers a record without bit 16 over an earlier one with it.
    Glyph* withBit =
        cache.createGlyphCache(olftest::kTall, kSize, 0, kMono | kNotForm, 0, 0, kNoColour);
    ASSERT_NE(withBit, nullptr);
    Glyph* without = cache.createGlyphCache(olftest::kTall, kSize, 0, kMono, 0, 0, kNoColour);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(get(olftest::kTall, kMono | kVertical), without);
}

// A request whose rasterizers could not be set up (a size too large to draw) must not leave the
// pair looking set up for the size it had before.
TEST_F(OlfFontCacheTest, AFailedSizeDoesNotStrandTheRasterizers)
{
    ASSERT_NE(get(olftest::kSquare), nullptr);
    // 2000 points would be about 2667 pixels per em, which the rasterizer refuses.
    EXPECT_EQ(get(olftest::kRing, kMono, 2000), nullptr);
    EXPECT_FALSE(cache.apRasterizer[0]->isSetUp());
    // The ring is asked for because the square would be answered from its record without touching
    // the rasterizers. If the cache still believed they were set for 24 points, it would skip the
    // setup and have nothing to draw with.
    Glyph* ring = get(olftest::kRing);
    ASSERT_NE(ring, nullptr) << "the next request of the earlier size sets the pair up again";
    EXPECT_EQ(ring->lBitmapW, 20);
}

// A glyph whose outline cannot be read fails after its size was set up; the pair must then count
// as set up for that size, not for the one before.
TEST(OlfFontCacheSettingTest, AFailedGlyphKeepsThePairSettingTrue)
{
    olfgen::FontSpec spec = olftest::shapesSpec();
    olfgen::Glyph broken;
    broken.code = 'X';
    broken.advance = 100;
    broken.rawCharstring = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    spec.glyphs.push_back(broken);
    olftest::LoadedFont font(spec);
    ASSERT_TRUE(font.ok);
    Rasterizer probe;
    ASSERT_TRUE(probe.setup(&font.font, 16, 0, 9, -1));
    // A separate rasterizer confirms that this glyph really fails to draw. If it draws, the test
    // has no failure to examine and is skipped.
    if (probe.rasterizeByCode('X', false, Rasterizer::ITALIC_NONE))
        GTEST_SKIP() << "the engine reads this charstring";
    Cache cache;
    ASSERT_TRUE(cache.create());
    cache.setFont(&font.font, nullptr, nullptr, nullptr, 32, 32, 1);
    ASSERT_NE(cache.getGlyph(olftest::kSquare, kSize, 0, 0, 0, 0, kNoColour, true), nullptr);
    // Setup for 16 points succeeds and then the glyph fails, so from here the rasterizers really
    // stand at 16 while the last stored glyph was drawn at 24.
    EXPECT_EQ(cache.getGlyph('X', 16, 0, 0, 0, 0, kNoColour, true), nullptr);
    Glyph* tall = cache.getGlyph(olftest::kTall, kSize, 0, 0, 0, 0, kNoColour, true);
    ASSERT_NE(tall, nullptr);
    // If the cache still counted 24 as current, it would skip the setup and draw at 16 points,
    // with a cell of about 21 pixels where 32 is expected. A code not yet stored is used so that
    // drawing cannot be avoided.
    EXPECT_EQ(tall->lCellW, 32) << "drawn at its own size";
    EXPECT_EQ(tall->lBitmapH, 24);
}

TEST_F(OlfFontCacheTest, GlyphsLargerThanAPageAreRefused)
{
    Glyph* big = get(olftest::kSquare, kMono, 768); // 1024 pixels, a 640-texel box
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->lBitmapW, 640);
    const size_t records = cache.mapGlyph.size();
    // The outlined box would be 640 + 400 = 1040 texels wide on a 1024-texel page, so a new page
    // would not help either.
    EXPECT_EQ(get(olftest::kSquare, kMono | 0x2, 768, 0, 0, 200, kNoColour), nullptr)
        << "640 + 2 x 200 does not fit a page";
    // Doubling this edge in 32 bits gives 0xFFFFFFFE, and adding the 20-texel bitmap would wrap
    // round to 18, which looks as if it fits. The request must be refused all the same.
    EXPECT_EQ(get(olftest::kSquare, kMono | 0x2, kSize, 0, 0, 0xFFFFFFFFu, kNoColour), nullptr);
    EXPECT_EQ(cache.mapGlyph.size(), records);
}

TEST_F(OlfFontCacheTest, UpdateUploadsOnlyChangedPages)
{
    ASSERT_NE(get(olftest::kSquare), nullptr);
    cache.update();
    Cache::TextureItem& page = cache.vecPage[0];
    // Written straight into the CPU copy, past the code that would mark the page. The next update
    // must therefore leave GL with the old texel.
    page.pPixels[600 * 1024 + 600] = 0x1234; // not marked
    cache.update();
    EXPECT_EQ(readBack(page, 1024)[600 * 1024 + 600], kEmpty);
    page.bDirty = 1;
    cache.update();
    EXPECT_EQ(readBack(page, 1024)[600 * 1024 + 600], 0x1234);
    EXPECT_EQ(page.bDirty, 0);

    // Uploads and new pages leave the bound texture and the unpack alignment as they found them:
    // the render state cache keeps its own record of both.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    // Without this mark update would upload nothing and leave the GL state alone, and the checks
    // below would prove nothing about uploads.
    page.bDirty = 1;
    cache.update();
    ASSERT_NE(cache.createTextureItem(), nullptr);
    EXPECT_EQ(gltest::getInteger(GL_TEXTURE_BINDING_2D), GLint(other));
    EXPECT_EQ(gltest::getInteger(GL_UNPACK_ALIGNMENT), 8);
    // Puts back GL's default alignment and unbinds the texture before deleting it, so later tests
    // do not inherit this state.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
}

TEST_F(OlfFontCacheTest, LockImageAndDebugOut)
{
    Cache::TextureItem* page = &cache.vecPage[0];
    const _sSerial::_sRect rect{5, 7, 9, 9};
    // The result points at the rectangle's top-left texel, row 7 and column 5, inside the page's
    // own pixels. A null rectangle means the whole page.
    EXPECT_EQ(cache.lockImage(page, &rect), page->pPixels + 7 * 1024 + 5);
    EXPECT_EQ(cache.lockImage(page, nullptr), page->pPixels);
    // Column 1024 is the first one past the page. Both this and the negative start yield null and
    // not a pointer outside pPixels.
    const _sSerial::_sRect outside{1024, 0, 1030, 3};
    EXPECT_EQ(cache.lockImage(page, &outside), nullptr);
    const _sSerial::_sRect negative{-1, 0, 3, 3};
    EXPECT_EQ(cache.lockImage(page, &negative), nullptr);
    EXPECT_EQ(cache.lockImage(nullptr, &rect), nullptr);
    cache.unlockImage(page);
    cache.debugOut(nullptr);
    // The name contains conversion directives without matching arguments, so it must be handled as
    // plain text. Used as a format, it would read arguments that were never passed.
    cache.debugOut("cache_%d%s%n");
    EXPECT_EQ(cache.vecPage.size(), 1u);
    // Still 1 from create, as no update has run in this test.
    EXPECT_EQ(page->bDirty, 1);
}

TEST(OlfFontCacheLifecycleTest, WithoutPagesNothingIsPlaced)
{
    olftest::LoadedFont shapes(olftest::shapesSpec());
    ASSERT_TRUE(shapes.ok);
    Cache cache;
    EXPECT_EQ(cache.ulPageSize, 1024u);
    EXPECT_EQ(cache.ulFormat, 2u);
    // The room is reserved up front, so adding pages up to 32 does not reallocate the vector, and
    // references to pages stay valid.
    EXPECT_EQ(cache.vecPage.capacity(), 32u);
    for (Rasterizer* r : cache.apRasterizer)
        ASSERT_NE(r, nullptr);
    // Fonts may be set before any page exists; the first rasterizer is set up at once.
    cache.setFont(&shapes.font, nullptr, nullptr, nullptr, 32, 32, 1);
    EXPECT_TRUE(cache.apRasterizer[0]->isSetUp());
    EXPECT_EQ(cache.apRasterizer[0]->ulFlags, 1u | 2u | 8u);
    EXPECT_EQ(cache.horzSetting.ulWidth, 32u);
    EXPECT_EQ(cache.getGlyph(olftest::kSquare, kSize, 0, 0, 0, 0, kNoColour, true), nullptr)
        << "before create";
    EXPECT_NE(cache.getGlyph(olftest::kSpace, kSize, 0, 0, 0, 0, kNoColour, true), nullptr)
        << "a glyph without ink needs no page";
    cache.clear(); // nothing to clear
    cache.update();
    ASSERT_TRUE(cache.create());
    Glyph* g = cache.getGlyph(olftest::kSquare, kSize, 0, 0, 0, 0, kNoColour, true);
    ASSERT_NE(g, nullptr);
    // Read before destroy, which removes the page that holds it.
    const GLuint name = cache.vecPage[0].pTexture->glTextureName;
    cache.destroy();
    EXPECT_TRUE(cache.vecPage.empty());
    EXPECT_TRUE(cache.mapGlyph.empty());
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    EXPECT_EQ(cache.apFont[0], &shapes.font) << "fonts and rasterizers stay";
    EXPECT_EQ(cache.getGlyph(olftest::kSquare, kSize, 0, 0, 0, 0, kNoColour, true), nullptr);
    // No second setFont is needed: the font kept through destroy serves the new page.
    ASSERT_TRUE(cache.create());
    EXPECT_NE(cache.getGlyph(olftest::kSquare, kSize, 0, 0, 0, 0, kNoColour, true), nullptr);
}

// 468-texel squares at 375 points: four to a page, so 128 glyphs fill the 32 pages.
TEST(OlfFontCacheFullTest, AFullCacheRefusesNewGlyphsUntilCleared)
{
    // The font has 130 codes, so the 129th request below fails for lack of room and not for lack
    // of a glyph.
    olftest::LoadedFont big(olftest::squaresSpec(0x4E00, 130, 30));
    olftest::LoadedFont shapes(olftest::shapesSpec());
    ASSERT_TRUE(big.ok);
    ASSERT_TRUE(shapes.ok);
    Cache cache;
    ASSERT_TRUE(cache.create());
    cache.setFont(&big.font, nullptr, &shapes.font, nullptr, 32, 32, 1);
    std::vector<Glyph*> stored;
    for (uint16_t i = 0; i < 128; ++i) {
        Glyph* g = cache.getGlyph(uint16_t(0x4E00 + i), 375, 0, 0, 0, 0, kNoColour, true);
        ASSERT_NE(g, nullptr) << i;
        ASSERT_GT(g->lBitmapW, 460);
        ASSERT_LT(g->lBitmapW, 480);
        // Two squares fit a shelf, at columns 2 and 474, and a third would start at 946 and
        // overrun. A second shelf at row 472 brings the page to four.
        EXPECT_EQ(g->usPage, i / 4) << i;
        stored.push_back(g);
    }
    ASSERT_EQ(cache.vecPage.size(), 32u);
    EXPECT_EQ(cache.getGlyph(0x4E00 + 128, 375, 0, 0, 0, 0, kNoColour, true), nullptr);
    Glyph* small = cache.getGlyph(olftest::kSquare, kSize, 0, 0, 0, 0, kNoColour, true);
    // After the last big square the cursor stands at 946, and 946 + 20 + 2 = 968 is still below
    // 1024.
    ASSERT_NE(small, nullptr) << "a small glyph still fits the last page's shelf";
    EXPECT_EQ(small->usPage, 31);
    EXPECT_EQ(cache.vecPage.size(), 32u);
    EXPECT_EQ(cache.getGlyph(0x4E00 + 77, 375, 0, 0, 0, 0, kNoColour, true), stored[77])
        << "stored glyphs are still served";
    EXPECT_NE(cache.getGlyph(olftest::kSpace, kSize, 0, 0, 0, 0, kNoColour, true), nullptr)
        << "a glyph without ink needs no texels";
    cache.update();
    for (const Cache::TextureItem& page : cache.vecPage)
        EXPECT_EQ(page.bDirty, 0);

    // The first page is kept, emptied and uploaded again; the others are deleted.
    std::vector<GLuint> names;
    for (const Cache::TextureItem& page : cache.vecPage)
        names.push_back(page.pTexture->glTextureName);
    // This also empties the glyph map, so the pointers in stored are not used from here on.
    cache.clear();
    ASSERT_EQ(cache.vecPage.size(), 1u);
    EXPECT_TRUE(cache.mapGlyph.empty());
    const Cache::TextureItem& first = cache.vecPage[0];
    EXPECT_EQ(first.pTexture->glTextureName, names[0]);
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_EQ(glIsTexture(names[i]), GL_FALSE) << i;
    EXPECT_EQ(first.bDirty, 1);
    EXPECT_EQ(first.lCursorX, 2);
    EXPECT_EQ(first.lShelfY, 2);
    EXPECT_EQ(first.lNextShelfY, 2);
    EXPECT_TRUE(filled(first, 0, 0, 1024, 1024, kEmpty));
    // GL keeps the old squares until this upload, which is why clear has to leave the page dirty.
    cache.update();
    std::vector<uint16_t> texels = readBack(first, 1024);
    EXPECT_EQ(std::set<uint16_t>(texels.begin(), texels.end()), std::set<uint16_t>{kEmpty});

    // The slot of the first big square is taken by a ring; the square asked for again is drawn
    // anew into a slot of its own, never served from the ring's.
    Glyph* ring = cache.getGlyph(olftest::kRing, kSize, 0, 0, 0, 0, kNoColour, true);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->usPage, 0);
    EXPECT_EQ(ring->lX, 2);
    EXPECT_EQ(ring->lY, 2);
    Glyph* square = cache.getGlyph(0x4E00, 375, 0, 0, 0, 0, kNoColour, true);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->usCode, 0x4E00);
    EXPECT_EQ(square->usPage, 0);
    // The ring moved the cursor to 26, and a 468-texel square still fits beside it on the same
    // shelf.
    EXPECT_EQ(square->lX, 2 + 20 + 4);
    EXPECT_GT(square->lBitmapW, 460);
    cache.update();
    texels = readBack(first, 1024);
    // Captures texels by reference, so it reads the fresh copy assigned just above.
    auto texel = [&](int32_t x, int32_t y) { return texels[size_t(y) * 1024 + size_t(x)]; };
    EXPECT_EQ(texel(ring->lX + 10, ring->lY + 10), kEmpty) << "the ring's hole";
    EXPECT_EQ(texel(ring->lX + 1, ring->lY + 10), kFull) << "the ring's wall";
    // Samples every 37th row and 41st column, about 156 texels spread over the square, in place of
    // all 219,024.
    for (int32_t y = square->lY; y < square->lY + square->lBitmapH; y += 37)
        for (int32_t x = square->lX; x < square->lX + square->lBitmapW; x += 41)
            ASSERT_EQ(texel(x, y), kFull) << x << "," << y;
}

} // namespace
} // namespace olfcachegl
