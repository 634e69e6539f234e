/*
 * Replays the recording of a finished race behind a song and a roll. onTick steps through
 * analysing the recording, rebuilding the race, loading behind black, the replay and a closing
 * fade. The rebuild takes over the finished race's course, car models and texture combiner when
 * they match the recording; gsback holds them between the two races, and ownership moves with each
 * pointer. Without a recording or a usable course the same steps run with a null race, so the song
 * and roll play over black. onExit undoes the global settings made in onCreate.
 */
#include "seq/story/seqStoryEnding.h"

#include <algorithm>

#include "app/base/cTimer.h"
#include "app/cPrimitive.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/sActorHooks.h"
#include "car/cGhostCar.h"
#include "car/cGhostResource.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cTextureCombiner.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/view/cSuperPlayCamera.h"
#include "render/cRenderer.h"
#include "seq/common/ModeScreen.h"
#include "seq/replay/ReplayClock.h"

namespace {

constexpr uint32_t kENDING_SCREEN = 4;

// A window size of 0 falls back to 1360 by 768, so the rectangles always have an area.
void endingWindowSize(float& w, float& h)
{
    w = float(_sSystem::ulWindowSizeX ? _sSystem::ulWindowSizeX : 1360);
    h = float(_sSystem::ulWindowSizeY ? _sSystem::ulWindowSizeY : 768);
}

void endingBlackRectangle(float x0, float y0, float x1, float y1, int32_t alpha, float depth,
                    bool blended)
{
    _sSceneManager* screen = _sSceneManager::get(kENDING_SCREEN);
    if (!screen)
        return;
    // The fades let their value run past both ends, so it is clamped before it becomes the top
    // byte of the colour: 300 becomes 255 and gives 0xFF000000, opaque black.
    const uint32_t a = uint32_t(std::clamp(alpha, 0, 255));
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(0);
    cPrimitive::enableAlphaBlend(blended);
    cPrimitive::setBlendMode(_sAttribute::kBLEND_ALPHA);
    cPrimitive::setColor(_sSerial::_sColor8(a << 24));
    cPrimitive::setRectangle(x0, y0, x1, y1, depth);
    cPrimitive::end(screen);
}

} // namespace

void seqStoryEnding::cTaskFadeBase::onDraw()
{
    float w = 0.0f, h = 0.0f;
    endingWindowSize(w, h);
    endingBlackRectangle(0.0f, 0.0f, w, h, value, 0.5f, true);
}

// Asks for deletion once the value is below 0; the clamp in the drawing shows such a value as
// fully clear.
void seqStoryEnding::cTaskFadeIn::onTick()
{
    value -= kFADE_STEP;
    if (value < 0)
        requestDelete();
}

// Does not ask for deletion: the screen has to stay covered until onExit terminates the tasks.
void seqStoryEnding::cTaskFadeOut::onTick()
{
    value += kFADE_STEP;
}

seqStoryEnding::~seqStoryEnding()
{
    // A scene killed before its exit ran must not leave the camera in the channel.
    removeCamera(cameraSlot);
    tasks.terminate();
    // releaseCarried clears what it frees, so a repeated call finds nothing left.
    releaseCarried();
}

void seqStoryEnding::makeName()
{
    setName("StoryEnding");
}

// This count bounds the loops over actors, characters and carried models, so it is capped at
// kMAX_CARS. No recording or a negative count gives 0.
int32_t seqStoryEnding::recordedCars() const
{
    if (ghost == nullptr || ghost->carsPerFrame < 0)
        return 0;
    return std::min<int32_t>(ghost->carsPerFrame, kMAX_CARS);
}

// No player or no handle reads as stopped, which tickRace takes for the end of the song, so the
// scene still finishes without music.
int32_t seqStoryEnding::musicStatus()
{
    const caPlayADX* music = g_caAppAudio.musicPlayer;
    if (music == nullptr || music->handle == nullptr)
        return ADXT_STAT_STOP;
    return ADXT_GetStat(static_cast<AdxtHandle>(music->handle));
}

