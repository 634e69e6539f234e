#pragma once
// Thread identity, start, join and pause on the platform's threads.
#include <pthread.h>

#include <cstddef>

namespace dravik {
namespace platform {

typedef pthread_t ThreadHandle;
typedef void* (*ThreadRoutine)(void* argument);

ThreadHandle currentThread();
bool equalThreads(ThreadHandle a, ThreadHandle b);

// Starts `routine(argument)` on a new thread with the given stack size, under the default
// time-sharing policy at priority 0. False when the platform refuses the thread.
bool startThread(ThreadHandle* handle, ThreadRoutine routine, void* argument, size_t stackSize);
// Waits until the thread has ended and releases it.
bool joinThread(ThreadHandle handle);
// Lets the thread release itself when it ends (for a thread that nobody can join).
void detachThread(ThreadHandle handle);

// Suspends the calling thread; 0 on success, -1 for a negative time.
int sleepMicroseconds(long microseconds);

} // namespace platform
} // namespace dravik
