#include "fontraster/CgSegCells.h"

#include "fontraster/CArray.h"
#include "fontraster/CgCellStore.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgRenFlatten.h"
#include "fontraster/PIHooks.h"

#include <cstring>

const sgSegCellsTable sgSegCells = {fgSgCell_dt, fgSgCellRender, fgSgCellSweep, fgSgCellSortInPixel,
                                    fgSgCellSwap};
const sgRendererTable sgRenderer = {fgRen_dt};

void fgSgCell_ct(tagCgSegCells* cells, tagCStaticArray* store)
{
    cells->vt = &sgSegCells;
    cells->store = store;
    cells->elementSize = 4;
}

void fgSgCell_dt(tagCgSegCells*) {}

int32_t fgSgCellRender(tagCgSegCells*, tagCgOutline*, tagCgRenBounds*)
{
    return kFgErrGeneral;
}

void fgSgCellSweep(tagCgSegCells*, tagCgSweptPixelMap*) {}

void fgSgCellSortInPixel(tagCgSegCells*, tagCStaticArray*, uint32_t, uint32_t) {}

void fgSgCellSwap(tagCgSegCells*, void* a, void* b)
{
    uint8_t held[4];
    std::memcpy(held, a, 4);
    std::memcpy(a, b, 4);
    std::memcpy(b, held, 4);
}

namespace {

// A range of store indices whose keys lie in [lo, hi].
struct tagSgSortRange
{
    uint32_t first;
    uint32_t last;
    int64_t lo;
    int64_t hi;
};

// Each level halves a 32-bit key interval, so at most 33 ranges are ever pending.
constexpr int32_t kSgSortStack = 50;

// Adds bias to the pixel half of every key in [first, first + count), in 16 bits.
void sgBiasPixels(const tagCgCellAccess& access, uint32_t first, uint32_t count, int32_t bias)
{
    for (uint32_t i = first; i < first + count; ++i) {
        uint8_t* element = access.at(i);
        const uint16_t pixel = static_cast<uint16_t>(fgCellPixel(element));
        fgCellSetPixel(element, static_cast<int16_t>(static_cast<uint16_t>(pixel + bias)));
    }
}

} // namespace

void fgSgCellSort(tagCgSegCells* cells)
{
    fgSgCellSort_int(cells, cells->store, 0, cells->store->base.count);
}

void fgSgCellSort_int(tagCgSegCells* cells, tagCStaticArray* store, uint32_t first, uint32_t count)
{
    if (count < 2)
        return;
    const tagCgCellAccess access = fgCellAccess(store, static_cast<uint32_t>(cells->elementSize));
    int32_t lowestPixel = 0;
    for (uint32_t i = first; i < first + count; ++i) {
        const int32_t pixel = fgCellPixel(access.at(i));
        if (pixel < lowestPixel)
            lowestPixel = pixel;
    }
    const int32_t bias = -lowestPixel;
    if (bias != 0)
        sgBiasPixels(access, first, count, bias);

    int32_t lowest = fgCellKey(access.at(first));
    int32_t highest = lowest;
    for (uint32_t i = first + 1; i < first + count; ++i) {
        const int32_t key = fgCellKey(access.at(i));
        lowest = key < lowest ? key : lowest;
        highest = key > highest ? key : highest;
    }

    tagSgSortRange stack[kSgSortStack];
    int32_t top = 0;
    tagSgSortRange range = {first, first + count - 1,
                            static_cast<int64_t>(lowest) & ~static_cast<int64_t>(0xFFFF),
                            static_cast<int64_t>(highest) | 0xFFFF};
    for (;;) {
        const int64_t split = (range.lo + range.hi + 1) >> 1;
        int64_t i = range.first;
        int64_t j = range.last;
        for (;;) {
            while (i <= j && fgCellKey(access.at(static_cast<uint32_t>(i))) < split)
                ++i;
            while (i <= j && fgCellKey(access.at(static_cast<uint32_t>(j))) >= split)
                --j;
            if (i > j)
                break;
            cells->vt->Swap(cells, access.at(static_cast<uint32_t>(i)),
                            access.at(static_cast<uint32_t>(j)));
            ++i;
            --j;
        }
        const uint32_t mid = static_cast<uint32_t>(i); // first index of the right part
        if (static_cast<int64_t>(range.last) - i + 1 >= 2) {
            if (split == range.hi)
                cells->vt->SortInPixel(cells, store, mid, range.last);
            else if (top < kSgSortStack)
                stack[top++] = tagSgSortRange{mid, range.last, split, range.hi};
        }
        if (i - static_cast<int64_t>(range.first) >= 2) {
            if (split == range.lo + 1) {
                cells->vt->SortInPixel(cells, store, range.first, mid - 1);
            } else {
                range = tagSgSortRange{range.first, mid - 1, range.lo, split - 1};
                continue;
            }
        }
        if (top == 0)
            break;
        range = stack[--top];
    }
    if (bias != 0)
        sgBiasPixels(access, first, count, -bias);
}

