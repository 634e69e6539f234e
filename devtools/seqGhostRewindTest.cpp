/*
 * Runs a developer tool as a state machine: onTick sends each tick to one handler, which either
 * stays or calls changeState for the next step. The selection states fill five selectors, and
 * tickLoadResource turns their choices into a course code, a race, an actor, a recording car and
 * up to three cameras. While driving, tickRace feeds the keys to the command menu and passes a
 * fired rewind to the car; afterwards the stored frames are saved and replayed. stepWord is shared
 * between states, first as a step flag and later as a deadline, so a state that uses it must find
 * it set by the one before. onExit takes everything down in dependency order.
 */
#include "devtools/seqGhostRewindTest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "app/base/cTimer.h"
#include "app/cPrimitive.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "devtools/DevCamera.h"
#include "devtools/DevToolRegistry.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/X11proc.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/effect/cEffStartCount.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "race/view/cSuperPlayCamera.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVeloGamePack.h"

namespace {

// The registrar's constructor runs during static initialisation, so nothing refers to this object
// by name. The factory makes a fresh object for a run, which matters because onCreate does not
// reset ended, tickCount or digits.
const DevToolRegistrar kGhostRewindTool(24, "seqResetYourLife",
                                        []() -> cSequence* { return new seqResetYourLife; });

constexpr uint32_t kLOADING_SCREEN = 4; // the 2D screen's scene manager
constexpr float kLOADING_Z = 0.5f;
// The loading frame in drawLoading uses the literal 642, this width plus a 2 pixel margin, so a
// change here must be carried over there.
constexpr float kBAR_WIDTH = 640.0f;

// Builds a zeroed spec and copies the part codes in order, then closes the list with the end mark.
// The parts array needs room for the codes plus that mark: the longest row in the table has nine
// codes and so fills ten slots. An empty list puts the mark in slot 0.
cCarSpec makeSpec(uint16_t carId, uint16_t colour, uint16_t tuning, uint32_t attributes,
                  cNumberPlate plate, std::initializer_list<uint16_t> parts)
{
    cCarSpec s{};
    s.carId = carId;
    s.bodyColor = colour;
    s.tuning = tuning;
    s.carFlag = attributes;
    s.plate = plate;
    int i = 0;
    for (uint16_t p : parts)
        s.parts[i++] = p;
    s.parts[i] = cCarSpec::kLIST_END;
    return s;
}

// The pack may be missing, because there is no manager or because the manager has no game pack, so
// callers test the result before use.
cVeloGamePack* gamePack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs != nullptr ? packs->getGamePack() : nullptr;
}

} // namespace

// The six cars: name, then the car spec in its field order (the flags word is the tuning word:
// bit 15 the manual gearbox).
const seqResetYourLife::sCarSpecRow seqResetYourLife::carSpecTbl[7] = {
    {"KR16T", makeSpec(0x0000, 2, 0x8000, 0x00005417, {25, 42, 58, 58909},
                       {0x7C01, 0x0002, 0xFE16, 0xFE10, 0x4804, 0x8D02})},
    {"RV3S", makeSpec(0x0301, 3, 0x8000, 0x00011433, {41, 23, 36, 85295},
                      {0xFE07, 0x8C06, 0x4808, 0xFE10, 0x6C09, 0x8D06, 0x7C06, 0x0002})},
    {"RW3S", makeSpec(0x0300, 5, 0x8000, 0x00015422, {34, 39, 57, 87229},
                      {0x0009, 0xFE05, 0x8C02, 0xFE0D, 0x6C03, 0x4804, 0x8D05, 0x7C01})},
    {"LYNX", makeSpec(0x0500, 3, 0x8000, 0x00015622, {21, 30, 55, 88325},
                      {0x7C05, 0x0007, 0xFE09, 0x8C01, 0xFE0A, 0x6C01, 0x4802, 0x8D04})},
    {"GZR32", makeSpec(0x0100, 4, 0x8000, 0x00013316, {45, 27, 37, 77759},
                       {0x7C08, 0x000C, 0xFE07, 0x6C06, 0x4803, 0x8D03})},
    {"HQ1", makeSpec(0x0203, 3, 0x8000, 0x00013316, {29, 15, 334, 13946},
                     {0x7C07, 0x000F, 0x4408, 0x8C02, 0x6406, 0x6C06, 0x4803, 0x8D01, 0xFE07})},
    {nullptr, {}},
};

// Static, so the alternation carries on from one run of the tool to the next. It starts at 0 and
// is flipped before use, so the first run shows picture 1.
int32_t seqResetYourLife::loadingId = 0;

seqResetYourLife::cSelectee::cSelectee(const char* text)
{
    // A null text becomes an empty name, and a text longer than 63 characters is cut to fit with
    // its terminator.
    std::snprintf(name, sizeof name, "%s", text != nullptr ? text : "");
}

