#include "fontraster/CArray.h"

#include "fontraster/PIHooks.h"

#include <cstring>

const s_arrayTable s_array_base = {
    f_ar_dt,     f_ar_insert, f_ar_ensure, f_ar_erase,     f_ar_erase_2, f_ar_free, f_ar_clear,
    f_ar_format, f_ar_at,     f_ar_begin,  f_ar_get_array, f_ar_seek,    f_ar_at_2,
};

const s_arrayTable s_array = {
    f_ar_dt,           f_stat_ar_insert, f_stat_ar_ensure,    f_stat_ar_erase,
    f_stat_ar_erase_2, f_stat_ar_free,   f_stat_ar_clear,     f_stat_ar_format,
    f_stat_ar_at,      f_stat_ar_begin,  f_stat_ar_get_array, f_stat_ar_seek,
    f_stat_ar_at_2,
};

const s_grow_arrayTable s_static_array = {f_stat_ar_glow};
const s_grow_arrayTable s_dynamic_array = {f_dy_ar_glow};

namespace {

inline tagCStaticArray* asStatic(tagCArray* array)
{
    return reinterpret_cast<tagCStaticArray*>(array);
}

int32_t makeScratch(tagCArray* array)
{
    if (array->elementSize <= kArrayInlineScratch) {
        array->scratch = array->inlineScratch;
        return kFgErrNone;
    }
    array->scratch = PIAlloc(array->elementSize);
    return array->scratch ? kFgErrNone : kFgErrNoMemory;
}

void dropScratch(tagCArray* array)
{
    if (array->elementSize > kArrayInlineScratch)
        PIFree(array->scratch);
    array->scratch = nullptr;
}

void staticBase(tagCStaticArray* array)
{
    array->base.vt = &s_array;
    array->grow = &s_static_array;
    array->error = kFgErrNone;
    array->capacity = 0;
    array->storage = nullptr;
    array->owned = 0;
}

// Makes room for one more element at position (already clamped to the count), growing first.
uint8_t* openSlot(tagCArray* array, uint32_t position, int32_t* error)
{
    tagCStaticArray* s = asStatic(array);
    *error = kFgErrNone;
    if (array->count + 1 > s->capacity || !s->storage) {
        *error = s->grow->glow(s, array->count + 1);
        if (*error != kFgErrNone)
            return nullptr;
    }
    uint8_t* slot = s->storage + static_cast<size_t>(position) * array->elementSize;
    const uint32_t moving = array->count - position;
    if (moving != 0)
        PIBlockMove(slot, slot + array->elementSize, moving * array->elementSize);
    ++array->count;
    return slot;
}

void exchange(tagCArray* array, void* a, void* b)
{
    const uint32_t size = array->elementSize;
    PIBlockMove(a, array->scratch, size);
    PIBlockMove(b, a, size);
    PIBlockMove(array->scratch, b, size);
}

void* elementAt(tagCArray* array, uint32_t index)
{
    tagCArrayCursor cursor;
    array->vt->begin(array, &cursor);
    array->vt->seek(array, &cursor, static_cast<int32_t>(index));
    return array->vt->at_2(array, &cursor);
}

} // namespace

// Base array.

int32_t f_ar_ct(tagCArray* array, uint32_t elementSize)
{
    array->vt = &s_array_base;
    array->elementSize = elementSize;
    array->count = 0;
    array->scratch = nullptr;
    return makeScratch(array);
}

void f_ar_dt(tagCArray* array)
{
    array->vt->free(array);
}

int32_t f_ar_insert(tagCArray*, uint32_t, const void*, tagCArrayCursor*)
{
    return kFgErrGeneral;
}

void* f_ar_ensure(tagCArray*, uint32_t)
{
    return nullptr;
}

void f_ar_erase(tagCArray*, uint32_t, tagCArrayCursor*) {}

void f_ar_erase_2(tagCArray*, const tagCArrayCursor*) {}

void f_ar_free(tagCArray* array)
{
    dropScratch(array);
    array->count = 0;
}

void f_ar_clear(tagCArray* array)
{
    array->count = 0;
}

int32_t f_ar_format(tagCArray* array, uint32_t elementSize)
{
    array->vt->clear(array);
    dropScratch(array);
    array->elementSize = elementSize;
    return makeScratch(array);
}

int32_t f_ar_at(tagCArray*, uint32_t, void*)
{
    return kFgErrGeneral;
}

void f_ar_begin(tagCArray* array, tagCArrayCursor* cursor)
{
    cursor->array = array;
}

