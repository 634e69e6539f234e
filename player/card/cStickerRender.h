#pragma once
// The team sticker's picture: 256 x 96 palette indexes with a background pattern and up to three
// lines of text, each in an outline font, colour and decoration (a thin edge, a hollow outline or
// a drop shadow). cFontContainer draws a UTF-16 line with the outline font engine into grey
// levels (0 nothing, 1 decoration, 2-31 glyph coverage); cStickerRender places the lines and
// builds the palette that maps each line's levels from its decoration colour to its text colour.
//
// A sticker font that is missing or damaged fails its line and the whole render (one log line),
// never the process: the caller then makes no texture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sarith {
namespace olf {
class Font;
class Rasterizer;
} // namespace olf
} // namespace sarith

struct sStickerLine
{
    uint8_t enabled;
    uint8_t italic;
    uint8_t bold;
    uint8_t unused;
    int32_t fontSlot;   // 0 to 9
    int32_t decoration; // 0 thin edge, 1 hollow outline, 2 drop shadow; other values as 0
    int32_t alignment;  // below 0 left, 0 centred, above 0 right
    uint32_t textColor; // 0xRRGGBB
    uint32_t decoColor;
    char text[64]; // Shift-JIS, zero-terminated (cut at 64 bytes)
};

struct sStickerConfig
{
    int32_t background; // 0 none, 1 plain, 2-5 gradients; other values as 0
    int32_t layout;     // 0 to 5
    uint32_t color1, color2, color3;
    sStickerLine line[3];
};

class cFontContainer
{
public:
    enum : int32_t { DECO_EDGE = 0, DECO_HOLLOW = 1, DECO_SHADOW = 2 };
    static const uint8_t grayscltbl[256];

    cFontContainer();
    ~cFontContainer();
    cFontContainer(const cFontContainer&) = delete;
    cFontContainer& operator=(const cFontContainer&) = delete;

    // Reads the whole font ("OLF1" or "OLFM"); false (logged) when it cannot be read or parsed.
    bool open(const char* path);
    // The same over bytes the caller keeps.
    bool openMemory(const uint8_t* bytes, size_t size);
    void close();

    void setPointSize(long pixels) { sizeX = sizeY = int(pixels); }
    void setFontAttributes(bool isItalic, bool isBold)
    {
        italic = isItalic;
        bold = isBold;
    }
    void setDecorationMode(int mode) { decoMode = mode; }
    void setDecorationBufferMargin(int margin) { decoMargin = margin; }
    void setShadowingGap(int gap) { shadowGap = gap; }
    void setBorderingWidth(int width) { borderWidth = width; }

    bool openRender();
    void closeRender();
    // One character into the cell; its advance in pixels, or -1 without a glyph.
    int renderOneUTF16(unsigned short code);
    // A zero-terminated line; the line buffer (stride 512), null before openRender.
    const uint8_t* renderOneLineUTF16(int& stride, int& top, int& width, int& baseline,
                                      const unsigned short* text);

    int GetUnitsPerEM() const;
    int GetAscender() const;
    int GetScaledAscender() const;
    void GetPPEMs(int& x, int& y) const
    {
        x = pixelX;
        y = pixelY;
    }
    const uint8_t* getCellBuffer() const { return cell.data(); }
    int getCellWidth() const { return 2 * pixelX; }
    int getCellHeight() const { return 2 * pixelY; }

private:
    std::unique_ptr<sarith::olf::Font> font;
    std::unique_ptr<sarith::olf::Rasterizer> raster;
    std::vector<uint8_t> fileBytes;
    bool opened = false;
    int pixelX = 0, pixelY = 0;
    int sizeX = 16, sizeY = 16;
    bool italic = false, bold = false;
    int decoMode = 0;
    int shadowGap = 2;
    int borderWidth = 1;
    int decoMargin = 10;
    std::vector<uint8_t> cell;  // 2 sx x 2 sy, bottom row first
    std::vector<uint8_t> deco;  // (cell width + margin) x (cell height + margin)
    std::vector<uint8_t> lineBuffer;

    void doBordering(int width, bool hollow);
    void doShadowing(int gap);
};

class cStickerRender
{
public:
    static constexpr int kWIDTH = 256;
    static constexpr int kHEIGHT = 96;
    static constexpr int kFONT_SLOTS = 10;

    uint32_t palette[256];
    std::vector<uint8_t> picture; // 256 x 96 indexes, row by row
    int32_t paletteCount = 1;

    cStickerRender();
    static void getStickerSize(int& w, int& h)
    {
        w = kWIDTH;
        h = kHEIGHT;
    }
    void setFontFile(int slot, const char* path);
    // Paints the background, then the lines; false when a line's font could not be opened (the
    // picture is then incomplete and must not be used).
    bool render(const sStickerConfig& config);

    void setBG(int type, unsigned long c1, unsigned long c2, unsigned long c3);
    static int lerp(int a, int b, int t, int n) { return (b * t + (n - t) * a) / n; }
    // 0xRRGGBB as a palette word (colour in the upper 24 bits).
    static uint32_t getColor(unsigned long rgb);

private:
    std::string fontFiles[kFONT_SLOTS];
};
