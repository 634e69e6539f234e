// The generated mountain road's course model (gamedbgen's records, coursegen's scenery and
// blenders): one frame of update, draw and the execution of scene manager 12 into a 64 x 64
// viewport with the camera moving along the road, against the same frame drawing every model of
// the model set's scene databases whole as plain models (aim: at most half). The creation runs
// twice before, on the engine clock, first computing the visibility files and then reading
// them; the longest frame and the frame count of each are reported.
//
// The course-object set alone over about 1,900 generated models along a long road (its
// visibility files written by coursegen, so nothing is computed): its draw against a loop
// queueing every model untested, and the frame executed with and without the visible lists
// (aim: with them at most half).
//
// The visibility of the generated course computed again by a set made as the course model makes
// its normal set (both levels and the wall over the road's side paths): one occlusion
// update of 16 samples, the whole computation from its set-up to the stored lists, and the
// wall's creation.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "bench/EngineGraphics.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cOcclusionRender.h"
#include "course/model/cPathWall.h"
#include "course/model/cVisibleManager.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sRender.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/shaders/cCourseShader.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

// The folder the data is generated in, removed at exit.
std::string g_generatedFolder;

constexpr int kOBJECT_ROAD_POINTS = 40000; // an object every 25 points: about 1,600

constexpr uint32_t kVIEW = 64;

struct Bench
{
    static constexpr const char* kLACK = "no graphics, programs or course";
    bool ready = false;
    rendergl::RendererRig rig;
    cCourseDB_Dynamic db;
    cPathUtil centre;
    cCourseModel model;
    std::vector<std::unique_ptr<cModelObject>> plain;
    long point = 10;
    uint32_t longestCreationFrame = 0;
    uint32_t creationFrames = 0;
    uint32_t firstLongestCreationFrame = 0;
    uint32_t firstCreationFrames = 0;

