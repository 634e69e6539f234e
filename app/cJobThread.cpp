#include "app/cJobThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/cJobDesc.h"
#include "core/nuvoset/Platform.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int32_t> g_liveWorkers{0};

bool isInFlight(int32_t state)
{
    return state == cJobDesc::STATE_QUEUED || state == cJobDesc::STATE_RUNNING
           || state == cJobDesc::STATE_STOP_REQUESTED;
}

// Running or stop requested -> `to`. Only terminateJob races with this, and only from running.
void finishJob(cJobDesc* job, int32_t to)
{
    int32_t seen = job->state.load(std::memory_order_acquire);
    while (seen == cJobDesc::STATE_RUNNING || seen == cJobDesc::STATE_STOP_REQUESTED) {
        if (job->state.compare_exchange_weak(seen, to, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            return;
    }
}

void requestStop(cJobDesc* job)
{
    int32_t expected = cJobDesc::STATE_RUNNING;
    job->state.compare_exchange_strong(expected, cJobDesc::STATE_STOP_REQUESTED,
                                       std::memory_order_acq_rel);
}

} // namespace

struct cJobThread::Queue
{
    std::mutex mutex;
    std::condition_variable condition; // a job was queued, or the workers are to end
    std::deque<cJobDesc*> jobs;        // oldest first
};

class cWorkerThread
{
public:
    explicit cWorkerThread(cJobThread* queueOwner) : boss(queueOwner) {}
    cWorkerThread(const cWorkerThread&) = delete;
    cWorkerThread& operator=(const cWorkerThread&) = delete;
    // Only for a thread that has ended, or one left to itself.
    virtual ~cWorkerThread()
    {
        if (thread.joinable())
            thread.join();
    }

    void start()
    {
        g_liveWorkers.fetch_add(1);
        thread = std::thread(&cWorkerThread::body, this);
    }
    // True once the thread has ended (joined). False for a thread still in a callback at
    // `deadline`, which is then left to itself and frees this object when it ends.
    bool waitEnd(Clock::time_point deadline);

    std::atomic<cJobDesc*> current{nullptr};
    // The current job's hostTimed, copied when it was taken: counting reads this, never the
    // descriptor, which its owner may free once the job is done.
    std::atomic<bool> currentHostTimed{false};
    // Cleared under the queue lock at shut-down. With `inCallback` it makes a handshake: a worker
    // sets inCallback before it reads alive, shut-down clears alive before it reads inCallback,
    // so either the worker sees the stop and runs no callback, or shut-down sees it in one.
    std::atomic<bool> alive{true};
    std::atomic<bool> inCallback{false};

private:
    static void body(cWorkerThread* self);
    void run();

    cJobThread* const boss;
    std::thread thread;
    std::mutex endMutex;
    std::condition_variable endSignal;
    bool ended = false;    // guarded by endMutex
    bool orphaned = false; // guarded by endMutex
};

void cWorkerThread::body(cWorkerThread* self)
{
    self->run();
    bool orphan;
    {
        std::lock_guard<std::mutex> hold(self->endMutex);
        self->ended = true;
        orphan = self->orphaned;
        self->endSignal.notify_all();
    }
    // Nobody joins a thread left to itself, and nobody else refers to its object any more.
    if (orphan)
        delete self;
    g_liveWorkers.fetch_sub(1);
}

void cWorkerThread::run()
{
    cJobDesc::Callback fetched = nullptr;
    while (alive.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cJobDesc* job = current.load();
        if (job != nullptr && fetched != nullptr) {
            inCallback.store(true);
            if (!alive.load()) {
                inCallback.store(false);
                break;
            }
            fetched(job);
            inCallback.store(false);
            currentHostTimed.store(false);
            current.store(nullptr);
            fetched = nullptr;
            // The owner may delete the descriptor from here on.
            finishJob(job, cJobDesc::STATE_DONE);
            continue;
        }
        job = boss->waitJob(this);
        if (job != nullptr)
            fetched = job->callback;
    }
    // Taken but never started: its owner must not wait for it.
    currentHostTimed.store(false);
    if (cJobDesc* job = current.exchange(nullptr))
        finishJob(job, cJobDesc::STATE_CANCELLED);
}

bool cWorkerThread::waitEnd(Clock::time_point deadline)
{
    {
        std::unique_lock<std::mutex> lock(endMutex);
        if (!endSignal.wait_until(lock, deadline, [this] { return ended; })) {
            if (inCallback.load()) {
                orphaned = true;
                thread.detach();
                return false;
            }
            // Outside a callback it has only a pause and the queue lock ahead of it.
            endSignal.wait(lock, [this] { return ended; });
        }
    }
    thread.join();
    return true;
}

cJobThread::cJobThread() : queue(new Queue) {}

cJobThread::~cJobThread()
{
    {
        std::lock_guard<std::mutex> hold(queue->mutex);
        for (int32_t i = 0; i < workerCount; ++i)
            workers[i]->alive.store(false);
        for (cJobDesc* job : queue->jobs)
            job->state.store(cJobDesc::STATE_CANCELLED, std::memory_order_release);
        queue->jobs.clear();
    }
    queue->condition.notify_all();
    for (int32_t i = 0; i < workerCount; ++i) {
        if (cJobDesc* job = workers[i]->current.load())
            requestStop(job);
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kJOIN_WAIT_MS);
    for (int32_t i = 0; i < workerCount; ++i) {
        if (workers[i]->waitEnd(deadline)) {
            delete workers[i];
            continue;
        }
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cJobThread : worker %d is still in its callback %ld ms after "
                                  "the stop request; left running on its own.\n",
                                  i, kJOIN_WAIT_MS);
    }
    delete[] workers;
    delete queue;
}

