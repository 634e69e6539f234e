/*
 * Turns character codes into glyph bitmaps packed on 16-bit texture pages and keeps the result per
 * code, so that each combination of size, style and outline is rasterised once and then looked up.
 * A lookup compares the request with the cached glyphs; on a miss a font and its rasterizer are
 * chosen, the bitmap is written at the shelf cursor of the newest page, and the item joins the
 * map. create() has to give the first page before glyphs with a bitmap can be stored, and
 * setFont() has to supply the fonts. Pixels change only in memory until update() uploads the dirty
 * pages, so it must run between making glyphs and drawing them. Glyph items refer to pages by
 * index, so the map is emptied whenever pages are dropped.
 */
#include "text/sOlfFontCache.h"

#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sRect.h"
#include "text/OlfFont.h"
#include "text/OlfRasterizer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Pages are addressed with 16-bit texture sizes; larger ones are refused.
constexpr uint32_t kLargestPage = 4096;

// The part of a 4-bit value v that stays visible under a source of alpha a, rounded down. The
// entry packs both as a * 16 + v: entry 89 is a = 5, v = 9 and gives 9 * 10 / 15 = 6.
constexpr uint16_t makeInvSrcAlpha(uint32_t entry)
{
    const uint32_t a = entry >> 4;
    const uint32_t v = entry & 15u;
    return uint16_t(v * (15u - a) / 15u);
}

// Red goes to the lowest four bits, then green, then blue, the order GL_RGBA with
// GL_UNSIGNED_SHORT_4_4_4_4_REV reads. The top four bits, alpha, stay 0 for the caller to fill.
// Colour (255, 128, 16) gives 0x18F.
uint16_t outlineTexel(const _sSerial::_sColor8& colour)
{
    return uint16_t((colour.getR() >> 4) | ((colour.getG() >> 4) << 4)
                    | ((colour.getB() >> 4) << 8));
}

// The glyph's coverage at black-box pixel (i, j), j counted downwards, as 0..15 whatever the
// rasterizer's depth and row order.
uint32_t coverageAt(const sarith::olf::Rasterizer& r, int32_t i, int32_t j)
{
    // The caller keeps i and j inside the black box; nothing is checked here. In a bottom-up
    // bitmap lBoxTop is the highest row index of the box, so moving down the glyph means
    // subtracting j.
    const int32_t row =
        (r.ulFlags & sarith::olf::Rasterizer::FLAG_BOTTOM_UP) ? r.lBoxTop - j : r.lBoxTop + j;
    const uint32_t c = r.pBitmap[size_t(row) * size_t(r.lPitch) + size_t(r.lBoxLeft + i)];
    // A 16-level bitmap already holds 0..15 and is only capped; otherwise the byte is reduced to
    // its upper four bits, so 255 becomes 15 and 15 becomes 0.
    return (r.ulFlags & sarith::olf::Rasterizer::FLAG_16_LEVELS) ? std::min(c, 15u) : c >> 4;
}

// Keeps the render state cache's view of the active unit's binding, and the unpack alignment the
// rest of the engine uploads with, true while a page is bound and filled.
class BindingGuard
{
public:
    BindingGuard()
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        // The page buffers have no padding between rows. With an alignment of 4, GL would expect
        // padding after each row of an odd page width: 5 texels are 10 bytes, but it would step
        // 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2); // rows of 16-bit texels
    }
    ~BindingGuard()
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glBindTexture(GL_TEXTURE_2D, GLuint(binding_));
    }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    GLint binding_ = 0;
    GLint alignment_ = 4;
};

} // namespace

// ---- table

#define OLF_INV_ROW(a)                                                                             \
    makeInvSrcAlpha(a * 16 + 0), makeInvSrcAlpha(a * 16 + 1), makeInvSrcAlpha(a * 16 + 2),         \
        makeInvSrcAlpha(a * 16 + 3), makeInvSrcAlpha(a * 16 + 4), makeInvSrcAlpha(a * 16 + 5),     \
        makeInvSrcAlpha(a * 16 + 6), makeInvSrcAlpha(a * 16 + 7), makeInvSrcAlpha(a * 16 + 8),     \
        makeInvSrcAlpha(a * 16 + 9), makeInvSrcAlpha(a * 16 + 10), makeInvSrcAlpha(a * 16 + 11),   \
        makeInvSrcAlpha(a * 16 + 12), makeInvSrcAlpha(a * 16 + 13), makeInvSrcAlpha(a * 16 + 14),  \
        makeInvSrcAlpha(a * 16 + 15)
