/*
 * Sells one interim card as a state machine: onTick runs the handler of the current state, which
 * starts its work while stateCount is 0 and polls for the end in later ticks. Without trouble the
 * path leads from the configuration query through explanation, payment, draw-out, registration,
 * writing and printing to the eject and Exit. Requests to the card unit report through cardJob and
 * requests to the server through serverJob, so a job is reset before it is reused. A card failure
 * stores errorCode and resumeState and goes through CardErrorEntry, which chooses the recovery.
 * Timed waits compare the game clock with deadline or timeMark.
 */
#include "app/main/seqIssueInterimCard.h"

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/main/SessionCues.h"
#include "app/main/seqGame.h"
#include "app/main/seqInitNetConfig.h"
#include "app/main/seqUserExit.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "core/dravik/Thread.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cPlayerDB.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloCardEject.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloOpInst.h"
#include "ui/screens/cVeloURLQR.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

// One scene number for each entry of backgrounds, in the same order.
constexpr long kBACKGROUND_SCENES[2] = {12, 9};
constexpr long kBACK_EFFECT_SCENE = 12;
// Pause in microseconds, so 5000 is 5 ms.
constexpr int32_t kTERMINATE_SLEEP_US = 5000;

// Null while there is no cSystem, so callers test the result before use.
cCredit* interimCredit()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

bool interimPressed(uint32_t keys)
{
    const cUi* input = cUi::pInstance;
    return input && input->checkTrg(keys);
}

// Asks about the unit's last request, not about a particular job. Call it after cardJob has
// settled and before the next request goes out. Without a card object the answer is false and the
// step counts as passed.
bool interimCardFailed()
{
    const cCardIF* card = Card();
    return card && card->lastRequestFailed();
}

int32_t interimCardError()
{
    const cCardIF* card = Card();
    return card ? card->errorNumber : 0;
}

int32_t interimSince(int32_t mark)
{
    // The subtraction is unsigned, so the result stays right when the clock wraps: a mark of
    // 4294967290 read at 4 gives 10. For a deadline the result is negative until it is reached:
    // now 1000 against deadline 6000 gives -5000.
    return int32_t(uint32_t(cTimer::now()) - uint32_t(mark));
}

int32_t interimAfter(int32_t ms)
{
    // Adds without sign so that a sum past the largest int32_t wraps instead of overflowing.
    // interimSince undoes the wrap.
    return int32_t(uint32_t(cTimer::now()) + uint32_t(ms));
}

// Queues an eject of the card in the unit; the job reads settled at once without a unit.
void interimEject(cJobDesc& job)
{
    // Clears the outcome of the job's previous request, which would otherwise be taken for the end
    // of this eject.
    job.reset();
    if (cCardIF* card = Card())
        card->reqEject(&job);
}

void interimSetCreditMode(int32_t mode)
{
    if (cCredit* credit = interimCredit())
        credit->_nCreditMode = mode;
}

} // namespace

void seqIssueInterimCard::makeName()
{
    setName("IssueInterimCard");
}

void seqIssueInterimCard::onCreate(void*)
{
    // Builds the panels once, with the overlay panels hidden, and the states then show what they
    // need. onExit gives back what is created here, including the message dialog.
    result = 0;
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->createMessageDialog();
    cardJob.reset();
    serverJob.reset();
    urlPanel = new cVeloURLQR;
    urlPanel->initialize(cVeloURLQR::kTRUNK);
    showEffect(urlPanel, false);
    ejectPanel = new cVeloCardEject;
    ejectPanel->initialize(cVeloCardEject::kTRUNK);
    showEffect(ejectPanel, false);
    // Drawn from the same layout data as the eject panel, but from another trunk.
    purchasePanel = new cVeloEffect(VELO_GAMEPATH(cVeloCardEject::kSTEM));
    purchasePanel->initialize(kPURCHASE_TRUNK);
    showEffect(purchasePanel, false);
    guidePanel = createOpInst();
    cardDialog = createCardDialog();
    timeLimit = createTimeLeft(true);
    errorDialog = createErrorDialog();
    for (int i = 0; i < 2; ++i) {
        backgrounds[i] = new cVeloBackGround;
        backgrounds[i]->initialize();
        backgrounds[i]->setSceneManager(kBACKGROUND_SCENES[i]);
        backgrounds[i]->setDefault();
    }
    backEffect = new cVeloBackEffect;
    backEffect->initialize();
    backEffect->setSceneManager(kBACK_EFFECT_SCENE);
    coinsSeen = 0;
    // A card still in the unit has to leave before a blank one can be drawn. Its eject is
    // requested here already, and tickInitialize merely waits for it.
    cCardIF* card = Card();
    if (card && card->isInserted()) {
        interimEject(cardJob);
        changeState(Initialize);
    } else {
        changeState(IssueInterimCardEnable);
    }
}

