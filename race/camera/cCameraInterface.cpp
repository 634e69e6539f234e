/*
 * Holds each channel twice: in a table slot, which owns it, and in a packed list, which fixes the
 * order of updates. Attaching fills both and releasing clears both, so the frame loop needs no
 * null checks. The main channel is an ordinary one whose slot number is remembered.
 */
#include "race/camera/cCameraInterface.h"

cCameraInterface::cCameraInterface() = default;

// The base deletes every channel of the slots.
cCameraInterface::~cCameraInterface()
{
    if (_pInstance == this)
        _pInstance = nullptr;
    updateCount = 0;
}

long cCameraInterface::attachMainChannel()
{
    // Released first, so that even a full table has a free slot for the new channel.
    release(mainChannelSlot);
    mainChannelSlot = int32_t(attach(kSCENE_MANAGER_FRAME));
    return mainChannelSlot;
}

long cCameraInterface::attach(long sceneManager)
{
    // Checked first, so that a full table creates nothing.
    bool hasFree = false;
    for (const cCameraChannel* held : slots)
        hasFree = hasFree || held == nullptr;
    if (!hasFree)
        return -1;
    // An aspect of 0 makes initialize take the window's.
    cCameraChannel* channel = new cCameraChannel(sceneManager, 0.0f);
    channel->initialize();
    const int32_t slot = add(channel);
    if (slot < 0) {
        delete channel;
        return -1;
    }
    updateList[updateCount++] = channel;
    return slot;
}

long cCameraInterface::release(long slot)
{
    cCameraChannel* channel = getChannel(slot);
    if (!channel)
        return 0;
    // The entry leaves the list before the channel is erased: A, B, C without B becomes A, C,
    // null.
    for (int32_t i = 0; i < updateCount; ++i) {
        if (updateList[i] != channel)
            continue;
        for (int32_t k = i; k + 1 < updateCount; ++k)
            updateList[k] = updateList[k + 1];
        updateList[--updateCount] = nullptr;
        break;
    }
    erase(int32_t(slot));
    return 1;
}

void cCameraInterface::update(bool paused)
{
    for (int32_t i = 0; i < updateCount; ++i)
        updateList[i]->update(paused);
}

void cCameraInterface::updateInstance(bool paused)
{
    if (_pInstance)
        _pInstance->update(paused);
}
