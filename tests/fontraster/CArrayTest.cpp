// The engine's arrays: insertion, growth, formats, cursors and the two sorts.
#include "fontraster/CArray.h"
#include "fontraster/PIHooks.h"
#include "tests/fontraster/FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The sorts compare the key alone; the tag tells elements with equal keys apart and so shows
// whether their order was kept.
struct Pair
{
    int32_t key;
    int32_t tag;
};

// The sign of the difference gives the order. The keys in these tests are small, so the
// subtraction can't overflow. The third argument is the context pointer handed to the sort, not
// needed here.
int32_t byKey(const void* a, const void* b, void*)
{
    return static_cast<const Pair*>(a)->key - static_cast<const Pair*>(b)->key;
}

// The generic array lies two levels deep in the dynamic one. The function table and the count are
// reached through it, capacity, storage and error through the level between.
tagCArray* base(tagCDynamicArray& a)
{
    return &a.base.base;
}

// Copies the elements out one by one through the array's own at. The element size must be that of
// Pair, or at would copy a different number of bytes into each slot.
std::vector<Pair> contents(tagCArray* array)
{
    std::vector<Pair> out(array->count);
    for (uint32_t i = 0; i < array->count; ++i)
        EXPECT_EQ(array->vt->at(array, i, &out[i]), 0);
    return out;
}

TEST(CArray, InsertClampsThePositionAndReportsItInTheCursor)
{
    tagCDynamicArray a;
    ASSERT_EQ(f_dy_ar_ct(&a, sizeof(Pair), 4, 4, 0), 0);
    tagCArray* arr = base(a);
    // 0xFFFFFFFF lies past any count here, so it means "append". The temporary lives until the end
    // of the full expression, long enough for insert to read it.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(arr->vt->insert(arr, 0xFFFFFFFF, &(const Pair&)Pair{i, 0}, nullptr), 0);
    tagCArrayCursor cursor{};
    const Pair p{9, 9};
    EXPECT_EQ(arr->vt->insert(arr, 1000, &p, &cursor), 0);
    // Position 1000 is clamped to the count of 3, and the cursor reports where the element really
    // went.
    EXPECT_EQ(cursor.index, 3u);
    EXPECT_EQ(cursor.array, arr);
    const Pair front{-1, 0};
    EXPECT_EQ(arr->vt->insert(arr, 0, &front, nullptr), 0);
    const std::vector<Pair> got = contents(arr);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].key, -1);
    EXPECT_EQ(got[4].key, 9);
    Pair out{};
    // Reading does not clamp: with 5 elements, index 5 fails.
    EXPECT_EQ(arr->vt->at(arr, 5, &out), -1);
    arr->vt->erase(arr, 0, &cursor);
    EXPECT_EQ(arr->count, 4u);
    arr->vt->erase(arr, 10, nullptr); // ignored
    EXPECT_EQ(arr->count, 4u);
    arr->vt->dt(arr);
}

TEST(CArray, DynamicGrowthFollowsInitialAndStep)
{
    tagCDynamicArray a;
    ASSERT_EQ(f_dy_ar_ct(&a, 28, 256, 16, 0), 0);
    tagCArray* arr = base(a);
    // With a last argument of 0 the constructor reserves nothing; the first block comes with the
    // first element.
    EXPECT_EQ(a.base.capacity, 0u);
    const struct
    {
        // The capacity expected after that many elements in total. The first block holds 256 and
        // later ones add 16: element 257 gives 272, element 273 gives 288.
        uint32_t inserts;
        uint32_t capacity;
    } rows[] = {{1, 256}, {256, 256}, {257, 272}, {272, 272}, {273, 288}};
    // Carried over from row to row, so each row adds just the elements still missing.
    uint32_t done = 0;
    for (const auto& row : rows) {
        for (; done < row.inserts; ++done)
            ASSERT_NE(arr->vt->ensure(arr, 0xFFFFFFFF), nullptr);
        EXPECT_EQ(a.base.capacity, row.capacity) << row.inserts << " elements";
    }
    arr->vt->dt(arr);

    // Runs: 8 then 136; the cell store holds 4096 from construction.
    tagCDynamicArray runs;
    f_dy_ar_ct(&runs, 8, 8, 128, 0);
    for (int i = 0; i < 9; ++i)
        base(runs)->vt->ensure(base(runs), 0xFFFFFFFF);
    // The ninth element exceeds the initial 8, and one step of 128 gives 136.
    EXPECT_EQ(runs.base.capacity, 136u);
    base(runs)->vt->dt(base(runs));
    tagCDynamicArray cells;
    // A last argument of 1 reserves the initial block at once, so this constructor can already run
    // out of memory.
    EXPECT_EQ(f_dy_ar_ct(&cells, 8, 4096, 4096, 1), 0);
    EXPECT_EQ(cells.base.capacity, 4096u);
    base(cells)->vt->dt(base(cells));
}

