#include "fontraster/CgGrayLtSegCells.h"

#include "fontraster/CArray.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CgCellStore.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgRenFlatten.h"
#include "fontraster/CgSweptPixelMap.h"
#include "fontraster/PIHooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

const sgSegCellsTable sgGrayLtSegCells = {fgSgCell_dt, fgGrayLtSCelRender, fgGrayLtSCelSweep,
                                          fgSgCellSortInPixel, fgGrayLtSCelSwap};

namespace {

// Just under one and a half pixels: the chord extent below which a curve piece is drawn as is.
constexpr int32_t kGrayFlattenTolerance = 95;

// The state the inner loops work on, copied out of the renderer and the store so that it stays
// in registers: cells are written through byte pointers, which would otherwise force every
// pending field back to memory at each write. grayEnter loads it, grayLeave writes it back;
// graySync settles the store's count before anything else reads the store.
struct tagGrayWork
{
    int32_t pixel; // the pending cell
    int32_t line;
    int32_t cover;
    int32_t area;
    bool inUse;
    tagCStaticArray* store;
    uint8_t* slot;  // the next free cell of a store written in place, or null
    uint8_t* limit; // the end of its capacity
};

// Field by field: a copy as one block reads back the fields just written one by one, which
// stalls the store forwarding of the processor.
inline void grayCopy(tagGrayWork& to, const tagGrayWork& from)
{
    to.pixel = from.pixel;
    to.line = from.line;
    to.cover = from.cover;
    to.area = from.area;
    to.inUse = from.inUse;
    to.store = from.store;
    to.slot = from.slot;
    to.limit = from.limit;
}

inline void grayOpen(tagGrayWork& w)
{
    tagCStaticArray* store = w.store;
    if (store->base.vt == &s_array && store->storage) {
        w.slot = store->storage + static_cast<size_t>(store->base.count) * 8;
        w.limit = store->storage + static_cast<size_t>(store->capacity) * 8;
    } else {
        w.slot = w.limit = nullptr;
    }
}

inline void graySync(tagGrayWork& w)
{
    if (w.slot)
        w.store->base.count = static_cast<uint32_t>((w.slot - w.store->storage) / 8);
}

inline tagGrayWork grayEnter(const tagCgGrayLtRenderer* r)
{
    tagGrayWork w = {r->pendingPixel,      r->pendingLine,       r->pendingCover, r->pendingArea,
                     r->pendingInUse != 0, r->cells->base.store, nullptr,         nullptr};
    grayOpen(w);
    return w;
}

inline void grayLeave(tagGrayWork& w, tagCgGrayLtRenderer* r)
{
    graySync(w);
    r->pendingPixel = w.pixel;
    r->pendingLine = w.line;
    r->pendingCover = w.cover;
    r->pendingArea = w.area;
    r->pendingInUse = w.inUse ? 1 : 0;
}

// A full store, or one without storage of its own: through its ensure, which may move it. The
// work record's address is not taken, so that the loops can keep it in registers.
struct tagGraySlots
{
    uint8_t* slot;
    uint8_t* limit;
};

[[gnu::noinline]] tagGraySlots grayAppendSlow(tagCStaticArray* store, uint8_t* slot, uint64_t cell)
{
    tagGrayWork w = {};
    w.store = store;
    w.slot = slot;
    graySync(w);
    fgCellAppend(store, &cell);
    grayOpen(w);
    return tagGraySlots{w.slot, w.limit};
}

inline void grayAppend(tagGrayWork& w, int32_t pixel, int32_t line, int32_t cover, int32_t area)
{
    // The cell as one little-endian word: pixel, line, cover, area from the low half up.
    const uint64_t cell = static_cast<uint64_t>(static_cast<uint16_t>(pixel))
                          | static_cast<uint64_t>(static_cast<uint16_t>(line)) << 16
                          | static_cast<uint64_t>(static_cast<uint16_t>(cover)) << 32
                          | static_cast<uint64_t>(static_cast<uint16_t>(area)) << 48;
    if (w.slot < w.limit) {
        std::memcpy(w.slot, &cell, sizeof cell);
        w.slot += sizeof cell;
        return;
    }
    const tagGraySlots slots = grayAppendSlow(w.store, w.slot, cell);
    w.slot = slots.slot;
    w.limit = slots.limit;
}

inline void grayFlush(tagGrayWork& w)
{
    if (!w.inUse)
        return;
    grayAppend(w, w.pixel, w.line, w.cover, w.area);
    w.inUse = false;
}

inline bool grayPendingIs(const tagGrayWork& w, int32_t pixel, int32_t line)
{
    return w.inUse && w.pixel == pixel && w.line == line;
}

// A piece inside one pixel from offsets (fx1, fy1) to (fx2, fy2), merged into the pending cell.
// A piece without height adds nothing, and starts no pending cell either.
[[gnu::always_inline]] inline void grayContribute(tagGrayWork& w, int32_t pixel, int32_t line,
                                                  int32_t fx1, int32_t fy1, int32_t fx2,
                                                  int32_t fy2)
{
    const int32_t dy = fy2 - fy1;
    if (dy == 0)
        return;
    if (!grayPendingIs(w, pixel, line)) {
        grayFlush(w);
        w.pixel = pixel;
        w.line = line;
        w.cover = 0;
        w.area = 0;
        w.inUse = true;
    }
    // The sums wrap in 16 bits, as the cell that receives them.
    w.cover = static_cast<int16_t>(w.cover + dy);
    w.area = static_cast<int16_t>(w.area + (((fx1 + fx2) * dy) >> 1));
}

// The first partial step of a walk over several pixels is settled at once; without height it
// only settles a pending cell of the same pixel, so no empty cell is written.
inline void grayFirstPartial(tagGrayWork& w, int32_t pixel, int32_t line, int32_t fx1, int32_t fy1,
                             int32_t fx2, int32_t fy2)
{
    if (fy1 != fy2) {
        grayContribute(w, pixel, line, fx1, fy1, fx2, fy2);
        grayFlush(w);
    } else if (grayPendingIs(w, pixel, line)) {
        grayFlush(w);
    }
}

// A pixel crossed whole gets a cell of its own, except the first of a walk that starts on a
// border into the pixel the pending cell already holds: that one joins it, so the pending
// contributions reach the store with it.
inline void grayWhole(tagGrayWork& w, int32_t pixel, int32_t line, int32_t cover, int32_t area,
                      bool first)
{
    if (cover == 0)
        return;
    if (first && grayPendingIs(w, pixel, line)) {
        w.cover = static_cast<int16_t>(w.cover + cover);
        w.area = static_cast<int16_t>(w.area + area);
        grayFlush(w);
        return;
    }
    grayAppend(w, pixel, line, cover, area);
}

[[gnu::always_inline]] inline void grayVertical(tagGrayWork& w, int32_t x, int32_t y1, int32_t y2)
{
    const int32_t column = x >> 6;
    const int32_t fx = x & 63;
    if ((y1 & ~63) == (y2 & ~63)) {
        grayContribute(w, column, y1 >> 6, fx, y1 & 63, fx, y2 & 63);
        return;
    }
    bool first = true;
    if (y2 > y1) {
        int32_t line = y1 >> 6;
        if (y1 & 63) {
            grayFirstPartial(w, column, line, fx, y1 & 63, fx, 64);
            ++line;
            first = false;
        }
        for (const int32_t end = y2 >> 6; line < end; ++line, first = false)
            grayWhole(w, column, line, 64, 64 * fx, first);
        if (y2 & 63)
            grayContribute(w, column, line, fx, 0, fx, y2 & 63);
        return;
    }
    int32_t line = (y1 - 1) >> 6;
    if (y1 & 63) {
        grayFirstPartial(w, column, line, fx, y1 & 63, fx, 0);
        --line;
        first = false;
    }
    for (const int32_t end = (y2 + 63) >> 6; line >= end; --line, first = false)
        grayWhole(w, column, line, -64, -64 * fx, first);
    if (y2 & 63)
        grayContribute(w, column, line, fx, 64, fx, y2 & 63);
}

// round(a * d / b) with halves rounding up, carried from border to border: value = q + (2r >= b).
// Only a * d and a * 64 are multiplied; 32 bits hold them for every row piece (a <= 64). Most
// pieces cross a single border, so the step's division is made only when another border
// follows (again).
template <class T>
struct tagGrayStepper
{
    T q;
    T r;
    T stepQ = 0;
    T stepR = 0;
    T b;

