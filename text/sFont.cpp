/*
 * Turns text into textured quads in two stages that share the font manager's state. Byte strings
 * are first converted to UCS-2 at the manager's string cursor, which moves past each stored text;
 * the layout then looks up one glyph per code, computes six vertices for it and queues them with
 * the manager. The putFormat calls chain both stages, while other callers convert first and
 * register the resulting pointer themselves. The measuring methods use the same lookups and scales
 * but queue nothing. Layout reads the pen without moving it, so callers add the returned advance
 * themselves.
 */
#include "text/sFont.h"

#include "engine/scene/math/sVector2d.h"
#include "text/CodeUtils.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/sFontDatabase.h"
#include "text/sFontGlyph.h"

#include <cstdarg>
#include <cstdio>

// Shared by all _sFont objects, so changing it affects every later putFormat and byte-string
// measurement. The initial value selects EUC.
int _sFont::_idEncoding = 2;

namespace {

// Work buffers of the byte-string operations: their texts must be shorter than this.
constexpr int kWorkBytes = 1024;

// Corner colour index of each of the six vertices: right-top, left-top, left-bottom,
// right-bottom, right-top, left-bottom.
constexpr int kCorner[6] = {1, 0, 2, 3, 1, 2};

// A glyph can exist in the font with an advance but no picture; it then gets no quad yet still
// moves the text on.
bool hasImage(const _sFontGlyph& glyph)
{
    return glyph.pGlyph && glyph.pGlyph->page != sarith::Glyph::kNO_PAGE && glyph.pTexture;
}

} // namespace

// Looked up anew on each call, so a changed slot number or a font swapped in the slot takes effect
// at once. Null also when the slot holds no font.
const _sFontDatabase* _sFont::font() const
{
    if (!pFontManager || !pFontManager->pSlots || ulSlot >= pFontManager->ulSlotNum)
        return nullptr;
    return pFontManager->pSlots[ulSlot].pFontDatabase;
}

int _sFont::roomAt(const uint16_t* dest) const
{
    // Texts go only where the buffer's free part begins: anywhere else they would overwrite
    // counted text or leave a gap the cursor skips.
    if (!pFontManager || !pFontManager->pStringCur || dest != pFontManager->pStringCur)
        return 0;
    return static_cast<int>(pFontManager->pStringEnd - pFontManager->pStringCur);
}

// The extra one is the terminator: a text of 5 characters moves the cursor by 6, so the next text
// starts behind it and this one stays readable until it is laid out. Callers have already got a
// positive room from roomAt, which proves pFontManager non-null.
void _sFont::take(uint16_t* dest, int n)
{
    // Without an advance the cursor still points at dest, so the next conversion overwrites
    // whatever was written there.
    if (n <= 0)
        return;
    pFontManager->pStringCur = dest + n + 1;
    pFontManager->ulStringUsed += static_cast<uint32_t>(n + 1);
}

void _sFont::setStringBySJIS(uint16_t* dest, const char* text)
{
    const int room = roomAt(dest);
    if (room <= 0 || !text)
        return;
    take(dest, sarith::CodeUtils::convertStrSJIStoUCS2(dest, text, room));
}

void _sFont::setStringByEUC(uint16_t* dest, const char* text)
{
    const int room = roomAt(dest);
    if (room <= 0 || !text)
        return;
    char sjis[kWorkBytes];
    // EUC reaches UCS-2 by way of Shift-JIS. A negative result ends here, before anything is
    // written to the string buffer.
    if (sarith::CodeUtils::convertStrEUCtoSJIS(sjis, text, kWorkBytes) < 0)
        return;
    take(dest, sarith::CodeUtils::convertStrSJIStoUCS2(dest, sjis, room));
}

void _sFont::setStringByUTF8(uint16_t* dest, const char* text)
{
    const int room = roomAt(dest);
    if (room <= 0 || !text)
        return;
    // The terminator is counted as input so that it is decoded too; its presence at the end of the
    // output is what proves below that the whole text arrived.
    const uint32_t length = static_cast<uint32_t>(sarith::CodeUtils::strlen(text)) + 1;
    // The decoder takes its limit and gives its result in bytes, two per character, hence the
    // doubling and the halving. "AB" has length 3 and yields 3 units, of which take gets 2.
    const uint32_t units =
        sarith::CodeUtils::decodeStrUTF8toUCS2(dest, text, length, uint32_t(room) * 2) / 2;
    // A text cut by the room (or by an invalid sequence) ends without its terminator: refused
    // whole, and the uncounted room left terminated.
    if (units == 0 || dest[units - 1] != 0) {
        dest[0] = 0;
        return;
    }
    take(dest, static_cast<int>(units) - 1);
}

