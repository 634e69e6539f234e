/*
 * Runs a player's session as a chain of child sequences, one state for each step from entry to
 * exit. onCreate builds the session and starts the first child. When a child ends,
 * childTerminationHandler turns the current state and the child's result into the next state, and
 * startChild looks that state up in the table, makes the child and registers it under this
 * sequence's slot. Children that work with the card share the one card job kept here, so onExit
 * settles that job before it deletes the session.
 */
#include "app/main/seqGame.h"

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "app/main/SessionCues.h"
#include "app/main/seqInitNetConfig.h"
#include "app/main/seqUserExit.h"
#include "seq/entry/seqCreateCard.h"
#include "seq/entry/seqUserEntry.h"
#include "seq/entry/seqUserUpdate.h"
#include "seq/attract/seqLogo.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "core/dravik/Thread.h"
#include "core/nuvoset/Platform.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDataManager.h"
#include "race/base/cRace.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "seq/select/seqCarSelect.h"
#include "seq/select/seqGameModeSelect.h"
#include "seq/select/seqGarage.h"
#include "seq/select/seqUserCheck.h"
#include "seq/shop/seqCustomShop.h"
#include "seq/story/seqStoryMode.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "seq/online/seqNetBattleMode.h"
#include "seq/versus/seqVSBattleMode.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"

namespace {

// The child gets a pointer to the job inside seqGame, not a job of its own, so the seqGame object
// has to outlive any child made this way.
cSequence* makeUserExit(seqGame& game)
{
    return new seqUserExit(&game.cardJob);
}

// carSelectKind is read once, here, so a caller sets it before startChild(CarSelect); otherwise
// the screen opens with the kind left by an earlier pass.
cSequence* makeCarSelect(seqGame& game)
{
    return new seqCarSelect(game.carSelectKind);
}

cSequence* makeUserCheck(seqGame& game)
{
    return new seqUserCheck(&game.cardJob);
}

cSequence* makeGameModeSelect(seqGame&)
{
    return new seqGameModeSelect(0);
}

cSequence* makeGarage(seqGame&)
{
    return new seqGarage;
}

cSequence* makeCustomShop(seqGame&)
{
    return new seqCustomShop;
}

cSequence* makeUserEntry(seqGame& game)
{
    return new seqUserEntry(&game.cardJob);
}

cSequence* makeCreateCard(seqGame& game)
{
    return new seqCreateCard(&game.cardJob);
}

cSequence* makeUserUpdate(seqGame& game)
{
    return new seqUserUpdate(&game.cardJob);
}

cSequence* makeTimeAttackMode(seqGame&)
{
    return new seqTimeAttackMode(0);
}

cSequence* makeNetBattleMode(seqGame&)
{
    return new seqNetBattleMode;
}

cSequence* makeVSBattleMode(seqGame&)
{
    return new seqVSBattleMode;
}

cSequence* makeStoryMode(seqGame&)
{
    return new seqStoryMode(0);
}

// Coin and Start end the logo at once (mask 3); otherwise it shows for 5 s.
cSequence* makeRatingLogo(seqGame&)
{
    return new seqLogo(VELO_GAMEPATH(seqGame::kRATING_STEM), seqLogo::MASK_COIN | seqLogo::MASK_PLAY,
                       5000, 1.0f);
}

} // namespace

// The children by state.
const seqGame::Child seqGame::kChildren[] = {
    {seqGame::UserEntry, "seqUserEntry", &makeUserEntry},
    {seqGame::CreateCard, "seqCreateCard", &makeCreateCard},
    {seqGame::CarSelect, "seqCarSelect", &makeCarSelect},
    {seqGame::UserCheck, "seqUserCheck", &makeUserCheck},
    {seqGame::UserUpdate, "seqUserUpdate", &makeUserUpdate},
    {seqGame::Garage, "seqGarage", &makeGarage},
    {seqGame::GameModeSelect, "seqGameModeSelect", &makeGameModeSelect},
    {seqGame::StoryMode, "seqStoryMode", &makeStoryMode},
    {seqGame::TimeAttackMode, "seqTimeAttackMode", &makeTimeAttackMode},
    {seqGame::NetBattleMode, "seqNetBattleMode", &makeNetBattleMode},
    {seqGame::VSBattleMode, "seqVSBattleMode", &makeVSBattleMode},
    {seqGame::CustomShop, "seqCustomShop", &makeCustomShop},
    {seqGame::UserExit, "seqUserExit", &makeUserExit},
    {seqGame::RatingLogo, "seqLogo", &makeRatingLogo},
};
const int32_t seqGame::kChildCount = int32_t(sizeof(kChildren) / sizeof(kChildren[0]));
// startChild searches through this pointer and the count below rather than through kChildren
// itself, so whoever points it at another table must set both together.
const seqGame::Child* seqGame::children = seqGame::kChildren;
int32_t seqGame::childCount = seqGame::kChildCount;

