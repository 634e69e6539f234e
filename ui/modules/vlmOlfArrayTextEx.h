#pragma once
// _vlmOlfArrayTextEx (2052): the text array with edge widths and colours and bold weights; it
// shows its table texts until the program first sets or clears a literal text, and literal
// texts only from then on. Every element is converted to UCS-2 and measured every step.
#include "ui/modules/VlmOlfArray.h"

class _vlmOlfArrayTextEx : public cVlmOlfArray
{
public:
    static constexpr uint32_t kPARAM_WORDS = 27;
    static uint32_t GetId() { return 2052; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmOlfArrayTextEx(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);

    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    bool setTextArray(long index, const char* text);
    void setTextArrayClear();
    // A bad number disables the module; a bad index is ignored.
    void setStaticText(long index, long no);

    struct sOlfWideEntry
    {
        uint16_t text[kVLM_TEXT_UNITS];
        int32_t bounds[4]; // width, height, top, left
    };
    std::vector<sarith_text_table_morvane::SarithText> staticTexts;
    std::vector<sOlfWideEntry> wideTexts;
    uint8_t literalMode = 0;
    std::vector<int32_t> staticEncodings;

    // Words of the parameter record (and of an element record).
    enum : uint32_t {
        kSORT_GROUP = 2, kSTEP_X = 3, kSTEP_Y = 4, kGLYPH_WIDTH = 5, kGLYPH_HEIGHT = 6, kALIGN = 8,
        kBOLD = 9, kBOLD_WEIGHT = 10, kSLANT = 11, kY_OFFSET = 12, kEDGE = 13, kEDGE_WIDTH = 14,
        kEDGE_RED = 15, kEDGE_GREEN = 16, kEDGE_BLUE = 17, kEDGE_INTENSITY = 18, kSHADOW = 19,
        kSHADOW_X = 20, kSHADOW_Y = 21, kSHADOW_RED = 22, kSHADOW_GREEN = 23, kSHADOW_BLUE = 24,
        kSHADOW_INTENSITY = 25, kELEMENT_LIST = 26,
    };
    enum : uint32_t {
        kE_STATIC_TEXT = 0, kE_POS_X = 2, kE_POS_Y = 3, kE_USE_SHARED = 4, kE_GLYPH_WIDTH = 7,
        kE_GLYPH_HEIGHT = 8, kE_ALIGN = 10, kE_BOLD = 11, kE_BOLD_WEIGHT = 12, kE_SLANT = 13,
        kE_Y_OFFSET = 14, kE_EDGE = 15, kE_EDGE_WIDTH = 16, kE_SHADOW = 17,
    };
};
