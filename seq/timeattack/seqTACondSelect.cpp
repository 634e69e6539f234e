/*
 * Runs the time attack's selection as a state machine: wait for the ranking update, load the
 * screen, choose course, direction, weather and time, fade out, build the race and wait for its
 * models. onTick drives it, and tickState hands each frame to the current state's method. Each
 * choice list is created when its step opens and kept until onExit, so the existing lists show how
 * far the player has come and their cursors later form the course code. An incoming match can
 * break in from the course step up to the model wait. The sequence ends with result 0 when the
 * race is ready and -1 otherwise.
 */
#include "seq/timeattack/seqTACondSelect.h"

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/RaceSound.h"
#include "race/base/cRace.h"
#include "race/record/cTimeRecord.h"
#include "seq/ranking/seqUpdateRankTable.h"
#include "seq/timeattack/TimeAttackRules.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloBGMSelect.h"
#include "ui/screens/cVeloCourseSelectTA.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

constexpr uint32_t kCS_PREV = cUi::KEY_UP;
constexpr uint32_t kCS_NEXT = cUi::KEY_DOWN;
constexpr uint32_t kCS_DECIDE = cUi::KEY_START | cUi::KEY_GAS;

// Compares by difference and is strict: a deadline of 1000 is still open at 1000 and past at 1001.
bool csPast(int32_t time)
{
    return int32_t(cTimer::now() - time) > 0;
}

cVeloMessageDialog* csMessage()
{
    cVeloManager* layouts = cVeloManager::get();
    return layouts ? layouts->messageDialog : nullptr;
}

cRace* csRace()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session ? session->getRace() : nullptr;
}

// Gives null when the session, its data manager or the current player is missing, so callers need
// only one check.
cPlayerData* csRecord()
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayerDataManager* manager = session ? session->getPlayerDataManager() : nullptr;
    return manager ? manager->current : nullptr;
}

} // namespace

// A replaceable factory for the child sequence that updates the rankings; when it is null,
// onCreate starts no update and does not wait for one.
seqTACondSelect::RankingMaker seqTACondSelect::makeRankingUpdate = &seqUpdateRankTable::make;

// Frees whatever onExit has not already freed. onExit sets the pointers it deletes to null, so
// nothing is deleted twice. The time display goes back through disposeTimeLeft instead of delete.
seqTACondSelect::~seqTACondSelect()
{
    delete courseList;
    delete directionList;
    delete weatherList;
    delete timeList;
    delete music;
    delete select;
    if (timeLeft)
        disposeTimeLeft(timeLeft);
}

void seqTACondSelect::makeName()
{
    setName("TACondSelect");
}

// Goes negative once the deadline has passed, which is why the displays hold it at 0.
int32_t seqTACondSelect::msLeft() const
{
    return int32_t(deadline - cTimer::now());
}

const cCourseData* seqTACondSelect::currentCourse() const
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    if (!courses || !courseList || courseList->getSize() == 0)
        return nullptr;
    // The cursor counts listed courses, while the database also holds hidden ones, so courseRecord
    // translates between them. If record 1 is hidden, cursor 1 stands for record 2.
    const long cursor = courseList->getCursor();
    if (cursor < 0 || size_t(cursor) >= courseRecord.size())
        return nullptr;
    return courses->get(courseRecord[size_t(cursor)]);
}

uint32_t seqTACondSelect::packedChoice() const
{
    // The cast turns a negative cursor into a huge number, so this one comparison rejects both
    // ends of the range.
    const long course = courseList && size_t(courseList->getCursor()) < courseRecord.size()
                            ? courseRecord[size_t(courseList->getCursor())]
                            : 0;
    ta_rules::Step entered = ta_rules::STEP_COURSE;
    // Tested from the last step back to the first, because the earlier lists still exist when a
    // later one is open.
    if (timeList)
        entered = ta_rules::STEP_TIME;
    else if (weatherList)
        entered = ta_rules::STEP_WEATHER;
    else if (directionList)
        entered = ta_rules::STEP_DIRECTION;
    return ta_rules::packedChoice(entered, uint32_t(course),
                                  directionList ? uint32_t(directionList->getCursor()) : 0,
                                  weatherList ? uint32_t(weatherList->getCursor()) : 0,
                                  timeList ? uint32_t(timeList->getCursor()) : 0);
}

