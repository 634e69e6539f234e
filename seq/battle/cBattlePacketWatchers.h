#pragma once
// The receivers of the battle packets: the condition selects' course selection watcher (a ring
// of 64) and the races' goal notifier (the newest packet). Each runs on the UDP client's watch
// thread and keeps only what the matched peer can have sent: the datagram's length is the
// packet's size on the wire (online the body's cipher blocks: 48 and 32 bytes; in a shop 33 and
// 32), its size field the packet's size, it comes from the peer's IPv4 address (not its port: the
// peer sends from its unbound socket), and its header carries the pair's ids as the peer's
// match interface writes them (the peer's own first, ours second). Everything else is dropped
// and counted. What the body says is judged on the game thread after the match interface has
// deciphered it (takeSelection, takeGoal), where a refused body is counted too.
//
//     battle::sBattlePeer peer;
//     if (battle::battlePeerFor(match, client->getPeerHost(), session->getSeat(), &peer))
//         watcher = new battle::cCourseSelectWatcher(peer);
//     client->addWatcher(watcher);
//     ...
//     battle::sCourseSelection sel;
//     while (watcher->takeSelection(match, offer, &sel)) { ... }
#include <atomic>
#include <cstdint>

#include "net/cUDPClient.h"
#include "seq/battle/BattlePackets.h"
#include "seq/battle/GoalMerge.h"

namespace battle {

// Who may send the battle packets of one match.
struct sBattlePeer
{
    uint32_t address = 0;     // the peer's IPv4 address, network order
    uint32_t senderId = 0;    // header offset 8 of the peer's packets
    uint32_t receiverId = 0;  // header offset 12
    bool enciphered = false;  // online: the bodies travel in whole cipher blocks
};

// The peer of the match the interface holds: online the match's two ids (false without the
// match's key, since nothing the peer sends could be read), in a shop the two seats (the peer's
// is the other one of 0 and 1). False, too, without a peer host or a match interface.
bool battlePeerFor(cMatchInterface* match, const cHostEntry& peerHost, int32_t ownSeat,
                   sBattlePeer* out);
// A packet's length on the wire: its size, or online its header and whole cipher blocks.
long wireLength(long size, bool enciphered);

// Counts of one receiver; written on the watch thread (header checks) and the game thread (body
// checks), read anywhere.
struct sIntakeCounts
{
    std::atomic<uint32_t> offered{0};
    std::atomic<uint32_t> droppedHeader{0}; // length, size field, address or ids
    std::atomic<uint32_t> droppedBody{0};   // refused after deciphering
};

class cCourseSelectWatcher : public cUDPWatcher
{
public:
    sBattlePeer peer;
    sIntakeCounts counts;

    explicit cCourseSelectWatcher(const sBattlePeer& from);

    bool onReceive(const void* packet) override;
    // The oldest queued packet whose body passes checkCourseSelection, deciphered by match;
    // refused bodies are skipped and counted. False when the ring holds no more.
    bool takeSelection(cMatchInterface* match, const sSelectionOffer& offer, sCourseSelection* out);
};

class cGoalPacketNotifier : public cUDPNotifier
{
public:
    sBattlePeer peer;
    sIntakeCounts counts;

    explicit cGoalPacketNotifier(const sBattlePeer& from);

    bool onReceive(const void* packet) override;
    // The newest goal packet, deciphered by match; false when none waits. The values are the
    // peer's as sent: mergeGoal judges them.
    bool takeGoal(cMatchInterface* match, sGoalRecord* out);
};

// The header checks of both receivers, on a datagram as the watch thread offers it.
bool acceptBattleDatagram(const sBattlePeer& peer, const sUDPReceiveRecord& record, long length,
                          const uint8_t* packet, uint16_t tag, long size);

} // namespace battle
