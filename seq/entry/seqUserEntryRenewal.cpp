// The card entry's renewal of a card without writes left: the server brought up to date, the
// choice and the payment, the void and eject of the old card, the draw-out, read and write of
// the new one with the server's inherit, and the recoveries of each unit failure (states 13 to
// 35).
#include "seq/entry/seqUserEntry.h"

#include <cstdio>
#include <cstring>

#include "cabinet/MessagePool.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCardBackup.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCardDialog.h"
#include "ui/screens/cVeloErrorDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace es = entry_support;

namespace {

// The value indexes both renewPanel and kPANEL_TRUNKS, so the trunk list has to keep this order:
// the choice panel, index 1, is built from trunk 5.
enum : int { kPANEL_EXPLAIN = 0, kPANEL_CHOICE = 1, kPANEL_EJECT = 2 };
constexpr long kPANEL_TRUNKS[3] = {4, 5, 7};
constexpr long kPANEL_COUNTER = 1;
constexpr long kPANEL_TEXT = 2;
constexpr long kPOOL_COINS = 3;
constexpr long kPOOL_FREE = 4;
constexpr long kPOOL_NO_RENEWAL = 5;
constexpr uint32_t kRENEW_KEY_LEFT = 1u << 7;
constexpr uint32_t kRENEW_KEY_RIGHT = 1u << 8;

// Changes one flag and leaves the rest: with flags 5, turning bit 4 off gives 1 and turning bit 2
// on gives 7. Nothing happens without a session.
void renewalFlag(uint32_t bit, bool on)
{
    if (cGameSession* s = es::session())
        s->setFlags(on ? (s->getFlags() | bit) : (s->getFlags() & ~bit));
}

// A request the manager could not make reads as a failed one.
void renewalRequest(cJobDesc& job, bool made)
{
    if (made || es::isJobDone(job))
        return;
    cCardIF::setJobResult(&job, cPlayerDB::kRESULT_FAILED);
    job.state.store(cJobDesc::STATE_DONE);
}

// A missing card unit does not count as an empty stock; tickRenewCardCopyEntry treats that case as
// a failure instead.
bool renewalStockEmpty()
{
    cCardIF* card = Card();
    return card && card->isOutOfStock();
}

cCardBackup* saveFailureStore()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCardBackup() : nullptr;
}

} // namespace

// ---- Screens of the renewal ----

void seqUserEntry::openCardDialog(const sMsgLangSet& text)
{
    // The dialog is created on first use and kept for later texts. If it cannot be created the
    // renewal goes on without it, since cardDialogClosed then answers true.
    if (!cardDialog)
        cardDialog = createCardDialog();
    if (!cardDialog)
        return;
    cardDialog->set(0, text);
    showEffect(cardDialog, true);
    cardDialog->swapMomlist(0, 0, 0, 1);
    cardDialog->setparam(true);
    cardDialog->firstShow = 0;
    cardDialog->closeTime = es::now() + kCARD_DIALOG_MS;
}

void seqUserEntry::closeCardDialog()
{
    if (!cardDialog)
        return;
    cardDialog->swapMomlist(0, 0, cardDialog->firstShow ? 2 : 3, 1);
    cardDialog->setparam(false);
    cardDialog->closeTime = es::now() + kCARD_DIALOG_MS;
}

// closeTime is set by opening as well as by closing, so the answer means closed only after
// closeCardDialog. The callers ask it in a stage that follows that call.
bool seqUserEntry::cardDialogClosed() const
{
    return !cardDialog || es::since(cardDialog->closeTime) >= 0;
}

void seqUserEntry::destroyRenewPanel()
{
    for (cVeloEffect*& effect : renewPanel)
        destroyEffect(effect);
}

void seqUserEntry::setRenewText(long poolText)
{
    const char* pattern = getTextFromPool(poolText);
    cCredit* c = es::credit();
    const int32_t coins = c ? c->getCoinCost(false, cCredit::CREDIT_MODE_CARD) : 0;
    // The pool's text is data, never a format: its one count field is filled in here.
    const char* text = pattern ? pattern : "";
    const char* field = std::strstr(text, "%2ld");
    if (!field) {
        std::snprintf(renewText, sizeof renewText, "%s", text);
        return;
    }
    // With "Pay %2ld coins" and a cost of 3, the part before the field is "Pay ", the number is
    // padded to " 3", and field + 4 skips the four characters of the field, giving "Pay  3 coins".
    std::snprintf(renewText, sizeof renewText, "%.*s%2ld%s", int(field - text), text, long(coins),
                  field + 4);
}

void seqUserEntry::showRenewChoice(uint32_t momlist)
{
    cVeloEffect* choice = renewPanel[kPANEL_CHOICE];
    if (!choice)
        return;
    choice->pushMomlistSwap(0, 0, momlist);
    // The text is taken from renewText, so setRenewText must run before a changed choice is shown.
    choice->setOlfText(kPANEL_TEXT, renewText, false);
    showEffect(choice, true);
}

