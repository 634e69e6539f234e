// One frame of a trunk whose branch holds 1000 textured-quad leaves, each with a translate Sin, a
// rotate Add, a scale Goal, a colour Sin and a sender feeding a UV set, against the same leaves
// with five moving test modules each (translation and fade by their counters), back to back in the same
// iterations: the trunk's exec, then its draw and post between the layout system's pre- and
// post-trunk draw, queued into a headless scene manager's packet list and dropped between
// frames, untimed (aim: within 1.5x). Counters: motion_us, reference_us and ratio, medians of
// the per-iteration times.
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
#include "tools/layoutgen/LayoutGenMotion.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kLeaves = 1000;

uint32_t livingLeaves(const VlkTrunk& trunk)
{
    const _vlkBranch* branch = trunk.GetBranchAt(0);
    uint32_t n = 0;
    if (branch != nullptr && branch->status.leafTable != nullptr)
        for (const _vlkLeaf* l = branch->status.leafTable[0]; l != nullptr; l = l->status.next)
            n += l->IsFailed() ? 0 : 1;
    return n;
}

struct Field
{
    std::unique_ptr<layoutgen::AlignedImage> image;
    std::unique_ptr<VlkDataInst> data;
    std::unique_ptr<VlkTrunk> trunk;
};

void frame(VlkTrunk& trunk)
{
    trunk.ServerExec(1.0f);
    NuvoVelotraSystem::_pInstance->preTrunkDraw();
    trunk.ServerDraw();
    trunk.ServerPostExec();
    NuvoVelotraSystem::_pInstance->postTrunkDraw();
}

void BM_MotionModulesThousandQuadLeaves(benchmark::State& state)
{
    enginegraphics::start();
    _sRandom::initRandMT(5489);
    _sPrimitive::initializeWorkBuffer(1 << 21, 8192);
    scenePacket::rewind();
    _sSceneManager scene;
    _sCamera camera;
    if (!scene.initialize(7) || !scene.createPacketList(8192)) {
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
    VlkInitializeLibraryMomentums(&moms);
    if (!layoutgen::registerTestModules(&moms)) {
        state.SkipWithError("the test modules did not register");
        return;
    }
    layoutgen::setCallRecording(false);
    OvEnv* env = OvEnv::get(scene.getIndex());
    auto dropFrame = [&] {
        OvEnv::DrawAllPrimitive(env);
        scene.beginPacketList();
        _sPrimitive::reset();
        scenePacket::rewind();
    };

    Field fields[2]; // 0 the motion modules, 1 the reference
    for (int i = 0; i < 2; ++i) {
        Field& f = fields[i];
        f.image =
            std::make_unique<layoutgen::AlignedImage>(layoutgen::motionFieldVld(kLeaves, i == 0));
        f.data = std::make_unique<VlkDataInst>(f.image->chunk(), f.image->size, false);
        f.trunk = std::make_unique<VlkTrunk>(1.0f);
        if (f.trunk->Start(f.data.get(), 0, nullptr, &moms, nullptr) != 1) {
            state.SkipWithError("a trunk did not start");
            return;
        }
        for (int n = 0; n < 4; ++n) {
            frame(*f.trunk);
            dropFrame();
        }
        if (livingLeaves(*f.trunk) != kLeaves) {
            state.SkipWithError("a branch does not hold every leaf");
            return;
        }
    }

    std::vector<double> times[2];
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            auto begin = benchstats::Clock::now();
            frame(*fields[i].trunk);
            auto end = benchstats::Clock::now();
            benchmark::ClobberMemory();
            times[i].push_back(benchstats::secondsBetween(begin, end));
            state.PauseTiming();
            dropFrame();
            state.ResumeTiming();
        }
    }
    const double ours = benchstats::median(times[0]);
    const double reference = benchstats::median(times[1]);
    state.counters["motion_us"] = ours * 1e6;
    state.counters["reference_us"] = reference * 1e6;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    state.SetItemsProcessed(state.iterations() * kLeaves);

    for (Field& f : fields) {
        f.trunk.reset();
        f.data.reset();
    }
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    delete NuvoVelotraSystem::_pInstance;
    NuvoVelotraSystem::_pInstance = nullptr;
    scene.terminate();
    _sPrimitive::terminateWorkBuffer();
    scenePacket::rewind();
}

} // namespace

BENCHMARK(BM_MotionModulesThousandQuadLeaves)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
