/*
 * Prepares car materials for drawing and then draws their shapes. After initialize has registered
 * programs and constants, updateMaterial hooks the draw callback into a material, binds the chosen
 * maps, checks it for faults and registers its scaled constants. When a shape is drawn, the
 * callback loads programs, matrices, constants and blend state, then the display list. Maps and
 * colour scales are taken up in updateMaterial, so changing them affects a material only at its
 * next update, whereas fog and shadow matrices are read while drawing.
 */
#include "render/shaders/cCarShader.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/scene/scene/sModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderSettingFile.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

// Keys that updateMaterial looks up in a car's configuration; the group's default index is used
// when there is no configuration.
const char* const cCarShader::s_szConfig_DiffuseMapIndex = "CAR_DIFFUSE_MAP_INDEX";
const char* const cCarShader::s_szConfig_SpecularMapIndex = "CAR_SPECULAR_MAP_INDEX";
const char* const cCarShader::s_szConfig_ShadowMapIndex = "CAR_SHADOW_MAP_INDEX";

namespace car_shader {
namespace {


// Vertex slots; the pixel slots carry the same numbers.
enum : uint32_t {
    // The same numbers are used to register a constant in initialize and to upload it in
    // onRenderShape, so both must change together. Vertex and pixel slots are told apart by a
    // flag: slot 5 is g_f4MaterialColor for vertices and g_f4TestParam for pixels.
    kCAR_SLOT_WORLD_VIEW_PROJ = 0,
    kCAR_SLOT_WORLD_VIEW = 1,
    kCAR_SLOT_WORLD = 2,
    kCAR_SLOT_LOCAL_TO_SHADOW = 3,
    kCAR_SLOT_FOG = 4,
    kCAR_SLOT_MATERIAL = 5,
};

// Samplers that must have a texture if the material's pixel program uses them. s2ColorMap2 is not
// among them, so its absence is not reported.
const char* const kCarLackSamplers[] = {"s2ColorMap", "s2GrossMap", "s2Specular", "scDiffuse",
                                     "s2Shadow"};
// The mere presence of one of these parameters makes a material faulty, whatever its value.
const char* const kOldParameters[] = {"nuvoSA_diffuse",   "nuvoSA_fresnelTone",
                                      "nuvoSA_fresnelIntensity", "nuvoSA_alpha",
                                      "nuvoSA_specular",  "nuvoSA_specularShadow",
                                      "nuvoSA_glare"};

} // namespace
} // namespace car_shader

using namespace car_shader;

// The length 31 is repeated in the header and in the addShader call, so a new row means changing
// all three. The first two names differ only for carSFR, which is paired with carSF. The carError
// row must stay, since dumpLackedState moves faulty materials to that name.
const cShaderGroup::ShaderCompileInfo cCarShader::siiHeavy[31] = {
    {"carbonDSF", "carbonDSF", "vd_PNC", kWRITE_STANDARD},
    {"carDC1F", "carDC1F", "vd_PNCT", kWRITE_STANDARD},
    {"carDC1FA", "carDC1FA", "vd_PNCT", kWRITE_NO_ALPHA},
    {"carDC1GF", "carDC1GF", "vd_PNCT", kWRITE_STANDARD},
    {"carDSGF", "carDSGF", "vd_PNCT", kWRITE_STANDARD},
    {"carDSF", "carDSF", "vd_PNC", kWRITE_STANDARD},
    {"carDF", "carDF", "vd_PNC", kWRITE_STANDARD},
    {"carDC1", "carDC1", "vd_PNT", kWRITE_STANDARD},
    {"carDSC1G", "carDSC1G", "vd_PNT", kWRITE_STANDARD},
    {"carSF", "carSF", "vd_PNC", kWRITE_STANDARD},
    {"carSFR", "carSF", "vd_PNC", kWRITE_STANDARD},
    {"carDSC1GF", "carDSC1GF", "vd_PNCT", kWRITE_STANDARD},
    {"carDSC1GFA", "carDSC1GFA", "vd_PNCT", kWRITE_NO_ALPHA},
    {"carDSC1F", "carDSC1F", "vd_PNCT", kWRITE_STANDARD},
    {"carDSC1A", "carDSC1A", "vd_PNCT", kWRITE_NO_ALPHA},
    {"constantC1", "constantC1", "vd_PT", kWRITE_STANDARD},
    {"constantC1A", "constantC1A", "vd_PT", kWRITE_NO_ALPHA},
    {"constant", "constant", "vd_P", kWRITE_STANDARD},
    {"glassSpecular", "glassSpecular", "vd_PNC", kWRITE_SEPARATE},
    {"glass", "glass", "vd_PNC", kWRITE_NO_ALPHA},
    {"lamp", "lamp", "vd_PCT", kWRITE_STANDARD},
    {"lampG", "lampG", "vd_PCT", kWRITE_STANDARD},
    {"lampCover", "lampCover", "vd_PCT", kWRITE_NO_ALPHA},
    {"lampSpecular", "lampSpecular", "vd_PNCT", kWRITE_SEPARATE},
    {"constant2", "constant2", "vd_P", kWRITE_STANDARD},
    {"interior", "interior", "vd_PNCT", kWRITE_STANDARD},
    {"constantV", "constantV", "vd_PC", kWRITE_STANDARD},
    {"constantC1V", "constantC1V", "vd_PCT", kWRITE_STANDARD},
    {"carAddVT", "carAddVT", "vd_PCT", kWRITE_COLOR_ONLY},
    {"carAddV", "carAddV", "vd_PC", kWRITE_COLOR_ONLY},
    {"carError", "carError", "vd_P", kWRITE_STANDARD},
};

