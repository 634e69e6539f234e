/*
 * Turns record values and byte texts into what a font object takes: attribute bits, anchor shifts,
 * transforms, colours and UCS-2 text. The functions keep no state of their own and write only to
 * the font or buffer passed in. A text first goes through VlmOlfCopyText, which cuts it with
 * VlmOlfCutLength, and later through VlmOlfToWide; both have to be given the same encoding, or the
 * cut may fall inside a character.
 */
#include "ui/modules/VlmOlfText.h"

#include <cstring>

#include "app/TextHelpers.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix44.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmText.h"
#include "text/CodeUtils.h"
#include "text/sOlfFont.h"
#include "ui/modules/VlmGameMom.h"

using sarith_text_table_morvane::SarithText;
using sarith_text_table_morvane::SarithTextTable;

uint32_t VlmOlfAttributeWord(int32_t bold, int32_t slant, int32_t edge, int32_t shadow)
{
    uint32_t word = 0x1;
    if (bold == 1)
        word |= 0x20;
    if (slant == 1)
        word |= 0x4;
    else if (slant == 2)
        word |= 0x8;
    else if (slant == 3)
        word |= 0x10;
    if (edge != 0)
        word |= 0x2;
    if (shadow != 0)
        word |= 0x40000;
    return word;
}

void VlmOlfAnchor(int32_t align, float w, float h, float& dx, float& dy)
{
    dx = dy = 0.0f;
    if (align < 0 || align > 8)
        return;
    static const float kX[3] = {0.0f, -0.5f, -1.0f};
    static const float kY[3] = {0.0f, 0.5f, 1.0f};
    // The quotient picks the horizontal shift and the remainder the vertical one. Code 5 on a 200
    // by 40 text gives 5 / 3 = 1 and 5 % 3 = 2, so dx is -100 and dy is 40.
    dx = kX[align / 3] * w;
    dy = kY[align % 3] * h;
}

void VlmOlfTransform(_sOlfFont& font, const _sSerial::_sMatrix44* matrix, float ox, float oy,
                     bool snap)
{
    // Built in place: a matrix made on the stack and copied over stalls on its own stores.
    _sSerial::_sMatrix34& m = font.mtxTransform;
    // Written first so that a null matrix still leaves a valid transform, holding only the offset.
    m = _sSerial::_sMatrix34::unit;
    if (matrix)
        CopyMatrix44ToMatrix34(&m, matrix);
    if (snap) {
        // Truncation applies to the offset before the matrix does, so a scaled or fractional
        // matrix can still place the text between whole units.
        ox = float(_vlkTruncS32(ox));
        oy = float(_vlkTruncS32(oy));
    }
    // Adding along the columns makes the offset turn and scale with the matrix: with an x scale of
    // 2, an ox of 10 moves the text by 20.
    for (int r = 0; r < 3; ++r)
        m.m[r][3] += ox * m.m[r][0] + oy * m.m[r][1];
    font.drawItem.pSceneManager = cVlmGameMom::envScene();
}

void VlmOlfTextColor(_sOlfFont& font, const OvColorReal& leaf)
{
    const _sSerial::_sColor8 c(cVlmGameMom::wrapByte(leaf.r), cVlmGameMom::wrapByte(leaf.g),
                               cVlmGameMom::wrapByte(leaf.b), cVlmGameMom::wrapByte(leaf.a));
    for (_sSerial::_sColor8& corner : font.aColor)
        corner = c;
}

void VlmOlfLeafShadow(_sOlfFont& font, const OvColorReal& leaf, float r, float g, float b,
                      float intensity, int32_t offsetX, int32_t offsetY)
{
    // wrapByte keeps the low 8 bits, so a product above 1 wraps: 2.0 gives 510, stored as 254.
    const _sSerial::_sColor8 c(cVlmGameMom::wrapByte(leaf.r * r * intensity),
                               cVlmGameMom::wrapByte(leaf.g * g * intensity),
                               cVlmGameMom::wrapByte(leaf.b * b * intensity),
                               cVlmGameMom::wrapByte(leaf.a * intensity));
    for (_sSerial::_sColor8& corner : font.aShadowColor)
        corner = c;
    font.fShadowX = float(offsetX);
    font.fShadowY = float(offsetY);
}

_sSerial::_sColor8 VlmOlfEdgeColor(float r, float g, float b, float intensity)
{
    // Unlike the text and shadow colours, these channels clamp, so a product of 2.0 gives 255.
    return _sSerial::_sColor8(cVlmGameMom::unitByte(r * intensity),
                              cVlmGameMom::unitByte(g * intensity),
                              cVlmGameMom::unitByte(b * intensity), 255);
}

