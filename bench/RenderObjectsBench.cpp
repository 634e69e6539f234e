// The scene objects of the game renderer against plain loops in the same run:
// - a resource storage loading 64 generated scene files in the background (updateLoadingState(10)
//   each frame, the file manager served each frame, deserialising on two job workers, uploaded on
//   the main thread) against read() of the same files; the longest call is reported. Aim: 3x.
//   The same load deserialising only, and synchronously, show where the time goes; the
//   deserialiser alone, on the calling thread, against the same reference.
// - queueing 64 model objects into a frame pass against queueing their models in a plain loop.
//   Aim: 1.2x.
// - culling a course of 256 blocks by camera against the same sphere tests in a plain loop.
//   Aim: 1.5x.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "bench/EngineGraphics.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "filesystem/ostrel/FileManager.h"
#include "render/cFrameSceneManager.h"
#include "render/objects/cCourseObject.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/SceneGen.h"

namespace {

constexpr int kFILES = 64;
constexpr int kOBJECTS = 64;
constexpr int kBLOCKS = 256;

// The fixture of the benchmarks below. The constructor returns at the first step that fails and
// sets ready only in its last statement, so a partly built fixture keeps ready false. The byte
// buffers are members beside the databases made from them, so they outlive the constructor.
struct Bench
{
    static constexpr const char* kLACK = "no graphics";
    bool ready = false;
    std::string folder;
    std::vector<std::string> files;
    cJobThread jobs;
    rendergl::RendererRig rig;
    // An alias of the manager inside rig, not a second one; rig has to stay declared before it,
    // because members are initialised in declaration order.
    cFrameSceneManager& frame = rig.frame;
    scenegen::Bytes objectBytes;
    _sSerial::_sSceneDatabase* objectDb = nullptr;
    std::vector<std::unique_ptr<cModelObject>> objects;
    scenegen::Bytes courseBytes;
    _sSerial::_sSceneDatabase* courseDb = nullptr;
    std::unique_ptr<cCourseObject> course;

    Bench()
    {
        if (!enginegraphics::start())
            return;
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/render_objects_bench_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        for (int i = 0; i < kFILES; ++i) {
            scenegen::SceneSpec spec;
            spec.name = "scene" + std::to_string(i);
            spec.shapeHeaders = 4;
            spec.verticesPerShape = 400;
            spec.textureSize = 64;
            const std::string path = folder + "/scene" + std::to_string(i) + ".efo";
            if (!scenegen::writeFile(path.c_str(), scenegen::writeScene(spec)))
                return;
            files.push_back(path);
        }
        if (!ostrel::FileManager::create(nullptr, 1, nullptr))
            return;
        // The global instance points at a member of this fixture, so it is valid only while the
        // fixture lives.
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);

        rig.look({0, 0, 5}, {0, 0, -10}, 1.0471976f, 1.0f, 0.5f, 1000.0f);
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        if (!rig.startFrame())
            return;

        scenegen::SceneSpec spec;
        spec.shapeHeaders = 4;
        spec.bones = 0;
        objectBytes = scenegen::writeScene(spec);
        objectDb = _sSerial::_sSceneDatabase::createFromMemory(objectBytes.data(),
                                                               uint32_t(objectBytes.size()), 0, 0);
        if (!objectDb)
            return;
        // All the objects load from the one objectDb, so the queueing benchmarks work on 64
        // objects but a single set of scene data.
        for (int i = 0; i < kOBJECTS; ++i) {
            objects.push_back(std::make_unique<cModelObject>());
            objects.back()->load(objectDb, nullptr, nullptr);
        }

