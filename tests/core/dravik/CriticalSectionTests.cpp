/*
 * Checks a recursive lock and its scoped holder by what a second thread can do while the first one
 * holds levels. A probe thread tries to enter, and the test watches its flags: no change during a
 * short window counts as blocked, and entry within the longer patience time counts as free. The
 * test thread must give back all its levels before a probe goes out of scope, because the probe's
 * destructor joins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/dravik/CriticalSection.h"
#include "tests/core/dravik/ThreadTestSupport.h"

using dravik::CriticalLock;
using dravik::CriticalSection;
using dravik_test::eventually;

namespace {

// Time in which a thread that could enter would have entered; a blocked one shows no change.
const long kBlockedWindowMs = 50;

// Another thread that tries to enter the section once, and leaves it again at once.
class EnterProbe
{
public:
    explicit EnterProbe(CriticalSection& section)
        : thread([this, &section] {
              section.enter();
              // Stored before entered, so a test that has seen entered become true reads a final
              // value here.
              heldOnProbe = section.isLockedByThisThread();
              entered = true;
              section.leave();
          })
    {}
    // The section must be free by now, or the join waits for ever.
    ~EnterProbe() { thread.join(); }

    bool enteredWithin(long ms)
    {
        return eventually([this] { return entered.load(); }, ms);
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> heldOnProbe{false};

private:
    // Declared last because members are initialised in declaration order: the flags must exist
    // before the thread that writes them starts.
    std::thread thread;
};

bool isLockedOnOtherThread(CriticalSection& section)
{
    // A plain bool is enough, as the join orders the write before the read. It starts as true, so
    // the expected false has to come from the other thread.
    bool locked = true;
    std::thread other([&] { locked = section.isLockedByThisThread(); });
    other.join();
    return locked;
}

} // namespace

TEST(CriticalSection, IsRecursiveAndNeedsOneLeavePerEnter)
{
    CriticalSection section;
    section.enter();
    section.enter();
    EXPECT_TRUE(section.isLockedByThisThread());
    EXPECT_FALSE(isLockedOnOtherThread(section));

    // Starts while two levels are held, so the first leave must not let it in and the second must.
    // Declared after the section, it is joined before the section is destroyed.
    EnterProbe probe(section);
    section.leave();
    EXPECT_TRUE(section.isLockedByThisThread());
    EXPECT_FALSE(probe.enteredWithin(kBlockedWindowMs)) << "entered while one level was held";
    section.leave();
    EXPECT_FALSE(section.isLockedByThisThread());
    EXPECT_TRUE(probe.enteredWithin(dravik_test::kPatienceMs));
    EXPECT_TRUE(probe.heldOnProbe.load()) << "the entering thread is the owner";
}

TEST(CriticalSection, NotLockedBeforeFirstEnter)
{
    CriticalSection section;
    EXPECT_FALSE(section.isLockedByThisThread());
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotHoldItChangesNothing)
{
    CriticalSection section;
    section.enter();
    // This thread has not entered, so its leave must neither lower the count nor change the owner.
    // The join makes sure the call is over before the checks.
    std::thread stray([&] { section.leave(); });
    stray.join();
    EXPECT_TRUE(section.isLockedByThisThread());

    EnterProbe probe(section);
    EXPECT_FALSE(probe.enteredWithin(kBlockedWindowMs))
        << "a stray leave released the owner's level";
    section.leave();
    EXPECT_TRUE(probe.enteredWithin(dravik_test::kPatienceMs));
}

TEST(CriticalSection, ExtraLeaveByTheLastOwnerDoesNotUnderflow)
{
    CriticalSection section;
    section.enter();
    section.leave();
    // The count is already 0 here. If it dropped to -1, the next enter would bring it to 0 and the
    // probe would get in while this thread believes it holds the section.
    section.leave();
    section.enter();
    EnterProbe probe(section);
    EXPECT_FALSE(probe.enteredWithin(kBlockedWindowMs)) << "the extra leave left the count below 0";
    section.leave();
    EXPECT_TRUE(probe.enteredWithin(dravik_test::kPatienceMs));
}

TEST(CriticalLock, LeavesEveryLevelItHoldsWhenDestroyed)
{
    CriticalSection section;
    {
        CriticalLock lock(&section);
        // With the level taken by the constructor, the lock now holds three. The destructor must
        // give back all of them, or the probe below would block.
        lock.enter();
        lock.enter();
        EXPECT_TRUE(section.isLockedByThisThread());
    }
    EXPECT_FALSE(section.isLockedByThisThread());
    EnterProbe probe(section);
    EXPECT_TRUE(probe.enteredWithin(dravik_test::kPatienceMs));
}

TEST(CriticalLock, LeaveWithoutALevelChangesNothing)
{
    CriticalSection section;
    section.enter(); // a level of the caller's own, outside the scoped lock
    {
        CriticalLock lock(&section);
        // Gives back the level from the constructor, leaving the caller's own as the one level on
        // the section.
        lock.leave();
        lock.leave(); // holds none now: must not take the caller's level
        EXPECT_TRUE(section.isLockedByThisThread());
    }
    EXPECT_TRUE(section.isLockedByThisThread());
    EnterProbe probe(section);
    EXPECT_FALSE(probe.enteredWithin(kBlockedWindowMs));
    section.leave();
    EXPECT_TRUE(probe.enteredWithin(dravik_test::kPatienceMs));
}

TEST(CriticalSection, KeepsACounterExactUnderContention)
{
    CriticalSection section;
    // Deliberately not atomic: if two threads were inside at once, increments could be lost and
    // the sum would miss 4 * 10000. Both levels must also be returned in each round, or the other
    // threads would stay blocked and the joins would not end.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                CriticalLock lock(&section);
                lock.enter(); // nested level, as callers that re-enter do
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_FALSE(section.isLockedByThisThread());
}
