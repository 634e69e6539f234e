/*
 * Keeps a glyph's contours as consecutive runs in one point array, with the point count of each
 * contour as the only record of where a run starts. Inserting or removing points therefore changes
 * array and counts together, and a point's index is a sum over the contours before it. A contour
 * must be added before it can take points. Appending at the array's end is the quick path; other
 * inserts go through the array's table.
 */
#include "fontraster/CgOutline.h"

#include "fontraster/PIHooks.h"

#include <cstring>

namespace {

// S(contour): the index of the contour's first point in the array.
uint32_t firstPoint(const tagCgOutline* outline, uint32_t contour)
{
    // With counts 4, 3 and 5, contour 2 starts at 0 + 4 + 3 = 7.
    uint32_t start = 0;
    for (uint32_t k = 0; k < contour; ++k)
        start += outline->contourPoints[k];
    return start;
}

// n points at index end, the end of the contour: only at the end of a static or dynamic array
// with room, where they go in place as the array's insert would put them and no point moves.
inline tagCgPoint* reserveAt(tagCgOutline* outline, uint32_t contour, uint32_t end, uint32_t n)
{
    tagCStaticArray* store = outline->points;
    tagCArray* points = &store->base;
    // The end equals the array's count only for the last contour or one followed by empty
    // contours. Room is tested by subtraction because count + n could wrap for a huge n and pass.
    if (points->vt != &s_array || !store->storage || end != points->count
        || points->elementSize != sizeof(tagCgPoint) || n > store->capacity - points->count)
        return nullptr;
    points->count += n;
    outline->contourPoints[contour] += n;
    return reinterpret_cast<tagCgPoint*>(store->storage
                                         + static_cast<size_t>(end) * sizeof(tagCgPoint));
}

int32_t buildOwn(tagCgOutline* outline, int32_t unitsPerEm)
{
    outline->pointSize = sizeof(tagCgPoint);
    outline->contourCount = 0;
    outline->unitsPerEm = unitsPerEm;
    outline->advanceWidth = 0;
    outline->points = &outline->own.base;
    return f_dy_ar_ct(&outline->own, sizeof(tagCgPoint), 256, 16, 0);
}

} // namespace

int32_t fgOut_ct(tagCgOutline* outline, int32_t unitsPerEm, tagCStaticArray* points)
{
    const int32_t error = buildOwn(outline, unitsPerEm);
    // Must follow buildOwn, which points the outline at its own array and would undo this choice.
    if (points)
        outline->points = points;
    return error;
}

int32_t fgOut_cct(tagCgOutline* outline, const tagCgOutline* source)
{
    int32_t error = buildOwn(outline, source->unitsPerEm);
    if (error != kFgErrNone)
        return error;
    outline->advanceWidth = source->advanceWidth;
    tagCArray* from = &source->points->base;
    tagCArrayCursor cursor;
    // One cursor serves the whole source: contours lie without gaps, so the step past a contour's
    // last point lands on the next contour's first.
    from->vt->begin(from, &cursor);
    for (uint32_t c = 0; c < source->contourCount; ++c) {
        const int32_t contour = fgOutAddContour(outline);
        if (contour < 0) {
            error = contour;
            break;
        }
        for (uint32_t i = 0; i < source->contourPoints[c]; ++i) {
            const tagCgPoint* p = static_cast<const tagCgPoint*>(from->vt->at_2(from, &cursor));
            error =
                fgOutInsertPoint(outline, static_cast<uint32_t>(contour), 0xFFFFFFFF, p, nullptr);
            if (error != kFgErrNone)
                break;
            from->vt->seek(from, &cursor, 1);
        }
        if (error != kFgErrNone)
            break;
    }
    // A failure at any contour or point frees the copy's array and leaves it with no contours, not
    // with part of the source.
    if (error != kFgErrNone) {
        outline->own.base.base.vt->free(&outline->own.base.base);
        outline->contourCount = 0;
    }
    return error;
}

void fgOut_dt(tagCgOutline* outline)
{
    fgOutFree(outline);
}

void fgOutFree(tagCgOutline* outline)
{
    // This is the array in use, so a caller's array given to fgOut_ct gets the free call too.
    tagCArray* points = fgOutPoints(outline);
    points->vt->free(points);
    outline->contourCount = 0;
}

void fgOutClear(tagCgOutline* outline)
{
    tagCArray* points = fgOutPoints(outline);
    points->vt->clear(points);
    outline->contourCount = 0;
}

int32_t fgOutAddContour(tagCgOutline* outline)
{
    if (outline->contourCount >= kOutlineMaxContours)
        return kFgErrGeneral;
    // Clearing resets only contourCount, so this slot may still hold the count of an earlier
    // glyph.
    outline->contourPoints[outline->contourCount] = 0;
    return static_cast<int32_t>(outline->contourCount++);
}

