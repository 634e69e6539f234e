/*
 * Runs the continue step after a versus race and leaves its outcome as a code in result. onCreate
 * picks the first state: an immediate end when continuing is switched off, a message when closing
 * time is near, the streak bonus screen, or the question itself. onTick then runs one handler per
 * state; the bonus leads to the question, and the question ends at once, after a short pause, or
 * through the coin state. The dialog, countdown and yes/no list are made when the question opens
 * and are shared with the coin state, so that state can only follow an opened question. Credit,
 * player record and race come from global singletons, which the helpers below check for null.
 */
#include "seq/versus/seqVSContinue.h"

#include <cstdio>

#include "app/TextHelpers.h"
#include "app/base/cTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "core/nuvoset/Platform.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "seq/common/ContinueSelecters.h"
#include "seq/common/ModeScreen.h"
#include "seq/versus/VersusRules.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr uint32_t kVC_LEFT = cUi::KEY_LEFT_SELECT;
constexpr uint32_t kVC_RIGHT = cUi::KEY_RIGHT_SELECT;
// Tested with a bitwise and, so either key alone decides.
constexpr uint32_t kVC_DECIDE = cUi::KEY_START | cUi::KEY_GAS;
// The bonus screen's text codes.
constexpr long kTEXT_BONUS = 1, kTEXT_TITLE = 2, kTEXT_TOTAL = 14;

int32_t vcNow()
{
    return int32_t(cTimer::now());
}

// Looks at the sign of the difference instead of comparing the two times, so a deadline beyond the
// counter's wrap still works while it is less than half the range away. The deadline itself counts
// as reached: for 1000, a clock of 999 gives -1 and false, 1000 gives 0 and true.
bool vcReached(int32_t time)
{
    return int32_t(cTimer::now() - time) >= 0;
}

cCredit* vcCredit()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

int32_t vcCoinCost(bool stillMissing, long mode)
{
    cCredit* c = vcCredit();
    return c ? c->getCoinCost(stillMissing, cCredit::CREDIT_MODE(mode)) : 0;
}

void vcSetCreditMode(int32_t mode)
{
    if (cCredit* c = vcCredit())
        c->_nCreditMode = mode;
}

cVeloMessageDialog* vcMessage()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

cPlayerData* vcRecord()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayerDataManager* manager = session ? session->getPlayerDataManager() : nullptr;
    return manager ? manager->current : nullptr;
}

// Without the system object the limit reads 0.
int32_t vcStreakLimit()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? machine->_config._nStrWinLimitStorenet : 0;
}

// The session's race ended with the player first and nothing broke it off.
bool vcRaceWon()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session ? session->getRace() : nullptr;
    const cActor* actor = race ? race->getActor(session->getPlayerActorIndex()) : nullptr;
    // Ranks count from 0, so 0 is first place. The actor can only be non-null when the race is,
    // which makes the race access here valid.
    return actor && int32_t(race->getAbortReason()) <= 0 && actor->rank == 0;
}

// Counts the continue in the bookkeeping first and updates the backup afterwards. Both paths that
// finish with CODE_CONTINUE call it once, just before finishing.
void vcBookContinue()
{
    cSystem* machine = cSystem::_pInstance;
    if (!machine)
        return;
    if (cBookKeeping* record = machine->getBookKeeping())
        record->inGameModeContinue();
    if (cBackup* backup = machine->getBackup())
        backup->update();
}

} // namespace

seqVSContinue::seqVSContinue(long continueKind, bool streakLimitReached)
    : kind(continueKind), limitReached(streakLimitReached)
{
}

// Covers an object deleted without onExit having run. onExit nulls the dialog, list and countdown
// pointers, so after it those are not released a second time.
seqVSContinue::~seqVSContinue()
{
    delete yesNo;
    if (dialog) {
        dialog->destroy();
        delete dialog;
    }
    destroyEffect(background);
    destroyEffect(backEffect);
    destroyEffect(bonusScreen);
    if (timeLeft)
        disposeTimeLeft(timeLeft);
}

void seqVSContinue::makeName()
{
    setName("VSContinue");
}

// The result is stored before kill, so it is already in place when the sequence goes down.
void seqVSContinue::finish(int32_t code)
{
    nuvo::Platform::printf("[seqVSContinue] the continue ends with %d\n", int(code));
    result = code;
    kill();
}

