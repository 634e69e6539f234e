// The car combiners against the work they replace, in the same run, on tools/scenegen's generated
// car through the game renderer:
// - the draw pass of 8 cars into a 64 x 64 viewport (the frame's queueing, sorting and execution,
//   glFinish at the end), the cars combined against the same cars drawn part by part, and the
//   renderer's frame without cars, whose passes both runs share. Aim: at most 0.5x.
// - combining 2 cars (their shared texture atlas, then each car's combined objects, then the
//   atlas split and released again) against loading the same 2 cars' resource storages from
//   their files. Aim: within 1x.
#include <benchmark/benchmark.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "bench/BenchFolder.h"
#include "bench/EngineGraphics.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cTextureCombiner.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "render/cRenderer.h"
#include "render/objects/cResourceStorage.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

constexpr int kCARS = 8;

using carfoldertest::GeneratedCarDB;

struct Bench
{
    static constexpr const char* kLACK = "no graphics, no programs or no car";
    bool ready = false;
    rendergl::RendererRig rig;
    cJobThread jobs;
    GeneratedCarDB db;
    cCarSpec spec[kCARS];
    cCarState state[kCARS];
    std::unique_ptr<cCarModel> cars[kCARS];
    ostrel::FileManager* files = nullptr;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        rig.look({0.0f, 3.0f, 12.0f}, {0.0f, 0.0f, 0.0f}, 0.8f, 1.0f, 0.5f, 300.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        if (_sSceneManager* frame = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME))
            frame->setViewport(0, 0, 64, 64);
        // The generated car folder goes when the program ends.
        static benchstats::BenchFolder folder("car_combine_bench");
        if (folder.path().empty() || !scenegen::writeCarFolder(folder.path(), scenegen::CarFolder())
            || chdir(folder.path().c_str()) != 0)
            return;
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        if (!files)
            return;
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        for (int i = 0; i < kCARS; ++i) {
            spec[i].init();
            spec[i].carId = 0;
            spec[i].bodyColor = uint16_t(i % 2);
            state[i].init();
            state[i].position = {float(i % 4) * 2.5f - 3.75f, 0.0f, float(i / 4) * -5.0f};
            state[i].updateMatrix();
            cars[i] = std::make_unique<cCarModel>(&spec[i]);
            cars[i]->create(i % 2, 0, true, false, false, false, nullptr, nullptr, 0, false);
            if (!build(*cars[i]))
                return;
        }
        ready = true;
    }

    bool build(cCarModel& car)
    {
        for (int i = 0; i < 100000 && car.getUnprocessedCommandNumber() > 0; ++i) {
            files->execute();
            car.update(nullptr);
            if (car.getUnprocessedCommandNumber() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return car.isCompletedLoading();
    }

    void frame(bool withCars = true)
    {
        rig.rendererFrame(
            [&] {
                for (int i = 0; withCars && i < kCARS; ++i)
                    cars[i]->update(&state[i]);
            },
            [&] {
                for (int i = 0; withCars && i < kCARS; ++i)
                    cars[i]->draw(nullptr);
            });
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void drawPass(benchmark::State& st, bool combined)
{
    Bench& b = bench();
    if (enginegraphics::skipped(st, b))
        return;
    for (std::unique_ptr<cCarModel>& car : b.cars) {
        if (combined && !car->getCombinedObject() && !car->combineCarObject(nullptr)) {
            st.SkipWithError("a car did not combine");
            return;
        }
        car->setEnableCombinedObject(combined);
    }
    b.frame();
    for (auto _ : st)
        b.frame();
}

void BM_EightCarsCombined(benchmark::State& st)
{
    drawPass(st, true);
}
BENCHMARK(BM_EightCarsCombined)->Unit(benchmark::kMillisecond);

void BM_EightCarsPartWise(benchmark::State& st)
{
    drawPass(st, false);
}
BENCHMARK(BM_EightCarsPartWise)->Unit(benchmark::kMillisecond);

// The renderer's frame without cars: its passes cost the same in both runs above, so the cars'
// share is each run's time less this one.
void BM_FrameWithoutCars(benchmark::State& st)
{
    Bench& b = bench();
    if (enginegraphics::skipped(st, b))
        return;
    for (auto _ : st)
        b.frame(false);
}
BENCHMARK(BM_FrameWithoutCars)->Unit(benchmark::kMillisecond);

void BM_CombineTwoCarsWithAtlas(benchmark::State& st)
{
    Bench& b = bench();
    if (enginegraphics::skipped(st, b))
        return;
    for (auto _ : st) {
        cTextureCombiner atlas;
        std::set<_sSerial::_sShape*> shapes;
        b.cars[0]->enumShape(shapes);
        b.cars[1]->enumShape(shapes);
        for (_sSerial::_sShape* shape : shapes)
            atlas.appendShape(shape);
        atlas.combine(960, 728, 2);
        const bool combined = b.cars[0]->combineCarObject(&atlas) && b.cars[1]->combineCarObject(&atlas);
        glFinish();
        atlas.split();
        atlas.destroy();
        if (!combined) {
            st.SkipWithError("a car did not combine");
            return;
        }
    }
}
BENCHMARK(BM_CombineTwoCarsWithAtlas)->Unit(benchmark::kMillisecond);

void BM_LoadTwoCarStorages(benchmark::State& st)
{
    Bench& b = bench();
    if (enginegraphics::skipped(st, b))
        return;
    for (auto _ : st) {
        for (int i = 0; i < 2; ++i) {
            cResourceList list;
            list.initialize();
            cCarModel::getResourceList(&b.spec[i], true, false, true, true, &list);
            cResourceStorage storage;
            storage.initialize(&list);
            list.destroy();
            storage.load(false);
            for (int k = 0; k < 1000000 && !storage.isCompletedLoad(); ++k) {
                b.files->execute();
                storage.updateLoadingState(10);
            }
            if (!storage.isCompletedLoad()) {
                st.SkipWithError("a storage did not load");
                storage.destroy();
                return;
            }
            storage.completeDependency();
            glFinish();
            storage.destroy();
        }
    }
}
BENCHMARK(BM_LoadTwoCarStorages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
