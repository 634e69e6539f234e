/*
 * Lays a text out as glyph and sprite quads for a 2D or 3D draw list, measures the area it covers,
 * and loads or queries cached glyphs. Byte texts are first turned into UCS-2 by the class-wide
 * encoding id. Putting, measuring and caching a whole text then share one pattern: the object's
 * attributes are copied into a parse setup, and commands are pulled from the parser until it runs
 * out. Putting and measuring each walk a pen through those commands, so a change to advances or
 * line steps in one belongs in the other too. Glyphs come from the manager's cache for a slot,
 * hence the manager must exist before a text can be drawn.
 */
#include "text/sOlfFont.h"

#include "core/nuvoset/Allocate.h"
#include "engine/scene/math/sRect.h"
#include "text/CodeUtils.h"
#include "text/sOlfFontQuads.h"
#include "text/sOlfFontStringParser.h"

#include <algorithm>
#include <cstring>

// Chooses how byte texts are read: 0 is UTF-8, 1 Shift-JIS, 2 EUC-JP; another value converts to an
// empty text. It is shared by all text objects.
int _sOlfFont::_nEncodingID = 2;

namespace {

using OlfParser = _sOlfFontStringParser;

// A parse of one text with the object's attributes.
struct OlfParseSetup
{
    // The parse holds pointers to these colours and to the lookup beside it, so a filled setup
    // must stay where it is and outlive its parser.
    uint32_t colors[4] = {};
    OlfParser::NameLookup lookup;
    OlfParser::ParseObj parse;
};

// Work memory of n elements: on the stack for the short texts a screen puts every frame, else
// from the heap; null when that fails.
template <class T, size_t kLOCAL = 256>
class WorkArray
{
public:
    // With the default size, 256 elements still fit the local array and 257 go to the heap. The
    // elements are not cleared here, so the user has to write before reading.
    explicit WorkArray(size_t n) : _p(n <= kLOCAL ? _local : (_heap = nuvo::createArray<T>(n))) {}
    ~WorkArray() { nuvo::destroyArray(_heap); }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
    T* get() const { return _p; }

private:
    T _local[kLOCAL];
    T* _heap = nullptr;
    // Must stay declared after _heap: members are initialised in declaration order, and the
    // initialiser of _p assigns _heap. The other way round, the null initialiser of _heap would
    // wipe the pointer and leak the block.
    T* _p;
};

} // namespace

// The area a measured text covers. It starts as the single point (0, 0), so the pen's origin is
// part of the result: a glyph spanning x 5 to 15 gives left 0 and width 15, not left 5 and width
// 10.
struct _sOlfFont::Box
{
    long long minX = 0, maxX = 0, minY = 0, maxY = 0;

