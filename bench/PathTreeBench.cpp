// The path trees' draw with 2,000 generated trees along a straight road in view (the first 200
// in the model set, so at most 100 with models and the rest as cards batched per render state)
// against queueing every tree's level-0 models in a plain loop, in the same run: queueing only,
// and queueing with the frame drawn (the draw phase on Mesa's software renderer). Aim: at most a
// quarter. Counters: trees with models, cards, batches.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "bench/EngineGraphics.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sPrimitive.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/scenegen/SceneGen.h"

#include <GL/gl.h>

namespace {

constexpr int kROAD_POINTS = 400; // 2 m apart
// An upper bound on the model list, not a promised size: the loop that fills it also stops when
// the trees run out.
constexpr size_t kMODEL_SET = 200;

// The scene shared by both sides of the comparison. The constructor leaves at the first step that
// fails, and ready, set only at its end, then stays false so that the benchmarks are skipped.
struct Bench
{
    static constexpr const char* kLACK = "no graphics";
    bool ready = false;
    std::string folder;
    rendergl::RendererRig rig;
    // Kept as a member next to treeDb, which is created from a pointer into these bytes.
    scenegen::Bytes treeBytes;
    _sSerial::_sSceneDatabase* treeDb = nullptr;
    cPathUtil centre;
    cPathUtil treePath;
    std::unique_ptr<cPathTreeObjectEx> trees;
    // Borrowed pointers into the models held by trees, valid only while its tree data is neither
    // rebuilt nor resized.
    std::vector<_sModel*> level0;

