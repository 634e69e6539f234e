// _sTree::update of a 150-bone skeleton (world matrices, skinning matrices through a skinned root,
// bounding spheres) per frame, against a plain loop of 150 _sMatrix34::setMul in the same run.
// The skeleton comes from a scene file written by tools/scenegen, read back and shaped into a
// binary tree of bones, every bone naming a blend slot (those past the palette are skipped) and
// every fourth one with a shape. Counters:
// "us_per_update" (median per-frame time), "budget_share" (that time over 1% of a 60 Hz frame,
// 167 us: below 1 means within budget) and "ratio" (update time over the setMul loop's time).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchStats.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/node/sTree.h"
#include "tools/scenegen/SceneGen.h"

using _sSerial::_sMatrix34;

namespace {

constexpr uint32_t kBones = 150;
constexpr double kBudgetSeconds = 1.0 / 60.0 / 100.0; // 1% of a 60 Hz frame
constexpr int kFramesPerSample = 64;
// Samples a run takes. The time reported is one frame's, so left to its own count Google
// Benchmark would take a hundred thousand samples to add up its minimum time, each costing 128
// frames of both sides; this many give a steady median in a fraction of a second.
constexpr int kSamples = 1000;

struct TreeScene
{
    TreeScene()
    {
        morvane::System::initializeSystem(0, nullptr);
        scenegen::SceneSpec spec;
        spec.bones = kBones;
        spec.shapeHeaders = 2;
        bytes = scenegen::writeScene(spec);
        db = _sSerial::_sSceneDatabase::dynamicCast(serializer.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO));
        if (!db || db->skeleton.getSize() == 0)
            return;
        _sSerial::_sSkeleton* s = db->skeleton[0];
        // A skinned root and plain shapes along the tree; a binary tree of bones, 7 levels deep.
        db->shapeHeader[0]->flag |= _sSerial::_sShapeHeader::kFLAG_VERTEX_BLEND;
        for (int i = 0; i < s->bone.getSize(); ++i) {
            _sSerial::_sBone* b = s->bone[i];
            b->parentIndex = i == 0 ? -1 : (i - 1) / 2;
            b->blendIndex = i;
            b->mtxLocal.setRotationY(0.01f * float(i));
            b->mtxLocal.setTranslation({0.1f, 0.5f, 0.0f});
            if (i > 0 && i % 4 == 0)
                b->shapeHeader = db->shapeHeader[1];
        }
        s->blendBoneNumber = kBones;
        tree.initialize(nullptr, db, s);
    }
    ~TreeScene()
    {
        tree.destroy();
        if (db)
            db->unlink();
    }
    scenegen::Bytes bytes;
    morvane::Serializer serializer;
    _sSerial::_sSceneDatabase* db = nullptr;
    _sTree tree;
};

void BM_TreeUpdateVsSetMulLoop(benchmark::State& state)
{
    static TreeScene scene;
    if (scene.tree.getNodeNumber(_sNode::kTYPE_SCENE_NODE) != kBones) {
        state.SkipWithError("the skeleton was not built");
        return;
    }
    std::vector<_sMatrix34> a(kBones), b(kBones), r(kBones);
    for (uint32_t i = 0; i < kBones; ++i) {
        a[i].setRotationY(0.02f * float(i));
        b[i].setTranslation({float(i), 1.0f, 2.0f});
    }
    std::vector<double> treeTimes;
    std::vector<double> loopTimes;
    float angle = 0.0f;
    for (auto _ : state) {
        // The animation's part: one local matrix changes each frame, outside the timing.
        angle += 0.01f;
        _sMatrix34 local = _sMatrix34::unit;
        local.setRotationY(angle);
        static_cast<_sSceneNode*>(scene.tree.getNode(1))->setLocalMatrix(&local);

        auto t0 = benchstats::Clock::now();
        for (int f = 0; f < kFramesPerSample; ++f)
            scene.tree.update();
        auto t1 = benchstats::Clock::now();
        for (int f = 0; f < kFramesPerSample; ++f) {
            for (uint32_t i = 0; i < kBones; ++i)
                r[i].setMul(a[i], b[i]);
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
        }
        auto t2 = benchstats::Clock::now();
        treeTimes.push_back(benchstats::secondsBetween(t0, t1) / kFramesPerSample);
        loopTimes.push_back(benchstats::secondsBetween(t1, t2) / kFramesPerSample);
        benchmark::DoNotOptimize(scene.tree.getVertexBlendBuffer());
        state.SetIterationTime(benchstats::secondsBetween(t0, t1) / kFramesPerSample);
    }
    const double tree = benchstats::median(treeTimes);
    const double loop = benchstats::median(loopTimes);
    state.counters["us_per_update"] = tree * 1e6;
    state.counters["us_per_setmul_loop"] = loop * 1e6;
    state.counters["budget_share"] = tree / kBudgetSeconds;
    state.counters["ratio"] = loop > 0 ? tree / loop : 0;
}

} // namespace

BENCHMARK(BM_TreeUpdateVsSetMulLoop)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kSamples);

BENCHMARK_MAIN();