uint16_t* _sFont::setStringByUNICODE(const uint16_t* text)
{
    uint16_t* dest = pFontManager ? pFontManager->pStringCur : nullptr;
    const int room = roomAt(dest);
    const int n = sarith::CodeUtils::wstrlen(text);
    // The terminator needs room as well: with 6 units left, 5 characters fit and 6 are refused. An
    // empty text returns the cursor, non-null, without advancing it.
    if (room <= 0 || !text || n + 1 > room)
        return nullptr;
    sarith::CodeUtils::wstrcpy(dest, text);
    take(dest, n);
    return dest;
}

float _sFont::getNextCharOffset(uint16_t code) const
{
    _sFontGlyph glyph(font());
    if (code == 0 || !glyph.setCharByUNICODE(code))
        return 0.0f;
    // The advance runs along the writing direction, so vertical text scales the same cell value by
    // the y scale.
    return float(glyph.pGlyph->cell_inc_x) * (bVertical ? fScaleY : fScaleX);
}

float _sFont::getCharWidth(uint16_t code) const
{
    _sFontGlyph glyph(font());
    if (code == 0 || !glyph.setCharByUNICODE(code))
        return 0.0f;
    // Vertical writing turns the image by a quarter, so its height in texels becomes the width on
    // screen: a 10 by 20 image at x scale 2 is 40 wide.
    return float(bVertical ? glyph.usHeight : glyph.usWidth) * fScaleX;
}

float _sFont::getCharHeight(uint16_t code) const
{
    _sFontGlyph glyph(font());
    if (code == 0 || !glyph.setCharByUNICODE(code))
        return 0.0f;
    return float(bVertical ? glyph.usWidth : glyph.usHeight) * fScaleY;
}

float _sFont::getMaxHeight() const
{
    const _sFontDatabase* f = font();
    if (!f || !f->pDatabase)
        return 0.0f;
    // This extent lies across the writing direction, which for a vertical column is the x axis.
    return float(f->pDatabase->max_glyph_h) * (bVertical ? fScaleX : fScaleY);
}

float _sFont::getKerningAmount(uint16_t first, uint16_t second) const
{
    const _sFontDatabase* f = font();
    if (!f || !f->pDatabase)
        return 0.0f;
    return float(f->pDatabase->getKerningAmount(first, second)) * (bVertical ? fScaleX : fScaleY);
}

float _sFont::getStringWidth(const uint16_t* text) const
{
    if (!text)
        return 0.0f;
    _sFontGlyph glyph(font());
    // Cells are summed as integers and scaled once, exactly as registerText does, so the measured
    // width equals the advance it returns. Kerning is not included.
    uint32_t sum = 0;
    for (; *text; ++text)
        if (glyph.setCharByUNICODE(*text))
            sum += glyph.pGlyph->cell_inc_x;
    return float(sum) * (bVertical ? fScaleY : fScaleX);
}

float _sFont::getStringWidth(const char* text) const
{
    if (!text)
        return 0.0f;
    uint16_t wide[kWorkBytes];
    // Leaves an empty string, and so a width of 0, when the encoding is unknown or the EUC
    // conversion fails.
    wide[0] = 0;
    switch (_idEncoding) {
    case 0: {
        const uint32_t length = static_cast<uint32_t>(sarith::CodeUtils::strlen(text)) + 1;
        const uint32_t units =
            sarith::CodeUtils::decodeStrUTF8toUCS2(wide, text, length, 2 * kWorkBytes) / 2;
        // A cut text is measured as far as it was decoded.
        wide[units < uint32_t(kWorkBytes) ? units : kWorkBytes - 1] = 0;
        break;
    }
    case 1:
        sarith::CodeUtils::convertStrSJIStoUCS2(wide, text, kWorkBytes);
        break;
    case 2: {
        char sjis[kWorkBytes];
        if (sarith::CodeUtils::convertStrEUCtoSJIS(sjis, text, kWorkBytes) >= 0)
            sarith::CodeUtils::convertStrSJIStoUCS2(wide, sjis, kWorkBytes);
        break;
    }
    default:
        break;
    }
    return getStringWidth(wide);
}

