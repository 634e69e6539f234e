#pragma once
// _vlmRotateBillboard (2048): turns its leaf towards the layout environment's current camera in
// every execution step of its window (rotate only keeping the scale, same up vector, or one turn
// about a leaf axis) and may move it a fixed distance towards the camera. Filed under its code.
#include "ui/modules/VlmGameMom.h"

class _vlmRotateBillboard : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 3;
    static uint32_t GetId() { return 2048; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);
    enum : uint32_t { kMODE = 0, kDISTANCE = 1, kAXIS = 2 };

    _vlmRotateBillboard(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
        : cVlmGameMom(trunk, branch, leaf, kFOUND)
    {}

    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    // The turn of the mode without the camera test (nothing without a camera to read).
    void _TurnCamera(ZrMatrix* m) const;
    void _TurnRotateOnly(ZrMatrix* m) const;
    void _TurnSameUpVec(ZrMatrix* m) const;
    void _TurnFixAxis(ZrMatrix* m) const;
};
