/*
 * Checks an event in its two modes: built with false it latches and stays signalled until reset,
 * built with true a set is a pulse for one thread already waiting. Blocking waits run on Waiter
 * threads, and a test holds back its set until getWaiterCount shows that they are waiting, since
 * an earlier pulse would be lost. Elapsed times are checked against a lower bound for waits that
 * run out and a generous upper bound for those that should end early. The last test checks the
 * deadline arithmetic directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "core/dravik/Event.h"
#include "core/dravik/platform/linux/Condition.h"
#include "tests/core/dravik/ThreadTestSupport.h"

using dravik::Event;
using dravik_test::Clock;
using dravik_test::eventually;
using dravik_test::kPatienceMs;
using dravik_test::millisecondsSince;

namespace {

// A thread blocked in wait(-1) on an event, that records when it got out.
class Waiter
{
public:
    explicit Waiter(Event& event, long ms = -1)
        : thread([this, &event, ms] {
              // Stored before done, so a test that has seen done reads the final result.
              result = event.wait(ms);
              done = true;
          })
    {}
    // Blocks until the wait has ended, so an unlimited waiter needs a signal before it goes out of
    // scope.
    ~Waiter() { thread.join(); }

    std::atomic<bool> done{false};
    std::atomic<bool> result{false};

private:
    // Declared last, so the flags are initialised before the thread can write them.
    std::thread thread;
};

// Reaching the count is the proof that the threads have registered as waiters. Having merely
// started them would not be enough.
bool waitersReach(Event& event, int count)
{
    return eventually([&] { return event.getWaiterCount() == count; });
}

} // namespace

TEST(Event, PulseWithoutWaiterIsLost)
{
    Event event(true);
    event.set();
    EXPECT_FALSE(event.isSignal());
    const Clock::time_point start = Clock::now();
    // The pulse left nothing behind, so this wait must use up its full 100 ms and fail.
    EXPECT_FALSE(event.wait(100));
    EXPECT_GE(millisecondsSince(start), 100);
    EXPECT_FALSE(event.isSignal());
}

TEST(Event, LatchedStaysSignalledThroughWaitsUntilReset)
{
    Event event(false);
    event.set();
    // Repeated waits show that a successful wait does not use up a latched signal. The limit of
    // 1000 ms against the bound of 500 tells an immediate return from one that came late.
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(event.wait(1000)) << "wait " << i;
        EXPECT_LT(millisecondsSince(start), 500) << "a signalled wait must return at once";
        EXPECT_TRUE(event.isSignal());
    }
    event.reset();
    EXPECT_FALSE(event.isSignal());
    EXPECT_FALSE(event.wait(0));
}

TEST(Event, ZeroWaitDoesNotBlock)
{
    struct Case
    {
        const char* name;
        bool pulse;
        long ms;
    };
    // -1 is the one negative value that waits without limit. If -2 or -1000 were treated the same
    // way, the wait would hang, as nobody sets these events.
    const Case cases[] = {
        {"latched, 0", false, 0},
        {"pulse, 0", true, 0},
        {"latched, below -1 taken as 0", false, -1000},
        {"pulse, below -1 taken as 0", true, -2},
    };
    for (const Case& c : cases) {
        Event event(c.pulse);
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(event.wait(c.ms)) << c.name;
        EXPECT_LT(millisecondsSince(start), 500) << c.name;
        EXPECT_EQ(event.getWaiterCount(), 0) << c.name;
    }
}

TEST(Event, TimedWaitRunsOutAfterItsTime)
{
    // 1250: the whole seconds and the milliseconds beyond them both count (a wait missing either
    // ends at 1000 or 250).
    const long limits[] = {1, 1250};
    for (long ms : limits) {
        Event event(false);
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(event.wait(ms)) << ms << " ms";
        const long took = millisecondsSince(start);
        EXPECT_GE(took, ms) << ms << " ms";
        // The lower bound is strict, while the upper one allows a second for a busy machine to
        // schedule the thread again.
        EXPECT_LT(took, ms + 1000) << ms << " ms";
    }
}

TEST(Event, UnlimitedWaitBlocksUntilSet)
{
    Event event(false);
    Waiter waiter(event);
    ASSERT_TRUE(waitersReach(event, 1));
    EXPECT_FALSE(waiter.done.load());
    event.set();
    ASSERT_TRUE(eventually([&] { return waiter.done.load(); }));
    EXPECT_TRUE(waiter.result.load());
    EXPECT_TRUE(event.isSignal());
}

TEST(Event, TimedWaitEndsEarlyOnSet)
{
    Event event(false);
    const Clock::time_point start = Clock::now();
    // The limit is far above the 30 seconds allowed below, so a wait that ignored the set and ran
    // to its end would be noticed.
    Waiter waiter(event, 60000);
    ASSERT_TRUE(waitersReach(event, 1));
    event.set();
    ASSERT_TRUE(eventually([&] { return waiter.done.load(); }));
    EXPECT_TRUE(waiter.result.load());
    EXPECT_LT(millisecondsSince(start), 30000);
}

TEST(Event, LatchedSetReleasesEveryWaiter)
{
    Event event(false);
    std::vector<std::unique_ptr<Waiter>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::make_unique<Waiter>(event));
    ASSERT_TRUE(waitersReach(event, 3));
    event.set();
    for (auto& waiter : waiters) {
        ASSERT_TRUE(eventually([&] { return waiter->done.load(); }))
            << "a waiter stayed blocked on a signalled latched event";
        EXPECT_TRUE(waiter->result.load());
    }
}

TEST(Event, SetThenResetStillReleasesThoseWaiting)
{
    Event event(false);
    Waiter waiter(event);
    ASSERT_TRUE(waitersReach(event, 1));
    // The waiter may not run until after the reset, when the signal is off again. It must
    // therefore be released because a set came during its wait, not by looking at the present
    // state.
    event.set();
    event.reset();
    ASSERT_TRUE(eventually([&] { return waiter.done.load(); }))
        << "the waiter missed a signal that came while it waited";
    EXPECT_TRUE(waiter.result.load());
    EXPECT_FALSE(event.isSignal());
}

TEST(Event, PulseReleasesExactlyOneWaitingThread)
{
    Event event(true);
    std::vector<std::unique_ptr<Waiter>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::make_unique<Waiter>(event));
    ASSERT_TRUE(waitersReach(event, 3));

    // Counts the threads that got out without asking which ones, as the order of release is not
    // part of this test.
    auto released = [&] {
        int count = 0;
        for (auto& waiter : waiters)
            count += waiter->done.load() ? 1 : 0;
        return count;
    };
    for (int pulses = 1; pulses <= 3; ++pulses) {
        event.set();
        ASSERT_TRUE(eventually([&] { return released() == pulses; })) << "pulse " << pulses;
        // After each pulse the waiters go from 3 to 2, 1 and 0. The released count is then read
        // again, so that a second thread let out by the same pulse would show.
        ASSERT_TRUE(waitersReach(event, 3 - pulses)) << "pulse " << pulses;
        EXPECT_EQ(released(), pulses) << "one pulse released more than one thread";
        EXPECT_FALSE(event.isSignal());
    }
    for (auto& waiter : waiters)
        EXPECT_TRUE(waiter->result.load());
}

TEST(Event, PulseBeforeAWaitBeganDoesNotReleaseIt)
{
    Event event(true);
    Waiter first(event);
    ASSERT_TRUE(waitersReach(event, 1));
    // The pulse is the first waiter's; this thread, which starts waiting after it, gets nothing,
    // even when it comes back to the event before the first waiter has run.
    event.set();
    // The pulse was sent while one thread waited. If it were kept as a plain flag, this wait could
    // take it before the first waiter has run, and that waiter would stay blocked.
    EXPECT_FALSE(event.wait(50)) << "a later wait took the pulse of a thread waiting before it";
    ASSERT_TRUE(eventually([&] { return first.done.load(); }));
    EXPECT_TRUE(first.result.load());
}

TEST(Event, DeadlineCarriesNanosecondsIntoSeconds)
{
    const long limits[] = {0, 1, 999, 1000, 1001, 1500, 2999, 86400000};
    for (long ms : limits) {
        // Two clock readings enclose the call, so the deadline must lie between the first plus ms
        // and the second plus ms, without any guessed tolerance.
        timespec before;
        clock_gettime(CLOCK_MONOTONIC, &before);
        const dravik::platform::Deadline deadline = dravik::platform::Condition::deadlineAfter(ms);
        timespec after;
        clock_gettime(CLOCK_MONOTONIC, &after);

        // The carry keeps the nanoseconds below one second. At 600000000 ns past a second, 1500 ms
        // gives 1 s and 1100000000 ns, which must become 2 s and 100000000 ns.
        EXPECT_GE(deadline.at.tv_nsec, 0) << ms;
        EXPECT_LT(deadline.at.tv_nsec, 1000000000L) << ms;
        auto nanos = [](const timespec& t) {
            return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
        };
        // Widened before multiplying: 86400000 ms is 86400000000000 ns, more than 32 bits can
        // hold.
        const long long offset = static_cast<long long>(ms) * 1000000LL;
        EXPECT_GE(nanos(deadline.at), nanos(before) + offset) << ms;
        EXPECT_LE(nanos(deadline.at), nanos(after) + offset) << ms;
    }
}
