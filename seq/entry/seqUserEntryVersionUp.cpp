// The card entry's version up of cards in the older format: the server check, the choice, the
// conversion, the server update and the writes (states 52 to 67).
#include "seq/entry/seqUserEntry.h"

#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace es = entry_support;

namespace {

void versionUpFlag(uint32_t bit, bool on)
{
    // The flag word is read, changed only in the given bits and written back, so the session's
    // other flags stay as they were. Without a session the call does nothing.
    cGameSession* s = es::session();
    if (s)
        s->setFlags(on ? (s->getFlags() | bit) : (s->getFlags() & ~bit));
}

void versionUpServerUpdate(bool on)
{
    if (cGameSession* s = es::session())
        s->setRecordUpdateNeeded(on);
}

// A request the manager could not make reads as a failed one.
void versionUpRequest(cJobDesc& job, bool made)
{
    // A refused request whose job already reads done keeps the result it was given. Otherwise the
    // failure is written here, result first and state last, so whoever sees the job done also
    // finds its result.
    if (made || es::isJobDone(job))
        return;
    cCardIF::setJobResult(&job, cPlayerDB::kRESULT_FAILED);
    job.state.store(cJobDesc::STATE_DONE);
}

} // namespace

// Ask only once the job has settled: a job still running is not done and so reads as failed here.
// A job that settled without being done counts as failed, as does a result other than 0.
bool seqUserEntry::serverFailed() const
{
    return !es::isJobDone(serverJob) || serverResult() != 0;
}

void seqUserEntry::destroyVersionUpLayout()
{
    destroyEffect(versionUpLayout);
}

// The version is raised before the card data and its extra part are applied, and both apply calls
// get the same record. The supplementary route passes secondRecord, the other callers null.
void seqUserEntry::convertAndUnpack(cPlayerData* record)
{
    cPlayerDataManager* manager = es::players();
    if (!manager)
        return;
    manager->updateCardVersion();
    manager->applyCardData(record);
    manager->applyCardDataEx(record);
}

void seqUserEntry::setUpPlayerAvatar()
{
    if (cPlayer* p = es::player())
        p->data.setupAvatar();
}

// Count 0 makes the request and later ticks only poll it. The handlers here share this pattern and
// rely on changeState starting the next state at count 0.
void seqUserEntry::tickCardVersionUpCheckDB()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        if (!es::isOnline() || !manager) {
            changeState(CardVersionUpOffline);
            return;
        }
        stateCount = 1;
        // The limit is kept as a point in time, so the time since it is negative until it is
        // reached. With a deadline of 9000, a tick at 8990 gives -10 and waits; one at 9000 gives
        // 0 and goes offline.
        deadline = es::now() + kSERVER_LIMIT_MS;
        serverJob.reset();
        versionUpRequest(serverJob, manager->getServerData(&serverJob));
        return;
    }
    if (!es::isJobSettled(serverJob)) {
        // The server's own limit ends a request; this one keeps the choice from waiting on a
        // request that never does.
        if (es::since(deadline) >= 0) {
            es::countNetError(kNET_ERROR_TIMEOUT);
            changeState(CardVersionUpOffline);
        }
        return;
    }
    manager->server.garage.init();
    // A locked account has its own error; every other failed answer shows the unknown ID. A
    // request that outlives the deadline does not get here, it goes to the offline state.
    if (serverFailed()) {
        message.close();
        cardError(serverResult() == cPlayerDB::kRESULT_ACCOUNT_LOCKED ? kERR_CLOSED_ACCOUNT
                                                                       : kERR_UNKNOWN_ID,
                  Initialize);
        return;
    }
    // This message stays up during the card read. The next state closes it on a card error,
    // otherwise the first step of the choice does.
    message.open(rscDialogMessages::waitit());
    changeState(CardVersionUpEntry);
}

// Reads the extra card data, then sorts the card into one of three kinds, which decide the route
// once the player accepts.
void seqUserEntry::tickCardVersionUpEntry()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        stateCount = 1;
        crcWord = 0;
        resetCardJob();
        if (manager)
            manager->readProgressExtraCardData(cardJob);
        versionUpKind = 0;
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    if (cardFailed()) {
        message.close();
        cardError(cardErrorNumber(), -1);
        return;
    }
    const cCardIF* card = Card();
    // The offline test comes first and wins: an offline card that also has FLAG_SERVER_PENDING set
    // gives -1, not 1. A card with neither gives 0.
    if (manager && manager->isOfflineCard())
        versionUpKind = -1;
    else if (card && (card->flagWord & cCardIF::FLAG_SERVER_PENDING) != 0)
        versionUpKind = 1;
    else
        versionUpKind = 0;
    changeState(CardVersionUpSelect);
}

