/*
 * Runs the card part of the player's entry as a state machine: onTick hands each tick to the
 * handler of the current state, and most handlers count their own steps in stateCount, which they
 * expect to be 0 on arrival. Card requests are polled on cardJob, which the session passes in, and
 * server requests on the scene's own serverJob. The main road waits for a card, checks its kind,
 * gets the server's record while the rest of the card is read, merges the two and ends with result
 * set before kill(). Card faults leave it through cardError() and usually start over at
 * Initialize, while a server that fails leads to goOffline(), where the card alone supplies the
 * record.
 */
#include "seq/entry/seqUserEntry.h"

#include "app/cJobThread.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "net/cNetStatMonitor.h"
#include "net/sNetworkErrorCode.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "seq/SeqAppHooks.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloCardEntry.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/cVeloURLQR.h"
#include "ui/screens/rscDialogMessages.h"

namespace es = entry_support;

namespace {

// Changes one bit and keeps the others: with flags 0b101 and bit 0b100, off gives 0b001 and on
// leaves 0b101. Without a session nothing happens.
void setEntrySessionFlag(uint32_t bit, bool on)
{
    cGameSession* s = es::session();
    if (!s)
        return;
    s->setFlags(on ? (s->getFlags() | bit) : (s->getFlags() & ~bit));
}

void setServerUpdate(bool on)
{
    if (cGameSession* s = es::session())
        s->setRecordUpdateNeeded(on);
}

// Completes a job by hand, so that the waiting steps handle a request that could not be queued
// like one that ran. The result goes in before the state: a reader that sees STATE_DONE reads the
// result next and must not find the old one.
void finishEntryJob(cJobDesc& job, int32_t result)
{
    cCardIF::setJobResult(&job, result);
    job.state.store(cJobDesc::STATE_DONE);
}

// Without a cSystem the answer is kCLOSE_TIME_OFF, so tickInitialize compares a defined value in
// either case.
int32_t machineMinutesTillClose()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getMinutesTillCloseTime() : int32_t(cSystem::kCLOSE_TIME_OFF);
}

} // namespace

// tickInitialize asks for the time through this pointer, so another source of the closing time can
// be put in place without a cSystem.
int32_t (*seqUserEntry::minutesTillClose)() = &machineMinutesTillClose;

seqUserEntry::seqUserEntry(cJobDesc* sessionCardJob) : cardJob(sessionCardJob)
{
    // These values hold until onCreate clears returnState and errorKind and tickInitialize clears
    // errorCode. In returnState a negative value means that no state was named to go back to, see
    // resumeAt().
    errorCode = -1;
    returnState = -1;
    errorKind = -1;
}

seqUserEntry::~seqUserEntry()
{
    // The job has to be settled first: a queued request works with the address of serverJob, a
    // member of this object, and garageUpdate() may have been given secondRecord, which is deleted
    // below.
    es::settleQueueJob(serverJob);
    releaseScreens();
    delete secondRecord;
    delete workRecord;
}

void seqUserEntry::makeName()
{
    setName("UserEntry");
}

// A missing card unit reads as no failure here, so callers that need the unit test Card() as well.
bool seqUserEntry::cardFailed()
{
    const cCardIF* card = Card();
    return card && card->lastRequestFailed();
}

int32_t seqUserEntry::cardErrorNumber()
{
    const cCardIF* card = Card();
    return card ? card->errorNumber : 0;
}

// Has a meaning once serverJob is done; the handlers test isJobDone() first and take a cancelled
// job as a failure.
int32_t seqUserEntry::serverResult() const
{
    return cCardIF::jobResult(&serverJob);
}

// Goes before each new card request, so that the next isJobSettled() poll is not answered by the
// end of the previous one. Most waiting steps take a null cardJob as nothing to wait for;
// tickInsertWait can then still be left by Start or the time limit.
void seqUserEntry::resetCardJob()
{
    if (cardJob)
        cardJob->reset();
}

void seqUserEntry::warningCue()
{
    if (timeLimit && timeLimit->isSoundRinging())
        es::playCue("SE:TIME_ALEAT_LIGHT");
}

void seqUserEntry::countServerFailure()
{
    es::countNetError(kNET_ERROR_SERVER);
}

void seqUserEntry::onCreate(void*)
{
    seqAppSetPhaseMode(kPHASE_MODE);
    serverJob.reset();
    retryCount = 0;
    startFrameCount = 0;
    errorKind = 0;
    returnState = 0;
    if (cVeloManager* manager = cVeloManager::get())
        manager->clearFontCacheAll();
    // The null tests here and below keep a second onCreate from building a new object over one
    // that is still held; releaseScreens() sets the pointers back to null.
    if (!timeLimit)
        timeLimit = createTimeLeft(true);
    if (!errorDialog)
        errorDialog = createErrorDialog();
    if (!urlPanel) {
        urlPanel = new cVeloURLQR;
        showEffect(urlPanel, false);
    }
    if (!cardEntry) {
        cardEntry = new cVeloCardEntry;
        cardEntry->initialize(VELO_GAMEPATH("S000_Dcard_m"));
    }
    changeState(ClearFontCache);
}

