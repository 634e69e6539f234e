#pragma once
// _vlmPrimitiveShader (2042): files word 0 of its record as the primitive shader id of its
// branch; drawers made after it in the branch draw with that preset.
#include "ui/modules/VlmGameMom.h"

class _vlmPrimitiveShader : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static uint32_t GetId() { return 2042; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmPrimitiveShader(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmPrimitiveShader() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
};
