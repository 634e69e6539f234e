// The matching's watchers and sends of the UDP client on loopback, on a stepped clock: ping
// minimum and offset, the trace watcher's answers and queued replies (enciphered online, ids
// checked first), hole punching's 1st, 17th and 33rd probes from the receive socket, the
// direct-path test's 35 probes and its completion, the registration, keep-alive and first-packet
// sends, and the size and sender checks every watcher makes.
#include "DbTestSupport.h"

#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cUDPClient.h"
#include "net/cUDPMatchWatchers.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"

namespace udp_match_watchers_test {
namespace {

constexpr uint32_t kCLIENT = 0x7F000002u;
// Shared by the match interface and the test's own cipher calls, so each side can read what the
// other enciphered.
const uint8_t kKEY[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16};

// A loopback socket of the test: the server, the peer or a stranger.
struct Endpoint
{
    // The system picks the port, so the host entry is filled only after the bind. The checks are
    // EXPECT because a constructor cannot use the ASSERT macros, which return from the function.
    explicit Endpoint(uint32_t address = cHostEntry::kLOOPBACK)
    {
        EXPECT_FALSE(socket.open());
        EXPECT_TRUE(socket.bindTo(0, address));
        host.set(address, socket.localPort());
    }
    // The datagrams waiting, with their senders' ports.
    std::vector<std::pair<std::vector<uint8_t>, uint16_t>> drain(int settleMs = 2)
    {
        std::vector<std::pair<std::vector<uint8_t>, uint16_t>> got;
        if (settleMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        for (;;) {
            // Larger than any packet used here, so nothing is cut off; the resize below then
            // leaves exactly the bytes received.
            std::vector<uint8_t> bytes(1500);
            cHostEntry from;
            const long n = socket.receiveFrom(&from, bytes.data(), long(bytes.size()));
            if (n <= 0)
                return got;
            bytes.resize(size_t(n));
            // The sender's port is kept because it tells which of the client's two sockets a
            // packet left from.
            got.emplace_back(bytes, from.port());
        }
    }
    cUDPSocket socket;
    cHostEntry host;
};

class Watchers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client.initialize();
        // The receive port is the server's (fixed port): on 127.0.0.2 beside the server's socket.
        client.nBindAddress = kCLIENT;
        ASSERT_EQ(client.create(server.host, server.host), 0) << "no job queue: polled by hand";
        ASSERT_EQ(client.receivePort(), server.host.port());
        // Must come before a test builds its watchers: they copy the peer host when constructed
        // and do not follow later changes.
        client.setPeerHost(peer.host);
        // Watchers are built without a client argument and reach it through this pointer, so it
        // has to be set before the first one is constructed.
        cUDPClient::_pInstance = &client;
        to.set(kCLIENT, client.receivePort());
    }
    void TearDown() override
    {
        cUDPClient::_pInstance = nullptr;
        client.destroy();
    }
    // From an endpoint to the client's receive socket, then one watch pass.
    void deliver(Endpoint& from, const std::vector<uint8_t>& bytes)
    {
        // One pass reads one datagram, so each delivery is fully dispatched before the next line
        // of the test runs.
        ASSERT_EQ(from.socket.sendTo(to, bytes.data(), long(bytes.size())), long(bytes.size()));
        for (int i = 0; i < 2000 && !client.pollOnce(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static std::vector<uint8_t> trace(uint32_t send, uint32_t echo, uint32_t stamp)
    {
        // A trace packet holds the stamp at 4, the ids at 8 and 12, the sender's time at 16 and
        // the echo at 20 and 24. An echo of 0xFFFFFFFF marks a request, and any real time marks a
        // reply.
        std::vector<uint8_t> p(48, 0);
        nuvo::storeLE<uint16_t>(p.data(), 0x5452);
        nuvo::storeLE<uint16_t>(p.data() + 2, 48);
        nuvo::storeLE<uint32_t>(p.data() + 4, stamp);
        nuvo::storeLE<uint32_t>(p.data() + 16, send);
        nuvo::storeLE<uint32_t>(p.data() + 20, echo);
        nuvo::storeLE<uint32_t>(p.data() + 24, echo);
        return p;
    }
    static uint32_t word(const std::vector<uint8_t>& p, size_t at)
    {
        return nuvo::loadLE<uint32_t>(p.data() + at);
    }

    // Declared first, so the stepped time is in place before the client is built. Time moves only
    // when a test sets or advances it, which is why exact times can be expected throughout.
    dbtest::SteppedClock clock{20000};
    Endpoint server, peer;
    cUDPClient client;
    cHostEntry to;
};

TEST_F(Watchers, PingKeepsTheSmallestRoundTripAndItsOffset)
{
    cUDPPingWatcher ping;
    EXPECT_EQ(ping.target.port(), peer.host.port()) << "a copy of the peer host";
    // Redirects the ping to the server; only this watcher's copy changes, not the client's peer
    // host.
    ping.target = server.host;
    ASSERT_NE(client.addWatcher(&ping), nullptr);
    ASSERT_EQ(ping.send(), 32);
    auto sent = server.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(word(sent[0].first, 16), 20000u) << "the send time";

    // Builds the answer from the client's own ping, with a chosen send time at 16 and the server's
    // clock in the stamp at 4.
    auto echo = [&](uint32_t sendTime, uint32_t serverClock) {
        std::vector<uint8_t> p = sent[0].first;
        nuvo::storeLE<uint32_t>(p.data() + 16, sendTime);
        nuvo::storeLE<uint32_t>(p.data() + 4, serverClock);
        return p;
    };
    struct Step
    {
        const char* name;
        uint32_t now, sendTime, serverClock;
        int32_t minRtt, offset;
        uint32_t count;
        int32_t sum;
    };
    // The round trip is now - sendTime and the offset is now - serverClock - half the round trip.
    // First: 40 and 20040 - 5000 - 20 = 15020. Second: 60 adds to the sum, but as it is no new
    // minimum the offset stays. Third: 11, halved to 5 by integer division, gives 20200 - 7000 - 5
    // = 13195.
    const Step steps[] = {
        {"first", 20040, 20000, 5000, 40, 20040 - 5000 - 20, 1, 40},
        {"larger: counted only", 20100, 20040, 9000, 40, 20040 - 5000 - 20, 2, 100},
        {"smaller: replaces", 20200, 20189, 7000, 11, 20200 - 7000 - 5, 3, 111},
    };
    for (const Step& s : steps) {
        dbtest::SteppedClock::now() = s.now;
        deliver(server, echo(s.sendTime, s.serverClock));
        EXPECT_EQ(ping.nMinRtt.load(), s.minRtt) << s.name;
        EXPECT_EQ(ping.nClockOffset.load(), s.offset) << s.name;
        EXPECT_EQ(ping.nCount.load(), s.count) << s.name;
        EXPECT_EQ(ping.nRttSum.load(), s.sum) << s.name;
    }
    // Refused: a send time ahead of the clock, a wrong length, a stranger's address.
    deliver(server, echo(30000, 1));
    // With the clock still at 20200 this answer would give a round trip of 10, a new minimum below
    // 11, so accepting it would show. The extra byte passes the client's own check, which drops
    // only datagrams that are too short, and is left for the watcher to refuse.
    std::vector<uint8_t> longer = echo(20190, 1);
    longer.push_back(0);
    deliver(server, longer);
    Endpoint stranger(0x7F000003u);
    deliver(stranger, echo(20190, 1));
    EXPECT_EQ(ping.nCount.load(), 3u);
    EXPECT_EQ(ping.nRefused.load(), 3u);
    EXPECT_TRUE(client.removeWatcher(&ping));
}

TEST_F(Watchers, HolePunchingSendsEverySixteenthProbeFromTheReceiveSocket)
{
    cUDPHolePunchingWatcher punch;
    ASSERT_NE(client.addWatcher(&punch), nullptr);
    Endpoint target;
    // Probes 1, 17 and 33 go to the given host and the other 30 to the peer host.
    for (int i = 0; i < 33; ++i)
        punch.holePunching(&target.host);
    const auto direct = target.drain();
    const auto viaPeer = peer.drain();
    ASSERT_EQ(direct.size(), 3u) << "the 1st, 17th and 33rd";
    EXPECT_EQ(viaPeer.size(), 30u);
    for (const auto& [bytes, port] : direct) {
        // The direct probes must leave from the receive port: a path that a router opens for an
        // outgoing packet belongs to the port it came from, and the answers are read there.
        EXPECT_EQ(port, client.receivePort());
        EXPECT_EQ(word(bytes, 20), 0xFFFFFFFFu) << "a request";
    }
    for (const auto& [bytes, port] : viaPeer)
        EXPECT_NE(port, client.receivePort()) << "from the send socket";
    EXPECT_EQ(punch.nSendCount.load(), 33u);

    // The peer's request is answered to the peer; its reply opens the path.
    std::vector<uint8_t> request = trace(123, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // Two different ids, so that a swap in the answer can be told from a plain copy.
    nuvo::storeLE<uint32_t>(request.data() + 8, 0xAAAA);
    nuvo::storeLE<uint32_t>(request.data() + 12, 0xBBBB);
    dbtest::SteppedClock::now() = 20500;
    deliver(peer, request);
    const auto answers = peer.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(word(answers[0].first, 16), 123u) << "its send time kept";
    EXPECT_EQ(word(answers[0].first, 20), 20500u);
    EXPECT_EQ(word(answers[0].first, 24), 20500u);
    EXPECT_EQ(word(answers[0].first, 8), 0xBBBBu) << "ids swapped";
    EXPECT_EQ(word(answers[0].first, 12), 0xAAAAu);
    // Answering a request does not open the path; only a reply to an own probe does.
    EXPECT_FALSE(punch.bPunched.load());
    deliver(peer, trace(20000, 20400, 20400));
    EXPECT_TRUE(punch.bPunched.load());
    EXPECT_TRUE(client.removeWatcher(&punch));
}

TEST_F(Watchers, TheDirectPathTestSends35ProbesWithHalvingSpacing)
{
    struct Case
    {
        const char* name;
        int answered; // the first n probes get a reply
        uint32_t completeAfterLast;
    };
    const Case cases[] = {
        {"all answered: complete with the last reply", 35, 0},
        {"five lost: complete 400 ms after the last probe", 30, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::SteppedClock::now() = 50000;
        // Built after the clock is set, so the test starts at 50000. A new watcher for each case
        // also starts with fresh counts.
        cP2PConditionTestWatcher test;
        ASSERT_NE(client.addWatcher(&test), nullptr);
        // A reply to a probe of before the test does not count.
        deliver(peer, trace(49000, 49500, 49500));
        EXPECT_EQ(test.nReceived.load(), 0u);
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> probes;
        // The probes need about 5 x 257 + 10 x 129 + 20 x 65 = 3875 ms, so 6000 steps are enough
        // and still end the loop if the sending never finishes.
        for (uint32_t t = 0; t < 6000 && !test.bSendDone.load(); ++t) {
            // Called every millisecond; the watcher decides itself whether a probe is due.
            test.sendTrace();
            // Loopback datagrams are queued by the time sendto returns.
            for (auto& [bytes, port] : peer.drain(0))
                probes.emplace_back(dbtest::SteppedClock::read(), bytes);
            // Advanced only after the drain, so the time noted with a probe is the time it was
            // sent.
            dbtest::SteppedClock::advance(1);
        }
        for (auto& [bytes, port] : peer.drain())
            probes.emplace_back(dbtest::SteppedClock::read(), bytes);
        // Three rounds of 5, 10 and 20 probes: each round halves the interval and doubles the
        // count.
        ASSERT_EQ(probes.size(), 35u);
        EXPECT_EQ(test.nSent.load(), 35u);
        test.sendTrace();
        EXPECT_TRUE(peer.drain().empty()) << "nothing after the 35th";
        // Interval and probes left in each probe; spacing beyond the interval.
        const struct { size_t index; uint16_t interval, left; } marks[] = {
            {0, 256, 5}, {4, 256, 1}, {5, 128, 10}, {14, 128, 1}, {15, 64, 20}, {34, 64, 1}};
        // The interval is at 32 and the probes left in the round at 34, counting the current one.
        // The first round therefore runs from 5 down to 1, and index 5 starts the second with 128
        // and 10.
        for (const auto& m : marks) {
            EXPECT_EQ(nuvo::loadLE<uint16_t>(probes[m.index].second.data() + 32), m.interval)
                << m.index;
            EXPECT_EQ(nuvo::loadLE<uint16_t>(probes[m.index].second.data() + 34), m.left)
                << m.index;
        }
        // A probe goes out once more than the interval has passed, so with steps of 1 ms the
        // spacing is 256 + 1.
        EXPECT_EQ(probes[1].first - probes[0].first, 257u);
        EXPECT_EQ(probes[6].first - probes[5].first, 129u);
        EXPECT_EQ(probes[16].first - probes[15].first, 65u);
        EXPECT_FALSE(test.isComplete() && c.answered < 35);
        const uint32_t last = probes.back().first;
        for (int i = 0; i < c.answered; ++i) {
            // The reply returns the probe's own send time, which is not before the start of the
            // test and therefore counts.
            const uint32_t sent = word(probes[size_t(i)].second, 16);
            deliver(peer, trace(sent, sent + 3, sent + 3));
        }
        EXPECT_EQ(test.nReceived.load(), uint32_t(c.answered));
        if (c.answered == 35) {
            // A repeated reply beyond the probes sent is not counted.
            deliver(peer, trace(last, last + 1, last + 1));
            EXPECT_EQ(test.nReceived.load(), 35u);
        }
        if (c.completeAfterLast == 0) {
            // Read before isComplete is called, which shows that the last reply sets the flag by
            // itself.
            EXPECT_TRUE(test.bComplete.load());
            EXPECT_TRUE(test.isComplete());
        } else {
            EXPECT_FALSE(test.isComplete());
            // With replies missing, the test waits until more than 400 ms have passed since the
            // last probe: at exactly 400 it is still open, at 401 it is complete.
            dbtest::SteppedClock::now() = last + 400;
            EXPECT_FALSE(test.isComplete());
            dbtest::SteppedClock::now() = last + c.completeAfterLast;
            EXPECT_TRUE(test.isComplete());
        }
        // The watcher ends with this pass of the loop, and the next case needs the tag free.
        EXPECT_TRUE(client.removeWatcher(&test));
    }
}

TEST_F(Watchers, TheDirectPathTestAnswersThePeersProbes)
{
    cP2PConditionTestWatcher test;
    ASSERT_NE(client.addWatcher(&test), nullptr);
    deliver(peer, trace(777, 0xFFFFFFFFu, 0xFFFFFFFFu));
    const auto answers = peer.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(word(answers[0].first, 16), 777u);
    EXPECT_EQ(word(answers[0].first, 20), dbtest::SteppedClock::read());
    // Only replies are counted; a probe from the peer is answered without touching the result of
    // the own test.
    EXPECT_EQ(test.nReceived.load(), 0u);
    // The watchers' checks: a stranger's address, a short datagram of the tag.
    Endpoint stranger(0x7F000003u);
    deliver(stranger, trace(777, 0xFFFFFFFFu, 0xFFFFFFFFu));
    // 64 bytes with a size field of 48. The client lets a datagram longer than its size field
    // through, so it is the watcher that has to refuse the wrong length.
    std::vector<uint8_t> longer = trace(777, 0xFFFFFFFFu, 0xFFFFFFFFu);
    longer.resize(64);
    deliver(peer, longer);
    EXPECT_TRUE(peer.drain().empty());
    EXPECT_EQ(test.nRefused.load(), 2u);
    EXPECT_TRUE(client.removeWatcher(&test));
}

TEST_F(Watchers, OnlineTracesAreCheckedDecipheredAndAnswered)
{
    cGameSession session;
    // The watcher finds ids and key through the session's match interface, so session, interface
    // and key are all set before the first delivery.
    cGameSession::_pInstance = &session;
    cMatchInterfaceQuarnet match;
    match.pUdp = new Torv_UDP_Match;
    match.pUdp->nOwnId = 0x1111;
    match.pUdp->nPeerId = 0x2222;
    match.pUdp->setKey(kKEY);
    session.setMatchInterface(&match);
    cUDPTraceWatcher watcher;
    ASSERT_NE(client.addWatcher(&watcher), nullptr);

    // Takes the sender's id first and the receiver's second. Only the 32 bytes from 16 on, two
    // cipher blocks, are enciphered; the header with the ids stays readable, which is what allows
    // the ids to be checked first.
    auto enciphered = [&](std::vector<uint8_t> p, uint32_t first, uint32_t second) {
        nuvo::storeLE<uint32_t>(p.data() + 8, first);
        nuvo::storeLE<uint32_t>(p.data() + 12, second);
        const std::vector<uint8_t> payload(p.begin() + 16, p.end());
        const std::vector<uint8_t> wire = dbtest::opensslEcb(true, kKEY, payload);
        std::copy(wire.begin(), wire.end(), p.begin() + 16);
        return p;
    };
    auto plain = [&](std::vector<uint8_t> p) {
        const std::vector<uint8_t> payload(p.begin() + 16, p.end());
        const std::vector<uint8_t> clear = dbtest::opensslEcb(false, kKEY, payload);
        std::copy(clear.begin(), clear.end(), p.begin() + 16);
        return p;
    };
    dbtest::SteppedClock::now() = 30000;
    // From the peer 0x2222 to the own id 0x1111. The answer must carry them the other way round.
    deliver(peer, enciphered(trace(4444, 0xFFFFFFFFu, 0xFFFFFFFFu), 0x2222, 0x1111));
    const auto answers = peer.drain();
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<uint8_t> answer = plain(answers[0].first);
    EXPECT_EQ(word(answer, 8), 0x1111u);
    EXPECT_EQ(word(answer, 12), 0x2222u);
    EXPECT_EQ(word(answer, 16), 4444u);
    // Unlike the hole-punching answer, which puts the clock in both fields, this one returns the
    // request's stamp at 20 and the clock at 24.
    EXPECT_EQ(word(answer, 20), 0xFFFFFFFFu) << "the request's stamp as the echo";
    EXPECT_EQ(word(answer, 24), 30000u) << "turn-around";
    uint8_t got[48];
    EXPECT_FALSE(watcher.getData(got)) << "a request is consumed";

    // A real echo time makes this a reply, so it is queued in deciphered form instead of being
    // answered.
    deliver(peer, enciphered(trace(29000, 29900, 29950), 0x2222, 0x1111));
    ASSERT_TRUE(watcher.getData(got));
    EXPECT_EQ(nuvo::loadLE<uint32_t>(got + 16), 29000u) << "deciphered";
    EXPECT_EQ(nuvo::loadLE<uint32_t>(got + 20), 29900u);
    // The builder left this field zero; the watcher writes its clock there before queueing.
    EXPECT_EQ(nuvo::loadLE<uint32_t>(got + 28), 30000u) << "arrival time";

    // A stranger's id is refused before anything is deciphered or answered.
    deliver(peer, enciphered(trace(4444, 0xFFFFFFFFu, 0xFFFFFFFFu), 0x3333, 0x1111));
    EXPECT_TRUE(peer.drain().empty());
    EXPECT_FALSE(watcher.getData(got));
    EXPECT_EQ(watcher.nRefused.load(), 1u);

    EXPECT_TRUE(client.removeWatcher(&watcher));
    // The session, the interface and the client pointer are detached while all of them still
    // exist.
    session.setMatchInterface(nullptr);
    cGameSession::_pInstance = nullptr;
    // The interface would delete the client it did not make (TearDown destroys it).
    cUDPClient::_pInstance = nullptr;
}

TEST_F(Watchers, RegistrationKeepAliveAndFirstPacketSends)
{
    Endpoint second;
    client.setLastSender(second.host);
    ASSERT_TRUE(client.sendRegistrationSend(0x4242));
    // Separates the two registrations, so the times in the table show which packet came from which
    // call.
    dbtest::SteppedClock::advance(5);
    ASSERT_TRUE(client.sendRegistrationRecv(0x4242));
    ASSERT_TRUE(client.sendHolePunching_SV(0x4242));
    ASSERT_EQ(client.send_KeepAlive(&server.host, 0x4242), 16);
    ASSERT_TRUE(client.sendFirstPacket(0x4242));
    const auto atServer = server.drain();
    ASSERT_EQ(atServer.size(), 3u);
    struct Want
    {
        uint16_t tag, size, kind;
        uint32_t time;
        bool fromReceiveSocket;
    };
    // The hole-punching packet goes to the last sender and the first packet to the peer, so three
    // of the five reach the server. The second registration leaves from the receive socket, so
    // that the server sees the port the client listens on.
    const Want wants[] = {
        {0x5052, 24, 1, 20000, false}, {0x5052, 24, 2, 20005, true}, {0x4B41, 16, 0, 0, false}};
    for (size_t i = 0; i < 3; ++i) {
        const std::vector<uint8_t>& p = atServer[i].first;
        ASSERT_EQ(p.size(), wants[i].size) << i;
        EXPECT_EQ(nuvo::loadLE<uint16_t>(p.data()), wants[i].tag) << i;
        // These packets go out with a zero stamp; the stamping of send does not apply to them.
        EXPECT_EQ(word(p, 4), 0u) << i << ": stamp";
        EXPECT_EQ(word(p, 8), 0x4242u) << i;
        EXPECT_EQ(word(p, 12), 0x4242u) << i;
        if (wants[i].tag == 0x5052) {
            EXPECT_EQ(nuvo::loadLE<uint16_t>(p.data() + 16), wants[i].kind) << i;
            EXPECT_EQ(word(p, 20), wants[i].time) << i;
        }
        EXPECT_EQ(atServer[i].second == client.receivePort(), wants[i].fromReceiveSocket) << i;
    }
    const auto atSecond = second.drain();
    ASSERT_EQ(atSecond.size(), 1u) << "hole punching to the server's last sender";
    EXPECT_EQ(nuvo::loadLE<uint16_t>(atSecond[0].first.data() + 16), 2);
    EXPECT_EQ(word(atSecond[0].first, 20), 0u);
    EXPECT_EQ(atSecond[0].second, client.receivePort());
    const auto atPeer = peer.drain();
    ASSERT_EQ(atPeer.size(), 1u);
    EXPECT_EQ(atPeer[0].first.size(), 32u);
    EXPECT_EQ(nuvo::loadLE<uint16_t>(atPeer[0].first.data()), 0x5047);
    EXPECT_EQ(atPeer[0].second, client.receivePort());
    EXPECT_EQ(client.nKeepAliveCount.load(), 1u);
    EXPECT_EQ(client.nLastSendTime.load(), 20005u);
    EXPECT_FALSE(client.bSentSinceCheck.load()) << "only send marks it";

    // The registration watcher queues the server's answers only.
    cUDPRegistrationWatcher registration;
    ASSERT_NE(client.addWatcher(&registration), nullptr);
    // An own registration packet turned into an answer: the client's 24 bytes are reused and only
    // the field at 18 is changed.
    std::vector<uint8_t> reply = atServer[1].first;
    nuvo::storeLE<uint16_t>(reply.data() + 18, 3);
    deliver(peer, reply);
    Endpoint stranger(0x7F000003u);
    deliver(stranger, reply);
    uint8_t got[24];
    // The sender check compares the address and not the port, so the peer passes as the server.
    // Two packets were delivered and just one can be read.
    EXPECT_TRUE(registration.getData(got)) << "the peer shares the server's address here";
    EXPECT_FALSE(registration.getData(got)) << "a stranger's is refused";
    EXPECT_TRUE(client.removeWatcher(&registration));
}

TEST_F(Watchers, TheReceivePortFollowsTheFixedPortFlag)
{
    // Without a machine instance the given port is returned unchanged.
    EXPECT_EQ(cUDPClient::receivePortFor(12349), 12349) << "no machine: fixed";
    cSystem machine;
    cSystem::_pInstance = &machine;
    EXPECT_EQ(cUDPClient::receivePortFor(12349), 12349) << "the flag is on by default";
    // With the flag off the result comes from the machine's seat and the given 12349 is not used;
    // seat 3 gives 10048.
    machine._ucFixedPort = 0;
    machine._config.setSeat(3); // B1
    EXPECT_EQ(cUDPClient::receivePortFor(12349), 10048);
    cSystem::_pInstance = nullptr;
}

} // namespace
} // namespace udp_match_watchers_test
