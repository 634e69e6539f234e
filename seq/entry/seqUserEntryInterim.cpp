// The card entry's recovery of a card whose last save broke off (states 36 to 42) and the
// reissue of an interim card (states 43 to 51), both from the database server's copy.
#include "seq/entry/seqUserEntry.h"

#include "app/cJobThread.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloURLQR.h"
#include "ui/screens/rscDialogMessages.h"

namespace es = entry_support;

namespace {

// A request the record service could not take reads as a failed one.
void interimRequest(cJobDesc& job, bool queued)
{
    // A request that was taken is left to the service, and one already marked done keeps its
    // result. Otherwise the job is finished here, so the next tick finds it settled and takes the
    // failure branch instead of waiting for an answer.
    if (queued || es::isJobDone(job))
        return;
    // The result goes in before the state, because whoever sees STATE_DONE may read the result at
    // once.
    cCardIF::setJobResult(&job, cPlayerDB::kRESULT_FAILED);
    job.state.store(cJobDesc::STATE_DONE);
}

// The server's own limit ends a request; this one keeps the scene from waiting on a request
// that never does: past it the request is withdrawn and counts as a time-out.
bool serverTimedOut(cJobDesc& job, int32_t deadline)
{
    // The time since a deadline is negative until it is reached: with a deadline of 5000, at 4990
    // the value is -10 and the request may go on, at 5000 it is 0 and the request is withdrawn.
    if (es::since(deadline) < 0)
        return false;
    es::countNetError(seqUserEntry::kNET_ERROR_TIMEOUT);
    // Cancelling comes first, and terminateJob is used only when cancelJob refuses. The job passed
    // in is the member serverJob, which later requests reset and fill again, so it has to leave
    // the queue before then.
    if (cJobThread* queue = cJobThread::_pInstance)
        if (!queue->cancelJob(&job))
            queue->terminateJob(&job);
    return true;
}

uint32_t insertedCardId()
{
    cCardIF* card = Card();
    return card ? uint32_t(card->getCardID()) : 0u;
}

} // namespace

// The server's copy goes through here before it is loaded into the manager, in the recovery as in
// the reissue, so these three start from nothing while the other fields stay untouched.
void seqUserEntry::clearProgress(cPlayerData& record)
{
    record.points = 0;
    record.storyRounds = 0;
    record.rivalBattle.init();
}

void seqUserEntry::prepareWorkRecord()
{
    // The defaults of a new player: empty course records and rival results, the language's
    // default name, no team, the shop's name, place id and region.
    if (!workRecord)
        workRecord = new cPlayerData;
    // The record is allocated once and reused, so init runs on every call to wipe what an earlier
    // request left in it.
    workRecord->init();
    workRecord->teamName[0] = '\0';
}

// ---- Recovery ----

void seqUserEntry::tickDisparityCardEntry()
{
    // Stage 0 sends the request and stage 1 polls it on later ticks. Without an authorized network
    // or a manager no request is made.
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
        if (!monitor || !monitor->isQuarnetAuthorized() || !manager) {
            message.close();
            changeState(DisparityCardOffline);
            return;
        }
        stateCount = 1;
        message.open(rscDialogMessages::accessing_checking());
        prepareWorkRecord();
        manager->copyPlayerData(workRecord);
        deadline = es::now() + kSERVER_LIMIT_MS;
        serverJob.reset();
        cPlayerDB* db = cPlayerDB::_pInstance;
        // getRecover answers 0 when it has taken the request. A missing service stops at db, so
        // both cases reach interimRequest as false and end on the offline screen a tick later.
        interimRequest(serverJob, db && db->getRecover(&serverJob, insertedCardId(), workRecord) == 0);
        return;
    }
    if (!es::isJobSettled(serverJob)) {
        if (serverTimedOut(serverJob, deadline)) {
            message.close();
            changeState(DisparityCardOffline);
        }
        return;
    }
    message.close();
    changeState(es::isJobDone(serverJob) && serverResult() == 0 ? DisparityCardStart
                                                                : DisparityCardOffline);
}

// Starts the eject and leaves in the same tick; DisparityCardEject does the waiting on cardJob.
void seqUserEntry::tickDisparityCardOffline()
{
    openCardDialog(rscCardDialog::recover_offline());
    resetCardJob();
    if (cCardIF* card = Card())
        card->reqEject(cardJob);
    changeState(DisparityCardEject);
}

void seqUserEntry::tickDisparityCardStart()
{
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::recover_start());
        return;
    }
    if (stateCount == 1) {
        // The service panel's first push switch alone: the attendant is at the cabinet.
        if (!es::held(cUi::KEY_TEST))
            return;
        // The delay runs from the first tick that sees the switch held. The switch is not looked
        // at again, so letting it go does not stop the recovery.
        timeMark = es::now();
        stateCount = 2;
        return;
    }
    if (es::since(timeMark) >= kRECOVER_ARM_MS)
        changeState(DisparityCardExec);
}

// The order matters: the server's record is cleared of progress and loaded into the manager, then
// synced, then written. A write started earlier would not carry the recovered record.
void seqUserEntry::tickDisparityCardExec()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::recover_exec());
        if (workRecord) {
            clearProgress(*workRecord);
            if (manager)
                manager->reloadPlayerData(workRecord);
        }
        if (manager)
            manager->syncCardData(kRECOVER_SYNC_FLAGS);
        resetCardJob();
        if (manager)
            manager->writeCardData(cardJob, kRECOVER_WRITE_FLAGS);
        return;
    }
    // A null cardJob counts as finished here, as in the other waiting states; cardFailed then
    // decides the outcome.
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    changeState(cardFailed() ? DisparityCardFailed : DisparityCardSuccess);
}

