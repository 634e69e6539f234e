#pragma once
// Encoding run tables: a font's map from character codes (UTF-16 units or Shift-JIS codes) to
// glyph indices, kept as sorted, non-overlapping runs of consecutive codes with consecutive
// glyphs. A dynamic array of 8-byte runs, initial capacity 8, step 128.
#include "fontraster/CArray.h"

#include <cstdint>

enum : uint16_t { kNoGlyph = 0xFFFF };

struct tagSfEncodingRange
{
    uint16_t firstCode;
    uint16_t firstGlyph;
    uint16_t countMinusOne; // codes first .. first + count - 1
    uint16_t pad;
};
static_assert(sizeof(tagSfEncodingRange) == 8, "the 8-byte run element");

struct tagCfEncodingRun
{
    tagCDynamicArray runs;
};

int32_t ffEncRun_ct(tagCfEncodingRun* table);
void ffEncRun_dt(tagCfEncodingRun* table);
int32_t ffEncRunAdd(tagCfEncodingRun* table, uint16_t code, uint16_t glyph);    // 0 or -108
uint16_t ffEncRunGetGlyphIndexFromCode(tagCfEncodingRun* table, uint16_t code); // or 0xFFFF
// Number of codes mapped to glyph, each stored at codes[i] when codes is given (the caller
// sizes codes for every code it may receive).
uint32_t ffEncRunGetCodeFromGlyphIndex(tagCfEncodingRun* table, uint16_t glyph, uint16_t* codes);
// Runs held (the array's count).
inline uint32_t ffEncRunCount(const tagCfEncodingRun* table)
{
    return table->runs.base.base.count;
}
