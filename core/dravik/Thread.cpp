#include "core/dravik/Thread.h"

namespace dravik {

Thread::Thread()
    : handle(platform::ThreadHandle()), id{platform::ThreadHandle(), false}, stopEvent(false),
      enteredEvent(false), startedEvent(false), finishedEvent(false), bodyFunction(nullptr),
      joinable(false), stackSize(0)
{}

Thread::~Thread()
{
    CriticalLock guard(&lock);
    invalidate();
    if (id.valid && joinable) {
        joinable = false;
        if (platform::equalThreads(id.handle, platform::currentThread())) {
            // Deleted from its own body: nobody is left to join it.
            platform::detachThread(handle);
        } else {
            joinWithLockReleased();
        }
    }
    id.valid = false;
}

void Thread::procThread() {}

bool Thread::create()
{
    CriticalLock guard(&lock);
    stop();

    stopEvent.reset();
    startedEvent.reset();
    enteredEvent.reset();
    finishedEvent.reset();
    joinable = true;

    if (stackSize == 0)
        stackSize = DEFAULT_STACK_SIZE;
    else if (stackSize < MINIMUM_STACK_SIZE)
        stackSize = MINIMUM_STACK_SIZE;

    platform::ThreadHandle started;
    if (!platform::startThread(&started, procCallback, this, stackSize)) {
        joinable = false;
        return false;
    }
    handle = started;
    // The new thread stores its id before it sets the started event.
    return startedEvent.wait(-1);
}

bool Thread::create(void (*function)())
{
    CriticalLock guard(&lock);
    bodyFunction = function;
    return create();
}

void Thread::setFunction(void (*function)())
{
    CriticalLock guard(&lock);
    bodyFunction = function;
}

bool Thread::stop()
{
    CriticalLock guard(&lock);
    invalidate();
    if (!id.valid || platform::equalThreads(id.handle, platform::currentThread()))
        return false;
    if (joinable) {
        // Claimed before the lock is let go, so that a second stopper cannot join twice.
        joinable = false;
        joinWithLockReleased();
    }
    id.valid = false;
    return true;
}

void Thread::joinWithLockReleased()
{
    const int32_t levels = lock.levelsHeldByThisThread();
    for (int32_t i = 0; i < levels; ++i)
        lock.leave();
    platform::joinThread(handle);
    for (int32_t i = 0; i < levels; ++i)
        lock.enter();
}

bool Thread::isExecute() const
{
    return !enteredEvent.isSignal();
}

bool Thread::isFinished() const
{
    return finishedEvent.isSignal();
}

bool Thread::isValid() const
{
    return !stopEvent.isSignal();
}

void Thread::invalidate()
{
    CriticalLock guard(&lock);
    {
        CriticalLock monitorGuard(&monitor.getLock());
        monitor.notifyWaitItemsByThreadID(id);
    }
    stopEvent.set();
}

platform::ThreadHandle Thread::getHandle() const
{
    CriticalLock guard(&lock);
    return handle;
}

THREAD_ID Thread::getID() const
{
    CriticalLock guard(&lock);
    return id;
}

bool Thread::wait(long ms)
{
    return monitor.wait(ms);
}

void Thread::notify()
{
    monitor.notify();
}

void Thread::notifyAll()
{
    monitor.notifyAll();
}

bool Thread::sleep(long ms)
{
    return stopEvent.wait(ms);
}

void Thread::initializeEvent()
{
    CriticalLock guard(&lock);
    stopEvent.reset();
    enteredEvent.reset();
    startedEvent.reset();
    finishedEvent.reset();
    joinable = false;
}

void Thread::setStackSize(size_t bytes)
{
    CriticalLock guard(&lock);
    stackSize = bytes;
}

size_t Thread::getStackSize() const
{
    CriticalLock guard(&lock);
    return stackSize;
}

void* Thread::procCallback(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    // The creating thread holds the lock until the started event is set; the id is written
    // before that event, which hands it over to every later reader.
    thread->id = currentThreadID();
    thread->enteredEvent.set();
    thread->startedEvent.set();

    // Taken and cleared at once, so that a restart that stores a new function while this run is
    // being stopped does not lose it.
    void (*function)() = nullptr;
    {
        CriticalLock guard(&thread->lock);
        function = thread->bodyFunction;
        thread->bodyFunction = nullptr;
    }
    if (function != nullptr)
        function();
    else
        thread->procThread();

    thread->finishedEvent.set();
    thread->invalidate();
    return nullptr;
}

int sleep(long microseconds)
{
    return platform::sleepMicroseconds(microseconds);
}

} // namespace dravik
