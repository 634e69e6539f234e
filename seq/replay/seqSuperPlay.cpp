/*
 * Replays a recorded race as a chain of states, one per tick: a state names its successor in
 * `next`, which takes effect on the following tick. The data runs from the application's recording
 * into the drivers, from them into ghost cars and actors, and those are handed to the race, which
 * is then ticked, updated and drawn. The endings chosen here go through end(), which only marks
 * the sequence and kills it. The race, the camera, the overlay and the borrowed global settings
 * are given back in onExit, where the order of the steps matters.
 */
#include "seq/replay/seqSuperPlay.h"

#include "app/base/cTimer.h"
#include "car/cActor.h"
#include "car/cGhostCar.h"
#include "car/cGhostResource.h"
#include "carmodel/model/cCarModel.h"
#include "course/cCourse.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/audio/caUtil.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/view/cSuperPlayCamera.h"
#include "render/cRenderer.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/replay/ReplayClock.h"
#include "ui/race/cVeloReplay2D.h"

const int32_t seqSuperPlay::sessionModeTbl[3] = {
    cGameSession::SESSION_MODE_GHOST_REPLAY, // 0: the last race
    cGameSession::SESSION_MODE_LIVE_VIEW,    // 1: a whole recording
    cGameSession::SESSION_MODE_DEMO,         // 2: highlights
};

// A type outside 0 to 2 becomes the highlights type (5 becomes 2), so _type can index
// sessionModeTbl without a further check.
seqSuperPlay::seqSuperPlay(GHOSTTYPE type)
    : _type(type >= GHOSTTYPE_LAST_RACE && type <= GHOSTTYPE_HIGHLIGHTS ? type
                                                                        : GHOSTTYPE_HIGHLIGHTS)
{
    // The loop keeps the type from one round to the next.
    seqAdvertise::ghostType = _type;
}

seqSuperPlay::~seqSuperPlay() = default;

int32_t seqSuperPlay::ghostType()
{
    return seqAdvertise::ghostType;
}

void seqSuperPlay::makeName()
{
    setName("SuperPlay");
}

// Bounds the loops over drivers and actors, which are kMAX_CARS long: a recorded count of 3 gives
// 2, and a negative count or no recording gives 0.
int32_t seqSuperPlay::recordedCars() const
{
    if (ghost == nullptr || ghost->carsPerFrame < 0)
        return 0;
    return ghost->carsPerFrame < kMAX_CARS ? ghost->carsPerFrame : kMAX_CARS;
}

void seqSuperPlay::onCreate(void*)
{
    setAttractLamp(true);
    beginSession();
    race = nullptr;
    actors[0] = actors[1] = nullptr;
    camera = nullptr;
    cameraSlot = -1;
    loadStep = 0;
    overlayTime = -1;
    next = STATE_INITIALIZE;
    // The replay of the last race shows that race: its race keeps the application's recording
    // instead of loading a demo ghost over it.
    savedReplaySource = g_raceReplaySource;
    // The old value is saved for all types, so onExit can restore it without asking which type
    // ran.
    if (_type == GHOSTTYPE_LAST_RACE)
        g_raceReplaySource = kKEEP_RECORDING;
}

void seqSuperPlay::end()
{
    // Set before kill() because the rest of the same tick reads it: onTick then leaves out
    // race->tick(), and a later tick returns at once.
    _ended = true;
    kill();
}

// A true result means that the race time jumped to another scene, so the camera has to start a new
// shot. The camera is null when its registration failed.
void seqSuperPlay::stepReplayClock()
{
    if (seq_replay::stepReplayClock(*race, selector)) {
        ++jumps;
        if (camera != nullptr)
            camera->newShotRequest = true;
    }
}

void seqSuperPlay::onTick(void*)
{
    if (_ended)
        return;
    // `current` still holds the previous tick's state here. The first tick of STATE_RACE therefore
    // runs at the time tickWaitLoadResource set, and stepping starts one tick later. It goes on
    // through both end states, so the cars keep moving during the fade-out.
    if (race != nullptr && current >= STATE_RACE)
        stepReplayClock();
    current = next;
    changeState(current);
    switch (current) {
    // The first two states return without race->tick(), because the course and the cars are not
    // made before STATE_LOAD.
    case STATE_INITIALIZE:
        tickInitialize();
        return;
    case STATE_ANALYZE:
        tickAnalyze();
        return;
    case STATE_LOAD:
        tickLoadResource();
        break;
    case STATE_WAIT_LOADING:
        tickWaitLoadResource();
        break;
    case STATE_RACE:
        tickRace();
        break;
    case STATE_END_OF_RECORDING:
    case STATE_END_OF_SCENES:
        tickWaitGoal();
        break;
    default:
        return;
    }
    if (race != nullptr && !_ended)
        race->tick();
}

