#include "fontraster/CgGrayLtSegCells.h"

#include "fontraster/CArray.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CgCellStore.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgRenFlatten.h"
#include "fontraster/CgSweptPixelMap.h"
#include "fontraster/PIHooks.h"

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
inline void grayContribute(tagGrayWork& w, int32_t pixel, int32_t line, int32_t fx1, int32_t fy1,
                           int32_t fx2, int32_t fy2)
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
// Only a * d and a * 64 are multiplied; 32 bits hold them for every row piece (a <= 64).
template <class T>
struct tagGrayStepper
{
    T q;
    T r;
    T stepQ;
    T stepR;
    T b;

    tagGrayStepper(T a, T d, T divisor)
        : q(a * d / divisor), r(a * d % divisor), stepQ(a * 64 / divisor), stepR(a * 64 % divisor),
          b(divisor)
    {}
    T rounded() const { return q + (2 * r >= b ? 1 : 0); }
    void next()
    {
        q += stepQ;
        r += stepR;
        if (r >= b) {
            ++q;
            r -= b;
        }
    }
};

// The row piece from (xs, ys) to (xe, ye) inside the given row, ys and ye in 0..64.
[[gnu::always_inline]] inline void graySubLine(tagGrayWork& w, int32_t line, int32_t xs, int32_t xe,
                                               int32_t ys, int32_t ye, bool flush)
{
    if (xs == xe) {
        grayContribute(w, xs >> 6, line, xs & 63, ys, xs & 63, ye);
        return;
    }
    const int32_t h = ye - ys;
    const bool rightward = xe > xs;
    const int32_t left = rightward ? xs : xe;
    const int32_t right = rightward ? xe : xs;
    if (((right + 63) & ~63) - (left & ~63) <= 64) {
        if (h != 0) {
            const int32_t fx1 = rightward ? (xs & 63) : (xe & 63) - (xe - xs);
            const int32_t fx2 = rightward ? (xs & 63) + (xe - xs) : (xe & 63);
            grayContribute(w, left >> 6, line, fx1, ys, fx2, ye);
        }
        if (flush)
            grayFlush(w);
        return;
    }
    const int32_t width = right - left;
    const int32_t sign = h < 0 ? -1 : 1;
    const int32_t step = rightward ? 1 : -1;
    const int32_t frac = xs & 63;
    int32_t column = xs >> 6;
    if (!rightward && frac == 0)
        --column;
    int32_t distance = rightward ? 64 - frac : (frac != 0 ? frac : 64);
    tagGrayStepper<int32_t> at(h < 0 ? -h : h, distance, width);
    int32_t y = ys;
    bool first = true;
    if (frac != 0) {
        const int32_t crossing = ys + sign * static_cast<int32_t>(at.rounded());
        grayFirstPartial(w, column, line, frac, ys, rightward ? 64 : 0, crossing);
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
        grayContribute(w, column, line, rightward ? 0 : 64, y, xe & 63, ye);
    if (flush)
        grayFlush(w);
}

// An edge over several rows, cut into row pieces from its start row toward its end row.
template <class T>
[[gnu::always_inline]] inline void grayRows(tagGrayWork& w, int32_t x1, int32_t y1, int32_t x2,
                                            int32_t y2, int32_t width, int32_t height)
{
    const bool upward = y2 > y1;
    const int32_t dx = x2 - x1;
    const int32_t sign = dx < 0 ? -1 : 1;
    const int32_t frac = y1 & 63;
    int32_t line = y1 >> 6;
    if (!upward && frac == 0)
        --line;
    int32_t distance = upward ? 64 - frac : (frac != 0 ? frac : 64);
    tagGrayStepper<T> at(width, distance, height);
    int32_t x = x1;
    int32_t yIn = upward ? frac : (frac != 0 ? frac : 64);
    const int32_t yOut = upward ? 64 : 0;
    for (; distance < height; distance += 64) {
        const int32_t crossing = x1 + sign * static_cast<int32_t>(at.rounded());
        graySubLine(w, line, x, crossing, yIn, yOut, true);
        x = crossing;
        yIn = upward ? 0 : 64;
        line += upward ? 1 : -1;
        at.next();
    }
    graySubLine(w, line, x, x2, yIn, y2 - 64 * line, false);
}

[[gnu::always_inline]] inline void grayLineIn(tagGrayWork& w, int32_t x1, int32_t y1, int32_t x2,
                                              int32_t y2)
{
    const int32_t dy = y2 - y1;
    if (dy == 0)
        return;
    const int32_t dx = x2 - x1;
    if (dx == 0) {
        grayVertical(w, x1, y1, y2);
        return;
    }
    const bool upward = dy > 0;
    const int32_t low = upward ? y1 : y2;
    const int32_t high = upward ? y2 : y1;
    if (((high + 63) & ~63) - (low & ~63) <= 64) {
        graySubLine(w, low >> 6, x1, x2, upward ? (y1 & 63) : (y2 & 63) - dy,
                    upward ? (y1 & 63) + dy : (y2 & 63), false);
        return;
    }
    const int32_t width = dx < 0 ? -dx : dx;
    const int32_t height = upward ? dy : -dy;
    // The products |dx| x distance fit 32 bits below 2^15 on both axes.
    if (width < 0x8000 && height < 0x8000)
        grayRows<int32_t>(w, x1, y1, x2, y2, width, height);
    else
        grayRows<int64_t>(w, x1, y1, x2, y2, width, height);
}

// One edge on a copy of the work record, which then stays in registers: the cells are written
// through byte pointers, which could otherwise alias it.
[[gnu::noinline]] void grayLine(tagGrayWork& shared, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    tagGrayWork w;
    grayCopy(w, shared);
    grayLineIn(w, x1, y1, x2, y2);
    grayCopy(shared, w);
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

inline void grayEdge(tagGrayWork& w, tagCgGrayLtRenderer* r, tagCgRenPoint from, tagCgRenPoint to,
                     const tagCgItalicBlues* italic, const tagCgBoldBlues* bold,
                     tagCgRenBounds* bounds)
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
    grayLine(w, from.x, from.y, to.x, to.y);
}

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
    auto edge = [&](const tagCgRenPoint& from, const tagCgRenPoint& to, int32_t) {
        grayEdge(w, renderer, from, to, italic, bold, bounds);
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

// Walks ordered cells: at(i) is the address of cell i. Directly over contiguous storage the
// accessor is a plain index, so the walk keeps the cell and the running sums in registers.
template <class At>
void graySweep(uint32_t count, const At& at, tagCgSweptPixelMap* sink)
{
    // The sink's table is read once: its slots are called for every pixel.
    const sgSweptPixelMapTable* ops = sink->vt;
    void (*const pointPixel)(tagCgSweptPixelMap*, int32_t, int32_t) = ops->pointPixel;
    void (*const skipPixels)(tagCgSweptPixelMap*, int32_t) = ops->skipPixels;
    void (*const setGrayScale)(tagCgSweptPixelMap*, uint16_t) = ops->setGrayScale;
    tagCgGrayLtCell cell;
    uint32_t i = 0;
    if (count != 0)
        std::memcpy(&cell, at(0), sizeof cell);
    while (i < count) {
        const int16_t line = cell.line;
        // Wide sums: a line may carry any number of cells.
        int64_t cover = 0;
        while (i < count && cell.line == line) {
            const int16_t pixel = cell.pixel;
            int64_t area = 0;
            while (i < count && cell.line == line && cell.pixel == pixel) {
                cover += cell.cover;
                area += cell.area;
                if (++i < count)
                    std::memcpy(&cell, at(i), sizeof cell);
            }
            pointPixel(sink, pixel, line);
            int64_t level = area - 64 * cover;
            level = level < 0 ? -level : level;
            if (level != 0)
                setGrayScale(sink, static_cast<uint16_t>(level > kCgGrayFull ? int64_t{kCgGrayFull}
                                                                             : level));
            if (i >= count || cell.line != line || cover == 0 || cell.pixel <= pixel + 1)
                continue;
            const int64_t magnitude = cover < 0 ? -cover : cover;
            const uint16_t span =
                static_cast<uint16_t>(magnitude >= 64 ? int64_t{kCgGrayFull} : magnitude * 64);
            skipPixels(sink, 1);
            for (int32_t x = pixel + 1; x < cell.pixel; ++x) {
                setGrayScale(sink, span);
                skipPixels(sink, 1);
            }
        }
    }
}

} // namespace

void fgGrayLtSCelSweep(tagCgSegCells* cells, tagCgSweptPixelMap* sink)
{
    fgGrayLtSCelQSort(cells);
    tagCStaticArray* store = cells->store;
    const uint32_t count = store->base.count;
    const tagCgCellAccess access = fgCellAccess(store, 8);
    if (const uint8_t* storage = access.base)
        graySweep(
            count, [storage](uint32_t i) { return storage + static_cast<size_t>(i) * 8; }, sink);
    else
        graySweep(
            count, [&access](uint32_t i) { return access.at(i); }, sink);
}