bool seqUserEntry::renewTryExhausted()
{
    // The count is raised before the test, so a limit of 3 lets three failures through and ends
    // the renewal at the fourth. On true the next state has already been chosen through cardError,
    // and the caller must return without choosing another.
    if (++renewWriteTries <= kRENEW_TRIES)
        return false;
    cardError(errorCode != 0 ? errorCode : kERR_RENEW_REQUEST, RenewCardFailed);
    return true;
}

// ---- Before the choice ----

void seqUserEntry::tickRenewCardCheckDB()
{
    cPlayerDataManager* manager = es::players();
    if (stateCount == 0) {
        if (!es::isOnline() || !manager) {
            changeState(RenewOffline);
            return;
        }
        stateCount = 1;
        deadline = es::now() + kSERVER_LIMIT_MS;
        serverJob.reset();
        renewalRequest(serverJob, manager->getServerData(&serverJob));
        return;
    }
    if (!es::isJobSettled(serverJob)) {
        // The server's own limit ends a request; this one keeps the renewal from waiting on a
        // request that never does.
        if (es::since(deadline) >= 0) {
            es::countNetError(kNET_ERROR_TIMEOUT);
            changeState(RenewOffline);
        }
        return;
    }
    // A locked account gets its own error number; any other failure is reported as an unknown id.
    // Both name Initialize as the state to follow, so the entry starts over.
    if (!es::isJobDone(serverJob) || serverResult() != 0) {
        message.close();
        cardError(serverResult() == cPlayerDB::kRESULT_ACCOUNT_LOCKED ? kERR_CLOSED_ACCOUNT
                                                                       : kERR_UNKNOWN_ID,
                  Initialize);
        return;
    }
    message.open(rscDialogMessages::waitit());
    changeState(RenewCardEntry);
}

void seqUserEntry::tickRenewCardEntry()
{
    cPlayerDataManager* manager = es::players();
    switch (stateCount) {
    case 0:
        for (int i = 0; i < 3; ++i) {
            // A slot that is already filled is skipped, so a second pass through the renewal
            // neither leaks nor rebuilds panels.
            if (renewPanel[i])
                continue;
            renewPanel[i] = new cVeloEffect(VELO_GAMEPATH("S000_Dcard_m"));
            renewPanel[i]->initialize(kPANEL_TRUNKS[i]);
            showEffect(renewPanel[i], false);
        }
        es::setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        resetCardJob();
        if (manager)
            manager->readProgressExtraCardData(cardJob);
        stateCount = 1;
        return;
    case 1: {
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
        // Even with the card read, the step waits while the monitor's database check runs, because
        // the branches below depend on being online.
        if (monitor && monitor->bDBCheckRunning)
            return;
        es::playCue("SE:COMPLETE");
        const cCardIF* card = Card();
        // There are three ways on: an offline card is first created on the server, a card with the
        // pending flag is merged and uploaded, and the rest go to the explanation once the message
        // has closed.
        if (es::isOnline() && manager && manager->isOfflineCard()) {
            changeState(RenewCardCreateDB);
            return;
        }
        if (es::isOnline() && manager && card
            && (card->flagWord & cCardIF::FLAG_SERVER_PENDING) != 0) {
            manager->applyCardData(nullptr);
            manager->applyCardDataEx(nullptr);
            if (!manager->mergePlayerData(cPlayerDataManager::MERGE_CREATED, false, false)) {
                message.close();
                cardError(kERR_MERGE_CREATED, -1);
                return;
            }
            renewalFlag(cGameSession::FLAG_SERVER_FLAG, true);
            if (cGameSession* s = es::session())
                s->setRecordUpdateNeeded(true);
            changeState(RenewCardUpdateDB);
            return;
        }
        message.close();
        stateCount = 2;
        return;
    }
    default:
        if (!message.closed())
            return;
        // The two upload branches call applyCardDataEx for themselves, so this call covers the
        // ordinary path. The network is asked again right after, because it may have dropped since
        // the branch was chosen.
        if (manager)
            manager->applyCardDataEx(nullptr);
        changeState(es::isOnline() ? RenewCardExplain : RenewOffline);
        return;
    }
}

