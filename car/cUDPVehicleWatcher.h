#pragma once
// The watchers that collect versus car-state packets for the car showing the opponent: the
// network car's (cUDPVehicleWatcher) and the opponent receiver's (cUDPVecicleTolvaWatcher).
// Each runs on the UDP client's watch thread and queues only what a car can show: exactly 112
// bytes with tag 0x564D and size field 112, from the peer host's IPv4 address once the client
// has one (not its port: the peer sends from its unbound socket; the id alone is forged with one
// packet on the shop network), and, read as the car reads it (after the session's match
// interface decodes a copy: deciphered online, as sent in-shop), the peer's sender id and every
// float finite. Online the two id words must also be the match's two, and the key set. The ring
// keeps the packet as received: the cars decode what they take.
#include <atomic>
#include <cstdint>

#include "net/cUDPClient.h"

class cUDPVehicleWatcher : public cUDPWatcher
{
public:
    uint32_t peerId;
    std::atomic<int32_t> receivedCount{0}; // every packet offered
    std::atomic<int32_t> droppedCount{0};  // offered and refused

    explicit cUDPVehicleWatcher(uint32_t peer);

    // True (refused) unless the packet passes the checks above.
    bool onReceive(const void* packet) override;

private:
    bool acceptable(const uint8_t* packet) const;
};

// The opponent receiver's watcher; the same checks.
class cUDPVecicleTolvaWatcher : public cUDPVehicleWatcher
{
public:
    explicit cUDPVecicleTolvaWatcher(uint32_t peer) : cUDPVehicleWatcher(peer) {}
};
