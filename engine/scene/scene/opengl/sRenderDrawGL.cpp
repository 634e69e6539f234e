// The members of _sRender that turn material states, textures and display lists of the scene
// database into GL state and draw calls. Every state change goes through the render state cache.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"

namespace {

// A slope change at or below this is not worth a polygon-offset call.
constexpr float kDRAW_SLOPE_EPSILON = 1.0f / 8388608.0f;

// The minification filter for a texture's min and mip filters; 0 when the pair issues nothing.
GLenum drawMinFilter(unsigned minFilter, unsigned mipFilter)
{
    GLenum base = 0;
    if (mipFilter == 0)
        base = GL_NEAREST_MIPMAP_NEAREST;
    else if (mipFilter == 1)
        base = GL_NEAREST_MIPMAP_LINEAR;
    else if (mipFilter == 3)
        base = GL_NEAREST;
    else
        return 0;
    if (minFilter == 0)
        return base;
    if (minFilter == 1 || minFilter == 2) {
        // The linear variant of each base: the GL values of the two families are not adjacent.
        switch (base) {
        case GL_NEAREST_MIPMAP_NEAREST:
            return GL_LINEAR_MIPMAP_NEAREST;
        case GL_NEAREST_MIPMAP_LINEAR:
            return GL_LINEAR_MIPMAP_LINEAR;
        default:
            return GL_LINEAR;
        }
    }
    return 0;
}

// Wrap entries of the table in force; 0 for a mode the table lacks (or a value past it).
GLenum drawWrapEntry(unsigned wrap)
{
    return wrap < 4 ? GLenum(_sRender::wrap_table[wrap]) : 0;
}

// Filter entries; values past the table issue nothing.
GLenum drawFilterEntry(unsigned filter)
{
    return filter < 3 ? GLenum(_sRender::filter_table[filter]) : 0;
}

bool drawIsCompareDepthTexture(const _sSerial::_sTexture& t)
{
    const uint8_t bits = _sTextureGL::TEXTURE_FLAG_DEPTH | _sTextureGL::TEXTURE_FLAG_DEPTH_COMPARE;
    return (t.textureFlags & bits) == bits;
}

void drawIssueWrap(GLenum target, const _sSerial::_sTexture& t)
{
    const GLenum s = drawWrapEntry(t.wrapU);
    const GLenum r = drawWrapEntry(t.wrapV);
    // Half a wrap pair would leave the texture sampled one way across and another down.
    if (s == 0 || r == 0)
        return;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(s));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(r));
}

void drawIssueAniso(GLenum target, const _sSerial::_sTexture& t)
{
    if (ko::g_glh_helper.bAnisotropic)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(t.anisoNumber));
}

void drawIssueDepthCompare(GLenum target, const _sSerial::_sTexture& t)
{
    if (!drawIsCompareDepthTexture(t))
        return;
    glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
}

void drawIssueMag(GLenum target, const _sSerial::_sTexture& t)
{
    if (const GLenum f = drawFilterEntry(t.magFilter))
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(f));
}

void drawIssueMin(GLenum target, const _sSerial::_sTexture& t)
{
    if (const GLenum f = drawMinFilter(t.minFilter, t.mipFilter))
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(f));
}

void drawIssueLodBias(GLenum target, const _sSerial::_sTexture& t)
{
    glTexParameterf(target, GL_TEXTURE_LOD_BIAS, t.lodBias + _sScene::fTextureLODBiasBase);
}