TEST(CArray, FailedGrowthKeepsTheElementsAndSetsTheErrorStatus)
{
    tagCDynamicArray a;
    ASSERT_EQ(f_dy_ar_ct(&a, sizeof(Pair), 2, 2, 0), 0);
    tagCArray* arr = base(a);
    const Pair p{1, 2};
    arr->vt->insert(arr, 0, &p, nullptr);
    arr->vt->insert(arr, 1, &p, nullptr);
    // Remembered to show that failed growth leaves the old block in place and does not free or
    // move it.
    uint8_t* storage = a.base.storage;
    {
        // In this scope the array can't get memory for its third element. insert returns the error
        // code, while ensure can only return null and leaves the reason in the error field.
        fonttest::FailingAllocator failing(1);
        EXPECT_EQ(arr->vt->insert(arr, 2, &p, nullptr), kFgErrNoMemory);
        EXPECT_EQ(arr->vt->ensure(arr, 2), nullptr);
    }
    EXPECT_EQ(a.base.error, kFgErrNoMemory);
    EXPECT_EQ(a.base.storage, storage);
    EXPECT_EQ(a.base.capacity, 2u);
    EXPECT_EQ(arr->count, 2u);
    EXPECT_EQ(contents(arr)[1].tag, 2);
    arr->vt->dt(arr);
}

TEST(CArray, StaticArraysNeverGrow)
{
    Pair block[5] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    tagCStaticArray full;
    // Built over a caller's block, the array starts full: all 5 elements count as present.
    ASSERT_EQ(f_stat_ar_ct_3(&full, sizeof(Pair), block, 5), 0);
    EXPECT_EQ(full.base.count, 5u);
    EXPECT_EQ(full.capacity, 5u);
    const Pair p{6, 0};
    EXPECT_EQ(full.base.vt->insert(&full.base, 5, &p, nullptr), -1);
    EXPECT_EQ(full.base.vt->ensure(&full.base, 5), nullptr);
    // Being full is an ordinary refusal with -1, not an out-of-memory error, so the status stays
    // 0.
    EXPECT_EQ(full.error, 0);
    full.base.vt->dt(&full.base); // the storage is the caller's

    tagCStaticArray owned;
    ASSERT_EQ(f_stat_ar_ct(&owned, 8, 10), 0);
    EXPECT_EQ(owned.owned, 1);
    EXPECT_EQ(owned.base.vt->format(&owned.base, 4), 0);
    // The block keeps its 8 * 10 = 80 bytes and is divided anew: 80 / 4 = 20 elements, none of
    // them in use.
    EXPECT_EQ(owned.capacity, 20u);
    EXPECT_EQ(owned.base.count, 0u);
    owned.base.vt->free(&owned.base);
    EXPECT_EQ(owned.base.vt->insert(&owned.base, 0, &p, nullptr), -1); // no storage after free
    owned.base.vt->dt(&owned.base);
}