seqResetYourLife::cMenuCmd::cMenuCmd(const char* text)
{
    std::snprintf(name, sizeof name, "%s", text != nullptr ? text : "");
}

// The cursor moves before decide is looked at, so a tick with both down and decide takes the item
// moved to. Up and down in the same tick cancel out.
bool seqResetYourLife::cSelector::tick(uint32_t trigger)
{
    const int32_t n = count();
    if (n <= 0)
        return false;
    // Adding n keeps the left side of the remainder from going negative: with 3 items and the
    // cursor at 0, up gives (3 + 0 - 1) % 3 = 2, and down from 2 gives (3 + 2 + 1) % 3 = 0.
    if ((trigger & kKEY_UP) != 0)
        cursor = (n + cursor - 1) % n;
    if ((trigger & kKEY_DOWN) != 0)
        cursor = (n + cursor + 1) % n;
    if ((trigger & kKEY_DECIDE) == 0)
        return false;
    chosen = cursor;
    return true;
}

// Null until something has been decided, since chosen starts at -1. The item belongs to the
// selector, so the pointer dies when the selector is reset.
const seqResetYourLife::cSelectee* seqResetYourLife::cSelector::chosenItem() const
{
    return chosen >= 0 && chosen < count() ? items[size_t(chosen)].get() : nullptr;
}

seqResetYourLife::seqResetYourLife() : character(int32_t(kDRIVER_ID), "SIMPLE") {}

// Covers an object destroyed without onExit. After onExit it does nothing, because the release
// leaves both pointers null.
seqResetYourLife::~seqResetYourLife()
{
    releaseLoadingPicture();
}

void seqResetYourLife::makeName()
{
    setName("ResetYourLife");
}

// Without a UI input object this reads as no key pressed, so the state handlers need no check of
// their own.
uint32_t seqResetYourLife::trigger() const
{
    const cUi* ui = cUi::pInstance;
    return ui != nullptr ? ui->_ulTrigger : 0;
}

uint32_t seqResetYourLife::held() const
{
    const cUi* ui = cUi::pInstance;
    return ui != nullptr ? ui->_ulStatus : 0;
}

// Only marks the tool as ended and asks the sequence to die; the teardown is left to onExit. The
// flag matters because the current tick is still running: onTick checks it before touching the
// race, and later ticks return at once.
void seqResetYourLife::end()
{
    ended = true;
    kill();
}

// Returns normally to its caller, so a handler has to return right after calling it instead of
// going on with the object it failed to get.
void seqResetYourLife::fail(const char* text)
{
    message = text;
    nuvo::Platform::printf("[seqResetYourLife] %s\n", text);
    end();
}

// The unchecked cast holds because onCreate puts a cMenuCmdRewind in first. Another command placed
// before it would break this.
seqResetYourLife::cMenuCmdRewind* seqResetYourLife::rewindCommand() const
{
    return commands.empty() ? nullptr : static_cast<cMenuCmdRewind*>(commands.front().get());
}

// Packs direction from bit 28, weather in bits 24 to 27, time in 20 to 23, course type in 16 to 19
// and the number in the low 8 bits. Backward, Wet, Day, type 1, number 5 gives 0x11010005.
// Direction is not masked; the selector supplies 0 or 1.
uint32_t seqResetYourLife::makeCourseCode(const cCourseData& course, int32_t direction,
                                          int32_t time, int32_t weather)
{
    return uint32_t(direction) << 28 | (uint32_t(weather) & 0xFu) << 24
           | (uint32_t(time) & 0xFu) << 20 | (uint32_t(course.courseType) & 0xFu) << 16
           | (uint32_t(course.number) & 0xFFu);
}

int32_t seqResetYourLife::countDigit(int32_t countdown)
{
    // A digit falls one frame above a whole second: 181 gives 180 % 60 = 0 and 181 / 60 = 3, while
    // 180 gives 179 % 60 = 59 and no digit. A finished countdown of 0 gives none either.
    if (countdown <= 0 || (countdown - 1) % kFRAMES_PER_SECOND != 0)
        return -1;
    // 241 also passes the test above but yields 4, so the limit of 3 keeps the first two seconds
    // of a 300 frame lead-in without a digit.
    const int32_t digit = countdown / kFRAMES_PER_SECOND;
    return digit <= 3 ? digit : -1;
}

bool seqResetYourLife::rewind(cResetGhostCar& car, int32_t targetSeconds)
{
    // Worked out in 64 bits because the menu's target has no upper limit and 60 times a large one
    // would overflow 32 bits.
    const int64_t targetFrame = int64_t(targetSeconds) * kFRAMES_PER_SECOND;
    // The counter never passes the stored frames, so the restart frame is always stored.
    if (targetFrame >= car.frameCounter)
        return false;
    // For target 30 the target frame is 1800, so the car restarts at frame 1500 with time 1499 *
    // 1000 / 60 = 24983 ms. A target under 5 seconds would start before the run, so it is held at
    // frame 0.
    const int32_t n = int32_t(std::max<int64_t>(targetFrame - kLEAD_IN_FRAMES, 0));
    car.mode = cResetGhostCar::MODE_LEAD_IN;
    car.leadInCountdown = kLEAD_IN_FRAMES;
    car.frameCounter = n;
    car.restartAt(n, (n - 1) * 1000 / 60);
    return true;
}

