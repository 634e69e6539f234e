/*
 * Draws materials with base, highlight and shadow textures plus ambient, camera-light and Fresnel
 * constants. updateMaterial puts the textures on the program's sampler units and installs the draw
 * callback; a material lacking a needed texture is moved to the sorvelError variant instead. For
 * each shape the callback loads state and programs, uploads matrices and constants, sets blending
 * and draws the current display list. The light and Fresnel values belong to the group, so a
 * loaded setting file shows from the next draw on without touching the materials.
 */
#include "render/shaders/cSorvelShader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/scene/scene/sModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderSettingFile.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

namespace sorvel_shader {
namespace {

// Vertex and pixel slots are numbered apart, both from 0; the bool given to addShaderGroupConst
// and uploadSlot tells them apart. Slot 0 is mtxWorldViewProj with false and h4Fresnel with true.
enum : uint32_t {
    kTOON_SLOT_WORLD_VIEW_PROJ = 0,
    kTOON_SLOT_WORLD_VIEW = 1,
    kTOON_SLOT_WORLD = 2,
    kTOON_SLOT_LOCAL_TO_SHADOW = 3,
    kTOON_SLOT_BLEND = 4,
    kTOON_PIXEL_FRESNEL = 0,
    kTOON_PIXEL_FRESNEL_PARAMETER = 1,
    kTOON_PIXEL_CAMERA_LIGHT = 2,
    kTOON_PIXEL_AMBIENT = 3,
};

} // namespace
} // namespace sorvel_shader

// The last entry is the fallback dumpLackedState selects by name, so it must stay in the table
// under that name.
const cShaderGroup::ShaderCompileInfo cSorvelShader::s_aShader[4] = {
    {"sorvelS", "sorvelS", "vd_PNT", kWRITE_STANDARD},
    {"sorvelW2", "sorvelW2", "vd_PNTW2", kWRITE_STANDARD},
    {"sorvelSW2", "sorvelSW2", "vd_PNTW2", kWRITE_STANDARD},
    {"sorvelError", "sorvelError", "vd_PNTW2", kWRITE_STANDARD},
};

void cSorvelShader::initialize()
{
    clearWriteState();
    addShader("./data/Shader/sorvel_v.fx", "./data/Shader/sorvel_p.fx", "./data/Shader/", s_aShader,
              4, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, false);
    initializeShaderGroupConst();
    addShaderGroupConst("mtxWorldViewProj", sorvel_shader::kTOON_SLOT_WORLD_VIEW_PROJ, false);
    addShaderGroupConst("mtxWorldView", sorvel_shader::kTOON_SLOT_WORLD_VIEW, false);
    addShaderGroupConst("mtxWorld", sorvel_shader::kTOON_SLOT_WORLD, false);
    addShaderGroupConst("m4Local2ShadowMap", sorvel_shader::kTOON_SLOT_LOCAL_TO_SHADOW, false);
    addShaderGroupConst("aVertexBlend", sorvel_shader::kTOON_SLOT_BLEND, false);
    addShaderGroupConst("h4Fresnel", sorvel_shader::kTOON_PIXEL_FRESNEL, true);
    addShaderGroupConst("h4FresnelParameter", sorvel_shader::kTOON_PIXEL_FRESNEL_PARAMETER, true);
    addShaderGroupConst("h4CameraLight", sorvel_shader::kTOON_PIXEL_CAMERA_LIGHT, true);
    addShaderGroupConst("h4AmbientLight", sorvel_shader::kTOON_PIXEL_AMBIENT, true);
    setShaderParamID();
}

// A null result means that the group has no sampler for the texture type.
const char* cSorvelShader::getSamplerName(uint8_t textureType) const
{
    switch (textureType) {
    case kTEXTURE_TYPE_BASE: return "s2BaseMap";
    case kTEXTURE_TYPE_SPECULAR: return "s2HighLightMap";
    default: return nullptr;
    }
}

