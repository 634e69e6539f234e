#pragma once
// _vlmLayerDraw2 (2063): the layered image with scaling motions, whose unchained layers stand on
// the leaf's draw parameter when one is filed, and whose layers are handed to the scene manager
// as draw callbacks in queuing order, through the program's alpha mask when a layer asks for it
// and a mask is set.
#include <vector>

#include "ui/modules/VlmLayerDraw.h"
#include "ui/modules/VlmMaskDraw.h"

class _vlmLayerDraw2 : public cVlmLayerDraw
{
public:
    static constexpr uint32_t kPARAM_WORDS = 13;
    static uint32_t GetId() { return 2063; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmLayerDraw2(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    // One of each per layer, read by the callbacks in the next frame's draw phase.
    std::vector<PrimitiveDrawCallbackDataTex1> plainRecords;
    std::vector<PrimitiveDrawCallbackDataTex2> maskedRecords;

protected:
    void handOver(uint32_t layer, cMomPrimitive* helper, _sSerial::_sTexture* texture,
                  const uint32_t* entry, const _sSerial::_sMatrix34& layerMatrix) override;
};
