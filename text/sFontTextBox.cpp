#include "text/sFontTextBox.h"

#include "engine/scene/math/sVector3d.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/sFontDatabase.h"
#include "text/sFontGlyph.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Characters that must not begin a line: when one of them overflows it stays, overhanging the
// edge. Ascending, for the bisection.
constexpr uint16_t tb_kinsoku_line_head[] = {
    0x0029, // )
    0x002C, // ,
    0x002E, // .
    0x2019, // right single quotation mark
    0x201D, // right double quotation mark
    0x2025, // two dot leader
    0x2026, // horizontal ellipsis
    0x226B, // much greater-than
    0x3001, // ideographic comma
    0x3002, // ideographic full stop
    0x3009, // right angle bracket
    0x300B, // right double angle bracket
    0x300D, // right corner bracket
    0x300F, // right white corner bracket
    0x3011, // right black lenticular bracket
    0x3015, // right tortoise shell bracket
    0x3041, // hiragana small a
    0x3043, // hiragana small i
    0x3045, // hiragana small u
    0x3047, // hiragana small e
    0x3049, // hiragana small o
    0x3063, // hiragana small tu
    0x3083, // hiragana small ya
    0x3085, // hiragana small yu
    0x3087, // hiragana small yo
    0x309B, // voiced sound mark
    0x309C, // semi-voiced sound mark
    0x30A1, // katakana small a
    0x30A3, // katakana small i
    0x30A5, // katakana small u
    0x30A7, // katakana small e
    0x30A9, // katakana small o
    0x30C3, // katakana small tu
    0x30E3, // katakana small ya
    0x30E5, // katakana small yu
    0x30E7, // katakana small yo
    0x30FC, // prolonged sound mark
    0xFF01, // fullwidth exclamation mark
    0xFF09, // fullwidth right parenthesis
    0xFF0C, // fullwidth comma
    0xFF0E, // fullwidth full stop
    0xFF1F, // fullwidth question mark
    0xFF3D, // fullwidth right square bracket
    0xFF5D, // fullwidth right curly bracket
    0xFF5E, // fullwidth tilde
};

// Characters that must not end a line: a line breaking right after one moves it down.
constexpr uint16_t tb_kinsoku_line_end[] = {
    0x0025, // % (the dollar sign is markup, not in the set)
    0x0028, // (
    0x2018, // left single quotation mark
    0x201C, // left double quotation mark
    0x226A, // much less-than
    0x3008, // left angle bracket
    0x300A, // left double angle bracket
    0x300C, // left corner bracket
    0x300E, // left white corner bracket
    0x3010, // left black lenticular bracket
    0x3014, // left tortoise shell bracket
    0xFF08, // fullwidth left parenthesis
    0xFF3B, // fullwidth left square bracket
    0xFF5B, // fullwidth left curly bracket
};

static_assert(std::size(tb_kinsoku_line_head) == 45 && std::size(tb_kinsoku_line_end) == 14);

constexpr bool kinsokuTableAscending(const uint16_t* table, size_t n)
{
    for (size_t i = 1; i < n; ++i)
        if (table[i - 1] >= table[i])
            return false;
    return true;
}
static_assert(kinsokuTableAscending(tb_kinsoku_line_head, std::size(tb_kinsoku_line_head)));
static_assert(kinsokuTableAscending(tb_kinsoku_line_end, std::size(tb_kinsoku_line_end)));

// Corner colour of each of the six vertices: right-top, left-top, left-bottom, right-bottom,
// right-top, left-bottom.
constexpr int kBoxCorner[6] = {1, 0, 2, 3, 1, 2};

} // namespace

// The state of one layout call: the box, its 2D or 3D convention, and the block offset of the
// placing pass. Positions live in locals of the passes; nothing is allocated.
struct _sFontTextBox::Layout
{
    // How a pass ended: at the end of the text (or its table), or at a full box.
    enum class End { kTEXT, kFULL };

    _sFontTextBox& box;
    bool threeD;
    float blockOffset = 0.0f;