void seqVSContinue::onCreate(void*)
{
    const cSystem* machine = cSystem::_pInstance;
    if (machine && machine->_config._nContinueEnable <= 0) {
        // The code is set here because STATE_END only kills and, unlike finish, writes no result.
        result = CODE_OFF;
        changeState(STATE_END);
        return;
    }
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(12);
    background->setDefault();
    select_screen::show(*background);
    backEffect = new cVeloBackEffect;
    backEffect->initialize();
    backEffect->setSceneManager(12);
    select_screen::show(*backEffect);
    // Without the system object the closing time counts as switched off.
    const int32_t minutes = machine ? machine->getMinutesTillCloseTime() : cSystem::kCLOSE_TIME_OFF;
    closingSoon = minutes <= kCLOSING_MINUTES;
    if (!closingSoon) {
        // The bonus screen needs both the kind 1 and the reached limit; any other combination goes
        // straight to the question.
        if (kind == 1 && limitReached)
            initStrWinLimit();
        else
            changeState(STATE_QUESTION);
        return;
    }
    deadline = vcNow() + kCLOSING_MS;
    changeState(STATE_CLOSING);
}

void seqVSContinue::onTick(void*)
{
    switch (state) {
    case STATE_CLOSING: tickClosing(); break;
    case STATE_BONUS: tickBonus(); break;
    case STATE_QUESTION: tickQuestion(); break;
    case STATE_COINS: tickCoins(); break;
    case STATE_END: kill(); break;
    // Holds the screen until the deadline and then ends with the answer stored by tickQuestion.
    case STATE_END_PAUSE:
        if (vcReached(deadline))
            finish(answer);
        break;
    default: break;
    }
    ++stateCount;
}

// Closes in two steps: once the deadline has passed the message is asked to end, and a later tick
// finishes when it reports that it has ended. closeAsked keeps end from being called again while
// the message closes. With no message object the deadline alone decides.
void seqVSContinue::tickClosing()
{
    cVeloMessageDialog* message = vcMessage();
    if (stateCount == 0) {
        closeAsked = false;
        if (message) {
            message->set(rscDialogMessages::closing_continue());
            message->start();
        }
        return;
    }
    if (closeAsked && (!message || message->isEnd())) {
        finish(CODE_CLOSING);
        return;
    }
    if (int32_t(cTimer::now() - deadline) > 0 && !closeAsked) {
        closeAsked = true;
        if (message)
            message->end();
    }
}

// Prepares the figures for the count: with 1000 points and a bonus of 500, the screen starts at
// 500 and 1000 and is to reach 0 and 1500. A missing setting or record counts as 0.
void seqVSContinue::initStrWinLimit()
{
    const cGameDB* rules = cGameDB::_pInstance;
    const sGameSetting* setting = rules ? rules->setting.get() : nullptr;
    bonus = bonusShown = setting ? setting->netStrWinLimitBonus : 0;
    cPlayerData* record = vcRecord();
    oldTotal = totalShown = record ? record->points : 0;
    newTotal = oldTotal + bonus;
    // Written before the screen starts, so that leaving early keeps the bonus.
    if (record)
        record->points = int32_t(vs_rules::clampTotal(newTotal));
    bonusScreen = new cVeloEffect(VELO_GAMEPATH("Mode_result_m"));
    bonusScreen->initialize(2);
    phaseStart = vcNow();
    phaseEnd = phaseStart + kBONUS_OPEN_MS;
    bonusPhase = 0;
    refreshBonusTexts();
    seq_common::setLamps(kLAMP_BONUS);
    changeState(STATE_BONUS);
}

void seqVSContinue::refreshBonusTexts()
{
    std::snprintf(bonusText, sizeof bonusText, "%ld", long(bonusShown));
    std::snprintf(titleText, sizeof titleText, "%s", vs_rules::bonusTitle(vcStreakLimit(), isLanguageJapanese()));
    std::snprintf(totalText, sizeof totalText, "%ld", long(totalShown));
    if (!bonusScreen)
        return;
    bonusScreen->setOlfText(kTEXT_BONUS, bonusText, false);
    bonusScreen->setOlfText(kTEXT_TITLE, titleText, false);
    bonusScreen->setOlfText(kTEXT_TOTAL, totalText, false);
}

