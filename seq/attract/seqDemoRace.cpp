/*
 * Plays out a race in five states that onTick steps through: create the session's race, fill it
 * with a drawn course and car, wait for their models, run it, then wait out the goal delay. Only
 * the last two states tick the race, while onUpdate and onDraw already work during the loading
 * wait. The session, the race and the camera channel hold the objects behind race, actor and
 * camera, so onExit hands them back or forgets them and deletes none itself. Any early stop goes
 * through end(), and onExit must cope with whatever had been built by then.
 */
#include "seq/attract/seqDemoRace.h"

#include <cstdlib>

#include "app/base/cTimer.h"
#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "seq/replay/cSimpleCharacter.h"
#include "seq/replay/seqReplayBase.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"

namespace {

// Reads k as mixed digits, so each course seed gets all four pairs of weather and time. For k = 13
// the seed is 13 / 4 = 3, the weather (13 / 2) % 2 = 0 and the time 13 % 2 = 1.
constexpr seqDemoRace::RaceChoice choice(uint32_t k)
{
    return {k / 4, (k / 2) % 2, k % 2};
}

} // namespace

// The list must grow with kCHOICES: entries left out would be zero-filled, which equals choice(0)
// and would make that choice come up more often.
const seqDemoRace::RaceChoice seqDemoRace::kCHOICE_TABLE[kCHOICES] = {
    choice(0),  choice(1),  choice(2),  choice(3),  choice(4),  choice(5),
    choice(6),  choice(7),  choice(8),  choice(9),  choice(10), choice(11),
    choice(12), choice(13), choice(14), choice(15), choice(16), choice(17),
    choice(18), choice(19), choice(20), choice(21), choice(22), choice(23),
};

seqDemoRace::seqDemoRace() : endDeadline(cTimer::now()) {}

seqDemoRace::~seqDemoRace() = default;

void seqDemoRace::makeName()
{
    setName("DemoRace");
}

// Each field is masked before it is shifted, so an oversized value loses its high bits instead of
// spilling into its neighbour. Course 5 of type 2 with time 1, weather 1 and reverse set gives
// 0x11120005.
uint32_t seqDemoRace::courseCode(const RaceChoice& c, int32_t courseIndex, int32_t courseType,
                                 bool reverse)
{
    return (uint32_t(courseIndex) & 0xFFu) | ((uint32_t(courseType) & 0xFu) << 16)
           | ((c.time & 0xFu) << 20) | ((c.weather & 0xFu) << 24) | ((reverse ? 1u : 0u) << 28);
}

// Walks the whole list once from seed % count. With 4 courses and seed 5 the order is 1, 2, 3, 0.
// An empty list skips the loop, so the modulo never divides by zero.
int32_t seqDemoRace::pickCourse(uint32_t seed)
{
    const cCourseDB* db = cCourseDB::_pInstance;
    if (db == nullptr)
        return -1;
    // The smaller of the stated count and the records really held, so a count that is too high
    // cannot lead past the end.
    int32_t count =
        db->count < int32_t(db->records.size()) ? db->count : int32_t(db->records.size());
    if (count > cCourseDB::kMAX_COURSES)
        count = cCourseDB::kMAX_COURSES;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = int32_t((seed + uint32_t(i)) % uint32_t(count));
        const cCourseData* record = db->get(index);
        if (record != nullptr && record->courseType != cCourseData::kCOURSE_TYPE_HIDDEN)
            return index;
    }
    return -1;
}

// Proves first that an enabled car exists, then draws until one is hit. The id carries the maker
// in the high byte and the car in the low byte: maker 2, car 5 is 0x0205. The maker is drawn
// before the car, so a car of a maker with a short list comes up more often than one from a long
// list.
uint16_t seqDemoRace::pickCar()
{
    const cCarDB* db = cCarDB::_pInstance;
    if (db == nullptr)
        return cCarDB::kNO_CAR;
    const int32_t makers = db->makerCount < int32_t(db->makers.size()) ? db->makerCount
                                                                       : int32_t(db->makers.size());
    bool any = false;
    for (int32_t m = 0; m < makers && !any; ++m)
        for (size_t c = 0; c < db->makers[size_t(m)].cars.size() && !any; ++c)
            any = db->isValidCarID(uint16_t((m << 8) | int32_t(c)));
    if (!any)
        return cCarDB::kNO_CAR;
    // Some car is enabled, so the draw ends; a maker without cars is drawn again.
    for (;;) {
        const int32_t maker = std::rand() % makers;
        const size_t cars = db->makers[size_t(maker)].cars.size();
        // Must come before the draw below, where an empty list would mean a modulo by zero.
        if (cars == 0)
            continue;
        const int32_t car = std::rand() % int32_t(cars);
        const uint16_t id = uint16_t((maker << 8) | car);
        if (db->isValidCarID(id))
            return id;
    }
}