void* f_ar_get_array(tagCArray*)
{
    return nullptr;
}

void f_ar_seek(tagCArray*, tagCArrayCursor*, int32_t) {}

void* f_ar_at_2(tagCArray*, const tagCArrayCursor*)
{
    return nullptr;
}

// Static and dynamic arrays.

int32_t f_stat_ar_ct(tagCStaticArray* array, uint32_t elementSize, uint32_t capacity)
{
    const int32_t error = f_ar_ct(&array->base, elementSize);
    staticBase(array);
    if (error != kFgErrNone)
        return error;
    if (capacity == 0)
        return kFgErrNone;
    if (static_cast<uint64_t>(capacity) * elementSize > UINT32_MAX)
        return kFgErrNoMemory;
    array->storage = static_cast<uint8_t*>(PIAlloc(static_cast<size_t>(capacity) * elementSize));
    if (!array->storage)
        return kFgErrNoMemory;
    array->owned = 1;
    array->capacity = capacity;
    return kFgErrNone;
}

int32_t f_stat_ar_ct_2(tagCStaticArray* array, uint32_t elementSize, uint32_t capacity,
                       void* storage)
{
    const int32_t error = f_ar_ct(&array->base, elementSize);
    staticBase(array);
    array->storage = static_cast<uint8_t*>(storage);
    array->capacity = storage ? capacity : 0;
    return error;
}

int32_t f_stat_ar_ct_3(tagCStaticArray* array, uint32_t elementSize, void* storage, uint32_t count)
{
    const int32_t error = f_stat_ar_ct_2(array, elementSize, count, storage);
    array->base.count = array->capacity;
    return error;
}

int32_t f_dy_ar_ct(tagCDynamicArray* array, uint32_t elementSize, uint32_t initial, uint32_t step,
                   uint8_t allocateNow)
{
    const int32_t error = f_ar_ct(&array->base.base, elementSize);
    staticBase(&array->base);
    array->base.grow = &s_dynamic_array;
    array->initial = initial;
    array->step = step == 0 ? 1 : step;
    if (error != kFgErrNone)
        return error;
    if (allocateNow)
        return f_dy_ar_glow(&array->base, 1);
    return kFgErrNone;
}

int32_t f_stat_ar_insert(tagCArray* array, uint32_t index, const void* element,
                         tagCArrayCursor* out)
{
    const uint32_t position = index < array->count ? index : array->count;
    int32_t error;
    uint8_t* slot = openSlot(array, position, &error);
    if (!slot)
        return error;
    if (element)
        PIBlockMove(element, slot, array->elementSize);
    if (out) {
        out->index = position;
        out->array = array;
    }
    return kFgErrNone;
}

void* f_stat_ar_ensure(tagCArray* array, uint32_t index)
{
    const uint32_t position = index < array->count ? index : array->count;
    int32_t error;
    return openSlot(array, position, &error);
}

void f_stat_ar_erase(tagCArray* array, uint32_t index, tagCArrayCursor* out)
{
    if (index >= array->count)
        return;
    tagCStaticArray* s = asStatic(array);
    uint8_t* slot = s->storage + static_cast<size_t>(index) * array->elementSize;
    const uint32_t moving = array->count - index - 1;
    if (moving != 0)
        PIBlockMove(slot + array->elementSize, slot, moving * array->elementSize);
    --array->count;
    if (out) {
        out->index = index;
        out->array = array;
    }
}

void f_stat_ar_erase_2(tagCArray* array, const tagCArrayCursor* cursor)
{
    f_stat_ar_erase(array, cursor->index, nullptr);
}

void f_stat_ar_free(tagCArray* array)
{
    tagCStaticArray* s = asStatic(array);
    if (s->owned)
        PIFree(s->storage);
    s->storage = nullptr;
    s->owned = 0;
    s->capacity = 0;
    f_ar_free(array);
}

void f_stat_ar_clear(tagCArray* array)
{
    array->count = 0;
}

int32_t f_stat_ar_format(tagCArray* array, uint32_t elementSize)
{
    tagCStaticArray* s = asStatic(array);
    const uint64_t bytes = static_cast<uint64_t>(array->elementSize) * s->capacity;
    const int32_t error = f_ar_format(array, elementSize);
    s->capacity = elementSize == 0 ? 0 : static_cast<uint32_t>(bytes / elementSize);
    return error;
}