// Counts 0 to 2 clear the old message, bring in the choice and let it settle. From count 3 on
// versionUpChoice is the step: -1 while the player may choose, then 0 for accepted or 1 for
// declined while the layout leaves.
void seqUserEntry::tickCardVersionUpSelect()
{
    switch (stateCount) {
    case 0:
        message.close();
        versionUpChoice = -1;
        stateCount = 1;
        return;
    case 1:
        if (!message.closed())
            return;
        es::playCue("SE:COMPLETE");
        if (!versionUpLayout) {
            versionUpLayout = new cVeloEffect(VELO_GAMEPATH("KAI010_update_m"));
            versionUpLayout->initialize(0);
        }
        versionUpLayout->pushMomlistSwap(0, 1, 0);
        showEffect(versionUpLayout, true);
        // The timer starts together with the layout, so the wait at count 2 already comes off the
        // choice time, and no button is read during it.
        if (timeLimit)
            timeLimit->startTimer(kCHOICE_SECONDS, kCHOICE_WARN);
        timeMark = es::now();
        stateCount = 2;
        return;
    case 2:
        if (es::since(timeMark) < kLAYOUT_MS)
            return;
        if (versionUpLayout)
            versionUpLayout->pushMomlistSwap(0, 0, 1);
        stateCount = 3;
        return;
    default: break;
    }
    if (versionUpChoice < 0) {
        // Running out of time counts as declining. Declining is tested before start, so both
        // buttons in the same tick decline and no conversion begins.
        const bool expired = timeLimit && timeLimit->isExpired();
        if (expired || es::pressed(cUi::KEY_VIEW_CHANGE)) {
            versionUpChoice = 1;
            es::playCue("SE:CANCEL");
        } else if (es::startPressed()) {
            versionUpChoice = 0;
            es::playCue("SE:KETTEI_NORM");
        } else {
            warningCue();
            return;
        }
        if (versionUpLayout)
            versionUpLayout->pushMomlistSwap(0, 0, 3);
        // From here timeMark times the layout's way out. The choice is acted on only after
        // kLAYOUT_MS, because the layout is destroyed at that point.
        timeMark = es::now();
        showEffect(timeLimit, false);
        return;
    }
    if (es::since(timeMark) < kLAYOUT_MS)
        return;
    destroyVersionUpLayout();
    if (versionUpChoice == 1) {
        // This eject job is still in use when the state changes. tickCardVersionUpEject with
        // offline false waits on it and requests no second eject.
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        versionUpChoice = -1;
        changeState(CardVersionUpCancel);
        return;
    }
    es::setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    message.open(rscDialogMessages::upgrading());
    retryCount = 0;
    // Kind 1 goes to the supplementary update, -1 to the creation of a server record and 0 to the
    // normal update. The upgrading message stays up across these states until an error closes it
    // or the finished message takes its place.
    if (versionUpKind == 1)
        changeState(CardVersionUpUpdateDBSuppl);
    else if (versionUpKind == -1)
        changeState(CardVersionUpCreateDB);
    else
        changeState(CardVersionUpNormal);
}

void seqUserEntry::tickCardVersionUpCreateDB()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        stateCount = 1;
        // The current record gets the card's ID, cut to 32 bits, so that it is in place before the
        // conversion and the creation request run.
        if (manager && manager->current)
            if (cCardIF* card = Card())
                manager->current->cardId = uint32_t(card->getCardID());
        convertAndUnpack(nullptr);
        serverJob.reset();
        versionUpRequest(serverJob, manager && manager->createServerData(&serverJob));
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    // There is no retry on this route: the first failed creation clears the current garage and
    // goes offline.
    if (serverFailed()) {
        countServerFailure();
        if (manager && manager->current)
            manager->current->garage.init();
        errorCode = kERROR_OFFLINE;
        changeState(CardVersionUpOffline);
        return;
    }
    if (manager) {
        // The card becomes an online card only after the server accepted the creation. A failed
        // creation leaves the merge, the server flag and the update mark undone.
        manager->convertOfflineToOnlineCard();
        manager->mergePlayerData(cPlayerDataManager::MERGE_CREATED, false, false);
    }
    versionUpFlag(cGameSession::FLAG_SERVER_FLAG, true);
    versionUpServerUpdate(true);
    versionUpErrorTries = 0;
    // In both of these 0 is pending, 1 is done and -1 is failed. Zero makes the next state run
    // both halves on its first entry; a return from the error screen finds the values of the last
    // attempt instead.
    versionUpServerState = 0;
    versionUpCardState = 0;
    errorCode = 0;
    changeState(CardVersionUpCreateDB_2);
}