int32_t fgOutInsertPoint(tagCgOutline* outline, uint32_t contour, uint32_t position,
                         const tagCgPoint* point, tagCgOutlineCursor* cursorOut)
{
    if (contour >= outline->contourCount)
        return kFgErrGeneral;
    const uint32_t inContour = outline->contourPoints[contour];
    // 0xFFFFFFFF lies above the count and so becomes the append position, as does any other
    // position past the end.
    if (position > inContour)
        position = inContour;
    tagCArray* points = fgOutPoints(outline);
    const uint32_t index = firstPoint(outline, contour) + position;
    tagCArrayCursor arrayCursor = {index, points};
    if (tagCgPoint* slot =
            position == inContour ? reserveAt(outline, contour, index, 1) : nullptr) {
        std::memcpy(slot, point, sizeof(tagCgPoint));
    } else {
        const int32_t error =
            points->vt->insert(points, index, point, cursorOut ? &arrayCursor : nullptr);
        if (error != kFgErrNone)
            return error;
        // reserveAt has already counted its point. Here the count rises only after a successful
        // insert, so a failed one leaves the counts as they were.
        ++outline->contourPoints[contour];
    }
    if (cursorOut) {
        cursorOut->contour = contour;
        cursorOut->position = position;
        cursorOut->cursor = arrayCursor;
        cursorOut->outline = outline;
    }
    return kFgErrNone;
}

tagCgPoint* fgOutReservePoints(tagCgOutline* outline, uint32_t contour, uint32_t n)
{
    if (contour >= outline->contourCount)
        return nullptr;
    return reserveAt(outline, contour,
                     firstPoint(outline, contour) + outline->contourPoints[contour], n);
}

int32_t fgOutRemovePoint(tagCgOutline* outline, const tagCgOutlineCursor* cursor)
{
    // The check reads contour and position but the erase goes by the array cursor, so both must
    // still name the same point.
    if (cursor->contour >= outline->contourCount
        || cursor->position >= outline->contourPoints[cursor->contour])
        return kFgErrGeneral;
    tagCArray* points = fgOutPoints(outline);
    points->vt->erase_2(points, &cursor->cursor);
    --outline->contourPoints[cursor->contour];
    return kFgErrNone;
}

int32_t fgOutRemoveContour(tagCgOutline* outline, uint32_t contour)
{
    if (contour >= outline->contourCount)
        return kFgErrGeneral;
    tagCArray* points = fgOutPoints(outline);
    tagCArrayCursor cursor;
    points->vt->begin(points, &cursor);
    points->vt->seek(points, &cursor, static_cast<int32_t>(firstPoint(outline, contour)));
    // The cursor is not advanced, as each erase brings the next point down to its index. The
    // counts shift only afterwards, because the start and this loop's bound are read from them.
    // Removing contour 1 from counts 4, 3, 5 erases three times at index 4 and leaves 4, 5.
    for (uint32_t i = 0; i < outline->contourPoints[contour]; ++i)
        points->vt->erase_2(points, &cursor);
    for (uint32_t k = contour + 1; k < outline->contourCount; ++k)
        outline->contourPoints[k - 1] = outline->contourPoints[k];
    --outline->contourCount;
    return kFgErrNone;
}

uint32_t fgOutSize(const tagCgOutline* outline, uint32_t contour)
{
    return contour < outline->contourCount ? outline->contourPoints[contour] : 0;
}

void fgOutBegin(tagCgOutline* outline, uint32_t contour, tagCgOutlineCursor* cursor)
{
    // A missing or empty contour leaves the cursor untouched, so check fgOutSize before using it.
    if (contour >= outline->contourCount || outline->contourPoints[contour] == 0)
        return;
    tagCArray* points = fgOutPoints(outline);
    cursor->contour = contour;
    cursor->position = 0;
    cursor->outline = outline;
    points->vt->begin(points, &cursor->cursor);
    for (uint32_t k = 0; k < contour; ++k)
        points->vt->seek(points, &cursor->cursor, static_cast<int32_t>(outline->contourPoints[k]));
}

void fgOutSeek(tagCgOutline*, tagCgOutlineCursor* cursor, int32_t n)
{
    // A negative n works through unsigned wraparound: position 5 with n = -1 gives 4. The contour
    // field stays the same even if the step leaves the contour.
    cursor->position += static_cast<uint32_t>(n);
    tagCArray* array = cursor->cursor.array;
    array->vt->seek(array, &cursor->cursor, n);
}

tagCgPoint* fgOutAt(tagCgOutline*, const tagCgOutlineCursor* cursor)
{
    tagCArray* array = cursor->cursor.array;
    return static_cast<tagCgPoint*>(array->vt->at_2(array, &cursor->cursor));
}

tagCgPoint* fgOutGetArray(tagCgOutline* outline, uint32_t contour)
{
    tagCArray* points = fgOutPoints(outline);
    uint8_t* storage = static_cast<uint8_t*>(points->vt->get_array(points));
    if (!storage)
        return nullptr;
    return reinterpret_cast<tagCgPoint*>(storage
                                         + sizeof(tagCgPoint) * firstPoint(outline, contour));
}

tagCgPoint fGlPt_ct()
{
    tagCgPoint p;
    p.type = kGlPtNone;
    p.x = p.y = p.c1x = p.c1y = p.c2x = p.c2y = 0;
    return p;
}
