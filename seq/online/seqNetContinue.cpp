/*
 * Runs the continue stage of online play as a state machine: onCreate picks the first state,
 * onTick runs that state's handler, and a handler ends the stage by setting result and calling
 * kill. After a race the path is an optional win bonus, the upload of the player's data, then the
 * continue question and, if the credit falls short, a wait for coins. Outside a race it starts at
 * the question, provided the servers are up. The handlers share one deadline, one upload job and
 * the closeAsked flag, which each dialog stage clears before it waits. onExit turns result and
 * serverUpdated into the billing request or session flags.
 */
#include "seq/online/seqNetContinue.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/sNetworkErrorCode.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "seq/common/ContinueSelecters.h"
#include "seq/common/ModeScreen.h"
#include "seq/entry/EntrySupport.h"
#include "seq/online/OnlineRaceRules.h"
#include "seq/online/OnlineResultRules.h"
#include "seq/online/OnlineScreen.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

using namespace online_screen;

namespace {

constexpr uint32_t kNC_LEFT = cUi::KEY_LEFT_SELECT;
constexpr uint32_t kNC_RIGHT = cUi::KEY_RIGHT_SELECT;
// Either key in this mask confirms, since the handlers test it with a bitwise and.
constexpr uint32_t kNC_DECIDE = cUi::KEY_START | cUi::KEY_GAS;
constexpr const char* kBONUS_LAYOUT = "Mode_result_m";
constexpr long kBONUS_TRUNK = 2;

// The frame clock has reached time.
bool reached(int32_t time)
{
    return int32_t(cTimer::now() - time) >= 0;
}

cCredit* ncCredit()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

void ncSetCreditMode(int32_t mode)
{
    if (cCredit* c = ncCredit())
        c->_nCreditMode = mode;
}

int32_t ncCoinCost(bool stillMissing)
{
    cCredit* c = ncCredit();
    return c ? c->getCoinCost(stillMissing, cCredit::CREDIT_MODE_CONTINUE) : 0;
}

// Writes the backup straight after counting, so the count is stored even if the stage ends on the
// same tick. Does nothing without a machine.
void countContinue()
{
    cSystem* machine = cSystem::_pInstance;
    if (!machine)
        return;
    if (cBookKeeping* record = machine->getBookKeeping())
        record->inGameModeContinue();
    if (cBackup* backup = machine->getBackup())
        backup->update();
}

// Without a machine the limit reads 1, the value for which tickUpdate goes to the question even
// after a win.
int32_t onlineWinLimit()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? machine->_config._nStrWinLimitQuarnet : 1;
}

// The servers an online battle needs: the link, the service and both servers.
bool serversUp()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor && monitor->isLinkUp() && monitor->isQuarnetAuthorized()
           && monitor->bDBServerAlive.load() && monitor->bMatchServerAlive.load();
}

// The player's actor won the race just run.
bool playerWon()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session ? session->getRace() : nullptr;
    if (!race)
        return false;
    // Without the rank hook the rank stays 1, which leaves only the abort reason to tell outcomes
    // apart.
    int32_t rank = 1;
    if (g_gameSessionRaceHooks.getPlayerRank)
        rank = g_gameSessionRaceHooks.getPlayerRank(race, session->getPlayerActorIndex());
    return online_race::wonBattle(int32_t(race->getAbortReason()), rank);
}

// Compares the cursor before and after because the list may refuse the step. The caller plays the
// move sound only on true; a null or empty list gives false.
bool moveCursor(ContinueYNSelecter* list, long step)
{
    if (!list || list->getSize() == 0)
        return false;
    const long before = list->getCursor();
    list->setCursor(before + step);
    return list->getCursor() != before;
}

} // namespace

// Moves points from the bonus to the total in proportion to elapsed time. With elapsed 500, span
// 2000, a bonus of 300 and 1000 before, 75 points have moved, so it gives 225 and 1075. If after
// was capped at 1050, the total stops there while the bonus still runs down to 0. A span of zero
// or less moves nothing.
seqNetContinue::sCount seqNetContinue::countBonus(int32_t elapsed, int32_t span, int32_t bonusPoints,
                                                  int32_t before, int32_t after)
{
    sCount count;
    int64_t moved = 0;
    // The product is taken in 64 bits because milliseconds times points can exceed 32 bits.
    if (span > 0 && elapsed > 0)
        moved = elapsed >= span ? int64_t(bonusPoints) : int64_t(elapsed) * bonusPoints / span;
    const int64_t left = int64_t(bonusPoints) - moved;
    const int64_t total = int64_t(before) + moved;
    count.bonus = int32_t(left > 0 ? left : 0);
    count.total = int32_t(total < after ? total : after);
    return count;
}