    tagGrayStepper(T a, T d, T divisor, bool again)
        : q(a * d / divisor), r(a * d % divisor), b(divisor)
    {
        if (again) {
            stepQ = a * 64 / divisor;
            stepR = a * 64 % divisor;
        }
    }
    T rounded() const { return q + (2 * r >= b ? 1 : 0); }
    // The carry as a number: it comes and goes with the slope, unpredictably.
    void next()
    {
        r += stepR;
        const T carry = r >= b ? 1 : 0;
        q += stepQ + carry;
        r -= b & -carry;
    }
};

// The row piece from (xs, ys) to (xe, ye) inside the given row, ys and ye in 0..64.
[[gnu::always_inline]] inline void graySubLine(tagGrayWork& w, int32_t line, int32_t xs, int32_t xe,
                                               int32_t ys, int32_t ye, bool flush)
{
    const int32_t h = ye - ys;
    const int32_t left = std::min(xs, xe);
    const int32_t right = std::max(xs, xe);
    const int32_t leftBorder = left & ~63;
    if (((right + 63) & ~63) - leftBorder <= 64) {
        // Both ends measured from the one column's left border, whichever way the piece runs.
        const int32_t fx1 = xs - leftBorder;
        const int32_t fx2 = xe - leftBorder;
        // A vertical piece leaves its cell pending; any other piece that is flushed goes to the
        // store at once, joined with the pending cell when that is of the same pixel.
        if (!(flush & (xs != xe))) {
            grayContribute(w, left >> 6, line, fx1, ys, fx2, ye);
            return;
        }
        if (h == 0) {
            grayFlush(w);
            return;
        }
        const int32_t area = ((fx1 + fx2) * h) >> 1;
        if (grayPendingIs(w, left >> 6, line)) {
            grayAppend(w, w.pixel, w.line, w.cover + h, w.area + area);
            w.inUse = false;
            return;
        }
        grayFlush(w);
        grayAppend(w, left >> 6, line, h, area);
        return;
    }
    const int32_t width = right - left;
    const int32_t sign = h < 0 ? -1 : 1;
    // The direction enters as a number, not a branch: it is as often one way as the other. A
    // leftward walk starting on a border starts in the column to the left, and its distance to
    // the first border is measured on the mirrored position.
    const int32_t r = xe > xs ? 1 : 0;
    const int32_t step = 2 * r - 1;
    const int32_t frac = xs & 63;
    int32_t column = (xs - (1 - r)) >> 6;
    int32_t distance = 64 - ((r != 0 ? xs : -xs) & 63);
    tagGrayStepper<int32_t> at(h < 0 ? -h : h, distance, width, distance + 64 < width);
    int32_t y = ys;
    bool first = true;
    if (frac != 0) {
        const int32_t crossing = ys + sign * static_cast<int32_t>(at.rounded());
        grayFirstPartial(w, column, line, frac, ys, 64 * r, crossing);
        y = crossing;
        column += step;
        distance += 64;
        at.next();
        first = false;
    }
    for (; distance < width; distance += 64, column += step, first = false) {
        const int32_t crossing = ys + sign * static_cast<int32_t>(at.rounded());
        grayWhole(w, column, line, crossing - y, 32 * (crossing - y), first);
        y = crossing;
        at.next();
    }
    if (distance == width)
        grayWhole(w, column, line, ye - y, 32 * (ye - y), first);
    else if (ye != y)
        grayContribute(w, column, line, 64 - 64 * r, y, xe & 63, ye);
    if (flush)
        grayFlush(w);
}

// An edge over several rows, cut into row pieces from its start row toward its end row.
template <class T>
[[gnu::always_inline]] inline void grayRows(tagGrayWork& w, int32_t x1, int32_t y1, int32_t x2,
                                            int32_t y2, int32_t width, int32_t height)
{
    // The direction as a number, as in the column walk: a downward edge starting on a border
    // starts in the row below, its distance measured on the mirrored position.
    const int32_t u = y2 > y1 ? 1 : 0;
    const int32_t dx = x2 - x1;
    const int32_t sign = dx < 0 ? -1 : 1;
    int32_t line = (y1 - (1 - u)) >> 6;
    int32_t distance = 64 - ((u != 0 ? y1 : -y1) & 63);
    tagGrayStepper<T> at(width, distance, height, distance + 64 < height);
    int32_t x = x1;
    // Upward the first piece enters at y1's place in its row, downward at its distance from
    // the row's floor.
    int32_t yIn = u != 0 ? 64 - distance : distance;
    const int32_t yOut = 64 * u;
    for (; distance < height; distance += 64) {
        const int32_t crossing = x1 + sign * static_cast<int32_t>(at.rounded());
        graySubLine(w, line, x, crossing, yIn, yOut, true);
        x = crossing;
        yIn = 64 - yOut;
        line += 2 * u - 1;
        at.next();
    }
    graySubLine(w, line, x, x2, yIn, y2 - 64 * line, false);
}

// The rare kinds of edge outside the batch loop, on a copy of the work record, so that the loop
// stays small enough to keep its record in registers.
[[gnu::noinline]] void grayVerticalApart(tagGrayWork& shared, int32_t x, int32_t y1, int32_t y2)
{
    tagGrayWork w;
    grayCopy(w, shared);
    grayVertical(w, x, y1, y2);
    grayCopy(shared, w);
}

[[gnu::noinline]] void grayWideRowsApart(tagGrayWork& shared, int32_t x1, int32_t y1, int32_t x2,
                                         int32_t y2, int32_t width, int32_t height)
{
    tagGrayWork w;
    grayCopy(w, shared);
    grayRows<int64_t>(w, x1, y1, x2, y2, width, height);
    grayCopy(shared, w);
}

[[gnu::always_inline]] inline void grayLineIn(tagGrayWork& w, int32_t x1, int32_t y1, int32_t x2,
                                              int32_t y2)
{
    const int32_t dy = y2 - y1;
    if (dy == 0)
        return;
    const int32_t dx = x2 - x1;
    if (dx == 0) {
        grayVerticalApart(w, x1, y1, y2);
        return;
    }
    const int32_t low = std::min(y1, y2);
    const int32_t high = std::max(y1, y2);
    if (((high + 63) & ~63) - (low & ~63) <= 64) {
        const int32_t floor = low & ~63;
        graySubLine(w, low >> 6, x1, x2, y1 - floor, y2 - floor, false);
        return;
    }
    const int32_t width = dx < 0 ? -dx : dx;
    const int32_t height = high - low;
    // The products |dx| x distance fit 32 bits below 2^15 on both axes.
    if (width < 0x8000 && height < 0x8000)
        grayRows<int32_t>(w, x1, y1, x2, y2, width, height);
    else
        grayWideRowsApart(w, x1, y1, x2, y2, width, height);
}

// An edge waiting in a batch, its ends moved by the slant and the strength.
struct tagGrayEdge
{
    int32_t x1, y1, x2, y2;
};

// Edges on a copy of the work record, which then stays in registers: the cells are written
// through byte pointers, which could otherwise alias it. Edges come in batches, so that the copy
// and the call are paid once for many.
[[gnu::noinline]] void grayLines(tagGrayWork& shared, const tagGrayEdge* edges, uint32_t count)
{
    tagGrayWork w;
    grayCopy(w, shared);
    for (uint32_t i = 0; i < count; ++i)
        grayLineIn(w, edges[i].x1, edges[i].y1, edges[i].x2, edges[i].y2);
    grayCopy(shared, w);
}

void grayLine(tagGrayWork& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const tagGrayEdge edge = {x1, y1, x2, y2};
    grayLines(w, &edge, 1);
}

} // namespace

