/*
 * Draws a tinted copy of the leaf's quad, shifted by the record's offset and sorted one group
 * lower. The constructor files the module under its leaf and makes two primitive helpers: the
 * first serves its own draw, the second is for a drawer that calls VlmTakeLeafShadow. From that
 * call on, the cleared drawsItself makes DrawCallingNow return at once.
 */
#include "ui/modules/vlmShadowDraw.h"

#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvTexture.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/cMomPrimitive.h"

namespace {
// Written straight into the primitive's vertex list, so the field order and the 24 bytes must
// match kFORMAT_PCT.
struct ShadowVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
} // namespace

_vlkMomBase* _vlmShadowDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmShadowDraw>(trunk, branch, leaf);
}

_vlmShadowDraw::_vlmShadowDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                               _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kDRAWS)
{
    cVeloGlobalSpace::addMom(leaf, this);
    const long shader = branchShader();
    for (cMomPrimitive*& h : _helpers) {
        h = new cMomPrimitive;
        h->initialize(shader);
    }
}

_vlmShadowDraw::~_vlmShadowDraw()
{
    // Only its own filing: a later shadow module of the leaf may have replaced it.
    if (cVeloGlobalSpace::getMom(_pLeafStatus) == this)
        cVeloGlobalSpace::removeMom(_pLeafStatus);
    for (cMomPrimitive* h : _helpers)
        h->destroy();
}

_sSerial::_sColor8 _vlmShadowDraw::shadowColor() const
{
    const OvColorReal& c = leafColor();
    const VlkMomParamView& p = param();
    return unitColor(c.r * p.f32(2), c.g * p.f32(3), c.b * p.f32(4), c.a * p.f32(5));
}

void _vlmShadowDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (!drawsItself || !matrix)
        return;
    _sPrimitive* prim = _helpers[0]->primitive;
    if (!prim || !prim->setup(cMomPrimitive::kTYPE_TRIANGLE_STRIP, cMomPrimitive::kFORMAT_PCT, 4))
        return;
    _sSerial::_sMatrix34 m = to34(matrix);
    // Added to the translation after the matrix is built, so the leaf's own scale and rotation do
    // not affect the offset.
    m.m[0][3] += offsetX();
    m.m[1][3] += offsetY();
    float x0, y0, x1, y1;
    leafRect(x0, y0, x1, y1);
    const float* uv = _pLeafStatus ? _pLeafStatus->uvRect : nullptr;
    const float uMin = uv ? uv[0] : 0.0f, vMin = uv ? uv[1] : 0.0f;
    const float uMax = uv ? uv[2] : 1.0f, vMax = uv ? uv[3] : 1.0f;
    // Strip order: both corners at x0, then both at x1. The y1 corners pair with vMin and the y0
    // corners with vMax.
    const float cx[4] = {x0, x0, x1, x1}, cy[4] = {y1, y0, y1, y0};
    const float us[4] = {uMin, uMin, uMax, uMax}, vs[4] = {vMin, vMax, vMin, vMax};
    const uint32_t colour = shadowColor().color;
    auto* v = static_cast<ShadowVertex*>(prim->pVertexList);
    for (int k = 0; k < 4; ++k) {
        const _sSerial::_sVector3d q = m.transformPoint({cx[k], cy[k], 0.0f});
        v[k] = {q.x, q.y, q.z, colour, us[k], vs[k]};
    }
    OvTexture* texture = leafTexture();
    prim->attribute.pTexture =
        texture ? texture->GetSurface(_pLeafStatus ? _pLeafStatus->textureSurface : 0) : nullptr;
    prim->attribute.isAlphaBlend = true;
    const uint16_t group = envSortGroup();
    // Group 5 becomes 4; group 0 stays 0, as the subtraction would otherwise wrap to 65535.
    prim->attribute.usSortGroup = uint16_t(group > 0 ? group - 1 : 0);
    if (_sSceneManager* scene = envScene())
        scene->addPrimitive(prim);
    // Reached without a scene too, so that every successful setup is paired with a terminate.
    prim->terminate();
}

// The caller does not own the result and must not use it after the module is destroyed: the
// destructor removes the filing but cannot clear a pointer already handed out.
_vlmShadowDraw* VlmTakeLeafShadow(_vlkLeafStatus* leaf)
{
    // Only shadow modules file themselves per leaf.
    auto* shadow = static_cast<_vlmShadowDraw*>(cVeloGlobalSpace::getMom(leaf));
    if (shadow)
        shadow->drawsItself = 0;
    return shadow;
}
