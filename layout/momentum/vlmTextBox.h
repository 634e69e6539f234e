#pragma once
// Module 1001: a text of the leaf's text table in a box (the engine's _sFontTextBox: markup,
// variables, line breaking and alignment). The box's size follows the scale of the leaf's draw
// matrix and its anchor the leaf's translation; it is aligned about the anchor by its alignment.
// A palette of 16 entries of four corner colours comes from the block, re-blended with the
// leaf's subColor whenever that colour changes; the variables come from the values the program
// recorded for the trunk, else from the table's defaults.
//
// Parameter block (words): 0 text number, 1 draw slot, 2 writing (1 vertical), 3 x offset,
// 4 y offset, 5 box width, 6 box height (pixels), 7 depth offset, 8 opacity (0..1), 9 glyph
// scale x, 10 glyph scale y, 11 line spacing, 12 letter spacing, 13 shadow (1 on), 14 alignment
// (0..8: column value % 3, row value / 3), 15 line-break rules (1 on), 16 leaf colour blend (0
// multiply, 1 add, 2 select by alpha), 17 to 32 palette entries (each: four corner colour lists).
//
// Only a leaf bound to a text-table font gives a text; a text number outside its table, or no
// font manager in the current environment, disables the module for its life. An alignment
// outside 0 to 8 places and lays out the box as 0. Main thread only.
#include <cstdint>

#include "layout/SarithTextTable.h"
#include "layout/VlkMomBase.h"
#include "text/sFontTextBox.h"

namespace _sFontDef {
struct Variant;
}

class _vlmTextBox : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 33;
    static constexpr uint32_t kPALETTE = 16;
    static uint32_t GetID() { return 1001; }
    static uint32_t GetId() { return GetID(); }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    // The number of palette entries text boxes take from their blocks (2 at start), for every
    // box made afterwards and every later re-blend.
    static void setColorPalleteMax(uint8_t max) { _colorPalleteMax = max; }
    static uint8_t getColorPalleteMax() { return _colorPalleteMax; }

    _vlmTextBox(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmTextBox() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingFinished(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsDisabled() const { return _disabled; }
    // The variables of the box: the trunk's recorded ones, or the module's own copy of the
    // table's defaults (then owned).
    static void TakeVariables(const _vlkLeafStatus* leaf, const _vlkTrunkStatus* trunk,
                              _sFontTextBox& box, _sFontDef::Variant*& own);

    sarith_text_table_morvane::SarithText _text;
    _sFontTextBox _box;
    _sFontDef::Variant* _pOwnVariables = nullptr;
    uint32_t _leafColor = 0xFFFFFFFFu;
    // The palette as read, before any re-blend.
    uint32_t _source[kPALETTE][4] = {};

private:
    static uint8_t _colorPalleteMax;
    bool _disabled = false;
};
