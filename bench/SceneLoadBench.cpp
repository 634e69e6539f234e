// Loading a scene file of about 50 MiB (many shapes with large PnCT vertex arrays, DXT5 textures
// with their mip chains) written by tools/scenegen, against read() of the same file, so that the
// counter "ratio" (load time / read time) holds on a noisy machine:
// - load and upload: _sSceneDatabase::createFromFile (read, checks, initialisation and every GL
//   upload, finished with glFinish) in a window opened through the engine's own graphics start-up,
//   and the same from a memory image that read() fills; both need an X server (run under
//   xvfb-run) and are skipped without one;
// - the driver's buffer upload alone: glBufferData of the vertex and index data of a database
//   loaded beforehand, the part of an upload that is the GL driver's (under Mesa's software
//   driver: an allocation, zero-filled, then a copy); also needs an X server;
// - load without upload: the read-only path (read into memory, deserialisation and the checks
//   that need no GL), which runs anywhere.
// The blocks that read() fills are touched before timing, on both sides; each side runs once
// untimed before the timed iterations; the counters are medians of per-iteration times. The
// release of the database is not timed.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchScene.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/vertex/sVertexArray.h"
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
    _sSerial::_sSceneDatabase* kept = nullptr;

    Fixture()
    {
        graphics = enginegraphics::start();
        std::string tmpl = (std::filesystem::temp_directory_path() / "scene_bench_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            return;
        folder = tmpl;
        path = folder + "/bench.efo";
        // 160 shapes: about 50 MiB.
        const scenegen::Bytes image = scenegen::writeScene(benchscene::spec("bench", 20, false));
        bytes = image.size();
        ok = !image.empty() && scenegen::writeFile(path, image);
    }
    // A database loaded from the file once, kept to the end of the process; null without GL.
    _sSerial::_sSceneDatabase* uploaded()
    {
        if (!kept && graphics)
            kept = _sSerial::_sSceneDatabase::createFromFile(path.c_str(), 0, 0);
        return kept;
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

// read() of the whole file into the size bytes at block; false on a short read.
bool readAll(const std::string& path, uint8_t* block, size_t size)
{
    if (!block)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, block + done, size - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    ::close(fd);
    return done == size;
}

using benchstats::median;

// One measured pass: true when it worked. What it made goes into *made.
// What a pass made, released outside the timed span.
struct Made
{
    _sSerial::_sSceneDatabase* db = nullptr;
    std::vector<GLuint> buffers;
};

using LoadPass = bool (*)(Fixture& data, uint8_t* image, Made* made);

// The blocks that read() fills: the memory image of a load from memory and the reference's.
// The untimed warm-up fills both, so that no timed read pays the page faults of a first use.
struct Blocks
{
    explicit Blocks(size_t bytes)
        : image(new (std::nothrow) uint8_t[bytes]), reference(new (std::nothrow) uint8_t[bytes]),
          size(bytes)
    {}
    std::unique_ptr<uint8_t[]> image;
    std::unique_ptr<uint8_t[]> reference;
    size_t size;
};

using benchstats::pageFaults;

// What one iteration measured.
struct Sample
{
    double oursSeconds = 0;
    double readSeconds = 0;
    long oursFaults = 0;
    long readFaults = 0;
};

// One load and one reference read of the same file, each timed on its own; the database is
// destroyed outside both spans. False when either failed.
bool measureOnce(Fixture& data, LoadPass pass, Blocks& blocks, Sample* sample, const char** failure)
{
    Made made;
    const long faults0 = pageFaults();
    const Clock::time_point begin = Clock::now();
    const bool loaded = pass(data, blocks.image.get(), &made);
    const Clock::time_point middle = Clock::now();
    const long faults1 = pageFaults();
    const bool read = readAll(data.path, blocks.reference.get(), blocks.size);
    const Clock::time_point end = Clock::now();
    const long faults2 = pageFaults();
    benchmark::DoNotOptimize(blocks.reference.get());
    sample->oursSeconds = std::chrono::duration<double>(middle - begin).count();
    sample->readSeconds = std::chrono::duration<double>(end - middle).count();
    sample->oursFaults = faults1 - faults0;
    sample->readFaults = faults2 - faults1;
    if (made.db)
        made.db->destroy();
    if (!made.buffers.empty())
        glDeleteBuffersARB(GLsizei(made.buffers.size()), made.buffers.data());
    if (!loaded)
        *failure = "the scene did not load";
    else if (!read)
        *failure = "read() failed";
    return loaded && read;
}

// Times pass against read() of the same file, both in every iteration after one untimed warm-up
// of each (page cache, allocator, driver). The benchmark's time is the
// load's alone; the counters are medians of the per-iteration times, so one slow iteration
// neither of them caused moves no figure.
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
    Sample sample;
    const char* failure = nullptr;
    Blocks blocks(data.bytes);
    if (!measureOnce(data, pass, blocks, &sample, &failure)) {
        state.SkipWithError(failure);
        return;
    }
    std::vector<double> oursTimes;
    std::vector<double> readTimes;
    std::vector<double> oursFaults;
    std::vector<double> readFaults;
    for (auto _ : state) {
        if (!measureOnce(data, pass, blocks, &sample, &failure)) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(sample.oursSeconds);
        oursTimes.push_back(sample.oursSeconds);
        readTimes.push_back(sample.readSeconds);
        oursFaults.push_back(double(sample.oursFaults));
        readFaults.push_back(double(sample.readFaults));
    }
    const double oursMedian = median(oursTimes);
    const double readMedian = median(readTimes);
    const double mib = double(data.bytes) / double(1 << 20);
    state.counters["file_MiB"] = mib;
    state.counters[counter] = mib / oursMedian;
    state.counters["read_MiB/s"] = mib / readMedian;
    state.counters["load_ms"] = oursMedian * 1e3;
    state.counters["read_ms"] = readMedian * 1e3;
    state.counters["load_faults"] = median(oursFaults);
    state.counters["read_faults"] = median(readFaults);
    state.counters["ratio"] = oursMedian / readMedian;
}

// createFromFile: the serializer reads the file, then checks, initialisation and the uploads.
bool loadFromFile(Fixture& data, uint8_t*, Made* made)
{
    made->db = _sSerial::_sSceneDatabase::createFromFile(data.path.c_str(), 0, 0);
    glFinish();
    return made->db && made->db->isInitialized();
}

// The same through a memory image: read() of the file, then createFromMemory, as a loader that
// fetched the bytes itself does.
bool readThenLoadFromMemory(Fixture& data, uint8_t* image, Made* made)
{
    if (!readAll(data.path, image, data.bytes))
        return false;
    made->db = _sSerial::_sSceneDatabase::createFromMemory(image, uint32_t(data.bytes), 0, 0);
    glFinish();
    return made->db && made->db->isInitialized();
}

// read() of the file, then the stream and every check that needs no GL.
bool readThenVerify(Fixture& data, uint8_t* image, Made*)
{
    return readAll(data.path, image, data.bytes)
           && _sSerial::_sSceneDatabase::verifyFromMemory(image, uint32_t(data.bytes))
                  == _sSerial::_sSceneDatabase::kLOAD_OK;
}

// The GL driver's own share of the upload: the vertex and index buffers of a database loaded
// once beforehand, put into new buffers with glBufferData alone, as the geometries and display
// lists do. No load can take less than this plus the read.
bool driverUpload(Fixture& data, uint8_t*, Made* made)
{
    _sSerial::_sSceneDatabase* db = data.uploaded();
    if (!db)
        return false;
    for (int i = 0; i < db->getGeometryNumber(); ++i) {
        const _sSerial::_sGeometry* geometry = db->getGeometry(i);
        if (!geometry || !geometry->vertexArray || geometry->vertexSize == 0)
            continue;
        GLuint name = 0;
        glGenBuffersARB(1, &name);
        made->buffers.push_back(name);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(geometry->vertexSize),
                        geometry->vertexArray->getBuffer(), GL_STATIC_DRAW_ARB);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    for (int i = 0; i < db->getDisplayListNumber(); ++i) {
        const _sSerial::_sDisplayList* list = db->getDisplayList(i);
        if (!list || list->index.getSize() <= 0)
            continue;
        GLuint name = 0;
        glGenBuffersARB(1, &name);
        made->buffers.push_back(name);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
        glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(list->index.getSize()) * 2,
                        list->index.getData(), GL_STATIC_DRAW_ARB);
    }
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glFinish();
    return !made->buffers.empty();
}

void BM_LoadAndUploadVsRead(benchmark::State& state)
{
    measureAgainstRead(state, true, loadFromFile, "load_upload_MiB/s");
}
BENCHMARK(BM_LoadAndUploadVsRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_ReadLoadAndUploadFromMemoryVsRead(benchmark::State& state)
{
    measureAgainstRead(state, true, readThenLoadFromMemory, "load_upload_MiB/s");
}
BENCHMARK(BM_ReadLoadAndUploadFromMemoryVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

void BM_DriverBufferUploadVsRead(benchmark::State& state)
{
    measureAgainstRead(state, true, driverUpload, "upload_MiB/s");
}
BENCHMARK(BM_DriverBufferUploadVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

void BM_LoadWithoutUploadVsRead(benchmark::State& state)
{
    measureAgainstRead(state, false, readThenVerify, "load_MiB/s");
}
BENCHMARK(BM_LoadWithoutUploadVsRead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

BENCHMARK_MAIN();
