#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/dravik/Event.h"
#include "core/dravik/ThreadPool.h"
#include "core/dravik/WorkerThread.h"
#include "tests/core/dravik/ThreadTestSupport.h"

using dravik::Event;
using dravik::ThreadPool;
using dravik::WorkerThread;
using dravik_test::eventually;
using dravik_test::kPatienceMs;

namespace {

// What the jobs of one test did, in the order they did it.
class Journal
{
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> read()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return entries;
    }

private:
    std::mutex mutex;
    std::vector<std::string> entries;
};

// A submitter with its job record embedded, as the pool's users keep them.
struct TestJob
{
    ThreadPool::Job job;
    std::string name;
    Journal* journal = nullptr;
    Event started{false};
    Event release{false}; // the job waits for it when `gated`
    bool gated = false;
    bool pollCancel = false; // ends when the worker is cancelled
    std::atomic<bool> canceledAtStart{false};
    std::atomic<bool> endedByCancel{false};
    std::atomic<int> runs{0};
    std::atomic<int> drops{0};

    explicit TestJob(const std::string& jobName, Journal* jobJournal = nullptr)
        : name(jobName), journal(jobJournal)
    {
        job.function = &TestJob::run;
        job.argument = this;
        job.dropped = &TestJob::drop;
    }

    static void run(void* argument, WorkerThread* worker)
    {
        TestJob* self = static_cast<TestJob*>(argument);
        self->canceledAtStart = worker->isCanceled();
        if (self->journal != nullptr)
            self->journal->add("start " + self->name);
        self->started.set();
        if (self->pollCancel) {
            while (!worker->isCanceled())
                worker->sleep(1);
            self->endedByCancel = true;
        }
        if (self->gated)
            self->release.wait(kPatienceMs);
        if (self->journal != nullptr)
            self->journal->add("end " + self->name);
        ++self->runs;
    }

    static void drop(void* argument) { ++static_cast<TestJob*>(argument)->drops; }
};

} // namespace

TEST(ThreadPool, OneWorkerRunsJobsOneAfterAnotherInQueueOrder)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    Journal journal;
    TestJob a("a", &journal), b("b", &journal), c("c", &journal);
    a.gated = true; // holds the worker until all three are queued
    pool.addJob(&a.job);
    pool.addJob(&b.job);
    pool.addJob(&c.job);
    ASSERT_TRUE(a.started.wait(kPatienceMs));
    EXPECT_EQ(pool.getQueuedCount(), 2);
    EXPECT_EQ(pool.getRunningCount(), 1);
    a.release.set();
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    const std::vector<std::string> expected = {"start a", "end a",   "start b",
                                               "end b",   "start c", "end c"};
    EXPECT_EQ(journal.read(), expected);
    EXPECT_EQ(pool.getRunningCount(), 0);
    EXPECT_EQ(pool.getQueuedCount(), 0);
}

TEST(ThreadPool, TwoWorkersRunTheFirstTwoJobsAtTheSameTime)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(2));
    Journal journal;
    TestJob a("a", &journal), b("b", &journal), c("c", &journal);
    a.gated = b.gated = true;
    pool.addJob(&a.job);
    pool.addJob(&b.job);
    pool.addJob(&c.job);
    // Each of the first two waits for its release: both started means both run at once.
    ASSERT_TRUE(a.started.wait(kPatienceMs));
    ASSERT_TRUE(b.started.wait(kPatienceMs)) << "the second worker did not take the second job";
    EXPECT_EQ(pool.getRunningCount(), 2);
    EXPECT_FALSE(c.started.isSignal()) << "a third job ran with both workers busy";
    a.release.set();
    ASSERT_TRUE(c.started.wait(kPatienceMs));
    b.release.set();
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(a.runs + b.runs + c.runs, 3);
}

TEST(ThreadPool, IdleEventFollowsTheQueue)
{
    ThreadPool pool;
    EXPECT_TRUE(pool.waitIdle(0)) << "a new pool is idle";
    ASSERT_TRUE(pool.initialize(1));
    EXPECT_TRUE(pool.waitIdle(0));
    TestJob job("gated");
    job.gated = true;
    pool.addJob(&job.job);
    EXPECT_FALSE(pool.waitIdle(0)) << "addJob resets the idle event";
    ASSERT_TRUE(job.started.wait(kPatienceMs));
    EXPECT_FALSE(pool.waitIdle(20)) << "a running job keeps the pool busy";
    job.release.set();
    EXPECT_TRUE(pool.waitIdle(-1));
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(ThreadPool, NullFunctionJobIsTakenAndCountedButRunsNothing)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    ThreadPool::Job empty;
    TestJob after("after");
    pool.addJob(&empty);
    pool.addJob(&after.job);
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(after.runs.load(), 1);
    EXPECT_EQ(pool.getQueuedCount(), 0);
    EXPECT_EQ(pool.getRunningCount(), 0);
}

