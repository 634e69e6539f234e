// A frame of two generated characters (tools/scenegen's cast) through the game renderer with
// their outlines and the head self-shadow into the character shadow map, against the same two
// bodies drawn toon-shaded without outline and shadow, in the same run, from beginUpdate to the
// end of the draw phase with glFinish. Aim: within 3x.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchFolder.h"
#include "bench/EngineGraphics.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

struct Bench
{
    static constexpr const char* kLACK = "no graphics, no programs or no cast";
    bool ready = false;
    rendergl::RendererRig rig;
    cRivalScene scene;
    cCharacterModel* cast[2] = {};

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        rig.look({0, 1.2f, 5}, {0, 1.2f, 0}, 0.8f, 1.0f, 0.5f, 300.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        // The cast's files go when the program ends.
        static benchstats::BenchFolder folder("cast_bench");
        if (folder.path().empty())
            return;
        const scenegen::CastFiles files = scenegen::writeCast(folder.path() + "/");
        if (!files.ok)
            return;
        scene.initialize(files.settings.c_str());
        cast[0] = scene.createCharacter("CAST00", true);
        cast[1] = scene.createCharacter("CAST01", true);
        ready = cast[0] && cast[1];
    }

    // Outlines and head shadow on, or the toon bodies alone.
    void setFull(bool full)
    {
        for (cCharacterModel* c : cast) {
            c->setEnableDrawShadow(full);
            for (_sModel* edge : c->getEdgeModels())
                edge->enableHide(!full);
            // Hands of other poses stay hidden either way.
            c->setHand(cCharacterModel::kHAND_SIDE_RIGHT, cCharacterModel::kHAND_SHAPE_DEFAULT);
            c->setHand(cCharacterModel::kHAND_SIDE_LEFT, cCharacterModel::kHAND_SHAPE_DEFAULT);
            c->refreshVisibleModelArray();
        }
    }

    void frame()
    {
        rig.rendererFrame([this] { scene.update(); },
                          [this] { scene.draw(cRenderer::kSCENE_MANAGER_FRAME); });
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void run(benchmark::State& state, bool full)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    b.setFull(full);
    size_t models = 0;
    for (cCharacterModel* c : b.cast)
        models += c->getVisibleModels().size();
    for (auto _ : state)
        b.frame();
    state.counters["queued_models"] = double(models);
}

void BM_TwoCharactersWithOutlinesAndShadow(benchmark::State& state)
{
    run(state, true);
}
BENCHMARK(BM_TwoCharactersWithOutlinesAndShadow)->Unit(benchmark::kMillisecond);

void BM_TwoCharactersToonOnly(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_TwoCharactersToonOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