void cSorvelShader::updateMaterial(_sSerial::_sState* state, const cShaderConfig*)
{
    if (!state)
        return;
    state->preDrawCallback = &_onRenderShape;
    // The argument is the group, not the material, because the draw needs the group's light values
    // and shadow matrix; it finds the material through _sRender::getCurrentState().
    state->preDrawArgument = this;
    state->stateFlags |= kSTATE_FLAG_CALLBACK_DRAW;
    // Counted before relocateTexture, while the array is still as the material brought it. Empty
    // entries don't count.
    int32_t bases = 0;
    for (int32_t i = 0; i < state->texture.getSize(); ++i)
        if (state->texture[i] && state->texture[i]->textureType == kTEXTURE_TYPE_BASE)
            ++bases;
    relocateTexture(state);
    cShaderUtility::setTextureBySamplerName(state, "s2Shadow", m_pShadowMap);
    // With two or more base textures and a program that samples s2HighLightMap, the texture on
    // s2BaseMap is also put on the highlight sampler, replacing what was there. This has to
    // precede dumpLackedState, which would otherwise judge the highlight unit by its earlier
    // content.
    if (bases >= 2 && state->shader
        && cShaderUtility::getTextureStage(state->shader->getPixelShader(),
                                           getSamplerName(kTEXTURE_TYPE_SPECULAR))
               >= 0)
        cShaderUtility::setTextureBySamplerName(
            state, "s2HighLightMap", cShaderUtility::getTextureBySamplerName(state, "s2BaseMap"));
    if (dumpLackedState(state))
        return;
    setConstAttribute(state);
    updateShaderState(state);
}

// Returns true when the material was switched to the fallback, and the caller must then stop
// working on it. Only the first gap is reported. A material already on sorvelError is let through,
// since its textures were emptied on purpose and checking it could start the switch again.
bool cSorvelShader::dumpLackedState(_sSerial::_sState* state)
{
    if (!state || !state->shader || std::strcmp(shaderNameOf(state), "sorvelError") == 0)
        return false;
    const char* material = state->name.getText() ? state->name.getText() : "";
    for (const char* sampler : {"s2BaseMap", "s2HighLightMap"}) {
        const int32_t stage =
            cShaderUtility::getTextureStage(state->shader->getPixelShader(), sampler);
        // A negative stage means the program doesn't use this sampler, so nothing is lacking.
        if (stage < 0)
            continue;
        // A unit beyond the array counts as missing just like a null entry: stage 1 with an array
        // of size 1 fails here, and the message prints 1, the unit counted from zero.
        if (stage < state->texture.getSize() && state->texture[stage])
            continue;
        cRenderer::outputDebugString("<cSorvelShader> マテリアル[%s] に %d 枚目のテクスチャがない\n",
                                     material, int(stage));
        // The new name and the empty texture array must be in place before attachAgain, which gets
        // the material as it then stands.
        state->shaderName.set("sorvelError");
        state->texture.setArraySize(0);
        attachAgain(state);
        return true;
    }
    return false;
}

void cSorvelShader::_onRenderShape(void* group)
{
    if (group)
        static_cast<cSorvelShader*>(group)->onRenderShape();
}

