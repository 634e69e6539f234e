/*
 * Runs a two-choice dialog whose look is wholly table driven: the type picks a row of module
 * lists, and the choice and the step pick the column. Calls run from initialize through
 * startDialog, the item setters and decideDialog to endDialog, with destroy freeing the effect.
 * Every layout change goes through show, which ignores steps a type does not have. The operation
 * guide of the shared message dialog starts with the dialog and ends at the decision or the end.
 */
#include "ui/screens/cVeloContinueDialog.h"

#include "app/TextHelpers.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace {

constexpr long kCT_CODE_COINS = 1;
constexpr long kCT_CODE_TEXT = 2;
constexpr uint32_t kCT_MOMLIST_CREDIT_WAIT = 6;
constexpr uint32_t kCT_MOMLIST_CREDITED = 17;
// Kept out of the range of real list numbers, so show can tell "leave the layout alone" from list
// 0, which is a valid opening list.
constexpr uint32_t kCT_NONE = 0xFFFFFFFFu; // the type does not change the layout

// Momlists of each type: opening, left item, right item, decided left, decided right.
struct TypeRow
{
    uint32_t open, left, right, decidedLeft, decidedRight;
};
// Indexed by the type itself, so the row order must match the type values. For example, type 3
// with the right item goes from list 12 to 14, and to 16 when decided.
const TypeRow kCT_TYPES[cVeloContinueDialog::TYPE_COUNT] = {
    {0, 1, 2, 3, 4},              // 0
    {5, kCT_NONE, kCT_NONE, kCT_NONE, kCT_NONE}, // 1: the coin counter
    {7, 8, 9, 10, 11},            // 2
    {12, 13, 14, 15, 16},         // 3
    {7, 8, 9, 10, 11},            // 4
    {0, 1, 2, 3, 4},              // 5: online battle inquiry
    {0, 1, 2, 3, 4},              // 6: in-store battle inquiry
};

// The texts of the two inquiries: left item (go on waiting), right item (end the game), by
// inquiry; the Japanese ones in UTF-8 here, shown in Shift-JIS.
const char* const kCT_INQUIRY_JAPANESE[4] = {"全国対戦受付を続けます", "ゲームを終了します",
                                             "店内対戦受付を続けます", "ゲームを終了します"};
// Same order as the Japanese table, since one index serves both.
const char* const kCT_INQUIRY_ENGLISH[4] = {"Continuing Online Battle Inquiry.", "Game Over",
                                            "Continuing In-store Battle Inquiry.", "Game Over"};

bool isInquiry(int32_t type)
{
    return type == cVeloContinueDialog::TYPE_NET_INQUIRY
        || type == cVeloContinueDialog::TYPE_STORE_INQUIRY;
}

const char* inquiryText(int32_t type, uint8_t item)
{
    // Converted to Shift-JIS once, on the first call, and kept for the rest of the run, so the
    // returned pointers stay valid after the dialog has ended.
    static const SjisTexts<4> japanese(kCT_INQUIRY_JAPANESE);
    // Two texts per inquiry, left before right: the in-store inquiry with the right item gives 1 *
    // 2 + 1 = 3, "Game Over". Callers check isInquiry first, because a lower type would wrap to a
    // huge index.
    const size_t index = size_t(type - cVeloContinueDialog::TYPE_NET_INQUIRY) * 2 + (item ? 1 : 0);
    return isLanguageJapanese() ? japanese[index] : kCT_INQUIRY_ENGLISH[index];
}

cVeloMessageDialog* sharedDialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

} // namespace

void cVeloContinueDialog::initialize(bool timeAttack)
{
    effect = new cVeloEffect(VELO_GAMEPATH(timeAttack ? "T080_continue_m" : "Mode_continue_m"));
    effect->initialize(0);
    effect->active = false;
    effect->visible = false;
}

void cVeloContinueDialog::show(uint32_t momlist, const char* text)
{
    // A skipped list skips the text too.
    if (!effect || momlist == kCT_NONE)
        return;
    effect->swapMomlist(0, 0, momlist, 1);
    // Null leaves the text code as it is; types other than the inquiries pass null.
    if (text)
        effect->setOlfTextEx(kCT_CODE_TEXT, text, true);
}

void cVeloContinueDialog::startDialog(int32_t dialogType)
{
    type = dialogType;
    if (!effect)
        return;
    effect->active = true;
    effect->visible = true;
    // An unknown type leaves the effect visible but gets no opening list, no shown mark and no
    // guide.
    if (type < 0 || type >= TYPE_COUNT)
        return;
    // The choice is not reset here; an inquiry opens with the text of whichever item is already
    // set.
    show(kCT_TYPES[type].open, isInquiry(type) ? inquiryText(type, choice) : nullptr);
    shown = 1;
    if (cVeloMessageDialog* dialog = sharedDialog())
        dialog->startOperationGuide();
}

void cVeloContinueDialog::showItem()
{
    if (type < 0 || type >= TYPE_COUNT)
        return;
    const TypeRow& row = kCT_TYPES[type];
    // For the coin counter type both columns are kCT_NONE, so the choice is recorded but nothing
    // on screen moves.
    show(choice == LEFT ? row.left : row.right, isInquiry(type) ? inquiryText(type, choice) : nullptr);
}

void cVeloContinueDialog::setLeftItem()
{
    choice = LEFT;
    showItem();
}

void cVeloContinueDialog::setRightItem()
{
    choice = RIGHT;
    showItem();
}

void cVeloContinueDialog::decideDialog()
{
    if (type >= 0 && type < TYPE_COUNT) {
        const TypeRow& row = kCT_TYPES[type];
        show(choice == LEFT ? row.decidedLeft : row.decidedRight,
             isInquiry(type) ? inquiryText(type, choice) : nullptr);
    }
    // Outside the range check, so the guide ends whatever the type is.
    if (cVeloMessageDialog* dialog = sharedDialog())
        dialog->endOperationGuide();
}

void cVeloContinueDialog::endDialog()
{
    if (effect)
        effect->destroy();
    shown = 0;
    if (cVeloMessageDialog* dialog = sharedDialog())
        dialog->endOperationGuide();
}

void cVeloContinueDialog::inCredit(bool credited)
{
    // These two lists lie outside the type table and are switched whatever type is current.
    show(credited ? kCT_MOMLIST_CREDITED : kCT_MOMLIST_CREDIT_WAIT, nullptr);
}

void cVeloContinueDialog::setCoinLeft(long coins)
{
    // The counter belongs to the credit type's display, so a count arriving under another type is
    // dropped.
    if (effect && type == TYPE_CREDIT)
        effect->setCounterDraw(kCT_CODE_COINS, coins);
}

void cVeloContinueDialog::destroy()
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}
