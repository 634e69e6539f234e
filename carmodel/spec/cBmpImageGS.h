#pragma once
// The card face's grey bitmap: one byte a dot (0 blank, 255 full ink), with a bitmap font for
// Shift-JIS texts and a 1-bit export by error diffusion for the card printer.
//
// Bitmap font file, little-endian:
//   0 u16 N glyphs   2 u16 largest glyph data size   4 u16 H glyph height in rows
//   6 N x u32 glyph table: bits 0-23 the offset of the glyph's record, bits 24-31 its width W
// Glyph record: u16 L, then L bytes in column order (W columns of H bytes, top to bottom),
// non-zero meaning ink. A glyph whose record lies outside the file, is longer than the largest
// size, or holds fewer than W x H bytes draws nothing (its advance still counts); a table that
// does not fit in the file is refused by OpenFont. A code whose glyph index is at or beyond the
// glyph count ends the string, as an invalid code does. Every pixel written is clipped to the
// bitmap.
//
// Glyph index of a code: 0x20-0x80 b - 0x20; 0xA0-0xDF b - 62; 0x81-0x9F and 0xE0-0xEF with a
// trail byte 0x40-0x7E or 0x80-0xFC: 162 + 188 x (lead - 0x81, or - 0xC1 from 0xE0) + trail
// value (t - 0x40, or t - 0x41 from 0x80). Any other code ends the string.
#include <cstdint>
#include <string>
#include <vector>

class cBmpImageGS
{
public:
    // The largest font file OpenFont reads.
    static constexpr size_t kMAX_FONT_FILE = 16u << 20;

    cBmpImageGS(int width, int height);
    ~cBmpImageGS() = default;
    cBmpImageGS(const cBmpImageGS&) = delete;
    cBmpImageGS& operator=(const cBmpImageGS&) = delete;

    int Clear();
    // 0, or -1 (no font open) when the file cannot be read or is no font.
    int OpenFont(const char* path);
    // The same for a font file's bytes in memory.
    int OpenFontImage(std::string bytes);
    void CloseFont();
    bool hasFont() const { return glyphCount > 0 || !fontBytes.empty(); }

    // Draws with 128; the total advance of the codes read, -1 without a font or text.
    int DrawString(const unsigned char* text, int x, int y, int maxWidth, bool inverted);
    // Copies a w x h block of grey bytes with its top-left at (x, y).
    void DrawBitmapGS(const unsigned char* block, int w, int h, int x, int y);
    // Sets 255 where a bit of a 1-bit w x h bitmap is set, in the export's layout: rows of
    // (w + 7) / 8 bytes, dot x of a row in bit x mod 8; clear bits leave the pixel as it is.
    void DrawBitmapBW(const unsigned char* bits, int w, int h, int x, int y);
    void DrawLineW(int x, int y, int n);
    void DrawLineH(int x, int y, int n);
    // (width + 7) / 8 x height bytes, dot x of a row in bit x mod 8; 0.
    int ExportAsBW(unsigned char* out) const;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    const uint8_t* getPixels() const { return pixels.data(); }
    uint8_t* getPixels() { return pixels.data(); }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // The glyph index of the code at text, and the code's bytes; -1 for a code that ends a string.
    static int glyphIndex(const unsigned char* text, int* codeBytes);

private:
    std::vector<uint8_t> pixels;
    int width;
    int height;
    std::string fontBytes;
    uint16_t glyphHeight = 0;
    uint16_t glyphCount = 0;
    uint16_t largestGlyph = 0;

    void set(int x, int y, uint8_t value);
};
