#pragma once
// Module 602: releases its leaf from the parent's coordinate system once the record's clock
// reaches the record's time, so the element stays where it was while the parent moves on.
// Record: [time][GT_COUNTER]. Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

class _vlmDetachCoordinate final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static uint32_t GetId() { return 602; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmDetachCoordinate>(t, b, l);
    }
    _vlmDetachCoordinate(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : VlmMotionBase(t, b, l)
    {
        _counter = param().u32(1);
    }
    void ExecCallingAfter(ZrMatrix*, float) override {}
    void Exec(ZrMatrix*, float) override
    {
        if (_done || !(clock() >= param().f32(0)))
            return;
        DetachCoordinate();
        _done = 1;
    }

    uint32_t _done = 0;
};
