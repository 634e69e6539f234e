/*
 * Builds one path packet from the car state at each custom update, passes it through the session's
 * match interface if there is one, and sends it to the UDP client's peer host. Without a car
 * state, nothing is encoded, sent or counted.
 */
#include "car/cNetPathTraceCar.h"

#include "app/base/cMicroTimer.h"
#include "car/cNetTolvaCarSender.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

bool cNetPathTraceCar::buildPacket(uint8_t out[pktPathTraceCar::kSIZE]) const
{
    const cCarState* cs = getCarState();
    if (cs == nullptr)
        return false;
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session != nullptr ? session->getRace() : nullptr;
    const cMicroTimer* timer = cMicroTimer::_pInstance;
    // A missing race or timer does not stop the packet; 0 takes the place of its time.
    buildPathTracePacket(*cs, race != nullptr ? race->getRaceTime() : 0,
                         timer != nullptr ? uint32_t(uint64_t(timer->elapsed())) : 0u, out);
    return true;
}

void cNetPathTraceCar::customUpdate()
{
    uint8_t bytes[pktPathTraceCar::kSIZE];
    if (!buildPacket(bytes))
        return;
    const cGameSession* session = cGameSession::_pInstance;
    if (cMatchInterface* match = session != nullptr ? session->getMatchInterface() : nullptr)
        match->encodePacket(bytes);
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr)
        return;
    const cHostEntry peer = client->getPeerHost();
    const long sent = client->send(bytes, pktPathTraceCar::kSIZE, &peer);
    // Counted whatever send answers, so failedSends is a part of sentPackets.
    ++sentPackets;
    if (sent != long(pktPathTraceCar::kSIZE))
        ++failedSends;
}
