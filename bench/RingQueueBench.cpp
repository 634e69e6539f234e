// Records of a car packet's size (152 bytes) passed from a producer thread to the main thread:
// through cRingQueueBuffer against a std::mutex-guarded std::deque of the same records, in the
// same iterations. Each side starts its producer, which adds kRECORDS sequence-numbered records,
// and the main thread takes records until it has the last one. Argument: the ring's slots. With
// kRECORDS slots nothing is overwritten, so both sides pass every record (the like-for-like
// figure); with 64, as the car-packet watchers use it, the ring overwrites what a slow reader
// has not taken (its rule) while the deque keeps everything. Counters: "ns_per_record" of each side (median over the
// iterations, per record produced), "ratio" (ring over deque; the aim is at most 1) and
// "ring_lost_share" (records the ring overwrote, over those produced).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/cRingQueueBuffer.h"
#include "bench/BenchStats.h"

namespace {

constexpr uint64_t kRECORDS = 20000;

struct Record
{
    uint64_t sequence;
    uint8_t payload[144];
};

Record recordOf(uint64_t sequence)
{
    Record r;
    r.sequence = sequence;
    std::memset(r.payload, int(sequence & 0xFF), sizeof(r.payload));
    return r;
}

// Seconds to pass the records through the ring; lost receives the overwritten count.
double throughRing(long slots, uint64_t& lost)
{
    cRingQueueBuffer ring(long(sizeof(Record)), slots);
    const auto t0 = benchstats::Clock::now();
    std::thread producer([&ring] {
        for (uint64_t i = 1; i <= kRECORDS; ++i) {
            const Record r = recordOf(i);
            ring.add(&r, long(sizeof(r)));
        }
    });
    Record r{};
    uint64_t last = 0;
    while (last != kRECORDS) {
        if (ring.get(&r))
            last = r.sequence;
        benchmark::DoNotOptimize(r);
    }
    producer.join();
    const auto t1 = benchstats::Clock::now();
    lost = ring.getOverwrittenCount();
    return benchstats::secondsBetween(t0, t1);
}

double throughDeque()
{
    std::mutex lock;
    std::deque<Record> queue;
    const auto t0 = benchstats::Clock::now();
    std::thread producer([&] {
        for (uint64_t i = 1; i <= kRECORDS; ++i) {
            const Record r = recordOf(i);
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(r);
        }
    });
    Record r{};
    uint64_t last = 0;
    while (last != kRECORDS) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!queue.empty()) {
                r = queue.front();
                queue.pop_front();
                last = r.sequence;
            }
        }
        benchmark::DoNotOptimize(r);
    }
    producer.join();
    const auto t1 = benchstats::Clock::now();
    return benchstats::secondsBetween(t0, t1);
}

void BM_RingQueueVsMutexDeque(benchmark::State& state)
{
    std::vector<double> ringTimes;
    std::vector<double> dequeTimes;
    uint64_t lost = 0;
    uint64_t produced = 0;
    for (auto _ : state) {
        uint64_t lostNow = 0;
        const double ring = throughRing(long(state.range(0)), lostNow);
        const double deque = throughDeque();
        lost += lostNow;
        produced += kRECORDS;
        ringTimes.push_back(ring);
        dequeTimes.push_back(deque);
        state.SetIterationTime(ring);
    }
    const double ring = benchstats::median(ringTimes);
    const double deque = benchstats::median(dequeTimes);
    state.counters["ns_per_record"] = ring / double(kRECORDS) * 1e9;
    state.counters["deque_ns_per_record"] = deque / double(kRECORDS) * 1e9;
    state.counters["ratio"] = deque > 0 ? ring / deque : 0;
    state.counters["ring_lost_share"] = produced > 0 ? double(lost) / double(produced) : 0;
}

} // namespace

BENCHMARK(BM_RingQueueVsMutexDeque)
    ->Arg(long(kRECORDS))
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

BENCHMARK_MAIN();
