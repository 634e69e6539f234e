#pragma once
// An outline-font text: text attributes (font slot, glyph size, rendering flags, corner colours,
// shadow, outline, pitches, clip rectangle, transform) bound to one slot of the outline-font
// manager. A put converts the text to UCS-2, runs it through the markup parser, fetches every
// glyph from the slot's glyph cache, records one put command per visible glyph or sprite,
// groups the commands by texture and writes their quads into the manager's buffer with one draw
// record per texture (two with shadows). Characters advance by their own advance plus the
// character pitch; alignment is the user's: measure, then move the pen or the matrix.
//
// No setters beyond setAttribute and setClipRect: users write the public fields (pen, colours,
// matrix, pitches, drawItem's scene manager and sort group) directly.
//
//     _sOlfFont text(0);
//     text.setAttribute(0x1, 24, 0, 0, 0, -1, 2, _sSerial::_sColor8::black);
//     text.fX = 40; text.fY = 60;
//     _sOlfFont::_nEncodingID = 0;                      // UTF-8
//     text.putByString("Score $C[FF0000FF]1200");
//     text.putByStringLiteral(playerName);              // never read as markup
//
// Text from players or the network goes through the Literal operations: every character is
// drawn as it stands. Variables that carry such text: set kOPTION_LITERAL_VALUES in
// ulParseOptions.

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector4d.h"
#include "text/sOlfFontCache.h"
#include "text/sOlfFontManager.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace _sFontDef {
struct Variant;
} // namespace _sFontDef

namespace _sSerial {
struct _sRect;
} // namespace _sSerial

class _sOlfFont
{
public:
    enum : uint32_t {
        FLAG_GLYPH_BITS = 0x3FFFF, // the glyph cache's and the markup's flags
        FLAG_VERTICAL = 0x20000,   // vertical glyph forms
        FLAG_SHADOW = 0x40000,     // a drop-shadow quad under the glyph or sprite
        PUT_CMD_MAX = 1024,        // glyph and sprite quads of one put, shadows not counted
        WORK_UNITS = 1024,         // UCS-2 work buffer of the byte-string operations
    };

    // One queued quad.
    struct PutCmd
    {
        // Glyph: slot | page << 16. Sprite: the texture's address with bit 63 set.
        uint64_t ullKey = 0;
        uint16_t usSortGroup = 0;
        _sOlfFontCache::GlyphItem* pGlyph = nullptr;         // null for a sprite
        _sOlfFontManager::EmbeddedSprite* pSprite = nullptr; // sprites only
        uint32_t ulFlags = 0;
        float fX = 0.0f, fY = 0.0f; // pen position plus the item's offsets
        float fW = 0.0f, fH = 0.0f; // glyph bitmap + 2; sprite size x scale
        // Pixels cut from each edge by clipping.
        float fClipL = 0.0f, fClipR = 0.0f, fClipT = 0.0f, fClipB = 0.0f;
        _sSerial::_sVector4d uv{0.0f, 0.0f, 0.0f, 0.0f}; // u, v, width, height
        _sSerial::_sColor8 aColor[4] = {};
        float fScaleX = 1.0f, fScaleY = 1.0f;
    };

    struct DrawCount
    {
        uint32_t ulCount = 0;
        uint32_t ulShadowCount = 0; // commands with FLAG_SHADOW
    };

    struct GlyphInfo
    {
        uint32_t ulCode = 0; // code, page in the upper half
        uint32_t ulFlags = 0;
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
        int32_t lBitmapW = 0;
        int32_t lBitmapH = 0;
        int32_t lOffsetX = 0;
        int32_t lOffsetY = 0;
        int32_t lAscent = 0;
        int32_t lAdvance = 0; // along the writing direction
    };

    struct TextureInfo
    {
        _sOlfFontCache::TextureItem* pTextureItem = nullptr;
        int32_t lLeft = 0, lTop = 0, lRight = 0, lBottom = 0; // the bitmap in its page, pixels
        uint32_t ulCode = 0;
        uint32_t ulFlags = 0;
        uint32_t ulWidth = 0;
        uint32_t ulHeight = 0;
        int32_t lBitmapW = 0;
        int32_t lBitmapH = 0;
        int32_t lOffsetX = 0;
        int32_t lOffsetY = 0;
        int32_t lAscent = 0;
        int32_t lAdvance = 0;
    };

    uint16_t usSlot;
    uint32_t ulFlags = 0x1;
    uint32_t ulWidth = 32; // points at 96 pixels per inch
    uint32_t ulHeight = 32;
    int32_t lOffsetX = 0, lOffsetY = 0;
    // Left-top, right-top, left-bottom, right-bottom.
    _sSerial::_sColor8 aColor[4] = {_sSerial::_sColor8::white, _sSerial::_sColor8::white,
                                    _sSerial::_sColor8::white, _sSerial::_sColor8::white};
    // Only red, green and blue are used; the alpha is the text's.
    _sSerial::_sColor8 aShadowColor[4] = {_sSerial::_sColor8::black, _sSerial::_sColor8::black,
                                          _sSerial::_sColor8::black, _sSerial::_sColor8::black};
    float fX = 0.0f, fY = 0.0f; // pen start: x right, y down
    float fZ = 0.0f;
    float fShadowX = 2.0f, fShadowY = 2.0f;
    bool bVertical = false;
    std::multimap<uint64_t, PutCmd*> putCmdMap; // of the last put, put order within a key
    std::map<uint64_t, DrawCount> drawCountMap;
    PutCmd* pPutCmdBuffer = nullptr; // PUT_CMD_MAX commands, made by the first put of a quad
    // Its scene manager and sort group go into every draw record; the single-character puts use
    // the rest.
    _sOlfFontManager::DrawItem drawItem;
    _sSerial::_sMatrix34 mtxTransform = _sSerial::_sMatrix34::unit;
    int32_t lBold = -1;
    uint32_t ulEdge = 2;
    _sSerial::_sColor8 edgeColor = _sSerial::_sColor8::black;
    int32_t lLinePitch = 32;
    int32_t lCharPitch = 0;
    bool bClip = false;
    // Left, top, right, bottom, inclusive, in text space plus the matrix translation.
    int32_t clipRect[4] = {};
    const _sFontDef::Variant* pVariables = nullptr;
    uint32_t ulVariableNum = 0;
    // Options of every parse (the markup parser's kOPTION_ bits), 0: markup read as markup.
    uint32_t ulParseOptions = 0;

