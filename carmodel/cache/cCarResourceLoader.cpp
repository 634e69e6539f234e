/*
 * Fills cache slots with the files a car needs. A request copies the set-up, asks cCarModel for
 * the matching file list and starts a storage on it; updateSlot then reads for the budget it is
 * given. A storage is handed out after both its files and its dependencies are complete, so
 * callers ask again each frame until getResource returns one.
 */
#include "carmodel/cache/cCarResourceLoader.h"

#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/database/cCarDB.h"
#include "render/objects/cResourceStorage.h"

cCarResourceLoader::~cCarResourceLoader()
{
    destroy();
}

bool cCarResourceLoader::requestLoad(unsigned long key, unsigned long priority,
                                     const cCarSpec* spec, bool forSelection)
{
    // Checked before a slot is claimed, so a refused request evicts nothing.
    const cCarDB* db = cCarDB::_pInstance;
    if (!spec || !db || !db->getCar(spec->carId))
        return false;
    unsigned long index;
    if (!claimSlot(key, priority, index, nullptr, nullptr))
        return false;
    Item* item = new Item;
    item->spec = new cCarSpec(*spec);
    cResourceList list;
    // For selection the list takes the files of all the car's colours, otherwise the one of the
    // set-up's body colour. Extras are off, so the cone and light map models are not listed.
    cCarModel::getResourceList(item->spec, !forSelection, forSelection, true, false, &list);
    item->storage = new cResourceStorage;
    item->storage->initialize(&list);
    list.destroy();
    slots[index]->item = item;
    return true;
}

cResourceStorage* cCarResourceLoader::getResource(unsigned long key)
{
    unsigned long index;
    if (!getSlotIndex(key, index))
        return nullptr;
    slots[index]->lastUse = now();
    cResourceStorage* storage = static_cast<Item*>(slots[index]->item)->storage;
    // Read files alone are not enough: while completeDependency fails the result stays null and no
    // reference is counted.
    if (!storage->isCompletedLoad() || !storage->completeDependency())
        return nullptr;
    createInstance(index);
    return storage;
}

void cCarResourceLoader::releaseResource(unsigned long key)
{
    unsigned long index;
    if (getSlotIndex(key, index))
        releaseInstance(index);
}

const cCarSpec* cCarResourceLoader::getCarSpec(unsigned long key) const
{
    unsigned long index;
    if (!getSlotIndex(key, index))
        return nullptr;
    return static_cast<const Item*>(slots[index]->item)->spec;
}

bool cCarResourceLoader::isAvailableSlot(unsigned long index) const
{
    const Slot* s = slotAt(index);
    return s && static_cast<const Item*>(s->item)->storage->isCompletedLoad();
}

void cCarResourceLoader::updateSlot(unsigned long index, unsigned long budgetMs)
{
    if (Slot* s = slotAt(index))
        static_cast<Item*>(s->item)->storage->updateLoadingState(budgetMs);
}

void cCarResourceLoader::deleteUserObject(void* object)
{
    Item* item = static_cast<Item*>(object);
    if (!item)
        return;
    delete item->spec;
    if (item->storage) {
        item->storage->destroy();
        delete item->storage;
    }
    delete item;
}