void seqTACondSelect::onCreate(void*)
{
    courseList = new TACourseSelecter;
    if (const cCourseDB* courses = cCourseDB::_pInstance) {
        for (size_t i = 0; i < courses->records.size() && i < size_t(cCourseDB::kMAX_COURSES); ++i) {
            const cCourseData& record = courses->records[i];
            if (record.courseType == cCourseData::kCOURSE_TYPE_HIDDEN)
                continue;
            // A course without a first model file is still listed, but disabled. courseRecord must
            // get an entry for every item added, or cursor and record would drift apart.
            courseList->addItem(record.name, nullptr, record.modelSets[0].files[0][0] != '\0');
            courseRecord.push_back(int32_t(i));
        }
    }
    // Starts on the first enabled course; if none is enabled the cursor stays where the list put
    // it.
    for (long i = 0; i < courseList->getSize(); ++i) {
        if (courseList->getItem(i)->enable) {
            courseList->setCursor(i);
            break;
        }
    }
    cVeloPackManager* packs = cVeloPackManager::get();
    // The entry pack and its music are started only when no pack is current, so a screen that is
    // already up carries on unbroken.
    if (packs && packs->getCurrentType() == cVeloPackManager::AP_NONE) {
        packs->setCurrent(cVeloPackManager::AP_ENTRY);
        if (cVeloEntryPack* entry = packs->getEntryPack()) {
            entry->initialize();
            entry->startBackEffect();
        }
        seq_common::playMusic("SONG:SELECT02");
    }
    entryPack = packs ? packs->getEntryPack() : nullptr;
    if (entryPack)
        entryPack->startCourseSelect();
    select = new cVeloCourseSelectTA;
    select->initialize();
    select->requestLoad();
    music = new cVeloBGMSelect;
    cSequenceManager* manager = cSequenceManager::_pInstance;
    // Waits only if the child was really registered. After a failed registration no termination
    // would arrive to clear the flag, and the sequence would hang in its first state.
    if (makeRankingUpdate && manager && manager->regist(makeRankingUpdate(), slot) >= 0)
        waitingForRankings = true;
    if (cVeloMessageDialog* message = csMessage()) {
        message->set(rscDialogMessages::update_ranking());
        message->start();
    }
    changeState(STATE_WAIT_RANKINGS);
    // The message stays up at least this long, even when the update finishes sooner.
    deadline = cTimer::now() + kRANKING_MESSAGE_MS;
}

// Clears the wait only in the ranking state, so a child ending later has no effect.
void seqTACondSelect::childTerminationHandler(long, long)
{
    if (state == STATE_WAIT_RANKINGS)
        waitingForRankings = false;
}

// Leaving the ranking state takes both the child's end and the message time. The match check comes
// before tickState, so an interrupted frame does no more work for the old step. The range tests
// depend on the order of the state values.
void seqTACondSelect::onTick(void*)
{
    if (!waitingForRankings) {
        if (state == STATE_WAIT_RANKINGS) {
            if (csPast(deadline)) {
                if (cVeloMessageDialog* message = csMessage())
                    message->end();
                changeState(STATE_LOADING);
            }
        } else if (state >= STATE_COURSE && state <= STATE_WAIT_MODELS) {
            const cGameSession* session = cGameSession::_pInstance;
            if (session && session->isIncomingMatch()) {
                interrupted = true;
                // The incoming state's work runs in this frame.
                state = nextState = STATE_INCOMING;
                // tickIncoming does its setup only at count 0, so the count has to restart along
                // with the state.
                stateCount = 0;
            }
        }
    }
    tickState();
    // Skipped while the screen is still loading and while the incoming match message is shown.
    if ((state >= STATE_COURSE && state <= STATE_WAIT_MODELS) || state == STATE_END) {
        select->update(packedChoice());
        music->tick();
    }
    ++stateCount;
}

void seqTACondSelect::tickState()
{
    switch (state) {
    case STATE_LOADING:
        if (!select->isCompletedLoad()) {
            select->updateLoadResource();
            break;
        }
        select->createEffect();
        changeState(STATE_COURSE);
        break;
    case STATE_COURSE: tickCourse(); break;
    case STATE_DIRECTION:
        if (tickStep(directionList))
            onStepDecided();
        break;
    case STATE_WEATHER:
        // Runs before the input is read, so a cursor move made in this frame shows its records in
        // the next one.
        passRecords();
        if (tickStep(weatherList))
            onStepDecided();
        break;
    case STATE_TIME:
        if (tickStep(timeList))
            onStepDecided();
        break;
    case STATE_DECIDED: tickDecided(); break;
    case STATE_BUILD: buildRace(); break;
    case STATE_WAIT_MODELS: tickModels(); break;
    case STATE_INCOMING: tickIncoming(); break;
    case STATE_END: kill(); break;
    default: break;
    }
}