// Sampling parameters live on the GL texture object, which several textures may share through
// their image: the image remembers what the object last received, so only changes reach GL.
void drawSamplingWithImage(GLenum target, _sSerial::_sTexture& t, _sSerial::_sTextureImage& image)
{
    if (image.isResetMagFilter(t.magFilter))
        drawIssueMag(target, t);
    if (image.isResetMinMipFilter(t.minFilter, t.mipFilter))
        drawIssueMin(target, t);
    if (image.isResetLODBias(t.lodBias + _sScene::fTextureLODBiasBase))
        drawIssueLodBias(target, t);
    // Both queries must run so that the image remembers both values.
    const bool wrapU = image.isResetWrapU(t.wrapU);
    const bool wrapV = image.isResetWrapV(t.wrapV);
    if (wrapU || wrapV)
        drawIssueWrap(target, t);
    if (image.isResetAnisoNumber(t.anisoNumber))
        drawIssueAniso(target, t);
    if (!t.resetParameter)
        return;
    t.resetParameter = 0;
    const int maxLevel = image.getMaxMipmapLevel() == 0 ? 12 : int(image.getMaxMipmapLevel()) - 1;
    glTexParameteri(target, GL_TEXTURE_MAX_LOD, maxLevel);
    drawIssueDepthCompare(target, t);
}

void drawSamplingWithoutImage(GLenum target, _sSerial::_sTexture& t)
{
    if (!t.resetParameter)
        return;
    t.resetParameter = 0;
    drawIssueWrap(target, t);
    drawIssueAniso(target, t);
    drawIssueDepthCompare(target, t);
    drawIssueMag(target, t);
    drawIssueMin(target, t);
    drawIssueLodBias(target, t);
}

// Unit n and every following unit that still has a texture, up to the first without one.
void drawDisableUnitsFrom(unsigned first)
{
    for (unsigned unit = first; unit < unsigned(_sRender::kTEXTURE_UNITS); ++unit) {
        if (_sRender::bk_texture[unit] == 0)
            return;
        _sRender::setTexture(unit, 0, 0);
    }
}

void drawApplyCull(uint8_t mode)
{
    if (mode == _sRender::bk_CullMode || mode >= _sSerial::_sState::kCULL_MODES)
        return;
    if (mode == _sSceneState::kCULLMODE_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        if (_sRender::bk_CullMode == _sSceneState::kCULLMODE_NONE)
            glEnable(GL_CULL_FACE);
        glCullFace(mode == _sSceneState::kCULLMODE_CW ? GL_FRONT : GL_BACK);
    }
    _sRender::bk_CullMode = mode;
}

void drawApplyDepthTest(bool on)
{
    if (_sRender::bk_isEnableDepthTest == on)
        return;
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    _sRender::bk_isEnableDepthTest = on;
}

// Punch-through with a threshold: the cache compares the enable and the threshold separately.
void drawApplyFillType(const _sSerial::_sState& state)
{
    const auto kind = _sSceneState::DEPTHBUFFER_KIND(1);
    const auto lessEqual = _sSceneState::kCMP_LESSEQUAL;
    switch (state.fillType) {
    case 0: // opaque
        _sRender::setEnablePunchThrough(false, 0);
        _sRender::setEnableAlphaBlend(false);
        _sRender::setDepthMode(kind, lessEqual, true);
        break;
    case 1: // punch-through
        _sRender::setEnablePunchThrough(true, state.alphaRef);
        _sRender::setEnableAlphaBlend(false);
        _sRender::setDepthMode(kind, lessEqual, true);
        break;
    default: // transparent: drawn over what is there, without hiding what comes after
        _sRender::setEnablePunchThrough(false, state.alphaRef);
        _sRender::setEnableAlphaBlend(true);
        _sRender::setDepthMode(kind, lessEqual, false);
        break;
    }
}

