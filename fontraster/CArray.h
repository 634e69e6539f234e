#pragma once
// Arrays of fixed-size elements, the engine's only variable-length storage: a base array (an
// element size and a scratch element), a static array over contiguous storage of fixed capacity
// (owned or the caller's), and a dynamic array that grows its owned storage by a step. All three
// share the 13-slot table s_array; elements are reached by index or by cursor.
//
//     tagCDynamicArray points;
//     f_dy_ar_ct(&points, 28, 256, 16, 0);
//     void* slot = points.base.base.vt->ensure(&points.base.base, 0xFFFFFFFF); // append
//     points.base.base.vt->dt(&points.base.base);
#include <cstdint>

struct tagCArray;

// A value record callers embed and copy freely.
struct tagCArrayCursor
{
    uint32_t index;
    tagCArray* array;
};

struct s_arrayTable
{
    void (*dt)(tagCArray* array); // 0
    int32_t (*insert)(tagCArray* array, uint32_t index, const void* element,
                      tagCArrayCursor* cursorOut);                               // 1
    void* (*ensure)(tagCArray* array, uint32_t index);                           // 2
    void (*erase)(tagCArray* array, uint32_t index, tagCArrayCursor* cursorOut); // 3
    void (*erase_2)(tagCArray* array, const tagCArrayCursor* cursor);            // 4
    void (*free)(tagCArray* array);                                              // 5
    void (*clear)(tagCArray* array);                                             // 6
    int32_t (*format)(tagCArray* array, uint32_t elementSize);                   // 7
    int32_t (*at)(tagCArray* array, uint32_t index, void* destination);          // 8
    void (*begin)(tagCArray* array, tagCArrayCursor* cursor);                    // 9
    void* (*get_array)(tagCArray* array);                                        // 10
    void (*seek)(tagCArray* array, tagCArrayCursor* cursor, int32_t n);          // 11
    void* (*at_2)(tagCArray* array, const tagCArrayCursor* cursor);              // 12
};

struct tagCStaticArray;
struct s_grow_arrayTable
{
    int32_t (*glow)(tagCStaticArray* array, uint32_t needed);
};

enum : uint32_t { kArrayInlineScratch = 64 };

struct tagCArray
{
    const s_arrayTable* vt;
    uint32_t elementSize;
    uint32_t count;
    void* scratch; // inline area up to 64 bytes, else a PIAlloc block owned by the array
    alignas(8) uint8_t inlineScratch[kArrayInlineScratch];
};

struct tagCStaticArray
{
    tagCArray base;
    int32_t error; // -108 after a failed growth; users may reset it
    const s_grow_arrayTable* grow;
    uint32_t capacity;
    uint8_t* storage;
    uint8_t owned;
};

struct tagCDynamicArray
{
    tagCStaticArray base;
    uint32_t initial;
    uint32_t step; // at least 1
};

// The tables: the base version, the version of static and dynamic arrays, the grow operations.
extern const s_arrayTable s_array_base;
extern const s_arrayTable s_array;
extern const s_grow_arrayTable s_static_array;
extern const s_grow_arrayTable s_dynamic_array;

// Constructors (0 or -108).
int32_t f_ar_ct(tagCArray* array, uint32_t elementSize);
int32_t f_stat_ar_ct(tagCStaticArray* array, uint32_t elementSize, uint32_t capacity);
int32_t f_stat_ar_ct_2(tagCStaticArray* array, uint32_t elementSize, uint32_t capacity,
                       void* storage);
int32_t f_stat_ar_ct_3(tagCStaticArray* array, uint32_t elementSize, void* storage, uint32_t count);
int32_t f_dy_ar_ct(tagCDynamicArray* array, uint32_t elementSize, uint32_t initial, uint32_t step,
                   uint8_t allocateNow);

// Base versions of the slots.
void f_ar_dt(tagCArray* array);
int32_t f_ar_insert(tagCArray* array, uint32_t index, const void* element, tagCArrayCursor* out);
void* f_ar_ensure(tagCArray* array, uint32_t index);
void f_ar_erase(tagCArray* array, uint32_t index, tagCArrayCursor* out);
void f_ar_erase_2(tagCArray* array, const tagCArrayCursor* cursor);
void f_ar_free(tagCArray* array);
void f_ar_clear(tagCArray* array);
int32_t f_ar_format(tagCArray* array, uint32_t elementSize);
int32_t f_ar_at(tagCArray* array, uint32_t index, void* destination);
void f_ar_begin(tagCArray* array, tagCArrayCursor* cursor);
void* f_ar_get_array(tagCArray* array);
void f_ar_seek(tagCArray* array, tagCArrayCursor* cursor, int32_t n);
void* f_ar_at_2(tagCArray* array, const tagCArrayCursor* cursor);

// Static and dynamic versions.
int32_t f_stat_ar_insert(tagCArray* array, uint32_t index, const void* element,
                         tagCArrayCursor* out);
void* f_stat_ar_ensure(tagCArray* array, uint32_t index);
void f_stat_ar_erase(tagCArray* array, uint32_t index, tagCArrayCursor* out);
void f_stat_ar_erase_2(tagCArray* array, const tagCArrayCursor* cursor);
void f_stat_ar_free(tagCArray* array);
void f_stat_ar_clear(tagCArray* array);
int32_t f_stat_ar_format(tagCArray* array, uint32_t elementSize);
int32_t f_stat_ar_at(tagCArray* array, uint32_t index, void* destination);
void f_stat_ar_begin(tagCArray* array, tagCArrayCursor* cursor);
void* f_stat_ar_get_array(tagCArray* array);
void f_stat_ar_seek(tagCArray* array, tagCArrayCursor* cursor, int32_t n);
void* f_stat_ar_at_2(tagCArray* array, const tagCArrayCursor* cursor);

int32_t f_stat_ar_glow(tagCStaticArray* array, uint32_t needed); // -1: never grows
int32_t f_dy_ar_glow(tagCStaticArray* array, uint32_t needed);   // 0 or -108

// compare(a, b, user) > 0 when a belongs after b. Bubble sort is stable; heap sort is not (and
// falls back to bubble sort for 10 elements or fewer).
typedef int32_t (*f_ar_compare)(const void* a, const void* b, void* user);
void f_ar_bubble_sort(tagCArray* array, f_ar_compare compare, void* user);
void f_ar_heap_sort(tagCArray* array, f_ar_compare compare, void* user);
