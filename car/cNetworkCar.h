#pragma once
// The stream cars whose frames come from the other cabinet.
//   cNetworkCar: the in-shop versus opponent; its frames are the opponent's versus car-state
//   packets, collected by a watcher it registers with the UDP client at init and removes when
//   destroyed.
//   cLiveNetCar: one of the two cars of a race the paired cabinet casts live; the live race view
//   puts the live-cast packets into the car's ring, which the race's other car may share.
#include <cstdint>
#include <memory>

#include "car/cLiveFrameRing.h"
#include "car/cStreamCar.h"
#include "car/pktVehicleTolva.h"

class cRingQueueBuffer;
class cUDPVehicleWatcher;

class cNetworkCar : public cStreamCar
{
public:
    uint32_t peerId;
    cUDPVehicleWatcher* watcher = nullptr; // owned; null when not registered
    // Frames that did not read back after decoding (never shown).
    int32_t refusedFrames = 0;
    // Frames dropped for a stamp further ahead of the race time than kAHEAD_LIMIT_MS.
    int32_t staleFrames = 0;
    // A live peer's stamps run with our race time within the lag a race allows (3 s of silence
    // end it); one further ahead was stamped before the peer's start set its race clock back
    // from the in-shop server's clock, and would never come due, holding every later frame.
    static constexpr int32_t kAHEAD_LIMIT_MS = 3000;
    static constexpr int kMAX_STALE_PER_TICK = 64;
    // After each tick: the race time, whether a frame waits for it, and that frame's stamp.
    int32_t lastTickTime = 0;
    bool frameWaiting = false;
    int32_t waitingStamp = 0;

    explicit cNetworkCar(uint32_t peer);
    // The watcher is removed from the UDP client, then deleted.
    ~cNetworkCar() override;

    // The stream car's init (corners, engine sound), then registers the watcher for tag 0x564D. When the tag is taken (or there is no UDP client)
    // the car is left without frames, on its last pose; logged.
    void init(unsigned long raceClockMs) override;
    // The stream on the session race's race time, which the peer stamps its packets with: the
    // tick's clock is the race's actor clock, which runs apart from the race time by the race
    // clock's origin (the in-shop server's clock in a versus race). Stale frames first go.
    void tick(unsigned long clockMs) override;
    // The oldest packet's race time. The packet is taken out of the ring then and held until
    // getNextFrame consumes it, so that each packet is copied out of the ring once.
    bool hasNextFrame() override;
    int32_t getNextFrameTime() override;
    int32_t getNextFrame(cCarState* out) override;

private:
    // Takes the oldest packet into _pending when none is held; false when there is none.
    bool holdNext();

    uint8_t _pending[pktVehicleTolva::kSIZE] = {};
    bool _bPending = false;
};

class cLiveNetCar : public cStreamCar
{
public:
    static constexpr int32_t kRING = 64;

    int32_t carIndex;
    // 64 packets of 152 bytes, its own or shared with the other car of its race (shareRingOf);
    // null when no memory was left.
    std::shared_ptr<cLiveFrameRing> ring;
    // This car's place in the ring: its index (0 or 1).
    int32_t reader = 0;
    int32_t refusedPackets = 0;

    explicit cLiveNetCar(int32_t index);
    ~cLiveNetCar() override;

    // Reads other's ring from now on, as its other reader, so that a packet added once reaches
    // both cars; before either takes packets. Nothing when both cars have the same index.
    void shareRingOf(cLiveNetCar& other);
    // Packets waiting for this car.
    int32_t getFrameCount() const;

    // The body corners only: a live-cast car has no engine sound.
    void init(unsigned long raceClockMs) override;
    void exit() override {}
    // The live race view's call: queues a live-cast packet; false (counted) unless it is exactly
    // 152 bytes with tag 0x564C, size field 152 and finite floats in this car's block.
    bool addPacket(const void* packet, long length);
    bool hasNextFrame() override;
    int32_t getNextFrameTime() override;
    int32_t getNextFrame(cCarState* out) override;
};