void fgGrayLtSCel_ct(tagCgGrayLtSegCells* cells, tagCStaticArray* store,
                     const tagCgItalicBlues* italic, const tagCgBoldBlues* bold)
{
    fgSgCell_ct(&cells->base, store);
    cells->italic = italic;
    cells->bold = bold;
    cells->base.elementSize = 8;
    cells->base.vt = &sgGrayLtSegCells;
}

tagCgRenderer* fgGrayLtRen_ct(tagCgGrayLtRenderer* renderer, tagCgGrayLtSegCells* cells)
{
    fgRen_ct(&renderer->base);
    renderer->pendingPixel = 0;
    renderer->pendingLine = 0;
    renderer->pendingCover = 0;
    renderer->pendingArea = 0;
    renderer->pendingInUse = 0;
    renderer->line = 0;
    renderer->startX = renderer->endX = 0;
    renderer->startY = renderer->endY = 0;
    renderer->cells = cells;
    return &renderer->base;
}

void fgGrayLtRenRenderSubLine(tagCgGrayLtRenderer* r, uint8_t flush)
{
    tagGrayWork w = grayEnter(r);
    graySubLine(w, r->line, r->startX, r->endX, r->startY, r->endY, flush != 0);
    grayLeave(w, r);
}

void fgGrayLtRenRenderLine(tagCgGrayLtRenderer* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    tagGrayWork w = grayEnter(r);
    grayLine(w, x1, y1, x2, y2);
    grayLeave(w, r);
}

