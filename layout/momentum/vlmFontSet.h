#pragma once
// Module 1000: one line of bitmap-font text from the leaf's text table at the leaf's position,
// no box, no line breaking, no markup; four corner colours and an optional drop shadow. The
// text is copied from the table when the module is made and laid out again at every draw inside
// the window, following the leaf's translation and the scale of its draw matrix.
//
// Parameter block (words): 0 text number, 1 x offset, 2 y offset (pixels), 3 depth offset,
// 4 opacity (0..1), 5 glyph scale x, 6 glyph scale y, 7 shadow (1 on), 8 to 11 colour lists of
// the top-left, top-right, bottom-left and bottom-right corners (first item: red, green, blue).
//
// Only a leaf bound to a text-table font gives a text; a text number outside its table, or no
// font manager in the current environment, disables the module for its life. Main thread only.
#include <cstdint>

#include "layout/SarithTextTable.h"
#include "layout/VlkMomBase.h"
#include "text/sFont.h"

class _vlmFontSet : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 12;
    static uint32_t GetID() { return 1000; }
    static uint32_t GetId() { return GetID(); }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmFontSet(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmFontSet() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingFinished(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsDisabled() const { return _disabled; }

    sarith_text_table_morvane::SarithText _text;
    _sFont _font;
    float _depthOffset = 0.0f;
    float _fontScale[2] = {1.0f, 1.0f}; // the glyph scales of the block
    int32_t _offset[2] = {0, 0};

private:
    // Kept apart from the state word: a restart clears that word's failed bit, and a text that
    // was not there at construction never comes back.
    bool _disabled = false;
};
