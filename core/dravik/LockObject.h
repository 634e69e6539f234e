#pragma once
// A monitor: users hold its lock around wait, notify and notifyAll, and every waiting thread has
// an event of its own, so a notification that comes before the wait has begun is not lost. The
// operations on the wait list take the (recursive) lock themselves as well, so a caller that
// forgets it cannot corrupt the list.
#include <cstdint>

#include "core/dravik/CriticalSection.h"
#include "core/dravik/platform/linux/PlatformThread.h"
#include "core/morvane/NonCopyable.h"

namespace dravik {

class Event;

// A platform thread identifier and whether it names a thread; passed by value.
struct THREAD_ID
{
    platform::ThreadHandle handle;
    bool valid;
};

// The identifier of the calling thread.
THREAD_ID currentThreadID();

class LockObject : public morvane::NonCopyable
{
public:
    LockObject();
    virtual ~LockObject();

    CriticalSection& getLock() { return lock; }
    void enter() { lock.enter(); }
    void leave() { lock.leave(); }

    // Releases the lock (every level the caller holds), waits up to `ms` milliseconds for a
    // notification, and retakes the lock as it was. True when notified.
    bool wait(long ms);
    // Wakes the oldest waiter that has not been woken yet.
    void notify();
    void notifyAll();
    // The thread comparison ignores the valid flag.
    void notifyWaitItemsByThreadID(THREAD_ID id);
    // Takes the thread's records out of the list. A record of another thread that is still
    // waiting on it is freed by that thread when its wait ends, not under its feet.
    void deleteWaitItemsByThreadID(THREAD_ID id);

    int32_t getWaiterCount();

private:
    struct WaitItem;

    static WaitItem* createWaitItem();
    static void destroyWaitItem(WaitItem* item);

    CriticalSection lock;
    WaitItem* firstWaiter; // the sentinel; waiters follow it, oldest first
    WaitItem* lastWaiter;
    int32_t waiterCount;
};

} // namespace dravik