// The card write and the server update run side by side, each with its own job and state. The
// server half sends the garage at step 0 and the record at step 1 on one job, so the second
// request waits for the first.
void seqUserEntry::tickCardVersionUpCreateDB_2()
{
    cPlayerDataManager* manager = es::players();
    auto serverRequest = [&] {
        serverJob.reset();
        const bool made = manager && (versionUpServerStep == 0
                                          ? manager->garageUpdate(&serverJob, nullptr)
                                          : manager->updateServerData(&serverJob, true));
        versionUpRequest(serverJob, made);
    };
    if (stateCount == 0) {
        stateCount = 1;
        // After an error only the half that is not done starts again. With the card at 1 and the
        // server at -1, the card write is skipped and the server half begins again with the
        // garage.
        if (versionUpCardState != 1) {
            resetCardJob();
            if (manager)
                manager->writeCardData(cardJob, 0);
            versionUpCardState = 0;
        }
        if (versionUpServerState != 1) {
            versionUpServerStep = 0;
            serverRequest();
            versionUpServerState = 0;
        }
        retryCount = 0;
        return;
    }
    if (versionUpServerState == 0 && es::isJobSettled(serverJob)) {
        if (!serverFailed()) {
            retryCount = 0;
            if (versionUpServerStep == 0) {
                versionUpServerStep = 1;
                serverRequest();
            } else {
                versionUpServerState = 1;
            }
        } else {
            countServerFailure();
            // The first request is not counted: if kSERVER_RETRIES were 2, two failures would
            // repeat the request and the third would give -1. A step that succeeds resets the
            // count, so each step has its own allowance.
            if (++retryCount <= kSERVER_RETRIES) {
                serverRequest();
            } else {
                errorCode = kERROR_OFFLINE;
                versionUpServerState = -1;
            }
        }
    }
    if (versionUpCardState == 0 && cardJob && es::isJobSettled(*cardJob)) {
        if (cardFailed()) {
            errorCode = cardErrorNumber();
            versionUpCardState = -1;
        } else {
            versionUpCardState = 1;
        }
    }
    if (versionUpCardState == 1 && versionUpServerState == 1) {
        errorCode = 0;
        changeState(CardVersionUpDone);
        return;
    }
    // The state is left only when neither half is pending. With the card at -1 and the server at 0
    // it keeps ticking, since a return to this state would reset a server job still running.
    if ((versionUpCardState == 1 && versionUpServerState == -1)
        || (versionUpCardState == -1 && versionUpServerState != 0)) {
        // The server half may have put kERROR_OFFLINE over the card's number in the meantime.
        // Fetching the number again gives the card error precedence.
        if (versionUpCardState == -1)
            errorCode = cardErrorNumber();
        returnState = CardVersionUpCreateDB_2;
        changeState(CardVersionUpCardError);
    }
}

