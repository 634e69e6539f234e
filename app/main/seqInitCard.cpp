/*
 * Brings the card unit up one tick at a time and, if needed, guides one cleaning. tickInitialize
 * either ends the step at once or picks a cleaning state. The cleaning states use stateCount as
 * their inner step, relying on it being 0 on entry, and timeMark as the start of the current wait.
 * A failed cleaning passes through CleanError, and the cleaning roads meet in finish(), whose Exit
 * state restores the initializing dialog before kill().
 */
#include "app/main/seqInitCard.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "app/main/BootDialog.h"
#include "app/main/cApplication.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "player/cCardIF.h"

namespace {

// Message dialog kinds of the cleaning screens.
constexpr long kKIND_SINGLE = 1;   // one line, "cleaning"
constexpr long kKIND_NOTICE = 3;   // a title and a line
constexpr long kKIND_GUIDANCE = 5; // a title and three lines

// Notice screens pass only title and line1 to the dialog, so their other lines may be null. The
// guidance screen passes all four, so its entries need every line filled.
struct CleaningTexts
{
    const char* title;
    const char* line1;
    const char* line2;
    const char* line3;
};

// Japanese, English.
const CleaningTexts kStockerGuide[2] = {
    {"カードストッカーのクリーニングが必要です",
     "　$x[12]ストッカーに格納されているICカードを全て取り除き、クリーニングカードと重りをセットして$x",
     "　$x[12]ください。準備が出来たらスタートボタンを押しながらテストボタンを押してください。$x",
     "　$x[12](ビューチェンジボタンでキャンセルできます)$x"},
    {"Card Stocker Cleaning",
     "　$x[12]Need to clean card stocker. Remove all IC card from stocker, place$x",
     "　$x[12]the cleaning card and weight. Holding Start button and Press TEST$x",
     "　$x[12]button to start. (Press VIEW button to cancel)$x"},
};
const char* const kCleaning[2] = {"クリーニング中です", "Cleaning..."};
const CleaningTexts kStockerDone[2] = {
    {"完了しました", "ICカードをストッカーに戻してください", nullptr, nullptr},
    {"Finished", "Restock the IC cards.", nullptr, nullptr},
};
const CleaningTexts kPrinterGuide[2] = {
    {"カードユニットクリーニング", "前面挿入口からクリーニングカードを挿入してください", nullptr,
     nullptr},
    {"Require for Printer Cleaning", "Insert a cleaning card from loading slot.", nullptr, nullptr},
};
const char* const kFinished[2] = {"完了しました", "Finished"};
// The error screen has no English form.
constexpr const char* kCancelling = "キャンセルします";

cBookKeeping* cardBookKeeping()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getBookKeeping() : nullptr;
}

void saveCardBackup()
{
    cSystem* machine = cSystem::_pInstance;
    if (cBackup* backup = machine ? machine->getBackup() : nullptr)
        backup->update();
}

// The unsigned subtraction keeps the result right when the clock passes the int32_t limit: mark
// 0x7FFFFFF0 and now 0x80000010 give 0x20, that is 32 ms.
int32_t cardElapsedSince(int32_t mark)
{
    return int32_t(uint32_t(cTimer::now()) - uint32_t(mark));
}

} // namespace

void seqInitCard::makeName()
{
    setName("InitCard");
}

// The number is padded to three digits, so 7 ends the line with (007) and 1234 with (1234).
// snprintf cuts the text at size and still terminates it.
void seqInitCard::formatError(char* out, unsigned long size, long number)
{
    std::snprintf(out, size, "エラーが発生しました(%03ld)", number);
}

bool seqInitCard::english()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine && machine->isEnglish();
}

void seqInitCard::onCreate(void*)
{
    result = 0;
    changeState(Initialize);
}

void seqInitCard::onTick(void*)
{
    switch (state) {
    case Initialize:
        tickInitialize();
        break;
    case CleanStocker:
        tickCleanStocker();
        break;
    case CleanPrinter:
        tickCleanPrinter();
        break;
    case CleanError:
        tickCleanError();
        break;
    case Exit:
        tickExit();
        break;
    default:
        break;
    }
}

void seqInitCard::finish()
{
    result = 1;
    changeState(Exit);
}

void seqInitCard::tickInitialize()
{
    cCardIF* card = Card();
    // While start-up is unfinished the state stays put and the next tick polls again. Without a
    // card interface this falls through to the test below, which ends the step.
    if (card && !card->initPolling(long(cTimer::now())))
        return;
    const cApplication* app = cApplication::pInst;
    // These roads and the "nothing to clean" road call kill() directly, not finish(), because no
    // cleaning screen has replaced the dialog yet.
    if (!card || !card->unitEnabled || (app && app->testMode)) {
        result = 1;
        kill();
        return;
    }
    const cBookKeeping* record = cardBookKeeping();
    if (record && record->doesNeedRollerCleaning()) {
        changeState(CleanPrinter);
    } else if (record && record->doesNeedStockerCleaning()) {
        changeState(CleanStocker);
    } else {
        result = 1;
        kill();
    }
}