uint16_t VlmOlfSortGroup(int32_t recordGroup)
{
    return recordGroup != 0 ? uint16_t(recordGroup) : cVlmGameMom::envSortGroup();
}

uint32_t VlmOlfCutLength(const char* text, int32_t encoding)
{
    constexpr uint32_t kMax = kVLM_TEXT_BYTES - 1;
    if (!text)
        return 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    if (encoding == kVLM_ENCODING_SJIS || encoding == kVLM_ENCODING_EUC) {
        // Walk whole characters: a character that would end past the limit is left out.
        uint32_t n = 0;
        while (s[n] != 0) {
            uint32_t width = 1;
            const uint8_t c = s[n];
            // Bytes 0xA1 to 0xDF lie between the two lead ranges and are single-byte half-width
            // katakana.
            if (encoding == kVLM_ENCODING_SJIS)
                width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
            else
                width = c == 0x8F ? 3 : c >= 0x80 ? 2 : 1;
            // A lead byte in front of the terminator takes only itself.
            for (uint32_t k = 1; k < width; ++k)
                if (s[n + k] == 0) {
                    // Shortening the width keeps n from stepping over the terminator and reading
                    // on past the text.
                    width = k;
                    break;
                }
            // With 638 single bytes followed by a two-byte character, 638 + 2 exceeds 639, so the
            // result is 638.
            if (n + width > kMax)
                break;
            n += width;
        }
        return n;
    }
    uint32_t n = 0;
    while (n < kMax && s[n] != 0)
        ++n;
    // s[n] is the first byte left out. If a three-byte character starts at 637, s[639] is its last
    // byte, and n steps back to 637, dropping the whole character.
    if (n == kMax && s[n] != 0) {
        // Cut inside a UTF-8 sequence: back to its lead byte.
        while (n > 0 && (s[n] & 0xC0) == 0x80)
            --n;
    }
    return n;
}

void VlmOlfCopyText(char (&out)[kVLM_TEXT_BYTES], const char* text, int32_t encoding)
{
    const uint32_t n = VlmOlfCutLength(text, encoding);
    // A null text has length 0, so memcpy is never handed the null pointer.
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

bool VlmOlfToWide(uint16_t (&out)[kVLM_TEXT_UNITS], const char* text, int32_t encoding)
{
    switch (encoding) {
    case kVLM_ENCODING_SJIS:
        // On a negative result the last unit is forced to zero, so that out ends within its
        // bounds.
        if (sarith::CodeUtils::convertStrSJIStoUCS2(out, text, int(kVLM_TEXT_UNITS)) < 0)
            out[kVLM_TEXT_UNITS - 1] = 0;
        return true;
    case kVLM_ENCODING_EUC: {
        // EUC text goes through Shift-JIS on its way to UCS-2, with each of the two stages
        // terminated separately.
        char sjis[kVLM_TEXT_BYTES];
        if (sarith::CodeUtils::convertStrEUCtoSJIS(sjis, text, int(sizeof sjis)) < 0)
            sjis[sizeof sjis - 1] = 0;
        if (sarith::CodeUtils::convertStrSJIStoUCS2(out, sjis, int(kVLM_TEXT_UNITS)) < 0)
            out[kVLM_TEXT_UNITS - 1] = 0;
        return true;
    }
    case kVLM_ENCODING_UTF8: {
        // The count includes the terminator, so a text that decodes fully brings its own zero:
        // "abc" gives 8 bytes, 4 units, and out[3] is already 0.
        const uint32_t length = uint32_t(std::strlen(text)) + 1;
        const uint32_t bytes =
            sarith::CodeUtils::decodeStrUTF8toUCS2(out, text, length, kVLM_TEXT_UNITS * 2);
        // A sequence that did not decode ends the text where the decoding stopped.
        const uint32_t units = bytes / 2;
        // Adds a zero after the last decoded unit when there is none. If all 640 units are filled,
        // the last one is overwritten instead.
        if (units == 0 || out[units - 1] != 0)
            out[units < kVLM_TEXT_UNITS ? units : kVLM_TEXT_UNITS - 1] = 0;
        return true;
    }
    default:
        return false;
    }
}

bool VlmOlfTableText(const _vlkLeafStatus* leaf, int32_t number, SarithText& out)
{
    const SarithTextTable* table = VlmLeafTextTable(leaf);
    if (!table || number < 0 || number >= table->getTextCount())
        return false;
    table->getSarithText(unsigned(number), out);
    return true;
}
