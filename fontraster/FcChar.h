#pragma once
// The glyph data of Olf font files: the glyph-data section's header, zones and page directory,
// the page entry tables, and the fetch of a glyph's charstring by index or by code, which the
// charstring interpreter turns into an outline and stem hints. One record serves both variants
// (normal "OLFM": 16 zones, hint class in the entry word; 1K "OLF1": 256 zones, hint class in
// the charstring's first byte); each has its own tables.
#include "fontraster/CfGlyphData.h"

#include <cstdint>

struct tagCfAccessor;
struct tagCfEncodingRun;
struct tagSfCodeList;

enum : uint32_t {
    kOlfSectionHeaderSize = 84,
    kOlfStemWidthCount = 15,
    kOlfPageCount = 256,
    kOlfPageDirectorySize = 2048,
    kOlfZonesNormal = 16,
    kOlfZones1K = 256,
    kOlfEntryOffsetMask = 0xFFFFF, // bits 0-19 of an entry word: page offset of a charstring
    kOlfCacheWords = 256,          // the page-start area doubles as a one-page cache
};

struct tagOlfPageDirectoryEntry
{
    uint32_t offset; // section offset of the page's entry table
    uint32_t count;  // glyphs in the page
};

struct fFcChar
{
    tagCfOutlineGlyphData base;
    int16_t ascender;
    int32_t stemWidths[kOlfStemWidthCount]; // font units
    tagOlfPageDirectoryEntry directory[kOlfPageCount];
    uint16_t cachedPage;
    uint32_t* entryWords; // every page's entry table, file byte order; null: cache mode
    uint32_t pageStart[kOlfCacheWords]; // first word of each page, or (cache mode) one page's table
    uint32_t sectionBase;               // accessor position of the section start
    int32_t zoneCount;                  // 16 or 256
    int32_t zones[kOlfZones1K][2];      // per hint class: axis 0 (horizontal stems), axis 1; x 64
    uint32_t totalGlyphs;               // sum of the page counts
    uint8_t is1K;
};
typedef fFcChar fF1cChar;

extern const sfGlyphDataTable sFcCharGlyphData;
extern const sfOutlineGlyphDataTable sFcCharOutlineGlyphData;
extern const sfGlyphDataTable sF1cCharGlyphData;
extern const sfOutlineGlyphDataTable sF1cCharOutlineGlyphData;

// Normal variant.
int32_t fFcChar_ct(fFcChar* gd, tagCfAccessor* accessor);
void fFcChar_dt(tagCfGlyphData* gd);
int32_t fFcCharParse(fFcChar* gd, tagCfAccessor* accessor);
int32_t fFcCharGet(tagCfOutlineGlyphData* gd, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                   tagCgOutline* outline);
int32_t fFcCharGet2(fFcChar* gd, uint16_t code, tagSfOutGlDatGlyphInfo* info,
                    tagCgOutline* outline);
uint16_t fFcCharGetGlyphIndex(fFcChar* gd, uint16_t code);
void fFcCharGetCodes(fFcChar* gd, uint16_t glyph, tagSfCodeList* codes);
int32_t fFcCharMakeEncodingRun(fFcChar* gd, tagCfEncodingRun* run);
int32_t fFcCharTranslate(tagCfOutlineGlyphData* gd, uint16_t glyph, const uint8_t* data,
                         int32_t length, tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline);
tagCsScaler* fFcChar_new_Scaler(tagCfOutlineGlyphData* gd);
tagCfHint* fFcChar_new_Hint(tagCfOutlineGlyphData* gd);
uint32_t fFcCharGetHintDescriptor(tagCfOutlineGlyphData* gd); // "STEM"

// 1K variant: the same operations over the same record.
int32_t fF1cChar_ct(fF1cChar* gd, tagCfAccessor* accessor);
int32_t fF1cCharTranslate(tagCfOutlineGlyphData* gd, uint16_t glyph, const uint8_t* data,
                          int32_t length, tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline);

// The glyph's vertical offset for the normal charstrings: units per em - ascender.
inline int16_t fFcCharVerticalOffset(const fFcChar* gd)
{
    return static_cast<int16_t>(gd->base.unitsPerEm - gd->ascender);
}
