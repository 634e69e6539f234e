/*
 * Runs one versus race from the first opponent frame to the settled result. It waits for the
 * opponent's stream, reports ready, takes the server's start time and passes through start screen
 * and countdown into the race; an ended race goes to the goal exchange or the broken-off notice.
 * Each tick runs the state's step first and the race after it, so a step sees what the race did
 * one frame earlier. Waits are measured on raceClock() against one reused deadline. In the
 * exchange our goal is sent until the peer's is merged, and settle() ranks by the outcome, or by
 * ours alone.
 */
#include "seq/versus/seqVSRace.h"

#include <algorithm>
#include <cstdio>

#include "app/base/cTimer.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cNetworkCar.h"
#include "car/cStreamCar.h"
#include "car/cUDPVehicleWatcher.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "net/cMatchInterface.h"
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
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

cCameraChannel* vrChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

cVeloMessageDialog* vrDialog()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

// Gives the pack only while the game pack is the current one. Until tickWaitStart() has made it
// current, and after onExit() has destroyed it, callers get null and skip their drawing and result
// calls.
cVeloGamePack* vrGamePack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs && packs->getCurrentType() == cVeloPackManager::AP_GAME ? packs->getGamePack() : nullptr;
}

bool vrClockPast(int32_t now, int32_t time)
{
    return int32_t(now - time) > 0;
}

// The sections a goal sums for the race's course; 0 without its record.
int32_t vrSections(const cRace& race)
{
    // The low byte of the course code is the database key: code 0x11100005 looks up course 5.
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record = courses ? courses->get(int32_t(race_ctx::courseCode(race) & 0xFFu)) : nullptr;
    return record ? battle::goalSectionCount(record->checkpointCount, record->courseType, record->lapCount) : 0;
}

} // namespace

// These three replace the network when set: goalOutlet takes our goal in place of the UDP send,
// goalIntake supplies the peer's in place of the watcher, and streamTime answers for the
// opponent's stream. They are static, so they hold for all instances.
seqVSRace::GoalOutlet seqVSRace::goalOutlet = nullptr;
seqVSRace::GoalIntake seqVSRace::goalIntake = nullptr;
seqVSRace::StreamTime seqVSRace::streamTime = nullptr;

seqVSRace::~seqVSRace()
{
    // onExit() does the same clean-up and nulls both pointers, so this acts when the sequence is
    // destroyed without it. A watcher is taken off the client before it is deleted, since the
    // client would otherwise keep a pointer to freed memory.
    cUDPClient* client = cUDPClient::_pInstance;
    if (goalWatcher) {
        if (client)
            client->removeWatcher(goalWatcher);
        delete goalWatcher;
    }
    if (traceWatcher) {
        if (client)
            client->removeWatcher(traceWatcher);
        delete traceWatcher;
    }
}

void seqVSRace::makeName()
{
    setName("VSRace");
}

cMatchInterface* seqVSRace::match() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getMatchInterface() : nullptr;
}

// An index other than 1, or no session, counts as 0, so 1 - playerIndex() is a valid index for the
// opponent.
int32_t seqVSRace::playerIndex() const
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->getPlayerActorIndex() == 1 ? 1 : 0;
}

// The clock that the deadlines and start times here are measured on. Without a race it is the
// plain timer, which still lets the failure notice run out its time.
int32_t seqVSRace::raceClock() const
{
    return int32_t(cTimer::now()) - (race ? race->getTimeOffset() : 0);
}

