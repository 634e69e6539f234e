// Solving a layout chunk: VlkSolveChunkVLDA on a generated 8 MiB native-data chunk whose POF0
// table lists a million pointer words, against an unchecked walk of the same table that adds a
// constant to each listed word (relocation in place, as a 32-bit loader would do it). Solving
// checks every listed word instead (position and target inside the chunk) and changes none, so
// each iteration does the whole work again. Both sides alternate within each iteration; the
// counters are medians of the per-iteration times: ours_us, reference_us and ratio (our time /
// the reference's; the aim is at most 1.5).
#include "bench/BenchStats.h"
#include "layout/ZrChunk.h"
#include "tools/layoutgen/LayoutGen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kChunkBytes = 8u << 20;
constexpr uint32_t kPointerWords = 1000000;

// The unchecked walk: the table's codes decoded and each listed word moved by a constant.
__attribute__((noinline)) void relocateUnchecked(uint8_t* base, const uint8_t* table,
                                                 uint32_t constant)
{
    uint32_t length;
    std::memcpy(&length, table, 4);
    const uint8_t* code = table + 4;
    const uint8_t* end = table + length;
    uint8_t* word = base;
    while (code < end) {
        const uint8_t first = *code;
        uint32_t distance;
        switch (first >> 6) {
        case 1:
            distance = first & 0x3Fu;
            code += 1;
            break;
        case 2:
            distance = (uint32_t(first & 0x3Fu) << 8) | code[1];
            code += 2;
            break;
        case 3:
            distance = (uint32_t(first & 0x3Fu) << 24) | (uint32_t(code[1]) << 16)
                       | (uint32_t(code[2]) << 8) | code[3];
            code += 4;
            break;
        default:
            return;
        }
        word += distance * 4;
        uint32_t value;
        std::memcpy(&value, word, 4);
        value += constant;
        std::memcpy(word, &value, 4);
    }
}

void BM_SolveVsUncheckedRelocation(benchmark::State& state)
{
    const layoutgen::Bytes bytes = layoutgen::writeBenchChunk(kChunkBytes, kPointerWords);
    std::vector<uint32_t> ours((bytes.size() + 3) / 4), reference((bytes.size() + 3) / 4);
    std::memcpy(ours.data(), bytes.data(), bytes.size());
    std::memcpy(reference.data(), bytes.data(), bytes.size());
    auto* chunk = reinterpret_cast<ZrChunk*>(ours.data());
    if (VlkSolveChunkVLDA(chunk, bytes.size()) != chunk) {
        state.SkipWithError("the generated chunk does not solve");
        return;
    }
    auto* base = reinterpret_cast<uint8_t*>(reference.data());
    const uint8_t* table = base + chunk->pof0Offset + 28;

    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (auto _ : state) {
        auto begin = benchstats::Clock::now();
        ZrChunk* solved = VlkSolveChunkVLDA(chunk, bytes.size());
        benchmark::DoNotOptimize(solved);
        auto end = benchstats::Clock::now();
        ourTimes.push_back(benchstats::secondsBetween(begin, end));

        begin = benchstats::Clock::now();
        relocateUnchecked(base, table, 0x10000u);
        benchmark::ClobberMemory();
        end = benchstats::Clock::now();
        referenceTimes.push_back(benchstats::secondsBetween(begin, end));
    }
    const double ourSeconds = benchstats::median(ourTimes);
    const double referenceSeconds = benchstats::median(referenceTimes);
    state.counters["ours_us"] = ourSeconds * 1e6;
    state.counters["reference_us"] = referenceSeconds * 1e6;
    state.counters["ratio"] = referenceSeconds > 0 ? ourSeconds / referenceSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kPointerWords * 2);
}

} // namespace

BENCHMARK(BM_SolveVsUncheckedRelocation)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
