/*
 * Runs the closing steps after play as a state machine: onTick calls one handler per tick, and a
 * handler waits by returning early. stateCount is the step within a state, 0 meaning just entered:
 * a job or dialog is started there and polled on later ticks. The card road leads from the server
 * update through the card write, counters and print to the eject; error states rejoin it unless a
 * write error needs an attendant. States share one message dialog, tracked by closeAsked, and one
 * timeMark, which holds either a start time or a deadline.
 */
#include "app/main/seqUserExit.h"

#include "app/base/cTimer.h"
#include "app/main/SessionCues.h"
#include "app/main/seqGame.h"
#include "app/main/seqInitNetConfig.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardEject.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloProgressBar.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

cGameSession* exitSession()
{
    return cGameSession::_pInstance;
}

cPlayerDataManager* exitPlayers()
{
    cGameSession* s = exitSession();
    return s ? s->getPlayerDataManager() : nullptr;
}

// Without a session the result is 0, so a test for a cleared flag passes: tickInitialize then asks
// for the database check and tickCardEject reports the play.
uint32_t exitSessionFlags()
{
    const cGameSession* s = exitSession();
    return s ? s->getFlags() : 0;
}

void exitSaveBackup()
{
    cSystem* machine = cSystem::_pInstance;
    if (cBackup* backup = machine ? machine->getBackup() : nullptr)
        backup->update();
}

cBookKeeping* exitBookKeeping()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getBookKeeping() : nullptr;
}

void exitLamps(uint32_t first)
{
    cUi::lightPatternMask[0] = first;
    cUi::lightPatternMask[1] = 0;
    cUi::restartLightPattern();
}

void exitLampsOff()
{
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
}

// Tells about the card unit's latest request, not about a given job. Read it once the job has
// settled and before another card request is made. Without a card unit nothing counts as failed.
bool exitCardFailed()
{
    const cCardIF* card = Card();
    return card && card->lastRequestFailed();
}

int32_t exitCardError()
{
    const cCardIF* card = Card();
    return card ? card->errorNumber : 0;
}

} // namespace

seqUserExit::seqUserExit(cJobDesc* cardJob) : sessionJob(cardJob) {}

// The requests were given the addresses of these two member jobs, so both are settled before the
// memory goes. onExit does the same; this covers an object destroyed without it.
seqUserExit::~seqUserExit()
{
    seqGame::settleQueueJob(serverJob);
    seqGame::settleCardJob(counterJob);
}

void seqUserExit::makeName()
{
    setName("UserExit");
}

// Positive once the mark has passed, negative while it lies ahead: a mark set to now + 3000 gives
// -3000, then rises to 0 when due. The unsigned subtraction keeps this right when the clock wraps,
// as long as the two times are less than 2^31 ms apart.
int32_t seqUserExit::sinceMark(int32_t mark)
{
    return int32_t(uint32_t(cTimer::now()) - uint32_t(mark));
}

// One of the two keys must be newly pressed in this frame, so holding both down from earlier does
// not count.
bool seqUserExit::startAndViewChange()
{
    const cUi* input = cUi::pInstance;
    if (!input)
        return false;
    return (input->checkSts(cUi::KEY_START) && input->checkTrg(cUi::KEY_VIEW_CHANGE))
           || (input->checkTrg(cUi::KEY_START) && input->checkSts(cUi::KEY_VIEW_CHANGE));
}

cVeloMessageDialog* seqUserExit::messageDialog()
{
    cVeloManager* manager = cVeloManager::get();
    return manager ? manager->messageDialog : nullptr;
}

// Clearing closeAsked here is what makes messageClosed false again; a state that waits for a close
// after an earlier one depends on it. The flag is kept even when there is no dialog, so the flow
// runs the same way without one.
void seqUserExit::openMessage(const sDialogMsg& message)
{
    closeAsked = false;
    if (cVeloMessageDialog* dialog = messageDialog()) {
        dialog->set(message);
        dialog->start();
    }
}

void seqUserExit::closeMessage()
{
    closeAsked = true;
    if (cVeloMessageDialog* dialog = messageDialog())
        dialog->end();
}

bool seqUserExit::messageClosed() const
{
    const cVeloMessageDialog* dialog = messageDialog();
    return closeAsked && (!dialog || dialog->isEnd());
}

