/*
 * Runs each time attack screen as a child in the mode's slot. When a child ends,
 * childTerminationHandler reads its exit code against the current state and either starts the next
 * screen or ends the mode through finish. A retry takes a detour: restartRace resets the race and
 * arms a wait, and onTick polls the car models before it starts the race screen. The static run is
 * cleared by createRace, so it survives a retry but not a new course.
 */
#include "seq/timeattack/seqTimeAttackMode.h"

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "player/cGameSession.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "seq/SeqAppHooks.h"
#include "seq/timeattack/seqTAContinue.h"
#include "seq/timeattack/seqTACondSelect.h"
#include "seq/timeattack/seqTARace.h"
#include "seq/timeattack/seqTAResult.h"

namespace {

// Indexed by the STATE_ values, so the order must follow that enum; index 0 is a filler because
// the states begin at 1.
const char* const kSCREEN_NAMES[] = {"?", "seqTACondSelect", "seqTARace", "seqTAResult",
                                     "seqTAContinue"};

} // namespace

namespace {

cSequence* makeCondSelect(seqTimeAttackMode&)
{
    return new seqTACondSelect;
}
cSequence* makeRace(seqTimeAttackMode&)
{
    return new seqTARace;
}
cSequence* makeResult(seqTimeAttackMode&)
{
    return new seqTAResult;
}
cSequence* makeContinue(seqTimeAttackMode&)
{
    return new seqTAContinue;
}

} // namespace

const seqTimeAttackMode::Screens seqTimeAttackMode::kBUILT = {&makeCondSelect, &makeRace,
                                                              &makeResult, &makeContinue};
seqTimeAttackMode::Screens seqTimeAttackMode::screens = seqTimeAttackMode::kBUILT;
sTimeAttackRun seqTimeAttackMode::run;

seqTimeAttackMode::seqTimeAttackMode(int32_t gameOption) : option(gameOption) {}

void seqTimeAttackMode::makeName()
{
    setName("TimeAttackMode");
}

void seqTimeAttackMode::createRace(int32_t gameOption)
{
    // Cleared ahead of the session check, so an earlier run's record flags are gone even when no
    // race can be created.
    run = sTimeAttackRun{};
    run.record.init();
    cGameSession* session = cGameSession::_pInstance;
    if (!session)
        return;
    session->createRace(slot, cGameSession::SESSION_MODE_TIME_ATTACK,
                        cGameSession::GAME_OPTION(gameOption), nullptr);
}

void seqTimeAttackMode::onCreate(void*)
{
    seqAppSetPhaseMode(kPLAY_STATE);
    createRace(option);
    startScreen(STATE_COND_SELECT);
}

void seqTimeAttackMode::finish(int32_t code)
{
    result = code;
    kill();
}

// The state changes before the child is registered, because childTerminationHandler uses it to
// tell which screen ended. The maker is called only once both it and the manager are known to
// exist, so no screen is created without a taker.
bool seqTimeAttackMode::startScreen(int32_t screenState)
{
    Maker make = nullptr;
    switch (screenState) {
    case STATE_COND_SELECT:
        make = screens.condSelect;
        break;
    case STATE_RACE:
        make = screens.race;
        break;
    case STATE_RESULT:
        make = screens.result;
        break;
    case STATE_CONTINUE:
        make = screens.continueScreen;
        break;
    default:
        break;
    }
    cSequenceManager* manager = cSequenceManager::_pInstance;
    changeState(screenState);
    if (!make || !manager) {
        nuvo::Platform::printf("[seqTimeAttackMode] %s is not in the program; the mode ends\n",
                               kSCREEN_NAMES[screenState]);
        finish(0);
        return false;
    }
    if (manager->regist(make(*this), slot) < 0) {
        nuvo::Platform::printf("[seqTimeAttackMode] %s was refused; the mode ends\n",
                               kSCREEN_NAMES[screenState]);
        finish(0);
        return false;
    }
    // One line a screen: a run's output shows the mode's course (a retry skips the select).
    nuvo::Platform::printf("[seqTimeAttackMode] %s\n", kSCREEN_NAMES[screenState]);
    return true;
}

// Goes through all actors instead of stopping at the first unready model, so their loads advance
// together. Readiness is judged before the update: a model that completes during its update counts
// as ready only on the next call. Actors without a model hold nothing up.
bool seqTimeAttackMode::stepCarModels(cRace& race)
{
    bool ready = true;
    for (long i = 0; i < race.getActorCount(); ++i) {
        const cActor* actor = race.getActor(i);
        cCarModel* model = actor ? actor->carModel : nullptr;
        if (!model)
            continue;
        if (!model->isCompletedLoading() || model->getUnprocessedCommandNumber() != 0) {
            model->update(nullptr);
            ready = false;
        }
    }
    return ready;
}

// The state stays STATE_CONTINUE after this returns; onTick moves it to STATE_RACE once the models
// are ready.
void seqTimeAttackMode::restartRace()
{
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    if (!race) {
        nuvo::Platform::printf("[seqTimeAttackMode] retry without a race; the mode ends\n");
        finish(0);
        return;
    }
    race->reset();
    retryWaiting = true;
    retryDeadline = cTimer::now() + kMODEL_WAIT_MS;
}

void seqTimeAttackMode::onTick(void*)
{
    if (!retryWaiting)
        return;
    cGameSession* session = cGameSession::_pInstance;
    cRace* race = session ? session->getRace() : nullptr;
    if (!race) {
        retryWaiting = false;
        finish(0);
        return;
    }
    if (!stepCarModels(*race)) {
        // Tested only while a model is unready, so models that finish late still start the race.
        // With a reset at 1000 the deadline is 61000: at 61000 the difference is 0 and the wait
        // goes on, at 61001 the mode ends.
        if (int32_t(cTimer::now() - retryDeadline) > 0) {
            nuvo::Platform::printf("[seqTimeAttackMode] the car models did not load within %d ms; "
                                   "the mode ends\n",
                                   kMODEL_WAIT_MS);
            retryWaiting = false;
            finish(0);
        }
        return;
    }
    // Cleared before the race screen starts; left set, a later tick would start another one.
    retryWaiting = false;
    race->combineTexture();
    race->combineCarObject();
    race_sound::stopMusic();
    startScreen(STATE_RACE);
}

void seqTimeAttackMode::childTerminationHandler(long, long childResult)
{
    const int32_t code = int32_t(childResult);
    switch (state) {
    case STATE_COND_SELECT:
        if (code == -1)
            finish(-1);
        else
            startScreen(STATE_RACE);
        break;
    case STATE_RACE:
        if (code == -1)
            finish(-1);
        else
            startScreen(STATE_RESULT);
        break;
    case STATE_RESULT:
        // The result's own exit code is not looked at; the option alone decides whether the
        // continue screen follows.
        if (option != 0)
            finish(0);
        else
            startScreen(STATE_CONTINUE);
        break;
    case STATE_CONTINUE:
        if (code == CONTINUE_NEW_COURSE) {
            if (cGameSession* session = cGameSession::_pInstance)
                session->destroyRace();
            // The new race is the mode's own, even behind a versus mode.
            createRace(0);
            startScreen(STATE_COND_SELECT);
        } else if (code == CONTINUE_RETRY) {
            restartRace();
        } else {
            // CONTINUE_NONE and unknown answers end the mode.
            finish(0);
        }
        break;
    default:
        break;
    }
}

void seqTimeAttackMode::onExit(void*)
{
    if (cGameSession* session = cGameSession::_pInstance)
        session->destroyRace();
}
