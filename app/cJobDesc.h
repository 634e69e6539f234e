#pragma once
// One piece of background work for the job queue (cJobThread): a callback with a user pointer and
// a state word. The owner, usually the object the work is for, fills `callback` and `userData`,
// queues the descriptor and polls `state` each frame until the job is done or cancelled; a long
// callback checks isStopRequested() between its steps and returns early.
//
// The state moves only forward while the job is in flight, each step by one thread:
//   queued -> running          the worker that takes it, under the queue lock
//   queued -> cancelled        the queue, under its lock (cancelJob, cancelQueuedJobs, shut-down)
//   running -> stop requested  terminateJob (compare-and-swap)
//   running, stop requested -> done        the worker, after the callback (compare-and-swap); this
//                                          is the worker's last touch of the descriptor
//   running, stop requested -> cancelled   a worker stopped before it started the callback
// The owner resets a job that is not in flight to idle before queueing it again.
#include <atomic>
#include <cstdint>

class cJobThread;

class cJobDesc
{
public:
    enum : int32_t {
        STATE_IDLE = 0x12340,
        STATE_QUEUED = 0x12341,
        STATE_RUNNING = 0x12342,
        STATE_STOP_REQUESTED = 0x12343,
        STATE_CANCELLED = 0x12344,
        STATE_DONE = 0x12345,
    };
    // The work; its return value is not used.
    typedef int32_t (*Callback)(cJobDesc* job);

    std::atomic<int32_t> state{STATE_IDLE};
    bool userFlag = false;
    int32_t userCode = -1;
    int32_t userWord[2] = {0, 0};
    Callback callback = nullptr;
    void* userData = nullptr;
    int32_t userExtra = 0;
    // The data the work reads into or writes from (a card image, a record); not owned.
    void* buffer = nullptr;
    // The work waits on the host's clock (a server, the card unit) while its owner times it on
    // the frame clock. A stepped frame clock may run ahead of the host's; while such a job is in
    // flight it is held to the host's pace (cApplication), so that the owner's limit is not spent
    // before the work could have answered.
    bool hostTimed = false;

    cJobDesc() = default;
    cJobDesc(const cJobDesc&) = delete;
    cJobDesc& operator=(const cJobDesc&) = delete;
    // A queued job is taken out of its queue; a running one is asked to stop and waited for, up
    // to kSTOP_WAIT_MS and then a fatal diagnosis, since the worker would write into freed memory.
    virtual ~cJobDesc();

    int32_t getState() const { return state.load(std::memory_order_acquire); }
    bool isStopRequested() const { return getState() == STATE_STOP_REQUESTED; }
    // Queued, running or stop requested: a worker or a queue still refers to the descriptor.
    bool isInFlight() const;
    // Back to idle for the next request; refused (false) while the job is in flight.
    bool reset();

    static constexpr long kSTOP_WAIT_MS = 10000;
    // The destructor's limit; only tests shorten it.
    static void setStopWaitLimit(long ms);

private:
    friend class cJobThread;

    // The queue the job was last handed to; valid while it is queued.
    cJobThread* queue = nullptr;
};
