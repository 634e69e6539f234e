/*
 * Draws a leaf's table text in a box whose layout is settled once, so that later draws only apply
 * the matrix and the leaf colour. The constructor reads text, palette, size and alignment, splits
 * the position into _boxX/_boxY and a pivot in _anchorOffsetX/_anchorOffsetY, and builds the
 * vertices of an optional frame. DrawCallingNow combines these through BoxMatrix, puts the text,
 * then draws the frame with the same matrix. The frame goes through global primitive state, which
 * is saved before the change and restored after the draw.
 */
#include "layout/momentum/vlmTextBoxEasy.h"

#include <algorithm>
#include <new>

#include "engine/scene/math/sMath.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmText.h"
#include "layout/momentum/vlmTextBox.h"
#include "text/Lib_sFontDef.h"

namespace {

constexpr uint32_t kNEWER_WORDS = 25; // blocks longer than this carry the newer fields
constexpr uint32_t kSORT_WORDS = 26;  // ... and longer than this the sort group
constexpr uint32_t kPRIMITIVE_TRIANGLE_STRIP = 4;
constexpr uint32_t kPRIMITIVE_LINE_STRIP = 2;
constexpr uint32_t kPOSITIONS_ONLY = 1;

// The engine's current primitive state the frame sets, kept to be put back.
struct PrimitiveState
{
    // The member initialisers read the globals, so constructing the object is what takes the
    // snapshot; it has to exist before the first global is changed.
    _sSerial::_sColor8 colour = _sPrimitive::uColorCurrent;
    _sSerial::_sMatrix34 matrix = _sPrimitive::matrixCurrent;
    uint16_t sortGroup = _sPrimitive::usSortGroupCurrent;
    bool alphaBlend = _sPrimitive::bEnableAlphaBlendCurrent;

    void restore() const
    {
        _sPrimitive::uColorCurrent = colour;
        _sPrimitive::matrixCurrent = matrix;
        _sPrimitive::usSortGroupCurrent = sortGroup;
        _sPrimitive::bEnableAlphaBlendCurrent = alphaBlend;
    }
};

} // namespace

_vlkMomBase* _vlmTextBoxEasy::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                    _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTextBoxEasy>(trunk, branch, leaf);
}

