/*
 * Checks a monitor whose waiters give up the lock while they block and get it back before they
 * return. MonitorWaiter threads record what they saw around a single wait, and the test thread
 * sends a notification once getWaiterCount shows that they are in the list. Most tests notify
 * while holding the lock, so a woken thread cannot return until that lock is left. A notification
 * is tied to waiters present at that moment and is not saved for later ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/dravik/LockObject.h"
#include "tests/core/dravik/ThreadTestSupport.h"

using dravik::LockObject;
using dravik::THREAD_ID;
using dravik_test::Clock;
using dravik_test::eventually;
using dravik_test::millisecondsSince;

namespace {

const long kBlockedWindowMs = 50;

// A thread that waits on the monitor once, holding its lock `levels` times around the wait.
class MonitorWaiter
{
public:
    // With levels at 0 the thread waits without holding the lock. The ms value goes straight to
    // wait, where -1 means no limit.
    explicit MonitorWaiter(LockObject& monitor, long ms = -1, int levels = 1)
        : thread([this, &monitor, ms, levels] {
              for (int i = 0; i < levels; ++i)
                  monitor.enter();
              // The id is a plain value, published by the store to hasId right after it. getId
              // waits for that flag before reading.
              id = dravik::currentThreadID();
              hasId = true;
              result = monitor.wait(ms);
              // Read before the leaves below, so it shows the state in which wait returned.
              heldAfterWait = monitor.getLock().isLockedByThisThread();
              for (int i = 0; i < levels; ++i)
                  monitor.leave();
              // True if the leaves above gave back all that wait had restored. It is stored before
              // done, so it is final once a test has seen the thread finish.
              freeAfterLeaves = !monitor.getLock().isLockedByThisThread();
              done = true;
          })
    {}
    ~MonitorWaiter() { thread.join(); }

    THREAD_ID getId() const
    {
        EXPECT_TRUE(eventually([this] { return hasId.load(); }));
        return id;
    }

    std::atomic<bool> done{false};
    std::atomic<bool> result{false};
    std::atomic<bool> heldAfterWait{false};
    std::atomic<bool> freeAfterLeaves{false};

private:
    THREAD_ID id{};
    std::atomic<bool> hasId{false};
    // Declared last, so the id and the flags are initialised before the thread starts writing
    // them.
    std::thread thread;
};

bool waitersReach(LockObject& monitor, int count)
{
    return eventually([&] { return monitor.getWaiterCount() == count; });
}

bool finishes(MonitorWaiter& waiter)
{
    return eventually([&] { return waiter.done.load(); });
}

// Uses up the whole window when the answer is true. It shows that nothing happened within 50 ms,
// so call it after the notification that might have woken the thread.
bool staysBlocked(MonitorWaiter& waiter)
{
    return !eventually([&] { return waiter.done.load(); }, kBlockedWindowMs);
}

} // namespace

TEST(LockObject, TimedWaitWithoutNotifyRunsOutAndRemovesItsRecord)
{
    LockObject monitor;
    monitor.enter();
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(monitor.wait(50));
    EXPECT_GE(millisecondsSince(start), 50);
    EXPECT_TRUE(monitor.getLock().isLockedByThisThread()) << "wait returns with the lock held";
    EXPECT_EQ(monitor.getWaiterCount(), 0);
    monitor.leave();
}

TEST(LockObject, NotifyWakesAWaiterAndItReturnsHoldingTheLock)
{
    LockObject monitor;
    MonitorWaiter waiter(monitor);
    ASSERT_TRUE(waitersReach(monitor, 1));
    monitor.enter();
    monitor.notify();
    monitor.leave();
    ASSERT_TRUE(finishes(waiter));
    EXPECT_TRUE(waiter.result.load());
    EXPECT_TRUE(waiter.heldAfterWait.load());
    EXPECT_TRUE(waiter.freeAfterLeaves.load());
    EXPECT_EQ(monitor.getWaiterCount(), 0);
}

TEST(LockObject, NotifyWithoutWaiterIsNotKept)
{
    LockObject monitor;
    monitor.enter();
    // The list is empty for both calls, so the wait that follows must run out instead of returning
    // at once.
    monitor.notify();
    monitor.notifyAll();
    EXPECT_FALSE(monitor.wait(30));
    monitor.leave();
}

TEST(LockObject, NotifyWakesTheOldestWaiterFirst)
{
    LockObject monitor;
    MonitorWaiter oldest(monitor);
    // The first waiter must be in the list before the second starts, otherwise the scheduler would
    // decide which is the oldest.
    ASSERT_TRUE(waitersReach(monitor, 1));
    MonitorWaiter youngest(monitor);
    ASSERT_TRUE(waitersReach(monitor, 2));

    monitor.enter();
    monitor.notify();
    monitor.leave();
    ASSERT_TRUE(finishes(oldest));
    EXPECT_TRUE(staysBlocked(youngest));

    monitor.enter();
    monitor.notify();
    monitor.leave();
    ASSERT_TRUE(finishes(youngest));
}

TEST(LockObject, TwoNotifiesWakeTwoWaitersEvenBeforeTheFirstHasRun)
{
    LockObject monitor;
    MonitorWaiter first(monitor);
    MonitorWaiter second(monitor);
    // Which of the two came first does not matter here, as both must be woken. The second notify
    // has to pass over a waiter already woken though it has not yet returned.
    ASSERT_TRUE(waitersReach(monitor, 2));
    monitor.enter();
    monitor.notify();
    monitor.notify(); // the first waiter cannot have left yet: this thread holds the lock
    monitor.leave();
    EXPECT_TRUE(finishes(first));
    EXPECT_TRUE(finishes(second)) << "the second notify went to the waiter woken already";
}

TEST(LockObject, NotifyAllWakesEveryWaiter)
{
    LockObject monitor;
    std::vector<std::unique_ptr<MonitorWaiter>> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.push_back(std::make_unique<MonitorWaiter>(monitor));
    ASSERT_TRUE(waitersReach(monitor, 4));
    monitor.enter();
    monitor.notifyAll();
    monitor.leave();
    for (auto& waiter : waiters) {
        ASSERT_TRUE(finishes(*waiter));
        EXPECT_TRUE(waiter->result.load());
    }
    EXPECT_EQ(monitor.getWaiterCount(), 0);
}

TEST(LockObject, NotifyByThreadWakesOnlyThatThread)
{
    LockObject monitor;
    MonitorWaiter target(monitor);
    MonitorWaiter bystander(monitor);
    ASSERT_TRUE(waitersReach(monitor, 2));
    THREAD_ID id = target.getId();
    id.valid = false; // only the thread is compared
    monitor.enter();
    monitor.notifyWaitItemsByThreadID(id);
    monitor.leave();
    ASSERT_TRUE(finishes(target));
    EXPECT_TRUE(staysBlocked(bystander));
    monitor.enter();
    monitor.notifyAll();
    monitor.leave();
    EXPECT_TRUE(finishes(bystander));
}

TEST(LockObject, DeletingAWaitingThreadsRecordLeavesItsWaitSound)
{
    LockObject monitor;
    // The limit is needed: once its record is removed no notification reaches this thread, so an
    // unlimited wait would not end and the destructor's join would hang.
    MonitorWaiter waiter(monitor, 100);
    ASSERT_TRUE(waitersReach(monitor, 1));
    monitor.enter();
    monitor.deleteWaitItemsByThreadID(waiter.getId());
    // The count drops at once, while the thread itself is still blocked in its wait.
    EXPECT_EQ(monitor.getWaiterCount(), 0);
    monitor.notifyAll(); // reaches nobody: the record is out of the list
    monitor.leave();
    ASSERT_TRUE(finishes(waiter));
    EXPECT_FALSE(waiter.result.load()) << "its wait ran out, the record freed by its own thread";
    EXPECT_EQ(monitor.getWaiterCount(), 0);
}

TEST(LockObject, WaitReleasesEveryLevelTheCallerHolds)
{
    LockObject monitor;
    // Holds two levels, which wait must release together and take again together. Restoring one or
    // three would upset the two leaves that follow it.
    MonitorWaiter waiter(monitor, -1, 2);
    ASSERT_TRUE(waitersReach(monitor, 1));
    // With a level still held by the waiter this would block for ever.
    dravik_test::finishesWithin("notify while the waiter holds two levels",
                                dravik_test::kPatienceMs, [&] {
                                    monitor.enter();
                                    monitor.notify();
                                    monitor.leave();
                                });
    ASSERT_TRUE(finishes(waiter));
    EXPECT_TRUE(waiter.heldAfterWait.load());
    EXPECT_TRUE(waiter.freeAfterLeaves.load()) << "both levels were given back after the wait";
}

TEST(LockObject, WaitWithoutHoldingTheLockStillWaitsAndReturnsWithoutIt)
{
    LockObject monitor;
    // No level is held before the wait, so none may be left over after it.
    MonitorWaiter waiter(monitor, -1, 0);
    ASSERT_TRUE(waitersReach(monitor, 1));
    // Called without entering the monitor first, and it still has to reach the waiter.
    monitor.notifyAll();
    ASSERT_TRUE(finishes(waiter));
    EXPECT_TRUE(waiter.result.load());
    EXPECT_FALSE(waiter.heldAfterWait.load());
}
