// One frame of a trunk whose branch holds 1000 textured-quad leaves, each with a moving module
// (translation and fade by its counter) and a recording module (its log off): the trunk's exec
// in the update phase, then its draw and post between the layout system's pre- and post-trunk
// draw into the default environment of a scene manager. The engine starts as for the scene-load
// benchmark (the object system, and the graphics when an X server is there); the quads are
// queued into the scene manager's packet list, never drawn, and the queue is dropped between
// iterations, untimed. The counters are medians of the per-iteration times: exec_us, draw_us,
// post_us, total_us and frame_percent (total against a 60 Hz frame; the aim is under 5), with
// the leaves living and the quads queued per frame.
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomServer.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrBase.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kLeaves = 1000;
constexpr double kFrameSeconds = 1.0 / 60.0;

uint32_t livingLeaves(const VlkTrunk& trunk)
{
    const _vlkBranch* branch = trunk.GetBranchAt(0);
    uint32_t n = 0;
    if (branch != nullptr && branch->status.leafTable != nullptr)
        for (const _vlkLeaf* l = branch->status.leafTable[0]; l != nullptr; l = l->status.next)
            n += l->IsFailed() ? 0 : 1;
    return n;
}

void BM_TrunkThousandQuadLeaves(benchmark::State& state)
{
    const bool graphics = enginegraphics::start();
    _sRandom::initRandMT(5489);
    _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
    scenePacket::rewind();
    _sSceneManager scene;
    _sCamera camera;
    if (!scene.initialize(7) || !scene.createPacketList(4096)) {
        state.SkipWithError("the scene manager did not start");
        return;
    }
    camera.vEye = {0, 0, 10};
    camera.vTarget = {0, 0, 0};
    camera.setLookAt();
    camera.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
    scene.attachCamera(&camera);
    NuvoVelotraSystem::initialize(1, &scene, nullptr, 4096);
    VlkMomServer moms;
    if (!layoutgen::registerTestModules(&moms)) {
        state.SkipWithError("the test modules did not register");
        return;
    }
    layoutgen::setCallRecording(false);

    layoutgen::AlignedImage image(layoutgen::leafFieldVld(kLeaves));
    auto data = std::make_unique<VlkDataInst>(image.chunk(), image.size, false);
    auto trunk = std::make_unique<VlkTrunk>(1.0f);
    if (trunk->Start(data.get(), 0, nullptr, &moms, nullptr) != 1) {
        state.SkipWithError("the trunk did not start");
        return;
    }
    OvEnv* env = OvEnv::get(scene.getIndex());
    auto dropFrame = [&] {
        OvEnv::DrawAllPrimitive(env);
        scene.beginPacketList();
        _sPrimitive::reset();
        scenePacket::rewind();
    };
    // The first frame makes the leaves; a few more settle every table.
    for (int i = 0; i < 4; ++i) {
        trunk->ServerExec(1.0f);
        NuvoVelotraSystem::_pInstance->preTrunkDraw();
        trunk->ServerDraw();
        trunk->ServerPostExec();
        NuvoVelotraSystem::_pInstance->postTrunkDraw();
        dropFrame();
    }
    if (livingLeaves(*trunk) != kLeaves) {
        state.SkipWithError("the branch does not hold every leaf");
        return;
    }

    std::vector<double> execTimes, drawTimes, postTimes;
    uint64_t packets = 0;
    for (auto _ : state) {
        auto begin = benchstats::Clock::now();
        trunk->ServerExec(1.0f);
        auto executed = benchstats::Clock::now();
        NuvoVelotraSystem::_pInstance->preTrunkDraw();
        trunk->ServerDraw();
        auto drawn = benchstats::Clock::now();
        trunk->ServerPostExec();
        NuvoVelotraSystem::_pInstance->postTrunkDraw();
        auto end = benchstats::Clock::now();
        benchmark::ClobberMemory();
        execTimes.push_back(benchstats::secondsBetween(begin, executed));
        drawTimes.push_back(benchstats::secondsBetween(executed, drawn));
        postTimes.push_back(benchstats::secondsBetween(drawn, end));
        packets += env != nullptr ? env->GetPoolCount() : 0;
        state.PauseTiming();
        dropFrame();
        state.ResumeTiming();
    }
    const double exec = benchstats::median(execTimes);
    const double draw = benchstats::median(drawTimes);
    const double post = benchstats::median(postTimes);
    state.counters["exec_us"] = exec * 1e6;
    state.counters["draw_us"] = draw * 1e6;
    state.counters["post_us"] = post * 1e6;
    state.counters["total_us"] = (exec + draw + post) * 1e6;
    state.counters["frame_percent"] = (exec + draw + post) / kFrameSeconds * 100.0;
    state.counters["leaves"] = livingLeaves(*trunk);
    state.counters["primitives_queued"] =
        state.iterations() ? double(packets) / double(state.iterations()) : 0;
    state.counters["graphics"] = graphics ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kLeaves);

    trunk.reset();
    data.reset();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    delete NuvoVelotraSystem::_pInstance;
    NuvoVelotraSystem::_pInstance = nullptr;
    scene.terminate();
    _sPrimitive::terminateWorkBuffer();
    scenePacket::rewind();
}

} // namespace

BENCHMARK(BM_TrunkThousandQuadLeaves)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
