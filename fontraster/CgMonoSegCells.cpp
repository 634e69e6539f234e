/*
 * Turns an outline into crossing cells; each Render call empties the store and fills it afresh.
 * Curves are flattened to chords, and each chord is slanted and then intersected twice, with the
 * row centre lines and, its axes swapped, with the column centre lines. One line state per
 * direction carries the last crossing from chord to chord, so that stubs are found across joints;
 * a contour's end is tested against its start afterwards. Stubs are marked by store index, so this
 * has to finish before the Sweep reorders the cells.
 */
#include "fontraster/CgMonoSegCells.h"

#include "fontraster/CArray.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CgCellStore.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgRenFlatten.h"
#include "fontraster/PIHooks.h"

#include <cstring>

const sgSegCellsTable sgMonoSegCells = {fgSgCell_dt, fgMonSCelRender, fgMonSCelSweep,
                                        fgSgCellSortInPixel, fgMonSCelSwap};

namespace {

// Just under one pixel: the chord extent below which a curve piece is drawn as is.
constexpr int32_t kMonoFlattenTolerance = 63;

// floor(n / d) and the remainder in [0, d), d > 0.
inline void monoFloorDivide(int64_t n, int64_t d, int64_t* q, int64_t* r)
{
    // Integer division truncates toward zero, so a negative n can leave a negative remainder with
    // the quotient one too high: -7 / 4 gives -1 rest -3, corrected to -2 rest 1.
    int64_t quotient = n / d;
    int64_t remainder = n % d;
    if (remainder < 0) {
        --quotient;
        remainder += d;
    }
    *q = quotient;
    *r = remainder;
}

inline tagCgMonoCell monoCellAt(tagCStaticArray* store, uint32_t index)
{
    tagCgMonoCell cell;
    std::memcpy(&cell, fgCellAccess(store, 8).at(index), sizeof cell);
    return cell;
}

inline void monoMarkStub(tagCStaticArray* store, uint32_t index)
{
    uint8_t* element = fgCellAccess(store, 8).at(index);
    tagCgMonoCell cell;
    std::memcpy(&cell, element, sizeof cell);
    cell.flags |= kMonoCellStub;
    std::memcpy(element, &cell, sizeof cell);
}

// Tests the contour's last crossing against its first, a pair the chord loop can't see because the
// first cell is written before the last is known. The indices are compared with the store's count
// because state->count includes crossings that were never stored. Without crossings in this
// direction contourFirst is still -1 and nothing is marked.
void monoContourEndStub(tagCgMonoLineState* state)
{
    tagCStaticArray* store = state->store;
    const uint32_t count = store->base.count;
    if (state->count <= 2 || state->contourFirst < 0 || state->last < 0)
        return;
    const uint32_t first = static_cast<uint32_t>(state->contourFirst);
    const uint32_t last = static_cast<uint32_t>(state->last);
    if (first >= count || last >= count)
        return;
    const tagCgMonoCell a = monoCellAt(store, first);
    const tagCgMonoCell b = monoCellAt(store, last);
    if (!fgMonRenIsStub(&a, &b))
        return;
    monoMarkStub(store, first);
    monoMarkStub(store, last);
}

} // namespace

void fgMonSCel_ct(tagCgMonoSegCells* cells, tagCStaticArray* store, int32_t mode,
                  const tagCgItalicBlues* italic, const tagCgBoldBlues* bold)
{
    fgSgCell_ct(&cells->base, store);
    cells->horizontalCount = 0;
    cells->italic = italic;
    cells->bold = bold;
    cells->base.elementSize = 8;
    cells->base.vt = &sgMonoSegCells;
    // (drop-out control, stub handling) by mode; each mode keeps its own meaning.
    cells->dropOutControl = mode == 2 ? 0 : 1;
    // A mode outside 0..3 acts like 0: drop-out control on, stubs unmarked.
    cells->stubHandling = mode == 1 || mode == 3 ? 1 : 0;
    std::memset(cells->buffer, 0, sizeof cells->buffer);
}

void fgMonSCelSwap(tagCgSegCells*, void* a, void* b)
{
    uint8_t held[8];
    std::memcpy(held, a, 8);
    std::memcpy(a, b, 8);
    std::memcpy(b, held, 8);
}

