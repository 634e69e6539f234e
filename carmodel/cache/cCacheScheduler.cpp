/*
 * Keeps a fixed array of slot pointers, null meaning free, and finds entries by scanning it. A
 * request goes through claimSlot, which refreshes a cached key or puts a new record in a free or
 * evicted slot; update then passes one unfinished slot to the derived cache's updateSlot. Holders
 * are counted per slot, and eviction considers only slots whose count is zero.
 */
#include "carmodel/cache/cCacheScheduler.h"

#include "engine/system/sSystem.h"

cCacheScheduler::~cCacheScheduler()
{
    // Items are the derived cache's: its destructor has run destroy() by now.
    delete[] slots;
}

uint32_t cCacheScheduler::now()
{
    return _sSystem::ulCount;
}

void cCacheScheduler::initialize(unsigned long count)
{
    // Frees what an earlier call set up, so the cache can be initialized again with another size.
    destroy();
    // The empty parentheses zero the array, which marks each slot as free.
    slots = new Slot*[count]();
    slotCount = uint32_t(count);
}

void cCacheScheduler::destroy()
{
    for (uint32_t i = 0; i < slotCount; ++i) {
        if (!slots[i])
            continue;
        // The item goes first, since its pointer lives in the record deleted next.
        deleteUserObject(slots[i]->item);
        delete slots[i];
        slots[i] = nullptr;
    }
    delete[] slots;
    slots = nullptr;
    // With the count at 0 a second destroy does nothing.
    slotCount = 0;
}

bool cCacheScheduler::isAlreadyExist(unsigned long key) const
{
    unsigned long index;
    return getSlotIndex(key, index);
}

bool cCacheScheduler::getSlotIndex(unsigned long key, unsigned long& index) const
{
    for (uint32_t i = 0; i < slotCount; ++i) {
        // Compares in 32 bits because claimSlot stores the key that way.
        if (slots[i] && slots[i]->key == uint32_t(key)) {
            index = i;
            return true;
        }
    }
    index = kNO_SLOT;
    return false;
}

bool cCacheScheduler::getFreeSlotIndex(unsigned long& index) const
{
    for (uint32_t i = 0; i < slotCount; ++i) {
        if (!slots[i]) {
            index = i;
            return true;
        }
    }
    index = kNO_SLOT;
    return false;
}

bool cCacheScheduler::getPriorSlotIndex(unsigned long& index) const
{
    index = kNO_SLOT;
    const Slot* best = nullptr;
    for (uint32_t i = 0; i < slotCount; ++i) {
        const Slot* s = slots[i];
        if (!s || isAvailableSlot(i))
            continue;
        // Strictly greater: an equal slot at a higher index loses.
        if (!best || s->lastUse > best->lastUse ||
            (s->lastUse == best->lastUse && s->priority > best->priority)) {
            best = s;
            index = i;
        }
    }
    return best != nullptr;
}

bool cCacheScheduler::getSubordinatedSlotIndex(unsigned long& index) const
{
    index = kNO_SLOT;
    const Slot* worst = nullptr;
    for (uint32_t i = 0; i < slotCount; ++i) {
        const Slot* s = slots[i];
        if (!s || s->referenceCount != 0)
            continue;
        // Of two unheld slots both last used at frame 10, the one with priority 1 goes before the
        // one with priority 2; on a full tie the lower index goes.
        if (!worst || s->lastUse < worst->lastUse ||
            (s->lastUse == worst->lastUse && s->priority < worst->priority)) {
            worst = s;
            index = i;
        }
    }
    return worst != nullptr;
}

// Adds a holder and returns the slot, or null when it is empty or out of range. The last-use stamp
// is not changed here.
cCacheScheduler::Slot* cCacheScheduler::createInstance(unsigned long index)
{
    Slot* s = slotAt(index);
    if (s)
        ++s->referenceCount;
    return s;
}

cCacheScheduler::Slot* cCacheScheduler::releaseInstance(unsigned long index)
{
    Slot* s = slotAt(index);
    // A release without a matching get must not make the slot look held by a negative count.
    if (s && s->referenceCount > 0)
        --s->referenceCount;
    return s;
}

bool cCacheScheduler::removeDeadSlot(unsigned long& evictedKey)
{
    unsigned long index;
    if (!getSubordinatedSlotIndex(index))
        return false;
    Slot* s = slots[index];
    // Copied out before the record is deleted; when nothing can be evicted, evictedKey is left
    // unchanged.
    evictedKey = s->key;
    deleteUserObject(s->item);
    delete s;
    slots[index] = nullptr;
    return true;
}

void cCacheScheduler::update(unsigned long budgetMs)
{
    unsigned long index;
    if (getPriorSlotIndex(index))
        updateSlot(index, budgetMs);
}

bool cCacheScheduler::claimSlot(unsigned long key, unsigned long priority, unsigned long& index,
                                bool* evicted, unsigned long* evictedKey)
{
    // False covers two cases, a key already cached and a cache whose slots are all held; index is
    // kNO_SLOT in both.
    if (getSlotIndex(key, index)) {
        slots[index]->priority = uint32_t(priority);
        // A fresh stamp moves the slot forward for update and back in the line for eviction.
        slots[index]->lastUse = now();
        index = kNO_SLOT;
        return false;
    }
    if (!getFreeSlotIndex(index)) {
        unsigned long gone = 0;
        if (!removeDeadSlot(gone))
            return false;
        // Only ever set to true, so the caller must clear it before the call.
        if (evicted)
            *evicted = true;
        if (evictedKey)
            *evictedKey = gone;
        if (!getFreeSlotIndex(index))
            return false;
    }
    Slot* s = new Slot;
    s->key = uint32_t(key);
    s->priority = uint32_t(priority);
    s->lastUse = now();
    // The record's item is still null; the derived cache has to fill it in.
    slots[index] = s;
    return true;
}
