/*
 * Attaches a System V segment by key and remembers whether to remove it again; open and create
 * both drop any previous segment first and share attach.
 */
#include "player/card/platform/linux/zmSharedMem.h"

#include <sys/ipc.h>
#include <sys/shm.h>

void* zmSharedMem::attach(int id, unsigned int bytes)
{
    struct shmid_ds info;
    if (shmctl(id, IPC_STAT, &info) != 0 || info.shm_segsz < bytes)
        return nullptr; // smaller than the layout: nothing past its end may be touched
    void* address = shmat(id, nullptr, 0);
    // shmat reports failure as -1, not as null.
    if (address == reinterpret_cast<void*>(-1))
        return nullptr;
    segmentId = id;
    attachAddress = address;
    size = bytes;
    return address;
}

void* zmSharedMem::open(int key, unsigned int bytes)
{
    close();
    // Size 0 finds a segment of whatever size; attach then checks it.
    const int id = shmget(key_t(key), 0, 0444);
    if (id < 0)
        return nullptr;
    return attach(id, bytes);
}

void* zmSharedMem::create(int key, unsigned int bytes)
{
    close();
    const int id = shmget(key_t(key), bytes, IPC_CREAT | 0660);
    if (id < 0)
        return nullptr;
    void* address = attach(id, bytes);
    owner = address != nullptr;
    return address;
}

bool zmSharedMem::close()
{
    // The fields are cleared even when a call fails, so a second close does nothing.
    bool ok = true;
    if (attachAddress != nullptr && shmdt(attachAddress) != 0)
        ok = false;
    if (owner && segmentId >= 0 && shmctl(segmentId, IPC_RMID, nullptr) != 0)
        ok = false;
    attachAddress = nullptr;
    segmentId = -1;
    size = 0;
    owner = false;
    return ok;
}