void seqUserEntry::tickRenewCardCreateDB()
{
    cPlayerDataManager* manager = es::players();
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        // The card's id has to be in the current record before createServerData sends its request.
        if (manager && manager->current && card)
            manager->current->cardId = uint32_t(card->getCardID());
        if (manager) {
            manager->applyCardData(nullptr);
            manager->applyCardDataEx(nullptr);
        }
        serverJob.reset();
        renewalRequest(serverJob, manager && manager->createServerData(&serverJob));
        stateCount = 1;
        return;
    case 1:
        if (!es::isJobSettled(serverJob))
            return;
        if (!es::isJobDone(serverJob) || serverResult() != 0) {
            countServerFailure();
            changeState(RenewOffline);
            return;
        }
        // The card is converted and written only once the server has accepted the record. A failed
        // request leaves before this point, so the card stays an offline one.
        if (manager)
            manager->convertOfflineToOnlineCard();
        resetCardJob();
        if (manager)
            manager->writeCardData(cardJob, 2);
        stateCount = 2;
        return;
    default:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        message.close();
        if (cardFailed()) {
            cardError(cardErrorNumber(), -1);
            return;
        }
        if (!manager || !manager->mergePlayerData(cPlayerDataManager::MERGE_CREATED, false, false)) {
            cardError(kERR_MERGE_CREATED, -1);
            return;
        }
        renewalFlag(cGameSession::FLAG_SERVER_FLAG, true);
        if (cGameSession* s = es::session())
            s->setRecordUpdateNeeded(true);
        changeState(RenewCardUpdateDB);
        return;
    }
}

// Sends two requests in turn, the garage at stage 1 and the player record at stage 2. The lambda
// picks by stateCount, so the stage must be set before it is called, the first time as well as on
// a retry.
void seqUserEntry::tickRenewCardUpdateDB()
{
    cPlayerDataManager* manager = es::players();
    auto request = [&] {
        serverJob.reset();
        const bool made = manager && (stateCount <= 1 ? manager->garageUpdate(&serverJob, nullptr)
                                                      : manager->updateServerData(&serverJob, true));
        renewalRequest(serverJob, made);
    };
    if (stateCount == 0) {
        stateCount = 1;
        retryCount = 0;
        request();
        return;
    }
    if (!es::isJobSettled(serverJob))
        return;
    if (!es::isJobDone(serverJob) || serverResult() != 0) {
        countServerFailure();
        // The first attempt is not counted: with 2 retries allowed there would be up to three
        // attempts for each request, as retryCount is cleared between the two.
        if (++retryCount <= kSERVER_RETRIES) {
            request();
            return;
        }
        message.close();
        // The flag was raised when this upload was prepared, and it is taken back when the upload
        // is given up.
        renewalFlag(cGameSession::FLAG_SERVER_FLAG, false);
        changeState(RenewOffline);
        return;
    }
    if (stateCount == 1) {
        stateCount = 2;
        retryCount = 0;
        request();
        return;
    }
    message.close();
    // The garage is emptied only after both requests have succeeded; giving up leaves it as it
    // was.
    if (manager && manager->current)
        manager->current->garage.init();
    changeState(RenewCardExplain);
}

// ---- The choice and the payment ----

void seqUserEntry::tickRenewCardExplain()
{
    switch (stateCount) {
    case 0:
        if (renewalStockEmpty()) {
            changeState(RenewCardEmpty);
            return;
        }
        es::lamps(kLAMPS_RENEW_EXPLAIN, true);
        if (renewPanel[kPANEL_EXPLAIN]) {
            renewPanel[kPANEL_EXPLAIN]->pushMomlistSwap(0, 0, 0);
            showEffect(renewPanel[kPANEL_EXPLAIN], true);
        }
        if (timeLimit)
            timeLimit->startTimer(kRENEW_SECONDS, kINSERT_WARN);
        stateCount = 1;
        return;
    case 1:
        // The timer's end does the same as the button here: both move on to the choice, where not
        // renewing is preselected. Without a timer the button alone does.
        if (!(timeLimit && timeLimit->isExpired()) && !es::startPressed()) {
            warningCue();
            return;
        }
        es::lampsOff();
        if (renewPanel[kPANEL_EXPLAIN])
            renewPanel[kPANEL_EXPLAIN]->pushMomlistSwap(0, 0, 3);
        showEffect(timeLimit, false);
        timeMark = es::now();
        stateCount = 2;
        return;
    case 2:
        if (es::since(timeMark) < kRENEW_STEP_MS)
            return;
        renewCursor = 0;
        setRenewText(kPOOL_NO_RENEWAL);
        showRenewChoice(2);
        showRenewChoice(0);
        timeMark = es::now();
        stateCount = 3;
        return;
    default:
        if (es::since(timeMark) >= kRENEW_STEP_MS)
            changeState(RenewCardSelect);
        return;
    }
}