void seqGame::makeName()
{
    setName("Game");
}

// Without a cSystem the answer is false, and the session then ends after UserExit with no rating
// logo.
bool seqGame::usRegion()
{
    const cSystem* machine = cSystem::_pInstance;
    return machine && machine->getRegion() == cSystem::REGION_USA;
}

int32_t seqGame::coinsNow()
{
    cSystem* machine = cSystem::_pInstance;
    cCredit* credit = machine ? machine->getCredit() : nullptr;
    return credit ? credit->getCoins() : 0;
}

// Any state but these three counts as still in flight, and both settle functions keep waiting on
// it.
bool seqGame::isJobSettled(const cJobDesc& job)
{
    const int32_t s = job.getState();
    return s == cJobDesc::STATE_IDLE || s == cJobDesc::STATE_CANCELLED
           || s == cJobDesc::STATE_DONE;
}

// Asks the card unit to cancel, then polls the job. The wait is bounded by kCANCEL_CHECKS sleeps,
// so a unit that does not answer cannot hold up the exit forever; the function returns after the
// last check even if the job has not settled.
void seqGame::settleCardJob(cJobDesc& job)
{
    if (isJobSettled(job))
        return;
    if (cCardIF* card = Card())
        card->reqCancel();
    // The state is tested before each sleep, so a job that settles early ends the wait at once.
    // The factor 1000 turns milliseconds into microseconds.
    for (int check = 0; check < kCANCEL_CHECKS && !isJobSettled(job); ++check)
        dravik::sleep(long(kCANCEL_SLEEP_MS) * 1000L);
}

void seqGame::settleQueueJob(cJobDesc& job)
{
    if (isJobSettled(job))
        return;
    // Termination is the second resort, tried only when the queue refuses the cancel. With no
    // queue, the loop below merely waits for the job to settle by itself.
    if (cJobThread* queue = cJobThread::_pInstance)
        if (!queue->cancelJob(&job))
            queue->terminateJob(&job);
    for (int check = 0; check < kCANCEL_CHECKS && !isJobSettled(job); ++check)
        dravik::sleep(long(kCANCEL_SLEEP_MS) * 1000L);
}

void seqGame::onCreate(void*)
{
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
    // -1 stands for no timer; onDraw and onExit test for it before they touch the timer.
    sessionTimer = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
    // A session left from before is deleted first, since the assignment below would otherwise lose
    // the only pointer held here to it.
    if (cGameSession* previous = cGameSession::_pInstance) {
        delete previous;
        cGameSession::_pInstance = nullptr;
    }
    cGameSession::_pInstance = new cGameSession;
    cGameSession::_pInstance->initialize();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack())
            entry->initialize();
    }
    // Cleared before the first child starts, because UserEntry is handed this job's address and
    // must not find the state of an earlier session in it.
    cardJob.reset();
    cardJob.userWord[0] = 0;
    cardJob.userWord[1] = 0;
    // With the database not usable, both the database and the match server are asked to be checked
    // again as the session begins.
    if (!seqInitNetConfig::isDatabaseUsable()) {
        if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
            monitor->requestCheckDBServer(1);
            monitor->requestCheckMatchServer(1);
        }
    }
    // Without a card unit there is nothing to enter with, so the session skips UserEntry and goes
    // straight to car select, starting the select music itself.
    const cSystem* machine = cSystem::_pInstance;
    if (machine && machine->isCardUnitUsed()) {
        startChild(UserEntry);
    } else {
        session_cues::music("SONG:SELECT01",
                            session_cues::singleLevel(session_cues::SINGLE_SELECT_MUSIC));
        carSelectKind = CAR_SELECT_NORMAL;
        startChild(CarSelect);
    }
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->createMessageDialog();
    if (cSystem* services = cSystem::_pInstance) {
        if (cBookKeeping* record = services->getBookKeeping()) {
            record->updateMonthlyStatistics();
            record->inGame();
        }
        if (cBackup* backup = services->getBackup())
            backup->update();
    }
    // The menus' 3D backdrop is seen from this camera until a race places its own.
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    if (cCamera* camera = channel ? channel->getCurrent() : nullptr) {
        // The view runs from z 5.5 to z 0 and drops from y 1.8 to 1.0. Both points are set before
        // update so that it works from the new pair.
        camera->position = _sSerial::_sVector3d{1.2f, 1.8f, 5.5f};
        camera->interest = _sSerial::_sVector3d{0.6f, 1.0f, 0.0f};
        camera->update(false);
    }
}

