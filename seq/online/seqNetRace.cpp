/*
 * Runs a two-car race against another cabinet as a state machine: onTick calls one tick function
 * for the current state, then steps the race itself and, while racing, measures how long the
 * opponent's packets have been missing. The states share one deadline on the race clock, which
 * whoever enters a timed state sets before the change. One job descriptor carries both card
 * writes, so the states that end the sequence wait until it is free. Goal records pass from
 * measurement through sending and merging into settle(), which fixes ranks and wins. onExit then
 * books the outcome and takes down cameras, watchers and layouts.
 */
#include "seq/online/seqNetRace.h"

#include <algorithm>
#include <cmath>

#include "app/base/cTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cNetTolvaCarReceiver.h"
#include "car/cNetTolvaCarSender.h"
#include "car/cUDPVehicleWatcher.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "net/cMatchInterface.h"
#include "net/cNetStatMonitor.h"
#include "net/cUDPClient.h"
#include "net/cUDPMatchWatchers.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "race/RaceContext.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"
#include "seq/battle/FrameGaps.h"
#include "seq/battle/GoalMerge.h"
#include "seq/battle/cBattlePacketWatchers.h"
#include "seq/common/ModeScreen.h"
#include "seq/common/RaceStart.h"
#include "seq/online/OnlineScreen.h"
#include "seq/online/WaitSyncBanner.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/rscDialogMessages.h"

using namespace online_screen;

namespace {

// Null when there is no camera interface, so callers test the channel before use.
cCameraChannel* nrChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

// Gives the pack only while the game type is the current one. In the waiting states another type
// may still be current, so callers must take null as "nothing to draw on"; tickWaitStart is what
// switches to AP_GAME.
cVeloGamePack* nrGamePack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs && packs->getCurrentType() == cVeloPackManager::AP_GAME ? packs->getGamePack() : nullptr;
}

// A network layout on trunk 0, hidden until its state shows it.
cVeloEffect* nrLayout(const char* stem)
{
    // The caller owns the effect; releaseScreens() destroys and deletes the two made in onCreate.
    auto* effect = new cVeloEffect(VELO_GAMEPATH(stem));
    effect->initialize(0);
    select_screen::hide(*effect);
    return effect;
}

// Takes null, so it may be called every frame, also after releaseScreens() has cleared the
// pointers.
void nrShow(cVeloEffect* effect, bool on)
{
    if (!effect)
        return;
    if (on)
        select_screen::show(*effect);
    else
        select_screen::hide(*effect);
}

// Strictly past: at now 1000 a time of 1000 is not past yet, at 1001 it is. The test is on the
// sign of the difference, not on the two values.
bool nrPast(int32_t now, int32_t time)
{
    return int32_t(now - time) > 0;
}

// The low byte of the course code picks the course record. Without a database or record the count
// is 0, and both the game pack and the goal measurement get that same 0.
int32_t nrSections(const cRace& race)
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record = courses ? courses->get(int32_t(race_ctx::courseCode(race) & 0xFFu)) : nullptr;
    return record ? battle::goalSectionCount(record->checkpointCount, record->courseType, record->lapCount) : 0;
}

// With no dialog layout nothing opens, but the calling state still runs out its deadline and ends
// as usual.
void nrOpenDialog(const sDialogMsg& message)
{
    if (cVeloMessageDialog* dialog = layoutDialog()) {
        dialog->set(message);
        dialog->start();
    }
}

// Null if either the system or its bookkeeping is absent; onExit then counts nothing.
cBookKeeping* nrBook()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getBookKeeping() : nullptr;
}

} // namespace

// These hooks are static, so they hold for every instance. A set goalIntake also keeps tickInit
// from registering the UDP watchers at all.
seqNetRace::GoalOutlet seqNetRace::goalOutlet = nullptr;
seqNetRace::GoalIntake seqNetRace::goalIntake = nullptr;
seqNetRace::StreamTime seqNetRace::streamTime = nullptr;

// Repeats the clean-up of onExit for an instance that goes without it. After onExit the pointers
// are null and there is nothing left to free here.
seqNetRace::~seqNetRace()
{
    removeWatchers();
    releaseScreens();
}

// Called before loading, on exit and from the destructor. Each pointer is cleared after its
// delete, so a repeated call skips it.
void seqNetRace::releaseScreens()
{
    for (cVeloEffect** effect : {&setupBack, &netErrorNotice}) {
        if (*effect) {
            (*effect)->destroy();
            delete *effect;
            *effect = nullptr;
        }
    }
    syncBanner.release();
}

void seqNetRace::makeName()
{
    setName("NetRace");
}

