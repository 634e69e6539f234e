/*
 * Shows a leaf's table text in a box that is sized and placed afresh at each draw. The constructor
 * reads the parameter block into _box and keeps an untinted palette in _source; TakeVariables,
 * also used by _vlmTextBoxEasy, adds the variables. ExecCalling1st then sets the draw bit, and
 * DrawCallingNow tints the palette, derives size and position from the matrix and passes _box to
 * VlmPutBoxText. If the text could not be taken, _disabled makes the draw return at once.
 */
#include "layout/momentum/vlmTextBox.h"

#include <cmath>
#include <new>

#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmText.h"
#include "text/Lib_sFontDef.h"

using sarith_text_table_morvane::SarithTextTable;

uint8_t _vlmTextBox::_colorPalleteMax = 2;

namespace {

constexpr uint32_t kFIRST_PALETTE_WORD = 17;

} // namespace

_vlkMomBase* _vlmTextBox::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTextBox>(trunk, branch, leaf);
}

// Recorded values are borrowed from the table, while copied defaults are handed over through own.
// The caller passes own as null and later frees it with delete[]; box stays untouched when there
// is nothing to give.
void _vlmTextBox::TakeVariables(const _vlkLeafStatus* leaf, const _vlkTrunkStatus* trunk,
                                _sFontTextBox& box, _sFontDef::Variant*& own)
{
    const SarithTextTable* table = VlmLeafTextTable(leaf);
    if (!table)
        return;
    if (table->_mapUserData) {
        auto found = table->_mapUserData->find(trunk);
        if (found != table->_mapUserData->end() && found->second) {
            uint32_t count = 0;
            if (table->_mapUserDataCount) {
                auto n = table->_mapUserDataCount->find(trunk);
                // A trunk with recorded values but no recorded count gets zero variables; it does
                // not fall back to the defaults.
                if (n != table->_mapUserDataCount->end())
                    count = n->second;
            }
            box.pVariables = found->second;
            box.ulVariableNum = count;
            return;
        }
    }
    const int n = table->getDefaultDataCount();
    if (n <= 0)
        return;
    own = new (std::nothrow) _sFontDef::Variant[size_t(n)];
    if (!own)
        return;
    for (int i = 0; i < n; ++i) {
        // The table's own values: a string stays the table's text, which outlives the module.
        const _sFontDef::Variant& value = table->_vecDefaultData[i].value;
        own[i].type = value.type;
        if (uint32_t(value.type) <= 3)
            own[i].uValue = value.uValue;
        if (value.type == _sFontDef::kTYPE_STRING)
            own[i].pString = value.pString;
    }
    box.pVariables = own;
    box.ulVariableNum = uint32_t(n);
}

_vlmTextBox::_vlmTextBox(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    const VlkMomParamView& p = param();
    if (!VlmTakeText(leaf, p.s32(0), _text, _box)) {
        _disabled = true;
        _state |= kSTATE_FAILED;
    }
    VlmTakeBoxLayout(p, _box);

    const uint32_t alpha = _vlkUnitToByte(p.f32(8));
    // With a maximum of 2, entries 0 and 1 come from words 17 and 18, and entries 2 to 15 become
    // white at the box's opacity.
    for (uint32_t i = 0; i < kPALETTE; ++i) {
        // Entries from the maximum on are never followed.
        const VlmRef corners = i < _colorPalleteMax ? VlmRef::at(p, kFIRST_PALETTE_WORD + i).data()
                                                    : VlmRef();
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t colour = i < _colorPalleteMax
                                        ? VlmFirstItemColor(corners.deref(c), alpha)
                                        : alpha << 24 | 0x00FFFFFFu;
            _source[i][c] = colour;
            _box.aPalette[i][c] = colour;
        }
    }
    TakeVariables(leaf, trunk, _box, _pOwnVariables);
    // A leaf colour that packs to this value skips the blend, so the palette is drawn as read.
    _leafColor = 0xFFFFFFFFu;
}

_vlmTextBox::~_vlmTextBox()
{
    delete[] _pOwnVariables;
    _pOwnVariables = nullptr;
    _state |= kSTATE_ENDED;
}

void _vlmTextBox::ExecCalling1st(ZrMatrix*, float)
{
    _state |= kSTATE_RUNNING;
    _stateBits |= kDRAW;
}

void _vlmTextBox::ExecCallingFinished(ZrMatrix*, float)
{
    _state |= kSTATE_ENDED;
}

void _vlmTextBox::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (_disabled || !matrix || !_box.pFontManager)
        return;
    const VlkMomParamView& p = param();
    const OvColorReal& c = _pLeafStatus ? _pLeafStatus->subColor : OvColorReal{1, 1, 1, 1};
    const uint32_t leaf = _vlkPackColorUnit(c.r, c.g, c.b, c.a);
    if (leaf != _leafColor) {
        _leafColor = leaf;
        // The maximum is a byte and can reach 255, but the arrays hold 16 entries.
        const uint32_t n = _colorPalleteMax < kPALETTE ? _colorPalleteMax : kPALETTE;
        // Blending starts from _source so that successive leaf colours do not pile up in aPalette.
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t k = 0; k < 4; ++k)
                _box.aPalette[i][k] = VlmBlendLeafColor(_source[i][k], leaf, p.s32(16));
    }

    const auto& m = matrix->m;
    // The length of a matrix column is the scale along that axis whatever the rotation; a width of
    // 200 with sx 1.5 gives 300.
    const float sx = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
    const float sy = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]);
    const int32_t w = _vlkTruncS32(float(p.s32(5)) * sx);
    const int32_t h = _vlkTruncS32(float(p.s32(6)) * sy);
    if (w == 0 || h == 0)
        return;
    _box.fWidth = float(w);
    _box.fHeight = float(h);
    _box.fScaleX = sx * p.f32(9);
    _box.fScaleY = sy * p.f32(10);

    TzVector t;
    ZrMatrixGetTranslate(&t, matrix);
    int32_t x = _vlkWrapAdd(_vlkTruncS32(t.x), p.s32(3));
    int32_t y = _vlkWrapAdd(_vlkTruncS32(t.y), p.s32(4));
    const int32_t alignment = p.s32(14);
    // Alignment 5 is column 2, row 1: x moves left by the whole width and y up by half the height.
    if (alignment >= 0 && alignment <= 8) {
        const int32_t column = alignment % 3, row = alignment / 3;
        if (column == 1)
            x = _vlkWrapAdd(x, -_vlkTruncS32(float(w) * 0.5f));
        else if (column == 2)
            x = _vlkWrapAdd(x, int32_t(0u - uint32_t(w)));
        if (row == 1)
            y = _vlkWrapAdd(y, _vlkTruncS32(float(h) * 0.5f));
        else if (row == 2)
            y = _vlkWrapAdd(y, h);
    }
    _box.fDepth = p.f32(7) + t.z;
    _box.fPosX = float(x);
    _box.fPosY = float(y);
    VlmPutBoxText(_box, _text.text.getText());
}