namespace {

// The edges of a contour gathered for grayLines, in the order the contour gives them.
struct tagGrayEdgeBatch
{
    enum : uint32_t { kEdges = 64 };
    tagGrayEdge edges[kEdges];
    uint32_t count = 0;

    void flush(tagGrayWork& w)
    {
        if (count != 0)
            grayLines(w, edges, count);
        count = 0;
    }
    void add(tagGrayWork& w, tagCgGrayLtRenderer* r, tagCgRenPoint from, tagCgRenPoint to,
             const tagCgItalicBlues* italic, const tagCgBoldBlues* bold, tagCgRenBounds* bounds)
    {
        if (italic) {
            from.x += italic->vt->GetShiftValue(italic, from.y);
            to.x += italic->vt->GetShiftValue(italic, to.y);
        }
        // Moving only the upward pieces widens every stroke whose right side runs upward.
        if (bold && to.y > from.y) {
            from.x += bold->strength;
            to.x += bold->strength;
        }
        if (bounds) {
            fgRenRecordBounds(&r->base, &from);
            fgRenRecordBounds(&r->base, &to);
        }
        if (count == kEdges)
            flush(w);
        edges[count++] = tagGrayEdge{from.x, from.y, to.x, to.y};
    }
};

} // namespace

int32_t fgGrayLtRenRender(tagCgGrayLtRenderer* renderer, tagCgOutline* outline,
                          tagCgGrayLtSegCells* cells, tagCgRenBounds* bounds,
                          const tagCgItalicBlues* italic, const tagCgBoldBlues* bold)
{
    tagCStaticArray* store = cells->base.store;
    store->error = kFgErrNone;
    if (bold && (bold->strength > kRenStrengthLimit || bold->strength < -kRenStrengthLimit)) {
        if (bounds)
            *bounds = renderer->base.box;
        return kFgErrGeneral;
    }
    const tagCgRenChordPolicy policy{kGrayFlattenTolerance};
    tagCgRenPoint current = {0, 0};
    tagGrayWork w = grayEnter(renderer);
    tagGrayEdgeBatch batch;
    // The flattening calls this for every piece: the pointers are held by value, not reached
    // through the frame each time.
    auto edge = [&batch, &w, renderer, italic, bold, bounds](const tagCgRenPoint& from,
                                                             const tagCgRenPoint& to, int32_t) {
        batch.add(w, renderer, from, to, italic, bold, bounds);
    };
    int32_t status = kFgErrNone;
    for (uint32_t c = 0; c < outline->contourCount; ++c) {
        w.inUse = false;
        w.cover = 0;
        w.area = 0;
        graySync(w);
        const uint32_t firstCell = store->base.count;
        const bool inRange = fgRenForEachPoint(outline, c, [&](const tagCgPoint& p) {
            const tagCgRenPoint to = {p.x, p.y};
            if (p.type == kGlPtLine)
                edge(current, to, 0);
            else if (p.type == kGlPtCubic)
                fgRenFlattenCubic(&renderer->base, current, tagCgRenPoint{p.c1x, p.c1y},
                                  tagCgRenPoint{p.c2x, p.c2y}, to, policy, true, edge);
            else if (p.type == kGlPtQuadratic)
                fgRenFlattenQuadratic(&renderer->base, current, tagCgRenPoint{p.c1x, p.c1y}, to,
                                      policy, true, edge);
            current = to;
        });
        batch.flush(w);
        graySync(w);
        if (!inRange) {
            status = kFgErrGeneral;
            break;
        }
        if (store->error != kFgErrNone) {
            status = store->error;
            break;
        }
        if (!w.inUse)
            continue;
        // A closed contour often ends in the pixel it began in: fold the rest into that cell.
        if (store->base.count > firstCell) {
            const tagCgCellAccess access = fgCellAccess(store, 8);
            uint8_t* element = access.at(firstCell);
            tagCgGrayLtCell cell;
            std::memcpy(&cell, element, sizeof cell);
            if (cell.pixel == static_cast<int16_t>(w.pixel)
                && cell.line == static_cast<int16_t>(w.line)) {
                cell.cover = static_cast<int16_t>(cell.cover + w.cover);
                cell.area = static_cast<int16_t>(cell.area + w.area);
                std::memcpy(element, &cell, sizeof cell);
                w.inUse = false;
                continue;
            }
        }
        grayFlush(w);
        graySync(w);
        if (store->error != kFgErrNone) {
            status = store->error;
            break;
        }
    }
    grayLeave(w, renderer);
    if (bounds)
        *bounds = renderer->base.box;
    return status;
}

