// The layout manager against the work it wraps, timed back to back in the same iterations:
//
// - a manager frame (update, begin, draw, end) of 64 effects on one layout whose leaf holds an
//   extended text module, against the same 64 trunks of the same data run by hand (exec, the
//   layout system's pre-trunk draw, draw and post of each, post-trunk draw); aim within 1.2x;
// - 100 unchanged pushes of a frame (pattern setters with push, the values already stored) with
//   400 packets stored, against a plain scan of 512 (owner, index, code) keys for each of the
//   100; aim within 1.5x, and under 1% of a 60 Hz frame.
//
// Headless: no scene manager begins, the fonts are absent, so the texts are laid out but nothing
// is queued. Counters: ours_us, reference_us and ratio (medians), frame_percent for the pushes.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkTrunk.h"
#include "tools/layoutgen/LayoutGen.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/layout/cVeloManager.h"
#include "ui/modules/vlmOlfDrawEx.h"

namespace {

constexpr int kEFFECTS = 64;
constexpr int32_t kTEXT_CODE = 3;

bool writeFile(const std::string& path, const layoutgen::Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The manager on a stepped clock and one layout written into a temporary folder: a branch that
// starts with the trunk, one leaf with one extended text module (code 3).
struct Rig
{
    Rig()
    {
        enginegraphics::start();
        char pattern[] = "/tmp/velo_bench_XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        stem = folder + "/text";
        layoutgen::MomDesc text;
        text.typeId = _vlmOlfDrawEx::GetId();
        text.controlId = kTEXT_CODE;
        text.param.assign(_vlmOlfDrawEx::kPARAM_WORDS, 0);
        layoutgen::MomListDesc list;
        list.listId = 1;
        list.moms = {text};
        layoutgen::LeafDesc leaf;
        leaf.kind = 7;
        leaf.momLists = {list};
        layoutgen::BranchDesc branch;
        branch.leaves = {leaf};
        layoutgen::TrunkDesc trunk;
        trunk.branches = {branch};
        layoutgen::VldDesc desc;
        desc.trunks = {trunk};
        ok = !folder.empty() && writeFile(stem + ".vld", layoutgen::writeVld(desc)) &&
             writeFile(stem + ".vlr", layoutgen::writeBareVlr({}, {}));
        timer = std::make_unique<cTimer>();
        cTimer::_pInstance = timer.get();
        cVeloEffectManager::create();
        cVeloManager::initialize();
    }
    ~Rig()
    {
        cVeloManager::destroy();
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        std::remove((stem + ".vld").c_str());
        std::remove((stem + ".vlr").c_str());
        rmdir(folder.c_str());
    }

    std::string folder, stem;
    bool ok = false;
    std::unique_ptr<cTimer> timer;
};

void BM_ManagerFrameOf64TextEffects(benchmark::State& state)
{
    Rig rig;
    std::vector<std::unique_ptr<cVeloEffect>> effects;
    for (int i = 0; i < kEFFECTS; ++i) {
        effects.push_back(std::make_unique<cVeloEffect>(rig.stem.c_str()));
        effects.back()->initialize(0);
        effects.back()->setOlfTextEx(kTEXT_CODE, "SCORE 1,234,567", false);
    }
    if (!rig.ok || !effects[0]->loaded) {
        state.SkipWithError("the layout did not load");
        return;
    }
    // The same trunks by hand, on the same data, with the same texts.
    VlkDataInst* inst = effects[0]->getVeloData()->getDataInst();
    std::vector<std::unique_ptr<VlkTrunk>> trunks;
    for (int i = 0; i < kEFFECTS; ++i) {
        trunks.push_back(std::make_unique<VlkTrunk>(1.0f));
        trunks.back()->Start(inst, 0, nullptr, nullptr, nullptr);
        trunks.back()->ServerExec(0.0f);
        if (auto* m = dynamic_cast<_vlmOlfDrawEx*>(
                cVeloGlobalSpace::Find(trunks.back()->GetStatus(), kTEXT_CODE)))
            m->setTextSJIS("SCORE 1,234,567");
    }
    NuvoVelotraSystem* system = NuvoVelotraSystem::_pInstance;
    const float step = 16.0f * 0.001f * 60.0f;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
            cVeloManager::update();
            cVeloManager::begin();
            cVeloManager::draw();
            cVeloManager::end();
        },
        [&] {
            for (auto& trunk : trunks)
                trunk->ServerExec(step);
            system->preTrunkDraw();
            for (auto& trunk : trunks) {
                trunk->ServerDraw();
                trunk->ServerPostExec();
            }
            system->postTrunkDraw();
        });
    benchstats::reportPaired(state, t);
    state.counters["effects"] = double(cVeloManager::get()->getExecList().size());
    trunks.clear();
    for (auto& e : effects)
        e->destroy();
}
BENCHMARK(BM_ManagerFrameOf64TextEffects)->Unit(benchmark::kMicrosecond);

// A plain key of the reference scan.
struct Key
{
    const void* owner;
    int32_t index;
    int32_t code;
};

void BM_HundredUnchangedPushes(benchmark::State& state)
{
    Rig rig;
    cVeloEffect effect(rig.stem.c_str());
    effect.initialize(0);
    if (!rig.ok || !effect.loaded) {
        state.SkipWithError("the layout did not load");
        return;
    }
    // 400 packets: codes 100 to 499, pattern setters of modules that do not exist (the push is
    // the whole cost).
    for (long code = 100; code < 500; ++code)
        effect.setPatternList(code, code & 3, code * 7, true);
    if (cVeloGlobalSpace::getSoftCtrlPacketCount() != 400) {
        state.SkipWithError("the packets were not stored");
        return;
    }
    std::vector<Key> keys(512);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = {&keys, int32_t(i & 3), int32_t(100 + i)};
    long found = 0;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            for (long k = 0; k < 100; ++k) {
                const long code = 100 + (k * 37) % 400;
                effect.setPatternList(code, code & 3, code * 7, true);
            }
        },
        [&] {
            for (long k = 0; k < 100; ++k) {
                const int32_t code = int32_t(100 + (k * 37) % 400);
                for (const Key& key : keys)
                    found += key.owner == &keys && key.index == (code & 3) && key.code == code;
            }
            benchmark::DoNotOptimize(found);
        });
    benchstats::reportPaired(state, t);
    state.counters["frame_percent"] = t.ours / (1.0 / 60.0) * 100.0;
    state.counters["packets"] = double(cVeloGlobalSpace::getSoftCtrlPacketCount());
    effect.destroy();
}
BENCHMARK(BM_HundredUnchangedPushes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
