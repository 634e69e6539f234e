#include "seq/replay/cUDPVLWatcher.h"

#include "app/cRingQueueBuffer.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "core/nuvoset/ByteOrder.h"

cUDPVLWatcher::cUDPVLWatcher(uint32_t pairAddressNetworkOrder)
    : cUDPWatcher(kTAG, kPACKET_BYTES), pairAddress(pairAddressNetworkOrder)
{
    nQueueDepth = kQUEUE_DEPTH;
}

void cUDPVLWatcher::setCars(cLiveNetCar* first, cLiveNetCar* second, int32_t count)
{
    _cars[0].store(first, std::memory_order_relaxed);
    _cars[1].store(second, std::memory_order_relaxed);
    // Published after the cars: the watch thread reads the count first.
    carCount.store(count < 1 ? 1 : count > kMAX_CARS ? kMAX_CARS : count, std::memory_order_release);
}

bool cUDPVLWatcher::onReceive(const void* packet)
{
    const sUDPReceiveRecord& record = currentRecord();
    take(static_cast<const uint8_t*>(packet), currentLength(), record.size, record.address);
    return true;
}

bool cUDPVLWatcher::take(const uint8_t* packet, long length, uint32_t sizeField, uint32_t address)
{
    const int32_t cars = carCount.load(std::memory_order_acquire);
    bool ok = packet != nullptr && length == kPACKET_BYTES && sizeField == uint32_t(kPACKET_BYTES)
              && pairAddress != 0 && address == pairAddress;
    // Judged whole before any ring is touched, so that no car gets a frame the other lacks.
    for (int32_t i = 0; ok && i < cars; ++i) {
        pktVehicleTolva block;
        ok = readLiveCastBlock(packet, length, i, &block);
    }
    if (!ok) {
        droppedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    for (int32_t i = 0; i < cars; ++i) {
        // Judged above as the car's addPacket would judge it: straight into its ring.
        cLiveNetCar* car = _cars[i].load(std::memory_order_relaxed);
        if (car != nullptr && car->ring != nullptr)
            car->ring->add(packet, length);
        conditions[i].store(nuvo::loadLE<int32_t>(packet + kOFF_CONDITION[i]),
                            std::memory_order_relaxed);
    }
    lastRaceTime.store(nuvo::loadLE<int32_t>(packet + kOFF_RACE_TIME), std::memory_order_release);
    acceptedCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}