void seqUserEntry::onTick(void*)
{
    // The state is read once for the switch, so a handler that changes it leaves the new state's
    // handler to a later tick.
    switch (state) {
    case ClearFontCache: tickClearFontCache(); break;
    case Initialize: tickInitialize(); break;
    case OnCloseTime: tickOnCloseTime(); break;
    case InsertWait: tickInsertWait(); break;
    case ReadCheck: tickReadCheck(); break;
    case WaitCancelCard: tickWaitCancelCard(); break;
    case CreateDB4OfflineCard: tickCreateDB4OfflineCard(); break;
    case CreateDB4OfflineCard_2: tickCreateDB4OfflineCard_2(); break;
    case UpdateDB4Supplement: tickUpdateDB4Supplement(); break;
    case GetUserInfo: tickGetUserInfo(); break;
    case GetUserInfoDone: tickGetUserInfoDone(); break;
    case GetUserInfoRetry: tickGetUserInfoRetry(); break;
    case RenewCardCheckDB: tickRenewCardCheckDB(); break;
    case RenewCardEntry: tickRenewCardEntry(); break;
    case RenewCardCreateDB: tickRenewCardCreateDB(); break;
    case RenewCardUpdateDB: tickRenewCardUpdateDB(); break;
    case RenewCardExplain: tickRenewCardExplain(); break;
    case RenewCardSelect: tickRenewCardSelect(); break;
    case RenewCardPayment: tickRenewCardPayment(); break;
    case RenewCardSetup: tickRenewCardSetup(); break;
    case RenewCardSetupEject: tickRenewCardSetupEject(); break;
    case RenewCardCopyEntry: tickRenewCardCopyEntry(); break;
    case RenewCardCopyEntryResume: tickRenewCardCopyEntryResume(); break;
    case RenewCardCopyEntryRetry: tickRenewCardCopyEntryRetry(); break;
    case RenewCardCopyRead: tickRenewCardCopyRead(); break;
    case RenewCardCopyWrite: tickRenewCardCopyWrite(); break;
    case RenewCardNotify: tickRenewCardNotify(); break;
    case RenewCardEmpty: tickRenewCardEmpty(); break;
    case RenewCardFailed: tickRenewCardFailed(); break;
    // Giving up and being offline share one handler; the argument tells it which of the two it is.
    case RenewCancel: tickRenewGiveUp(false); break;
    case RenewOffline: tickRenewGiveUp(true); break;
    case RenewCardShutterError: tickRenewCardShutterError(); break;
    case RenewCardFeedError: tickRenewCardFeedError(); break;
    case RenewCardReadError: tickRenewCardReadError(); break;
    case RenewCardWriteError: tickRenewCardWriteError(); break;
    case DisparityCardEntry: tickDisparityCardEntry(); break;
    case DisparityCardOffline: tickDisparityCardOffline(); break;
    case DisparityCardStart: tickDisparityCardStart(); break;
    case DisparityCardExec: tickDisparityCardExec(); break;
    case DisparityCardSuccess: tickDisparityCardSuccess(); break;
    case DisparityCardFailed: tickDisparityCardFailed(); break;
    case DisparityCardEject: tickDisparityCardEject(); break;
    case InterimCardEntry: tickInterimCardEntry(); break;
    case InterimCardOffline:
    case InterimCardExplain:
    case InterimCardInProgress:
    case InterimCardExpired:
    case InterimCardCancelled: tickInterimCardRefused(); break;
    case InterimCardExec: tickInterimCardExec(); break;
    case InterimCardDone: tickInterimCardDone(); break;
    case CardVersionUpCheckDB: tickCardVersionUpCheckDB(); break;
    case CardVersionUpEntry: tickCardVersionUpEntry(); break;
    case CardVersionUpSelect: tickCardVersionUpSelect(); break;
    case CardVersionUpCreateDB: tickCardVersionUpCreateDB(); break;
    case CardVersionUpCreateDB_2: tickCardVersionUpCreateDB_2(); break;
    case CardVersionUpUpdateDBSuppl: tickCardVersionUpUpdateDBSuppl(); break;
    case CardVersionUpUpdateDB_2: tickCardVersionUpUpdateDB_2(); break;
    case CardVersionUpUpdateDB_3: tickCardVersionUpWrite(CardVersionUpUpdateDB_3); break;
    case CardVersionUpNormal: tickCardVersionUpNormal(); break;
    case CardVersionUpNormal_2: tickCardVersionUpWrite(CardVersionUpNormal_2); break;
    case CardVersionUpDone: tickCardVersionUpDone(); break;
    case CardVersionUpOffline: tickCardVersionUpEject(true); break;
    case CardVersionUpCancel: tickCardVersionUpEject(false); break;
    case CardVersionUpCardError: tickCardVersionUpCardError(); break;
    case CardVersionUpCardErrorEject: tickCardVersionUpCardErrorEject(); break;
    case CardVersionUpFailed: tickCardVersionUpFailed(); break;
    case CardErrorEntry: tickCardErrorEntry(); break;
    case CardErrorReEject: tickCardErrorReEject(); break;
    case CardErrorResume: tickCardErrorResume(); break;
    case CardErrorStop: tickCardErrorStop(); break;
    case CardErrorHold: tickCardErrorHold(); break;
    case DBAccessError: tickDBAccessError(); break;
    case DBAccessError2: tickDBAccessError2(); break;
    case NoCardPlay: tickNoCardPlay(); break;
    // End sets no result of its own, so a state that goes here must have stored it before, as
    // tickWaitCancelCard does.
    case End: kill(); break;
    default:
        // No state of this scene idles: a state without a handler is a fault, logged, and the
        // session goes on without a card.
        nuvo::Platform::printf("[seqUserEntry] state %d has no handler; the entry ends\n", state);
        result = EXIT_NO_CARD_PLAY;
        kill();
        break;
    }
}

