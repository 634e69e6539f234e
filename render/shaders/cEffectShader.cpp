/*
 * Runs the effect materials, from additive meshes to screen filters, through callbacks stored in
 * each state. Setup registers two program tables, the constant slots and a few program pointers
 * that draws compare against; updateMaterial then picks a callback by shader name. Scene callbacks
 * read the current state and model, share beginShape for state, programs and matrix, and end by
 * loading the display list. The primitive callback reads the current attribute instead and only
 * prepares state. Both routes share the static ms_pmWorld_Backup, which records the world matrix
 * last uploaded and must be cleared when something else fills that slot.
 */
#include "render/shaders/cEffectShader.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderSettingFile.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

namespace effect_shader {
namespace {

enum : uint32_t {
    // Used both to register the names in initialize and to upload at draw time. The environment
    // slot takes two registers and the matrix four; g_h4ChromeBlendFactor has its own number 0
    // under the other bool.
    kEFFECT_SLOT_WORLD_VIEW_PROJ = 0,
    kEFFECT_SLOT_ENVIRONMENT = 1,
    kEFFECT_SLOT_MATERIAL = 2,
    kEFFECT_SLOT_SCALED_MATERIAL = 3,
    kEFFECT_SLOT_SUN = 4,
    kEFFECT_SLOT_SHADOW = 5,
};

constexpr float kBYTE = 1.0f / 255.0f;

_sSerial::_sVector4d colorOf(const _sSerial::_sColor8& c)
{
    return {c.getR() * kBYTE, c.getG() * kBYTE, c.getB() * kBYTE, c.getA() * kBYTE};
}

// A null shader matches nothing, so a cached program pointer that was never found cannot select
// its special case by accident.
bool named(const _sShader* shader, const _sShader* other)
{
    return shader && shader == other;
}

} // namespace
} // namespace effect_shader

const cShaderGroup::ShaderCompileInfo cEffectShader::siiHeavy[8] = {
    {"addOL", "addOL", "vd_PCT", kWRITE_COLOR_ONLY},
    {"addOLGg", "addOLGg", "vd_PCT", kWRITE_SEPARATE},
    {"shimmer", "shimmer", "vd_PCT", kWRITE_SEPARATE},
    {"monochrome", "monochrome", "vd_PT", kWRITE_COLOR_ONLY},
    {"saturation", "saturation", "vd_PT", kWRITE_COLOR_ONLY},
    {"anisotropy", "anisotropy", "vd_PNCT", {1, 1, 0, 0, 1, 0}},
    {"anisotropyTrans", "anisotropyTrans", "vd_PNCT", kWRITE_COLOR_ONLY},
    {"YUVComposer", "YUVComposer", "vd_PT2", kWRITE_COLOR_ONLY},
};

