#include "core/dravik/ThreadPool.h"

#include <cstdint>

#include "core/dravik/Event.h"
#include "core/dravik/WorkerThread.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"

namespace dravik {

ThreadPool::ThreadPool()
    : workerCount(0), workers(nullptr), runningCount(0), liveWorkers(0), queuedCount(0),
      exitFlag(false), idleEvent(nuvo::create<Event>(false)), firstJob(nuvo::create<Job>()),
      lastJob(nullptr)
{
    lastJob = firstJob;
    if (idleEvent == nullptr || firstJob == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ThreadPool : no memory for the queue.\n");
        return;
    }
    // An empty pool is idle.
    idleEvent->set();
}

ThreadPool::~ThreadPool()
{
    terminate();
    // Nothing will run these any more; their owners must not wait for them for ever.
    reportDropped(detachQueue());
    nuvo::destroy(firstJob);
    nuvo::destroy(idleEvent);
}

bool ThreadPool::initialize(long count)
{
    if (count < 0 || count > INT32_MAX) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ThreadPool : invalid worker count %ld.\n",
                                  count);
        return false;
    }
    if (workers != nullptr && workerCount > 0)
        stopWorkers();
    if (firstJob == nullptr || idleEvent == nullptr)
        return false;
    if (count == 0) {
        // No table is kept for no workers: terminate() would never free it.
        workerCount = 0;
        return true;
    }

    workers = nuvo::createArray<WorkerThread*>(static_cast<size_t>(count));
    if (workers == nullptr)
        return false;

    long made = 0;
    bool started = true;
    for (; made < count; ++made) {
        WorkerThread* worker = nuvo::create<WorkerThread>(this);
        if (worker == nullptr) {
            started = false;
            break;
        }
        workers[made] = worker;
        if (!worker->create()) {
            // A worker that never ran never leaves the loop to uncount itself.
            CriticalLock guard(&monitor.getLock());
            --liveWorkers;
            ++made;
            started = false;
            break;
        }
    }
    if (started) {
        workerCount = static_cast<int32_t>(count);
        return true;
    }

    // Stop the workers made so far.
    workerCount = static_cast<int32_t>(made);
    stopWorkers();
    return false;
}

void ThreadPool::addJob(Job* job)
{
    if (job == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ThreadPool : null job.\n");
        return;
    }
    if (firstJob == nullptr || idleEvent == nullptr) {
        reportDropped(job);
        return;
    }
    CriticalLock guard(&monitor.getLock());
    // Linking the tail to itself would make the queue endless.
    if (job == lastJob) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ThreadPool : job queued twice.\n");
        return;
    }
    job->next = nullptr;
    lastJob->next = job;
    lastJob = job;
    ++queuedCount;
    idleEvent->reset();
    // Every waiting worker wakes; the first to retake the lock takes the job.
    monitor.notifyAll();
}

ThreadPool::Job* ThreadPool::detachQueue()
{
    if (firstJob == nullptr)
        return nullptr;
    CriticalLock guard(&monitor.getLock());
    Job* chain = firstJob->next;
    firstJob->next = nullptr;
    lastJob = firstJob;
    queuedCount = 0;
    if (runningCount == 0 && idleEvent != nullptr)
        idleEvent->set();
    return chain;
}

void ThreadPool::reportDropped(Job* chain)
{
    while (chain != nullptr) {
        // The owner may reuse or free its record as soon as it hears of the drop.
        Job* next = chain->next;
        if (chain->dropped != nullptr)
            chain->dropped(chain->argument);
        chain = next;
    }
}

void ThreadPool::cancel()
{
    Job* dropped = detachQueue();
    for (int32_t i = 0; i < workerCount; ++i)
        workers[i]->cancel();
    reportDropped(dropped);
}

bool ThreadPool::waitIdle(long ms)
{
    if (idleEvent == nullptr)
        return false;
    return idleEvent->wait(ms);
}

void ThreadPool::terminate()
{
    if (workers == nullptr || workerCount <= 0)
        return;
    stopWorkers();
}

void ThreadPool::stopWorkers()
{
    {
        CriticalLock guard(&monitor.getLock());
        exitFlag = true;
        monitor.notifyAll();
    }
    for (int32_t i = 0; i < workerCount; ++i) {
        workers[i]->stop();
        nuvo::destroy(workers[i]);
    }
    nuvo::destroyArray(workers);
    workers = nullptr;
    workerCount = 0;
    CriticalLock guard(&monitor.getLock());
    exitFlag = false;
}

int32_t ThreadPool::getWorkerCount() const
{
    return workerCount;
}

int32_t ThreadPool::getQueuedCount()
{
    CriticalLock guard(&monitor.getLock());
    return queuedCount;
}

int32_t ThreadPool::getRunningCount()
{
    CriticalLock guard(&monitor.getLock());
    return runningCount;
}

int32_t ThreadPool::getLiveWorkerCount()
{
    CriticalLock guard(&monitor.getLock());
    return liveWorkers;
}

WorkerThread* ThreadPool::getWorker(int32_t index) const
{
    if (index < 0 || index >= workerCount)
        return nullptr;
    return workers[index];
}

} // namespace dravik