void fgMonRen_ct(tagCgMonoRenderer* renderer, uint8_t stubFlag)
{
    fgRen_ct(&renderer->base);
    renderer->stubMarking = stubFlag;
}

// Two crossings pair up when they lie on one scan line, run in opposite directions and are close
// enough, the limit depending on the lower one. From pixel 3, frac 20 (position 212) a partner is
// accepted up to 243; from pixel 3, frac 40 (232) up to 327, which is pixel 5, frac 7.
bool fgMonRenIsStub(const tagCgMonoCell* a, const tagCgMonoCell* b)
{
    if (a->dir + b->dir != 0 || a->line != b->line)
        return false;
    const int32_t positionA = 64 * a->pixel + a->frac;
    const int32_t positionB = 64 * b->pixel + b->frac;
    const tagCgMonoCell* lower = positionA < positionB ? a : b;
    const int32_t distance = positionA < positionB ? positionB - positionA : positionA - positionB;
    return distance <= (lower->frac <= 31 ? 31 : 95);
}

void fgMonRenRenderLine(tagCgMonoRenderer*, int32_t a0, int32_t b0, int32_t a1, int32_t b1,
                        uint8_t checkStub, tagCgMonoLineState* state)
{
    const int32_t db = b1 - b0;
    // A chord parallel to the centre lines crosses none, and the divisions by |db| below need it
    // non-zero.
    if (db == 0)
        return;
    // Centre lines c = 64k + 32 with min(b0, b1) < c <= max(b0, b1); f: from b0 to the first.
    const int32_t frac = b0 & 63;
    const bool upward = db > 0;
    const int32_t f =
        upward ? (frac <= 31 ? 32 - frac : 96 - frac) : (frac <= 31 ? -32 - frac : 32 - frac);
    // The half-open interval makes two chords that run on through a joint on a centre line count
    // it once. From 10 to 100, f is 22 and ((90 - 22) >> 6) + 1 = 2 crossings, at 32 and 96. Back
    // from 100 to 10, f is -4 and ((-4 + 90 - 1) >> 6) + 1 finds the same two.
    const int32_t crossings = upward ? ((db - f) >> 6) + 1 : ((f - db - 1) >> 6) + 1;
    if (crossings <= 0)
        return;
    const int8_t dir = upward ? 1 : -1;
    // a at b = c - 1/2: a0 + R(da * (2d -+ 1) / (2|db|)), d = |c - b0|, halves away from zero;
    // carried exactly from one crossing to the next.
    const int64_t da = static_cast<int64_t>(a1) - a0;
    const int64_t divisor = 2 * static_cast<int64_t>(upward ? db : -db);
    const int64_t distance = upward ? f : -f;
    int64_t q;
    int64_t r;
    // With a and b both going from 0 to 64, da is 64, the divisor 128 and the numerator 64 * 63 =
    // 4032, so q is 31 and r is 64. That exact half rounds up to position 32: pixel 0, frac 32.
    monoFloorDivide(da * (upward ? 2 * distance - 1 : 2 * distance + 1), divisor, &q, &r);
    int64_t stepQ;
    int64_t stepR;
    monoFloorDivide(da * 128, divisor, &stepQ, &stepR);
    tagCStaticArray* store = state->store;
    int32_t line = (b0 + f) >> 6;
    tagCgMonoCell cell = {};
    for (int32_t i = 0; i < crossings; ++i) {
        // q is a floor, so under a negative q an exact half already has the value farther from
        // zero and isn't raised.
        const int64_t rounded = q + (2 * r > divisor || (2 * r == divisor && q >= 0) ? 1 : 0);
        const int32_t position = static_cast<int32_t>(a0 + rounded);
        // The shift rounds down and the mask matches it: position -1 is pixel -1 with frac 63.
        cell.pixel = static_cast<int16_t>(position >> 6);
        cell.line = static_cast<int16_t>(line);
        cell.frac = static_cast<int8_t>(position & 63);
        cell.dir = dir;
        cell.flags = state->newCellFlags;
        // Only a chord's first crossing can pair with the one before it, since its later ones lie
        // on other lines. A contourFirst other than -1 means that lastCell belongs to this
        // contour.
        if (i == 0 && checkStub && state->contourFirst != -1
            && fgMonRenIsStub(&state->lastCell, &cell)) {
            cell.flags |= kMonoCellStub;
            if (state->last >= 0 && static_cast<uint32_t>(state->last) < store->base.count)
                monoMarkStub(store, static_cast<uint32_t>(state->last));
        }
        if (state->contourFirst == -1)
            state->contourFirst = static_cast<int32_t>(store->base.count);
        fgCellAppend(store, &cell);
        ++state->count;
        line += dir;
        q += stepQ;
        r += stepR;
        // Both remainders are below the divisor, so one carry is enough.
        if (r >= divisor) {
            ++q;
            r -= divisor;
        }
    }
    state->last = static_cast<int32_t>(store->base.count) - 1;
    state->lastCell = cell;
}

