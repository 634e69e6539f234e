#pragma once
// _vlmTorVtest (2000): turns its leaf at set rates (degrees per time unit about x, y and z,
// starting from the angles a chosen time counter has reached) and queues the leaf's model
// instance once more from its draw step. Not filed; draws from construction.
#include "layout/adaptor/ZrVector.h"
#include "ui/modules/VlmGameMom.h"

class _vlmTorVtest : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static uint32_t GetId() { return 2000; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kRATES = 0, kCOUNTER = 3 };

    _vlmTorVtest(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingFinished(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    ZrRotation rotation{0, 0, 0};
    OvTexture* texture = nullptr;
    // The first step only sets the start angles; later steps add their turn.
    bool ranOnce = false;
};