void seqUserEntry::tickCardVersionUpUpdateDBSuppl()
{
    cPlayerDataManager* manager = es::players();
    auto request = [&] {
        serverJob.reset();
        versionUpRequest(serverJob, manager && manager->updateUserVersion(&serverJob));
    };
    if (stateCount == 0) {
        stateCount = 1;
        // The record is created once and kept for the next state, which hands it to the garage
        // update. Only creation runs init; the card data is applied at every entry.
        if (!secondRecord) {
            secondRecord = new cPlayerData;
            secondRecord->init();
        }
        convertAndUnpack(secondRecord);
        retryCount = 0;
        request();
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    if (!serverFailed()) {
        versionUpErrorTries = 0;
        changeState(CardVersionUpUpdateDB_2);
        return;
    }
    countServerFailure();
    if (++retryCount <= kSERVER_RETRIES) {
        request();
        return;
    }
    if (manager && manager->current)
        manager->current->garage.init();
    // A wrong reply is told apart only after the retries are spent, and it gives the card back
    // instead of going offline. The normal route has no retries and tests for it at the first
    // failure.
    if (es::isJobDone(serverJob) && serverResult() == kRESULT_WRONG_REPLY) {
        errorCode = kERR_CLOSED_ACCOUNT;
        returnState = -1;
        changeState(CardVersionUpCardErrorEject);
        return;
    }
    errorCode = kERROR_OFFLINE;
    changeState(CardVersionUpOffline);
}

// Count 1 waits for the garage update and count 2 for the server's record. A garage that still
// fails after its retries does not end the version up: the fetch follows all the same.
void seqUserEntry::tickCardVersionUpUpdateDB_2()
{
    cPlayerDataManager* manager = es::players();
    auto garage = [&] {
        serverJob.reset();
        versionUpRequest(serverJob, manager && manager->garageUpdate(&serverJob, secondRecord));
    };
    auto fetch = [&] {
        serverJob.reset();
        versionUpRequest(serverJob, manager && manager->getServerData(&serverJob));
        stateCount = 2;
    };
    if (stateCount == 0) {
        stateCount = 1;
        retryCount = 0;
        garage();
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    if (stateCount == 1) {
        if (!serverFailed()) {
            // Only a garage that got through clears the pending flag. After spent retries it stays
            // set in the flag word, which is what makes tickCardVersionUpEntry choose kind 1.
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
        fetch();
        return;
    }
    // A failed fetch is not fatal. It skips the merge and the session marks, and the next state is
    // the same either way.
    if (serverFailed()) {
        errorCode = kERROR_OFFLINE;
    } else {
        if (manager) {
            // The card data is applied once more, now with null for the record, before the
            // server's data is merged. The version is not raised again, convertAndUnpack did that
            // in the state before.
            manager->applyCardData(nullptr);
            manager->applyCardDataEx(nullptr);
            manager->mergePlayerData(cPlayerDataManager::MERGE_SERVER, true, true);
        }
        versionUpFlag(cGameSession::FLAG_SERVER_FLAG, true);
        versionUpServerUpdate(false);
        setUpPlayerAvatar();
        errorCode = 0;
    }
    changeState(CardVersionUpUpdateDB_3);
}

void seqUserEntry::tickCardVersionUpWrite(int32_t self)
{
    if (stateCount == 0) {
        stateCount = 1;
        resetCardJob();
        if (cPlayerDataManager* manager = es::players())
            manager->writeCardData(cardJob, 0);
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    if (cardFailed()) {
        errorCode = cardErrorNumber();
        // Coming back to self restarts at count 0, so a retry from the error screen makes the card
        // write again from the beginning.
        returnState = self;
        changeState(CardVersionUpCardError);
        return;
    }
    errorCode = 0;
    changeState(CardVersionUpDone);
}

void seqUserEntry::tickCardVersionUpNormal()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        stateCount = 1;
        convertAndUnpack(nullptr);
        serverJob.reset();
        versionUpRequest(serverJob, manager && manager->updateUserVersion(&serverJob));
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    // Count 1 is the version update, whose failure ends this route. Count 2 is the fetch, whose
    // failure only skips the merge and the session marks; the avatar is set up and the next state
    // follows in both cases.
    if (stateCount == 1) {
        if (serverFailed()) {
            if (es::isJobDone(serverJob) && serverResult() == kRESULT_WRONG_REPLY) {
                errorCode = kERR_CLOSED_ACCOUNT;
                returnState = -1;
                changeState(CardVersionUpCardErrorEject);
                return;
            }
            errorCode = kERROR_OFFLINE;
            changeState(CardVersionUpOffline);
            return;
        }
        serverJob.reset();
        versionUpRequest(serverJob, manager && manager->getServerData(&serverJob));
        stateCount = 2;
        return;
    }
    if (!serverFailed()) {
        if (manager)
            manager->mergePlayerData(cPlayerDataManager::MERGE_SERVER, true, true);
        versionUpFlag(cGameSession::FLAG_SERVER_FLAG, true);
        versionUpServerUpdate(true);
    }
    setUpPlayerAvatar();
    versionUpErrorTries = 0;
    changeState(CardVersionUpNormal_2);
}

// Writes the card with flag value 1, where the earlier writes pass 0. A failure returns to this
// same state, so a retry repeats this write alone and not the conversion or the server update.
void seqUserEntry::tickCardVersionUpDone()
{
    switch (stateCount) {
    case 0:
        stateCount = 1;
        resetCardJob();
        if (cPlayerDataManager* manager = es::players())
            manager->writeCardData(cardJob, 1);
        return;
    case 1:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        if (cardFailed()) {
            errorCode = cardErrorNumber();
            returnState = CardVersionUpDone;
            changeState(CardVersionUpCardError);
            return;
        }
        errorCode = 0;
        message.open(rscDialogMessages::upgradingfinish());
        es::playCue("SE:COMPLETE");
        timeMark = es::now();
        stateCount = 2;
        return;
    case 2:
        if (es::since(timeMark) < kFINISHED_MS && !es::startPressed())
            return;
        message.close();
        stateCount = 3;
        return;
    default:
        if (message.closed())
            changeState(GetUserInfoDone);
        return;
    }
}

void seqUserEntry::tickCardVersionUpEject(bool offline)
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(offline ? rscDialogMessages::ejectnoupgradingoffline()
                             : rscDialogMessages::ejectnoupgrading());
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        // The decline asked for the eject already.
        if (offline) {
            resetCardJob();
            if (cCardIF* card = Card())
                card->reqEject(cardJob);
        }
        return;
    }
    // Count 1 runs on into the test below in the same tick. The sequence ends only when the eject
    // has settled and the message is gone.
    if (stateCount == 1) {
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        message.close();
        stateCount = 2;
    }
    if (!message.closed())
        return;
    if (cCardIF* card = Card())
        card->reqCancel();
    result = EXIT_BRANCH_DECLINED;
    kill();
}

void seqUserEntry::tickCardVersionUpCardError()
{
    switch (stateCount) {
    case 0:
        message.close();
        timeMark = es::now();
        stateCount = 1;
        return;
    case 1:
        if (es::since(timeMark) < kVERSION_UP_ARM_MS)
            return;
        // The count covers the card errors since the route last zeroed it, whichever state they
        // came from. If kVERSION_UP_TRIES were 3, three errors would offer a retry and the fourth
        // would go to the failed state.
        if (++versionUpErrorTries > kVERSION_UP_TRIES) {
            changeState(CardVersionUpFailed);
            return;
        }
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardError::retry_verup());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        es::lamps(kRETRY_LAMPS, true);
        timeMark = es::now();
        stateCount = 2;
        return;
    default:
        // Start is ignored until kVERSION_UP_ARM_MS after the dialog came up, so a press made just
        // as it appears does not dismiss it.
        if (es::since(timeMark) < kVERSION_UP_ARM_MS || !es::startPressed())
            return;
        if (errorDialog)
            errorDialog->stop();
        es::lampsOff();
        // Without a state to return to, the retry goes to the final card write.
        changeState(returnState >= 0 ? returnState : CardVersionUpDone);
        return;
    }
}

