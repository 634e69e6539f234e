/*
 * Hands each layer to the scene manager as a 2D callback with a record of its own, instead of
 * adding the primitive itself. handOver copies the quad into the layer's plain or masked record,
 * registers the matching callback and terminates the primitive.
 */
#include "ui/modules/vlmLayerDraw2.h"

#include <cstring>

#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "ui/modules/cMomPrimitive.h"
#include "ui/modules/vlmPrimitiveDrawMask.h"

_vlkMomBase* _vlmLayerDraw2::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                   _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmLayerDraw2>(trunk, branch, leaf);
}

// The base is constructed first, so helpers already has its final size here. The callbacks hold
// pointers into both vectors, which therefore must not be resized while callbacks are pending.
_vlmLayerDraw2::_vlmLayerDraw2(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                               _vlkLeafStatus* leaf)
    : cVlmLayerDraw(trunk, branch, leaf, true), plainRecords(helpers.size()),
      maskedRecords(helpers.size())
{}

void _vlmLayerDraw2::handOver(uint32_t layer, cMomPrimitive* helper,
                              _sSerial::_sTexture* texture, const uint32_t* entry,
                              const _sSerial::_sMatrix34& layerMatrix)
{
    _sPrimitive* prim = helper->primitive;
    _sSceneManager* scene = envScene();
    const auto* v = static_cast<const uint32_t*>(prim->pVertexList);
    // Fewer than four vertices cannot fill a quad record, and a layer past the vectors has no
    // record. The primitive is terminated on this path too.
    if (!scene || !v || layer >= plainRecords.size() || prim->ulVertexNumber < 4) {
        prim->terminate();
        return;
    }
    const VlmMaskInfo& mask = _vlmPrimitiveDrawMask::s_maskInfo;
    // Without the mask's shader the layer is drawn unmasked.
    if (int32_t(entry[kL_MASKED]) == 0 || !mask.maskSet || !VlmMaskShader()) {
        PrimitiveDrawCallbackDataTex1& r = plainRecords[layer];
        r.type = int32_t(prim->ulPrimitiveType);
        // The vertices are copied before terminate, but the attribute below is only pointed to, so
        // the helper's primitive must outlive the callback.
        std::memcpy(r.vertex, v, sizeof r.vertex);
        r.texture = texture;
        r.attribute = &prim->attribute;
        r.wrapU = r.wrapV = 2;
        scene->addCallBack(_sSceneManager::kCALLBACK_2D, primitive_draw_momentum_callback_normal,
                           &r);
    } else {
        PrimitiveDrawCallbackDataTex2& r = maskedRecords[layer];
        r.type = int32_t(prim->ulPrimitiveType);
        VlmFillMaskedQuad(r, mask, layerMatrix, v, helper->cellWidth, helper->cellHeight, v[3]);
        r.texture0 = texture;
        r.texture1 = mask.texture;
        r.attribute = &prim->attribute;
        r.wrapU0 = r.wrapV0 = 2;
        r.wrapU1 = mask.wrapU;
        r.wrapV1 = mask.wrapV;
        scene->addCallBack(_sSceneManager::kCALLBACK_2D, primitive_draw_momentum_callback_mask,
                           &r);
    }
    prim->terminate();
}