void seqIssueInterimCard::onTick(void*)
{
    // One handler runs per tick, so a state chosen by a handler gets its first tick at the
    // earliest in the next call. Exit therefore kills the sequence no sooner than one tick after
    // it was chosen.
    switch (state) {
    case Initialize: tickInitialize(); break;
    case IssueInterimCardEnable: tickIssueInterimCardEnable(); break;
    case IssueInterimCardInform: tickIssueInterimCardInform(); break;
    case IssueInterimCardPayment: tickIssueInterimCardPayment(); break;
    case IssueInterimCardExec0: tickIssueInterimCardExec0(); break;
    case IssueInterimCardExec1: tickIssueInterimCardExec1(); break;
    case IssueInterimCardEject: tickIssueInterimCardEject(); break;
    case Cancel: tickCancel(); break;
    case NetOfflineEntry: tickNetOfflineEntry(); break;
    case NetErrorEntry: tickNetErrorEntry(); break;
    case InterimNowDisabled: tickInterimNowDisabled(); break;
    case CardErrorEntry: tickCardErrorEntry(); break;
    case CardErrorReEject: tickCardErrorReEject(); break;
    case CardErrorResume: tickCardErrorResume(); break;
    case CardErrorStop: break; // the error stays on screen
    case CardEmpty: tickCardEmpty(); break;
    case Exit: kill(); break;
    default: break;
    }
}

void seqIssueInterimCard::onDraw(void*)
{
    if (state == IssueInterimCardPayment)
        if (cCredit* credit = interimCredit())
            credit->displayCreditInfo((unsigned long)(uint32_t(cTimer::now())), true);
    // The countdown is driven from drawing, while tickIssueInterimCardPayment just reads whether
    // it has expired.
    if (timeLimit)
        timeLimit->updateTimer();
}

void seqIssueInterimCard::onExit(void*)
{
    // cardJob is part of this object, so the unit should be done with it before the object goes.
    // Each round sleeps, then asks the unit to cancel. The loop ends when the job settles, or
    // after kCANCEL_CHECKS rounds. The factor 1000 turns milliseconds into microseconds.
    for (int check = 0; check < seqGame::kCANCEL_CHECKS && !seqGame::isJobSettled(cardJob);
         ++check) {
        dravik::sleep(long(seqGame::kCANCEL_SLEEP_MS) * 1000L);
        if (cCardIF* card = Card())
            card->reqCancel();
    }
    seqGame::settleQueueJob(serverJob);
    // A sale cut short must not leave the credit waiting for the card's price.
    if (cCredit* credit = interimCredit())
        if (credit->_nCreditMode == cCredit::CREDIT_MODE_CARD)
            credit->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    destroyEffect(backEffect);
    destroyEffect(backgrounds[0]);
    destroyEffect(backgrounds[1]);
    destroyEffect(purchasePanel);
    destroyEffect(ejectPanel);
    destroyEffect(urlPanel);
    disposeErrorDialog(errorDialog);
    errorDialog = nullptr;
    disposeCardDialog(cardDialog);
    cardDialog = nullptr;
    disposeTimeLeft(timeLimit);
    timeLimit = nullptr;
    disposeOpInst(guidePanel);
    guidePanel = nullptr;
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->disposeMessageDialog();
}

void seqIssueInterimCard::openCardDialog(const sMsgLangSet& message)
{
    if (!cardDialog)
        return;
    cardDialog->set(1, message);
    cardDialogOpened = true;
    showEffect(cardDialog, true);
    cardDialog->swapMomlist(0, 0, 0, 1);
    cardDialog->setparam(true);
    cardDialog->closeTime = interimAfter(kCARD_DIALOG_MS);
}

void seqIssueInterimCard::closeCardDialog()
{
    if (!cardDialog)
        return;
    // Entry 3 is used once the dialog has been opened, entry 2 if it never was.
    cardDialog->swapMomlist(0, 0, cardDialogOpened ? 3 : 2, 1);
    cardDialog->setparam(false);
    cardDialog->closeTime = interimAfter(kCARD_DIALOG_MS);
}