// The row is the source alpha and the column the value underneath, so readers index it with s * 16
// + n.
const uint16_t _sOlfFontCache::_invSrcAlphaTable[256] = {
    OLF_INV_ROW(0u),  OLF_INV_ROW(1u),  OLF_INV_ROW(2u),  OLF_INV_ROW(3u),
    OLF_INV_ROW(4u),  OLF_INV_ROW(5u),  OLF_INV_ROW(6u),  OLF_INV_ROW(7u),
    OLF_INV_ROW(8u),  OLF_INV_ROW(9u),  OLF_INV_ROW(10u), OLF_INV_ROW(11u),
    OLF_INV_ROW(12u), OLF_INV_ROW(13u), OLF_INV_ROW(14u), OLF_INV_ROW(15u),
};
#undef OLF_INV_ROW

// What a request asks for, derived once from its arguments.
struct _sOlfFontCache::Request
{
    uint16_t code;
    uint32_t width;
    uint32_t height; // defaulted: the width when 0
    uint32_t flags;
    int32_t bold;
    uint32_t edge;
    _sSerial::_sColor8 colour;
    sarith::olf::Rasterizer::ItalicAngleType italic;
    bool emboldened;
    uint32_t rasterFlags;

    Request(uint16_t c, uint32_t w, uint32_t h, uint32_t f, int32_t b, uint32_t e,
            const _sSerial::_sColor8& col)
        : code(c), width(w), height(h != 0 ? h : w), flags(f), bold(b), edge(e), colour(col),
          italic(sarith::olf::Rasterizer::ITALIC_NONE), emboldened((f & GLYPH_BOLD) != 0),
          rasterFlags((f & GLYPH_ANTIALIAS) ? 11u : 9u)
    {
        // The lowest italic bit wins.
        if (f & GLYPH_ITALIC_10)
            italic = sarith::olf::Rasterizer::ITALIC_10;
        else if (f & GLYPH_ITALIC_12)
            italic = sarith::olf::Rasterizer::ITALIC_12;
        else if (f & GLYPH_ITALIC_15)
            italic = sarith::olf::Rasterizer::ITALIC_15;
    }

    // Tells whether a cached glyph can serve this request. Weight counts only for bold glyphs, and
    // edge and colour only for outlined ones: a plain glyph made with bold -1 also serves a plain
    // request with bold 3. The outline colour is baked into the texels, so another colour needs a
    // glyph of its own.
    bool matches(const GlyphItem& g) const
    {
        if ((g.ulFlags & GLYPH_COMPARED_BITS) != (flags & GLYPH_COMPARED_BITS))
            return false;
        if (g.ulWidth != width || g.ulHeight != height)
            return false;
        if ((g.ulFlags & GLYPH_BOLD) && g.lBold != bold)
            return false;
        if ((g.ulFlags & GLYPH_OUTLINE) && (g.ulEdge != edge || !(g.edgeColor == colour)))
            return false;
        return true;
    }
};

_sOlfFontCache::_sOlfFontCache()
{
    for (sarith::olf::Rasterizer*& r : apRasterizer)
        r = new sarith::olf::Rasterizer();
    // createTextureItem() refuses to go past MAX_PAGES, so with this reservation the vector does
    // not reallocate and the page pointers it returns survive the adding of further pages.
    vecPage.reserve(MAX_PAGES);
}

_sOlfFontCache::~_sOlfFontCache()
{
    destroy();
    for (sarith::olf::Rasterizer*& r : apRasterizer) {
        delete r;
        r = nullptr;
    }
}

// Can be called again: it starts from an empty map and no pages, so every GlyphItem pointer handed
// out before becomes invalid. False when the first page cannot be made, for example with a page
// size of 0 or above kLargestPage.
bool _sOlfFontCache::create()
{
    destroyGlyphMap();
    destroyTextureItemList();
    return createTextureItem() != nullptr;
}