void cSorvelShader::onRenderShape()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    loadVertexProgram(shader);
    loadPixelProgram(shader);
    // Without a model or a world matrix the shape is drawn as if its local space were world space.
    const _sSerial::_sMatrix34& world =
        model && model->getWorldMatrix() ? *model->getWorldMatrix() : _sSerial::_sMatrix34::unit;
    const _sSerial::_sMatrix34& view = currentView();
    // The right operand applies first: world, then view, then projection. The 3x4 matrices below
    // take three registers, the projected ones four.
    const _sSerial::_sMatrix34 worldView = view * world;
    _sSerial::_sMatrix44 worldViewProj;
    worldViewProj.setMul(currentProjection(), worldView);
    uploadSlot(shader, false, sorvel_shader::kTOON_SLOT_WORLD_VIEW, 3, &worldView.m[0][0]);
    uploadSlot(shader, false, sorvel_shader::kTOON_SLOT_WORLD_VIEW_PROJ, 4, &worldViewProj.m[0][0]);
    uploadSlot(shader, false, sorvel_shader::kTOON_SLOT_WORLD, 3, &world.m[0][0]);
    // Joining both matrices here lets the vertex program go from local space to the shadow map in
    // one step. With no shadow matrix set, the slot isn't uploaded.
    if (m_pWorld2ShadowMap) {
        _sSerial::_sMatrix44 localToShadow;
        localToShadow.setMul(*m_pWorld2ShadowMap, world);
        uploadSlot(shader, false, sorvel_shader::kTOON_SLOT_LOCAL_TO_SHADOW, 4,
                   &localToShadow.m[0][0]);
    }
    if (model && model->isVertexBlendModel()) {
        const auto* blend = dynamic_cast<const _sVertexBlendModel*>(model);
        const int32_t reg = getRegister(shader, false, sorvel_shader::kTOON_SLOT_BLEND);
        const _sShaderConstantTable* table = shader->getVertexShader()->getShaderConstTable();
        const _sShaderConstantTable::ShaderParam* param =
            table ? table->getParamByID(sorvel_shader::kTOON_SLOT_BLEND) : nullptr;
        if (blend && reg >= 0 && param && blend->getVertexBlendMtxList()) {
            // An element count of 0 is taken as 1. The smaller of declared and wanted registers
            // wins: with 3 registers by 20 elements, a model of 4 matrices writes only 12 of the
            // 60.
            const uint64_t registers =
                uint64_t(std::max(param->registerNum, 0)) * uint64_t(std::max(param->elementNum, 1));
            const uint64_t count =
                std::min<uint64_t>(registers, uint64_t(blend->getVertexBlendMtxNumber()) * 3);
            _sShaderConstantTable::writeRegisters(true, reg, int32_t(count),
                                                  &blend->getVertexBlendMtxList()->m[0][0]);
        }
    }
    uploadSlot(shader, true, sorvel_shader::kTOON_PIXEL_AMBIENT, 1, &m_v4AmbientLight.x);
    // The negated third row of the view matrix is the world direction that the view turns onto
    // negative z; a unit view gives (0, 0, -1). The intensity travels in w.
    const _sSerial::_sVector4d cameraLight = {-view.m[2][0], -view.m[2][1], -view.m[2][2],
                                              m_fCameraLightIntensity};
    uploadSlot(shader, true, sorvel_shader::kTOON_PIXEL_CAMERA_LIGHT, 1, &cameraLight.x);
    uploadSlot(shader, true, sorvel_shader::kTOON_PIXEL_FRESNEL, 1, &m_v4Fresnel.x);
    uploadSlot(shader, true, sorvel_shader::kTOON_PIXEL_FRESNEL_PARAMETER, 1,
               &m_v4FresnelParameter.x);
    const cShaderState* shaderState = getShaderState(state);
    if (shaderState) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    loadWriteStateOf(shaderState);
    // This fill type sets its own blending and works without a shader state; the others take
    // theirs from the shader state, if there is one.
    if (state->fillType == 2) {
        // A lens: covered by opacity / 255 through the constant blend colour.
        _sRender::setEnableBlendModeSeparate(false);
        cShaderState::loadFillState(2, state->alphaRef);
        _sRender::setBlendMode(_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_BLENDFACTOR,
                               _sSceneState::kBLENDFACTOR_INVBLENDFACTOR);
        // Opacity is copied into red, green and blue under a full alpha: 128 gives 0xFF808080, so
        // the shape and the picture behind it weigh about half each.
        const uint32_t o = state->opacity;
        _sRender::setBlendColor(_sSerial::_sColor8(0xFF000000u | (o << 16) | (o << 8) | o));
    } else if (shaderState) {
        shaderState->loadAlphaBlendState(state, model);
    }
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

// The order of the nine floats is the file format and must match the offsets in loadShaderSetting.
// Of the ambient light only w is stored, and the Fresnel w is left out.
bool cSorvelShader::saveShaderSetting(const char* path)
{
    std::string bytes;
    cShaderSettingFile::header(bytes, "SSSF", 1);
    for (float v : {m_v4AmbientLight.w, m_fCameraLightIntensity, m_v4Fresnel.x, m_v4Fresnel.y,
                    m_v4Fresnel.z, m_v4FresnelParameter.x, m_v4FresnelParameter.y,
                    m_v4FresnelParameter.z, m_v4FresnelParameter.w})
        cShaderSettingFile::putF32(bytes, v);
    return cShaderSettingFile::write(path, bytes);
}

bool cSorvelShader::loadShaderSetting(const char* path)
{
    std::string bytes;
    // An unreadable or short file returns before any member is changed, so the earlier settings
    // stay whole. Extra bytes at the end are ignored.
    if (!cShaderSettingFile::read(path, &bytes) || bytes.size() < std::size_t(kSETTING_BYTES))
        return false;
    const auto f = [&bytes](std::size_t at) { return cShaderSettingFile::f32(bytes, at); };
    // Values start at byte 8, after the header, and lie four bytes apart, so the ninth is at 8 + 8
    // * 4 = 40. The ambient x, y and z keep their values.
    m_v4AmbientLight.w = f(8);
    m_fCameraLightIntensity = f(12);
    // w isn't in the file and is reset to 0.
    m_v4Fresnel = {f(16), f(20), f(24), 0.0f};
    m_v4FresnelParameter = {f(28), f(32), f(36), f(40)};
    return true;
}
