// Fuzz target: datagrams of any bytes, length, sender and ids offered to the battle receivers as
// the UDP client's watch thread offers them, on both roles of the condition select, online (the
// match's key and ids) or in a shop, with goal packets merged against our own measurement.
//
// The input is a set-up byte (bit 0 online, bit 1 our seat: 1 the chooser), then steps, each an
// opcode byte:
//   op % 4 == 0 or 1: a datagram: a u16 length (little-endian, at most 1,472), then its bytes;
//                     bit 2: from the peer's address; bit 3: the pair's ids forced in (offsets 8
//                     and 12); bit 4: the tag and size field forced to a battle packet's (bit 5:
//                     the goal packet, else the course selection packet); bit 6: enciphered as
//                     the online peer's UDP side does it. The datagram goes to the receiver its
//                     tag names, as the client dispatches.
//   op % 4 == 2:      a frame: the receivers drained as the screens drain them.
//   op % 4 == 3:      our goal measurement: two u32 totals and a float's bits.
// Checked: every taken choice passes the selection checks and names an offered course; the
// waiter never takes the choice of a phase-3 packet; a merged goal lies between both sides'
// values, or is ours whole when the peer's was refused; no ring holds more than 64 packets; and,
// since a taken selection is what keeps the condition select's silence clocks (30 s waiting for
// the chooser, 1 s in the boost choice) from running out, no more selections are taken than
// course selection datagrams came from the peer's address with the pair's ids: a stranger, or
// the peer under other ids, never keeps a silent opponent's battle alive.
#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/cRingQueueBuffer.h"
#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/UdpCipherFuzz.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cUDPClient.h"
#include "seq/battle/GoalMerge.h"
#include "seq/battle/cBattlePacketWatchers.h"

namespace {

using fuzzsupport::check;
using namespace battle;

constexpr uint32_t kOWN_ID = 0x00A1;
constexpr uint32_t kPEER_ID = 0x00B1;
const unsigned char kKEY[16] = {0x3A, 0x91, 0x5C, 0x07, 0xE4, 0x28, 0xBF, 0x66,
                                0x10, 0xD2, 0x7B, 0x49, 0x83, 0xF5, 0x2E, 0xC8};

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t u16()
    {
        const uint16_t lo = byte();
        return uint16_t(lo | uint16_t(byte()) << 8);
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return v;
    }
};

void offerTo(cUDPNotifier& watcher, const std::vector<uint8_t>& bytes, bool fromPeer)
{
    std::vector<uint8_t> buffer(sizeof(sUDPReceiveRecord) + bytes.size());
    sUDPReceiveRecord record;
    record.address = htonl(fromPeer ? cHostEntry::kLOOPBACK : 0x7F000002u);
    record.port = htons(40000);
    record.size = bytes.size() >= 4 ? nuvo::loadLE<uint16_t>(bytes.data() + 2) : 0;
    record.clock = 0;
    std::memcpy(buffer.data(), &record, sizeof record);
    if (!bytes.empty())
        std::memcpy(buffer.data() + sizeof record, bytes.data(), bytes.size());
    watcher.notify(buffer.data(), long(bytes.size()));
}

