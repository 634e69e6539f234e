#include "net/cMatchInterfaceStoreNet.h"

#include <cstdint>

#include "core/nuvoset/ByteOrder.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"

void cMatchInterfaceStoreNet::cleanup()
{
    delete cUDPClient::_pInstance;
    cUDPClient::_pInstance = nullptr;
}

int cMatchInterfaceStoreNet::leave()
{
    if (nProgress == MATCH_FINISHED || nProgress == MATCH_DISABLED)
        return 1;
    nProgress = MATCH_DISABLED;
    return 1;
}

int cMatchInterfaceStoreNet::requestOpponentInfo()
{
    if (nProgress <= WAIT_MATCH)
        return 0;
    nProgress = REQUEST_OPPONENT_INFO;
    return 1;
}

void cMatchInterfaceStoreNet::sendCourseNumber(unsigned long course, bool boost)
{
    (void)course;
    (void)boost;
}

int cMatchInterfaceStoreNet::encodePacket(void* packet)
{
    const cGameSession* session = cGameSession::_pInstance;
    if (packet == nullptr || session == nullptr)
        return 0;
    uint8_t* bytes = static_cast<uint8_t*>(packet);
    const uint32_t own = uint32_t(session->getSeat());
    nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kSENDER, own);
    const uint32_t other = session->getOpponent() != nullptr ? ((own + 1u) & 1u) : kNO_OPPONENT;
    nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kRECEIVER, other);
    return 0;
}

void cMatchInterfaceStoreNet::decodePacket(void* packet, long size)
{
    (void)packet;
    (void)size;
}
