/*
 * Finds a camera channel through the cCameraInterface instance and lends it a newly allocated
 * viewer camera, which the caller then tracks by its slot number alone.
 */
#include "devtools/DevCamera.h"

#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"

cCameraChannel* DevCamera::mainChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

cCameraChannel* DevCamera::channel0()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getChannel(0) : nullptr;
}

long DevCamera::addViewer(cCameraChannel* channel)
{
    if (!channel)
        return -1;
    auto* camera = new cViewerCamera;
    const long slot = channel->add(camera);
    if (slot < 0) {
        delete camera; // refused: it stays with us
        return -1;
    }
    channel->setCurrent(slot);
    return slot;
}

void DevCamera::remove(cCameraChannel* channel, long& slot)
{
    if (channel && slot >= 0)
        channel->remove(slot);
    // Cleared even when nothing was removed, so a second call with the same variable does nothing.
    slot = -1;
}
