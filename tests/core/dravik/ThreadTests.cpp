#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/dravik/Event.h"
#include "core/dravik/Thread.h"
#include "core/dravik/platform/linux/PlatformThread.h"
#include "tests/core/dravik/ThreadTestSupport.h"

using dravik::Event;
using dravik::Thread;
using dravik_test::Clock;
using dravik_test::eventually;
using dravik_test::kPatienceMs;
using dravik_test::millisecondsSince;

namespace {

// A body that reports it began, then runs until it is asked to stop.
class LoopingThread : public Thread
{
public:
    LoopingThread() : began(false) {}
    ~LoopingThread() override { stop(); }

    void procThread() override
    {
        ranOn = dravik::currentThreadID();
        ++runs;
        began.set();
        while (isValid())
            sleep(1000);
        sawStop = true;
    }

    Event began;
    dravik::THREAD_ID ranOn{};
    std::atomic<int> runs{0};
    std::atomic<bool> sawStop{false};
};

// A body that returns at once.
class ShortThread : public Thread
{
public:
    ~ShortThread() override { stop(); }
    void procThread() override { ++runs; }

    std::atomic<int> runs{0};
};

std::atomic<int> gFunctionRuns{0};
void countingFunction()
{
    ++gFunctionRuns;
}

// A body that tries to stop itself and records the answer.
class SelfStoppingThread : public Thread
{
public:
    ~SelfStoppingThread() override { stop(); }
    void procThread() override { selfStop = stop() ? 1 : 0; }

    std::atomic<int> selfStop{-1};
};

// A body that waits on its own monitor.
class MonitorThread : public Thread
{
public:
    ~MonitorThread() override { stop(); }
    void procThread() override
    {
        getMonitor().enter();
        waiting = true;
        notified = wait(-1);
        getMonitor().leave();
    }

    std::atomic<bool> waiting{false};
    std::atomic<bool> notified{false};
};

// A plain body that runs until the global thread object is asked to stop.
Thread* gRunning = nullptr;
std::atomic<bool> gSawStop{false};
void loopUntilStopped()
{
    while (gRunning->isValid())
        dravik::sleep(500);
    gSawStop = true;
}

} // namespace

TEST(Thread, RunsTheVirtualBodyAndReportsItsEnd)
{
    ShortThread thread;
    EXPECT_FALSE(thread.getID().valid);
    EXPECT_FALSE(thread.isFinished());
    ASSERT_TRUE(thread.create());
    EXPECT_TRUE(thread.getID().valid);
    EXPECT_FALSE(thread.isExecute()) << "the new thread has begun once create() returns";
    ASSERT_TRUE(eventually([&] { return thread.isFinished(); }));
    EXPECT_EQ(thread.runs.load(), 1);
    // The closing invalidate follows the finished event.
    ASSERT_TRUE(eventually([&] { return !thread.isValid(); }));
    EXPECT_TRUE(thread.stop()) << "a finished but unjoined thread is still stopped";
    EXPECT_FALSE(thread.getID().valid);
    EXPECT_FALSE(thread.stop()) << "a stopped thread is not stopped again";
}

TEST(Thread, RunsAPlainFunctionBodyOnce)
{
    gFunctionRuns = 0;
    Thread thread;
    ASSERT_TRUE(thread.create(&countingFunction));
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(gFunctionRuns.load(), 1);
    // The function is cleared after the run: the next run has the base body, which does nothing.
    ASSERT_TRUE(thread.create());
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(gFunctionRuns.load(), 1);
    thread.setFunction(&countingFunction);
    ASSERT_TRUE(thread.create());
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(gFunctionRuns.load(), 2);
}

TEST(Thread, StopRequestsTheEndOfALoopingBodyAndJoinsIt)
{
    LoopingThread thread;
    ASSERT_TRUE(thread.create());
    ASSERT_TRUE(thread.began.wait(kPatienceMs));
    EXPECT_TRUE(thread.isValid());
    EXPECT_FALSE(thread.isFinished());
    EXPECT_TRUE(dravik::platform::equalThreads(thread.ranOn.handle, thread.getID().handle));
    EXPECT_TRUE(dravik::platform::equalThreads(thread.getHandle(), thread.getID().handle));

    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(thread.stop());
    EXPECT_LT(millisecondsSince(start), 900) << "the body's pause did not end on the stop";
    EXPECT_TRUE(thread.sawStop.load()) << "stop() returned before the body ended";
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(thread.isValid());
    EXPECT_FALSE(thread.getID().valid);
}

TEST(Thread, StopOnItselfReturnsFalseWithoutJoining)
{
    SelfStoppingThread thread;
    ASSERT_TRUE(thread.create());
    ASSERT_TRUE(eventually([&] { return thread.selfStop.load() != -1; }));
    EXPECT_EQ(thread.selfStop.load(), 0);
    EXPECT_TRUE(thread.stop()) << "another thread still joins it";
}

