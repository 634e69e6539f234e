#pragma once
// The slot cache of cars' resource sets: each slot holds a copy of the requested car set-up and
// a resource storage of its scene files and images, read a budget at a time when update picks
// the slot. getResource hands out a storage once its files and scene databases are complete,
// counting a reference that releaseResource drops.
//
//     loader.initialize(8);
//     loader.requestLoad(key, priority, &spec, true);
//     each frame: loader.update(10); if (cResourceStorage* s = loader.getResource(key)) ...
//     loader.destroy();
#include "carmodel/cache/cCacheScheduler.h"

class cResourceStorage;
struct cCarSpec;

class cCarResourceLoader : public cCacheScheduler
{
public:
    struct Item
    {
        cResourceStorage* storage = nullptr; // owned
        cCarSpec* spec = nullptr;            // owned copy of the request's
    };

    cCarResourceLoader() = default;
    ~cCarResourceLoader() override;

    // True when a new slot was filled. A car id without a car database record is refused, and
    // so is a request when every slot is held.
    bool requestLoad(unsigned long key, unsigned long priority, const cCarSpec* spec,
                     bool forSelection);
    cResourceStorage* getResource(unsigned long key);
    void releaseResource(unsigned long key);
    const cCarSpec* getCarSpec(unsigned long key) const;

    bool isAvailableSlot(unsigned long index) const override;
    void updateSlot(unsigned long index, unsigned long budgetMs) override;
    void deleteUserObject(void* item) override;
};
