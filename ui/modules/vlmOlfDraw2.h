#pragma once
// _vlmOlfDraw2 (2062): the laid-out outline-font text with character spacing, line pitch, an
// anchor on the font's ascent, its own shadow colour and an advance that moves the chain's
// matrix past the text for the modules after it.
#include "ui/modules/VlmOlfLaidText.h"

class _vlmOlfDraw2 : public cVlmOlfLaidText
{
public:
    static constexpr uint32_t kPARAM_WORDS = 30;
    static uint32_t GetId() { return 2062; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmOlfDraw2(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    int32_t lineHeight = 0;
    int32_t firstGlyphAscent = 0;

    // The fixed text whose height is the line height: a blank and the markup of one dollar.
    static const uint16_t magic_word[4];

protected:
    void shadowColors() override;
    void afterMeasure() override;
    void adjustAnchor(float& dy) override;
    void afterTransform(ZrMatrix* matrix) override;
};
