#pragma once
// A thread-safe ring of fixed-size byte slots between one producing thread (a network receive
// thread) and the main thread. When it is full a new record overwrites the oldest, so a reader
// that falls behind loses the oldest records, never the newest. Every operation holds the mutex
// while it tests or changes the indices and copies a slot.
//
// With equal indices the ring is full when `wrapped` is set and empty when it is clear.
#include <cstdint>
#include <mutex>

class cRingQueueBuffer
{
public:
    // A slot count or length below 1 or 0, or an exhausted heap, gives a refused ring: it
    // stores nothing (add returns -1) and is always empty.
    cRingQueueBuffer(long slotLength, long slotCount);
    virtual ~cRingQueueBuffer();
    cRingQueueBuffer(const cRingQueueBuffer&) = delete;
    cRingQueueBuffer& operator=(const cRingQueueBuffer&) = delete;

    // Copies length bytes into the newest slot (the rest of the slot zeroed), overwriting the
    // oldest record when full; the length, or -1, storing nothing, for a length below 0 or above
    // the slot length, a null record with bytes to copy, or a refused ring.
    long add(const void* record, long length);
    // Each copies a whole slot (slot length bytes) to out; false, copying nothing, when the ring
    // is empty or out is null.
    bool get(void* out);     // the oldest, removed
    bool read(void* out);    // the oldest, kept
    bool readTop(void* out); // the newest, kept
    bool getTop(void* out);  // the newest; the ring is emptied

    bool isValid() const { return slots != nullptr; }
    int32_t getSlotLength() const { return slotLength; }
    int32_t getSlotCount() const { return slotCount; }
    // Records waiting.
    int32_t getCount();
    // Records overwritten before anyone took them, since construction.
    uint64_t getOverwrittenCount();

private:
    bool isEmpty() const { return writeIndex == readIndex && !wrapped; }
    int32_t newestIndex() const { return writeIndex == 0 ? slotCount - 1 : writeIndex - 1; }
    void copyOut(int32_t slot, void* out) const;

    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    bool wrapped = false;
    int32_t slotCount = 0;
    int32_t slotLength = 0;
    // slotCount slots of slotLength bytes, one block, and each record's stored length.
    uint8_t* slots = nullptr;
    int32_t* storedLengths = nullptr;
    uint64_t overwritten = 0;
    std::mutex mutex;
};
