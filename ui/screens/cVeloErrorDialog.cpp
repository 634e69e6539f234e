/*
 * Fills and drives the error window. The set overloads only store a number and text pointers;
 * nothing reaches the layout until setparam writes them out. start and stop each switch the list
 * first and call setparam after it, so both animations run with the current texts. stop also
 * records the clock, and isEnd measures the closing time from that moment.
 */
#include "ui/screens/cVeloErrorDialog.h"

#include <cstdio>

#include "app/TextHelpers.h"
#include "player/sErrorMsg.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/ScreenClock.h"

namespace {

constexpr long kED_CODE_TITLE = 1;
constexpr long kED_CODE_NUMBER = 2;
constexpr long kED_CODE_LINES = 3;
constexpr uint32_t kED_MOMLIST_OPEN = 0;
constexpr uint32_t kED_MOMLIST_CLOSE = 3;

const char* orBlank(const char* text)
{
    // A blank replaces a null text, so a line that was not set still overwrites what the layout
    // showed before.
    return text ? text : " ";
}

} // namespace

cVeloErrorDialog::cVeloErrorDialog(const char* stem) : cVeloEffect(stem) {}

cVeloErrorDialog::~cVeloErrorDialog() = default;

void cVeloErrorDialog::set(long number, const sErrorMsg& message)
{
    const bool japanese = isLanguageJapanese();
    errorNumber = int32_t(number);
    for (int i = 0; i < 4; ++i)
        texts[i] = japanese ? message.japanese(i) : message.english(i);
}

void cVeloErrorDialog::set(long number, const char* text0, const char* text1, const char* text2,
                           const char* text3)
{
    errorNumber = int32_t(number);
    texts[0] = text0;
    texts[1] = text1;
    texts[2] = text2;
    texts[3] = text3;
}

void cVeloErrorDialog::set(const char* text0, const char* text1, const char* text2,
                           const char* text3)
{
    set(kNO_NUMBER, text0, text1, text2, text3);
}

void cVeloErrorDialog::clear()
{
    for (const char*& text : texts)
        text = nullptr;
    errorNumber = kNO_NUMBER;
    closeTime = kNO_TIME;
}

void cVeloErrorDialog::start()
{
    // Only the first start turns the dialog on. clear() leaves firstShow alone, so a later start
    // just replays the opening list.
    if (firstShow) {
        active = true;
        visible = true;
        firstShow = 0;
    }
    closeTime = kNO_TIME;
    swapMomlist(0, 0, kED_MOMLIST_OPEN, 1);
    setparam();
}

void cVeloErrorDialog::setparam()
{
    setOlfTextArrayEx(kED_CODE_TITLE, 0, orBlank(texts[0]), true);
    char number[32] = " ";
    // Numbers are padded to three digits: 7 gives "ERROR: 007" and 1234 gives "ERROR: 1234". Zero
    // and kNO_NUMBER leave the field blank.
    if (errorNumber > 0)
        std::snprintf(number, sizeof number, "ERROR: %03ld", long(errorNumber));
    setOlfTextArrayEx(kED_CODE_NUMBER, 0, number, true);
    // texts[0] is the title, so rows 0 to 2 take texts[1] to texts[3].
    for (int line = 0; line < 3; ++line)
        setOlfTextArrayEx(kED_CODE_LINES, line, orBlank(texts[line + 1]), true);
}

void cVeloErrorDialog::stop()
{
    swapMomlist(0, 0, kED_MOMLIST_CLOSE, 1);
    setparam();
    closeTime = screen_clock::now();
}

// Before stop() the close time is -1: the dialog counts as ended once the clock has passed 499.
bool cVeloErrorDialog::isEnd() const
{
    // The unsigned subtraction keeps the difference right when the clock wraps. After a stop at
    // 1000, a clock of 1500 is not yet the end, but 1501 is.
    return int32_t(uint32_t(screen_clock::now()) - uint32_t(closeTime)) > kCLOSE_MS;
}

cVeloErrorDialog* createErrorDialog()
{
    auto* dialog = new cVeloErrorDialog(VELO_GAMEPATH("Error_code_dialog_m"));
    dialog->initialize(0);
    dialog->active = false;
    dialog->visible = false;
    return dialog;
}

void disposeErrorDialog(cVeloErrorDialog* dialog)
{
    if (!dialog)
        return;
    dialog->destroy();
    delete dialog;
}