// False means that no opponent frame has been consumed yet, and *lastRaceTime is then left
// unwritten. The newest frame time is the last entry of the history; a frame at race time 5000 in
// a race started at 60000 gives 65000. The sum is made unsigned because signed overflow is
// undefined.
bool seqVSRace::opponentStream(int32_t* lastRaceTime) const
{
    if (!race)
        return false;
    if (streamTime)
        return streamTime(*race, lastRaceTime);
    const cActor* other = race->getActor(1 - playerIndex());
    const auto* stream = other ? dynamic_cast<const cStreamCar*>(other->carProgram) : nullptr;
    if (!stream || stream->consumedFrames <= 0)
        return false;
    // The frame holds the peer's race time: on the race clock, it is the start time later.
    *lastRaceTime = int32_t(uint32_t(stream->timeHist[cStreamCar::kHISTORY - 1]) + uint32_t(race->getStartTime()));
    return true;
}

void seqVSRace::onCreate(void*)
{
    backViewSlot = onboardSlot = -1;
    view = 0;
    deadline = 0;
    startTime = -1;
    lag = 0;
    gaps = battle::FrameGaps{};
    early = battle::EarlyGoal{};
    goalState = GOAL_NONE;
    startAura = race_start::sStartAura{};
    const cGameSession* session = cGameSession::_pInstance;
    race = session ? session->getRace() : nullptr;
    changeState(STATE_INIT);
}

void seqVSRace::onTick(void*)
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
    case STATE_RESULT:
        if (vrClockPast(raceClock(), deadline)) {
            if (race)
                race->raceOver();
            result = EXIT_RESULT;
            kill();
        }
        break;
    default: break;
    }
    ++stateCount;
    // kill() takes the sequence out of LIFE_RUNNING, so a race that was just declared over is not
    // ticked again. During the waiting states this tick is also what lets the opponent's car
    // consume frames.
    if (race && life == LIFE_RUNNING) {
        race->tick();
        // The opponent's silence is judged on what its car took in this frame's tick: after a
        // long frame of ours its frames are waiting, not missing.
        if (state == STATE_RACING)
            watchSilence();
    }
}

void seqVSRace::watchSilence()
{
    int32_t last = 0;
    const int32_t now = raceClock();
    gaps.tick(now);
    // Before the first frame the silence is counted from the start of the race, so an opponent who
    // sends nothing is caught too. The value stays in lag for logBrokenOff().
    lag = opponentStream(&last) ? now - last : now - race->getStartTime();
    // The abort puts the race in RACE_STATE_END, which tickRacing() reads on its next tick and
    // turns into the broken-off notice. A race already at its goal is left alone, as the peer may
    // well stop sending then.
    if (lag > kSILENCE_MS && race->getState() < cRace::RACE_STATE_GOAL)
        race->abort(cRace::ABORT_REASON(kABORT_SILENT), cRace::RACE_STATE_END);
}

