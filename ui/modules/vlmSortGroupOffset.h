#pragma once
// _vlmSortGroupOffset (2026): adds word 0 of its record to the environment's sort group while
// its leaf draws. Built, never registered: the game's layouts do not use it.
#include "ui/modules/VlmGameMom.h"

class _vlmSortGroupOffset : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static uint32_t GetId() { return 2026; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmSortGroupOffset(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void DrawCallingNow(ZrMatrix* matrix, float step) override;
};