bool _sOlfFontCache::setFont(sarith::olf::Font* main, sarith::olf::Font* vertical,
                             sarith::olf::Font* mainFallback, sarith::olf::Font* verticalFallback,
                             uint32_t width, uint32_t height, uint32_t flags)
{
    // Even indices are the horizontal fonts and odd ones the vertical, each followed two places
    // later by its fallback. rasterizeWith() and make() rely on this order. The fonts are only
    // pointed to, not deleted here, so they must outlive their use by the cache.
    sarith::olf::Font* const fonts[FONT_COUNT] = {main, vertical, mainFallback, verticalFallback};
    uint32_t rasterFlags = sarith::olf::Rasterizer::FLAG_HINT;
    if (ulFormat == PAGE_FORMAT_RGBA4444)
        rasterFlags |= sarith::olf::Rasterizer::FLAG_16_LEVELS;
    if (flags & GLYPH_ANTIALIAS)
        rasterFlags |= sarith::olf::Rasterizer::FLAG_ANTIALIAS;
    for (uint32_t i = 0; i < FONT_COUNT; ++i) {
        // A null argument leaves that place's font and rasterizer as they were. The glyph map is
        // not touched either: glyphs made from an earlier font are still found until clear(),
        // create() or destroy() empties it.
        if (!fonts[i])
            continue;
        apFont[i] = fonts[i];
        RenderSetting& setting = (i % 2 == 0) ? horzSetting : vertSetting;
        setting = {flags, width, height};
        // A rasterizer that could not be set up must be set up again by the next request.
        if (!apRasterizer[i]->setup(fonts[i], width, height, rasterFlags, -1))
            setting = {};
    }
    return true;
}

_sOlfFontCache::GlyphItem* _sOlfFontCache::find(const Request& request)
{
    // One code can have many items, one per size and style, so the whole range is searched. A
    // vertical request first prefers true vertical forms and only then accepts any match. A
    // horizontal request skips items flagged vertical, even those whose shape came from a
    // horizontal font.
    const auto range = mapGlyph.equal_range(request.code);
    if (request.flags & GLYPH_VERTICAL) {
        for (auto it = range.first; it != range.second; ++it)
            if (!(it->second.ulFlags & GLYPH_NOT_VERTICAL_FORM) && request.matches(it->second))
                return &it->second;
        for (auto it = range.first; it != range.second; ++it)
            if (request.matches(it->second))
                return &it->second;
        return nullptr;
    }
    for (auto it = range.first; it != range.second; ++it)
        if (!(it->second.ulFlags & GLYPH_VERTICAL) && request.matches(it->second))
            return &it->second;
    return nullptr;
}

// Brings the rasterizer pair of `first` (0 and 2, or 1 and 3) to the request's size and anti-alias
// flag, the rasterizer of the font that has the glyph first, and rasterises the glyph with it.
bool _sOlfFontCache::rasterizeWith(int first, const Request& request, uint16_t index)
{
    const int other = first ^ 2;
    RenderSetting& setting = (first % 2 == 0) ? horzSetting : vertSetting;
    sarith::olf::Rasterizer* r = apRasterizer[first];
    // A pair shares one setting, so uncached glyphs that alternate between sizes 24 and 32 set the
    // rasterizers up again at each switch. setFont() stores its whole flags word in ulAntiAlias,
    // hence the mask before the comparison. isSetUp() catches a rasterizer whose own setup failed
    // although its partner's succeeded.
    const bool stale = setting.ulWidth != request.width || setting.ulHeight != request.height
                       || (setting.ulAntiAlias & 1u) != (request.flags & GLYPH_ANTIALIAS)
                       || !r->isSetUp();
    if (stale) {
        // The setting records what the pair was set up with, whether or not the glyph then
        // rasterises, so a later request of the old size sets the pair up again.
        setting = {};
        // Failing here leaves the setting empty. The partner's result below is ignored, because
        // this glyph does not need it.
        if (!r->setup(apFont[first], request.width, request.height, request.rasterFlags, -1))
            return false;
        if (apFont[other])
            apRasterizer[other]->setup(apFont[other], request.width, request.height,
                                       request.rasterFlags, -1);
        setting = {request.flags & GLYPH_ANTIALIAS, request.width, request.height};
    }
    // Set for every glyph, since a change of weight alone does not make the pair stale and the
    // rasterizer would otherwise keep the previous request's value.
    r->lBold = request.bold;
    return r->rasterizeByGlyphIndex(index, request.emboldened, request.italic);
}

