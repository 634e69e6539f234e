#pragma once
// The slot cache of built car models: each slot holds a car model made over a copy of the
// requested set-up from a resource storage of the resource cache (not owned here), and a car
// state for posing it, with the car's wheel positions from the car database. update works off
// the picked model's queued build commands; getModel hands out a model once it is loaded and
// has no command left. A request that evicts another model reports that model's key, so that
// the caller can release the resources it held for it.
#include "carmodel/cache/cCacheScheduler.h"

namespace _sSerial {
class _sTexture;
} // namespace _sSerial

class cCarModel;
class cResourceStorage;
struct cCarSpec;
struct cCarState;

class cCarModelFactory : public cCacheScheduler
{
public:
    struct Item
    {
        cResourceStorage* storage = nullptr; // the resource cache's
        cCarSpec* spec = nullptr;            // owned copy; the model points at it
        cCarModel* model = nullptr;          // owned
        cCarState* state = nullptr;          // owned
    };

    cCarModelFactory() = default;
    ~cCarModelFactory() override;

    // True when a new slot was filled; `evicted` is set (never cleared) and `evictedKey` given
    // when another model made room. A car id without a car database record is refused: its
    // wheels could not be placed.
    bool requestCreate(unsigned long key, unsigned long priority, cCarSpec* spec,
                       cResourceStorage* storage, bool& evicted, unsigned long& evictedKey,
                       _sSerial::_sTexture* stickerTexture);
    cCarModel* getModel(unsigned long key);
    void releaseModel(unsigned long key);
    cCarSpec* getCarSpec(unsigned long key) const;
    cCarState* getCarState(unsigned long key) const;

    bool isAvailableSlot(unsigned long index) const override;
    void updateSlot(unsigned long index, unsigned long budgetMs) override;
    void deleteUserObject(void* item) override;

    // The wheel positions of a car state from the car's parameters p0 to p3: (±p0, 0, p2) at the
    // front, (±p1, 0, -p3) at the rear. False for a car id the database lacks.
    static bool setWheelPositions(uint16_t carId, cCarState* state);
};
