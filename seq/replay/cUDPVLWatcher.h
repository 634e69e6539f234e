#pragma once
// The live race's watcher of the paired cabinet's live-cast packets. It runs on the UDP client's
// watch thread and takes a datagram only when it is exactly 152 bytes with the live-cast tag and
// size field, comes from the paired cabinet's IPv4 address, and every car block the race shows
// reads as a car can show it; anything else is counted and dropped. A packet taken goes whole
// into each live car's ring, and its race time and the two conditions become the newest ones,
// which the game thread reads once per tick.
#include <atomic>
#include <cstdint>

#include "net/cUDPClient.h"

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

    // Before the watcher is registered (or while it is not): the cars whose rings it fills (not
    // owned; the race's actors own them) and their count, 1 or 2.
    void setCars(cLiveNetCar* first, cLiveNetCar* second, int32_t count);

    // Always true: a packet either went into the cars' rings or was dropped; the base ring
    // stays unused.
    bool onReceive(const void* packet) override;

    // The same judgement and effect for a datagram from `address`, without the client: what
    // onReceive does with its current record.
    bool take(const uint8_t* packet, long length, uint32_t sizeField, uint32_t address);

private:
    std::atomic<cLiveNetCar*> _cars[kMAX_CARS] = {nullptr, nullptr};
};