void seqUserEntry::tickRenewCardSelect()
{
    // The stock is checked on every tick of the choice and the payment, since it can change while
    // the player decides.
    if (renewalStockEmpty()) {
        changeState(RenewCardEmpty);
        return;
    }
    cCredit* c = es::credit();
    // A missing credit counter, free play and a cost of 0 all count as free. This decides both the
    // text shown and whether the payment is skipped.
    const bool free = !c || c->isFreePlay() || c->getCoinCost(false, cCredit::CREDIT_MODE_CARD) == 0;
    if (stateCount == 0) {
        es::lamps(kLAMPS_RENEW_CHOICE, true);
        if (timeLimit)
            timeLimit->startTimer(kRENEW_SECONDS, kINSERT_WARN);
        stateCount = 1;
        return;
    }
    if (stateCount == 1) {
        bool decided = false;
        // The order settles ties: a press of start in the tick the timer runs out takes the choice
        // under the cursor. After a plain timeout the cursor is put back to 0, so a renewal that
        // was merely highlighted is not carried out.
        if (es::startPressed()) {
            es::lampsOff();
            es::playCue("SE:KETTEI_NORM");
            decided = true;
        } else if (timeLimit && timeLimit->isExpired()) {
            es::lampsOff();
            renewCursor = 0;
            es::playCue("SE:CANCEL");
            decided = true;
        } else if (renewCursor == 1 && es::pressed(kRENEW_KEY_RIGHT)) {
            // Left selects the renewal and right takes it back; the cursor test makes a second
            // press in the same direction do nothing.
            es::playCue("SE:CURSOR_MOVE");
            renewCursor = 0;
            setRenewText(kPOOL_NO_RENEWAL);
            showRenewChoice(2);
        } else if (renewCursor == 0 && es::pressed(kRENEW_KEY_LEFT)) {
            es::playCue("SE:CURSOR_MOVE");
            renewCursor = 1;
            setRenewText(free ? kPOOL_FREE : kPOOL_COINS);
            showRenewChoice(1);
        } else {
            warningCue();
        }
        if (!decided)
            return;
        showRenewChoice(renewCursor == 1 ? 3 : 4);
        timeMark = es::now();
        showEffect(timeLimit, false);
        stateCount = 2;
        return;
    }
    if (es::since(timeMark) < kRENEW_STEP_MS)
        return;
    if (renewCursor == 0) {
        showEffect(renewPanel[kPANEL_CHOICE], false);
        changeState(RenewCancel);
        return;
    }
    if (free) {
        showRenewChoice(7);
        changeState(RenewCardSetup);
        return;
    }
    changeState(RenewCardPayment);
}

void seqUserEntry::tickRenewCardPayment()
{
    cCredit* c = es::credit();
    if (renewalStockEmpty()) {
        // The payment closes: left open, coins inserted later would still pay for a renewal
        // after the scene has given it up.
        if (c && stateCount > 0)
            c->_nCreditMode = cCredit::CREDIT_MODE_NONE;
        showEffect(timeLimit, false);
        changeState(RenewCardEmpty);
        return;
    }
    auto showCost = [&] {
        const int32_t cost = c ? c->getCoinCost(true, cCredit::CREDIT_MODE_CARD) : 0;
        if (renewPanel[kPANEL_CHOICE])
            renewPanel[kPANEL_CHOICE]->setCounterDraw(kPANEL_COUNTER, cost < 0 ? 0 : cost);
    };
    if (stateCount == 0) {
        if (c)
            c->_nCreditMode = cCredit::CREDIT_MODE_CARD;
        if (timeLimit)
            timeLimit->startTimer(kPAYMENT_SECONDS, kINSERT_WARN);
        // Coins already in the machine set the baseline, so only new ones extend the time: with 2
        // on entry, a third makes 3 > 2, refreshes the cost and restarts the timer, and 3 becomes
        // the new baseline.
        coinsSeen = c ? c->getCoins() : 0;
        showRenewChoice(5);
        showCost();
        stateCount = 1;
        return;
    }
    if (stateCount == 1) {
        const int32_t coins = c ? c->getCoins() : 0;
        if (coins > coinsSeen) {
            showCost();
            if (timeLimit)
                timeLimit->restartTimer(kPAYMENT_SECONDS);
            coinsSeen = coins;
        }
        // Tested before the timer, so a payment completed in the last tick still counts.
        if (c && c->isEnough()) {
            timeMark = es::now();
            showRenewChoice(6);
            stateCount = 2;
            return;
        }
        if (timeLimit && timeLimit->isExpired()) {
            if (c)
                c->_nCreditMode = cCredit::CREDIT_MODE_NONE;
            showEffect(timeLimit, false);
            showEffect(renewPanel[kPANEL_CHOICE], false);
            changeState(RenewCancel);
            return;
        }
        warningCue();
        return;
    }
    if (es::since(timeMark) < kPAID_MS)
        return;
    showEffect(timeLimit, false);
    if (c)
        c->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    changeState(RenewCardSetup);
}

// ---- The old card out, the new card in ----

