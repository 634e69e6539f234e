// The job queue on real worker threads: queue order, cancelling, stop requests, shut-down with
// running, queued and stuck jobs, and descriptors that go while their job is in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "tests/core/nuvoset/Capture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls `done` every millisecond for up to `ms`.
bool waitFor(const std::function<bool()>& done, long ms = 5000)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        // The deadline is looked at only after the condition has failed, so a condition that
        // already holds succeeds even with a limit of 0.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a test job works on. The callback holds until the gate opens, or, when it honours stop
// requests, until its descriptor asks it to stop; it never holds longer than `limitMs`.
struct Work
{
    // Atomic because the test opens the gate while workers are polling it.
    std::atomic<bool> open{false};
    // A plain bool: the callback reads it only once it has seen a stop request, so a test must set
    // it before asking for the stop.
    bool honoursStop = true;
    // Also plain, and read when the callback begins, so it has to be set before the job is queued.
    long limitMs = 5000;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    // Noted only inside the holding loop: if the gate is opened before the request is seen, this
    // stays false.
    std::atomic<bool> sawStop{false};
    // The order in which the jobs of one test began.
    std::mutex orderLock;
    // Optional; null means that the callback records nothing. The vector belongs to the test and
    // must outlive its jobs.
    std::vector<int32_t>* order = nullptr;
};

// Runs on a worker and reports back only through the Work behind userData. Each counter has its
// place: started goes up once the job has been recorded in the order, finished after the holding
// loop has ended.
int32_t holdingCallback(cJobDesc* job)
{
    Work* work = static_cast<Work*>(job->userData);
    if (work->order != nullptr) {
        // Several workers may run jobs that share one Work, and push_back on a shared vector needs
        // the lock.
        std::lock_guard<std::mutex> hold(work->orderLock);
        work->order->push_back(job->userCode);
    }
    work->started.fetch_add(1);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(work->limitMs);
    while (!work->open.load() && Clock::now() < deadline) {
        if (job->isStopRequested()) {
            // Stored whether or not the callback goes on to obey, so a test can tell a request
            // that was ignored from one that never arrived.
            work->sawStop.store(true);
            if (work->honoursStop)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The callback's last access to its Work. A test that has seen the job done may read the
    // counters without further waiting.
    work->finished.fetch_add(1);
    return 0;
}

// Has to come before addJob, which refuses a job without a callback. It touches neither the state
// nor hostTimed, so a test may set that flag before or after this call.
void prepare(cJobDesc& job, Work& work, int32_t code = 0)
{
    job.callback = &holdingCallback;
    job.userData = &work;
    job.userCode = code;
}

// Polling once a millisecond can miss a state that passes quickly. All callers here wait for
// STATE_DONE, which lasts until the owner uses the descriptor again.
bool reaches(const cJobDesc& job, int32_t state, long ms = 5000)
{
    return waitFor([&] { return job.getState() == state; }, ms);
}

class JobThreadTest : public ::testing::Test
{
protected:
    // The worker count covers the whole process, not one queue, so each test compares with what it
    // found at its start instead of with zero.
    void SetUp() override { baseWorkers = cJobThread::getLiveWorkerCount(); }
    // Runs after the test body has returned, when its local queues have already been destroyed and
    // their workers told to end.
    void TearDown() override
    {
        // Every worker of the test has ended, detached ones included.
        EXPECT_TRUE(
            waitFor([this] { return cJobThread::getLiveWorkerCount() == baseWorkers; }, 10000));
    }

    int32_t baseWorkers = 0;
};

TEST_F(JobThreadTest, DescriptorStartsIdleWithItsDefaults)
{
    cJobDesc job;
    EXPECT_EQ(job.getState(), cJobDesc::STATE_IDLE);
    EXPECT_FALSE(job.userFlag);
    EXPECT_EQ(job.userCode, -1);
    EXPECT_EQ(job.userWord[0], 0);
    EXPECT_EQ(job.userWord[1], 0);
    EXPECT_EQ(job.userExtra, 0);
    EXPECT_EQ(job.callback, nullptr);
    EXPECT_EQ(job.userData, nullptr);
}

TEST_F(JobThreadTest, JobsRunInQueueOrderOnOneWorker)
{
    Work work;
    // The gate is open from the start, so the callbacks do not hold and only the order of starting
    // is under test.
    work.open = true;
    std::vector<int32_t> order;
    work.order = &order;
    // The jobs, the Work and the order vector are declared before the queue. Locals are destroyed
    // in reverse, so the queue ends its worker first and nothing that worker uses disappears under
    // it.
    cJobDesc jobs[3];
    cJobThread queue;
    EXPECT_EQ(queue.initialize(1), &queue);
    for (int32_t i = 0; i < 3; ++i) {
        prepare(jobs[i], work, i);
        EXPECT_EQ(queue.addJob(&jobs[i]), 1);
    }
    for (cJobDesc& job : jobs)
        EXPECT_TRUE(reaches(job, cJobDesc::STATE_DONE));
    // Read without the lock, which is fine only because all three jobs have been seen done.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(JobThreadTest, SixthJobWaitsWhileFiveWorkersAreBusy)
{
    Work work;
    cJobDesc jobs[6];
    cJobThread queue;
    queue.initialize(5);
    for (int32_t i = 0; i < 6; ++i) {
        prepare(jobs[i], work, i);
        queue.addJob(&jobs[i]);
    }
    // Waits for the callbacks themselves, since the states and the queue count mean nothing until
    // all five workers have taken a job.
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 5; }));
    int queued = 0;
    for (cJobDesc& job : jobs)
        queued += job.getState() == cJobDesc::STATE_QUEUED;
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(queue.getQueuedCount(), 1);
    // Queue order: the last one waits.
    EXPECT_EQ(jobs[5].getState(), cJobDesc::STATE_QUEUED);
    // Gives a worker that wrongly took the sixth job time to show it; the check before this could
    // simply have been too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(jobs[5].getState(), cJobDesc::STATE_QUEUED);

    work.open = true;
    for (cJobDesc& job : jobs)
        EXPECT_TRUE(reaches(job, cJobDesc::STATE_DONE));
    EXPECT_EQ(work.finished.load(), 6);
}