// Both callers' states come before CardUpdate, so the mark is settled by the time the card write
// is requested.
void seqUserExit::setPending(bool pending)
{
    cCardIF* card = Card();
    if (!card)
        return;
    if (pending)
        card->flagWord |= cCardIF::FLAG_SERVER_PENDING;
    else
        card->flagWord &= ~uint32_t(cCardIF::FLAG_SERVER_PENDING);
}

// The looked-up text goes into the errorMessage member even when a replacement is shown instead.
// The sound plays with or without a dialog.
void seqUserExit::showError(int32_t code, const sErrorMsg* replacement)
{
    searchCardErrorMsg(errorMessage, code);
    if (errorDialog) {
        errorDialog->set(code, replacement ? *replacement : errorMessage);
        errorDialog->start();
    }
    session_cues::effect("SE:MISS");
}

void seqUserExit::onCreate(void*)
{
    password.memberStatus = 0;
    password.players = exitPlayers();
    serverJob.reset();
    counterJob.reset();
    if (!gameOver) {
        gameOver = new cVeloEffect(VELO_GAMEPATH(kGAME_OVER_STEM));
        gameOver->initialize(0);
    }
    // Loaded now but kept hidden until startGameOver shows it.
    showEffect(gameOver, false);
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack()) {
            entry->initialize();
            entry->startBackEffect();
        }
    }
    changeState(Initialize);
}

void seqUserExit::onTick(void*)
{
    switch (state) {
    case Initialize: tickInitialize(); break;
    case WaitCard: tickWaitCard(); break;
    case QueryTmpPassword: tickQueryTmpPassword(); break;
    case UpdateDB: tickUpdateDB(); break;
    case UpdateDBError: tickUpdateDBError(); break;
    case ShowTmpPassword: tickShowTmpPassword(); break;
    case CardUpdate: tickCardUpdate(); break;
    case CardUpdateErrorEntry: tickCardUpdateErrorEntry(); break;
    case CardUpdateErrorResume: tickCardUpdateErrorResume(); break;
    case DecPowerCheatCounter: tickDecPowerCheatCounter(); break;
    case CardPrint: tickCardPrint(); break;
    case CardPrintError: tickCardPrintError(); break;
    case CardEject: tickCardEject(); break;
    case CardEjectError: tickCardEjectError(); break;
    case GameOver: tickGameOver(); break;
    case ClearFontCache: tickClearFontCache(); break;
    default: break;
    }
}

void seqUserExit::onDraw(void*)
{
    if (state == QueryTmpPassword || state == ShowTmpPassword)
        password.draw();
}

void seqUserExit::onExit(void*)
{
    // Jobs are settled first, before the password screens and the panels are taken down, because
    // the sequence can be ended while a request is still running.
    seqGame::settleQueueJob(serverJob);
    seqGame::settleCardJob(counterJob);
    password.dispose();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        if (cVeloEntryPack* entry = packs->getEntryPack())
            entry->stopBackEffect();
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    if (errorDialog) {
        disposeErrorDialog(errorDialog);
        errorDialog = nullptr;
    }
    destroyEffect(gameOver);
    destroyEffect(ejectPanel);
    destroyEffect(progressBar);
    exitLampsOff();
}

// Sets timeMark to a deadline, not a start time; tickGameOver leaves when sinceMark reaches 0,
// 3000 ms later.
void seqUserExit::startGameOver()
{
    timeMark = int32_t(uint32_t(cTimer::now()) + uint32_t(kGAME_OVER_MS));
    showEffect(gameOver, true);
    session_cues::music("SONG:GAME_OVER",
                        session_cues::singleLevel(session_cues::SINGLE_GAME_OVER));
}

