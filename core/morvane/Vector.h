#pragma once
// The fixed-size value array of reflected members: re-sized as a whole, never grown in place.
#include "core/nuvoset/Platform.h"

namespace morvane {

template <class T>
class Vector
{
public:
    Vector() : _size(0), _pData(nullptr) {}
    Vector(const Vector& other);
    ~Vector() { delete[] _pData; }
    Vector& operator=(const Vector& other);

    int getSize() const { return _size; }
    T* getData() { return _pData; }
    const T* getData() const { return _pData; }

    T& operator[](int index);
    const T& operator[](int index) const;

    // Drops every element, then holds count default-constructed ones; the old contents are never
    // kept. A count of 0 or less leaves no array (the size is kept as given).
    void setArraySize(int count);

private:
    int _size;
    T* _pData;
};

template <class T>
Vector<T>::Vector(const Vector& other) : _size(0), _pData(nullptr)
{
    *this = other;
}

template <class T>
Vector<T>& Vector<T>::operator=(const Vector& other)
{
    if (this == &other)
        return *this;
    setArraySize(other._size);
    for (int i = 0; i < _size; ++i)
        _pData[i] = other._pData[i];
    return *this;
}

template <class T>
T& Vector<T>::operator[](int index)
{
    NUVO_ASSERT(index >= 0 && index < _size);
    return _pData[index];
}

template <class T>
const T& Vector<T>::operator[](int index) const
{
    NUVO_ASSERT(index >= 0 && index < _size);
    return _pData[index];
}

template <class T>
void Vector<T>::setArraySize(int count)
{
    delete[] _pData;
    _pData = nullptr;
    _size = count;
    if (count > 0)
        _pData = new T[static_cast<unsigned>(count)]();
}

} // namespace morvane