// A watcher is taken off the client before it is deleted; otherwise the client would keep a
// pointer to freed memory. Without a client the watchers are just deleted.
void seqNetRace::removeWatchers()
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (goalNotifier) {
        if (client)
            client->removeWatcher(goalNotifier);
        delete goalNotifier;
        goalNotifier = nullptr;
    }
    if (traceWatcher) {
        if (client)
            client->removeWatcher(traceWatcher);
        delete traceWatcher;
        traceWatcher = nullptr;
    }
}

// Anything but actor 1, a missing session included, reads as 0. The result is therefore 0 or 1,
// which the many uses of 1 - playerIndex() for the opponent rely on.
int32_t seqNetRace::playerIndex() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->getPlayerActorIndex() == 1 ? 1 : 0;
}

// Works without a race, with an offset of 0, because startFailed() and tickSyncFailed() need a
// clock even when the session had no race.
int32_t seqNetRace::raceClock() const
{
    return int32_t(cTimer::now()) - (race ? race->getTimeOffset() : 0);
}

// A take-back that still waits its turn counts as unfinished. Testing the job alone would report
// done in the gap between the end of the raise and the queuing of the take-back.
bool seqNetRace::jobDone() const
{
    return !takeBackPending && !job.isInFlight();
}

// Finds when the opponent was last heard, on the race clock. False means no race, no network car
// or no packet taken yet; the built-in path then leaves lastRaceTime alone. Example: a packet at
// race time 2500 with a start time of 60000 gives 62500, so at clock 62600 the lag is 100 ms.
bool seqNetRace::opponentStream(int32_t* lastRaceTime) const
{
    if (!race)
        return false;
    if (streamTime)
        return streamTime(*race, lastRaceTime);
    const cActor* other = race->getActor(1 - playerIndex());
    const auto* receiver = other ? dynamic_cast<const cNetTolvaCarReceiver*>(other->carProgram) : nullptr;
    if (!receiver || receiver->takenPackets <= 0)
        return false;
    // The packet holds the peer's race time: on the race clock, it is the start time later.
    *lastRaceTime = int32_t(uint32_t(receiver->packet.raceTime) + uint32_t(race->getStartTime()));
    return true;
}

// The actor with rank 0 decides at once. If no ranked leader with progress is found, the largest
// share stands in: shares of 0.20 and 0.24 give 0.24. watchSilence() hands the value to the
// silence rules.
float seqNetRace::leaderShare() const
{
    if (!race)
        return 0.0f;
    float share = 0.0f;
    for (long i = 0; i < race->getActorCount(); ++i) {
        const cActor* actor = race->getActor(i);
        const cCourseProgress* progress = race->getProgress(i);
        if (actor && progress && actor->rank == 0)
            return progress->fRaceRatio;
        if (progress && progress->fRaceRatio > share)
            share = progress->fRaceRatio;
    }
    return share;
}

// Clears what an earlier run left, then queues the raise of the card's disconnect count. The job
// is reset before that request, and tickWaitStream() later holds back the ready message until the
// write is through.
void seqNetRace::onCreate(void*)
{
    backCamera = onboardCamera = -1;
    view = 0;
    // Negative stands for "the server has not named a start time yet"; tickWaitStart() polls until
    // that changes.
    startTime = -1;
    lag = 0;
    gaps = battle::FrameGaps{};
    early = battle::EarlyGoal{};
    silence = online_race::SilenceWatch{};
    goal = online_race::GoalExchange{};
    job.reset();
    takeBackPending = false;
    startAura = race_start::sStartAura{};
    cGameSession* session = cGameSession::_pInstance;
    race = session ? session->getRace() : nullptr;
    // The race belongs to the session and may carry the flag from before. Left set, watchSilence()
    // would take the opponent for lost from the first racing frame.
    if (race)
        race->setOpponentLost(false);
    // Frees layouts of an earlier run first, as the lines below overwrite the pointers.
    releaseScreens();
    syncBanner.load(online_race::WaitSyncBanner::kSCENE);
    setupBack = nrLayout(kSETUP_BACK);
    netErrorNotice = nrLayout(kERROR_NOTICE);
    noticeShown = false;
    bannerFrames = 0;
    changeState(STATE_INIT);
    if (session)
        session->reqIncrementWanDisconnectCheatCounter(&job);
}