void drawApplyDepthBias(const _sSerial::_sState& state, uint16_t sortGroup)
{
    const float unitsF = float(state.depthBias) * state.depthBiasRate + float(sortGroup) * 128.0f;
    // Saturated: a stored rate can make the product any float, and the cast of an
    // out-of-range or NaN float to an integer is undefined.
    long units = 0;
    if (std::isfinite(unitsF))
        units = unitsF >= 2147483647.0f    ? 2147483647L
                : unitsF <= -2147483648.0f ? -2147483647L - 1
                                           : long(unitsF);
    const float slope = state.depthBiasSlope;
    if (units == long(_sRender::bk_slDepthBias)
        && std::fabs(slope - _sRender::bk_fDepthBiasSlope) <= kDRAW_SLOPE_EPSILON)
        return;
    const bool on = units != 0 || slope != 0.0f;
    if (on) {
        glPolygonOffset(-slope, float(units) * -2.0f);
    } else {
        glPolygonOffset(0.0f, 0.0f);
    }
    if (_sRender::bk_isPolygonOffsetFill != on) {
        if (on)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        _sRender::bk_isPolygonOffsetFill = on;
    }
    _sRender::bk_slDepthBias = int32_t(units);
    _sRender::bk_fDepthBiasSlope = slope;
}

int drawTextureCount(const _sSerial::_sState& state)
{
    const int n = state.texture.getSize();
    return n < 0 ? 0 : n;
}

} // namespace

void _sRender::loadState(const _sSerial::_sState* state, const _sModel* model)
{
    // A state made at run time gets no load-time check; a value past a table would index
    // past it.
    if (!state || !state->isWithinRenderLimits())
        return;
    const uint32_t flags = model ? model->getFlags() : 0;
    drawApplyCull(state->cullMode);
    drawApplyDepthTest(state->depthTest != 0);

    if (flags & _sModel::kFLAG_FORCED_BLEND)
        setBlendMode(model->getBlendMode(), model->getBlendFactorSrc(), model->getBlendFactorDst());
    else
        setBlendMode(_sSceneState::BLEND_MODE(state->blendMode),
                     _sSceneState::BLEND_FACTOR(state->blendSrc),
                     _sSceneState::BLEND_FACTOR(state->blendDst));

    if (flags & _sModel::kFLAG_FORCED_ALPHA)
        setEnableAlphaBlend(true);
    else
        drawApplyFillType(*state);

    // A manager drawing with forced punch-through cuts away the clear parts of blended shapes.
    const _sSceneManager* manager = _sSceneManager::getCurrent();
    if (manager && manager->getEnableForcedPunchThrough() && bk_isAlphaBlend)
        setEnablePunchThrough(true, manager->getForcedPunchThroughThresholdNumber());

    const int n = drawTextureCount(*state);
    for (int i = 0; i < n; ++i)
        loadTexture(static_cast<unsigned long>(i), state->texture[i]);
    if (n < kTEXTURE_UNITS)
        drawDisableUnitsFrom(unsigned(n));

    drawApplyDepthBias(*state, model ? model->getSortGroup() : 0);
}

void _sRender::loadTexture(unsigned long unit, const _sSerial::_sTexture* texture)
{
    if (unit >= static_cast<unsigned long>(kTEXTURE_UNITS))
        return;
    if (!texture) {
        if (bk_texture[unit] != 0)
            setTexture(uint32_t(unit), 0, 0);
        return;
    }
    // The sampling bookkeeping (pending flag, image memory) is run-time state of the record.
    auto& t = const_cast<_sSerial::_sTexture&>(*texture);
    if (t.glTextureName != 0)
        setTexture(uint32_t(unit), t.glTarget, t.glTextureName);
    else if (bk_texture[unit] != 0)
        setTexture(uint32_t(unit), 0, 0);

    // Parameters go to the object bound on the unit; without one they would land on whatever
    // texture the unit held before.
    if (t.glTextureName != 0) {
        const GLenum target = t.glTarget ? GLenum(t.glTarget) : GLenum(GL_TEXTURE_2D);
        if (t.textureImage)
            drawSamplingWithImage(target, t, *t.textureImage);
        else
            drawSamplingWithoutImage(target, t);
    }

    if (_sShaderConstant* c = pShaderConstant) {
        c->vUVScale[unit] = _sSerial::_sVector4d{t.uvScale.x, t.uvScale.y, 0.0f, 0.0f};
        c->vUVOffset[unit] = _sSerial::_sVector4d{t.uvOffset.x, t.uvOffset.y, 0.0f, 0.0f};
        c->slUVSetIndex[unit] = int32_t(t.uvSetIndex);
    }
}

