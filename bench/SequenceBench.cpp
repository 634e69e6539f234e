// One frame of the sequence manager, routine(false), over 64 registered, running sequences with
// empty hooks and no hooks to the layers above: the pass order rebuilt and sorted, the
// termination pass, and the tick, update and draw passes. Argument 0: every sequence at the
// default priority (the sort's one pass finds nothing to swap); 1: priorities scattered over the
// slots, so that the bubble sort reorders the whole table every frame. Reference in the same run: a plain
// loop making the same 3 x 64 stub calls on the same sequences, without the manager's
// bookkeeping. Counters: "us_per_frame" (median per-frame time), "frame_share" (that time over a
// 60 Hz frame of 16.67 ms; the aim is below 0.01) and "ratio" (routine over the plain loop).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/cSequence.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "bench/BenchStats.h"

namespace {

constexpr int kSequences = 64;
constexpr int kFramesPerSample = 100;
// Samples a run takes. The time reported is one frame's, so left to its own count Google
// Benchmark would take hundreds of thousands of samples to add up its minimum time, each costing
// 200 frames of both sides; this many give a steady median in a fraction of a second.
constexpr int kSamples = 2000;
constexpr double kFrameSeconds = 1.0 / 60.0;

void BM_SequenceRoutineVsPlainStubLoop(benchmark::State& state)
{
    g_sequenceHooks = {};
    cSequenceManager manager;
    std::vector<cSequence*> sequences;
    for (int i = 0; i < kSequences; ++i) {
        cSequence* seq = new cSequence;
        if (state.range(0) != 0)
            seq->priority = 40 + (i * 7) % 30;
        if (manager.regist(seq, i < 8 ? -1 : i % 8) < 0) {
            state.SkipWithError("registration refused");
            return;
        }
    }
    manager.routine(false); // every sequence created and running
    for (int i = 0; i < manager.orderCount; ++i)
        sequences.push_back(manager.get(manager.order[i]));
    if (manager.orderCount != kSequences) {
        state.SkipWithError("not every sequence is in the pass order");
        return;
    }

    std::vector<double> routineTimes;
    std::vector<double> loopTimes;
    for (auto _ : state) {
        const auto t0 = benchstats::Clock::now();
        for (int f = 0; f < kFramesPerSample; ++f) {
            manager.routine(false);
            benchmark::ClobberMemory();
        }
        const auto t1 = benchstats::Clock::now();
        for (int f = 0; f < kFramesPerSample; ++f) {
            for (cSequence* seq : sequences)
                seq->stubTick(nullptr);
            for (cSequence* seq : sequences)
                seq->stubUpdate(nullptr);
            for (cSequence* seq : sequences)
                seq->stubDraw(nullptr);
            benchmark::ClobberMemory();
        }
        const auto t2 = benchstats::Clock::now();
        routineTimes.push_back(benchstats::secondsBetween(t0, t1) / kFramesPerSample);
        loopTimes.push_back(benchstats::secondsBetween(t1, t2) / kFramesPerSample);
        state.SetIterationTime(benchstats::secondsBetween(t0, t1) / kFramesPerSample);
    }
    if (manager.orderCount != kSequences)
        state.SkipWithError("a sequence was lost");
    const double routine = benchstats::median(routineTimes);
    const double loop = benchstats::median(loopTimes);
    state.counters["us_per_frame"] = routine * 1e6;
    state.counters["us_per_plain_loop"] = loop * 1e6;
    state.counters["frame_share"] = routine / kFrameSeconds;
    state.counters["ratio"] = loop > 0 ? routine / loop : 0;
}

} // namespace

BENCHMARK(BM_SequenceRoutineVsPlainStubLoop)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kSamples);

BENCHMARK_MAIN();