    void extend(long long x, long long y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

_sOlfFont::_sOlfFont(unsigned short slot) : usSlot(slot) {}

_sOlfFont::~_sOlfFont()
{
    // The map of the last put points into this buffer, so neither may be used once it is released.
    nuvo::destroyArray(pPutCmdBuffer);
}

void _sOlfFont::setAttribute(unsigned long flags, unsigned long width, unsigned long height,
                             long offsetX, long offsetY, long bold, unsigned long edge,
                             const _sSerial::_sColor8& edge_color)
{
    ulFlags = uint32_t(flags);
    ulWidth = uint32_t(width);
    // A height of 0 means square characters: width 24 with height 0 gives 24 by 24.
    ulHeight = uint32_t(height ? height : width);
    lOffsetX = int32_t(offsetX);
    lOffsetY = int32_t(offsetY);
    lBold = int32_t(bold);
    ulEdge = uint32_t(edge);
    edgeColor = edge_color;
    // ulFlags has just been overwritten, so the vertical bit is put back for the parser and the
    // cache. The layout code tests bVertical itself, and the two have to agree.
    if (bVertical)
        ulFlags |= FLAG_VERTICAL;
}

void _sOlfFont::setClipRect(const _sSerial::_sRect* rect)
{
    // Null switches clipping off and leaves the old rectangle in place; otherwise the four edges
    // are copied, so the caller's rectangle need not live on.
    if (!rect) {
        bClip = false;
        return;
    }
    clipRect[0] = rect->left;
    clipRect[1] = rect->top;
    clipRect[2] = rect->right;
    clipRect[3] = rect->bottom;
    bClip = true;
}

_sOlfFontManager* _sOlfFont::manager() const
{
    return _sOlfFontManager::_pInstance;
}

_sOlfFontCache* _sOlfFont::cacheOf(uint16_t slot) const
{
    const _sOlfFontManager* m = manager();
    return m ? m->getCache(slot) : nullptr;
}

namespace {

// Nothing is copied from the text or the variables: the parse borrows both, and the manager serves
// as the lookups' context. All of them must stay valid while the parser runs.
void fillOlfParse(OlfParseSetup& setup, const _sOlfFont& font, _sOlfFontManager* manager,
                  const uint16_t* text, uint32_t length, uint32_t options)
{
    for (int i = 0; i < 4; ++i)
        setup.colors[i] = font.aColor[i].color;
    setup.lookup.pContext = manager;
    setup.lookup.pGetGaijiCode = &_sOlfFontManager::lookupGaiji;
    setup.lookup.pGetEmbeddedSprite = &_sOlfFontManager::lookupEmbeddedSprite;
    OlfParser::ParseObj& p = setup.parse;
    p.pText = text;
    p.ulLength = length;
    p.usSlot = font.usSlot;
    p.ulFlags = font.ulFlags;
    p.ulWidth = font.ulWidth;
    p.ulHeight = font.ulHeight;
    p.lOffsetX = font.lOffsetX;
    p.lOffsetY = font.lOffsetY;
    p.pColors = setup.colors;
    p.lBold = font.lBold;
    p.ulEdge = font.ulEdge;
    p.edgeColor = font.edgeColor.color;
    p.lCharPitch = font.lCharPitch;
    p.pVariables = font.pVariables;
    p.ulVariableNum = font.ulVariableNum;
    p.lEncoding = _sOlfFont::_nEncodingID;
    p.ulOptions = options;
    p.pLookup = &setup.lookup;
}

uint32_t olfTextLength(const uint16_t* text)
{
    return text ? uint32_t(sarith::CodeUtils::wstrlen(text)) : 0;
}

// The glyph of a glyph or gaiji command (a gaiji's code is the looked-up one, 0 for an unknown
// name) from the cache of the command's slot, or null.
_sOlfFontCache::GlyphItem* requestOlfGlyph(_sOlfFontCache* cache, const OlfParser::CmdInfo& cmd)
{
    if (!cache)
        return nullptr;
    // Flags are cut down to the glyph bits for the lookup, so texts that differ in drawing flags
    // alone, such as a shadow, ask for the same glyph.
    return cache->getGlyph(cmd.usCode, cmd.ulWidth, cmd.ulHeight,
                           cmd.ulFlags & _sOlfFont::FLAG_GLYPH_BITS, cmd.lBold, cmd.ulEdge,
                           _sSerial::_sColor8(cmd.edgeColor), true);
}

// The put record: on between beginPutRecord and endPutRecord. Puts run on the drawing thread
// only, as do the record's calls.
bool g_putRecordOn = false;
std::vector<_sOlfFont::PutRecord> g_putRecord;

} // namespace

void _sOlfFont::beginPutRecord()
{
    // Starting again throws away whatever an earlier recording left behind.
    g_putRecord.clear();
    g_putRecordOn = true;
}

std::vector<_sOlfFont::PutRecord> _sOlfFont::endPutRecord()
{
    g_putRecordOn = false;
    std::vector<PutRecord> taken;
    // The swap hands the records over without copying them and leaves the shared list empty.
    taken.swap(g_putRecord);
    return taken;
}

int _sOlfFont::putByWideString(const unsigned short* text)
{
    return putWide(text, ulParseOptions);
}

int _sOlfFont::putByWideStringLiteral(const unsigned short* text)
{
    // The literal option is added to the object's own parse options, not put in their place.
    return putWide(text, ulParseOptions | OlfParser::kOPTION_LITERAL);
}

// Walks the commands with a pen starting at (fX, fY), queues a quad for each thing to draw, and
// returns the pen's final position along the writing direction. From fX 10, two glyphs of advance
// 12 with a pitch of 1 return 10 + 13 + 13 = 36.
int _sOlfFont::putWide(const uint16_t* text, uint32_t options)
{
    // Cleared before the early return, so an empty text also forgets the previous put. The old
    // entries point at buffer slots that this put fills again from the start.
    putCmdMap.clear();
    drawCountMap.clear();
    _sOlfFontManager* m = manager();
    float penX = fX, penY = fY;
    const uint32_t length = olfTextLength(text);
    if (length == 0 || !m)
        return olfquads::truncateToInt(bVertical ? penY : penX);

    OlfParseSetup setup;
    fillOlfParse(setup, *this, m, text, length, options);
    OlfParser parser(&setup.parse);
    OlfParser::CmdInfo cmd;
    // The colours in force, starting with the object's own. A colour command replaces them for
    // later quads; those already queued keep their copies.
    _sSerial::_sColor8 colours[4] = {aColor[0], aColor[1], aColor[2], aColor[3]};
    // Number of buffer slots in use. A quad is written at index n, and n moves on when the quad is
    // queued, so a slot must be filled completely before queue is called.
    uint32_t n = 0;

    // Files the quad under its texture key and counts it there, with shadowed quads counted a
    // second time on their own.
    auto queue = [&](PutCmd* c) {
        DrawCount& count = drawCountMap[c->ullKey];
        ++count.ulCount;
        if (c->ulFlags & FLAG_SHADOW)
            ++count.ulShadowCount;
        // A multimap inserts after the equal keys already there: put order within a key.
        putCmdMap.emplace(c->ullKey, c);
        ++n;
    };
    // The command buffer (112 KiB) comes with the first quad: a layout may hold thousands of
    // text modules, most of which never draw one. Made once, it stays: the put's map points
    // into it.
    auto room = [&]() {
        if (!pPutCmdBuffer)
            pPutCmdBuffer = nuvo::createArray<PutCmd>(PUT_CMD_MAX);
        // False when the allocation failed or the buffer is full. The quad is then left out, but
        // the callers still advance the pen, so later positions and the returned one do not shift.
        return pPutCmdBuffer != nullptr && n < PUT_CMD_MAX;
    };
    // Sets what glyphs and sprites have in common. It reads cmd, the pen and the colours by
    // reference, so it must run before the pen advances past the item.
    auto fill = [&](PutCmd& c) {
        c.usSortGroup = drawItem.usSortGroup;
        c.ulFlags = cmd.ulFlags;
        c.fX = penX + float(cmd.lOffsetX);
        c.fY = penY + float(cmd.lOffsetY);
        c.fClipL = c.fClipR = c.fClipT = c.fClipB = 0.0f;
        for (int i = 0; i < 4; ++i)
            c.aColor[i] = colours[i];
    };

    while (parser.getNext(cmd)) {
        switch (cmd.ulType) {
        case OlfParser::kCMD_GLYPH:
        case OlfParser::kCMD_GAIJI: {
            _sOlfFontCache::GlyphItem* g = requestOlfGlyph(m->getCache(cmd.usSlot), cmd);
            if (!g)
                break; // a glyph no font of the slot has: nothing to draw, nothing to advance
            // Only the bits the cache's lookups ignore take the item's flags: the lower ones
            // are the record's key, and changing them would hide or misfile the record.
            g->ulFlags = (g->ulFlags & FLAG_GLYPH_BITS) | (cmd.ulFlags & ~FLAG_GLYPH_BITS);
            // A glyph without bitmap width, such as a blank, queues no quad but still advances the
            // pen below.
            if (g->lBitmapW != 0 && room()) {
                PutCmd& c = pPutCmdBuffer[n];
                fill(c);
                // Slot in the low 16 bits, texture page above it: slot 1 and page 2 give 0x20001.
                // Glyphs on the same page thus lie next to each other in the map.
                c.ullKey = uint64_t(cmd.usSlot) | uint64_t(g->usPage) << 16;
                c.pGlyph = g;
                c.pSprite = nullptr;
                // The quad is two units larger than the bitmap each way: a 20 by 24 bitmap gives
                // 22 by 26.
                c.fW = float(g->lBitmapW + 2);
                c.fH = float(g->lBitmapH + 2);
                c.uv.set(g->fU, g->fV, g->fDU, g->fDV);
                c.fScaleX = c.fScaleY = 1.0f;
                queue(&c);
            }
            if (bVertical)
                penY += float(cmd.lCharPitch + g->lAdvanceY);
            else
                penX += float(cmd.lCharPitch + g->lAdvanceX);
            break;
        }
        case OlfParser::kCMD_COLOR:
            // A command without colours leaves the current ones in force.
            if (cmd.pColors)
                for (int i = 0; i < 4; ++i)
                    colours[i] = _sSerial::_sColor8(cmd.pColors[i]);
            break;
        case OlfParser::kCMD_NEWLINE:
            // Vertical writing steps one column to the left and returns to the top: with fX 100
            // and a line pitch of 30, the second column stands at 70.
            if (bVertical) {
                penX -= float(lLinePitch);
                penY = fY;
            } else {
                penY += float(lLinePitch);
                penX = fX;
            }
            break;
        case OlfParser::kCMD_SPRITE: {
            auto* sprite = static_cast<_sOlfFontManager::EmbeddedSprite*>(cmd.pSprite);
            if (!sprite)
                break;
            sprite->usSlot = cmd.usSlot;
            const float w = olfquads::spriteExtent(sprite->usWidth, cmd.fScaleX);
            const float h = olfquads::spriteExtent(sprite->usHeight, cmd.fScaleY);
            // A sprite without a texture takes its room but has nothing to draw: its record
            // would otherwise sample the glyph page.
            if (sprite->pTexture && room()) {
                PutCmd& c = pPutCmdBuffer[n];
                fill(c);
                // The key comes from the texture and not from the slot, so sprites that share a
                // texture are grouped together.
                c.ullKey = olfquads::spriteKey(sprite->pTexture);
                c.pGlyph = nullptr;
                c.pSprite = sprite;
                c.fW = w;
                c.fH = h;
                c.uv = sprite->uv;
                c.fScaleX = cmd.fScaleX;
                c.fScaleY = cmd.fScaleY;
                queue(&c);
            }
            if (bVertical)
                penY += float(cmd.lCharPitch) + h;
            else
                penX += float(cmd.lCharPitch) + w;
            break;
        }
        default:
            break;
        }
    }

    // Puts that queued no quad are not recorded, and once the limit is reached further puts are
    // drawn without a record.
    if (g_putRecordOn && n > 0 && g_putRecord.size() < kPUT_RECORD_MAX) {
        PutRecord r;
        r.twoD = m->lMatrixMode == _sOlfFontManager::MATRIX_2D;
        // Reversed limits, so that the first quad replaces all four. As n is above 0 here, at
        // least one quad does.
        float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
        for (const auto& entry : putCmdMap) {
            const PutCmd& c = *entry.second;
            // The quad's top left as the draw places it: a glyph's bitmap offset, less its
            // border.
            float qx = c.fX, qy = c.fY;
            if (c.pGlyph) {
                const olfquads::Offset offset = olfquads::glyphOffset(*c.pGlyph, bVertical);
                qx += float(offset.x) - 2.0f;
                qy += float(offset.y) - 2.0f;
            }
            left = std::min(left, qx);
            top = std::min(top, qy);
            right = std::max(right, qx + c.fW);
            bottom = std::max(bottom, qy + c.fH);
            // Keeps the lowest corner alpha of the whole text, taken from the top byte: a corner
            // of 0x80FFFFFF counts as 128.
            for (const auto& corner : c.aColor)
                r.alpha = std::min<uint8_t>(r.alpha, uint8_t(corner.color >> 24));
        }
        // The quads' rule: the 3D one turns the text's y (down) up.
        const float sign = r.twoD ? 1.0f : -1.0f;
        r.minX = r.minY = 1e30f;
        r.maxX = r.maxY = -1e30f;
        // All four corners go through the transform, because after a rotation any of them may be
        // the outermost. The record gets the upright box around the results.
        for (const float cx : {left, right})
            for (const float cy : {top, bottom}) {
                const _sSerial::_sVector3d p = mtxTransform.transformPoint({cx, sign * cy, 0.0f});
                r.minX = std::min(r.minX, p.x);
                r.maxX = std::max(r.maxX, p.x);
                r.minY = std::min(r.minY, p.y);
                r.maxY = std::max(r.maxY, p.y);
            }
        // The text is copied, since putByString passes a buffer that is gone when it returns.
        r.text.assign(reinterpret_cast<const char16_t*>(text), length);
        g_putRecord.push_back(std::move(r));
    }
    if (m->lMatrixMode == _sOlfFontManager::MATRIX_2D)
        registerDrawCommandList2D();
    else
        registerDrawCommandList3D();
    return olfquads::truncateToInt(bVertical ? penY : penX);
}

void _sOlfFont::convertToWide(const char* text, uint16_t* wide)
{
    // Terminated first, so a null text or an unknown encoding comes out as an empty text.
    wide[0] = 0;
    if (!text)
        return;
    switch (_nEncodingID) {
    case 0: {
        const uint32_t length = uint32_t(sarith::CodeUtils::strlen(text)) + 1;
        // 1024 bytes of UTF-16: at most 511 characters and the terminator. A text cut there
        // (or by an invalid sequence) ends where it was decoded.
        const uint32_t units =
            sarith::CodeUtils::decodeStrUTF8toUCS2(wide, text, length, WORK_UNITS) / 2;
        // For "abc" four units are decoded, terminator included, and index 4 is written harmlessly
        // behind it. A text that fills all 512 units loses its last one to the terminator at index
        // 511.
        wide[std::min<uint32_t>(units, WORK_UNITS / 2 - 1)] = 0;
        break;
    }
    case 1:
        // This capacity counts 16-bit units, whereas the UTF-8 decoder above takes the same number
        // as bytes, so a UTF-8 text is cut at half the length.
        sarith::CodeUtils::convertStrSJIStoUCS2(wide, text, WORK_UNITS);
        break;
    case 2: {
        // The capacity is the work buffer's own: a longer text is cut, never written past it.
        char sjis[WORK_UNITS];
        sarith::CodeUtils::convertStrEUCtoSJIS(sjis, text, WORK_UNITS);
        sarith::CodeUtils::convertStrSJIStoUCS2(wide, sjis, WORK_UNITS);
        break;
    }
    default:
        break;
    }
}

int _sOlfFont::putByString(const char* text)
{
    uint16_t wide[WORK_UNITS];
    convertToWide(text, wide);
    return putByWideString(wide);
}

int _sOlfFont::putByStringLiteral(const char* text)
{
    uint16_t wide[WORK_UNITS];
    convertToWide(text, wide);
    return putByWideStringLiteral(wide);
}

// Follows the same steps as putWide, but from a pen at (0, 0) and without queuing anything, so the
// results are relative to the point where the text would be put. An empty text or a missing
// manager gives four zeros.
void _sOlfFont::measureWide(const uint16_t* text, uint32_t options, long& width, long& height,
                            long& top, long& left)
{
    Box box;
    _sOlfFontManager* m = manager();
    const uint32_t length = olfTextLength(text);
    if (length != 0 && m) {
        OlfParseSetup setup;
        fillOlfParse(setup, *this, m, text, length, options);
        OlfParser parser(&setup.parse);
        OlfParser::CmdInfo cmd;
        long long penX = 0, penY = 0, line = 0;
        while (parser.getNext(cmd)) {
            switch (cmd.ulType) {
            case OlfParser::kCMD_GLYPH:
            case OlfParser::kCMD_GAIJI: {
                const _sOlfFontCache::GlyphItem* g = requestOlfGlyph(m->getCache(cmd.usSlot), cmd);
                if (!g)
                    break;
                // A glyph with no extent in the writing direction is measured by its advances
                // instead, so a trailing blank of advance 12 still widens the box by 12.
                const bool blank = bVertical ? g->lBitmapH == 0 : g->lBitmapW == 0;
                const long long w = blank ? g->lAdvanceX : g->lBitmapW;
                const long long h = blank ? g->lAdvanceY : g->lBitmapH;
                long long ox = g->lOffsetX, oy = g->lOffsetY;
                // In vertical writing, codes below the limit are centred in their cell instead of
                // using the glyph's own offset: a width of 10 in a cell of 24 starts at 7.
                if (bVertical && cmd.usCode < olfquads::kCENTRED_BELOW) {
                    ox = (g->lCellW - w) >> 1;
                    oy = (g->lCellH - h) >> 1;
                }
                const long long x = penX + cmd.lOffsetX + ox;
                const long long y = penY + cmd.lOffsetY + oy;
                box.extend(x, y);
                box.extend(x + w, y + h);
                if (bVertical)
                    penY += cmd.lCharPitch + g->lAdvanceY;
                else
                    penX += cmd.lCharPitch + g->lAdvanceX;
                break;
            }
            case OlfParser::kCMD_SPRITE: {
                const auto* sprite =
                    static_cast<const _sOlfFontManager::EmbeddedSprite*>(cmd.pSprite);
                // The texture is not looked at: a sprite without one still takes its room in the
                // put, so it is measured as well.
                if (!sprite)
                    break;
                const long long w =
                    olfquads::truncateToInt(olfquads::spriteExtent(sprite->usWidth, cmd.fScaleX));
                const long long h =
                    olfquads::truncateToInt(olfquads::spriteExtent(sprite->usHeight, cmd.fScaleY));
                const long long x = penX + cmd.lOffsetX;
                const long long y = penY + cmd.lOffsetY;
                box.extend(x, y);
                box.extend(x + w, y + h);
                if (bVertical)
                    penY += cmd.lCharPitch + h;
                else
                    penX += cmd.lCharPitch + w;
                break;
            }
            case OlfParser::kCMD_NEWLINE:
                // Columns of vertical writing go left, as the put lays them out.
                if (bVertical) {
                    line -= lLinePitch;
                    penX = line;
                    penY = 0;
                    // Takes the new column into the box even if nothing follows, without changing
                    // the vertical range. Two line ends at a pitch of 30 put the left edge at -60
                    // or further left.
                    box.extend(line, box.minY);
                } else {
                    line += lLinePitch;
                    penY = line;
                    penX = 0;
                    // Likewise for a new line: a text that ends with a line end at pitch 30 is at
                    // least 30 high.
                    box.extend(box.minX, line);
                }
                break;
            default:
                break;
            }
        }
    }
    width = long(box.maxX - box.minX);
    height = long(box.maxY - box.minY);
    top = long(box.minY);
    left = long(box.minX);
}

bool _sOlfFont::getBoundingInfoByWideString(const unsigned short* text, long& width, long& height,
                                            long& top, long& left)
{
    measureWide(text, ulParseOptions, width, height, top, left);
    // The result is true even for an empty text or without a manager, so callers must look at the
    // sizes to tell that there is nothing to show.
    return true;
}

bool _sOlfFont::getBoundingInfoByWideStringLiteral(const unsigned short* text, long& width,
                                                   long& height, long& top, long& left)
{
    measureWide(text, ulParseOptions | OlfParser::kOPTION_LITERAL, width, height, top, left);
    return true;
}

bool _sOlfFont::getBoundingInfoByString(const char* text, long& width, long& height, long& top,
                                        long& left)
{
    uint16_t wide[WORK_UNITS];
    convertToWide(text, wide);
    return getBoundingInfoByWideString(wide, width, height, top, left);
}

bool _sOlfFont::getBoundingInfoByStringLiteral(const char* text, long& width, long& height,
                                               long& top, long& left)
{
    uint16_t wide[WORK_UNITS];
    convertToWide(text, wide);
    return getBoundingInfoByWideStringLiteral(wide, width, height, top, left);
}

// Fails when the slot has no cache, and stops at the first glyph that cannot be cached. A null or
// empty text succeeds, provided the cache exists.
bool _sOlfFont::cacheByWideString(const unsigned short* text, unsigned long length)
{
    _sOlfFontCache* cache = cacheOf(usSlot);
    if (!cache)
        return false;
    if (!text || length == 0)
        return true;
    // The parser reads exactly length characters: never beyond the text's terminator.
    uint32_t n = 0;
    // The length is tested before the character, so a text that has no terminator within length is
    // not read past it. The limit keeps the 32-bit counter from wrapping where unsigned long is
    // wider.
    while (n < length && n < 0xFFFFFFFFu && text[n])
        ++n;
    OlfParseSetup setup;
    fillOlfParse(setup, *this, manager(), text, n, ulParseOptions);
    OlfParser parser(&setup.parse);
    OlfParser::CmdInfo cmd;
    while (parser.getNext(cmd)) {
        if (cmd.ulType != OlfParser::kCMD_GLYPH && cmd.ulType != OlfParser::kCMD_GAIJI)
            continue;
        if (!cache->cacheByCode(cmd.usCode, cmd.ulWidth, cmd.ulHeight, cmd.ulFlags, -1, 2,
                                _sSerial::_sColor8::black, true))
            return false;
    }
    return true;
}

bool _sOlfFont::cacheByString(const char* text, unsigned long length)
{
    // Passed on rather than answered here, so that a missing cache is still reported as a failure.
    if (!text)
        return cacheByWideString(nullptr, 0);
    // Conversions count in int: a text beyond that is cached as far as it can be counted.
    const size_t n = strnlen(text, std::min<unsigned long>(length, 0x7FFFFFFEul));
    // One unit per byte and a terminator are enough, as no character of the three encodings yields
    // more units than it has bytes.
    const WorkArray<uint16_t> wideWork(n + 1);
    uint16_t* wide = wideWork.get();
    if (!wide)
        return false;
    wide[0] = 0;
    int count = 0;
    switch (_nEncodingID) {
    case 0: {
        // The terminator is decoded with the text when it lies within length.
        const uint32_t source = uint32_t(n < length ? n + 1 : n);
        // The capacity is in bytes, two for each unit. With the largest n, 0x7FFFFFFE, it is
        // 0xFFFFFFFE and still fits 32 bits.
        const uint32_t units =
            sarith::CodeUtils::decodeStrUTF8toUCS2(wide, text, source, uint32_t(2 * (n + 1))) / 2;
        count = int(units);
        // Drops the terminator if it was decoded too. "abc" with length 10 decodes to 4 units and
        // counts 3; with length 3 no terminator is decoded and the count stays 3.
        if (count > 0 && wide[count - 1] == 0)
            --count;
        break;
    }
    case 1:
    case 2: {
        // The text up to length, terminated, so that neither conversion reads past it.
        const WorkArray<char> bytesWork(n + 1);
        // When the first buffer failed, size 0 selects the local array and avoids a second
        // allocation. That array is never null, which is why bytes is tested again below.
        const WorkArray<char> sjisWork(bytesWork.get() ? n + 1 : 0);
        char* bytes = bytesWork.get();
        char* sjis = bytes ? sjisWork.get() : nullptr;
        if (sjis) {
            std::memcpy(bytes, text, n);
            bytes[n] = 0;
            const char* source = bytes;
            if (_nEncodingID == 2) {
                sarith::CodeUtils::convertStrEUCtoSJIS(sjis, bytes, int(n + 1));
                source = sjis;
            }
            count = sarith::CodeUtils::convertStrSJIStoUCS2(wide, source, int(n + 1));
            // A negative result is no length, so the converted text is measured up to its
            // terminator instead.
            if (count < 0)
                count = sarith::CodeUtils::wstrlen(wide);
        }
        break;
    }
    default:
        break;
    }
    return cacheByWideString(wide, unsigned(count));
}

bool _sOlfFont::cacheByUCS2(unsigned short code)
{
    _sOlfFontCache* cache = cacheOf(usSlot);
    return cache
           && cache->cacheByCode(code, ulWidth, ulHeight, ulFlags, lBold, ulEdge, edgeColor, true);
}

bool _sOlfFont::cacheBySJIS(unsigned short code)
{
    // The code is taken as Shift-JIS whatever _nEncodingID says, since that setting governs
    // strings.
    return cacheByUCS2(sarith::CodeUtils::convertCharSJIStoUCS2(code));
}

bool _sOlfFont::getGlyphInfoByUCS2(unsigned short code, GlyphInfo& info)
{
    _sOlfFontCache* cache = cacheOf(usSlot);
    const _sOlfFontCache::GlyphItem* g =
        cache ? cache->getGlyph(code, ulWidth, ulHeight, ulFlags, lBold, ulEdge, edgeColor, true)
              : nullptr;
    // On failure info is left untouched.
    if (!g)
        return false;
    const olfquads::Offset offset = olfquads::glyphOffset(*g, bVertical);
    // Character code in the low 16 bits, texture page above: code 0x3042 on page 1 gives 0x13042.
    info.ulCode = uint32_t(g->usCode) | uint32_t(g->usPage) << 16;
    // Flags and size are those the object asked for, not values read back from the glyph.
    info.ulFlags = ulFlags;
    info.ulWidth = ulWidth;
    info.ulHeight = ulHeight;
    info.lBitmapW = g->lBitmapW;
    info.lBitmapH = g->lBitmapH;
    info.lOffsetX = offset.x;
    info.lOffsetY = offset.y;
    info.lAscent = g->lAscent;
    info.lAdvance = bVertical ? g->lAdvanceY : g->lAdvanceX;
    return true;
}

bool _sOlfFont::getGlyphInfoBySJIS(unsigned short code, GlyphInfo& info)
{
    return getGlyphInfoByUCS2(sarith::CodeUtils::convertCharSJIStoUCS2(code), info);
}

bool _sOlfFont::getGlyphTextureInfo(unsigned short code, TextureInfo& info)
{
    _sOlfFontCache* cache = cacheOf(usSlot);
    GlyphInfo glyph;
    // Runs first because it requests the glyph and fills the metrics copied below; the second
    // lookup then fetches the record itself for its place on the page.
    if (!cache || !getGlyphInfoByUCS2(code, glyph))
        return false;
    const _sOlfFontCache::GlyphItem* g =
        cache->getGlyph(code, ulWidth, ulHeight, ulFlags, lBold, ulEdge, edgeColor, false);
    if (!g)
        return false;
    // Points into the cache's own page list, so it must not be kept across changes to that list.
    // It is null when the page number lies beyond the list.
    info.pTextureItem = g->usPage < cache->vecPage.size() ? &cache->vecPage[g->usPage] : nullptr;
    info.lLeft = g->lX;
    info.lTop = g->lY;
    // The rectangle covers the bitmap alone, with right and bottom just past it: left 40 and width
    // 20 give right 60.
    info.lRight = g->lX + g->lBitmapW;
    info.lBottom = g->lY + g->lBitmapH;
    info.ulCode = glyph.ulCode;
    info.ulFlags = glyph.ulFlags;
    info.ulWidth = glyph.ulWidth;
    info.ulHeight = glyph.ulHeight;
    info.lBitmapW = glyph.lBitmapW;
    info.lBitmapH = glyph.lBitmapH;
    info.lOffsetX = glyph.lOffsetX;
    info.lOffsetY = glyph.lOffsetY;
    info.lAscent = glyph.lAscent;
    info.lAdvance = glyph.lAdvance;
    return true;
}

void _sOlfFont::clearCache()
{
    if (_sOlfFontManager* m = manager())
        m->clearCache(usSlot);
}
