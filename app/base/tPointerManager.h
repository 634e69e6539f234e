#pragma once
// A fixed table of 2^N owned pointers to T with a search cursor. A new object goes into the first
// empty slot at or after the cursor, wrapping around once, so that a freed slot is reused only
// when the cursor comes round to it again. The table deletes what it still holds when it dies.
#include <cstdint>

template <class T, int N>
class tPointerManager
{
public:
    static constexpr int32_t kSLOT_COUNT = int32_t(1) << N;

    int32_t cursor = 0;
    T* slots[kSLOT_COUNT] = {};

    tPointerManager() = default;
    tPointerManager(const tPointerManager&) = delete;
    tPointerManager& operator=(const tPointerManager&) = delete;
    virtual ~tPointerManager();

    // The slot taken, or -1 when the table is full (the cursor then stays where it was).
    int32_t add(T* object);
    // The object in a slot; null for an empty slot or one outside the table.
    T* get(int32_t slot) const { return isSlot(slot) ? slots[slot] : nullptr; }
    // Takes the object out of its slot without deleting it; null as for get.
    T* release(int32_t slot);
    // Deletes the object in a slot and clears it; an empty slot or one outside the table is ignored.
    void erase(int32_t slot);

    static bool isSlot(int32_t slot) { return slot >= 0 && slot < kSLOT_COUNT; }
};

template <class T, int N>
tPointerManager<T, N>::~tPointerManager()
{
    for (T*& slot : slots) {
        delete slot;
        slot = nullptr;
    }
}

template <class T, int N>
int32_t tPointerManager<T, N>::add(T* object)
{
    int32_t slot = isSlot(cursor) ? cursor : 0;
    for (int32_t tried = 0; tried < kSLOT_COUNT; ++tried) {
        if (slots[slot] == nullptr) {
            slots[slot] = object;
            cursor = slot;
            return slot;
        }
        slot = (slot + 1) & (kSLOT_COUNT - 1);
    }
    return -1;
}

template <class T, int N>
T* tPointerManager<T, N>::release(int32_t slot)
{
    if (!isSlot(slot))
        return nullptr;
    T* object = slots[slot];
    slots[slot] = nullptr;
    return object;
}

template <class T, int N>
void tPointerManager<T, N>::erase(int32_t slot)
{
    delete release(slot);
}