void _sFont::getCharLocateInfo(uint16_t code, _sSerial::_sVector2d& offset,
                               _sSerial::_sVector2d& size) const
{
    const _sFontDatabase* f = font();
    _sFontGlyph glyph(f);
    if (code == 0 || !glyph.setCharByUNICODE(code))
        return;
    const sarith::Glyph& g = *glyph.pGlyph;
    const float margin = f->pDatabase->glyph_margin;
    // Distance from the line's top to the image's top. The image carries a margin around the
    // glyph, so its edge lies that much further out: max_ascent 20, origin_y 15 and margin 1 give
    // 4.
    const float above = float(f->pDatabase->max_ascent) - (float(g.origin_y) + margin);
    const float side = float(g.origin_x) - margin;
    // The y direction follows the manager's mode here, whereas layoutGlyph is told it by its
    // caller.
    const float down = pFontManager->lMatrixMode != 0 ? 1.0f : -1.0f;
    if (!bVertical) {
        size.x = float(glyph.usWidth) * fScaleX;
        size.y = float(glyph.usHeight) * fScaleY;
        offset.x = fScaleX * side;
        offset.y = down * fScaleY * above;
    } else {
        size.x = float(glyph.usHeight) * fScaleX;
        size.y = float(glyph.usWidth) * fScaleY;
        // This is the right edge of the turned quad, where the top-left texel lands; layoutGlyph
        // goes a further width to the left to find its left edge.
        offset.x = -fScaleX * above;
        offset.y = down * fScaleY * side;
    }
}

// Needs a glyph that was looked up successfully and has an image, which both callers check with
// hasImage first.
void _sFont::layoutGlyph(const _sFontGlyph& glyph, float x, float y, bool threeD)
{
    const sarith::Database& database = *glyph.pFontDatabase->pDatabase;
    const sarith::Glyph& g = *glyph.pGlyph;
    const float sx = fScaleX, sy = fScaleY;
    const float margin = database.glyph_margin;
    const float above = float(database.max_ascent) - (float(g.origin_y) + margin);
    const float side = float(g.origin_x) - margin;
    float w, h, left, top;
    if (!bVertical) {
        w = float(glyph.usWidth) * sx;
        h = float(glyph.usHeight) * sy;
        left = x + sx * side;
        top = threeD ? y - sy * above : y + sy * above;
    } else {
        w = float(glyph.usHeight) * sx;
        h = float(glyph.usWidth) * sy;
        // In vertical writing the pen marks the right side of the column, so the ascent distance
        // is measured leftwards from x and the origin offset runs down the column.
        left = x - sx * above - w;
        top = threeD ? y - sy * side : y + sy * side;
    }
    const float right = left + w;
    const float bottom = threeD ? top - h : top + h;

    drawItem.ulPage = g.page;
    drawItem.ulQuadNum = 1;
    // Both quads come from one request, so the shadow and its glyph are neighbours in the vertex
    // memory. If none is given, nothing is drawn, but the callers still count the advance.
    _sFontManager::Quad* quads = pFontManager->getVerticesPtr(ulSlot, bShadow ? 2 : 1);
    if (!quads)
        return;
    _sFontManager::Quad& quad = bShadow ? quads[1] : quads[0];

    const float u = glyph.fTexU, v = glyph.fTexV, tw = glyph.fTexW, th = glyph.fTexH;
    const float px[6] = {right, left, left, right, right, left};
    const float py[6] = {top, top, bottom, bottom, top, bottom};
    // Vertical writing turns the image a quarter turn clockwise: its top-left texel lands at
    // the quad's right-top corner.
    const float hu[6] = {u + tw, u, u, u + tw, u + tw, u};
    const float hv[6] = {v, v, v + th, v + th, v, v + th};
    const float vu[6] = {u, u, u + tw, u + tw, u, u + tw};
    const float vv[6] = {v, v + th, v + th, v, v, v + th};
    for (int i = 0; i < 6; ++i) {
        _sSerial::_sVertexPCT& vertex = quad.v[i];
        vertex.position = {px[i], py[i], fZ};
        vertex.color = aColor[kCorner[i]];
        vertex.texCoord0 = bVertical ? _sSerial::_sVectorStruct2d{vu[i], vv[i]}
                                     : _sSerial::_sVectorStruct2d{hu[i], hv[i]};
    }
    if (bShadow) {
        _sFontManager::Quad& shadow = quads[0];
        // The finished glyph quad is copied before shifting, so the shadow keeps its shape and
        // texture coordinates. The shift is 2 output units whatever the scale, and its y and z
        // signs flip with the 3D rule.
        shadow = quad;
        for (_sSerial::_sVertexPCT& vertex : shadow.v) {
            vertex.position.x += 2.0f;
            vertex.position.y += threeD ? -2.0f : 2.0f;
            vertex.position.z += threeD ? -0.01f : 0.01f;
            // Keeps the corner's alpha and blackens the rest: 0x80FF4020 becomes 0x80000000, so a
            // fading text fades its shadow too.
            vertex.color &= 0xFF000000u;
        }
        drawItem.pVertices = shadow.v;
        // The shadow is registered before the glyph; the same drawItem serves both, with only its
        // vertex pointer changed in between.
        pFontManager->registerVertices(drawItem, ulSlot);
    }
    drawItem.pVertices = quad.v;
    pFontManager->registerVertices(drawItem, ulSlot);
}