    // Encoding of byte strings, shared by all objects: 0 UTF-8, 1 Shift-JIS, 2 EUC-JP; other
    // values convert nothing.
    static int _nEncodingID;

    // A text put while the put record is on: the bounds of its glyphs' quads after the matrix
    // (the plane the manager draws in: by the 2D rule y runs down, by the 3D rule up), which
    // rule, the least alpha of its corner colours and the text as put. The script player's
    // shots record the texts of the frame they save, so that a test can check each drew where
    // it stands.
    struct PutRecord
    {
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
        bool twoD = true;
        uint8_t alpha = 0xFF;
        std::u16string text;
    };
    // Starts a record (any older one is dropped); the puts from now on are kept, at most
    // kPUT_RECORD_MAX of them.
    static void beginPutRecord();
    // Ends the record and hands its puts over.
    static std::vector<PutRecord> endPutRecord();
    static constexpr size_t kPUT_RECORD_MAX = 4096;

    explicit _sOlfFont(unsigned short slot);
    virtual ~_sOlfFont();
    _sOlfFont(const _sOlfFont&) = delete;
    _sOlfFont& operator=(const _sOlfFont&) = delete;

    // Height 0 means the width. A vertical object adds FLAG_VERTICAL to the flags.
    void setAttribute(unsigned long flags, unsigned long width, unsigned long height, long offsetX,
                      long offsetY, long bold, unsigned long edge,
                      const _sSerial::_sColor8& edgeColor);
    // Null turns clipping off and keeps the old rectangle.
    void setClipRect(const _sSerial::_sRect* rect);

    // Puts: the pen position reached along the writing direction, truncated. A put holds at
    // most PUT_CMD_MAX quads; further glyphs of a longer text move the pen but are not drawn.
    // Byte strings are cut where the work buffer ends (511 characters of UTF-8, 1023 of
    // Shift-JIS or EUC-JP).
    int putByWideString(const unsigned short* text);
    int putByString(const char* text);
    // The same with every character plain: no markup, `$` is a `$`; line breaks stay.
    int putByWideStringLiteral(const unsigned short* text);
    int putByStringLiteral(const char* text);

    // The box of the text in text space, origin at the pen start, which it always contains.
    // Always true.
    bool getBoundingInfoByWideString(const unsigned short* text, long& width, long& height,
                                     long& top, long& left);
    bool getBoundingInfoByString(const char* text, long& width, long& height, long& top,
                                 long& left);
    bool getBoundingInfoByWideStringLiteral(const unsigned short* text, long& width, long& height,
                                            long& top, long& left);
    bool getBoundingInfoByStringLiteral(const char* text, long& width, long& height, long& top,
                                        long& left);

    // Rendering ahead into the glyph cache of usSlot; false at the first glyph refused. length
    // counts characters (bytes for cacheByString) and is cut at a terminator.
    bool cacheByWideString(const unsigned short* text, unsigned long length);
    bool cacheByString(const char* text, unsigned long length);
    bool cacheByUCS2(unsigned short code);
    bool cacheBySJIS(unsigned short code);

    // Queries with the object's attributes (the glyph is made when needed); false when the
    // cache gives none.
    bool getGlyphInfoByUCS2(unsigned short code, GlyphInfo& info);
    bool getGlyphInfoBySJIS(unsigned short code, GlyphInfo& info);
    bool getGlyphTextureInfo(unsigned short code, TextureInfo& info);
    void clearCache();

    // Single characters at (fX + lOffsetX, fY + lOffsetY) without markup; the advance along the
    // writing direction. The pen does not move. info (when given) is written only for a glyph
    // with a bitmap.
    int putByUCS2(unsigned short code, GlyphInfo* info);
    int putBySJIS(unsigned short code, GlyphInfo* info);
    int registerCharacter2D(unsigned short code, GlyphInfo* info);
    int registerCharacter3D(unsigned short code, GlyphInfo* info);

    // The quads of putCmdMap and drawCountMap, by the 2D (y down) or the 3D (y up) rule.
    void registerDrawCommandList2D();
    void registerDrawCommandList3D();

private:
    struct Box; // the measured extent

    int putWide(const uint16_t* text, uint32_t options);
    void measureWide(const uint16_t* text, uint32_t options, long& width, long& height, long& top,
                     long& left);
    // The UCS-2 form of a byte string by _nEncodingID into a WORK_UNITS buffer.
    static void convertToWide(const char* text, uint16_t* wide);
    _sOlfFontManager* manager() const;
    _sOlfFontCache* cacheOf(uint16_t slot) const;
    void registerDrawCommandList(bool threeD);
    int registerCharacter(unsigned short code, GlyphInfo* info, bool threeD);
};