void seqUserEntry::tickRenewCardSetup()
{
    cCardIF* card = Card();
    switch (stateCount) {
    case 0: {
        openCardDialog(rscCardDialog::renew_setup());
        // These values and the image must be taken before the void request goes out.
        // tickRenewCardCopyWrite puts them on the new card, and the server's inherit needs the old
        // id.
        if (card) {
            oldCardId = uint32_t(card->getCardID());
            oldStamp = card->updateStamp;
            oldGeneration = card->generation;
            oldFlags = card->flagWord;
            card->dumpCardData(oldImage, sizeof oldImage);
        }
        resetCardJob();
        if (card)
            card->reqVoidCard(cardJob);
        uint32_t userId = 0;
        // The user id is the four bytes at offset 4 of the image; memcpy reads them without
        // assuming alignment.
        std::memcpy(&userId, oldImage + 4, sizeof userId);
        // From the void until the new card is written the old data live only in the store.
        if (cCardBackup* store = saveFailureStore())
            saveFailureSlot = store->checkInAsSaveFailure(oldCardId, userId, true, oldFlags,
                                                          oldStamp, oldGeneration, oldImage,
                                                          uint32_t(sizeof oldImage));
        // The store is saved in the same tick as the void is requested, so the entry does not wait
        // for the void's outcome. Later steps change and erase it through saveFailureSlot.
        es::saveBackup();
        renewWriteTries = 0;
        stateCount = 1;
        return;
    }
    case 1:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        if (cardFailed()) {
            closeCardDialog();
            cardError(kERR_RENEW_REQUEST, -1);
            return;
        }
        if (card) {
            card->setVoidStamp();
            resetCardJob();
            card->reqVoidStamp(cardJob);
        }
        stateCount = 2;
        return;
    case 2:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        closeCardDialog();
        timeMark = es::now();
        stateCount = 3;
        return;
    default:
        if (es::since(timeMark) < kRENEW_STEP_MS)
            return;
        renewWriteTries = 0;
        changeState(RenewCardSetupEject);
        return;
    }
}

void seqUserEntry::tickRenewCardSetupEject()
{
    if (stateCount == 0) {
        stateCount = 1;
        if (renewPanel[kPANEL_EJECT]) {
            renewPanel[kPANEL_EJECT]->pushMomlistSwap(0, 0, 0);
            showEffect(renewPanel[kPANEL_EJECT], true);
        }
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        timeMark = es::now();
        return;
    }
    if (es::since(timeMark) < kRENEW_STEP_MS || (cardJob && !es::isJobSettled(*cardJob)))
        return;
    if (cardFailed()) {
        // The number is kept for the shutter error screen, which shows it and may come back here
        // for another eject.
        errorCode = cardErrorNumber();
        changeState(RenewCardShutterError);
        return;
    }
    if (renewPanel[kPANEL_EJECT])
        renewPanel[kPANEL_EJECT]->pushMomlistSwap(0, 0, 1);
    changeState(RenewCardCopyEntry);
}

void seqUserEntry::tickRenewCardCopyEntry()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::renew_write());
        resetCardJob();
        if (card)
            card->reqDrawout(cardJob);
        // The card is counted when the draw-out is requested, not when it succeeds. The feed and
        // read recoveries load a card instead of drawing one, so they do not count a second one.
        if (cBookKeeping* record = es::bookKeeping())
            record->incCardIssued();
        es::saveBackup();
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob))
        return;
    if (cardFailed() || !card) {
        closeCardDialog();
        // A card in the interim state is reported as not new, whatever the unit's own error
        // number; other failures keep that number.
        errorCode = card && card->cardState.load() == kUNIT_INTERIM_STATE ? kERR_NOT_NEW
                                                                         : cardErrorNumber();
        changeState(RenewCardFeedError);
        return;
    }
    renewWriteTries = 0;
    changeState(RenewCardCopyRead);
}

// Takes the new card by a load instead of a draw-out, after a feed or read failure. A load that
// takes too long goes to RenewCardCopyEntryRetry, which cancels it and comes back; that loop does
// not count as a try.
void seqUserEntry::tickRenewCardCopyEntryResume()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::renew_resume_load());
        resetCardJob();
        if (card)
            card->reqLoad(cardJob);
        timeMark = es::now();
        return;
    }
    if (cardJob && !es::isJobSettled(*cardJob)) {
        if (es::since(timeMark) >= kRELOAD_LIMIT_MS)
            changeState(RenewCardCopyEntryRetry);
        return;
    }
    if (cardFailed() || !card) {
        closeCardDialog();
        errorCode = card && card->cardState.load() == kUNIT_INTERIM_STATE ? kERR_NOT_NEW
                                                                         : cardErrorNumber();
        if (!renewTryExhausted())
            changeState(RenewCardReadError);
        return;
    }
    openCardDialog(rscCardDialog::renew_write());
    changeState(RenewCardCopyRead);
}

void seqUserEntry::tickRenewCardCopyEntryRetry()
{
    if (stateCount == 0) {
        stateCount = 1;
        if (cCardIF* card = Card())
            card->reqCancel();
        closeCardDialog();
        return;
    }
    if (stateCount == 1) {
        // cardJob is kept rather than reset, because the cancelled load's own job must settle
        // before the next load is requested.
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        timeMark = es::now();
        stateCount = 2;
        return;
    }
    if (es::since(timeMark) >= kRELOAD_PAUSE_MS)
        changeState(RenewCardCopyEntryResume);
}

