#pragma once
// _vlmShadowDraw (2004): a shadow quad under its leaf, one sort group below it. It files itself
// as its leaf's module, so that a later drawer of the same chain (align, copy, grid placement)
// takes it over: that drawer clears drawsItself and draws a shadow under each of its own quads
// through the second helper, with the offset and colour of this record.
#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;

class _vlmShadowDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 2004; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmShadowDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmShadowDraw() override;

    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // The record's offset (words 0, 1) and the shadow colour: the leaf's colour times words 2
    // to 5.
    float offsetX() const { return param().f32(0); }
    float offsetY() const { return param().f32(1); }
    _sSerial::_sColor8 shadowColor() const;
    // The helper the drawer that took the shadow over fills.
    cMomPrimitive* second() const { return _helpers[1]; }

    uint8_t drawsItself = 1;

private:
    cMomPrimitive* _helpers[2] = {};
};

// The leaf's filed shadow module, taken over by the caller (its own draw stops); null when the
// leaf has none.
_vlmShadowDraw* VlmTakeLeafShadow(_vlkLeafStatus* leaf);
