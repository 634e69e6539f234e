#pragma once
// One outline font bound at one size with one set of rendering options, turning single glyphs
// into an 8-bit coverage bitmap with the glyph's black box, its offset from the pen origin and
// its advance in pixels; and the two pixel sinks through which the engine's scan converter
// writes coverage into that bitmap, rows counted from the bottom (BT) or from the top (TB).
//
//     sarith::olf::Rasterizer r;
//     if (r.setup(&font, 32, 0, sarith::olf::Rasterizer::FLAG_HINT |
//                                sarith::olf::Rasterizer::FLAG_ANTIALIAS, -1) &&
//         r.rasterizeByCode(0x41, false, sarith::olf::Rasterizer::ITALIC_NONE)) {
//         // r.pBitmap rows r.lBoxTop.., columns r.lBoxLeft.., r.lBoxWidth x r.lBoxHeight
//     }
//
// The bitmap covers twice the glyph's pixel size both ways, the em box in its middle; it and
// every store a glyph needs are allocated once per setup. The sinks clip: a pixel outside the
// bitmap (an outline reaching beyond the half-em margin) is dropped, never written elsewhere.

#include "fontraster/CArray.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgSweptPixelMap.h"
#include "fontraster/ffSH.h"

#include <cstdint>

struct tagCsScaler;

namespace sarith {
namespace olf {

class Font;

// Pixel sinks. The first member is the operation table, so a record passes as a
// tagCgSweptPixelMap. lRowBegin/lRowEnd bound the writes to the row pointPixel chose (empty when
// that row lies outside the bitmap).
struct sweptPixelMapBT
{
    const sgSweptPixelMapTable* pTable;
    uint8_t* pBitmap;
    int32_t lPitch;
    int16_t sOriginY;
    int16_t sOriginX;
    int32_t lMaxLevel;
    int32_t lCurrent;
    int32_t lRows;
    int32_t lRowBegin;
    int32_t lRowEnd;
};

struct sweptPixelMapTB
{
    const sgSweptPixelMapTable* pTable;
    uint8_t* pBitmap;
    int32_t lRows;
    int32_t lPitch;
    int16_t sOriginY;
    int16_t sOriginX;
    int32_t lMaxLevel;
    int32_t lCurrent;
    int32_t lRowBegin;
    int32_t lRowEnd;
};

extern const sgSweptPixelMapTable sg_SweptPixelMapBT_vtable;
extern const sgSweptPixelMapTable sg_SweptPixelMapTB_vtable;

// origin: sOriginY in the low, sOriginX in the high 16 bits; lMaxLevel = 2^d - 1 with
// d = ((depth - 1) % 8) + 1 (truncating), so depth 0 gives 0. The BT record also needs the row
// count to clip.
void sweptPixelMapBT_ctor(sweptPixelMapBT* sink, uint8_t* bitmap, int32_t pitch, int32_t rows,
                          uint32_t origin, int32_t depth);
void sweptPixelMapBT_dtor(tagCgSweptPixelMap* sink);
void sweptPixelMapBT_pointPixel(tagCgSweptPixelMap* sink, int32_t x, int32_t y);
void sweptPixelMapBT_skipPixels(tagCgSweptPixelMap* sink, int32_t n);
void sweptPixelMapBT_setGrayScale(tagCgSweptPixelMap* sink, uint16_t coverage);
void sweptPixelMapBT_onPixel(tagCgSweptPixelMap* sink);
int32_t sweptPixelMapBT_isOn(tagCgSweptPixelMap* sink);
void sweptPixelMapBT_putRun(tagCgSweptPixelMap* sink, int32_t x, int32_t y, const uint16_t* levels,
                            int32_t count);

void sweptPixelMapTB_ctor(sweptPixelMapTB* sink, uint8_t* bitmap, int32_t rows, int32_t pitch,
                          uint32_t origin, int32_t depth);
void sweptPixelMapTB_dtor(tagCgSweptPixelMap* sink);
void sweptPixelMapTB_pointPixel(tagCgSweptPixelMap* sink, int32_t x, int32_t y);
void sweptPixelMapTB_skipPixels(tagCgSweptPixelMap* sink, int32_t n);
void sweptPixelMapTB_setGrayScale(tagCgSweptPixelMap* sink, uint16_t coverage);
void sweptPixelMapTB_onPixel(tagCgSweptPixelMap* sink);
int32_t sweptPixelMapTB_isOn(tagCgSweptPixelMap* sink);
void sweptPixelMapTB_putRun(tagCgSweptPixelMap* sink, int32_t x, int32_t y, const uint16_t* levels,
                            int32_t count);

class Rasterizer
{
public:
    // Rasteriser flags of setup.
    enum : uint32_t {
        FLAG_HINT = 0x1,      // scale with the glyph's stem hints
        FLAG_ANTIALIAS = 0x2, // grey scan conversion; else monochrome with drop-out mode 1
        FLAG_BOTTOM_UP = 0x4, // row 0 is the lowest row
        FLAG_16_LEVELS = 0x8, // coverage 0..15; else 0..255
    };
    enum ItalicAngleType : int32_t {
        ITALIC_NONE = -1,
        ITALIC_10 = 0, // degrees of slant
        ITALIC_12 = 1,
        ITALIC_15 = 2,
    };
    // Glyph sizes beyond this many pixels are refused by setup: they cannot be placed in a
    // texture page and their bitmap (four times the em square) would be unreasonably large.
    enum : int32_t { MAX_PIXEL_SIZE = 1024 };

    Font* pFont = nullptr;
    int32_t lCodeType = 3; // 3 UCS-2, 2 Shift-JIS
    tagCsScaler* pScaler = nullptr;
    uint32_t ulWidth = 0;  // points
    uint32_t ulHeight = 0; // points
    int32_t lBold = -1;    // pixels
    uint32_t ulFlags = 0;
    int16_t sPixelW = 0;
    int16_t sPixelH = 0;
    int32_t lUnitsPerEm = 0;
    int16_t sAscender = 0;
    int16_t sAscentPx = 0;
    uint32_t ulDrawFlags = 0;
    int16_t sOriginY = 0;
    int16_t sOriginX = 0;
    ffSH hintStore{};
    tagCgOutline outlineStore{};
    tagCDynamicArray pointArray{};
    tagCDynamicArray cellArray{};
    int32_t lAdvance = 0;
    uint8_t* pBitmap = nullptr;
    int32_t lPitch = 0;
    int32_t lRows = 0;
    int32_t lBoxLeft = 0;
    int32_t lBoxTop = 0;
    int32_t lBoxWidth = 0;
    int32_t lBoxHeight = 0;
    int32_t lOffsetX = 0;
    int32_t lOffsetY = 0;

    Rasterizer() = default;
    // codeType 3 (UCS-2) or 2 (Shift-JIS): the codes rasterizeByCode takes.
    explicit Rasterizer(int32_t codeType) : lCodeType(codeType) {}
    virtual ~Rasterizer();
    // The outline store points into this object's point array.
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    bool setup(Font* font, uint32_t width, uint32_t height, uint32_t flags, int32_t bold);
    void reset();
    bool isSetUp() const { return pFont != nullptr; }

    bool rasterizeByGlyphIndex(unsigned short index, bool bold, ItalicAngleType italic);
    bool rasterizeByCode(unsigned short code, bool bold, ItalicAngleType italic);
    void detectBlackBox();

private:
    void releaseStores();
};

} // namespace olf
} // namespace sarith