// No eject is requested, since the scene ends with EXIT_CARD_PLAY and the game goes on with this
// card.
void seqUserEntry::tickDisparityCardSuccess()
{
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::recover_success());
        timeMark = es::now();
        return;
    }
    if (es::since(timeMark) < kRECOVERED_MS)
        return;
    closeCardDialog();
    result = EXIT_CARD_PLAY;
    kill();
}

void seqUserEntry::tickDisparityCardFailed()
{
    openCardDialog(rscCardDialog::recover_failed());
    resetCardJob();
    if (cCardIF* card = Card())
        card->reqEject(cardJob);
    changeState(DisparityCardEject);
}

// Shared end of the offline and the failed recovery. It waits for the eject to end without asking
// whether it succeeded, then lets the player go on without a card.
void seqUserEntry::tickDisparityCardEject()
{
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    closeCardDialog();
    es::setCardMode(cGameSession::CARD_MODE_NONE);
    result = EXIT_NO_CARD_PLAY;
    kill();
}

// ---- Interim card ----

void seqUserEntry::tickInterimCardEntry()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        stateCount = 1;
        prepareWorkRecord();
        if (manager)
            manager->checkInterimCard();
        deadline = es::now() + kSERVER_LIMIT_MS;
        serverJob.reset();
        cPlayerDB* db = cPlayerDB::_pInstance;
        // Unlike the recovery there is no network check first: a service that is missing or
        // refuses marks the job failed, and the next tick goes to the offline screen.
        interimRequest(serverJob,
                       db && db->reissueCheck(&serverJob, insertedCardId(), workRecord) == 0);
        return;
    }
    if (!es::isJobSettled(serverJob)) {
        if (serverTimedOut(serverJob, deadline))
            changeState(InterimCardOffline);
        return;
    }
    // serverResult counts only for a job that is done. One that settled otherwise is read as a
    // failure, which has no case of its own below and so goes offline.
    const int32_t code = es::isJobDone(serverJob) ? serverResult() : cPlayerDB::kRESULT_FAILED;
    switch (code) {
    case 0: changeState(InterimCardExec); return;
    case cPlayerDB::kRESULT_REISSUE_STATUS_4: changeState(InterimCardExpired); return;
    case cPlayerDB::kRESULT_REISSUE_STATUS_1: changeState(InterimCardExplain); return;
    case cPlayerDB::kRESULT_REISSUE_STATUS_5: changeState(InterimCardCancelled); return;
    case cPlayerDB::kRESULT_REISSUE_STATUS_2: changeState(InterimCardInProgress); return;
    default: changeState(InterimCardOffline); return;
    }
}

void seqUserEntry::tickInterimCardRefused()
{
    // One handler serves the refusals, and state tells them apart; the offline text is the
    // fallback when none of the four tests matches.
    const bool withUrl = state == InterimCardExplain || state == InterimCardInProgress;
    switch (stateCount) {
    case 0: {
        const sMsgLangSet* text = &rscCardDialog::interim_offline();
        if (state == InterimCardExplain)
            text = &rscCardDialog::interim_needappli();
        else if (state == InterimCardInProgress)
            text = &rscCardDialog::interim_inprog();
        else if (state == InterimCardExpired)
            text = &rscCardDialog::interim_expire();
        else if (state == InterimCardCancelled)
            text = &rscCardDialog::interim_cancel();
        openCardDialog(*text);
        if (withUrl)
            showEffect(urlPanel, true);
        if (timeLimit)
            timeLimit->startTimer(kINTERIM_SECONDS, kINSERT_WARN);
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        stateCount = 1;
        return;
    }
    case 1:
        // The eject has to end before the button or the timer is looked at. The timer already runs
        // meanwhile, so if it expires during the eject the screen closes as soon as the card job
        // settles.
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        if (!es::startPressed() && !(timeLimit && timeLimit->isExpired())) {
            warningCue();
            return;
        }
        closeCardDialog();
        showEffect(urlPanel, false);
        showEffect(timeLimit, false);
        stateCount = 2;
        return;
    default:
        if (cardDialogClosed())
            changeState(NoCardPlay);
        return;
    }
}

void seqUserEntry::tickInterimCardExec()
{
    cPlayerDataManager* manager = es::players();
    if (workRecord) {
        clearProgress(*workRecord);
        if (manager)
            manager->reloadPlayerData(workRecord);
    }
    if (manager)
        manager->syncCardData(kRECOVER_SYNC_FLAGS);
    resetCardJob();
    if (manager)
        manager->writeCardData(cardJob, kREISSUE_WRITE_FLAGS);
    openCardDialog(rscCardDialog::interim_reissue());
    changeState(InterimCardDone);
}

void seqUserEntry::tickInterimCardDone()
{
    if (stateCount == 0) {
        // The reissue goes on whatever the write's outcome: the record is the server's.
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        openCardDialog(rscCardDialog::interim_done());
        es::setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        timeMark = es::now();
        stateCount = 1;
        return;
    }
    if (es::since(timeMark) < kREISSUED_MS)
        return;
    // GetUserInfo goes on with serverJob and its deadline, so both are set before the state
    // changes. getServerData answers true when the request was made, where the record service's
    // calls above answer 0.
    reissued = true;
    deadline = es::now() + kSERVER_LIMIT_MS;
    serverJob.reset();
    cPlayerDataManager* manager = es::players();
    interimRequest(serverJob, manager && manager->getServerData(&serverJob));
    closeCardDialog();
    changeState(GetUserInfo);
}
