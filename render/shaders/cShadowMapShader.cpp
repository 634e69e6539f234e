/*
 * Draws casters into the shadow maps through a callback hooked into each material. initialize
 * registers the programs and ties constant names to slots 0 and 1, the same numbers onRenderShape
 * uploads by, so both places must change together. updateMaterial prepares a material; the static
 * callback then needs no group object, as it gets everything from the material and the renderer's
 * current model and display list.
 */
#include "render/shaders/cShadowMapShader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/scene/scene/sModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

// updateMaterial compares against these names, so a renamed textured variant would lose its
// textures there.
const cShaderGroup::ShaderCompileInfo cShadowMapShader::s_aVariant[4] = {
    {"shadowMap", "shadowMap", "vd_P", kWRITE_STANDARD},
    {"shadowMapOT", "shadowMapOT", "vd_PT", kWRITE_STANDARD},
    {"shadowMapOT2", "shadowMapOT2", "vd_PT2", kWRITE_STANDARD},
    {"shadowMapW2", "shadowMapW2", "vd_PW2", kWRITE_STANDARD},
};

void cShadowMapShader::initialize()
{
    clearWriteState();
    addShader("./data/Shader/shadowMap_v.fx", "./data/Shader/shadowMap_p.fx", "./data/Shader/",
              s_aVariant, 4, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, false);
    initializeShaderGroupConst();
    addShaderGroupConst("mtxWorldViewProj", 0, false);
    addShaderGroupConst("aVertexBlend", 1, false);
    setShaderParamID();
}

void cShadowMapShader::updateMaterial(_sSerial::_sState* state, const cShaderConfig*)
{
    if (!state)
        return;
    // The callback keeps a raw pointer to this material, which must stay at its address while the
    // callback is set.
    state->preDrawCallback = &onRenderShape;
    state->preDrawArgument = state;
    // Only the textured variants keep their textures; the name is compared whole.
    const char* name = shaderNameOf(state);
    if (std::strcmp(name, "shadowMapOT2") != 0 && std::strcmp(name, "shadowMapOT") != 0)
        state->texture.setArraySize(0);
    state->stateFlags |= kSTATE_FLAG_CALLBACK_DRAW;
    updateShaderState(state);
}

void cShadowMapShader::onRenderShape(void* argument)
{
    const auto* state = static_cast<const _sSerial::_sState*>(argument);
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    loadVertexProgram(shader);
    loadPixelProgram(shader);
    // The four rows come from the renderer's static matrix, which must already hold this shape's
    // product when the callback runs.
    uploadSlot(shader, false, 0, 4, &cRenderer::s_m4WorldViewProj.m[0][0]);
    const _sModel* model = _sRender::getCurrentModel();
    if (model && model->isVertexBlendModel()) {
        const auto* blend = dynamic_cast<const _sVertexBlendModel*>(model);
        const _sShaderConstantTable::ShaderParam* param = nullptr;
        if (const _sShaderConstantTable* table =
                shader->getVertexShader() ? shader->getVertexShader()->getShaderConstTable()
                                          : nullptr)
            param = table->getParamByID(1);
        if (blend && param && param->index >= 0 && blend->getVertexBlendMtxList()) {
            // The upload is cut to what the program declares, so it can't run over the constants
            // behind the array. With registerNum 3 and elementNum 8 there are 24 registers; a
            // model of 10 matrices wants 30, and its last two are left out.
            const uint32_t registers = uint32_t(std::max<int32_t>(param->registerNum, 0)) *
                                       uint32_t(std::max<int32_t>(param->elementNum, 1));
            const uint64_t wanted = uint64_t(blend->getVertexBlendMtxNumber()) * 3;
            const uint32_t count = uint32_t(std::min<uint64_t>(registers, wanted));
            // Each 3x4 matrix is its three rows, as the blend matrices lie in memory.
            _sShaderConstantTable::writeRegisters(true, param->index, int32_t(count),
                                                  &blend->getVertexBlendMtxList()->m[0][0]);
        }
    }
    if (const cShaderState* shaderState = getShaderState(state))
        shaderState->loadAlphaBlendState(state, model);
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}