_vlmTextBoxEasy::_vlmTextBoxEasy(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                 _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    const VlkMomParamView& p = param();
    if (!VlmTakeText(leaf, p.s32(0), _text, _box)) {
        _disabled = true;
        _state |= kSTATE_FAILED;
    }
    VlmTakeBoxLayout(p, _box);

    const uint32_t alpha = _vlkUnitToByte(p.f32(8));
    const VlmList palette = VlmList::at(p, 17);
    _paletteNum = palette.count();
    for (uint32_t i = 0; i < kPALETTE; ++i) {
        // A list shorter than 16 leaves rgb null for the remaining entries, which become white at
        // the box's opacity. An item holds three integers for each corner, so corner 2 starts at
        // rgb[6].
        const int32_t* rgb = i < _paletteNum ? palette.item<int32_t>(i, 12) : nullptr;
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t colour =
                rgb ? _vlkPackColorBytes(rgb[3 * c], rgb[3 * c + 1], rgb[3 * c + 2], int32_t(alpha))
                    : alpha << 24 | 0x00FFFFFFu;
            _source[i][c] = colour;
            _box.aPalette[i][c] = colour;
        }
    }

    const int32_t width = p.s32(5), height = p.s32(6);
    _box.fDepth = p.f32(7);
    _box.fScaleX = p.f32(9);
    _box.fScaleY = p.f32(10);
    _box.fWidth = float(width);
    _box.fHeight = float(height);
    _halfWidth = float(width) * 0.5f;
    _halfHeight = float(height) * 0.5f;
    // The whole-number halves serve the anchor and the float halves the frame: a width of 101
    // gives 50 here and 50.5 in _halfWidth.
    const int32_t hw = _vlkTruncS32(_halfWidth), hh = _vlkTruncS32(_halfHeight);

    _boxX = p.s32(3);
    _boxY = p.s32(4);
    // The anchor offset is the aligned corner, edge or centre measured from the box centre, with y
    // upwards. For a 200 by 100 box at (10, 20), alignment 0 keeps the position and sets the
    // offset to (-100, 50); alignment 8 gives position (-190, 120) and offset (100, -50). An
    // alignment outside 0 to 8 leaves the offset at zero.
    const int32_t alignment = p.s32(14);
    if (alignment >= 0 && alignment <= 8) {
        switch (alignment % 3) {
        case 0:
            _anchorOffsetX = -hw;
            break;
        case 1:
            _boxX = _vlkWrapAdd(_boxX, -hw);
            break;
        default:
            _boxX = _vlkWrapAdd(_boxX, int32_t(0u - uint32_t(width)));
            _anchorOffsetX = hw;
            break;
        }
        switch (alignment / 3) {
        case 0:
            _anchorOffsetY = hh;
            break;
        case 1:
            _boxY = _vlkWrapAdd(_boxY, hh);
            break;
        default:
            _boxY = _vlkWrapAdd(_boxY, height);
            _anchorOffsetY = -hh;
            break;
        }
    }

    _vlmTextBox::TakeVariables(leaf, trunk, _box, _pOwnVariables);
    _leafColor = 0xFFFFFFFFu;

    // Shorter blocks end before these words, so the size has to be tested before they are read.
    if (p.size() > kNEWER_WORDS) {
        if (p.s32(18) == 1) {
            _box.ucFlags |= _sFontTextBox::FLAG_FIT_WIDTH;
            if (p.s32(19) == 1)
                _box.ucFlags |= _sFontTextBox::FLAG_KEEP_ASPECT;
        }
        if (p.s32(20) == 1)
            _box.ucFlags |= _sFontTextBox::FLAG_SPACE_BREAK;
        const float w = _halfWidth, h = _halfHeight;
        const int32_t kind = p.s32(21);
        if (kind == 1) {
            static_assert(sizeof(float) == 4);
            // Corners run left top, left bottom, right top, right bottom, the order a triangle
            // strip needs to fill the rectangle with two triangles.
            const float quad[12] = {-w, h, 0, -w, -h, 0, w, h, 0, w, -h, 0};
            _pFrameVertices = new (std::nothrow) float[12];
            if (_pFrameVertices) {
                std::copy(quad, quad + 12, _pFrameVertices);
                _frameVertexNum = 4;
            }
        } else if (kind == 2) {
            // The first corner is repeated as the fifth point because a line strip does not close
            // itself.
            const float loop[15] = {-w, h, 0, -w, -h, 0, w, -h, 0, w, h, 0, -w, h, 0};
            // If the allocation fails, the pointer stays null and the text is drawn without a
            // frame.
            _pFrameVertices = new (std::nothrow) float[15];
            if (_pFrameVertices) {
                std::copy(loop, loop + 15, _pFrameVertices);
                _frameVertexNum = 5;
            }
        }
    }
    if (p.size() > kSORT_WORDS && p.s32(26) != -1)
        _box.drawItem.lSortGroup = p.s32(26);
}

_vlmTextBoxEasy::~_vlmTextBoxEasy()
{
    // Only the module's own copy is freed; _box.pVariables may instead point at values the text
    // table holds.
    delete[] _pOwnVariables;
    _pOwnVariables = nullptr;
    delete[] _pFrameVertices;
    _pFrameVertices = nullptr;
    _state |= kSTATE_ENDED;
}

void _vlmTextBoxEasy::ExecCalling1st(ZrMatrix*, float)
{
    _state |= kSTATE_RUNNING;
    _stateBits |= kDRAW;
}

void _vlmTextBoxEasy::ExecCallingFinished(ZrMatrix*, float)
{
    _state |= kSTATE_ENDED;
}