// The first frame sets up the step. After that a cursor move comes before a decision, and running
// out of time decides for the course under the cursor.
void seqTACondSelect::tickCourse()
{
    const int32_t now = cTimer::now();
    if (stateCount == 0) {
        seq_common::setLamps(kLAMP_MASK);
        if (entryPack)
            entryPack->setHeadLineName(19, false);
        select->start();
        deadline = now + kCOURSE_MS;
        decideLock = now + kDECIDE_LOCK_MS;
        warning.restart();
        // Created once and then kept for the later steps, which only update its seconds.
        if (!timeLeft)
            timeLeft = createTimeLeft(false);
        music->start(0);
    }
    // Whole seconds, rounded down: 9999 ms shows 9, and the last second shows 0.
    if (timeLeft)
        timeLeft->shownSeconds = msLeft() > 0 ? msLeft() / 1000 : 0;
    const uint32_t pressed = seq_common::pressedKeys();
    if (!csPast(deadline) && (pressed & (kCS_PREV | kCS_NEXT))) {
        if (pressed & kCS_PREV)
            courseList->prev();
        else
            courseList->next();
        // Moves the lock to the present, so a course cannot be decided in the same instant it
        // comes under the cursor.
        decideLock = now;
        seq_common::playEffect("SE:CURSOR_MOVE");
        select->cursor = int32_t(courseList->getCursor());
        if (const cCourseData* course = currentCourse())
            music->changePreset(course->songForDay);
        return;
    }
    if (ta_rules::decideAllowed(now, decideLock) && ((pressed & kCS_DECIDE) || csPast(deadline))) {
        if (entryPack)
            entryPack->startRoute();
        select->startRoute();
        const cCourseData* course = currentCourse();
        directionList = new TACourseDirSelecter;
        // The order matters, because the cursor goes into the course code as the direction: 0 for
        // the first name, 1 for the second, which thresholdIndex reads as reverse.
        directionList->addItem(course ? course->dirNames[0] : nullptr, nullptr, true);
        directionList->addItem(course ? course->dirNames[1] : nullptr, nullptr, true);
        seq_common::playEffect("SE:KETTEI_NORM");
        deadline = now + kSTEP_MS;
        warning.restart();
        changeState(STATE_DIRECTION);
        return;
    }
    if (warning.tick(msLeft()))
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
}

// Handles one frame of the direction, weather or time step and returns true once the choice is
// made, by key or by timeout. Unlike the course step it has no decide lock. A move in the same
// frame as a decide key wins, and the decision is dropped.
bool seqTACondSelect::tickStep(tSelecter<char*>* list)
{
    if (stateCount == 0)
        seq_common::setLamps(kLAMP_MASK);
    if (timeLeft)
        timeLeft->shownSeconds = msLeft() > 0 ? msLeft() / 1000 : 0;
    const uint32_t pressed = seq_common::pressedKeys();
    if (!csPast(deadline) && (pressed & (kCS_PREV | kCS_NEXT))) {
        if (pressed & kCS_PREV)
            list->prev();
        else
            list->next();
        seq_common::playEffect("SE:CURSOR_MOVE");
        select->cursor = int32_t(list->getCursor());
        // Only the time step changes the song, since a course has one for day and one for night.
        if (list == timeList)
            if (const cCourseData* course = currentCourse())
                music->changePreset(list->getCursor() == 0 ? course->songForDay : course->songForNight);
        return false;
    }
    if ((pressed & kCS_DECIDE) || csPast(deadline))
        return true;
    if (warning.tick(msLeft()))
        seq_common::playEffect("SE:TIME_ALEAT_LIGHT");
    return false;
}

