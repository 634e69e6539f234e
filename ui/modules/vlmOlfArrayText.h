#pragma once
// _vlmOlfArrayText (2050): a fixed number of outline-font texts, each from the text table or set
// by the program, re-cached, measured and anchored every step.
#include "ui/modules/VlmOlfArray.h"

class _vlmOlfArrayText : public cVlmOlfArray
{
public:
    static constexpr uint32_t kPARAM_WORDS = 21;
    static uint32_t GetId() { return 2050; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmOlfArrayText(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // False for an index outside the elements; else a Shift-JIS text for element index.
    bool setTextArray(long index, const char* text);
    void setTextArrayClear();
    // Text-table entry no into element index; a bad number or index changes nothing.
    void setStaticText(long index, long no);

    // Words of the parameter record (and of an element record).
    enum : uint32_t {
        kSORT_GROUP = 2, kSTEP_X = 3, kSTEP_Y = 4, kGLYPH_WIDTH = 5, kGLYPH_HEIGHT = 6, kALIGN = 8,
        kBOLD = 9, kSLANT = 10, kEDGE = 11, kY_OFFSET = 12, kSHADOW = 13, kSHADOW_X = 14,
        kSHADOW_Y = 15, kSHADOW_RED = 16, kSHADOW_GREEN = 17, kSHADOW_BLUE = 18,
        kSHADOW_INTENSITY = 19, kELEMENT_LIST = 20,
    };
    enum : uint32_t {
        kE_STATIC_TEXT = 0, kE_POS_X = 2, kE_POS_Y = 3, kE_USE_SHARED = 4, kE_GLYPH_WIDTH = 7,
        kE_GLYPH_HEIGHT = 8, kE_ALIGN = 10, kE_BOLD = 11, kE_SLANT = 12, kE_EDGE = 13,
        kE_Y_OFFSET = 14, kE_SHADOW = 15,
    };
};