// Keeps the anchor offset a fixed under rotation and scale: the translation becomes t - M*a + box
// + a, so point a lands on t + box + a for every M. With an identity matrix the two a terms cancel
// and only t + box remains.
_sSerial::_sMatrix34 _vlmTextBoxEasy::BoxMatrix(const ZrMatrix& draw) const
{
    const auto& m = draw.m;
    const float ax = float(_anchorOffsetX), ay = float(_anchorOffsetY);
    _sSerial::_sMatrix34 box;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            box.m[r][c] = m[r][c];
        box.m[r][3] = m[r][3] - (m[r][0] * ax + m[r][1] * ay);
    }
    box.m[0][3] += float(_boxX) + ax;
    box.m[1][3] += float(_boxY) + ay;
    return box;
}

void _vlmTextBoxEasy::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (_disabled || !matrix || !_box.pFontManager)
        return;
    const VlkMomParamView& p = param();
    // Squaring lets negative, mirroring scales through while rejecting those close to zero.
    if (_box.fScaleX * _box.fScaleX < _sMath::EPSILON || _box.fScaleY * _box.fScaleY < _sMath::EPSILON
        || p.s32(5) == 0 || p.s32(6) == 0)
        return;

    const OvColorReal& c = _pLeafStatus ? _pLeafStatus->subColor : OvColorReal{1, 1, 1, 1};
    const uint32_t leaf = _vlkPackColorUnit(c.r, c.g, c.b, c.a);
    if (leaf != _leafColor) {
        _leafColor = leaf;
        // Covers the larger of the shared maximum and this block's own count, capped at the array
        // size: a maximum of 2 with 5 listed entries blends 5, and with 20 listed it blends 16.
        uint32_t n = _vlmTextBox::getColorPalleteMax();
        if (_paletteNum > n)
            n = _paletteNum;
        if (n > kPALETTE)
            n = kPALETTE;
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t k = 0; k < 4; ++k)
                _box.aPalette[i][k] = VlmBlendLeafColor(_source[i][k], leaf, p.s32(16));
    }

    // The text box turns its glyphs about its centre by mtxLocal; with its origin at 0 the box
    // matrix places them.
    const _sSerial::_sMatrix34 box = BoxMatrix(*matrix);
    _box.mtxLocal = box;
    _box.fPosX = 0.0f;
    _box.fPosY = 0.0f;
    VlmPutBoxText(_box, _text.text.getText());

    // The environment is needed because it supplies the sort group when the block names none.
    if (!_pFrameVertices || !g_pEnv)
        return;
    const PrimitiveState saved;
    _sPrimitive::uColorCurrent.color =
        _vlkPackColorBytes(p.s32(22), p.s32(23), p.s32(24), p.s32(25));
    // The vertices are centred on the origin, so the frame moves right and down by half the box to
    // cover the text. Its depth is 0.5 less than the text's.
    _sSerial::_sMatrix34 frame = box;
    frame.m[0][3] += _halfWidth;
    frame.m[1][3] -= _halfHeight;
    frame.m[2][3] += _box.fDepth - 0.5f;
    _sPrimitive::matrixCurrent = frame;
    _sPrimitive::usSortGroupCurrent = p.size() > kSORT_WORDS && p.s32(26) != -1
                                          ? uint16_t(p.s32(26))
                                          : g_pEnv->GetSortGroup();
    // Blending is switched on only when the frame's alpha is below 255.
    _sPrimitive::bEnableAlphaBlendCurrent = p.s32(25) <= 254;
    // The vertex count tells the two frame kinds apart: 4 points are the filled quad and 5 the
    // outline.
    _sPrimitive::drawPrimitive(_pFrameVertices, _frameVertexNum, 0,
                               _frameVertexNum == 4 ? kPRIMITIVE_TRIANGLE_STRIP
                                                    : kPRIMITIVE_LINE_STRIP,
                               kPOSITIONS_ONLY);
    saved.restore();
}
