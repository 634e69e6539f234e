/*
 * Declares the layered image that inherits its drawing from cVlmLayerDraw and overrides just the
 * hand-over of a layer.
 */
#pragma once
// _vlmLayerDraw (2044): the layered image whose layers are queued by sort group.
#include "ui/modules/VlmLayerDraw.h"

class _vlmLayerDraw : public cVlmLayerDraw
{
public:
    static constexpr uint32_t kPARAM_WORDS = 13;
    static uint32_t GetId() { return 2044; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmLayerDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

protected:
    // The override uses the helper alone; the other arguments serve variants that build their own
    // records.
    void handOver(uint32_t layer, cMomPrimitive* helper, _sSerial::_sTexture* texture,
                  const uint32_t* entry, const _sSerial::_sMatrix34& layerMatrix) override;
};
