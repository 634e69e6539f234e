/*
 * Draws the leaf as a single textured quad. The constructor makes the primitive and reads the size
 * and pivot from the record; each draw has prepareQuad fill in the remaining state, then adds the
 * quad in quadColor's colour and submits it to the environment's scene. A texture, colour or sort
 * group set on the module takes precedence over the leaf's or the record's.
 */
#include "ui/modules/vlmPrimitiveDraw.h"

#include <cfloat>
#include <cmath>

#include "engine/scene/scene/sPrimitive.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/modules/cMomPrimitive.h"

_vlkMomBase* _vlmPrimitiveDraw::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                      _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmPrimitiveDraw>(trunk, branch, leaf);
}

// The pivot's word is a parameter, so the caller chooses where in the record it sits. Size and
// pivot are read only here; later changes to those words have no effect on this module's members.
_vlmPrimitiveDraw::_vlmPrimitiveDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf, uint32_t pivotWord)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), primitive(new cMomPrimitive),
      width(param().f32(kWIDTH)), height(param().f32(kHEIGHT)), pivot(param().s32(pivotWord))
{
    primitive->initialize(branchShader());
}

_vlmPrimitiveDraw::~_vlmPrimitiveDraw()
{
    // The branch's primitive shader stays: only the shader module that filed it removes it.
    primitive->destroy();
}

void _vlmPrimitiveDraw::_swapCallback(uint32_t)
{
    replayPackets();
}

void _vlmPrimitiveDraw::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmPrimitiveDraw::setEnableAlphaBlend(bool enable)
{
    primitive->alphaBlend = enable ? 1 : 0;
}

// Without withBlend the primitive keeps its blend mode and sort group, and sortGroupOverride is
// not applied either.
void _vlmPrimitiveDraw::prepareQuad(bool withBlend)
{
    const VlkMomParamView& p = param();
    if (withBlend) {
        primitive->blendMode = p.s32(kBLEND_MODE);
        primitive->sortGroup = p.u32(kSORT_GROUP);
    }
    primitive->quadCount = 1;
    if (pivot != kKEEP_PIVOT)
        primitive->pivot = pivot;
    float x0, y0, x1, y1;
    leafRect(x0, y0, x1, y1);
    // A size of practically 0 means the leaf's own extent: with width 0 and a rectangle from x -20
    // to 44, the cell is 64 wide. Each axis is decided separately.
    primitive->cellWidth = _vlkTruncS32(std::fabs(width) < FLT_EPSILON ? std::fabs(x1 - x0) : width);
    primitive->cellHeight =
        _vlkTruncS32(std::fabs(height) < FLT_EPSILON ? std::fabs(y1 - y0) : height);
    // 0 stands for no override, so this member cannot force group 0; any other value replaces the
    // record's group set above.
    if (withBlend && sortGroupOverride != 0)
        primitive->sortGroup = uint32_t(sortGroupOverride);
    primitive->textureIndex = _pLeafStatus ? _pLeafStatus->textureSurface : 0;
    if (texture)
        primitive->beginPrimitive(texture);
    else
        primitive->beginPrimitive(leafTexture());
    // The rectangle is ordered u min, v min, u max, v max; without a leaf status the quad covers
    // the whole texture.
    const float* uv = _pLeafStatus ? _pLeafStatus->uvRect : nullptr;
    primitive->uMin = uv ? uv[0] : 0.0f;
    primitive->vMin = uv ? uv[1] : 0.0f;
    primitive->uMax = uv ? uv[2] : 1.0f;
    primitive->vMax = uv ? uv[3] : 1.0f;
}

_sSerial::_sColor8 _vlmPrimitiveDraw::quadColor() const
{
    if (colourOverride)
        return unitColor(colour[0], colour[1], colour[2], colour[3]);
    const OvColorReal& c = leafColor();
    return unitColor(c.r, c.g, c.b, c.a);
}

void _vlmPrimitiveDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (!matrix)
        return;
    prepareQuad(true);
    primitive->addPrimitive(0, quadColor(), -1, to34(matrix));
    primitive->endPrimitive(envScene());
}
