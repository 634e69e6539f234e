#pragma once
// A worker of a thread pool: takes the pool's jobs first in, first out and runs them.
#include "core/dravik/Event.h"
#include "core/dravik/Thread.h"

namespace dravik {

class ThreadPool;

class WorkerThread : public Thread
{
public:
    // Counts itself among the pool's live workers.
    explicit WorkerThread(ThreadPool* pool);
    ~WorkerThread() override;

    // The worker loop.
    void procThread() override;

    // Set by the pool's cancel(); a job may poll it between steps to end early. Cleared after
    // each job that had a function.
    bool isCanceled() const;
    void cancel();

private:
    ThreadPool* pool;
    Event cancelEvent;
};

} // namespace dravik