void seqIssueInterimCard::openMessage(const sDialogMsg& message)
{
    // Cleared before the dialog starts. A flag left from an earlier message, such as the one of
    // tickInitialize, would keep the handlers from ever asking this one to close.
    closeAsked = false;
    cVeloManager* layouts = cVeloManager::get();
    if (cVeloMessageDialog* dialog = layouts ? layouts->messageDialog : nullptr) {
        dialog->set(message);
        dialog->start();
    }
}

void seqIssueInterimCard::closeMessage()
{
    // Set even when there is no dialog. messageClosed then turns true and the waiting state can
    // still reach Exit.
    closeAsked = true;
    cVeloManager* layouts = cVeloManager::get();
    if (cVeloMessageDialog* dialog = layouts ? layouts->messageDialog : nullptr)
        dialog->end();
}

bool seqIssueInterimCard::messageClosed() const
{
    cVeloManager* layouts = cVeloManager::get();
    const cVeloMessageDialog* dialog = layouts ? layouts->messageDialog : nullptr;
    // Needs both the request to close and the dialog's own end, so a message that was never asked
    // to close does not count as closed. Without a dialog the request alone is enough.
    return closeAsked && (!dialog || dialog->isEnd());
}

void seqIssueInterimCard::tickInitialize()
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::removeit());
    }
    if (!seqGame::isJobSettled(cardJob))
        return;
    // The message is told to end but not waited for; the configuration query starts while it
    // closes.
    closeMessage();
    changeState(IssueInterimCardEnable);
}

void seqIssueInterimCard::tickIssueInterimCardEnable()
{
    if (stateCount == 0) {
        stateCount = 1;
        // Zeroed so that an unanswered query cannot pass the test for the -1 mark further down.
        for (int32_t i = 0; i < kVALUES; ++i) {
            values[i] = 0;
            secondBlock[i] = 0;
        }
        serverJob.reset();
        if (cPlayerDB* db = cPlayerDB::_pInstance)
            db->getConfig(&serverJob, values, secondBlock);
        deadline = interimAfter(kCONFIG_MS);
        return;
    }
    // While the job stays unsettled, this branch runs again in every tick after the deadline.
    if (!seqGame::isJobSettled(serverJob) && interimSince(deadline) >= 0) {
        // A job a worker already runs cannot be taken back: it is asked to stop instead.
        if (cJobThread* queue = cJobThread::_pInstance)
            if (!queue->cancelJob(&serverJob))
                queue->terminateJob(&serverJob);
        // Gives the worker 5 ms to stop before the job is looked at again below.
        dravik::sleep(kTERMINATE_SLEEP_US);
    }
    if (!seqGame::isJobSettled(serverJob))
        return;
    cSystem* machine = cSystem::_pInstance;
    // The stored setting changes only if the job is done, its result is 0 and the record carries
    // its mark. With values[4] at -1, a values[3] of 1 enables the cards and 0 or 2 disables them.
    // After a timeout or a failure the setting the machine already had decides.
    if (serverJob.getState() == cJobDesc::STATE_DONE && cCardIF::jobResult(&serverJob) == 0
        && values[kCONFIG_MARK_INDEX] == -1 && machine)
        machine->_netConfig._ucInterimCard = values[kCONFIG_INTERIM_INDEX] == 1 ? 1 : 0;
    const bool enabled = machine && machine->_netConfig.isInterimCard();
    changeState(enabled ? IssueInterimCardInform : InterimNowDisabled);
}