// Opens the step after the one just decided. It tells them apart by state, so it must be called
// before the state changes. Every step gets a fresh deadline and warning.
void seqTACondSelect::onStepDecided()
{
    const int32_t now = cTimer::now();
    seq_common::playEffect("SE:KETTEI_NORM");
    deadline = now + kSTEP_MS;
    warning.restart();
    if (state == STATE_DIRECTION) {
        if (entryPack)
            entryPack->startWeather();
        select->startWeather();
        weatherList = new TAWeatherSelecter;
        // The cursor becomes the weather in the course code, and thresholdIndex takes any value
        // but 0 as rain, so dry has to come first.
        weatherList->addItem("dry", nullptr, true);
        weatherList->addItem("rain", nullptr, true);
        changeState(STATE_WEATHER);
    } else if (state == STATE_WEATHER) {
        if (entryPack)
            entryPack->startTime();
        select->startTime();
        timeList = new TATimeSelecter;
        // Night has to be item 1, because buildRunRecord marks a night run when the time in the
        // code equals 1.
        timeList->addItem("day", nullptr, true);
        timeList->addItem("night", nullptr, true);
        changeState(STATE_TIME);
    } else {
        select->end();
        if (timeLeft)
            timeLeft->eraseTimer();
        music->stop();
        changeState(STATE_DECIDED);
    }
}

// Looks up the records for the course, direction and weather under the cursors and hands them to
// the screen. The time is not chosen yet, so the code carries 0 for it. A record that cannot be
// looked up is passed as null.
void seqTACondSelect::passRecords()
{
    const cCourseData* course = currentCourse();
    if (!course || !directionList || !weatherList)
        return;
    // Indexing is in range here because currentCourse has already checked the same cursor.
    const uint32_t code = ta_rules::courseCode(uint32_t(courseRecord[size_t(courseList->getCursor())]),
                                               course->courseType, 0,
                                               uint32_t(weatherList->getCursor()),
                                               uint32_t(directionList->getCursor()));
    cSystem* machine = cSystem::_pInstance;
    cBackup* backup = machine ? machine->getBackup() : nullptr;
    cPlayerData* record = csRecord();
    const cCarSpec* car = record ? record->garage.getCar(record->garage.currentCar) : nullptr;
    const time_t updated = backup ? time_t(backup->getTenBestUpdateTime(0, code)) : 0;
    const cRanker* best = backup ? backup->getTenBestRecord(0, code, 0) : nullptr;
    const cRanker* carBest = backup && car ? backup->getCarBestRecord(0, code, car->carId) : nullptr;
    const cRecordData* own = nullptr;
    const cRecordData* ownCar = nullptr;
    const cGameSession* session = cGameSession::_pInstance;
    // The player's own times are looked up only when the session has a card mode; otherwise both
    // stay null.
    if (record && session && session->getCardMode() != cGameSession::CARD_MODE_NONE) {
        own = cTimeRecord(record).getRecord(code);
        const long race = cPlayerData::raceIndex(code);
        const long garageSlot = record->garage.currentCar;
        if (race >= 0 && race < cGarage::kNUM_RECORDS && garageSlot >= 0 && garageSlot < cGarage::kNUM_SLOTS)
            ownCar = &record->garage.records[garageSlot][race];
    }
    select->setRecord(updated, best, carBest, own, ownCar);
}

// Takes several frames: start the fade, wait for it, swap the entry pack for the loading screen,
// and only then go on to build.
void seqTACondSelect::tickDecided()
{
    cVeloManager* layouts = cVeloManager::get();
    if (stateCount == 0) {
        seq_common::lampsOff();
        if (layouts)
            layouts->FadeOut(kFADE_FRAMES);
    }
    // Acts one tick after the loading screen was started, so the screen is requested before
    // buildRace does its work in a single tick.
    if (loadingStarted) {
        changeState(STATE_BUILD);
        return;
    }
    if (layouts && !layouts->isFadeFinish())
        return;
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    // The pointer came from the pack just destroyed, so it must not be used again.
    entryPack = nullptr;
    if (layouts)
        layouts->startLoadingScreen(false);
    loadingStarted = true;
}