void seqUserEntry::onDraw(void*)
{
    // The state read once, before the call: read again after it, the entry's tick ran a fifth
    // slower in some placements of the scene and the time limit in memory.
    const int32_t drawn = state;
    // The time limit is first started in tickInitialize, so there is nothing to update while the
    // font cache state is still counting frames.
    if (drawn != ClearFontCache && timeLimit)
        timeLimit->updateTimer();
    if (drawn == RenewCardSelect || drawn == RenewCardPayment)
        if (cCredit* c = es::credit())
            c->displayCreditInfo(static_cast<unsigned long>(es::now()), true);
}

void seqUserEntry::onExit(void*)
{
    // The records stay allocated until the destructor; here the server job is settled and the
    // screens are released.
    es::settleQueueJob(serverJob);
    releaseScreens();
}

// Runs from onExit and again from the destructor. The pointers are set to null after their
// release, so the second run passes over them.
void seqUserEntry::releaseScreens()
{
    destroyVersionUpLayout();
    destroyRenewPanel();
    if (cardDialog) {
        disposeCardDialog(cardDialog);
        cardDialog = nullptr;
    }
    destroyEffect(urlPanel);
    if (errorDialog) {
        disposeErrorDialog(errorDialog);
        errorDialog = nullptr;
    }
    if (timeLimit) {
        disposeTimeLeft(timeLimit);
        timeLimit = nullptr;
    }
    if (cardEntry) {
        cardEntry->destroy();
        delete cardEntry;
        cardEntry = nullptr;
    }
    message.close();
    es::lampsOff();
}

// ---- The main road ----

void seqUserEntry::tickClearFontCache()
{
    // The count starts at 0 in onCreate and is raised before the test, so the first
    // kALIVE_CHECK_FRAME - 1 ticks return here and the next one goes on.
    if (++startFrameCount < kALIVE_CHECK_FRAME)
        return;
    if (es::isOnline()) {
        if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
            monitor->requestCheckDBServer(1);
            // Set only when a check was really requested; offline or without a monitor,
            // tickInitialize has nothing to wait for.
            waitingCheck = true;
        }
    }
    changeState(Initialize);
}

void seqUserEntry::tickInitialize()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    // The wait ends when the check finishes, but also when the cabinet goes offline or the monitor
    // is gone, so it cannot outlast the connection. The flag is then cleared, and a later return
    // to Initialize after a card error does not wait again.
    if (waitingCheck && es::isOnline() && monitor && monitor->bDBCheckRunning)
        return;
    waitingCheck = false;
    if (cVeloEntryPack* pack = es::entryPack()) {
        pack->startBackEffect();
        pack->setHeadLineName(1, false);
    }
    if (cardEntry)
        cardEntry->startInsert();
    if (timeLimit)
        timeLimit->startTimer(kINSERT_SECONDS, kINSERT_WARN);
    // Card errors come back to this state, so what was learnt about the last card is dropped here.
    // A crcWord left over from it would make tickGetUserInfoDone send the next, sound card to the
    // disparity recovery.
    crcWord = 0;
    crcCheckWanted = false;
    errorCode = 0;
    serverDone = false;
    versionUpKind = 0;
    cardReadState = 0;
    if (cPlayerDataManager* manager = es::players())
        manager->initialize();
    es::playCue("SONG:SELECT01");

    // Tested before a card is asked for, so the closing notice does not run with a load pending
    // from this pass. The limit is inclusive: exactly kCLOSE_MINUTES left already closes the
    // entry.
    if (minutesTillClose() <= kCLOSE_MINUTES) {
        changeState(OnCloseTime);
        return;
    }
    cCardIF* card = Card();
    if (card && card->isCardIFAlive()) {
        changeState(InsertWait);
        // A load is requested only while the unit holds no card. With a card already in it,
        // tickInsertWait goes by cardJob as it stands, and a settled job lets it go straight on to
        // reading.
        if (card->cardState.load() == cCardIF::CARD_NONE) {
            card->insertionAccepted = 1;
            resetCardJob();
            card->reqLoad(cardJob);
        }
        return;
    }
    cardError(kERR_UNIT, Initialize);
}

void seqUserEntry::tickOnCloseTime()
{
    // Three steps: open the notice, wait for Start or the deadline, then wait until the message
    // has closed. since() is negative before its mark: for a deadline of 5000 it gives -200 at
    // 4800 and 0 at 5000, which ends the wait.
    if (stateCount == 0) {
        stateCount = 1;
        es::playCue("SE:MISS");
        deadline = es::now() + kCLOSE_NOTICE_MS;
        message.open(rscDialogMessages::closing_nocardplay());
        showEffect(timeLimit, false);
        return;
    }
    if (stateCount == 1 && (es::startPressed() || es::since(deadline) >= 0)) {
        stateCount = 2;
        message.close();
    }
    if (stateCount == 2 && message.closed()) {
        result = EXIT_NO_CARD_PLAY;
        kill();
    }
}