void seqGame::onTick(void*)
{
    const cGameSession* session = cGameSession::_pInstance;
    const cRace* race = session ? session->getRace() : nullptr;
    // The wheel is left alone only in these three race states; no session, no race or any other
    // race state lets it be centered on every tick.
    const bool racing = race
                        && (race->getState() == cRace::RACE_STATE_READY
                            || race->getState() == cRace::RACE_STATE_START_WAIT
                            || race->getState() == cRace::RACE_STATE_RACE);
    if (!racing && cFeedback::pInstance)
        cFeedback::pInstance->centering();
    if (state != RatingLogo || !usRegion())
        return;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!manager)
        return;
    const cUi* input = cUi::pInstance;
    // Start is tested first and returns, so a coin dropped in the same tick sends no signal of its
    // own.
    if (input && input->checkTrg(cUi::KEY_START)) {
        manager->relaySignal(slot, slot, kSIGNAL_START, nullptr);
        return;
    }
    const int32_t coins = coinsNow();
    // coinCount is the level last seen. With 2 stored and 3 now in, one signal goes out and 3 is
    // stored, so the next tick stays quiet; two coins within one tick also give a single signal.
    if (coins > coinCount) {
        coinCount = coins;
        manager->relaySignal(slot, slot, kSIGNAL_COIN, nullptr);
    }
}

void seqGame::onDraw(void*)
{
    if (cTimer::_pInstance && sessionTimer >= 0)
        cTimer::_pInstance->updateTimer(sessionTimer);
}

void seqGame::onExit(void*)
{
    // A card read or write still in flight copies to or from the session's card image: it is
    // settled before the session goes.
    settleCardJob(cardJob);
    delete cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->disposeMessageDialog();
    session_cues::stopMusic();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    if (cTimer::_pInstance && sessionTimer >= 0)
        cTimer::_pInstance->deleteTimer(sessionTimer);
    sessionTimer = -1;
}

// The result is set before kill(), so it is already in place when this sequence is taken down.
void seqGame::endSession()
{
    result = 1;
    kill();
}

// The state changes before the child is checked, so it names the wanted child even when that
// cannot be made. In that case the name is kept in missingChild, the session ends and false is
// returned; callers need no handling of their own.
bool seqGame::startChild(int32_t childState)
{
    const Child* child = nullptr;
    for (int32_t i = 0; i < childCount; ++i)
        if (children[i].state == childState)
            child = &children[i];
    cSequenceManager* manager = cSequenceManager::_pInstance;
    changeState(childState);
    if (!child || !child->make || !manager) {
        // "?" marks a state with no row in the table, as opposed to a row whose factory is null.
        missingChild = child ? child->name : "?";
        nuvo::Platform::printf("[seqGame] %s is not in the program yet; the session ends\n",
                               missingChild);
        endSession();
        return false;
    }
    manager->regist(child->make(*this), slot);
    return true;
}

// The shop is offered only to a session with a card; a missing session is treated like one
// without.
void seqGame::shopEntryCheck()
{
    const cGameSession* session = cGameSession::_pInstance;
    if (session && session->getCardMode() != cGameSession::CARD_MODE_NONE)
        startChild(CustomShop);
    else
        startChild(UserExit);
}

