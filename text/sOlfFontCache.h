#pragma once
// Renders outline-font glyphs on demand and keeps them in GL texture pages for the outline text
// objects; one cache per font slot of the outline-font manager. Up to four fonts, each with its
// own rasterizer: [0] main, [1] vertical forms, [2] fallback of the main font, [3] fallback of the
// vertical forms. A glyph is asked for by UCS-2 code with its size and style; a stored record of
// exactly that request answers, otherwise the first font that has the glyph rasterises it, the
// bitmap is packed on shelves into the current 1024 x 1024 page and a record is stored. Pages
// only grow, up to 32; then new glyphs are refused until clear. update uploads changed pages.
// Main thread only (it talks to GL).
//
//     _sOlfFontCache cache;
//     cache.create();                                         // the first page
//     cache.setFont(&main, nullptr, &fallback, nullptr, 32, 32, 1);
//     const _sOlfFontCache::GlyphItem* g =
//         cache.getGlyph(0x3042, 32, 0, 0x1, 0, 0, _sSerial::_sColor8::black, true);
//     cache.update();                                         // once a frame, before drawing
//     // g->usPage indexes vecPage: vecPage[g->usPage].pTexture samples (g->fU, g->fV) ...
//
// Records stay valid until clear, destroy, create or the destructor; callers may change ulFlags
// of a returned record.

#include "engine/scene/math/sColor8.h"

#include <cstdint>
#include <map>
#include <vector>

namespace _sSerial {
class _sTexture;
struct _sRect;
} // namespace _sSerial

namespace sarith {
namespace olf {
class Font;
class Rasterizer;
} // namespace olf
} // namespace sarith

class _sOlfFontCache
{
public:
    // Glyph flags of a request and of a record.
    enum : uint32_t {
        GLYPH_ANTIALIAS = 0x1,
        GLYPH_OUTLINE = 0x2,
        GLYPH_ITALIC_10 = 0x4,
        GLYPH_ITALIC_12 = 0x8,
        GLYPH_ITALIC_15 = 0x10,
        GLYPH_BOLD = 0x20,
        GLYPH_NOT_VERTICAL_FORM = 0x10000, // cleared when a vertical-forms font drew the glyph
        GLYPH_VERTICAL = 0x20000,
        GLYPH_COMPARED_BITS = 0xFFFF, // a lookup compares these bits as a whole
    };
    enum : uint32_t {
        PAGE_SIZE = 1024,
        MAX_PAGES = 32,
        PAGE_FORMAT_RGBA4444 = 2, // engine texture format of the pages
        FONT_COUNT = 4,
        EMPTY_TEXEL = 0x0FFF, // white, alpha 0
        PAGE_MARGIN = 2,
    };

    struct RenderSetting
    {
        uint32_t ulAntiAlias = 0; // bit 0
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
    };

    // One page. Texels: red bits 0-3, green 4-7, blue 8-11, alpha 12-15.
    struct TextureItem
    {
        _sSerial::_sTexture* pTexture = nullptr;
        uint16_t* pPixels = nullptr; // ulPageSize x ulPageSize, row-major; the lock buffer
        int32_t lNextShelfY = PAGE_MARGIN;
        int32_t lCursorX = PAGE_MARGIN;
        int32_t lShelfY = PAGE_MARGIN;
        uint8_t bDirty = 1;
    };

    struct GlyphItem
    {
        uint16_t usCode = 0;
        uint16_t usPage = 0; // 0 for a glyph without ink
        uint32_t ulFlags = 0;
        uint32_t ulWidth = 0;  // points
        uint32_t ulHeight = 0; // points; a request with height 0 stores the width
        int32_t lX = 0;        // top-left texel of the bitmap in its page
        int32_t lY = 0;
        float fU = 0.0f; // the bitmap with a one-texel border, in texture units
        float fV = 0.0f;
        float fDU = 0.0f;
        float fDV = 0.0f;
        float fTexel = 0.0f;
        int32_t lOffsetX = 0; // black box from the pen origin, pixels
        int32_t lOffsetY = 0;
        int32_t lBitmapW = 0; // texels: the black box plus twice the outline width
        int32_t lBitmapH = 0;
        int32_t lAscent = 0;
        int32_t lAdvanceX = 0;
        int32_t lAdvanceY = 0; // advance in vertical writing
        int32_t lCellW = 0;
        int32_t lCellH = 0;
        int32_t lBold = 0;
        uint32_t ulEdge = 0; // outline width in texels
        _sSerial::_sColor8 edgeColor{0u};
    };