// The first name is the one updateMaterial compares, and several rows may share the second: efGg,
// efGgAdd and efGgBlend differ only in their write flags, and efBlinkA repeats efA but gets its
// own callback. The row count is repeated in the header and in the addShader call.
const cShaderGroup::ShaderCompileInfo cEffectShader::siiLight[22] = {
    {"add", "add", "vd_PCT", kWRITE_COLOR_ONLY},
    {"addGg", "addGg", "vd_PCT", kWRITE_SEPARATE},
    {"addGgA", "addGgA", "vd_PCT", kWRITE_SEPARATE},
    {"addV", "addV", "vd_PC", kWRITE_COLOR_ONLY},
    {"ef", "ef", "vd_PCT", kWRITE_SEPARATE},
    {"efA", "efA", "vd_PCT", kWRITE_COLOR_ONLY},
    {"efBlinkA", "efA", "vd_PCT", kWRITE_COLOR_ONLY},
    {"efGg", "efGg", "vd_PCT", kWRITE_SEPARATE},
    {"efGgAdd", "efGg", "vd_PCT", {1, 1, 1, 0, 1, 1}},
    {"efGgBlend", "efGg", "vd_PCT", {1, 1, 0, 0, 1, 0}},
    {"negaposiA", "negaposiA", "vd_PCT", kWRITE_COLOR_ONLY},
    {"brilliancyA", "brilliancyA", "vd_PCT", kWRITE_COLOR_ONLY},
    {"roadRefC1V", "roadRefC1V", "vd_PCT", {1, 1, 0, 0, 1, 0}},
    {"roadRefSky", "roadRefSky", "vd_PCT", {1, 1, 0, 0, 1, 0}},
    {"roadRefV", "roadRefV", "vd_PC", {1, 1, 0, 0, 1, 0}},
    {"cstmPT_A", "cstmPT_A", "vd_PT", kWRITE_COLOR_ONLY},
    {"cstmP_A", "cstmP_A", "vd_P", kWRITE_COLOR_ONLY},
    {"smokeM", "smokeM", "vd_PNT", kWRITE_COLOR_ONLY},
    {"smokeV", "smokeV", "vd_PCT", kWRITE_COLOR_ONLY},
    {"scar", "scar", "vd_PCT", {1, 1, 0, 0, 1, 0}},
    {"borer", "effectError", "vd_P", kWRITE_COLOR_ONLY},
    {"smoke", "smoke", "vd_PT", kWRITE_SEPARATE},
};

void cEffectShader::initialize()
{
    clearWriteState();
    const char* vertex = "./data/Shader/effect_v.fx";
    const char* pixel = "./data/Shader/effect_p.fx";
    addShader(vertex, pixel, "./data/Shader/", siiHeavy, 8, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN,
              false);
    addShader(vertex, pixel, "./data/Shader/", siiLight, 22, CG_PROFILE_UNKNOWN, CG_PROFILE_FP30,
              false);
    initializeShaderGroupConst();
    addShaderGroupConst("mtxWorldViewProj", effect_shader::kEFFECT_SLOT_WORLD_VIEW_PROJ, false);
    addShaderGroupConst("m2Local2Env", effect_shader::kEFFECT_SLOT_ENVIRONMENT, false);
    addShaderGroupConst("g_f4MaterialColor", effect_shader::kEFFECT_SLOT_MATERIAL, false);
    addShaderGroupConst("g_f4AlphaScaledMaterialColor", effect_shader::kEFFECT_SLOT_SCALED_MATERIAL,
                        false);
    addShaderGroupConst("g_f4SunVectorView", effect_shader::kEFFECT_SLOT_SUN, false);
    addShaderGroupConst("g_f4ShadowColor", effect_shader::kEFFECT_SLOT_SHADOW, false);
    addShaderGroupConst("g_h4ChromeBlendFactor", 0, true);
    setShaderParamID();
    // These bytes are handed out by address as callback arguments, so their values are read at
    // every primitive draw and must stay 1 and 0 for as long as states point at them.
    m_ucUseMaterialBlend = 1;
    m_ucUseAttributeBlend = 0;
    // Looked up once here so that draws can recognise these programs by pointer instead of
    // comparing names.
    s_psShimmer = getShader("shimmer");
    s_psMonochrome = getShader("monochrome");
    s_psSmoke = getShader("smoke");
    const int32_t unit = s_psMonochrome ? cShaderUtility::getTextureStage(
                                              s_psMonochrome->getPixelShader(), "s2ScreenMap")
                                        : -1;
    // A missing program, a missing sampler and a real unit 0 all end as index 0. onRenderPrimitive
    // then puts the screen on unit 0 and the primitive's own texture on unit 1.
    s_ulMonochromeScreenSamplerIndex = unit > 0 ? uint32_t(unit) : 0;
}

const char* cEffectShader::getSamplerName(uint8_t textureType) const
{
    switch (textureType) {
    case kTEXTURE_TYPE_BASE: return "s2ColorMap";
    case kTEXTURE_TYPE_SPECULAR: return "s2SpecularMap";
    case kTEXTURE_TYPE_TEXTURE_LIGHTING: return "s2GrossMap";
    default: return nullptr;
    }
}

