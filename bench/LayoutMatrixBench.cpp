// ZrMatrixMul on 256 pairs of 4x4 matrices against a plain scalar product summed in the same
// order, (a0 b0j + a1 b1j) + (a2 b2j + a3 b3j), on the same operands. The results are checked
// once to be bit-identical; then both sides alternate within each iteration, and the counters
// are medians of the per-iteration times: ours_us, reference_us and ratio (our time / the
// reference's; the aim is at most 1).
#include "bench/BenchStats.h"
#include "layout/adaptor/ZrMatrix.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kPairs = 256; // 48 KiB of operands and results: cache-resident

// The reference the library's rounding is pinned to. Not inlined, as the library's call is not.
__attribute__((noinline)) void plainProduct(ZrMatrix* r, const ZrMatrix* a, const ZrMatrix* b)
{
    ZrMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i][j] = (a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j])
                        + (a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j]);
    *r = t;
}

void BM_ZrMatrixMulVsPlainProduct(benchmark::State& state)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> value(-8.0f, 8.0f);
    std::vector<ZrMatrix> a(kPairs), b(kPairs), ours(kPairs), reference(kPairs);
    for (int i = 0; i < kPairs; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                a[i].m[r][c] = value(random);
                b[i].m[r][c] = value(random);
            }

    for (int i = 0; i < kPairs; ++i) {
        ZrMatrixMul(&ours[i], &a[i], &b[i]);
        plainProduct(&reference[i], &a[i], &b[i]);
    }
    if (std::memcmp(ours.data(), reference.data(), sizeof(ZrMatrix) * kPairs) != 0) {
        state.SkipWithError("ZrMatrixMul and the plain product differ in their bits");
        return;
    }

    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (auto _ : state) {
        auto begin = benchstats::Clock::now();
        for (int i = 0; i < kPairs; ++i)
            ZrMatrixMul(&ours[i], &a[i], &b[i]);
        benchmark::ClobberMemory();
        auto end = benchstats::Clock::now();
        ourTimes.push_back(benchstats::secondsBetween(begin, end));

        begin = benchstats::Clock::now();
        for (int i = 0; i < kPairs; ++i)
            plainProduct(&reference[i], &a[i], &b[i]);
        benchmark::ClobberMemory();
        end = benchstats::Clock::now();
        referenceTimes.push_back(benchstats::secondsBetween(begin, end));
    }
    benchmark::DoNotOptimize(ours.data());
    benchmark::DoNotOptimize(reference.data());
    const double ourSeconds = benchstats::median(ourTimes);
    const double referenceSeconds = benchstats::median(referenceTimes);
    state.counters["ours_us"] = ourSeconds * 1e6;
    state.counters["reference_us"] = referenceSeconds * 1e6;
    state.counters["ratio"] = referenceSeconds > 0 ? ourSeconds / referenceSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}

} // namespace

BENCHMARK(BM_ZrMatrixMulVsPlainProduct)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