TEST_F(JobThreadTest, HostTimedJobsAreCountedWhileQueuedOrRunning)
{
    Work work;
    cJobDesc timedRunning, plainRunning, timedQueued, plainQueued;
    cJobThread queue;
    queue.initialize(2);
    EXPECT_EQ(queue.getHostTimedCount(), 0);
    // Marked before being queued, so the flag is already in place when the queue counts the job.
    timedRunning.hostTimed = true;
    timedQueued.hostTimed = true;
    for (cJobDesc* job : {&timedRunning, &plainRunning, &timedQueued, &plainQueued}) {
        prepare(*job, work);
        ASSERT_EQ(queue.addJob(job), 1);
        // Both workers now hold a job behind the closed gate, so the two added next have to stay
        // queued and the counts below do not depend on timing.
        if (job == &plainRunning)
            ASSERT_TRUE(waitFor([&] { return work.started.load() == 2; }));
    }
    // Two running (one timed), two queued (one timed).
    EXPECT_EQ(queue.getQueuedCount(), 2);
    EXPECT_EQ(queue.getHostTimedCount(), 2);
    work.open = true;
    for (cJobDesc* job : {&timedRunning, &plainRunning, &timedQueued, &plainQueued})
        EXPECT_TRUE(reaches(*job, cJobDesc::STATE_DONE));
    // Checked without waiting: once a job reads as done, it must no longer be in the count.
    EXPECT_EQ(queue.getHostTimedCount(), 0);
}