// Copies the stored frames one by one into player 0 of a temporary ghost, with the time and car
// state of each. The ghost is cleared again whether or not the save worked.
bool seqResetYourLife::saveGhost(const cResetGhostCar& car, uint32_t code, std::string* path)
{
    const int32_t frames = car.storedFrames();
    cGhostResource ghost;
    ghost.prepareRecording(1);
    for (int32_t i = 0; i < frames; ++i) {
        const sResetFrame& f = car.frame(i);
        ghost.set(0, i, int32_t(f.time), 0, f.carState);
    }
    std::string name;
    // With no frames the save is not attempted, so the result is false and the path handed back is
    // empty.
    const bool saved = frames > 0 && ghost.save(nullptr, code, car.carSpec, nullptr, &name);
    if (path != nullptr)
        *path = name;
    ghost.destroyAvatarTexture();
    ghost.clear();
    return saved;
}

// Leaves the start time alone and shifts the other clock value to the actor clock minus the wanted
// time. For -4000 that value lies 4000 ms ahead of the actor clock, so the race time counts up
// towards 0.
void seqResetYourLife::setRaceTime(int32_t raceTime)
{
    if (race != nullptr)
        race->setClock(race->getStartTime(), race->getActorClock() - raceTime);
}

void seqResetYourLife::onCreate(void*)
{
    // The tool replaces whatever session exists, and onExit deletes its own in turn. Deleting a
    // null pointer does nothing, so no check is needed.
    delete cGameSession::_pInstance;
    auto* session = new cGameSession;
    cGameSession::_pInstance = session;
    session->initialize();
    session->setPlayerActorIndex(0);
    race = nullptr;
    actor = nullptr;
    car = nullptr;
    // -1 means no camera slot; toggleView and tickInitReplay test for it before they switch
    // cameras.
    backViewSlot = onboardSlot = directorSlot = -1;
    stepWord = 0;
    courseSelector.reset();
    directionSelector.reset();
    timeSelector.reset();
    weatherSelector.reset();
    carSelector.reset();
    tasks = std::make_unique<cPetitTaskManager>();
    tasks->initialize();
    if (!cEffStartCount::isLoaded())
        cEffStartCount::loadResource();
    commands.clear();
    // The rewind command must stay the first entry, because rewindCommand casts the front of the
    // list to it.
    commands.push_back(std::make_unique<cMenuCmdRewind>());
    menuCursor = 0;
    changeState(STATE_INITIALIZE);
}

void seqResetYourLife::onTick(void*)
{
    if (ended)
        return;
    ++tickCount;
    // Tested before the state switch, so the exit key works in every state and the handler of that
    // tick does not run.
    if ((trigger() & kKEY_EXIT) != 0) {
        end();
        return;
    }
    // A handler may change the state, but the new state's handler first runs on the next tick. One
    // press of decide therefore cannot run through several selections.
    switch (state) {
    case STATE_INITIALIZE: tickInitialize(); break;
    case STATE_COURSE_SELECT: tickSelect(courseSelector, STATE_DIRECTION_SELECT); break;
    case STATE_DIRECTION_SELECT: tickSelect(directionSelector, STATE_TIME_SELECT); break;
    case STATE_TIME_SELECT: tickSelect(timeSelector, STATE_WEATHER_SELECT); break;
    case STATE_WEATHER_SELECT: tickSelect(weatherSelector, STATE_CAR_SELECT); break;
    case STATE_CAR_SELECT: tickSelect(carSelector, STATE_INIT_RACE); break;
    case STATE_INIT_RACE: tickInitRace(); break;
    case STATE_LOAD_RESOURCE: tickLoadResource(); break;
    case STATE_WAIT_RESOURCE: tickWaitResource(); break;
    case STATE_BEFORE_START: tickBeforeStart(); break;
    case STATE_STANDING: tickStanding(); break;
    case STATE_RACE: tickRace(); break;
    case STATE_WAIT_GOAL: tickWaitGoal(); break;
    case STATE_ABORT: tickAbort(); break;
    case STATE_SAVE: tickSave(); break;
    case STATE_INIT_REPLAY: tickInitReplay(); break;
    case STATE_REPLAY: tickReplay(); break;
    default: break;
    }
    // Checked after the handler because the handler may have just made the race, moved to a later
    // state or ended the tool. Before STATE_LOAD_RESOURCE the race exists for a tick but is not
    // run.
    if (state < STATE_LOAD_RESOURCE || race == nullptr || ended)
        return;
    race->tick();
    if (car != nullptr) {
        const cRace::RACE_STATE s = race->getState();
        // Recording follows the race state, both ends included, so it relies on the order of the
        // RACE_STATE values. It is refreshed after race->tick() and takes effect for the car from
        // then on.
        car->recording = s >= cRace::RACE_STATE_START_WAIT && s <= cRace::RACE_STATE_END;
    }
}