void seqIssueInterimCard::tickIssueInterimCardInform()
{
    cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    switch (stateCount) {
    case 0: {
        cCardIF* card = Card();
        // Asked before the payment, so that no money is taken when there is no card to draw.
        if (card && card->isOutOfStock()) {
            changeState(CardEmpty);
            return;
        }
        openCardDialog(rscCardDialog::interim_inform());
        showEffect(urlPanel, true);
        timeMark = cTimer::now();
        startSeen = false;
        stateCount = 1;
        return;
    }
    case 1:
        // A Start press during the first 3 seconds is remembered but does not shorten them. It
        // shortens the second wait: pressed after 1 second, it takes effect in the first tick
        // after the server check was requested.
        startSeen = startSeen || interimPressed(cUi::KEY_START);
        if (interimSince(timeMark) < kINFORM_MS)
            return;
        // The check is requested before the payment because the card is registered with the server
        // only after the money is in.
        if (monitor)
            monitor->requestCheckDBServer(1);
        deadline = interimAfter(kDB_CHECK_MS);
        stateCount = 2;
        return;
    default:
        break;
    }
    startSeen = startSeen || interimPressed(cUi::KEY_START);
    if (interimSince(deadline) < 0 && !startSeen)
        return;
    // Neither Start nor the deadline gets past a check that is still running, since its outcome is
    // read just below.
    if (monitor && monitor->bDBCheckRunning)
        return;
    closeCardDialog();
    if (!seqInitNetConfig::isDatabaseUsable()) {
        changeState(NetOfflineEntry);
        return;
    }
    cCredit* credit = interimCredit();
    // Free play and a price of 0 skip the payment and go straight to the draw-out.
    if (credit && !credit->isFreePlay() && credit->getCoinCost(false, cCredit::CREDIT_MODE_CARD) != 0) {
        // Set before the payment state begins, because setCoinsCounter asks for the cost in the
        // mode stored here.
        credit->_nCreditMode = cCredit::CREDIT_MODE_CARD;
        changeState(IssueInterimCardPayment);
        return;
    }
    changeState(IssueInterimCardExec0);
}

void seqIssueInterimCard::setCoinsCounter()
{
    cCredit* credit = interimCredit();
    int32_t missing = credit ? credit->getCoinCost(true, cCredit::CREDIT_MODE(credit->_nCreditMode))
                             : 0;
    // A negative amount is shown as 0, and so is a missing credit object.
    if (missing < 0)
        missing = 0;
    if (purchasePanel)
        purchasePanel->setCounterDraw(kCOINS_COUNTER, missing);
}

void seqIssueInterimCard::tickIssueInterimCardPayment()
{
    cCredit* credit = interimCredit();
    if (stateCount == 0) {
        stateCount = 1;
        showEffect(timeLimit, true);
        // The opening tick returns after this, so expiry and credit are first looked at in the
        // next tick.
        timeLimit->startTimer(kPAYMENT_SECONDS, kWARNING_SECONDS);
        showEffect(purchasePanel, true);
        purchasePanel->swapMomlist(0, 0, 0, 1);
        setCoinsCounter();
        return;
    }
    // Tested before the credit: a tick that finds the time over goes to Cancel without looking at
    // the coins.
    if (timeLimit->isExpired()) {
        session_cues::effect("SE:CANCEL");
        closeMessage();
        showEffect(purchasePanel, false);
        interimSetCreditMode(cCredit::CREDIT_MODE_NONE);
        changeState(Cancel);
        return;
    }
    if (credit && credit->isEnough()) {
        // The card price mode is dropped on both ways out of this state; onExit covers a sale
        // ended in between.
        interimSetCreditMode(cCredit::CREDIT_MODE_NONE);
        purchasePanel->swapMomlist(0, 0, 1, 1);
        changeState(IssueInterimCardExec0);
        session_cues::effect("SE:KETTEI_NORM");
        return;
    }
    const int32_t coins = credit ? credit->getCoins() : 0;
    // A rise updates the counter and gives the player the full 15 seconds again. coinsSeen starts
    // at 0, so coins inserted before the sale count as a rise in the first check. With coinsSeen 1
    // and 2 coins the timer restarts, and in the next tick 2 against 2 does not.
    if (coins > coinsSeen) {
        setCoinsCounter();
        timeLimit->restartTimer(kPAYMENT_SECONDS);
    }
    // Stored also when the number falls, so that the next coin is noticed as a rise from the lower
    // value.
    coinsSeen = coins;
    if (timeLimit->isSoundRinging())
        session_cues::effect("SE:TIME_ALEAT_LIGHT");
}