// Registers the programs first, then the constant names with their slots, and calls
// setShaderParamID once all names are known.
void cCarShader::initialize()
{
    clearWriteState();
    addShader("./data/Shader/car_v.fx", "./data/Shader/car_p.fx", "./data/Shader/", siiHeavy, 31,
              CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, false);
    initializeShaderGroupConst();
    addShaderGroupConst("mtxWorldViewProj", kCAR_SLOT_WORLD_VIEW_PROJ, false);
    addShaderGroupConst("mtxWorldView", kCAR_SLOT_WORLD_VIEW, false);
    addShaderGroupConst("mtxWorld", kCAR_SLOT_WORLD, false);
    addShaderGroupConst("m4Local2ShadowMap", kCAR_SLOT_LOCAL_TO_SHADOW, false);
    addShaderGroupConst("g_v4FogParameter", kCAR_SLOT_FOG, false);
    addShaderGroupConst("g_f4MaterialColor", kCAR_SLOT_MATERIAL, false);
    // The flag true puts these in the pixel slots, which count from 0 independently of the vertex
    // slots above.
    addShaderGroupConst("nuvoSA_color", 0, true);
    addShaderGroupConst("nuvoSA_fresnel", 1, true);
    addShaderGroupConst("nuvoSA_shadowColor", 2, true);
    addShaderGroupConst("nuvoSA_dif", 3, true);
    addShaderGroupConst("nuvoSA_spec", 4, true);
    addShaderGroupConst("g_f4TestParam", 5, true);
    setShaderParamID();
}

// Gives null for texture types that have no car sampler.
const char* cCarShader::getSamplerName(uint8_t textureType) const
{
    switch (textureType) {
    case kTEXTURE_TYPE_BASE: return "s2ColorMap";
    case kTEXTURE_TYPE_SPECULAR: return "s2GrossMap";
    case kTEXTURE_TYPE_EX0: return "s2ColorMap2";
    default: return nullptr;
    }
}

// Only the lowest bit of the index counts, so 2 selects entry 0 and 3 selects entry 1. The pointer
// is stored without taking ownership, so the texture must outlive its use here.
void cCarShader::setSpecularMap(uint8_t index, _sSerial::_sTexture* texture)
{
    m_apSpecularMap[index & 1] = texture;
}

void cCarShader::setDiffuseMap(uint8_t index, _sSerial::_sTexture* texture)
{
    m_apDiffuseMap[index & 1] = texture;
}

void cCarShader::setShadowMap(uint8_t index, _sSerial::_sTexture* texture)
{
    m_apShadowMap[index & 1] = texture;
}

