// Decompression speed of the LZW and LZSS stream adapters against zlib's inflate on the same
// 16 MiB inputs, counted in output bytes per second. The *VsInflate benchmarks time both in the
// same iterations and report the ratio of the median speeds (ours / inflate) as the counter
// "ratio".
#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapterLZSS.h"
#include "core/morvane/StreamAdapterLZW.h"
#include "tools/samples/CompressionSamples.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kINPUT_SIZE = 16u << 20;

enum Sample { kTEXT = 0, kMESH = 1 };

template <class Adapter>
Bytes compressWith(const Bytes& data)
{
    morvane::MemoryStream target;
    target.initializeWriteBuffer(static_cast<unsigned>(data.size()));
    {
        Adapter adapter;
        adapter.attach(&target, false);
        adapter.initializeWrite();
        adapter.write(data.data(), static_cast<unsigned>(data.size()));
    }
    const auto& written = target.getWriteBuffer();
    return Bytes(written.getPtr(0), written.getPtr(0) + written.getSize());
}

Bytes deflateWith(const Bytes& data)
{
    uLongf length = compressBound(data.size());
    Bytes out(length);
    if (compress2(out.data(), &length, data.data(), data.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "deflate failed\n");
        std::abort();
    }
    out.resize(length);
    return out;
}

struct Corpus
{
    Bytes plain;
    Bytes lzw;
    Bytes lzss;
    Bytes zlib;
};

const Corpus& corpus(Sample sample)
{
    static Corpus corpora[2];
    Corpus& c = corpora[sample];
    if (c.plain.empty()) {
        c.plain = sample == kTEXT ? samples::makeTextLike(kINPUT_SIZE, 1)
                                  : samples::makeMeshLike(kINPUT_SIZE, 1);
        c.lzw = compressWith<morvane::StreamAdapterLZW>(c.plain);
        c.lzss = compressWith<morvane::StreamAdapterLZSS>(c.plain);
        c.zlib = deflateWith(c.plain);
    }
    return c;
}

// One decode of the whole stream into `output`, read in steps of `step` bytes as the file
// system's decoder does. Returns the bytes produced.
template <class Adapter>
size_t decodeWith(const Bytes& compressed, Bytes& output, unsigned step)
{
    auto* source = new morvane::MemoryStream;
    source->initializeReadBuffer(compressed.data(), static_cast<unsigned>(compressed.size()));
    Adapter adapter;
    adapter.initializeRead();
    adapter.attach(source, true);
    size_t total = 0;
    while (total < output.size()) {
        const size_t want = output.size() - total < step ? output.size() - total : step;
        const unsigned got = adapter.read(output.data() + total, static_cast<unsigned>(want));
        total += got;
        if (got < want) {
            break;
        }
    }
    return total;
}

size_t inflateInto(const Bytes& compressed, Bytes& output)
{
    uLongf length = output.size();
    if (uncompress(output.data(), &length, compressed.data(), compressed.size()) != Z_OK) {
        return 0;
    }
    return length;
}

void checkSize(benchmark::State& state, size_t produced, size_t expected)
{
    if (produced != expected) {
        state.SkipWithError("decoded size differs from the input");
    }
}

