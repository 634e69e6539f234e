#pragma once
// A thread whose body is either the virtual procThread or a plain function, reporting its start,
// stop request and end through latched events.
#include <cstddef>

#include "core/dravik/CriticalSection.h"
#include "core/dravik/Event.h"
#include "core/dravik/LockObject.h"
#include "core/dravik/platform/linux/PlatformThread.h"
#include "core/morvane/NonCopyable.h"

namespace dravik {

class Thread : public morvane::NonCopyable
{
public:
    enum : size_t {
        DEFAULT_STACK_SIZE = 1048576,
        MINIMUM_STACK_SIZE = 16384,
    };

    Thread();
    // Stops and joins a running thread. A derived class whose procThread uses its own members
    // calls stop() in its own destructor, before those members go.
    virtual ~Thread();

    // The body for derived classes; the base does nothing.
    virtual void procThread();
    // Ends a previous run, then starts the thread and waits until it has begun. False when the
    // platform refuses the thread.
    virtual bool create();
    virtual bool create(void (*function)());
    virtual void setFunction(void (*function)());
    // Requests the stop and joins the thread. False for a thread that is not running under this
    // object and when called on the thread itself (which cannot join itself).
    virtual bool stop();
    // True after create() has reset the events and before the new thread has begun.
    virtual bool isExecute() const;
    virtual bool isFinished() const;
    // False once a stop has been requested.
    virtual bool isValid() const;
    // Requests the stop: sets the stop event and wakes this thread's waits on its own monitor.
    virtual void invalidate();
    virtual platform::ThreadHandle getHandle() const;
    virtual THREAD_ID getID() const;
    // The operations of the thread's own monitor; callers hold getMonitor()'s lock around them.
    virtual bool wait(long ms);
    virtual void notify();
    virtual void notifyAll();
    // A pause that ends early when a stop is requested: true when invalidated (at once if it
    // already was), false when the time ran out.
    virtual bool sleep(long ms);

    // Resets the four events and clears the joinable flag.
    void initializeEvent();

    // Stack size of the next create(); 0 means the default of 1 MiB, other sizes are raised to
    // 16 KiB. create() stores the size it chose.
    void setStackSize(size_t bytes);
    size_t getStackSize() const;

    LockObject& getMonitor() { return monitor; }

    // The start routine handed to the platform; its argument is the thread object.
    static void* procCallback(void* thread);

private:
    // Joins the thread with every level of the lock that this thread holds let go, and takes them
    // again after: the ending run's closing invalidate() needs the lock, and a create() that
    // restarts a running thread holds more than one level.
    void joinWithLockReleased();

    platform::ThreadHandle handle;
    THREAD_ID id;
    Event stopEvent;
    Event enteredEvent;
    Event startedEvent;
    Event finishedEvent;
    mutable CriticalSection lock;
    LockObject monitor;
    void (*bodyFunction)();
    bool joinable;
    size_t stackSize;
};

// Suspends the calling thread for the given number of microseconds; 0 on success.
int sleep(long microseconds);

} // namespace dravik
