#pragma once
// _vlmPrimitiveDraw2 (2061): the primitive drawer that, when its record asks for it and a mask
// is set, draws the mask's quad with its own texture through the mask instead of its own quad.
#include "ui/modules/VlmMaskDraw.h"
#include "ui/modules/vlmPrimitiveDraw.h"

class _vlmPrimitiveDraw2 : public _vlmPrimitiveDraw
{
public:
    static constexpr uint32_t kPARAM_WORDS = 9;
    static uint32_t GetId() { return 2061; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kWRAP_U = 6, kWRAP_V = 7, kMASKED = 8 };

    _vlmPrimitiveDraw2(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // Read by the mask callback in the next frame's draw phase.
    PrimitiveDrawCallbackDataTex2 maskRecord;
};
