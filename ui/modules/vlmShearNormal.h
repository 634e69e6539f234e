#pragma once
// _vlmShearNormal (2065): shears the leaf's matrix by six constant factors of its record (x by
// y, y by x, x by z, y by z, z by x, z by y). Not found by the program.
#include "ui/modules/VlmGameMom.h"

class _vlmShearNormal : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 2065; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmShearNormal(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
    void Draw(ZrMatrix* matrix, float step) override;
};
