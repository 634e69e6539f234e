// Every global allocation of the program goes through the platform layer. Under the thread
// sanitizer its runtime's operators stand in for these: they must see every block to check the
// accesses to it, and its static runtime defines them too.
#include "core/nuvoset/Platform.h"

#ifndef RC_TSAN_ALLOCATION

#include <cstdlib>
#include <new>

namespace {

// A constructor must never run on a null block: an exhausted heap is fatal. The diagnosis traps;
// should the trap be caught or ignored, the process still ends here.
[[noreturn]] void outOfMemory(size_t size)
{
    nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL, "out of memory: %zu bytes requested.\n", size);
    std::abort();
}

void* allocate(size_t size)
{
    // Zero bytes still need a unique block.
    void* block = nuvo::Platform::raw_malloc(size ? size : 1);
    if (!block)
        outOfMemory(size);
    return block;
}

void* tryAllocateAligned(size_t size, std::align_val_t alignment)
{
    size_t align = static_cast<size_t>(alignment);
    if (align < 16)
        align = 16;
    return nuvo::Platform::raw_memalign(align, size ? size : 1);
}

void* allocateAligned(size_t size, std::align_val_t alignment)
{
    void* block = tryAllocateAligned(size, alignment);
    if (!block)
        outOfMemory(size);
    return block;
}

} // namespace

void* operator new(size_t size)
{
    return allocate(size);
}

void* operator new[](size_t size)
{
    return allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return nuvo::Platform::raw_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return nuvo::Platform::raw_malloc(size ? size : 1);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}

// The C++ runtime's own forms would call the aligned forms above, which end the process instead of
// returning null.
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return tryAllocateAligned(size, alignment);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return tryAllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete[](void* block) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete(void* block, size_t) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    nuvo::Platform::raw_free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    nuvo::Platform::raw_free(block);
}

#endif // RC_TSAN_ALLOCATION
