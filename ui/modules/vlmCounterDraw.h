#pragma once
// _vlmCounterDraw (2025): a 32-bit value as digit cells; the program writes `value` (word 18)
// and the digit colours into the record.
#include "ui/modules/VlmCounter.h"

class _vlmCounterDraw : public cVlmCounter
{
public:
    static constexpr uint32_t kPARAM_WORDS = 20;
    static uint32_t GetId() { return 2025; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf)
    {
        return VlkMomCreate<_vlmCounterDraw>(trunk, branch, leaf);
    }
    _vlmCounterDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
        : cVlmCounter(trunk, branch, leaf, false)
    {}
};