void seqVSRace::tickInit()
{
    if (!race) {
        nuvo::Platform::printf("[seqVSRace] no race: the start cannot be synchronised\n");
        startFailed();
        return;
    }
    cActor* player = race->getActor(playerIndex());
    cCourse* course = race->getCourse();
    if (cCameraChannel* channel = vrChannel()) {
        auto* back = new cBackViewCamera;
        back->target = player ? &player->currentCarState : nullptr;
        back->collision = course ? course->getCollision() : nullptr;
        backViewSlot = int32_t(channel->add(back));
        // A negative slot means that the channel did not take the camera, so it is deleted here. A
        // valid slot is kept for switching views and for the removal in onExit().
        if (backViewSlot < 0)
            delete back;
        auto* onboard = new cOnboardCamera;
        onboard->target = player ? &player->currentCarState : nullptr;
        onboard->collision = course ? course->getCollision() : nullptr;
        onboardSlot = int32_t(channel->add(onboard));
        if (onboardSlot < 0)
            delete onboard;
        if (backViewSlot >= 0)
            channel->setCurrent(backViewSlot);
    }
    cUDPClient* client = cUDPClient::_pInstance;
    const cGameSession* session = cGameSession::_pInstance;
    battle::sBattlePeer peer;
    // With goalIntake set no watcher is made at all. Otherwise the notifier needs a known peer,
    // and a watcher the client refuses is deleted and nulled, so that the later clean-up skips it.
    if (!goalIntake && client && battle::battlePeerFor(match(), client->getPeerHost(), session ? session->getSeat() : 0, &peer)) {
        goalWatcher = new battle::cGoalPacketNotifier(peer);
        if (!client->addWatcher(goalWatcher)) {
            delete goalWatcher;
            goalWatcher = nullptr;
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
    const uint32_t code = race_ctx::courseCode(*race);
    if (cSystem* machine = cSystem::_pInstance) {
        // The course code is unpacked by bits: 0x11100005 gives course 5 from the low byte, then 1
        // from each of the nibbles at bits 20, 24 and 28, so all three flags are true. The first
        // two must equal 1; for the last, a value other than 0 is enough.
        if (cBookKeeping* book = machine->getBookKeeping())
            book->incChooseCourseVS(long(code & 0xFFu), ((code >> 20) & 0xFu) == 1, ((code >> 24) & 0xFu) == 1,
                                    (code >> 28) != 0);
        if (cBackup* backup = machine->getBackup())
            backup->update();
    }
    deadline = raceClock() + kSTREAM_WAIT_MS;
    changeState(STATE_WAIT_STREAM);
}

// The common way out of the waiting states: without a race, without a stream in time, or with the
// match ended. The loading screen is stopped first so that the notice can be seen, and the match
// is left at once, not after the notice.
void seqVSRace::startFailed()
{
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
    if (cMatchInterface* m = match())
        m->leave();
    deadline = raceClock() + kFAIL_NOTICE_MS;
    changeState(STATE_SYNC_FAILED);
}

void seqVSRace::tickWaitStream()
{
    if (vrClockPast(raceClock(), deadline)) {
        startFailed();
        return;
    }
    int32_t last = 0;
    // Ready is reported only after a frame from the opponent has been consumed, which proves that
    // the stream reaches this cabinet. The state changes at once, so the report is sent a single
    // time.
    if (opponentStream(&last)) {
        if (cMatchInterface* m = match())
            m->sendRaceStartReady();
        changeState(STATE_WAIT_START);
    }
}

void seqVSRace::tickWaitStart()
{
    cMatchInterface* m = match();
    // A negative startTime means not known yet, and the match is asked again on the next tick.
    // Once it is known the match result is no longer looked at, and the step just waits for the
    // clock to pass it.
    if (startTime < 0) {
        if (!m || m->getResult() == kRESULT_ENDED) {
            startFailed();
            return;
        }
        startTime = m->getStartTime();
        return;
    }
    if (!vrClockPast(raceClock(), startTime))
        return;
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
    race_sound::stopMusic();
    nuvo::Platform::printf(
        "[seqVSRace] the server's start time %d passed: the race starts %d ms later (race clock %d "
        "at host %u ms)\n",
        int(startTime), int(kSTART_DELAY_MS), int(raceClock()), unsigned(cTimer::_nFrameHost));
    // The start is counted from the server's time and not from the tick that noticed it, so a late
    // frame here does not shift it. The offset is handed back unchanged; another one would make
    // raceClock() jump.
    race->setClock(startTime + kSTART_DELAY_MS, race->getTimeOffset());
    race->setState(cRace::RACE_STATE_READY);
    race->raceReady();
    race->setEnableUseSameSpecularMap(true);
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        // The old pack has to go before the game pack becomes current, and the game pack must be
        // initialised before the race data is put into it.
        packs->destroyCurrent();
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_GAME);
        if (cVeloGamePack* pack = packs->getGamePack()) {
            pack->initialize(5);
            pack->initRace(vrSections(*race));
            const cGameSession* session = cGameSession::_pInstance;
            pack->setVictories(session ? session->getConsecutiveVictories() : 0);
            // Both cabinets stand in one shop: the rival's shop line is this one's.
            char shop[race_start::kSHOP_LINE_SIZE];
            race_start::ownShopLine(shop);
            race_start::startBattle(*race, *pack, startAura, shop);
            pack->onBeforeStart();
        }
    }
    changeState(STATE_START_SCREEN);
}

