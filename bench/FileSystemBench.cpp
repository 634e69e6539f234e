// The file system's two hot paths, each timed against its nearest reference in the same
// iterations, so that the counter "ratio" (ours / reference throughput) holds on a noisy machine:
// - a 64 MiB plain archive entry loaded through the request queue, against pread() of the same
//   bytes from the same file (in one read, or in chunks);
// - a 64 MiB LZW entry decoded on one pool worker in steps with pauses, against the LZW stream
//   adapter decoding the same stream in one read on the calling thread.
// Both sides write into blocks touched before any timing, both run once untimed first, they take
// turns at going first, and the counters are medians of the per-iteration times.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchStats.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapterLZW.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "filesystem/ostrel/decoder/Decoder.h"
#include "tools/samples/CompressionSamples.h"
#include "tools/xafgen/XafWriter.h"

namespace {

using benchstats::Clock;

constexpr size_t kEntryBytes = 64u << 20;

// One archive for the whole run: a plain entry of random bytes and an LZW entry of text-like
// bytes (which compress as the game's data do), written to a temporary folder.
struct Fixture
{
    std::string folder;
    std::string archive;
    xafgen::Image image;
    std::vector<uint8_t> lzwStored; // the LZW entry as stored
    bool ok = false;

    Fixture()
    {
        nuvo::Platform::initialize(nullptr);
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "ostrel_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            return;
        folder = tmpl;
        archive = folder + "/BENCH.xaf";
        xafgen::Spec spec;
        spec.entries.push_back(
            {"data/plain.bin", samples::makeRandomBytes(kEntryBytes, 3), 0, 0, 0, false});
        spec.entries.push_back(
            {"data/text.lzw", samples::makeTextLike(kEntryBytes, 5), 1, 0, 0, false});
        ok = xafgen::build(spec, &image, nullptr) && xafgen::writeFiles(image, archive);
        const xafgen::RecordInfo* text = image.find("data/text.lzw");
        const std::vector<uint8_t>& bytes = image.archive;
        const size_t at = static_cast<size_t>(text->firstSector) * xafgen::kSectorBytes;
        // The stored stream's length is in the record.
        const size_t record = xafgen::recordOffset(text->index);
        const uint32_t stored = nuvo::loadLE<uint32_t>(&bytes[record + 84]);
        lzwStored.assign(bytes.begin() + static_cast<long>(at),
                         bytes.begin() + static_cast<long>(at + stored));
        image.archive.clear();
        image.archive.shrink_to_fit();
    }
    ~Fixture()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// A file manager with one worker and the archive mounted, for one benchmark run.
struct Mounted
{
    ostrel::FileManager* manager = nullptr;
    ostrel::VolumeXAF volume;
    bool ok = false;