TEST(ThreadPool, CancelDropsQueuedJobsAndTellsTheirOwners)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(0));
    TestJob a("a"), b("b"), c("c");
    TestJob* jobs[] = {&a, &b, &c};
    for (TestJob* job : jobs)
        pool.addJob(&job->job);
    EXPECT_EQ(pool.getQueuedCount(), 3);
    EXPECT_FALSE(pool.waitIdle(0));
    pool.cancel();
    EXPECT_EQ(pool.getQueuedCount(), 0);
    EXPECT_TRUE(pool.waitIdle(-1)) << "nothing runs: the pool is idle at once";
    for (TestJob* job : jobs)
        EXPECT_EQ(job->drops.load(), 1) << job->name << ": its owner would wait for ever";

    // Workers that come later find nothing of the dropped jobs.
    ASSERT_TRUE(pool.initialize(1));
    TestJob later("later");
    pool.addJob(&later.job);
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(later.runs.load(), 1);
    for (TestJob* job : jobs)
        EXPECT_EQ(job->runs.load(), 0) << job->name;
}

TEST(ThreadPool, DroppedOwnerMayQueueItsJobAgainFromTheNotice)
{
    struct Requeue
    {
        ThreadPool* pool;
        ThreadPool::Job job;
        std::atomic<int> runs{0};
        std::atomic<int> drops{0};
    };
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(0));
    Requeue requeue;
    requeue.pool = &pool;
    requeue.job.argument = &requeue;
    requeue.job.function = [](void* argument, WorkerThread*) {
        ++static_cast<Requeue*>(argument)->runs;
    };
    requeue.job.dropped = [](void* argument) {
        Requeue* self = static_cast<Requeue*>(argument);
        if (++self->drops == 1)
            self->pool->addJob(&self->job);
    };
    pool.addJob(&requeue.job);
    pool.cancel();
    EXPECT_EQ(requeue.drops.load(), 1);
    EXPECT_EQ(pool.getQueuedCount(), 1) << "queued again by its owner";
    ASSERT_TRUE(pool.initialize(1));
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(requeue.runs.load(), 1);
}

TEST(ThreadPool, CancelEndsAPollingJobAndClearsTheWorkersCancelAfterIt)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    TestJob polling("polling"), queued("queued"), next("next");
    polling.pollCancel = true;
    pool.addJob(&polling.job);
    ASSERT_TRUE(polling.started.wait(kPatienceMs));
    pool.addJob(&queued.job);
    pool.cancel();
    ASSERT_TRUE(pool.waitIdle(kPatienceMs)) << "the polling job did not end on cancel";
    EXPECT_TRUE(polling.endedByCancel.load());
    EXPECT_FALSE(polling.canceledAtStart.load());
    EXPECT_EQ(queued.runs.load(), 0);
    EXPECT_EQ(queued.drops.load(), 1);
    EXPECT_EQ(polling.drops.load(), 0) << "a job that ran is not dropped";

    pool.addJob(&next.job);
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(next.runs.load(), 1);
    EXPECT_FALSE(next.canceledAtStart.load()) << "the cancel of the previous job stayed set";
}

TEST(ThreadPool, IdleWorkerKeepsItsCancelForTheNextJob)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    pool.cancel();
    TestJob first("first"), second("second");
    pool.addJob(&first.job);
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_TRUE(first.canceledAtStart.load());
    pool.addJob(&second.job);
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_FALSE(second.canceledAtStart.load());
}

TEST(ThreadPool, InitializeReplacesTheWorkers)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(3));
    EXPECT_EQ(pool.getWorkerCount(), 3);
    EXPECT_EQ(pool.getLiveWorkerCount(), 3);
    WorkerThread* old = pool.getWorker(0);
    ASSERT_NE(old, nullptr);

    ASSERT_TRUE(pool.initialize(2));
    EXPECT_EQ(pool.getWorkerCount(), 2);
    EXPECT_EQ(pool.getLiveWorkerCount(), 2) << "the three old workers were not all taken down";
    EXPECT_EQ(pool.getWorker(2), nullptr);

    TestJob job("job");
    pool.addJob(&job.job);
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(ThreadPool, ZeroWorkersKeepJobsQueuedUntilWorkersCome)
{
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(2));
    ASSERT_TRUE(pool.initialize(0));
    EXPECT_EQ(pool.getWorkerCount(), 0);
    EXPECT_EQ(pool.getLiveWorkerCount(), 0);
    TestJob job("job");
    pool.addJob(&job.job);
    EXPECT_FALSE(pool.waitIdle(30));
    EXPECT_EQ(pool.getQueuedCount(), 1);
    ASSERT_TRUE(pool.initialize(1));
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(ThreadPool, NegativeWorkerCountIsRefusedAndChangesNothing)
{
    dravik_test::DiagnosisCapture capture;
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(2));
    EXPECT_FALSE(pool.initialize(-1));
    EXPECT_EQ(pool.getWorkerCount(), 2);
    EXPECT_EQ(pool.getLiveWorkerCount(), 2);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0], "ThreadPool : invalid worker count -1.\n");
}