float _sFont::registerOne(uint16_t code, bool threeD)
{
    if (code == 0 || !pFontManager)
        return 0.0f;
    _sFontGlyph glyph(font());
    if (!glyph.setCharByUNICODE(code))
        return 0.0f;
    const float cell = glyph.pGlyph->cell_inc_x;
    if (!hasImage(glyph))
        return cell * fScaleX;
    layoutGlyph(glyph, fX, fY, threeD);
    return cell * (bVertical ? fScaleY : fScaleX);
}

float _sFont::registerCharacter(uint16_t code)
{
    return registerOne(code, false);
}

float _sFont::registerCharacter3D(uint16_t code)
{
    return registerOne(code, true);
}

// In vertical writing the pen moves down the column (up in 3D) by the character rules of
// registerCharacter; otherwise along x.
float _sFont::registerText(const uint16_t* text, bool threeD)
{
    if (!text || !pFontManager)
        return 0.0f;
    _sFontGlyph glyph(font());
    const float step = bVertical ? fScaleY : fScaleX;
    // With y growing upwards, moving down the column means subtracting: from y 100, cells of 10
    // and 12 at scale 1 lead to 90 and then 78.
    const float direction = bVertical && threeD ? -1.0f : 1.0f;
    // Local copies, so fX and fY still hold the start of the string afterwards.
    float x = fX, y = fY;
    uint32_t sum = 0;
    for (; *text; ++text) {
        if (!glyph.setCharByUNICODE(*text))
            continue;
        const uint16_t cell = glyph.pGlyph->cell_inc_x;
        if (hasImage(glyph))
            layoutGlyph(glyph, x, y, threeD);
        if (bVertical)
            y += direction * step * float(cell);
        else
            x += step * float(cell);
        sum += cell;
    }
    return float(sum) * step;
}

float _sFont::registerString(const uint16_t* text)
{
    return registerText(text, false);
}

float _sFont::registerString3D(const uint16_t* text)
{
    return registerText(text, true);
}

int _sFont::convertByEncoding(const char* text)
{
    if (!pFontManager)
        return 0;
    // The setters return nothing, so success is read from the growth of the manager's counter. It
    // includes the terminator: 5 characters give 6, and a refused or empty text gives 0.
    const uint32_t before = pFontManager->ulStringUsed;
    uint16_t* dest = pFontManager->pStringCur;
    switch (_idEncoding) {
    case 0:
        setStringByUTF8(dest, text);
        break;
    case 1:
        setStringBySJIS(dest, text);
        break;
    case 2:
        setStringByEUC(dest, text);
        break;
    default:
        break;
    }
    return static_cast<int>(pFontManager->ulStringUsed - before);
}

float _sFont::putConverted(const char* formatted)
{
    if (!pFontManager)
        return 0.0f;
    // Must be read before the conversion, which moves the cursor past the new text.
    const uint16_t* start = pFontManager->pStringCur;
    // Nothing converted, nothing laid out: the remembered place holds no text of this call.
    if (convertByEncoding(formatted) <= 0)
        return 0.0f;
    return pFontManager->lMatrixMode != 0 ? registerString(start) : registerString3D(start);
}

float _sFont::putFormat(const char* format, ...)
{
    char formatted[kWorkBytes];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(formatted, sizeof formatted, format, arguments);
    va_end(arguments);
    // A negative result is a formatting error; a result too long for the buffer is instead cut to
    // 1023 bytes and goes on.
    if (written < 0)
        return 0.0f;
    return putConverted(formatted);
}

float _sFont::putFormat(float x, float y, const char* format, ...)
{
    // The new pen position remains after the call, even when nothing is laid out.
    fX = x;
    fY = y;
    char formatted[kWorkBytes];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(formatted, sizeof formatted, format, arguments);
    va_end(arguments);
    if (written < 0)
        return 0.0f;
    return putConverted(formatted);
}