void seqUserEntry::tickInsertWait()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        timeMark = es::now();
        es::lamps(kINSERT_LAMPS, false);
    }
    // The finished load is looked at before Start and before the time limit, so a card that is
    // loaded in the same tick as a press or an expiry wins and is read.
    if (cardJob && es::isJobSettled(*cardJob)) {
        es::lampsOff();
        if (cardFailed()) {
            message.close();
            cardError(cardErrorNumber(), Initialize);
            return;
        }
        // The load ended without a card in the unit (a cancel).
        if (!card || card->cardState.load() == cCardIF::CARD_NONE) {
            message.close();
            changeState(WaitCancelCard);
            return;
        }
        es::playCue("SE:KETTEI_NORM");
        showEffect(timeLimit, false);
        if (cardEntry)
            cardEntry->cardInsert();
        // Ends the acceptance that tickInitialize opened before the load. cardJob is then reset
        // and used again for the basic read, which tickReadCheck waits for.
        card->insertionAccepted = 0;
        resetCardJob();
        if (cPlayerDataManager* manager = es::players())
            manager->readBasicCardData(cardJob, true);
        changeState(ReadCheck);
        return;
    }
    const bool inserted = card && card->isInserted();
    // Start counts only after the state has run for kSTART_ARM_MS, so an earlier press is ignored.
    // With a card already in the slot the press gets the refusal sound and the load goes on;
    // otherwise the load is cancelled.
    if (es::startPressed() && es::since(timeMark) >= kSTART_ARM_MS) {
        es::lampsOff();
        if (inserted) {
            es::playCue("SE:MISS");
            return;
        }
        if (card)
            card->reqCancel();
        changeState(WaitCancelCard);
        return;
    }
    // An expired limit does not throw out a card that is on its way in: the timer is paused and
    // the load awaited. If the card is gone again on a later tick, resumeTimer() lifts that pause
    // before the load is cancelled.
    if (timeLimit && timeLimit->isExpired()) {
        es::lampsOff();
        if (inserted) {
            timeLimit->pauseTimer();
            return;
        }
        timeLimit->resumeTimer();
        if (card)
            card->reqCancel();
        changeState(WaitCancelCard);
        return;
    }
    warningCue();
}

void seqUserEntry::tickReadCheck()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(rscDialogMessages::accessing_checking());
    }
    errorCode = 0;
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    cCardIF* card = Card();
    cPlayerDataManager* manager = es::players();
    if (manager && card)
        manager->cardStamp = int32_t(card->updateStamp);
    // Only a card put in the wrong way round is refused at once. Other failures are left to the
    // kind found below, because a card whose save was interrupted also reports a failure and still
    // has to reach normalEntry().
    if (cardFailed()) {
        errorCode = cardErrorNumber();
        if (errorCode == kERR_WRONG_SIDE) {
            message.close();
            cardError(errorCode, Initialize);
            return;
        }
    }
    // Without a manager the kind is KIND_NEW, so the card is refused with kERR_NEW_CARD and not
    // played unchecked.
    const int32_t kind = manager ? manager->checkCardData() : cPlayerDataManager::KIND_NEW;
    auto refuse = [&](int32_t code) {
        message.close();
        cardError(code, Initialize);
    };
    switch (kind) {
    case cPlayerDataManager::KIND_ONLINE:
    case cPlayerDataManager::KIND_INTERRUPTED: normalEntry(kind); return;
    case cPlayerDataManager::KIND_NEW: refuse(kERR_NEW_CARD); return;
    case cPlayerDataManager::KIND_ONLINE_LAST_PRINT:
    case cPlayerDataManager::KIND_OFFLINE_LAST_PRINT: changeState(RenewCardCheckDB); return;
    case cPlayerDataManager::KIND_OFFLINE:
        es::setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        changeState(CreateDB4OfflineCard);
        return;
    case cPlayerDataManager::KIND_INTERIM:
        es::playCue("SE:COMPLETE");
        message.close();
        changeState(InterimCardEntry);
        return;
    case cPlayerDataManager::KIND_VOID: refuse(kERR_VOID); return;
    case 7: refuse(kERR_DISPARITY); return;
    case cPlayerDataManager::KIND_UNKNOWN_VERSION:
    case 10: refuse(kERR_UNKNOWN_VERSION); return;
    case cPlayerDataManager::KIND_PREVIOUS_VERSION:
        // A card of an earlier version whose save also broke off is not converted. It is refused
        // as a disparity, and the -1 makes resumeAt() start the entry over.
        if (card && card->cardState.load() == cCardIF::CARD_INTERRUPTED) {
            message.close();
            cardError(kERR_DISPARITY, -1);
            return;
        }
        changeState(CardVersionUpCheckDB);
        return;
    case cPlayerDataManager::KIND_CARD_CLASS: refuse(kERR_CARD_CLASS); return;
    default: refuse(kERR_LOC_TEST); return;
    }
}

