/*
 * Holds at most one attached System V segment. Both ways of getting one drop the earlier segment
 * first and set pointer and id together only after the system calls they check have succeeded, so
 * a failure leaves the object detached.
 */
#include "platform/baseboard/bcShm.h"

#include <sys/ipc.h>
#include <sys/shm.h>

bcShmRegion::~bcShmRegion()
{
    detach();
}

bool bcShmRegion::create()
{
    detach();
    const int id = shmget(IPC_PRIVATE, sizeof(bcRegion), IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* at = shmat(id, nullptr, 0);
    // Removal waits for the last detach; marking it now leaves nothing behind after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1))
        return false;
    mRegion = static_cast<bcRegion*>(at);
    mId = id;
    bcCmdInitRegion(mRegion);
    return true;
}

bool bcShmRegion::attach(int id)
{
    detach();
    shmid_ds info{};
    if (id < 0 || shmctl(id, IPC_STAT, &info) != 0 || info.shm_segsz < sizeof(bcRegion))
        return false;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1))
        return false;
    // The size test lets through any segment that is large enough, so the header decides. On a
    // mismatch the mapping is undone here, because mRegion has not taken it over.
    if (!bcCmdCheckRegion(static_cast<bcRegion*>(at))) {
        shmdt(at);
        return false;
    }
    mRegion = static_cast<bcRegion*>(at);
    mId = id;
    return true;
}

void bcShmRegion::detach()
{
    if (mRegion)
        shmdt(mRegion);
    mRegion = nullptr;
    mId = -1;
}

bcRegion* bcShmRegion::region()
{
    return mRegion;
}

int bcShmRegion::id() const
{
    return mId;
}