// Renderer base.

tagCgRenderer* fgRen_ct(tagCgRenderer* renderer)
{
    renderer->vt = &sgRenderer;
    renderer->box = tagCgRenBounds{-32768, 32767, 32767, -32768};
    renderer->depth = kRenSubdivisionDepth;
    return renderer;
}

void fgRen_dt(tagCgRenderer*) {}

void fgRenRecordBounds(tagCgRenderer* renderer, const tagCgRenPoint* point)
{
    tagCgRenBounds& box = renderer->box;
    const int32_t left = point->x >> 6;
    const int32_t bottom = point->y >> 6;
    const int32_t right = static_cast<int32_t>((static_cast<int64_t>(point->x) + 63) >> 6);
    const int32_t top = static_cast<int32_t>((static_cast<int64_t>(point->y) + 63) >> 6);
    if (left < box.left)
        box.left = static_cast<int16_t>(left);
    if (bottom < box.bottom)
        box.bottom = static_cast<int16_t>(bottom);
    if (right > box.right)
        box.right = static_cast<int16_t>(right);
    if (top > box.top)
        box.top = static_cast<int16_t>(top);
}

namespace {

// The export's own flattening: midpoints truncate toward zero, and a piece is taken only when
// both its extents lie between 1 and 63 units, so an axis-parallel chord is halved to the limit.
struct tagCgRenExportPolicy
{
    static int32_t mid(int32_t a, int32_t b)
    {
        return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
    }
    static bool within(int32_t d) { return (d >= 1 && d <= 63) || (d <= -1 && d >= -63); }
    bool take(const tagCgRenPoint& from, const tagCgRenPoint& to) const
    {
        return within(to.x - from.x) && within(to.y - from.y);
    }
};

} // namespace

int32_t fgRenComputeSegments(tagCgRenderer* renderer, tagCgOutline* outline, uint32_t contour,
                             tagCArray* points)
{
    points->vt->clear(points);
    if (contour >= outline->contourCount)
        return kFgErrGeneral;
    const uint32_t size = fgOutSize(outline, contour);
    if (size == 0)
        return kFgErrNone;
    int32_t error = kFgErrNone;
    auto append = [&](const tagCgRenPoint& p) {
        if (error != kFgErrNone)
            return;
        int32_t xy[2] = {p.x, p.y};
        error = points->vt->insert(points, 0xFFFFFFFFu, xy, nullptr);
        if (error != kFgErrNone)
            error = kFgErrNoMemory;
    };
    const tagCgRenExportPolicy policy;
    tagCgRenPoint current = {0, 0};
    tagCgOutlineCursor cursor;
    fgOutBegin(outline, contour, &cursor);
    for (uint32_t k = 0; k < size && error == kFgErrNone; ++k, fgOutSeek(outline, &cursor, 1)) {
        const tagCgPoint& p = *fgOutAt(outline, &cursor);
        const tagCgRenPoint to = {p.x, p.y};
        auto emit = [&](const tagCgRenPoint&, const tagCgRenPoint& end, int32_t) { append(end); };
        if (p.type == kGlPtMove || p.type == kGlPtLine)
            append(to);
        else if (p.type == kGlPtCubic)
            fgRenFlattenCubic(renderer, current, tagCgRenPoint{p.c1x, p.c1y},
                              tagCgRenPoint{p.c2x, p.c2y}, to, policy, false, emit);
        else if (p.type == kGlPtQuadratic)
            fgRenFlattenQuadratic(renderer, current, tagCgRenPoint{p.c1x, p.c1y}, to, policy, false,
                                  emit);
        current = to;
    }
    return error;
}

