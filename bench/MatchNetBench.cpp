// The online matching's per-packet costs, each against a reference in the same iterations.
//   cipher: encodePacket then decodePacket of a versus car-state packet (96 enciphered bytes)
//   through the online match interface, 1000 packets an iteration, against OpenSSL's EVP
//   AES-128-ECB enciphering and deciphering the same 96 bytes. Counters: ours_ns, openssl_ns,
//   ours_over_openssl (aim: at most 2, i.e. at least 0.5x OpenSSL's speed).
//   dispatch: 1000 trace datagrams read by the UDP client's watch pass and put into a watcher's
//   ring, against recvfrom and a memcpy of the same datagrams. The datagrams are sent untimed, in
//   batches of 200 that the socket buffers hold. Counters: dispatch_ns, recvfrom_ns (per
//   datagram), dispatch_over_recvfrom (aim: within 2).
// Medians of per-iteration times.
#include "bench/BenchStats.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr int kPACKETS = 1000;
constexpr int kBATCH = 200;
const unsigned char kKEY[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_VersusPacketCipher(benchmark::State& state)
{
    cMatchInterfaceQuarnet match;
    match.pUdp = new Torv_UDP_Match;
    match.pUdp->nOwnId = 1;
    match.pUdp->nPeerId = 2;
    match.pUdp->setKey(kKEY);
    uint8_t packet[112] = {};
    nuvo::storeLE<uint16_t>(packet, Torv_UDP_Match::kTAG_VM);
    nuvo::storeLE<uint16_t>(packet + 2, 112);
    for (int i = 16; i < 112; ++i)
        packet[i] = uint8_t(i * 7);
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, kKEY, nullptr);
    EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, kKEY, nullptr);
    EVP_CIPHER_CTX_set_padding(enc, 0);
    EVP_CIPHER_CTX_set_padding(dec, 0);
    uint8_t reference[96];
    std::memcpy(reference, packet + 16, 96);
    std::vector<double> ours, theirs;
    bool equal = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPACKETS; ++i) {
            match.encodePacket(packet);
            match.decodePacket(packet, 112);
        }
        benchmark::DoNotOptimize(packet);
        const auto t1 = Clock::now();
        int len = 0;
        for (int i = 0; i < kPACKETS; ++i) {
            EVP_EncryptUpdate(enc, reference, &len, reference, 96);
            EVP_DecryptUpdate(dec, reference, &len, reference, 96);
        }
        benchmark::DoNotOptimize(reference);
        const auto t2 = Clock::now();
        ours.push_back(secondsBetween(t0, t1));
        theirs.push_back(secondsBetween(t1, t2));
        equal = equal && std::memcmp(packet + 16, reference, 96) == 0;
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    if (!equal)
        state.SkipWithError("the round trips do not give the packet back");
    const double o = median(ours) / kPACKETS, r = median(theirs) / kPACKETS;
    state.counters["ours_ns"] = o * 1e9;
    state.counters["openssl_ns"] = r * 1e9;
    state.counters["ours_over_openssl"] = r > 0 ? o / r : 0;
    cUDPClient::_pInstance = nullptr;
}
BENCHMARK(BM_VersusPacketCipher)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_TraceDispatch(benchmark::State& state)
{
    cUDPClient client;
    client.initialize();
    client.nBindAddress = cHostEntry::kLOOPBACK;
    cHostEntry any;
    any.set(cHostEntry::kLOOPBACK, 0);
    client.create(any, any); // no job queue: the benchmark runs the watch passes
    cUDPWatcher watcher(cUDPClient::kTAG_TRACE, 48);
    watcher.nQueueDepth = kPACKETS;
    client.addWatcher(&watcher);
    cUDPSocket sender, plain;
    sender.open();
    plain.open();
    plain.bindTo(0, cHostEntry::kLOOPBACK);
    cHostEntry toClient, toPlain;
    toClient.set(cHostEntry::kLOOPBACK, client.receivePort());
    toPlain.set(cHostEntry::kLOOPBACK, plain.localPort());
    uint8_t trace[48] = {};
    nuvo::storeLE<uint16_t>(trace, cUDPClient::kTAG_TRACE);
    nuvo::storeLE<uint16_t>(trace + 2, 48);
    std::vector<uint8_t> copies(size_t(kPACKETS) * 48);
    std::vector<double> ours, theirs;
    bool complete = true;
    for (auto _ : state) {
        double o = 0, r = 0;
        for (int batch = 0; batch < kPACKETS / kBATCH; ++batch) {
            for (int i = 0; i < kBATCH; ++i) {
                sender.sendTo(toClient, trace, 48);
                sender.sendTo(toPlain, trace, 48);
            }
            const uint32_t before = watcher.nQueuedCount.load();
            const auto t0 = Clock::now();
            for (int i = 0; i < kBATCH; ++i)
                client.pollOnce();
            const auto t1 = Clock::now();
            uint8_t buffer[cUDPClient::kMAX_DATAGRAM];
            cHostEntry from;
            for (int i = 0; i < kBATCH; ++i) {
                const long n = plain.receiveFrom(&from, buffer, sizeof buffer);
                if (n > 0)
                    std::memcpy(copies.data() + size_t(i) * 48, buffer, size_t(n));
            }
            benchmark::DoNotOptimize(copies.data());
            const auto t2 = Clock::now();
            complete = complete && watcher.nQueuedCount.load() - before == uint32_t(kBATCH);
            o += secondsBetween(t0, t1);
            r += secondsBetween(t1, t2);
            uint8_t drop[48];
            while (watcher.getData(drop)) {
            }
        }
        ours.push_back(o);
        theirs.push_back(r);
    }
    if (!complete)
        state.SkipWithError("a datagram was lost: the batch outgrew the socket buffer");
    client.removeWatcher(&watcher);
    client.destroy();
    const double o = median(ours) / kPACKETS, r = median(theirs) / kPACKETS;
    state.counters["dispatch_ns"] = o * 1e9;
    state.counters["recvfrom_ns"] = r * 1e9;
    state.counters["dispatch_over_recvfrom"] = r > 0 ? o / r : 0;
}
BENCHMARK(BM_TraceDispatch)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
