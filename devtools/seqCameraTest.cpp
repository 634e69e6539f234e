/*
 * Runs a one-car race on the first course that has a model, to try the game's cameras. onCreate
 * builds session, race, course, car and cameras in that order, since later steps use earlier ones;
 * on failure it prints the reason and kills the sequence. onTick handles the keys, switches
 * between back view and onboard camera and steps the race, while onUpdate and onDraw forward to
 * it. takeDown undoes the setup and copes with a half-built state, because a failed createRace
 * leaves what it made in the members.
 */
#include "devtools/seqCameraTest.h"

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cPathTraceCar.h"
#include "car/cTolvaCar.h"
#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cCameraEdit.h"
#include "engine/render/sFix.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "race/camera/cViewerCamera.h"
#include "seq/replay/cSimpleCharacter.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"

namespace {

// The menu row "Camera Test".
const DevToolRegistrar kCameraTestTool(9, "seqCameraTest", []() -> cSequence* { return new seqCameraTest; });

constexpr long kCAMERA_TEST_PACK_MODE = 6;
constexpr int32_t kCAMERA_TEST_CHASE = 0;
constexpr int32_t kCAMERA_TEST_IN_CAR = 2;

void cameraTestRemove(long& slot)
{
    DevCamera::remove(DevCamera::mainChannel(), slot);
}

} // namespace

// Covers a deletion without onExit; after onExit the pointers and ownsSession are already reset,
// so their steps are skipped.
seqCameraTest::~seqCameraTest()
{
    takeDown();
}

void seqCameraTest::makeName()
{
    setName("seqCameraTest");
}

int32_t seqCameraTest::firstCourseWithModel(const cCourseDB* db)
{
    if (db == nullptr)
        return -1;
    // The course index is one byte of the code: records past 256 cannot be named.
    const size_t count = db->records.size() < size_t(cCourseDB::kMAX_COURSES) ? db->records.size()
                                                                             : size_t(cCourseDB::kMAX_COURSES);
    // A course counts as having a model when the first file name of its first set is not empty.
    for (size_t i = 0; i < count; ++i)
        if (db->records[i].modelSets[0].files[0][0] != '\0')
            return int32_t(i);
    return -1;
}

uint32_t seqCameraTest::courseCodeOf(int32_t courseType, int32_t index)
{
    // Type in bits 16 to 19, index in the low byte: type 1 and index 5 give 0x10005, and an index
    // of 256 would wrap to 0.
    return (uint32_t(courseType) & 0xFu) << 16 | (uint32_t(index) & 0xFFu);
}

void seqCameraTest::onCreate(void*)
{
    timerSlot = DevClock::take();
    pausePresses = 0;
    view = kCAMERA_TEST_CHASE;
    failure = nullptr;
    // On failure createRace has set failure to a message, so it can be printed here.
    if (!createRace()) {
        nuvo::Platform::printf("%s\n", failure);
        kill();
        return;
    }
    createCameras();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->setCurrent(cVeloPackManager::AP_GAME);
        if (cVeloGamePack* pack = packs->getGamePack())
            pack->initialize(kCAMERA_TEST_PACK_MODE);
    }
    // The race time is 0 now; from state 2 the race runs its own start.
    race->setClock(cTimer::now(), 0);
    race->setState(cRace::RACE_STATE_READY);
}