void seqUserExit::tickInitialize()
{
    cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    if (stateCount == 0) {
        stateCount = 1;
        // Asked for only when the session uses servers. waitingCheck records that this sequence
        // made the request, so a check is not waited for when none was asked.
        if ((exitSessionFlags() & cGameSession::FLAG_NO_SERVERS) == 0 && monitor) {
            monitor->requestCheckDBServer(1);
            waitingCheck = true;
        }
    }
    if (waitingCheck && monitor && monitor->bDBCheckRunning)
        return;
    waitingCheck = false;
    if (!ejectPanel)
        ejectPanel = new cVeloCardEject;
    ejectPanel->closingTime = cVeloCardEject::kNO_TIME;
    ejectPanel->showCount = false;
    showEffect(ejectPanel, false);
    if (!errorDialog)
        errorDialog = createErrorDialog();
    const cGameSession* s = exitSession();
    if (s && s->getCardMode() != cGameSession::CARD_MODE_NONE) {
        // A card file stands in for the unit without its roller, which would count the play.
        if (cBookKeeping* record = exitBookKeeping())
            record->countCardPlay();
        const cPlayer* player = s->getPlayer();
        password.memberStatus = player ? player->data.flags : 0;
        // The end of play is applied to the player's data before WaitCard, ahead of both the
        // server update and the card write.
        if (cPlayerDataManager* manager = exitPlayers())
            manager->applyGameTermination();
        changeState(WaitCard);
        return;
    }
    startGameOver();
    changeState(GameOver);
}

void seqUserExit::tickWaitCard()
{
    const cGameSession* s = exitSession();
    if (!s || s->getCardMode() == cGameSession::CARD_MODE_NONE) {
        changeState(GameOver);
        return;
    }
    // sessionJob may still carry a card request made before this sequence. It has to settle before
    // tickCardUpdate resets and reuses it.
    if (sessionJob && !seqGame::isJobSettled(*sessionJob))
        return;
    setPending(false);
    if ((s->getFlags() & cGameSession::FLAG_NO_SERVERS) == 0
        && seqInitNetConfig::isDatabaseUsable()) {
        changeState(TmpPasswordScreens::wanted(password.memberStatus) ? QueryTmpPassword
                                                                      : UpdateDB);
        return;
    }
    // With no usable database the update is skipped altogether: the card is marked and the offline
    // notice is shown, just as after the last failed attempt.
    setPending(true);
    changeState(UpdateDBError);
}

void seqUserExit::tickQueryTmpPassword()
{
    if (password.tickQuery(stateCount))
        changeState(UpdateDB);
}

void seqUserExit::tickUpdateDB()
{
    cPlayerDataManager* manager = exitPlayers();
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::accessing_nograyout());
        serverJob.reset();
        updateFailed = !(manager && manager->updateServerData(&serverJob, true));
        timeMark = int32_t(uint32_t(cTimer::now()) + uint32_t(kUPDATE_WAIT_MS));
        setPending(false);
        return;
    }
    if (!closeAsked) {
        // The 2000 ms is a minimum display time, not a timeout: a quick answer still waits for it,
        // and a slow job is waited for beyond it.
        if (!seqGame::isJobSettled(serverJob) || sinceMark(timeMark) < 0)
            return;
        // Three ways to fail: the request was not accepted, the job ended in a state other than
        // done, or it finished with a nonzero result.
        const bool failed = updateFailed || serverJob.getState() != cJobDesc::STATE_DONE
                            || cCardIF::jobResult(&serverJob) != 0;
        // The first failure makes updateRetries 1 and the second 2, both below 3, so each is
        // recorded and the update sent again. The third makes it 3 and falls through to the
        // offline road.
        if (failed && ++updateRetries < kUPDATE_ATTEMPTS) {
            if (cBookKeeping* record = exitBookKeeping())
                record->incNetError(kUPDATE_NET_ERROR);
            exitSaveBackup();
            serverJob.reset();
            updateFailed = !(manager && manager->updateServerData(&serverJob, true));
            timeMark = int32_t(uint32_t(cTimer::now()) + uint32_t(kUPDATE_WAIT_MS));
            return;
        }
        updateFailed = failed;
        closeMessage();
    }
    if (!messageClosed())
        return;
    if (updateFailed) {
        setPending(true);
        changeState(UpdateDBError);
        return;
    }
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->bDBServerAlive = true;
    // A password of 0 means there is none to show, so that screen is passed over.
    changeState(password.password != 0 ? ShowTmpPassword : CardUpdate);
}

void seqUserExit::tickUpdateDBError()
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::offline_write());
        timeMark = cTimer::now();
        return;
    }
    // Closing is asked once, after 5000 ms; the state then stays until the dialog has finished
    // closing.
    if (!closeAsked && sinceMark(timeMark) >= kOFFLINE_NOTICE_MS)
        closeMessage();
    if (!messageClosed())
        return;
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->bDBServerAlive = false;
    changeState(CardUpdate);
}