    Mounted()
    {
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ok = manager != nullptr && volume.open(fixture().archive.c_str(), xafgen::kSectorBytes)
             && manager->registerVolume(&volume, "BENCH");
    }
    ~Mounted()
    {
        if (manager != nullptr)
            manager->unregisterVolume("BENCH");
        ostrel::FileManager::destroy();
    }
};

// Serves one request to its end, frame after frame as the game does (without the frame wait).
// The state is looked at right after each frame, so that the end is timed when it happened and not
// one pause later.
bool serve(ostrel::FileManager* manager, ostrel::File& file, Clock::time_point* decodeStart)
{
    for (long frames = 0; frames < 100000000L; ++frames) {
        manager->execute();
        const uint32_t state = file.getState();
        if (decodeStart != nullptr && state == ostrel::File::STATE_DECODING
            && *decodeStart == Clock::time_point{})
            *decodeStart = Clock::now();
        if (state == ostrel::File::STATE_LOADED)
            return true;
        if (state == ostrel::File::STATE_FAILED || state == ostrel::File::STATE_STOPPED)
            return false;
        // A frame loop much faster than the game's, without spinning on a core the kit's file
        // worker and the pool's worker may need.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

using benchstats::median;
using benchstats::secondsBetween;

// The per-iteration times of both sides of one comparison. The benchmark's time is ours alone;
// the counters are medians, so one slow iteration that neither side caused moves no figure.
struct Timings
{
    std::vector<double> ours;
    std::vector<double> reference;

    void add(benchmark::State& state, double oursSeconds, double referenceSeconds)
    {
        state.SetIterationTime(oursSeconds);
        ours.push_back(oursSeconds);
        reference.push_back(referenceSeconds);
    }

    void report(benchmark::State& state, const char* oursName, const char* referenceName) const
    {
        if (ours.empty())
            return;
        const double oursMedian = median(ours);
        const double referenceMedian = median(reference);
        const double mib = static_cast<double>(kEntryBytes) / (1 << 20);
        state.counters[std::string(oursName) + "_MiB/s"] = mib / oursMedian;
        state.counters[std::string(referenceName) + "_MiB/s"] = mib / referenceMedian;
        state.counters[std::string(oursName) + "_ms"] = oursMedian * 1e3;
        state.counters[std::string(referenceName) + "_ms"] = referenceMedian * 1e3;
        // Our throughput over the reference's: 1 is as fast, below 1 slower.
        state.counters["ratio"] = referenceMedian / oursMedian;
    }
};

// The destination of each side, allocated once and written all over before any timing, so that
// neither side pays page faults of first use that the other does not. Each measurement fills its
// block with a poison byte first (untimed), so that what it compares was delivered by that load.
struct Blocks
{
    std::vector<uint8_t> ours;
    std::vector<uint8_t> reference;
    Blocks() : ours(kEntryBytes, 0), reference(kEntryBytes, 0) {}

    void poison()
    {
        std::memset(ours.data(), 0xA5, ours.size());
        std::memset(reference.data(), 0x5A, reference.size());
    }
    bool same() const { return ours == reference; }
};

// pread() of the entry's bytes from the archive, in chunks of `chunk` bytes.
bool readReference(int fd, off_t offset, size_t chunk, uint8_t* into)
{
    return benchstats::readRange(fd, offset, kEntryBytes, chunk, into);
}

// Runs our side and the reference in the given order (alternated between iterations, so that
// neither always finds the caches the other left) and names the first thing that went wrong.
template <class Ours, class Reference>
bool runBothSides(bool referenceFirst, Ours& ours, Reference& reference, const Blocks& blocks,
                  const char* referenceFailed, const char* mismatch, const char** failure)
{
    bool oursOk = false;
    bool referenceOk = false;
    if (referenceFirst) {
        referenceOk = reference();
        oursOk = ours();
    } else {
        oursOk = ours();
        referenceOk = reference();
    }
    if (!oursOk)
        *failure = "the request failed";
    else if (!referenceOk)
        *failure = referenceFailed;
    else if (!blocks.same())
        *failure = mismatch;
    return *failure == nullptr;
}

// One plain load through the request queue and one pread() reference of the same bytes, each
// timed on its own; `referenceFirst` alternates which side runs first, so that neither always
// finds the other's traces in the caches.
bool measurePlain(ostrel::FileManager* manager, int fd, off_t offset, size_t chunk,
                  bool referenceFirst, Blocks& blocks, double* oursSeconds,
                  double* referenceSeconds, const char** failure)
{
    blocks.poison();
    auto ours = [&]() {
        ostrel::File file;
        Clock::time_point const begin = Clock::now();
        bool const ok = file.open("BENCH:data/plain.bin", true)
                        && file.loadRequest(blocks.ours.data(), nullptr, nullptr, 50)
                        && serve(manager, file, nullptr);
        *oursSeconds = secondsBetween(begin, Clock::now());
        benchmark::DoNotOptimize(blocks.ours.data());
        return ok;
    };
    auto reference = [&]() {
        Clock::time_point const begin = Clock::now();
        bool const ok = readReference(fd, offset, chunk, blocks.reference.data());
        *referenceSeconds = secondsBetween(begin, Clock::now());
        benchmark::DoNotOptimize(blocks.reference.data());
        return ok;
    };
    return runBothSides(referenceFirst, ours, reference, blocks, "pread() failed",
                        "the queue delivered other bytes than pread()", failure);
}

// Arg: the bytes of each pread() of the reference (0: all in one).
void BM_PlainEntryThroughQueueVsRead(benchmark::State& state)
{
    Fixture& data = fixture();
    Mounted mounted;
    if (!data.ok || !mounted.ok) {
        state.SkipWithError("no archive");
        return;
    }
    const xafgen::RecordInfo* plain = data.image.find("data/plain.bin");
    const off_t offset = static_cast<off_t>(plain->firstSector) * xafgen::kSectorBytes;
    const size_t chunk = state.range(0) > 0 ? static_cast<size_t>(state.range(0)) : kEntryBytes;
    const int fd = ::open(data.archive.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    Blocks blocks;
    double ours = 0;
    double reference = 0;
    const char* failure = nullptr;
    // Warm-up of both sides: page cache, allocator, the kit's worker and the pool.
    if (!measurePlain(mounted.manager, fd, offset, chunk, false, blocks, &ours, &reference,
                      &failure)) {
        ::close(fd);
        state.SkipWithError(failure);
        return;
    }
    Timings timings;
    bool referenceFirst = true;
    for (auto _ : state) {
        if (!measurePlain(mounted.manager, fd, offset, chunk, referenceFirst, blocks, &ours,
                          &reference, &failure)) {
            state.SkipWithError(failure);
            break;
        }
        timings.add(state, ours, reference);
        referenceFirst = !referenceFirst;
    }
    ::close(fd);
    timings.report(state, "queue", "read");
}
BENCHMARK(BM_PlainEntryThroughQueueVsRead)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Arg(64 << 10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

// One LZW entry decoded on the pool's worker (from the moment its decode starts) and the same
// stream decoded by the LZW adapter on this thread, each into its own block.
bool measureLzw(ostrel::FileManager* manager, const std::vector<uint8_t>& stored,
                bool referenceFirst, Blocks& blocks, double* oursSeconds, double* referenceSeconds,
                double* steps, double* pauses, const char** failure)
{
    blocks.poison();
    auto ours = [&]() {
        ostrel::File file;
        Clock::time_point decodeStart{};
        bool const ok = file.open("BENCH:data/text.lzw", true)
                        && file.loadRequest(blocks.ours.data(), nullptr, nullptr, 50)
                        && serve(manager, file, &decodeStart);
        *oursSeconds = secondsBetween(decodeStart, Clock::now());
        benchmark::DoNotOptimize(blocks.ours.data());
        if (ok) {
            *steps = file.getDecoder()->getStepCount();
            *pauses = file.getDecoder()->getPauseCount();
        }
        return ok && decodeStart != Clock::time_point{};
    };
    auto reference = [&]() {
        Clock::time_point const begin = Clock::now();
        auto* memory = new morvane::MemoryStream();
        memory->initializeReadBuffer(stored.data(), static_cast<unsigned>(stored.size()));
        morvane::StreamAdapterLZW adapter;
        adapter.attach(memory, true);
        adapter.initializeRead();
        unsigned const got =
            adapter.read(blocks.reference.data(), static_cast<unsigned>(kEntryBytes));
        *referenceSeconds = secondsBetween(begin, Clock::now());
        benchmark::DoNotOptimize(blocks.reference.data());
        return got == kEntryBytes;
    };
    return runBothSides(referenceFirst, ours, reference, blocks,
                        "the adapter decoded too few bytes",
                        "the worker decoded other bytes than the adapter", failure);
}

// Arg: the decoding time between two pauses of the worker, in microseconds (0: the pause after
// every full step).
void BM_LzwEntryOnWorkerVsAdapter(benchmark::State& state)
{
    Fixture& data = fixture();
    Mounted mounted;
    if (!data.ok || !mounted.ok) {
        state.SkipWithError("no archive");
        return;
    }
    ostrel::Decoder::setPauseIntervalMicroseconds(static_cast<unsigned long>(state.range(0)));
    Blocks blocks;
    double ours = 0;
    double reference = 0;
    double steps = 0;
    double pauses = 0;
    const char* failure = nullptr;
    if (!measureLzw(mounted.manager, data.lzwStored, false, blocks, &ours, &reference, &steps,
                    &pauses, &failure)) {
        ostrel::Decoder::setPauseIntervalMicroseconds(ostrel::Decoder::kDEFAULT_PAUSE_INTERVAL_US);
        state.SkipWithError(failure);
        return;
    }
    Timings timings;
    std::vector<double> stepCounts;
    std::vector<double> pauseCounts;
    bool referenceFirst = true;
    for (auto _ : state) {
        if (!measureLzw(mounted.manager, data.lzwStored, referenceFirst, blocks, &ours, &reference,
                        &steps, &pauses, &failure)) {
            state.SkipWithError(failure);
            break;
        }
        timings.add(state, ours, reference);
        stepCounts.push_back(steps);
        pauseCounts.push_back(pauses);
        referenceFirst = !referenceFirst;
    }
    ostrel::Decoder::setPauseIntervalMicroseconds(ostrel::Decoder::kDEFAULT_PAUSE_INTERVAL_US);
    timings.report(state, "worker", "adapter");
    if (!stepCounts.empty()) {
        state.counters["steps"] = median(stepCounts);
        state.counters["pauses"] = median(pauseCounts);
    }
}
BENCHMARK(BM_LzwEntryOnWorkerVsAdapter)
    ->Arg(ostrel::Decoder::kDEFAULT_PAUSE_INTERVAL_US)
    ->Arg(0)
    ->Arg(1000000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
