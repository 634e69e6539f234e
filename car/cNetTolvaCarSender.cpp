/*
 * Each update gathers the car's state, the race clock and the race difference into one packet,
 * serialises it, lets the match interface encode the bytes and sends them to the peer through the
 * UDP client. When the race has two actors and the other one runs a versus receiver, the packet
 * also gets a prediction block. That block depends on catchUpDistance, which carries over from
 * call to call, so building a packet changes the car even if nothing is sent.
 */
#include "car/cNetTolvaCarSender.h"

#include <cmath>
#include <cstring>

#include "app/base/cMicroTimer.h"
#include "car/TolvaMath.h"
#include "car/cActor.h"
#include "car/cNetTolvaCarReceiver.h"
#include "carmodel/state/cCarState.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "race/base/cRace.h"

namespace {

// The opponent receiver of a two-car race, or null.
const cNetTolvaCarReceiver* opponentReceiver(const cRace* race, int32_t ownSlot)
{
    // A prediction needs exactly one opponent, so any other actor count gives null and the packet
    // goes out without the block.
    if (race == nullptr || race->getActorCount() != 2)
        return nullptr;
    for (int slot = 0; slot < cRace::kMAX_ACTORS; ++slot) {
        if (slot == ownSlot)
            continue;
        const cActor* actor = race->getActor(slot);
        // The kind test is what makes the downcast below valid; the pointer stays owned by the
        // actor.
        if (actor != nullptr && actor->carProgram != nullptr &&
            actor->carProgram->kind == cCarProgram::KIND_VERSUS_RECEIVER)
            return static_cast<const cNetTolvaCarReceiver*>(actor->carProgram);
    }
    return nullptr;
}

// Shared by the versus packet and the path trace packet, so a change here alters both.
void fillCarFields(const cCarState& cs, pktVehicleTolva& p)
{
    p.flags = cs.flags;
    p.steerAngle = cs.steerAngle;
    p.position[0] = cs.position.x;
    p.position[1] = cs.position.y;
    p.position[2] = cs.position.z;
    p.angles[0] = cs.pitch;
    p.angles[1] = cs.yaw;
    p.angles[2] = cs.roll;
    p.accel = pedalByte(cs.throttle);
    p.brake = pedalByte(cs.brake);
}

uint32_t microNow()
{
    const cMicroTimer* timer = cMicroTimer::_pInstance;
    // Narrowing through 64 bits keeps the low 32 bits, so a count of 4294967297 is sent as 1 and
    // receivers must expect wrapping.
    return timer != nullptr ? uint32_t(uint64_t(timer->elapsed())) : 0u;
}

} // namespace

cNetTolvaCarSender::cNetTolvaCarSender(cCharacter* driver) : cTolvaCar(CAR_DRIVE_PLAYER, driver)
{
    kind = KIND_VERSUS_SENDER;
    const cGameSession* session = cGameSession::_pInstance;
    // Read once here; a later change of session mode does not alter the rate.
    halfRate = session != nullptr && session->getMode() == cGameSession::SESSION_MODE_ONLINE_BATTLE;
}

pktVehicleTolva cNetTolvaCarSender::buildPacket()
{
    pktVehicleTolva p;
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session != nullptr ? session->getRace() : nullptr;
    p.raceTime = race != nullptr ? race->getRaceTime() : 0;
    p.microTime = microNow();
    const cCarState* cs = getCarState();
    if (cs == nullptr)
        return p;
    fillCarFields(*cs, p);
    for (int i = 0; i < cCarState::kTIRES; ++i) {
        p.spin[i] = spinByte(cs->tireSpin[i]);
        p.suspension[i] = cs->getSusStrokeCoefficient(unsigned(i), true);
    }
    p.difference = race != nullptr ? race->getDifference() : 0.0f;
    const cNetTolvaCarReceiver* receiver = opponentReceiver(race, slot);
    if (receiver != nullptr) {
        const float d = p.difference;
        const float o = receiver->peerDifference;
        // This equals (|d| - |o|) / 2, then takes the sign of d. With d = 10 and o = -6 it is 10 -
        // 8 = 2, so the distance grows by one step; with d = -10 and o = 6 it is -2 and the
        // distance shrinks. Zero also shrinks it, down to the clamp at 0.
        float e = std::fabs(d) - (std::fabs(d) + std::fabs(o)) * 0.5f;
        if (d < 0.0f)
            e = -e;
        catchUpDistance += e > 0.0f ? kCATCH_UP_STEP : -kCATCH_UP_STEP;
        catchUpDistance = tolva_math::clampf(catchUpDistance, 0.0f, pktVehicleTolva::kCATCH_UP_LIMIT);
        const cCarPathTrack& track = cs->pathTrack != nullptr ? *cs->pathTrack : cs->pathTrackStore;
        const float lim = pktVehicleTolva::kOFFSET_LIMIT;
        p.prediction.pathPos = track.fPathPos + 1.0f;
        p.prediction.catchUp = catchUpDistance;
        p.prediction.offsetX = tolva_math::clampf(track.afValue[1], -lim, lim);
        p.prediction.offsetZ = tolva_math::clampf(track.afValue[2], -lim, lim);
        p.prediction.wrongWay = int32_t(track.aulWord[0] & 1u);
        p.prediction.steps = int32_t(track.aulWord[1]);
        p.mark = pktVehicleTolva::kPREDICTION_MARK + uint32_t(p.prediction.wrongWay);
    }
    return p;
}

void cNetTolvaCarSender::customUpdate()
{
    // Built before the stop and half-rate tests, so the catch-up distance moves at the same pace
    // on calls that send nothing.
    const pktVehicleTolva p = buildPacket();
    if (stopFlag)
        return;
    ++frameCounter;
    // The counter was just raised, so the first call (1) sends, the second (2) does not.
    if (halfRate && (frameCounter & 1) == 0)
        return;
    uint8_t bytes[pktVehicleTolva::kSIZE];
    writeVehicleTolva(p, bytes);
    const cGameSession* session = cGameSession::_pInstance;
    if (cMatchInterface* match = session != nullptr ? session->getMatchInterface() : nullptr)
        match->encodePacket(bytes);
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr)
        return;
    const cHostEntry peer = client->getPeerHost();
    const long sent = client->send(bytes, pktVehicleTolva::kSIZE, &peer);
    // Counts every attempt; a short or failed send is counted in failedSends as well.
    ++sentPackets;
    if (sent != long(pktVehicleTolva::kSIZE))
        ++failedSends;
}

void buildPathTracePacket(const cCarState& state, int32_t raceTime, uint32_t microTime,
                          uint8_t out[pktPathTraceCar::kSIZE])
{
    pktVehicleTolva p;
    p.raceTime = raceTime;
    p.microTime = microTime;
    fillCarFields(state, p);
    writePathTraceCar(p, out);
}
