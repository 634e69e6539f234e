#include "car/cUDPVehicleWatcher.h"

#include "car/pktVehicleTolva.h"

cUDPVehicleWatcher::cUDPVehicleWatcher(uint32_t peer)
    : cUDPWatcher(pktVehicleTolva::kTAG, pktVehicleTolva::kSIZE), peerId(peer)
{
}

bool cUDPVehicleWatcher::onReceive(const void* packet)
{
    receivedCount.fetch_add(1, std::memory_order_relaxed);
    const sUDPReceiveRecord& record = currentRecord();
    pktVehicleTolva decoded;
    bool accepted = record.size == pktVehicleTolva::kSIZE &&
                    readVehicleTolva(static_cast<const uint8_t*>(packet), currentLength(), &decoded) &&
                    decoded.sender == peerId;
    if (accepted && cUDPClient::_pInstance != nullptr) {
        // The watch mutex is held while a watcher is offered a packet.
        const cHostEntry& peer = cUDPClient::_pInstance->peerHostLocked();
        if (peer.isSet() && peer._addr.sin_addr.s_addr != record.address)
            accepted = false;
    }
    if (!accepted)
        droppedCount.fetch_add(1, std::memory_order_relaxed);
    return !accepted;
}
