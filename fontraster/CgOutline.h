#pragma once
// The glyph outline store: every point of every contour in one array of 28-byte points, contour
// after contour without gaps, and the point count of each contour beside it. Coordinates are
// 26.6. The interpreters append, the scalers copy and transform, the converters walk it.
//
//     tagCgOutline outline;
//     fgOut_ct(&outline, 1000, nullptr);
//     int32_t c = fgOutAddContour(&outline);
//     tagCgPoint p = fGlPt_ct(); p.type = kGlPtMove;
//     fgOutInsertPoint(&outline, c, 0xFFFFFFFF, &p, nullptr);   // append
//     fgOutClear(&outline);                                     // next glyph, storage kept
//     fgOut_dt(&outline);
#include "fontraster/CArray.h"

#include <cstdint>

enum : int32_t {
    kGlPtMove = 0,      // start of a contour
    kGlPtLine = 1,      // straight line to (x, y)
    kGlPtCubic = 2,     // cubic to (x, y), controls c1 and c2
    kGlPtQuadratic = 3, // quadratic to (x, y), control c1
    kGlPtNone = 4,      // no segment
};

struct tagCgPoint
{
    int32_t type;
    int32_t x, y;
    int32_t c1x, c1y;
    int32_t c2x, c2y;
};
static_assert(sizeof(tagCgPoint) == 28, "the point record of the outline store");

enum : uint32_t { kOutlineMaxContours = 72 };

struct tagCgOutline
{
    int32_t pointSize; // 28
    uint32_t contourCount;
    uint32_t contourPoints[kOutlineMaxContours];
    tagCStaticArray* points; // in use: &own, or the caller's array (a static or dynamic array)
    tagCDynamicArray own;    // 256, step 16; allocated only when in use and given a point
    int32_t unitsPerEm;
    int32_t advanceWidth; // font units x 64, set by the glyph fetch
};

struct tagCgOutlineCursor
{
    uint32_t contour;
    uint32_t position;
    tagCArrayCursor cursor;
    tagCgOutline* outline;
};

int32_t fgOut_ct(tagCgOutline* outline, int32_t unitsPerEm, tagCStaticArray* points);
int32_t fgOut_cct(tagCgOutline* outline, const tagCgOutline* source);
void fgOut_dt(tagCgOutline* outline);
void fgOutFree(tagCgOutline* outline);
void fgOutClear(tagCgOutline* outline);
int32_t fgOutAddContour(tagCgOutline* outline); // index, or -1 at 72 contours
// position 0xFFFFFFFF appends.
int32_t fgOutInsertPoint(tagCgOutline* outline, uint32_t contour, uint32_t position,
                         const tagCgPoint* point, tagCgOutlineCursor* cursorOut);
// n points appended to the contour, to be written by the caller: only where they can go in place
// at the end of the array without growing it, else null and nothing changes.
tagCgPoint* fgOutReservePoints(tagCgOutline* outline, uint32_t contour, uint32_t n);
int32_t fgOutRemovePoint(tagCgOutline* outline, const tagCgOutlineCursor* cursor);
int32_t fgOutRemoveContour(tagCgOutline* outline, uint32_t contour);
uint32_t fgOutSize(const tagCgOutline* outline, uint32_t contour);
void fgOutBegin(tagCgOutline* outline, uint32_t contour, tagCgOutlineCursor* cursor);
void fgOutSeek(tagCgOutline* outline, tagCgOutlineCursor* cursor, int32_t n); // unchecked
tagCgPoint* fgOutAt(tagCgOutline* outline, const tagCgOutlineCursor* cursor); // unchecked
tagCgPoint* fgOutGetArray(tagCgOutline* outline, uint32_t contour); // null: not contiguous
tagCgPoint fGlPt_ct();
// The array in use as the base record, for the array slots.
inline tagCArray* fgOutPoints(tagCgOutline* outline)
{
    return &outline->points->base;
}
