// One game pass of 512 car and course shapes (64 models of 8 shapes, 16 materials: 8 car, 8
// course) through a frame scene manager into a 16 x 16 viewport, against a plain loop over the
// same display lists in the same run: one program bind, a matrix upload per model, a draw per
// shape. The counters give the program binds and register uploads per shape of the pass; a later
// shape of one model and program makes neither. Aim: the pass within 2x of the loop.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <memory>
#include <vector>

#include "bench/EngineGraphics.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sScenePacket.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cShaderConfig.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/SceneGen.h"

namespace {

constexpr int kMODELS = 64;
constexpr int kSHAPES_PER_MODEL = 8;
constexpr int kMATERIALS = 16;

const char* const kCarShaders[8] = {"carSF", "carDF", "carDSF", "carbonDSF",
                                    "glass", "interior", "carDC1F", "lamp"};
const char* const kCourseShaders[8] = {"road", "roadSide", "bgBush", "bgCliff",
                                       "bgTree", "bgEnv", "bgMulti", "bgGallery"};

struct Bench
{
    static constexpr const char* kLACK = "no graphics or no programs";
    bool ready = false;
    rendergl::RendererRig rig;
    _sSerial::_sSceneDatabase* db = nullptr;
    scenegen::Bytes bytes;
    std::vector<std::unique_ptr<_sModel>> models;
    std::vector<_sSerial::_sMatrix34> worlds;
    _sSerial::_sMatrix44 toMap = _sSerial::_sMatrix44::unit;

    Bench()
    {
        using Rig = rendergl::RendererRig;
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT)
            || !rig.startGroups(RC_RENDER_DATA, Rig::kCAR | Rig::kCOURSE, false))
            return;

