#include "seq/replay/cUDPVLWatcher.h"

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
    const int32_t cars = count < 1 ? 1 : count > kMAX_CARS ? kMAX_CARS : count;
    // Both cars read every packet from the first car's ring: each is filed once.
    if (first != nullptr && second != nullptr && cars == kMAX_CARS)
        second->shareRingOf(*first);
    cLiveFrameRing* ring0 = first != nullptr ? first->ring.get() : nullptr;
    cLiveFrameRing* ring1 = cars == kMAX_CARS && second != nullptr ? second->ring.get() : nullptr;
    _rings[0].store(ring0, std::memory_order_relaxed);
    _rings[1].store(ring1 != ring0 ? ring1 : nullptr, std::memory_order_relaxed);
    // Published after the rings: the watch thread reads the count first.
    carCount.store(cars, std::memory_order_release);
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
    // Judged whole before any ring is touched, so that no car gets a frame the other lacks.
    const bool ok = sizeField == uint32_t(kPACKET_BYTES) && pairAddress != 0
                    && address == pairAddress && isLiveCastPacketReadable(packet, length, cars);
    if (!ok) {
        droppedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Judged above as the cars' addPacket would judge it: straight into the rings, one for
    // cars that share it. Only once the count is published are the rings' pointers.
    for (int32_t i = 0; cars > 0 && i < kMAX_CARS; ++i)
        if (cLiveFrameRing* ring = _rings[i].load(std::memory_order_relaxed))
            ring->add(packet, length);
    for (int32_t i = 0; i < cars; ++i)
        conditions[i].store(nuvo::loadLE<int32_t>(packet + kOFF_CONDITION[i]),
                            std::memory_order_relaxed);
    lastRaceTime.store(nuvo::loadLE<int32_t>(packet + kOFF_RACE_TIME), std::memory_order_release);
    // The watch thread is the only writer: no read-modify-write needed.
    acceptedCount.store(acceptedCount.load(std::memory_order_relaxed) + 1,
                        std::memory_order_relaxed);
    return true;
}