void seqResetYourLife::tickInitialize()
{
    courseSelector = std::make_unique<cCourseSelector>();
    // The items point straight into the database's records, so those must stay in place until
    // tickLoadResource has read the chosen one.
    if (const cCourseDB* db = cCourseDB::_pInstance)
        for (const cCourseData& record : db->records)
            courseSelector->items.push_back(
                std::make_unique<cCourseSelectee>(record.sectionName, &record));
    if (courseSelector->count() == 0) {
        fail("no course in the course database");
        return;
    }
    changeState(STATE_COURSE_SELECT);
}

// The next state also tells which selector to build, so a list is created just when it is needed.
// The integer items carry the values that makeCourseCode packs later.
void seqResetYourLife::tickSelect(std::unique_ptr<cSelector>& selector, STATE next)
{
    if (!selector || !selector->tick(trigger()))
        return;
    switch (next) {
    case STATE_DIRECTION_SELECT:
        directionSelector = std::make_unique<cIntegerSelector>();
        directionSelector->items.push_back(std::make_unique<cIntegerSelectee>("Forward", 0));
        directionSelector->items.push_back(std::make_unique<cIntegerSelectee>("Backward", 1));
        break;
    case STATE_TIME_SELECT:
        timeSelector = std::make_unique<cIntegerSelector>();
        timeSelector->items.push_back(std::make_unique<cIntegerSelectee>("Day", 0));
        timeSelector->items.push_back(std::make_unique<cIntegerSelectee>("Night", 1));
        break;
    case STATE_WEATHER_SELECT:
        weatherSelector = std::make_unique<cIntegerSelector>();
        weatherSelector->items.push_back(std::make_unique<cIntegerSelectee>("Dry", 0));
        weatherSelector->items.push_back(std::make_unique<cIntegerSelectee>("Wet", 1));
        break;
    case STATE_CAR_SELECT:
        carSelector = std::make_unique<cCarSelector>();
        for (const sCarSpecRow* row = carSpecTbl; row->name != nullptr; ++row)
            carSelector->items.push_back(std::make_unique<cCarSelectee>(row->name, row));
        break;
    // Clears the step flag, so that tickInitRace starts with its first step.
    case STATE_INIT_RACE: stepWord = 0; break;
    default: break;
    }
    changeState(next);
}

void seqResetYourLife::tickInitRace()
{
    // The work takes two ticks: the first makes the race and loads the picture, the second only
    // changes state. onDraw shows the loading screen from STATE_LOAD_RESOURCE on, so the picture
    // is ready by then.
    if (stepWord != 0) {
        changeState(STATE_LOAD_RESOURCE);
        return;
    }
    cGameSession* session = cGameSession::_pInstance;
    if (session == nullptr
        || !session->createRace(slot, cGameSession::SESSION_MODE(kSESSION_MODE_TEST),
                                cGameSession::GAME_OPTION_NONE, nullptr)
        || session->getRace() == nullptr) {
        fail("the session made no race");
        return;
    }
    race = session->getRace();
    // Puts the race time 200 seconds before the start, so it stays well below 0 while the
    // resources load. tickBeforeStart later sets the real run-up.
    setRaceTime(kLOADING_RACE_TIME);
    loadingId = loadingId == 0 ? 1 : 0;
    loadLoadingPicture(loadingId);
    stepWord = 1;
}

void seqResetYourLife::loadLoadingPicture(int32_t index)
{
    releaseLoadingPicture();
    const char* path = kLOADING_PICTURES[index == 0 ? 0 : 1];
    loadingPicture = cFileUtil::createSceneDatabaseFromFile(path);
    if (loadingPicture != nullptr) {
        loadingPicture->deleteTextureFile();
        // The texture belongs to the scene database, so it is valid only as long as loadingPicture
        // is. A database without textures leaves it null, and drawLoading then draws nothing.
        loadingTexture = loadingPicture->getTextureNumber() > 0 ? loadingPicture->getTexture(0) : nullptr;
    } else {
        nuvo::Platform::printf("[seqResetYourLife] %s not loaded; no loading picture\n", path);
    }
    progress = 0.0f;
    progressStep = kPROGRESS_STEP;
}