// The flag keeps onTick from doing further work once the end is requested, including the race tick
// that would follow in the same call. The result is not touched here, so a caller that wants one
// sets it first.
void seqDemoRace::end()
{
    _ended = true;
    kill();
}

// The lamp and the replay session taken here are given back in onExit. The pointers and the slot
// are reset so that onExit can tell what was really built.
void seqDemoRace::onCreate(void*)
{
    seqReplayBase::setAttractLamp(true);
    loaded = false;
    seqReplayBase::beginSession();
    cameraSlot = -1;
    camera = nullptr;
    race = nullptr;
    actor = nullptr;
    changeState(STATE_INITIALIZE);
}

void seqDemoRace::onTick(void*)
{
    if (_ended)
        return;
    switch (state) {
    case STATE_INITIALIZE: tickInitialize(); return;
    case STATE_LOAD: tickLoadResource(); return;
    case STATE_WAIT_LOADING: tickWaitLoadResource(); return;
    case STATE_RACE: tickRace(); break;
    case STATE_WAIT_GOAL: tickWaitGoal(); break;
    default: return;
    }
    // tickWaitGoal may just have ended the sequence, hence the second look at _ended.
    if (race != nullptr && !_ended)
        race->tick();
}

// Takes two passes: the first creates the race and puts up the loading screen, a later one sees
// loaded and moves on. The heavy loading therefore starts only after the loading screen was asked
// for.
void seqDemoRace::tickInitialize()
{
    if (loaded) {
        changeState(STATE_LOAD);
        return;
    }
    cGameSession* session = cGameSession::_pInstance;
    // The course comes with the race's createCourse in the next state.
    if (session == nullptr
        || !session->createRace(0, cGameSession::SESSION_MODE_DEMO, cGameSession::GAME_OPTION_NONE,
                                nullptr)) {
        end();
        return;
    }
    race = session->getRace();
    seqReplayBase::startLoadingScreen();
    loaded = true;
}

// Draws the course and car before it builds anything, so a database with nothing to offer leaves
// only the bare race for onExit to remove. Every early way out stops the loading screen, since the
// state that normally does so is never reached.
void seqDemoRace::tickLoadResource()
{
    // The values are dropped, but the calls advance the shared rand() sequence; removing them
    // would change which choice, car and direction a given seed yields.
    for (int i = 0; i < 4; ++i)
        (void)std::rand();
    const RaceChoice& c = kCHOICE_TABLE[uint32_t(std::rand()) % kCHOICES];
    const int32_t courseIndex = pickCourse(c.courseSeed);
    const uint16_t carId = courseIndex >= 0 ? pickCar() : cCarDB::kNO_CAR;
    if (courseIndex < 0 || carId == cCarDB::kNO_CAR) {
        // Nothing the cabinet offers to race: the demo has nothing to show.
        seqReplayBase::stopLoadingScreen();
        end();
        return;
    }
    const cCourseData* record = cCourseDB::_pInstance->get(courseIndex);
    const bool reverse = (std::rand() % 2) == 1;
    race->createCourse(courseCode(c, courseIndex, record->courseType, reverse), true);
    if (race->getCourse() == nullptr || !race->getCourse()->isCreated()) {
        seqReplayBase::stopLoadingScreen();
        end();
        return;
    }

    // This is a global record, filled in completely before its address goes to the actor below.
    g_simpleChara.charaId = int32_t(kDRIVER_ID);
    g_simpleChara.currentCar.init();
    g_simpleChara.setName("SIMPLE");
    g_simpleChara.currentCar.carId = carId;
    const cCarData* car = cCarDB::_pInstance->getCar(carId);
    const cCarParts* set =
        car != nullptr && !car->partsSets.empty() ? &car->partsSets.front() : nullptr;
    // All bits of kSET_DEFAULT must be set, not just one of them; otherwise the car gets a null
    // parts list.
    if (set != nullptr && (uint32_t(set->id) & cCarSpec::kSET_DEFAULT) == cCarSpec::kSET_DEFAULT)
        g_simpleChara.currentCar.setPartsList(set->list);
    else
        g_simpleChara.currentCar.setPartsList(nullptr);
    if (car != nullptr && car->defaultSpec != nullptr)
        g_simpleChara.currentCar.carFlag = car->defaultSpec->carFlag;

    actor = new cActor(&g_simpleChara, new cTolvaCar(CAR_DRIVE_PATH, nullptr));
    // The car program is set up only after the actor has joined the race.
    race->addActor(0, actor);
    race->initCarProgram();

    camera = new cOrbitCamera;
    cameraSlot = seqReplayBase::registerCamera(camera);
    // A failed registration puts the member back to null, which later states test, so the race
    // goes on without camera control.
    if (cameraSlot < 0)
        camera = nullptr;
    seqReplayBase::showCamera(cameraSlot);
    actor->modelHidden = 0;
    changeState(STATE_WAIT_LOADING);
}