// Creates the course first, then the extra start time, the player's car as actor 0 and the car
// program. Without a course, race or session it ends with -1.
void seqTACondSelect::buildRace()
{
    const cCourseData* course = currentCourse();
    cRace* race = csRace();
    cGameSession* session = cGameSession::_pInstance;
    if (!course || !race || !session) {
        nuvo::Platform::printf("[seqTACondSelect] no course or no race to build; the selection ends\n");
        finish(-1);
        return;
    }
    builtCode = ta_rules::courseCode(uint32_t(courseRecord[size_t(courseList->getCursor())]),
                                     course->courseType, uint32_t(timeList->getCursor()),
                                     uint32_t(weatherList->getCursor()),
                                     uint32_t(directionList->getCursor()));
    race->createCourse(builtCode, true);
    seqTimeAttackMode::run.courseCode = builtCode;
    const cSystem* machine = cSystem::_pInstance;
    // Without a system object difficulty 2 is used, and without a setting for this course the
    // bonus is 0.
    const int32_t difficulty = machine ? machine->_config._nGameDifficulty : 2;
    const cGameDB* rules = cGameDB::_pInstance;
    const sCourseTimeSetting* setting = rules ? rules->getCourseTimeSetting(builtCode) : nullptr;
    race->setTimeLimitBonus(setting ? ta_rules::extraStartTimeMs(*setting, difficulty) : 0);
    session->setPlayerActorIndex(0);
    auto* car = new cTolvaCar(CAR_DRIVE_PLAYER, session->getOpponent());
    race->addActor(0, new cActor(session->getPlayer(), car));
    race->initCarProgram();
    modelDeadline = cTimer::now() + kMODEL_WAIT_MS;
    changeState(STATE_WAIT_MODELS);
}

// Polled each tick until the course model and then the car model are ready; a model that does not
// exist is not waited for. The deadline is checked first, so a stalled load still ends, with -1.
void seqTACondSelect::tickModels()
{
    cRace* race = csRace();
    if (!race) {
        finish(-1);
        return;
    }
    if (csPast(modelDeadline)) {
        nuvo::Platform::printf("[seqTACondSelect] the race's models did not load within %d ms\n",
                               kMODEL_WAIT_MS);
        if (cVeloManager* layouts = cVeloManager::get())
            layouts->stopLoadingScreen();
        finish(-1);
        return;
    }
    cCourse* courseObject = race->getCourse();
    cCourseModel* model = courseObject ? courseObject->getModel() : nullptr;
    if (model && !model->createPolling())
        return;
    const cActor* actor = race->getActor(0);
    if (cCarModel* carModel = actor ? actor->carModel : nullptr) {
        carModel->update(nullptr);
        // Finished loading is not enough: commands still queued on the model also hold the race
        // back.
        if (!carModel->isCompletedLoading() || carModel->getUnprocessedCommandNumber() != 0)
            return;
    }
    // Textures and car objects are combined only after both waits are over.
    race->combineTexture();
    race->combineCarObject();
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->stopLoadingScreen();
    finish(0);
}

// Announces the opponent, waits out kINCOMING_MS and ends the selection with -1. The match can
// arrive in the middle of the fade or the loading, so the fade is reset at the start and the
// loading screen is stopped only if it had been started.
void seqTACondSelect::tickIncoming()
{
    if (stateCount == 0) {
        if (cVeloManager* layouts = cVeloManager::get())
            layouts->FadeReset();
        if (cVeloMessageDialog* message = csMessage()) {
            message->set(rscDialogMessages::found_opponent());
            message->start();
        }
        seq_common::playEffect("SE:RIVAL_FOUND");
        deadline = cTimer::now() + kINCOMING_MS;
        seq_common::lampsOff();
    }
    if (!csPast(deadline))
        return;
    if (loadingStarted)
        if (cVeloManager* layouts = cVeloManager::get())
            layouts->stopLoadingScreen();
    finish(-1);
}

// Stores the result before the change of state; the sequence is killed when tickState runs
// STATE_END.
void seqTACondSelect::finish(int32_t code)
{
    result = code;
    changeState(STATE_END);
}

void seqTACondSelect::onExit(void*)
{
    seq_common::lampsOff();
    if (timeLeft) {
        timeLeft->eraseTimer();
        disposeTimeLeft(timeLeft);
        timeLeft = nullptr;
    }
    if (cRace* race = csRace())
        race->setMusicIndex(int32_t(music->getBGMIndex()));
    delete music;
    music = nullptr;
    delete courseList;
    courseList = nullptr;
    delete directionList;
    directionList = nullptr;
    delete weatherList;
    weatherList = nullptr;
    delete timeList;
    timeList = nullptr;
    delete select;
    select = nullptr;
    // After an incoming match the music is left playing.
    if (!interrupted)
        race_sound::stopMusic();
}
