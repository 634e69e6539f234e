// The one-bit converter's Sweep: partition and ordering of the crossing cells, the row and
// column passes, drop-out control.
#include "fontraster/CArray.h"
#include "fontraster/CgBlues.h"
#include "fontraster/CgCellStore.h"
#include "fontraster/CgMonoSegCells.h"
#include "fontraster/CgSweptPixelMap.h"

#include <array>
#include <cstring>

namespace {

inline bool sweepIsHorizontal(const uint8_t* element)
{
    tagCgMonoCell cell;
    std::memcpy(&cell, element, sizeof cell);
    return (cell.flags & kMonoCellHorizontal) != 0;
}

// One pixel's crossings ordered by frac, in the cells' buffer or, for more than it holds, in the
// store itself (heap-sorted in place: the order of equal fracs is free there).
struct tagSweepGroup
{
    const tagCgMonoPixelEntry* buffer; // null: read from the store
    tagCgCellAccess access;
    uint32_t first; // store index of the group's first cell

    tagCgMonoPixelEntry at(int32_t k) const
    {
        if (buffer)
            return buffer[k];
        tagCgMonoCell cell;
        std::memcpy(&cell, access.at(first + static_cast<uint32_t>(k)), sizeof cell);
        return tagCgMonoPixelEntry{cell.frac, cell.dir, cell.flags};
    }
};

int8_t sweepFracAt(const tagCgCellAccess& access, uint32_t index)
{
    tagCgMonoCell cell;
    std::memcpy(&cell, access.at(index), sizeof cell);
    return cell.frac;
}

void sweepSwap(const tagCgCellAccess& access, uint32_t a, uint32_t b)
{
    uint8_t held[8];
    std::memcpy(held, access.at(a), 8);
    std::memcpy(access.at(a), access.at(b), 8);
    std::memcpy(access.at(b), held, 8);
}

// Restores the max-heap by frac below root. root and child count from first, so the children of
// root are 2 * root + 1 and 2 * root + 2.
void sweepSiftDown(const tagCgCellAccess& access, uint32_t first, uint32_t root, uint32_t size)
{
    for (;;) {
        uint32_t child = 2 * root + 1;
        if (child >= size)
            return;
        if (child + 1 < size
            && sweepFracAt(access, first + child) < sweepFracAt(access, first + child + 1))
            ++child;
        if (sweepFracAt(access, first + root) >= sweepFracAt(access, first + child))
            return;
        sweepSwap(access, first + root, first + child);
        root = child;
    }
}

// Builds the heap from the last parent upward, then keeps moving the largest frac to the end of a
// shrinking range. The exchanges stay inside one pixel's cells, so the store's order by line and
// pixel is kept, and no extra memory is needed however many crossings meet in the pixel.
void sweepHeapSortByFrac(const tagCgCellAccess& access, uint32_t first, uint32_t size)
{
    for (uint32_t i = size / 2; i-- > 0;)
        sweepSiftDown(access, first, i, size);
    for (uint32_t end = size; end-- > 1;) {
        sweepSwap(access, first, first + end);
        sweepSiftDown(access, first, 0, end);
    }
}

// Sets (pixel, line) of a pass through the sink: columns swap the axes.
inline void sweepPoint(tagCgSweptPixelMap* sink, bool horizontal, int32_t pixel, int32_t line)
{
    if (horizontal)
        sink->vt->pointPixel(sink, pixel, line);
    else
        sink->vt->pointPixel(sink, line, pixel);
}

// Pixels from..to of a row pass's line, through the run call when the sink has one.
void sweepRowRun(tagCgSweptPixelMap* sink, int32_t from, int32_t to, int32_t line)
{
    const sgSweptPixelMapTable* ops = sink->vt;
    if (!ops->putRun) {
        ops->pointPixel(sink, from, line);
        for (int32_t x = from; x <= to; ++x) {
            ops->onPixel(sink);
            ops->skipPixels(sink, 1);
        }
        return;
    }
    // The run's levels, all full, handed over in pieces of this table's size.
    static constexpr int32_t kFull = 64;
    static constexpr std::array<uint16_t, kFull> full = [] {
        std::array<uint16_t, kFull> levels{};
        levels.fill(kCgGrayFull);
        return levels;
    }();
    // A run of 150 pixels goes out as 64, 64 and 22. The counter is 64 bits wide so that adding 64
    // near the top of the int32_t range can't overflow. With from beyond to, nothing is handed
    // over.
    for (int64_t x = from; x <= to; x += kFull) {
        const int64_t left = int64_t{to} - x + 1;
        ops->putRun(sink, static_cast<int32_t>(x), line, full.data(),
                    static_cast<int32_t>(left < kFull ? left : kFull));
    }
}

} // namespace

