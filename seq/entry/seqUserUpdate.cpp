/*
 * Sends the player's record to the server when that is due, goes on to the card, and ends with a
 * result that tells whether the save went through in full. Each tick runs the handler of the
 * current state, which typically starts a job or a timer at count 0 and polls it afterwards.
 * Server failures are repeated up to a limit and then end the sequence after a notice. Card
 * failures are sorted by error number into a new eject and another attempt, or into the
 * save-failure store. The card job is handed in from outside and shared by the writes, ejects and
 * print, so each use resets it first.
 */
#include "seq/entry/seqUserUpdate.h"

#include "cabinet/cCardBackup.h"
#include "cabinet/cSystem.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerDataManager.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace es = entry_support;

namespace {

cGameSession::CARD_MODE updateCardMode()
{
    const cGameSession* s = es::session();
    return s ? s->getCardMode() : cGameSession::CARD_MODE_NONE;
}

// Reports on the card unit's latest request, so it has to be asked before another one is made.
// Without a card interface nothing counts as failed.
bool updateCardFailed()
{
    const cCardIF* card = Card();
    return card && card->lastRequestFailed();
}

} // namespace

seqUserUpdate::seqUserUpdate(cJobDesc* sessionCardJob) : cardJob(sessionCardJob) {}

seqUserUpdate::~seqUserUpdate()
{
    // Both jobs are members, so they are settled before their storage goes away. The card job came
    // in through the constructor and is not settled here. Running this after onExit is harmless
    // for the dialog, whose pointer is null by then.
    es::settleQueueJob(serverJob);
    es::settleCardJob(counterJob);
    releaseScreens();
}

void seqUserUpdate::makeName()
{
    setName("UserUpdate");
}

int32_t seqUserUpdate::penaltyLevel()
{
    const cPlayer* p = es::player();
    return p ? int32_t(p->data.serverFlags & kPENALTY_MASK) : 0;
}

// The return value says whether there is a request to wait for, not whether it succeeded. A newly
// created card asks for a server record in any case; other cards need both the update mark and a
// connection.
bool seqUserUpdate::requestServerUpdate()
{
    cPlayerDataManager* manager = es::players();
    const cGameSession* s = es::session();
    serverJob.reset();
    serverRequested = false;
    if (!manager || !s)
        return false;
    if (s->getCardMode() == cGameSession::CARD_MODE_CREATED)
        serverRequested = manager->createServerData(&serverJob);
    else if (s->isRecordUpdateNeeded() && es::isOnline())
        serverRequested = manager->updateServerData(&serverJob, penaltyLevel() != 0);
    else
        return false;
    // A request the record service refused reads done with its result; one that could not be
    // made at all counts as a failed request rather than a wait without end.
    if (!serverRequested && !es::isJobDone(serverJob)) {
        // The result is stored before the state, so a poll that finds the job done also reads the
        // failure.
        cCardIF::setJobResult(&serverJob, cPlayerDB::kRESULT_FAILED);
        serverJob.state.store(cJobDesc::STATE_DONE);
    }
    return true;
}

void seqUserUpdate::onCreate(void*)
{
    serverJob.reset();
    counterJob.reset();
    message.open(rscDialogMessages::accessing_nograyout());
    if (!errorDialog)
        errorDialog = createErrorDialog();
    const cGameSession* s = es::session();
    // A missing session counts as offline, and the server step is skipped.
    const bool offline = !s || (s->getFlags() & cGameSession::FLAG_NO_SERVERS) != 0;
    if (!offline && es::isOnline()) {
        retryCount = 0;
        // Nothing to send: the server has the record already, the card write follows.
        changeState(requestServerUpdate() ? UpdateDB : UpdateCard);
        return;
    }
    changeState(UpdateCard);
}

void seqUserUpdate::onTick(void*)
{
    switch (state) {
    case UpdateDB: tickUpdateDB(); break;
    case UpdateCard: tickUpdateCard(); break;
    case ClearCardCheatCounter: tickClearCardCheatCounter(); break;
    case DelayUpdateOk: tickDelayUpdateOk(); break;
    case UpdateDBError: tickUpdateDBError(); break;
    case UpdateCardErrorEntry: tickUpdateCardErrorEntry(); break;
    case UpdateCardErrorReEject: tickUpdateCardErrorReEject(); break;
    case UpdateCardErrorResume: tickUpdateCardErrorResume(); break;
    case SaveFailureEnd: tickSaveFailureEnd(); break;
    default: kill(); break;
    }
}

