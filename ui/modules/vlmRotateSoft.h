#pragma once
// _vlmRotateSoft (2013): turns the leaf by angles interpolated from the value the program writes
// (word 8) over the record's range: a gauge needle.
#include "layout/adaptor/ZrMatrix.h"
#include "ui/modules/VlmGameMom.h"

class _vlmRotateSoft : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 9;
    static uint32_t GetId() { return 2013; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kSTART = 0, kEND = 3, kRANGE_START = 6, kRANGE_END = 7, kVALUE = 8 };

    _vlmRotateSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    ZrRotation rotation{};
};
