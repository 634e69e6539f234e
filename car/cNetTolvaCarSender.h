#pragma once
// The player's physics car in the two versus modes: besides driving, it tells the other cabinet
// once per frame (every second frame online) where it is and how it moves, in a versus
// car-state packet sent by its custom update. Online, the packet also carries a prediction
// block from the car's progress record, which the opponent's receiver drives its copy by.
#include <cstdint>

#include "car/cTolvaCar.h"
#include "car/pktVehicleTolva.h"

class cNetTolvaCarSender : public cTolvaCar
{
public:
    static constexpr float kCATCH_UP_STEP = 0.05f;

    float catchUpDistance = 0.0f; // 0..50
    bool stopFlag = false;        // nothing is sent while set
    int32_t frameCounter = 0;     // calls that reached the sending step
    bool halfRate = false;        // online: only the odd calls send
    // Packets handed to the UDP client, and its answers that were not the whole packet.
    int32_t sentPackets = 0;
    int32_t failedSends = 0;

    // Drive mode 0 and the player's driver; half rate in online battle (session mode 5).
    explicit cNetTolvaCarSender(cCharacter* driver);

    // Builds and sends one packet.
    void customUpdate() override;
    // The packet of this frame as it would be sent (ids and stamp still zero). Moves the
    // catch-up distance when a prediction is written, as sending does.
    pktVehicleTolva buildPacket();
};

// A path-traced car's pose in the 80-byte path-car packet, from a car state (race time and
// micro time given). Nothing in the game sends it yet: the path cars it rides on are not built.
void buildPathTracePacket(const cCarState& state, int32_t raceTime, uint32_t microTime,
                          uint8_t out[pktPathTraceCar::kSIZE]);
