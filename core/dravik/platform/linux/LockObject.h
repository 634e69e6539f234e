#pragma once
// The thread library's one platform mutex: recursive, so a thread that holds it may lock it again
// and must unlock it as often.
#include <pthread.h>

#include "core/morvane/NonCopyable.h"

namespace dravik {
namespace platform {

class Condition;

class LockObject : public morvane::NonCopyable
{
public:
    LockObject();
    virtual ~LockObject();

    void lock();
    void unlock();
    // True when the mutex was taken without waiting.
    bool tryLock();

private:
    friend class Condition;

    pthread_mutex_t mutex;
};

} // namespace platform
} // namespace dravik