bool seqCameraTest::createRace()
{
    const int32_t index = firstCourseWithModel(cCourseDB::_pInstance);
    if (index < 0) {
        failure = kNO_COURSE;
        return false;
    }
    auto* session = new cGameSession;
    // Saved before the swap so that takeDown can put it back; ownsSession is set ahead of the
    // checks that can fail below, so the new session is freed after a failure too.
    previousSession = cGameSession::_pInstance;
    cGameSession::_pInstance = session;
    ownsSession = true;
    session->initialize();
    session->setPlayerActorIndex(0);
    if (!session->createRace(slot, cGameSession::SESSION_MODE_TEST, cGameSession::GAME_OPTION_NONE, nullptr)
        || session->getRace() == nullptr) {
        failure = "CameraTest: no race";
        return false;
    }
    race = session->getRace();

    const cCourseData& record = cCourseDB::_pInstance->records[size_t(index)];
    cCourseModel::bBlockingLoadResourse = true;
    race->createCourse(courseCodeOf(record.courseType, index), true);
    cCourse* course = race->getCourse();
    bool loaded = course != nullptr;
    // Bounds the wait: with kMAX_LOAD_POLLS at 3 the fourth unsuccessful poll clears loaded. A
    // null course skips the loop.
    for (int32_t polls = 0; loaded && !course->waitCreateAsyncModel(); ++polls)
        loaded = polls < kMAX_LOAD_POLLS;
    // The flag is static and outlives this call, so it is cleared before the failure return.
    cCourseModel::bBlockingLoadResourse = false;
    if (!loaded) {
        failure = "CameraTest: the course did not load";
        return false;
    }

    character = new cSimpleCharacter(kCHARA_ID, "SIMPLE");
    cCarSpec& spec = character->currentCar;
    spec.init();
    spec.carId = kCAR_ID;
    const cCarData* car = cCarDB::_pInstance != nullptr ? cCarDB::_pInstance->getCar(kCAR_ID) : nullptr;
    const cCarParts* set = car != nullptr && !car->partsSets.empty() ? &car->partsSets.front() : nullptr;
    // A list holding just the end marker stands for no parts; it is used when the car is unknown,
    // has no sets, or its first set does not carry all the bits of kSET_DEFAULT.
    const uint16_t empty[1] = {cCarSpec::kLIST_END};
    if (set != nullptr && (uint32_t(set->id) & cCarSpec::kSET_DEFAULT) == cCarSpec::kSET_DEFAULT)
        spec.setPartsList(set->list);
    else
        spec.setPartsList(empty);
    if (car != nullptr && car->defaultSpec != nullptr)
        spec.carFlag = car->defaultSpec->carFlag;

    const cUi* ui = cUi::pInstance;
    // Holding the view key while the test starts picks cPathTraceCar; without a cUi the physics
    // car is used.
    physicsCar = ui == nullptr || !ui->checkSts(cUi::KEY_VIEW_CHANGE);
    cCarProgram* program = nullptr;
    if (physicsCar)
        program = new cTolvaCar(CAR_DRIVE_PLAYER, session->getOpponent());
    else
        program = new cPathTraceCar;
    actor = new cActor(character, program);
    // A refused actor is still this class's to delete; an accepted one is left to the race, and
    // takeDown only drops the pointer.
    if (race->addActor(0, actor) < 0) {
        delete actor;
        actor = nullptr;
        failure = "CameraTest: the car was refused";
        return false;
    }
    race->initCarProgram();
    actor->setCondition(cActor::ACTOR_CONDITION_RACE, 0);
    if (actor->carModel != nullptr)
        actor->carModel->setEnableDrawShadow(true);
    return true;
}

void seqCameraTest::createCameras()
{
    cCameraChannel* channel = DevCamera::mainChannel();
    // cameraEdit stays null without a channel, which onTick and onDraw check for.
    if (channel == nullptr)
        return;
    cCourse* course = race->getCourse();
    auto* back = new cBackViewCamera;
    back->target = &actor->currentCarState;
    back->collision = course != nullptr ? course->getCollision() : nullptr;
    auto* onboard = new cOnboardCamera;
    onboard->target = &actor->currentCarState;
    onboard->collision = back->collision;
    auto* viewer = new cViewerCamera;
    backViewSlot = channel->add(back);
    // A negative slot means the channel did not take the camera, so it is deleted here; the same
    // holds for the other two.
    if (backViewSlot < 0)
        delete back;
    onboardSlot = channel->add(onboard);
    if (onboardSlot < 0)
        delete onboard;
    viewerSlot = channel->add(viewer);
    if (viewerSlot < 0)
        delete viewer;
    if (backViewSlot >= 0)
        channel->setCurrent(backViewSlot);
    view = kCAMERA_TEST_CHASE;
    actor->modelHidden = view;

    cameraEdit = new cCameraEdit;
    cameraEdit->onboardSlot = int32_t(onboardSlot);
    cameraEdit->backViewSlot = int32_t(backViewSlot);
    cameraEdit->initializeGUI();
}