void seqInitCard::tickCleanStocker()
{
    const int language = english() ? 1 : 0;
    cCardIF* card = Card();
    switch (stateCount) {
    case 0: {
        stateCount = 1;
        cUi::lightPatternMask[0] = kVIEW_CHANGE_LAMP;
        cUi::restartLightPattern();
        const CleaningTexts& t = kStockerGuide[language];
        boot_dialog::show(kKIND_GUIDANCE, t.title, t.line1, t.line2, t.line3);
        timeMark = cTimer::now();
        break;
    }
    case 1: {
        if (cardElapsedSince(timeMark) < kSTOCKER_ARM_MS)
            break;
        const cUi* input = cUi::pInstance;
        // Cancel is tested before the start combination, so it wins when both come on one tick.
        // The stocker record is not reset here, so cancelling does not count as a cleaning.
        if (input && input->checkTrg(cUi::KEY_VIEW_CHANGE)) {
            cUi::lightPatternMask[0] = 0;
            cUi::lightPatternMask[1] = 0;
            boot_dialog::close();
            finish();
            break;
        }
        // Start and the test switch are read as held states, so the order in which they are
        // pressed does not matter; both must be down on the same tick.
        if (!input || !input->checkSts(cUi::KEY_START) || !input->isTestSwitchOn())
            break;
        if (!card || !card->setCleanStocker()) {
            finish();
            break;
        }
        boot_dialog::show(kKIND_SINGLE, kCleaning[language]);
        stateCount = 2;
        break;
    }
    case 2: {
        // Zero means still cleaning, a negative answer failed and a positive one finished. A
        // missing card interface counts as a failure, so this wait cannot hang on it.
        const int answer = card ? card->waitCleaning() : -1;
        if (answer == 0)
            break;
        if (answer < 0) {
            changeState(CleanError);
            break;
        }
        const CleaningTexts& t = kStockerDone[language];
        boot_dialog::show(kKIND_NOTICE, t.title, t.line1);
        // The record is reset before saveCardBackup, so that the backup update runs with the
        // cleaning already noted.
        if (cBookKeeping* record = cardBookKeeping())
            record->resetStockerCleaned();
        saveCardBackup();
        timeMark = cTimer::now();
        stateCount = 3;
        break;
    }
    default:
        // The lamp pattern keeps blinking on this road until the next screen sets its own.
        if (cardElapsedSince(timeMark) >= kSTOCKER_DONE_MS) {
            boot_dialog::close();
            finish();
        }
        break;
    }
}

void seqInitCard::tickCleanPrinter()
{
    const int language = english() ? 1 : 0;
    cCardIF* card = Card();
    switch (stateCount) {
    case 0: {
        stateCount = 1;
        const CleaningTexts& t = kPrinterGuide[language];
        boot_dialog::show(kKIND_NOTICE, t.title, t.line1);
        break;
    }
    case 1:
        // Asked for on the tick after the guide is shown. If the unit refuses, the step ends
        // through finish() with the roller record untouched, and no error screen appears.
        if (!card || !card->setCleanPrinter()) {
            finish();
            break;
        }
        stateCount = 2;
        break;
    case 2: {
        const int answer = card ? card->waitCleaning() : -1;
        if (answer == 0)
            break;
        if (answer < 0) {
            changeState(CleanError);
            break;
        }
        boot_dialog::show(kKIND_SINGLE, kFinished[language]);
        if (cBookKeeping* record = cardBookKeeping())
            record->resetRollerCleaned();
        saveCardBackup();
        timeMark = cTimer::now();
        stateCount = 3;
        break;
    }
    default:
        if (cardElapsedSince(timeMark) >= kPRINTER_DONE_MS) {
            boot_dialog::close();
            finish();
        }
        break;
    }
}

void seqInitCard::tickCleanError()
{
    // The error number is read once, on the first tick, and errorLine keeps the formatted text as
    // a member, so the buffer outlives this call.
    if (stateCount == 0) {
        stateCount = 1;
        const cCardIF* card = Card();
        formatError(errorLine, sizeof errorLine, card ? long(card->errorNumber) : 0L);
        boot_dialog::show(kKIND_NOTICE, errorLine, kCancelling);
        timeMark = cTimer::now();
        return;
    }
    if (cardElapsedSince(timeMark) >= kERROR_MS) {
        boot_dialog::close();
        finish();
    }
}

void seqInitCard::tickExit()
{
    boot_dialog::showInitializing();
    kill();
}