// Phase 0 waits for the screen to open, phase 1 moves the bonus into the total, and the last phase
// waits for the closing before the question. START is only looked at in phase 1.
void seqVSContinue::tickBonus()
{
    const int32_t t = vcNow();
    switch (bonusPhase) {
    case 0:
        if (vcReached(phaseEnd)) {
            phaseStart = t;
            phaseEnd = t + kBONUS_COUNT_MS;
            bonusPhase = 1;
        }
        break;
    case 1: {
        const vs_rules::sBonusShown shown =
            vs_rules::bonusCountDown(t, phaseStart, phaseEnd, bonus, oldTotal, newTotal);
        bonusShown = shown.bonus;
        totalShown = shown.total;
        if ((seq_common::pressedKeys() & cUi::KEY_START) || vcReached(phaseEnd)) {
            if (bonusScreen)
                bonusScreen->pushMomlistSwap(0, 0, 3);
            // Sets the exact end values, since START may cut the count short: a screen showing 300
            // and 1200 jumps to 0 and 1500.
            bonusShown = 0;
            totalShown = newTotal;
            phaseStart = t;
            phaseEnd = t + kBONUS_CLOSE_MS;
            bonusPhase = 2;
            seq_common::lampsOff();
        }
        break;
    }
    default:
        if (vcReached(phaseEnd)) {
            if (bonusScreen) {
                bonusScreen->destroy();
                delete bonusScreen;
                bonusScreen = nullptr;
            }
            changeState(STATE_QUESTION);
            // Leaves before the text refresh, as the screen is already gone.
            return;
        }
        break;
    }
    refreshBonusTexts();
}

void seqVSContinue::openQuestion()
{
    nuvo::Platform::printf("[seqVSContinue] the player is asked (race won %d, in-shop limit %d)\n",
                           int(vcRaceWon()), int(vcStreakLimit()));
    seq_common::setLamps(kLAMP_ASK);
    dialog = new cVeloContinueDialog;
    dialog->initialize(false);
    timeLeft = createTimeLeft(false);
    timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    coinsSeen = 0;
    yesNo = new ContinueYNSelecter;
    yesNo->addItem("はい", nullptr, true);
    yesNo->addItem("いいえ", nullptr, true);
    // The list's cursor and the dialog's highlighted side are separate and must be moved together;
    // Yes is on the left, No on the right.
    yesNo->setCursor(ContinueYNSelecter::ITEM_YES);
    dialog->startDialog(cVeloContinueDialog::TYPE_STORE_INQUIRY);
    dialog->setLeftItem();
}

void seqVSContinue::tickQuestion()
{
    // The rules are asked once, on the first tick. They can end the sequence before any dialog or
    // countdown exists, which is why both branches return before the code that uses them.
    if (stateCount == 0) {
        const vs_rules::ContinueStart start =
            vs_rules::continueStart(limitReached, vcRaceWon(), vcStreakLimit());
        if (start == vs_rules::START_LEAVE_WITH_BONUS) {
            finish(CODE_NO);
            return;
        }
        if (start == vs_rules::START_WINNER_STAYS) {
            finish(CODE_WINNER_STAYS);
            return;
        }
        openQuestion();
    }
    const uint32_t pressed = seq_common::pressedKeys();
    const long before = yesNo->getCursor();
    if (pressed & kVC_LEFT) {
        dialog->setLeftItem();
        yesNo->setCursor(ContinueYNSelecter::ITEM_YES);
    } else if (pressed & kVC_RIGHT) {
        dialog->setRightItem();
        yesNo->setCursor(ContinueYNSelecter::ITEM_NO);
    }
    // Pressing towards the side already chosen makes no sound.
    if (yesNo->getCursor() != before)
        seq_common::playEffect("SE:CURSOR_MOVE");
    const bool expired = timeLeft->isExpired();
    if (!(pressed & kVC_DECIDE) && !expired) {
        if (timeLeft->isSoundRinging())
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        // The view button shortens the countdown only after the first kSHORTEN_AFTER seconds have
        // gone by.
        if ((pressed & cUi::KEY_VIEW_CHANGE) && timeLeft->getLeftTime() <= kLIMIT_SECONDS - kSHORTEN_AFTER)
            timeLeft->decTimer();
        return;
    }
    seq_common::lampsOff();
    // Running out of time means No, even with the cursor on Yes or a decide key pressed in the
    // same tick.
    if (expired) {
        dialog->setRightItem();
        yesNo->setCursor(ContinueYNSelecter::ITEM_NO);
    }
    seq_common::playEffect("SE:KETTEI_NORM");
    dialog->decideDialog();
    if (yesNo->getCursor() == ContinueYNSelecter::ITEM_NO) {
        answer = CODE_NO;
        timeLeft->eraseTimer();
        deadline = vcNow() + kNO_PAUSE_MS;
        changeState(STATE_END_PAUSE);
        return;
    }
    cCredit* c = vcCredit();
    // No coins are asked for without a credit object, in free play or at a price of 0; the
    // continue is booked and granted at once.
    if (!c || c->isFreePlay() || vcCoinCost(false, kCOIN_MODE) == 0) {
        dialog->setLeftItem();
        vcBookContinue();
        finish(CODE_CONTINUE);
        return;
    }
    vcSetCreditMode(cCredit::CREDIT_MODE_CONTINUE);
    // Coins already inserted are the starting mark, so only further ones restart the countdown in
    // tickCoins.
    coinsSeen = c->getCoins();
    dialog->startDialog(cVeloContinueDialog::TYPE_CREDIT);
    dialog->setCoinLeft(vcCoinCost(true, kCOIN_MODE));
    timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    changeState(STATE_COINS);
}

