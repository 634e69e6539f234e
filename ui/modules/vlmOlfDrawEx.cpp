/*
 * Supplies the parameter word map and two hooks for the base class's laid-out text: a shadow
 * worked out from the leaf's colour and the parameter words, and a position offset taken from two
 * public fields. It holds no text or drawing code of its own.
 */
#include "ui/modules/vlmOlfDrawEx.h"

#include "text/sOlfFont.h"

namespace {
// Indexes of words in the parameter record, with -1 for those it lacks, such as character spacing
// and the advance.
const cVlmOlfLaidText::Words kDrawExWords = {
    .fontSlot = 1, .staticTextNo = 2, .sortGroup = 3, .glyphWidth = 4, .glyphHeight = 5,
    .charSpacing = -1, .linePitch = -1, .align = 7, .boxAlign = -1, .bold = 8, .boldWeight = 9,
    .slant = 10, .yOffset = 11, .edge = 12, .edgeWidth = 13, .edgeRed = 14, .edgeGreen = 15,
    .edgeBlue = 16, .edgeIntensity = 17, .shadow = 18, .shadowOffsetX = 19, .shadowOffsetY = 20,
    .shadowRed = 21, .shadowGreen = 22, .shadowBlue = 23, .shadowAlpha = -1,
    .shadowIntensity = 24, .advanceX = -1, .advanceY = -1,
};
} // namespace

_vlkMomBase* _vlmOlfDrawEx::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                  _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmOlfDrawEx>(trunk, branch, leaf);
}

_vlmOlfDrawEx::_vlmOlfDrawEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                             _vlkLeafStatus* leaf)
    : cVlmOlfLaidText(trunk, branch, leaf, kDrawExWords)
{}

void _vlmOlfDrawEx::shadowColors()
{
    VlmOlfLeafShadow(*font, leafColor(), f32(kDrawExWords.shadowRed), f32(kDrawExWords.shadowGreen),
                     f32(kDrawExWords.shadowBlue), f32(kDrawExWords.shadowIntensity),
                     s32(kDrawExWords.shadowOffsetX), s32(kDrawExWords.shadowOffsetY));
}

void _vlmOlfDrawEx::extraOffset(float& ox, float& oy) const
{
    // Added rather than assigned, so an offset the caller has already worked out is kept.
    ox += extraOffsetX;
    oy += extraOffsetY;
}