// winLimit has an effect only when afterRaceFlag is not zero: it adds the bonus before the upload
// and ends the stage after it without a question. The results set below are -2 continue disabled,
// -1 closing time near, 0 no continue, 1 continue, 2 battle won with a limit other than 1, and 3
// servers unavailable.
seqNetContinue::seqNetContinue(long afterRaceFlag, bool winLimit)
    : afterRace(int32_t(afterRaceFlag)), strWinLimit(winLimit)
{
}

// Repeats the cleanup of onExit for an object destroyed without it. The job is a member, so it has
// to be settled before its memory goes.
seqNetContinue::~seqNetContinue()
{
    entry_support::settleQueueJob(job);
    release();
}

void seqNetContinue::makeName()
{
    setName("NetContinue");
}

void seqNetContinue::onCreate(void*)
{
    const cSystem* machine = cSystem::_pInstance;
    // Leaves before any screen object is made; the next tick in STATE_END then kills the sequence.
    if (machine && machine->_config._nContinueEnable <= 0) {
        result = -2;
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
    errorDialog = createErrorDialog();
    const int32_t minutes = machine ? machine->getMinutesTillCloseTime() : cSystem::kCLOSE_TIME_OFF;
    closeSoon = minutes <= kCLOSING_MINUTES;
    if (closeSoon) {
        deadline = cTimer::now() + kCLOSING_MS;
        // No upload is tried on this path, and true keeps onExit from raising FLAG_NO_SERVERS.
        serverUpdated = true;
        changeState(STATE_CLOSING);
        return;
    }
    if (afterRace != 0) {
        // Stays false until tickUpdate sees the upload succeed, so leaving earlier counts as not
        // updated.
        serverUpdated = false;
        if (strWinLimit)
            startBonus();
        else
            startUpdate();
        return;
    }
    // There is no race data to upload here. Even if the servers are down and the stage ends with
    // 3, onExit does not raise FLAG_NO_SERVERS.
    serverUpdated = true;
    if (serversUp())
        startQuestion();
    else
        changeState(STATE_UPDATE_ERROR);
}

void seqNetContinue::onTick(void*)
{
    switch (state) {
    case STATE_CLOSING: tickClosing(); break;
    case STATE_BONUS: tickBonus(); break;
    case STATE_UPDATE: tickUpdate(); break;
    case STATE_QUESTION: tickQuestion(); break;
    case STATE_COINS: tickCoins(); break;
    case STATE_UPDATE_ERROR: tickUpdateError(); break;
    case STATE_END: kill(); break;
    case STATE_END_AFTER_WAIT:
        if (reached(deadline)) {
            // result is set only once the wait is over; exitAfterWait holds the answer until then.
            result = exitAfterWait;
            kill();
        }
        break;
    default: break;
    }
    // Driven by the time since bonusStart rather than by frame count, and outside the switch, so
    // it does not depend on the current state.
    if (bonusEffect)
        bonusEffect->tick(float(cTimer::now() - bonusStart));
    ++stateCount;
}

void seqNetContinue::tickClosing()
{
    cVeloMessageDialog* message = layoutDialog();
    if (stateCount == 0) {
        if (message) {
            message->set(rscDialogMessages::closing_continue());
            message->start();
        }
        return;
    }
    // Without a dialog there is nothing to wait for, so the stage ends on the tick after the
    // first.
    if (!message || message->isEnd()) {
        result = -1;
        kill();
        return;
    }
    // Asks the message to close once; the ending check avoids asking again while it closes.
    if (reached(deadline) && !message->ending)
        message->end();
}

// Adds the bonus to the player's points at once and leaves only the display to count up. The
// upload that follows the animation therefore carries the new total, even when START cuts the
// count short. Without a setting the bonus is 0 and the animation still runs.
void seqNetContinue::startBonus()
{
    const cGameDB* rules = cGameDB::_pInstance;
    const sGameSetting* setting = rules ? rules->setting.get() : nullptr;
    bonus = setting ? setting->netStrWinLimitBonus : 0;
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    oldTotal = player ? player->data.points : 0;
    newTotal = online_result::clampTotal(int64_t(oldTotal) + bonus);
    if (player)
        player->data.points = newTotal;
    bonusEffect = new cVeloEffect(VELO_GAMEPATH(kBONUS_LAYOUT));
    bonusEffect->initialize(kBONUS_TRUNK);
    select_screen::show(*bonusEffect);
    bonusStart = cTimer::now();
    t0 = bonusStart;
    t1 = t0 + kBONUS_IN_MS;
    bonusPhase = 0;
    shownBonus = bonus;
    shownTotal = oldTotal;
    writeBonusTexts();
    seq_common::setLamps(kBONUS_LAMP_MASK);
    changeState(STATE_BONUS);
}

void seqNetContinue::writeBonusTexts()
{
    if (!bonusEffect)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%ld", long(shownBonus));
    bonusEffect->setOlfText(1, number, true);
    // Any limit other than 3 shows the five-win title, including the fallback of 1.
    const bool five = onlineWinLimit() != 3;
    // The Japanese titles in Shift-JIS, the code of every text the layouts show.
    static const char* const kJAPANESE_UTF8[] = {"５連勝ボーナス", "３連勝ボーナス"};
    // Static, so the conversion to Shift-JIS is done once and not on every tick that rewrites the
    // texts.
    static const SjisTexts<2> japanese(kJAPANESE_UTF8);
    const char* streak = english() ? (five ? "5 CONSECUTIVE WIN BONUS" : "3 CONSECUTIVE WIN BONUS")
                                   : japanese[five ? 0 : 1];
    bonusEffect->setOlfText(2, streak, true);
    std::snprintf(number, sizeof number, "%ld", long(shownTotal));
    bonusEffect->setOlfText(14, number, true);
}

// Phase 0 waits for the layout to come in, phase 1 counts, and the last phase lets it go out
// before the upload starts. t0 and t1 are set anew at each change and bound the current phase.
void seqNetContinue::tickBonus()
{
    const int32_t now = cTimer::now();
    switch (bonusPhase) {
    case 0:
        if (reached(t1)) {
            t0 = now;
            t1 = now + kBONUS_COUNT_MS;
            bonusPhase = 1;
        }
        break;
    case 1: {
        const sCount count = countBonus(now - t0, t1 - t0, bonus, oldTotal, newTotal);
        shownBonus = count.bonus;
        shownTotal = count.total;
        // START skips the rest of the count. The final values are set by hand because the count
        // may have been stopped midway.
        if ((seq_common::pressedKeys() & cUi::KEY_START) || reached(t1)) {
            if (bonusEffect)
                bonusEffect->swapMomlist(0, 0, 3, 1);
            shownBonus = 0;
            shownTotal = newTotal;
            t0 = now;
            t1 = now + kBONUS_OUT_MS;
            bonusPhase = 2;
            seq_common::lampsOff();
        }
        break;
    }
    default:
        if (reached(t1)) {
            if (bonusEffect) {
                bonusEffect->active = 0;
                bonusEffect->visible = 0;
            }
            startUpdate();
        }
        // The numbers are final by now, so the texts are not written again.
        return;
    }
    writeBonusTexts();
}

// Starts one upload attempt. The job is reset here, so it must not be in flight: tickUpdate calls
// this again only after the job has settled. jobQueued stays false when there is no manager or the
// request is refused, and tickUpdate counts that as a failure.
void seqNetContinue::queueUpdate()
{
    job.reset();
    cGameSession* session = cGameSession::_pInstance;
    cPlayerDataManager* manager = session ? session->getPlayerDataManager() : nullptr;
    jobQueued = manager && manager->updateServerData(&job, false);
    deadline = cTimer::now() + kUPDATE_WAIT_MS;
}

void seqNetContinue::startUpdate()
{
    if (cVeloMessageDialog* message = layoutDialog()) {
        message->set(rscDialogMessages::updatedb());
        message->start();
    }
    closeAsked = false;
    jobFailed = false;
    retries = 0;
    queueUpdate();
    changeState(STATE_UPDATE);
}

void seqNetContinue::tickUpdate()
{
    if (!closeAsked) {
        // Both conditions must hold: the job has finished with its memory, and the message has
        // been up for at least kUPDATE_WAIT_MS, however fast the server answers.
        if (!entry_support::isJobSettled(job) || !past(deadline))
            return;
        const bool failed = !jobQueued || !entry_support::isJobDone(job) || cCardIF::jobResult(&job) != 0;
        if (failed) {
            // Counts every failed attempt, not just the last one, and stores the count at once.
            if (cSystem* machine = cSystem::_pInstance) {
                if (cBookKeeping* record = machine->getBookKeeping())
                    record->incNetError(kUPDATE_NET_ERROR);
                if (cBackup* backup = machine->getBackup())
                    backup->update();
            }
            // Allows the first attempt plus kUPDATE_RETRIES more; startUpdate sets retries to 0.
            if (++retries <= kUPDATE_RETRIES) {
                queueUpdate();
                return;
            }
        }
        // Kept in a member because the dialog takes further ticks to close, and those ticks skip
        // this block.
        jobFailed = failed;
        closeAsked = true;
        closeLayoutDialog();
    }
    // The next step waits until the message is gone, so the question or the error does not open
    // over it.
    if (!dialogEnded())
        return;
    serverUpdated = !jobFailed;
    if (jobFailed) {
        changeState(STATE_UPDATE_ERROR);
        return;
    }
    if (strWinLimit) {
        result = 0;
        kill();
        return;
    }
    // A win goes on without a question when the limit allows more than one battle; a loss, or a
    // limit of 1, falls through to the question.
    if (playerWon() && onlineWinLimit() != 1) {
        result = 2;
        kill();
        return;
    }
    startQuestion();
}

void seqNetContinue::restartLimit()
{
    if (timeLeft)
        timeLeft->startTimer(kLIMIT_SECONDS, kWARNING_SECONDS);
}

// Shows the question with yes, the left item, selected. The dialog's highlight and ynSelecter's
// cursor are separate, so both are set here and moved together in tickQuestion. release() frees
// the dialog, the timer and the selecter.
void seqNetContinue::startQuestion()
{
    dialog = new cVeloContinueDialog;
    dialog->initialize(false);
    timeLeft = createTimeLeft(false);
    restartLimit();
    lastCoins = 0;
    ynSelecter = new ContinueYNSelecter;
    ynSelecter->addItem("yes", nullptr, true);
    ynSelecter->addItem("no", nullptr, true);
    ynSelecter->setCursor(ContinueYNSelecter::ITEM_YES);
    dialog->startDialog(cVeloContinueDialog::TYPE_NET_INQUIRY);
    dialog->setLeftItem();
    changeState(STATE_QUESTION);
}

void seqNetContinue::tickQuestion()
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_MASK);
    const uint32_t pressed = seq_common::pressedKeys();
    bool moved = false;
    if (pressed & kNC_LEFT) {
        dialog->setLeftItem();
        moved = moveCursor(ynSelecter, -1);
    } else if (pressed & kNC_RIGHT) {
        dialog->setRightItem();
        moved = moveCursor(ynSelecter, +1);
    }
    if (moved)
        seq_common::playEffect("SE:CURSOR_MOVE");
    const bool expired = timeLeft && timeLeft->isExpired();
    if (!(pressed & kNC_DECIDE) && !expired) {
        if (timeLeft && timeLeft->isSoundRinging())
            seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
        // The view button speeds up the countdown, but only after the first kSHORTEN_AFTER
        // seconds, so an early press cannot cut the question short.
        if ((pressed & cUi::KEY_VIEW_CHANGE) && timeLeft
            && timeLeft->getLeftTime() <= kLIMIT_SECONDS - kSHORTEN_AFTER)
            timeLeft->decTimer();
        return;
    }
    // Running out of time means no, wherever the cursor stood.
    if (expired) {
        dialog->setRightItem();
        ynSelecter->setCursor(ContinueYNSelecter::ITEM_NO);
    }
    seq_common::lampsOff();
    seq_common::playEffect("SE:KETTEI_NORM");
    dialog->decideDialog();
    if (ynSelecter->getCursor() == ContinueYNSelecter::ITEM_NO) {
        // The no answer stays on screen for kLEAVE_MS; STATE_END_AFTER_WAIT then copies this to
        // result.
        exitAfterWait = 0;
        if (timeLeft)
            timeLeft->eraseTimer();
        deadline = cTimer::now() + kLEAVE_MS;
        changeState(STATE_END_AFTER_WAIT);
        return;
    }
    cCredit* c = ncCredit();
    // With nothing to pay the coin stage is skipped and the continue is counted here. Otherwise
    // tickCoins counts it, so an accepted continue is counted once.
    if (!c || c->isFreePlay() || ncCoinCost(false) == 0) {
        dialog->setLeftItem();
        countContinue();
        result = 1;
        kill();
        return;
    }
    // Must be undone on leaving the coin stage; both exits of tickCoins set the mode back to
    // CREDIT_MODE_NONE.
    ncSetCreditMode(cCredit::CREDIT_MODE_CONTINUE);
    dialog->startDialog(cVeloContinueDialog::TYPE_CREDIT);
    dialog->setCoinLeft(ncCoinCost(true));
    restartLimit();
    changeState(STATE_COINS);
}