template <class Adapter, Bytes Corpus::*kStream>
void decodeBenchmark(benchmark::State& state, Sample sample)
{
    const Corpus& c = corpus(sample);
    Bytes output(c.plain.size());
    for (auto _ : state) {
        const size_t produced = decodeWith<Adapter>(c.*kStream, output, 204800);
        benchmark::DoNotOptimize(output.data());
        checkSize(state, produced, c.plain.size());
    }
    if (output != c.plain) {
        state.SkipWithError("decoded bytes differ from the input");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
    state.counters["compressed_ratio"] =
        static_cast<double>((c.*kStream).size()) / static_cast<double>(c.plain.size());
}

void BM_LzwDecode(benchmark::State& state, Sample sample)
{
    decodeBenchmark<morvane::StreamAdapterLZW, &Corpus::lzw>(state, sample);
}

void BM_LzssDecode(benchmark::State& state, Sample sample)
{
    decodeBenchmark<morvane::StreamAdapterLZSS, &Corpus::lzss>(state, sample);
}

void BM_ZlibInflate(benchmark::State& state, Sample sample)
{
    const Corpus& c = corpus(sample);
    Bytes output(c.plain.size());
    for (auto _ : state) {
        const size_t produced = inflateInto(c.zlib, output);
        benchmark::DoNotOptimize(output.data());
        checkSize(state, produced, c.plain.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
    state.counters["compressed_ratio"] =
        static_cast<double>(c.zlib.size()) / static_cast<double>(c.plain.size());
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Ours and inflate alternate within each iteration, after one untimed decode of each, so drifts
// of the machine's speed hit both; the counters are medians of the per-iteration times, so one
// disturbed iteration moves no figure.
template <class Adapter, Bytes Corpus::*kStream>
void versusInflate(benchmark::State& state, Sample sample)
{
    using Clock = std::chrono::steady_clock;
    const Corpus& c = corpus(sample);
    Bytes output(c.plain.size());
    checkSize(state, decodeWith<Adapter>(c.*kStream, output, 204800), c.plain.size());
    checkSize(state, inflateInto(c.zlib, output), c.plain.size());
    std::vector<double> ours;
    std::vector<double> zlib;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        checkSize(state, decodeWith<Adapter>(c.*kStream, output, 204800), c.plain.size());
        const auto t1 = Clock::now();
        checkSize(state, inflateInto(c.zlib, output), c.plain.size());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(output.data());
        ours.push_back(std::chrono::duration<double>(t1 - t0).count());
        zlib.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const double ourSeconds = median(ours);
    const double zlibSeconds = median(zlib);
    const double bytes = static_cast<double>(c.plain.size());
    state.counters["ours_MBps"] = bytes / ourSeconds / 1e6;
    state.counters["inflate_MBps"] = bytes / zlibSeconds / 1e6;
    state.counters["ratio"] = zlibSeconds / ourSeconds;
}

void BM_LzwVsInflate(benchmark::State& state, Sample sample)
{
    versusInflate<morvane::StreamAdapterLZW, &Corpus::lzw>(state, sample);
}

void BM_LzssVsInflate(benchmark::State& state, Sample sample)
{
    versusInflate<morvane::StreamAdapterLZSS, &Corpus::lzss>(state, sample);
}

// Encoding speed, for information: no target is set for it.
template <class Adapter>
void encodeBenchmark(benchmark::State& state, Sample sample)
{
    const Corpus& c = corpus(sample);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compressWith<Adapter>(c.plain).size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
}

void BM_LzwEncode(benchmark::State& state, Sample sample)
{
    encodeBenchmark<morvane::StreamAdapterLZW>(state, sample);
}

void BM_LzssEncode(benchmark::State& state, Sample sample)
{
    encodeBenchmark<morvane::StreamAdapterLZSS>(state, sample);
}

} // namespace

// Each benchmark runs on both inputs, named by the input: BM_LzwDecode/text, BM_LzwDecode/mesh.
int main(int argc, char** argv)
{
    struct Entry
    {
        const char* name;
        void (*function)(benchmark::State&, Sample);
        int iterations; // 0: chosen by the library
    };
    const Entry entries[] = {
        {"BM_LzwDecode", BM_LzwDecode, 0},         {"BM_LzssDecode", BM_LzssDecode, 0},
        {"BM_ZlibInflate", BM_ZlibInflate, 0},     {"BM_LzwVsInflate", BM_LzwVsInflate, 0},
        {"BM_LzssVsInflate", BM_LzssVsInflate, 0}, {"BM_LzwEncode", BM_LzwEncode, 2},
        {"BM_LzssEncode", BM_LzssEncode, 2},
    };
    const char* const inputs[] = {"text", "mesh"};
    for (const Entry& entry : entries) {
        for (int input = kTEXT; input <= kMESH; ++input) {
            const std::string name = std::string(entry.name) + "/" + inputs[input];
            auto* b = benchmark::RegisterBenchmark(name.c_str(), entry.function,
                                                   static_cast<Sample>(input))
                          ->Unit(benchmark::kMillisecond);
            if (entry.iterations != 0) {
                b->Iterations(entry.iterations);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