void seqVSContinue::tickCoins()
{
    // Kept for onDraw, which passes it to the credit display.
    now = vcNow();
    cCredit* c = vcCredit();
    const long mode = c ? c->_nCreditMode : cCredit::CREDIT_MODE_NONE;
    // Tested before the credit, so a timeout wins when both happen in the same tick. Both endings
    // set the credit mode back to none.
    if (timeLeft->isExpired()) {
        dialog->decideDialog();
        dialog->setCoinLeft(vcCoinCost(true, mode));
        vcSetCreditMode(cCredit::CREDIT_MODE_NONE);
        finish(CODE_NO);
        return;
    }
    if (c && c->isEnough()) {
        vcSetCreditMode(cCredit::CREDIT_MODE_NONE);
        dialog->inCredit(false);
        dialog->setCoinLeft(0);
        timeLeft->eraseTimer();
        vcBookContinue();
        finish(CODE_CONTINUE);
        return;
    }
    const int32_t coins = c ? c->getCoins() : 0;
    // Each added coin gives the full time again: going from 1 to 2 restarts the countdown, staying
    // at 2 does not. The mark follows the count down as well, so after a drop to 0 the next coin
    // restarts it too.
    if (coins > coinsSeen)
        timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
    coinsSeen = coins;
    dialog->setCoinLeft(vcCoinCost(true, mode));
    const uint32_t pressed = seq_common::pressedKeys();
    // Here START shortens the countdown as well, but both keys work only within the warning time.
    if ((pressed & (cUi::KEY_START | cUi::KEY_VIEW_CHANGE)) && timeLeft->getLeftTime() <= kWARNING_SECONDS)
        timeLeft->decTimer();
    if (timeLeft->isSoundRinging())
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

void seqVSContinue::onDraw(void*)
{
    if (state == STATE_COINS)
        if (cCredit* c = vcCredit())
            c->displayCreditInfo(static_cast<unsigned long>(uint32_t(now)), true);
    // The countdown is updated while drawing; the tick handlers then read its remaining time and
    // expiry.
    if (timeLeft)
        timeLeft->updateTimer();
}

// Runs for each ending, so any of these objects may never have been made. The pointers are nulled
// because the destructor releases the same members.
void seqVSContinue::onExit(void*)
{
    if (timeLeft) {
        timeLeft->eraseTimer();
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    if (dialog) {
        dialog->endDialog();
        dialog->destroy();
        delete dialog;
        dialog = nullptr;
    }
    delete yesNo;
    yesNo = nullptr;
    // Destroyed, not only deleted: deletion alone keeps their layout trees.
    destroyEffect(background);
    destroyEffect(backEffect);
    destroyEffect(bonusScreen);
}
