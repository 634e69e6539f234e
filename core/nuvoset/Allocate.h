#pragma once
// Allocation of objects where running out of heap has a failure path of its own: they come from
// create / createArray, null when the heap is exhausted, and go back through destroy /
// destroyArray. Plain new is for objects without such a path, since the global operator new ends
// the process instead. Untyped byte blocks (sector buffers, texts) come from
// Platform::raw_malloc. All of them take their blocks from the platform allocator.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace nuvo {

// The object, or null when the heap is exhausted (the constructor then does not run).
template <class T, class... A>
T* create(A&&... arguments)
{
    return new (std::nothrow) T(std::forward<A>(arguments)...);
}

template <class T>
void destroy(T* object)
{
    delete object;
}

// count default-initialised elements (scalars keep no value), or null when the heap is exhausted
// or the array's size does not fit the address space.
template <class T>
T* createArray(size_t count)
{
    // Room for the element count that the array form keeps in front of destructible elements.
    if (count > (SIZE_MAX - 64) / sizeof(T))
        return nullptr;
    return new (std::nothrow) T[count];
}

// The same with value-initialised elements: scalars and pointers are zero.
template <class T>
T* createZeroedArray(size_t count)
{
    if (count > (SIZE_MAX - 64) / sizeof(T))
        return nullptr;
    return new (std::nothrow) T[count]();
}

template <class T>
void destroyArray(T* elements)
{
    delete[] elements;
}

} // namespace nuvo