// The pointer is kept and read during drawing, so the matrix must stay alive. Null switches off
// the shadow matrix upload for that index.
void cCarShader::setWorld2ShadowMapMatrix(uint8_t index, _sSerial::_sMatrix44* matrix)
{
    m_apWorld2ShadowMap[index & 1] = matrix;
}

// Leaves w alone, because it holds the fog scale set by setFogScale.
void cCarShader::setFogColor(const _sSerial::_sVector3d& c)
{
    m_v4FogParameter.x = c.x;
    m_v4FogParameter.y = c.y;
    m_v4FogParameter.z = c.z;
}

void cCarShader::getFogColor(_sSerial::_sVector3d& c) const
{
    c = {m_v4FogParameter.x, m_v4FogParameter.y, m_v4FogParameter.z};
}

// Order matters here: maps are bound before the fault check, and the constants are registered only
// for a material that passes it. A null material is ignored.
void cCarShader::updateMaterial(_sSerial::_sState* state, const cShaderConfig* config)
{
    if (!state)
        return;
    // The material keeps a raw pointer to this group, so the group must outlive each material it
    // has updated.
    state->preDrawCallback = &_onRenderShape;
    state->preDrawArgument = this;
    state->stateFlags |= kSTATE_FLAG_CALLBACK_DRAW;
    relocateTexture(state);

    // Indices are taken AND 1: a configuration value can be any number, the maps are two.
    const auto index = [config](const char* key, int32_t fallback) {
        // The value is made unsigned before the AND, so negative numbers also give 0 or 1: -1
        // selects map 1 and 4 selects map 0.
        return uint32_t(config ? config->getS32(key, fallback) : fallback) & 1u;
    };
    const uint32_t diffuse = index(s_szConfig_DiffuseMapIndex, m_slDefaultDiffuseMapIndex);
    const uint32_t specular = index(s_szConfig_SpecularMapIndex, m_slDefaultSpecularMapIndex);
    const uint32_t shadow = index(s_szConfig_ShadowMapIndex, m_slDefaultShadowMapIndex);
    // A map that was never set is null here, and the check below then treats it as a missing
    // texture if the pixel program samples it.
    cShaderUtility::setTextureBySamplerName(state, "s2Specular", m_apSpecularMap[specular]);
    cShaderUtility::setTextureBySamplerName(state, "scDiffuse", m_apDiffuseMap[diffuse]);
    cShaderUtility::setTextureBySamplerName(state, "s2Shadow", m_apShadowMap[shadow]);
    // Carries the shadow index to onRenderShape, which picks the world-to-shadow matrix with it,
    // so that the shadow texture and its matrix belong to the same map.
    state->extraShaderDesc = shadow;

    // A faulty material was attached again as "carError", which did all of the rest.
    if (dumpLackedState(state))
        return;

    // The scales reach only the registered constants; the material keeps its own values.
    std::vector<_sSerial::_sVariant> remembered;
    // Each value is remembered, scaled or not, so that positions in the copy match parameter
    // positions when they are put back.
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i) {
        _sSerial::_sParameter& parameter = state->userParameter[i];
        remembered.push_back(parameter.getValue());
        const _sSerial::_sVector3d* scale = nullptr;
        if (std::strcmp(parameter.getName(), "nuvoSA_shadowColor") == 0)
            scale = &m_v3ShadowScale;
        else if (std::strcmp(parameter.getName(), "nuvoSA_fresnel") == 0)
            scale = &m_v3FresnelScale;
        if (!scale)
            continue;
        // Only x, y and z are scaled; w passes through. With a scale of (2, 1, 1), the colour
        // (0.4, 0.5, 0.5, 1) becomes (0.8, 0.5, 0.5, 1).
        _sSerial::_sVector4d c = parameter.getValue().getColor();
        c.x *= scale->x;
        c.y *= scale->y;
        c.z *= scale->z;
        _sSerial::_sVariant scaled = parameter.getValue();
        scaled.setInternalValueColor(c);
        parameter.setValue(scaled);
    }
    // Must run between scaling and restoring, as it reads the parameters as they stand. Without
    // the restore, each update would scale again: a factor of 0.5 would give 0.25 after two
    // updates.
    updateShaderState(state);
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i)
        state->userParameter[i].setValue(remembered[std::size_t(i)]);
}

