// The UDP client on loopback: watchers by tag, the watch job's dispatch and receive record, the
// send stamp and the link gate; the notifier and the ring watcher; the match interface's defaults
// and the in-shop packet ids.
#include "app/cJobThread.h"
#include "app/cRingQueueBuffer.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cMatchInterface.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace udp_client_test {
namespace {

// The time testClock returns. Tests set it before an exchange so that the times the client records
// can be compared exactly, and they uninstall the function with setNetClock(nullptr) at the end.
uint32_t g_clock = 0;
uint32_t testClock()
{
    return g_clock;
}

// A datagram of a tag and size, its stamp field 0x01020304.
std::vector<uint8_t> datagram(uint16_t tag, uint16_t size, long length)
{
    // The length is separate from the size field, so a test can send a datagram that carries fewer
    // or more bytes than it claims. The filler 0xA5 shows up in any byte the builder did not set,
    // and the length guards keep the stores inside a short buffer.
    std::vector<uint8_t> b(size_t(length), 0xA5);
    if (length >= 4) {
        nuvo::storeLE<uint16_t>(b.data(), tag);
        nuvo::storeLE<uint16_t>(b.data() + 2, size);
    }
    if (length >= 8)
        nuvo::storeLE<uint32_t>(b.data() + 4, 0x01020304u);
    return b;
}

// A notifier that remembers the receive record it was offered and refuses odd first bytes.
class RecordingWatcher : public cUDPWatcher
{
public:
    RecordingWatcher(uint16_t tag, int32_t size) : cUDPWatcher(tag, size) {}
    bool onReceive(const void* packet) override
    {
        // The record and length are read inside the callback because they describe the datagram
        // being dispatched at that moment.
        record = currentRecord();
        length = currentLength();
        // True refuses the packet and keeps it out of the queue. Byte 4 is the low byte of the
        // little-endian stamp, so the usual 0x01020304 starts with 0x04 and is accepted, while
        // 0x05 is refused.
        return (static_cast<const uint8_t*>(packet)[4] & 1) != 0;
    }
    sUDPReceiveRecord record = {};
    long length = 0;
};

class UdpClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client.initialize();
        // The bind address has to be set before create, which opens and binds the sockets.
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry server;
        // Port 0 lets the system choose a free port, so the real one must be read back from
        // receivePort before anything can be sent to the client.
        server.set(cHostEntry::kLOOPBACK, 0);
        // Without a job queue the client opens its sockets and the test polls by hand.
        EXPECT_EQ(client.create(server, server), 0);
        ASSERT_NE(client.receivePort(), 0);
        sender.open();
        sender.bindTo(0, cHostEntry::kLOOPBACK);
        to.set(cHostEntry::kLOOPBACK, client.receivePort());
    }
    void TearDown() override { client.destroy(); }

    // Sends a datagram and polls until the client has read it.
    bool deliver(const std::vector<uint8_t>& bytes)
    {
        // True means only that the client has read the datagram, not that a watcher took it: the
        // tests also expect true for packets that are dropped. The polls sleep 1 ms each, so a
        // lost datagram fails after about two seconds instead of hanging.
        if (sender.sendTo(to, bytes.data(), long(bytes.size())) != long(bytes.size()))
            return false;
        for (int i = 0; i < 2000; ++i) {
            if (client.pollOnce())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    cUDPClient client;
    cUDPSocket sender;
    cHostEntry to;
};

TEST_F(UdpClient, OneWatcherPerTag)
{
    // The first two share a tag and compete for one entry; the third has its own and must not be
    // affected.
    cUDPWatcher first(0x564D, 112), second(0x564D, 112), other(0x4B41, 16);
    EXPECT_EQ(client.addWatcher(&first), &first);
    EXPECT_EQ(client.addWatcher(&second), nullptr) << "the tag is taken";
    EXPECT_EQ(second.pQueue, nullptr) << "a refused watcher is not initialised";
    EXPECT_NE(first.pQueue, nullptr);
    EXPECT_EQ(client.addWatcher(&other), &other);
    EXPECT_EQ(client.addWatcher(nullptr), nullptr);
    EXPECT_FALSE(client.removeWatcher(nullptr));
    cUDPWatcher unknown(0x1234, 16);
    EXPECT_FALSE(client.removeWatcher(&unknown));
    // The entry of the tag goes, whichever watcher it holds.
    EXPECT_TRUE(client.removeWatcher(&second));
    // Removing second took out the entry that held first, since the lookup goes by tag alone, so
    // nothing is left to find here.
    EXPECT_FALSE(client.removeWatcher(&first));
    EXPECT_EQ(client.addWatcher(&second), &second) << "the tag is free again";
    EXPECT_TRUE(client.removeWatcher(&second));
    EXPECT_TRUE(client.removeWatcher(&other));
}

TEST_F(UdpClient, DispatchByTagWithTheReceiveRecord)
{
    g_clock = 5000;
    setNetClock(testClock);
    RecordingWatcher watcher(0x564D, 112);
    ASSERT_NE(client.addWatcher(&watcher), nullptr);

    ASSERT_TRUE(deliver(datagram(0x564D, 112, 112)));
    uint8_t out[112];
    ASSERT_TRUE(watcher.getData(out)) << "queued";
    // The low byte of the stamp 0x01020304, which shows that the queued copy begins at the header.
    EXPECT_EQ(out[4], 0x04);
    EXPECT_EQ(watcher.length, 112);
    EXPECT_EQ(watcher.record.size, 112u);
    EXPECT_EQ(watcher.record.clock, 5000u);
    // The record keeps address and port in network byte order, while kLOOPBACK and localPort are
    // in host order.
    EXPECT_EQ(ntohl(watcher.record.address), cHostEntry::kLOOPBACK);
    EXPECT_EQ(ntohs(uint16_t(watcher.record.port)), sender.localPort());
    EXPECT_EQ(watcher.nLastStamp.load(), 0x01020304u);
    EXPECT_EQ(watcher.nLastReceiveTime.load(), 5000u);
    EXPECT_EQ(watcher.nQueuedCount.load(), 1u);
    EXPECT_FALSE(watcher.getData(out)) << "taken";

    // Longer than a slot: offered, not queued.
    ASSERT_TRUE(deliver(datagram(0x564D, 113, 113)));
    // The watcher's length changes although nothing is queued, because onReceive runs before the
    // packet is measured against the 112-byte slot.
    EXPECT_EQ(watcher.length, 113);
    EXPECT_FALSE(watcher.getData(out));
    EXPECT_EQ(watcher.nQueuedCount.load(), 1u) << "not counted as queued";

    // No watcher for the tag: dropped, but the last stamp is kept.
    client.nLastRecvStamp = 0;
    std::vector<uint8_t> stray = datagram(0x7777, 32, 32);
    nuvo::storeLE<uint32_t>(stray.data() + 4, 0xCAFE0000u);
    ASSERT_TRUE(deliver(stray));
    EXPECT_EQ(client.nLastRecvStamp.load(), 0xCAFE0000u);
    EXPECT_FALSE(watcher.getData(out));

    // Not packets: shorter than a header, or than their own size field. Dropped before any
    // watcher sees them, and their stamps are not taken.
    client.nLastRecvStamp = 7;
    // One byte cannot hold a header, 15 bytes are one short of the 16-byte header, and 111 are one
    // short of the 112 the size field claims. deliver still returns true, since each was read from
    // the socket.
    ASSERT_TRUE(deliver(std::vector<uint8_t>{0x4D}));
    ASSERT_TRUE(deliver(datagram(0x564D, 112, 15)));
    ASSERT_TRUE(deliver(datagram(0x564D, 112, 111)));
    EXPECT_EQ(watcher.length, 113) << "the watcher saw none of them";
    EXPECT_FALSE(watcher.getData(out));
    EXPECT_EQ(client.nLastRecvStamp.load(), 7u);
    // Longer than its size field says: a packet (enciphered kinds fill whole blocks).
    ASSERT_TRUE(deliver(datagram(0x564D, 100, 112)));
    // The length is that of the datagram, 112, and not the 100 of its size field. It just fits the
    // slot, so this one is queued.
    EXPECT_EQ(watcher.length, 112);
    ASSERT_TRUE(watcher.getData(out));

    EXPECT_TRUE(client.removeWatcher(&watcher));
    setNetClock(nullptr);
}

TEST_F(UdpClient, ARefusingWatcherQueuesNothing)
{
    RecordingWatcher watcher(0x5452, 48);
    ASSERT_NE(client.addWatcher(&watcher), nullptr);
    std::vector<uint8_t> odd = datagram(0x5452, 48, 48);
    // Changes only the low stamp byte, making the stamp 0x01020305.
    odd[4] = 0x05; // refused by the watcher
    ASSERT_TRUE(deliver(odd));
    uint8_t out[48];
    EXPECT_FALSE(watcher.getData(out));
    // The watcher's stamp is updated whatever onReceive answers, so it does not show that a packet
    // was accepted.
    EXPECT_EQ(watcher.nLastStamp.load() & 0xFF, 0x05u) << "the stamp is kept all the same";
    EXPECT_TRUE(client.removeWatcher(&watcher));
}

TEST_F(UdpClient, TheNotifierKeepsTheNewestPacket)
{
    cUDPNotifier notifier(0x4B41, 16);
    ASSERT_NE(client.addWatcher(&notifier), nullptr);
    uint8_t out[16];
    EXPECT_FALSE(notifier.getData(out));
    std::vector<uint8_t> a = datagram(0x4B41, 16, 16), b = datagram(0x4B41, 16, 16);
    // The last byte tells the two packets apart; all others are equal.
    a[15] = 0x11;
    b[15] = 0x22;
    ASSERT_TRUE(deliver(a));
    ASSERT_TRUE(deliver(b));
    // Nothing is read between the two deliveries, so the second packet replaces the first. One
    // read takes it and the next finds nothing, where a queue would have returned both.
    ASSERT_TRUE(notifier.getData(out));
    EXPECT_EQ(out[11], 0xA5);
    EXPECT_EQ(out[15], 0x22) << "the newest packet";
    EXPECT_FALSE(notifier.getData(out));
    EXPECT_TRUE(client.removeWatcher(&notifier));
}

TEST_F(UdpClient, SendStampsThePacketUnlessTheLinkIsDown)
{
    g_clock = 70000;
    setNetClock(testClock);
    // The stamp is the clock less this base, 70000 - 1000 = 69000, while nLastSendTime keeps the
    // clock itself, 70000.
    client.nTimeBase = 1000;
    cUDPSocket listener;
    // open returns false on success, unlike bindTo, which returns true.
    ASSERT_FALSE(listener.open());
    ASSERT_TRUE(listener.bindTo(0, cHostEntry::kLOOPBACK));
    cHostEntry dest;
    dest.set(cHostEntry::kLOOPBACK, listener.localPort());

    std::vector<uint8_t> packet = datagram(0x564D, 112, 112);
    // The stamp is written into the caller's buffer and not into a copy, so the buffer must be
    // writable and is changed after the call.
    EXPECT_EQ(client.send(packet.data(), 112, &dest), 112);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(packet.data() + 4), 69000u);
    EXPECT_TRUE(client.bSentSinceCheck);
    EXPECT_EQ(client.nLastSendTime, 70000u);
    uint8_t got[200];
    cHostEntry from;
    long n = 0;
    for (int i = 0; i < 2000 && n == 0; ++i) {
        // Returns 0 while nothing is waiting, which keeps the loop polling; a negative result ends
        // it and fails the length check below.
        n = listener.receiveFrom(&from, got, sizeof got);
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(n, 112);
    EXPECT_EQ(nuvo::loadLE<uint32_t>(got + 4), 69000u);

    cNetStatMonitor monitor;
    // The gate looks the monitor up through this pointer. It is reset before the local monitor
    // goes out of scope, or later sends would use a dead object.
    cNetStatMonitor::_pInstance = &monitor;
    monitor.setLinkUp(false);
    std::vector<uint8_t> held = datagram(0x564D, 112, 112);
    // A held packet gives 0, distinct from the -1 of bad arguments. Since it is not stamped
    // either, the caller can send the same buffer once the link is back.
    EXPECT_EQ(client.send(held.data(), 112, &dest), 0);
    EXPECT_EQ(held, datagram(0x564D, 112, 112)) << "the packet is not changed";
    monitor.setLinkUp(true);
    EXPECT_EQ(client.send(held.data(), 112, &dest), 112);
    cNetStatMonitor::_pInstance = nullptr;

    EXPECT_EQ(client.send(held.data(), 15, &dest), -1) << "shorter than its header";
    EXPECT_EQ(client.send(nullptr, 112, &dest), -1);
    EXPECT_EQ(client.send(held.data(), 112, nullptr), -1);
    setNetClock(nullptr);
}

TEST(UdpClientJob, TheWatchJobDeliversUntilDestroyed)
{
    cJobThread queue;
    queue.initialize(1);
    // Has to be in place before create, which starts the watch job only if it finds a queue and
    // then returns 1 instead of 0.
    cJobThread::_pInstance = &queue;
    {
        cUDPClient client;
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry server;
        server.set(cHostEntry::kLOOPBACK, 0);
        ASSERT_EQ(client.create(server, server), 1);
        cUDPWatcher watcher(0x564D, 112);
        ASSERT_NE(client.addWatcher(&watcher), nullptr);
        cUDPSocket sender;
        sender.open();
        cHostEntry to;
        to.set(cHostEntry::kLOOPBACK, client.receivePort());
        const std::vector<uint8_t> bytes = datagram(0x564D, 112, 112);
        for (int i = 0; i < 70; ++i)
            ASSERT_EQ(sender.sendTo(to, bytes.data(), 112), 112);
        // 70 into a ring of 64: the newest 64 stay.
        bool full = false;
        for (int i = 0; i < 4000 && !full; ++i) {
            // The job receives on another thread, so the test waits for the final state. The
            // overwritten count is the right signal: 70 - 64 = 6 is reached only after the last
            // packet, whereas the ring already holds 64 after the 64th.
            full = watcher.pQueue->getOverwrittenCount() == 6;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(full);
        EXPECT_EQ(watcher.pQueue->getCount(), 64);
        // Stops the job before the sockets go; afterwards no thread can still be dispatching to
        // the watcher.
        client.destroy();
        EXPECT_FALSE(client.watchJob.isInFlight());
        EXPECT_EQ(client.pSendSocket, nullptr);
        // The watcher is declared after the client and dies before it, so its entry is removed
        // first.
        client.removeWatcher(&watcher);
        // The destructor finds nothing left to stop.
    }
    cJobThread::_pInstance = nullptr;
}

TEST(UdpClientJob, ABindThatFailsLeavesNoSockets)
{
    // Holds the port open. The client takes the server's port as its receive port, so binding to
    // it again must fail.
    cUDPSocket holder;
    ASSERT_FALSE(holder.open());
    ASSERT_TRUE(holder.bindTo(0, cHostEntry::kLOOPBACK));
    cUDPClient client;
    client.initialize();
    client.nBindAddress = cHostEntry::kLOOPBACK;
    cHostEntry taken;
    taken.set(cHostEntry::kLOOPBACK, holder.localPort());
    // create also returns 0 when it succeeds without a job queue, so the result alone does not
    // show the failure; the null receive socket does.
    EXPECT_EQ(client.create(taken, taken), 0);
    EXPECT_EQ(client.pRecvSocket, nullptr);
    EXPECT_FALSE(client.pollOnce());
    uint8_t packet[16] = {};
    EXPECT_EQ(client.send(packet, 16, &taken), -1);
}

// ---- Match interfaces ----

class BaseMatch : public cMatchInterfaceStoreNet
{
public:
    // The qualified call reaches the base's version past the override in cMatchInterfaceStoreNet,
    // which writes ids into the packet.
    int encodePacket(void* packet) override { return cMatchInterface::encodePacket(packet); }
};

// The least a character needs to sit in the session as an opponent. Its id 7 must not turn up in a
// packet, since the in-shop ids are seat numbers.
class Driver : public cCharacter
{
public:
    Driver() : cCharacter(KIND_PLAYER) {}
    uint32_t getCharaID() override { return 7; }
    cCarSpec* getCurrentCar() override { return nullptr; }
    const char* getName() override { return "d"; }
    const char* getTeamName() override { return "t"; }
};

TEST(MatchInterface, TheBaseLeavesPacketsAndTheProgressHasItsNames)
{
    BaseMatch base;
    std::vector<uint8_t> packet = datagram(0x564D, 112, 112);
    const std::vector<uint8_t> before = packet;
    EXPECT_EQ(base.encodePacket(packet.data()), 0);
    EXPECT_EQ(packet, before);
    base.cMatchInterface::decodePacket(packet.data(), 112);
    EXPECT_EQ(packet, before);
    base.nSyncTimeOffset = -250;
    EXPECT_EQ(base.getSyncTimeOffset(), -250);
    // The names cover -1 to 20; one step beyond either end gives "?" rather than a read outside
    // the table.
    EXPECT_STREQ(cMatchInterface::progressName(-1), "MATCH_ERROR");
    EXPECT_STREQ(cMatchInterface::progressName(9), "UDP_HOLE_PUNCHING");
    EXPECT_STREQ(cMatchInterface::progressName(20), "MATCH_FINISHED");
    EXPECT_STREQ(cMatchInterface::progressName(21), "?");
    EXPECT_STREQ(cMatchInterface::progressName(-2), "?");
    EXPECT_EQ(base.opponent.playerIndex, -1);
    EXPECT_EQ(base.opponent.ownIndex, 1);
    EXPECT_EQ(base.opponent.placeId, 0xFFFF);
}

TEST(MatchInterface, InShopIdsComeFromTheSessionsSeat)
{
    cMatchInterfaceStoreNet match;
    std::vector<uint8_t> packet = datagram(0x564D, 112, 112);
    EXPECT_EQ(match.encodePacket(packet.data()), 0);
    EXPECT_EQ(packet, datagram(0x564D, 112, 112)) << "no session: nothing written";

    cGameSession session;
    cGameSession::_pInstance = &session;
    struct Case
    {
        const char* name;
        int32_t seat;
        bool opponent;
        uint32_t sender, receiver;
    };
    // The sender is the own seat and the receiver the other one, so seat 1 sends 1 and 0. Without
    // an opponent the receiver becomes 0xFFFFFFFF.
    const Case cases[] = {
        {"seat 0", 0, true, 0, 1},
        {"seat 1", 1, true, 1, 0},
        {"alone", 1, false, 1, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        session.setSeat(c.seat);
        session.setOpponent(c.opponent ? new Driver : nullptr);
        EXPECT_EQ(match.encodePacket(packet.data()), 0) << c.name;
        EXPECT_EQ(nuvo::loadLE<uint32_t>(packet.data() + 8), c.sender) << c.name;
        EXPECT_EQ(nuvo::loadLE<uint32_t>(packet.data() + 12), c.receiver) << c.name;
        EXPECT_EQ(packet[12], c.opponent ? c.receiver : 255u) << c.name;
    }
    cGameSession::_pInstance = nullptr;

    EXPECT_EQ(match.getStartTime(), -1);
    EXPECT_EQ(match.getCourseNumber(), 0xFFFF00FFu);
    EXPECT_EQ(match.entry(), 0);
    EXPECT_EQ(match.requestOpponentInfo(), 0);
    // The request is accepted only in this state: the call before it returned 0, and this one
    // returns 1 and moves the progress on.
    match.nProgress = cMatchInterface::WAIT_REQ_OPPONENT;
    EXPECT_EQ(match.requestOpponentInfo(), 1);
    EXPECT_EQ(match.getProgress(), cMatchInterface::REQUEST_OPPONENT_INFO);
    EXPECT_EQ(match.leave(), 1);
    EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_DISABLED);
}

} // namespace
} // namespace udp_client_test
