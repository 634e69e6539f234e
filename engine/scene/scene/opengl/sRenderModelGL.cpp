/*
 * Most functions here convert one source (a model, its lights or blend matrices, or a material
 * state) into fields of the shared shader constant block, and return early when that block or a
 * source they need is null. The camera and light writers read the inverse world matrix out of the
 * same block, so the matrices must be loaded before them. Per-model values are expected to be in
 * place when drawShapeOnes runs; it adds the per-shape ones. It binds the shader after those
 * writes, because binding uploads the block. Material colours share one table-driven writer.
 */
#include "engine/scene/scene/opengl/sRenderModel.h"

#include <cmath>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sLight.h"
#include "engine/scene/scene/sModel.h"
#include "engine/system/sEngineHooks.h"

namespace {

// The description word of the built-in shader that draws a state without a shader of its own.
constexpr unsigned long kMODEL_DEFAULT_SHADER_DESC = 2;

_sShaderConstant* modelConstants()
{
    return _sRender::pShaderConstant;
}

// Unit length, or zero for a vector too short to have a direction (no division by zero).
_sSerial::_sVector3d modelNormalized(const _sSerial::_sVector3d& v)
{
    const float length = v.length();
    // The negated comparison also catches a NaN length, which a test for length <= 0 would let
    // through. An infinite length is turned away because its reciprocal is 0, and 0 times an
    // infinite component gives NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        return _sSerial::_sVector3d::zero;
    return v * (1.0f / length);
}

// Maps 0..255 to 0..1, so 51 becomes 0.2 and 255 becomes 1. The colour's own alpha is dropped and
// w stays 0.
_sSerial::_sVector4d modelColorRGB0(const _sSerial::_sColor8& c)
{
    return {float(c.getR()) / 255.0f, float(c.getG()) / 255.0f, float(c.getB()) / 255.0f, 0.0f};
}

// Used for handler colours only; a colour taken from the state goes through modelColorRGB0 and
// keeps w at 0.
_sSerial::_sVector4d modelColorRGBA(const _sSerial::_sColor8& c)
{
    _sSerial::_sVector4d v = modelColorRGB0(c);
    v.w = float(c.getA()) / 255.0f;
    return v;
}

// The values index kModelMaterials, so a new kind needs its row at the same position in that
// table.
enum ModelMaterialKind {
    kMODEL_MAT_AMBIENT,
    kMODEL_MAT_DIFFUSE,
    kMODEL_MAT_SPECULAR,
    kMODEL_MAT_EMISSION,
    kMODEL_MAT_CONSTANT
};

// Pointers to members let one function serve every material kind: where the colour comes from,
// which flag chooses the source and which constant receives it.
struct ModelMaterialRow
{
    // The model flag that makes the handler colour replace the state's.
    uint32_t handlerFlag;
    _sSerial::_sColor8 _sSerial::_sState::*stateColor;
    // Called with the shape index, and only when the flag is set and the index is not -1.
    const _sSerial::_sColor8& (_sModel::*handler)(int32_t) const;
    _sSerial::_sVector4d _sShaderConstant::*field;
};

// By ModelMaterialKind.
const ModelMaterialRow kModelMaterials[] = {
    {_sModel::kFLAG_AMBIENT_SET, &_sSerial::_sState::ambient, &_sModel::getAmbientColorByHandler,
     &_sShaderConstant::vAmbient},
    {_sModel::kFLAG_DIFFUSE_SET, &_sSerial::_sState::diffuse, &_sModel::getDiffuseColorByHandler,
     &_sShaderConstant::vDiffuse},
    {_sModel::kFLAG_SPECULAR_SET, &_sSerial::_sState::specular, &_sModel::getSpecularColorByHandler,
     &_sShaderConstant::vSpecular},
    {_sModel::kFLAG_EMISSION_SET, &_sSerial::_sState::emission, &_sModel::getEmissionColorByHandler,
     &_sShaderConstant::vEmission},
    {_sModel::kFLAG_CONSTANT_SET, &_sSerial::_sState::constant, &_sModel::getConstantColorByHandler,
     &_sShaderConstant::vConstantColor},
};

void modelWriteMaterial(ModelMaterialKind kind, const _sSerial::_sState* state,
                        const _sModel* model, long shapeIndex)
{
    _sShaderConstant* c = modelConstants();
    if (!c || !state)
        return;
    const ModelMaterialRow& row = kModelMaterials[kind];
    // A null model gives no flags, so neither branch below that reads the model can be reached and
    // the state's colour is used unfiltered.
    const uint32_t flags = model ? model->getFlags() : 0;
    _sSerial::_sVector4d v;
    if ((flags & row.handlerFlag) && shapeIndex != -1)
        v = modelColorRGBA((model->*row.handler)(int32_t(shapeIndex)));
    else
        v = modelColorRGB0(state->*row.stateColor);
    // The filter applies to whichever source was chosen and leaves w alone. A red of 128 under a
    // filter red of 128 gives 0.502 * 0.502, about 0.252.
    if (flags & _sModel::kFLAG_FILTER_COLOR) {
        const _sSerial::_sColor8& f = model->getFilterColor();
        v.x *= float(f.getR()) / 255.0f;
        v.y *= float(f.getG()) / 255.0f;
        v.z *= float(f.getB()) / 255.0f;
    }
    c->*row.field = v;
}

// The shape's UV handler list, or null when the header has none for the shape.
const morvane::Vector<int32_t>* modelUVHandlers(const _sModel* model, long shapeIndex)
{
    const _sSerial::_sShapeHeader* header = model->getShapeHeader();
    // The range test also turns away the -1 that stands for no shape index.
    if (!header || shapeIndex < 0 || shapeIndex >= long(header->uvHandlerList.getSize()))
        return nullptr;
    // Points into the header's own list, so the result must not be kept beyond the header.
    return &header->uvHandlerList[int(shapeIndex)];
}

// The scene front, under this layer, resets the UV animation before every direct draw.
[[maybe_unused]] const bool g_uvResetHookFilled = [] {
    // Runs during static initialisation; the bool exists only to give this assignment a place to
    // run. The layer below can then call up through the pointer without knowing this class.
    g_engineHooks.pResetUVAnim = &_sRenderModel::resetUVAnim;
    return true;
}();

} // namespace