void seqNetContinue::tickCoins()
{
    // Kept for onDraw, which passes it to the credit display.
    lastTick = cTimer::now();
    cCredit* c = ncCredit();
    // Tested before the credit, so if both hold on the same tick the answer is no.
    if (timeLeft && timeLeft->isExpired()) {
        dialog->decideDialog();
        dialog->setCoinLeft(ncCoinCost(true));
        ncSetCreditMode(cCredit::CREDIT_MODE_NONE);
        result = 0;
        kill();
        return;
    }
    if (c && c->isEnough()) {
        countContinue();
        ncSetCreditMode(cCredit::CREDIT_MODE_NONE);
        dialog->inCredit(false);
        dialog->setCoinLeft(0);
        if (timeLeft)
            timeLeft->eraseTimer();
        result = 1;
        kill();
        return;
    }
    const int32_t coins = c ? c->getCoins() : 0;
    // Only a rise restarts the limit, giving the player the full time again for the next coin.
    // lastCoins starts at 0, so coins already present at the first tick restart it too. lastCoins
    // also follows a fall, so a later coin is still seen as a rise.
    if (coins > lastCoins)
        restartLimit();
    lastCoins = coins;
    dialog->setCoinLeft(ncCoinCost(true));
    const uint32_t pressed = seq_common::pressedKeys();
    // The countdown can be hurried only within its last kWARNING_SECONDS, later than the question
    // allows it.
    if ((pressed & (cUi::KEY_START | cUi::KEY_VIEW_CHANGE)) && timeLeft
        && timeLeft->getLeftTime() <= kWARNING_SECONDS)
        timeLeft->decTimer();
    if (timeLeft && timeLeft->isSoundRinging())
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

// Reached after the last failed upload or when the servers were down at the start. Shows the error
// until kERROR_MS pass or START is pressed, waits for the dialog to finish closing, then leaves
// with 3.
void seqNetContinue::tickUpdateError()
{
    if (stateCount == 0) {
        searchNetworkErrorMsg(errorMessage, sNetworkErrorCode::ONLINE_BATTLE_UNAVAILABLE);
        if (errorDialog) {
            errorDialog->set(kERROR_CODE, errorMessage);
            errorDialog->start();
        }
        // Makes serversUp() fail from here on, until something sets the flag again.
        if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
            monitor->bDBServerAlive = false;
        seq_common::playEffect("SE:MISS");
        deadline = cTimer::now() + kERROR_MS;
        closeAsked = false;
        return;
    }
    if (!closeAsked) {
        if (!reached(deadline) && !(seq_common::pressedKeys() & cUi::KEY_START))
            return;
        closeAsked = true;
        if (errorDialog)
            errorDialog->stop();
    }
    if (errorDialog && !errorDialog->isEnd())
        return;
    result = 3;
    kill();
}

void seqNetContinue::onDraw(void*)
{
    if (state == STATE_COINS)
        if (cCredit* c = ncCredit())
            c->displayCreditInfo(static_cast<unsigned long>(uint32_t(lastTick)), true);
    // Runs in whatever state the timer exists, as the timer is updated from drawing and not from
    // the tick handlers.
    if (timeLeft)
        timeLeft->updateTimer();
}

void seqNetContinue::onExit(void*)
{
    // Comes first because the job must be settled before the sequence and its members go away.
    entry_support::settleQueueJob(job);
    cGameSession* session = cGameSession::_pInstance;
    // Bills only an accepted continue with serverUpdated set. FLAG_NOT_REPORTED is cleared as it
    // is used, so it waives one charge and the next continue is billed.
    if (result == 1 && serverUpdated && session) {
        const uint32_t flags = session->getFlags();
        // A battle that was cut off gives its continue free.
        if (flags & cGameSession::FLAG_NOT_REPORTED)
            session->setFlags(flags & ~uint32_t(cGameSession::FLAG_NOT_REPORTED));
        else if (cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
            service->sendBillingRequest(QUARNET_ID_BILLING_NETGAME_CONTINUE, 1);
    }
    // Records a failed or unfinished upload in the session, where it outlives this sequence.
    if (!serverUpdated && session)
        session->setFlags(session->getFlags() | cGameSession::FLAG_NO_SERVERS);
    release();
}

// Called from both onExit and the destructor, so the pointers freed here are set to null and a
// second call passes over them.
void seqNetContinue::release()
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
    delete ynSelecter;
    ynSelecter = nullptr;
    if (errorDialog) {
        disposeErrorDialog(errorDialog);
        errorDialog = nullptr;
    }
    // Destroyed, not only deleted: deletion alone keeps their layout trees.
    destroyEffect(background);
    destroyEffect(backEffect);
    destroyEffect(bonusEffect);
}