    Bench()
    {
        using Rig = rendergl::RendererRig;
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT)
            || !rig.startGroups(RC_RENDER_DATA,
                                Rig::kCAR | Rig::kCOURSE | Rig::kTOON | Rig::kEFFECT, false))
            return;
        char folder[] = "/tmp/course_model_bench_XXXXXX";
        if (!mkdtemp(folder))
            return;
        // The generated course is megabytes: gone when the program ends.
        g_generatedFolder = folder;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(g_generatedFolder, error);
        });
        if (chdir(folder) != 0 || mkdir("data", 0755) != 0)
            return;
        if (symlink((std::string(RC_RENDER_DATA) + "/data/Shader").c_str(), "data/Shader") != 0)
            return;
        if (!writeData())
            return;
        db.dataPath = "./data/COURSE/COURSE_DATA.ini";
        db.prepare();
        cCourseDB::_pInstance = &db;
        const cCourseData* record = db.get(0);
        if (!record || !centre.load(record->centerPath))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        if (!rig.startFrame(kVIEW))
            return;
        standOn(point);
        // The first creation computes the visibility files (each step one occlusion update of
        // 16 samples); the second reads them, as a race does.
        if (!create(*record))
            return;
        firstLongestCreationFrame = longestCreationFrame;
        firstCreationFrames = creationFrames;
        model.destroy();
        longestCreationFrame = 0;
        if (!create(*record))
            return;
        rig.course->setDistanceScale(0.0f);
        // The reference: every model of every scene database of the set, whole.
        for (const std::string& name : model.getStorage()->_astrFile) {
            _sSerial::_sSceneDatabase* scene = model.getStorage()->getSceneDatabase(name.c_str());
            if (!scene)
                continue;
            auto object = std::make_unique<cModelObject>();
            object->load(scene, model.getShaderConfig(), nullptr);
            rig.manager.attachShaderGroup(object->getModels(), model.getShaderConfig());
            plain.push_back(std::move(object));
        }
        ready = !plain.empty();
    }

    static bool writeData()
    {
        const gamedbgen::Model m = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(m))
            if (file.path == "COURSE/COURSE_DATA.ini" &&
                !coursegen::writeWhole("data/" + file.path, file.bytes, &error))
                return false;
        return coursegen::writeCourseFiles(m, "data", &error) &&
               coursegen::writeCourseObjects(coursegen::buildCourse(m.courses[0]), "KIRIMI", "data",
                                             &error);
    }

    bool create(const cCourseData& record)
    {
        cCourseModel::bBlockingLoadResourse = true;
        model.initialize(&record, &centre, nullptr, 0, point, false);
        for (creationFrames = 1; creationFrames < 100000; ++creationFrames) {
            const uint32_t start = _sSystem::getTime();
            const bool done = model.createPolling();
            longestCreationFrame = std::max(longestCreationFrame, _sSystem::getTime() - start);
            if (done)
                return true;
        }
        return false;
    }

    void standOn(long i)
    {
        const _sSerial::_sVector3d p = centre.getPoint(i);
        const _sSerial::_sVector3d q = centre.getPoint(i + 10);
        rig.look({p.x, p.y + 1.5f, p.z}, {q.x, q.y + 1.5f, q.z}, 1.0471976f, 1.0f, 0.5f, 300.0f);
    }

    // The camera one point further along the road each frame, round its length.
    void advance()
    {
        point = point + 1 >= centre.pointCount - 11 ? 10 : point + 1;
        standOn(point);
    }

    uint64_t packets = 0; // packets executed, summed over frames

    void execute()
    {
        packets += rig.frame.getPacketNumber();
        rig.executeFrame();
    }

    void courseFrame()
    {
        advance();
        scenePacket::rewind();
        model.update();
        rig.frame.beginPacketList();
        model.draw();
        execute();
    }

    void plainFrame()
    {
        advance();
        scenePacket::rewind();
        rig.frame.beginPacketList();
        for (auto& object : plain)
            for (_sModel* m : object->getModels())
                rig.frame.addModel(m);
        execute();
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

// The course-object set over the long road, once with its visibility files and once without a
// visibility set-up (every model a candidate of the frustum test alone).
struct ObjectsBench
{
    static constexpr const char* kLACK = "no graphics, programs or course objects";
    bool ready = false;
    coursegen::Course road;
    cPathUtil centre;
    scenegen::Bytes bytes; // the database reads from them
    _sSerial::_sSceneDatabase* db = nullptr;
    std::unique_ptr<cCourseObjectEx> lists;
    std::unique_ptr<cCourseObjectEx> noLists;
    long point = 10;
    size_t models = 0;

    ObjectsBench()
    {
        Bench& b = bench();
        if (!b.ready)
            return;
        road = coursegen::buildCourse(coursegen::mountainRoad(kOBJECT_ROAD_POINTS),
                                      {10.0f, float(kOBJECT_ROAD_POINTS - 10)});
        const std::string paths = coursegen::pathFile(road.centre);
        if (!centre.loadFromMemory(reinterpret_cast<const uint8_t*>(paths.data()), paths.size()))
            return;
        const scenegen::SceneSpec spec = coursegen::courseObjectScene(road, coursegen::kMODEL_DATA);
        // About 1,900 models: near the scene stream's object limit (each object brings its
        // state, texture, header, shape and skeleton).
        bytes = scenegen::writeScene(spec);
        const std::string scene = "data/objects.efo";
        std::string error;
        if (!coursegen::writeWhole(scene, std::string(bytes.begin(), bytes.end()), &error))
            return;
        // Candidate i is the i-th shape of the set: each object's bones in order.
        std::vector<PATH_POINT> candidates;
        for (const coursegen::CourseObject& object :
             coursegen::courseObjects(road, coursegen::kMODEL_DATA))
            for (uint32_t k = 0; k < object.bones; ++k) {
                PATH_POINT p{};
                p.x = object.x;
                p.y = object.y;
                p.z = object.z;
                candidates.push_back(p);
            }
        models = candidates.size();
        const std::string table = coursegen::visibilityFile(
            cVisibleManager::keyOf(4), coursegen::visibilitySamples(road.centre), candidates);
        if (!coursegen::writeWhole(scene + ".tbl", table, &error) ||
            !coursegen::writeWhole(scene + ".wall.tbl", table, &error))
            return;
        db = _sSerial::_sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        if (!db)
            return;
        lists = make(true, scene);
        noLists = make(false, scene);
        ready = lists && noLists && !lists->aVisible[0].avPoint.empty();
        if (!ready)
            std::fprintf(stderr, "course objects: %zu models, sets %d %d, %zu sample points\n",
                         models, lists != nullptr, noLists != nullptr,
                         lists ? lists->aVisible[0].avPoint.size() : size_t(0));
    }

    std::unique_ptr<cCourseObjectEx> make(bool withLists, const std::string& scene)
    {
        auto set = std::make_unique<cCourseObjectEx>(cRenderer::kSCENE_MANAGER_FRAME);
        set->aArgs.push_back({db, 4096, 0});
        if (withLists)
            set->initializeVisibleManager(&centre, nullptr, scene.c_str(), "", db, nullptr);
        for (int calls = 0; calls < 100000; ++calls)
            if (set->createPolling())
                return set;
        return nullptr;
    }

    // The main camera one point further along the long road each frame.
    void advance()
    {
        point = point + 1 >= centre.pointCount - 11 ? 10 : point + 1;
        Bench& b = bench();
        const _sSerial::_sVector3d p = centre.getPoint(point);
        const _sSerial::_sVector3d q = centre.getPoint(point + 10);
        b.rig.camera.vEye = {p.x, p.y + 1.5f, p.z};
        b.rig.camera.vTarget = {q.x, q.y + 1.5f, q.z};
        b.rig.camera.setLookAt();
    }

    void queueAll()
    {
        Bench& b = bench();
        for (auto& [key, object] : lists->mapObject)
            for (cCourseObjectEx::sModel& m : object.aModel[0])
                b.rig.frame.addModel(&m.model);
    }
};

ObjectsBench& objects()
{
    return enginegraphics::shared<ObjectsBench>();
}

void BM_CourseObjectsDraw(benchmark::State& state)
{
    ObjectsBench& o = objects();
    if (enginegraphics::skipped(state, o))
        return;
    Bench& b = bench();
    uint64_t queued = 0, frames = 0;
    for (auto _ : state) {
        o.advance();
        scenePacket::rewind();
        b.rig.frame.beginPacketList();
        o.lists->draw(&b.rig.frame, nullptr);
        queued += o.lists->getDrawCounts().uQueued;
        ++frames;
        b.rig.frame.initializePacketList();
    }
    state.counters["models"] = double(o.models);
    state.counters["queued_per_frame"] = double(queued) / double(frames ? frames : 1);
}
BENCHMARK(BM_CourseObjectsDraw)->Unit(benchmark::kMicrosecond);

void BM_QueueEveryModelUntested(benchmark::State& state)
{
    ObjectsBench& o = objects();
    if (enginegraphics::skipped(state, o))
        return;
    Bench& b = bench();
    for (auto _ : state) {
        o.advance();
        scenePacket::rewind();
        b.rig.frame.beginPacketList();
        o.queueAll();
        b.rig.frame.initializePacketList();
    }
}
BENCHMARK(BM_QueueEveryModelUntested)->Unit(benchmark::kMicrosecond);

void objectsFrame(benchmark::State& state, bool withLists)
{
    ObjectsBench& o = objects();
    if (enginegraphics::skipped(state, o))
        return;
    Bench& b = bench();
    cCourseObjectEx& set = withLists ? *o.lists : *o.noLists;
    uint64_t queued = 0, frames = 0;
    for (auto _ : state) {
        o.advance();
        scenePacket::rewind();
        b.rig.frame.beginPacketList();
        set.draw(&b.rig.frame, nullptr);
        queued += set.getDrawCounts().uQueued;
        ++frames;
        b.execute();
    }
    state.counters["queued_per_frame"] = double(queued) / double(frames ? frames : 1);
}

void BM_CourseObjectsFrameWithLists(benchmark::State& state)
{
    objectsFrame(state, true);
}
BENCHMARK(BM_CourseObjectsFrameWithLists)->Unit(benchmark::kMicrosecond);

void BM_CourseObjectsFrameWithoutLists(benchmark::State& state)
{
    objectsFrame(state, false);
}
BENCHMARK(BM_CourseObjectsFrameWithoutLists)->Unit(benchmark::kMicrosecond);

void BM_CourseModelFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    uint64_t queued = 0, frames = 0;
    b.packets = 0;
    for (auto _ : state) {
        b.courseFrame();
        queued += b.model._pcoNormal ? b.model._pcoNormal->getDrawCounts().uQueued : 0;
        ++frames;
    }
    state.counters["normal_set_queued_per_frame"] = double(queued) / double(frames ? frames : 1);
    state.counters["packets_per_frame"] = double(b.packets) / double(frames ? frames : 1);
    state.counters["longest_creation_frame_ms"] = double(b.longestCreationFrame);
    state.counters["creation_frames"] = double(b.creationFrames);
    state.counters["first_longest_creation_frame_ms"] = double(b.firstLongestCreationFrame);
    state.counters["first_creation_frames"] = double(b.firstCreationFrames);
}
BENCHMARK(BM_CourseModelFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainModelsFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    size_t models = 0;
    for (auto& object : b.plain)
        models += object->getModels().size();
    uint64_t frames = 0;
    b.packets = 0;
    for (auto _ : state) {
        b.plainFrame();
        ++frames;
    }
    state.counters["models"] = double(models);
    state.counters["packets_per_frame"] = double(b.packets) / double(frames ? frames : 1);
}
BENCHMARK(BM_PlainModelsFrame)->Unit(benchmark::kMicrosecond);