void _sRenderModel::setMatrix(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                              const _sSerial::_sMatrix44& projection)
{
    _sRender::setMatrix(world, view, projection);
}

void _sRenderModel::setCamera(const _sSerial::_sVector3d& eye,
                              const _sSerial::_sVector3d& direction)
{
    _sShaderConstant* c = modelConstants();
    if (!c)
        return;
    // The eye is a position and the view direction a vector, so only the eye takes the matrix's
    // translation. With a world matrix that only moves by (10, 0, 0), an eye at (12, 0, 0) becomes
    // (2, 0, 0) and the direction is unchanged.
    const _sSerial::_sVector3d p = c->mtxInvWorld.transformPoint(eye);
    // Normalised after the transform, since a scale in the world matrix changes the length.
    const _sSerial::_sVector3d d = modelNormalized(c->mtxInvWorld.transformVector(direction));
    c->vCameraPosition = {p.x, p.y, p.z, 1.0f};
    // Stored negated, so it points back towards the viewer.
    c->vCameraDirection = {-d.x, -d.y, -d.z, 0.0f};
}

void _sRenderModel::setLight(const _sModel* model)
{
    _sShaderConstant* c = modelConstants();
    if (!c || !model)
        return;
    const _sLight::Info& info = model->getLightInfo();
    // The attached set holds at most four; a larger count in a copy would index past both the
    // info's index list and the constants' light arrays.
    const unsigned n =
        info.ucCount < unsigned(_sLight::kATTACHED) ? info.ucCount : unsigned(_sLight::kATTACHED);
    // Ambient comes from the first attached light alone, whatever its type; with no light it is
    // full white.
    const _sLight* first = n > 0 ? _sLight::get(info.ucIndex[0]) : nullptr;
    c->vAmbientLight = first ? first->vAmbient : _sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f};
    for (unsigned k = 0; k < n; ++k) {
        const _sLight* light = _sLight::get(info.ucIndex[k]);
        if (!light || light->ulType != unsigned(_sLight::kTYPE_DIRECTIONAL))
            continue;
        // Reversed to point towards the light, then taken into model space. For an unrotated
        // model, a light shining along (0, -1, 0) is stored as (0, 1, 0).
        const _sSerial::_sVector3d d =
            modelNormalized(c->mtxInvWorld.transformVector(light->vDirection * -1.0f));
        c->vLightDirection[k] = {d.x, d.y, d.z, 1.0f};
        c->vLightDiffuse[k] = light->vDiffuse;
        c->vLightSpecular[k] = light->vSpecular;
    }
    // Written for zero lights too, so a model without any does not inherit the previous model's
    // count.
    c->slLightNumber = int32_t(n);
}

