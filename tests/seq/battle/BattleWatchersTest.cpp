// Who may send a battle packet: the watchers' header checks as the watch thread offers
// datagrams, the body checks after deciphering, the ring's depth, the peer of a match online and
// in a shop, and one course selection and one goal packet through real sockets on loopback.
#include "app/cRingQueueBuffer.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cUDPClient.h"
#include "seq/battle/cBattlePacketWatchers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace battle_watchers_test {
namespace {

using namespace battle;

// The two ids differ, so a sender and receiver mixed up in a header or in a peer record shows as a
// mismatch.
constexpr uint32_t kOWN_ID = 0x2001;
constexpr uint32_t kPEER_ID = 0x1002;
constexpr uint32_t kOTHER_ADDRESS = 0x7F000002u;
const unsigned char kKEY[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x0F};

// The watch thread's offer: the receive record, then the datagram.
void offer(cUDPNotifier& watcher, const std::vector<uint8_t>& bytes, uint32_t address = cHostEntry::kLOOPBACK)
{
    // The record and the datagram lie back to back in one block, while the length given to notify
    // counts the datagram alone.
    std::vector<uint8_t> buffer(sizeof(sUDPReceiveRecord) + bytes.size());
    sUDPReceiveRecord record;
    // Address and port are in network byte order, as a socket delivers them. The port differs from
    // the 5000 that the peers' hosts are set up with, and the datagrams are still kept: the
    // sender's port is not compared.
    record.address = htonl(address);
    record.port = htons(40000);
    // The size is the header's own claim, read from bytes 2 and 3, and can differ from the length
    // received. Below four bytes it is set to 0 instead of reading past the end.
    record.size = bytes.size() >= 4 ? nuvo::loadLE<uint16_t>(bytes.data() + 2) : 0;
    record.clock = 0;
    std::memcpy(buffer.data(), &record, sizeof record);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(buffer.data() + sizeof record, bytes.data(), bytes.size());
    watcher.notify(buffer.data(), long(bytes.size()));
}

// Gives the peer as seen from our seat: for ownSeat 1 it is seat 0, so the sender id is 0 and the
// receiver id 1. The interface lives only inside this function; callers work with the returned
// record.
sBattlePeer shopPeer(int32_t ownSeat)
{
    cHostEntry host;
    host.set(cHostEntry::kLOOPBACK, 5000);
    cMatchInterfaceStoreNet shop;
    sBattlePeer peer;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(battlePeerFor(&shop, host, ownSeat, &peer));
    return peer;
}

// A course selection packet as the peer's in-shop interface writes it (its seat first).
std::vector<uint8_t> shopSelection(const sCourseSelection& s, uint32_t sender, uint32_t receiver)
{
    // The writer fills all 48 bytes, so the vector starts at the full buffer size and is cut to
    // the 33 bytes sent at the end.
    std::vector<uint8_t> b(kCOURSE_SELECT_BUFFER);
    writeCourseSelection(s, b.data());
    // The ids have to go in after writeCourseSelection, which clears that part of the header.
    nuvo::storeLE<uint32_t>(b.data() + UDP_HEADER::kSENDER, sender);
    nuvo::storeLE<uint32_t>(b.data() + UDP_HEADER::kRECEIVER, receiver);
    b.resize(size_t(kCOURSE_SELECT_BYTES));
    return b;
}

TEST(BattlePeer, OfAMatchOnlineAndInAShop)
{
    cHostEntry host;
    host.set(0x0A000105u, 6000);
    cMatchInterfaceStoreNet shop;
    sBattlePeer peer;
    // In a shop the ids are the seat numbers, 0 and 1, and the body travels plain. The address
    // comes out in network order, ready to compare with a receive record.
    ASSERT_TRUE(battlePeerFor(&shop, host, 1, &peer));
    EXPECT_EQ(peer.address, htonl(0x0A000105u));
    EXPECT_EQ(peer.senderId, 0u);
    EXPECT_EQ(peer.receiverId, 1u);
    EXPECT_FALSE(peer.enciphered);
    ASSERT_TRUE(battlePeerFor(&shop, host, 0, &peer));
    EXPECT_EQ(peer.senderId, 1u);
    EXPECT_EQ(peer.receiverId, 0u);
    EXPECT_FALSE(battlePeerFor(&shop, host, 2, &peer)) << "no seat";
    EXPECT_FALSE(battlePeerFor(&shop, cHostEntry(), 0, &peer)) << "no peer host";
    EXPECT_FALSE(battlePeerFor(nullptr, host, 0, &peer)) << "no match";

    cMatchInterfaceQuarnet online;
    // The online match is completed one piece at a time: without a UDP side there is no peer, with
    // ids but no key there is still none, and the key completes it.
    EXPECT_FALSE(battlePeerFor(&online, host, 0, &peer)) << "no UDP side";
    online.pUdp = new Torv_UDP_Match;
    online.pUdp->nOwnId = kOWN_ID;
    online.pUdp->nPeerId = kPEER_ID;
    EXPECT_FALSE(battlePeerFor(&online, host, 0, &peer)) << "no key: nothing the peer sends can be read";
    online.pUdp->setKey(kKEY);
    ASSERT_TRUE(battlePeerFor(&online, host, 0, &peer));
    EXPECT_EQ(peer.senderId, kPEER_ID);
    EXPECT_EQ(peer.receiverId, kOWN_ID);
    EXPECT_TRUE(peer.enciphered);
    // Enciphered packets are rounded up to whole 16-byte blocks: 33 becomes 48, while a goal's 32
    // is already whole and has the same length in both forms.
    EXPECT_EQ(wireLength(kCOURSE_SELECT_BYTES, true), 48);
    EXPECT_EQ(wireLength(kCOURSE_SELECT_BYTES, false), 33);
    EXPECT_EQ(wireLength(kGOAL_BYTES, true), 32);
    EXPECT_EQ(Torv_UDP_Match::get_wire_size(kCOURSE_SELECT_TAG), wireLength(kCOURSE_SELECT_BYTES, true))
        << "the match's own rule";
}

TEST(BattleCourseSelectWatcher, KeepsOnlyThePeersDatagrams)
{
    const sBattlePeer peer = shopPeer(1); // the peer is seat 0
    sCourseSelection s;
    s.choice = 0xFFFF00FFu;
    const std::vector<uint8_t> good = shopSelection(s, 0, 1);
    // Each refused row differs from the good packet in one respect. "Own ids reflected" has the
    // right address and form but the ids of our own outgoing packets. The padded row still claims
    // size 33, so the received length itself has to match exactly in a shop.
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t address;
        bool kept;
    } rows[] = {
        {"the peer's", good, cHostEntry::kLOOPBACK, true},
        {"another address", good, kOTHER_ADDRESS, false},
        {"own ids reflected", shopSelection(s, 1, 0), cHostEntry::kLOOPBACK, false},
        {"no opponent in its header", shopSelection(s, 0, 0xFFFFFFFFu), cHostEntry::kLOOPBACK, false},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), cHostEntry::kLOOPBACK, false},
        {"padded to the cipher length", [&] { auto b = good; b.resize(48); return b; }(), cHostEntry::kLOOPBACK, false},
        {"size field 34", [&] { auto b = good; b[2] = 34; return b; }(), cHostEntry::kLOOPBACK, false},
        {"empty", {}, cHostEntry::kLOOPBACK, false},
    };
    for (const Row& row : rows) {
        // A fresh watcher for each row keeps the counts and the queue down to that row's single
        // datagram.
        cCourseSelectWatcher watcher(peer);
        watcher.init();
        offer(watcher, row.bytes, row.address);
        // Offered counts a datagram whether it is kept or dropped, so a refused row raises both
        // counters.
        EXPECT_EQ(watcher.counts.offered.load(), 1u) << row.name;
        EXPECT_EQ(watcher.counts.droppedHeader.load(), row.kept ? 0u : 1u) << row.name;
        EXPECT_EQ(watcher.pQueue->getCount(), row.kept ? 1 : 0) << row.name;
    }

    // The packet is right in every other way, so the zero address alone makes the watcher refuse
    // it.
    sBattlePeer nobody = peer;
    nobody.address = 0;
    cCourseSelectWatcher watcher(nobody);
    watcher.init();
    offer(watcher, good);
    EXPECT_EQ(watcher.pQueue->getCount(), 0) << "without a peer address nothing is kept";
}