void seqUserEntry::normalEntry(int32_t kind)
{
    cCardIF* card = Card();
    // kERR_INTERRUPTED is the one failure let through: it belongs to the interrupted kind, for
    // which crcCheckWanted below asks for the check that leads to the recovery.
    if (cardFailed() && cardErrorNumber() != kERR_INTERRUPTED) {
        message.close();
        cardError(cardErrorNumber(), Initialize);
        return;
    }
    crcCheckWanted = kind == cPlayerDataManager::KIND_INTERRUPTED;
    errorCode = 0;
    es::setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    retryCount = 0;
    // The rewritten mark has been seen; the manager keeps no flag of its own for it.
    if (card && (card->flagWord & cCardIF::FLAG_REWRITTEN) != 0)
        card->flagWord &= ~uint32_t(cCardIF::FLAG_REWRITTEN);
    cPlayerDataManager* manager = es::players();
    // A card marked as pending has data the server has not taken yet. It goes through
    // tickUpdateDB4Supplement, which sends that data first and asks for the server's record
    // afterwards. The checking message stays open on this road.
    if (es::isOnline() && card && (card->flagWord & cCardIF::FLAG_SERVER_PENDING) != 0) {
        resetCardJob();
        if (manager)
            manager->readProgressExtraCardData(cardJob);
        changeState(UpdateDB4Supplement);
        return;
    }
    message.close();
    deadline = es::now() + kSERVER_LIMIT_MS;
    requestServerRecord();
    resetCardJob();
    if (manager)
        manager->readProgressExtraCardData(cardJob);
    // The server request and the card read now run side by side, and tickGetUserInfo needs both.
    // cardReadState follows the read: 0 while it runs, 1 when it is done, -1 when it failed.
    cardReadState = 0;
    changeState(GetUserInfo);
}

// Leaves serverJob either with a request under way or finished with kSERVER_RESULT_OFFLINE, so
// tickGetUserInfo can poll it the same way online and offline. A job that is still running on
// entry is left alone.
void seqUserEntry::requestServerRecord()
{
    cPlayerDataManager* manager = es::players();
    if (es::isJobSettled(serverJob) && es::isOnline() && manager) {
        serverJob.reset();
        serverRequested = manager->getServerData(&serverJob);
        // A refused request may still have finished the job itself; that result is kept and not
        // overwritten with the offline one.
        if (serverRequested || es::isJobDone(serverJob))
            return;
    }
    // Offline (or no record service): the request reads finished with the offline result.
    serverRequested = false;
    if (es::isJobSettled(serverJob)) {
        serverJob.reset();
        finishEntryJob(serverJob, kSERVER_RESULT_OFFLINE);
    }
}

// Reached when Start or the time limit cancels the wait, or when the load ends with no card in the
// unit. The player goes on to a new card, so the result is EXIT_NEW_CARD and not
// EXIT_NO_CARD_PLAY.
void seqUserEntry::tickWaitCancelCard()
{
    result = EXIT_NEW_CARD;
    if (cardEntry)
        cardEntry->skipInsert();
    if (cVeloEntryPack* pack = es::entryPack())
        pack->setHeadLineName(1, true);
    es::playCue("SE:KETTEI_NORM");
    changeState(End);
}

void seqUserEntry::tickNoCardPlay()
{
    // The unit may still be busy with the last request, so the card mode is not changed before
    // that has ended.
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    es::setCardMode(cGameSession::CARD_MODE_NONE);
    result = EXIT_NO_CARD_PLAY;
    kill();
}

// ---- The player record from the server ----

void seqUserEntry::tickCreateDB4OfflineCard()
{
    cPlayerDataManager* manager = es::players();
    cCardIF* card = Card();
    // Registers an offline card with the server. Step 0 reads the rest of the card, 1 unpacks it
    // and asks for a new record, 2 turns the card into an online one and writes it, 3 waits for
    // that write, and 4 merges. Each step waits for the job that the step before it started.
    switch (stateCount) {
    case 0:
        if (crcCheckWanted) {
            cardError(kERR_DISPARITY, -1);
            return;
        }
        resetCardJob();
        if (manager)
            manager->readProgressExtraCardData(cardJob);
        stateCount = 1;
        return;
    case 1:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        if (cardFailed()) {
            message.close();
            cardError(cardErrorNumber(), -1);
            return;
        }
        if (manager) {
            if (manager->current && card)
                manager->current->cardId = uint32_t(card->getCardID());
            manager->applyCardData(nullptr);
            manager->applyCardDataEx(nullptr);
        }
        serverJob.reset();
        // A request that was refused without finishing the job is finished here as failed, so step
        // 2 finds a result and takes the failure road. The garage and update requests further down
        // do the same.
        if (!manager || !manager->createServerData(&serverJob))
            if (!es::isJobDone(serverJob))
                finishEntryJob(serverJob, cPlayerDB::kRESULT_FAILED);
        stateCount = 2;
        return;
    case 2:
        if (!es::isJobSettled(serverJob))
            return;
        if (!es::isJobDone(serverJob) || serverResult() != 0) {
            countServerFailure();
            cardReadState = 0;
            // Step 1 has put the card's cars into this garage, and goOffline() will unpack the
            // card again, so they are cleared out.
            if (manager && manager->current)
                manager->current->garage.init();
            errorCode = kERROR_OFFLINE;
            changeState(GetUserInfoDone);
            return;
        }
        // The card is converted only after the server has confirmed the record. In the other order
        // a failed registration would leave an online card that has no record behind it.
        if (manager)
            manager->convertOfflineToOnlineCard();
        resetCardJob();
        if (manager)
            manager->writeCardData(cardJob, 2);
        stateCount = 3;
        return;
    case 3:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        if (cardFailed()) {
            message.close();
            cardError(cardErrorNumber(), -1);
            return;
        }
        stateCount = 4;
        return;
    default:
        if (manager && manager->mergePlayerData(cPlayerDataManager::MERGE_CREATED, false, false)) {
            setEntrySessionFlag(cGameSession::FLAG_SERVER_FLAG, true);
            setServerUpdate(true);
            changeState(CreateDB4OfflineCard_2);
            return;
        }
        errorCode = kERR_MERGE_CREATED;
        changeState(GetUserInfoDone);
        return;
    }
}

