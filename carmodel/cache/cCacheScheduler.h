#pragma once
// A small slot cache with least-recently-used eviction for items that take several frames to
// make. Each `update` advances the one unfinished slot that was wanted most recently (so the
// item the player looks at gets the whole budget), and a new item evicts the unreferenced slot
// wanted least recently. "Wanted" is the engine frame counter at the last request or get; ties
// go to the higher priority, then the lower index.
//
// Derived caches own the items: they make them in their request calls, say when one is ready
// (isAvailableSlot), advance one (updateSlot) and free one (deleteUserObject). Their destructors
// call destroy(), which the base cannot do for them. Main thread only.
#include <cstdint>

class cCacheScheduler
{
public:
    struct Slot
    {
        uint32_t key = 0;
        uint32_t priority = 0;
        uint32_t lastUse = 0;       // engine frame of the last request or get
        int32_t referenceCount = 0; // holders; a referenced slot is never evicted
        void* item = nullptr;       // the derived cache's record, freed by deleteUserObject
    };
    static constexpr unsigned long kNO_SLOT = ~0ul;

    cCacheScheduler() = default;
    virtual ~cCacheScheduler();
    cCacheScheduler(const cCacheScheduler&) = delete;
    cCacheScheduler& operator=(const cCacheScheduler&) = delete;

    virtual void initialize(unsigned long count);
    virtual void destroy();
    virtual void dump(long, long) const {}
    virtual void updateSlot(unsigned long index, unsigned long budgetMs) = 0;
    virtual bool isAvailableSlot(unsigned long index) const = 0;
    virtual void deleteUserObject(void* item) = 0;

    bool isAlreadyExist(unsigned long key) const;
    bool getSlotIndex(unsigned long key, unsigned long& index) const;
    bool getFreeSlotIndex(unsigned long& index) const;
    // The slot update advances; kNO_SLOT and false when every occupied slot is available.
    bool getPriorSlotIndex(unsigned long& index) const;
    // The slot an eviction frees; kNO_SLOT and false when every occupied slot is referenced.
    bool getSubordinatedSlotIndex(unsigned long& index) const;
    Slot* createInstance(unsigned long index);
    Slot* releaseInstance(unsigned long index);
    bool removeDeadSlot(unsigned long& evictedKey);
    void update(unsigned long budgetMs);

    unsigned long getSlotNumber() const { return slotCount; }
    const Slot* getSlot(unsigned long index) const { return index < slotCount ? slots[index] : nullptr; }

protected:
    Slot** slots = nullptr;
    uint32_t slotCount = 0;

    // The frame counter that stamps last use.
    static uint32_t now();
    Slot* slotAt(unsigned long index) const { return index < slotCount ? slots[index] : nullptr; }
    // Steps 1 to 3 of a request: refreshes a cached key (false, *index kNO_SLOT), or finds room,
    // evicting when needed (evicted/evictedKey set then), and puts a fresh record there.
    bool claimSlot(unsigned long key, unsigned long priority, unsigned long& index, bool* evicted,
                   unsigned long* evictedKey);
};