// The state's own tick comes first, so it sees the race as the previous frame left it; the race is
// stepped afterwards, and only while the sequence is running.
void seqNetRace::onTick(void*)
{
    switch (state) {
    case STATE_INIT: tickInit(); break;
    case STATE_WAIT_STREAM: tickWaitStream(); break;
    case STATE_WAIT_START: tickWaitStart(); break;
    case STATE_SYNC_FAILED: tickSyncFailed(); break;
    case STATE_START_SCREEN: tickStartScreen(); break;
    case STATE_COUNTDOWN: tickCountdown(); break;
    case STATE_RACING: tickRacing(); break;
    case STATE_BROKEN_OFF: tickBrokenOff(); break;
    case STATE_GOAL_EXCHANGE: tickGoal(); break;
    case STATE_RESULT: tickResult(); break;
    default: break;
    }
    ++stateCount;
    if (race && life == LIFE_RUNNING) {
        race->tick();
        // The opponent's silence is judged on what its car took in this frame's tick: after a
        // long frame of ours its packets are waiting, not missing.
        if (state == STATE_RACING) {
            const int32_t now = raceClock();
            gaps.tick(now);
            int32_t last = 0;
            // With no packet to go by, the silence is counted from the race start, so a peer that
            // never delivers still runs into the limits.
            lag = opponentStream(&last) ? now - last : now - race->getStartTime();
            watchSilence(now);
        }
        nrShow(netErrorNotice, noticeShown);
    }
}

// Sets up cameras, packet watchers and renderer once, then starts the 30 s wait for the opponent's
// stream. Cameras and watchers are each optional: one that cannot be added is deleted and its
// index or pointer marks it as absent.
void seqNetRace::tickInit()
{
    if (!race) {
        nuvo::Platform::printf("[seqNetRace] no race: the start cannot be synchronised\n");
        startFailed();
        return;
    }
    cActor* player = race->getActor(playerIndex());
    cCourse* course = race->getCourse();
    if (cCameraChannel* channel = nrChannel()) {
        auto* back = new cBackViewCamera;
        // The cameras keep pointers into the player's car state and the course collision. That is
        // why onExit takes them out of the channel before it calls race->exit().
        back->target = player ? &player->currentCarState : nullptr;
        back->collision = course ? course->getCollision() : nullptr;
        backCamera = int32_t(channel->add(back));
        // A negative index means the channel did not take the camera, so it is still ours to
        // delete. The negative value stays in the member and makes onChangeView() and onExit()
        // skip this camera.
        if (backCamera < 0)
            delete back;
        auto* onboard = new cOnboardCamera;
        onboard->target = player ? &player->currentCarState : nullptr;
        onboard->collision = course ? course->getCollision() : nullptr;
        onboardCamera = int32_t(channel->add(onboard));
        if (onboardCamera < 0)
            delete onboard;
        if (backCamera >= 0)
            channel->setCurrent(backCamera);
    }
    cUDPClient* client = cUDPClient::_pInstance;
    const cGameSession* session = cGameSession::_pInstance;
    battle::sBattlePeer peer;
    // The watchers are needed only for real packets and only if the match yields a peer address.
    // Without a notifier takePeerGoal() reports nothing and the exchange runs on our own record.
    if (!goalIntake && client
        && battle::battlePeerFor(match(), client->getPeerHost(), session ? session->getSeat() : 0, &peer)) {
        goalNotifier = new battle::cGoalPacketNotifier(peer);
        // A refused watcher is not registered anywhere, so it is deleted here and cleared, which
        // keeps removeWatchers() from removing it later.
        if (!client->addWatcher(goalNotifier)) {
            delete goalNotifier;
            goalNotifier = nullptr;
        }
        traceWatcher = new cUDPTraceWatcher;
        if (!client->addWatcher(traceWatcher)) {
            delete traceWatcher;
            traceWatcher = nullptr;
        }
    }
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
    }
    if (player && player->carModel)
        player->carModel->setEnableDrawBackMirrorModel(false);
    deadline = raceClock() + kSTREAM_WAIT_MS;
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
    nrShow(setupBack, true);
    changeState(STATE_WAIT_STREAM);
}

// The one way into STATE_SYNC_FAILED, from the init state and both waiting states. It leaves the
// match at once, while the notice stays up for 3 s.
void seqNetRace::startFailed()
{
    deadline = raceClock() + kFAIL_NOTICE_MS;
    if (cVeloGamePack* pack = nrGamePack())
        pack->clear2D(race);
    if (cMatchInterface* m = match())
        m->leave();
    nrShow(setupBack, false);
    changeState(STATE_SYNC_FAILED);
}

// The deadline is tested first: on a frame past it the start fails even if the stream has just
// appeared.
void seqNetRace::tickWaitStream()
{
    if (nrPast(raceClock(), deadline)) {
        startFailed();
        return;
    }
    int32_t last = 0;
    // Readiness is reported only when the peer is heard and the card write is done. Otherwise the
    // race could start with the disconnect count not yet raised.
    if (opponentStream(&last) && jobDone()) {
        if (cMatchInterface* m = match())
            m->sendRaceStartReady();
        deadline = raceClock() + kSTART_WAIT_MS;
        changeState(STATE_WAIT_START);
    }
}