void seqUserEntry::tickCreateDB4OfflineCard_2()
{
    // Sends the garage first and the player's data second, each with its own retries, and the
    // second only after the first has succeeded.
    cPlayerDataManager* manager = es::players();
    auto garage = [&] {
        serverJob.reset();
        if (!manager || !manager->garageUpdate(&serverJob, nullptr))
            if (!es::isJobDone(serverJob))
                finishEntryJob(serverJob, cPlayerDB::kRESULT_FAILED);
    };
    auto update = [&] {
        serverJob.reset();
        if (!manager || !manager->updateServerData(&serverJob, true))
            if (!es::isJobDone(serverJob))
                finishEntryJob(serverJob, cPlayerDB::kRESULT_FAILED);
    };
    if (stateCount == 0) {
        garage();
        retryCount = 0;
        stateCount = 1;
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    const bool failed = !es::isJobDone(serverJob) || serverResult() != 0;
    if (stateCount == 1) {
        if (failed) {
            countServerFailure();
            // The first send is not counted as a retry. If kSERVER_RETRIES were 2, failures 1 and
            // 2 would send again and failure 3 would give up, three sends in all.
            if (++retryCount <= kSERVER_RETRIES) {
                garage();
                return;
            }
            errorCode = kERROR_OFFLINE;
            changeState(GetUserInfoDone);
            return;
        }
        update();
        retryCount = 0;
        stateCount = 2;
        return;
    }
    if (failed) {
        countServerFailure();
        if (++retryCount <= kSERVER_RETRIES) {
            update();
            return;
        }
        // No return follows: after the last failed update the state still changes to
        // GetUserInfoDone, where this code brings up the offline notice. A success leaves
        // errorCode as it was.
        errorCode = kERROR_OFFLINE;
    }
    changeState(GetUserInfoDone);
}

void seqUserEntry::tickUpdateDB4Supplement()
{
    cPlayerDataManager* manager = es::players();
    auto garage = [&] {
        serverJob.reset();
        if (!manager || !manager->garageUpdate(&serverJob, secondRecord))
            if (!es::isJobDone(serverJob))
                finishEntryJob(serverJob, cPlayerDB::kRESULT_FAILED);
    };
    auto fetch = [&] {
        // The card has been read by this state, so tickGetUserInfo must not wait for a read; it
        // keeps a value of 1 that it finds on arrival.
        cardReadState = 1;
        setEntrySessionFlag(cGameSession::FLAG_SERVER_FLAG, true);
        serverJob.reset();
        requestServerRecord();
        changeState(GetUserInfo);
    };
    if (stateCount == 0) {
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        // kCRC_CHECKED is added so that the word is not 0 even when checkCRC() returns 0. A zero
        // crcWord means that no check was wanted, and later states choose the recovery by that
        // alone.
        crcWord = crcCheckWanted && manager ? (manager->checkCRC() | kCRC_CHECKED) : 0;
        if (cardFailed()) {
            errorCode = cardErrorNumber();
            changeState(GetUserInfoDone);
            return;
        }
        stateCount = 1;
        retryCount = 0;
        // The card is unpacked into a record of its own for the upload. tickGetUserInfo unpacks it
        // again for the merge, and the current record would otherwise get the same cars a second
        // time.
        if (!secondRecord) {
            secondRecord = new cPlayerData;
            secondRecord->init();
        }
        if (manager) {
            manager->applyCardData(secondRecord);
            manager->applyCardDataEx(secondRecord);
        }
        garage();
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    if (es::isJobDone(serverJob) && serverResult() == 0) {
        // The mark is taken off only after the server has accepted the data.
        if (cCardIF* card = Card())
            card->flagWord &= ~uint32_t(cCardIF::FLAG_SERVER_PENDING);
        fetch();
        return;
    }
    countServerFailure();
    if (++retryCount <= kSERVER_RETRIES) {
        garage();
        return;
    }
    // With the retries used up the server's record is fetched all the same; FLAG_SERVER_PENDING
    // stays set, since the data was not delivered.
    fetch();
}

void seqUserEntry::tickGetUserInfo()
{
    if (stateCount == 0) {
        stateCount = 1;
        errorCode = 0;
        // After a renewal or a reissue no card read is awaited here, so it counts as done from the
        // start.
        if (renewed || reissued)
            cardReadState = 1;
        else if (cardReadState != 1)
            cardReadState = 0;
        if (!es::isJobDone(serverJob) || cardReadState == 0)
            message.open(rscDialogMessages::accessing_checking());
        deadline = es::now() + kSERVER_LIMIT_MS;
    }
    // Settled and not idle: done or cancelled, read with one load of the job's state.
    const int32_t serverState = serverJob.getState();
    serverDone = serverState == cJobDesc::STATE_DONE || serverState == cJobDesc::STATE_CANCELLED;
    // The manager is looked up only once a job has ended, keeping the waiting ticks cheap.
    if (cardReadState == 0 && cardJob && es::isJobSettled(*cardJob)) {
        // Moving off 0 makes this block run once for each read, so the check is not repeated while
        // the server is still working.
        cardReadState = 1;
        cPlayerDataManager* manager = es::players();
        crcWord = crcCheckWanted && manager ? (manager->checkCRC() | kCRC_CHECKED) : 0;
        if (cardFailed())
            cardReadState = -1;
    }
    // A failed card read is handled before the server's answer: without the card's data there is
    // nothing to merge, whatever the server says.
    if (cardReadState == -1) {
        errorCode = cardErrorNumber();
        changeState(GetUserInfoDone);
        return;
    }
    if (serverDone && cardReadState == 1) {
        cPlayerDataManager* manager = es::players();
        // A cancelled job has ended without an answer, so it is given the failed code and does not
        // pass on whatever result is stored in it.
        const int32_t code = es::isJobDone(serverJob) ? serverResult() : cPlayerDB::kRESULT_FAILED;
        // The card is unpacked before the merge, which combines it with the server's data. A
        // missing manager counts as a failed merge.
        auto unpackAndMerge = [&](cPlayerDataManager::MERGE_MODE mode, bool takeCars) {
            if (!manager)
                return false;
            manager->applyCardData(nullptr);
            manager->applyCardDataEx(nullptr);
            return manager->mergePlayerData(mode, takeCars, false) != 0;
        };
        switch (code) {
        case 0: {
            // For a reissued card the unpacking and merging are skipped and only the team sticker
            // is set up; the rest of the success road is shared.
            if (reissued) {
                if (manager)
                    manager->initUserTeamSticker();
            } else if (!unpackAndMerge(cPlayerDataManager::MERGE_SERVER,
                                       serverJob.buffer != nullptr)) {
                errorCode = kERR_MERGE_SERVER;
                changeState(GetUserInfoDone);
                return;
            }
            es::playCue("SE:COMPLETE");
            setEntrySessionFlag(cGameSession::FLAG_SERVER_FLAG, true);
            setServerUpdate(false);
            errorCode = 0;
            break;
        }
        case 3: errorCode = kERR_UNKNOWN_ID; break;
        case 4:
        case 13: errorCode = kERROR_OFFLINE; break;
        case 5:
            if (!unpackAndMerge(cPlayerDataManager::MERGE_CREATED, false)) {
                errorCode = kERR_MERGE_CREATED;
                break;
            }
            es::playCue("SE:COMPLETE");
            setEntrySessionFlag(cGameSession::FLAG_SERVER_FLAG, true);
            setServerUpdate(true);
            errorCode = kERROR_OFFLINE;
            break;
        case 6:
        case 7: errorCode = kERR_CLOSED_ACCOUNT; break;
        case kSERVER_RESULT_OFFLINE:
            message.close();
            errorCode = kERROR_OFFLINE;
            // A card whose last save broke off is not played offline: its damaged data would be
            // written back over what the server could still restore. The recovery ejects it.
            changeState(crcWord != 0 ? GetUserInfoDone : DBAccessError2);
            return;
        default:
            // A result this state has no answer for would leave the player waiting: it counts
            // as a failed request and the entry goes on offline.
            countServerFailure();
            errorCode = kERROR_OFFLINE;
            break;
        }
        changeState(GetUserInfoDone);
        return;
    }
    // Tested last, so an answer that arrives in the same tick as the deadline is still used.
    if (es::since(deadline) < 0)
        return;
    // The job is cancelled, or terminated when the queue cannot cancel it. serverJob must not be
    // used again until it has settled, which the next state waits for.
    es::countNetError(kNET_ERROR_TIMEOUT);
    if (cJobThread* queue = cJobThread::_pInstance)
        if (!queue->cancelJob(&serverJob))
            queue->terminateJob(&serverJob);
    changeState(GetUserInfoRetry);
}

void seqUserEntry::tickGetUserInfoDone()
{
    // The check word comes before any errorCode: a card whose save broke off goes to the recovery
    // whether the server answered or not.
    if (crcWord != 0) {
        changeState(DisparityCardEntry);
        return;
    }
    if (stateCount == 0) {
        stateCount = 1;
        message.close();
    }
    if (!message.closed())
        return;
    // The value of errorCode picks the road: kERROR_OFFLINE gives the plain offline notice,
    // anything above it the numbered network error, 0 or less lets the player start with the card,
    // and what lies between is a card error that ejects and starts over. New codes must be placed
    // in the range whose road they need.
    if (errorCode == kERROR_OFFLINE) {
        changeState(DBAccessError2);
    } else if (errorCode > kERROR_OFFLINE) {
        changeState(DBAccessError);
    } else if (errorCode <= 0) {
        result = EXIT_CARD_PLAY;
        kill();
    } else {
        cardError(errorCode, Initialize);
    }
}

// Sends no second request. It waits until the job given up in tickGetUserInfo has settled, then
// takes an interrupted card to the recovery and any other to the offline notice.
void seqUserEntry::tickGetUserInfoRetry()
{
    if (!es::isJobSettled(serverJob))
        return;
    message.close();
    if (crcCheckWanted) {
        cPlayerDataManager* manager = es::players();
        crcWord = (manager ? manager->checkCRC() : 0) | kCRC_CHECKED;
        changeState(GetUserInfoDone);
        return;
    }
    errorCode = kERROR_OFFLINE;
    changeState(DBAccessError2);
}

// ---- Card errors and database-access errors ----

void seqUserEntry::cardError(int32_t code, int32_t resume)
{
    // errorCode picks the message and the recovery in tickCardErrorEntry. The resume state is used
    // by the re-eject and resume recoveries; the plain eject and the attendant stop go back to
    // Initialize whatever is passed.
    errorCode = code;
    returnState = resume;
    changeState(CardErrorEntry);
}

void seqUserEntry::resumeAt(int32_t next)
{
    // A failing state that named no state to resume (-1) has nothing to go back to once the
    // card is out: the entry starts over.
    changeState(next >= 0 ? next : Initialize);
}

// Can be called on each tick: the first call stops the dialog and clears errorCode, and later
// calls only ask whether it has ended. errorClosing must be false before the first call, so the
// states that show or leave an error reset it. Without a dialog it counts as ended.
bool seqUserEntry::closeErrorDialog()
{
    if (errorClosing)
        return errorDialogEnded();
    errorClosing = true;
    if (errorDialog)
        errorDialog->stop();
    errorCode = 0;
    return errorDialogEnded();
}

bool seqUserEntry::errorDialogEnded() const
{
    return !errorDialog || errorDialog->isEnd();
}

void seqUserEntry::tickCardErrorEntry()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        errorClosing = false;
        // The lookup fills in the text and also returns the recovery. A plain eject is carried out
        // in this state by the steps below, and the other kinds move to a state that waits for
        // buttons.
        errorKind = searchCardErrorMsg(errorMessage, errorCode);
        if (errorDialog) {
            errorDialog->set(errorCode, errorMessage);
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        switch (errorKind) {
        case CARD_RECOVERY_EJECT:
            es::setCardMode(cGameSession::CARD_MODE_NONE);
            resetCardJob();
            if (card)
                card->reqEject(cardJob);
            return;
        case CARD_RECOVERY_REEJECT:
            es::lamps(kERROR_LAMPS, true);
            changeState(CardErrorReEject);
            return;
        case CARD_RECOVERY_RESUME:
            es::lamps(kERROR_LAMPS, true);
            changeState(CardErrorResume);
            return;
        default: changeState(CardErrorStop); return;
        }
    }
    // Reached only for the plain eject: first the card has to be out, then the dialog closed,
    // before a new card is asked for.
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    if (closeErrorDialog())
        changeState(Initialize);
}

void seqUserEntry::tickCardErrorReEject()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        if (!es::startAndViewChange())
            return;
        stateCount = 1;
        errorClosing = false;
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        resetCardJob();
        if (card)
            card->reqEject(cardJob);
        es::lampsOff();
        return;
    }
    if (stateCount == 1) {
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        // A failed eject is requested again until one succeeds, so the entry does not go on with
        // the card still in the unit.
        if (cardFailed()) {
            resetCardJob();
            if (card)
                card->reqEject(cardJob);
            return;
        }
        stateCount = 2;
    }
    closeErrorDialog();
    resumeAt(returnState);
}