// Rasterises and stores a glyph without looking for an existing one. A vertical request tries
// fonts 1 and 3, and falls through to the horizontal fonts 0 and 2 when neither has the code or
// rasterising fails. Within a pair the fallback font is used only when the first lacks the glyph,
// not when rasterising it fails. Null when no font gives a bitmap or no page has room.
_sOlfFontCache::GlyphItem* _sOlfFontCache::make(const Request& request)
{
    GlyphItem item;
    item.usCode = request.code;
    item.ulWidth = request.width;
    item.ulHeight = request.height;
    item.lBold = request.bold;
    item.ulEdge = request.edge;
    item.edgeColor = request.colour;

    if ((request.flags & GLYPH_VERTICAL) && apFont[1]) {
        int which = 1;
        uint16_t index = apFont[1]->getGlyphIndexByUNICODE(request.code);
        if (index == sarith::olf::Font::NO_GLYPH && apFont[3]) {
            which = 3;
            index = apFont[3]->getGlyphIndexByUNICODE(request.code);
        }
        if (index != sarith::olf::Font::NO_GLYPH && rasterizeWith(which, request, index)) {
            // Marks a true vertical form, which the first pass of find() looks for.
            item.ulFlags = request.flags & ~uint32_t(GLYPH_NOT_VERTICAL_FORM);
            return putTexture(apRasterizer[which], item);
        }
    }

    int which = 0;
    uint16_t index = apFont[0] ? apFont[0]->getGlyphIndexByUNICODE(request.code)
                               : uint16_t(sarith::olf::Font::NO_GLYPH);
    if (index == sarith::olf::Font::NO_GLYPH && apFont[2]) {
        which = 2;
        index = apFont[2]->getGlyphIndexByUNICODE(request.code);
    }
    if (index == sarith::olf::Font::NO_GLYPH || !rasterizeWith(which, request, index))
        return nullptr;
    // A vertical request that ended up with a horizontal font keeps GLYPH_VERTICAL, so the next
    // vertical request finds this item instead of rasterising again.
    item.ulFlags = request.flags;
    return putTexture(apRasterizer[which], item);
}

_sOlfFontCache::GlyphItem* _sOlfFontCache::getGlyph(uint16_t code, uint32_t width, uint32_t height,
                                                    uint32_t flags, int32_t bold, uint32_t edge,
                                                    const _sSerial::_sColor8& colour, bool make_)
{
    // With make_ false this is a pure lookup that touches neither rasterizer nor page. The
    // returned pointer leads into the map and stays valid while other glyphs are added, until the
    // map is emptied.
    const Request request(code, width, height, flags, bold, edge, colour);
    if (GlyphItem* found = find(request))
        return found;
    return make_ ? make(request) : nullptr;
}

bool _sOlfFontCache::cacheByCode(uint16_t code, uint32_t width, uint32_t height, uint32_t flags,
                                 int32_t bold, uint32_t edge, const _sSerial::_sColor8& colour,
                                 bool make_)
{
    return getGlyph(code, width, height, flags, bold, edge, colour, make_) != nullptr;
}

_sOlfFontCache::GlyphItem* _sOlfFontCache::createGlyphCache(uint16_t code, uint32_t width,
                                                            uint32_t height, uint32_t flags,
                                                            int32_t bold, uint32_t edge,
                                                            const _sSerial::_sColor8& colour)
{
    // Skips the lookup, so calling it for a glyph already cached takes new texels and adds a
    // second item, while find() goes on returning the older one.
    return make(Request(code, width, height, flags, bold, edge, colour));
}

// The page that takes a w x h bitmap at its shelf cursor, opening a shelf or a page as needed;
// null when no page is left.
_sOlfFontCache::TextureItem* _sOlfFontCache::pageFor(int32_t w, int32_t h)
{
    if (vecPage.empty())
        return nullptr;
    const int32_t size = int32_t(ulPageSize);
    // Only the newest page is filled; space left on earlier pages is not used again. putTexture()
    // depends on this when it records the page index.
    TextureItem* page = &vecPage.back();
    if (page->lShelfY + h + 2 >= size)
        return createTextureItem();
    // On a 512 page with the cursor at 490, a bitmap 20 wide gives 490 + 20 + 2 = 512 and opens a
    // new shelf. That shelf starts lower down, so the height has to be tested a second time.
    if (page->lCursorX + w + 2 >= size) {
        page->lCursorX = PAGE_MARGIN;
        page->lShelfY = page->lNextShelfY;
        if (page->lShelfY + h + 2 >= size)
            return createTextureItem();
    }
    return page;
}