TEST(BattleCourseSelectWatcher, DropsBodiesThatNameNothingOffered)
{
    // The watcher checks in two stages: the header when a datagram is offered, the body when a
    // selection is taken. All five packets below therefore enter the queue, and the header count
    // stays 0.
    cCourseSelectWatcher watcher(shopPeer(0));
    watcher.init();
    sSelectionOffer courses;
    courses.offer(4, 2);
    // Only course 4 with type 2 is on offer. The second choice names course 5 and the third has 2
    // in its time nibble; the first leaves the later lists open, and the last sets time, weather
    // and direction to 0.
    const uint32_t choices[] = {0xFFF20004u, 0xFFF20005u, 0xFF220004u, 0x00020004u};
    for (uint32_t c : choices) {
        sCourseSelection s;
        s.choice = c;
        s.music = 3;
        offer(watcher, shopSelection(s, 1, 0));
    }
    sCourseSelection bad;
    // The choice is the valid "nothing chosen", so the music id is the one reason to drop this
    // packet.
    bad.choice = 0xFFFF00FFu;
    bad.music = 99;
    offer(watcher, shopSelection(bad, 1, 0));
    EXPECT_EQ(watcher.counts.droppedHeader.load(), 0u);

    std::vector<uint32_t> taken;
    sCourseSelection got;
    // One call passes over refused bodies until it finds a good one: the second call drops two
    // packets and returns the fourth. False therefore means that nothing usable is left, and not
    // that a single packet was bad. The match may be null because in-shop bodies need no
    // deciphering.
    while (watcher.takeSelection(nullptr, courses, &got))
        taken.push_back(got.choice);
    EXPECT_EQ(taken, (std::vector<uint32_t>{0xFFF20004u, 0x00020004u})) << "in arrival order";
    EXPECT_EQ(watcher.counts.droppedBody.load(), 3u) << "course 5, time 2, music 99";
}

