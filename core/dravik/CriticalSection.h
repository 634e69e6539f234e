#pragma once
// A recursive lock that knows which thread holds it, and the scoped lock over it.
#include <atomic>
#include <cstdint>

#include "core/dravik/platform/linux/LockObject.h"
#include "core/dravik/platform/linux/PlatformThread.h"
#include "core/morvane/NonCopyable.h"

namespace dravik {

class Event;
class LockObject;
class Thread;

class CriticalSection : public morvane::NonCopyable
{
public:
    CriticalSection();
    virtual ~CriticalSection();

    // Waits while another thread holds the section; the owner enters again at once.
    void enter();
    // Undoes one enter(). A thread that does not hold the section changes nothing.
    void leave();
    // Exact only for the calling thread, which is all it is asked about.
    bool isLockedByThisThread() const;

private:
    friend class Event;
    friend class LockObject;
    friend class Thread;

    // How many levels the calling thread holds (0 when it holds none).
    int32_t levelsHeldByThisThread() const;
    // Around a condition wait, which releases and retakes the platform mutex behind the owner
    // fields' back: the section reads as free meanwhile and as the caller's again afterwards.
    int32_t suspendForWait();
    void resumeAfterWait(int32_t levels);

    platform::LockObject platformLock;
    // Written by the holder only; read without the lock by isLockedByThisThread. The owner is
    // stored before `owned` is published, so a reader that sees `owned` also sees its owner.
    std::atomic<platform::ThreadHandle> owner;
    std::atomic<bool> owned;
    int32_t count;
};

// Holds a number of levels of a section and leaves them all when it goes out of scope. Over a
// null section it holds nothing.
class CriticalLock
{
public:
    explicit CriticalLock(CriticalSection* section);
    ~CriticalLock();

    CriticalLock(const CriticalLock&) = delete;
    CriticalLock& operator=(const CriticalLock&) = delete;

    void enter();
    // Leaves one level; with none held it does nothing.
    void leave();

private:
    CriticalSection* section;
    int32_t count;
};

} // namespace dravik