_sOlfFontCache::GlyphItem* _sOlfFontCache::putTexture(sarith::olf::Rasterizer* rasterizer,
                                                      GlyphItem& item)
{
    if (!rasterizer || !rasterizer->pBitmap)
        return nullptr;
    const sarith::olf::Rasterizer& r = *rasterizer;
    item.lAscent = r.sAscentPx;
    item.lAdvanceX = r.lAdvance;
    item.lAdvanceY = r.sPixelH;
    item.lCellW = r.sPixelW;
    item.lCellH = r.sPixelH;

    // A blank such as a space is still stored, so that its advance is found next time. It needs no
    // page and succeeds even when all pages are full.
    if (r.lBoxWidth <= 0 || r.lBoxHeight <= 0) {
        // Nothing to draw: only advanced over, no texels taken.
        item.usPage = 0;
        item.lOffsetX = 0;
        item.lOffsetY = 0;
        item.lBitmapW = 0;
        item.lBitmapH = 0;
        return &mapGlyph.emplace(item.usCode, item)->second;
    }

    const bool outlined = (item.ulFlags & GLYPH_OUTLINE) != 0;
    // The sums are 64-bit because ulEdge comes unchecked from the caller, and doubling a huge
    // value would overflow 32 bits before the size test. A 20 x 24 box with edge 2 becomes 24 x
    // 28.
    const int64_t edge = outlined ? int64_t(item.ulEdge) : int64_t(0);
    const int64_t w64 = int64_t(r.lBoxWidth) + 2 * edge;
    const int64_t h64 = int64_t(r.lBoxHeight) + 2 * edge;
    // A bitmap that cannot fit a page with its margins is refused rather than written across
    // the page's edge.
    if (w64 + 4 >= int64_t(ulPageSize) || h64 + 4 >= int64_t(ulPageSize))
        return nullptr;
    const int32_t w = int32_t(w64);
    const int32_t h = int32_t(h64);

    TextureItem* page = pageFor(w, h);
    if (!page)
        return nullptr;
    const int32_t x = page->lCursorX;
    const int32_t y = page->lShelfY;
    if (outlined)
        writeOutlined(*page, r, x, y, int32_t(edge), item.edgeColor);
    else
        writePlain(*page, r, x, y);
    // An outlined bitmap also fills two texels around itself. With a step of w + 4 the margins of
    // two neighbours on a shelf just touch and neither overwrites the other.
    page->lCursorX += w + 4;
    // The maximum keeps the next shelf below the tallest glyph of this one, whatever order they
    // came in.
    page->lNextShelfY = std::max(page->lNextShelfY, y + h + (outlined ? 4 : 2));
    page->bDirty = 1;

    // Correct only because pageFor() returns the last page of the vector.
    item.usPage = uint16_t(vecPage.size() - 1);
    item.lX = x;
    item.lY = y;
    item.fTexel = fTexel;
    // The rectangle reaches one texel beyond the bitmap on each side, so that linear filtering can
    // fade the glyph's edge out. With x = 30 and w = 24 it covers 26 texels, from 29 up to 55. The
    // quad drawn must be larger by the same 2.
    item.fU = float(x - 1) * fTexel;
    item.fV = float(y - 1) * fTexel;
    item.fDU = float(w + 2) * fTexel;
    item.fDV = float(h + 2) * fTexel;
    item.lOffsetX = r.lOffsetX;
    item.lOffsetY = r.lOffsetY;
    item.lBitmapW = w;
    item.lBitmapH = h;
    return &mapGlyph.emplace(item.usCode, item)->second;
}

void _sOlfFontCache::writePlain(TextureItem& page, const sarith::olf::Rasterizer& r, int32_t x,
                                int32_t y)
{
    // Coverage goes into the top four bits, the alpha. The colour bits are those a blank page is
    // filled with, so filtering at the glyph's edge blends between texels of one colour.
    const size_t stride = ulPageSize;
    for (int32_t j = 0; j < r.lBoxHeight; ++j) {
        uint16_t* row = page.pPixels + size_t(y + j) * stride + size_t(x);
        for (int32_t i = 0; i < r.lBoxWidth; ++i)
            row[i] = uint16_t((coverageAt(r, i, j) << 12) | EMPTY_TEXEL);
    }
}