// Polled each tick until course and car are both ready. A missing course or model counts as
// loaded, so the wait cannot hang on something that does not exist.
void seqDemoRace::tickWaitLoadResource()
{
    cCarModel* model = actor != nullptr ? actor->carModel : nullptr;
    // The race is not ticked in this state, so the model is updated by hand here.
    if (model != nullptr)
        model->update(nullptr);
    cCourse* course = race->getCourse();
    const bool courseLoaded = course == nullptr || course->waitCreateAsyncModel();
    // Finished loading is not enough: commands still queued on the model must have been worked off
    // too.
    const bool carLoaded = model == nullptr
                           || (model->isCompletedLoading()
                               && model->getUnprocessedCommandNumber() == 0);
    if (!courseLoaded || !carLoaded)
        return;
    race->combineTexture();
    seqReplayBase::stopLoadingScreen();
    const int32_t now = cTimer::now();
    // The second argument is the time since the start. The unsigned subtraction stays right when
    // the clock wraps: a start of 0x7FFFFFF0 and a now of 0x80000010 give 32 ms.
    race->setClock(race->getStartTime(), int32_t(uint32_t(now) - uint32_t(race->getStartTime())));
    race->setState(cRace::RACE_STATE_READY);
    race->raceReady();
    if (camera != nullptr) {
        camera->spin = kORBIT_SPIN;
        camera->setLength(kORBIT_LENGTH);
        camera->elevation = kORBIT_ELEVATION;
    }
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_GAME);
        if (cVeloGamePack* pack = packs->getGamePack())
            pack->initialize(kGAME_PACK_MODE);
    }
    changeState(STATE_RACE);
}

// A goal seen at 120000 sets the deadline to 125000, and tickWaitGoal ends at the first tick after
// it, 125001 at the earliest.
void seqDemoRace::tickRace()
{
    if (actor != nullptr && actor->condition == cActor::ACTOR_CONDITION_GOAL) {
        endDeadline = cTimer::now() + kGOAL_WAIT_MS;
        changeState(STATE_WAIT_GOAL);
    }
}

void seqDemoRace::tickWaitGoal()
{
    if (cTimer::now() - endDeadline > 0)
        end();
}

// The state test relies on the enum's order: before STATE_WAIT_LOADING the race may lack its
// course and car. The camera is aimed before race->update(), and only while its own slot is the
// one shown.
void seqDemoRace::onUpdate(void*)
{
    if (race == nullptr || state < STATE_WAIT_LOADING)
        return;
    if (camera != nullptr && actor != nullptr && actor->currentCarState != nullptr
        && seqReplayBase::isShown(cameraSlot)) {
        camera->interest = actor->currentCarState->position;
        camera->setRotY(actor->currentCarState->yaw);
    }
    race->update();
}

void seqDemoRace::onDraw(void*)
{
    if (race != nullptr && state >= STATE_WAIT_LOADING)
        race->draw();
}

// The live signal is answered before the sender is checked, so it is accepted from anyone and
// changes nothing. Any other signal counts only from the parent and becomes the result.
bool seqDemoRace::parentSignalHandler(long senderSlot, long signal, void*)
{
    if (signal == kSIGNAL_LIVE)
        return true;
    if (senderSlot != parent)
        return false;
    result = int32_t(signal);
    // end() stops further ticks, so the loading wait would no longer get to take the loading
    // screen down.
    if (state <= STATE_WAIT_LOADING)
        seqReplayBase::stopLoadingScreen();
    end();
    return true;
}

void seqDemoRace::onExit(void*)
{
    // Stopped, its level left as it is.
    if (caPlayADX* music = g_caAppAudio.musicPlayer; music != nullptr && music->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
    seqReplayBase::removeCamera(cameraSlot);
    camera = nullptr;
    // Null when the race could not be created. exit() has to run first, because destroyRace()
    // takes away the object that race points to.
    if (race != nullptr) {
        race->exit();
        if (cGameSession* session = cGameSession::_pInstance)
            session->destroyRace();
        race = nullptr;
    }
    actor = nullptr;
    // These switches belong to the renderer and outlive the race, so they are cleared by hand for
    // the next screen.
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableDrawSun(false);
    }
    seqReplayBase::endSession();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    seqReplayBase::setAttractLamp(false);
}