TEST_F(JobThreadTest, CancelJobTellsWhetherTheJobWillNotRun)
{
    Work work;
    cJobDesc running, queued, idle, done, cancelled;
    cJobThread queue;
    queue.initialize(1);
    // A second Work with its gate open lets one job finish while the jobs on the first Work keep
    // holding. Its starts are counted apart, which the last check of this test needs.
    Work quick;
    quick.open = true;
    prepare(done, quick);
    queue.addJob(&done);
    ASSERT_TRUE(reaches(done, cJobDesc::STATE_DONE));
    prepare(running, work);
    queue.addJob(&running);
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 1; }));
    prepare(queued, work);
    queue.addJob(&queued);
    prepare(cancelled, work);
    queue.addJob(&cancelled);
    // Cancelled ahead of the table so that one row can cancel it a second time.
    ASSERT_TRUE(queue.cancelJob(&cancelled));

    struct Row
    {
        const char* name;
        cJobDesc* job;
        bool result;
        int32_t stateAfter;
    };
    // The result answers whether the job is sure not to run: true for queued, idle and already
    // cancelled jobs, false for one that is running or has run. An idle job stays idle and is not
    // marked cancelled.
    const Row rows[] = {
        {"queued", &queued, true, cJobDesc::STATE_CANCELLED},
        {"running", &running, false, cJobDesc::STATE_RUNNING},
        {"idle", &idle, true, cJobDesc::STATE_IDLE},
        {"done", &done, false, cJobDesc::STATE_DONE},
        {"cancelled already", &cancelled, true, cJobDesc::STATE_CANCELLED},
        {"null", nullptr, false, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(queue.cancelJob(row.job), row.result) << row.name;
        if (row.job != nullptr) {
            EXPECT_EQ(row.job->getState(), row.stateAfter) << row.name;
        }
    }
    EXPECT_EQ(queue.getQueuedCount(), 0);
    work.open = true;
    EXPECT_TRUE(reaches(running, cJobDesc::STATE_DONE));
    // Cancelled jobs never ran.
    EXPECT_EQ(work.started.load(), 1);
}

TEST_F(JobThreadTest, TerminateJobAsksARunningJobToStop)
{
    Work work;
    cJobDesc job, idle, queuedJob;
    cJobThread queue;
    queue.initialize(1);
    prepare(job, work);
    queue.addJob(&job);
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 1; }));
    EXPECT_EQ(job.getState(), cJobDesc::STATE_RUNNING);
    prepare(queuedJob, work);
    queue.addJob(&queuedJob);

    work.honoursStop = false; // hold on, so that the stop request can be seen
    // The call only places the request and does not wait: the job is still in its callback, and
    // its state reads STATE_STOP_REQUESTED until the callback returns.
    EXPECT_TRUE(queue.terminateJob(&job));
    EXPECT_EQ(job.getState(), cJobDesc::STATE_STOP_REQUESTED);
    ASSERT_TRUE(waitFor([&] { return work.sawStop.load(); }));
    // Every other state: true, nothing changed.
    EXPECT_TRUE(queue.terminateJob(&idle));
    EXPECT_EQ(idle.getState(), cJobDesc::STATE_IDLE);
    // Unlike cancelJob, this leaves a queued job in the queue; the last line of the test sees it
    // run to its end.
    EXPECT_TRUE(queue.terminateJob(&queuedJob));
    EXPECT_EQ(queuedJob.getState(), cJobDesc::STATE_QUEUED);
    EXPECT_FALSE(queue.terminateJob(nullptr));

    work.open = true;
    EXPECT_TRUE(reaches(job, cJobDesc::STATE_DONE));
    // A finished job must not be turned back into one with a stop pending, or an owner waiting for
    // done would wait for ever.
    EXPECT_TRUE(queue.terminateJob(&job));
    EXPECT_EQ(job.getState(), cJobDesc::STATE_DONE);
    EXPECT_TRUE(reaches(queuedJob, cJobDesc::STATE_DONE));
}