TEST(BattleCourseSelectWatcher, RingKeepsTheNewest64)
{
    cCourseSelectWatcher watcher(shopPeer(0));
    watcher.init();
    // An empty offer is enough here, since a default selection names no course and still passes
    // the check.
    sSelectionOffer none;
    // The frame time serves as a serial number. 70 packets into 64 places overwrite numbers 0 to
    // 5, so the first one taken is 6.
    for (uint32_t i = 0; i < 70; ++i) {
        sCourseSelection s;
        s.frameTime = i;
        offer(watcher, shopSelection(s, 1, 0));
    }
    EXPECT_EQ(watcher.pQueue->getCount(), 64);
    sCourseSelection got;
    ASSERT_TRUE(watcher.takeSelection(nullptr, none, &got));
    EXPECT_EQ(got.frameTime, 6u) << "the six oldest were overwritten";
}

// Online: the peer's own UDP side writes its ids and enciphers the body.
struct OnlinePair
{
    // Both ends of one match: the ids are mirrored and the key is the same, so what theirs encodes
    // is what the watcher for peer expects.
    cMatchInterfaceQuarnet ours;
    Torv_UDP_Match theirs;
    sBattlePeer peer;

    OnlinePair()
    {
        ours.pUdp = new Torv_UDP_Match;
        ours.pUdp->nOwnId = kOWN_ID;
        ours.pUdp->nPeerId = kPEER_ID;
        ours.pUdp->setKey(kKEY);
        theirs.nOwnId = kPEER_ID;
        theirs.nPeerId = kOWN_ID;
        theirs.setKey(kKEY);
        cHostEntry host;
        host.set(cHostEntry::kLOOPBACK, 5000);
        EXPECT_TRUE(battlePeerFor(&ours, host, 0, &peer));
    }
    // Enciphers in place and returns the wire length, so the caller's buffer must have room for
    // the rounded-up packet and holds cipher text afterwards. A result of 0 or less becomes an
    // empty vector and not a bad range.
    std::vector<uint8_t> encode(uint8_t* packet)
    {
        const long n = theirs.encode_udp(packet);
        return std::vector<uint8_t>(packet, packet + (n > 0 ? n : 0));
    }
};

