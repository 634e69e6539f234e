// A car viewer frame on tools/scenegen's car folder (its tick, update and draw: panel, parts
// menu, suspension, paint check, the car and the course backdrop, then the renderer's frame
// executed) against the same car model's update and draw alone in a renderer frame of its own,
// at the same pose, in the same run. Aim: within 1.2x; a viewer that rebuilt or repainted its
// car, or reloaded its course, every frame would be far above it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "devtools/seqCarViewer.h"
#include "engine/scene/scene/sPrimitive.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

struct Bench
{
    static constexpr const char* kLACK = "no graphics, no programs or no car folder";
    bool ready = false;
    rendergl::RendererRig rig;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    std::unique_ptr<carfoldertest::GeneratedCarDB> db;
    std::unique_ptr<cCameraInterface> cameras;
    std::unique_ptr<seqCarViewer> viewer;
    cCarSpec spec;
    std::unique_ptr<cCarModel> plain;
    cCarState state;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 18, 1024);
        rig.look({0, 1, 8}, {0, 0.5f, 0}, 0.8f, 1.0f, 0.5f, 300.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        static benchstats::BenchFolder folder("car_viewer_bench");
        if (folder.path().empty())
            return;
        const scenegen::CarFolder car;
        if (!scenegen::writeCarFolder(folder.path(), car))
            return;
        std::error_code failed;
        for (const scenegen::CarPart& p : scenegen::carFolderParts())
            if (p.id == 0x4001)
                std::filesystem::copy_file(folder.path() + "/data/CAR/" + car.prefix + "/" +
                                               p.stem + ".efo",
                                           folder.path() + "/data/CAR/XYZ.efo", failed);
        if (failed || chdir(folder.path().c_str()) != 0)
            return;
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        if (!manager)
            return;
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        db = std::make_unique<carfoldertest::GeneratedCarDB>();
        cameras = std::make_unique<cCameraInterface>();
        cCameraInterface::_pInstance = cameras.get();
        if (cameras->attachMainChannel() < 0)
            return;

        viewer = std::make_unique<seqCarViewer>(0x0000);
        viewer->onCreate(nullptr);
        // The same car as a model of its own, built as the viewer builds its car.
        spec = viewer->spec;
        plain = std::make_unique<cCarModel>(&spec);
        plain->create(0, 0, false, false, true, true, nullptr, nullptr, 0, false);
        plain->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 0, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until &&
               (viewer->carModel->getUnprocessedCommandNumber() > 0 ||
                plain->getUnprocessedCommandNumber() > 0 || !plain->isCompletedLoading())) {
            viewerFrame();
            plainFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Both in view, at the viewer's place.
        const _sSerial::_sVector3d& p = viewer->carState.position;
        rig.look({p.x, p.y + 1.0f, p.z + 8.0f}, {p.x, p.y + 0.5f, p.z}, 0.8f, 1.0f, 0.5f, 300.0f);
        ready = viewer->carModel->isCompletedLoading() && plain->isCompletedLoading();
    }
    ~Bench()
    {
        viewer.reset();
        plain.reset();
        cameras.reset();
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
    }

    void viewerFrame()
    {
        manager->execute();
        cTimer::advanceFrame(cTimer::readClock());
        rig.rendererFrame(
            [this] {
                viewer->onTick(nullptr);
                viewer->onUpdate(nullptr);
            },
            [this] { viewer->onDraw(nullptr); });
    }
    void plainFrame()
    {
        manager->execute();
        state = viewer->carState;
        rig.rendererFrame([this] { plain->update(&state); }, [this] { plain->draw(nullptr); });
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_CarViewerFrameAgainstItsCarAlone(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    const uint32_t builds = b.viewer->buildCount;
    const benchstats::PairedSeconds t =
        benchstats::timePaired(state, [&b] { b.viewerFrame(); }, [&b] { b.plainFrame(); });
    state.counters["viewer_frame_us"] = t.ours * 1e6;
    state.counters["car_alone_us"] = t.reference * 1e6;
    state.counters["ratio"] = t.reference > 0 ? t.ours / t.reference : 0;
    state.counters["rebuilds"] = double(b.viewer->buildCount - builds);
}
BENCHMARK(BM_CarViewerFrameAgainstItsCarAlone)->UseRealTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