// Moves the row cells to the front, then orders the two parts separately, since each pass reads
// only its own. With column and row cells as V H V H, the first exchange gives H H V V; front then
// stops at 2 and back at 1, and horizontalCount becomes 2.
void fgMonSCelQSort(tagCgMonoSegCells* cells)
{
    cells->horizontalCount = 0;
    tagCStaticArray* store = cells->base.store;
    const uint32_t n = store->base.count;
    if (n < 1)
        return;
    const tagCgCellAccess access = fgCellAccess(store, 8);
    // Signed and 64 bits wide, because back reaches -1 when there is no row cell.
    int64_t front = 0;
    int64_t back = static_cast<int64_t>(n) - 1;
    for (;;) {
        while (front < n && sweepIsHorizontal(access.at(static_cast<uint32_t>(front))))
            ++front;
        if (front >= n)
            break;
        while (back >= 0 && !sweepIsHorizontal(access.at(static_cast<uint32_t>(back))))
            --back;
        if (back < front)
            break;
        cells->base.vt->Swap(&cells->base, access.at(static_cast<uint32_t>(front)),
                             access.at(static_cast<uint32_t>(back)));
        ++front;
    }
    const uint32_t h = static_cast<uint32_t>(front);
    cells->horizontalCount = static_cast<int32_t>(h);
    if (!fgMonSCelQSort_int(cells, store, 0, h))
        fgSgCellSort_int(&cells->base, store, 0, h);
    if (!fgMonSCelQSort_int(cells, store, h, n - h))
        fgSgCellSort_int(&cells->base, store, h, n - h);
}

bool fgMonSCelQSort_int(tagCgMonoSegCells*, tagCStaticArray* store, uint32_t first, uint32_t count)
{
    // Besides saving work, this keeps the inclusive last index below from wrapping when count is
    // 0.
    if (count < 2)
        return true;
    tagCArray* array = &store->base;
    uint8_t* storage = static_cast<uint8_t*>(array->vt->get_array(array));
    if (!storage)
        return false;
    return fgCellQuickSort(storage, first, first + count - 1);
}

// The gap lies between the centres of pixels q - 1 and q. If either is on, the stroke is already
// visible there and nothing is drawn, bold extension included. q is tested first so that the sink
// stands at q - 1 when the pixel is set. In a row with q 10, left extension 1 and right extension
// 2, pixels 9, 8, 10 and 11 are set in that order.
void fgMonSCelControlDrop_out(tagCgMonoSegCells* cells, tagCgSweptPixelMap* sink,
                              uint8_t horizontal, int32_t q, int32_t line)
{
    const sgSweptPixelMapTable* ops = sink->vt;
    sweepPoint(sink, horizontal, q, line);
    if (ops->isOn(sink))
        return;
    sweepPoint(sink, horizontal, q - 1, line);
    if (ops->isOn(sink))
        return;
    ops->onPixel(sink);
    const tagCgBoldBlues* bold = cells->bold;
    if (!bold)
        return;
    // Toward smaller index first, then toward larger: left, right in a row; down, up in a column.
    const int32_t below = horizontal ? bold->leftExtension : bold->downExtension;
    const int32_t above = horizontal ? bold->rightExtension : bold->upExtension;
    if (horizontal) {
        for (int32_t k = 1; k <= below; ++k) {
            sweepPoint(sink, true, q - 1 - k, line);
            ops->onPixel(sink);
        }
        for (int32_t k = 1; k <= above; ++k) {
            sweepPoint(sink, true, q - 1 + k, line);
            ops->onPixel(sink);
        }
        return;
    }
    for (int32_t k = 1; k <= above; ++k) {
        sweepPoint(sink, false, q - 1 + k, line);
        ops->onPixel(sink);
    }
    for (int32_t k = 1; k <= below; ++k) {
        sweepPoint(sink, false, q - 1 - k, line);
        ops->onPixel(sink);
    }
}