TEST(CArray, LargeElementsTakeAScratchBlockFromTheHooks)
{
    tagCDynamicArray a;
    {
        fonttest::FailingAllocator failing(1);
        // At 100 bytes an element no longer fits the scratch space inside the array, so the
        // constructor has to allocate and can fail.
        EXPECT_EQ(f_dy_ar_ct(&a, 100, 4, 4, 0), kFgErrNoMemory);
    }
    ASSERT_EQ(f_dy_ar_ct(&a, 100, 4, 4, 0), 0);
    EXPECT_NE(a.base.base.scratch, a.base.base.inlineScratch);
    base(a)->vt->dt(base(a));
}

TEST(CArray, BaseArrayOperationsDoNothingOrFail)
{
    tagCArray a;
    ASSERT_EQ(f_ar_ct(&a, 8), 0);
    uint64_t element = 0;
    EXPECT_EQ(a.vt->insert(&a, 0, &element, nullptr), -1);
    EXPECT_EQ(a.vt->ensure(&a, 0), nullptr);
    EXPECT_EQ(a.vt->at(&a, 0, &element), -1);
    EXPECT_EQ(a.vt->get_array(&a), nullptr);
    // Starts at 7 to show that begin on the base array sets the array pointer and leaves the index
    // alone.
    tagCArrayCursor cursor{7, nullptr};
    a.vt->begin(&a, &cursor);
    EXPECT_EQ(cursor.array, &a);
    EXPECT_EQ(cursor.index, 7u);
    EXPECT_EQ(a.vt->at_2(&a, &cursor), nullptr);
    a.vt->dt(&a);
}

TEST(CArraySort, BubbleSortIsStable)
{
    tagCDynamicArray a;
    f_dy_ar_ct(&a, sizeof(Pair), 4, 4, 0);
    // The keys 2, 1, 2 must come out as b, a, c: the two elements with key 2 keep their order of
    // insertion.
    for (const Pair& p : {Pair{2, 'a'}, Pair{1, 'b'}, Pair{2, 'c'}})
        base(a)->vt->insert(base(a), 0xFFFFFFFF, &p, nullptr);
    f_ar_bubble_sort(base(a), byKey, nullptr);
    const std::vector<Pair> got = contents(base(a));
    EXPECT_EQ(got[0].tag, 'b');
    EXPECT_EQ(got[1].tag, 'a');
    EXPECT_EQ(got[2].tag, 'c');
    base(a)->vt->dt(base(a));
}

TEST(CArraySort, HeapSortOrdersAscendingAndSmallArraysSortStably)
{
    // Covers the empty and the one-element array and the sizes around 10, up to which the stable
    // bubble sort does the work.
    for (uint32_t n : {0u, 1u, 2u, 10u, 11u, 12u, 50u, 301u}) {
        tagCDynamicArray a;
        f_dy_ar_ct(&a, sizeof(Pair), 8, 8, 0);
        std::vector<Pair> want;
        for (uint32_t i = 0; i < n; ++i) {
            // 7919 leaves 2 modulo 13, so the keys run 0, 2, 4 up to 12, then 1, 3 and so on, and
            // repeat after 13 elements. With 50 and 301 elements there are equal keys, whose order
            // is then not checked.
            const Pair p{static_cast<int32_t>((i * 7919) % 13), static_cast<int32_t>(i)};
            base(a)->vt->insert(base(a), 0xFFFFFFFF, &p, nullptr);
            want.push_back(p);
        }
        f_ar_heap_sort(base(a), byKey, nullptr);
        const std::vector<Pair> got = contents(base(a));
        std::stable_sort(want.begin(), want.end(),
                         [](const Pair& x, const Pair& y) { return x.key < y.key; });
        ASSERT_EQ(got.size(), want.size());
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].key, want[i].key) << n << " elements, position " << i;
            if (n <= 10) { // the bubble sort keeps equal elements in order
                EXPECT_EQ(got[i].tag, want[i].tag) << n << " elements, position " << i;
            }
        }
        base(a)->vt->dt(base(a));
    }
}

} // namespace
