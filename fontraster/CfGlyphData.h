#pragma once
// Glyph data: where each glyph's data lies in the accessor (256 pages of 256 locations, a page
// allocated when its first glyph is recorded) and one buffer, as large as the largest glyph, to
// load it into. Outline glyph data adds a second table that turns loaded data into an outline
// and creates the outline, hint and scaler objects that go with it.
#include <cstdint>

struct tagCfAccessor;
struct tagCfHint;
struct tagCgOutline;
struct tagCStaticArray;
struct tagCsScaler;
struct tagCfGlyphData;
struct tagCfOutlineGlyphData;

enum : uint32_t {
    kGlyphPageCount = 256,
    kGlyphPageSize = 256,
    kGlyphNameSize = 256,
};

struct tagSfGlyphLocation
{
    int32_t offset; // physical offset in the accessor's data
    int32_t size;   // bytes; 0: no data
};

// The caller's record handed on to Translate unchanged. The Olf fonts read a stem-hint store
// (or null) from its first member.
struct tagSfOutGlDatGlyphInfo
{
    tagCfHint* hints;
};

struct sfGlyphDataTable
{
    void (*dt)(tagCfGlyphData* gd);                                                      // 0
    int32_t (*StartRecord)(tagCfGlyphData* gd, tagCfAccessor* accessor);                 // 1
    int32_t (*Record)(tagCfGlyphData* gd, uint16_t glyph, int32_t offset, int32_t size); // 2
    int32_t (*EndRecord)(tagCfGlyphData* gd);                                            // 3
    int32_t (*Load)(tagCfGlyphData* gd, uint16_t glyph, void* destination);              // 4
};

struct sfOutlineGlyphDataTable
{
    int32_t (*Translate)(tagCfOutlineGlyphData* gd, uint16_t glyph, const uint8_t* data,
                         int32_t size, tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline); // 0
    tagCgOutline* (*new_Outline)(tagCfOutlineGlyphData* gd, tagCStaticArray* points);        // 1
    tagCfHint* (*new_Hint)(tagCfOutlineGlyphData* gd);                                       // 2
    tagCsScaler* (*new_Scaler)(tagCfOutlineGlyphData* gd);                                   // 3
    uint32_t (*GetHintDescriptor)(tagCfOutlineGlyphData* gd); // 4: a hint tag, 0 for none
    int32_t (*Get)(tagCfOutlineGlyphData* gd, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                   tagCgOutline* outline); // 5
};

extern const sfGlyphDataTable sfGlyphData;        // plain glyph data
extern const sfGlyphDataTable sfGlyphDataOutline; // outline glyph data (EndRecord differs)
extern const sfOutlineGlyphDataTable sfOutlineGlyphData;

struct tagCfGlyphData
{
    const sfGlyphDataTable* vt;
    tagSfGlyphLocation* pages[kGlyphPageCount];
    tagCfAccessor* accessor; // shared with the font, not owned
    uint8_t* buffer;         // allocated once, largestSize bytes
    int32_t largestSize;
    int32_t glyphCount;
    char name[kGlyphNameSize];
};

struct tagCfOutlineGlyphData
{
    tagCfGlyphData base;
    const sfOutlineGlyphDataTable* ovt;
    int16_t unitsPerEm; // 1000 after construction
};

int32_t ffGlDat_ct(tagCfGlyphData* gd, tagCfAccessor* accessor);
int32_t ffOutGlDat_ct(tagCfOutlineGlyphData* gd, tagCfAccessor* accessor);

void ffGlDat_dt(tagCfGlyphData* gd);
int32_t ffGlDatStartRecord(tagCfGlyphData* gd, tagCfAccessor* accessor);
int32_t ffGlDatRecord(tagCfGlyphData* gd, uint16_t glyph, int32_t offset, int32_t size);
int32_t ffGlDatEndRecord(tagCfGlyphData* gd);
int32_t ffOutGlDatEndRecord(tagCfGlyphData* gd);
int32_t ffGlDatLoad(tagCfGlyphData* gd, uint16_t glyph, void* destination);

int32_t ffOutGlDatTranslate(tagCfOutlineGlyphData* gd, uint16_t glyph, const uint8_t* data,
                            int32_t size, tagSfOutGlDatGlyphInfo* info, tagCgOutline* outline);
tagCgOutline* ffOutGlDat_new_Outline(tagCfOutlineGlyphData* gd, tagCStaticArray* points);
tagCfHint* ffOutGlDat_new_Hint(tagCfOutlineGlyphData* gd);
tagCsScaler* ffOutGlDat_new_Scaler(tagCfOutlineGlyphData* gd);
uint32_t ffOutGlDatGetHintDescriptor(tagCfOutlineGlyphData* gd);
int32_t ffOutGlDatGet(tagCfOutlineGlyphData* gd, uint16_t glyph, tagSfOutGlDatGlyphInfo* info,
                      tagCgOutline* outline); // 1 for glyph 0xFFFF
