/*
 * Shows a message dialog with up to four texts, an optional grey-out layer behind it and an
 * operation guide for yes/no questions. set stores the kind and texts, start opens the effects and
 * writes the texts, and setYes, setNo, setLeft and setRight move the choice. end only switches to
 * the closing animation and sets deadlines; update must keep running, as it stops the effects when
 * those pass. A deadline of kNO_TIME means that no close is pending.
 */
#include "ui/screens/cVeloMessageDialog.h"

#include <string>

#include "player/database/DatabaseText.h"
#include "app/TextHelpers.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloData.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/ScreenClock.h"
#include "text/sOlfFont.h"

namespace {

const char* const kMD_DIALOG_STEM = "Common_dialog_m";
const char* const kMD_GUIDE_STEM = "Common_inst_sel_dialog_m";

// Momlists of the dialog layouts: opening, the two choices, the two closings.
constexpr uint32_t kMD_MOMLIST_OPEN = 0;
constexpr uint32_t kMD_MOMLIST_YES = 1;
constexpr uint32_t kMD_MOMLIST_NO = 2;
constexpr uint32_t kMD_MOMLIST_CLOSE = 3;
constexpr uint32_t kMD_MOMLIST_CLOSE_NO = 4;

// Module codes of "Common_dialog_m".
constexpr long kMD_CODE_TITLE = 1;
constexpr long kMD_CODE_LINES = 2;

// What each kind shows.
enum class Texts : uint8_t { None, Title, TitleLine, TitleLines };
struct KindRow
{
    Texts texts;
    bool yesNo;
};
// Indexed by kind, which start also uses as the trunk number of the dialog layout, so a row's
// position must match its trunk.
const KindRow kMD_KIND_ROWS[cVeloMessageDialog::kKINDS] = {
    {Texts::Title, false},      // 0
    {Texts::Title, false},      // 1
    {Texts::Title, false},      // 2
    {Texts::TitleLine, false},  // 3
    {Texts::TitleLine, false},  // 4
    {Texts::TitleLines, false}, // 5
    {Texts::TitleLines, true},  // 6
    {Texts::Title, true},       // 7
    {Texts::TitleLines, false}, // 8
    {Texts::None, false},       // 9: the grey-out layer
    {Texts::Title, false},      // 10
};

// Guards the table above: kind comes from the caller as a plain number, so check it before
// indexing.
bool knownKind(int32_t kind)
{
    return kind >= 0 && kind < cVeloMessageDialog::kKINDS;
}

bool running(const cVeloEffect* effect)
{
    return effect && effect->registered;
}

void stop(cVeloEffect* effect)
{
    if (effect)
        effect->destroy();
}

} // namespace

cVeloMessageDialog::cVeloMessageDialog()
{
    // The effect copies its stem: the path buffer may be reused at once.
    guide = new cVeloEffect(VELO_GAMEPATH(kMD_GUIDE_STEM));
    dialog = new cVeloEffect(VELO_GAMEPATH(kMD_DIALOG_STEM));
    // A second effect on the dialog's own layout, so the grey-out trunk can run and close
    // independently of the dialog trunk.
    greyOut = new cVeloEffect(VELO_GAMEPATH(kMD_DIALOG_STEM));
}

cVeloMessageDialog::~cVeloMessageDialog()
{
    for (cVeloEffect** effect : {&guide, &dialog, &greyOut}) {
        stop(*effect);
        delete *effect;
        *effect = nullptr;
    }
}

void cVeloMessageDialog::set(const sDialogMsg& message)
{
    // The language is chosen here, when the message is set; entry 0 is the title and 1 to 3 are
    // the lines.
    const char* const* texts = isLanguageJapanese() ? message.japanese : message.english;
    set(message.kind, message.greyOut != 0, texts[0], texts[1], texts[2], texts[3]);
}

void cVeloMessageDialog::set(long newKind, bool wanted, const char* newTitle, const char* line1,
                             const char* line2, const char* line3)
{
    // The texts reach the screen at the next putTexts, but kind counts at once: set called on an
    // open dialog changes which closing list end picks.
    kind = int32_t(newKind);
    greyOutWanted = wanted ? 1 : 0;
    dbtext::copyCut(title, newTitle);
    dbtext::copyCut(message1, line1);
    dbtext::copyCut(message2, line2);
    dbtext::copyCut(message3, line3);
}