// Works in two phases split by startTime. While it is negative, a lost match or the deadline ends
// the attempt; once the server's time is known neither is tested any more and the state just waits
// for that moment.
void seqNetRace::tickWaitStart()
{
    cMatchInterface* m = match();
    if (startTime < 0) {
        if (!m || m->getResult() == kRESULT_LOST || nrPast(raceClock(), deadline)) {
            startFailed();
            return;
        }
        startTime = m->getStartTime();
        return;
    }
    if (!nrPast(raceClock(), startTime))
        return;
    race_sound::stopMusic();
    nuvo::Platform::printf("[seqNetRace] the server's start time %d passed: the race starts %d ms "
                           "later\n",
                           int(startTime), int(kSTART_DELAY_MS));
    // The start is counted from the server's time, not from the frame that noticed it. With a
    // start time of 50000, a frame at 50003 and one at 50016 both set the race start to 60000.
    race->setClock(startTime + kSTART_DELAY_MS, race->getTimeOffset());
    race->setState(cRace::RACE_STATE_READY);
    race->raceReady();
    race->setEnableUseSameSpecularMap(true);
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        // The old pack has to go before the game pack is made current; from here on nrGamePack()
        // can return it.
        packs->destroyCurrent();
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_GAME);
        if (cVeloGamePack* pack = packs->getGamePack()) {
            pack->initialize(4);
            pack->initRace(nrSections(*race));
            const cGameSession* session = cGameSession::_pInstance;
            const cPlayer* player = session ? session->getPlayer() : nullptr;
            // Without a player the streak shows as 0.
            pack->setVictories(
                player ? int32_t(player->data.battleCounters[cPlayerData::kONLINE_WIN_STREAK]) : 0);
            // The rival's shop line (its prefecture and shop) is not built yet: left empty.
            race_start::startBattle(*race, *pack, startAura, "");
            pack->onBeforeStart();
        }
    }
    changeState(STATE_START_SCREEN);
}

// The take-back waits for the raise's card write: one descriptor is never queued twice.
void seqNetRace::takeBackCounter()
{
    // Only notes the wish and tries at once. If the raise is still being written, the
    // pollTakeBack() calls of the ending states queue it on a later frame.
    takeBackPending = true;
    pollTakeBack();
}

// Does nothing unless a take-back is waiting and the descriptor is free. The flag is cleared
// before the request, so one takeBackCounter() leads to one decrement.
void seqNetRace::pollTakeBack()
{
    if (!takeBackPending || job.isInFlight())
        return;
    takeBackPending = false;
    job.reset();
    if (cGameSession* session = cGameSession::_pInstance)
        session->reqDecrementWanDisconnectCheatCounter(&job);
}

// Shows the notice and ends when both the 3 s and the card job are over; a slow card write keeps
// the dialog up longer.
void seqNetRace::tickSyncFailed()
{
    if (stateCount == 0) {
        dialogShown = &rscDialogMessages::disconnect();
        nrOpenDialog(*dialogShown);
        takeBackCounter();
    }
    pollTakeBack();
    if (!nrPast(raceClock(), deadline) || !jobDone())
        return;
    if (race)
        race->raceOver();
    // This is the same count watchSilence() reads for its first-loss test, so a failed start
    // already uses up the session's first loss.
    if (cGameSession* session = cGameSession::_pInstance)
        session->incMatchingLostCounterBackground();
    result = EXIT_NOT_SYNCHRONISED;
    closeLayoutDialog();
    kill();
}

// Holds the start screen until the start camera has finished and the race is 3 s away. With a
// start time of 60000 that is clock 57000 at the earliest; a longer camera run delays it further.
void seqNetRace::tickStartScreen()
{
    nrShow(setupBack, false);
    cVeloGamePack* pack = nrGamePack();
    battle::fillStartScreen(pack ? pack->getVeloStart() : nullptr, &startScreen);
    // No pack counts as a finished camera, otherwise the state would never end without one.
    const bool startCameraDone = !pack || pack->isStartCameraDead();
    if (startCameraDone && pack)
        for (long i = 0; i < race->getActorCount(); ++i)
            pack->setEnableDrawAura(i, false);
    if (!startCameraDone || int32_t(raceClock() - race->getStartTime()) < kSTANDING_MS)
        return;
    const cGameSession* session = cGameSession::_pInstance;
    const cGameConfig* config = session ? session->getGameConfig() : nullptr;
    if (cVeloGamePack* p = nrGamePack())
        p->onDrawStanding(config && config->getDisplayMode() == 1);
    view = config ? int32_t(config->getView()) : 0;
    // A blend of 0 cuts straight to the chosen camera, as there is no earlier driving view to
    // glide from.
    onChangeView(view, 0);
    changeState(STATE_COUNTDOWN);
}