    uint32_t ulPageSize = PAGE_SIZE;
    float fTexel = 1.0f / 1024.0f;
    uint32_t ulFormat = PAGE_FORMAT_RGBA4444;
    sarith::olf::Font* apFont[FONT_COUNT] = {};
    sarith::olf::Rasterizer* apRasterizer[FONT_COUNT] = {};
    std::vector<TextureItem> vecPage; // room for MAX_PAGES: page pointers stay valid
    std::multimap<uint16_t, GlyphItem> mapGlyph;
    RenderSetting horzSetting;
    RenderSetting vertSetting;

    // Entry a * 16 + v: floor(v * (15 - a) / 15), a channel value scaled by the inverse alpha.
    static const uint16_t _invSrcAlphaTable[256];

    _sOlfFontCache();
    virtual ~_sOlfFontCache();
    _sOlfFontCache(const _sOlfFontCache&) = delete;
    _sOlfFontCache& operator=(const _sOlfFontCache&) = delete;

    // Frees every record and page, then makes the first page; false when it cannot be made.
    bool create();
    // Null fonts leave their positions as they were. The cache does not own the fonts.
    bool setFont(sarith::olf::Font* main, sarith::olf::Font* vertical,
                 sarith::olf::Font* mainFallback, sarith::olf::Font* verticalFallback,
                 uint32_t width, uint32_t height, uint32_t flags);

    // Requests. Null (false) when there is no record and make is false, when no applicable font
    // has the code, when the rasterisation fails or when no page is left.
    GlyphItem* getGlyph(uint16_t code, uint32_t width, uint32_t height, uint32_t flags,
                        int32_t bold, uint32_t edge, const _sSerial::_sColor8& colour, bool make);
    bool cacheByCode(uint16_t code, uint32_t width, uint32_t height, uint32_t flags, int32_t bold,
                     uint32_t edge, const _sSerial::_sColor8& colour, bool make);
    // Rasterises and stores without looking for a record first.
    GlyphItem* createGlyphCache(uint16_t code, uint32_t width, uint32_t height, uint32_t flags,
                                int32_t bold, uint32_t edge, const _sSerial::_sColor8& colour);
    // Places the glyph that rasterizer holds, with the request fields the caller filled in item
    // (usCode, ulFlags, ulWidth, ulHeight, lBold, ulEdge, edgeColor); returns the stored copy.
    GlyphItem* putTexture(sarith::olf::Rasterizer* rasterizer, GlyphItem& item);

    // Uploads every dirty page whole and clears its mark.
    void update();
    // Forgets every glyph; keeps the first page, emptied and dirty; frees the others.
    void clear();
    // Frees all records and pages; the rasterizers and font pointers stay.
    void destroy();

    TextureItem* createTextureItem(); // null at MAX_PAGES or out of memory
    void destroyTextureItemList();
    void destroyGlyphMap();

    // The texel at the rectangle's left and top (rows ulPageSize long), or the first texel.
    uint16_t* lockImage(TextureItem* page, const _sSerial::_sRect* rect);
    void unlockImage(TextureItem* page);
    // A debug hook: forms "<stem>_NNN.dds" per page ("fontcache" for a null stem); no effect.
    void debugOut(const char* stem);

private:
    struct Request;
    GlyphItem* find(const Request& request);
    GlyphItem* make(const Request& request);
    bool rasterizeWith(int first, const Request& request, uint16_t index);
    TextureItem* pageFor(int32_t w, int32_t h);
    void writePlain(TextureItem& page, const sarith::olf::Rasterizer& r, int32_t x, int32_t y);
    void writeOutlined(TextureItem& page, const sarith::olf::Rasterizer& r, int32_t x, int32_t y,
                       int32_t edge, const _sSerial::_sColor8& colour);
    void freePage(TextureItem& page);
};