// Offers no retry: the error is shown, the card is ejected, and the entry ends as declined once
// the eject has settled.
void seqUserEntry::tickCardVersionUpCardErrorEject()
{
    switch (stateCount) {
    case 0:
        message.close();
        timeMark = es::now();
        stateCount = 1;
        return;
    case 1:
        if (es::since(timeMark) < kVERSION_UP_ARM_MS)
            return;
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardError::error_verup());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        stateCount = 2;
        return;
    default:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        message.close();
        if (cCardIF* card = Card())
            card->reqCancel();
        result = EXIT_BRANCH_DECLINED;
        kill();
        return;
    }
}

// Shows the last error code again with the failure text and does not eject the card. That is left
// to the hold state, which takes over after kVERSION_UP_ARM_MS.
void seqUserEntry::tickCardVersionUpFailed()
{
    if (stateCount == 0) {
        stateCount = 1;
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardError::fail_verup());
            errorDialog->start();
        }
        timeMark = es::now();
        return;
    }
    if (es::since(timeMark) >= kVERSION_UP_ARM_MS)
        changeState(CardErrorHold);
}

void seqUserEntry::tickCardErrorHold()
{
    // The card stays in the unit with the error on screen until an attendant comes; the
    // attendant's gesture gives it back and the player goes on without it.
    if (stateCount == 0) {
        if (!es::attendantGesture())
            return;
        stateCount = 1;
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        return;
    }
    // The result is set only after the eject has settled, so the sequence does not end with the
    // card still moving.
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    result = EXIT_BRANCH_DECLINED;
    kill();
}