TEST_F(JobThreadTest, StoppedCallbackReturnsEarlyAndEndsDone)
{
    Work work;
    cJobDesc job;
    cJobThread queue;
    queue.initialize(1);
    prepare(job, work);
    queue.addJob(&job);
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 1; }));
    // The gate is never opened here, so only the stop request or the callback's own limit of 5000
    // ms can end the job. Finishing sooner than that limit shows it was the request.
    const Clock::time_point asked = Clock::now();
    queue.terminateJob(&job);
    EXPECT_TRUE(reaches(job, cJobDesc::STATE_DONE));
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(work.limitMs));
    EXPECT_TRUE(work.sawStop.load());
}

TEST_F(JobThreadTest, CancelQueuedJobsLeavesTheRunningJobAlone)
{
    Work work;
    cJobDesc running, queued[3];
    cJobThread queue;
    queue.initialize(1);
    prepare(running, work);
    queue.addJob(&running);
    // Without this wait the first job might still be queued and be cancelled along with the
    // others.
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 1; }));
    for (cJobDesc& job : queued) {
        prepare(job, work);
        queue.addJob(&job);
    }
    EXPECT_EQ(queue.getQueuedCount(), 3);
    queue.cancelQueuedJobs();
    EXPECT_EQ(queue.getQueuedCount(), 0);
    for (cJobDesc& job : queued)
        EXPECT_EQ(job.getState(), cJobDesc::STATE_CANCELLED);
    EXPECT_EQ(running.getState(), cJobDesc::STATE_RUNNING);
    work.open = true;
    EXPECT_TRUE(reaches(running, cJobDesc::STATE_DONE));
    // Only the running job ever started; the three cancelled ones were not picked up when the
    // worker became free.
    EXPECT_EQ(work.started.load(), 1);
}

TEST_F(JobThreadTest, JobCanBeQueuedAgainAfterItsOwnerResetsIt)
{
    Work work;
    work.open = true;
    cJobDesc job;
    cJobThread queue;
    queue.initialize(2);
    prepare(job, work);
    for (int round = 0; round < 3; ++round) {
        // In the first round the descriptor is fresh, so reset must also accept an idle job; in
        // the later rounds it takes a done job back to idle for the next addJob.
        ASSERT_TRUE(job.reset()) << round;
        EXPECT_EQ(job.getState(), cJobDesc::STATE_IDLE);
        ASSERT_EQ(queue.addJob(&job), 1) << round;
        ASSERT_TRUE(reaches(job, cJobDesc::STATE_DONE)) << round;
    }
    EXPECT_EQ(work.finished.load(), 3);
}

TEST_F(JobThreadTest, AddJobRefusesWhatCannotRun)
{
    Work work;
    cJobDesc noCallback, inFlight;
    cJobThread queue; // no workers: a queued job stays queued
    queue.initialize(0);
    prepare(inFlight, work);
    ASSERT_EQ(queue.addJob(&inFlight), 1);
    // A queued job cannot be reset, since the queue still refers to it.
    EXPECT_FALSE(inFlight.reset());

    struct Row
    {
        const char* name;
        cJobDesc* job;
    };
    const Row rows[] = {
        {"null", nullptr},
        {"no callback", &noCallback},
        {"queued already", &inFlight},
    };
    for (const Row& row : rows) {
        // Made anew for each row, so the count of one belongs to that refusal alone.
        nuvotest::DiagnosisRecorder recorder;
        EXPECT_EQ(queue.addJob(row.job), 0) << row.name;
        EXPECT_EQ(recorder.reports().size(), 1u) << row.name;
    }
    EXPECT_EQ(noCallback.getState(), cJobDesc::STATE_IDLE);
    // The second attempt to add the same job left no second entry; a worker would otherwise run
    // one descriptor twice.
    EXPECT_EQ(queue.getQueuedCount(), 1);
}

