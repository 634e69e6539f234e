#pragma once
// _vlmOlfDrawEx (2051): the laid-out outline-font text whose vertical offset goes to the text
// object, with a shadow scaled by the leaf's colour and an extra offset the screens may set.
#include "ui/modules/VlmOlfLaidText.h"

class _vlmOlfDrawEx : public cVlmOlfLaidText
{
public:
    static constexpr uint32_t kPARAM_WORDS = 25;
    static uint32_t GetId() { return 2051; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmOlfDrawEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    // Added to the text's position, in layout units; 0 at construction.
    float extraOffsetX = 0.0f;
    float extraOffsetY = 0.0f;

protected:
    void shadowColors() override;
    void extraOffset(float& ox, float& oy) const override;
};