void cVeloMessageDialog::setTitle(const char* text)
{
    dbtext::copyCut(title, text);
    // Before start the text is only stored, and start writes it. The grey-out kind has no title to
    // write to.
    if (shown && knownKind(kind) && kind != kGREY_OUT_KIND)
        put(kMD_CODE_TITLE, -1, title);
}

void cVeloMessageDialog::setMessage(const char* line1, const char* line2, const char* line3)
{
    dbtext::copyCut(message1, line1);
    dbtext::copyCut(message2, line2);
    dbtext::copyCut(message3, line3);
    if (!shown || !knownKind(kind))
        return;
    if (kMD_KIND_ROWS[kind].texts == Texts::TitleLine)
        put(kMD_CODE_LINES, -1, message1);
    // Kind 7 has a title only, though it asks yes or no.
    if (kMD_KIND_ROWS[kind].texts == Texts::TitleLines) {
        put(kMD_CODE_LINES, 0, message1);
        put(kMD_CODE_LINES, 1, message2);
        put(kMD_CODE_LINES, 2, message3);
    }
}

void cVeloMessageDialog::put(long code, long element, const char* text)
{
    // An element of -1 stands for a single text, which is wrapped to the room left; 0 and up is a
    // row of a text array.
    if (element >= 0) {
        // The rows of a text array stand one pitch apart: a row broken in two would lie on the
        // next one, so the catalogue's rows are made to fit as they are.
        dialog->setOlfTextArrayEx(code, element, text, true);
        return;
    }
    // The module's text object stands at its place once the trunk has run (start switches the
    // momlist, which runs it); without the module the text goes in as it is.
    auto* module = dynamic_cast<cVlmOlfLaidText*>(dialog->getMom(code));
    // The room is the right edge minus the text's own x position, the translation in the matrix.
    // With an edge at 900 and text starting at 300, lines may be 600 wide.
    const std::string fitted =
        module ? wrapOlfText(module->font, text, long(kTEXT_RIGHT - module->font->mtxTransform.m[0][3]))
               : std::string(text);
    dialog->setOlfTextEx(code, fitted.c_str(), true);
}

void cVeloMessageDialog::putTexts()
{
    if (!knownKind(kind))
        return;
    const Texts texts = kMD_KIND_ROWS[kind].texts;
    if (texts == Texts::None)
        return;
    put(kMD_CODE_TITLE, -1, title);
    if (texts == Texts::TitleLine)
        put(kMD_CODE_LINES, -1, message1);
    if (texts == Texts::TitleLines) {
        put(kMD_CODE_LINES, 0, message1);
        put(kMD_CODE_LINES, 1, message2);
        put(kMD_CODE_LINES, 2, message3);
    }
}

uint32_t cVeloMessageDialog::closingMomlist() const
{
    const bool yesNo = knownKind(kind) && kMD_KIND_ROWS[kind].yesNo;
    // Kind 6 with NO closes with list 4 and with YES by list 3; kind 5 asks nothing and uses list
    // 3 whatever choice holds.
    return yesNo && choice == NO ? kMD_MOMLIST_CLOSE_NO : kMD_MOMLIST_CLOSE;
}

void cVeloMessageDialog::start()
{
    const int32_t clock = screen_clock::now();
    // A yes/no dialog brings the guide up or keeps it; another known kind sends a running guide
    // into its closing.
    if (knownKind(kind) && kMD_KIND_ROWS[kind].yesNo)
        startOperationGuide();
    else if (knownKind(kind) && running(guide)) {
        guide->swapMomlist(1, 0, kMD_MOMLIST_CLOSE, 1);
        guideCloseTime = screen_clock::after(clock, kCLOSE_MS);
    }

    if (running(dialog)) {
        dialog->destroy();
        // Drops the old dialog's deadline; otherwise update would stop the new dialog when it
        // passed.
        dialogCloseTime = kNO_TIME;
    }
    dialog->initialize(kind);
    dialog->swapMomlist(0, 0, kMD_MOMLIST_OPEN, 1);

    shown = 1;
    ending = 0;
    putTexts();

    // A grey-out left from the previous dialog is removed at once, with its deadline, and started
    // anew only if this message wants one.
    if (running(greyOut)) {
        greyOutCloseTime = kNO_TIME;
        greyOut->destroy();
    }
    if (greyOutWanted) {
        greyOut->initialize(kGREY_OUT_KIND);
        greyOut->swapMomlist(0, 0, kMD_MOMLIST_OPEN, 1);
    }
}

