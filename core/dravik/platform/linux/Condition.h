#pragma once
// A condition variable whose timed waits run on the monotonic clock, so that setting the time of
// day neither stretches nor cuts a wait short.
#include <pthread.h>
#include <time.h>

#include "core/morvane/NonCopyable.h"

namespace dravik {
namespace platform {

class LockObject;

// An absolute point on the monotonic clock.
struct Deadline
{
    timespec at;
};

class Condition : public morvane::NonCopyable
{
public:
    Condition();
    virtual ~Condition();

    // The point `ms` milliseconds (0 or more) from now.
    static Deadline deadlineAfter(long ms);

    // Both waits release the mutex, which the caller holds exactly once, and retake it before
    // returning. Either may return without a signal (a spurious wake-up): callers test their own
    // state in a loop.
    void wait(LockObject& lock);
    // False when the wait ended because the deadline passed.
    bool waitUntil(LockObject& lock, const Deadline& deadline);

    void signal();
    void broadcast();

private:
    pthread_cond_t condition;
};

} // namespace platform
} // namespace dravik