void seqIssueInterimCard::tickIssueInterimCardExec0()
{
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::interim_exec());
        showEffect(timeLimit, false);
        cSystem* machine = cSystem::_pInstance;
        // Counted before the draw-out is requested, so the count includes draws that fail. The
        // backup is updated afterwards so that it takes in the new count.
        if (cBookKeeping* record = machine ? machine->getBookKeeping() : nullptr)
            record->incCardIssued();
        if (cBackup* backup = machine ? machine->getBackup() : nullptr)
            backup->update();
        cardJob.reset();
        if (cCardIF* card = Card())
            card->reqDrawout(&cardJob);
        return;
    }
    if (!seqGame::isJobSettled(cardJob))
        return;
    if (interimCardFailed()) {
        errorCode = interimCardError();
        // With no state to go back to, resume() ends the sale instead of drawing a second card.
        resumeState = kNO_STATE;
        changeState(CardErrorEntry);
        closeCardDialog();
        return;
    }
    changeState(IssueInterimCardExec1);
}

void seqIssueInterimCard::cardErrorRoad(int32_t resumeAt)
{
    // Copied now; tickCardErrorEntry looks up the message by this copy and does not ask the unit
    // again.
    errorCode = interimCardError();
    resumeState = resumeAt;
    changeState(CardErrorEntry);
    closeCardDialog();
}

void seqIssueInterimCard::tickIssueInterimCardExec1()
{
    // stateCount is the step here: 0 registers the card, 1 waits for the server and starts the
    // write, 2 waits for the write and starts the print, 3 waits for the print. Registration comes
    // first, so a refusal by the server leaves the card unwritten, and NetErrorEntry ejects it.
    // After a write or print error the state is entered again at step 0, and the registration is
    // repeated too.
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        stateCount = 1;
        serverJob.reset();
        // Going through uint32_t keeps the number within 32 bits where long is wider. Without a
        // card object -1 is sent as 4294967295.
        if (cPlayerDB* db = cPlayerDB::_pInstance)
            db->reissue(&serverJob, (unsigned long)(uint32_t(card ? card->getCardID() : -1)));
        return;
    case 1:
        if (!seqGame::isJobSettled(serverJob))
            return;
        // Both tests are needed: the job must have run to its end, and the server request must
        // have returned 0.
        if (serverJob.getState() != cJobDesc::STATE_DONE || cCardIF::jobResult(&serverJob) != 0) {
            closeCardDialog();
            changeState(NetErrorEntry);
            return;
        }
        cardJob.reset();
        if (card)
            card->reqCreateInterim(&cardJob);
        stateCount = 2;
        return;
    case 2:
        if (!seqGame::isJobSettled(cardJob))
            return;
        if (interimCardFailed()) {
            cardErrorRoad(IssueInterimCardExec1);
            return;
        }
        // The write and the print share this job. Without the reset the settled write would be
        // taken for a finished print.
        cardJob.reset();
        if (card) {
            card->setInterimCard();
            card->reqPrintInterim(&cardJob);
        }
        stateCount = 3;
        return;
    default:
        if (!seqGame::isJobSettled(cardJob))
            return;
        if (interimCardFailed()) {
            cardErrorRoad(IssueInterimCardExec1);
            return;
        }
        changeState(IssueInterimCardEject);
        return;
    }
}

void seqIssueInterimCard::tickIssueInterimCardEject()
{
    const int32_t now = cTimer::now();
    if (stateCount == 0) {
        stateCount = 1;
        showEffect(urlPanel, false);
        closeCardDialog();
        interimEject(cardJob);
        // The writes left of an interim card are not shown: the unknown-count picture.
        ejectPanel->open(-1);
        return;
    }
    if (stateCount == 1) {
        if (!seqGame::isJobSettled(cardJob))
            return;
        ejectPanel->close(now);
        if (interimCardFailed()) {
            errorCode = interimCardError();
            // Coming back starts this state at stateCount 0, so the eject is requested and its
            // panel opened again.
            resumeState = IssueInterimCardEject;
            changeState(CardErrorEntry);
            return;
        }
        // Neither 0 nor 1, so later ticks pass both branches and wait for the panel to finish
        // closing.
        stateCount = -1;
        return;
    }
    if (ejectPanel->isClosed(now))
        changeState(Exit);
}

void seqIssueInterimCard::tickCancel()
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::cancel());
        deadline = interimAfter(kCANCEL_MS);
        showEffect(timeLimit, false);
        showEffect(urlPanel, false);
        return;
    }
    // closeAsked keeps the dialog from being told to end again in each tick after the deadline. No
    // key shortens this message.
    if (!closeAsked && interimSince(deadline) >= 0)
        closeMessage();
    if (messageClosed())
        changeState(Exit);
}