int32_t fgMonRenRender(tagCgMonoRenderer* renderer, tagCgOutline* outline, tagCgMonoSegCells* cells,
                       tagCgRenBounds* bounds, const tagCgItalicBlues* italic)
{
    tagCStaticArray* store = cells->base.store;
    store->error = kFgErrNone;
    store->base.vt->clear(&store->base);
    tagCgMonoLineState rows = {store, 0, -1, 0, {}, kMonoCellHorizontal};
    tagCgMonoLineState columns = {store, 0, -1, 0, {}, 0};
    // The points are taken by value: the slant must not reach current, or the next chord would
    // slant the shared end point again. The bounds take the slanted points.
    auto piece = [&](tagCgRenPoint from, tagCgRenPoint to, uint8_t checkStub) {
        if (italic) {
            from.x += italic->vt->GetShiftValue(italic, from.y);
            to.x += italic->vt->GetShiftValue(italic, to.y);
        }
        if (bounds) {
            fgRenRecordBounds(&renderer->base, &from);
            fgRenRecordBounds(&renderer->base, &to);
        }
        fgMonRenRenderLine(renderer, from.x, from.y, to.x, to.y, checkStub, &rows);
        fgMonRenRenderLine(renderer, from.y, from.x, to.y, to.x, checkStub, &columns);
    };
    const tagCgRenChordPolicy policy{kMonoFlattenTolerance};
    tagCgRenPoint current = {0, 0};
    for (uint32_t c = 0; c < outline->contourCount; ++c) {
        rows.contourFirst = -1;
        columns.contourFirst = -1;
        const bool inRange = fgRenForEachPoint(outline, c, [&](const tagCgPoint& p) {
            const tagCgRenPoint to = {p.x, p.y};
            const uint8_t checkStub = renderer->stubMarking;
            // Only a curve's first piece is tested against the crossing before it.
            auto curvePiece = [&](const tagCgRenPoint& from, const tagCgRenPoint& end,
                                  int32_t index) { piece(from, end, index == 0 ? checkStub : 0); };
            if (p.type == kGlPtLine)
                piece(current, to, checkStub);
            else if (p.type == kGlPtCubic)
                fgRenFlattenCubic(&renderer->base, current, tagCgRenPoint{p.c1x, p.c1y},
                                  tagCgRenPoint{p.c2x, p.c2y}, to, policy, false, curvePiece);
            else if (p.type == kGlPtQuadratic)
                fgRenFlattenQuadratic(&renderer->base, current, tagCgRenPoint{p.c1x, p.c1y}, to,
                                      policy, false, curvePiece);
            // A point of any other type draws nothing and just moves the current position.
            current = to;
        });
        if (!inRange) {
            if (bounds)
                *bounds = renderer->base.box;
            return kFgErrGeneral;
        }
        // Once the store has failed the remaining contours are dropped, so the bounds cover only
        // the points seen so far.
        if (store->error != kFgErrNone)
            break;
        if (renderer->stubMarking) {
            monoContourEndStub(&rows);
            monoContourEndStub(&columns);
        }
    }
    if (bounds)
        *bounds = renderer->base.box;
    return store->error;
}

int32_t fgMonSCelRender(tagCgSegCells* cells, tagCgOutline* outline, tagCgRenBounds* bounds)
{
    tagCgMonoSegCells* mono = reinterpret_cast<tagCgMonoSegCells*>(cells);
    tagCArray* array = &cells->store->base;
    array->vt->clear(array);
    mono->horizontalCount = 0;
    tagCgMonoRenderer renderer;
    fgMonRen_ct(&renderer, mono->stubHandling);
    const int32_t status = fgMonRenRender(&renderer, outline, mono, bounds, mono->italic);
    renderer.base.vt->dt(&renderer.base);
    return status;
}