// Runs in two passes told apart by loadStep. The first makes the race and puts up the loading
// screen, leaving `next` as it is; the second only picks the next state. The long work of
// analysing or loading thus starts in a later tick than the loading screen.
void seqSuperPlay::tickInitialize()
{
    if (loadStep != 0) {
        next = _type == GHOSTTYPE_HIGHLIGHTS ? STATE_ANALYZE : STATE_LOAD;
        return;
    }
    cGameSession* session = cGameSession::_pInstance;
    ghost = cGhostResource::pApplication;
    // Without a recording, or a race the session cannot make, there is nothing to show.
    if (session == nullptr || ghost == nullptr
        || !session->createRace(long(ghost->header.courseCode),
                                cGameSession::SESSION_MODE(sessionModeTbl[_type]),
                                cGameSession::GAME_OPTION_NONE, nullptr)) {
        end();
        return;
    }
    race = session->getRace();
    if (_type == GHOSTTYPE_HIGHLIGHTS)
        selector.initialize(ghost, kRACE_LENGTH_MS, kMIN_SCENE_MS);
    else
        selector.terminate();
    startLoadingScreen();
    ++loadStep;
}

void seqSuperPlay::tickAnalyze()
{
    // Bounded by the microsecond clock, which runs within a frame: what is left goes on in the
    // next tick.
    const int64_t begin = race_ctx::microTime();
    for (;;) {
        const int32_t step = selector.analyze();
        if (step == cGhostSelector::STATE_CHOSEN || step == cGhostSelector::STATE_NOTHING) {
            next = STATE_LOAD;
            return;
        }
        // Tested after a step, so each tick makes at least one step and can overrun by part of
        // one. With steps of 4000 us the third ends at 12000, past the budget of 10000, and the
        // tick stops there.
        if (race_ctx::microTime() - begin > kANALYSIS_BUDGET_US)
            return;
    }
}

void seqSuperPlay::tickLoadResource()
{
    race->createCourse(ghost->header.courseCode, false);
    if (race->getCourse() == nullptr || !race->getCourse()->isCreated()) {
        // A recording of a course this cabinet lacks.
        stopLoadingScreen();
        end();
        return;
    }
    const int32_t cars = recordedCars();
    for (int32_t i = 0; i < cars; ++i) {
        cGhostCharacter& driver = drivers[i];
        driver.currentCar.init();
        driver.setPlayerInfo(&ghost->header.info[i]);
        driver.avatarTexture = ghost->avatarTexture[i];
        driver.currentCar = ghost->header.spec[i];
        // Before the actor: its car model takes the driver's sticker when it is made.
        driver.createUserTeamSticker(&ghost->teamSticker[i]);
        // The actor gets a pointer into the drivers member, so the race that holds the actors must
        // be gone before this object is. onExit sees to that.
        actors[i] = new cActor(&driver, new cGhostCar(ghost, i));
        race->addActor(i, actors[i]);
    }
    race->initCarProgram();
    camera = new cSuperPlayCamera;
    // With one recorded car actors[1] is still null here, as onCreate left it.
    camera->initialize(race->getCourse(), actors[0], actors[1]);
    cSuperPlayCamera* director = camera;
    cameraSlot = registerCamera(director);
    // Without a slot the pointer is dropped, so stepReplayClock asks no shots of a camera that is
    // not in use.
    if (cameraSlot < 0)
        camera = nullptr;
    showCamera(cameraSlot);
    for (int32_t i = 0; i < cars; ++i)
        actors[i]->modelHidden = 0;
    next = STATE_WAIT_LOADING;
}

// Each early return leaves `next` alone, so the checks start again in the following tick: the
// course's models first, then the cars in order. The part after the loop runs once, since it moves
// on to STATE_RACE.
void seqSuperPlay::tickWaitLoadResource()
{
    cCourse* course = race->getCourse();
    if (course != nullptr && !course->waitCreateAsyncModel())
        return;
    for (int32_t i = 0; i < recordedCars(); ++i) {
        cCarModel* model = actors[i] != nullptr ? actors[i]->carModel : nullptr;
        // One car model driven on per tick.
        if (model != nullptr && !model->isCompletedLoading()
            && model->getUnprocessedCommandNumber() > 0) {
            model->update(nullptr);
            return;
        }
    }
    race->combineTexture();
    race->combineCarObject();
    race->setEnableUseSameSpecularMap(true);
    initEffect(race, course);
    const int32_t now = cTimer::now();
    overlayTime = now + kOVERLAY_DELAY_MS;
    overlayPending = true;
    // The unsigned subtraction wraps where a signed one could overflow, and the cast gives back
    // the signed distance: now 4000 and start 5000 give -1000.
    race->setClock(race->getStartTime(), int32_t(uint32_t(now) - uint32_t(race->getStartTime())));
    race->setState(cRace::RACE_STATE_READY);
    race->raceReady();
    ghost->searchStartEndRaceTime(startTime, endTime);
    // Without scenes the replay begins where a car first moves.
    if (selector.sceneCount == 0)
        race->setClock(race->getStartTime(), int32_t(uint32_t(now) - uint32_t(race->getStartTime())
                                                     - uint32_t(ghost->searchFirstMoveTime())));
    race->effectTasks().addTail(new cFadeInTask(kFADE_IN_MS));
    stopLoadingScreen();
    next = STATE_RACE;
}