TEST(Thread, SleepEndsEarlyWhenInvalidated)
{
    Thread thread; // never started: sleep and invalidate work on the events alone
    std::atomic<bool> result{false};
    std::atomic<long> took{0};
    std::thread sleeper([&] {
        const Clock::time_point start = Clock::now();
        result = thread.sleep(1000);
        took = millisecondsSince(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    thread.invalidate();
    sleeper.join();
    EXPECT_TRUE(result.load());
    EXPECT_LT(took.load(), 900);
    EXPECT_TRUE(thread.sleep(1000)) << "an invalidated thread's sleep returns at once";
}

TEST(Thread, SleepRunsOutOnAValidThread)
{
    Thread thread;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(thread.sleep(20));
    EXPECT_GE(millisecondsSince(start), 20);
}

TEST(Thread, StackSizeIsChosenAtCreate)
{
    struct Case
    {
        const char* name;
        size_t stored;
        size_t chosen;
    };
    const Case cases[] = {
        {"0 gives the 1 MiB default", 0, 1048576},
        {"4096 is raised to 16 KiB", 4096, 16384},
        {"16383 is raised to 16 KiB", 16383, 16384},
        {"16384 stays", 16384, 16384},
        {"65536 stays", 65536, 65536},
    };
    for (const Case& c : cases) {
        ShortThread thread;
        thread.setStackSize(c.stored);
        ASSERT_TRUE(thread.create()) << c.name;
        EXPECT_TRUE(thread.stop()) << c.name;
        EXPECT_EQ(thread.getStackSize(), c.chosen) << c.name;
        EXPECT_EQ(thread.runs.load(), 1) << c.name;
    }
}

TEST(Thread, RefusedStartLeavesTheThreadNotRunning)
{
    ShortThread thread;
    // No address space holds a stack this large, so the platform refuses the thread.
    thread.setStackSize(SIZE_MAX / 2);
    EXPECT_FALSE(thread.create());
    EXPECT_FALSE(thread.getID().valid);
    EXPECT_FALSE(thread.stop()) << "nothing to join";
    EXPECT_EQ(thread.runs.load(), 0);

    thread.setStackSize(0);
    ASSERT_TRUE(thread.create()) << "the object can still be started";
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(Thread, InvalidateWakesTheBodysWaitOnItsOwnMonitor)
{
    MonitorThread thread;
    ASSERT_TRUE(thread.create());
    ASSERT_TRUE(eventually([&] { return thread.getMonitor().getWaiterCount() == 1; }));
    dravik_test::finishesWithin("stop() of a thread waiting on its monitor", kPatienceMs,
                                [&] { EXPECT_TRUE(thread.stop()); });
    EXPECT_TRUE(thread.notified.load());
    EXPECT_TRUE(thread.isFinished());
}

TEST(Thread, NotifyWakesTheBodysWaitOnItsOwnMonitor)
{
    MonitorThread thread;
    ASSERT_TRUE(thread.create());
    ASSERT_TRUE(eventually([&] { return thread.getMonitor().getWaiterCount() == 1; }));
    thread.getMonitor().enter();
    thread.notify();
    thread.getMonitor().leave();
    ASSERT_TRUE(eventually([&] { return thread.isFinished(); }));
    EXPECT_TRUE(thread.notified.load());
    EXPECT_TRUE(thread.isValid() || thread.isFinished());
    EXPECT_TRUE(thread.stop());
}

TEST(Thread, CreateOnARunningThreadStopsThePreviousRunFirst)
{
    LoopingThread thread;
    ASSERT_TRUE(thread.create());
    ASSERT_TRUE(thread.began.wait(kPatienceMs));
    thread.began.reset();
    dravik_test::finishesWithin("create() on a running thread", kPatienceMs,
                                [&] { EXPECT_TRUE(thread.create()); });
    EXPECT_TRUE(thread.sawStop.load()) << "the previous run was ended";
    ASSERT_TRUE(thread.began.wait(kPatienceMs));
    EXPECT_TRUE(thread.isValid());
    EXPECT_EQ(thread.runs.load(), 2);
    EXPECT_TRUE(thread.stop());
}

TEST(Thread, DestructorStopsAndJoinsARunningThread)
{
    gSawStop = false;
    gRunning = new Thread;
    ASSERT_TRUE(gRunning->create(&loopUntilStopped));
    dravik_test::finishesWithin("destroying a running thread", kPatienceMs, [] {
        delete gRunning;
        gRunning = nullptr;
    });
    EXPECT_TRUE(gSawStop.load()) << "the destructor returned before the body ended";
}

TEST(Thread, FreeSleepPausesForMicroseconds)
{
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(dravik::sleep(20000), 0);
    EXPECT_GE(millisecondsSince(start), 20);
    EXPECT_EQ(dravik::sleep(0), 0);
    const Clock::time_point longer = Clock::now();
    EXPECT_EQ(dravik::sleep(1000000), 0) << "a whole second or more is allowed";
    EXPECT_GE(millisecondsSince(longer), 1000);
    EXPECT_NE(dravik::sleep(-1), 0) << "a negative pause is refused";
}
