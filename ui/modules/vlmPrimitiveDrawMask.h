#pragma once
// _vlmPrimitiveDrawMask (2060): defines the program's alpha mask from its leaf's quad and draws
// nothing itself. The mask stays set for every later drawer of the frame until the game's layout
// objects clear it at their update (clearMask).
#include "ui/modules/VlmMaskDraw.h"
#include "ui/modules/vlmPrimitiveDraw.h"

class _vlmPrimitiveDrawMask : public _vlmPrimitiveDraw
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 2060; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kMASK_PIVOT = 3, kWRAP_U = 4, kWRAP_V = 5 };

    _vlmPrimitiveDrawMask(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // The program's mask record; unset at program start.
    static VlmMaskInfo s_maskInfo;
    static void clearMask() { s_maskInfo.maskSet = 0; }
};
