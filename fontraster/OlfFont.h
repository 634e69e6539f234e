#pragma once
// Olf outline font files, normal ("OLFM") and 1K ("OLF1") variants: the font object over the
// generic font, the 1556-byte file header kept in memory, and the parse that fills the font
// and its glyph data (fontraster/FcChar.h).
//
//     uint32_t tag;                                  // first four bytes, memory order
//     if (tag == kOlfTagNormal) {
//         fOlfFont* font = (fOlfFont*)PIAlloc(sizeof(fOlfFont));
//         if (fOlfFont_ct(font, accessor) == 0 && fOlfFontParse(font, accessor) == 0) { ... }
//         font->base.vt->dt(&font->base); PIFree(font);
//     }
#include "fontraster/CfFont.h"

#include <cstdint>

struct tagCfAccessor;

enum : uint32_t {
    kOlfTagNormal = 0x4D464C4F, // the bytes "OLFM" read as a little-endian word
    kOlfTag1K = 0x31464C4F,     // "OLF1"
    kOlfHeaderSize = 1556,
    kOlfNameOffset = 20,
    kOlfNameFieldSize = 512,
    kOlfNoticeOffset = 532,
    kOlfNoticeFieldSize = 1024,
};

struct fOlfFont
{
    tagCfFont base;
    uint8_t header[kOlfHeaderSize]; // words 0-12 in machine order, Unicode texts in machine order
    uint32_t headerEncoding;        // 0 Shift-JIS, 1 Unicode
    uint8_t is1K;
};
typedef fOlfFont fOlf1KFont;

extern const sfFontTable sfOlfFont;
extern const sfFontTable sfOlf1KFont;

// The header words at 0, 4, 8, 12, in machine order after the parse.
inline uint32_t fOlfFontHeaderWord(const fOlfFont* font, uint32_t offset)
{
    uint32_t word;
    __builtin_memcpy(&word, font->header + offset, sizeof word);
    return word;
}

int32_t fOlfFont_ct(fOlfFont* font, tagCfAccessor* accessor);
int32_t fOlfFontParse(fOlfFont* font, tagCfAccessor* accessor);
int32_t fOlfFontGet_2(tagCfFont* font, int32_t encoding, uint16_t code,
                      tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline);
int32_t fOlfFontHasEncoding(tagCfFont* font, int32_t encoding);
int32_t fOlfFontGetCodes(tagCfFont* font, uint16_t glyph, int32_t encoding, tagSfCodeList* list);
uint16_t fOlfFontGetGlyphIndex(tagCfFont* font, uint16_t code, int32_t encoding);
tagCfEncodingRun* fOlfFontGetEncodingRun(tagCfFont* font, int32_t encoding);

int32_t fOlf1KFont_ct(fOlf1KFont* font, tagCfAccessor* accessor);
int32_t fOlf1KFontParse(fOlf1KFont* font, tagCfAccessor* accessor);