void seqStoryEnding::stopMusic()
{
    if (caPlayADX* music = g_caAppAudio.musicPlayer; music != nullptr && music->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
}

void seqStoryEnding::onCreate(void*)
{
    step = nextStep = 0;
    frames = 0;
    tStart = -1;
    ghost = cGhostResource::pApplication;
    // The replay race keeps the recording of the race just run instead of loading a demo ghost.
    savedReplaySource = g_raceReplaySource;
    g_raceReplaySource = kKEEP_RECORDING;
    // Without a recording the selector is cleared, and tickAnalyze then goes straight on.
    if (ghost != nullptr)
        selector.initialize(ghost, kRACE_LENGTH_MS, kMIN_SCENE_MS);
    else
        selector.terminate();
    tasks.initialize();
    const cSystem* machine = cSystem::_pInstance;
    roll.initialize(!machine || machine->isEnglish());
    stopMusic();
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setStretchCombinerFlag(renderer->getStretchCombinerFlag() | kSTRETCH_FLAG);
    seq_common::setLamps(kLAMPS, 0);
}

void seqStoryEnding::stepReplayClock()
{
    // The clock reports when it has moved to another scene of the recording; the camera is told to
    // cut so that it does not carry its movement across the jump.
    if (seq_replay::stepReplayClock(*race, selector)) {
        ++cuts;
        if (camera != nullptr)
            camera->cutFlag = true;
    }
}

void seqStoryEnding::onTick(void*)
{
    if (_ended)
        return;
    // Handlers write nextStep, so a new step begins at the following tick.
    step = nextStep;
    // The clock moves before the race ticks below, so the race runs on this tick's time.
    if (step > 3 && race != nullptr && loaded)
        stepReplayClock();
    switch (step) {
    case 0: nextStep = 1; break;
    case 1: tickAnalyze(); break;
    case 2: tickInitialize(); break;
    case 3: tickWait(); break;
    case 4: tickRace(); break;
    case 5: tickFadeOut(); break;
    default: break;
    }
    // tickFadeOut may just have ended the scene, in which case race, roll and tasks are left
    // alone.
    if (_ended)
        return;
    if (step > 3 && race != nullptr && loaded)
        race->tick();
    // tStart is still -1 before step 2; tickInitialize sets it earlier in this same tick, so the
    // roll begins at about 0 ms.
    if (step >= 2)
        roll.tick(long(cTimer::now() - tStart));
    tasks.tick();
}

void seqStoryEnding::tickAnalyze()
{
    if (ghost == nullptr) {
        nextStep = 2;
        return;
    }
    // The analysis is spread over ticks. The time is checked after each call, so at least one call
    // is made per tick even when that call alone uses up the budget.
    const int64_t begin = race_ctx::microTime();
    for (;;) {
        const int32_t s = selector.analyze();
        if (s == cGhostSelector::STATE_CHOSEN || s == cGhostSelector::STATE_NOTHING) {
            nextStep = 2;
            return;
        }
        if (race_ctx::microTime() - begin > kANALYSIS_BUDGET_US)
            return;
    }
}

void seqStoryEnding::destroyGameSession()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* finished = session != nullptr ? session->getRace() : nullptr;
    if (finished == nullptr)
        return;
    // Only the race the recording holds is carried: its course, and a car model for each
    // recorded car. Anything else is destroyed whole, its combiner split back first.
    const cCourse* course = finished->getCourse();
    const int32_t cars = recordedCars();
    // All of it or none: with two recorded cars, a race of one actor, another course code or one
    // missing model means nothing is carried.
    bool carry = ghost != nullptr && course != nullptr && course->isCreated()
                 && uint32_t(course->getCourseCode()) == ghost->header.courseCode
                 && finished->getActorCount() == cars;
    for (int32_t i = 0; carry && i < cars; ++i)
        carry = finished->getActor(i) != nullptr && finished->getActor(i)->carModel != nullptr;
    if (carry) {
        gsback.course = finished->takeCourse();
        for (int32_t i = 0; i < cars; ++i) {
            cActor* actor = finished->getActor(i);
            cCarModel* model = actor->carModel;
            // Taken out of the actor before destroyRace, so that the race no longer holds a model
            // that gsback now keeps.
            actor->carModel = nullptr;
            // Back on the car's own specular map, should the race have left them sharing one.
            model->postCommand(cCarModel::kCOMMAND_ID_SET_SPECULAR_MAP_INDEX, uint32_t(i), 0);
            // The posted command is carried out now, while the model is between races.
            model->processAllCommands();
            // The race's exit forced the lights off; the replay's night drives with them again.
            model->setEnableDrawConeLight(true);
            gsback.models[i] = model;
        }
        gsback.combiner = finished->getTextureCombiner();
        gsback.ownsCombiner = finished->ownsTextureCombiner();
        gsback.combined = gsback.combiner != nullptr;
        // The finished race gives up the combiner, and the ownership flag travels with it in
        // gsback.
        finished->setTextureCombiner(nullptr, false);
        nuvo::Platform::printf("[seqStoryEnding] the finished race's course %08lx, %d car models and "
                               "texture combiner carried over\n",
                               static_cast<unsigned long>(ghost->header.courseCode), int(cars));
    }
    session->destroyRace();
}

// Frees whatever gsback still holds; pieces handed to the new race were set to null there. The
// combiner is deleted only when it was owned.
void seqStoryEnding::releaseCarried()
{
    for (cCarModel*& model : gsback.models) {
        if (model != nullptr && g_actorHooks.pDeleteModel != nullptr)
            g_actorHooks.pDeleteModel(model);
        model = nullptr;
    }
    delete gsback.course;
    gsback.course = nullptr;
    if (gsback.ownsCombiner)
        delete gsback.combiner;
    // This also clears the combined flag, which is why tickInitialize copies it beforehand.
    gsback = GSBACK{};
}

