/*
 * Drives the job queue and a frame-clock timer from key presses and prints both as overlay text.
 * The descriptors work as a stack: slots 0 to g_jobCount - 1 are out, a new job takes the next
 * slot, and a take-back pops the top one only when the queue agrees. Pool and count are file-wide,
 * so a new sample goes on with the count the last one left, while the timer belongs to one sample
 * from onCreate to onExit.
 */
#include "devtools/seqSample.h"

#include <chrono>
#include <thread>

#include "app/base/cMicroTimer.h"
#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "app/main/cApplication.h"
#include "devtools/DevClock.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "engine/render/sFix.h"

namespace {

const DevToolRegistrar kSampleTool(1, "seqSample",
                                  []() -> cSequence* { return new seqSample; });

// Constructed at the first use and kept to the end of the program: a job may still run on a
// worker when its sample has ended.
cJobDesc* pool()
{
    static cJobDesc jobs[seqSample::kJOBS];
    return jobs;
}
int32_t g_jobCount = 0;
// Atomic because tempThread may read it on a worker while setSleepMs writes it from another
// thread.
std::atomic<int32_t> g_sleepMs{1000};

const char* stateName(int32_t state)
{
    switch (state) {
    case cJobDesc::STATE_IDLE: return "idle";
    case cJobDesc::STATE_QUEUED: return "queued";
    case cJobDesc::STATE_RUNNING: return "running";
    case cJobDesc::STATE_STOP_REQUESTED: return "stopping";
    case cJobDesc::STATE_CANCELLED: return "cancelled";
    case cJobDesc::STATE_DONE: return "done";
    default: return "?";
    }
}

// Shrinks the count over the last job when it was taken back.
void takeBackLast(bool orTerminate)
{
    cJobThread* queue = cJobThread::_pInstance;
    if (g_jobCount <= 0 || !queue)
        return;
    cJobDesc* last = &pool()[g_jobCount - 1];
    // terminateJob is tried only after cancelJob has refused and the caller allowed it. A refused
    // job keeps its slot, so the next job added cannot overwrite it. With 3 out, slot 2 is tried,
    // and success leaves 2.
    if (queue->cancelJob(last) || (orTerminate && queue->terminateJob(last)))
        --g_jobCount;
}

} // namespace

cJobDesc* seqSample::job(int32_t index)
{
    return index >= 0 && index < kJOBS ? &pool()[index] : nullptr;
}

int32_t seqSample::jobCount()
{
    return g_jobCount;
}

void seqSample::setSleepMs(int32_t ms)
{
    g_sleepMs = ms;
}

int32_t seqSample::tempThread(cJobDesc* job)
{
    for (int second = 0; second < kJOB_SECONDS; ++second) {
        // The request is seen only between sleeps, so a stop can take up to one sleep length, 1000
        // ms by default, to end the job.
        if (job->isStopRequested())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_sleepMs.load()));
    }
    return 0;
}

void seqSample::onCreate(void*)
{
    timer = DevClock::take();
    toggleCount = 0;
    if (cApplication* app = cApplication::pInst)
        if (app->microTimer)
            app->microTimer->restart();
}

void seqSample::onTick(void*)
{
    if (DevInput::keyWentDown(DevClock::kKEY_END))
        DevClock::toggle(timer, toggleCount);
    if (DevInput::keyWentDown(kKEY_V) && g_jobCount < kJOBS) {
        cJobDesc* next = &pool()[g_jobCount];
        cJobThread* queue = cJobThread::_pInstance;
        // A descriptor still running from before (taken back by terminate) cannot be queued
        // again until it ends: it would be queued and running at once.
        if (queue && !next->isInFlight() && next->reset()) {
            next->userExtra = g_jobCount;
            next->callback = &seqSample::tempThread;
            // The slot counts as out only once the queue has taken it; after a refusal the next
            // key press fills the same slot again.
            if (queue->addJob(next))
                ++g_jobCount;
        }
    }
    if (DevInput::keyWentDown(kKEY_C))
        takeBackLast(false);
    if (DevInput::keyWentDown(kKEY_DELETE))
        takeBackLast(true);
    if (DevInput::keyWentDown(DevClock::kKEY_BACKSPACE))
        kill();
}

void seqSample::onUpdate(void*) {}

void seqSample::onDraw(void*)
{
    const int32_t elapsed = DevClock::elapsed(timer);
    _sFix::put(2, 2, _sFix::FIX_COLOR_WHITE, "Timer : %010d[ms] %s", elapsed,
               DevClock::isPaused(timer) ? "paused" : "running");
    _sFix::put(2, 3, _sFix::FIX_COLOR_WHITE, "Jobs out : %d", g_jobCount);
    // The last few jobs out, newest first.
    for (int32_t i = 0; i < 4 && g_jobCount - 1 - i >= 0; ++i) {
        // With 2 jobs out this gives slots 1 and 0, and the loop ends before index -1.
        const int32_t index = g_jobCount - 1 - i;
        _sFix::put(4, 4 + i, _sFix::FIX_COLOR_WHITE, "job %d : %s", index,
                   stateName(pool()[index].getState()));
    }
    _sFix::put(2, 9, _sFix::FIX_COLOR_WHITE, "%s",
               "End: pause/resume  V: add job  C: cancel  Delete: stop  BackSpace: return");
}

void seqSample::onExit(void*)
{
    if (cJobThread* queue = cJobThread::_pInstance)
        queue->cancelQueuedJobs();
    DevClock::release(timer);
}
