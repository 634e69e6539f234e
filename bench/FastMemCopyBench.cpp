// fastMemCopy against the C library's memcpy, on the same buffers, for blocks from 64 bytes to
// 16 MiB, with a 16-byte aligned and an unaligned destination. Compare the two medians per row.
#include "core/nuvoset/Platform.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// A source and a destination of the largest size, 16-byte aligned, touched once so that the
// first measurement does not pay for page faults.
struct Buffers
{
    static constexpr size_t kLargest = size_t(16) << 20;
    unsigned char* source;
    unsigned char* destination;

    Buffers()
        : source(static_cast<unsigned char*>(nuvo::Platform::raw_malloc(kLargest + 64))),
          destination(static_cast<unsigned char*>(nuvo::Platform::raw_malloc(kLargest + 64)))
    {
        std::memset(source, 0x5A, kLargest + 64);
        std::memset(destination, 0, kLargest + 64);
    }
    ~Buffers()
    {
        nuvo::Platform::raw_free(source);
        nuvo::Platform::raw_free(destination);
    }
};

Buffers& buffers()
{
    static Buffers shared;
    return shared;
}

template <bool FAST>
void copyBench(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const size_t offset = static_cast<size_t>(state.range(1));
    unsigned char* destination = buffers().destination + offset;
    const unsigned char* source = buffers().source;
    for (auto _ : state) {
        if constexpr (FAST)
            nuvo::Platform::fastMemCopy(destination, source, size);
        else
            std::memcpy(destination, source, size);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"bytes", "dst_offset"});
    for (int64_t size = 64; size <= (int64_t(16) << 20); size *= 4) {
        bench->Args({size, 0});
        bench->Args({size, 3});
    }
}

void BM_fastMemCopy(benchmark::State& state)
{
    copyBench<true>(state);
}

void BM_memcpy(benchmark::State& state)
{
    copyBench<false>(state);
}

} // namespace

BENCHMARK(BM_fastMemCopy)->Apply(sizes);
BENCHMARK(BM_memcpy)->Apply(sizes);

BENCHMARK_MAIN();