void seqResetYourLife::tickLoadResource()
{
    const auto* courseItem =
        courseSelector ? static_cast<const cCourseSelectee*>(courseSelector->chosenItem()) : nullptr;
    // An absent selector or one without a decision counts as 0, which stands for Forward, Day and
    // Dry. The cast holds because tickSelect fills these three lists with integer items only.
    const auto value = [](const std::unique_ptr<cSelector>& s) {
        const auto* item = s ? static_cast<const cIntegerSelectee*>(s->chosenItem()) : nullptr;
        return item != nullptr ? item->value : 0;
    };
    const int32_t direction = value(directionSelector), time = value(timeSelector),
                  weather = value(weatherSelector);
    const cCourseData* record = courseItem != nullptr ? courseItem->course : nullptr;
    // The choices have been read into locals by now, so the items can go. The record survives
    // because it belongs to the course database.
    courseSelector.reset();
    directionSelector.reset();
    timeSelector.reset();
    weatherSelector.reset();
    if (record == nullptr) {
        fail("no course decided");
        return;
    }
    courseCode = makeCourseCode(*record, direction, time, weather);
    race->createCourse(courseCode, false);
    if (race->getCourse() == nullptr || !race->getCourse()->isCreated()) {
        fail("the course did not load");
        return;
    }

    const auto* carItem = carSelector ? static_cast<const cCarSelectee*>(carSelector->chosenItem()) : nullptr;
    character.charaId = int32_t(kDRIVER_ID);
    character.setName("SIMPLE");
    // The spec is taken over before the car selector is reset. Without a chosen car the first row
    // of the table is used.
    character.currentCar = carItem != nullptr ? carItem->row->spec : carSpecTbl[0].spec;
    carSelector.reset();

    // The actor takes the car and the race takes the actor, so neither is deleted here or in
    // onExit. car and actor are kept as plain pointers and become invalid with the race.
    car = new cResetGhostCar;
    actor = new cActor(&character, car);
    race->addActor(0, actor);
    race->initCarProgram();

    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        // The game pack has to be made current before gamePack() is asked for it below.
        packs->destroyCurrent();
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_GAME);
    }
    if (cVeloGamePack* pack = gamePack()) {
        pack->initialize(kPACK_MODE);
        // A section lies between two checkpoints, so 5 checkpoints give 4 sections. On a lap
        // course they count once a lap: 3 laps give 12.
        long sections = record->checkpointCount - 1;
        if (record->courseType == cCourseData::kCOURSE_TYPE_LAPS)
            sections *= record->lapCount;
        pack->initRace(sections);
        if (pack->rightBlock != nullptr)
            std::snprintf(pack->rightBlock->rivalName, sizeof pack->rightBlock->rivalName, "%s",
                          kCAPTION);
    }

    if (cCameraChannel* channel = DevCamera::mainChannel()) {
        cCourseCollision* collision = race->getCourse()->getCollision();
        backView = new cBackViewCamera;
        backView->target = &actor->currentCarState;
        backView->collision = collision;
        backViewSlot = channel->add(backView);
        // A negative slot means the channel did not take the camera, so it is deleted here. Once
        // added it is left to the channel and removed by slot in onExit. The onboard camera and
        // the director follow the same rule.
        if (backViewSlot < 0) {
            delete backView;
            backView = nullptr;
        } else {
            channel->setCurrent(backViewSlot);
        }
        onboard = new cOnboardCamera;
        onboard->target = &actor->currentCarState;
        onboard->collision = collision;
        onboardSlot = channel->add(onboard);
        if (onboardSlot < 0) {
            delete onboard;
            onboard = nullptr;
        }
        director = new cSuperPlayCamera;
        directorSlot = channel->add(director);
        if (directorSlot < 0) {
            delete director;
            director = nullptr;
        } else {
            director->initialize(race->getCourse(), actor, nullptr);
            // The director is set up now but stays inactive until tickInitReplay switches to it.
            director->active = false;
        }
    }
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
    }
    if (actor->carModel != nullptr)
        actor->carModel->setEnableDrawBackMirrorModel(false);
    changeState(STATE_WAIT_RESOURCE);
}

void seqResetYourLife::tickWaitResource()
{
    cCarModel* model = actor != nullptr ? actor->carModel : nullptr;
    // Called on every waiting tick, so the model can work through its queued commands; the test
    // below waits until none are left.
    if (model != nullptr)
        model->update(nullptr);
    cCourse* course = race->getCourse();
    // Both results are computed before either is tested, so the course and the car load side by
    // side. A missing course or model counts as ready, so it cannot hold up the tool.
    const bool courseReady = course == nullptr || course->waitCreateAsyncModel();
    const bool carReady = model == nullptr
                          || (model->isCompletedLoading() && model->getUnprocessedCommandNumber() == 0);
    if (!courseReady || !carReady)
        return;
    race->setState(cRace::RACE_STATE_READY);
    race->combineTexture();
    if (cVeloGamePack* pack = gamePack())
        pack->onBeforeStart();
    releaseLoadingPicture();
    changeState(STATE_BEFORE_START);
}

