// Library modules against the work they wrap, timed back to back in the same iterations, queued
// into a headless scene manager (nothing drawn):
// - module 100 with 512 particles and one emitter, one frame (orbit step and draw) against the
//   bare particle system's step and draw of the same set-up (aim: within 1.1x);
// - a 64-character text box (module 1001) against _sFontTextBox::putText of the same box
//   (aim: within 1.2x);
// - a flickering 64-segment bolt (module 600, jitter and colours drawn every frame), its update
//   against building its key spline and sampling it at its 65 points (aim: within 3x), and the
//   same with its draw queued as well (no aim: the reference queues nothing).
// Counters: ours_us, reference_us and ratio, medians of the per-iteration times.
#include "bench/BenchStats.h"
#include "bench/ModuleRig.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/TzParticleBillboard.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/vlmParticleBillboard.h"
#include "layout/momentum/vlmTextBox.h"
#include "layout/momentum/vlmThunder.h"
#include "tests/text/FontTestSupport.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One module on its leaf with the sample font, the text table holding `text` as text 20.
class Rig : public benchmodules::ModuleRig
{
public:
    bool start(const layoutgen::MomDesc& mom, uint32_t kind, const std::string& text)
    {
        std::vector<layoutgen::ResourceDesc> res = layoutgen::moduleResources();
        layoutgen::TextTableDesc table = layoutgen::moduleTextTable();
        table.texts.push_back({20, text});
        res[layoutgen::kMODULE_SLOT_TABLE].data = layoutgen::textTableStream(table);
        if (!ModuleRig::start(mom, kind, res, true))
            return false;
        leaf.subColor = {1, 1, 1, 1};
        return true;
    }
};

layoutgen::ParticleParams particles512()
{
    layoutgen::ParticleParams p;
    p.count = 512;
    p.birthSpan = 2.0f;
    p.life = 2.0f;
    p.lifeRange = 0.5f;
    p.birthType = 0;
    p.radius = 5.0f;
    p.radial = 1;
    p.radialSpeed = 4.0f;
    p.radialSpeedRange = 1.0f;
    p.elevation = 30.0f;
    p.elevationRange = 15.0f;
    p.acceleration[1] = -9.8f;
    p.resistance = 0.5f;
    p.spin = 45.0f;
    p.spinRange = 20.0f;
    p.cellTable = 1;
    p.cells = 16;
    p.cellTime = 0.1f;
    p.sizeRange = 0.25f;
    p.growth = 0.5f;
    p.fadeIn = 0.25f;
    p.fadeOut = 0.5f;
    return p;
}

constexpr float kFrame = 1.0f / 60.0f;

void BM_ParticleModuleAgainstTheBareSystem(benchmark::State& state)
{
    Rig rig;
    const layoutgen::ParticleParams p = particles512();
    if (!rig.start(layoutgen::paramMom(100, layoutgen::particleBlock(p)), 8, "")) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmParticleBillboard*>(_vlmParticleBillboard::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    rig.module.reset(m);
    // The reference: the same set-up block, stepped and drawn by hand.
    const TzParticleBillboardParam block = m->SetupParam();
    std::vector<uint8_t> bytes(TzParticleBillboardCalcSize(&block));
    auto* bare = reinterpret_cast<TzParticleBillboard*>(bytes.data());
    TzParticleBillboardInit(bare, &block, 0);
    float time = 0.0f;
    for (int i = 0; i < 180; ++i, time += kFrame) {
        rig.newFrame();
        rig.frame(m, kFrame);
        TzParticleBillboardCalculateOrbit(bare, time, &rig.matrix);
    }
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); }, [&] { rig.frame(m, kFrame); },
        [&] {
            time += kFrame;
            TzParticleBillboardCalculateOrbit(bare, time, &rig.matrix);
            g_pEnv->SetTexture(rig.leaf.texture, 0);
            OvParticleBillboardDraw(bare);
        });
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_ParticleModuleAgainstTheBareSystem)->Unit(benchmark::kMicrosecond);