TEST(BattleCourseSelectWatcher, DeciphersTheOnlinePeer)
{
    OnlinePair pair;
    cCourseSelectWatcher watcher(pair.peer);
    watcher.init();
    sSelectionOffer courses;
    courses.offer(3, 1);
    sCourseSelection s;
    s.frameTime = 123456;
    s.choice = 0x01110003u;
    s.phase = PHASE_COURSE_DECIDED;
    s.boost = false;
    s.music = 7;
    uint8_t bytes[kCOURSE_SELECT_BUFFER];
    writeCourseSelection(s, bytes);
    const std::vector<uint8_t> wire = pair.encode(bytes);
    ASSERT_EQ(wire.size(), 48u);
    // The header stays readable, which lets the watcher check ids and size without a key when the
    // datagram arrives.
    EXPECT_NE(nuvo::loadLE<uint32_t>(wire.data() + kCS_CHOICE), s.choice) << "the body travels enciphered";
    offer(watcher, wire);
    // The in-shop length is refused online.
    offer(watcher, std::vector<uint8_t>(wire.begin(), wire.begin() + kCOURSE_SELECT_BYTES));
    // The 33-byte cut has a good header, but an enciphered selection must arrive with 48 bytes.
    EXPECT_EQ(watcher.counts.droppedHeader.load(), 1u);

    sCourseSelection got;
    // The match goes in here because it holds the key; the watcher itself keeps the enciphered
    // bytes until they are taken.
    ASSERT_TRUE(watcher.takeSelection(&pair.ours, courses, &got));
    EXPECT_EQ(got.frameTime, 123456u);
    EXPECT_EQ(got.choice, 0x01110003u);
    EXPECT_EQ(got.phase, PHASE_COURSE_DECIDED);
    EXPECT_FALSE(got.boost);
    EXPECT_EQ(got.music, 7);

    // Enciphered under another key: it deciphers to noise and is refused as a body.
    Torv_UDP_Match stranger;
    // The stranger copies the peer's ids and its packet comes from the peer's address, so the key
    // is the one difference left.
    stranger.nOwnId = kPEER_ID;
    stranger.nPeerId = kOWN_ID;
    const unsigned char otherKey[16] = {1};
    stranger.setKey(otherKey);
    // The buffer still holds the first packet's cipher text, so the selection is written again
    // before it is encoded.
    writeCourseSelection(s, bytes);
    const long n = stranger.encode_udp(bytes);
    offer(watcher, std::vector<uint8_t>(bytes, bytes + n));
    EXPECT_EQ(watcher.counts.droppedHeader.load(), 1u) << "its header looks right";
    // Deciphering reports no fault of its own here; the packet falls to the same body check that
    // refuses courses not on offer.
    EXPECT_FALSE(watcher.takeSelection(&pair.ours, courses, &got));
    EXPECT_EQ(watcher.counts.droppedBody.load(), 1u);
}

TEST(BattleGoalNotifier, KeepsTheNewestFromThePeer)
{
    OnlinePair pair;
    cGoalPacketNotifier notifier(pair.peer);
    notifier.init();
    sGoalRecord g;
    g.total[0] = 60000;
    g.total[1] = 61000;
    g.difference = 2.5f;
    uint8_t bytes[kGOAL_BUFFER];
    writeGoal(g, bytes);
    offer(notifier, pair.encode(bytes));
    // The second goal has another total, so the value taken tells which of the two packets was
    // kept.
    g.total[0] = 60001;
    writeGoal(g, bytes);
    offer(notifier, pair.encode(bytes), kOTHER_ADDRESS);
    EXPECT_EQ(notifier.counts.droppedHeader.load(), 1u);
    sGoalRecord got;
    ASSERT_TRUE(notifier.takeGoal(&pair.ours, &got));
    EXPECT_EQ(got.total[0], 60000u) << "the stranger's packet was not kept";
    EXPECT_EQ(got.total[1], 61000u);
    EXPECT_EQ(got.difference, 2.5f);
    // Taking a goal uses it up, so a caller that asks on every frame sees the same packet once.
    EXPECT_FALSE(notifier.takeGoal(&pair.ours, &got)) << "taken once";
}