void seqResetYourLife::tickBeforeStart()
{
    // Without a race pack there is no start camera to wait for.
    cVeloGamePack* pack = gamePack();
    if (pack != nullptr && !pack->isStartCameraDead())
        return;
    if (pack != nullptr)
        pack->onDrawStanding(true);
    // The clock is set to 4 seconds before the start, and only then is the race told to be ready.
    // tickStanding waits for that time to reach 0.
    setRaceTime(kSTANDING_RACE_TIME);
    race->raceReady();
    changeState(STATE_STANDING);
}

void seqResetYourLife::tickStanding()
{
    if (race->getRaceTime() >= 0)
        changeState(STATE_RACE);
}

// Order matters here: the menu sees the keys first, then a fired rewind resets the car, and the
// countdown is read after that, so a new lead-in is seen in the same tick. The checks for the end
// of the run come last.
void seqResetYourLife::tickRace()
{
    const uint32_t trg = trigger();
    // The menu has one entry, so up and down both land on it. A second command would need real
    // cursor movement here.
    if ((trg & (kKEY_UP | kKEY_DOWN)) != 0)
        menuCursor = 0;
    cMenuCmd* entry = commands[size_t(menuCursor)].get();
    if ((trg & kKEY_LEFT) != 0) {
        entry->onLeft();
    } else if ((trg & kKEY_RIGHT) != 0) {
        entry->onRight();
    } else if ((trg & kKEY_DECIDE) != 0) {
        entry->active = true;
        entry->onEnter();
    } else {
        entry->active = false;
        entry->onIdle();
    }
    cMenuCmdRewind* rewindEntry = rewindCommand();
    // The result is ignored: a target at or beyond the driven run changes nothing, so at the
    // default of 30 seconds the car must have more than 1800 frames.
    if (car != nullptr && rewindEntry != nullptr && rewindEntry->active)
        rewind(*car, rewindEntry->target);
    if (car != nullptr && car->mode == cResetGhostCar::MODE_LEAD_IN && car->leadInCountdown > 0) {
        if (!cEffStartCount::isLoaded())
            cEffStartCount::loadResource();
        const int32_t digit = countDigit(car->leadInCountdown);
        if (digit >= 0) {
            tasks->addTail(new cEffStartCount(digit));
            digits.push_back({digit, tickCount});
        }
    }
    if (race->getState() >= cRace::RACE_STATE_READY && race->getState() <= cRace::RACE_STATE_RACE
        && (trg & kKEY_VIEW) != 0)
        toggleView();
    if ((held() & (kKEY_DECIDE | kKEY_VIEW)) == (kKEY_DECIDE | kKEY_VIEW)) {
        abortRace();
        // abortRace ends the tool itself when there is no race. With a race, the abort shows up
        // through the actor's condition below.
        if (ended)
            return;
    }
    if (actor == nullptr)
        return;
    if (actor->condition == cActor::ACTOR_CONDITION_GOAL) {
        // From here stepWord is a deadline in milliseconds, 5 seconds ahead, which tickWaitGoal or
        // tickAbort compares with the timer.
        stepWord = cTimer::now() + kEND_WAIT_MS;
        changeState(STATE_WAIT_GOAL);
        if (cVeloGamePack* pack = gamePack())
            pack->onFinish(race);
    } else if (actor->condition == cActor::ACTOR_CONDITION_ABORT) {
        stepWord = cTimer::now() + kEND_WAIT_MS;
        changeState(STATE_ABORT);
        if (cVeloGamePack* pack = gamePack())
            pack->onResult(2, race);
    }
}

// Switches between the back view and the onboard camera. The mirror, the specular map of the car
// and the pack's mirror display change with the camera and must stay in step. With another camera
// current, or with the other slot missing, nothing happens.
void seqResetYourLife::toggleView()
{
    cCameraChannel* channel = DevCamera::mainChannel();
    if (channel == nullptr)
        return;
    cRenderer* renderer = cRenderer::_pInstance;
    cVeloGamePack* pack = gamePack();
    const uint8_t specular = actor != nullptr && actor->carModel != nullptr
                                 ? actor->carModel->getSpecularMapIndex()
                                 : 0;
    cCamera* current = channel->getCurrent();
    if (current != nullptr && current == backView && onboardSlot >= 0) {
        channel->setCurrent(onboardSlot);
        if (renderer != nullptr) {
            renderer->setEnableDrawBackMirror(true);
            renderer->setEnableDrawSpecularMap(specular, false);
        }
        if (pack != nullptr)
            pack->setMirror(true);
    } else if (current != nullptr && current == onboard && backViewSlot >= 0) {
        channel->setCurrent(backViewSlot);
        if (renderer != nullptr) {
            renderer->setEnableDrawBackMirror(false);
            renderer->setEnableDrawSpecularMap(specular, true);
        }
        if (pack != nullptr)
            pack->setMirror(false);
    }
}