int32_t fgGrayLtSCelRender(tagCgSegCells* cells, tagCgOutline* outline, tagCgRenBounds* bounds)
{
    tagCgGrayLtSegCells* grey = reinterpret_cast<tagCgGrayLtSegCells*>(cells);
    tagCArray* array = &cells->store->base;
    array->vt->clear(array);
    cells->store->error = kFgErrNone;
    tagCgGrayLtRenderer renderer;
    fgGrayLtRen_ct(&renderer, grey);
    const int32_t status =
        fgGrayLtRenRender(&renderer, outline, grey, bounds, grey->italic, grey->bold);
    renderer.base.vt->dt(&renderer.base);
    return status;
}

void fgGrayLtSCelRecordSegmentCell(tagCgGrayLtSegCells* cells, const tagCgGrayLtCell* cell)
{
    fgCellAppend(cells->base.store, cell);
}

void fgGrayLtSCelSwap(tagCgSegCells*, void* a, void* b)
{
    uint8_t held[8];
    std::memcpy(held, a, 8);
    std::memcpy(a, b, 8);
    std::memcpy(b, held, 8);
}

int32_t fgGrayLtSCelQSort(tagCgSegCells* cells)
{
    tagCArray* array = &cells->store->base;
    if (array->count < 2)
        return kFgErrNone;
    uint8_t* storage = static_cast<uint8_t*>(array->vt->get_array(array));
    if (!storage) {
        fgSgCellSort(cells);
        return kFgErrGeneral;
    }
    // A pathological order can fill the quick sort's range stack; the base ordering then
    // finishes the job, so the Sweep always sees ordered cells.
    if (!fgCellOrder(storage, array->count))
        fgSgCellSort(cells);
    return kFgErrNone;
}