void _sRenderModel::setFog(const _sModel* model, float a, float b)
{
    // A null model counts as fogged. On the way out here the offset and scale keep their earlier
    // values.
    if (model && !model->isEnableUseFog()) {
        _sRender::setEnableFog(false);
        return;
    }
    if (_sShaderConstant* c = modelConstants()) {
        c->fFogOffset = a;
        c->fFogScale = b;
    }
    _sRender::setEnableFog(true);
}

void _sRenderModel::setVertexBlend(const _sVertexBlendModel* model)
{
    _sShaderConstant* c = modelConstants();
    if (!c || !model)
        return;
    const _sSerial::_sMatrix34* list = model->getVertexBlendMtxList();
    // A null list counts as zero matrices, and that zero is still written below, so the previous
    // model's palette is not taken for this one's.
    uint32_t n = list ? model->getVertexBlendMtxNumber() : 0;
    // The palette holds 96; a longer list would write past it.
    if (n > uint32_t(kBLEND_MATRICES))
        n = kBLEND_MATRICES;
    for (uint32_t i = 0; i < n; ++i)
        c->mtxBlend[i] = list[i];
    c->slBlendMatrixNumber = int32_t(n);
}

void _sRenderModel::setMaterialAmbient(const _sSerial::_sState* state, const _sModel* model,
                                       long shapeIndex)
{
    modelWriteMaterial(kMODEL_MAT_AMBIENT, state, model, shapeIndex);
}

void _sRenderModel::setMaterialDiffuse(const _sSerial::_sState* state, const _sModel* model,
                                       long shapeIndex)
{
    modelWriteMaterial(kMODEL_MAT_DIFFUSE, state, model, shapeIndex);
}

void _sRenderModel::setMaterialSpecular(const _sSerial::_sState* state, const _sModel* model,
                                        long shapeIndex)
{
    modelWriteMaterial(kMODEL_MAT_SPECULAR, state, model, shapeIndex);
    // Shininess has no handler or filter; it is the state's value as it stands.
    if (_sShaderConstant* c = modelConstants(); c && state)
        c->fShininess = state->shininess;
}

void _sRenderModel::setMaterialEmission(const _sSerial::_sState* state, const _sModel* model,
                                        long shapeIndex)
{
    modelWriteMaterial(kMODEL_MAT_EMISSION, state, model, shapeIndex);
}

void _sRenderModel::setMaterialConstant(const _sSerial::_sState* state, const _sModel* model,
                                        long shapeIndex)
{
    modelWriteMaterial(kMODEL_MAT_CONSTANT, state, model, shapeIndex);
}

void _sRenderModel::setOpacity(const _sSerial::_sState* state, const _sModel* model,
                               long shapeIndex)
{
    _sShaderConstant* c = modelConstants();
    if (!c || !state)
        return;
    const uint32_t flags = model ? model->getFlags() : 0;
    float opacity = float(state->opacity) / 255.0f;
    if (flags & _sModel::kFLAG_FORCED_ALPHA)
        opacity *= model->getTransparency();
    // Comes last because the handler alpha replaces the result, forced transparency included.
    // State opacity 128 with transparency 0.5 gives about 0.251, but a handler alpha of 255 makes
    // it 1.
    if ((flags & _sModel::kFLAG_ALPHA_SET) && shapeIndex != -1)
        opacity = float(model->getAlphaByHandler(int32_t(shapeIndex))) / 255.0f;
    c->fOpacity = opacity;
}

// Each call writes fields of its own, so their order does not matter. With a null state all of
// them keep their earlier values.
void _sRenderModel::setMaterial(const _sSerial::_sState* state, const _sModel* model,
                                long shapeIndex)
{
    setMaterialEmission(state, model, shapeIndex);
    setMaterialConstant(state, model, shapeIndex);
    setMaterialAmbient(state, model, shapeIndex);
    setMaterialDiffuse(state, model, shapeIndex);
    setMaterialSpecular(state, model, shapeIndex);
    setOpacity(state, model, shapeIndex);
}

void _sRenderModel::setUVAnim(const _sSerial::_sVector2d& scale, const _sSerial::_sVector2d& offset,
                              unsigned long set)
{
    _sShaderConstant* c = modelConstants();
    // The bound is this class's 16 entries, not the smaller set count of _sModel.
    if (!c || set >= static_cast<unsigned long>(kUV_SETS))
        return;
    c->vUVAnimScale[set] = {scale.x, scale.y, 0.0f, 0.0f};
    c->vUVAnimOffset[set] = {offset.x, offset.y, 0.0f, 0.0f};
}

