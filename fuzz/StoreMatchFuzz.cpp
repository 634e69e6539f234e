// In-shop match packets at the match server's execute, from three client sockets on loopback,
// and at a match client's receiveCommand from its server's socket; the client then writes the
// opponent it learnt into a record. Input: records of a sender byte (0-2 a client socket to the
// server, 3 the server's socket to the client), a two-byte length (little-endian) and that many
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "net/cHostEntry.h"
#include "net/cStoreMatch.h"
#include "net/cUDPSocket.h"
#include "player/cPlayerData.h"

namespace {

struct Rig
{
    cStoreMatchServer server;
    cUDPSocket senders[3];
    cUDPSocket fakeServer;
    cStoreMatchClient client;
    cHostEntry serverHost;
    cHostEntry clientHost;
    bool ready = false;

    Rig()
    {
        server.nPort = 0;
        server.allowedLogin[0] = cHostEntry::kLOOPBACK;
        if (server.start(cStoreMatchServer::STARTER_PRIMARY) != 1)
            return;
        serverHost.set(cHostEntry::kLOOPBACK, server.boundPort());
        for (cUDPSocket& s : senders) {
            if (s.open() || !s.bindTo(0, cHostEntry::kLOOPBACK))
                return;
        }
        if (fakeServer.open() || !fakeServer.bindTo(0, cHostEntry::kLOOPBACK))
            return;
        if (!client.connect(cHostEntry::kLOOPBACK, fakeServer.localPort()))
            return;
        client.sendCommand(SMS_ALIVE_QUERY); // gives the client's socket its port
        uint8_t drop[pktSMServer::kBYTES];
        cHostEntry from;
        fakeServer.receiveFrom(&from, drop, sizeof drop);
        clientHost = from;
        ready = clientHost.port() != 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto rig = std::make_unique<Rig>();
    if (!rig->ready)
        return 0;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t who = data[at] & 3;
        const size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        if (who < 3) {
            rig->senders[who].sendTo(rig->serverHost, data + at, long(take));
            rig->server.execute();
        } else {
            rig->fakeServer.sendTo(rig->clientHost, data + at, long(take));
            while (rig->client.receiveCommand() != 0) {
            }
        }
        at += take;
    }
    if (rig->server.nLogins < 0 || rig->server.nLogins > 2)
        std::abort();
    for (const cStoreMatchServer::sSeat& seat : rig->server.seats) {
        if (seat.nSeatState < 0 || seat.nSeatState > 7)
            std::abort();
    }
    const int32_t index = rig->client.nPlayerIndex.load();
    if (index < -1 || index > 1)
        std::abort();
    auto opponent = std::make_unique<cPlayerData>();
    rig->client.setOpponentInfo(opponent.get());
    if (opponent->storyRounds > 99 || opponent->avatarTexture != nullptr
        || opponent->avatarPrintImage != nullptr || opponent->teamSticker.texture != nullptr)
        std::abort();
    return 0;
}
