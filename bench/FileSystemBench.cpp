// The file system's two hot paths, each timed against its nearest reference in the same
// iterations, so that the counter "ratio" (ours / reference throughput) holds on a noisy machine:
// - a 64 MiB plain archive entry loaded through the request queue, against read() of the same
//   bytes from the same file (in one read, or in chunks);
// - a 64 MiB LZW entry decoded on one pool worker in steps with pauses, against the LZW stream
//   adapter decoding the same stream in one read on the calling thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

using Clock = std::chrono::steady_clock;

constexpr size_t kEntryBytes = 64u << 20;

// One archive for the whole run: a plain entry of random bytes and an LZW entry of text-like
// bytes (which compress as the game's data do), written to a temporary folder.
struct Fixture
{
    std::string folder;
    std::string archive;
    xafgen::Image image;
    std::vector<uint8_t> lzwStored;  // the LZW entry as stored
    bool ok = false;

    Fixture()
    {
        nuvo::Platform::initialize(nullptr);
        std::string tmpl = (std::filesystem::temp_directory_path() / "ostrel_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            return;
        folder = tmpl;
        archive = folder + "/BENCH.xaf";
        xafgen::Spec spec;
        spec.entries.push_back({"data/plain.bin", samples::makeRandomBytes(kEntryBytes, 3), 0, 0, 0, false});
        spec.entries.push_back({"data/text.lzw", samples::makeTextLike(kEntryBytes, 5), 1, 0, 0, false});
        ok = xafgen::build(spec, &image, nullptr) && xafgen::writeFiles(image, archive);
        xafgen::RecordInfo const* text = image.find("data/text.lzw");
        std::vector<uint8_t> const& bytes = image.archive;
        size_t const at = static_cast<size_t>(text->firstSector) * xafgen::kSectorBytes;
        // The stored stream's length is in the record.
        size_t const record = xafgen::recordOffset(text->index);
        uint32_t const stored = uint32_t(bytes[record + 84]) | (uint32_t(bytes[record + 85]) << 8) |
                                (uint32_t(bytes[record + 86]) << 16) | (uint32_t(bytes[record + 87]) << 24);
        lzwStored.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + stored));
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
        ok = manager != nullptr && volume.open(fixture().archive.c_str(), xafgen::kSectorBytes) &&
             manager->registerVolume(&volume, "BENCH");
    }
    ~Mounted()
    {
        if (manager != nullptr)
            manager->unregisterVolume("BENCH");
        ostrel::FileManager::destroy();
    }
};

