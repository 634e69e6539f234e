#include "core/dravik/WorkerThread.h"

#include "core/dravik/ThreadPool.h"

namespace dravik {

WorkerThread::WorkerThread(ThreadPool* ownerPool) : pool(ownerPool), cancelEvent(false)
{
    CriticalLock guard(&pool->monitor.getLock());
    ++pool->liveWorkers;
    pool->monitor.notifyAll();
}

WorkerThread::~WorkerThread()
{
    // The loop reads this object's members: it must be over before they go.
    stop();
}

bool WorkerThread::isCanceled() const
{
    return cancelEvent.isSignal();
}

void WorkerThread::cancel()
{
    cancelEvent.set();
}

void WorkerThread::procThread()
{
    LockObject& poolMonitor = pool->monitor;
    CriticalSection& poolLock = poolMonitor.getLock();
    while (isValid()) {
        poolLock.enter();
        while (!pool->exitFlag && pool->queuedCount == 0)
            poolMonitor.wait(-1);
        if (pool->exitFlag) {
            poolLock.leave();
            break;
        }

        ThreadPool::Job* job = pool->firstJob->next;
        pool->firstJob->next = job->next;
        if (--pool->queuedCount == 0) {
            pool->lastJob = pool->firstJob;
            pool->firstJob->next = nullptr;
        }
        ++pool->runningCount;
        // Read under the lock: once the function has returned the owner may reuse the record.
        void (*function)(void*, WorkerThread*) = job->function;
        void* argument = job->argument;
        poolLock.leave();

        if (function != nullptr) {
            function(argument, this);
            cancelEvent.reset();
        }

        poolLock.enter();
        if (--pool->runningCount == 0 && pool->queuedCount == 0 && pool->idleEvent != nullptr)
            pool->idleEvent->set();
        poolMonitor.notifyAll();
        poolLock.leave();
    }

    poolLock.enter();
    --pool->liveWorkers;
    poolMonitor.notifyAll();
    poolLock.leave();
}

} // namespace dravik
