#pragma once
// What the debug text overlay needs of the font library and the character-code conversions, which
// sit in a layer above the engine: the text library fills these entries while the program's
// statics are made. With an entry left null the overlay cannot load a font (it stays off) or
// cannot convert a text (the string is dropped); nothing else changes.
#include <cstdint>

class _sFontDatabase; // the font library's loaded font: font database and page scene
namespace _sSerial {
class _sTexture;
} // namespace _sSerial

// One character looked up in the overlay's font, in the values the overlay draws with.
struct _sFixGlyph
{
    _sSerial::_sTexture* pTexture = nullptr; // page holding the image; null for a blank
    uint16_t usAdvance = 0;                  // pen advance in font pixels (cell_inc_x)
    int16_t sOriginX = 0;                    // bearings of the image (origin_x, origin_y)
    int16_t sOriginY = 0;
    uint16_t usWidth = 0; // image size with its one-pixel border
    uint16_t usHeight = 0;
    float fTexU = 0.0f, fTexV = 0.0f, fTexW = 0.0f, fTexH = 0.0f; // texture rectangle
};

struct _sFixFontHooks
{
    // A font database file, or the built-in ASCII font, with its page scene in table slot `slot`;
    // null on any failure, and then nothing is left behind.
    _sFontDatabase* (*pCreateFromFile)(const char* path, uint32_t slot);
    _sFontDatabase* (*pCreateBuiltin)(uint32_t slot);
    // Releases a font made by one of the two above, its page scene with it.
    void (*pDestroy)(_sFontDatabase* font);
    // The font's metrics: max_ascent and glyph_margin, in font pixels.
    void (*pGetMetrics)(const _sFontDatabase* font, uint16_t* maxAscent, uint16_t* glyphMargin);
    // The first glyph page (texture 0 of the page scene); null when the font has none.
    _sSerial::_sTexture* (*pGetPage)(const _sFontDatabase* font);
    // Looks a UCS-2 code up: false when the font has no glyph for it.
    bool (*pSetChar)(const _sFontDatabase* font, uint16_t code, _sFixGlyph* glyph);

    // Conversions into the overlay's UCS-2 text, with the font library's capacity rules:
    // capacities count the terminator; the Shift-JIS and EUC-JP forms return what they wrote
    // (-1 when it did not fit) and always terminate; the UTF-8 form decodes exactly `length`
    // bytes and returns the bytes written, unterminated when it stopped early.
    int (*pConvertSJIStoUCS2)(uint16_t* dest, const char* src, int capacity);
    int (*pConvertEUCtoSJIS)(char* dest, const char* src, int capacity);
    uint32_t (*pDecodeUTF8toUCS2)(uint16_t* dest, const char* src, uint32_t length,
                                  uint32_t destBytes);
};

// Process-wide, zero at start; main thread only.
extern _sFixFontHooks g_fixFontHooks;
