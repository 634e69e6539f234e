#pragma once
// _vlmBackgroundColor (2028): has no effect; it exists so that layouts that carry it play.
#include "ui/modules/VlmGameMom.h"

class _vlmBackgroundColor : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 0;
    static uint32_t GetId() { return 2028; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmBackgroundColor(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
};