// Wipes the player's data for entry results 1, 2 and 3. Result 4 goes on to UserCheck without this
// call, so what entry loaded stays.
void seqGame::resetNewPlayer()
{
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    if (player)
        player->data.init();
    if (cPlayerDataManager* players = session ? session->getPlayerDataManager() : nullptr)
        players->initialize();
}

// Each handled case returns. A break means the result does not belong to the state, and control
// drops to the fallback at the end, so a new case has to return once it has started its child.
void seqGame::childTerminationHandler(long, long childResult)
{
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t cardMode = session ? session->getCardMode() : cGameSession::CARD_MODE_NONE;
    switch (state) {
    case UserEntry:
        if (childResult == -1) {
            endSession();
        } else if (childResult == 1 || childResult == 3) {
            resetNewPlayer();
            carSelectKind = CAR_SELECT_NORMAL;
            startChild(CarSelect);
        } else if (childResult == 2) {
            resetNewPlayer();
            startChild(CreateCard);
        } else if (childResult == 4) {
            startChild(UserCheck);
        } else {
            break;
        }
        return;
    case CreateCard:
        if (childResult != 1 && childResult != 2)
            break;
        // Set ahead of startChild because makeCarSelect reads it: result 2 opens car select for a
        // new card, result 1 the normal one.
        carSelectKind = childResult == 2 ? CAR_SELECT_NEW_CARD : CAR_SELECT_NORMAL;
        startChild(CarSelect);
        return;
    case CarSelect:
        if (childResult == 0) {
            if (cPlayerDataManager* players = session ? session->getPlayerDataManager() : nullptr)
                players->setupNobodysAvatar();
            startChild(GameModeSelect);
        } else if (childResult == 1 || childResult == 2) {
            startChild(UserUpdate);
        } else {
            break;
        }
        return;
    // The child's result is not looked at here; the session's card mode alone decides, and a mode
    // other than these two goes to the fallback.
    case UserCheck:
        if (cardMode == cGameSession::CARD_MODE_CREATED)
            startChild(GameModeSelect);
        else if (cardMode == cGameSession::CARD_MODE_IN_PLAY)
            startChild(Garage);
        else
            break;
        return;
    case UserUpdate:
        if (childResult < 0 || childResult > 3)
            break;
        startChild(GameModeSelect);
        return;
    case Garage:
        if (childResult == 1) {
            // The billing request goes out when the player leaves the garage for a new car, before
            // car select opens, and is skipped when the service is absent.
            if (cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
                service->sendBillingRequest(QUARNET_ID_BILLING_BUY_NEW_CAR, 1);
            carSelectKind = CAR_SELECT_NEW_CAR;
            startChild(CarSelect);
        } else if (session && session->isRecordUpdateNeeded()) {
            startChild(UserUpdate);
        } else {
            startChild(GameModeSelect);
        }
        return;
    case GameModeSelect:
        if (childResult < 2 || childResult > 5)
            break;
        // Result 2 gives StoryMode itself and result 5 gives StoryMode + 3, so the four mode
        // states must stay consecutive in the enum, in the order of the menu's results.
        startChild(int32_t(StoryMode + childResult - 2));
        return;
    case StoryMode:
    case TimeAttackMode:
    case NetBattleMode:
        shopEntryCheck();
        return;
    case VSBattleMode:
        // Result 1 returns to the mode menu without passing the shop.
        if (childResult == 0)
            shopEntryCheck();
        else if (childResult == 1)
            startChild(GameModeSelect);
        else
            break;
        return;
    case CustomShop:
        startChild(UserExit);
        return;
    case UserExit:
        if (usRegion()) {
            // Takes the coin level before the logo starts. Otherwise coins already in would look
            // new: with 0 stored and 2 in, onTick would signal a coin on its first check.
            coinCount = coinsNow();
            startChild(RatingLogo);
        } else {
            endSession();
        }
        return;
    case StateEnd:
    case RatingLogo:
        endSession();
        return;
    default:
        break;
    }
    // An unexpected result ends the session in an orderly way rather than leaving it in a state
    // with no child running.
    nuvo::Platform::printf("[seqGame] state %d: result %ld is not one of the session's\n",
                           int(state), childResult);
    // A card may still be in the unit: it is written and given back first.
    if (state >= UserEntry && state < UserExit)
        startChild(UserExit);
    else
        endSession();
}
