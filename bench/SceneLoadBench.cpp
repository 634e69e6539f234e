// Loading a scene file of about 50 MiB (many shapes with large PnCT vertex arrays, DXT1 and DXT5
// textures with their mip chains) written by tools/scenegen, each iteration timed against read()
// of the same file's bytes, so that the counter "ratio" (load time / read time) holds on a noisy
// machine:
// - load and upload: _sSceneDatabase::createFromFile (read, checks, initialisation and every GL
//   upload, finished with glFinish) in a window opened through the engine's own graphics start-up,
//   and the same from a memory image filled by read(); both need an X server (run under
//   xvfb-run) and are skipped without one;
// - load without upload: the read-only path (read into memory, deserialisation and the checks
//   that need no GL), which runs anywhere.
// The release of the database is not timed.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/morvane/System.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture
{
    std::string folder;
    std::string path;
    size_t bytes = 0;
    bool ok = false;
    bool graphics = false;

    Fixture()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        morvane::System::initializeSystem(0, nullptr);
        std::string tmpl = (std::filesystem::temp_directory_path() / "scene_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            return;
        folder = tmpl;
        path = folder + "/bench.efo";
        scenegen::SceneSpec spec;
        spec.name = "bench";
        spec.shapeHeaders = 8;
        spec.shapesPerHeader = 20;     // 160 shapes, each with its own state, geometry and list
        spec.verticesPerShape = 7600;  // 243200 bytes of vertices, 45588 bytes of indices each
        spec.textures = 16;
        spec.textureSize = 512;
        spec.mipLevels = 0;            // full chains
        spec.textureFormat = scenegen::TEXTURE_DXT5;
        spec.bones = 32;
        const scenegen::Bytes image = scenegen::writeScene(spec);
        bytes = image.size();
        ok = !image.empty() && scenegen::writeFile(path, image);
        if (std::getenv("DISPLAY")) {
            _sSystem::create();
            _sSystem::ulWindowSizeX = 256;
            _sSystem::ulWindowSizeY = 256;
            _sScene::initializeGraph(nullptr);
            graphics = (_sSystem::ulFlags & _sSystem::kFLAG_GRAPHICS_UP) != 0;
            if (graphics)
                _sScene::initialize();
        }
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

// read() of the whole file into buffer; false on a short read.
bool readAll(const std::string& path, std::vector<uint8_t>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    ::close(fd);
    return done == buffer.size();
}

void report(benchmark::State& state, double oursSeconds, double readSeconds, const char* name)
{
    const double mib = double(fixture().bytes) * double(state.iterations()) / double(1 << 20);
    state.counters["file_MiB"] = double(fixture().bytes) / double(1 << 20);
    state.counters[name] = mib / oursSeconds;
    state.counters["read_MiB/s"] = mib / readSeconds;
    state.counters["ratio"] = oursSeconds / readSeconds;
}

// One measured load: true when it worked. A database it made goes into *db and is destroyed
// outside the timed span.
using LoadPass = bool (*)(const Fixture& data, std::vector<uint8_t>& buffer,
                          _sSerial::_sSceneDatabase** db);

// Times pass against read() of the same file's bytes, alternating, over the benchmark's iterations.
void measureAgainstRead(benchmark::State& state, bool needsGraphics, LoadPass pass,
                        const char* counter)
{
    Fixture& data = fixture();
    if (!data.ok) {
        state.SkipWithError("no scene file");
        return;
    }
    if (needsGraphics && !data.graphics) {
        state.SkipWithError("no GL context (no X server): run under xvfb-run");
        return;
    }
    std::vector<uint8_t> buffer(data.bytes);
    std::vector<uint8_t> reference(data.bytes);
    double oursSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        _sSerial::_sSceneDatabase* db = nullptr;
        const Clock::time_point begin = Clock::now();
        const bool loaded = pass(data, buffer, &db);
        const Clock::time_point middle = Clock::now();
        const bool read = readAll(data.path, reference);
        const Clock::time_point end = Clock::now();
        benchmark::DoNotOptimize(reference.data());
        if (db) {
            state.PauseTiming();
            db->destroy();
            state.ResumeTiming();
        }
        if (!loaded || !read) {
            state.SkipWithError(loaded ? "read() failed" : "the scene did not load");
            break;
        }
        oursSeconds += std::chrono::duration<double>(middle - begin).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
    }
    report(state, oursSeconds, readSeconds, counter);
}

// createFromFile: the serializer reads the file, then checks, initialisation and the uploads.
bool loadFromFile(const Fixture& data, std::vector<uint8_t>&, _sSerial::_sSceneDatabase** db)
{
    *db = _sSerial::_sSceneDatabase::createFromFile(data.path.c_str(), 0, 0);
    glFinish();
    return *db && (*db)->isInitialized();
}

// The same through a memory image: read() of the file, then createFromMemory, as a loader that
// fetched the bytes itself does.
bool readThenLoadFromMemory(const Fixture& data, std::vector<uint8_t>& buffer,
                            _sSerial::_sSceneDatabase** db)
{
    if (!readAll(data.path, buffer))
        return false;
    *db = _sSerial::_sSceneDatabase::createFromMemory(buffer.data(), uint32_t(buffer.size()), 0, 0);
    glFinish();
    return *db && (*db)->isInitialized();
}

// read() of the file, then the stream and every check that needs no GL.
bool readThenVerify(const Fixture& data, std::vector<uint8_t>& buffer, _sSerial::_sSceneDatabase**)
{
    return readAll(data.path, buffer) &&
           _sSerial::_sSceneDatabase::verifyFromMemory(buffer.data(), uint32_t(buffer.size())) ==
               _sSerial::_sSceneDatabase::kLOAD_OK;
}

void BM_LoadAndUploadVsRead(benchmark::State& state)
{
    measureAgainstRead(state, true, loadFromFile, "load_upload_MiB/s");
}
BENCHMARK(BM_LoadAndUploadVsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadLoadAndUploadFromMemoryVsRead(benchmark::State& state)
{
    measureAgainstRead(state, true, readThenLoadFromMemory, "load_upload_MiB/s");
}
BENCHMARK(BM_ReadLoadAndUploadFromMemoryVsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadWithoutUploadVsRead(benchmark::State& state)
{
    measureAgainstRead(state, false, readThenVerify, "load_MiB/s");
}
BENCHMARK(BM_LoadWithoutUploadVsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Mesa's software driver keeps some allocations to the end of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

BENCHMARK_MAIN();
