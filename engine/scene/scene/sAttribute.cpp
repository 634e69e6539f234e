/*
 * Turns an attribute record into GL state before a primitive's vertices are drawn. exec runs the
 * private and public load steps in turn, and these go through _sRender or compare against its bk_
 * cache and call GL directly. That cache is shared by everything that draws, so a step that calls
 * GL itself must also write the cache back. The material colour and vertex format are not applied
 * here: drawPrimitivePacket passes them to _sRender around its exec call. The shader description
 * helpers map vertex format flags to the key a default shader is looked up by.
 */
#include "engine/scene/scene/sAttribute.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sSceneState.h"

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace sattribute {

// A slope within this of 0 counts as none.
constexpr float kNO_SLOPE = 1.0f / 8388608.0f; // 2^-23
// Depth-offset units per sort group: groups separate in depth above any bias of one group.
constexpr int32_t kDEPTH_OFFSET_PER_GROUP = 128;

} // namespace sattribute

// The constructor relies on this alone, so a member added to the class needs its default here too.
void _sAttribute::initialize()
{
    pTexture = nullptr;
    ulMatrixMode = kMATRIX_CAMERA;
    isAlphaBlend = false;
    isPunchThrough = false;
    BlendMode = kBLEND_ALPHA;
    ulCullMode = kCULL_NONE;
    Color = _sSerial::_sColor8::one;
    ulVertexFormat = 0;
    pShader = nullptr;
    ulThreshold = 0;
    usSortGroup = 0;
    scDepthBias = 0;
    pState = nullptr;
}

void _sAttribute::exec() const
{
    loadTexture();
    _sRender::setEnableFog(false);
    loadTransformMatrix();
    loadAlphaBlend();
    loadBlendMode();
    loadState();
    // A null pShader keeps the current shader, so a record without one draws with whatever was
    // loaded last.
    _sRender::loadShader(pShader, 0);
}

void _sAttribute::loadState() const
{
    loadDepthOffset();
    loadCullMode();
    resetUV();
}

void _sAttribute::loadTexture() const
{
    const _sTextureGL* texture = pTexture;
    if (texture && texture->glTextureName != 0) {
        // A texture that never learnt its target is an ordinary 2D one.
        const uint32_t target = texture->glTarget != 0 ? texture->glTarget : GL_TEXTURE_2D;
        _sRender::setTexture(0, target, texture->glTextureName);
    } else {
        // A null texture and one without a GL name both unbind unit 0, so the previous draw's
        // texture does not carry over.
        _sRender::setTexture(0, 0, 0);
    }
    // The record holds a single texture, so the higher units are cleared of whatever an earlier
    // draw bound there.
    for (uint32_t unit = 1; unit < _sRender::kTEXTURE_UNITS; ++unit)
        _sRender::setTexture(unit, 0, 0);
}

void _sAttribute::loadTransformMatrix() const
{
    switch (ulMatrixMode) {
    case kMATRIX_CAMERA:
        _sRender::setProjectCameraMatrix();
        break;
    case kMATRIX_2D_SCREEN:
        _sRender::set2DScreenMatrix();
        break;
    case kMATRIX_UNPROJECT_Z_WORLD:
        _sRender::setUnprojectZWorldMatrix();
        break;
    case kMATRIX_UNPROJECT_Z_VIEW:
        _sRender::setUnprojectZViewMatrix();
        break;
    default: // unknown modes keep the matrices already loaded
        break;
    }
}

void _sAttribute::loadAlphaBlend() const
{
    _sRender::setEnableAlphaBlend(isAlphaBlend);
    _sRender::setEnablePunchThrough(isPunchThrough, ulThreshold);
    // Blended primitives test depth but leave it for what is drawn behind them later.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_WBUFFER, _sSceneState::kCMP_LESSEQUAL,
                           !isAlphaBlend);
}