namespace {

constexpr int32_t kCellQuickSortStack = 50;

struct tagCgQuickCell
{
    uint8_t* storage;

    int32_t key(uint32_t i) const { return fgCellKey(storage + static_cast<size_t>(i) * 8); }
    uint64_t load(uint32_t i) const
    {
        uint64_t v;
        std::memcpy(&v, storage + static_cast<size_t>(i) * 8, 8);
        return v;
    }
    void store(uint32_t i, uint64_t v) const
    {
        std::memcpy(storage + static_cast<size_t>(i) * 8, &v, 8);
    }
    void swap(uint32_t a, uint32_t b) const
    {
        const uint64_t held = load(a);
        store(a, load(b));
        store(b, held);
    }
    static int32_t keyOf(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
};

// The pixel is the low 16 bits of the cell read as one little-endian word.
void quickBias(const tagCgQuickCell& cells, uint32_t first, uint32_t last, int32_t bias)
{
    for (uint32_t i = first; i <= last; ++i) {
        const uint64_t v = cells.load(i);
        const uint64_t pixel = static_cast<uint16_t>(static_cast<uint16_t>(v) + bias);
        cells.store(i, (v & ~static_cast<uint64_t>(0xFFFF)) | pixel);
    }
}

bool quickSortBiased(const tagCgQuickCell& cells, uint32_t first, uint32_t last)
{
    struct Range
    {
        uint32_t lo;
        uint32_t hi;
    };
    Range stack[kCellQuickSortStack];
    int32_t top = 0;
    uint32_t lo = first;
    uint32_t hi = last;
    for (;;) {
        if (hi - lo <= 6) {
            for (uint32_t i = lo + 1; i <= hi; ++i) {
                const uint64_t moving = cells.load(i);
                const int32_t key = tagCgQuickCell::keyOf(moving);
                uint32_t j = i;
                while (j > lo && cells.key(j - 1) > key) {
                    cells.store(j, cells.load(j - 1));
                    --j;
                }
                cells.store(j, moving);
            }
            if (top == 0)
                return true;
            --top;
            lo = stack[top].lo;
            hi = stack[top].hi;
            continue;
        }
        cells.swap((lo + hi) >> 1, lo + 1);
        if (cells.key(lo) > cells.key(hi))
            cells.swap(lo, hi);
        if (cells.key(lo + 1) > cells.key(hi))
            cells.swap(lo + 1, hi);
        if (cells.key(lo) > cells.key(lo + 1))
            cells.swap(lo, lo + 1);
        const int32_t pivot = cells.key(lo + 1);
        uint32_t i = lo + 1;
        uint32_t j = hi;
        for (;;) {
            do
                ++i;
            while (cells.key(i) < pivot);
            do
                --j;
            while (cells.key(j) > pivot);
            if (i > j)
                break;
            cells.swap(i, j);
        }
        // The median of three bounds both scans: key[hi] >= pivot stops i, key[lo + 1] stops j.
        if (i < hi) {
            if (top == kCellQuickSortStack)
                return false;
            stack[top++] = Range{i, hi};
        }
        hi = i - 1; // never below lo + 1: the pivot's cell stays on the left
    }
}

} // namespace

bool fgCellQuickSort(uint8_t* storage, uint32_t first, uint32_t last)
{
    if (last <= first)
        return true;
    const tagCgQuickCell cells{storage};
    int32_t lowestPixel = 0;
    for (uint32_t i = first; i <= last; ++i) {
        const int32_t pixel = static_cast<int16_t>(static_cast<uint16_t>(cells.load(i)));
        lowestPixel = pixel < lowestPixel ? pixel : lowestPixel;
    }
    const int32_t bias = -lowestPixel;
    if (bias != 0)
        quickBias(cells, first, last, bias);
    const bool ordered = quickSortBiased(cells, first, last);
    if (bias != 0)
        quickBias(cells, first, last, -bias);
    return ordered;
}

namespace {

constexpr uint32_t kCellInsertionLimit = 48;

inline int16_t orderLine(const uint8_t* cell)
{
    int16_t line;
    std::memcpy(&line, cell + 2, sizeof line);
    return line;
}

} // namespace

namespace {

// One stable counting pass: the n cells of from, placed in to in the order of key (0..buckets).
// The two halves are counted and placed side by side: neighbouring cells often share a bucket,
// and with one array each increment would wait for the last. A bucket's cells of the first
// half go before those of the second, which keeps the pass stable.
template <class From, class To, class Key>
void placeByKey(const From& from, const To& to, uint32_t n, int32_t buckets, const Key& key)
{
    uint32_t first[kCellBucketLines];
    uint32_t second[kCellBucketLines];
    for (int32_t b = 0; b < buckets; ++b)
        first[b] = second[b] = 0;
    const uint32_t half = n / 2;
    for (uint32_t i = 0; i < half; ++i) {
        ++first[key(from(i))];
        ++second[key(from(half + i))];
    }
    if (n & 1)
        ++second[key(from(n - 1))];
    uint32_t start = 0;
    for (int32_t b = 0; b < buckets; ++b) {
        const uint32_t inFirst = first[b];
        const uint32_t inSecond = second[b];
        first[b] = start;
        second[b] = start + inFirst;
        start += inFirst + inSecond;
    }
    for (uint32_t i = 0; i < half; ++i) {
        const uint64_t a = from(i);
        const uint64_t z = from(half + i);
        to(first[key(a)]++, a);
        to(second[key(z)]++, z);
    }
    if (n & 1) {
        const uint64_t z = from(n - 1);
        to(second[key(z)]++, z);
    }
}

// Two stable counting passes through a scratch copy on the stack, by pixel and then by line: no
// comparisons, so no mispredicted branches, and equal keys keep the order they were written in.
// lowest* are the smallest pixel and line, the ranges at most kCellBucketLines wide.
void orderByCounting(uint8_t* storage, uint32_t n, int32_t lowestPixel, int32_t pixels,
                     int32_t lowestLine, int32_t lines)
{
    uint64_t scratch[kCellScratchCells];
    const tagCgQuickCell cells{storage};
    auto pixelOf = [lowestPixel](uint64_t v) {
        return static_cast<int16_t>(static_cast<uint16_t>(v)) - lowestPixel;
    };
    auto lineOf = [lowestLine](uint64_t v) {
        return static_cast<int16_t>(static_cast<uint16_t>(v >> 16)) - lowestLine;
    };
    placeByKey([&cells](uint32_t i) { return cells.load(i); },
               [&scratch](uint32_t i, uint64_t v) { scratch[i] = v; }, n, pixels, pixelOf);
    placeByKey([&scratch](uint32_t i) { return scratch[i]; },
               [&cells](uint32_t i, uint64_t v) { cells.store(i, v); }, n, lines, lineOf);
}

// Buckets for ordering in one pass: a small glyph's box, one bucket per pixel of it.
constexpr int32_t kCellBoxBuckets = 4096;
constexpr uint32_t kCellBoxShare = 4;

// One stable counting pass by the cell's place in the box, line by line (lowest* the box's
// first pixel and line): the same order as the two passes of orderByCounting at half their work
// on the cells, where the box is small against the cells.
void orderByBox(uint8_t* storage, uint32_t n, int32_t lowestPixel, int32_t pixels,
                int32_t lowestLine, int32_t lines)
{
    uint32_t start[kCellBoxBuckets];
    const int32_t buckets = pixels * lines;
    std::memset(start, 0, sizeof start[0] * static_cast<size_t>(buckets));
    uint64_t scratch[kCellScratchCells];
    std::memcpy(scratch, storage, static_cast<size_t>(n) * 8);
    // The pixel and the line lie in the box, so the bucket lies in 0 .. buckets - 1.
    auto bucketOf = [lowestPixel, pixels, lowestLine](uint64_t v) {
        const int32_t pixel = static_cast<int16_t>(static_cast<uint16_t>(v)) - lowestPixel;
        const int32_t line = static_cast<int16_t>(static_cast<uint16_t>(v >> 16)) - lowestLine;
        return line * pixels + pixel;
    };
    for (uint32_t i = 0; i < n; ++i)
        ++start[bucketOf(scratch[i])];
    uint32_t at = 0;
    for (int32_t b = 0; b < buckets; ++b) {
        const uint32_t inBucket = start[b];
        start[b] = at;
        at += inBucket;
    }
    const tagCgQuickCell cells{storage};
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t v = scratch[i];
        cells.store(start[bucketOf(v)]++, v);
    }
}

} // namespace