// Needs the cells ordered by line, then pixel. It takes one pixel's crossings at a time and adds
// up their dir; a span lasts from where the sum leaves zero to where it returns. The pixel centre
// falls between frac 31 and 32, and a pixel is lit when a span covers it. A span that covers no
// centre is a gap: a left gap lies before the centre of its pixel, a right gap after it. Right
// gaps wait in pendingRight, because the next pixel's crossings may settle the same place.
void fgMonSCelSweep_int(tagCgMonoSegCells* cells, tagCgSweptPixelMap* sink, uint8_t horizontal,
                        tagCStaticArray* store, uint32_t first, int32_t count)
{
    if (count <= 0)
        return;
    const tagCgCellAccess access = fgCellAccess(store, 8);
    const sgSweptPixelMapTable* ops = sink->vt;
    const tagCgBoldBlues* bold = cells->bold;
    const bool dropOut = cells->dropOutControl != 0;
    const bool stubs = cells->stubHandling != 0;
    const uint32_t end = first + static_cast<uint32_t>(count);
    auto cellAt = [&](uint32_t index) {
        tagCgMonoCell cell;
        std::memcpy(&cell, access.at(index), sizeof cell);
        return cell;
    };
    uint32_t i = first;
    while (i < end) {
        // Winding and the open span start anew for each line, so an unclosed span doesn't run into
        // the next one.
        const int16_t line = cellAt(i).line;
        int32_t winding = 0;
        int32_t pendingRight = 0;
        int32_t windingAfterPrevious = 0;
        int32_t previous = 0;
        int32_t spanPixel = 0; // the open span's opening pixel, frac and stub mark
        int32_t spanFrac = 0;
        bool spanStub = false;
        while (i < end) {
            const tagCgMonoCell head = cellAt(i);
            if (head.line != line)
                break;
            const int32_t p = head.pixel;
            uint32_t j = i + 1;
            while (j < end) {
                const tagCgMonoCell next = cellAt(j);
                if (next.line != line || next.pixel != head.pixel)
                    break;
                ++j;
            }
            const int32_t n = static_cast<int32_t>(j - i);
            tagSweepGroup group{nullptr, access, i};
            // Insertion sort into the shared buffer, which is valid for this group only. The
            // strict comparison leaves equal fracs in store order.
            if (n <= kMonoPixelBufferEntries) {
                tagCgMonoPixelEntry* buffer = cells->buffer;
                for (int32_t k = 0; k < n; ++k) {
                    const tagCgMonoCell c = cellAt(i + static_cast<uint32_t>(k));
                    const tagCgMonoPixelEntry entry = {c.frac, c.dir, c.flags};
                    int32_t m = k;
                    while (m > 0 && buffer[m - 1].frac > entry.frac) {
                        buffer[m] = buffer[m - 1];
                        --m;
                    }
                    buffer[m] = entry;
                }
                group.buffer = buffer;
            } else {
                sweepHeapSortByFrac(access, i, static_cast<uint32_t>(n));
            }

            bool runEmpty = true;
            int32_t runFirst = 0;
            int32_t runLast = 0;
            bool lit = false;
            int32_t leftGaps = 0;
            int32_t e = 0;
            bool spanRunsOn = false;
            // A span from an earlier pixel is still open. Crossings are used up until it closes;
            // those from e on belong to spans that begin in this pixel.
            if (winding != 0) {
                int32_t k = 0;
                for (; k < n; ++k) {
                    winding += group.at(k).dir;
                    if (winding == 0)
                        break;
                }
                if (k == n) {
                    // The span goes on past this pixel. Other crossings now lie between its
                    // opening and its close, so the opening mark can't form a stub pair any more;
                    // its pixel and frac stay.
                    spanStub = false;
                    spanRunsOn = true;
                } else {
                    const tagCgMonoPixelEntry closing = group.at(k);
                    // Opened at pixel 3, frac 40 and closed at pixel 4, frac 10, the span has
                    // runFirst 4 and runLast 3: the run is empty and counts as a left gap of pixel
                    // 4. Closed at frac 32 instead, it would light pixel 4.
                    runFirst = spanFrac <= 31 ? spanPixel : spanPixel + 1;
                    runLast = p - 1;
                    runEmpty = runFirst >= p;
                    if (closing.frac >= 32) {
                        if (runEmpty)
                            runFirst = p;
                        runLast = p;
                        runEmpty = false;
                        lit = true;
                    }
                    if (runEmpty && closing.frac <= 31) {
                        const bool stubPair = stubs && spanStub && (closing.flags & kMonoCellStub);
                        leftGaps = stubPair ? 0 : 1;
                    }
                    e = k + 1;
                }
            }
            if (!spanRunsOn) {
                int32_t rightGaps = 0;
                int32_t openFrac = 0;
                bool openStub = false;
                // A span closing by frac 31 is a left gap, one opening by 31 and closing later
                // lights the pixel, and one opening from 32 on is a right gap. Beside a lit pixel
                // a right gap isn't counted, since drop-out control would find that pixel on.
                for (int32_t k = e; k < n; ++k) {
                    const tagCgMonoPixelEntry entry = group.at(k);
                    if (winding == 0) {
                        openFrac = entry.frac;
                        openStub = (entry.flags & kMonoCellStub) != 0;
                    }
                    winding += entry.dir;
                    if (winding != 0)
                        continue;
                    const bool stubPair = stubs && openStub && (entry.flags & kMonoCellStub);
                    if (entry.frac <= 31) {
                        if (!stubPair)
                            ++leftGaps;
                    } else if (openFrac <= 31) {
                        if (runEmpty)
                            runFirst = p;
                        runLast = p;
                        runEmpty = false;
                        lit = true;
                    } else if (!lit && !stubPair) {
                        ++rightGaps;
                    }
                }
                // Bold extensions widen the runs of the row pass; the column pass sets its run
                // ends without them.
                if (!runEmpty && horizontal) {
                    int32_t from = runFirst;
                    int32_t to = runLast;
                    if (bold) {
                        from -= bold->leftExtension;
                        to += bold->rightExtension;
                    }
                    sweepRowRun(sink, from, to, line);
                } else if (!runEmpty) {
                    // Rows between the ends were set by the row pass.
                    ops->pointPixel(sink, line, runFirst);
                    if (!ops->isOn(sink))
                        ops->onPixel(sink);
                    if (runLast > runFirst) {
                        ops->pointPixel(sink, line, runLast);
                        if (!ops->isOn(sink))
                            ops->onPixel(sink);
                    }
                } else if (dropOut && (leftGaps != 0 || pendingRight != 0)) {
                    // A left gap of p and a right gap of p - 1 lie between the same two centres,
                    // so one call serves both. A run drawn above ends at p - 1 or p, which leaves
                    // no gap to fill here.
                    fgMonSCelControlDrop_out(cells, sink, horizontal, p, line);
                }
                if (winding != 0) {
                    spanPixel = p;
                    spanFrac = openFrac;
                    spanStub = openStub;
                }
                previous = p;
                pendingRight = rightGaps;
                windingAfterPrevious = winding;
            }
            // A right gap is left to the next group if that is the neighbouring pixel or if a span
            // is still open, whose run then starts at previous + 1. Otherwise, as at the end of a
            // line, it is settled now and cleared, or the next group would act on it again at its
            // own pixel.
            if (dropOut && pendingRight != 0) {
                bool keep = false;
                if (j < end) {
                    const tagCgMonoCell next = cellAt(j);
                    keep = next.line == line
                           && (next.pixel <= previous + 1 || windingAfterPrevious != 0);
                }
                if (!keep) {
                    fgMonSCelControlDrop_out(cells, sink, horizontal, previous + 1, line);
                    pendingRight = 0;
                }
            }
            i = j;
        }
    }
}

// The sort has to come first: it sets horizontalCount, which divides the store between the passes.
// Rows go before columns because the column pass sets just the ends of its runs and because its
// drop-out test looks at pixels the rows have already set.
void fgMonSCelSweep(tagCgSegCells* cells, tagCgSweptPixelMap* sink)
{
    tagCgMonoSegCells* mono = reinterpret_cast<tagCgMonoSegCells*>(cells);
    fgMonSCelQSort(mono);
    const uint32_t n = cells->store->base.count;
    const uint32_t h = static_cast<uint32_t>(mono->horizontalCount);
    fgMonSCelSweep_int(mono, sink, 1, cells->store, 0, static_cast<int32_t>(h));
    fgMonSCelSweep_int(mono, sink, 0, cells->store, h, static_cast<int32_t>(n - h));
}