// Last, as a computation leaves the occlusion target bound. Sets over the generated course's
// model, lowest and mountain databases with the visibility of scene files of the bench's own
// (only their times are read), so that no visibility file is found until a computation writes
// one.
struct VisibilityBench
{
    static constexpr const char* kSCENE[2] = {"data/visibility/ModelData.efo",
                                              "data/visibility/LowestModelData.efo"};

    static constexpr const char* kLACK = "no graphics, programs, course or side paths";
    bool ready = false;
    cPathUtil roadSides[2];
    cPathUtil* sides[2] = {&roadSides[0], &roadSides[1]};
    _sSerial::_sSceneDatabase* model = nullptr;
    _sSerial::_sSceneDatabase* lowest = nullptr;
    _sSerial::_sSceneDatabase* mountain = nullptr;
    std::vector<_sSerial::_sVector3d> centrePoints; // the wall's points, as the manager takes them
    std::vector<_sSerial::_sVector3d> sidePoints;
    std::unique_ptr<cCourseObjectEx> stepping; // its level-0 manager stepped call by call

    VisibilityBench()
    {
        Bench& b = bench();
        if (!b.ready)
            return;
        const cCourseData& record = *b.model._pCourseData;
        const cCourseModelSet& files = record.modelSets[cCourseModel::blockIndex(0)];
        model = b.model.getSceneDatabase(files.files[cCourseModel::kSLOT_MODEL]);
        lowest = b.model.getSceneDatabase(files.files[cCourseModel::kSLOT_LOWEST]);
        mountain = b.model.getSceneDatabase(files.files[cCourseModel::kSLOT_MOUNTAIN]);
        if (!model || !roadSides[0].load(record.sidePathL) ||
            !roadSides[1].load(record.sidePathR)) {
            std::fprintf(stderr, "visibility: model %d, side paths \"%s\" %d \"%s\" %d\n",
                         model != nullptr, record.sidePathL, int(roadSides[0].pointCount),
                         record.sidePathR, int(roadSides[1].pointCount));
            return;
        }
        for (long i = 0; i < b.centre.pointCount; ++i)
            centrePoints.push_back(b.centre.getPoint(i));
        for (cPathUtil* side : sides)
            for (long i = 0; i < side->pointCount; ++i)
                sidePoints.push_back(side->getPoint(i));
        std::string error;
        if (mkdir("data/visibility", 0755) != 0 || !coursegen::writeWhole(kSCENE[0], "", &error) ||
            !coursegen::writeWhole(kSCENE[1], "", &error))
            return;
        stepping = loaded();
        // The set-up step: every manager computes, none has a file yet.
        if (!stepping || stepping->createPolling() || !stepping->aVisible[0].isPending())
            return;
        ready = stepping->aVisible[0].avPoint.size() > cVisibleManager::kPointsPerCall;
        if (!ready)
            std::fprintf(stderr, "visibility: %zu sample points\n",
                         stepping->aVisible[0].avPoint.size());
    }