// Two UDP clients on loopback, each the other's peer; the test polls the receiving one.
class BattleLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (cUDPClient* c : {&a, &b}) {
            c->initialize();
            // The bind address must be set before create, which opens the socket. Port 0 lets the
            // system pick a free port, so test runs side by side do not collide.
            c->nBindAddress = cHostEntry::kLOOPBACK;
            cHostEntry any;
            any.set(cHostEntry::kLOOPBACK, 0);
            ASSERT_EQ(c->create(any, any), 0);
            ASSERT_NE(c->receivePort(), 0);
        }
        // The port is known only once b has been created, so the target is filled in last.
        toB.set(cHostEntry::kLOOPBACK, b.receivePort());
    }
    void TearDown() override
    {
        a.destroy();
        b.destroy();
    }
    // Delivery is not instant even on loopback, so this retries for about two seconds, one
    // millisecond apart. A lost datagram ends in false and a failed assertion instead of a hang.
    bool pollB()
    {
        for (int i = 0; i < 2000; ++i) {
            if (b.pollOnce())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    cUDPClient a, b;
    cHostEntry toB;
};

TEST_F(BattleLoopback, ShopPacketsReachThePeerWatchers)
{
    // A is seat 1 (the chooser), B seat 0.
    cMatchInterfaceStoreNet shop;
    sBattlePeer ofA;
    // toB also serves as A's host here: both clients share the loopback address, and the watcher
    // compares address and ids but not the port.
    ASSERT_TRUE(battlePeerFor(&shop, toB, 0, &ofA));
    cCourseSelectWatcher watcher(ofA);
    cGoalPacketNotifier notifier(ofA);
    // Both watchers sit on one client, so the takes below also show that each packet type ends up
    // with its own watcher.
    ASSERT_EQ(b.addWatcher(&watcher), &watcher);
    ASSERT_EQ(b.addWatcher(&notifier), &notifier);

    sCourseSelection s;
    s.choice = 0xFFF10002u;
    uint8_t cs[kCOURSE_SELECT_BUFFER];
    writeCourseSelection(s, cs);
    // The in-shop interface writes the ids from the session; without one, the test writes seat 1's.
    nuvo::storeLE<uint32_t>(cs + UDP_HEADER::kSENDER, 1);
    nuvo::storeLE<uint32_t>(cs + UDP_HEADER::kRECEIVER, 0);
    // Without a match the packet goes out plain at its 33 bytes and with the ids already in its
    // header; the return value is the length sent.
    EXPECT_EQ(sendBattlePacket(cs, kCOURSE_SELECT_BYTES, nullptr, &a, toB), kCOURSE_SELECT_BYTES);
    ASSERT_TRUE(pollB());
    sSelectionOffer courses;
    courses.offer(2, 1);
    sCourseSelection got;
    ASSERT_TRUE(watcher.takeSelection(&shop, courses, &got));
    EXPECT_EQ(got.choice, 0xFFF10002u);

    uint8_t gl[kGOAL_BUFFER];
    sGoalRecord g;
    g.total[0] = 1234;
    writeGoal(g, gl);
    nuvo::storeLE<uint32_t>(gl + UDP_HEADER::kSENDER, 1);
    nuvo::storeLE<uint32_t>(gl + UDP_HEADER::kRECEIVER, 0);
    EXPECT_EQ(sendBattlePacket(gl, kGOAL_BYTES, nullptr, &a, toB), kGOAL_BYTES);
    ASSERT_TRUE(pollB());
    sGoalRecord goal;
    ASSERT_TRUE(notifier.takeGoal(&shop, &goal));
    EXPECT_EQ(goal.total[0], 1234u);
    // The watchers are locals and end with this body, before TearDown destroys the client, so they
    // have to be detached first.
    EXPECT_TRUE(b.removeWatcher(&watcher));
    EXPECT_TRUE(b.removeWatcher(&notifier));
}

TEST_F(BattleLoopback, OnlinePacketsTravelEnciphered)
{
    // A's interface is the peer's side of B's: the ids swapped, one key.
    cMatchInterfaceQuarnet onA, onB;
    onA.pUdp = new Torv_UDP_Match;
    onA.pUdp->nOwnId = kPEER_ID;
    onA.pUdp->nPeerId = kOWN_ID;
    onA.pUdp->setKey(kKEY);
    onB.pUdp = new Torv_UDP_Match;
    onB.pUdp->nOwnId = kOWN_ID;
    onB.pUdp->nPeerId = kPEER_ID;
    onB.pUdp->setKey(kKEY);
    sBattlePeer ofA;
    ASSERT_TRUE(battlePeerFor(&onB, toB, 0, &ofA));
    cCourseSelectWatcher watcher(ofA);
    ASSERT_EQ(b.addWatcher(&watcher), &watcher);

    sCourseSelection s;
    // Course 2 with type 0, time 0 and weather 0, and direction 1 in the top nibble.
    s.choice = 0x10000002u;
    s.music = 15;
    uint8_t cs[kCOURSE_SELECT_BUFFER];
    writeCourseSelection(s, cs);
    // The buffer needs its full 48 bytes here: the 33-byte packet grows to the cipher's length
    // when it is sent.
    EXPECT_EQ(sendBattlePacket(cs, kCOURSE_SELECT_BYTES, &onA, &a, toB), 48) << "the cipher's length";
    ASSERT_TRUE(pollB());
    sSelectionOffer courses;
    courses.offer(2, 0);
    sCourseSelection got;
    ASSERT_TRUE(watcher.takeSelection(&onB, courses, &got));
    EXPECT_EQ(got.choice, 0x10000002u);
    EXPECT_EQ(got.music, 15);

    // Without the key the interface refuses to send.
    cMatchInterfaceQuarnet keyless;
    // This match has a UDP side but no key. The send fails with -1 and does not fall back to a
    // plain packet, which the online peer would refuse by its length.
    keyless.pUdp = new Torv_UDP_Match;
    writeCourseSelection(s, cs);
    EXPECT_EQ(sendBattlePacket(cs, kCOURSE_SELECT_BYTES, &keyless, &a, toB), -1);
    EXPECT_EQ(sendBattlePacket(cs, kCOURSE_SELECT_BYTES, nullptr, &a, cHostEntry()), -1) << "no host";
    EXPECT_TRUE(b.removeWatcher(&watcher));
}

} // namespace
} // namespace battle_watchers_test