void seqUserExit::tickShowTmpPassword()
{
    if (password.tickShow(stateCount))
        changeState(CardUpdate);
}

void seqUserExit::tickCardUpdate()
{
    if (stateCount == 0) {
        stateCount = 1;
        openMessage(rscDialogMessages::accessing_nograyout());
        if (sessionJob) {
            sessionJob->reset();
            if (cPlayerDataManager* manager = exitPlayers())
                manager->writeCardData(sessionJob, kWRITE_FLAGS);
        }
        return;
    }
    // On success the accessing message is left open on purpose of the flow: it stays up through
    // the counter requests, and tickCardPrint closes or reopens it.
    if (sessionJob && !seqGame::isJobSettled(*sessionJob))
        return;
    if (exitCardFailed()) {
        errorCode = exitCardError();
        changeState(CardUpdateErrorEntry);
        return;
    }
    changeState(DecPowerCheatCounter);
}

void seqUserExit::tickCardUpdateErrorEntry()
{
    if (stateCount != 0)
        return;
    stateCount = 1;
    closeMessage();
    // Errors an attendant must clear show their own text; the others share the general
    // write-failure text and go on after 3000 ms.
    const int kind = searchCardErrorMsg(errorMessage, errorCode);
    if (errorDialog)
        errorDialog->set(errorCode, kind != CARD_RECOVERY_ATTENDANT ? rscCardError::fail_write()
                                                                   : errorMessage);
    if (errorDialog)
        errorDialog->start();
    session_cues::effect("SE:MISS");
    // An error an attendant must clear stays on screen.
    if (kind != CARD_RECOVERY_ATTENDANT)
        changeState(CardUpdateErrorResume);
}

void seqUserExit::tickCardUpdateErrorResume()
{
    if (stateCount == 0) {
        stateCount = 1;
        timeMark = cTimer::now();
        return;
    }
    if (sinceMark(timeMark) < kWRITE_ERROR_MS)
        return;
    if (errorDialog)
        errorDialog->stop();
    // The entry state closed this message. Reopening it gives the following states the same screen
    // as after a successful write.
    openMessage(rscDialogMessages::accessing_nograyout());
    changeState(DecPowerCheatCounter);
}

// Up to two card requests share counterJob, so the first must settle before the job is reset for
// the second. Step 1 waits for the decrement, step 2 for the recovery, which is made only when the
// session earned it.
void seqUserExit::tickDecPowerCheatCounter()
{
    cGameSession* s = exitSession();
    switch (stateCount) {
    case 0:
        stateCount = 1;
        counterJob.reset();
        if (s)
            s->reqDecrementPowerOffCheatCounter(&counterJob);
        return;
    case 1:
        if (!seqGame::isJobSettled(counterJob))
            return;
        if (s && s->earnsCheatRecovery()) {
            counterJob.reset();
            s->reqRecoverCardCheatCounter(&counterJob);
            stateCount = 2;
            return;
        }
        changeState(CardPrint);
        return;
    default:
        if (seqGame::isJobSettled(counterJob))
            changeState(CardPrint);
        return;
    }
}

void seqUserExit::tickCardPrint()
{
    cCardIF* card = Card();
    cPlayerDataManager* manager = exitPlayers();
    if (stateCount == 0) {
        leftCount = card ? card->getLeftCount() : -1;
        const cUi* input = cUi::pInstance;
        const bool upAndDown = input && input->checkSts(cUi::KEY_UP)
                               && input->checkSts(cUi::KEY_DOWN);
        // Without a card unit leftCount is -1, which is also at most 9, so that case takes the
        // print road too.
        const bool printed = (card && card->printRequest != 0) || upAndDown
                             || (manager && manager->printNeeded != 0)
                             || leftCount <= kPRINT_LEFT_AT_MOST;
        if (!printed) {
            closeMessage();
            // Step 2 skips the progress block below and only waits for the message to close.
            stateCount = 2;
            return;
        }
        if (sessionJob) {
            sessionJob->reset();
            if (manager)
                manager->printCard(sessionJob);
        }
        if (manager)
            manager->printNeeded = 0;
        openMessage(rscDialogMessages::accessing_nograyout());
        if (!progressBar)
            progressBar = new cVeloProgressBar;
        progressBar->open();
        progressBar->setPercent(0);
        stateCount = 1;
        return;
    }
    if (stateCount == 1 && !closeAsked) {
        // The bar exists here because step 0 creates it before moving to step 1.
        progressBar->setPercent(cCardIF::_printer_progress.load() / 10);
        if (sessionJob && !seqGame::isJobSettled(*sessionJob))
            return;
        progressBar->close();
        closeMessage();
        if (exitCardFailed()) {
            errorCode = exitCardError();
            changeState(CardPrintError);
            return;
        }
    }
    if (messageClosed())
        changeState(CardEject);
}

