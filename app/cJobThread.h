#pragma once
// The job queue: a first-in, first-out list of job descriptors served by a fixed set of worker
// threads. Any idle worker takes the oldest job; the owner polls the job's state (cJobDesc.h).
//
// Shut-down (the destructor) never cancels a thread: it marks every queued job cancelled, asks
// every running callback to stop, and joins each worker for up to kJOIN_WAIT_MS. A worker still
// in a callback that ignores its stop request is then detached and reported; it frees itself when
// the callback returns, and touches nothing of the queue after that.
#include <cstdint>

#include "app/base/tSingletonSupport.h"

class cJobDesc;
class cWorkerThread;

class cJobThread : public tSingletonSupport<cJobThread>
{
public:
    static constexpr int32_t kMAX_WORKERS = 64;
    static constexpr long kJOIN_WAIT_MS = 2000;

    int32_t workerCount = 0;

    cJobThread();
    cJobThread(const cJobThread&) = delete;
    cJobThread& operator=(const cJobThread&) = delete;
    virtual ~cJobThread();

    // Starts `n` workers (0 to kMAX_WORKERS) once; a second call or a count out of range is
    // reported and changes nothing. Returns the queue.
    cJobThread* initialize(long n);

    // Queues the job, after its owner has set `callback` and `userData`. 1, or 0 when the job is
    // refused: null, without a callback, or in flight already (queued twice it would run twice at
    // once).
    int addJob(cJobDesc* job);
    // Takes the oldest job out of the queue and marks it running: the caller runs it and then
    // sets it done, as a worker does. Null when the queue is empty.
    cJobDesc* pickJob();
    // True when the job will not run: idle, cancelled, or taken out of the queue now (cancelled).
    // False when it has started or finished already (its state unchanged), or is null.
    bool cancelJob(cJobDesc* job);
    // Asks a running job to stop; true for every job but null, changing only a running one.
    bool terminateJob(cJobDesc* job);
    // Marks every queued job cancelled and empties the queue; running jobs go on.
    void cancelQueuedJobs();

    int32_t getQueuedCount();
    // Jobs marked hostTimed that are queued or in a worker's hands.
    int32_t getHostTimedCount();
    // Worker threads of every queue in the process that have not ended yet, detached ones
    // included.
    static int32_t getLiveWorkerCount();

private:
    friend class cWorkerThread;
    struct Queue;

    // For a worker: waits for a job or for its own stop, marks the job running and makes it the
    // worker's current job under the queue lock. Null when the worker is to end.
    cJobDesc* waitJob(cWorkerThread* worker);
    cJobDesc* takeOldest();

    cWorkerThread** workers = nullptr;
    Queue* queue;
};