// Serves one request to its end, frame after frame as the game does (without the frame wait).
bool serve(ostrel::FileManager* manager, ostrel::File& file, Clock::time_point* decodeStart)
{
    for (long frames = 0; frames < 100000000L; ++frames) {
        uint32_t const state = file.getState();
        if (decodeStart != nullptr && state == ostrel::File::STATE_DECODING && *decodeStart == Clock::time_point{})
            *decodeStart = Clock::now();
        if (state == ostrel::File::STATE_LOADED)
            return true;
        if (state == ostrel::File::STATE_FAILED || state == ostrel::File::STATE_STOPPED)
            return false;
        manager->execute();
        // A frame loop much faster than the game's, without spinning on a core the kit's file
        // worker and the pool's worker may need.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

void BM_PlainEntryThroughQueueVsRead(benchmark::State& state)
{
    Fixture& data = fixture();
    Mounted mounted;
    if (!data.ok || !mounted.ok) {
        state.SkipWithError("no archive");
        return;
    }
    xafgen::RecordInfo const* plain = data.image.find("data/plain.bin");
    off_t const offset = static_cast<off_t>(plain->firstSector) * xafgen::kSectorBytes;
    std::vector<uint8_t> buffer(kEntryBytes);
    std::vector<uint8_t> reference(kEntryBytes);
    int const fd = ::open(data.archive.c_str(), O_RDONLY);
    size_t const chunk = state.range(0) > 0 ? static_cast<size_t>(state.range(0)) : kEntryBytes;
    double oursSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        ostrel::File file;
        Clock::time_point const begin = Clock::now();
        if (!file.open("BENCH:data/plain.bin", true) ||
            !file.loadRequest(buffer.data(), nullptr, nullptr, 50) || !serve(mounted.manager, file, nullptr)) {
            state.SkipWithError("the request failed");
            break;
        }
        Clock::time_point const middle = Clock::now();
        size_t done = 0;
        while (done < kEntryBytes) {
            size_t const ask = std::min(kEntryBytes - done, chunk);
            ssize_t const got = ::pread(fd, reference.data() + done, ask, offset + static_cast<off_t>(done));
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        Clock::time_point const end = Clock::now();
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(reference.data());
        file.close();
        oursSeconds += std::chrono::duration<double>(middle - begin).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
    }
    ::close(fd);
    if (buffer != reference)
        state.SkipWithError("the queue delivered other bytes than read()");
    double const bytes = static_cast<double>(kEntryBytes) * static_cast<double>(state.iterations());
    state.counters["queue_MiB/s"] = bytes / oursSeconds / (1 << 20);
    state.counters["read_MiB/s"] = bytes / readSeconds / (1 << 20);
    state.counters["ratio"] = readSeconds / oursSeconds;
}
// Arg: the bytes of each read() of the reference (0: all in one).
BENCHMARK(BM_PlainEntryThroughQueueVsRead)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Arg(64 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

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
    std::vector<uint8_t> buffer(kEntryBytes);
    std::vector<uint8_t> reference(kEntryBytes);
    double oursSeconds = 0;
    double adapterSeconds = 0;
    double pauses = 0;
    double steps = 0;
    for (auto _ : state) {
        ostrel::File file;
        Clock::time_point decodeStart{};
        if (!file.open("BENCH:data/text.lzw", true) ||
            !file.loadRequest(buffer.data(), nullptr, nullptr, 50) || !serve(mounted.manager, file, &decodeStart)) {
            state.SkipWithError("the request failed");
            break;
        }
        Clock::time_point const decoded = Clock::now();
        pauses += file.getDecoder()->getPauseCount();
        steps += file.getDecoder()->getStepCount();
        file.close();

        Clock::time_point const begin = Clock::now();
        auto* memory = new morvane::MemoryStream();
        memory->initializeReadBuffer(data.lzwStored.data(), static_cast<unsigned>(data.lzwStored.size()));
        morvane::StreamAdapterLZW adapter;
        adapter.attach(memory, true);
        adapter.initializeRead();
        unsigned const got = adapter.read(reference.data(), static_cast<unsigned>(kEntryBytes));
        Clock::time_point const end = Clock::now();
        benchmark::DoNotOptimize(got);
        oursSeconds += std::chrono::duration<double>(decoded - decodeStart).count();
        adapterSeconds += std::chrono::duration<double>(end - begin).count();
    }
    ostrel::Decoder::setPauseIntervalMicroseconds(ostrel::Decoder::kDEFAULT_PAUSE_INTERVAL_US);
    if (buffer != reference)
        state.SkipWithError("the worker decoded other bytes than the adapter");
    double const bytes = static_cast<double>(kEntryBytes) * static_cast<double>(state.iterations());
    state.counters["worker_MiB/s"] = bytes / oursSeconds / (1 << 20);
    state.counters["adapter_MiB/s"] = bytes / adapterSeconds / (1 << 20);
    state.counters["ratio"] = adapterSeconds / oursSeconds;
    state.counters["steps"] = steps / static_cast<double>(state.iterations());
    state.counters["pauses"] = pauses / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LzwEntryOnWorkerVsAdapter)
    ->Arg(ostrel::Decoder::kDEFAULT_PAUSE_INTERVAL_US)
    ->Arg(0)
    ->Arg(1000000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