void seqUserEntry::tickRenewCardCopyRead()
{
    cPlayerDataManager* manager = es::players();
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        resetCardJob();
        if (manager)
            manager->readBasicCardData(cardJob, false);
        return;
    }
    if (stateCount == 1) {
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        // Cleared first, so that an error left by an earlier try is not taken for one of this
        // read.
        errorCode = 0;
        if (manager && manager->checkIssuedCard()) {
            // A blank card may answer its first read with 414 (a new card): that is the card
            // wanted.
            if (cardFailed() && cardErrorNumber() != kERR_NEW_CARD)
                errorCode = cardErrorNumber();
        } else {
            errorCode = kERR_NOT_NEW;
        }
        if (errorCode != 0) {
            closeCardDialog();
            if (!renewTryExhausted())
                changeState(RenewCardReadError);
            return;
        }
        stateCount = 2;
    }
    if (!manager)
        return;
    // The new card gets the old image with this shop written over it: bytes 2 and 3 take the place
    // id and 16 to 79 the shop name, while the user id at bytes 4 to 7 comes through unchanged.
    // Without the service, or without a shop name, the old bytes stay.
    std::memcpy(manager->image, oldImage, sizeof oldImage);
    if (const cQuarnetWrapper* service = cQuarnetWrapper::_pInstance) {
        const uint16_t place = uint16_t(service->getPlaceId());
        std::memcpy(manager->image + 2, &place, sizeof place);
        char shop[64] = {};
        if (service->getShopName(shop, sizeof shop))
            std::memcpy(manager->image + 16, shop, sizeof shop);
    }
    // The entry now carries the new card's id and the finished image, so if the write breaks off
    // it describes the card being written rather than the voided one.
    if (cCardBackup* store = saveFailureStore())
        store->changeRenewToSaveFailure(saveFailureSlot, card ? uint32_t(card->getCardID()) : 0u,
                                        manager->image, cPlayerDataManager::kIMAGE_SIZE);
    es::saveBackup();
    // Both halves are tracked as 0 for open, 1 for done and -1 for failed, which lets a retry redo
    // just the failed half.
    renewWriteState = 0;
    renewServerState = 0;
    renewWriteTries = 0;
    changeState(RenewCardCopyWrite);
}

void seqUserEntry::tickRenewCardCopyWrite()
{
    cPlayerDataManager* manager = es::players();
    cCardIF* card = Card();
    switch (stateCount) {
    case 0:
        // This state is entered again after a write error. With the card already written
        // renewWriteState is 1, and the image is not given to the card a second time.
        if (renewWriteState == 0) {
            if (card) {
                // The saved stamp, flags and generation go in before inheritCard, so the new card
                // continues from the old card's values.
                card->updateStamp = oldStamp;
                card->flagWord = oldFlags;
                card->generation = oldGeneration;
            }
            if (!card || !manager || card->inheritCard(manager->image) == 0) {
                cardError(kERR_RENEW_REQUEST, RenewCardFailed);
                return;
            }
        }
        timeMark = es::now();
        stateCount = 1;
        return;
    case 1:
        if (es::since(timeMark) >= kRENEW_STEP_MS)
            stateCount = 2;
        return;
    case 2: {
        // The server's inherit is not repeated once it has succeeded: after a pass where the write
        // failed and the server was done, the retry starts with 0 and 1 and goes straight on to
        // polling the write.
        if (renewServerState != 0) {
            stateCount = 3;
            return;
        }
        const int polled = renewWriteState != 0 || !card ? 0 : card->pollingCard();
        if (polled < 0) {
            closeCardDialog();
            errorCode = cardErrorNumber();
            renewWriteState = -1;
            changeState(RenewCardWriteError);
            return;
        }
        if (polled > 0) {
            // With the new card written the stored copy has served its purpose. It is erased and
            // the store saved at once, so the entry does not linger as an unfinished renewal.
            if (cCardBackup* store = saveFailureStore())
                store->eraseAsSaveFailure(saveFailureSlot);
            es::saveBackup();
            renewWriteState = 1;
        }
        uint32_t userId = 0;
        std::memcpy(&userId, oldImage + 4, sizeof userId);
        // The request is given addresses, so the ids are put in members, which stay valid while
        // the job runs; locals would be gone after this tick.
        inheritUserId = userId;
        inheritOldCard = oldCardId;
        serverJob.reset();
        cPlayerDB* db = cPlayerDB::_pInstance;
        renewalRequest(serverJob, db && db->inherit(&serverJob, &inheritUserId, &inheritOldCard) == 0);
        stateCount = 3;
        return;
    }
    case 3:
        if (renewServerState == 0 && es::isJobSettled(serverJob)) {
            if (!es::isJobDone(serverJob) || serverResult() != 0) {
                errorCode = es::isJobDone(serverJob) && serverResult() == kRESULT_WRONG_REPLY
                                ? kERROR_INHERIT_REFUSED
                                : kERROR_OFFLINE;
                renewServerState = -1;
            } else {
                renewServerState = 1;
            }
        }
        if (renewWriteState == 0 && card) {
            const int polled = card->pollingCard();
            // The unit answers every command within its own limits; one that never does must
            // not hold the player here, so the write counts as failed past this one.
            if (polled == 0 && es::since(timeMark) >= kCOPY_WRITE_LIMIT_MS) {
                // The unit's own error number is preferred, and the time-out number fills in when
                // that is 0. timeMark dates from stage 0, so the limit includes the first pause.
                errorCode = card->errorNumber != 0 ? card->errorNumber : kERR_UNIT_TIMEOUT;
                renewWriteState = -1;
            } else if (polled > 0) {
                if (cCardBackup* store = saveFailureStore())
                    store->eraseAsSaveFailure(saveFailureSlot);
                es::saveBackup();
                renewWriteState = 1;
            } else if (polled < 0) {
                errorCode = cardErrorNumber();
                renewWriteState = -1;
            }
        }
        if (renewWriteState == 1 && renewServerState == 1) {
            closeCardDialog();
            stateCount = 4;
            return;
        }
        // The error screen waits until neither half is open: a failed write with the server still
        // at 0 stays here, so that the server's answer is known before a retry decides what to
        // redo.
        if ((renewWriteState == 1 && renewServerState == -1)
            || (renewWriteState == -1 && renewServerState != 0)) {
            closeCardDialog();
            changeState(RenewCardWriteError);
        }
        return;
    default:
        if (cardDialogClosed())
            changeState(RenewCardNotify);
        return;
    }
}