namespace {

// The per-pixel protocol: each cell's pixel is pointed at and, when it has coverage, set; the
// covered pixels up to the next cell follow it with skips.
struct tagGrayPixelOut
{
    tagCgSweptPixelMap* sink;
    // The sink's table is read once: its slots are called for every pixel.
    void (*pointPixel)(tagCgSweptPixelMap*, int32_t, int32_t);
    void (*skipPixels)(tagCgSweptPixelMap*, int32_t);
    void (*setGrayScale)(tagCgSweptPixelMap*, uint16_t);

    explicit tagGrayPixelOut(tagCgSweptPixelMap* s)
        : sink(s), pointPixel(s->vt->pointPixel), skipPixels(s->vt->skipPixels),
          setGrayScale(s->vt->setGrayScale)
    {}
    void beginLine(int32_t) {}
    void pixel(int32_t x, int32_t y, uint16_t level)
    {
        pointPixel(sink, x, y);
        if (level != 0)
            setGrayScale(sink, level);
    }
    // The pixels between two cells of a row, after pointing at the first of them: set only when
    // the outline covers them.
    void gap(int32_t, int32_t length, uint16_t level)
    {
        if (level == 0 || length <= 0)
            return;
        skipPixels(sink, 1);
        for (int32_t k = 0; k < length; ++k) {
            setGrayScale(sink, level);
            skipPixels(sink, 1);
        }
    }
    void endLine() {}
};

// The run call: a row's levels gathered and handed over together, the pixels between cells
// included (level 0 where the outline does not cover them, which leaves them as they are), so
// that the walk takes no decision on whether a gap is covered. A run ends at the row's end,
// where the buffer is full and at a wide uncovered gap.
struct tagGrayRunOut
{
    enum : int32_t {
        kBatch = 256,
        kShortGap = 16, // wider gaps without coverage end the run instead of being handed over
    };
    tagCgSweptPixelMap* sink;
    void (*putRun)(tagCgSweptPixelMap*, int32_t, int32_t, const uint16_t*, int32_t);
    int32_t line = 0;
    int32_t first = 0; // the first pixel gathered
    int32_t count = 0;
    // Room for a short gap's fill past the end: a short gap is filled whole at its widest, with
    // no loop whose count changes from gap to gap.
    uint16_t levels[kBatch + kShortGap];