// From 2999 ms before the start the lamps run and the view may be changed. Racing begins when the
// clock has reached the start and the race itself has come at least to its start-wait state.
void seqNetRace::tickCountdown()
{
    if (cVeloGamePack* pack = nrGamePack())
        race_start::showBattleAvatars(*pack);
    race_start::fadeAura(startAura);
    const int32_t raceTime = int32_t(raceClock() - race->getStartTime());
    if (raceTime >= kLAMP_FROM_MS) {
        // The pattern is started once; without the flag it would be restarted on every frame of
        // the countdown.
        if (!lampSet) {
            lampSet = true;
            cUi::lightPatternMask[1] = kLAMP_COUNTDOWN;
            cUi::restartLightPattern();
        }
        checkViewChange();
    }
    if (race->getState() >= cRace::RACE_STATE_START_WAIT && raceTime >= 0)
        changeState(STATE_RACING);
}

// Measures our goal as the race ends and stores it as the record goalArbitration() sends. It must
// run before the change to the exchange state.
void seqNetRace::prepareGoal()
{
    goal.start(battle::measureGoal(*race, nrSections(*race), playerIndex()));
}

// Runs once per race: the opponent-lost flag it sets sends later watchSilence() calls into their
// notice branch, before the silence rules.
void seqNetRace::goOnAlone(int32_t now)
{
    cGameSession* session = cGameSession::_pInstance;
    race->setOpponentLost(true);
    noticeShown = true;
    noticeEnd = now + kNOTICE_MS;
    if (session) {
        // The flag is added to those already set, so the session's other flags survive.
        session->setFlags(session->getFlags() | cGameSession::FLAG_NOT_REPORTED);
        session->setDisconnectFault(silence.ownFault);
    }
    // Nothing more goes to or comes from the lost cabinet.
    if (cActor* other = race->getActor(1 - playerIndex()))
        if (auto* receiver = dynamic_cast<cNetTolvaCarReceiver*>(other->carProgram))
            receiver->disconnected = true;
    if (cActor* own = race->getActor(playerIndex()))
        if (auto* sender = dynamic_cast<cNetTolvaCarSender*>(own->carProgram))
            sender->stopFlag = true;
    nuvo::Platform::printf("[seqNetRace] the opponent fell silent: the race goes on alone (%s fault)\n",
                           silence.ownFault ? "our" : "their");
}

// A count of -1 says that the car or its watcher does not exist, as opposed to 0 packets. The lag
// is that of the previous frame, because tickRacing() runs before onTick measures the new one.
void seqNetRace::logOpponentPackets() const
{
    const cActor* other = race->getActor(1 - playerIndex());
    const auto* car = other ? dynamic_cast<const cNetTolvaCarReceiver*>(other->carProgram) : nullptr;
    const cUDPVehicleWatcher* watcher = car ? car->watcher : nullptr;
    nuvo::Platform::printf("[seqNetRace] the opponent's packets: %d taken, %d received, %d refused on "
                           "receipt, %d refused; the last %d ms before the end\n",
                           car ? int(car->takenPackets) : -1,
                           watcher ? int(watcher->receivedCount.load()) : -1,
                           watcher ? int(watcher->droppedCount.load()) : -1,
                           car ? int(car->refusedPackets) : -1, int(lag));
}

void seqNetRace::logSilence(int32_t now, bool abort) const
{
    // What the opponent's packets had come to, so that a silent peer is told from packets that
    // came but were refused.
    const cActor* other = race->getActor(1 - playerIndex());
    const auto* car = other ? dynamic_cast<const cNetTolvaCarReceiver*>(other->carProgram) : nullptr;
    const cUDPVehicleWatcher* watcher = car ? car->watcher : nullptr;
    nuvo::Platform::printf(
        "[seqNetRace] the opponent fell silent at race time %d (%s): its last packet %d ms before; "
        "its packets: %d taken, %d received, %d refused on receipt, %d refused\n",
        int(now - race->getStartTime()), abort ? "the race ends" : "the race goes on alone", int(lag),
        car ? int(car->takenPackets) : -1, watcher ? int(watcher->receivedCount.load()) : -1,
        watcher ? int(watcher->droppedCount.load()) : -1, car ? int(car->refusedPackets) : -1);
}