void BM_TextBoxAgainstPutText(benchmark::State& state)
{
    Rig rig;
    std::string text;
    while (text.size() < 64)
        text += "ABCDE ";
    text.resize(64);
    layoutgen::TextBoxParams p;
    p.text = 5; // the benchmark's text, after the fixture's five
    p.width = 200;
    p.height = 100;
    p.alignment = 4;
    if (!rig.start(layoutgen::paramMom(1001, layoutgen::textBoxBlock(p)), 4, text)) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmTextBox*>(_vlmTextBox::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    rig.module.reset(m);
    if (!m || m->IsDisabled()) {
        state.SkipWithError("the text box has no text");
        return;
    }
    rig.frame(m, kFrame);
    _sFontTextBox box = m->_box; // the same box as the module leaves it
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); }, [&] { rig.frame(m, kFrame); },
        [&] { box.putText(text.c_str()); });
    benchstats::reportPaired(state, t);
    state.counters["glyphs"] = double(rig.fonts.pSlots[0].drawItems.size());
}
BENCHMARK(BM_TextBoxAgainstPutText)->Unit(benchmark::kMicrosecond);

// bool: whether the module's draw (four strips queued) is timed with its update.
void flickeringBolt(benchmark::State& state, bool withDraw)
{
    Rig rig;
    layoutgen::ThunderParams p;
    p.segments = 64;
    p.groups = 4;
    p.width = 0.5f;
    p.widthRange = 0.25f;
    p.positionInterval = kFrame / 2;
    p.colourInterval = kFrame / 2;
    p.middle.jitter[0] = p.middle.jitter[1] = 0.5f;
    p.middle.range[0] = 0.3f;
    for (int k = 0; k < 4; ++k) {
        layoutgen::ThunderKey key;
        key.time = float(k) / 3.0f;
        key.position[0] = -10.0f + 20.0f * float(k) / 3.0f;
        key.position[1] = k % 2 ? 2.0f : -2.0f;
        key.range[1] = 1.0f;
        p.keys.push_back(key);
    }
    if (!rig.start(layoutgen::paramMom(600, layoutgen::thunderBlock(p)), 8, "")) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmThunder*>(_vlmThunder::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    rig.module.reset(m);
    if (!m || m->IsFailed()) {
        state.SkipWithError("the bolt was refused");
        return;
    }
    // The reference: the same keys into a spline, sampled at the same points.
    std::vector<ZrInterpolationKBSpline::Key> keys(p.keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        ZrInterpolationKBSpline::SetKey(keys[k], p.keys[k].time, p.keys[k].position[0],
                                        p.keys[k].position[1], 0.0f, 0, 0, 0, 0, 0);
    ZrInterpolationKBSpline spline;
    std::vector<TzVector> points(65);
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); },
        [&] {
            if (withDraw) {
                rig.frame(m, kFrame);
            } else {
                m->_serverExec(&rig.matrix, kFrame);
                m->_localTime += kFrame;
            }
        },
        [&] {
            spline.Create(keys.data(), uint32_t(keys.size()));
            float s = 0.0f;
            for (TzVector& point : points) {
                spline.GetPosition(point, s);
                s += 1.0f / 64.0f;
            }
            benchmark::DoNotOptimize(points.data());
        });
    benchstats::reportPaired(state, t);
}
// The update: key jitter, spline, per-point values and the ribbon's vertices.
void BM_FlickeringBoltAgainstItsSpline(benchmark::State& state)
{
    flickeringBolt(state, false);
}
BENCHMARK(BM_FlickeringBoltAgainstItsSpline)->Unit(benchmark::kMicrosecond);
// The same with the draw: four strips of 34 and 38 vertices queued.
void BM_FlickeringBoltDrawnAgainstItsSpline(benchmark::State& state)
{
    flickeringBolt(state, true);
}
BENCHMARK(BM_FlickeringBoltDrawnAgainstItsSpline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchmodules::runBenchmarks(argc, argv);
}