float cEffectShader::getBlinkFactor(uint32_t frame)
{
    // The remainder is taken before the conversion to double, so the phase stays exact however
    // large the counter grows. Frame 0 gives 0.5, frame 15 gives 1, frame 30 gives 0.5 again and
    // frame 45 gives 0.
    const double phase = 2.0 * 3.14159265358979323846 * double(frame % 60) / 60.0;
    return float(0.5 * std::sin(phase) + 0.5);
}

// The config may be null, which means a scene material. The callback and its argument have to be
// chosen together, because the primitive callback expects a flag byte and the others expect the
// group.
void cEffectShader::updateMaterial(_sSerial::_sState* state, const cShaderConfig* config)
{
    if (!state)
        return;
    const char* name = shaderNameOf(state);
    const bool primitive = config && config->isExist(s_szConfig_UseForPrimitive);
    if (primitive) {
        // These two filters depend on the blend factors set at the end of this method, so they
        // take their blending from the material. Other primitive shaders take it from the
        // attribute.
        const bool own = std::strcmp(name, "negaposiA") == 0 || std::strcmp(name, "brilliancyA") == 0;
        state->preDrawCallback = &onRenderPrimitive;
        // Points into this object, so the group must outlive the state. The cast only satisfies
        // the argument's type; the callback reads the byte and does not write it.
        state->preDrawArgument = const_cast<uint8_t*>(getMaterialBlendFlag(own));
    } else {
        if (std::strcmp(name, "saturation") == 0)
            state->preDrawCallback = &_onRenderShape_Saturation;
        else if (std::strcmp(name, "borer") == 0)
            state->preDrawCallback = &_onRenderShape_Borer;
        else if (std::strcmp(name, "efBlinkA") == 0)
            state->preDrawCallback = &_onRenderShape_Blink;
        else
            state->preDrawCallback = &_onRenderShape;
        state->preDrawArgument = this;
    }
    state->stateFlags |= kSTATE_FLAG_CALLBACK_DRAW;
    relocateTexture(state);
    cShaderUtility::setTextureBySamplerName(state, "s2ScreenMap", s_ptScreen);
    updateShaderState(state);
    // Set after updateShaderState so that these factors are what the state ends up with. The sum
    // is src x (1 - dst) + dst x (1 - src): a white source turns 0.3 into 0.7, and a black one
    // leaves the picture alone.
    if (std::strcmp(name, "negaposiA") == 0) {
        state->blendMode = _sSceneState::kBLENDMODE_ADD;
        state->blendSrc = _sSceneState::kBLENDFACTOR_INVDSTCOLOR;
        state->blendDst = _sSceneState::kBLENDFACTOR_INVSRCCOLOR;
    } else if (std::strcmp(name, "brilliancyA") == 0) {
        // Gives src x dst + dst, so the picture is only ever brightened: a source of 0.5 turns 0.4
        // into 0.6, and black changes nothing.
        state->blendMode = _sSceneState::kBLENDMODE_ADD;
        state->blendSrc = _sSceneState::kBLENDFACTOR_DSTCOLOR;
        state->blendDst = _sSceneState::kBLENDFACTOR_ONE;
    }
}

// Without a model the filter is white and the transparency 1, leaving the plain material.
// Transparency is a multiplier where 1 keeps full opacity: opacity 128 with transparency 0.5 gives
// an alpha of about 0.251. The state must not be null.
_sSerial::_sVector4d cEffectShader::materialColor(const _sSerial::_sState* state,
                                                  const _sModel* model)
{
    const _sSerial::_sColor8 filter = model ? model->getFilterColor() : _sSerial::_sColor8(0xFFFFFFFFu);
    const float transparency = model ? model->getTransparency() : 1.0f;
    const _sSerial::_sColor8& d = state->diffuse;
    return {d.getR() * effect_shader::kBYTE * filter.getR() * effect_shader::kBYTE, d.getG() * effect_shader::kBYTE * filter.getG() * effect_shader::kBYTE,
            d.getB() * effect_shader::kBYTE * filter.getB() * effect_shader::kBYTE, state->opacity * effect_shader::kBYTE * transparency};
}