// Feeds the measured lag to the silence rules and carries out the action they return. Once the
// opponent is lost it only times the notice: lost at 100000, the notice blinks from 103000 and is
// off from 105001.
void seqNetRace::watchSilence(int32_t now)
{
    if (race->isOpponentLost()) {
        // The notice shows for 5 s, blinking in its last 2 s.
        if (nrPast(now, noticeEnd))
            noticeShown = false;
        else if (noticeEnd - now <= kNOTICE_BLINK_MS)
            noticeShown = (uint32_t(cTimer::now()) & 0xC0u) != 0;
        return;
    }
    // From the goal state on the race is decided by the exchange, and a quiet opponent no longer
    // matters.
    if (race->getState() >= cRace::RACE_STATE_GOAL)
        return;
    // Read before the actions below raise the count, so the present loss does not count against
    // itself. Without a session it is taken as the first.
    const bool firstLoss = [] {
        const cGameSession* session = cGameSession::_pInstance;
        return !session || session->getMatchingLostCounterBackground() == 0;
    }();
    const online_race::SilenceWatch::Action action =
        silence.tick(lag, online_race::monitorView(cNetStatMonitor::_pInstance), leaderShare(), firstLoss);
    cGameSession* session = cGameSession::_pInstance;
    if (action == online_race::SilenceWatch::ABORT || action == online_race::SilenceWatch::GO_ON_ALONE)
        logSilence(now, action == online_race::SilenceWatch::ABORT);
    switch (action) {
    case online_race::SilenceWatch::REQUEST_CHECK:
        if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance)
            monitor->requestCheckMatchServer(0);
        break;
    case online_race::SilenceWatch::ABORT:
        if (session) {
            session->incMatchingLostCounterBackground();
            session->setDisconnectFault(silence.ownFault);
        }
        // Puts the race into its end state with a reason other than time up, so the next
        // tickRacing() goes to STATE_BROKEN_OFF.
        race->abort(cRace::ABORT_REASON(kABORT_OPPONENT_LOST), cRace::RACE_STATE_END);
        break;
    case online_race::SilenceWatch::GO_ON_ALONE:
        if (session)
            session->incMatchingLostCounterBackground();
        goOnAlone(now);
        break;
    default: break;
    }
}

// Looks for the end of the race and picks the way out. A goal or a time-up leads to the goal
// exchange, any other end to the broken-off notice.
void seqNetRace::tickRacing()
{
    const int32_t now = raceClock();
    // Comes before the state tests, as a peer's goal packet may time our race up; the change is
    // then acted on in this same frame.
    watchPeerGoal();
    if (race->getState() == cRace::RACE_STATE_END || race->getState() == cRace::RACE_STATE_GOAL) {
        nuvo::Platform::printf("[seqNetRace] the race ended after %d frames, at race time %d ms\n",
                               int(stateCount), int(race->getRaceTime()));
        gaps.log("seqNetRace", race->getStartTime());
        logOpponentPackets();
    }
    if (race->getState() == cRace::RACE_STATE_END) {
        // Both ways out use these 3 s: as the time for exchanging goals or as the time the
        // broken-off notice stays.
        deadline = now + kGOAL_EXCHANGE_MS;
        seq_common::lampsOff();
        if (race->getAbortReason() == cRace::ABORT_REASON_TIME_UP) {
            // Shows the time-up result now; tickGoal() follows with win or lose once the exchange
            // has settled the ranks.
            if (cVeloGamePack* pack = nrGamePack())
                pack->onResult(2, race);
            prepareGoal();
            changeState(STATE_GOAL_EXCHANGE);
        } else {
            if (cVeloGamePack* pack = nrGamePack())
                pack->clear2D(race);
            seq_common::playMusic("SONG:TIME_UP");
            changeState(STATE_BROKEN_OFF);
        }
        return;
    }
    if (race->getState() == cRace::RACE_STATE_GOAL) {
        prepareGoal();
        deadline = now + kGOAL_EXCHANGE_MS;
        seq_common::lampsOff();
        changeState(STATE_GOAL_EXCHANGE);
        return;
    }
    checkViewChange();
}

// Like the failed start, but the loss is not counted here: for a lost opponent watchSilence() has
// already done so.
void seqNetRace::tickBrokenOff()
{
    if (stateCount == 0) {
        takeBackCounter();
        dialogShown = &rscDialogMessages::disconnect_first_reconnect();
        nrOpenDialog(*dialogShown);
    }
    pollTakeBack();
    if (!nrPast(raceClock(), deadline) || !jobDone())
        return;
    race->raceOver();
    result = EXIT_BROKEN_OFF;
    closeLayoutDialog();
    kill();
}

// A scripted intake replaces the notifier entirely. With neither, the answer is false.
bool seqNetRace::takePeerGoal(battle::sGoalRecord* out)
{
    return goalIntake ? goalIntake(out) : (goalNotifier && goalNotifier->takeGoal(match(), out));
}

void seqNetRace::watchPeerGoal()
{
    battle::sGoalRecord peer;
    // The wish is tested first because taking a packet removes it from its source; one not wanted
    // now stays there for goalArbitration().
    const bool arrived = early.wants(*race) && takePeerGoal(&peer);
    early.watch(*race, "seqNetRace", arrived ? &peer : nullptr);
}

