#pragma once
// Inline access to the rasteriser's cell store for the converters' loops: the store's storage
// when it offers contiguous memory, otherwise its cursor; appends through slot 2. Only the
// rasteriser's sources include this.
#include "fontraster/CArray.h"
#include "fontraster/PIHooks.h"

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "cell keys are read as one word with the pixel in its low half");

// The key of an element: line in the high half, pixel in the low half.
inline int32_t fgCellKey(const void* element)
{
    int32_t key;
    std::memcpy(&key, element, sizeof key);
    return key;
}

inline int16_t fgCellPixel(const void* element)
{
    int16_t pixel;
    std::memcpy(&pixel, element, sizeof pixel);
    return pixel;
}

inline void fgCellSetPixel(void* element, int16_t pixel)
{
    std::memcpy(element, &pixel, sizeof pixel);
}

// Addresses elements of a store, directly when it has contiguous storage.
struct tagCgCellAccess
{
    tagCArray* array;
    uint8_t* base; // null: through the cursor
    uint32_t size;

    uint8_t* at(uint32_t index) const
    {
        if (base)
            return base + static_cast<size_t>(index) * size;
        tagCArrayCursor cursor;
        array->vt->begin(array, &cursor);
        array->vt->seek(array, &cursor, static_cast<int32_t>(index));
        return static_cast<uint8_t*>(array->vt->at_2(array, &cursor));
    }
};

inline tagCgCellAccess fgCellAccess(tagCStaticArray* store, uint32_t elementSize)
{
    tagCArray* array = &store->base;
    return tagCgCellAccess{array, static_cast<uint8_t*>(array->vt->get_array(array)), elementSize};
}

// Appends one 8-byte cell; a store that cannot grow drops it and reports -108 in its status (a
// static array of fixed capacity does not set the status itself). A static or dynamic array with
// room left is written in place, as its ensure would.
inline uint8_t* fgCellAppend(tagCStaticArray* store, const void* cell)
{
    tagCArray* array = &store->base;
    if (array->vt == &s_array && store->storage && array->count < store->capacity) {
        uint8_t* slot = store->storage + static_cast<size_t>(array->count) * 8;
        ++array->count;
        std::memcpy(slot, cell, 8);
        return slot;
    }
    void* slot = array->vt->ensure(array, 0xFFFFFFFFu);
    if (!slot) {
        store->error = kFgErrNoMemory;
        return nullptr;
    }
    std::memcpy(slot, cell, 8);
    return static_cast<uint8_t*>(slot);
}

// Orders 8-byte cells [first, last] of contiguous storage by key (a quick sort with a stack of 50
// ranges, insertion below 8 cells; equal keys keep their order there). Pixels are biased
// non-negative for the duration. false when the stack filled up: the range is then only partly
// ordered, and the caller falls back on the base ordering.
bool fgCellQuickSort(uint8_t* storage, uint32_t first, uint32_t last);

// The same order for the whole of a contiguous store of n 8-byte cells, in place. A glyph's
// cells (at most kCellScratchCells, lines and pixels each spanning at most kCellBucketLines) are
// ordered by stable counting through a copy on the stack: one pass by the place in the box where
// the box holds few pixels per cell, else a pass by pixel and one by line; more cells within the
// lines are distributed to their lines (one counting pass and one cycle of exchanges) and put in
// order by pixel within each line; lines spanning more go to the quick sort. false as the quick
// sort's.
enum : int32_t { kCellBucketLines = 1024, kCellScratchCells = 2048 };
bool fgCellOrder(uint8_t* storage, uint32_t n);
