// The versus matching's player car viewer: one frame of it (the turn, both models' updates and
// draws, then the renderer's frame executed) against the same backdrop course and car drawn
// directly by a course model and a car model of their own, at the same pose and with the same
// showroom switches, in the same run. Aim: within 1.1x; a viewer that rebuilt its car or
// reloaded its backdrop would be far above it. empty_frame_us: the renderer's frame with nothing
// drawn; models_ratio: both frames less it, the models' share alone. On gamedbgen's data folder
// (its "Selector" record), coursegen's stand and tools/scenegen's car folder, loaded through the
// file manager and two job workers in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/model/cCourseModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "seq/versus/cPlayerCarViewer.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

struct Bench
{
    static constexpr const char* kLACK = "no graphics, no programs, no data folder or a model not loaded";
    bool ready = false;
    rendergl::RendererRig rig;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    cCourseDB_Dynamic courses;
    std::unique_ptr<carfoldertest::GeneratedCarDB> cars;
    std::unique_ptr<cCameraInterface> cameras;
    cPlayer player;
    std::unique_ptr<cPlayerCarViewer> viewer;
    // The same backdrop and car, drawn directly.
    std::unique_ptr<cCourseModel> course;
    std::unique_ptr<cCarModel> car;
    cCarState state;
    bool carPrepared = false;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 18, 1024);
        rig.look({0, 2, 5}, {0, 0, 0}, 0.785f, 1.0f, 0.5f, 300.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        static benchstats::BenchFolder folder("player_car_viewer_bench");
        std::string why;
        // The car folder last: its files are the ones the car model reads.
        if (folder.path().empty()
            || !gamedbgen::writeDataFolder(gamedbgen::makeModel(gamedbgen::SetSize::Small),
                                           folder.path() + "/data", &why)
            || !coursegen::writeSelectorObjects(folder.path() + "/data", &why)
            || !scenegen::writeCarFolder(folder.path(), scenegen::CarFolder())
            || chdir(folder.path().c_str()) != 0)
            return;
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        if (!manager)
            return;
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        courses.dataPath = "./data/COURSE/COURSE_DATA.ini";
        courses.prepare();
        cCourseDB::_pInstance = &courses;
        cars = std::make_unique<carfoldertest::GeneratedCarDB>();
        cameras = std::make_unique<cCameraInterface>();
        cCameraInterface::_pInstance = cameras.get();
        if (cameras->attachMainChannel() < 0)
            return;

        // The player's current car: the folder's car with its default parts.
        cGarage& garage = player.data.garage;
        garage.init();
        cCarSpec spec;
        spec.init();
        spec.carId = 0x0000;
        spec.setPartsList(cars->makers[0].cars[0].partsSets[0].list);
        garage.add(&spec, false);
        garage.currentCar = 0;

        viewer = std::make_unique<cPlayerCarViewer>();
        viewer->create(&player);
        size_t index = 0;
        const cCourseData* stand = nullptr;
        for (size_t i = 0; i < courses.records.size() && !stand; ++i)
            if (std::string(courses.records[i].name) == cPlayerCarViewer::kBACKDROP) {
                stand = &courses.records[i];
                index = i;
            }
        if (!stand || !viewer->courseModel || !viewer->carModel)
            return;
        course = std::make_unique<cCourseModel>();
        course->initialize(stand, nullptr, nullptr, cPlayerCarViewer::backdropCode(index), 0, false);
        car = std::make_unique<cCarModel>(player.getCurrentCar());
        car->create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);

        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until && !(viewer->prepared && carPrepared)) {
            viewerFrame();
            directFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ready = viewer->prepared && carPrepared;
    }
    ~Bench()
    {
        viewer.reset();
        if (car)
            car->destroy();
        car.reset();
        course.reset();
        cameras.reset();
        cCameraInterface::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
    }

    void viewerFrame()
    {
        manager->execute();
        rig.rendererFrame([] {}, [this] { viewer->draw(); });
    }
    void emptyFrame()
    {
        manager->execute();
        rig.rendererFrame([] {}, [] {});
    }
    // The viewer's calls without the viewer: the pose turned alike, both models updated and
    // drawn, the car set up for the showroom once both have loaded.
    void directFrame()
    {
        manager->execute();
        state = viewer->carState;
        state.updateMatrix();
        rig.rendererFrame([] {}, [this] {
            course->update();
            car->update(&state);
            if (!carPrepared && course->isCreated() && car->isCompletedLoading()) {
                carPrepared = true;
                car->setEnableDrawHumanModel(false);
                car->setEnableCombinedObject(true);
                car->setEnableDrawShadow(false);
                car->setEnableClipShadow(false);
                car->updateAttachedMaterial();
            }
            course->draw();
            if (course->isCreated())
                car->draw(nullptr);
        });
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_PlayerCarViewerFrameAgainstItsModelsDrawnDirectly(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    const float turnBefore = b.viewer->carState.yaw;
    const benchstats::PairedSeconds t =
        benchstats::timePaired(state, [&b] { b.viewerFrame(); }, [&b] { b.directFrame(); });
    benchstats::reportPaired(state, t);
    // The renderer's frame with nothing drawn, for the models' share of both.
    std::vector<double> empty;
    for (int i = 0; i < 60; ++i) {
        const auto begin = benchstats::Clock::now();
        b.emptyFrame();
        empty.push_back(benchstats::secondsBetween(begin, benchstats::Clock::now()));
    }
    const double nothing = benchstats::median(std::move(empty));
    state.counters["empty_frame_us"] = nothing * 1e6;
    // The models' share alone: each side's frame less the empty one.
    state.counters["models_ratio"] = t.reference > nothing ? (t.ours - nothing) / (t.reference - nothing) : 0;
    // The turntable ran: 0.01 rad a viewer frame.
    state.counters["turn_per_frame"] =
        double(b.viewer->carState.yaw - turnBefore) / double(state.iterations());
}
BENCHMARK(BM_PlayerCarViewerFrameAgainstItsModelsDrawnDirectly)->UseRealTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
