// Draws character outlines as a shader group whose materials call back into it at draw time. Setup
// registers two programs and their constant slots, and attaching a material stores a callback and
// this group in the state. For a draw, the callback takes the current state and model from
// _sRender, loads state and programs, sets the depth offset, uploads the constants and hands over
// the display list last. The depth offset is shared with other code through the bk_ values in
// _sRender, which must match what GL holds.
#define GL_GLEXT_PROTOTYPES 1
#include "render/shaders/cEdgeShader.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

namespace edge_shader {
namespace {

enum : uint32_t {
    // The numbers tie each name registered in initialize to its uploadSlot call, so both must use
    // the same one. The bool beside them separates two sets: g_h4AlphaScale is also number 0,
    // under true.
    kEDGE_SLOT_WORLD_VIEW_PROJ = 0,
    kEDGE_SLOT_CAMERA = 1,
    kEDGE_SLOT_LOCAL_CAMERA = 2,
    kEDGE_SLOT_CENTER = 3,
    kEDGE_SLOT_BLEND = 4,
};

// An absolute tolerance, not scaled to the matrix: a uniform scale of 0.004 gives a determinant of
// 6.4e-8, which already counts as singular.
constexpr float kEPSILON = 1.1920929e-7f;

} // namespace
} // namespace edge_shader

// The row count is repeated in the header and in the addShader call, so a new row changes all
// three.
const cShaderGroup::ShaderCompileInfo cEdgeShader::s_aShader[2] = {
    {"edge", "edge", "vd_PBCT2W4", kWRITE_NO_ALPHA},
    {"edgeW2", "edgeW2", "vd_PBCT2W4", kWRITE_NO_ALPHA},
};

void cEdgeShader::initialize()
{
    clearWriteState();
    // The programs come from the cache alone.
    addShader("./data/Shader/edge_v.fx", "./data/Shader/edge_p.fx", "./data/Shader/", s_aShader, 2,
              CG_PROFILE_VP40, CG_PROFILE_UNKNOWN, true);
    initializeShaderGroupConst();
    addShaderGroupConst("mtxWorldViewProj", edge_shader::kEDGE_SLOT_WORLD_VIEW_PROJ, false);
    addShaderGroupConst("f4CameraPos", edge_shader::kEDGE_SLOT_CAMERA, false);
    addShaderGroupConst("f3LocalCameraPos", edge_shader::kEDGE_SLOT_LOCAL_CAMERA, false);
    addShaderGroupConst("f4ObjectCenter", edge_shader::kEDGE_SLOT_CENTER, false);
    addShaderGroupConst("aVertexBlend", edge_shader::kEDGE_SLOT_BLEND, false);
    addShaderGroupConst("g_h4AlphaScale", 0, true);
    setShaderParamID();
}

void cEdgeShader::updateMaterial(_sSerial::_sState* state, const cShaderConfig*)
{
    if (!state)
        return;
    // The state keeps a bare pointer to this group, so the group must outlive every state it was
    // attached to.
    state->preDrawCallback = &_onRenderShape;
    state->preDrawArgument = this;
    state->stateFlags |= kSTATE_FLAG_CALLBACK_DRAW;
    setConstAttribute(state);
    updateShaderState(state);
}

// With the defaults, distance 1 gives 0.005807, and from about 2.98 on the floor of 0.002 holds.
// The outer min matters for a thickness set below the floor: 0.001 stays 0.001 instead of growing
// to 0.002.
float cEdgeShader::getLineWidth(float distance) const
{
    return std::min(m_fLineThickness,
                    std::max(m_fLineThickness - distance * m_fLineThicknessScale, 0.002f));
}

