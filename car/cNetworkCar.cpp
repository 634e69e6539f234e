/*
 * Feeds two stream cars with frames, through the same three calls: is there a frame, what is its
 * stamp, take it. The versus car pulls encoded packets from its watcher, holds one at a time in
 * _pending and drops those stamped too far ahead before the base tick runs. The live car reads
 * unencoded packets from a ring that two cars may share, each with its own reader index. Both turn
 * an accepted packet into a car state with applyVehicleFrame.
 */
#include "car/cNetworkCar.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/cRingQueueBuffer.h"
#include "car/cUDPVehicleWatcher.h"
#include "car/pktVehicleTolva.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

// ---------------------------------------------------------------------------------------------
// cNetworkCar

cNetworkCar::cNetworkCar(uint32_t peer) : peerId(peer) {}

cNetworkCar::~cNetworkCar()
{
    // Unregister before deleting, or the client would keep a pointer to a dead watcher.
    if (watcher != nullptr && cUDPClient::_pInstance != nullptr)
        cUDPClient::_pInstance->removeWatcher(watcher);
    delete watcher;
}

void cNetworkCar::init(unsigned long raceClockMs)
{
    cStreamCar::init(raceClockMs);
    // A repeated init keeps the watcher already registered.
    if (watcher != nullptr)
        return;
    cUDPClient* client = cUDPClient::_pInstance;
    cUDPVehicleWatcher* w = new cUDPVehicleWatcher(peerId);
    if (client == nullptr || client->addWatcher(w) == nullptr) {
        std::fprintf(stderr, "[cNetworkCar] %s: the car stays on its last pose\n",
                     client == nullptr ? "no UDP client" : "tag 0x564D is taken");
        // A refused watcher still belongs to this car, so it is freed here.
        delete w;
        return;
    }
    watcher = w;
}

void cNetworkCar::tick(unsigned long clockMs)
{
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session != nullptr ? session->getRace() : nullptr;
    if (race == nullptr) {
        cStreamCar::tick(clockMs);
        return;
    }
    const int32_t now = race->getRaceTime();
    for (int i = 0; i < kMAX_STALE_PER_TICK && hasNextFrame(); ++i) {
        const int32_t t = getNextFrameTime();
        // Subtracted in 64 bits so extreme stamps cannot overflow. At race time 10000 a stamp of
        // 13000 stays and 13001 is dropped; the first frame within the limit ends the loop.
        if (int64_t(t) - int64_t(now) <= kAHEAD_LIMIT_MS)
            break;
        cCarState dropped;
        dropped.init();
        getNextFrame(&dropped);
        ++staleFrames;
    }
    // Going through uint32_t avoids sign extension where unsigned long has 64 bits.
    cStreamCar::tick(static_cast<unsigned long>(uint32_t(now)));
    lastTickTime = now;
    frameWaiting = hasNextFrame();
    waitingStamp = frameWaiting ? getNextFrameTime() : 0;
}

bool cNetworkCar::hasNextFrame()
{
    return holdNext();
}

bool cNetworkCar::holdNext()
{
    // While _bPending is set, _pending holds one packet still encoded as received.
    if (_bPending)
        return true;
    if (watcher == nullptr || !watcher->getData(_pending))
        return false;
    _bPending = true;
    return true;
}

int32_t cNetworkCar::getNextFrameTime()
{
    if (!holdNext())
        return -1;
    uint8_t header[32];
    // Only a copy of the first 32 bytes is decoded, because getNextFrame later decodes _pending
    // itself in place.
    std::memcpy(header, _pending, sizeof header);
    if (cMatchInterface* match = currentMatchInterface())
        match->decodePacket(header, 32);
    return vehicleTolvaRaceTime(header);
}

int32_t cNetworkCar::getNextFrame(cCarState* out)
{
    if (!holdNext())
        return -1;
    // Released before the packet is checked, so a refused one cannot block those behind it; out is
    // then left untouched.
    _bPending = false;
    if (cMatchInterface* match = currentMatchInterface())
        match->decodePacket(_pending, pktVehicleTolva::kSIZE);
    pktVehicleTolva frame;
    if (!readVehicleTolva(_pending, pktVehicleTolva::kSIZE, &frame)) {
        ++refusedFrames;
        return vehicleTolvaRaceTime(_pending);
    }
    applyVehicleFrame(frame, out);
    return frame.raceTime;
}

// ---------------------------------------------------------------------------------------------
// cLiveNetCar

cLiveNetCar::cLiveNetCar(int32_t index) : carIndex(index), reader(index == 1 ? 1 : 0)
{
    kind = KIND_LIVE_NET;
    ring = std::shared_ptr<cLiveFrameRing>(new (std::nothrow) cLiveFrameRing);
}

cLiveNetCar::~cLiveNetCar() = default;

void cLiveNetCar::shareRingOf(cLiveNetCar& other)
{
    // Two cars with the same reader index would take packets from each other.
    if (&other == this || other.reader == reader)
        return;
    ring = other.ring;
}

int32_t cLiveNetCar::getFrameCount() const
{
    return ring != nullptr ? ring->getCount(reader) : 0;
}

void cLiveNetCar::init(unsigned long raceClockMs)
{
    (void)raceClockMs;
    initCollyAndEffect();
}

bool cLiveNetCar::addPacket(const void* packet, long length)
{
    pktVehicleTolva block;
    // Checks only this car's block; a car sharing the ring checks its own in getNextFrame.
    if (ring == nullptr ||
        !readLiveCastBlock(static_cast<const uint8_t*>(packet), length, carIndex, &block)) {
        ++refusedPackets;
        return false;
    }
    return ring->add(packet, length) >= 0;
}

bool cLiveNetCar::hasNextFrame()
{
    uint8_t packet[pktLiveCast::kSIZE];
    // The stream calls rely on read leaving the packet in place for this reader and on get moving
    // past it.
    return ring != nullptr && ring->read(reader, packet);
}

int32_t cLiveNetCar::getNextFrameTime()
{
    uint8_t packet[pktLiveCast::kSIZE];
    if (ring == nullptr || !ring->read(reader, packet))
        return -1;
    return vehicleTolvaRaceTime(packet);
}

int32_t cLiveNetCar::getNextFrame(cCarState* out)
{
    uint8_t packet[pktLiveCast::kSIZE];
    if (ring == nullptr || !ring->get(reader, packet))
        return -1;
    pktVehicleTolva block;
    if (!readLiveCastBlock(packet, pktLiveCast::kSIZE, carIndex, &block)) {
        ++refusedPackets;
        return vehicleTolvaRaceTime(packet);
    }
    applyVehicleFrame(block, out);
    return block.raceTime;
}