TEST_F(JobThreadTest, InitializeRefusesBadCountsAndASecondStart)
{
    struct Row
    {
        const char* name;
        std::vector<long> counts; // successive initialize calls
        int32_t workers;
    };
    // The last two rows show that the first accepted call settles the matter: {2, 3} keeps its 2
    // workers, and {0, 2} stays at none because a start with 0 workers is a start as well.
    const Row rows[] = {
        {"negative", {-1}, 0},
        {"too many", {cJobThread::kMAX_WORKERS + 1}, 0},
        {"second start", {2, 3}, 2},
        {"a start after none", {0, 2}, 0},
    };
    for (const Row& row : rows) {
        nuvotest::DiagnosisRecorder recorder;
        cJobThread queue;
        // initialize returns the queue even when it refuses, so the return value says nothing
        // about success; the worker count and the single report do.
        for (long count : row.counts)
            EXPECT_EQ(queue.initialize(count), &queue) << row.name;
        EXPECT_EQ(queue.workerCount, row.workers) << row.name;
        EXPECT_EQ(recorder.reports().size(), 1u) << row.name;
    }
}

TEST_F(JobThreadTest, ShutDownCancelsQueuedJobsAndStopsRunningOnes)
{
    Work work;
    cJobDesc running[2], queued[2];
    // On the heap so that the test decides when the destructor runs and can time it, while the
    // jobs and their Work live on to be examined.
    cJobThread* queue = new cJobThread;
    queue->initialize(2);
    for (cJobDesc& job : running) {
        prepare(job, work);
        queue->addJob(&job);
    }
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 2; }));
    for (cJobDesc& job : queued) {
        prepare(job, work);
        queue->addJob(&job);
    }
    // Set up right before the delete, so that it collects only what the shut-down reports.
    nuvotest::DiagnosisRecorder recorder;
    const Clock::time_point begun = Clock::now();
    delete queue;
    // Both callbacks honour the stop request: no wait for the join limit, nothing to report.
    EXPECT_LT(Clock::now() - begun, std::chrono::milliseconds(cJobThread::kJOIN_WAIT_MS));
    EXPECT_TRUE(recorder.reports().empty());
    for (cJobDesc& job : running)
        EXPECT_EQ(job.getState(), cJobDesc::STATE_DONE);
    for (cJobDesc& job : queued)
        EXPECT_EQ(job.getState(), cJobDesc::STATE_CANCELLED);
    EXPECT_TRUE(work.sawStop.load());
    // Two of four: the queued jobs were cancelled before a freed worker could take them.
    EXPECT_EQ(work.finished.load(), 2);
}

TEST_F(JobThreadTest, ShutDownGoesPastACallbackThatIgnoresItsStop)
{
    Work work;
    work.honoursStop = false;
    // The callback's own limit has to outlast the join wait. If it ran out first, the worker would
    // end in time and neither the report nor the detached worker would appear.
    work.limitMs = 20000;
    cJobDesc stuck;
    cJobThread* queue = new cJobThread;
    queue->initialize(3);
    prepare(stuck, work);
    queue->addJob(&stuck);
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 1; }));

    nuvotest::DiagnosisRecorder recorder;
    const Clock::time_point begun = Clock::now();
    delete queue;
    const auto took = Clock::now() - begun;
    // Waited for the stuck worker for its time, not for ever; the idle ones ended at once.
    EXPECT_GE(took, std::chrono::milliseconds(cJobThread::kJOIN_WAIT_MS - 50));
    EXPECT_LT(took, std::chrono::milliseconds(cJobThread::kJOIN_WAIT_MS + 3000));
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].level, nuvo::LEVEL_ERROR);
    EXPECT_NE(recorder.reports()[0].message.find("still in its callback"), std::string::npos);
    // The queue is gone, but the detached worker still uses this descriptor and its Work, so both
    // must stay alive until the job is done.
    EXPECT_EQ(stuck.getState(), cJobDesc::STATE_STOP_REQUESTED);
    EXPECT_TRUE(work.sawStop.load());
    // One worker of the three is left; the two idle ones have already ended.
    EXPECT_EQ(cJobThread::getLiveWorkerCount(), baseWorkers + 1);

    // The detached worker finishes its job and goes on its own.
    work.open = true;
    // This wait also protects the test's own locals: returning earlier would destroy the
    // descriptor and the Work while the callback is still using them.
    EXPECT_TRUE(reaches(stuck, cJobDesc::STATE_DONE));
    EXPECT_TRUE(waitFor([this] { return cJobThread::getLiveWorkerCount() == baseWorkers; }));
}

