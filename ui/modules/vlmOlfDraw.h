#pragma once
// _vlmOlfDraw (2046): one outline-font text in its leaf, from the layout's text table or set by
// the program, re-measured and anchored every step and put in the leaf's colour times the
// program's tint (white until it sets one: an item shown dimmed).
#include <cstdint>

#include "layout/SarithTextTable.h"
#include "ui/modules/VlmGameMom.h"
#include "ui/modules/VlmOlfText.h"

class _sOlfFont;

class _vlmOlfDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 19;
    static uint32_t GetId() { return 2046; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmOlfDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmOlfDraw() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // A literal Shift-JIS text.
    void setTextSJIS(const char* text);
    // Text-table entry `no`; a bad number disables the module and keeps the last entry taken.
    void setStaticText(long no);

    _sOlfFont* font;
    sarith_text_table_morvane::SarithText staticText;
    char text[kVLM_TEXT_BYTES] = {};
    uint8_t snapToPixel = 1;
    int32_t encoding = kVLM_ENCODING_UTF8;
    float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // Words of the parameter record (and of an element record).
    enum : uint32_t {
        kFONT_SLOT = 1,
        kSTATIC_TEXT = 2,
        kSORT_GROUP = 3,
        kGLYPH_WIDTH = 4,
        kGLYPH_HEIGHT = 5,
        kALIGN = 7,
        kBOLD = 8,
        kSLANT = 9,
        kEDGE = 10,
        kY_OFFSET = 11,
        kSHADOW = 12,
        kSHADOW_X = 13,
        kSHADOW_Y = 14,
        kSHADOW_RED = 15,
        kSHADOW_GREEN = 16,
        kSHADOW_BLUE = 17,
        kSHADOW_INTENSITY = 18,
    };
};