void seqIssueInterimCard::tickNotice(const sDialogMsg& message)
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(message);
        showEffect(timeLimit, false);
        deadline = interimAfter(kNOTICE_MS);
        return;
    }
    // The opening tick has returned before this point, so a Start press in that same tick does not
    // close the notice.
    if (!closeAsked && (interimSince(deadline) >= 0 || interimPressed(cUi::KEY_START)))
        closeMessage();
    if (messageClosed())
        changeState(Exit);
}

void seqIssueInterimCard::tickNetOfflineEntry()
{
    tickNotice(rscDialogMessages::offline_interim());
}

void seqIssueInterimCard::tickInterimNowDisabled()
{
    tickNotice(rscDialogMessages::disable_interim());
}

void seqIssueInterimCard::tickNetErrorEntry()
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::networkerr_interim());
        showEffect(timeLimit, false);
        interimEject(cardJob);
        return;
    }
    // There is no time limit: the message stays until the eject has settled and the player
    // confirms. The keys are not asked for before the eject settles.
    if (!closeAsked && seqGame::isJobSettled(cardJob) && seqUserExit::startAndViewChange())
        closeMessage();
    if (messageClosed())
        changeState(Exit);
}

void seqIssueInterimCard::tickCardEmpty()
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::carderr_empty());
        session_cues::effect("SE:MISS");
        showEffect(timeLimit, false);
        return;
    }
    cCardIF* card = Card();
    if (!closeAsked) {
        // While the stocker is empty the keys have no effect; the message can be closed only after
        // it has been refilled.
        if (card && card->isOutOfStock())
            return;
        if (interimPressed(cUi::KEY_START | cUi::KEY_VIEW_CHANGE))
            closeMessage();
    }
    if (messageClosed())
        changeState(Exit);
}

void seqIssueInterimCard::tickCardErrorEntry()
{
    if (stateCount == 0) {
        stateCount = 1;
        // Fills errorMessage and returns the kind of recovery, which selects the road below. Only
        // the eject kind stays in this state; the others move on in the same tick, with the error
        // dialog left open.
        errorKind = searchCardErrorMsg(errorMessage, errorCode);
        if (errorDialog) {
            errorDialog->set(errorCode, errorMessage);
            errorDialog->start();
        }
        session_cues::effect("SE:MISS");
        showEffect(timeLimit, false);
        switch (errorKind) {
        case CARD_RECOVERY_EJECT:
            interimEject(cardJob);
            return;
        case CARD_RECOVERY_REEJECT:
            changeState(CardErrorReEject);
            return;
        case CARD_RECOVERY_RESUME:
            changeState(CardErrorResume);
            return;
        default:
            // onTick does nothing in CardErrorStop, so the sequence does not leave that state by
            // itself.
            changeState(CardErrorStop);
            return;
        }
    }
    if (stateCount == 1) {
        if (!seqGame::isJobSettled(cardJob))
            return;
        // End of the eject kind: the card has been asked out and the sale ends in Exit, whatever
        // resumeState holds.
        if (errorDialog)
            errorDialog->stop();
        errorCode = 0;
        stateCount = -1;
        return;
    }
    if (!errorDialog || errorDialog->isEnd())
        changeState(Exit);
}

void seqIssueInterimCard::resume()
{
    if (errorDialog)
        errorDialog->stop();
    // A draw-out error sets no resume state: the card is out, the sale ends.
    changeState(resumeState >= 0 ? resumeState : int32_t(Exit));
}

void seqIssueInterimCard::tickCardErrorReEject()
{
    if (stateCount == 0) {
        // Nothing moves until the player confirms, and stateCount stays 0 until then.
        if (!seqUserExit::startAndViewChange())
            return;
        interimEject(cardJob);
        stateCount = 1;
        return;
    }
    if (!seqGame::isJobSettled(cardJob))
        return;
    // A failed eject is tried again without a new key press, until one succeeds. Only then does
    // resume() close the dialog and choose the next state.
    if (interimCardFailed()) {
        interimEject(cardJob);
        return;
    }
    resume();
}

void seqIssueInterimCard::tickCardErrorResume()
{
    if (stateCount == 0) {
        if (!seqUserExit::startAndViewChange())
            return;
        interimEject(cardJob);
        stateCount = 1;
        return;
    }
    // Unlike tickCardErrorReEject, this goes on once the single eject settles, without asking how
    // it ended.
    if (seqGame::isJobSettled(cardJob))
        resume();
}