void seqUserUpdate::onExit(void*)
{
    es::settleQueueJob(serverJob);
    es::settleCardJob(counterJob);
    releaseScreens();
}

void seqUserUpdate::releaseScreens()
{
    if (errorDialog) {
        disposeErrorDialog(errorDialog);
        errorDialog = nullptr;
    }
    message.close();
    es::lampsOff();
}

void seqUserUpdate::tickUpdateDB()
{
    if (!es::isJobSettled(serverJob))
        return;
    if (es::isJobDone(serverJob) && cCardIF::jobResult(&serverJob) == 0) {
        // A record just created on the server is followed by a card sync before the card state
        // runs. The server also counts as alive again, since it has answered while the cabinet
        // read as offline.
        if (updateCardMode() == cGameSession::CARD_MODE_CREATED) {
            if (cPlayerDataManager* manager = es::players())
                manager->syncCardData(0);
            if (!es::isOnline())
                if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
                    monitor->bDBServerAlive = true;
        }
        changeState(UpdateCard);
        return;
    }
    es::countNetError(kNET_ERROR_SERVER);
    // This limit counts all requests including the first: if kUPDATE_TRIES were 3, two failures
    // would repeat the request and the third would go to the error state.
    if (++retryCount >= kUPDATE_TRIES) {
        message.close();
        changeState(UpdateDBError);
        return;
    }
    requestServerUpdate();
}

void seqUserUpdate::writeCard(unsigned long flags)
{
    if (cardJob)
        cardJob->reset();
    if (cPlayerDataManager* manager = es::players())
        manager->writeCardData(cardJob, flags);
}

// A new card is written with its own flags, and a card with a penalty is synced and then written.
// Any other card goes straight to the closing delay. Count 0 can last several ticks, because a new
// card waits there for its creation job.
void seqUserUpdate::tickUpdateCard()
{
    const cCardIF* card = Card();
    if (stateCount == 0) {
        if (card && card->cardState.load() == cCardIF::CARD_NEW) {
            // The card creation's own job may still run; the image it prepared is written as
            // it is.
            if (cardJob && !es::isJobSettled(*cardJob))
                return;
            writeCard(kNEW_CARD_WRITE_FLAGS);
        } else if (penaltyLevel() == 0) {
            changeState(DelayUpdateOk);
            return;
        } else {
            if (cPlayerDataManager* manager = es::players())
                manager->syncCardData(0);
            writeCard(kPENALTY_WRITE_FLAGS);
        }
        stateCount = 1;
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    // The failure test comes before the print request below, which would replace the request it
    // asks about.
    if (updateCardFailed()) {
        message.close();
        errorCode = card ? card->errorNumber : 0;
        returnState = UpdateCard;
        changeState(UpdateCardErrorEntry);
        return;
    }
    if (cardJob)
        cardJob->reset();
    // The print is started and not waited for, and its outcome does not change the result of the
    // save.
    if (cPlayerDataManager* manager = es::players())
        manager->printCard(cardJob);
    changeState(penaltyLevel() != 0 ? ClearCardCheatCounter : DelayUpdateOk);
}

// The two counter requests share one job, so the second starts only when the first has settled.
// Their results are not examined.
void seqUserUpdate::tickClearCardCheatCounter()
{
    cGameSession* s = es::session();
    switch (stateCount) {
    case 0:
        counterJob.reset();
        if (s)
            s->reqAllClearCardCheatCounter(&counterJob);
        stateCount = 1;
        return;
    case 1:
        if (!es::isJobSettled(counterJob))
            return;
        counterJob.reset();
        if (s)
            s->reqIncrementPowerOffCheatCounter(&counterJob);
        stateCount = 2;
        return;
    default:
        if (!es::isJobSettled(counterJob))
            return;
        // Only the penalty bits go, and only after both requests have settled. If the mask were
        // 0x03, flags of 0x13 would become 0x10.
        if (cPlayer* p = es::player())
            p->data.serverFlags = uint8_t(p->data.serverFlags & ~kPENALTY_MASK);
        changeState(DelayUpdateOk);
        return;
    }
}

void seqUserUpdate::tickDelayUpdateOk()
{
    if (stateCount == 0) {
        stateCount = 1;
        deadline = es::now() + kDONE_MS;
        return;
    }
    // Count 1 runs on into the closed test in the same tick. Moving to count 2 keeps the cue from
    // playing again while the message closes.
    if (stateCount == 1) {
        if (es::since(deadline) < 0)
            return;
        stateCount = 2;
        es::playCue("SE:COMPLETE");
        message.close();
    }
    if (message.closed()) {
        result = EXIT_STORED;
        kill();
    }
}

void seqUserUpdate::tickUpdateDBError()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(rscDialogMessages::offline_write());
        timeMark = es::now();
        return;
    }
    if (stateCount == 1) {
        if (es::since(timeMark) < kOFFLINE_NOTICE_MS)
            return;
        stateCount = 2;
        message.close();
    }
    if (!message.closed())
        return;
    // Once the notice is gone the server is marked as down and the session loses its server flag.
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
        monitor->bDBServerAlive = false;
    if (cGameSession* s = es::session())
        s->setFlags(s->getFlags() & ~uint32_t(cGameSession::FLAG_SERVER_FLAG));
    result = EXIT_CARD_ONLY;
    kill();
}