void seqUserEntry::tickCardErrorResume()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        if (!es::startAndViewChange())
            return;
        stateCount = 1;
        errorClosing = false;
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        resetCardJob();
        if (card)
            card->reqEject(cardJob);
        es::lampsOff();
        return;
    }
    // Unlike the re-eject recovery, this one asks for a single eject and goes on when it ends,
    // without looking at its outcome.
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    closeErrorDialog();
    resumeAt(returnState);
}

void seqUserEntry::tickCardErrorStop()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        // The card stays in the unit until the attendant's gesture is seen; Start and View Change
        // are not tested here.
        if (!es::attendantGesture())
            return;
        stateCount = 1;
        errorClosing = false;
        resetCardJob();
        if (card)
            card->reqEject(cardJob);
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    closeErrorDialog();
    changeState(Initialize);
}

void seqUserEntry::tickDBAccessError()
{
    if (stateCount == 0) {
        stateCount = 1;
        errorClosing = false;
        errorKind = searchNetworkErrorMsg(
            errorMessage, sNetworkErrorCode::enumNetworkErrorCode(errorCode));
        if (errorDialog) {
            errorDialog->set(errorCode, errorMessage);
            errorDialog->start();
        }
        es::countNetError(kNET_ERROR_TIMEOUT);
        es::playCue("SE:MISS");
        deadline = es::now() + kNET_ERROR_MS;
        return;
    }
    if (es::since(deadline) < 0)
        return;
    // Called on each tick after the deadline until the dialog has ended, so the scene is not
    // killed while it is still closing.
    if (closeErrorDialog())
        goOffline();
}