// Moves each carried piece into the new race and clears its gsback pointer at once, so that the
// later releaseCarried cannot free something the race uses. On failure, what was not handed over
// stays in gsback for that call.
bool seqStoryEnding::createGameSession()
{
    cGameSession* session = cGameSession::_pInstance;
    if (session == nullptr || ghost == nullptr)
        return false;
    const long code = long(ghost->header.courseCode);
    if (!session->createRace(code, cGameSession::SESSION_MODE_STORY_ENDING,
                             cGameSession::GAME_OPTION_NONE, gsback.combiner))
        return false;
    race = session->getRace();
    if (gsback.combiner != nullptr) {
        race->setTextureCombiner(gsback.combiner, gsback.ownsCombiner);
        gsback.combiner = nullptr;
        gsback.ownsCombiner = false;
    }
    // A carried course only has its core made again; otherwise the recording's course is created
    // from its code.
    if (gsback.course != nullptr) {
        race->adoptCourse(gsback.course);
        gsback.course = nullptr;
        race->createCourseCore();
    } else {
        race->createCourse(ghost->header.courseCode, false);
    }
    // By now course and combiner belong to the race and go with it; the car models are still in
    // gsback.
    if (race->getCourse() == nullptr || !race->getCourse()->isCreated()) {
        nuvo::Platform::printf("[seqStoryEnding] the recording's course %08lx cannot be made: the "
                               "song and the roll play over black\n",
                               static_cast<unsigned long>(ghost->header.courseCode));
        race->exit();
        session->destroyRace();
        race = nullptr;
        return false;
    }
    const int32_t cars = recordedCars();
    for (int32_t i = 0; i < cars; ++i) {
        cGhostCharacter& c = characters[i];
        c.currentCar.init();
        c.setPlayerInfo(&ghost->header.info[i]);
        c.avatarTexture = ghost->avatarTexture[i];
        // The recorded set-up is written last, over whatever the calls before it left in
        // currentCar.
        c.currentCar = ghost->header.spec[i];
        actors[i] = new cActor(&c, new cGhostCar(ghost, i));
        // A carried model draws the recorded car's set-up; the finished race's driver is gone.
        if (cCarModel* model = gsback.models[i]) {
            // The model is pointed at the set-up in characters, which therefore has to stay in
            // place while the model is drawn.
            model->carSpec = c.getCurrentCar();
            actors[i]->carModel = model;
            gsback.models[i] = nullptr;
        }
        race->addActor(i, actors[i]);
    }
    // Runs once all actors have been added.
    race->initCarProgram();
    return true;
}

// The order matters: the finished race must be gone before a new one is created in the same
// session, and the leftovers can be freed only after the new race has taken its share.
void seqStoryEnding::tickInitialize()
{
    destroyGameSession();
    combinedCarried = gsback.combined;
    if (createGameSession()) {
        camera = new cSuperPlayCamera;
        camera->initialize(race->getCourse(), actors[0], actors[1]);
        cSuperPlayCamera* director = camera;
        cameraSlot = registerCamera(director);
        if (cameraSlot < 0)
            camera = nullptr;
        showCamera(cameraSlot);
        for (int32_t i = 0; i < recordedCars(); ++i)
            actors[i]->modelHidden = 0;
    }
    // What the rebuilt race did not take (it could not be made) goes now.
    releaseCarried();
    // Started whether or not a race could be made. tStart is taken right after it, so the roll and
    // the black time are measured from the start of the song.
    seq_common::playMusic(kSONG);
    frames = 0;
    tStart = cTimer::now();
    nextStep = 3;
}

// Polled by tickWait until it returns true. The course is waited for first, then the car models;
// with no race there is nothing to load and it is true at once.
bool seqStoryEnding::tickLoad()
{
    if (race == nullptr || loaded)
        return true;
    cCourse* course = race->getCourse();
    if (course != nullptr && !course->waitCreateAsyncModel())
        return false;
    for (int32_t i = 0; i < recordedCars(); ++i) {
        // Updating a waiting model works off its pending commands. The early return means one such
        // model is handled per tick.
        cCarModel* model = actors[i] != nullptr ? actors[i]->carModel : nullptr;
        if (model != nullptr && !model->isCompletedLoading()
            && model->getUnprocessedCommandNumber() > 0) {
            model->update(nullptr);
            return false;
        }
    }
    // Carried models are drawn from the atlas they were combined into in the finished race.
    if (!combinedCarried) {
        race->combineTexture();
        race->combineCarObject();
    }
    // Reached once, since loaded short-circuits later calls.
    initEffect(race, course);
    loaded = true;
    return true;
}