    // Adds in 2D, subtracts in 3D.
    float step(float value, float amount) const { return threeD ? value - amount : value + amount; }
    int inlineAlignment() const { return box.lLayoutMode > 0 ? box.lLayoutMode % 3 : 0; }
    float aligned(float room, float used) const
    {
        switch (inlineAlignment()) {
        case 1:
            return (room - used) * 0.5f;
        case 2:
            return room - used;
        default:
            return 0.0f;
        }
    }

    void setColour(uint16_t index)
    {
        // Only the markup writes colour codes, with indices 0 to 15; anything else is ignored.
        if (index < 16)
            std::copy(box.aPalette[index], box.aPalette[index] + 4, box.aColor);
    }

    // The last character (not a colour code) in [start, end), or null.
    static const uint16_t* lastCharacter(const uint16_t* start, const uint16_t* end)
    {
        const uint16_t* last = nullptr;
        for (const uint16_t* q = start; q < end; ++q) {
            if (*q == kCODE_COLOR)
                ++q;
            else
                last = q;
        }
        return last;
    }

    // Whether the character right before a break at p is one that must not end a line and
    // moves to the next one. Only when another character stays behind: alone on its line it
    // would move down with the break for ever, and the rest of the text would never be shown.
    static bool movesDown(const uint16_t* start, const uint16_t* p)
    {
        const uint16_t* before = lastCharacter(start, p);
        return before && before == p - 1 && isKinsokuLineEnd(*before)
               && lastCharacter(start, before);
    }

    float placeCharacter(uint16_t c, float x, float y)
    {
        _sFontManager& manager = *box.pFontManager;
        // The manager's string buffer bounds the characters of a frame: past it nothing is put.
        if (!manager.pStringCur || manager.pStringCur >= manager.pStringEnd)
            return 0.0f;
        box.fX = x;
        box.fY = y;
        box.fZ = box.fDepth;
        *manager.pStringCur++ = c;
        ++manager.ulStringUsed;
        return threeD ? box.registerCharacter3D(c) : box.registerCharacter(c);
    }

    // A horizontal run [start, end) from x0 on line y.
    void placeRun(const uint16_t* start, const uint16_t* end, float x0, float y)
    {
        const float pitch = box.fCharPitch * box.fScaleX;
        uint16_t previous = 0;
        for (const uint16_t* q = start; q < end; ++q) {
            if (*q == kCODE_COLOR) {
                setColour(*++q);
                continue;
            }
            const float kerning = box.getKerningAmount(previous, *q);
            const float advance = placeCharacter(*q, x0 + kerning, y + blockOffset);
            x0 += kerning + advance + pitch;
            previous = *q;
        }
    }

    // A column [start, end) of length used, its right edge at x.
    void placeColumn(const uint16_t* start, const uint16_t* end, float used, float x)
    {
        const float pitch = box.fLinePitch * box.fScaleY;
        float y = aligned(box.fHeight, used);
        if (threeD)
            y = -y;
        for (const uint16_t* q = start; q < end; ++q) {
            if (*q == kCODE_COLOR) {
                setColour(*++q);
                continue;
            }
            const float advance = placeCharacter(*q, x + blockOffset, y);
            y = step(y, advance + pitch);
        }
    }

    // With FLAG_FIT_WIDTH: shrinks the scales so that the first line fits the width.
    void fitFirstLine(const uint16_t* line)
    {
        const float pitch = box.fCharPitch * box.fScaleX;
        float width = 0.0f;
        uint16_t previous = 0;
        for (const uint16_t* q = line; *q && *q != kCODE_LINE_END; ++q) {
            if (*q == kCODE_COLOR) {
                if (!*++q)
                    break;
                continue;
            }
            width += box.getKerningAmount(previous, *q) + box.getNextCharOffset(*q) + pitch;
            previous = *q;
        }
        if (!(width > box.fWidth))
            return;
        box.fScaleX = box.fWidth * box.fScaleX / width * 0.999f;
        if ((box.ucFlags & FLAG_KEEP_ASPECT) && box.fScaleX < box.fScaleY)
            box.fScaleY = box.fScaleX;
    }

