/*
 * Keeps built car models in the slots of the cache scheduler, one Item to a slot. A request is
 * checked against the car database, claims a slot and fills it with a copied set-up, a model over
 * that copy and a state holding the wheel offsets. The model is created without the immediate
 * flag, so its build commands stay queued and updateSlot works them off by calling the model's
 * update. Lookups turn the key into a slot index, then cast the slot's untyped item back to Item.
 */
#include "carmodel/cache/cCarModelFactory.h"

#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "player/database/cCarDB.h"

cCarModelFactory::~cCarModelFactory()
{
    // Has to run here: once the base destructor is reached, virtual calls no longer arrive at this
    // class's deleteUserObject.
    destroy();
}

bool cCarModelFactory::setWheelPositions(uint16_t carId, cCarState* state)
{
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    if (!car || !state)
        return false;
    const float* p = car->parameters;
    // With parameters 0.7, 0.8, 1.2 and 1.3 the offsets are (0.7, 0, 1.2), (-0.7, 0, 1.2), (0.8,
    // 0, -1.3) and (-0.8, 0, -1.3).
    state->tireMountOffset[0] = _sSerial::_sVector3d(p[0], 0.0f, p[2]);
    state->tireMountOffset[1] = _sSerial::_sVector3d(-p[0], 0.0f, p[2]);
    state->tireMountOffset[2] = _sSerial::_sVector3d(p[1], 0.0f, -p[3]);
    state->tireMountOffset[3] = _sSerial::_sVector3d(-p[1], 0.0f, -p[3]);
    return true;
}

bool cCarModelFactory::requestCreate(unsigned long key, unsigned long priority, cCarSpec* spec,
                                     cResourceStorage* storage, bool& evicted,
                                     unsigned long& evictedKey, _sSerial::_sTexture* stickerTexture)
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!spec || !db || !db->getCar(spec->carId))
        return false;
    unsigned long index;
    if (!claimSlot(key, priority, index, &evicted, &evictedKey))
        return false;
    Item* item = new Item;
    item->storage = storage;
    // The copy comes before the model, which keeps a pointer to it. create may also reset
    // bodyColor to 0, and that then changes the copy and not the caller's set-up.
    item->spec = new cCarSpec(*spec);
    item->model = new cCarModel(item->spec);
    if (stickerTexture)
        item->model->teamStickerTexture = stickerTexture;
    item->model->create(0, 0, true, false, true, false, storage, stickerTexture, 0, false);
    item->state = new cCarState;
    item->state->init();
    setWheelPositions(item->spec->carId, item->state);
    slots[index]->item = item;
    return true;
}

cCarModel* cCarModelFactory::getModel(unsigned long key)
{
    unsigned long index;
    if (!getSlotIndex(key, index))
        return nullptr;
    // Stamped before the readiness test, so asking for a model still being built counts as a use.
    slots[index]->lastUse = now();
    if (!isAvailableSlot(index))
        return nullptr;
    createInstance(index);
    return static_cast<Item*>(slots[index]->item)->model;
}

void cCarModelFactory::releaseModel(unsigned long key)
{
    unsigned long index;
    if (getSlotIndex(key, index))
        releaseInstance(index);
}

cCarSpec* cCarModelFactory::getCarSpec(unsigned long key) const
{
    unsigned long index;
    if (!getSlotIndex(key, index))
        return nullptr;
    return static_cast<Item*>(slots[index]->item)->spec;
}

cCarState* cCarModelFactory::getCarState(unsigned long key) const
{
    unsigned long index;
    if (!getSlotIndex(key, index))
        return nullptr;
    return static_cast<Item*>(slots[index]->item)->state;
}

bool cCarModelFactory::isAvailableSlot(unsigned long index) const
{
    const Slot* s = slotAt(index);
    if (!s)
        return false;
    const cCarModel* model = static_cast<const Item*>(s->item)->model;
    return model->isCompletedLoading() && model->getUnprocessedCommandNumber() == 0;
}

void cCarModelFactory::updateSlot(unsigned long index, unsigned long)
{
    if (Slot* s = slotAt(index))
        static_cast<Item*>(s->item)->model->update(nullptr);
}

void cCarModelFactory::deleteUserObject(void* object)
{
    Item* item = static_cast<Item*>(object);
    if (!item)
        return;
    if (item->model) {
        // The model goes before the spec it points at. The storage is left alone because the
        // resource cache owns it.
        item->model->destroy();
        delete item->model;
    }
    delete item->spec;
    delete item->state;
    delete item;
}