// Callers check the state and its shader first. Programs are loaded before the matrix because the
// upload goes to the shader's own constant slot.
void cEffectShader::beginShape(const _sSerial::_sState* state, const _sModel* model)
{
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    loadPixelProgram(shader);
    // A true result drops the remembered matrix, so the upload below runs for the newly loaded
    // program even when the model is the same.
    if (loadVertexProgram(shader))
        ms_pmWorld_Backup = nullptr;
    const _sSerial::_sMatrix34* world = model ? model->getWorldMatrix() : nullptr;
    // Compares addresses, not contents: skipping the upload relies on matrix, view and projection
    // being unchanged while the address and program stay the same. A draw without a world matrix
    // uploads every time, using the unit matrix.
    if (world != ms_pmWorld_Backup || !world) {
        _sSerial::_sMatrix44 worldViewProj;
        worldViewProj.setMul(currentProjection(),
                             currentView() * (world ? *world : _sSerial::_sMatrix34::unit));
        uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_WORLD_VIEW_PROJ, 4,
                   &worldViewProj.m[0][0]);
        ms_pmWorld_Backup = world;
    }
}

// A plain function pointer carries no object, so the group arrives as the argument that
// updateMaterial stored. It must really be a cEffectShader, since the cast is unchecked.
void cEffectShader::_onRenderShape(void* group)
{
    if (group)
        static_cast<cEffectShader*>(group)->onRenderShape();
}

void cEffectShader::_onRenderShape_Saturation(void* group)
{
    if (group)
        static_cast<cEffectShader*>(group)->onRenderShape_Saturation();
}

void cEffectShader::_onRenderShape_Blink(void* group)
{
    if (group)
        static_cast<cEffectShader*>(group)->onRenderShape_Blink();
}

void cEffectShader::_onRenderShape_Borer(void* group)
{
    if (group)
        static_cast<cEffectShader*>(group)->onRenderShape_Borer();
}

// The blinking variant uploads just the matrix and the material colour from the group's slots; the
// environment, scaled colour, sun and shadow constants are left out.
void cEffectShader::drawGeneral(bool blink)
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    beginShape(state, model);
    // After the state's own textures, which would cover unit 0 again.
    if (!blink && effect_shader::named(shader, s_psShimmer))
        _sRender::loadTexture(0, s_ptPreviousFrame);
    if (!blink) {
        _sSerial::_sVector4d environment[2];
        _sSerial::_sMatrix34 worldView =
            currentView() * (model && model->getWorldMatrix() ? *model->getWorldMatrix()
                                                              : _sSerial::_sMatrix34::unit);
        // Builds a lookup from the view-space x and y axes, where 0.5 x value + 0.5 maps -1..1 to
        // 0..1 and y is flipped. A unit normal along view x gives 1 in the first coordinate; one
        // along view y gives 0 in the second.
        for (int row = 0; row < 2; ++row) {
            float x = worldView.m[row][0], y = worldView.m[row][1], z = worldView.m[row][2];
            const float length = std::sqrt(x * x + y * y + z * z);
            // Dividing by the length removes the model's scale: a first row of (2, 0, 0) becomes
            // (0.5, 0, 0, 0.5). A zero row stays zero instead of dividing by zero, which leaves
            // the constant 0.5.
            if (length > 0.0f) {
                x /= length;
                y /= length;
                z /= length;
            }
            const float s = row == 0 ? 0.5f : -0.5f;
            environment[row] = {s * x, s * y, s * z, 0.5f};
        }
        uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_ENVIRONMENT, 2, &environment[0].x);
    }
    const cShaderState* shaderState = getShaderState(state);
    if (shaderState) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    _sSerial::_sVector4d color = materialColor(state, model);
    // Only alpha pulses, the colour keeps its value. The system counter drives it, so all blinking
    // effects drawn at the same count are in step.
    if (blink)
        color.w *= getBlinkFactor(_sSystem::ulCount);
    uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_MATERIAL, 1, &color.x);
    if (!blink) {
        const float opacity = state->opacity * effect_shader::kBYTE;
        const _sSerial::_sColor8& d = state->diffuse;
        // Colour already multiplied by opacity, taken from the material alone: the model's filter
        // colour and transparency do not enter. Diffuse red 255 with opacity 128 gives about 0.502
        // in both x and w.
        const _sSerial::_sVector4d scaled = {d.getR() * effect_shader::kBYTE * opacity,
                                             d.getG() * effect_shader::kBYTE * opacity,
                                             d.getB() * effect_shader::kBYTE * opacity, opacity};
        uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_SCALED_MATERIAL, 1, &scaled.x);
        uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_SUN, 1, &s_v4SunVectorView.x);
        uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_SHADOW, 1, &s_v4ShadowColor.x);
    }
    loadWriteStateOf(shaderState);
    if (shaderState)
        shaderState->loadAlphaBlendState(state, model);
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

