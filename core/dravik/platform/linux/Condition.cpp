#include "core/dravik/platform/linux/Condition.h"

#include <cerrno>

#include "core/dravik/platform/linux/LockObject.h"

namespace dravik {
namespace platform {

namespace {

const long kNanosecondsPerSecond = 1000000000L;
const long kNanosecondsPerMillisecond = 1000000L;

} // namespace

Condition::Condition()
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

Condition::~Condition()
{
    pthread_cond_destroy(&condition);
}

Deadline Condition::deadlineAfter(long ms)
{
    if (ms < 0)
        ms = 0;
    Deadline deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline.at);
    deadline.at.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.at.tv_nsec += (ms % 1000) * kNanosecondsPerMillisecond;
    if (deadline.at.tv_nsec >= kNanosecondsPerSecond) {
        deadline.at.tv_nsec -= kNanosecondsPerSecond;
        deadline.at.tv_sec += 1;
    }
    return deadline;
}

void Condition::wait(LockObject& lock)
{
    pthread_cond_wait(&condition, &lock.mutex);
}

bool Condition::waitUntil(LockObject& lock, const Deadline& deadline)
{
    return pthread_cond_timedwait(&condition, &lock.mutex, &deadline.at) != ETIMEDOUT;
}

void Condition::signal()
{
    pthread_cond_signal(&condition);
}

void Condition::broadcast()
{
    pthread_cond_broadcast(&condition);
}

} // namespace platform
} // namespace dravik
