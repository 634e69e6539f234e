#pragma once
// _vlmCounterDrawEx (2049): a value kept as a high part (word 18, the number / 10,000,000) and a
// low part of seven digits (word 19, the number % 10,000,000).
#include "ui/modules/VlmCounter.h"

class _vlmCounterDrawEx : public cVlmCounter
{
public:
    static constexpr uint32_t kPARAM_WORDS = 21;
    static uint32_t GetId() { return 2049; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf)
    {
        return VlkMomCreate<_vlmCounterDrawEx>(trunk, branch, leaf);
    }
    _vlmCounterDrawEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
        : cVlmCounter(trunk, branch, leaf, true)
    {}
};
