#pragma once
// The look-up of one character in a bitmap font: its glyph record, the page texture it sits on,
// the size of its image with the one-pixel border, and its texture rectangle. Made on the stack
// for each look-up.

#include <cstdint>

class _sFontDatabase;
namespace sarith {
class Glyph;
} // namespace sarith
namespace _sSerial {
class _sTexture;
} // namespace _sSerial

class _sFontGlyph
{
public:
    const _sFontDatabase* pFontDatabase;
    _sSerial::_sTexture* pTexture = nullptr; // null for a blank or a missing glyph
    sarith::Glyph* pGlyph = nullptr;         // null for a missing glyph
    uint16_t usWidth = 0;                    // box_x2 - box_x1 + 2
    uint16_t usHeight = 0;                   // box_y2 - box_y1 + 2
    float fTexU = 0.0f;                      // (box_x1 - 1) / page width
    float fTexV = 0.0f;                      // (box_y1 - 1) / page height
    float fTexW = 0.0f;                      // usWidth / page width
    float fTexH = 0.0f;                      // usHeight / page height

    explicit _sFontGlyph(const _sFontDatabase* font) : pFontDatabase(font) {}
    virtual ~_sFontGlyph() = default;

    // False for a code the font lacks (pGlyph and pTexture null then). A blank gives true with
    // pTexture null and the other fields as they were. A glyph whose page the font's page scene
    // does not have is treated as a blank.
    bool setCharByUNICODE(uint16_t code);
};
