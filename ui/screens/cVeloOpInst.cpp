#include "ui/screens/cVeloOpInst.h"

#include "ui/layout/cVeloData.h"

namespace {

constexpr long kCODE_BUTTONS = 1;
constexpr long kCODE_ROWS = 2;
constexpr long kCODE_TITLE = 3;
constexpr long kDEFAULT_TITLE_TEXT = 31; // of the string pool
constexpr long kNO_BUTTON_PATTERN = 3;

} // namespace

cVeloOpInst::cVeloOpInst(const char* stem) : cVeloEffect(stem) {}

cVeloOpInst::~cVeloOpInst() = default;

void cVeloOpInst::setparam()
{
    if (titleText1) {
        setOlfTextArrayEx(kCODE_TITLE, 0, titleText1, true);
        if (titleText2)
            setOlfTextArrayEx(kCODE_TITLE, 1, titleText2, true);
    } else {
        setOlfTextArrayEx(kCODE_TITLE, 0, titleNumber >= 0 ? long(titleNumber) : kDEFAULT_TITLE_TEXT,
                          true);
    }
    for (int row = 0; row < kROWS; ++row) {
        setPatternList(kCODE_BUTTONS, row, buttonKind[row] >= 0 ? buttonKind[row] : kNO_BUTTON_PATTERN,
                       true);
        if (rowTextNumber[row] >= 0)
            setOlfTextArray(kCODE_ROWS, row, long(rowTextNumber[row]), true);
        else
            setOlfTextArray(kCODE_ROWS, row, rowText[row] ? rowText[row] : " ", true);
    }
}

cVeloOpInst* createOpInst()
{
    auto* panel = new cVeloOpInst(VELO_GAMEPATH("Common_basic_m"));
    panel->initialize(cVeloOpInst::kTRUNK);
    panel->active = false;
    panel->visible = false;
    return panel;
}

void disposeOpInst(cVeloOpInst* panel)
{
    if (!panel)
        return;
    panel->destroy();
    delete panel;
}