// Called on every tick of the exchange. Our record goes out again each time while goal.sending()
// holds, since UDP may drop a packet without notice.
void seqNetRace::goalArbitration()
{
    if (goal.sending()) {
        ++goalsSent;
        if (goalOutlet) {
            goalOutlet(goal.own);
        } else if (cUDPClient* client = cUDPClient::_pInstance) {
            uint8_t bytes[battle::kGOAL_BUFFER];
            battle::writeGoal(goal.own, bytes);
            battle::sendBattlePacket(bytes, battle::kGOAL_BYTES, match(), client, client->getPeerHost());
        }
    }
    battle::sGoalRecord peer;
    // A goal held since the race comes first; the source is asked only if there was none. A record
    // that arrives after sending has stopped is taken but not merged.
    const bool arrived = early.take(&peer) || takePeerGoal(&peer);
    if (arrived && goal.sending()) {
        goal.receive(peer);
        battle::logGoalMerge("seqNetRace", goal.own, peer, goal.lastOutcome);
        if (goal.lastOutcome != battle::MERGE_MEANS)
            nuvo::Platform::printf("[seqNetRace] the peer's goal was far from ours (%d): ours stand\n",
                                   int(goal.lastOutcome));
    }
}

// Turns the exchanged record into ranks, wins and counters. Example of the sign: a settled
// difference of 4.5 is kept as 4.5 when the player is actor 0 and as -4.5 when the player is actor
// 1.
void seqNetRace::settle()
{
    const battle::sGoalRecord& settled = goal.settle();
    // The merged difference is actor 0's view; the race keeps the player's.
    race->setDifference(playerIndex() == 1 ? -settled.difference : settled.difference);
    won = false;
    const int32_t reason = int32_t(race->getAbortReason());
    const bool disconnected = race->isOpponentLost();
    // Must come before the loop, which decides each win from actor->rank.
    battle::rankBySettledGoal(*race, settled);
    for (long i = 0; i < race->getActorCount(); ++i) {
        const cActor* actor = race->getActor(i);
        if (!actor)
            continue;
        const bool wonRace = online_race::wonBattle(reason, actor->rank);
        // Both actors are counted if their character is a player record; the opponent's copy is
        // updated as well as our own.
        if (auto* driver = dynamic_cast<cPlayer*>(actor->character))
            online_race::countBattle(driver->data, wonRace, disconnected);
        if (i == playerIndex())
            won = wonRace;
    }
    const cActor* own = race->getActor(playerIndex());
    const cCourseProgress* ownProgress = race->getProgress(playerIndex());
    const cCourseProgress* peerProgress = race->getProgress(1 - playerIndex());
    // Shares cut, not rounded, to hundredths: a car a metre short of the line shows 99.99%, never
    // the whole course beside "did not reach the goal". The run-out past the line is no more
    // course.
    const auto percent = [](const cCourseProgress* p) {
        // A share of 0.99996 becomes 9999.6, is cut to 9999 and shows as 99.99. A share of 1.02 is
        // capped first and shows as 100.00.
        return p ? std::floor(std::min(double(p->fRaceRatio), 1.0) * 10000.0) / 100.0 : 0.0;
    };
    nuvo::Platform::printf(
        "[seqNetRace] the battle settled: totals %u and %u ms, difference %.2f m "
        "(actor 0's view), abort reason %d; the player, actor %d, %s, %s "
        "(%.2f%% of the course, the opponent %.2f%%)\n",
        unsigned(settled.total[0]), unsigned(settled.total[1]), double(settled.difference),
        int(reason), int(playerIndex()),
        own && own->condition == cActor::ACTOR_CONDITION_GOAL ? "reached the goal"
                                                              : "did not reach the goal",
        won ? "won" : "lost", percent(ownProgress), percent(peerProgress));
}

// Keeps exchanging for the whole 3 s even after the peer's goal has come, so the other side has
// more chances to receive ours. On the last tick the exchange still runs before settle().
void seqNetRace::tickGoal()
{
    goalArbitration();
    if (stateCount == 0) {
        const cActor* player = race->getActor(playerIndex());
        // The finish display is for a car that crossed the line; after a time-up short of it, it
        // is left out.
        if (player && player->condition == cActor::ACTOR_CONDITION_GOAL)
            if (cVeloGamePack* pack = nrGamePack())
                pack->onFinish(race);
    }
    const int32_t now = raceClock();
    if (!nrPast(now, deadline))
        return;
    // Sets won, which the music and the result panel below depend on.
    settle();
    seq_common::playMusic(won ? "SONG:WIN" : "SONG:LOSE");
    if (cVeloGamePack* pack = nrGamePack())
        pack->onResult(won ? 0 : 1, race);
    deadline = now + kRESULT_MS;
    changeState(STATE_RESULT);
}

