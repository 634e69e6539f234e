/*
 * Keeps a mode and six text pointers, then writes them to the layout in a separate step: set only
 * fills the fields, and the layout changes when setparam runs. setparam can also blank the window
 * without losing the stored texts. createCardDialog and disposeCardDialog are the two ends of the
 * window's lifetime.
 */
#include "ui/screens/cVeloCardDialog.h"

#include "app/TextHelpers.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/sDialogMsg.h"

namespace {

constexpr long kCD_CODE_TITLE = 1;
constexpr long kCD_CODE_LINES = 2;
constexpr long kCD_CODE_MODE = 3;
constexpr long kCD_DEFAULT_TITLE_TEXT = 2; // of the layout's string pool

} // namespace

cVeloCardDialog::cVeloCardDialog(const char* stem) : cVeloEffect(stem) {}

cVeloCardDialog::~cVeloCardDialog() = default;

void cVeloCardDialog::set(long newMode, const char* title, const char* line1, const char* line2,
                          const char* line3, const char* line4, const char* line5)
{
    mode = int32_t(newMode);
    const char* given[6] = {title, line1, line2, line3, line4, line5};
    for (int i = 0; i < 6; ++i)
        texts[i] = given[i];
}

void cVeloCardDialog::set(long newMode, const sMsgLangSet& message)
{
    // The language is read at this moment; a later switch shows only after another set.
    const char* const* t = isLanguageJapanese() ? message.japanese : message.english;
    set(newMode, t[0], t[1], t[2], t[3], t[4], t[5]);
}

void cVeloCardDialog::setparam(bool fill)
{
    setPatternList(kCD_CODE_MODE, 0, mode, true);
    // A null title, or fill being false, falls back to the pool's own title; the integer argument
    // selects a pool entry instead of a string.
    if (texts[0] && fill)
        setOlfTextEx(kCD_CODE_TITLE, texts[0], true);
    else
        setOlfTextEx(kCD_CODE_TITLE, kCD_DEFAULT_TITLE_TEXT, true);
    if (!fill) {
        for (long line = 0; line < 5; ++line)
            setOlfTextArrayEx(kCD_CODE_LINES, line, " ", true);
        return;
    }
    for (long line = 0; line < 5; ++line) {
        // Entry 0 is the title, so slot 0 takes texts[1] and slot 4 takes texts[5]. A null line is
        // written as a space, which clears what the slot showed before.
        const char* text = texts[line + 1];
        setOlfTextArrayEx(kCD_CODE_LINES, line, text ? text : " ", true);
    }
}

cVeloCardDialog* createCardDialog()
{
    auto* dialog = new cVeloCardDialog(VELO_GAMEPATH("Common_dialog_m"));
    dialog->initialize(cVeloCardDialog::kTRUNK);
    dialog->active = false;
    dialog->visible = false;
    return dialog;
}

void disposeCardDialog(cVeloCardDialog* dialog)
{
    if (!dialog)
        return;
    dialog->destroy();
    delete dialog;
}
