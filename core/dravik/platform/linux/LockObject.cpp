#include "core/dravik/platform/linux/LockObject.h"

namespace dravik {
namespace platform {

LockObject::LockObject()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

LockObject::~LockObject()
{
    pthread_mutex_destroy(&mutex);
}

void LockObject::lock()
{
    pthread_mutex_lock(&mutex);
}

void LockObject::unlock()
{
    pthread_mutex_unlock(&mutex);
}

bool LockObject::tryLock()
{
    return pthread_mutex_trylock(&mutex) == 0;
}

} // namespace platform
} // namespace dravik
