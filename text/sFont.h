#pragma once
// A bitmap-font text: a pen, a scale, four corner colours, a depth and two flags (drop shadow,
// vertical writing), bound to a slot of a bitmap font manager. It converts texts into the
// manager's string buffer, measures characters and strings in the slot's font, and lays
// characters out as glyph quads that the manager draws at the end of the frame. No setters: its
// users fill the members directly.
//
// Layout in 2D (the manager's lMatrixMode non-zero): y grows downwards and the pen is the top of
// the line; in 3D (registerCharacter3D, registerString3D) y grows upwards. Characters the font
// lacks are skipped by every operation.
//
//     _sFont text;
//     text.pFontManager = &manager;
//     text.ulSlot = 1;
//     text.fX = 10; text.fY = 20;
//     uint16_t* s = manager.pStringCur;
//     text.setStringBySJIS(s, "SCORE");
//     text.registerString(s);

#include "text/sFontManager.h"

#include <cstdint>

namespace _sSerial {
struct _sVector2d;
} // namespace _sSerial

class _sFontDatabase;
class _sFontGlyph;

class _sFont
{
public:
    _sFontManager* pFontManager = nullptr;
    uint32_t ulSlot = 0;
    bool bShadow = false;   // a black drop-shadow quad under every glyph quad
    bool bVertical = false; // vertical writing
    float fX = 0.0f, fY = 0.0f;
    float fZ = 0.0f;
    // 0xAARRGGBB of the left-top, right-top, left-bottom and right-bottom corners.
    uint32_t aColor[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float fScaleX = 1.0f, fScaleY = 1.0f; // output units per font pixel
    // Template of the draw items queued; the layout overwrites its quad count, page and
    // vertices for every quad.
    _sFontManager::DrawItem drawItem;

    // Source encoding of byte strings for putFormat and getStringWidth(const char*): 0 UTF-8,
    // 1 Shift-JIS, 2 EUC-JP; other values convert nothing.
    static int _idEncoding;

    _sFont() = default;
    virtual ~_sFont() = default;

    // Texts into the manager's string buffer at dest, which is its pStringCur, within the room
    // left. A text of n > 0 characters advances pStringCur and ulStringUsed by n + 1; an empty
    // text, or one that does not fit whole, advances nothing.
    void setStringBySJIS(uint16_t* dest, const char* text);
    // Through a 1024-byte Shift-JIS work buffer: the text must be shorter than 1024 bytes.
    void setStringByEUC(uint16_t* dest, const char* text);
    void setStringByUTF8(uint16_t* dest, const char* text);
    // Copies a UCS-2 text to pStringCur; where it went, or null when it does not fit.
    uint16_t* setStringByUNICODE(const uint16_t* text);

    // Metrics in output units; code 0 and codes the font lacks give 0.
    float getNextCharOffset(uint16_t code) const;
    float getCharWidth(uint16_t code) const;
    float getCharHeight(uint16_t code) const;
    float getMaxHeight() const;
    // The font's kerning for the pair, on the cross-axis scale (as getMaxHeight).
    float getKerningAmount(uint16_t first, uint16_t second) const;
    float getStringWidth(const uint16_t* text) const;
    // The text converted by _idEncoding first (shorter than 1024 bytes).
    float getStringWidth(const char* text) const;
    // The glyph quad's size and the offset from the pen of the corner where the image's top-left
    // texel lands; both unchanged for code 0 or a missing glyph.
    void getCharLocateInfo(uint16_t code, _sSerial::_sVector2d& offset,
                           _sSerial::_sVector2d& size) const;

    // One character at the pen, its advance returned; the pen does not move. The caller counts
    // one character into the manager's ulStringUsed per registered character.
    float registerCharacter(uint16_t code);
    float registerCharacter3D(uint16_t code);
    // A string from the pen along x; the summed advance.
    float registerString(const uint16_t* text);
    float registerString3D(const uint16_t* text);
    // printf-style (our own format strings only; the result shorter than 1024 bytes), converted
    // by _idEncoding into the string buffer and laid out as registerString in 2D, else 3D.
    float putFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same after setting the pen to (x, y).
    float putFormat(float x, float y, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

private:
    const _sFontDatabase* font() const;
    // Counts a conversion of n characters at dest into the manager.
    void take(uint16_t* dest, int n);
    // Room left at dest, in characters, terminator included; 0 outside the buffer.
    int roomAt(const uint16_t* dest) const;
    // Converts a byte text by _idEncoding at pStringCur; the characters counted (0: none).
    int convertByEncoding(const char* text);
    // Lays out one looked-up glyph at (x, y); threeD picks the y-up rule.
    void layoutGlyph(const _sFontGlyph& glyph, float x, float y, bool threeD);
    float registerOne(uint16_t code, bool threeD);
    float registerText(const uint16_t* text, bool threeD);
    float putConverted(const char* formatted);
};
