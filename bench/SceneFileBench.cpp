// A scene file of about 28 MiB (written by tools/scenegen) in an archive (written by tools/xafgen),
// loaded through the file system into an uploaded scene database (_sSceneDatabaseFile), against
// pread() of the entry's stored bytes, so that the counter "ratio" (load time / read time) holds
// on a noisy machine:
// - a plain entry through a whole-file request: read into the loader's memory image, then
//   createFromMemory with every GL upload;
// - an LZW entry through a whole-file request: the decode on a pool worker comes in between;
// - a plain entry with its images stored after the object stream, through a stream request: the
//   object stream deserialised by a load job on the engine pool, the images uploaded block by
//   block as they are read (blocks of 512 sectors);
// - the floor of any loader of the plain entry: pread() of its bytes into a memory image, then
//   createFromMemory, on the calling thread without the file system.
// Each load runs frame after frame of FileManager::execute (a short sleep between frames) until
// the loader reports the end, then glFinish. The loader and its memory image, and the block that
// pread() fills, are reused across iterations and warmed by an untimed first run of each side;
// the sides take turns at going first; the counters are medians of the per-iteration times. The
// release of the database is not timed. Needs an X server (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/dravik/ThreadPool.h"
#include "engine/database/common/sSceneDatabaseFile.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "tools/scenegen/SceneGen.h"
#include "tools/xafgen/XafWriter.h"

namespace {

using _sSerial::_sSceneDatabase;
using _sSerial::_sSceneDatabaseFile;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

// Blocks of a stream request: 1 MiB, so that the images arrive in a few frames.
constexpr long kStreamBlockSectors = 512;

// 80 shapes: about 27 MiB a scene.
scenegen::SceneSpec benchSpec(bool separate)
{
    return benchscene::spec(separate ? "bench_apart" : "bench", 10, separate);
}

struct EntryInfo
{
    off_t offset = 0;  // of its stored bytes in the archive
    size_t stored = 0; // bytes as stored
};

struct Fixture
{
    std::string folder;
    std::string archive;
    EntryInfo plain;
    EntryInfo lzw;
    EntryInfo apart;
    size_t sceneBytes = 0;
    bool ok = false;
    bool graphics = false;
    const char* why = "no temporary folder";
    dravik::ThreadPool pool;
    ostrel::FileManager* manager = nullptr;
    ostrel::VolumeXAF volume;

    Fixture()
    {
        graphics = enginegraphics::start();
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "scenefile_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            return;
        folder = tmpl;
        archive = folder + "/SCENES.xaf";
        const scenegen::Bytes scene = scenegen::writeScene(benchSpec(false));
        const scenegen::Bytes separate = scenegen::writeScene(benchSpec(true));
        why = "scenegen wrote no scene";
        if (scene.empty() || separate.empty())
            return;
        sceneBytes = scene.size();
        xafgen::Spec spec;
        spec.entries.push_back({"scenes/scene.efo", scene, 0, 0, 0, false});
        spec.entries.push_back({"scenes/scene.lzw", scene, 1, 0, 0, false});
        spec.entries.push_back({"scenes/apart.efo", separate, 0, 0, 0, false});
        xafgen::Image image;
        why = "xafgen wrote no archive";
        if (!xafgen::build(spec, &image, nullptr) || !xafgen::writeFiles(image, archive))
            return;
        plain = entryOf(image, "scenes/scene.efo");
        lzw = entryOf(image, "scenes/scene.lzw");
        apart = entryOf(image, "scenes/apart.efo");
        // The engine's pool serves the load jobs and the file system's decoders, as in the game.
        why = "no thread pool";
        if (!pool.initialize(1))
            return;
        _sSystem::pThreadPool = &pool;
        manager = ostrel::FileManager::create(&pool, 0, nullptr);
        why = "the archive does not mount";
        ok = graphics && manager != nullptr && volume.open(archive.c_str(), xafgen::kSectorBytes)
             && manager->registerVolume(&volume, "SCN");
    }