bool between(double v, double a, double b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

void checkMerge(const sGoalRecord& own, const sGoalRecord& peer, const sGoalMerge& m)
{
    if (m.outcome != MERGE_MEANS) {
        check(m.result.total[0] == own.total[0] && m.result.total[1] == own.total[1]);
        check(std::memcmp(&m.result.difference, &own.difference, sizeof(float)) == 0);
        return;
    }
    check(std::isfinite(peer.difference));
    for (int i = 0; i < 2; ++i) {
        const uint32_t r = m.result.total[i];
        if (own.total[i] == 0 || peer.total[i] == 0)
            check(r == (own.total[i] == 0 ? peer.total[i] : own.total[i]));
        else
            check(between(r, own.total[i], peer.total[i]));
    }
    if (std::isfinite(own.difference))
        check(between(m.result.difference, own.difference, peer.difference));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    const uint8_t setup = r.byte();
    const bool online = (setup & 1) != 0;
    const int32_t seat = (setup >> 1) & 1;
    const bool chooser = seat == 1;

    cMatchInterfaceStoreNet shop;
    cMatchInterfaceQuarnet quarnet;
    cMatchInterface* match = &shop;
    if (online) {
        quarnet.pUdp = new Torv_UDP_Match;
        quarnet.pUdp->nOwnId = kOWN_ID;
        quarnet.pUdp->nPeerId = kPEER_ID;
        quarnet.pUdp->setKey(kKEY);
        match = &quarnet;
    }
    cHostEntry host;
    host.set(cHostEntry::kLOOPBACK, 5000);
    sBattlePeer peer;
    check(battlePeerFor(match, host, seat, &peer));

    cCourseSelectWatcher watcher(peer);
    cGoalPacketNotifier notifier(peer);
    watcher.init();
    notifier.init();
    sSelectionOffer offer;
    for (int32_t i = 0; i < 12; i += 2)
        offer.offer(i, i % 5);

    uint32_t choice = kNO_CHOICE;
    long eligible = 0; // course selection datagrams from the peer's address with the pair's ids
    long taken = 0;
    sGoalRecord own;
    std::vector<uint8_t> datagram;
    while (r.more()) {
        const uint8_t op = r.byte();
        switch (op % 4) {
        case 0:
        case 1: {
            const size_t length = r.u16() % (size_t(cUDPClient::kMAX_DATAGRAM) + 1);
            datagram.assign(length, 0);
            for (size_t i = 0; i < length; ++i)
                datagram[i] = r.byte();
            if ((op & 16) != 0 && length >= 4) {
                const bool goal = (op & 32) != 0;
                nuvo::storeLE<uint16_t>(datagram.data(), goal ? kGOAL_TAG : kCOURSE_SELECT_TAG);
                nuvo::storeLE<uint16_t>(datagram.data() + 2, uint16_t(goal ? kGOAL_BYTES : kCOURSE_SELECT_BYTES));
            }
            if ((op & 8) != 0 && length >= 16) {
                nuvo::storeLE<uint32_t>(datagram.data() + 8, peer.senderId);
                nuvo::storeLE<uint32_t>(datagram.data() + 12, peer.receiverId);
            }
            if ((op & 64) != 0 && online)
                fuzzsupport::encipherAsPeer(datagram, kKEY);
            const uint16_t tag = length >= 2 ? nuvo::loadLE<uint16_t>(datagram.data()) : 0;
            if (tag == kGOAL_TAG)
                offerTo(notifier, datagram, (op & 4) != 0);
            else if (tag == kCOURSE_SELECT_TAG) {
                offerTo(watcher, datagram, (op & 4) != 0);
                if ((op & 4) != 0 && length >= 16 && nuvo::loadLE<uint32_t>(datagram.data() + 8) == peer.senderId &&
                    nuvo::loadLE<uint32_t>(datagram.data() + 12) == peer.receiverId)
                    ++eligible;
            }
            check(watcher.pQueue->getCount() <= watcher.nQueueDepth);
            break;
        }
        case 2: {
            sCourseSelection s;
            while (watcher.takeSelection(match, offer, &s)) {
                check(++taken <= eligible);
                check(checkCourseSelection(s, offer) == SELECTION_OK);
                check(isMusicChoice(s.music));
                // The waiter takes the choice from any packet but the chooser's last ones.
                if (!chooser && s.phase != PHASE_SENT_TO_SERVER)
                    choice = s.choice;
            }
            const sCourseChoice c = unpackCourseChoice(choice);
            check(c.course == sCourseChoice::kNO_COURSE || offer.courseType[c.course] == c.courseType);
            sGoalRecord theirs;
            if (notifier.takeGoal(match, &theirs))
                checkMerge(own, theirs, mergeGoal(own, theirs));
            break;
        }
        default: {
            own.total[0] = r.u32();
            own.total[1] = r.u32();
            const uint32_t bits = r.u32();
            std::memcpy(&own.difference, &bits, sizeof bits);
            break;
        }
        }
    }
    check(watcher.counts.droppedHeader.load() <= watcher.counts.offered.load());
    check(notifier.counts.droppedHeader.load() <= notifier.counts.offered.load());
    return 0;
}
