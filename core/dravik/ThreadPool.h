#pragma once
// A fixed set of worker threads serving one first-in, first-out queue of jobs. Job records belong
// to their submitters, who embed them; the pool never allocates or frees one.
#include <cstdint>

#include "core/dravik/LockObject.h"
#include "core/morvane/NonCopyable.h"

namespace dravik {

class Event;
class WorkerThread;

class ThreadPool : public morvane::NonCopyable
{
public:
    struct Job
    {
        // Runs on a worker; null runs nothing.
        void (*function)(void* argument, WorkerThread* worker) = nullptr;
        void* argument = nullptr;
        Job* next = nullptr;
        // Called on the cancelling thread, after the pool lock is let go, for a job that
        // cancel() (or the pool's destruction) takes from the queue before it ran, so that an
        // owner waiting for its job can stop waiting. Null for owners that need no word.
        void (*dropped)(void* argument) = nullptr;
    };

    // An empty pool without workers, idle.
    ThreadPool();
    // Terminates the workers. Jobs still queued are dropped as by cancel().
    virtual ~ThreadPool();

    // Replaces the workers by `count` new ones. 0 leaves a pool whose queued jobs wait for
    // workers; a negative count is refused and changes nothing. False when a worker cannot be
    // made or started, and the pool is then left without workers.
    bool initialize(long count);
    // The record stays the caller's and must stay alive and unchanged until its function has
    // returned or it has been dropped. A null job, or the job queued last queued again, is
    // reported and refused.
    void addJob(Job* job);
    // Drops every queued job and sets each worker's cancel event, so that running jobs may end
    // early.
    void cancel();
    // True when the pool is idle (nothing queued or running) within `ms`; -1 waits without limit.
    bool waitIdle(long ms);
    // Stops and deletes the workers after their current job; queued jobs stay queued.
    void terminate();

    int32_t getWorkerCount() const;
    int32_t getQueuedCount();
    int32_t getRunningCount();
    int32_t getLiveWorkerCount();
    WorkerThread* getWorker(int32_t index) const;

private:
    friend class WorkerThread;

    void stopWorkers();
    Job* detachQueue();
    static void reportDropped(Job* chain);

    int32_t workerCount;
    WorkerThread** workers;
    // Its critical section is the pool lock; idle workers wait on it.
    LockObject monitor;
    int32_t runningCount;
    int32_t liveWorkers;
    int32_t queuedCount;
    bool exitFlag;
    Event* idleEvent;
    Job* firstJob; // the sentinel; the queue starts at its next link
    Job* lastJob;
};

} // namespace dravik
