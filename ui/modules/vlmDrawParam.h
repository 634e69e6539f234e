#pragma once
// _vlmDrawParam (2053): files its leaf's draw parameter (enabled, the sort group of word 1) in
// every step, for the leaf's drawers; word 0 is its visible flag.
#include "ui/modules/VlmGameMom.h"

class _vlmDrawParam : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static uint32_t GetId() { return 2053; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmDrawParam(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmDrawParam() override;

    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    virtual bool _isVisible() const;
};
