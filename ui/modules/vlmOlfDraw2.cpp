/*
 * Supplies the parameter word map and the hooks by which the base class's laid-out text gets its
 * shadow, its anchor and its advance. afterMeasure leaves the line height and the first glyph's
 * ascent in two fields that adjustAnchor and afterTransform read, so it has to run before them.
 */
#include "ui/modules/vlmOlfDraw2.h"

#include "engine/scene/math/sMatrix44.h"
#include "text/sOlfFont.h"

namespace {
// Each number is the index of a word in the parameter record; -1 marks a word this record does not
// have.
const cVlmOlfLaidText::Words kDraw2Words = {
    .fontSlot = 1, .staticTextNo = 2, .sortGroup = 3, .glyphWidth = 4, .glyphHeight = 5,
    .charSpacing = 6, .linePitch = 7, .align = 9, .boxAlign = 10, .bold = 11, .boldWeight = 12,
    .slant = 13, .yOffset = -1, .edge = 14, .edgeWidth = 15, .edgeRed = 16, .edgeGreen = 17,
    .edgeBlue = 18, .edgeIntensity = 19, .shadow = 20, .shadowOffsetX = 21, .shadowOffsetY = 22,
    .shadowRed = 23, .shadowGreen = 24, .shadowBlue = 25, .shadowAlpha = 26,
    .shadowIntensity = 27, .advanceX = 28, .advanceY = 29,
};
} // namespace

const uint16_t _vlmOlfDraw2::magic_word[4] = {u' ', u'$', u'$', 0};

_vlkMomBase* _vlmOlfDraw2::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmOlfDraw2>(trunk, branch, leaf);
}

_vlmOlfDraw2::_vlmOlfDraw2(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf)
    : cVlmOlfLaidText(trunk, branch, leaf, kDraw2Words)
{}

void _vlmOlfDraw2::shadowColors()
{
    // Its own colour: the leaf's colour does not enter.
    const float i = f32(kDraw2Words.shadowIntensity);
    const _sSerial::_sColor8 c(wrapByte(f32(kDraw2Words.shadowRed) * i),
                               wrapByte(f32(kDraw2Words.shadowGreen) * i),
                               wrapByte(f32(kDraw2Words.shadowBlue) * i),
                               wrapByte(f32(kDraw2Words.shadowAlpha) * i));
    for (_sSerial::_sColor8& corner : font->aShadowColor)
        corner = c;
    font->fShadowX = float(s32(kDraw2Words.shadowOffsetX));
    font->fShadowY = float(s32(kDraw2Words.shadowOffsetY));
}

void _vlmOlfDraw2::afterMeasure()
{
    long w = 0, h = 0, top = 0, left = 0;
    font->getBoundingInfoByWideString(magic_word, w, h, top, left);
    lineHeight = int32_t(h);
    // Reset at every measure, so that an ascent from an earlier text cannot reach adjustAnchor,
    // where 0 means no override.
    firstGlyphAscent = 0;
    if (s32(kDraw2Words.boxAlign) == 0) {
        _sOlfFont::GlyphInfo info;
        if (font->getGlyphInfoByUCS2(wideText[0], info))
            firstGlyphAscent = info.lAscent;
    }
}

void _vlmOlfDraw2::adjustAnchor(float& dy)
{
    if (firstGlyphAscent != 0)
        dy = float(firstGlyphAscent);
}

void _vlmOlfDraw2::afterTransform(ZrMatrix* matrix)
{
    if (!matrix)
        return;
    const int32_t w = textBounds[0];
    const int32_t align = s32(kDraw2Words.align);
    const int32_t modeX = s32(kDraw2Words.advanceX);
    if (modeX != 0) {
        int32_t d = w;
        // Alignments 0 to 8 form three groups by align / 3; others keep d = w. With w = 100,
        // alignment 4 moves by -50 in mode 2 and by 50 in other modes.
        if (align >= 0 && align <= 8) {
            const int32_t group = align / 3;
            if (group == 1)
                d = modeX == 2 ? -(w / 2) : w / 2;
            else if (group == 2)
                d = modeX == 1 ? 0 : modeX == 2 ? -w : w;
            else
                d = modeX == 2 ? 0 : w;
        }
        // The shift runs along the matrix's own x axis, so it follows the rotation and scale of
        // the chain.
        for (int r = 0; r < 4; ++r)
            matrix->m[r][3] += float(d) * matrix->m[r][0];
    }
    const int32_t modeY = s32(kDraw2Words.advanceY);
    if (modeY != 0) {
        // The taller value counts, so a low or empty text still advances by a whole line.
        const int32_t e = textBounds[1] > lineHeight ? textBounds[1] : lineHeight;
        const float d = modeY == 2 ? float(e) : -float(e);
        for (int r = 0; r < 4; ++r)
            matrix->m[r][3] += d * matrix->m[r][1];
    }
}