void _sAttribute::loadBlendMode() const
{
    struct Row
    {
        _sSceneState::BLEND_MODE mode;
        _sSceneState::BLEND_FACTOR src;
        _sSceneState::BLEND_FACTOR dst;
    };
    // Indexed by BlendMode, so the rows must stay in the order of BlendModeType. Row 2, for
    // example, yields destination times source colour, and row 3 yields source times (1 -
    // destination), which inverts the destination under a white source.
    static const Row _blendmode_tbl[kBLEND_ROWS] = {
        {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
         _sSceneState::kBLENDFACTOR_INVSRCALPHA},
        {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
         _sSceneState::kBLENDFACTOR_ONE},
        {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_ZERO,
         _sSceneState::kBLENDFACTOR_SRCCOLOR},
        {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_INVDSTCOLOR,
         _sSceneState::kBLENDFACTOR_ZERO},
        {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_INVDSTCOLOR,
         _sSceneState::kBLENDFACTOR_INVSRCALPHA},
    };
    if (BlendMode >= kBLEND_ROWS)
        return;
    const Row& row = _blendmode_tbl[BlendMode];
    _sRender::setBlendMode(row.mode, row.src, row.dst);
}

void _sAttribute::loadDepthOffset() const
{
    // Group 2 with bias -3 gives 2 * 128 - 3 = 253, passed to GL as -506 units; negative units
    // pull the primitive towards the viewer. The largest value, 65535 * 128 + 127 = 8388607, fits
    // the integer and stays exact as a float.
    const int32_t value =
        int32_t(scDepthBias) + int32_t(usSortGroup) * sattribute::kDEPTH_OFFSET_PER_GROUP;
    // The slope is compared as well, because a cached slope from another draw would still tilt the
    // offset even when the units match.
    if (value == _sRender::bk_slDepthBias
        && std::fabs(_sRender::bk_fDepthBiasSlope) <= sattribute::kNO_SLOPE)
        return;
    if (value != 0) {
        glPolygonOffset(-0.0f, float(value) * -2.0f);
        if (!_sRender::bk_isPolygonOffsetFill) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            _sRender::bk_isPolygonOffsetFill = true;
        }
    } else {
        glPolygonOffset(0.0f, 0.0f);
        if (_sRender::bk_isPolygonOffsetFill) {
            glDisable(GL_POLYGON_OFFSET_FILL);
            _sRender::bk_isPolygonOffsetFill = false;
        }
    }
    _sRender::bk_slDepthBias = value;
    _sRender::bk_fDepthBiasSlope = 0.0f;
}

void _sAttribute::loadCullMode() const
{
    // The cache holds 0 to 2 only; another value would make its cull mode meaningless.
    if (ulCullMode == _sRender::bk_CullMode || ulCullMode > kCULL_NONE)
        return;
    if (ulCullMode == kCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // Culling is switched on only when coming from kCULL_NONE; going from back to front
        // changes just the face.
        if (_sRender::bk_CullMode == kCULL_NONE)
            glEnable(GL_CULL_FACE);
        glCullFace(ulCullMode == kCULL_BACK ? GL_BACK : GL_FRONT);
    }
    _sRender::bk_CullMode = uint8_t(ulCullMode);
}

// Scale 1 and offset 0 leave texture coordinates unchanged, so values an earlier draw left in slot
// 0 do not affect this primitive.
void _sAttribute::resetUV() const
{
    _sShaderConstant* constants = _sRender::pShaderConstant;
    if (!constants)
        return;
    constants->vUVAnimScale[0] = _sSerial::_sVector4d{1.0f, 1.0f, 1.0f, 1.0f};
    constants->vUVAnimOffset[0] = _sSerial::_sVector4d::zero;
}

uint32_t _sAttribute::shaderDescription(uint32_t vertexFormat)
{
    // Each flag adds its own bit to the base: normal and texcoord, 0x22, give 0x2 + 0x100 +
    // 0x10000 = 0x10102. Other format bits are ignored.
    uint32_t desc = 0x2;
    if (vertexFormat & kFORMAT_NORMAL)
        desc += 0x100;
    if (vertexFormat & kFORMAT_COLOR)
        desc += 0x400;
    if (vertexFormat & kFORMAT_TEXCOORD0)
        desc += 0x10000;
    return desc;
}

// Leaves ulVertexFormat alone, so the caller must set it to match. Without a shader manager
// pShader becomes null.
void _sAttribute::updateShader(uint32_t vertexFormat)
{
    _sShaderManager* manager = _sSceneState::pShaderManager;
    pShader = manager ? manager->getShaderByDesc(shaderDescription(vertexFormat)) : nullptr;
}

// Does not touch pShader, so a later exec with a stored shader replaces the one loaded here.
void _sAttribute::loadShader(uint32_t vertexFormat) const
{
    _sRender::loadShader(shaderDescription(vertexFormat), 0);
}