void seqVSRace::tickSyncFailed()
{
    if (stateCount == 0) {
        dialogShown = &rscDialogMessages::opponent_vs_rival_gone();
        if (cVeloMessageDialog* dialog = vrDialog()) {
            dialog->set(*dialogShown);
            dialog->start();
        }
    }
    if (!vrClockPast(raceClock(), deadline))
        return;
    // The race is closed even though it did not start; it can be null here, because a missing race
    // is one of the reasons for this state.
    if (race)
        race->raceOver();
    result = EXIT_NOT_SYNCHRONISED;
    if (cVeloMessageDialog* dialog = vrDialog())
        dialog->end();
    kill();
}

void seqVSRace::tickStartScreen()
{
    cVeloGamePack* pack = vrGamePack();
    cVeloStart* start = pack ? pack->getVeloStart() : nullptr;
    if (stateCount == 0)
        startMomlist = battle::enterStartScreen(start);
    battle::fillStartScreen(start, &startScreen);
    // Without a pack the start camera counts as finished, so the race can go on without its
    // screens.
    const bool startCameraDone = !pack || pack->isStartCameraDead();
    if (startCameraDone && pack)
        for (long i = 0; i < race->getActorCount(); ++i)
            pack->setEnableDrawAura(i, false);
    // Both conditions must hold: the camera has finished and the race time has reached the
    // standing mark. Race time is negative before the start.
    if (!startCameraDone || int32_t(raceClock() - race->getStartTime()) < kSTANDING_MS)
        return;
    const cGameSession* session = cGameSession::_pInstance;
    const cGameConfig* config = session ? session->getGameConfig() : nullptr;
    if (cVeloGamePack* p = vrGamePack())
        p->onDrawStanding(config && config->getDisplayMode() == 1);
    view = config ? int32_t(config->getView()) : 0;
    // A blend time of 0 cuts straight to the configured view; later changes by key are blended.
    onChangeView(view, 0);
    changeState(STATE_COUNTDOWN);
}

void seqVSRace::tickCountdown()
{
    if (cVeloGamePack* pack = vrGamePack())
        race_start::showBattleAvatars(*pack);
    race_start::fadeAura(startAura);
    const int32_t raceTime = int32_t(raceClock() - race->getStartTime());
    if (raceTime >= kLAMP_FROM_MS) {
        // The pattern is restarted once; doing so on each tick would hold it at its beginning. The
        // view key works from this moment on.
        if (!lampSet) {
            lampSet = true;
            cUi::lightPatternMask[1] = kLAMP_COUNTDOWN;
            cUi::restartLightPattern();
        }
        checkViewChange();
    }
    // The race must be waiting for the start and its time must have come: with a start at 60000,
    // clock 59999 gives -1 and stays, 60000 gives 0 and goes on.
    if (race->getState() >= cRace::RACE_STATE_START_WAIT && raceTime >= 0)
        changeState(STATE_RACING);
}

void seqVSRace::prepareGoal()
{
    ownGoal = battle::measureGoal(*race, vrSections(*race), playerIndex());
    // Our own measurement is the result until a peer's goal is merged, so settle() has a complete
    // record even if none arrives.
    settled = ownGoal;
    goalState = GOAL_SENDING;
}

