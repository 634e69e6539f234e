/*
 * Filters the two kinds of battle packet a matched peer sends and hands them to the game thread.
 * battlePeerFor settles who the peer is; onReceive then checks each datagram's header on the watch
 * thread, while the body may still be enciphered, and takeSelection or takeGoal later deciphers
 * and checks the body. Both threads read peer without a lock, so it must not change once the
 * receiver is registered.
 */
#include "seq/battle/cBattlePacketWatchers.h"

#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_UDP_Match.h"
#include "net/cHostEntry.h"
#include "net/cMatchInterfaceQuarnet.h"

namespace battle {

bool battlePeerFor(cMatchInterface* match, const cHostEntry& peerHost, int32_t ownSeat,
                   sBattlePeer* out)
{
    if (out == nullptr || match == nullptr || !peerHost.isSet())
        return false;
    // Filled as a local first, so out stays untouched when a later check returns false.
    sBattlePeer peer;
    peer.address = peerHost._addr.sin_addr.s_addr;
    if (auto* online = dynamic_cast<cMatchInterfaceQuarnet*>(match)) {
        if (online->pUdp == nullptr || !online->pUdp->hasKey())
            return false;
        // The peer's encode_udp writes its own id, then its peer's: ours.
        peer.senderId = online->pUdp->nPeerId.load();
        peer.receiverId = online->pUdp->nOwnId.load();
        peer.enciphered = true;
    } else {
        if (ownSeat != 0 && ownSeat != 1)
            return false;
        // Flipping the lowest bit gives the other seat: for own seat 0 the sender is 1 and the
        // receiver 0. This holds only for seats 0 and 1, hence the check before it.
        peer.senderId = uint32_t(ownSeat ^ 1);
        peer.receiverId = uint32_t(ownSeat);
    }
    *out = peer;
    return true;
}

long wireLength(long size, bool enciphered)
{
    if (!enciphered || size <= UDP_HEADER::kBYTES)
        return size;
    // Only the body is rounded up to a multiple of 16: 17 bytes travel as 32, while 16 stay 16.
    return UDP_HEADER::kBYTES + ((size - UDP_HEADER::kBYTES + 15) & ~15L);
}

bool acceptBattleDatagram(const sBattlePeer& peer, const sUDPReceiveRecord& record, long length,
                          const uint8_t* packet, uint16_t tag, long size)
{
    // The length is tested before the header is read, so that a short datagram is never read past
    // its end. length is the padded wire length, while the record's size field holds the unpadded
    // size.
    if (packet == nullptr || length != wireLength(size, peer.enciphered) || record.size != uint32_t(size))
        return false;
    // An unset peer address matches nobody, not even a record whose address is 0.
    if (peer.address == 0 || record.address != peer.address)
        return false;
    return nuvo::loadLE<uint16_t>(packet + UDP_HEADER::kTAG) == tag
           && nuvo::loadLE<uint32_t>(packet + UDP_HEADER::kSENDER) == peer.senderId
           && nuvo::loadLE<uint32_t>(packet + UDP_HEADER::kRECEIVER) == peer.receiverId;
}

cCourseSelectWatcher::cCourseSelectWatcher(const sBattlePeer& from)
    : cUDPWatcher(kCOURSE_SELECT_TAG, int32_t(kCOURSE_SELECT_BUFFER)), peer(from)
{
}

// The result is the reverse of acceptance: false lets the packet be kept, true drops it.
bool cCourseSelectWatcher::onReceive(const void* packet)
{
    counts.offered.fetch_add(1, std::memory_order_relaxed);
    if (acceptBattleDatagram(peer, currentRecord(), currentLength(), static_cast<const uint8_t*>(packet),
                             kCOURSE_SELECT_TAG, kCOURSE_SELECT_BYTES))
        return false;
    counts.droppedHeader.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool cCourseSelectWatcher::takeSelection(cMatchInterface* match, const sSelectionOffer& offer,
                                         sCourseSelection* out)
{
    uint8_t bytes[kCOURSE_SELECT_BUFFER];
    // A loop, so that a refused body does not hide a good packet queued behind it.
    while (getData(bytes)) {
        // Deciphering works in place on the local copy and needs the padded length, since the last
        // cipher block reaches past the packet's own size.
        if (match != nullptr)
            match->decodePacket(bytes, wireLength(kCOURSE_SELECT_BYTES, peer.enciphered));
        sCourseSelection selection;
        if (readCourseSelection(bytes, kCOURSE_SELECT_BUFFER, &selection)
            && checkCourseSelection(selection, offer) == SELECTION_OK) {
            if (out != nullptr)
                *out = selection;
            return true;
        }
        counts.droppedBody.fetch_add(1, std::memory_order_relaxed);
    }
    return false;
}

cGoalPacketNotifier::cGoalPacketNotifier(const sBattlePeer& from)
    : cUDPNotifier(kGOAL_TAG, int32_t(kGOAL_BUFFER)), peer(from)
{
}

bool cGoalPacketNotifier::onReceive(const void* packet)
{
    counts.offered.fetch_add(1, std::memory_order_relaxed);
    if (acceptBattleDatagram(peer, currentRecord(), currentLength(), static_cast<const uint8_t*>(packet),
                             kGOAL_TAG, kGOAL_BYTES))
        return false;
    counts.droppedHeader.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool cGoalPacketNotifier::takeGoal(cMatchInterface* match, sGoalRecord* out)
{
    uint8_t bytes[kGOAL_BUFFER];
    // Just the newest packet is held, so unlike takeSelection there is no loop: a refused body
    // ends the call with out unchanged.
    if (!getData(bytes))
        return false;
    if (match != nullptr)
        match->decodePacket(bytes, wireLength(kGOAL_BYTES, peer.enciphered));
    sGoalRecord goal;
    if (!readGoal(bytes, kGOAL_BUFFER, &goal)) {
        counts.droppedBody.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (out != nullptr)
        *out = goal;
    return true;
}

} // namespace battle