void cVeloMessageDialog::end()
{
    // shown stays set during the closing and falls when update stops the dialog, so setTitle and
    // setMessage still write meanwhile.
    if (!shown || !knownKind(kind) || kind == kGREY_OUT_KIND)
        return;
    const int32_t clock = screen_clock::now();
    const uint32_t closing = closingMomlist();
    dialog->swapMomlist(0, 0, closing, 1);
    dialogCloseTime = screen_clock::after(clock, kCLOSE_MS);
    putTexts();
    if (greyOutWanted && running(greyOut)) {
        greyOut->swapMomlist(0, 0, closing, 1);
        greyOutCloseTime = screen_clock::after(clock, kCLOSE_MS);
        // The request is used up: another start without a new set opens no grey-out.
        greyOutWanted = 0;
    }
    ending = 1;
    // The guide gets a deadline but no closing list here. If another yes/no dialog starts before
    // it passes, startOperationGuide clears it and the guide stays up.
    guideCloseTime = screen_clock::after(clock, kCLOSE_MS);
}

void cVeloMessageDialog::switchChoice()
{
    // The choice is already stored by the caller, even when no list can play. start does not reset
    // it, so the last answer carries over to the next dialog.
    if (!shown || !knownKind(kind) || !kMD_KIND_ROWS[kind].yesNo)
        return;
    dialog->swapMomlist(0, 0, choice == YES ? kMD_MOMLIST_YES : kMD_MOMLIST_NO, 1);
}

void cVeloMessageDialog::setYes()
{
    choice = YES;
    switchChoice();
}

void cVeloMessageDialog::setNo()
{
    choice = NO;
    switchChoice();
}

void cVeloMessageDialog::setLeft()
{
    // With two choices, left and right are the same toggle.
    choice = choice == YES ? NO : YES;
    switchChoice();
}

void cVeloMessageDialog::setRight()
{
    setLeft();
}

void cVeloMessageDialog::startOperationGuide()
{
    if (!guide)
        return;
    if (running(guide)) {
        // Wanted again while an earlier dialog's close is pending: the guide stays, open.
        if (guideCloseTime != kNO_TIME) {
            guideCloseTime = kNO_TIME;
            guide->swapMomlist(1, 0, kMD_MOMLIST_OPEN, 1);
        }
        return;
    }
    guide->initialize(0);
    guide->swapMomlist(1, 0, kMD_MOMLIST_OPEN, 1);
    guideCloseTime = kNO_TIME;
}

void cVeloMessageDialog::endOperationGuide()
{
    if (!running(guide))
        return;
    guide->swapMomlist(1, 0, kMD_MOMLIST_CLOSE, 1);
    guideCloseTime = screen_clock::after(screen_clock::now(), kCLOSE_MS);
}

void cVeloMessageDialog::destroyOperationGuide()
{
    // Stops the guide at once, without a closing animation; the deadline goes too, so that it
    // cannot hit a guide started later.
    guideCloseTime = kNO_TIME;
    stop(guide);
}

bool cVeloMessageDialog::isStartOperationGuide() const
{
    return running(guide);
}

void cVeloMessageDialog::endGreyout()
{
    if (!running(greyOut))
        return;
    // An unknown kind gives no closing list to play, but the layer is still stopped at the
    // deadline.
    if (knownKind(kind))
        greyOut->swapMomlist(0, 0, closingMomlist(), 1);
    greyOutCloseTime = screen_clock::after(screen_clock::now(), kCLOSE_MS);
    greyOutWanted = 0;
}

void cVeloMessageDialog::update(float)
{
    // One clock reading serves all three deadlines, so effects closed together by end are stopped
    // in the same update.
    const int32_t clock = screen_clock::now();
    if (guideCloseTime != kNO_TIME && screen_clock::reached(clock, guideCloseTime)) {
        guideCloseTime = kNO_TIME;
        stop(guide);
    }
    if (dialogCloseTime != kNO_TIME && screen_clock::reached(clock, dialogCloseTime)) {
        shown = 0;
        dialogCloseTime = kNO_TIME;
        stop(dialog);
    }
    if (greyOutCloseTime != kNO_TIME && screen_clock::reached(clock, greyOutCloseTime)) {
        greyOutCloseTime = kNO_TIME;
        stop(greyOut);
    }
}

void cVeloMessageDialog::destroy()
{
    // Stops everything without closing animations. The effect objects, texts and choice remain, so
    // start can be called again; the destructor deletes the effects.
    guideCloseTime = kNO_TIME;
    dialogCloseTime = kNO_TIME;
    greyOutCloseTime = kNO_TIME;
    stop(guide);
    stop(dialog);
    stop(greyOut);
    shown = 0;
}