// From here on loadStep is a deadline and no longer a pass counter: called at 20000 it becomes
// 21500, and tickWaitGoal ends the replay in the first tick whose clock is past that.
void seqSuperPlay::finishWith(int32_t then)
{
    addFadeOut(kFADE_OUT_MS);
    loadStep = cTimer::now() + kFADE_OUT_MS;
    next = then;
}

void seqSuperPlay::tickRace()
{
    const int32_t now = cTimer::now();
    const int32_t t = race->getRaceTime();
    if (overlayPending && now > overlayTime) {
        overlayPending = false;
        overlayTime = -1;
        overlay = new cVeloReplay2D;
        overlay->initialize(actors[0], actors[1], cGameSession::SESSION_MODE_GHOST_REPLAY,
                            _type == GHOSTTYPE_HIGHLIGHTS ? cVeloReplay2D::DISP_REPLAY_NO_STATUS
                                                          : cVeloReplay2D::DISP_REPLAY);
    }
    const RECORD* last = ghost->frameCount > 0 ? ghost->record(ghost->frameCount - 1, 0) : nullptr;
    // `last` is null for an empty recording and must be tested before its time is read. The return
    // keeps the scene check below from starting a second fade and replacing the next state.
    if (t >= endTime || last == nullptr || t > last->time || recordedCars() == 0) {
        finishWith(STATE_END_OF_RECORDING);
        return;
    }
    if (_type == GHOSTTYPE_HIGHLIGHTS && selector.isEndRaceTime(t))
        finishWith(STATE_END_OF_SCENES);
}

void seqSuperPlay::tickWaitGoal()
{
    if (cTimer::now() <= loadStep)
        return;
    termEffect();
    releaseOverlay();
    end();
}

void seqSuperPlay::onUpdate(void*)
{
    if (race == nullptr || current < STATE_WAIT_LOADING)
        return;
    race->update();
    const cCourse* course = race->getCourse();
    const uint32_t code = course != nullptr ? uint32_t(course->getCourseCode()) : 0;
    // True for a wet course whose four time bits are 0. Without a course the code is 0.
    const bool wetDay = ((code >> kTIME_SHIFT) & 0xF) == 0 && isWet(code);
    for (int32_t i = 0; i < recordedCars(); ++i) {
        cCarModel* model = actors[i] != nullptr ? actors[i]->carModel : nullptr;
        if (model == nullptr)
            continue;
        if (wetDay) {
            model->setEnableClipShadow(true);
            model->setEnableDrawShadow(false);
        } else {
            model->setEnableDrawShadow(true);
        }
        model->enableDrawSpecularMap = true;
    }
    updateEffect(race);
}

void seqSuperPlay::onDraw(void*)
{
    if (race != nullptr && current >= STATE_LOAD && current <= STATE_END_OF_SCENES)
        drawReplay(true);
}

bool seqSuperPlay::parentSignalHandler(long senderSlot, long signal, void*)
{
    if (senderSlot != parent)
        return false;
    result = int32_t(signal);
    // The loading screen goes up in state 2 and comes down at the end of state 5, so a later state
    // has none to stop.
    if (current <= STATE_WAIT_LOADING)
        stopLoadingScreen();
    termEffect();
    releaseOverlay();
    end();
    return true;
}

void seqSuperPlay::onExit(void*)
{
    if (caPlayADX* music = g_caAppAudio.musicPlayer; music != nullptr && music->handle != nullptr) {
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
        // The fade-out also turns the music down, so the level is set again once the player has
        // stopped.
        ADXT_SetOutVol(static_cast<AdxtHandle>(music->handle), caUtil::volumeOf(musicLevel()));
    }
    removeCamera(cameraSlot);
    camera = nullptr;
    // tickWaitGoal and parentSignalHandler have already made these two calls, while a failed load
    // has not. Both must therefore bear being called twice. The overlay was given the race's
    // actors, so it goes before the race.
    termEffect();
    releaseOverlay();
    if (race != nullptr) {
        race->exit();
        if (cGameSession* session = cGameSession::_pInstance)
            session->destroyRace();
        race = nullptr;
    }
    actors[0] = actors[1] = nullptr;
    // The car models that showed the stickers went with the race.
    for (cGhostCharacter& driver : drivers)
        driver.destoryUserTeamSticker();
    selector.terminate();
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableDrawSun(false);
    }
    endSession();
    setAttractLamp(false);
    g_raceReplaySource = savedReplaySource;
}
