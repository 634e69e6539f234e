#pragma once
// The stem-hint store: what one glyph's charstring says about its stems (up to 64, horizontal
// ones first), where in the outline a new hint mask takes effect, and the glyph's hint class.
// The interpreter ports fill it, the hint-based scaler reads it, the caller clears it (slot 1)
// after each glyph. It extends tagCfHint with the tag "STEM"; the base status is its error.
#include "fontraster/CArray.h"
#include "fontraster/CfHint.h"

#include <cstdint>

enum : int32_t {
    kStemMax = 64,
    kStemEdgeWidth = -1344, // width -21 font units (26.6): a single edge
    kStemMaskBytes = 8,     // one bit per stem, declaration order, bit 7 of byte 0 first
};

// A hint-mask record (the mask applies from the point-th point of the contour on) or a counter
// record (contour and point -1; counters precede mask records in the store).
struct fStemGroup
{
    int32_t contour;
    int32_t point;
    uint8_t mask[kStemMaskBytes];
};
static_assert(sizeof(fStemGroup) == 16, "the mask record of the stem-hint store");

// Position and width in font units x 64; a negative width is an edge hint.
struct fStem
{
    int32_t position;
    int32_t width;
};

extern const sfHintTable sgStemHint; // ffSH_dt, ffSHClear

struct ffSH
{
    tagCfHint base;          // table sgStemHint, tag "STEM", status = error of a mask insert
    tagCDynamicArray groups; // fStemGroup records, 8 and 8
    int32_t hintClass;       // normal variant 0 to 15, 1K variant 0 to 255
    int32_t horizontalCount; // direction 0, stems[0 .. horizontalCount - 1]
    int32_t verticalCount;   // direction 1, after the horizontal ones
    fStem stems[kStemMax];
};

int32_t ffSH_ct(ffSH* store);
int32_t ffSH_cct(ffSH* store, const ffSH* source); // records and class, not the stems
void ffSH_dt(tagCfHint* store);
void ffSHClear(tagCfHint* store);
// Index of the stored stem (direction 0 horizontal, 1 vertical), or -1 when 64 are held or
// the direction is another (nothing changes).
int32_t ffSHAppendStem(ffSH* store, fStem stem, int32_t direction);
int32_t ffSHRecordMask(ffSH* store, int32_t contour, int32_t point, const uint8_t* mask);
int32_t ffSHRecordCounter(ffSH* store, const uint8_t* mask);
// Index in the whole stem list of a stem equal to stem (or the same span reversed), or -1.
int32_t ffSHGetHintIdx(const ffSH* store, fStem stem, int32_t direction);
void fStemGroup_ct(fStemGroup* record, int32_t contour, int32_t point, const uint8_t* mask);

// The store behind a generic hint record, or null when it is not a stem-hint store.
ffSH* ffSHFromHint(tagCfHint* hint);
