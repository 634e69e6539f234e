// A frame of two generated characters (tools/scenegen's cast) through the game renderer with
// their outlines and the head self-shadow into the character shadow map, against the same two
// bodies drawn toon-shaded without outline and shadow, in the same run, from beginUpdate to the
// end of the draw phase with glFinish. Aim: within 3x.
#include <benchmark/benchmark.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/EngineGraphics.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

struct Bench
{
    bool ready = false;
    _sShaderManager shaders;
    _sSceneManager engine;
    _sCamera camera;
    cRenderer renderer;
    cRivalScene scene;
    std::string folder;
    cCharacterModel* cast[2] = {};

    Bench()
    {
        if (!enginegraphics::start())
            return;
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        _sScene::pShaderManager = &shaders;
        if (!shaders.initialize())
            return;
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        camera.vEye = {0, 1.2f, 5};
        camera.vTarget = {0, 1.2f, 0};
        camera.setLookAt();
        camera.setPerspective(0.8f, 1.0f, 0.5f, 300.0f);
        engine.initialize(1);
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || chdir(RC_RENDER_DATA) != 0)
            return;
        cRenderer::_pInstance = &renderer;
        const bool made = renderer.initialize(&engine, &camera);
        if (chdir(cwd) != 0 || !made)
            return;
        char pattern[] = "/tmp/cast_bench_XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir)
            return;
        folder = std::string(dir) + "/";
        const scenegen::CastFiles files = scenegen::writeCast(folder);
        if (!files.ok)
            return;
        scene.initialize(files.settings.c_str());
        cast[0] = scene.createCharacter("CAST00", true);
        cast[1] = scene.createCharacter("CAST01", true);
        ready = cast[0] && cast[1];
    }
    ~Bench()
    {
        scene.destroy();
        renderer.terminate();
        cRenderer::_pInstance = nullptr;
        engine.terminate();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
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
        renderer.beginUpdate();
        scene.update();
        renderer.endUpdate();
        renderer.beginDraw();
        scene.draw(cRenderer::kSCENE_MANAGER_FRAME);
        renderer.endDraw();
        _sScene::execute();
        glFinish();
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void run(benchmark::State& state, bool full)
{
    Bench& b = bench();
    if (!b.ready) {
        state.SkipWithError("no graphics, no programs or no cast");
        return;
    }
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