void cEffectShader::onRenderShape()
{
    drawGeneral(false);
}

void cEffectShader::onRenderShape_Blink()
{
    drawGeneral(true);
}

void cEffectShader::onRenderShape_Saturation()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    beginShape(state, model);
    // The model's effect colour takes the place of the diffuse colour in the material slot, alpha
    // included. The model's transparency goes separately to the pixel constant, and without a
    // model both default to full white and 1.
    const _sSerial::_sVector4d effect =
        effect_shader::colorOf(model ? model->getEffectColor() : _sSerial::_sColor8(0xFFFFFFFFu));
    uploadSlot(state->shader, false, effect_shader::kEFFECT_SLOT_MATERIAL, 1, &effect.x);
    const _sSerial::_sVector4d chrome = {model ? model->getTransparency() : 1.0f, 0.0f, 0.0f, 0.0f};
    uploadSlot(state->shader, true, 0, 1, &chrome.x);
    const cShaderState* shaderState = getShaderState(state);
    if (shaderState) {
        shaderState->loadWriteState();
        shaderState->loadAlphaBlendState(state, model);
    }
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

// Marks pixels in the stencil with two passes over the same mesh, then fills the marked ones with
// the background colour. Take a mesh spanning depths 0.3 to 0.6 under a nearer-passes depth test:
// a scene at 0.5 ends marked, while scenes at 0.2 or 0.8 end at zero.
void cEffectShader::onRenderShape_Borer()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    _sRender::setEnableStencil(true);
    _sRender::setStencilFunc(_sSceneState::kCMP_ALWAYS);
    // The reference serves twice: REPLACE writes this 1 in the first pass, and the EQUAL test
    // later looks for the same 1.
    _sRender::setStencilRef(1);
    // Where the mesh's first faces are hidden by the scene the mark becomes zero, so nothing in
    // front of the mesh is opened.
    _sRender::setStencilZFail(_sSceneState::kSTENCILOP_ZERO);
    _sRender::setStencilPass(_sSceneState::kSTENCILOP_REPLACE);
    _sRender::setEnableWriteDepth(false);
    setEnableWriteColor(false);
    beginShape(state, model);
    if (const cShaderState* shaderState = getShaderState(state)) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    _sRender::setColorMask(false, false, false, false);
    const _sSerial::_sDisplayList* list = _sRender::getCurrentDisplayList();
    _sRender::loadDisplayList(list, nullptr);

    // The far faces: where they lie behind the scene the hole ends, so the mark is cleared.
    _sSceneState::CULL_MODE cull;
    // Read after beginShape, so it is the mode in force for the first pass. Anything but CW,
    // culling switched off included, turns into CW for the second.
    _sRender::getCullMode(&cull);
    const uint8_t flipped = cull != _sSceneState::kCULLMODE_CW ? uint8_t(_sSceneState::kCULLMODE_CW)
                                                              : uint8_t(_sSceneState::kCULLMODE_CCW);
    cShaderUtility::setCullMode(flipped);
    _sRender::setStencilZFail(_sSceneState::kSTENCILOP_KEEP);
    // A far face that passes the depth test has no scene surface between it and the near face, so
    // its mark is removed; one that fails keeps the mark from the first pass.
    _sRender::setStencilPass(_sSceneState::kSTENCILOP_ZERO);
    _sRender::loadDisplayList(list, nullptr);

    // From here on stencil-tested drawing reaches only pixels still holding 1, and the KEEP
    // operations leave the marks unchanged while it does.
    _sRender::setStencilFunc(_sSceneState::kCMP_EQUAL);
    _sRender::setStencilZFail(_sSceneState::kSTENCILOP_KEEP);
    _sRender::setStencilPass(_sSceneState::kSTENCILOP_KEEP);
    _sRender::clear(false, true, false, _sSerial::_sColor8(0u), _sScene::fZBufferFar, 0);
    setEnableWriteColor(true);
    _sRender::setColorMask(true, true, true, true);
    cShaderUtility::setCullMode(_sSceneState::kCULLMODE_NONE);
    const _sSceneManager* manager = _sSceneManager::getCurrent();
    cRenderer::fillRenderTarget(manager ? manager->getBackgroundColor() : _sSerial::_sColor8(0u));
    _sRender::setEnableWriteDepth(true);
}