// Logs each fault it finds rather than stopping at the first, then switches the material to the
// error shader. A null material counts as not faulty.
bool cCarShader::dumpLackedState(_sSerial::_sState* state)
{
    if (!state)
        return false;
    const char* name = shaderNameOf(state);
    // Ends the recursion: attaching the material again as carError leads back through
    // updateMaterial to this check, which must then let it pass.
    if (std::strcmp(name, "carError") == 0)
        return false;
    const char* material = state->name.getText() ? state->name.getText() : "";
    bool faulty = false;
    for (const char* sampler : kCarLackSamplers) {
        // A material without a shader gets stage -1, and a negative stage skips the sampler, so
        // only samplers the program really uses are required.
        const int32_t stage = state->shader ? cShaderUtility::getTextureStage(
                                                  state->shader->getPixelShader(), sampler)
                                            : -1;
        if (stage < 0)
            continue;
        // The size is tested first so that a stage beyond the array is never indexed; it counts as
        // missing just like a null entry. The message counts from one, so stage 0 is reported as
        // texture 1.
        if (stage >= state->texture.getSize() || !state->texture[stage]) {
            cRenderer::outputDebugString(
                "<cCarShader> マテリアル[%s] に %d 枚目のテクスチャ (%s) がない\n", material,
                int(stage + 1), sampler);
            faulty = true;
        }
    }
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i) {
        const char* parameter = state->userParameter[i].getName();
        for (const char* old : kOldParameters) {
            if (std::strcmp(parameter, old) != 0)
                continue;
            cRenderer::outputDebugString(
                "<cCarShader> マテリアル[%s] に古い仕様のパラメータ (%s) が存在している\n",
                material, parameter);
            faulty = true;
        }
    }
    // Faulty by its shader name alone, even when textures and parameters are in order.
    if (std::strcmp(name, "lampG") == 0) {
        cRenderer::outputDebugString(
            "<cCarShader> マテリアル[%s] に破棄されたシェーダ (%s) が割り当てられている\n",
            material, name);
        faulty = true;
    }
    if (!faulty)
        return false;
    // Changes the material itself: its former shader name and textures are gone afterwards. The
    // new name has to be set before attachAgain, and outdated parameters may remain because the
    // carError test above returns before they are examined.
    state->shaderName.set("carError");
    state->texture.setArraySize(0);
    attachAgain(state);
    return true;
}

// Plain function pointer form of the callback. The argument is the group that updateMaterial
// stored in preDrawArgument, so the cast relies on that pairing.
void cCarShader::_onRenderShape(void* group)
{
    if (group)
        static_cast<cCarShader*>(group)->onRenderShape();
}

