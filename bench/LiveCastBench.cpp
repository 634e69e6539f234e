// The live race's watcher on the watch thread: 64 live-cast packets judged and put into both
// cars' rings (cUDPVLWatcher::take, what onReceive does with each datagram; the two cars of a
// race share one ring, so each packet is filed once) against a memcpy of the same packets into
// two plain arrays of 64 slots (one copy per car), against one such copy per packet, and against
// two mutex rings' inserts (cRingQueueBuffer::add, a lock each) without the judgement. Counters
// per packet: take_ns, memcpy_ns, memcpy_once_ns, ring_ns; take_over_memcpy (aim: within 3),
// take_over_memcpy_once, take_over_ring. Medians of per-iteration times.
#include "bench/BenchStats.h"
#include "app/cRingQueueBuffer.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "seq/replay/cUDPVLWatcher.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr int kPACKETS = 64;
constexpr uint32_t kPAIR = 0x0100007Fu;

void BM_LiveCastReceive(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> packets(kPACKETS, std::vector<uint8_t>(152));
    for (int i = 0; i < kPACKETS; ++i) {
        pktVehicleTolva cars[2];
        for (int k = 0; k < 2; ++k) {
            cars[k].raceTime = 1000 + 16 * i;
            cars[k].position[0] = float(k);
            cars[k].position[2] = float(i);
        }
        writeLiveCast(cars, packets[size_t(i)].data());
    }
    cLiveNetCar first(0), second(1);
    cUDPVLWatcher watcher(kPAIR);
    watcher.setCars(&first, &second, 2);
    static uint8_t rings[2][kPACKETS][152];
    cRingQueueBuffer plain[2] = {cRingQueueBuffer(152, kPACKETS), cRingQueueBuffer(152, kPACKETS)};
    static uint8_t once[kPACKETS][152];
    std::vector<double> ours, theirs, single, inserts;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const std::vector<uint8_t>& p : packets)
            watcher.take(p.data(), 152, 152, kPAIR);
        const auto t1 = Clock::now();
        for (int i = 0; i < kPACKETS; ++i)
            for (int k = 0; k < 2; ++k)
                std::memcpy(rings[k][i], packets[size_t(i)].data(), 152);
        benchmark::DoNotOptimize(rings);
        const auto t2 = Clock::now();
        for (const std::vector<uint8_t>& p : packets)
            for (cRingQueueBuffer& ring : plain)
                ring.add(p.data(), 152);
        const auto t3 = Clock::now();
        for (int i = 0; i < kPACKETS; ++i)
            std::memcpy(once[i], packets[size_t(i)].data(), 152);
        benchmark::DoNotOptimize(once);
        const auto t4 = Clock::now();
        ours.push_back(secondsBetween(t0, t1));
        theirs.push_back(secondsBetween(t1, t2));
        inserts.push_back(secondsBetween(t2, t3));
        single.push_back(secondsBetween(t3, t4));
    }
    if (watcher.droppedCount.load() != 0)
        state.SkipWithError("the watcher dropped a whole packet");
    const double o = median(ours) / kPACKETS, r = median(theirs) / kPACKETS;
    const double n = median(inserts) / kPACKETS;
    const double c = median(single) / kPACKETS;
    state.counters["take_ns"] = o * 1e9;
    state.counters["memcpy_ns"] = r * 1e9;
    state.counters["memcpy_once_ns"] = c * 1e9;
    state.counters["take_over_memcpy_once"] = c > 0.0 ? o / c : 0.0;
    state.counters["ring_ns"] = n * 1e9;
    state.counters["take_over_memcpy"] = r > 0.0 ? o / r : 0.0;
    state.counters["take_over_ring"] = n > 0.0 ? o / n : 0.0;
}
BENCHMARK(BM_LiveCastReceive)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