void seqVSRace::tickRacing()
{
    const int32_t now = raceClock();
    watchPeerGoal();
    if (race->getState() == cRace::RACE_STATE_END || race->getState() == cRace::RACE_STATE_GOAL)
        gaps.log("seqVSRace", race->getStartTime());
    if (race->getState() == cRace::RACE_STATE_END) {
        deadline = now + kGOAL_EXCHANGE_MS;
        seq_common::lampsOff();
        // Running out of time is an ordinary finish: the goal is measured where the cars stand and
        // exchanged with the peer. Other reasons skip the exchange and the store record and go to
        // the notice.
        if (race->getAbortReason() == cRace::ABORT_REASON_TIME_UP) {
            if (cVeloGamePack* pack = vrGamePack())
                pack->onResult(2, race);
            prepareGoal();
            changeState(STATE_GOAL_EXCHANGE);
        } else {
            logBrokenOff(now);
            if (cVeloGamePack* pack = vrGamePack())
                pack->clear2D(race);
            if (cGameSession* session = cGameSession::_pInstance)
                session->incMatchingLostCounterBackground();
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

void seqVSRace::logBrokenOff(int32_t now) const
{
    // What the opponent's stream had come to, so that a break-off tells a silent peer from
    // frames that came but were refused or held.
    const cActor* other = race->getActor(1 - playerIndex());
    // The cast gives null for a car that is not a network car. The counters then print as -1,
    // which keeps "no such car or watcher" apart from a true count of 0.
    const auto* car = other ? dynamic_cast<const cNetworkCar*>(other->carProgram) : nullptr;
    const cUDPVehicleWatcher* watcher = car ? car->watcher : nullptr;
    char waiting[64] = "none waiting";
    if (car && car->frameWaiting)
        std::snprintf(waiting, sizeof waiting, "the next waiting stamped %d at race time %d",
                      int(car->waitingStamp), int(car->lastTickTime));
    nuvo::Platform::printf(
        "[seqVSRace] the race was broken off at race time %d: abort reason %d, the opponent's "
        "last frame %d ms before; its frames: %d consumed, %d received, %d refused on receipt, "
        "%d refused, %d dropped as stale; %s\n",
        int(now - race->getStartTime()), int(race->getAbortReason()), int(lag),
        car ? int(car->consumedFrames) : -1, watcher ? int(watcher->receivedCount.load()) : -1,
        watcher ? int(watcher->droppedCount.load()) : -1, car ? int(car->refusedFrames) : -1,
        car ? int(car->staleFrames) : -1, waiting);
}

void seqVSRace::tickBrokenOff()
{
    const int32_t reason = int32_t(race->getAbortReason());
    // The opponent-gone notice is shown for these reasons alone; for others the state waits out
    // the same deadline without a dialog, and none is ended afterwards.
    const bool notice = reason == 2 || reason == 4 || reason == kABORT_SILENT;
    if (stateCount == 0 && notice) {
        dialogShown = &rscDialogMessages::opponent_vs_rival_gone();
        if (cVeloMessageDialog* dialog = vrDialog()) {
            dialog->set(*dialogShown);
            dialog->start();
        }
    }
    if (!vrClockPast(raceClock(), deadline))
        return;
    race->raceOver();
    result = reason == cRace::ABORT_REASON_TIME_UP ? EXIT_RESULT : EXIT_BROKEN_OFF;
    if (notice)
        if (cVeloMessageDialog* dialog = vrDialog())
            dialog->end();
    kill();
}

bool seqVSRace::takePeerGoal(battle::sGoalRecord* out)
{
    return goalIntake ? goalIntake(out) : (goalWatcher && goalWatcher->takeGoal(match(), out));
}

void seqVSRace::watchPeerGoal()
{
    battle::sGoalRecord peer;
    // wants() is asked first, so a goal is not taken from the watcher before it is wanted. One
    // that comes while we are still racing is handed to early, where goalArbitration() looks
    // first.
    const bool arrived = early.wants(*race) && takePeerGoal(&peer);
    early.watch(*race, "seqVSRace", arrived ? &peer : nullptr);
}

void seqVSRace::goalArbitration()
{
    // UDP may lose a packet, so our goal goes out again on each tick until the peer's has been
    // merged. Sending comes before receiving, so the peer gets ours at least once even if its goal
    // is already here.
    if (goalState == GOAL_SENDING) {
        ++goalsSent;
        if (goalOutlet) {
            goalOutlet(ownGoal);
        } else if (cUDPClient* client = cUDPClient::_pInstance) {
            uint8_t bytes[battle::kGOAL_BUFFER];
            battle::writeGoal(ownGoal, bytes);
            battle::sendBattlePacket(bytes, battle::kGOAL_BYTES, match(), client, client->getPeerHost());
        }
    }
    battle::sGoalRecord peer;
    const bool arrived = early.take(&peer) || takePeerGoal(&peer);
    // The first goal to arrive decides. Later copies are still taken but change nothing, since
    // goalState has left GOAL_SENDING.
    if (arrived && goalState == GOAL_SENDING) {
        const battle::sGoalMerge merged = battle::mergeGoal(ownGoal, peer);
        settled = merged.result;
        battle::logGoalMerge("seqVSRace", ownGoal, peer, merged.outcome);
        if (merged.outcome != battle::MERGE_MEANS)
            nuvo::Platform::printf("[seqVSRace] the peer's goal was far from ours (%d): ours stand\n",
                                   int(merged.outcome));
        goalState = GOAL_MERGED;
    }
}

// A win raises battles, wins and streak, and the best streak follows if it is passed: battles 9,
// wins 5, streak 2, best 2 become 10, 6, 3, 3. A loss after that gives 11, 6, 0, 3.
void seqVSRace::updateStoreRecord(uint32_t counters[], bool wonRace)
{
    counters[kSTORE_BATTLES] += 1;
    if (!wonRace) {
        counters[kSTORE_STREAK] = 0;
        return;
    }
    counters[kSTORE_WINS] += 1;
    counters[kSTORE_STREAK] += 1;
    counters[kSTORE_BEST_STREAK] = std::max(counters[kSTORE_BEST_STREAK], counters[kSTORE_STREAK]);
}

// Must run once per race, since it adds to the stored counters; tickGoal() leaves its state right
// after the call.
void seqVSRace::settle()
{
    // The merged difference is actor 0's view; the race keeps the player's.
    race->setDifference(playerIndex() == 1 ? -settled.difference : settled.difference);
    won = false;
    const bool aborted = int32_t(race->getAbortReason()) > 0;
    // Ranking comes before the loop, which reads each actor's rank. With an abort reason above 0
    // nobody wins, so even the car ranked 0 is booked as a loss.
    battle::rankBySettledGoal(*race, settled);
    for (long i = 0; i < race->getActorCount(); ++i) {
        const cActor* actor = race->getActor(i);
        if (!actor)
            continue;
        const bool wonRace = !aborted && actor->rank == 0;
        if (auto* driver = dynamic_cast<cPlayer*>(actor->character))
            updateStoreRecord(driver->data.battleCounters, wonRace);
        if (i == playerIndex())
            won = wonRace;
    }
}

void seqVSRace::tickGoal()
{
    // Arbitration runs before the deadline test, so a goal that arrives on the last tick is still
    // merged. The full time is waited out even after a merge.
    goalArbitration();
    if (stateCount == 0) {
        const cActor* player = race->getActor(playerIndex());
        // The finish display is for a player who crossed the line; after a time-up the condition
        // is not met and it is left out.
        if (player && player->condition == cActor::ACTOR_CONDITION_GOAL)
            if (cVeloGamePack* pack = vrGamePack())
                pack->onFinish(race);
    }
    const int32_t now = raceClock();
    if (!vrClockPast(now, deadline))
        return;
    // settle() sets won, which the log, the music and the result display below all read.
    settle();
    nuvo::Platform::printf(
        "[seqVSRace] the goal settled (%s, %d sent): totals %u and %u ms, difference %.2f m "
        "(actor 0's view), abort reason %d; the player, actor %d, %s\n",
        goalState == GOAL_MERGED ? "merged with the peer's" : "ours alone", int(goalsSent),
        unsigned(settled.total[0]), unsigned(settled.total[1]), double(settled.difference),
        int(race->getAbortReason()), int(playerIndex()), won ? "won" : "lost");
    seq_common::playMusic(won ? "SONG:WIN" : "SONG:LOSE");
    if (cVeloGamePack* pack = vrGamePack())
        pack->onResult(won ? 0 : 1, race);
    deadline = now + kRESULT_MS;
    changeState(STATE_RESULT);
}

// Bit 0 of the view chooses the camera: odd is onboard, even is behind the car. The car's display
// and the mirror follow the same bit. If the camera was not added its slot is -1 and the channel
// keeps its current one.
void seqVSRace::onChangeView(int32_t newView, long blendMs)
{
    const bool inCar = (newView & 1) != 0;
    if (race)
        race_start::applyView(*race, inCar);
    const int32_t target = inCar ? onboardSlot : backViewSlot;
    if (cCameraChannel* channel = vrChannel()) {
        if (target >= 0) {
            if (blendMs > 0)
                channel->interpolate(target, blendMs);
            else
                channel->setCurrent(target);
        }
    }
    if (cVeloGamePack* pack = vrGamePack())
        pack->setMirror(inCar);
}

void seqVSRace::checkViewChange()
{
    if (!(seq_common::pressedKeys() & cUi::KEY_VIEW_CHANGE))
        return;
    const cCameraChannel* channel = vrChannel();
    // A press during a blend is dropped, not stored, so view and camera stay in step.
    if (channel && channel->isInterpolating())
        return;
    ++view;
    onChangeView(view, kVIEW_BLEND_MS);
}

void seqVSRace::onUpdate(void*)
{
    if (!race)
        return;
    // The actor's view is passed on before the update, so that the update works with the camera of
    // this frame.
    race_start::tellActorView(*race, onboardSlot);
    race->update();
}

void seqVSRace::onDraw(void*)
{
    // The tests rely on the numeric order of the states: nothing is drawn before the start screen,
    // and the 2D display joins from the countdown on.
    if (!race || state < STATE_START_SCREEN)
        return;
    if (state == STATE_RACING) {
        (void)race->getDifference();
        race->drawPlayerName();
    }
    if (state >= STATE_COUNTDOWN)
        race->drawVelo2D();
    race->draw();
}

void seqVSRace::onExit(void*)
{
    race_start::stopAura(startAura);
    if (cGameSession* session = cGameSession::_pInstance) {
        session->updateRaceResult();
        // view grows with each key press, so only its low bit is stored: 3 is saved as 1, the
        // onboard view.
        if (cGameConfig* config = session->getGameConfig())
            config->setView(uint32_t(view & 1));
    }
    // The cameras hold pointers to the player's car state and the course collision, so they leave
    // the channel before the race is shut down.
    if (cCameraChannel* channel = vrChannel()) {
        if (backViewSlot >= 0)
            channel->remove(backViewSlot);
        if (onboardSlot >= 0)
            channel->remove(onboardSlot);
    }
    backViewSlot = onboardSlot = -1;
    if (race) {
        race->setEnableUseSameSpecularMap(false);
        race->exit();
    }
    cUDPClient* client = cUDPClient::_pInstance;
    if (goalWatcher) {
        if (client)
            client->removeWatcher(goalWatcher);
        delete goalWatcher;
        // Nulling the pointers keeps the destructor from deleting the watchers a second time.
        goalWatcher = nullptr;
    }
    if (traceWatcher) {
        if (client)
            client->removeWatcher(traceWatcher);
        delete traceWatcher;
        traceWatcher = nullptr;
    }
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
    }
    // A start that failed did not get as far as the game pack; whatever pack is current then is
    // left for its owner.
    if (vrGamePack())
        if (cVeloPackManager* packs = cVeloPackManager::get()) {
            packs->destroyCurrent();
            packs->resetCurrent();
        }
    seq_common::lampsOff();
}