// Prepares everything for an immediate primitive but loads no display list, unlike the scene
// callbacks. The argument is the flag byte from getMaterialBlendFlag, not the group, so this must
// work from static members alone.
void cEffectShader::onRenderPrimitive(void* useMaterialBlend)
{
    const _sAttribute* attribute = getCurrentAttribute();
    const _sSerial::_sState* state = attribute ? attribute->pState : nullptr;
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    if (effect_shader::named(shader, s_psShimmer)) {
        _sRender::loadTexture(0, s_ptPreviousFrame);
    } else if (effect_shader::named(shader, s_psMonochrome)) {
        _sRender::loadTexture(s_ulMonochromeScreenSamplerIndex, s_ptScreen);
        // The primitive's texture takes whichever of units 0 and 1 the screen does not use: a
        // screen on unit 2 or 1 leaves it unit 0, a screen on unit 0 moves it to unit 1.
        _sRender::loadTexture(s_ulMonochromeScreenSamplerIndex == 0 ? 1 : 0, attribute->pTexture);
    } else {
        _sRender::loadTexture(0, attribute->pTexture);
        // Unit 0 belongs to the attribute's texture, so the material fills in from unit 1. Both
        // bounds are needed: the list may be shorter than the number of units, or longer.
        for (int32_t i = 1; i < state->texture.getSize()
                            && i < int32_t(_sSerial::_sState::kTEXTURE_UNITS);
             ++i)
            _sRender::loadTexture(static_cast<unsigned long>(i), state->texture[i]);
    }
    loadPixelProgram(shader);
    loadVertexProgram(shader);
    // The upload below overwrites the matrix slot with the primitive's matrix, so the next scene
    // draw must not assume that its own is still there.
    ms_pmWorld_Backup = nullptr;
    // A mode outside the table loads no matrices.
    switch (attribute->ulMatrixMode) {
    case _sAttribute::kMATRIX_CAMERA: _sRender::setProjectCameraMatrix(); break;
    case _sAttribute::kMATRIX_2D_SCREEN: _sRender::set2DScreenMatrix(); break;
    case _sAttribute::kMATRIX_UNPROJECT_Z_WORLD: _sRender::setUnprojectZWorldMatrix(); break;
    case _sAttribute::kMATRIX_UNPROJECT_Z_VIEW: _sRender::setUnprojectZViewMatrix(); break;
    default: break;
    }
    _sSerial::_sMatrix44 worldViewProj = _sSerial::_sMatrix44::unit;
    // Read after the mode switch, because the chosen setter decides the matrices used here. With
    // no constant block the unit matrix is sent.
    if (const _sShaderConstant* current = _sRender::pShaderConstant) {
        worldViewProj.setMul(current->mtxProjection, current->mtxView * current->mtxWorld);
    }
    uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_WORLD_VIEW_PROJ, 4, &worldViewProj.m[0][0]);
    if (const cShaderState* shaderState = getShaderState(state)) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    const _sSerial::_sVector4d color = effect_shader::colorOf(attribute->Color);
    uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_MATERIAL, 1, &color.x);
    // Built from the attribute's colour, with the material's diffuse and opacity playing no part:
    // (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
    const _sSerial::_sVector4d premultiplied = {color.x * color.w, color.y * color.w,
                                                color.z * color.w, color.w};
    uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_SCALED_MATERIAL, 1, &premultiplied.x);
    uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_SUN, 1, &s_v4SunVectorView.x);
    uploadSlot(shader, false, effect_shader::kEFFECT_SLOT_SHADOW, 1, &s_v4ShadowColor.x);

    _sRender::setEnablePunchThrough(attribute->isPunchThrough, attribute->ulThreshold);
    _sRender::setEnableAlphaBlend(attribute->isAlphaBlend);
    const cShaderState* shaderState = getShaderState(state);
    // Only the exact value 1 selects the material's blending; a null argument or any other value
    // falls back to the attribute.
    const bool materialBlend = useMaterialBlend && *static_cast<const uint8_t*>(useMaterialBlend) == 1;
    if (shaderState) {
        if (materialBlend)
            shaderState->loadAlphaBlendState(state);
        else
            shaderState->loadAlphaBlendState(attribute);
    }
    // Depth bias from the material, culling from the attribute, as loadState applies them.
    _sSerial::_sState raster;
    raster.cullMode = uint8_t(attribute->ulCullMode);
    raster.depthBias = state->depthBias;
    raster.depthBiasRate = state->depthBiasRate;
    raster.depthBiasSlope = state->depthBiasSlope;
    raster.fillType = state->fillType;
    cShaderUtility::loadState(&raster);
    // Blended primitives test depth without writing it, so they do not hide what is drawn behind
    // them later. Smoke is the exception and writes depth even when blended.
    const bool writeDepth = effect_shader::named(shader, s_psSmoke) || !attribute->isAlphaBlend;
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                           writeDepth);
    if (shaderState)
        shaderState->loadWriteState();
}

// Writes red, green and blue as three four-byte floats after the header; the fourth component is
// not stored. The order has to match the offsets in loadShaderSetting.
bool cEffectShader::saveShaderSetting(const char* path)
{
    std::string bytes;
    cShaderSettingFile::header(bytes, "ESSF", 0);
    cShaderSettingFile::putF32(bytes, s_v4ShadowColor.x);
    cShaderSettingFile::putF32(bytes, s_v4ShadowColor.y);
    cShaderSettingFile::putF32(bytes, s_v4ShadowColor.z);
    return cShaderSettingFile::write(path, bytes);
}

bool cEffectShader::loadShaderSetting(const char* path)
{
    std::string bytes;
    // The last float starts at offset 16 and ends at 20, hence the minimum size. A failed read or
    // a shorter file returns before the shadow colour is touched, and bytes past 20 are ignored.
    if (!cShaderSettingFile::read(path, &bytes) || bytes.size() < std::size_t(kSETTING_BYTES))
        return false;
    setShadowColor({cShaderSettingFile::f32(bytes, 8), cShaderSettingFile::f32(bytes, 12),
                    cShaderSettingFile::f32(bytes, 16)});
    return true;
}
