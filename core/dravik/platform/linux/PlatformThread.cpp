#include "core/dravik/platform/linux/PlatformThread.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <sched.h>

namespace dravik {
namespace platform {

ThreadHandle currentThread()
{
    return pthread_self();
}

bool equalThreads(ThreadHandle a, ThreadHandle b)
{
    return pthread_equal(a, b) != 0;
}

bool startThread(ThreadHandle* handle, ThreadRoutine routine, void* argument, size_t stackSize)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // Below the platform's own minimum the size is refused outright; take the minimum instead.
    if (pthread_attr_setstacksize(&attributes, stackSize) != 0)
        pthread_attr_setstacksize(&attributes, PTHREAD_STACK_MIN);
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_OTHER);
    sched_param parameter = {};
    parameter.sched_priority = 0;
    pthread_attr_setschedparam(&attributes, &parameter);

    pthread_t started;
    const int result = pthread_create(&started, &attributes, routine, argument);
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return false;
    *handle = started;
    return true;
}

bool joinThread(ThreadHandle handle)
{
    return pthread_join(handle, nullptr) == 0;
}

void detachThread(ThreadHandle handle)
{
    pthread_detach(handle);
}

int sleepMicroseconds(long microseconds)
{
    if (microseconds < 0)
        return -1;
    timespec remaining;
    remaining.tv_sec = static_cast<time_t>(microseconds / 1000000L);
    remaining.tv_nsec = (microseconds % 1000000L) * 1000L;
    // A signal handler interrupting the pause does not shorten it.
    while (nanosleep(&remaining, &remaining) != 0) {
        if (errno != EINTR)
            return -1;
    }
    return 0;
}

} // namespace platform
} // namespace dravik