void seqCameraTest::onTick(void*)
{
    if (DevInput::keyWentDown(DevClock::kKEY_END))
        DevClock::toggle(timerSlot, pausePresses);
    const cUi* ui = cUi::pInstance;
    if (DevInput::keyWentDown(DevClock::kKEY_BACKSPACE) || (ui != nullptr && ui->checkTrg(cUi::KEY_EXIT))) {
        kill();
        return;
    }
    if (race == nullptr || actor == nullptr)
        return;
    cCameraChannel* channel = DevCamera::mainChannel();
    if (ui != nullptr && ui->checkTrg(cUi::KEY_VIEW_CHANGE) && channel != nullptr) {
        // Decided by the channel's current camera, not by view: from any camera but the back view,
        // the key leads to the back view.
        const bool chase = backViewSlot >= 0 && channel->getCurrent() == channel->getCamera(backViewSlot);
        view = chase ? kCAMERA_TEST_IN_CAR : kCAMERA_TEST_CHASE;
        actor->modelHidden = view;
        channel->interpolate(chase ? onboardSlot : backViewSlot, kBLEND_MS);
    }
    if (cVeloPackManager* packs = cVeloPackManager::get())
        if (cVeloGamePack* pack = packs->getGamePack()) {
            // Without a car program or spec the first argument of setTacho is false; the state
            // values are still passed on.
            const cCarSpec* spec = actor->carProgram != nullptr ? actor->carProgram->carSpec : nullptr;
            const cCarState& s = actor->carState;
            pack->setTacho(spec != nullptr && (spec->tuning & 0x8000) != 0, s.tacho, s.speed, s.gear);
        }
    if (cameraEdit != nullptr)
        cameraEdit->tick();
    race->tick();
}

void seqCameraTest::onUpdate(void*)
{
    if (race != nullptr)
        race->update();
}

void seqCameraTest::onDraw(void*)
{
    if (race != nullptr)
        race->draw();
    _sFix::put(2, 2, _sFix::FIX_COLOR_WHITE, "SysTimer : %010d[ms]", DevClock::clock());
    _sFix::put(2, 3, _sFix::FIX_COLOR_WHITE, "SeqTimer : %010d[ms]", DevClock::elapsed(timerSlot));
    if (cameraEdit != nullptr)
        cameraEdit->draw();
}

void seqCameraTest::onExit(void*)
{
    takeDown();
}

void seqCameraTest::takeDown()
{
    DevClock::release(timerSlot);
    if (race != nullptr)
        if (cVeloPackManager* packs = cVeloPackManager::get()) {
            packs->destroyCurrent();
            packs->resetCurrent();
        }
    // The back and onboard cameras point into the actor's state, so they leave the channel before
    // the race and its actor go.
    cameraTestRemove(onboardSlot);
    cameraTestRemove(backViewSlot);
    cameraTestRemove(viewerSlot);
    if (cGameSession* session = cGameSession::_pInstance; session != nullptr && race != nullptr) {
        race->exit();
        session->destroyRace();
    }
    race = nullptr;
    actor = nullptr;
    if (ownsSession) {
        delete cGameSession::_pInstance;
        // Null when no session existed before the test.
        cGameSession::_pInstance = previousSession;
        previousSession = nullptr;
        ownsSession = false;
    }
    // After the race, because the actor was built on this character.
    delete character;
    character = nullptr;
    if (cameraEdit != nullptr) {
        cameraEdit->finalizeGUI();
        delete cameraEdit;
        cameraEdit = nullptr;
    }
}
