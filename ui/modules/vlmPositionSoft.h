#pragma once
// _vlmPositionSoft (2034): puts the leaf at the point the program writes into its record (x, y,
// z at words 0 to 2), replacing the matrix's translation.
#include "ui/modules/VlmGameMom.h"

class _vlmPositionSoft : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 3;
    static uint32_t GetId() { return 2034; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmPositionSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
};