// The 9 s result time also gives the take-back room to finish; if the card is slower, the result
// stays up until the job is done.
void seqNetRace::tickResult()
{
    if (stateCount == 0)
        takeBackCounter();
    pollTakeBack();
    if (!nrPast(raceClock(), deadline) || !jobDone())
        return;
    race->raceOver();
    result = EXIT_RESULT;
    kill();
}

// Bit 0 of the view selects the camera, odd for in-car and even for behind, so the view number may
// simply count up. A camera that was not added leaves the current one in place, while the race and
// the mirror still follow the view.
void seqNetRace::onChangeView(int32_t newView, long blendMs)
{
    const bool inCar = (newView & 1) != 0;
    if (race)
        race_start::applyView(*race, inCar);
    const int32_t target = inCar ? onboardCamera : backCamera;
    if (cCameraChannel* channel = nrChannel()) {
        if (target >= 0) {
            if (blendMs > 0)
                channel->interpolate(target, blendMs);
            else
                channel->setCurrent(target);
        }
    }
    if (cVeloGamePack* pack = nrGamePack())
        pack->setMirror(inCar);
}

void seqNetRace::checkViewChange()
{
    if (!(seq_common::pressedKeys() & cUi::KEY_VIEW_CHANGE))
        return;
    const cCameraChannel* channel = nrChannel();
    // A press during a running blend is dropped, not kept for later, so the view number and the
    // camera stay in step.
    if (channel && channel->isInterpolating())
        return;
    ++view;
    onChangeView(view, kVIEW_BLEND_MS);
}

// The actor is told its view first, so that the update already runs with it.
void seqNetRace::onUpdate(void*)
{
    if (!race)
        return;
    race_start::tellActorView(*race, onboardCamera);
    race->update();
}

// Relies on the numeric order of the states: from STATE_START_SCREEN up the race is drawn, from
// STATE_COUNTDOWN up its 2D layer too. A new state must get a number that fits these comparisons.
void seqNetRace::onDraw(void*)
{
    if (state == STATE_WAIT_STREAM || state == STATE_WAIT_START) {
        online_race::WaitSyncBanner::draw(syncBanner, raceClock());
        ++bannerFrames;
    }
    if (!race || state < STATE_START_SCREEN)
        return;
    if (state == STATE_RACING)
        race->drawPlayerName();
    if (state >= STATE_COUNTDOWN)
        race->drawVelo2D();
    race->draw();
}

// Runs for every exit code. The session takes over the result before race->exit(), and the cameras
// leave the channel before it as well.
void seqNetRace::onExit(void*)
{
    race_start::stopAura(startAura);
    noticeShown = false;
    nrShow(netErrorNotice, false);
    cGameSession* session = cGameSession::_pInstance;
    if (session)
        session->updateRaceResult();
    // A race that never started is not booked.
    if (result != EXIT_NOT_SYNCHRONISED && race) {
        const uint32_t code = race_ctx::courseCode(*race);
        if (cBookKeeping* book = nrBook()) {
            // The course code is split into its low byte and three flags. For example 0x01100005
            // gives course 5, true for bits 20 to 23, true for bits 24 to 27 and false for the top
            // four bits.
            book->incChooseCourseNT(long(code & 0xFFu), ((code >> 20) & 0xFu) == 1, ((code >> 24) & 0xFu) == 1,
                                    (code >> 28) != 0);
            const int32_t reason = int32_t(race->getAbortReason());
            // A goal counts as finished, or as no contest if the opponent was lost on the way.
            // Other reasons, such as time up, add no network event.
            if (reason == int32_t(cRace::ABORT_REASON_GOAL))
                book->incNetError(race->isOpponentLost() ? kEVENT_NO_CONTEST : kEVENT_FINISHED);
            else if (reason == kABORT_OPPONENT_LOST)
                book->incNetError(kEVENT_BROKEN_OFF);
        }
        // Comes after the counters have changed, so that the backup takes in the new values.
        if (cSystem* machine = cSystem::_pInstance)
            if (cBackup* backup = machine->getBackup())
                backup->update();
    }
    if (cCameraChannel* channel = nrChannel()) {
        if (backCamera >= 0)
            channel->remove(backCamera);
        if (onboardCamera >= 0)
            channel->remove(onboardCamera);
    }
    backCamera = onboardCamera = -1;
    if (session)
        if (cGameConfig* config = session->getGameConfig())
            config->setView(uint32_t(view & 1));
    if (race) {
        race->setEnableUseSameSpecularMap(false);
        race->exit();
    }
    removeWatchers();
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
    }
    // The pack is dropped only if the game pack is current; after a failed start another type may
    // be, and that one is left alone.
    if (nrGamePack())
        if (cVeloPackManager* packs = cVeloPackManager::get()) {
            packs->destroyCurrent();
            packs->resetCurrent();
        }
    releaseScreens();
    seq_common::lampsOff();
}
