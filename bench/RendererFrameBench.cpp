// A frame of a generated scene through the game renderer (a ground of 400 shapes and 8 boxes,
// both shadow maps with the boxes as casters and the ground as receiver, the frame composed into
// the after-effect buffer and stretched to the window) from beginUpdate to the end of the draw
// phase with glFinish, against the engine drawing the same models in one pass into the window in
// the same run. Counters: packets of the frame pass and of each shadow pass, and the shadow
// passes' share of the draw phase (aim: at most a quarter), and the share of the screen and
// post-effect passes (the glare, the combiners and the stretch run at their starts). Aim: the
// frame within 5x.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <memory>
#include <vector>

#include "bench/EngineGraphics.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shadow/cShadowCamera.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/SceneGen.h"

namespace {

constexpr int kGROUND = 400;
constexpr int kBOXES = 8;

struct Bench
{
    static constexpr const char* kLACK = "no graphics or no programs";
    bool ready = false;
    rendergl::RendererRig rig;
    _sSceneManager plain;
    scenegen::Bytes bytes, boxBytes;
    _sSerial::_sSceneDatabase* db = nullptr;
    _sSerial::_sSceneDatabase* boxDb = nullptr;
    std::vector<std::unique_ptr<_sModel>> ground, boxes;
    std::vector<_sSerial::_sMatrix34> worlds;
    std::vector<std::unique_ptr<cShadowClipper>> clippers;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        rig.look({0, 6, 30}, {0, 0, 0}, 0.8f, 1.0f, 0.5f, 300.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        rig.renderer.getPass(12)->setViewportClearMode(true, true, _sSerial::_sColor8(0xFF000000u));

        // The ground: one header of 400 tiles of 2 x 2. The boxes: 8 headers of one quad.
        scenegen::SceneSpec spec;
        spec.shapeHeaders = 1;
        spec.shapesPerHeader = kGROUND;
        spec.bones = 0;
        spec.textures = 1;
        for (int t = 0; t < kGROUND; ++t) {
            const float x = float(t % 20) * 2.0f - 20.0f, y = float(t / 20) * 2.0f - 20.0f;
            spec.stateShaderNames.push_back("ef");
            spec.stateTextures.push_back({0});
            spec.stateUserParameters.push_back({});
            spec.shapeLooks.push_back(scenegen::flatQuad(x, y, x + 2.0f, y + 2.0f, true));
        }
        bytes = scenegen::writeScene(spec);
        db = _sSerial::_sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        scenegen::SceneSpec boxSpec;
        boxSpec.shapeHeaders = kBOXES;
        boxSpec.bones = 0;
        boxSpec.textures = 1;
        for (int b = 0; b < kBOXES; ++b) {
            boxSpec.stateShaderNames.push_back("ef");
            boxSpec.stateTextures.push_back({0});
            boxSpec.stateUserParameters.push_back({});
            boxSpec.shapeLooks.push_back(scenegen::flatQuad(-1, -1, 1, 1, true));
        }
        boxBytes = scenegen::writeScene(boxSpec);
        boxDb = _sSerial::_sSceneDatabase::createFromMemory(boxBytes.data(),
                                                           uint32_t(boxBytes.size()), 0, 0);
        if (!db || !boxDb)
            return;
        rig.renderer.getShaderGroupManager()->attachShaderGroup(boxDb, nullptr);
        rig.renderer.getShaderGroupManager()->attachShaderGroup(db, nullptr);
        worlds.resize(1 + kBOXES, _sSerial::_sMatrix34::unit);
        // The ground lies flat (x, -z); the boxes stand on it.
        worlds[0].m[1][1] = 0.0f, worlds[0].m[1][2] = -1.0f;
        worlds[0].m[2][1] = 1.0f, worlds[0].m[2][2] = 0.0f;
        ground.push_back(std::make_unique<_sModel>());
        ground.back()->initialize(db->getShapeHeader(0));
        ground.back()->entryWorldMatrix(&worlds[0]);
        for (int b = 0; b < kBOXES; ++b) {
            worlds[std::size_t(1 + b)].setTranslation({float(b % 4) * 5.0f - 7.5f, 1.0f,
                                                      float(b / 4) * 6.0f - 3.0f});
            boxes.push_back(std::make_unique<_sModel>());
            boxes.back()->initialize(boxDb->getShapeHeader(b));
            boxes.back()->entryWorldMatrix(&worlds[std::size_t(1 + b)]);
            clippers.push_back(std::make_unique<cShadowClipper>());
            clippers.back()->initialize({0, 0, 0}, {2, 2, 2}, &worlds[std::size_t(1 + b)]);
        }
        plain.initialize(40);
        plain.attachCamera(&rig.camera);
        plain.setViewportClearMode(true, true, _sSerial::_sColor8(0xFF000000u));
        ready = true;
    }
    void frame()
    {
        cRenderer& renderer = rig.renderer;
        rig.rendererFrame(
            [&] {
                for (auto& c : clippers) {
                    renderer.appendShadowClipper(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0, c.get());
                    renderer.appendShadowClipper(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_1, c.get());
                }
            },
            [&] {
                _sSceneManager* pass12 = renderer.getPass(12);
                pass12->addModel(ground[0].get());
                for (auto& b : boxes) {
                    pass12->addModel(b.get());
                    renderer.getPass(16)->addModel(b.get());
                    renderer.getPass(17)->addModel(b.get());
                }
                renderer.getPass(18)->addModel(ground[0].get());
                renderer.getPass(19)->addModel(ground[0].get());
            });
    }

    void onePass()
    {
        plain.beginPacketList();
        plain.addModel(ground[0].get());
        for (auto& b : boxes)
            plain.addModel(b.get());
        _sScene::execute();
        glFinish();
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_RendererFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    double shadow = 0.0, post = 0.0, total = 0.0;
    for (auto _ : state) {
        b.frame();
        for (uint32_t n = 1; n < cRenderer::kPASSES; ++n) {
            total += double(_sSystem::ulSceneGraphTime[n]);
            if (n >= 15)
                shadow += double(_sSystem::ulSceneGraphTime[n]);
            // The glare and combination at the start of pass 6, the stretch at the start of 4.
            if (n == 4 || n == 6)
                post += double(_sSystem::ulSceneGraphTime[n]);
        }
    }
    state.counters["shadow_share"] = total > 0.0 ? shadow / total : 0.0;
    state.counters["post_effect_share"] = total > 0.0 ? post / total : 0.0;
    state.counters["frame_pass_models"] = 1 + kBOXES;
    state.counters["shadow_pass_models"] = kBOXES;
    state.counters["shapes_frame_pass"] = kGROUND + kBOXES;
}
BENCHMARK(BM_RendererFrame)->Unit(benchmark::kMillisecond);

void BM_EngineOnePass(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state)
        b.onePass();
}
BENCHMARK(BM_EngineOnePass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