    Bench()
    {
        if (!enginegraphics::start())
            return;
        char pattern[] = "/tmp/path_tree_bench_XXXXXX";
        // mkdtemp writes the final name over the X's, so pattern has to be a writable array and
        // not a pointer to a literal.
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        // The eye stands behind the road's first point and looks along +x, the way the road runs
        // (x from 0 to 798).
        rig.look({-20, 6, 0}, {200, 2, 0}, 1.0471976f, 1.0f, 0.5f, 1000.0f);
        rig.camera.updateViewFrustum();
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        if (!rig.startFrame())
            return;

        std::vector<PATH_POINT> road;
        for (int i = 0; i < kROAD_POINTS; ++i)
            road.push_back({2.0f * float(i), 0.0f, 0.0f, 0.0f});
        const std::string centreFile = coursegen::pathFile(road);
        if (!centre.loadFromMemory(reinterpret_cast<const uint8_t*>(centreFile.data()),
                                   centreFile.size()))
            return;
        // Ten rows of 200 trees, 9 to 29 m to either side.
        std::vector<PATH_VERTEX> points;
        // The rows are appended one after the other, so a tree's index follows its row first and
        // its place along the road second. Indices 0 to 199 are the row at 9, 200 to 399 the row
        // at -9.
        for (float side : {9.0f, -9.0f, 14.0f, -14.0f, 19.0f, -19.0f, 24.0f, -24.0f, 29.0f, -29.0f}) {
            const std::vector<PATH_VERTEX> row = coursegen::treePoints(road, side, 200, 0.0f);
            points.insert(points.end(), row.begin(), row.end());
        }
        const std::string treeFile = coursegen::vertexPathFile(points);
        if (!treePath.loadFromMemory(reinterpret_cast<const uint8_t*>(treeFile.data()),
                                     treeFile.size()))
            return;
        // The tables: every viewpoint sees every tree; the model set is the first 200, nearest.
        std::vector<_sSerial::_sVector3d> viewpoints;
        // i runs 1, 7, 13 up to 397, which gives 67 viewpoints and leaves out both end points of
        // the road.
        for (int i = 1; i + 1 < kROAD_POINTS; i += 6)
            viewpoints.push_back(centre.getPoint(i));
        cVisibleManager::Lists visible, models;
        std::vector<uint16_t> all, nearest;
        // The tables hold 16-bit indices; 2,000 trees fit well within 65,535.
        for (size_t t = 0; t < points.size(); ++t)
            all.push_back(uint16_t(t));
        // Picks by distance along the road, so trees of all rows with x under 60 can enter, not
        // just the first row.
        for (size_t t = 0; t < points.size() && nearest.size() < kMODEL_SET; ++t)
            if (points[t].x < 60.0f)
                nearest.push_back(uint16_t(t));
        // Every viewpoint gets the same two lists, so the result doesn't depend on which viewpoint
        // is chosen for the camera.
        for (uint32_t p = 0; p < viewpoints.size(); ++p) {
            visible[p] = all;
            models[p] = nearest;
        }
        // Both tables share this stem, which is also handed to initializeVisibleManager below:
        // ".tbl" carries the visible list and ".wall.tbl" the model list.
        const std::string stem = folder + "/tree0.pth";
        const uint32_t key = cVisibleManager::keyOf(cPathTreeObjectEx::kVisibleStep);
        const std::string a = cVisibleManager::build(key, viewpoints, visible);
        const std::string b = cVisibleManager::build(key, viewpoints, models);
        if (!scenegen::writeFile(stem + ".tbl", scenegen::Bytes(a.begin(), a.end())) ||
            !scenegen::writeFile(stem + ".wall.tbl", scenegen::Bytes(b.begin(), b.end())))
            return;

        treeBytes = coursegen::treeSceneFile();
        treeDb = _sSerial::_sSceneDatabase::createFromMemory(treeBytes.data(),
                                                             uint32_t(treeBytes.size()), 0, 0);
        if (!treeDb)
            return;
        cPathUtil* paths[2] = {&treePath, nullptr};
        trees = std::make_unique<cPathTreeObjectEx>(cRenderer::kSCENE_MANAGER_FRAME);
        trees->initialize(treeDb, paths, nullptr, 4296);
        trees->initializeVisibleManager(stem.c_str(), &centre, paths, treeDb, treeDb);
        // Creation advances a step per call until createPolling returns true. The cap keeps a
        // creation that never completes from hanging the program; the check of bReady below then
        // catches it.
        for (int calls = 0; calls < 100000 && !trees->createPolling(); ++calls) {
        }
        // Takes the level-0 models of every tree, including those the tree object would draw as
        // cards.
        for (cPathTreeObjectEx::TreeObjectData& tree : trees->aTreeObjectData)
            for (cStandardModel& model : tree.aModel[0])
                level0.push_back(&model);
        // The exact count matters because the benchmark names and the comparison rest on 2,000
        // trees.
        ready = trees->bReady && trees->aTreeObjectData.size() == 2000;
        // The folder is needed only while the tables are loaded, so it goes before any timing.
        std::string rm = "rm -rf " + folder;
        if (std::system(rm.c_str()) != 0)
            ready = false;
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_TreeDraw2000(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        // Starts the packet list afresh; without it each iteration would queue on top of the one
        // before.
        b.rig.frame.beginPacketList();
        b.trees->draw();
        benchmark::DoNotOptimize(b.rig.frame.getPacketNumber());
    }
    // Read after the loop, so gathering the counters costs no measured time.
    const cPathTreeObjectEx::DrawCounts& counts = b.trees->getDrawCounts();
    // A tree counts as having models at either level of detail, so both levels are added.
    state.counters["model_trees"] = double(counts.uLevel0 + counts.uLevel1);
    state.counters["cards"] = double(counts.uBillboards);
    state.counters["batches"] = double(counts.uBatches);
}
BENCHMARK(BM_TreeDraw2000);

void BM_QueueLevel0PlainLoop(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.rig.frame.beginPacketList();
        // The reference does no visibility lookup, level choice or batching: one addModel per
        // model.
        for (_sModel* model : b.level0)
            b.rig.frame.addModel(model);
        benchmark::DoNotOptimize(b.rig.frame.getPacketNumber());
    }
    // Counts models, not trees; a tree adds as many as its level-0 list holds.
    state.counters["models"] = double(b.level0.size());
}
BENCHMARK(BM_QueueLevel0PlainLoop);

void BM_TreeDraw2000Executed(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.rig.frame.beginPacketList();
        b.trees->draw();
        _sScene::execute();
        // GL may return before the drawing is done; waiting here puts the rendering itself into
        // the iteration's time.
        glFinish();
    }
}
BENCHMARK(BM_TreeDraw2000Executed)->Unit(benchmark::kMillisecond);

void BM_QueueLevel0PlainLoopExecuted(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state) {
        b.rig.frame.beginPacketList();
        for (_sModel* model : b.level0)
            b.rig.frame.addModel(model);
        // Same draw phase and wait as in the tree benchmark, so the two times differ only by what
        // was queued and how.
        _sScene::execute();
        glFinish();
    }
}
BENCHMARK(BM_QueueLevel0PlainLoopExecuted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