        scenegen::SceneSpec courseSpec;
        courseSpec.bones = 1;
        courseSpec.boneLooks = {{0, 0.0f, 0.0f, 0.0f}};
        // The loop starts at 1 because the entry in boneLooks is already the first of the 256
        // blocks. The others form rows of 16 along x, one row every 15 units along -z: i = 37
        // gives x = 5 * 10 - 80 = -30 and z = -2 * 15 = -30.
        for (int i = 1; i < kBLOCKS; ++i)
            courseSpec.moreSkeletons.push_back(
                {{0, float(i % 16) * 10.0f - 80.0f, 0.0f, -float(i / 16) * 15.0f}});
        courseBytes = scenegen::writeScene(courseSpec);
        courseDb = _sSerial::_sSceneDatabase::createFromMemory(courseBytes.data(),
                                                               uint32_t(courseBytes.size()), 0, 0);
        if (!courseDb)
            return;
        course = std::make_unique<cCourseObject>(1, 0);
        course->load(courseDb, nullptr, nullptr);
        course->m_bCulling = true;
        // The plain sphere loop and the culled course are comparable only with the full set of
        // blocks, so another count leaves the fixture not ready.
        ready = course->getBlocks().size() == size_t(kBLOCKS);
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

// The timed part is a whole load: building the list, queueing, polling until complete and
// destroying the storage.
void BM_StorageLoad64(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    // Both totals live outside the state loop: longestMs is the worst single call over all
    // iterations of a run, while calls is a sum and is divided by the iterations at the end.
    double longestMs = 0.0;
    long calls = 0;
    for (auto _ : state) {
        cResourceList list;
        for (const std::string& path : b.files)
            list.appendFile(path.c_str(), cResourceList::kTYPE_UNKNOWN);
        cResourceStorage storage;
        storage.initialize(&list);
        list.destroy();
        storage.load(false);
        // Each turn stands for one frame. The file manager is served before the clock is read, so
        // its work counts in the benchmark's time but not in longestMs. There is no wait between
        // turns, so the number of calls depends on how fast the background work proceeds.
        while (!storage.isCompletedLoad()) {
            ostrel::FileManager::_pInstance->execute();
            const auto start = std::chrono::steady_clock::now();
            storage.updateLoadingState(10);
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            longestMs = std::max(longestMs, ms);
            ++calls;
        }
        // Index 63 is the last of the 64 files; changing kFILES means changing this index too,
        // here and in the synchronous load.
        if (storage.getCompletedResourceNumber() != kFILES || !storage.getSceneDatabase(63ul))
            state.SkipWithError("a file did not load");
        storage.destroy();
    }
    state.counters["longest_call_ms"] = longestMs;
    state.counters["calls_per_load"] = double(calls) / double(state.iterations());
}
BENCHMARK(BM_StorageLoad64)->Unit(benchmark::kMillisecond);

// The same load with the databases deserialised only (no initialisation, no GL upload): the
// share of the upload in the time above.
void BM_StorageLoad64DeserialiseOnly(benchmark::State& state)
{
    // The flag is static and would carry over into later benchmarks. BM_StorageLoad64 also returns
    // here when it skips, so the reset below still runs.
    cAsyncSceneDatabase::s_bDeserializeOnly = true;
    BM_StorageLoad64(state);
    cAsyncSceneDatabase::s_bDeserializeOnly = false;
}
BENCHMARK(BM_StorageLoad64DeserialiseOnly)->Unit(benchmark::kMillisecond);

// The same load, synchronous: every file read from the host and post-processed in one call.
void BM_StorageLoad64Synchronous(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        cResourceList list;
        for (const std::string& path : b.files)
            list.appendFile(path.c_str(), cResourceList::kTYPE_UNKNOWN);
        cResourceStorage storage;
        storage.initialize(&list);
        list.destroy();
        storage.load(true);
        // One call has to finish the load: completion is checked afterwards, not polled for, and
        // the file manager is not served here.
        storage.updateLoadingState(10);
        if (!storage.isCompletedLoad() || !storage.getSceneDatabase(63ul))
            state.SkipWithError("a file did not load");
        storage.destroy();
    }
}
BENCHMARK(BM_StorageLoad64Synchronous)->Unit(benchmark::kMillisecond);

// The deserialiser alone: the 64 files' bytes, read once, deserialised on this thread without
// the job queue and the file manager, against the same read() reference.
void BM_Deserialise64(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("no graphics");
        return;
    }
    // Read before the state loop, so file access is not part of the measured time.
    std::vector<std::vector<unsigned char>> images;
    for (const std::string& path : b.files) {
        std::vector<unsigned char> bytes;
        unsigned char piece[65536];
        const int fd = open(path.c_str(), O_RDONLY);
        ssize_t n;
        // read may return less than was asked for, so each piece is appended at the current end:
        // 150000 bytes could arrive as 65536, 65536 and 18928. End of file (0) and an error (-1)
        // both end the loop, and a failed open never enters it.
        while (fd >= 0 && (n = read(fd, piece, sizeof piece)) > 0) {
            const size_t at = bytes.size();
            bytes.resize(at + size_t(n));
            std::memcpy(bytes.data() + at, piece, size_t(n));
        }
        if (fd >= 0)
            close(fd);
        images.push_back(std::move(bytes));
    }
    for (auto _ : state) {
        for (const std::vector<unsigned char>& bytes : images) {
            _sSerial::_sSceneDatabase* db = nullptr;
            auto* serializer = new morvane::Serializer();
            _sSerial::_sSceneDatabase::deserializeFromMemory(
                &db, serializer, bytes.data(), uint32_t(bytes.size()), 1, 0);
            // A null db means failure; the serializer is then still this loop's to delete. On
            // success only the database is destroyed here.
            if (!db) {
                delete serializer;
                state.SkipWithError("a file did not deserialise");
                return;
            }
            db->destroy();
        }
    }
}
BENCHMARK(BM_Deserialise64)->Unit(benchmark::kMillisecond);

