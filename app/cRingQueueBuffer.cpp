/*
 * Stores records in a ring of equal slots under a mutex and hands out the oldest or the newest.
 * add advances writeIndex and the removing calls move readIndex; wrapped is set when the writer
 * passes the last slot and cleared when the reader does. A constructor that fails leaves slots
 * null, which add and the copying calls test first.
 */
#include "app/cRingQueueBuffer.h"

#include <cstring>

#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"

cRingQueueBuffer::cRingQueueBuffer(long length, long count)
{
    if (length < 0 || length > INT32_MAX || count < 1 || count > INT32_MAX) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cRingQueueBuffer : %ld slots of %ld bytes refused.\n", count,
                                  length);
        return;
    }
    // One byte per empty slot, so that a ring of empty records still has its block.
    const size_t bytes = size_t(length > 0 ? length : 1);
    // Dividing avoids forming a product that could overflow size_t.
    if (size_t(count) > SIZE_MAX / bytes)
        return;
    slots = nuvo::createZeroedArray<uint8_t>(bytes * size_t(count));
    storedLengths = nuvo::createZeroedArray<int32_t>(size_t(count));
    if (!slots || !storedLengths) {
        // One of the two blocks may have been obtained, so both are released; null slots then mark
        // the ring as refused.
        nuvo::destroyArray(slots);
        nuvo::destroyArray(storedLengths);
        slots = nullptr;
        storedLengths = nullptr;
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cRingQueueBuffer : no memory for %ld slots of %ld bytes.\n",
                                  count, length);
        return;
    }
    slotCount = int32_t(count);
    slotLength = int32_t(length);
}

cRingQueueBuffer::~cRingQueueBuffer()
{
    nuvo::destroyArray(slots);
    nuvo::destroyArray(storedLengths);
}

long cRingQueueBuffer::add(const void* record, long length)
{
    if (!slots || length < 0 || length > slotLength || (!record && length > 0))
        return -1;
    std::lock_guard<std::mutex> lock(mutex);
    // Full, so the oldest record gives way first. With 3 slots holding A, B, C and both indices 0,
    // adding D moves readIndex to 1, puts D in slot 0 and leaves writeIndex at 1, still full.
    if (wrapped && writeIndex == readIndex) {
        ++overwritten;
        if (++readIndex == slotCount) {
            readIndex = 0;
            wrapped = false;
        }
    }
    const int32_t w = writeIndex;
    if (++writeIndex == slotCount) {
        writeIndex = 0;
        wrapped = true;
    }
    // The tail is cleared so that a short record never carries an older record's bytes out.
    uint8_t* slot = slots + size_t(w) * size_t(slotLength);
    if (length > 0)
        std::memcpy(slot, record, size_t(length));
    std::memset(slot + length, 0, size_t(slotLength - length));
    storedLengths[w] = int32_t(length);
    return length;
}

// The caller holds the mutex and has checked that the slot is filled; out must have room for
// slotLength bytes, however short the record was.
void cRingQueueBuffer::copyOut(int32_t slot, void* out) const
{
    if (slotLength > 0)
        std::memcpy(out, slots + size_t(slot) * size_t(slotLength), size_t(slotLength));
}

bool cRingQueueBuffer::get(void* out)
{
    if (!slots || !out)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    if (isEmpty())
        return false;
    copyOut(readIndex, out);
    if (++readIndex == slotCount) {
        readIndex = 0;
        wrapped = false;
    }
    return true;
}

bool cRingQueueBuffer::read(void* out)
{
    if (!slots || !out)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    if (isEmpty())
        return false;
    copyOut(readIndex, out);
    return true;
}

bool cRingQueueBuffer::readTop(void* out)
{
    if (!slots || !out)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    if (isEmpty())
        return false;
    // When writeIndex is 0 the newest record lies in the last slot, which newestIndex handles.
    copyOut(newestIndex(), out);
    return true;
}

bool cRingQueueBuffer::getTop(void* out)
{
    if (!slots || !out)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    if (isEmpty())
        return false;
    copyOut(newestIndex(), out);
    // Older records are discarded by moving the reader up to the writer; they do not count as
    // overwritten.
    readIndex = writeIndex;
    wrapped = false;
    return true;
}

int32_t cRingQueueBuffer::getCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    // With 4 slots, readIndex 3 and writeIndex 1 after wrapping, 4 - 3 + 1 gives 2 records: slots
    // 3 and 0.
    return wrapped ? slotCount - readIndex + writeIndex : writeIndex - readIndex;
}

uint64_t cRingQueueBuffer::getOverwrittenCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return overwritten;
}