void seqUserExit::tickCardPrintError()
{
    if (stateCount == 0) {
        stateCount = 1;
        searchCardErrorMsg(errorMessage, errorCode);
        if (errorDialog) {
            errorDialog->set(errorCode, errorCode == kTHERMAL_ERROR
                                            ? rscCardError::printerr_exceptthermal()
                                            : errorMessage);
            errorDialog->start();
        }
        session_cues::effect("SE:MISS");
        exitLamps(kERROR_LAMPS);
        timeMark = cTimer::now();
        return;
    }
    // Keys are ignored for the first 500 ms, so a press made as the error appears does not dismiss
    // it. The card is then ejected without another print attempt.
    if (sinceMark(timeMark) < kERROR_ARM_MS || !startAndViewChange())
        return;
    exitLampsOff();
    if (errorDialog)
        errorDialog->stop();
    changeState(CardEject);
}

// Also entered again from CardEjectError, where step 0 asks for the eject once more and restarts
// the panel and the bell count. The panel itself was created in tickInitialize, which every road
// to this state passes through.
void seqUserExit::tickCardEject()
{
    cCardIF* card = Card();
    const int32_t now = cTimer::now();
    if (stateCount == 0) {
        if ((exitSessionFlags() & cGameSession::FLAG_NOT_REPORTED) == 0)
            if (cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
                service->sendBillingRequest(QUARNET_ID_BILLING_CARD_GAME_PLAY_DONE, 1);
        if (sessionJob) {
            sessionJob->reset();
            if (card)
                card->reqEject(sessionJob);
        }
        ejectPanel->open(leftCount);
        bellCount = 0;
        bellStart = now;
        stateCount = 1;
        return;
    }
    if (stateCount == 1) {
        // bellCount tells the panel how many bells have sounded, so it must rise with each one.
        if (cVeloCardEject::isBellDue(sinceMark(bellStart), bellCount)) {
            session_cues::effectAt("SE:KR16_BELL", kBELL_LEVEL);
            ++bellCount;
        }
        if (sessionJob && !seqGame::isJobSettled(*sessionJob))
            return;
        ejectPanel->close(now);
        if (exitCardFailed()) {
            errorCode = exitCardError();
            changeState(CardEjectError);
            return;
        }
        // -1 is the last step: the card is out and only the panel's closing is awaited.
        stateCount = -1;
        return;
    }
    if (!ejectPanel->isClosed(now))
        return;
    startGameOver();
    changeState(GameOver);
}

void seqUserExit::tickCardEjectError()
{
    if (stateCount == 0) {
        stateCount = 1;
        showError(errorCode, nullptr);
        timeMark = cTimer::now();
        exitLamps(kERROR_LAMPS);
        return;
    }
    if (sinceMark(timeMark) < kERROR_ARM_MS || !startAndViewChange())
        return;
    exitLampsOff();
    if (errorDialog)
        errorDialog->stop();
    changeState(CardEject);
}

void seqUserExit::tickGameOver()
{
    if (sinceMark(timeMark) < 0)
        return;
    // The play is closed in the bookkeeping before the backup is saved, so that the save comes
    // after the final figures.
    if (cBookKeeping* record = exitBookKeeping()) {
        record->outGameMode();
        record->outGame();
    }
    exitSaveBackup();
    frameCounter = 0;
    if (cVeloManager* manager = cVeloManager::get())
        manager->clearFontCacheAll();
    changeState(ClearFontCache);
}

void seqUserExit::tickClearFontCache()
{
    // The counter starts at 0, so ticks 1 to 5 only pass time after the font caches were cleared,
    // and the sixth ends the sequence.
    if (++frameCounter > kFONT_CACHE_TICKS)
        kill();
}
