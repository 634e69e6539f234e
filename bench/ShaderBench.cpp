// Making a default shader current when nothing changed since the last bind (the same shader
// again): the shader manager's loadShader, which skips the program binds and uploads the
// automatic constants; against, in the same run, a plain glProgramLocalParameter4fvARB upload of
// as many registers as that shader's tables receive.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/EngineGraphics.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"

namespace {

// Unlit, lit with a texture, and skinned with normal mapping (the largest tables).
const char* const kShaders[] = {"s", "s_L_T", "s_L_B_T_W2"};
// Palette entries a skinned model uploads.
const int kBlendMatrices = 32;

enum {
    kSLOT_WORLD = 2,
    kSLOT_WORLD_VIEW = 3,
    kSLOT_WORLD_VIEW_PROJ = 4,
    kSLOT_LIGHT_FIRST = 5,
    kSLOT_LIGHT_LAST = 14,
    kSLOT_VERTEX_BLEND = 39,
};

// Registers the automatic constants write into a table: matrices 4, arrays their elements (light
// arrays at most 4, the palette 3 a matrix in use), everything else 1. A pixel table receives the
// light and material group alone.
int uploadedRegisters(const _sShaderConstantTable* table, const _sShaderConstant& state)
{
    if (!table)
        return 0;
    int registers = 0;
    for (int slot = 0; slot < _sShaderConstantTable::kAUTOMATIC_SLOTS; ++slot) {
        const _sShaderConstantTable::ShaderParam* param = table->getParamByID(slot);
        if (!param || param->index == -1)
            continue;
        if (!table->isVertex() && (slot < kSLOT_LIGHT_FIRST || slot > kSLOT_LIGHT_LAST))
            continue;
        if (slot == kSLOT_WORLD || slot == kSLOT_WORLD_VIEW || slot == kSLOT_WORLD_VIEW_PROJ)
            registers += 4;
        else if (slot == kSLOT_VERTEX_BLEND)
            registers += std::min(param->elementNum, 3 * state.slBlendMatrixNumber);
        else
            registers += std::min(param->elementNum, int(_sShaderConstant::kLIGHTS));
    }
    return registers;
}

struct Fixture
{
    bool ok = false;
    _sShaderManager manager;

    Fixture()
    {
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        if (!enginegraphics::start())
            return;
        started = manager.initialize();
        if (!started)
            return;
        _sShaderConstant& c = *manager.getShaderConstant();
        c.slLightNumber = 2;
        c.vLightDirection[0].set(0.0f, 0.0f, 1.0f, 1.0f);
        c.vLightDirection[1].set(0.6f, 0.0f, 0.8f, 1.0f);
        c.vLightDiffuse[0].set(0.5f, 0.5f, 0.5f, 1.0f);
        c.vLightDiffuse[1].set(0.25f, 0.25f, 0.25f, 1.0f);
        c.vCameraDirection.set(0.0f, 0.0f, 1.0f, 0.0f);
        c.slBlendMatrixNumber = kBlendMatrices;
        for (int i = 0; i < kBlendMatrices; ++i)
            c.mtxBlend[i] = _sSerial::_sMatrix34::unit;
        ok = true;
    }

    // Before the process ends, while the GL context is still there.
    void terminate()
    {
        if (started)
            manager.terminate();
        started = false;
        ok = false;
    }

    bool started = false;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

const _sShader* benchShader(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("no GL or the shader manager did not start");
        return nullptr;
    }
    const _sShader* shader = f.manager.getShaderByName(kShaders[state.range(0)]);
    if (!shader)
        state.SkipWithError("the shader is not registered");
    return shader;
}

void BM_LoadShaderUnchanged(benchmark::State& state)
{
    const _sShader* shader = benchShader(state);
    if (!shader)
        return;
    Fixture& f = fixture();
    _sShaderManager::clearShadowingShader();
    f.manager.loadShader(shader);
    glFinish();
    for (auto _ : state)
        f.manager.loadShader(shader);
    glFinish();
    state.SetLabel(kShaders[state.range(0)]);
    state.counters["registers"] =
        uploadedRegisters(shader->getVertexShader()->getShaderConstTable(),
                          *f.manager.getShaderConstant())
        + uploadedRegisters(shader->getPixelShader()->getShaderConstTable(),
                            *f.manager.getShaderConstant());
}

// The reference: the same number of registers, one glProgramLocalParameter4fvARB each, to the
// programs the shader bound.
void BM_PlainRegisterUpload(benchmark::State& state)
{
    const _sShader* shader = benchShader(state);
    if (!shader)
        return;
    Fixture& f = fixture();
    _sShaderManager::clearShadowingShader();
    f.manager.loadShader(shader);
    const int vertexRegisters = uploadedRegisters(shader->getVertexShader()->getShaderConstTable(),
                                                  *f.manager.getShaderConstant());
    const int pixelRegisters = uploadedRegisters(shader->getPixelShader()->getShaderConstTable(),
                                                 *f.manager.getShaderConstant());
    std::vector<GLfloat> data(4 * size_t(std::max(vertexRegisters, pixelRegisters)), 0.5f);
    glFinish();
    for (auto _ : state) {
        for (int i = 0; i < vertexRegisters; ++i)
            glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(i), &data[4 * size_t(i)]);
        for (int i = 0; i < pixelRegisters; ++i)
            glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(i), &data[4 * size_t(i)]);
    }
    glFinish();
    state.SetLabel(kShaders[state.range(0)]);
    state.counters["registers"] = vertexRegisters + pixelRegisters;
}

} // namespace

BENCHMARK(BM_LoadShaderUnchanged)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRegisterUpload)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    fixture().terminate();
    benchmark::Shutdown();
    return 0;
}