        // 8 headers of 8 shapes; states reassigned so that 16 materials serve the 64 shapes.
        scenegen::SceneSpec spec;
        spec.shapeHeaders = 8;
        spec.shapesPerHeader = kSHAPES_PER_MODEL;
        spec.bones = 0;
        spec.textures = 2;
        spec.textureTypes = {1, 5};
        for (int s = 0; s < 8 * kSHAPES_PER_MODEL; ++s) {
            const bool isCar = (s / kSHAPES_PER_MODEL) % 2 == 0;
            spec.stateShaderNames.push_back(isCar ? kCarShaders[s % 8] : kCourseShaders[s % 8]);
            spec.stateTextures.push_back({0, 1});
            spec.stateUserParameters.push_back({{"nuvoSA_color", 1, 1, 1, 1}});
            spec.shapeLooks.push_back(scenegen::flatQuad(-1, -1, 1, 1, true));
        }
        bytes = scenegen::writeScene(spec);
        db = _sSerial::_sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        if (!db)
            return;
        for (int h = 0; h < 8; ++h) {
            _sSerial::_sShapeHeader* header = db->getShapeHeader(h);
            for (int k = 0; k < kSHAPES_PER_MODEL; ++k)
                header->shape[k]->state =
                    db->getState(h % 2 == 0 ? k : kSHAPES_PER_MODEL + k);
        }
        for (int i = 0; i < 2; ++i) {
            rig.car->setShadowMap(uint8_t(i), db->getTexture(0));
            rig.car->setSpecularMap(uint8_t(i), db->getTexture(0));
            rig.car->setDiffuseMap(uint8_t(i), db->getTexture(0));
            rig.car->setWorld2ShadowMapMatrix(uint8_t(i), &toMap);
            rig.course->setShadowMap(uint8_t(i), db->getTexture(0));
            rig.course->setLightMap(uint8_t(i), db->getTexture(0));
            rig.course->setWorld2ShadowMapMatrix(uint8_t(i), &toMap);
            rig.course->setWorld2LightMapMatrix(uint8_t(i), &toMap);
        }
        for (int s = 0; s < kMATERIALS; ++s)
            rig.manager.attachShaderGroup(db->getState(s), nullptr);
        worlds.resize(kMODELS, _sSerial::_sMatrix34::unit);
        for (int m = 0; m < kMODELS; ++m) {
            worlds[std::size_t(m)].setTranslation({float(m % 8) - 4.0f, float(m / 8) - 4.0f, -float(m)});
            models.push_back(std::make_unique<_sModel>());
            models.back()->initialize(db->getShapeHeader(m % 8));
            models.back()->entryWorldMatrix(&worlds[std::size_t(m)]);
        }
        rig.look({0, 0, 10}, {0, 0, 0}, 1.0f, 1.0f, 0.5f, 200.0f);
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        if (!rig.startFrame(16))
            return;
        ready = true;
    }

    // One pass: the packets queued, then executed as the engine's draw phase executes a begun
    // manager (the manager made current with the view it shows); the rest of the draw phase
    // (other managers, the overlay, the buffer swap) is not the pass's.
    void pass()
    {
        scenePacket::rewind();
        rig.frame.beginPacketList();
        for (auto& model : models)
            rig.frame.addModel(model.get());
        rig.executeFrame();
    }

    // The reference: the same display lists with one program pair, a matrix per model. With
    // perMaterial, each shape binds its own material's programs and textures as well, which
    // shows what the driver's state switches cost apart from the pass's own work.
    void plainLoop(bool perMaterial = false)
    {
        _sRender::setViewport(0, 0, 16, 16);
        _sRender::clear(true, true, false, _sSerial::_sColor8(0xFF000000u), 1.0f, 0);
        const _sShader* shader = rig.car->getShader("carSF");
        _sShaderManager::clearShadowingShader();
        rig.shaders->loadVertexShader(shader->getVertexShader());
        rig.shaders->loadPixelShader(shader->getPixelShader());
        _sSerial::_sMatrix44 viewProjection;
        viewProjection.setMul(rig.camera.mProjection, rig.camera.mView);
        for (int m = 0; m < kMODELS; ++m) {
            _sSerial::_sMatrix44 wvp;
            wvp.setMul(viewProjection, worlds[std::size_t(m)]);
            _sShaderConstantTable::writeRegisters(true, 0, 4, &wvp.m[0][0]);
            const _sSerial::_sShapeHeader* header = models[std::size_t(m)]->getShapeHeader();
            for (int k = 0; k < kSHAPES_PER_MODEL; ++k) {
                if (perMaterial) {
                    const _sSerial::_sState* material = header->shape[k]->state;
                    rig.shaders->loadVertexShader(material->shader->getVertexShader());
                    rig.shaders->loadPixelShader(material->shader->getPixelShader());
                    for (int t = 0; t < material->texture.getSize(); ++t)
                        _sRender::loadTexture(static_cast<unsigned long>(t), material->texture[t]);
                    _sShaderConstantTable::writeRegisters(true, 0, 4, &wvp.m[0][0]);
                }
                _sRender::loadDisplayList(header->shape[k]->displayList, nullptr);
            }
        }
        glFinish();
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_FramePass(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    b.pass();
    const uint64_t binds = _sShaderManager::s_ullProgramBinds;
    const uint64_t uploads = _sShaderConstantTable::s_ullWriteCalls;
    uint64_t passes = 0;
    for (auto _ : state) {
        b.pass();
        ++passes;
    }
    const double shapes = double(passes) * kMODELS * kSHAPES_PER_MODEL;
    state.counters["binds_per_shape"] = double(_sShaderManager::s_ullProgramBinds - binds) / shapes;
    state.counters["uploads_per_shape"] =
        double(_sShaderConstantTable::s_ullWriteCalls - uploads) / shapes;
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state)
        b.plainLoop();
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopPerMaterialPrograms(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    for (auto _ : state)
        b.plainLoop(true);
}
BENCHMARK(BM_PlainLoopPerMaterialPrograms)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
