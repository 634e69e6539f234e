#include "car/cUDPVehicleWatcher.h"

#include <cstring>

#include "car/pktVehicleTolva.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"

cUDPVehicleWatcher::cUDPVehicleWatcher(uint32_t peer)
    : cUDPWatcher(pktVehicleTolva::kTAG, pktVehicleTolva::kSIZE), peerId(peer)
{
}

bool cUDPVehicleWatcher::onReceive(const void* packet)
{
    receivedCount.fetch_add(1, std::memory_order_relaxed);
    const bool accepted = acceptable(static_cast<const uint8_t*>(packet));
    if (!accepted)
        droppedCount.fetch_add(1, std::memory_order_relaxed);
    return !accepted;
}

bool cUDPVehicleWatcher::acceptable(const uint8_t* packet) const
{
    const sUDPReceiveRecord& record = currentRecord();
    if (record.size != pktVehicleTolva::kSIZE || currentLength() != pktVehicleTolva::kSIZE)
        return false;
    if (cUDPClient::_pInstance != nullptr) {
        // The watch mutex is held while a watcher is offered a packet.
        const cHostEntry& peer = cUDPClient::_pInstance->peerHostLocked();
        if (peer.isSet() && peer._addr.sin_addr.s_addr != record.address)
            return false;
    }
    // Judged as the car will read it, through the match interface's decoding: online the body
    // travels enciphered, so its floats mean nothing before. The ring keeps the packet as it
    // came, since the cars decode what they take.
    uint8_t copy[pktVehicleTolva::kSIZE];
    std::memcpy(copy, packet, sizeof copy);
    cMatchInterface* match = currentMatchInterface();
    if (auto* online = dynamic_cast<cMatchInterfaceQuarnet*>(match)) {
        // The ids travel in clear: a packet of another match is not deciphered, and without the
        // key nothing the peer sent could be read.
        if (online->pUdp == nullptr || !online->pUdp->hasKey()
            || !online->acceptPacket(copy, pktVehicleTolva::kSIZE))
            return false;
    }
    if (match != nullptr)
        match->decodePacket(copy, pktVehicleTolva::kSIZE);
    pktVehicleTolva decoded;
    return readVehicleTolva(copy, pktVehicleTolva::kSIZE, &decoded) && decoded.sender == peerId;
}
