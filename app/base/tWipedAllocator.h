#pragma once
// An allocator whose blocks are wiped before they go back to the heap, for containers that may
// hold secrets: a settings file's entries hold the server keys' private exponents while a key
// file is parsed, and every block the entries give up on the way (growth, the sort's copy, their
// end) would otherwise keep those texts in freed memory.
#include <cstddef>
#include <memory>

// Seen with each block after its wipe, just before it is freed; null in the program. A test
// installs one to check what a release leaves behind.
extern void (*gWipedReleaseObserver)(const void* block, size_t bytes);

// Wipes the block with stores the compiler may not drop, then shows it to the observer.
void wipeReleasedBlock(void* block, size_t bytes);

template <class T>
struct tWipedAllocator
{
    using value_type = T;

    tWipedAllocator() = default;
    template <class U>
    tWipedAllocator(const tWipedAllocator<U>&)
    {}

    T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, size_t count)
    {
        wipeReleasedBlock(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }

    template <class U>
    bool operator==(const tWipedAllocator<U>&) const
    {
        return true;
    }
};
