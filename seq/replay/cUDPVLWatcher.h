#pragma once
// The live race's watcher of the paired cabinet's live-cast packets. It runs on the UDP client's
// watch thread and takes a datagram only when it is exactly 152 bytes with the live-cast tag and
// size field, comes from the paired cabinet's IPv4 address, and every car block the race shows
// reads as a car can show it; anything else is counted and dropped. A packet taken goes whole
// into the live cars' ring (the two cars of a race read one ring, each at its own place), and its
// race time and the two conditions become the newest ones, which the game thread reads once per
// tick.
#include <atomic>
#include <cstdint>

#include "net/cUDPClient.h"

class cLiveFrameRing;
class cLiveNetCar;

class cUDPVLWatcher : public cUDPWatcher
{
public:
    static constexpr uint16_t kTAG = 0x564C;
    static constexpr int32_t kPACKET_BYTES = 152;
    static constexpr int32_t kMAX_CARS = 2;
    static constexpr long kOFF_RACE_TIME = 16;
    static constexpr long kOFF_CONDITION[kMAX_CARS] = {144, 148};

    // The paired cabinet's address, network order; 0 takes nothing.
    const uint32_t pairAddress;
    std::atomic<int32_t> carCount{0};
    std::atomic<int32_t> lastRaceTime{0};
    std::atomic<int32_t> conditions[kMAX_CARS] = {0, 0};
    std::atomic<int32_t> acceptedCount{0};
    std::atomic<int32_t> droppedCount{0};

    explicit cUDPVLWatcher(uint32_t pairAddressNetworkOrder);

    // Once, before any packet may reach the cars: the cars whose rings it fills (not owned; the
    // race's actors own them) and their count, 1 or 2, published last for the watch thread. Two
    // cars come to share the first car's ring.
    void setCars(cLiveNetCar* first, cLiveNetCar* second, int32_t count);

    // Always true: a packet either went into the cars' rings or was dropped; the base ring
    // stays unused.
    bool onReceive(const void* packet) override;

    // The same judgement and effect for a datagram from `address`, without the client: what
    // onReceive does with its current record. One caller at a time (the watch thread): the
    // cars' rings take one writer.
    bool take(const uint8_t* packet, long length, uint32_t sizeField, uint32_t address);

private:
    // The distinct rings of the cars (the second null when they share the first's).
    std::atomic<cLiveFrameRing*> _rings[kMAX_CARS] = {nullptr, nullptr};
};