bool fgCellOrder(uint8_t* storage, uint32_t n)
{
    if (n < 2)
        return true;
    const tagCgQuickCell cells{storage};
    int32_t lowest = orderLine(storage);
    int32_t highest = lowest;
    int32_t lowestPixel = fgCellPixel(storage);
    int32_t highestPixel = lowestPixel;
    for (uint32_t i = 1; i < n; ++i) {
        const uint64_t v = cells.load(i);
        const int32_t line = static_cast<int16_t>(static_cast<uint16_t>(v >> 16));
        const int32_t pixel = static_cast<int16_t>(static_cast<uint16_t>(v));
        lowest = line < lowest ? line : lowest;
        highest = line > highest ? line : highest;
        lowestPixel = pixel < lowestPixel ? pixel : lowestPixel;
        highestPixel = pixel > highestPixel ? pixel : highestPixel;
    }
    if (highest - lowest >= kCellBucketLines)
        return fgCellQuickSort(storage, 0, n - 1);
    if (n <= kCellScratchCells && highestPixel - lowestPixel < kCellBucketLines) {
        const int32_t pixels = highestPixel - lowestPixel + 1;
        const int32_t lines = highest - lowest + 1;
        // The box's buckets cost a clear and a sum each, a cell two counts less: one pass pays
        // while the box holds no more than a few buckets per cell.
        if (pixels * lines <= kCellBoxBuckets
            && static_cast<uint32_t>(pixels * lines) <= kCellBoxShare * n) {
            orderByBox(storage, n, lowestPixel, pixels, lowest, lines);
            return true;
        }
        orderByCounting(storage, n, lowestPixel, pixels, lowest, lines);
        return true;
    }
    // next[b]: the first cell of line b not yet in place; end[b]: one past the line's cells.
    uint32_t next[kCellBucketLines];
    uint32_t end[kCellBucketLines];
    const int32_t lines = highest - lowest + 1;
    for (int32_t b = 0; b < lines; ++b)
        end[b] = 0;
    for (uint32_t i = 0; i < n; ++i)
        ++end[orderLine(storage + static_cast<size_t>(i) * 8) - lowest];
    uint32_t start = 0;
    for (int32_t b = 0; b < lines; ++b) {
        next[b] = start;
        start += end[b];
        end[b] = start;
    }
    for (int32_t b = 0; b < lines; ++b) {
        while (next[b] < end[b]) {
            uint64_t moving = cells.load(next[b]);
            int32_t target = orderLine(reinterpret_cast<const uint8_t*>(&moving)) - lowest;
            // Follow the cycle: each exchange puts one cell into its line for good.
            while (target != b) {
                const uint32_t slot = next[target]++;
                const uint64_t displaced = cells.load(slot);
                cells.store(slot, moving);
                moving = displaced;
                target = orderLine(reinterpret_cast<const uint8_t*>(&moving)) - lowest;
            }
            cells.store(next[b]++, moving);
        }
    }
    // Within a line the signed pixel orders directly, negative pixels first; a line of many
    // cells goes to the quick sort, whose key then orders by pixel alone.
    uint32_t lineStart = 0;
    for (int32_t b = 0; b < lines; ++b) {
        const uint32_t lineEnd = end[b];
        if (lineEnd - lineStart > kCellInsertionLimit) {
            if (!fgCellQuickSort(storage, lineStart, lineEnd - 1))
                return false;
            lineStart = lineEnd;
            continue;
        }
        for (uint32_t i = lineStart + 1; i < lineEnd; ++i) {
            const uint64_t moving = cells.load(i);
            const int16_t pixel = static_cast<int16_t>(static_cast<uint16_t>(moving));
            uint32_t j = i;
            while (j > lineStart
                   && static_cast<int16_t>(static_cast<uint16_t>(cells.load(j - 1))) > pixel) {
                cells.store(j, cells.load(j - 1));
                --j;
            }
            cells.store(j, moving);
        }
        lineStart = lineEnd;
    }
    return true;
}
