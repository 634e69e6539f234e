/*
 * Writes the operation panel's members into its layout modules, and creates and disposes of the
 * panel. A changed member reaches the layout at the next setparam().
 */
#include "ui/screens/cVeloOpInst.h"

#include "ui/layout/cVeloData.h"

namespace {

constexpr long kOI_CODE_BUTTONS = 1;
constexpr long kOI_CODE_ROWS = 2;
constexpr long kOI_CODE_TITLE = 3;
constexpr long kOI_DEFAULT_TITLE_TEXT = 31; // of the string pool
constexpr long kOI_NO_BUTTON_PATTERN = 3;

} // namespace

cVeloOpInst::cVeloOpInst(const char* stem) : cVeloEffect(stem) {}

cVeloOpInst::~cVeloOpInst() = default;

void cVeloOpInst::setparam()
{
    // A direct title text takes precedence over both pool numbers, so titleNumber2 is then
    // ignored. Without a second line, element 1 is not written and an earlier text there is not
    // cleared.
    if (titleText1) {
        setOlfTextArrayEx(kOI_CODE_TITLE, 0, titleText1, true);
        if (titleText2)
            setOlfTextArrayEx(kOI_CODE_TITLE, 1, titleText2, true);
    } else {
        setOlfTextArrayEx(kOI_CODE_TITLE, 0, titleNumber >= 0 ? long(titleNumber) : kOI_DEFAULT_TITLE_TEXT,
                          true);
        if (titleNumber2 >= 0)
            setOlfTextArrayEx(kOI_CODE_TITLE, 1, long(titleNumber2), true);
    }
    for (int row = 0; row < kROWS; ++row) {
        setPatternList(kOI_CODE_BUTTONS, row, buttonKind[row] >= 0 ? buttonKind[row] : kOI_NO_BUTTON_PATTERN,
                       true);
        if (rowTextNumber[row] >= 0)
            setOlfTextArray(kOI_CODE_ROWS, row, long(rowTextNumber[row]), true);
        else
            setOlfTextArray(kOI_CODE_ROWS, row, rowText[row] ? rowText[row] : " ", true);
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