TEST(ThreadPool, TerminateWithoutWorkersDoesNothingAndAPoolCanBeRestarted)
{
    ThreadPool pool;
    pool.terminate();
    EXPECT_EQ(pool.getWorkerCount(), 0);
    ASSERT_TRUE(pool.initialize(2));
    pool.terminate();
    EXPECT_EQ(pool.getWorkerCount(), 0);
    EXPECT_EQ(pool.getLiveWorkerCount(), 0);
    pool.terminate();

    TestJob job("job");
    pool.addJob(&job.job);
    ASSERT_TRUE(pool.initialize(1));
    ASSERT_TRUE(pool.waitIdle(kPatienceMs)) << "the exit flag stayed set after terminate";
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(ThreadPool, TerminateLetsTheRunningJobFinish)
{
    // The jobs outlive the pool: one may still be queued when the pool is destroyed, which then
    // tells its owner of the drop.
    TestJob running("running"), queued("queued");
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    running.gated = true;
    pool.addJob(&running.job);
    ASSERT_TRUE(running.started.wait(kPatienceMs));
    pool.addJob(&queued.job);
    running.release.set();
    dravik_test::finishesWithin("terminate() with a running job", kPatienceMs,
                                [&] { pool.terminate(); });
    EXPECT_EQ(running.runs.load(), 1);
    // The worker left after its job; whether it took the queued one first is a race, but a job
    // is never lost: it ran or is still queued.
    EXPECT_EQ(queued.runs.load() + pool.getQueuedCount(), 1);
}

TEST(ThreadPool, DestroyingAPoolDropsItsQueuedJobs)
{
    TestJob job("job");
    {
        ThreadPool pool;
        ASSERT_TRUE(pool.initialize(0));
        pool.addJob(&job.job);
    }
    EXPECT_EQ(job.drops.load(), 1);
    EXPECT_EQ(job.runs.load(), 0);
}

TEST(ThreadPool, NullJobIsReportedAndIgnored)
{
    dravik_test::DiagnosisCapture capture;
    ThreadPool pool;
    pool.addJob(nullptr);
    EXPECT_TRUE(pool.waitIdle(0));
    EXPECT_EQ(pool.getQueuedCount(), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0], "ThreadPool : null job.\n");
}

TEST(ThreadPool, JobQueuedTwiceInARowIsReportedAndQueuedOnce)
{
    dravik_test::DiagnosisCapture capture;
    ThreadPool pool;
    TestJob job("job");
    pool.addJob(&job.job);
    pool.addJob(&job.job);
    EXPECT_EQ(pool.getQueuedCount(), 1);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0], "ThreadPool : job queued twice.\n");
    ASSERT_TRUE(pool.initialize(1));
    ASSERT_TRUE(pool.waitIdle(kPatienceMs));
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(ThreadPool, ShutDownInTheOwnersOrder)
{
    ThreadPool* pool = new ThreadPool;
    ASSERT_TRUE(pool->initialize(2));
    TestJob polling("polling"), queued("queued");
    polling.pollCancel = true;
    pool->addJob(&polling.job);
    ASSERT_TRUE(polling.started.wait(kPatienceMs));
    pool->addJob(&queued.job);
    dravik_test::finishesWithin("cancel, waitIdle(-1), terminate, delete", kPatienceMs, [&] {
        pool->cancel();
        EXPECT_TRUE(pool->waitIdle(-1));
        pool->terminate();
        delete pool;
    });
    EXPECT_TRUE(polling.endedByCancel.load());
    EXPECT_EQ(queued.runs.load() + queued.drops.load(), 1);
}

TEST(ThreadPool, ManyJobsOnSeveralWorkersAllRunOnce)
{
    const int kJobs = 2000;
    struct Counted
    {
        ThreadPool::Job job;
        std::atomic<int>* total;
        std::atomic<int> runs{0};
    };
    std::atomic<int> total{0};
    std::vector<Counted> jobs(kJobs);
    ThreadPool pool;
    ASSERT_TRUE(pool.initialize(4));
    for (Counted& counted : jobs) {
        counted.total = &total;
        counted.job.argument = &counted;
        counted.job.function = [](void* argument, WorkerThread*) {
            Counted* self = static_cast<Counted*>(argument);
            ++self->runs;
            ++*self->total;
        };
        pool.addJob(&counted.job);
    }
    ASSERT_TRUE(pool.waitIdle(30000));
    EXPECT_EQ(total.load(), kJobs);
    EXPECT_TRUE(std::all_of(jobs.begin(), jobs.end(),
                            [](const Counted& counted) { return counted.runs.load() == 1; }));
}