void seqUserEntry::tickRenewCardNotify()
{
    if (stateCount == 0) {
        stateCount = 1;
        openCardDialog(rscCardDialog::renew_done());
        if (timeLimit)
            timeLimit->startTimer(kRENEW_SECONDS, kINSERT_WARN);
        es::lamps(kLAMPS_RENEW_EXPLAIN, true);
        return;
    }
    if (!(timeLimit && timeLimit->isExpired()) && !es::startPressed()) {
        warningCue();
        return;
    }
    es::lampsOff();
    closeCardDialog();
    showEffect(timeLimit, false);
    renewed = true;
    // GetUserInfo goes on with serverJob, its deadline and the retry count, so all three are set
    // before the state changes.
    retryCount = 0;
    deadline = es::now() + kSERVER_LIMIT_MS;
    serverJob.reset();
    cPlayerDataManager* manager = es::players();
    renewalRequest(serverJob, manager && manager->getServerData(&serverJob));
    changeState(GetUserInfo);
}

// ---- Give-ups and failures ----

void seqUserEntry::tickRenewCardEmpty()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.open(rscDialogMessages::cannotupgrade());
        es::lamps(kLAMPS_EMPTY, true);
        return;
    }
    if (message.isOpen()) {
        // Filling the stock is enough to get out: the message closes and the explanation starts
        // again. The view change button gives the renewal up, and is read only while the stock is
        // still empty.
        if (!renewalStockEmpty()) {
            es::lampsOff();
            message.close();
        } else if (es::pressed(cUi::KEY_VIEW_CHANGE)) {
            es::lampsOff();
            changeState(RenewCancel);
        }
        return;
    }
    if (message.closed())
        changeState(RenewCardExplain);
}

void seqUserEntry::tickRenewCardFailed()
{
    if (stateCount == 0) {
        stateCount = 1;
        message.close();
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardError::fail_renew());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        timeMark = es::now();
        return;
    }
    if (es::since(timeMark) < kRENEW_STEP_MS || (cardJob && !es::isJobSettled(*cardJob)))
        return;
    // The gesture counts only after the pause and the end of the eject, so the entry does not
    // start over while the card is still moving.
    if (!es::attendantGesture())
        return;
    closeErrorDialog();
    changeState(Initialize);
}

// The parameter selects the message alone; either way the card is ejected and the scene ends with
// EXIT_BRANCH_DECLINED.
void seqUserEntry::tickRenewGiveUp(bool offline)
{
    if (stateCount == 0) {
        stateCount = 1;
        es::setCardMode(cGameSession::CARD_MODE_NONE);
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqEject(cardJob);
        message.open(offline ? rscDialogMessages::offlineupgrade()
                             : rscDialogMessages::quitupgrade());
        return;
    }
    if (stateCount == 1) {
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        message.close();
        stateCount = 2;
    }
    if (!message.closed())
        return;
    result = EXIT_BRANCH_DECLINED;
    kill();
}