cJobThread* cJobThread::initialize(long n)
{
    if (workers != nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cJobThread : initialize : started already.\n");
        return this;
    }
    if (n < 0 || n > kMAX_WORKERS) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cJobThread : initialize : %ld workers asked, 0 to %d allowed.\n",
                                  n, kMAX_WORKERS);
        return this;
    }
    workers = new cWorkerThread*[n > 0 ? n : 1];
    for (int32_t i = 0; i < n; ++i) {
        workers[i] = new cWorkerThread(this);
        workers[i]->start();
    }
    workerCount = static_cast<int32_t>(n);
    return this;
}

int cJobThread::addJob(cJobDesc* job)
{
    if (job == nullptr || job->callback == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "cJobThread : addJob : %s.\n",
                                  job == nullptr ? "null job" : "job without a callback");
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(queue->mutex);
        if (isInFlight(job->getState())) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "cJobThread : addJob : job %p is in flight already.\n",
                                      static_cast<void*>(job));
            return 0;
        }
        job->queue = this;
        job->state.store(cJobDesc::STATE_QUEUED, std::memory_order_release);
        queue->jobs.push_back(job);
    }
    queue->condition.notify_one();
    return 1;
}

cJobDesc* cJobThread::takeOldest()
{
    if (queue->jobs.empty())
        return nullptr;
    cJobDesc* job = queue->jobs.front();
    queue->jobs.pop_front();
    // Under the queue lock, so that cancelJob either finds it queued or sees it running.
    job->state.store(cJobDesc::STATE_RUNNING, std::memory_order_release);
    return job;
}

cJobDesc* cJobThread::pickJob()
{
    std::lock_guard<std::mutex> hold(queue->mutex);
    return takeOldest();
}

cJobDesc* cJobThread::waitJob(cWorkerThread* worker)
{
    std::unique_lock<std::mutex> lock(queue->mutex);
    // The test under the lock: a job queued between an empty look and the wait is not missed.
    queue->condition.wait(lock, [&] { return !worker->alive.load() || !queue->jobs.empty(); });
    if (!worker->alive.load())
        return nullptr;
    cJobDesc* job = takeOldest();
    worker->currentHostTimed.store(job != nullptr && job->hostTimed);
    worker->current.store(job);
    return job;
}

bool cJobThread::cancelJob(cJobDesc* job)
{
    if (job == nullptr)
        return false;
    const int32_t seen = job->getState();
    if (seen == cJobDesc::STATE_IDLE || seen == cJobDesc::STATE_CANCELLED)
        return true;
    std::lock_guard<std::mutex> hold(queue->mutex);
    for (auto it = queue->jobs.begin(); it != queue->jobs.end(); ++it) {
        if (*it == job) {
            queue->jobs.erase(it);
            job->state.store(cJobDesc::STATE_CANCELLED, std::memory_order_release);
            return true;
        }
    }
    return false;
}

bool cJobThread::terminateJob(cJobDesc* job)
{
    if (job == nullptr)
        return false;
    requestStop(job);
    return true;
}

void cJobThread::cancelQueuedJobs()
{
    std::lock_guard<std::mutex> hold(queue->mutex);
    for (cJobDesc* job : queue->jobs)
        job->state.store(cJobDesc::STATE_CANCELLED, std::memory_order_release);
    queue->jobs.clear();
}

int32_t cJobThread::getQueuedCount()
{
    std::lock_guard<std::mutex> hold(queue->mutex);
    return static_cast<int32_t>(queue->jobs.size());
}

int32_t cJobThread::getHostTimedCount()
{
    std::lock_guard<std::mutex> hold(queue->mutex);
    int32_t count = 0;
    for (const cJobDesc* job : queue->jobs)
        count += job->hostTimed ? 1 : 0;
    for (int32_t i = 0; i < workerCount; ++i)
        count += workers[i]->currentHostTimed.load() ? 1 : 0;
    return count;
}

int32_t cJobThread::getLiveWorkerCount()
{
    return g_liveWorkers.load();
}