// Solves R x + t = 0 with a full inverse rather than a transpose, so scaled matrices work too. For
// R = 2 x identity and t = (0, 0, -10) the determinant is 8 and the result (0, 0, 5, 1).
_sSerial::_sVector4d cEdgeShader::getLocalCameraPosition(const _sSerial::_sMatrix34& m)
{
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const float t[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
    if (std::fabs(det) <= edge_shader::kEPSILON)
        return {-t[0], -t[1], -t[2], 1.0f};
    const float inv[3][3] = {{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
                             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
                             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
    _sSerial::_sVector4d out = {0.0f, 0.0f, 0.0f, 1.0f};
    float* o = &out.x;
    for (int r = 0; r < 3; ++r)
        o[r] = -(inv[r][0] * t[0] + inv[r][1] * t[1] + inv[r][2] * t[2]);
    return out;
}

void cEdgeShader::_onRenderShape(void* group)
{
    if (group)
        static_cast<cEdgeShader*>(group)->onRenderShape();
}

void cEdgeShader::onRenderShape()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    // Has to follow loadState, which binds the state's own textures and would cover unit 0 again.
    _sRender::loadTexture(0, m_pStrokeMap);
    loadVertexProgram(shader);
    loadPixelProgram(shader);

    const float slope = m_fDepthSlopeBias;
    // GL is touched only when the bias differs from the last one recorded; the integer is compared
    // exactly, the slope within the tolerance.
    if (m_slDepthBias != _sRender::bk_slDepthBias
        || std::fabs(slope - _sRender::bk_fDepthBiasSlope) > edge_shader::kEPSILON) {
        const bool on = m_slDepthBias != 0 || slope != 0.0f;
        // Negative values pull the outline towards the viewer. The defaults give a factor of
        // -4.166664 and -342 units; with both settings zero the offset is switched off.
        glPolygonOffset(on ? -slope : 0.0f, on ? -2.0f * float(m_slDepthBias) : 0.0f);
        if (on)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        _sRender::bk_isPolygonOffsetFill = on;
        _sRender::bk_slDepthBias = m_slDepthBias;
        _sRender::bk_fDepthBiasSlope = slope;
    }

    const _sSerial::_sMatrix34& world =
        model && model->getWorldMatrix() ? *model->getWorldMatrix() : _sSerial::_sMatrix34::unit;
    const _sSerial::_sMatrix34 worldView = currentView() * world;
    _sSerial::_sMatrix44 worldViewProj;
    worldViewProj.setMul(currentProjection(), worldView);
    uploadSlot(shader, false, edge_shader::kEDGE_SLOT_WORLD_VIEW_PROJ, 4, &worldViewProj.m[0][0]);
    const _sSerial::_sVector4d local = getLocalCameraPosition(worldView);
    uploadSlot(shader, false, edge_shader::kEDGE_SLOT_LOCAL_CAMERA, 1, &local.x);
    const _sSceneManager* manager = _sSceneManager::getCurrent();
    const _sSerial::_sVector3d eye = manager ? manager->getEye() : _sSerial::_sVector3d{0, 0, 0};
    const _sSerial::_sVector3d at = world.getTranslation();
    // Measured to the model's origin, not per vertex, so one draw has a single line width, which
    // travels in the w of the camera constant.
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const _sSerial::_sVector4d camera = {eye.x, eye.y, eye.z,
                                         getLineWidth(std::sqrt(dx * dx + dy * dy + dz * dz))};
    uploadSlot(shader, false, edge_shader::kEDGE_SLOT_CAMERA, 1, &camera.x);
    const _sSerial::_sVector4d origin = worldViewProj.transform({0.0f, 0.0f, 0.0f, 1.0f});
    const float w = origin.w != 0.0f ? origin.w : 1.0f;
    // Only x and y are divided by w; z and w stay in clip space. An origin of (2, 1, 9, 4) is sent
    // as (0.5, 0.25, 9, 4), and a zero w divides by 1.
    const _sSerial::_sVector4d center = {origin.x / w, origin.y / w, origin.z, origin.w};
    uploadSlot(shader, false, edge_shader::kEDGE_SLOT_CENTER, 1, &center.x);
    if (model && model->isVertexBlendModel()) {
        const auto* blend = dynamic_cast<const _sVertexBlendModel*>(model);
        const _sShaderConstantTable* table = shader->getVertexShader()->getShaderConstTable();
        const _sShaderConstantTable::ShaderParam* param =
            table ? table->getParamByID(edge_shader::kEDGE_SLOT_BLEND) : nullptr;
        if (blend && param && param->index >= 0 && blend->getVertexBlendMtxList()) {
            const uint64_t registers =
                uint64_t(std::max(param->registerNum, 0)) * uint64_t(std::max(param->elementNum, 1));
            // Each blend matrix fills three registers. The smaller count wins, so neither the
            // program's array nor the model's list is overrun: 48 registers and 20 matrices write
            // 48, the first 16 matrices.
            const uint64_t count =
                std::min<uint64_t>(registers, uint64_t(blend->getVertexBlendMtxNumber()) * 3);
            _sShaderConstantTable::writeRegisters(true, param->index, int32_t(count),
                                                  &blend->getVertexBlendMtxList()->m[0][0]);
        }
    }
    const _sSerial::_sVector4d alpha = {model ? model->getTransparency() : 1.0f, 0.0f, 0.0f, 0.0f};
    uploadSlot(shader, true, 0, 1, &alpha.x);
    const cShaderState* shaderState = getShaderState(state);
    loadWriteStateOf(shaderState);
    if (shaderState)
        shaderState->loadAlphaBlendState(state, model);
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}