void _sRenderModel::resetUVAnim()
{
    for (unsigned long set = 0; set < static_cast<unsigned long>(kUV_SETS); ++set)
        setUVAnim({1.0f, 1.0f}, {0.0f, 0.0f}, set);
}

void _sRenderModel::setUVAnim(const _sSerial::_sState* state, const _sModel* model, long shapeIndex)
{
    if (!model)
        return;
    const bool handlers = (model->getFlags() & _sModel::kFLAG_UV_OFFSET_SET) != 0;
    const morvane::Vector<int32_t>* list = handlers ? modelUVHandlers(model, shapeIndex) : nullptr;
    // Covers the model's own sets only; the higher entries keep what they held.
    for (uint8_t set = 0; set < _sModel::kUV_SETS; ++set) {
        const _sSerial::_sVector2d scale = model->getUVScale(set);
        _sSerial::_sVector2d offset = model->getUVOffset(set);
        // Zero without a state or handler list, which leaves the model's own offset unchanged.
        const int textures = state && list ? state->texture.getSize() : 0;
        for (int j = 0; j < textures; ++j) {
            const _sSerial::_sTexture* t = state->texture[j];
            // Entry j of the handler list belongs to texture j of the state. The list may be
            // shorter than the textures, and -1 means no handler for that texture.
            if (!t || t->uvSetIndex != set || j >= list->getSize() || (*list)[j] == -1)
                continue;
            const _sSerial::_sVector2d& add = model->getUVOffsetByHandler((*list)[j]);
            // Textures sharing a set add up: a model offset of 0.1 with handler offsets 0.2 and
            // 0.3 on the same set gives 0.6.
            offset.x += add.x;
            offset.y += add.y;
        }
        setUVAnim(scale, offset, set);
    }
}

void _sRenderModel::execShader(const _sSerial::_sState* state)
{
    if (!state)
        return;
    // Must precede loadShader, whose binding uploads the constants.
    if (_sShaderConstant* c = modelConstants())
        c->ulMaxInfluence = state->maxInfluence;
    if (state->shader) {
        _sRender::loadShader(state->shader, 0);
        return;
    }
    // With neither a state shader nor a shader manager, the current shader stays bound.
    if (_sSceneState::pShaderManager)
        _sRender::loadShader(
            _sSceneState::pShaderManager->getShaderByDesc(kMODEL_DEFAULT_SHADER_DESC), 0);
}

void _sRenderModel::drawShapeOnes(const _sModel* model, const _sSerial::_sState* state,
                                  const _sSerial::_sDisplayList* displayList, long shapeIndex)
{
    // These stay set through the callbacks and the draw, and the pointers are cleared at the end.
    _sRender::setCurrentModel(model);
    _sRender::setCurrentState(state);
    _sRender::setCurrentDisplayList(displayList);
    _sRender::setCurrentStateIndex(shapeIndex);

    const bool suppressed =
        state && (state->stateFlags & _sSerial::_sState::STATE_FLAG_CALLBACK_DRAW);
    const bool userDraw = model && (model->getFlags() & _sModel::kFLAG_USER_DRAW);
    const bool draw = state && !suppressed && !userDraw;
    if (draw) {
        _sRender::loadState(state, model);
        setUVAnim(state, model, shapeIndex);
        setMaterial(state, model, shapeIndex);
        // Last of the four, so that the upload made by binding includes the UV and material values
        // just written.
        execShader(state);
    }
    // The callbacks are the model owner's; they run on the model it queued.
    auto* callee = const_cast<_sModel*>(model);
    // The callbacks nest: model precall, state pre-draw, display list, state post-draw, model
    // postcall. The pre-draw ones run after state and shader are loaded, so what they change can
    // still affect this draw.
    if (callee)
        callee->precall();
    if (state && state->preDrawCallback)
        state->preDrawCallback(state->preDrawArgument);
    if (draw)
        _sRender::loadDisplayList(displayList, nullptr);
    if (state && state->postDrawCallback)
        state->postDrawCallback(state->postDrawArgument);
    if (callee)
        callee->postcall();

    // Cleared so that no later code finds pointers to a shape whose draw is over.
    _sRender::setCurrentModel(nullptr);
    _sRender::setCurrentState(nullptr);
    _sRender::setCurrentDisplayList(nullptr);
}