    // One pass over the table; y receives the sum of the line steps when the text ended.
    End horizontal(const uint16_t* const* lines, unsigned long count, bool place, float& y)
    {
        const bool kinsoku = box.ucFlags & FLAG_KINSOKU;
        const bool spaceBreak = box.ucFlags & FLAG_SPACE_BREAK;
        const float pitch = box.fCharPitch * box.fScaleX;
        const float maxHeight = box.getMaxHeight();
        const float lineStep = maxHeight + box.fLinePitch * box.fScaleY;
        auto full = [&] { return std::fabs(y) + maxHeight > box.fHeight; };
        y = 0.0f;
        for (unsigned long i = 0; i < count && lines[i]; ++i) {
            const uint16_t* start = lines[i];
            const uint16_t* p = start;
            const uint16_t* breakPoint = nullptr;
            float width = 0.0f, breakWidth = 0.0f;
            bool hung = false;
            for (;;) {
                const uint16_t c = *p;
                if (c == 0)
                    return End::kTEXT;
                if (c == kCODE_LINE_END) {
                    if (full())
                        return End::kFULL;
                    if (place)
                        placeRun(start, p, aligned(box.fWidth, width), y);
                    y = step(y, lineStep);
                    break;
                }
                if (c == kCODE_COLOR) {
                    if (p[1] == 0)
                        return End::kTEXT;
                    p += 2;
                    continue;
                }
                // The fit test takes the kerning against code 0, not the previous character.
                const float next =
                    width + box.getKerningAmount(0, c) + box.getNextCharOffset(c) + pitch;
                if (next <= box.fWidth) {
                    if (spaceBreak && c == 0x0020) {
                        breakPoint = p + 1;
                        breakWidth = width;
                    }
                    ++p;
                    width = next;
                    continue;
                }
                if (kinsoku && !hung && isKinsokuLineHead(c)) {
                    ++p;
                    width = next;
                    hung = true;
                    continue;
                }
                if (full())
                    return End::kFULL;
                if (kinsoku && movesDown(start, p)) {
                    width -= box.getNextCharOffset(p[-1]) + pitch;
                    --p;
                }
                const uint16_t* cut = p;
                float cutWidth = width;
                if (spaceBreak && breakPoint) {
                    cut = breakPoint;
                    cutWidth = breakWidth;
                }
                if (place)
                    placeRun(start, cut, aligned(box.fWidth, cutWidth), y);
                const uint16_t* last = lastCharacter(start, cut);
                // A line that takes no character would come back unchanged, line after line,
                // until the box is full (or for ever with a line step of 0 or less): the box is
                // full here.
                if (!last)
                    return End::kFULL;
                y = step(y, lineStep);
                start = last + 1;
                p = cut;
                width = 0.0f;
                hung = false;
                breakPoint = nullptr;
            }
        }
        return End::kTEXT;
    }

    // One pass over the table in columns; x receives the free room left of the last column.
    End vertical(const uint16_t* const* lines, unsigned long count, bool place, float& x)
    {
        const bool kinsoku = box.ucFlags & FLAG_KINSOKU;
        const float pitch = box.fLinePitch * box.fScaleY;
        const float columnStep = box.getMaxHeight() + box.fCharPitch * box.fScaleX;
        auto full = [&] { return x - columnStep < 0.0f; };
        x = box.fWidth;
        for (unsigned long i = 0; i < count && lines[i]; ++i) {
            const uint16_t* start = lines[i];
            const uint16_t* p = start;
            float length = 0.0f;
            bool hung = false;
            for (;;) {
                const uint16_t c = *p;
                if (c == 0)
                    return End::kTEXT;
                if (c == kCODE_LINE_END) {
                    if (full())
                        return End::kFULL;
                    if (place)
                        placeColumn(start, p, length, x);
                    x -= columnStep;
                    break;
                }
                if (c == kCODE_COLOR) {
                    if (p[1] == 0)
                        return End::kTEXT;
                    p += 2;
                    continue;
                }
                const float next = length + box.getNextCharOffset(c) + pitch;
                if (next <= box.fHeight) {
                    ++p;
                    length = next;
                    continue;
                }
                if (kinsoku && !hung && isKinsokuLineHead(c)) {
                    ++p;
                    length = next;
                    hung = true;
                    continue;
                }
                if (full())
                    return End::kFULL;
                if (kinsoku && movesDown(start, p)) {
                    length -= box.getNextCharOffset(p[-1]) + pitch;
                    --p;
                }
                if (place)
                    placeColumn(start, p, length, x);
                const uint16_t* last = lastCharacter(start, p);
                if (!last) // as in horizontal writing: the columns would repeat until full
                    return End::kFULL;
                x -= columnStep;
                start = last + 1;
                length = 0.0f;
                hung = false;
            }
        }
        return End::kTEXT;
    }
};

