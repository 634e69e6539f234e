#pragma once
// Module 1002: a text box fixed when the module is made (size, anchor, alignment and glyph scale
// from the block), turned and scaled each frame by the leaf's draw matrix about its anchor.
// Newer blocks add fitting and word-wrap switches, a filled or outlined frame behind the text,
// drawn through the engine's immediate primitive state, and a sort group.
//
// Parameter block (words): 0 text number, 1 draw slot, 2 writing (1 vertical), 3 anchor x,
// 4 anchor y, 5 width, 6 height (pixels), 7 depth, 8 opacity (0..1), 9 glyph scale x, 10 glyph
// scale y, 11 line spacing, 12 letter spacing, 13 shadow (1 on), 14 alignment (0..8), 15 line-
// break rules (1 on), 16 leaf colour blend, 17 palette list (items: twelve s32, red, green, blue
// of the four corners). With more than 25 words: 18 fit to width, 19 fit height too, 20 word
// wrap, 21 frame kind (0 none, 1 filled, 2 outline), 22 to 25 frame red, green, blue, alpha
// (0..255); with more than 26: 26 sort group (-1 the defaults).
//
// The frame is drawn with the engine's current primitive colour, matrix, sort group and alpha
// switch, which the module puts back afterwards so that nothing drawn later inherits them.
// Failures as in _vlmTextBox. Main thread only.
#include <cstdint>

#include "layout/SarithTextTable.h"
#include "layout/VlkMomBase.h"
#include "text/sFontTextBox.h"

namespace _sFontDef {
struct Variant;
}

class _vlmTextBoxEasy : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 18;
    static constexpr uint32_t kPALETTE = 16;
    static uint32_t GetID() { return 1002; }
    static uint32_t GetId() { return GetID(); }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmTextBoxEasy(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmTextBoxEasy() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingFinished(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool IsDisabled() const { return _disabled; }
    // The 3x4 matrix that places the box for a draw matrix.
    _sSerial::_sMatrix34 BoxMatrix(const ZrMatrix& draw) const;

    sarith_text_table_morvane::SarithText _text;
    _sFontTextBox _box;
    _sFontDef::Variant* _pOwnVariables = nullptr;
    uint32_t _leafColor = 0xFFFFFFFFu;
    float* _pFrameVertices = nullptr; // 4 or 5 points of x, y, z; null without a frame
    uint32_t _frameVertexNum = 0;
    int32_t _boxX = 0;
    int32_t _boxY = 0;
    int32_t _anchorOffsetX = 0;
    int32_t _anchorOffsetY = 0;
    float _halfWidth = 0.0f;
    float _halfHeight = 0.0f;
    uint32_t _source[kPALETTE][4] = {};
    uint32_t _paletteNum = 0;

private:
    bool _disabled = false;
};