    // A set polled through its loading, its visibility set-up the next step, with no
    // visibility file left from an earlier computation.
    std::unique_ptr<cCourseObjectEx> loaded()
    {
        for (const char* scene : kSCENE)
            std::remove((std::string(scene) + ".tbl").c_str());
        std::remove((std::string(kSCENE[0]) + ".wall.tbl").c_str());
        auto set = std::make_unique<cCourseObjectEx>(cRenderer::kSCENE_MANAGER_FRAME);
        set->aArgs.push_back({model, 4096, 0});
        set->pShaderConfig = bench().model.getShaderConfig();
        if (lowest)
            set->aArgs.push_back({lowest, 4097, 1});
        set->initializeVisibleManager(&bench().centre, sides, kSCENE[0], kSCENE[1], model,
                                      mountain);
        for (int calls = 0; calls < 100000; ++calls) {
            if (set->aArgs.empty() && set->queLoad.empty())
                return set;
            if (set->createPolling())
                return nullptr;
        }
        return nullptr;
    }

    static bool computed(const cCourseObjectEx& set)
    {
        return std::all_of(std::begin(set.aVisible), std::end(set.aVisible),
                           [](const cVisibleManager& m) {
                               return m.isComplete() && !m.isPending();
                           });
    }
};

VisibilityBench& visibility()
{
    return enginegraphics::shared<VisibilityBench>();
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One call of updated as the set's creation makes it: 16 samples of level 0, each six views of
// occluders and queries. The final call, which also stores the lists, is never timed: the
// manager is rewound before it.
void BM_OcclusionUpdate16Samples(benchmark::State& state)
{
    VisibilityBench& v = visibility();
    if (enginegraphics::skipped(state, v))
        return;
    cVisibleManager& manager = v.stepping->aVisible[0];
    const uint32_t n = uint32_t(manager.avPoint.size());
    uint64_t samples = 0, calls = 0;
    const uint64_t queries = cOcclusionRender::s_ulQueryCount;
    for (auto _ : state) {
        if (manager.uCursor + cVisibleManager::kPointsPerCall >= n) {
            // A sample with a result is not computed again.
            manager.uCursor = 0;
            manager.mapWork.clear();
        }
        const uint32_t before = manager.uCursor;
        const auto start = std::chrono::steady_clock::now();
        if (manager.updated()) {
            state.SkipWithError("the manager left the computation");
            return;
        }
        state.SetIterationTime(seconds(start));
        samples += manager.uCursor - before;
        ++calls;
    }
    state.counters["samples_per_call"] = double(samples) / double(calls ? calls : 1);
    state.counters["queries_per_call"] =
        double(cOcclusionRender::s_ulQueryCount - queries) / double(calls ? calls : 1);
    state.counters["candidates"] = double(manager.render.aGeometry.size());
    state.counters["occluders"] = double(manager.render.aOccluder.size());
}
BENCHMARK(BM_OcclusionUpdate16Samples)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole visibility of the generated course: from the set-up step of the three managers to
// the last stored lists (each file written), one creation step a call of the set.
void BM_VisibilityComputation(benchmark::State& state)
{
    VisibilityBench& v = visibility();
    if (enginegraphics::skipped(state, v))
        return;
    uint64_t steps = 0, computations = 0, samples = 0;
    const uint64_t queries = cOcclusionRender::s_ulQueryCount;
    for (auto _ : state) {
        std::unique_ptr<cCourseObjectEx> set = v.loaded();
        if (!set) {
            state.SkipWithError("the set did not load");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        // Before its set-up step every manager counts as complete.
        uint64_t calls = 0;
        do {
            set->createPolling();
            ++calls;
        } while (!VisibilityBench::computed(*set) && calls < 100000);
        state.SetIterationTime(seconds(start));
        if (!VisibilityBench::computed(*set)) {
            state.SkipWithError("the computation did not end");
            return;
        }
        steps += calls;
        ++computations;
        for (const cVisibleManager& m : set->aVisible)
            samples += m.avPoint.size();
    }
    const double count = double(computations ? computations : 1);
    state.counters["steps"] = double(steps) / count;
    state.counters["samples"] = double(samples) / count;
    state.counters["queries"] = double(cOcclusionRender::s_ulQueryCount - queries) / count;
}
BENCHMARK(BM_VisibilityComputation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The wall of the generated road's two side paths as the wall manager creates it:
// the strip and its shape.
void BM_PathWallCreate(benchmark::State& state)
{
    VisibilityBench& v = visibility();
    if (enginegraphics::skipped(state, v))
        return;
    size_t vertices = 0;
    for (auto _ : state) {
        auto wall = std::make_unique<cPathWall>();
        const auto start = std::chrono::steady_clock::now();
        wall->create(v.sidePoints, v.centrePoints);
        state.SetIterationTime(seconds(start));
        if (!wall->pShapeHeader) {
            state.SkipWithError("no wall shape");
            return;
        }
        vertices = wall->aVertex.size();
    }
    state.counters["side_points"] = double(v.sidePoints.size());
    state.counters["centre_points"] = double(v.centrePoints.size());
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_PathWallCreate)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