_sFontTextBox::_sFontTextBox()
{
    for (auto& entry : aPalette)
        std::fill(entry, entry + 4, 0xFFFFFFFFu);
}

bool _sFontTextBox::isKinsokuLineHead(uint16_t code)
{
    return std::binary_search(std::begin(tb_kinsoku_line_head), std::end(tb_kinsoku_line_head),
                              code);
}

bool _sFontTextBox::isKinsokuLineEnd(uint16_t code)
{
    return std::binary_search(std::begin(tb_kinsoku_line_end), std::end(tb_kinsoku_line_end), code);
}

void _sFontTextBox::drawText_Horizontal(const uint16_t* const* lines, unsigned long count)
{
    if (!pFontManager || (count && !lines))
        return;
    Layout layout{*this, pFontManager->lMatrixMode == 0};
    layout.setColour(0);
    const float scaleX = fScaleX, scaleY = fScaleY;
    if ((ucFlags & FLAG_FIT_WIDTH) && count && lines[0])
        layout.fitFirstLine(lines[0]);
    float y = 0.0f;
    if (lLayoutMode >= 3 && layout.horizontal(lines, count, false, y) == Layout::End::kTEXT) {
        if (!layout.threeD)
            layout.blockOffset = lLayoutMode <= 5 ? (fHeight - y) * 0.5f : fHeight - y;
        else
            layout.blockOffset = lLayoutMode <= 5 ? (y + fHeight) * -0.5f : -(y + fHeight);
    }
    layout.horizontal(lines, count, true, y);
    fScaleX = scaleX;
    fScaleY = scaleY;
}

void _sFontTextBox::drawText_Vertical(const uint16_t* const* lines, unsigned long count)
{
    if (!pFontManager || (count && !lines))
        return;
    Layout layout{*this, pFontManager->lMatrixMode == 0};
    layout.setColour(0);
    float x = fWidth;
    if (lLayoutMode >= 3 && layout.vertical(lines, count, false, x) == Layout::End::kTEXT)
        layout.blockOffset = lLayoutMode <= 5 ? -0.5f * x : -x;
    layout.vertical(lines, count, true, x);
}

void _sFontTextBox::layOut(const ExpandedText& expanded)
{
    if (bVertical)
        drawText_Vertical(expanded.apLine, expanded.ulLineNum);
    else
        drawText_Horizontal(expanded.apLine, expanded.ulLineNum);
}

float _sFontTextBox::registerCharacter(uint16_t code)
{
    return registerGlyph(code, false);
}

float _sFontTextBox::registerCharacter3D(uint16_t code)
{
    return registerGlyph(code, true);
}