void seqUserEntry::tickRenewCardShutterError()
{
    switch (stateCount) {
    case 0:
        es::lamps(kERROR_LAMPS, true);
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardResume::fail_renew_eject());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        timeMark = es::now();
        stateCount = 1;
        return;
    case 1:
        if (es::since(timeMark) < kRENEW_STEP_MS)
            return;
        // There are two ways out: start with view change runs the eject again, while the
        // attendant's gesture leads to closing the unit and drawing the new card without another
        // eject.
        if (es::startAndViewChange()) {
            es::lampsOff();
            if (errorDialog)
                errorDialog->stop();
            changeState(RenewCardSetupEject);
        } else if (es::attendantGesture()) {
            stateCount = 2;
        }
        return;
    case 2:
        if (errorDialog) {
            errorDialog->set(0, rscCardResume::fail_renew_eject_resume());
            errorDialog->start();
        }
        timeMark = es::now();
        stateCount = 3;
        return;
    case 3:
        if (es::since(timeMark) < kRESUME_MS || !es::startPressed())
            return;
        if (errorDialog)
            errorDialog->stop();
        resetCardJob();
        if (cCardIF* card = Card())
            card->reqClose(cardJob);
        stateCount = 4;
        return;
    default:
        if (cardJob && !es::isJobSettled(*cardJob))
            return;
        if (cardFailed()) {
            // A failed close goes back to stage 2, which shows the resume text again and waits for
            // another press of start.
            stateCount = 2;
            return;
        }
        es::lampsOff();
        changeState(RenewCardCopyEntry);
        return;
    }
}

void seqUserEntry::tickRenewCardFeedError()
{
    switch (stateCount) {
    case 0:
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardResume::fail_renew_feed());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        timeMark = es::now();
        stateCount = 1;
        return;
    case 1:
        if (es::since(timeMark) < kRENEW_STEP_MS || !es::attendantGesture())
            return;
        if (errorDialog) {
            errorDialog->set(0, rscCardResume::fail_renew_feed_resume_1());
            errorDialog->start();
        }
        timeMark = es::now();
        stateCount = 2;
        return;
    default:
        if (es::since(timeMark) < kRESUME_MS || !es::startPressed())
            return;
        if (errorDialog)
            errorDialog->stop();
        // The loaded card gets the full number of tries. Going to the resume state rather than
        // RenewCardCopyEntry avoids drawing a second card.
        renewWriteTries = 0;
        changeState(RenewCardCopyEntryResume);
        return;
    }
}

void seqUserEntry::tickRenewCardReadError()
{
    cCardIF* card = Card();
    if (stateCount == 0) {
        stateCount = 1;
        // The tests run from the specific to the general: errors 403 and 404 choose their text
        // first, then a card in the CARD_NEW state gets the read text, and whatever is left is
        // shown as not new.
        const sErrorMsg* text = &rscCardResume::fail_renew_notnew();
        if (errorCode == 403) {
            text = &rscCardResume::fail_renew_jam();
            es::lamps(kERROR_LAMPS, true);
        } else if (errorCode == 404) {
            text = &rscCardResume::fail_renew_shutter();
        } else if (card && card->cardState.load() == cCardIF::CARD_NEW) {
            text = &rscCardResume::fail_renew_read();
        }
        if (errorDialog) {
            errorDialog->set(errorCode, *text);
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        resetCardJob();
        if (card)
            card->reqEject(cardJob);
        timeMark = es::now();
        return;
    }
    // No button is needed: once the eject has ended and the pause is over, the state goes back to
    // loading. The tries counted before this state is entered keep the loop from running on
    // forever.
    if ((cardJob && !es::isJobSettled(*cardJob)) || es::since(timeMark) < kRESUME_MS)
        return;
    es::lampsOff();
    if (errorDialog)
        errorDialog->stop();
    changeState(RenewCardCopyEntryResume);
}

void seqUserEntry::tickRenewCardWriteError()
{
    if (stateCount == 0) {
        stateCount = 1;
        // stateCount is already 1, so one failed write counts as one try however long the screen
        // stays. When the tries are used up the failure state takes over, and nothing of this
        // screen may start.
        if (renewTryExhausted())
            return;
        es::lamps(kERROR_LAMPS, true);
        if (errorDialog) {
            errorDialog->set(errorCode, rscCardResume::fail_renew_write());
            errorDialog->start();
        }
        es::playCue("SE:MISS");
        timeMark = es::now();
        return;
    }
    if (es::since(timeMark) < kWRITE_ERROR_ARM_MS || !es::startAndViewChange())
        return;
    es::lampsOff();
    if (errorDialog)
        errorDialog->stop();
    // Only a failed half goes back to 0. With the write done and the server failed, 1 and -1
    // become 1 and 0, and the retry asks the server alone.
    if (renewWriteState == -1)
        renewWriteState = 0;
    if (renewServerState == -1)
        renewServerState = 0;
    openCardDialog(rscCardDialog::renew_write());
    changeState(RenewCardCopyWrite);
}
