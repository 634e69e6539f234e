/*
 * Adds an owner, an owned flag and a depth count to a platform mutex, so a thread can ask whether
 * it is the holder. enter and leave nest, and only the outermost leave marks the section free.
 * CriticalLock keeps its own count and so gives back just the levels it took.
 */
#include "core/dravik/CriticalSection.h"

namespace dravik {

CriticalSection::CriticalSection() : owner(platform::ThreadHandle()), owned(false), count(0) {}

CriticalSection::~CriticalSection() {}

void CriticalSection::enter()
{
    platformLock.lock();
    owner.store(platform::currentThread(), std::memory_order_relaxed);
    owned.store(true, std::memory_order_release);
    ++count;
}

void CriticalSection::leave()
{
    // Unlocking a mutex held by another thread would corrupt the count; a stray leave is dropped.
    if (!isLockedByThisThread())
        return;
    // Cleared while the mutex is still held; after the unlock it could wipe out the flag a new
    // owner had just set.
    if (--count == 0)
        owned.store(false, std::memory_order_release);
    platformLock.unlock();
}

bool CriticalSection::isLockedByThisThread() const
{
    if (!owned.load(std::memory_order_acquire))
        return false;
    return platform::equalThreads(owner.load(std::memory_order_relaxed), platform::currentThread());
}

int32_t CriticalSection::levelsHeldByThisThread() const
{
    return isLockedByThisThread() ? count : 0;
}

// Call only as the holder, since count is plain data guarded by the mutex. A depth of 3 is
// returned for resumeAfterWait to restore.
int32_t CriticalSection::suspendForWait()
{
    const int32_t levels = count;
    count = 0;
    owned.store(false, std::memory_order_release);
    return levels;
}

void CriticalSection::resumeAfterWait(int32_t levels)
{
    owner.store(platform::currentThread(), std::memory_order_relaxed);
    owned.store(true, std::memory_order_release);
    count = levels;
}

CriticalLock::CriticalLock(CriticalSection* lockedSection) : section(lockedSection), count(0)
{
    enter();
}

CriticalLock::~CriticalLock()
{
    while (count > 0)
        leave();
}

void CriticalLock::enter()
{
    if (section == nullptr)
        return;
    section->enter();
    ++count;
}

void CriticalLock::leave()
{
    if (count <= 0)
        return;
    --count;
    section->leave();
}

} // namespace dravik
