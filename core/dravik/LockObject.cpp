#include "core/dravik/LockObject.h"

#include "core/dravik/Event.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"

namespace dravik {

struct LockObject::WaitItem
{
    WaitItem() : event(false), id{platform::ThreadHandle(), false}, next(nullptr), listed(false) {}

    Event event;
    THREAD_ID id;
    WaitItem* next;
    bool listed;
};

THREAD_ID currentThreadID()
{
    return THREAD_ID{platform::currentThread(), true};
}

LockObject::WaitItem* LockObject::createWaitItem()
{
    return nuvo::create<WaitItem>();
}

void LockObject::destroyWaitItem(WaitItem* item)
{
    nuvo::destroy(item);
}

LockObject::LockObject() : firstWaiter(createWaitItem()), waiterCount(0)
{
    lastWaiter = firstWaiter;
    if (firstWaiter == nullptr)
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "LockObject : no memory for the wait list.\n");
}

LockObject::~LockObject()
{
    WaitItem* item = firstWaiter;
    while (item != nullptr) {
        WaitItem* next = item->next;
        destroyWaitItem(item);
        item = next;
    }
}

bool LockObject::wait(long ms)
{
    // One level of our own makes the wait sound whether the caller holds the lock once, several
    // times or (against the rule) not at all.
    lock.enter();
    WaitItem* item = firstWaiter ? createWaitItem() : nullptr;
    if (item == nullptr) {
        lock.leave();
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "LockObject : no memory for a waiter.\n");
        return false;
    }
    item->id = currentThreadID();
    item->listed = true;
    lastWaiter->next = item;
    lastWaiter = item;
    ++waiterCount;

    const int32_t levels = lock.levelsHeldByThisThread();
    for (int32_t i = 0; i < levels; ++i)
        lock.leave();
    // The record's event latches, so a notification between leaving and waiting is kept.
    const bool notified = item->event.wait(ms);
    for (int32_t i = 0; i < levels; ++i)
        lock.enter();

    // Another thread may have taken the record out of the list meanwhile; it is ours to free.
    const bool stillListed = item->listed;
    deleteWaitItemsByThreadID(currentThreadID());
    if (!stillListed)
        destroyWaitItem(item);
    lock.leave();
    return notified;
}

void LockObject::notify()
{
    CriticalLock guard(&lock);
    if (firstWaiter == nullptr || (firstWaiter == lastWaiter && waiterCount == 0))
        return;
    // A waiter already woken but not yet out of its wait would swallow a second notify.
    for (WaitItem* item = firstWaiter->next; item != nullptr; item = item->next) {
        if (!item->event.isSignal()) {
            item->event.set();
            return;
        }
    }
}

void LockObject::notifyAll()
{
    CriticalLock guard(&lock);
    if (firstWaiter == nullptr)
        return;
    for (WaitItem* item = firstWaiter->next; item != nullptr; item = item->next)
        item->event.set();
}

void LockObject::notifyWaitItemsByThreadID(THREAD_ID id)
{
    CriticalLock guard(&lock);
    if (firstWaiter == nullptr)
        return;
    for (WaitItem* item = firstWaiter->next; item != nullptr; item = item->next) {
        if (platform::equalThreads(item->id.handle, id.handle))
            item->event.set();
    }
}

void LockObject::deleteWaitItemsByThreadID(THREAD_ID id)
{
    CriticalLock guard(&lock);
    if (firstWaiter == nullptr)
        return;
    WaitItem* previous = firstWaiter;
    while (previous->next != nullptr) {
        WaitItem* item = previous->next;
        if (!platform::equalThreads(item->id.handle, id.handle)) {
            previous = item;
            continue;
        }
        previous->next = item->next;
        if (lastWaiter == item)
            lastWaiter = previous;
        item->listed = false;
        item->next = nullptr;
        --waiterCount;
        if (platform::equalThreads(id.handle, platform::currentThread()))
            destroyWaitItem(item);
    }
}

int32_t LockObject::getWaiterCount()
{
    CriticalLock guard(&lock);
    return waiterCount;
}

} // namespace dravik
