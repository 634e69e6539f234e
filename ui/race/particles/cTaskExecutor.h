#pragma once
// A job of the job queue whose body loops over a table of numbered tasks and runs each task that
// has been signalled, in ascending id order, until it is asked to stop.
//
// The hand-over between the thread that signals and the job thread is the task's two atomic
// values: signalTask writes `finished` false and then `taskState` 2 (release); the job thread
// reads the state (acquire), runs the task, then stores `taskState` 0 and `finished` true
// (release). The state is cleared before `finished` is set, so that a thread that sees a task
// finished (acquire) may signal it again at once. Nothing else is shared and there is no lock:
// the owner touches the tasks' data only between seeing a task finished and signalling the next.
// The table itself changes only while the job is not in flight.
#include <atomic>
#include <cstdint>
#include <map>

#include "app/cJobDesc.h"

class cTaskExecutor : public cJobDesc
{
public:
    enum TASK_STATE : uint32_t { kTASK_IDLE = 0, kTASK_RUNNING = 1, kTASK_SIGNALLED = 2 };
    typedef void (*TaskCallback)(void* userData);

    struct sTask
    {
        std::atomic<uint32_t> taskState{kTASK_IDLE};
        std::atomic<bool> finished{false};
        TaskCallback callback = nullptr;
        void* userData = nullptr;
    };

    // How long stop waits for a running job to end before it gives up and leaves it.
    static constexpr long kSTOP_WAIT_MS = 2000;

    cTaskExecutor() = default;
    ~cTaskExecutor() override = default;

    // The job record idle with this object's body, the table empty; refused while in flight.
    bool initialize(const char* name);
    bool appendTask(uint32_t id, TaskCallback callback, void* userData);
    bool removeTask(uint32_t id);
    bool signalTask(uint32_t id);
    bool isTaskFinished(uint32_t id) const;
    bool isTaskIdle(uint32_t id) const;

    bool start();
    // Cancels a queued job, or asks a running one to stop and polls it every millisecond for at
    // most the stop wait; false when the job did not end in time (it is then left running and
    // must not be freed) or could not be asked to.
    bool stop();
    // Runs the signalled tasks once on this thread when the job is not in flight.
    bool update();
    // Runs the signalled tasks once on this thread whatever the job's state; returns how many.
    uint32_t execute();
    bool isStarted() const;
    bool isExecuting() const { return getState() == STATE_RUNNING; }
    bool isInactive() const;
    // stop, then the table emptied (left as it is when the job could not be stopped).
    bool destroy();

    static int32_t _onUpdate(cJobDesc* job);

    // Tests only: the stop wait (milliseconds), 0 for kSTOP_WAIT_MS.
    static void setStopWaitLimit(long ms) { s_stopWaitMs = ms; }

private:
    uint32_t runSignalled();

    std::map<uint32_t, sTask> tasks;
    static inline long s_stopWaitMs = 0;
};
