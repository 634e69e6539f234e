/*
 * Takes a text and its font settings in the constructor and registers the string with the font at
 * each draw. The constructor fills in what stays fixed (colours, shadow, offsets), while
 * DrawCallingNow works out scale and position from the matrix it is given. A text that cannot be
 * taken sets _disabled, which ends each draw early.
 */
#include "layout/momentum/vlmFontSet.h"

#include <cmath>

#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmText.h"

_vlkMomBase* _vlmFontSet::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmFontSet>(trunk, branch, leaf);
}

_vlmFontSet::_vlmFontSet(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    const VlkMomParamView& p = param();
    if (!VlmTakeText(leaf, p.s32(0), _text, _font)) {
        _disabled = true;
        _state |= kSTATE_FAILED;
    }
    _depthOffset = p.f32(3);
    _font.fZ = _depthOffset;
    _font.bShadow = p.s32(7) == 1;
    const uint32_t alpha = _vlkUnitToByte(p.f32(4));
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const uint32_t rgb = VlmFirstItemColor(VlmRef::at(p, 8 + corner), 0);
        _font.aColor[corner] = alpha << 24 | (rgb & 0x00FFFFFFu);
    }
    _fontScale[0] = p.f32(5);
    _fontScale[1] = p.f32(6);
    _offset[0] = p.s32(1);
    _offset[1] = p.s32(2);
}

_vlmFontSet::~_vlmFontSet()
{
    _state |= kSTATE_ENDED;
}

void _vlmFontSet::ExecCalling1st(ZrMatrix*, float)
{
    _state |= kSTATE_RUNNING;
    _stateBits |= kDRAW;
}

void _vlmFontSet::ExecCallingFinished(ZrMatrix*, float)
{
    _state |= kSTATE_ENDED;
}

void _vlmFontSet::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (_disabled || !matrix || !_font.pFontManager)
        return;
    const auto& m = matrix->m;
    // The lengths of the first two matrix columns are the scales, so rotation does not change the
    // glyph size: a column (0, 2, 0) gives 2, and with a block scale of 1.5 the glyphs are 3 times
    // as large.
    const float sx = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
    const float sy = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]);
    _font.fScaleX = sx * _fontScale[0];
    _font.fScaleY = sy * _fontScale[1];
    TzVector t;
    ZrMatrixGetTranslate(&t, matrix);
    // Starts from the stored depth offset and not from the last fZ, which would add up over the
    // draws.
    _font.fZ = _depthOffset + t.z;
    const uint16_t* text = VlmConvertText(_font, _text.text.getText());
    // Whole pixels; the sums wrap as 32-bit values, which data can ask for.
    _font.fX = float(int32_t(uint32_t(_offset[0]) + uint32_t(_vlkTruncS32(t.x))));
    _font.fY = float(int32_t(uint32_t(_vlkTruncS32(t.y)) + uint32_t(_offset[1])));
    if (_font.pFontManager->lMatrixMode != 0)
        _font.registerString(text);
    else
        _font.registerString3D(text);
}