void _sOlfFontCache::writeOutlined(TextureItem& page, const sarith::olf::Rasterizer& r, int32_t x,
                                   int32_t y, int32_t edge, const _sSerial::_sColor8& colour)
{
    // Works in three passes whose order matters: lay down the outline colour with alpha 0, build
    // up the outline's alpha, then blend the white glyph over it. putTexture() has already made
    // sure that the bitmap fits the page.
    const size_t stride = ulPageSize;
    const int32_t w = r.lBoxWidth + 2 * edge;
    const int32_t h = r.lBoxHeight + 2 * edge;
    auto texel = [&](int32_t tx, int32_t ty) -> uint16_t& {
        return page.pPixels[size_t(ty) * stride + size_t(tx)];
    };

    // The outline colour with alpha 0 over the bitmap and its 2-texel margin.
    const uint16_t base = outlineTexel(colour);
    // Begins two texels before the bitmap, so x and y must be at least 2; for the first glyph of a
    // page or shelf that rests on PAGE_MARGIN.
    for (int32_t ty = y - 2; ty < y + h + 2; ++ty)
        for (int32_t tx = x - 2; tx < x + w + 2; ++tx)
            texel(tx, ty) = base;

    // Stamp the coverage on the ring |dx| + |dy| = edge only (4 x edge offsets).
    for (int32_t dx = -edge; dx <= edge; ++dx) {
        // Edge 2 gives the offsets (-2,0), (-1,1), (-1,-1), (0,2), (0,-2), (1,1), (1,-1) and
        // (2,0). At the two tips rest is 0 and both dys are equal, so one stamp is made there; a
        // second would add the same coverage twice.
        const int32_t rest = edge - (dx < 0 ? -dx : dx);
        const int32_t dys[2] = {rest, -rest};
        for (int32_t k = 0; k < (rest == 0 ? 1 : 2); ++k) {
            const int32_t dy = dys[k];
            for (int32_t j = 0; j < r.lBoxHeight; ++j)
                for (int32_t i = 0; i < r.lBoxWidth; ++i) {
                    const uint32_t c = coverageAt(r, i, j);
                    if (c == 0)
                        continue;
                    uint16_t& t = texel(x + edge + i + dx, y + edge + j + dy);
                    // Stamps overlap and their coverage adds up. Without the cap, 9 + 8 = 17 would
                    // lose its top bit in the 16-bit texel and leave an alpha of 1.
                    const uint32_t alpha = std::min(15u, (uint32_t(t) >> 12) + c);
                    t = uint16_t((t & 0x0FFFu) | (alpha << 12));
                }
        }
    }

    // White glyph over the outline, every channel with the glyph's coverage as source alpha.
    for (int32_t j = 0; j < r.lBoxHeight; ++j)
        for (int32_t i = 0; i < r.lBoxWidth; ++i) {
            const uint32_t s = coverageAt(r, i, j);
            uint16_t& t = texel(x + edge + i, y + edge + j);
            uint32_t out = 0;
            // Alpha is blended like the colours. With s = 5 a channel of 9 becomes 5 + 6 = 11; s =
            // 15 gives opaque white, and s = 0 leaves the outline as it is.
            for (uint32_t shift = 0; shift < 16; shift += 4) {
                const uint32_t n = (uint32_t(t) >> shift) & 15u;
                out |= std::min(15u, s + _invSrcAlphaTable[s * 16 + n]) << shift;
            }
            t = uint16_t(out);
        }
}

// Needs a current GL context. createTextureItem() creates only the texture name, so the first
// upload of a page also allocates its image. The whole page is sent even for one new glyph, which
// makes a single call after a batch of glyphs cheaper than one call per glyph.
void _sOlfFontCache::update()
{
    for (TextureItem& page : vecPage) {
        if (!page.bDirty)
            continue;
        BindingGuard guard;
        glBindTexture(page.pTexture->glTarget, page.pTexture->glTextureName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(ulPageSize), GLsizei(ulPageSize), 0,
                     GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV, page.pPixels);
        page.bDirty = 0;
    }
}