void _sRender::executeTexture(const _sSerial::_sState* state)
{
    if (!state)
        return;
    const int n = drawTextureCount(*state);
    const int count = n < kTEXTURE_UNITS ? n : int(kTEXTURE_UNITS);
    for (int i = 0; i < count; ++i) {
        if (state->texture[i])
            loadTexture(static_cast<unsigned long>(i), state->texture[i]);
        else
            loadTexture(static_cast<unsigned long>(i), nullptr);
    }
    if (count < kTEXTURE_UNITS)
        drawDisableUnitsFrom(unsigned(count));
}

namespace {

void drawPrimitiveLists(const _sSerial::_sDisplayList& list)
{
    const bool restart = (_sSystem::ulFlags & _sSystem::kFLAG_PRIMITIVE_RESTART) != 0;
    for (int i = 0; i < list.primitiveList.getSize(); ++i) {
        const _sSerial::_sPrimitiveList* p = list.primitiveList[i];
        if (!p)
            continue;
        uint32_t mode = 0;
        if (!_sSerial::_sPrimitiveList::getGLMode(p->primitiveType, &mode))
            continue;
        const GLuint end = restart ? 0xFFFFu : GLuint(p->endNumber);
        const uintptr_t offset = uintptr_t(p->indexStart) * 2u;
        glDrawRangeElements(GLenum(mode), GLuint(p->startNumber), end, GLsizei(p->indexNumber),
                            GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
        ++_sRender::ulRangeDrawCount;
        _sRender::lastRangeDraw = {mode, p->startNumber, end, p->indexNumber, offset};
    }
}

void drawInstances(const _sSerial::_sDisplayList& list, const _sModel& model)
{
    const _sSerial::_sMatrix34* matrices = model.getInstanceWorldMatrixList();
    _sShaderConstant* c = _sRender::pShaderConstant;
    const uint32_t n = model.getInstanceNumber();
    if (!matrices || !c)
        return;
    const _sVertexShader* vs = _sShaderManager::getCurrentVertexShader();
    const _sPixelShader* ps = _sShaderManager::getCurrentPixelShader();
    for (uint32_t j = 0; j < n; ++j) {
        c->mtxWorld = matrices[j];
        _sRender::computeInverseWorld(c->mtxWorld, &c->mtxInvWorld);
        c->execWorldViewProjection(vs ? vs->getShaderConstTable() : nullptr,
                                   ps ? ps->getShaderConstTable() : nullptr);
        drawPrimitiveLists(list);
    }
}

} // namespace

void _sRender::loadDisplayList(const _sSerial::_sDisplayList* displayList,
                               const _sVertexAttribute* attribute)
{
    // Checked before anything is bound: a draw without a buffer would read through a null
    // client pointer, and a range outside the index buffer would read past it.
    if (!displayList || !displayList->isReadyToDraw())
        return;
    const _sSerial::_sGeometry* geometry = displayList->geometry;
    if (!attribute)
        attribute = _sShaderManager::getVertexAttr();

    glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
    const bool override = pSetVertexElementCallbackProc != nullptr;
    if (override) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        pSetVertexElementCallbackProc(pSetVertexElementCallbackData);
    } else if (attribute && geometry->vertexDeclaration) {
        setVertexAttr(geometry->vertexDeclaration, attribute, nullptr);
    } else if (attribute) {
        setVertexAttr(attribute, geometry->vertexDesc, geometry->strideSize, nullptr);
    }
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, displayList->getIndexBufferObjectID());

    const _sModel* model = pCurrentModel;
    if (model && model->getInstanceNumber() != 0)
        drawInstances(*displayList, *model);
    else
        drawPrimitiveLists(*displayList);

    if (override)
        glPopClientAttrib();
    else
        unsetVertexAttr();
}
