// The battle packets' per-frame costs on the condition select's two sides, each against a
// reference in the same iterations, online (the match's cipher on every packet):
//   chooser: one frame's packet: the choice rebuilt from its fields, the packet written,
//   enciphered by the match interface and sent through the UDP client to a socket on loopback,
//   against a memcpy of the same 48 bytes and a plain sendto of them to the same socket.
//   Counters ours_us, reference_us, ratio (aim: within 2).
//   waiter: 64 queued packets taken from the watcher's ring, each deciphered, read and checked
//   against the offered courses, against recvfrom of the same 64 datagrams from a socket and a
//   memcpy of each. The ring and the socket are filled before each side, untimed. Counters as
//   above (aim: within 2).
//   goal merge: one mergeGoal; counter frame_percent of a 60 Hz frame (aim: under 1).
// Medians of per-iteration times.
#include <arpa/inet.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchStats.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "seq/battle/GoalMerge.h"
#include "seq/battle/cBattlePacketWatchers.h"

namespace {

using namespace battle;

constexpr int kQUEUED = 64;
constexpr double kFRAME_SECONDS = 1.0 / 60.0;
const unsigned char kKEY[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

struct Bench
{
    cMatchInterfaceQuarnet ours;
    Torv_UDP_Match theirs;
    cUDPClient client;
    cUDPSocket listener;
    cUDPSocket plain;
    cHostEntry toListener;
    sBattlePeer peer;
    sSelectionOffer offer;
    bool ready = false;

    Bench()
    {
        ours.pUdp = new Torv_UDP_Match;
        ours.pUdp->nOwnId = 0x21;
        ours.pUdp->nPeerId = 0x12;
        ours.pUdp->setKey(kKEY);
        theirs.nOwnId = 0x12;
        theirs.nPeerId = 0x21;
        theirs.setKey(kKEY);
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry any;
        any.set(cHostEntry::kLOOPBACK, 0);
        client.create(any, any); // no job queue: nothing is read behind the benchmark's back
        listener.open();
        listener.bindTo(0, cHostEntry::kLOOPBACK);
        plain.open();
        toListener.set(cHostEntry::kLOOPBACK, listener.localPort());
        client.setPeerHost(toListener);
        ready = battlePeerFor(&ours, toListener, 0, &peer);
        for (int i = 0; i < 16; ++i)
            offer.offer(i, i % 4);
    }
    ~Bench()
    {
        // The interface's cleanup deletes the current UDP client: this one is not it.
        cUDPClient::_pInstance = nullptr;
    }
    void drain()
    {
        uint8_t buffer[256];
        cHostEntry from;
        while (listener.receiveFrom(&from, buffer, sizeof buffer) > 0) {
        }
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

// 64 enciphered packets as the peer sends them, each with the receive record in front.
std::vector<std::vector<uint8_t>> peerDatagrams(Bench& b)
{
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < kQUEUED; ++i) {
        sCourseSelection s;
        s.frameTime = uint32_t(i);
        s.choice = packCourseChoice({uint8_t(i % 16), uint8_t((i % 16) % 4), 0, 1, 0});
        s.phase = PHASE_CHOOSING;
        s.music = 3;
        uint8_t bytes[kCOURSE_SELECT_BUFFER];
        writeCourseSelection(s, bytes);
        const long n = b.theirs.encode_udp(bytes);
        std::vector<uint8_t> d(sizeof(sUDPReceiveRecord) + size_t(n));
        sUDPReceiveRecord record;
        record.address = htonl(cHostEntry::kLOOPBACK);
        record.port = 0;
        record.size = uint32_t(kCOURSE_SELECT_BYTES);
        record.clock = 0;
        std::memcpy(d.data(), &record, sizeof record);
        std::memcpy(d.data() + sizeof record, bytes, size_t(n));
        out.push_back(std::move(d));
    }
    return out;
}

void BM_ChooserFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("no match key");
        return;
    }
    uint8_t reference[kCOURSE_SELECT_BUFFER] = {};
    uint8_t copy[kCOURSE_SELECT_BUFFER];
    uint32_t frame = 0;
    long sent = 0;
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state, [&] { b.drain(); },
        [&] {
            sCourseSelection s;
            s.frameTime = ++frame;
            s.choice = packCourseChoice({uint8_t(frame & 15), 1, 0, 1, 0});
            s.phase = PHASE_CHOOSING;
            uint8_t bytes[kCOURSE_SELECT_BUFFER];
            writeCourseSelection(s, bytes);
            sent += sendBattlePacket(bytes, kCOURSE_SELECT_BYTES, &b.ours, &b.client, b.toListener);
        },
        [&] {
            std::memcpy(copy, reference, sizeof copy);
            benchmark::DoNotOptimize(copy);
            sent += b.plain.sendTo(b.toListener, copy, kCOURSE_SELECT_BUFFER);
        });
    benchmark::DoNotOptimize(sent);
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_ChooserFrame)->Iterations(2000)->UseRealTime();

void BM_WaiterFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("no match key");
        return;
    }
    cCourseSelectWatcher watcher(b.peer);
    watcher.init();
    const std::vector<std::vector<uint8_t>> datagrams = peerDatagrams(b);
    cUDPSocket source;
    source.open();
    uint32_t taken = 0;
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state,
        [&] {
            for (const std::vector<uint8_t>& d : datagrams) {
                watcher.notify(d.data(), long(d.size() - sizeof(sUDPReceiveRecord)));
                source.sendTo(b.toListener, d.data() + sizeof(sUDPReceiveRecord),
                              long(d.size() - sizeof(sUDPReceiveRecord)));
            }
        },
        [&] {
            sCourseSelection s;
            while (watcher.takeSelection(&b.ours, b.offer, &s))
                ++taken;
        },
        [&] {
            uint8_t buffer[256];
            uint8_t copy[kCOURSE_SELECT_BUFFER];
            cHostEntry from;
            for (int i = 0; i < kQUEUED; ++i) {
                const long n = b.listener.receiveFrom(&from, buffer, sizeof buffer);
                if (n > 0)
                    std::memcpy(copy, buffer, size_t(n) < sizeof copy ? size_t(n) : sizeof copy);
                benchmark::DoNotOptimize(copy);
            }
        });
    benchmark::DoNotOptimize(taken);
    if (watcher.counts.droppedBody.load() != 0)
        state.SkipWithError("the waiter refused a packet of its own peer");
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_WaiterFrame)->Iterations(500)->UseRealTime();

void BM_GoalMerge(benchmark::State& state)
{
    sGoalRecord own;
    own.total[0] = 61000;
    own.total[1] = 61500;
    own.difference = 12.0f;
    sGoalRecord peer = own;
    std::vector<double> times;
    uint32_t sum = 0;
    for (auto _ : state) {
        peer.total[0] = 61000 + (sum & 511);
        const auto t0 = benchstats::Clock::now();
        const sGoalMerge m = mergeGoal(own, peer);
        const auto t1 = benchstats::Clock::now();
        sum += m.result.total[0];
        times.push_back(benchstats::secondsBetween(t0, t1));
    }
    benchmark::DoNotOptimize(sum);
    const double median = benchstats::median(std::move(times));
    state.counters["merge_us"] = median * 1e6;
    state.counters["frame_percent"] = median / kFRAME_SECONDS * 100.0;
}
BENCHMARK(BM_GoalMerge)->Iterations(20000)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