void seqUserEntry::tickDBAccessError2()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(rscDialogMessages::networkerr());
        es::playCue("SE:MISS");
        deadline = es::now() + kOFFLINE_NOTICE_MS;
        return;
    }
    // Closing the message and testing whether it has closed can happen in one tick, because step 1
    // runs on into the test below.
    if (stateCount == 1) {
        if (es::since(deadline) < 0)
            return;
        stateCount = 2;
        message.close();
        errorCode = 0;
    }
    if (message.closed())
        goOffline();
}

void seqUserEntry::goOffline()
{
    // Being offline is still play with the card: the result is the same as after a good server
    // answer, and the session flags set below carry the difference.
    result = EXIT_CARD_PLAY;
    if (cPlayerDataManager* manager = es::players()) {
        // Unpacking adds the card's cars to the garage: a record unpacked before (a merge, a
        // registration) would hold each car twice.
        if (manager->current)
            manager->current->garage.init();
        manager->applyCardData(nullptr);
        manager->applyCardDataEx(nullptr);
    }
    setEntrySessionFlag(cGameSession::FLAG_SERVER_FLAG, false);
    setEntrySessionFlag(cGameSession::FLAG_NO_SERVERS, true);
    // The monitor is shared beyond this scene, so its other readers also see the server as down
    // from here on.
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->bDBServerAlive = false;
    kill();
}