    explicit tagGrayRunOut(tagCgSweptPixelMap* s) : sink(s), putRun(s->vt->putRun) {}
    void beginLine(int32_t y) { line = y; }
    // The pixel is the one after the last gathered, unless nothing is gathered.
    void pixel(int32_t x, int32_t, uint16_t level)
    {
        if (count == kBatch)
            endLine();
        if (count == 0)
            first = x;
        levels[count++] = level;
    }
    void gap(int32_t x, int32_t length, uint16_t level)
    {
        const uint64_t four = level * uint64_t{0x0001000100010001};
        if (length <= kShortGap && count + length <= kBatch) {
            static_assert(kShortGap % 4 == 0, "a short gap is filled four levels at a time");
            for (int32_t k = 0; k < kShortGap; k += 4)
                std::memcpy(levels + count + k, &four, sizeof four);
            count += length;
            return;
        }
        endLine();
        if (level == 0)
            return;
        while (length > 0) {
            if (count == 0)
                first = x;
            const int32_t n = length < kBatch - count ? length : kBatch - count;
            for (int32_t k = 0; k < n; k += 4)
                std::memcpy(levels + count + k, &four, sizeof four);
            count += n;
            x += n;
            length -= n;
            if (count == kBatch)
                endLine();
        }
    }
    void endLine()
    {
        if (count != 0)
            putRun(sink, first, line, levels, count);
        count = 0;
    }
};

// Walks ordered cells: at(i) is the address of cell i. Directly over contiguous storage the
// accessor is a plain index, so the walk keeps the cell and the running sums in registers. A
// cell is read as one word (CgCellStore.h): pixel and line form its low half, the key.
template <class At, class Out>
void graySweep(uint32_t count, const At& at, Out& out)
{
    auto load = [&at](uint32_t i) {
        uint64_t v;
        std::memcpy(&v, at(i), sizeof v);
        return v;
    };
    auto field = [](uint64_t v, int shift) {
        return static_cast<int16_t>(static_cast<uint16_t>(v >> shift));
    };
    uint32_t i = 0;
    while (i < count) {
        uint64_t v = load(i);
        const int32_t line = field(v, 16);
        out.beginLine(line);
        // Wide sums: a line may carry any number of cells.
        int64_t cover = 0;
        for (;;) {
            const uint32_t key = static_cast<uint32_t>(v);
            const int32_t pixel = field(v, 0);
            int64_t area = 0;
            for (;;) {
                cover += field(v, 32);
                area += field(v, 48);
                if (++i == count)
                    break;
                v = load(i);
                if (static_cast<uint32_t>(v) != key)
                    break;
            }
            const int64_t level = std::min<int64_t>(std::abs(area - 64 * cover), kCgGrayFull);
            out.pixel(pixel, line, static_cast<uint16_t>(level));
            if (i == count || field(v, 16) != line)
                break;
            // Between this cell and the next the coverage is the cover alone: 0 outside.
            // (A full pixel's cover of 64 or more saturates: 64 x 64 is just above full.)
            const int32_t next = field(v, 0);
            const int64_t magnitude = std::abs(cover);
            const uint16_t span =
                static_cast<uint16_t>(std::min<int64_t>(magnitude * 64, kCgGrayFull));
            out.gap(pixel + 1, next - pixel - 1, span);
        }
        out.endLine();
    }
}

template <class Out>
void graySweepStore(tagCStaticArray* store, Out& out)
{
    const uint32_t count = store->base.count;
    const tagCgCellAccess access = fgCellAccess(store, 8);
    if (const uint8_t* storage = access.base)
        graySweep(
            count, [storage](uint32_t i) { return storage + static_cast<size_t>(i) * 8; }, out);
    else
        graySweep(
            count, [&access](uint32_t i) { return access.at(i); }, out);
}

} // namespace

void fgGrayLtSCelSweep(tagCgSegCells* cells, tagCgSweptPixelMap* sink)
{
    fgGrayLtSCelQSort(cells);
    if (sink->vt->putRun) {
        tagGrayRunOut out(sink);
        graySweepStore(cells->store, out);
    } else {
        tagGrayPixelOut out(sink);
        graySweepStore(cells->store, out);
    }
}
