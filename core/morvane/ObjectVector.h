#pragma once
// The fixed-size object array of reflected members. A strong array holds one reference on every
// non-null element; a weak one holds plain pointers in the same layout.
#include "core/nuvoset/Platform.h"

namespace morvane {

template <class T, bool strong>
class ObjectVector
{
public:
    ObjectVector() : _size(0), _ppItems(nullptr) {}
    ~ObjectVector() { setArraySize(0); }
    // Copies would share references without holding them.
    ObjectVector(const ObjectVector&) = delete;
    ObjectVector& operator=(const ObjectVector&) = delete;

    int getSize() const { return _size; }
    T** getItems() { return _ppItems; }
    T* const* getItems() const { return _ppItems; }

    // The stored pointer, for the fields that manage references themselves.
    T*& operator[](int index);
    T* operator[](int index) const;

    // Stores item at index; a strong array takes a reference on it and drops the old one.
    void setItem(int index, T* item);

    // Releases every element, then holds count null pointers (none for 0 or less).
    void setArraySize(int count);

private:
    int _size;
    T** _ppItems;
};

template <class T, bool strong>
T*& ObjectVector<T, strong>::operator[](int index)
{
    NUVO_ASSERT(index >= 0 && index < _size);
    return _ppItems[index];
}

template <class T, bool strong>
T* ObjectVector<T, strong>::operator[](int index) const
{
    NUVO_ASSERT(index >= 0 && index < _size);
    return _ppItems[index];
}

template <class T, bool strong>
void ObjectVector<T, strong>::setItem(int index, T* item)
{
    NUVO_ASSERT(index >= 0 && index < _size);
    T* old = _ppItems[index];
    if (old == item)
        return;
    if constexpr (strong) {
        if (item)
            item->link();
    }
    _ppItems[index] = item;
    if constexpr (strong) {
        if (old)
            old->unlink();
    }
}

template <class T, bool strong>
void ObjectVector<T, strong>::setArraySize(int count)
{
    if constexpr (strong) {
        for (int i = 0; i < _size && _ppItems; ++i) {
            if (T* item = _ppItems[i]) {
                _ppItems[i] = nullptr;
                item->unlink();
            }
        }
    }
    delete[] _ppItems;
    _ppItems = nullptr;
    _size = count;
    if (count > 0)
        _ppItems = new T*[static_cast<unsigned>(count)]();
}

} // namespace morvane
