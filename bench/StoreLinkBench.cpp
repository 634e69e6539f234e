// The in-shop link's two hot paths against their references in the same iterations:
// - the server monitor's processPacket of a linked partner's alive record against a memcpy of
//   the record's 1024 bytes (aim: within 4x);
// - the match server and two clients on loopback from the two logins to the start time, with no
//   sleeps, against plain sendto/recvfrom moving the same 27 datagrams of 1488 bytes between
//   the same kind of sockets (aim: within 3x).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "net/cHostEntry.h"
#include "net/cStoreMatch.h"
#include "net/cStoreServerMonitor.h"
#include "net/cUDPSocket.h"
#include "player/cPlayerData.h"

namespace {

constexpr uint32_t kBOX = 0x0A4D0001u;
constexpr uint32_t kPAIR = 0x0A4D0003u;

sHostStatus record(uint32_t type, uint8_t seat, char group, uint32_t address)
{
    sHostStatus r;
    r.init();
    r.nType = type;
    r.nFlags = sHostStatus::kFLAG_VALID;
    r.ucSeat = seat;
    r.cGroup = group;
    r.nAddress = address;
    r.nTime = uint32_t(cStoreServerMonitor::seconds());
    return r;
}

void BM_AliveRecord(benchmark::State& state)
{
    cSystem machine;
    cSystem::_pInstance = &machine;
    machine._config.setSeat(1);
    cStoreServerMonitor monitor;
    monitor.usPort = 0;
    monitor.nBindAddress = cHostEntry::kLOOPBACK;
    if (monitor.prepare() != 1) {
        state.SkipWithError("no socket");
        return;
    }
    delete monitor.pSocket; // nothing is sent from here
    monitor.pSocket = nullptr;
    cHostEntry box, pair;
    box.set(kBOX, 13346);
    pair.set(kPAIR, 13346);
    const sHostStatus announce = record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX);
    monitor.processPacket(box, &announce, sizeof announce);
    const sHostStatus search = record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kPAIR);
    monitor.processPacket(box, &search, sizeof search);
    const sHostStatus alive = record(HOST_STATUS_ALIVE, 2, 'A', kPAIR);
    for (int i = 0; i < 11; ++i)
        monitor.processPacket(pair, &alive, sizeof alive);
    if (monitor.nLinkState.load() != cStoreMonitor::LINK_LINKED) {
        state.SkipWithError("not linked");
        return;
    }
    alignas(8) uint8_t copy[sHostStatus::kBYTES];
    constexpr int kBATCH = 256;
    const auto times = benchstats::timePaired(
        state,
        [&] {
            for (int i = 0; i < kBATCH; ++i)
                monitor.processPacket(pair, &alive, sizeof alive);
        },
        [&] {
            for (int i = 0; i < kBATCH; ++i) {
                std::memcpy(copy, &alive, sizeof copy);
                benchmark::DoNotOptimize(copy);
                benchmark::ClobberMemory();
            }
        });
    state.counters["ours_ns"] = times.ours / kBATCH * 1e9;
    state.counters["memcpy_ns"] = times.reference / kBATCH * 1e9;
    state.counters["ratio"] = times.reference > 0 ? times.ours / times.reference : 0;
    monitor.destroy();
    cSystem::_pInstance = nullptr;
}
BENCHMARK(BM_AliveRecord)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One match on loopback: the server and two clients stepped on this thread until both have the
// start time.
bool runMatch(cStoreMatchServer& server, cStoreMatchClient (&client)[2], cPlayerData (&player)[2])
{
    server.nPort = 0;
    server.allowedLogin[0] = cHostEntry::kLOOPBACK;
    if (server.start(cStoreMatchServer::STARTER_PRIMARY) != 1)
        return false;
    for (int i = 0; i < 2; ++i) {
        client[i].init();
        client[i].nSeatWord = uint32_t(i);
        client[i].connect(cHostEntry::kLOOPBACK, server.boundPort());
    }
    auto pump = [&](std::atomic<bool> cStoreMatchClient::*flag) {
        for (int spin = 0; spin < 100000; ++spin) {
            server.execute();
            for (cStoreMatchClient& c : client)
                while (c.receiveCommand() != 0) {
                }
            if ((client[0].*flag).load() && (client[1].*flag).load())
                return true;
        }
        return false;
    };
    client[0].login(&player[0]);
    client[1].login(&player[1]);
    if (!pump(&cStoreMatchClient::bLoggedIn))
        return false;
    client[0].entry(&player[0], 0);
    client[1].entry(&player[1], 0);
    if (!pump(&cStoreMatchClient::bOpponentLogin))
        return false;
    client[0].sendCommand(SMS_OFFER_OK);
    client[1].sendCommand(SMS_OFFER_OK);
    if (!pump(&cStoreMatchClient::bOpponentEntry))
        return false;
    client[0].sendCommand(SMS_COURSE_SELECT_READY);
    client[1].sendCommand(SMS_COURSE_SELECT_READY);
    if (!pump(&cStoreMatchClient::bCourseSelectReady))
        return false;
    client[0].sendCourseNumber(2, true);
    if (!pump(&cStoreMatchClient::bCourseDecided))
        return false;
    client[0].sendCommand(SMS_RACE_START_READY);
    client[1].sendCommand(SMS_RACE_START_READY);
    const bool done = pump(&cStoreMatchClient::bStartTime);
    server.shutdown();
    return done;
}

int boundSocket(uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

void BM_LoginToStartTime(benchmark::State& state)
{
    cStoreMatchServer server;
    cStoreMatchClient client[2];
    cPlayerData player[2];
    // The reference: a "server" socket and two "client" sockets moving 13 datagrams up and 14
    // down, each sent and read at once.
    uint16_t ports[3] = {};
    const int fds[3] = {boundSocket(&ports[0]), boundSocket(&ports[1]), boundSocket(&ports[2])};
    auto to = [&](int i) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(ports[i]);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    };
    uint8_t packet[pktSMServer::kBYTES] = {};
    uint8_t in[pktSMServer::kBYTES + 1];
    auto move = [&](int from, int dest) {
        const sockaddr_in address = to(dest);
        ::sendto(fds[from], packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&address),
                 sizeof address);
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        ::recvfrom(fds[dest], in, sizeof in, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    };
    bool ok = true;
    const auto times = benchstats::timePaired(
        state, [&] { ok = runMatch(server, client, player) && ok; },
        [&] {
            for (int up = 0; up < 13; ++up)
                move(1 + (up & 1), 0);
            for (int down = 0; down < 14; ++down)
                move(0, 1 + (down & 1));
        });
    for (int fd : fds)
        ::close(fd);
    if (!ok)
        state.SkipWithError("a match did not reach its start time");
    state.counters["ours_us"] = times.ours * 1e6;
    state.counters["plain_us"] = times.reference * 1e6;
    state.counters["ratio"] = times.reference > 0 ? times.ours / times.reference : 0;
}
BENCHMARK(BM_LoginToStartTime)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