TEST_F(JobThreadTest, DescriptorDeletedTheMomentItIsDone)
{
    // The owner frees the descriptor as soon as it reads done: the worker must not touch it
    // afterwards (the sanitizers see any late write).
    cJobThread queue;
    queue.initialize(5);
    Work work;
    work.open = true;
    // Many rounds, since a late write by the worker would show only when the timing happens to
    // fit.
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<cJobDesc> job(new cJobDesc);
        prepare(*job, work, round);
        ASSERT_EQ(queue.addJob(job.get()), 1);
        // Spins instead of using waitFor, whose sleep of a millisecond would give the worker time
        // to finish any late access before the delete.
        while (job->getState() != cJobDesc::STATE_DONE)
            std::this_thread::yield();
        // This is the reset of unique_ptr, which deletes the descriptor, not cJobDesc::reset.
        job.reset();
    }
    EXPECT_EQ(work.finished.load(), 200);
}

TEST_F(JobThreadTest, DeletingAQueuedDescriptorTakesItOutOfTheQueue)
{
    Work work;
    cJobThread queue;
    // With no workers the job cannot start, so the delete is certain to meet it in the queue.
    queue.initialize(0);
    cJobDesc* job = new cJobDesc;
    prepare(*job, work);
    queue.addJob(job);
    EXPECT_EQ(queue.getQueuedCount(), 1);
    delete job;
    // Had the entry stayed, the queue would hold a pointer to freed memory and meet it again when
    // it cancels its queued jobs on shut-down.
    EXPECT_EQ(queue.getQueuedCount(), 0);
}

TEST_F(JobThreadTest, DeletingARunningDescriptorStopsItAndWaits)
{
    Work work;
    cJobThread queue;
    queue.initialize(1);
    cJobDesc* job = new cJobDesc;
    prepare(*job, work);
    queue.addJob(job);
    ASSERT_TRUE(waitFor([&] { return work.started.load() == 1; }));
    delete job; // returns only once the callback has ended
    // The gate is still closed, so only the stop request made by the destructor can have released
    // the callback.
    EXPECT_TRUE(work.sawStop.load());
    // Read directly, without polling: if the delete had returned early, the count could still be
    // 0.
    EXPECT_EQ(work.finished.load(), 1);
}

// EXPECT_EXIT matches its pattern against what the child process writes to standard error, so the
// report has to be sent there.
void toStandardError(nuvo::ErrorLevel, const char* message)
{
    std::fputs(message, stderr);
}

TEST_F(JobThreadTest, DeletingADescriptorWhoseCallbackNeverStopsIsFatal)
{
    // In this style the child runs the test program afresh instead of going on from a plain fork,
    // which would carry over only the forking thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, the descriptor's destructor waits 100 ms for a callback that ignores its stop
    // and would hold for 5000 ms, so it gives up while the job is still running. The process must
    // then die by SIGTRAP with the message on standard error. The _Exit(0) is reached only if the
    // delete returns, and that makes the expectation fail.
    EXPECT_EXIT(
        {
            nuvo::Platform::setDiagnosisHandler(&toStandardError);
            cJobDesc::setStopWaitLimit(100);
            static Work work;
            work.honoursStop = false;
            cJobThread* queue = new cJobThread;
            queue->initialize(1);
            cJobDesc* job = new cJobDesc;
            prepare(*job, work);
            queue->addJob(job);
            waitFor([&] { return work.started.load() == 1; });
            delete job;
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTRAP), "still running 100 ms after its stop request");
}

} // namespace
