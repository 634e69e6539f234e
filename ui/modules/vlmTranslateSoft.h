#pragma once
// _vlmTranslateSoft (2037): moves the leaf from where it was towards the goal point whose index
// the program writes (word 3), over the record's duration along its curve. A goal index
// outside the goal list is ignored: the move towards the last valid goal goes on.
#include "ui/modules/VlmGameMom.h"

class _vlmTranslateSoft : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 5;
    static uint32_t GetId() { return 2037; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kCURVE = 0, kPOWER = 1, kDURATION = 2, kGOAL = 3, kGOAL_LIST = 4 };

    _vlmTranslateSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    // The progress of a move at time t of duration T.
    static float Trangit(int32_t curve, float t, float T, float power);

    float elapsed = 0.0f;
    int32_t lastGoal = -1;
    float start[3] = {};

private:
    int32_t _validGoal = -1; // the goal moved to; -1 before any valid index
};