// Draws the current shape of the current model. Programs come first, because the uploads that
// follow depend on which vertex program is loaded; the display list comes last.
void cCarShader::onRenderShape()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    // Returns before the display list is loaded, so a shape without a material or shader is not
    // drawn by this callback.
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    loadPixelProgram(shader);
    // True means the vertex program changed. Its constants can't be assumed to hold earlier
    // values, so the fog is sent again and the remembered world matrix is dropped to force the
    // matrix uploads below.
    if (loadVertexProgram(shader)) {
        s_pmWorld_Backup = nullptr;
        uploadSlot(shader, false, kCAR_SLOT_FOG, 1, &m_v4FogParameter.x);
    }
    const _sSerial::_sMatrix34* world = model ? model->getWorldMatrix() : nullptr;
    // Compares addresses, not contents. Code that rewrites a matrix in place between draws must
    // null s_pmWorld_Backup to have it sent again. Without a world matrix the test always
    // succeeds, since a null backup would otherwise look unchanged.
    if (world != s_pmWorld_Backup || !world) {
        s_pmWorld_Backup = world;
        ++m_slWorldMatrixSetNumber;
        const _sSerial::_sMatrix34& w = world ? *world : _sSerial::_sMatrix34::unit;
        // The world matrix applies first, then the view. Both have three rows, which is why three
        // registers are sent here and four for the shadow matrix.
        const _sSerial::_sMatrix34 worldView = currentView() * w;
        uploadSlot(shader, false, kCAR_SLOT_WORLD_VIEW, 3, &worldView.m[0][0]);
        // The car vertex programs keep "mtxWorldViewProj" at registers 0 to 3.
        _sShaderConstantTable::writeRegisters(true, 0, 4, &cRenderer::s_m4WorldViewProj.m[0][0]);
        uploadSlot(shader, false, kCAR_SLOT_WORLD, 3, &w.m[0][0]);
        // The index was stored by updateMaterial. With no matrix set, the constant keeps whatever
        // it held.
        if (const _sSerial::_sMatrix44* toShadow = m_apWorld2ShadowMap[state->extraShaderDesc & 1]) {
            _sSerial::_sMatrix44 localToShadow;
            localToShadow.setMul(*toShadow, w);
            // Counts only uploads that uploadSlot reports as done, so this number can stay below
            // the world matrix count.
            if (uploadSlot(shader, false, kCAR_SLOT_LOCAL_TO_SHADOW, 4, &localToShadow.m[0][0]))
                ++m_slShadowmapMatrixSetNumber;
        }
    }
    // Holds the constants registered by updateMaterial, with shadow colour and fresnel already
    // scaled. It can be null, hence the tests around its use.
    const cShaderState* shaderState = getShaderState(state);
    if (shaderState) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    // White in x, y and z with the shininess in w: a shininess of 32 sends (1, 1, 1, 32).
    const _sSerial::_sVector4d material = {1.0f, 1.0f, 1.0f, state->shininess};
    uploadSlot(shader, false, kCAR_SLOT_MATERIAL, 1, &material.x);
    // The flag true selects pixel slot 5, not the vertex slot 5 written just above.
    uploadSlot(shader, true, 5, 1, &m_v4TestParam.x);
    loadWriteStateOf(shaderState);
    if (shaderState)
        shaderState->loadAlphaBlendState(state, model);
    // Has to follow all the state set above, since the shape is drawn with whatever is loaded at
    // this point.
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

// Writes ten floats after the header: 8 + 10 * 4 = 48 bytes, which is kSETTING_BYTES. Their order
// must match the offsets in loadShaderSetting.
bool cCarShader::saveShaderSetting(const char* path)
{
    std::string bytes;
    cShaderSettingFile::header(bytes, "CFSF", 2);
    for (float v : {m_v4FogParameter.x, m_v4FogParameter.y, m_v4FogParameter.z,
                    m_v4FogParameter.w, m_v3ShadowScale.x, m_v3ShadowScale.y, m_v3ShadowScale.z,
                    m_v3FresnelScale.x, m_v3FresnelScale.y, m_v3FresnelScale.z})
        cShaderSettingFile::putF32(bytes, v);
    return cShaderSettingFile::write(path, bytes);
}

// Checks the size before assigning, so a refused file leaves the current settings untouched.
// Loaded scales reach a material at its next updateMaterial, the fog at the next change of vertex
// program.
bool cCarShader::loadShaderSetting(const char* path)
{
    std::string bytes;
    if (!cShaderSettingFile::read(path, &bytes) || bytes.size() < cShaderSettingFile::kHEADER_BYTES)
        return false;
    // Only version 1 has the short layout; a file with another version number is read as the
    // 48-byte one.
    const bool first = cShaderSettingFile::version(bytes) == 1;
    if (bytes.size() < std::size_t(first ? kSETTING_V1_BYTES : kSETTING_BYTES))
        return false;
    const auto f = [&bytes](std::size_t at) { return cShaderSettingFile::f32(bytes, at); };
    // Four floats from offset 8 to 24, the whole of a version 1 record and the start of the longer
    // one.
    m_v4FogParameter = {f(8), f(12), f(16), f(20)};
    // Version 1 holds no scales. They are set to 1 so that values from an earlier file or setter
    // don't linger.
    if (first) {
        m_v3ShadowScale = {1.0f, 1.0f, 1.0f};
        m_v3FresnelScale = {1.0f, 1.0f, 1.0f};
        return true;
    }
    // Six more floats; the last starts at 44 and ends at 48, the size checked above.
    m_v3ShadowScale = {f(24), f(28), f(32)};
    m_v3FresnelScale = {f(36), f(40), f(44)};
    return true;
}