int32_t f_stat_ar_at(tagCArray* array, uint32_t index, void* destination)
{
    if (index >= array->count)
        return kFgErrGeneral;
    PIBlockMove(asStatic(array)->storage + static_cast<size_t>(index) * array->elementSize,
                destination, array->elementSize);
    return kFgErrNone;
}

void f_stat_ar_begin(tagCArray* array, tagCArrayCursor* cursor)
{
    cursor->index = 0;
    cursor->array = array;
}

void* f_stat_ar_get_array(tagCArray* array)
{
    return asStatic(array)->storage;
}

void f_stat_ar_seek(tagCArray*, tagCArrayCursor* cursor, int32_t n)
{
    cursor->index += static_cast<uint32_t>(n);
}

void* f_stat_ar_at_2(tagCArray* array, const tagCArrayCursor* cursor)
{
    return asStatic(array)->storage + static_cast<size_t>(cursor->index) * array->elementSize;
}

int32_t f_stat_ar_glow(tagCStaticArray*, uint32_t)
{
    return kFgErrGeneral;
}

int32_t f_dy_ar_glow(tagCStaticArray* array, uint32_t needed)
{
    const tagCDynamicArray* d = reinterpret_cast<const tagCDynamicArray*>(array);
    const uint64_t step = d->step;
    uint64_t capacity;
    if (array->capacity == 0) {
        capacity = d->initial;
        if (needed >= d->initial)
            capacity = d->initial + step * ((needed - d->initial + step) / step);
    } else {
        capacity = array->capacity + step * ((needed - array->capacity + step) / step);
    }
    const uint64_t bytes = capacity * array->base.elementSize;
    void* storage = nullptr;
    // Sizes beyond 32 bits are refused as a failed allocation: counts come from outside input.
    if (capacity <= UINT32_MAX && bytes <= UINT32_MAX && bytes != 0) {
        storage = array->capacity == 0 || !array->storage
                      ? PIAlloc(static_cast<size_t>(bytes))
                      : PIRealloc(static_cast<size_t>(bytes), array->storage);
    }
    if (!storage) {
        array->error = kFgErrNoMemory;
        return kFgErrNoMemory;
    }
    array->storage = static_cast<uint8_t*>(storage);
    array->capacity = static_cast<uint32_t>(capacity);
    array->owned = 1;
    return kFgErrNone;
}

// Sorts.

void f_ar_bubble_sort(tagCArray* array, f_ar_compare compare, void* user)
{
    const uint32_t count = array->count;
    if (count < 2)
        return;
    for (uint32_t length = count - 1; length >= 1; --length) {
        tagCArrayCursor cursor;
        array->vt->begin(array, &cursor);
        for (uint32_t i = 0; i < length; ++i) {
            void* a = array->vt->at_2(array, &cursor);
            array->vt->seek(array, &cursor, 1);
            void* b = array->vt->at_2(array, &cursor);
            if (compare(a, b, user) > 0)
                exchange(array, a, b);
        }
    }
}

namespace {

void siftDown(tagCArray* array, uint32_t i, uint32_t end, f_ar_compare compare, void* user)
{
    const uint32_t size = array->elementSize;
    PIBlockMove(elementAt(array, i), array->scratch, size);
    while (3 * static_cast<uint64_t>(i) + 1 <= end) {
        const uint32_t first = 3 * i + 1;
        const uint32_t last = first + 2 < end ? first + 2 : end;
        uint32_t best = first;
        for (uint32_t c = first + 1; c <= last; ++c) {
            if (compare(elementAt(array, best), elementAt(array, c), user) < 0)
                best = c;
        }
        void* largest = elementAt(array, best);
        if (compare(array->scratch, largest, user) >= 0)
            break;
        PIBlockMove(largest, elementAt(array, i), size);
        i = best;
    }
    PIBlockMove(array->scratch, elementAt(array, i), size);
}

} // namespace

void f_ar_heap_sort(tagCArray* array, f_ar_compare compare, void* user)
{
    const uint32_t count = array->count;
    if (count < 2)
        return;
    if (count <= 10) {
        f_ar_bubble_sort(array, compare, user);
        return;
    }
    for (int64_t i = static_cast<int64_t>((count + 1) / 3) - 1; i >= 0; --i)
        siftDown(array, static_cast<uint32_t>(i), count - 1, compare, user);
    for (uint32_t end = count - 1;; --end) {
        exchange(array, elementAt(array, 0), elementAt(array, end));
        if (end == 1)
            break;
        siftDown(array, 0, end - 1, compare, user);
    }
}
