#pragma once
// The camera singleton: up to 16 camera channels, owned in the slots of the table, updated once
// per frame in the order they were attached, so that of two channels on one scene manager the
// later one sets the view the frame is drawn with. The application creates it with the main
// channel on scene manager 12 (the main 3D pass); sequences attach channels of their own and
// release them when they end. The sequence manager reaches `updateInstance` through its hooks.
// Main thread only.
#include <cstdint>

#include "app/base/tPointerManager.h"
#include "app/base/tSingletonSupport.h"
#include "race/camera/cCameraChannel.h"

class cCameraInterface : public tPointerManager<cCameraChannel, 4>,
                         public tSingletonSupport<cCameraInterface>
{
public:
    static constexpr long kSCENE_MANAGER_FRAME = 12; // the main 3D pass

    // ---- Data ----
    // The channels in the order they were attached; each sits in a slot, so 16 entries suffice.
    cCameraChannel* updateList[kSLOT_COUNT] = {};
    int32_t updateCount = 0;
    int32_t mainChannelSlot = -1;

    // No channels yet; the creator stores the instance in _pInstance.
    cCameraInterface();
    // Deletes every channel with its cameras; clears _pInstance when it names this interface.
    ~cCameraInterface() override;

    // ---- Channels ----
    // What the application does after creating the interface: releases the main channel (nothing
    // while there is none) and attaches a new one on scene manager 12. Its slot, -1 when no slot
    // was free.
    long attachMainChannel();
    // A new, initialised channel on a scene manager, with the window's aspect, in the first free
    // slot by the table rule and last in the update list. -1 and nothing created when every slot
    // is taken.
    long attach(long sceneManager);
    // Deletes the channel of a slot with its cameras: 1, or 0 and nothing changes for a slot that
    // names no channel. The main channel slot is left as it is.
    long release(long slot);

    cCameraChannel* getChannel(long slot) const
    {
        return slot >= 0 && slot < kSLOT_COUNT ? get(int32_t(slot)) : nullptr;
    }
    cCameraChannel* getMainChannel() const { return getChannel(mainChannelSlot); }

    // ---- Frame ----
    // update of every channel in the update list, in order.
    void update(bool paused);
    // update on the instance, when there is one: the sequence manager's camera hook.
    static void updateInstance(bool paused);
};