void seqResetYourLife::abortRace()
{
    if (race == nullptr) {
        end();
        return;
    }
    race->abort(cRace::ABORT_REASON(2), cRace::RACE_STATE_END);
}

void seqResetYourLife::tickWaitGoal()
{
    // Subtracting without sign and reading the difference as signed keeps the test right when the
    // timer passes the signed limit: 0x80000010 minus 0x7FFFFFF0 is 32, so the wait is over. At
    // exactly the deadline it still waits.
    if (int32_t(uint32_t(cTimer::now()) - uint32_t(stepWord)) > 0)
        changeState(STATE_SAVE);
}

void seqResetYourLife::tickAbort()
{
    if (int32_t(uint32_t(cTimer::now()) - uint32_t(stepWord)) > 0)
        end();
}

void seqResetYourLife::tickSave()
{
    const uint32_t trg = trigger();
    if ((trg & kKEY_DECIDE) != 0) {
        if (car != nullptr) {
            // The code comes from the race's course when there is one; the code built from the
            // selections is the fallback.
            ghostSaved = saveGhost(*car, race->getCourse() != nullptr
                                             ? uint32_t(race->getCourse()->getCourseCode())
                                             : courseCode,
                                   &ghostPath);
            std::snprintf(car->nameBuffer, sizeof car->nameBuffer, "%s", ghostPath.c_str());
            if (!ghostSaved)
                message = "the ghost was not written: " + ghostPath;
        }
        // Also reached when the save failed, since the replay reads the frames held by the car and
        // not the file.
        changeState(STATE_INIT_REPLAY);
    } else if ((trg & kKEY_VIEW) != 0) {
        end();
    }
}

void seqResetYourLife::tickInitReplay()
{
    const uint32_t trg = trigger();
    if ((trg & kKEY_DECIDE) != 0 && car != nullptr) {
        // The mode and index are set before the restart, which puts the car back to frame 0 and
        // time 0. The director becomes current and active together; without its slot the replay
        // runs under the camera already in use.
        car->mode = cResetGhostCar::MODE_REPLAY;
        car->replayIndex = 0;
        car->restartAt(0, 0);
        if (cCameraChannel* channel = DevCamera::mainChannel(); channel != nullptr && directorSlot >= 0) {
            channel->setCurrent(directorSlot);
            director->active = true;
        }
        changeState(STATE_REPLAY);
    } else if ((trg & kKEY_VIEW) != 0) {
        end();
    }
}

void seqResetYourLife::tickReplay()
{
    // Going back to STATE_INIT_REPLAY lets the developer press decide again to repeat the replay,
    // or view to leave.
    if (car != nullptr && car->replayIndex >= car->storedFrames())
        changeState(STATE_INIT_REPLAY);
    if ((held() & (kKEY_DECIDE | kKEY_VIEW)) == (kKEY_DECIDE | kKEY_VIEW))
        abortRace();
}

void seqResetYourLife::onUpdate(void*)
{
    // Starts one state later than race->tick(), once tickLoadResource has created the course and
    // the actor. The small tasks are updated in every state.
    if (state >= STATE_WAIT_RESOURCE && race != nullptr)
        race->update();
    if (tasks)
        tasks->update();
}

void seqResetYourLife::onDraw(void*)
{
    // The race is hidden while it loads, then drawn without its 2D layer until the start, and from
    // STATE_RACE on with it. The tasks come last, after the race.
    if (state == STATE_LOAD_RESOURCE || state == STATE_WAIT_RESOURCE)
        drawLoading();
    else if ((state == STATE_BEFORE_START || state == STATE_STANDING) && race != nullptr)
        race->draw();
    else if (state >= STATE_RACE && race != nullptr) {
        race->draw();
        race->drawVelo2D();
    }
    if (tasks)
        tasks->draw();
}

