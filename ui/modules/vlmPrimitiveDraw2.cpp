/*
 * Builds the leaf's quad and either queues it as it stands or hands it to a 2D callback that draws
 * it through the mask. The quad is built in both cases, because its vertices, texture and
 * attribute are the input of the masked draw. The mask comes from the static record that
 * _vlmPrimitiveDrawMask fills, so that module must draw before this one.
 */
#include "ui/modules/vlmPrimitiveDraw2.h"

#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"

_vlkMomBase* _vlmPrimitiveDraw2::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmPrimitiveDraw2>(trunk, branch, leaf);
}

_vlmPrimitiveDraw2::_vlmPrimitiveDraw2(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
    : _vlmPrimitiveDraw(trunk, branch, leaf)
{}

void _vlmPrimitiveDraw2::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (!matrix)
        return;
    prepareQuad(true);
    const _sSerial::_sColor8 drawn = quadColor();
    const _sSerial::_sMatrix34 m = to34(matrix);
    primitive->addPrimitive(0, drawn, -1, m);
    const VlmMaskInfo& mask = _vlmPrimitiveDrawMask::s_maskInfo;
    // The vertex count is read only after reserved() has passed, as the pointer may be null before
    // that.
    _sPrimitive* p = primitive->primitive;
    // Without the mask's shader the quad is drawn unmasked.
    if (param().u32(kMASKED) == 0 || !mask.maskSet || !primitive->reserved()
        || p->ulVertexNumber < 4 || !VlmMaskShader()) {
        primitive->endPrimitive(envScene());
        return;
    }
    // A member and not a local: addCallBack is given its address, which must stay valid after this
    // method returns.
    maskRecord.type = int32_t(p->ulPrimitiveType);
    maskRecord.texture0 = p->attribute.pTexture;
    maskRecord.texture1 = mask.texture;
    maskRecord.attribute = &p->attribute;
    maskRecord.wrapU0 = uint8_t(param().u32(kWRAP_U));
    maskRecord.wrapV0 = uint8_t(param().u32(kWRAP_V));
    maskRecord.wrapU1 = mask.wrapU;
    maskRecord.wrapV1 = mask.wrapV;
    VlmFillMaskedQuad(maskRecord, mask, m, static_cast<const uint32_t*>(p->pVertexList),
                      primitive->cellWidth, primitive->cellHeight, drawn.color);
    if (_sSceneManager* scene = envScene())
        scene->addCallBack(_sSceneManager::kCALLBACK_2D, primitive_draw_momentum_callback_mask,
                           &maskRecord);
    // Ended without endPrimitive, so the plain quad does not appear beside the masked one.
    p->terminate();
}
