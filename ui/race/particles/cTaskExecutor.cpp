/*
 * Runs signalled tasks on a job thread, or on the caller's thread through update and execute. The
 * owner calls initialize, adds tasks, starts the job, then signals tasks and watches for them to
 * finish. All three ways of running end in runSignalled, which walks the table without a lock;
 * that is why appendTask and removeTask refuse to change the table unless the job is inactive.
 */
#include "ui/race/particles/cTaskExecutor.h"

#include <unistd.h>

#include <chrono>

#include "app/cJobThread.h"
#include "core/nuvoset/Platform.h"

bool cTaskExecutor::isInactive() const
{
    // Read once into a local, so that the comparisons judge the same value even if the job thread
    // changes the state meanwhile.
    const int32_t s = getState();
    return s == STATE_IDLE || s == STATE_CANCELLED || s == STATE_DONE;
}

bool cTaskExecutor::isStarted() const
{
    const int32_t s = getState();
    return s == STATE_QUEUED || s == STATE_RUNNING || s == STATE_STOP_REQUESTED;
}

bool cTaskExecutor::initialize(const char*)
{
    if (isInFlight())
        return false;
    reset();
    callback = &cTaskExecutor::_onUpdate;
    userData = this;
    userFlag = false;
    userCode = -1;
    userWord[0] = userWord[1] = 0;
    userExtra = 0;
    buffer = nullptr;
    tasks.clear();
    return true;
}

bool cTaskExecutor::appendTask(uint32_t id, TaskCallback cb, void* data)
{
    if (!isInactive() || tasks.count(id) != 0)
        return false;
    // operator[] builds the entry in place, which the atomics need since they can't be copied. The
    // new task is idle and not finished.
    sTask& t = tasks[id];
    t.callback = cb;
    t.userData = data;
    return true;
}

bool cTaskExecutor::removeTask(uint32_t id)
{
    // The state is tested first, so erase is not reached while the job is active.
    return isInactive() && tasks.erase(id) != 0;
}

bool cTaskExecutor::signalTask(uint32_t id)
{
    const auto it = tasks.find(id);
    if (it == tasks.end() || it->second.taskState.load(std::memory_order_acquire) != kTASK_IDLE)
        return false;
    // Cleared before the task is signalled. The other way round, the job thread could run the task
    // and set finished in between, and this store would then erase that result.
    it->second.finished.store(false, std::memory_order_release);
    it->second.taskState.store(kTASK_SIGNALLED, std::memory_order_release);
    return true;
}

bool cTaskExecutor::isTaskFinished(uint32_t id) const
{
    const auto it = tasks.find(id);
    return it != tasks.end() && it->second.finished.load(std::memory_order_acquire);
}

bool cTaskExecutor::isTaskIdle(uint32_t id) const
{
    const auto it = tasks.find(id);
    return it != tasks.end() && it->second.taskState.load(std::memory_order_acquire) == kTASK_IDLE;
}

uint32_t cTaskExecutor::runSignalled()
{
    uint32_t ran = 0;
    for (auto& [id, t] : tasks) {
        (void)id;
        if (t.taskState.load(std::memory_order_acquire) != kTASK_SIGNALLED)
            continue;
        // Relaxed is enough, as this store publishes no data to another thread.
        t.taskState.store(kTASK_RUNNING, std::memory_order_relaxed);
        // A task without a callback still counts as run and becomes finished.
        if (t.callback != nullptr)
            t.callback(t.userData);
        t.taskState.store(kTASK_IDLE, std::memory_order_release);
        t.finished.store(true, std::memory_order_release);
        ++ran;
    }
    return ran;
}

bool cTaskExecutor::start()
{
    if (!isInactive() || cJobThread::_pInstance == nullptr)
        return false;
    reset();
    callback = &cTaskExecutor::_onUpdate;
    userData = this;
    return cJobThread::_pInstance->addJob(this) == 1;
}

bool cTaskExecutor::stop()
{
    // Tries the cheapest way first: nothing to do, then cancelling a job, then asking it to stop
    // and waiting.
    if (isInactive())
        return true;
    cJobThread* jobs = cJobThread::_pInstance;
    if (jobs == nullptr)
        return false;
    if (jobs->cancelJob(this))
        return true;
    if (!jobs->terminateJob(this))
        return false;
    const long limit = s_stopWaitMs > 0 ? s_stopWaitMs : kSTOP_WAIT_MS;
    // The steady clock keeps the wait right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    while (!isInactive()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            nuvo::Platform::diagnosis(
                nuvo::LEVEL_ERROR,
                "cTaskExecutor: job %p still running %ld ms after its stop request; left "
                "running\n",
                static_cast<void*>(this), limit);
            return false;
        }
        usleep(1000);
    }
    return true;
}

bool cTaskExecutor::update()
{
    if (!isInactive())
        return false;
    runSignalled();
    return true;
}

uint32_t cTaskExecutor::execute()
{
    return runSignalled();
}

bool cTaskExecutor::destroy()
{
    // A job that is still running may be walking the table, so the tasks are kept when stop fails.
    if (!stop())
        return false;
    tasks.clear();
    return true;
}

int32_t cTaskExecutor::_onUpdate(cJobDesc* job)
{
    auto* self = static_cast<cTaskExecutor*>(job->userData);
    // The stop request is looked at between passes, so a long callback delays the stop. Tasks
    // signalled too late for the last pass stay signalled and run on the next start, update or
    // execute.
    while (!job->isStopRequested()) {
        // Sleeps after an empty pass; after a busy one it looks again at once.
        if (self->runSignalled() == 0)
            usleep(1000);
    }
    return 0;
}
