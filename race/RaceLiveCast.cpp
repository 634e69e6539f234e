/*
 * Announces a race to the paired cabinet and then streams its car states over UDP. prepare hands
 * the description to the monitor and gives the race a peer and an open socket; send builds and
 * sends one packet from the race's current state. end only sends the control message, while close
 * frees the peer and socket, so end alone does not release them. The link and role are read again
 * from the monitor on each call rather than remembered here.
 */
#include "race/RaceLiveCast.h"

#include <cstring>

#include "app/base/cMicroTimer.h"
#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "car/cActor.h"
#include "car/pktVehicleTolva.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cHostEntry.h"
#include "net/cNetStatMonitor.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPSocket.h"
#include "race/RaceContext.h"

namespace race_live {
namespace {

constexpr int kOFF_RACE_CLOCK = 16;
constexpr int kOFF_MICROS = 20;
constexpr int kOFF_CAR[2] = {24, 88};
constexpr int kOFF_CONDITION[2] = {144, 148};

// Stores the float's bit pattern; memcpy avoids aliasing and alignment trouble.
void putFloat(uint8_t* at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    nuvo::storeLE<uint32_t>(at, bits);
}

// Bytes 22 and 23 are not written here, so the caller must hand in zeroed memory. The last of four
// strokes starts at 40 + 4 * 3 = 52 and ends the record at 56.
void writeCarRecord(const cCarState& s, uint8_t* out)
{
    nuvo::storeLE<uint32_t>(out + 0, s.flags);
    putFloat(out + 4, s.steerAngle);
    putFloat(out + 8, s.position.x);
    putFloat(out + 12, s.position.y);
    putFloat(out + 16, s.position.z);
    out[20] = pedalByte(s.throttle);
    out[21] = pedalByte(s.brake);
    putFloat(out + 24, s.pitch);
    putFloat(out + 28, s.yaw);
    putFloat(out + 32, s.roll);
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        out[36 + i] = spinByte(s.tireSpin[i]);
        putFloat(out + 40 + 4 * i, s.getSusStrokeCoefficient(uint32_t(i), true));
    }
}

// The link is enough to prepare a cast; sending also needs the caster role, which casting() tests.
bool paired()
{
    cStoreMonitor* monitor = cStoreMonitor::_pInstance;
    return monitor != nullptr && monitor->nLinkState.load() == cStoreMonitor::LINK_LINKED;
}

bool casting()
{
    cStoreMonitor* monitor = cStoreMonitor::_pInstance;
    return monitor != nullptr && monitor->nLiveCastRole.load() == cStoreMonitor::LIVECAST_CASTER;
}

bool networkUp()
{
    cNetStatMonitor* stat = cNetStatMonitor::_pInstance;
    return stat != nullptr && stat->isLinkUp();
}

} // namespace

bool isEnabled()
{
    return cSystem::_pInstance != nullptr && cSystem::_pInstance->_ucLiveCasting != 0;
}

void describe(const cRace& race, cNetLiveRaceInfo* info)
{
    // Clearing first leaves the character entry of an empty slot at its cleared value.
    info->clear();
    info->sessionMode = uint32_t(race_ctx::sessionMode());
    info->sessionValue = uint32_t(race_ctx::gameOption());
    info->participants = uint32_t(race.getActorCount());
    info->courseCode = race_ctx::courseCode(race);
    info->raceValue[0] = uint32_t(race.getStartTime());
    info->raceValue[1] = uint32_t(race.getPlayerIndex());
    info->raceValue[2] = uint32_t(race.getMusicIndex());
    for (int32_t slot = 0; slot < cRace::kMAX_ACTORS; ++slot)
        if (const cActor* actor = race.getActor(slot))
            info->chara[slot].set(actor->character);
}

void writePacket(const cRace& race, uint8_t out[kPACKET_BYTES])
{
    // The header's zero words, the padding and the data of an empty slot all rely on this clear.
    std::memset(out, 0, kPACKET_BYTES);
    nuvo::storeLE<uint16_t>(out + 0, pktLiveCast::kTAG);
    nuvo::storeLE<uint16_t>(out + 2, pktLiveCast::kSIZE);
    nuvo::storeLE<int32_t>(out + kOFF_RACE_CLOCK, race.getActorClock());
    const int64_t micros = cMicroTimer::span(race.getReadyMicros(), race_ctx::microTime());
    const cMicroTimer* timer = cMicroTimer::_pInstance;
    const int64_t paused = timer != nullptr ? timer->pausedTotal : 0;
    // Keeps the low 32 bits of the unpaused time, so the field wraps after about 71.6 minutes. The
    // unsigned casts make a negative difference wrap as well.
    nuvo::storeLE<uint32_t>(out + kOFF_MICROS, uint32_t(uint64_t(micros - paused)));
    for (int32_t slot = 0; slot < cRace::kMAX_ACTORS; ++slot) {
        const cActor* actor = race.getActor(slot);
        if (actor == nullptr)
            continue;
        writeCarRecord(actor->carState, out + kOFF_CAR[slot]);
        nuvo::storeLE<int32_t>(out + kOFF_CONDITION[slot], actor->condition);
    }
}

// When a condition fails, nothing changes: a peer and socket the race already holds stay with it.
void prepare(cRace& race)
{
    const int32_t mode = race_ctx::sessionMode();
    if (!isEnabled() || !paired()
        || (mode != cGameSession::SESSION_MODE_TIME_ATTACK && mode != cGameSession::SESSION_MODE_STORY
            && mode != cGameSession::SESSION_MODE_ONLINE_BATTLE))
        return;
    cStoreMonitor* monitor = cStoreMonitor::_pInstance;
    cNetLiveRaceInfo info;
    describe(race, &info);
    monitor->requestLiveCasting(info);
    // Frees the pair from an earlier prepare, which setLiveCast below would otherwise replace.
    close(race);
    cHostEntry* peer = new cHostEntry();
    peer->set(monitor->getPairAddress(), kPORT);
    cUDPSocket* socket = new cUDPSocket();
    socket->open();
    // The race now holds both raw pointers, and close() is what deletes them.
    race.setLiveCast(peer, socket);
}

void send(cRace& race)
{
    cUDPSocket* socket = race.getLiveSocket();
    cHostEntry* peer = race.getLivePeer();
    // The role is tested on each frame, so an open socket stays silent until the monitor reports
    // this cabinet as caster.
    if (!isEnabled() || !casting() || socket == nullptr || peer == nullptr || !networkUp())
        return;
    uint8_t packet[kPACKET_BYTES];
    writePacket(race, packet);
    // No acknowledgement, no retry: the next frame's packet replaces a lost one.
    (void)socket->sendTo(*peer, packet, kPACKET_BYTES);
}

void end(cRace& race)
{
    (void)race;
    // casting() is true only with a monitor instance, so the pointer needs no test of its own.
    if (isEnabled() && casting())
        cStoreMonitor::_pInstance->sendLiveCastingCtrl(LIVECAST_END);
}

// Can be called repeatedly or on a race that never cast: deleting null does nothing, and the
// pointers are cleared at the end so that a second call finds none.
void close(cRace& race)
{
    delete race.getLivePeer();
    if (cUDPSocket* socket = race.getLiveSocket()) {
        socket->close();
        delete socket;
    }
    race.setLiveCast(nullptr, nullptr);
}

} // namespace race_live