void seqResetYourLife::drawLoading()
{
    _sSceneManager* screen = _sSceneManager::get(kLOADING_SCREEN);
    if (screen == nullptr || loadingPicture == nullptr || loadingTexture == nullptr)
        return;
    const float w = float(g_ScreenWidth), h = float(g_ScreenHeight);
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(128);
    cPrimitive::setColor(_sSerial::_sColor8::white);
    cPrimitive::enableAlphaBlend(false);
    cPrimitive::setTexture(loadingTexture);
    // Picture 0 is stretched over the whole screen. Picture 1 keeps its own size and is centred: a
    // 512 pixel wide texture on a 640 pixel wide screen starts at x = 64.
    if (loadingId == 0) {
        cPrimitive::setVertex(0.0f, 0.0f, kLOADING_Z, 0.0f, 0.0f);
        cPrimitive::setVertex(w, 0.0f, kLOADING_Z, 1.0f, 0.0f);
        cPrimitive::setVertex(0.0f, h, kLOADING_Z, 0.0f, 1.0f);
        cPrimitive::setVertex(w, h, kLOADING_Z, 1.0f, 1.0f);
    } else {
        const float tw = float(loadingTexture->width), th = float(loadingTexture->height);
        const float x0 = (w - tw) / 2.0f, y0 = (h - th) / 2.0f;
        // Mirrored left to right while bit 9 (512 ms) of the race time is clear.
        const bool mirrored = race != nullptr && (race->getRaceTime() & 0x200) == 0;
        // Swapping the two horizontal texture coordinates mirrors the picture without moving its
        // corners.
        const float u0 = mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
        cPrimitive::setVertex(x0, y0, kLOADING_Z, u0, 0.0f);
        cPrimitive::setVertex(x0 + tw, y0, kLOADING_Z, u1, 0.0f);
        cPrimitive::setVertex(x0, y0 + th, kLOADING_Z, u0, 1.0f);
        cPrimitive::setVertex(x0 + tw, y0 + th, kLOADING_Z, u1, 1.0f);
    }
    cPrimitive::end(screen);

    const float x0 = (w - kBAR_WIDTH) / 2.0f;
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
    cPrimitive::setSortGroup(129);
    cPrimitive::setColor(_sSerial::_sColor8::white);
    cPrimitive::enableAlphaBlend(false);
    // Five points, the last equal to the first, close the frame. It stands 2 pixels outside the
    // bar on all sides: the bar runs from y 32 to 48, the frame from 30 to 50.
    cPrimitive::setVertex(x0 - 2.0f, 30.0f, kLOADING_Z);
    cPrimitive::setVertex(x0 + 642.0f, 30.0f, kLOADING_Z);
    cPrimitive::setVertex(x0 + 642.0f, 50.0f, kLOADING_Z);
    cPrimitive::setVertex(x0 - 2.0f, 50.0f, kLOADING_Z);
    cPrimitive::setVertex(x0 - 2.0f, 30.0f, kLOADING_Z);
    cPrimitive::end(screen);

    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(129);
    cPrimitive::setColor(_sSerial::_sColor8::cyan);
    cPrimitive::enableAlphaBlend(false);
    cPrimitive::setRectangle(x0, 32.0f, x0 + kBAR_WIDTH * progress, 48.0f, kLOADING_Z);
    cPrimitive::end(screen);

    // The bar moves once per drawn frame and does not measure the loading. It stands still while
    // the picture is missing, because the function has returned by then.
    stepProgress(progress, progressStep);
}

void seqResetYourLife::stepProgress(float& progress, float& step)
{
    progress += step;
    // The sign of the step selects the limit that applies, so the first climb from 0 is not caught
    // by the lower limit of 0.6. At 0.003 a call, that climb takes about 327 calls and each later
    // swing about 127.
    if (step > 0.0f && progress > 0.98f) {
        progress = 0.98f;
        step = -step;
    } else if (step < 0.0f && progress < 0.6f) {
        progress = 0.6f;
        step = -step;
    }
}

void seqResetYourLife::releaseLoadingPicture()
{
    if (loadingPicture != nullptr)
        loadingPicture->destroy();
    // Both pointers are cleared together because the texture goes with its database. This also
    // makes repeated calls harmless, as onExit and the destructor both make one.
    loadingPicture = nullptr;
    loadingTexture = nullptr;
}

bool seqResetYourLife::parentSignalHandler(long senderSlot, long signal, void*)
{
    // Signals from other senders are refused, so only the parent can end the tool this way. Its
    // signal value becomes the tool's result.
    if (senderSlot != parent)
        return false;
    result = int32_t(signal);
    end();
    return true;
}

void seqResetYourLife::onExit(void*)
{
    if (caPlayADX* music = g_caAppAudio.musicPlayer; music != nullptr && music->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
    cCameraChannel* channel = DevCamera::mainChannel();
    // The cameras go before the race, because they point at the actor's car state and the course's
    // collision data. The director is terminated before its slot is removed, while the course and
    // actor it was given still exist.
    DevCamera::remove(channel, backViewSlot);
    DevCamera::remove(channel, onboardSlot);
    if (director != nullptr)
        director->terminate();
    DevCamera::remove(channel, directorSlot);
    backView = nullptr;
    onboard = nullptr;
    director = nullptr;
    if (race != nullptr) {
        race->exit();
        // The race is destroyed through the session that made it, so this has to come before the
        // session is deleted below.
        if (cGameSession* session = cGameSession::_pInstance)
            session->destroyRace();
        race = nullptr;
    }
    actor = nullptr;
    car = nullptr;
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableDrawSun(false);
    }
    delete cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    // The tasks end before the start-count resource is unloaded, since a digit may still be
    // running.
    if (tasks)
        tasks->terminate();
    if (cEffStartCount::isLoaded())
        cEffStartCount::unloadResource();
    commands.clear();
    releaseLoadingPicture();
    courseSelector.reset();
    directionSelector.reset();
    timeSelector.reset();
    weatherSelector.reset();
    carSelector.reset();
}
