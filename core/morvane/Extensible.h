#pragma once
// A growable array with a minimum reservation and power-of-two growth: the buffer behind memory
// streams, operator buffers, strings, the tree maps and most lists of the object system.
//
// Elements are moved as raw bytes when the buffer is reallocated, so an element type must not
// point into itself. Elements that need construction are value-initialised when they come into
// use and destroyed when they leave it; bytes and characters are left as they are.
#include "core/nuvoset/Platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace morvane {

template <class T, unsigned RSVMIN>
class Extensible
{
public:
    Extensible();
    Extensible(const Extensible& other);
    virtual ~Extensible();
    Extensible& operator=(const Extensible& other);

    unsigned getSize() const { return _used; }
    unsigned getReserve() const { return _reserved; }

    // Address of element index; null while the array is empty.
    T* getPtr(unsigned index);
    const T* getPtr(unsigned index) const;

    // No check: the caller stays within the used elements.
    const T& operator[](unsigned index) const { return _pData[index]; }
    // An index at or beyond the end first grows the array to index + 1 elements.
    T& operator[](unsigned index);

    // Grows the reservation by the growth rule when needed; shrinking keeps the buffer.
    void setSize(unsigned count);
    // Reallocates to exactly count elements when the reservation is below it; never shrinks.
    void setReserve(unsigned count);
    void trunc() { setSize(0); }

    void append(const T* source, unsigned count);
    void append(const T& value);
    // Makes the array a copy of count elements from source.
    void copy(const T* source, unsigned count);
    // Takes element index out; the later elements move down by one and keep their order.
    void remove(unsigned index);

    void _construct(T* first, T* last);
    void _destruct(T* first, T* last);

protected:
    T* _pData;
    unsigned _reserved;
    unsigned _used;

private:
    // Bytes and characters need neither construction nor destruction.
    static constexpr bool kRaw = std::is_trivially_default_constructible_v<T> && sizeof(T) == 1;
    static constexpr bool kBitwiseCopy = std::is_trivially_copyable_v<T>;

    void reserveFor(unsigned count);
    void reallocate(unsigned count);
    bool isOwnElement(const T* pointer) const
    {
        return _pData && pointer >= _pData && pointer < _pData + _reserved;
    }
    void assign(unsigned at, const T* source, unsigned count);
};

template <class T, unsigned RSVMIN>
Extensible<T, RSVMIN>::Extensible() : _pData(nullptr), _reserved(0), _used(0)
{}

template <class T, unsigned RSVMIN>
Extensible<T, RSVMIN>::Extensible(const Extensible& other) : _pData(nullptr), _reserved(0), _used(0)
{
    if (other._used)
        copy(other._pData, other._used);
}

template <class T, unsigned RSVMIN>
Extensible<T, RSVMIN>::~Extensible()
{
    if (_pData)
        _destruct(_pData, _pData + _used);
    nuvo::Platform::raw_free(_pData);
}

template <class T, unsigned RSVMIN>
Extensible<T, RSVMIN>& Extensible<T, RSVMIN>::operator=(const Extensible& other)
{
    if (this != &other)
        copy(other._pData, other._used);
    return *this;
}

template <class T, unsigned RSVMIN>
T* Extensible<T, RSVMIN>::getPtr(unsigned index)
{
    if (_used == 0)
        return nullptr;
    if constexpr (std::is_same_v<T, char> && RSVMIN == 4) {
        if (index >= _used)
            nuvo::Platform::_assert_fail("index >= 0 && index < _used", __FILE__, __LINE__);
    }
    return _pData + index;
}

template <class T, unsigned RSVMIN>
const T* Extensible<T, RSVMIN>::getPtr(unsigned index) const
{
    return const_cast<Extensible*>(this)->getPtr(index);
}

template <class T, unsigned RSVMIN>
T& Extensible<T, RSVMIN>::operator[](unsigned index)
{
    if (index >= _used) {
        NUVO_ASSERT(index < UINT32_MAX);
        setSize(index + 1);
    }
    return _pData[index];
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::setSize(unsigned count)
{
    if (count > _used) {
        reserveFor(count);
        _construct(_pData + _used, _pData + count);
    } else if (_pData) {
        _destruct(_pData + count, _pData + _used);
    }
    _used = count;
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::setReserve(unsigned count)
{
    if (_reserved < count)
        reallocate(count);
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::append(const T* source, unsigned count)
{
    if (count == 0)
        return;
    NUVO_ASSERT(count <= UINT32_MAX - _used);
    if (isOwnElement(source)) {
        // The source moves with the buffer when it grows.
        const Extensible saved(*this);
        append(saved._pData + (source - _pData), count);
        return;
    }
    const unsigned at = _used;
    setSize(_used + count);
    assign(at, source, count);
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::append(const T& value)
{
    const T saved(value);
    const unsigned at = _used;
    setSize(_used + 1);
    assign(at, &saved, 1);
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::copy(const T* source, unsigned count)
{
    if (count && isOwnElement(source)) {
        const Extensible saved(*this);
        copy(saved._pData + (source - _pData), count);
        return;
    }
    setSize(count);
    assign(0, source, count);
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::remove(unsigned index)
{
    NUVO_ASSERT(index < _used);
    _destruct(_pData + index, _pData + index + 1);
    std::memmove(static_cast<void*>(_pData + index), static_cast<const void*>(_pData + index + 1),
                 size_t(_used - index - 1) * sizeof(T));
    --_used;
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::_construct(T* first, T* last)
{
    NUVO_ASSERT(first <= last);
    if constexpr (!kRaw) {
        for (T* p = first; p < last; ++p)
            new (static_cast<void*>(p)) T();
    }
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::_destruct(T* first, T* last)
{
    NUVO_ASSERT(first <= last);
    if constexpr (!std::is_trivially_destructible_v<T>) {
        for (T* p = first; p < last; ++p)
            p->~T();
    }
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::reserveFor(unsigned count)
{
    if (_reserved >= count)
        return;
    // 64-bit arithmetic: doubling must not wrap for counts above 2^31.
    uint64_t reserve = _reserved > RSVMIN ? _reserved : RSVMIN;
    if (reserve == 0)
        reserve = 1;
    while (reserve < count)
        reserve *= 2;
    if (reserve > UINT32_MAX)
        reserve = UINT32_MAX;
    reallocate(static_cast<unsigned>(reserve));
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::reallocate(unsigned count)
{
    const size_t bytes = size_t(count) * sizeof(T);
    void* block = nuvo::Platform::raw_realloc(static_cast<void*>(_pData), bytes);
    if (!block) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL, "out of memory: array of %zu bytes.\n", bytes);
        std::abort();
    }
    _pData = static_cast<T*>(block);
    _reserved = count;
}

template <class T, unsigned RSVMIN>
void Extensible<T, RSVMIN>::assign(unsigned at, const T* source, unsigned count)
{
    if (count == 0)
        return;
    if constexpr (kBitwiseCopy) {
        nuvo::Platform::fastMemCopy(_pData + at, source, size_t(count) * sizeof(T));
    } else {
        for (unsigned i = 0; i < count; ++i)
            _pData[at + i] = source[i];
    }
}

} // namespace morvane
