// Datagrams through the UDP client's dispatch into the matching's watchers and the online
// match interface's checks and cipher. Input: [trace watcher kind: 0 trace, 1 hole punching,
// 2 direct-path test] then records of [sender: bit 0 a stranger, else the peer; bit 1 sent as
// it is, else as the peer sends it][u16 length, little-endian][bytes]. The peer enciphers a
// datagram of an enciphered kind (its whole blocks after the header, under the match key), but
// for its hole-punching and direct-path traces, which go out plain: so the watchers read what
// the bytes say. Each goes to the client's receive
// socket and through one watch pass; then every queue is emptied, each packet taken checked
// (isTORV_udp) and deciphered (decode_udp) at its length. The direct-path test never counts more
// replies than probes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "fuzz/UdpCipherFuzz.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cUDPClient.h"
#include "net/cUDPMatchWatchers.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"

namespace {

const unsigned char kKEY[16] = {0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45,
                                0x23, 0x53, 0x60, 0x28, 0x74, 0x71, 0x35, 0x26};
constexpr uint32_t kCLIENT = 0x7F000002u;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "udp_dispatch: %s\n", what);
    std::abort();
}

struct Rig
{
    cUDPSocket peer, stranger, server;
    cUDPClient client;
    cHostEntry to;
    bool ready = false;

    Rig()
    {
        if (peer.open() || !peer.bindTo(0, cHostEntry::kLOOPBACK) || stranger.open()
            || !stranger.bindTo(0, 0x7F000003u) || server.open()
            || !server.bindTo(0, cHostEntry::kLOOPBACK))
            return;
        client.initialize();
        client.nBindAddress = kCLIENT;
        cHostEntry serverHost;
        serverHost.set(cHostEntry::kLOOPBACK, server.localPort());
        client.create(serverHost, serverHost);
        if (client.receivePort() == 0)
            return;
        cHostEntry peerHost;
        peerHost.set(cHostEntry::kLOOPBACK, peer.localPort());
        client.setPeerHost(peerHost);
        to.set(kCLIENT, client.receivePort());
        ready = true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto rig = std::make_unique<Rig>();
    if (!rig->ready)
        return 0;
    cUDPClient::_pInstance = &rig->client;
    cGameSession session;
    cGameSession::_pInstance = &session;
    auto match = std::make_unique<cMatchInterfaceQuarnet>();
    match->pUdp = new Torv_UDP_Match;
    match->pUdp->nOwnId = 0x1111;
    match->pUdp->nPeerId = 0x2222;
    match->pUdp->setKey(kKEY);
    session.setMatchInterface(match.get());

    cUDPPingWatcher ping;
    cUDPRegistrationWatcher registration;
    cUDPWatcher cars(Torv_UDP_Match::kTAG_VM, 112);
    cUDPTraceWatcher trace;
    cUDPHolePunchingWatcher punch;
    cP2PConditionTestWatcher test;
    cUDPWatcher* traces[3] = {&trace, &punch, &test};
    cUDPWatcher* traceWatcher = traces[data[0] % 3];
    cUDPClient& client = rig->client;
    for (cUDPNotifier* w : {static_cast<cUDPNotifier*>(&ping), static_cast<cUDPNotifier*>(&registration),
                            static_cast<cUDPNotifier*>(&cars), static_cast<cUDPNotifier*>(traceWatcher)})
        client.addWatcher(w);
    // A few probes out, so that replies can be counted.
    for (int i = 0; i < 5; ++i)
        test.sendTrace();

    size_t at = 1;
    int datagrams = 0;
    while (at + 3 <= size && datagrams < 64) {
        const uint8_t who = data[at] & 1;
        const bool asItIs = (data[at] & 2) != 0;
        size_t length = size_t(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        if (length > size - at)
            length = size - at;
        if (length > size_t(cUDPClient::kMAX_DATAGRAM))
            length = size_t(cUDPClient::kMAX_DATAGRAM);
        cUDPSocket& from = who == 0 ? rig->peer : rig->stranger;
        std::vector<uint8_t> datagram(data + at, data + at + length);
        const bool plainTrace = traceWatcher != &trace && length >= 2
                                && nuvo::loadLE<uint16_t>(datagram.data()) == cUDPClient::kTAG_TRACE;
        if (!asItIs && !plainTrace)
            fuzzsupport::encipherAsPeer(datagram, kKEY);
        if (from.sendTo(rig->to, datagram.data(), long(length)) == long(length)) {
            for (int i = 0; i < 200 && !client.pollOnce(); ++i) {
            }
        }
        at += length;
        ++datagrams;
        if (test.nReceived.load() > test.nSent.load())
            fail("more replies than probes");
    }
    uint8_t packet[cUDPClient::kMAX_DATAGRAM];
    for (cUDPWatcher* w : {static_cast<cUDPWatcher*>(&ping), static_cast<cUDPWatcher*>(&registration),
                           &cars, traceWatcher}) {
        while (w->getData(packet)) {
            const long length = w->nDataSize;
            if (match->acceptPacket(packet, length))
                match->decodePacket(packet, length);
            Torv_UDP_Match::isTORV_udp(packet, length, 0x1111, 0x2222);
        }
    }
    for (cUDPNotifier* w : {static_cast<cUDPNotifier*>(&ping), static_cast<cUDPNotifier*>(&registration),
                            static_cast<cUDPNotifier*>(&cars), static_cast<cUDPNotifier*>(traceWatcher)})
        client.removeWatcher(w);
    // The raw bytes as a packet of the largest kind.
    uint8_t raw[Torv_UDP_Match::kMAX_PACKET] = {};
    const size_t n = size - 1 < sizeof raw ? size - 1 : sizeof raw;
    std::memcpy(raw, data + 1, n);
    match->decodePacket(raw, long(n));
    match->encodePacket(raw);

    session.setMatchInterface(nullptr);
    cGameSession::_pInstance = nullptr;
    cUDPClient::_pInstance = nullptr;
    match.reset();
    return 0;
}