// The reference for the load and deserialise times: the same files read whole into one reused
// buffer, whose contents are overwritten. The byte total goes to DoNotOptimize so that the loop
// has a used result.
void BM_ReadFiles64(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& path : b.files) {
            const int fd = open(path.c_str(), O_RDONLY);
            ssize_t n;
            while ((n = read(fd, buffer.data(), buffer.size())) > 0)
                total += size_t(n);
            close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadFiles64)->Unit(benchmark::kMillisecond);

// Measures queueing alone: the packet list is begun anew in each iteration and never executed
// here.
void BM_QueueModelObjects(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.frame.beginPacketList();
        for (auto& object : b.objects)
            object->draw(nullptr);
        benchmark::DoNotOptimize(b.frame.getPacketNumber());
    }
}
BENCHMARK(BM_QueueModelObjects);

void BM_QueueModelsPlainLoop(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    // Flattened before timing, in the order of the objects, so the timed loop is nothing but
    // addModel calls. The pointers are borrowed from the objects.
    std::vector<_sModel*> models;
    for (auto& object : b.objects)
        models.insert(models.end(), object->getModels().begin(), object->getModels().end());
    for (auto _ : state) {
        b.frame.beginPacketList();
        for (_sModel* model : models)
            b.frame.addModel(model);
        benchmark::DoNotOptimize(b.frame.getPacketNumber());
    }
}
BENCHMARK(BM_QueueModelsPlainLoop);

void BM_CullCourse256(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.frame.beginPacketList();
        b.course->draw(nullptr);
        benchmark::DoNotOptimize(b.course->getDrawBlockNumber());
    }
    // The count of the last iteration. The plain loop reports the same counter, and the two times
    // compare like work only if the counts agree.
    state.counters["blocks_drawn"] = double(b.course->getDrawBlockNumber());
}
BENCHMARK(BM_CullCourse256);

void BM_SphereTestsPlainLoop(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    // A copy of what the test needs from a block, gathered before timing; the models stay borrowed
    // from the course.
    struct Sphere
    {
        _sSerial::_sVector3d c;
        float r;
        std::vector<_sModel*> models;
    };
    std::vector<Sphere> spheres;
    for (const cCourseObject::cBlock* block : b.course->getBlocks()) {
        Sphere s{block->getCentre(), block->getRadius(), {}};
        block->getModelArray(s.models);
        spheres.push_back(s);
    }
    uint32_t drawn = 0;
    for (auto _ : state) {
        b.frame.beginPacketList();
        _sSerial::_sVector3d eye, dir, side;
        float cosLimit = 0.0f, range = 0.0f;
        // Fetched inside the loop, so the cost of deriving the camera values is paid once per
        // pass.
        cCourseObject::getCameraValues(&b.frame, eye, dir, side, cosLimit, range);
        drawn = 0;
        for (const Sphere& s : spheres) {
            const _sSerial::_sVector3d v = s.c - eye;
            const float d2 = v.dot(v);
            // With the eye inside the sphere the block is visible whatever the view direction:
            // radius 5 and distance 3 give 9 <= 25.
            bool visible = d2 <= s.r * s.r;
            // The remaining tests apply only to a centre in front of the eye and near enough. The
            // squares avoid a root for rejected blocks; with range 100 and radius 10, centres up
            // to about 100.5 away pass.
            if (!visible && d2 - s.r * s.r <= range * range && v.dot(dir) > 0.0f) {
                // The centre moved one radius to either side; one of the two points inside the
                // view cone is enough. With cosLimit 0.5, dir (0, 0, -1), side (1, 0, 0), radius 5
                // and a centre at (20, 0, -10) from the eye, the centre itself fails (10 against
                // 11.2), but c = (15, 0, -10) passes (10 against 9.0).
                const _sSerial::_sVector3d a = s.c + side * s.r - eye;
                const _sSerial::_sVector3d c = s.c - side * s.r - eye;
                // The last alternative keeps a block outside the cone when its surface is less
                // than 50 from the eye: distance 54 and radius 5 give 49. It still needs the
                // centre in front.
                visible = a.dot(dir) > std::sqrt(a.dot(a)) * cosLimit
                          || c.dot(dir) > std::sqrt(c.dot(c)) * cosLimit
                          || std::sqrt(d2) - s.r < 50.0f;
            }
            if (visible) {
                ++drawn;
                for (_sModel* model : s.models)
                    b.frame.addModel(model);
            }
        }
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["blocks_drawn"] = double(drawn);
}
BENCHMARK(BM_SphereTestsPlainLoop);

} // namespace

BENCHMARK_MAIN();