void seqStoryEnding::tickWait()
{
    const bool ready = tickLoad();
    const int32_t now = cTimer::now();
    // Both conditions must hold: fast loading still shows black for kBLACK_MS, and slow loading
    // extends it.
    if (!ready || now - tStart <= kBLACK_MS)
        return;
    nextStep = 4;
    if (race != nullptr) {
        // The clock is set to zero race time before the race is declared ready.
        race->setClock(now, 0);
        race->setState(cRace::RACE_STATE_READY);
        race->raceReady();
    }
    tasks.addTail(new cTaskFadeIn);
}

void seqStoryEnding::tickRace()
{
    ++frames;
    // START and the music status are both ignored for the first frames.
    if (frames <= kSKIP_AFTER_FRAMES)
        return;
    const int32_t status = musicStatus();
    const bool skipped = (seq_common::pressedKeys() & cUi::KEY_START) != 0;
    if (skipped || status == ADXT_STAT_STOP || status == ADXT_STAT_PLAYEND || status == 6) {
        // A run's log tells a skipped ending from one its song ended.
        nuvo::Platform::printf("[seqStoryEnding] %s at frame %d; the fade-out follows\n",
                               skipped ? "skipped by START" : "the song ended", int(frames));
        nextStep = 5;
        // frames changes its meaning here, from counting up the replay to counting down the
        // fade-out.
        frames = kFADE_OUT_FRAMES;
        tasks.addTail(new cTaskFadeOut);
    }
}

void seqStoryEnding::tickFadeOut()
{
    // Tested before the decrement, so the value 0 still gets a tick: a start of 2 waits at 2, 1
    // and 0 and ends on the fourth tick, at -1.
    const bool over = frames < 0;
    --frames;
    if (!over)
        return;
    termEffect();
    result = 0;
    _ended = true;
    kill();
}

void seqStoryEnding::onUpdate(void*)
{
    if (step >= 4 && race != nullptr && loaded) {
        race->update();
        const cCourse* course = race->getCourse();
        const uint32_t code = course != nullptr ? uint32_t(course->getCourseCode()) : 0;
        // Both must hold; a dry night or a wet day keeps the ordinary shadows.
        const bool wetNight = isWet(code) && isNight(code);
        for (int32_t i = 0; i < recordedCars(); ++i) {
            cCarModel* model = actors[i] != nullptr ? actors[i]->carModel : nullptr;
            if (model == nullptr)
                continue;
            if (wetNight) {
                model->setEnableClipShadow(true);
                model->setEnableDrawShadow(false);
            } else {
                model->setEnableDrawShadow(true);
            }
            model->enableDrawSpecularMap = true;
        }
        // Follows the race update, so the effects work from this frame's cars.
        updateEffect(race);
    }
    tasks.update();
}

void seqStoryEnding::onDraw(void*)
{
    float w = 0.0f, h = 0.0f;
    endingWindowSize(w, h);
    // tickWait leaves step 3 only after tickLoad succeeded, so from step 4 on a race that exists
    // is also loaded.
    if (step >= 4 && race != nullptr && loaded)
        drawReplay(true);
    else if (step <= 3 || race == nullptr)
        endingBlackRectangle(0.0f, 0.0f, w, h, 255, 0.5f, false);
    // Drawing order sets the layers: picture or black, then the roll, then the fades over both,
    // and last the bars at top and bottom.
    roll.draw();
    tasks.draw();
    endingBlackRectangle(0.0f, 0.0f, w, kBAR_HEIGHT, 255, 0.9998f, false);
    endingBlackRectangle(0.0f, h - kBAR_HEIGHT, w, h, 255, 0.9998f, false);
}

void seqStoryEnding::releaseRace()
{
    // The camera was set up with the race's course and actors, so it leaves its channel before
    // they go.
    removeCamera(cameraSlot);
    camera = nullptr;
    termEffect();
    if (race != nullptr) {
        race->exit();
        // The session destroys the race only if it still holds this one; another race is left
        // alone.
        if (cGameSession* session = cGameSession::_pInstance; session && session->getRace() == race)
            session->destroyRace();
        race = nullptr;
    }
    // The actors were handed to the race by addActor, so the pointers are cleared here without
    // deleting.
    actors[0] = actors[1] = nullptr;
}

void seqStoryEnding::onExit(void*)
{
    seq_common::lampsOff();
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setStretchCombinerFlag(renderer->getStretchCombinerFlag() & ~kSTRETCH_FLAG);
    releaseRace();
    // A skipped ending leaves the song playing through the fade-out; this is where it stops.
    stopMusic();
    selector.terminate();
    tasks.terminate();
    roll.terminate();
    // Restored after releaseRace, so the replay race has the replaced setting for its whole life.
    g_raceReplaySource = savedReplaySource;
}
