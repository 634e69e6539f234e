#pragma once
// The body shared by _vlmOlfDraw2 and _vlmOlfDrawEx: a text converted to UCS-2 and measured only
// when a setter changed it, put as the converted wide text. The two classes differ in their
// record's word positions and in a few steps, which they choose through the Words table.
#include <cstdint>

#include "layout/SarithTextTable.h"
#include "ui/modules/VlmGameMom.h"
#include "ui/modules/VlmOlfText.h"

class _sOlfFont;

class cVlmOlfLaidText : public cVlmGameMom
{
public:
    // Word positions of the record; -1 for a value the class does not have.
    struct Words
    {
        int8_t fontSlot, staticTextNo, sortGroup, glyphWidth, glyphHeight, charSpacing,
            linePitch, align, boxAlign, bold, boldWeight, slant, yOffset, edge, edgeWidth,
            edgeRed, edgeGreen, edgeBlue, edgeIntensity, shadow, shadowOffsetX, shadowOffsetY,
            shadowRed, shadowGreen, shadowBlue, shadowAlpha, shadowIntensity, advanceX, advanceY;
    };

    cVlmOlfLaidText(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                    const Words& words);
    ~cVlmOlfLaidText() override;

    void _swapCallback(uint32_t swapped) override;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    void setTextSJIS(const char* text);
    // Copies without changing the encoding.
    void setText(const char* text);
    // A bad number disables the module and shows the empty text.
    void setStaticText(long no);
    // Hands the attribute word, glyph size, offsets, bold weight and edge to the text object.
    void setAttribute();

    _sOlfFont* font;
    sarith_text_table_morvane::SarithText staticText;
    char text[kVLM_TEXT_BYTES] = {};
    uint8_t snapToPixel = 1;
    int32_t encoding = kVLM_ENCODING_UTF8;
    uint16_t wideText[kVLM_TEXT_UNITS] = {};
    uint8_t textDirty = 1;
    uint8_t attributeDirty = 1;
    int32_t textBounds[4] = {}; // width, height, top, left as the text service measured them
    float textOffset[3] = {};

protected:
    int32_t s32(int8_t word) const { return word < 0 ? 0 : param().s32(uint32_t(word)); }
    float f32(int8_t word) const { return word < 0 ? 0.0f : param().f32(uint32_t(word)); }
    // The steps that differ: the shadow colours, the extra measures of the laid text, the
    // vertical anchor, and what follows the transform.
    virtual void shadowColors() = 0;
    virtual void afterMeasure() {}
    virtual void adjustAnchor(float& /*dy*/) {}
    virtual void afterTransform(ZrMatrix* /*matrix*/) {}
    virtual void extraOffset(float& /*ox*/, float& /*oy*/) const {}

    const Words& _words;

private:
    void layOut();
};