// Keeps the first page with its GL texture and frees the others. All GlyphItem pointers become
// invalid, including those held by the put commands of an earlier put.
void _sOlfFontCache::clear()
{
    if (vecPage.empty())
        return;
    destroyGlyphMap();
    while (vecPage.size() > 1) {
        freePage(vecPage.back());
        vecPage.pop_back();
    }
    TextureItem& first = vecPage.front();
    std::fill_n(first.pPixels, size_t(ulPageSize) * ulPageSize, uint16_t(EMPTY_TEXEL));
    first.lNextShelfY = PAGE_MARGIN;
    first.lCursorX = PAGE_MARGIN;
    first.lShelfY = PAGE_MARGIN;
    // The blanked pixels, like new ones, reach GL only with the next update().
    first.bDirty = 1;
}

void _sOlfFontCache::destroy()
{
    destroyGlyphMap();
    destroyTextureItemList();
}

_sOlfFontCache::TextureItem* _sOlfFontCache::createTextureItem()
{
    // Adds an empty page at the end, or returns null with nothing added when the limit is reached,
    // the page size is out of range, or the texture or its pixels cannot be had. Callers treat
    // null as a full cache.
    if (vecPage.size() >= MAX_PAGES || ulPageSize == 0 || ulPageSize > kLargestPage)
        return nullptr;
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    if (!texture)
        return nullptr;
    const size_t count = size_t(ulPageSize) * ulPageSize;
    uint16_t* pixels = new (std::nothrow) uint16_t[count];
    if (!pixels) {
        texture->unlink();
        return nullptr;
    }
    texture->format = uint8_t(ulFormat);
    texture->width = uint16_t(ulPageSize);
    texture->height = uint16_t(ulPageSize);
    // The sampling the render state cache applies at bind matches what GL is given here.
    texture->wrapU = 2;
    texture->wrapV = 2;
    texture->minFilter = 1;
    texture->magFilter = 1;
    texture->mipFilter = 3;
    texture->useMipmap = 0;
    texture->maxMipmapLevel = 0;
    texture->textureFlags |= _sTextureGL::TEXTURE_FLAG_OWN_GL_TEXTURE;

    GLuint name = 0;
    {
        BindingGuard guard;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    texture->glTarget = GL_TEXTURE_2D;
    texture->glTextureName = name;
    // The texture and the page now share one buffer. The page owns it, and freePage() deletes it.
    texture->setLockBuffer(pixels);
    std::fill_n(pixels, count, uint16_t(EMPTY_TEXEL));

    TextureItem page;
    page.pTexture = texture;
    page.pPixels = pixels;
    vecPage.push_back(page);
    return &vecPage.back();
}

void _sOlfFontCache::freePage(TextureItem& page)
{
    delete[] page.pPixels;
    page.pPixels = nullptr;
    if (page.pTexture) {
        // The texture must lose its pointer to the deleted pixels before terminate() runs, or it
        // would still hold freed memory.
        page.pTexture->setLockBuffer(nullptr);
        page.pTexture->terminate();
        page.pTexture->unlink();
        page.pTexture = nullptr;
    }
}

void _sOlfFontCache::destroyTextureItemList()
{
    // create() and destroy() empty the glyph map first, because an item's usPage is an index into
    // this vector.
    for (TextureItem& page : vecPage)
        freePage(page);
    vecPage.clear();
}

void _sOlfFontCache::destroyGlyphMap()
{
    mapGlyph.clear();
}

uint16_t* _sOlfFontCache::lockImage(TextureItem* page, const _sSerial::_sRect* rect)
{
    // Gives direct access to the page's pixels, with ulPageSize texels from one row to the next.
    // Only the rectangle's left and top are used and checked, so the caller has to stay within the
    // page. On a 512 page, left 3 and top 2 give texel 2 * 512 + 3 = 1027.
    if (!page || !page->pPixels)
        return nullptr;
    if (!rect)
        return page->pPixels;
    if (rect->left < 0 || rect->top < 0 || uint32_t(rect->left) >= ulPageSize
        || uint32_t(rect->top) >= ulPageSize)
        return nullptr;
    return page->pPixels + size_t(rect->top) * ulPageSize + size_t(rect->left);
}

// Does not mark the page dirty, so texels written through lockImage() are uploaded only if bDirty
// is set by other means.
void _sOlfFontCache::unlockImage(TextureItem*) {}

void _sOlfFontCache::debugOut(const char* stem)
{
    const char* base = stem ? stem : "fontcache";
    char name[288];
    for (size_t i = 0; i < vecPage.size(); ++i)
        std::snprintf(name, sizeof name, "%s_%03d.dds", base, int(i));
}
