// The database client's 9 -> 10 exchange on loopback, unpaused (no RSA yields, no sleep between
// steps), against plain blocking sockets moving the same bytes to the same fake server: connect,
// the 72-byte certificate, the 48-byte certification record, the 32-byte request, the 1440-byte
// reply, close. The fake reuses its RSA block and session value, so that the plain run can replay
// the client's recorded bytes; the client then keeps its session key as it does in the field.
// A third run makes the fake send a fresh block each time: the client's RSA step included.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cabinet/cSystem.h"
#include "net/Torv_Database_Client.h"
#include "net/cQuarnetWrapper.h"
#include "tools/netfakes/FakeDbServer.h"
#include "tools/netfakes/ServerKeyGen.h"

namespace {

constexpr const char* kSERIAL = "BNCH-000001";
constexpr uint16_t kPLACE = 0x0777;

// Everything both runs share: keys, the cabinet's identity, the fake, a warmed-up client and the
// bytes it sent.
struct Setup
{
    netfakes::DbKeySet keys;
    std::string keyPath;
    cSystem system;
    cQuarnetWrapper wrapper;
    std::unique_ptr<netfakes::FakeDbServer> server;
    Torv_Database_Client client;
    unsigned char record[48] = {};
    unsigned char request[32] = {};
    bool ready = false;

    Setup()
    {
        char dir[] = "/tmp/netdb_bench_XXXXXX";
        if (!mkdtemp(dir) || !netfakes::generateKeySet(keys))
            return;
        keyPath = std::string(dir) + "/keys.ini";
        if (!netfakes::writeKeyFile(keyPath, keys))
            return;
        std::snprintf(system._szSerialId, sizeof system._szSerialId, "%s", kSERIAL);
        cSystem::_pInstance = &system;
        wrapper.placeId = kPLACE;
        cQuarnetWrapper::_pInstance = &wrapper;
        netfakes::DbExpectation want;
        want.serial = kSERIAL;
        want.placeId = kPLACE;
        server = std::make_unique<netfakes::FakeDbServer>(
            netfakes::FakeDbServer::Protocol::Encrypted, keys, want);
        server->setKeepPayloads(false);
        useKeptBlock(true);
        if (!server->start() || client.loadServerKeys(keyPath.c_str()) != cServerKeys::kRESULT_OK)
            return;
        client.socket._hostEntry.set(INADDR_LOOPBACK, server->port());
        client.crypt.rsa.yield = nullptr;
        if (exchange() != 0)
            return;
        // The record as it went out, and the request (the last thing sent).
        client.session.tcpCipher.EncryptN(client.crypt.record, record, 48);
        std::memcpy(request, client.crypt.sendBuffer, 32);
        ready = true;
    }
    ~Setup()
    {
        server.reset();
        cQuarnetWrapper::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        unlink(keyPath.c_str());
        rmdir(keyPath.substr(0, keyPath.find_last_of('/')).c_str());
    }

    void useKeptBlock(bool kept)
    {
        netfakes::DbConnectionScript script;
        script.reuseBlock = kept;
        script.sessionValue = kept ? 0x600DF00D : -1;
        server->setScripts({script});
    }

    int32_t exchange()
    {
        std::memset(client.requestBuffer, 0, 20);
        client.requestBuffer[0] = 9;
        client.requestBuffer[2] = 0x42;
        client.Start_Command();
        // Unpaused: no 5 ms sleep between steps, only a yield, so that on a busy machine the
        // stepping does not starve the server thread it waits for.
        int32_t result;
        while ((result = client.exe()) == Torv_Database_Client::kRESULT_BUSY)
            std::this_thread::yield();
        return result;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

bool readAll(int fd, unsigned char* out, size_t n)
{
    for (size_t got = 0; got < n;) {
        const ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

void BM_DbExchangeKeptKey(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    s.useKeptBlock(true);
    const uint32_t before = s.client.crypt.rsa.execCount;
    for (auto _ : state) {
        if (s.exchange() != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(s.client.replyBuffer[1439]);
    }
    state.counters["rsa"] = double(s.client.crypt.rsa.execCount - before);
}

void BM_PlainSocketsSameBytes(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    s.useKeptBlock(true);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(s.server->port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned char certificate[72];
    unsigned char reply[1440];
    for (auto _ : state) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
                  && readAll(fd, certificate, 72) && send(fd, s.record, 48, MSG_NOSIGNAL) == 48
                  && send(fd, s.request, 32, MSG_NOSIGNAL) == 32 && readAll(fd, reply, 1440);
        if (fd >= 0)
            close(fd);
        if (!ok) {
            state.SkipWithError("plain exchange failed");
            break;
        }
        benchmark::DoNotOptimize(reply[1439]);
    }
}

void BM_DbExchangeFreshKey(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    s.useKeptBlock(false);
    const uint32_t before = s.client.crypt.rsa.execCount;
    for (auto _ : state) {
        if (s.exchange() != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.counters["rsa"] = double(s.client.crypt.rsa.execCount - before);
    s.useKeptBlock(true);
}

BENCHMARK(BM_DbExchangeKeptKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSocketsSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DbExchangeFreshKey)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