void seqUserUpdate::closeErrorDialog()
{
    if (errorDialog)
        errorDialog->stop();
    errorCode = 0;
}

// Needs the store and the player manager, otherwise nothing is kept. A missing card or record is
// entered as zeros, and the card image is stored at its full size. The backup is saved after the
// entry is made, so that it includes it.
void seqUserUpdate::storeSaveFailure()
{
    cCardIF* card = Card();
    const cPlayerDataManager* manager = es::players();
    cSystem* machine = cSystem::_pInstance;
    cCardBackup* store = machine ? machine->getCardBackup() : nullptr;
    if (!store || !manager)
        return;
    const cPlayerData* record = manager->current;
    saveFailureSlot = store->checkInAsSaveFailure(
        card ? uint32_t(card->getCardID()) : 0u, record ? record->userId : 0u, false,
        card ? card->flagWord : 0u, card ? card->updateStamp : 0u, card ? card->generation : 0u,
        manager->image, cPlayerDataManager::kIMAGE_SIZE);
    es::saveBackup();
}

void seqUserUpdate::tickUpdateCardErrorEntry()
{
    if (stateCount != 0)
        return;
    stateCount = 1;
    // The lookup fills in the message and returns the kind of recovery. The dialog opened here
    // stays up in the recovery states, which close it when they are through.
    errorKind = searchCardErrorMsg(errorMessage, errorCode);
    if (errorDialog) {
        errorDialog->set(errorCode, errorMessage);
        errorDialog->start();
    }
    es::playCue("SE:MISS");
    switch (errorKind) {
    case CARD_RECOVERY_REEJECT: changeState(UpdateCardErrorReEject); return;
    case CARD_RECOVERY_RESUME: changeState(UpdateCardErrorResume); return;
    case CARD_RECOVERY_EJECT:
        if (cGameSession* s = es::session())
            s->setCardMode(cGameSession::CARD_MODE_NONE);
        if (cardJob)
            cardJob->reset();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        [[fallthrough]];
    default:
        // No state clears these: the progress goes to the save-failure store instead of
        // being lost with the card.
        storeSaveFailure();
        changeState(SaveFailureEnd);
        return;
    }
}

void seqUserUpdate::tickSaveFailureEnd()
{
    // Only the eject kind started a card job on the way here, so the other kinds end without
    // waiting.
    if (errorKind == CARD_RECOVERY_EJECT && cardJob && !es::isJobSettled(*cardJob))
        return;
    result = EXIT_CARD_ONLY;
    kill();
}

void seqUserUpdate::tickUpdateCardErrorReEject()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        if (!es::startAndViewChange())
            return;
        stateCount = 1;
        if (cGameSession* s = es::session())
            s->setCardMode(cGameSession::CARD_MODE_NONE);
        if (cardJob)
            cardJob->reset();
        if (card)
            card->reqEject(cardJob);
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    // A failed eject is requested again at once, without another button press. The write is tried
    // again only after an eject that worked.
    if (updateCardFailed()) {
        if (cardJob)
            cardJob->reset();
        if (card)
            card->reqEject(cardJob);
        return;
    }
    if (returnState < 0)
        return;
    closeErrorDialog();
    changeState(returnState);
}

void seqUserUpdate::tickUpdateCardErrorResume()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        if (!es::startAndViewChange())
            return;
        stateCount = 1;
        if (cGameSession* s = es::session())
            s->setCardMode(cGameSession::CARD_MODE_NONE);
        if (cardJob)
            cardJob->reset();
        if (card)
            card->reqEject(cardJob);
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    // Unlike the re-eject state, this one goes on once the eject has settled, whether or not it
    // worked, and falls back to the card write when no return state is set.
    closeErrorDialog();
    changeState(returnState >= 0 ? returnState : UpdateCard);
}
