#pragma once
// A path-trace car that also tells the other cabinet its pose: every custom update sends one
// 80-byte path-car packet to the paired peer (no stop flag, no half rate). Nothing in the game
// makes one yet, and no watcher takes its tag; the pose it sends is the trace car's.
#include <cstdint>

#include "car/cPathTraceCar.h"
#include "car/pktVehicleTolva.h"

class cNetPathTraceCar : public cPathTraceCar
{
public:
    // Packets handed to the UDP client, and its answers that were not the whole packet.
    int32_t sentPackets = 0;
    int32_t failedSends = 0;

    cNetPathTraceCar() = default;

    // Builds one packet of the car state, lets the session's match interface fill its ids, and
    // sends it to the peer host.
    void customUpdate() override;
    // The packet of this frame as customUpdate builds it (ids and stamp still zero); false
    // without a car state.
    bool buildPacket(uint8_t out[pktPathTraceCar::kSIZE]) const;
};
