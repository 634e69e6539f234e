#pragma once
// Filling an owning list of the scene database with new objects of its element class.
#include "core/morvane/ObjectVector.h"

namespace _sSerial {

// Every slot of list gets a new T, and the list keeps the link its creation made. A slot whose
// object could not be made (the class is not registered, memory ran out) stays empty; an object
// the class made that is not a T is released instead of stored.
template <class T>
void fillWithNewObjects(morvane::ObjectVector<T, true>& list)
{
    for (int i = 0; i < list.getSize(); ++i) {
        morvane::Object* made = T::_create();
        T* item = T::dynamicCast(made);
        if (item)
            list[i] = item;
        else if (made)
            made->unlink();
    }
}

} // namespace _sSerial