    ~Fixture()
    {
        if (manager != nullptr)
            manager->unregisterVolume("SCN");
        ostrel::FileManager::destroy();
        _sSystem::pThreadPool = nullptr;
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    static EntryInfo entryOf(const xafgen::Image& image, const char* path)
    {
        const xafgen::RecordInfo* record = image.find(path);
        const std::vector<uint8_t>& bytes = image.archive;
        const size_t at = xafgen::recordOffset(record->index);
        EntryInfo info;
        info.offset = static_cast<off_t>(record->firstSector) * xafgen::kSectorBytes;
        info.stored = nuvo::loadLE<uint32_t>(&bytes[at + 84]);
        return info;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

enum class Path { Whole, Stream, Direct };

// What one side of a measurement reuses from iteration to iteration.
struct Reused
{
    _sSceneDatabaseFile loader;
    int fd = -1;
    std::unique_ptr<uint8_t[]> image; // the memory image of the direct load
    std::unique_ptr<uint8_t[]> block; // what the reference reads into
};

// One load to an uploaded database; glFinish ends it. Through the loader, frame after frame, or
// for the direct path by pread() and createFromMemory.
_sSceneDatabase* loadOnce(Fixture& data, Reused& reused, const char* path, Path how,
                          const EntryInfo& entry)
{
    _sSceneDatabaseFile& loader = reused.loader;
    if (how == Path::Direct) {
        if (!benchstats::readRange(reused.fd, entry.offset, entry.stored, 0, reused.image.get()))
            return nullptr;
        _sSceneDatabase* db =
            _sSceneDatabase::createFromMemory(reused.image.get(), uint32_t(entry.stored), 0, 0);
        glFinish();
        return db;
    }
    const bool started = how == Path::Whole
                             ? loader.loadRequest(path, 0, 0, 50)
                             : loader.loadStreamRequest(path, kStreamBlockSectors, 50);
    if (!started)
        return nullptr;
    for (long frames = 0;
         frames < 10000000L && loader.getState() == _sSceneDatabaseFile::kSTATE_LOADING; ++frames) {
        data.manager->execute();
        if (loader.getState() != _sSceneDatabaseFile::kSTATE_LOADING)
            break;
        // A frame loop much faster than the game's, without spinning on a core the kit's file
        // worker and the pool's worker need.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    glFinish();
    return loader.takeDatabase();
}

struct Sample
{
    double oursSeconds = 0;
    double readSeconds = 0;
};

bool measureOnce(Fixture& data, Reused& reused, const char* path, Path how, const EntryInfo& entry,
                 bool readFirst, Sample* sample, const char** failure)
{
    uint8_t* block = reused.block.get();
    _sSceneDatabase* db = nullptr;
    bool read = false;
    auto ours = [&]() {
        const Clock::time_point begin = Clock::now();
        db = loadOnce(data, reused, path, how, entry);
        sample->oursSeconds = secondsBetween(begin, Clock::now());
    };
    auto reference = [&]() {
        const Clock::time_point begin = Clock::now();
        read = benchstats::readRange(reused.fd, entry.offset, entry.stored, 0, block);
        sample->readSeconds = secondsBetween(begin, Clock::now());
        benchmark::DoNotOptimize(block);
    };
    if (readFirst) {
        reference();
        ours();
    } else {
        ours();
        reference();
    }
    const bool loaded = db != nullptr && db->isInitialized() && db->isSeparateImageLoadFinish();
    if (db)
        db->destroy();
    if (!loaded)
        *failure = "the scene did not load";
    else if (!read)
        *failure = "pread() failed";
    return loaded && read;
}

void measureAgainstRead(benchmark::State& state, const char* path, Path how,
                        EntryInfo Fixture::*which)
{
    Fixture& data = fixture();
    if (!data.graphics) {
        state.SkipWithError("no GL context (no X server): run under xvfb-run");
        return;
    }
    if (!data.ok) {
        state.SkipWithError(data.why);
        return;
    }
    const EntryInfo& entry = data.*which;
    Reused reused;
    reused.fd = ::open(data.archive.c_str(), O_RDONLY);
    reused.image.reset(new (std::nothrow) uint8_t[entry.stored]);
    reused.block.reset(new (std::nothrow) uint8_t[entry.stored]);
    if (reused.fd < 0 || !reused.image || !reused.block) {
        if (reused.fd >= 0)
            ::close(reused.fd);
        state.SkipWithError("cannot open the archive");
        return;
    }
    Sample sample;
    const char* failure = nullptr;
    // Warm-up of both sides: page cache, the loader's image, the block, allocator, driver, pools.
    if (!measureOnce(data, reused, path, how, entry, false, &sample, &failure)) {
        ::close(reused.fd);
        state.SkipWithError(failure);
        return;
    }
    std::vector<double> oursTimes;
    std::vector<double> readTimes;
    bool readFirst = true;
    for (auto _ : state) {
        if (!measureOnce(data, reused, path, how, entry, readFirst, &sample, &failure)) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(sample.oursSeconds);
        oursTimes.push_back(sample.oursSeconds);
        readTimes.push_back(sample.readSeconds);
        readFirst = !readFirst;
    }
    ::close(reused.fd);
    if (oursTimes.empty())
        return;
    const double oursMedian = median(oursTimes);
    const double readMedian = median(readTimes);
    state.counters["entry_MiB"] = double(entry.stored) / double(1 << 20);
    state.counters["scene_MiB"] = double(data.sceneBytes) / double(1 << 20);
    state.counters["load_ms"] = oursMedian * 1e3;
    state.counters["read_ms"] = readMedian * 1e3;
    // Our time over the reference's: 1 is as fast, 3 is three times as long.
    state.counters["ratio"] = oursMedian / readMedian;
}

void BM_PlainEntryToUploadedSceneVsRead(benchmark::State& state)
{
    measureAgainstRead(state, "SCN:scenes/scene.efo", Path::Whole, &Fixture::plain);
}
BENCHMARK(BM_PlainEntryToUploadedSceneVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

void BM_LzwEntryToUploadedSceneVsRead(benchmark::State& state)
{
    measureAgainstRead(state, "SCN:scenes/scene.lzw", Path::Whole, &Fixture::lzw);
}
BENCHMARK(BM_LzwEntryToUploadedSceneVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

void BM_StreamedEntryToUploadedSceneVsRead(benchmark::State& state)
{
    measureAgainstRead(state, "SCN:scenes/apart.efo", Path::Stream, &Fixture::apart);
}
BENCHMARK(BM_StreamedEntryToUploadedSceneVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

void BM_ReadThenCreateFromMemoryVsRead(benchmark::State& state)
{
    measureAgainstRead(state, nullptr, Path::Direct, &Fixture::plain);
}
BENCHMARK(BM_ReadThenCreateFromMemoryVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

BENCHMARK_MAIN();