float _sFontTextBox::registerGlyph(uint16_t code, bool threeD)
{
    if (code == 0 || !pFontManager || !pFontManager->pSlots || ulSlot >= pFontManager->ulSlotNum)
        return 0.0f;
    const _sFontDatabase* font = pFontManager->pSlots[ulSlot].pFontDatabase;
    _sFontGlyph glyph(font);
    if (!glyph.setCharByUNICODE(code))
        return 0.0f;
    const sarith::Glyph& g = *glyph.pGlyph;
    const float sx = fScaleX, sy = fScaleY;
    // A blank advances along the writing direction as every other glyph does, so that the
    // columns measured with getNextCharOffset are the columns placed.
    const float advance = float(g.cell_inc_x) * (bVertical ? sy : sx);
    if (!glyph.pTexture)
        return advance;

    const sarith::Database& database = *font->pDatabase;
    const float margin = database.glyph_margin;
    const float ascent = database.max_ascent;
    float left, width, t, height;
    if (!bVertical) {
        left = sx * (float(g.origin_x) - margin);
        width = float(glyph.usWidth) * sx;
        t = sy * (ascent - (margin + float(g.origin_y)));
        height = float(glyph.usHeight) * sy;
    } else {
        // The image turned a quarter turn clockwise: its sizes swap and it hangs left of the pen.
        width = float(glyph.usHeight) * sx;
        left = -(sx * (ascent - (float(g.origin_y) + margin))) - width;
        t = sy * (float(g.origin_x) - margin);
        height = float(glyph.usWidth) * sy;
    }
    const float top = threeD ? -t : t;
    const float bottom = threeD ? -t - height : t + height;
    const float right = left + width;

    // The box's frame: translated to the pen about the box's centre, through mtxLocal, then
    // back and to the box's position.
    const float halfW = fWidth * 0.5f, halfH = fHeight * 0.5f;
    const _sSerial::_sVector3d toCentre(fX - halfW, threeD ? fY + halfH : fY - halfH, 0.0f);
    const _sSerial::_sVector3d back(halfW + fPosX, (threeD ? -halfH : halfH) + fPosY, 0.0f);

    _sFontManager::Quad* quads = pFontManager->getVerticesPtr(ulSlot, bShadow ? 2 : 1);
    if (!quads)
        return advance;
    _sFontManager::Quad& quad = bShadow ? quads[1] : quads[0];
    const float px[6] = {right, left, left, right, right, left};
    const float py[6] = {top, top, bottom, bottom, top, bottom};
    const float u = glyph.fTexU, v = glyph.fTexV, tw = glyph.fTexW, th = glyph.fTexH;
    const float hu[6] = {u + tw, u, u, u + tw, u + tw, u};
    const float hv[6] = {v, v, v + th, v + th, v, v + th};
    const float vu[6] = {u, u, u + tw, u + tw, u, u + tw};
    const float vv[6] = {v, v + th, v + th, v, v, v + th};
    for (int i = 0; i < 6; ++i) {
        _sSerial::_sVertexPCT& vertex = quad.v[i];
        const _sSerial::_sVector3d local(px[i] + toCentre.x, py[i] + toCentre.y, fZ);
        const _sSerial::_sVector3d placed = mtxLocal.transformPoint(local);
        vertex.position = {placed.x + back.x, placed.y + back.y, placed.z};
        vertex.color = aColor[kBoxCorner[i]];
        vertex.texCoord0 = bVertical ? _sSerial::_sVectorStruct2d{vu[i], vv[i]}
                                     : _sSerial::_sVectorStruct2d{hu[i], hv[i]};
    }

    drawItem.ulQuadNum = 1;
    drawItem.ulPage = g.page;
    if (bShadow) {
        // A full unit of depth behind in 3D, where the plain text's own shadow takes 0.01.
        _sFontManager::Quad& shadow = quads[0];
        shadow = quad;
        for (_sSerial::_sVertexPCT& vertex : shadow.v) {
            vertex.position.x += 2.0f;
            vertex.position.y += threeD ? -2.0f : 2.0f;
            vertex.position.z += threeD ? -1.0f : 0.01f;
            vertex.color &= 0xFF000000u;
        }
        drawItem.pVertices = shadow.v;
        pFontManager->registerVertices(drawItem, ulSlot);
    }
    drawItem.pVertices = quad.v;
    pFontManager->registerVertices(drawItem, ulSlot);
    return advance;
}
