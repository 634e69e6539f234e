// Eight loaded car models of tools/scenegen's car folder in one frame pass, against the same run:
// - a frame of the eight cars (each posed by a car state, queued, then the pass executed) against
//   the shape headers of their part objects as plain _sModels at the same world matrices, queued
//   and executed in the same pass (the window, which goes to the pass after the post effect, is
//   left out of both). Aim: within 1.5x.
// - the pose and queueing of the eight cars alone (update with a car state and draw, no
//   execution), against 1% of a 60 Hz frame per car.
// The storage loads through the file manager and two job workers in a temporary folder; the
// shader groups read the programs tools/shadergen wrote.
#include <benchmark/benchmark.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarTireModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sScenePacket.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shaders/cCarShader.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace {

constexpr int kCARS = 8;
constexpr double kFRAME_60HZ = 1.0 / 60.0;

using carfoldertest::GeneratedCarDB;

struct Bench
{
    static constexpr const char* kLACK = "no X server, shader programs or car folder";
    bool ready = false;
    std::string folder;
    rendergl::RendererRig rig;
    scenegen::Bytes mapBytes;
    _sSerial::_sSceneDatabase* mapDb = nullptr;
    _sSerial::_sMatrix44 toMap = _sSerial::_sMatrix44::unit;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    std::unique_ptr<GeneratedCarDB> db;
    std::vector<std::unique_ptr<cCarSpec>> specs;
    std::vector<std::unique_ptr<cCarModel>> cars;
    std::vector<cCarState> states;
    std::vector<std::unique_ptr<_sModel>> plain;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT)
            || !rig.startGroups(RC_RENDER_DATA, rendergl::RendererRig::kALL_GROUPS, true))
            return;

        // A white map for both car shadow maps and the storage's spare texture.
        scenegen::SceneSpec maps;
        maps.bones = 0;
        maps.textureTexels.push_back(std::vector<uint32_t>(16, 0xFFFFFFFFu));
        mapBytes = scenegen::writeScene(maps);
        mapDb = _sSerial::_sSceneDatabase::createFromMemory(mapBytes.data(),
                                                             uint32_t(mapBytes.size()), 0, 0);
        if (!mapDb || !mapDb->getTexture(0))
            return;
        static _sSerial::_sTexture* spare = nullptr;
        spare = mapDb->getTexture(0);
        cResourceDuplicator::s_pSpareTextureHook = [] { return spare; };
        for (uint8_t i = 0; i < 2; ++i) {
            rig.car->setShadowMap(i, spare);
            rig.car->setWorld2ShadowMapMatrix(i, &toMap);
        }

        char pattern[] = "/tmp/rc_bench_car_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        if (!scenegen::writeCarFolder(folder, scenegen::CarFolder()) || chdir(folder.c_str()) != 0)
            return;
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        if (!manager)
            return;
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        db = std::make_unique<GeneratedCarDB>();

        rig.look({0.0f, 6.0f, 12.0f}, {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0.5f, 200.0f);
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        if (!rig.startFrame(64))
            return;

        // Eight cars in a row, each with its own spec and state; built one command an update.
        states.resize(kCARS);
        for (int c = 0; c < kCARS; ++c) {
            specs.push_back(std::make_unique<cCarSpec>());
            specs.back()->init();
            specs.back()->carId = 0x0000;
            specs.back()->plate = {38, 10, 33, 1000 + c};
            cars.push_back(std::make_unique<cCarModel>(specs.back().get()));
            cars.back()->create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);
            cCarState& s = states[std::size_t(c)];
            s.init();
            const float mounts[4][3] = {{0.9f, -0.6f, 1.3f}, {-0.9f, -0.6f, 1.3f},
                                        {0.9f, -0.6f, -1.3f}, {-0.9f, -0.6f, -1.3f}};
            for (int t = 0; t < 4; ++t)
                s.tireMountOffset[t] = {mounts[t][0], mounts[t][1], mounts[t][2]};
            s.position = {float(c % 4) * 3.0f - 4.5f, 0.0f, float(c / 4) * -5.0f};
            s.steerAngle = 0.2f;
            s.updateMatrix();
        }
        bool loading = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (loading && std::chrono::steady_clock::now() < until) {
            loading = false;
            manager->execute();
            rig.frame.beginPacketList();
            for (auto& model : cars) {
                model->update(nullptr);
                model->draw(nullptr);
                loading = loading || !model->isCompletedLoading();
            }
            rig.executeFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (loading)
            return;
        // One posed frame, so that every part object holds its world matrix; then the plain
        // models over the same headers and matrices.
        carFrame();
        for (auto& model : cars) {
            const auto addPlain = [this](cCarObject* object) {
                if (!object || !object->m_bVisible)
                    return;
                for (_sModel* m : object->getModels()) {
                    plain.push_back(std::make_unique<_sModel>());
                    plain.back()->initialize(m->getShapeHeader());
                    plain.back()->entryWorldMatrix(object->getWorldMatrixPtr());
                }
            };
            // The window goes to the pass after the post effect, which this frame has not.
            for (cCarObject* o : model->partObjects)
                if (o->m_usPartsID != 0x8501)
                    addPlain(o);
            for (int i = 0; i < model->tireModel->getCarObjectNumber(); ++i)
                addPlain(model->tireModel->getCarObject(i));
        }
        ready = !plain.empty();
    }

    void queueCars()
    {
        scenePacket::rewind();
        rig.frame.beginPacketList();
        for (int c = 0; c < kCARS; ++c) {
            cars[std::size_t(c)]->update(&states[std::size_t(c)]);
            cars[std::size_t(c)]->draw(nullptr);
        }
    }
    void carFrame()
    {
        queueCars();
        rig.executeFrame();
    }
    void plainFrame()
    {
        scenePacket::rewind();
        rig.frame.beginPacketList();
        for (auto& m : plain)
            rig.frame.addModel(m.get());
        rig.executeFrame();
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_EightCarsAgainstTheirPlainModels(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    const benchstats::PairedSeconds t =
        benchstats::timePaired(state, [&b] { b.carFrame(); }, [&b] { b.plainFrame(); });
    state.counters["car_frame_us"] = t.ours * 1e6;
    state.counters["plain_frame_us"] = t.reference * 1e6;
    state.counters["ratio"] = t.reference > 0 ? t.ours / t.reference : 0;
    state.counters["plain_models"] = double(b.plain.size());
    // Both sides queue the same shapes: the packets of one frame of each.
    b.queueCars();
    state.counters["car_packets"] = double(b.rig.frame.getPacketNumber());
    b.rig.executeFrame();
    scenePacket::rewind();
    b.rig.frame.beginPacketList();
    for (auto& m : b.plain)
        b.rig.frame.addModel(m.get());
    state.counters["plain_packets"] = double(b.rig.frame.getPacketNumber());
    b.rig.executeFrame();
}
BENCHMARK(BM_EightCarsAgainstTheirPlainModels)->UseRealTime()->Iterations(300);

void BM_PoseAndQueueingOfEightCars(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    // The queued packets are dropped unexecuted, as the next frame's begin does; the reference
    // is a 60 Hz frame.
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto t0 = benchstats::Clock::now();
        b.queueCars();
        seconds.push_back(benchstats::secondsBetween(t0, benchstats::Clock::now()));
        b.rig.frame.initializePacketList();
    }
    const double perCar = benchstats::median(std::move(seconds)) / kCARS;
    state.counters["per_car_us"] = perCar * 1e6;
    state.counters["per_car_percent_of_60hz_frame"] = perCar / kFRAME_60HZ * 100.0;
}
BENCHMARK(BM_PoseAndQueueingOfEightCars)->UseRealTime()->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The generated car folder goes; the loaded cars stay to the end of the process.
    if (!bench().folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(bench().folder, error);
    }
    return 0;
}
