#pragma once
// The generic font: name, notice, four encoding run tables (index 1 UTF-16, 2 Shift-JIS; the
// Olf 1K files use 3 for UTF-16), its glyph data and its own duplicate of the caller's accessor.
// The Olf fonts extend it. A reader fills a font by the recording protocol: ffFontStartRecord,
// the glyph data's StartRecord, name and notice, encodings and glyph locations, the glyph data's
// EndRecord, ffFontEndRecord (which derives a missing UTF-16 or Shift-JIS table from the other).
#include "fontraster/CfEncodingRun.h"

#include <cstdint>

struct tagCfAccessor;
struct tagCfFont;
struct tagCfOutlineGlyphData;
struct tagCgOutline;
struct tagSfOutGlDatGlyphInfo;

enum : uint32_t {
    kFontEncodingCount = 4,
    kFontNameSize = 64,
    kFontNoticeSize = 1024,
    kCodeListMax = 64,
};
enum : int32_t {
    kEncodingUnicode = 1,
    kEncodingSjis = 2,
    kEncodingUnicode1K = 3,
};

struct tagSfCodeList
{
    uint8_t derived;
    uint16_t count;
    uint16_t codes[kCodeListMax];
};

struct sfFontTable
{
    void (*dt)(tagCfFont* font); // 0
    int32_t (*RecordEncoding)(tagCfFont* font, int32_t encoding, uint16_t code,
                              uint16_t glyph);                  // 1
    int32_t (*GetFontName)(tagCfFont* font, char* destination); // 2
    int32_t (*Get)(tagCfFont* font, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                   tagCgOutline* outline); // 3
    int32_t (*Get_2)(tagCfFont* font, int32_t encoding, uint16_t code, tagSfOutGlDatGlyphInfo* info,
                     tagCgOutline* outline);                   // 4
    int32_t (*HasEncoding)(tagCfFont* font, int32_t encoding); // 5
    int32_t (*GetCodes)(tagCfFont* font, uint16_t glyph, int32_t encoding,
                        tagSfCodeList* list);                                    // 6
    uint16_t (*GetGlyphIndex)(tagCfFont* font, uint16_t code, int32_t encoding); // 7
    tagCfEncodingRun* (*GetEncodingRun)(tagCfFont* font, int32_t encoding);      // 8
};
extern const sfFontTable sfFont;

struct tagCfFont
{
    const sfFontTable* vt;
    uint8_t accessorHeldOpen; // destroy closes the accessor first
    tagCfAccessor* accessor;  // the font's own duplicate; null when duplication failed
    char name[kFontNameSize];
    uint32_t headerValue;
    char notice[kFontNoticeSize];
    tagCfOutlineGlyphData* glyphData; // attached by the variant
    int32_t nativeEncoding;           // -1 until a reader sets it
    tagCfEncodingRun runs[kFontEncodingCount];
    uint8_t derived[kFontEncodingCount];
    int32_t scriptCode; // 3 for Shift-JIS fonts
};

int32_t ffFont_ct(tagCfFont* font, tagCfAccessor* accessor);
void ffFont_dt(tagCfFont* font);
int32_t ffFontRecordEncoding(tagCfFont* font, int32_t encoding, uint16_t code, uint16_t glyph);
int32_t ffFontGetFontName(tagCfFont* font, char* destination);
int32_t ffFontGet(tagCfFont* font, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                  tagCgOutline* outline);
int32_t ffFontGet_2(tagCfFont* font, int32_t encoding, uint16_t code, tagSfOutGlDatGlyphInfo* info,
                    tagCgOutline* outline);
int32_t ffFontHasEncoding(tagCfFont* font, int32_t encoding);
int32_t ffFontGetCodes(tagCfFont* font, uint16_t glyph, int32_t encoding, tagSfCodeList* list);
uint16_t ffFontGetGlyphIndex(tagCfFont* font, uint16_t code, int32_t encoding);
tagCfEncodingRun* ffFontGetEncodingRun(tagCfFont* font, int32_t encoding);

int32_t ffFontSetFontName(tagCfFont* font, const char* name); // -1 at 64 characters or more
int32_t ffFontSetNotice(tagCfFont* font, const char* notice); // -1 at 1024 or more
int32_t ffFontStartRecord();
int32_t ffFontRecordOutline(tagCfFont* font, uint16_t glyph, int32_t offset, int32_t size);
int32_t ffFontEndRecord(tagCfFont* font);
