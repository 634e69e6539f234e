/*
 * Rebuilds a race from a received description and drives it through a chain of tick states: make
 * the race and course, build drivers, cars and cameras, wait for the models, wait for the sender's
 * clock, run, linger, fade. Packets reach the cars on the watch thread through the watcher's
 * rings, while the state steps read only the watcher's newest race time and conditions. Leaving
 * early goes through end(), which just stops further ticks; the teardown itself sits in onExit.
 * There the client has to be closed before the race and its cars are destroyed.
 */
#include "seq/replay/seqLiveRace.h"

#include "app/base/cTimer.h"
#include "car/cActor.h"
#include "car/cNetworkCar.h"
#include "carmodel/model/cCarModel.h"
#include "course/cCourse.h"
#include "net/cHostEntry.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "race/camera/cViewerCamera.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cLiveCamera.h"
#include "render/cRenderer.h"
#include "seq/replay/cLiveCharacter.h"
#include "seq/replay/cUDPVLWatcher.h"
#include "ui/race/cVeloReplay2D.h"

namespace {

int32_t s_receivePort = seqLiveRace::kLIVE_PORT;

cStoreMonitor* store()
{
    return cStoreMonitor::_pInstance;
}

// Without a store monitor there is no offer, so tickWaitLoading and tickWaitStart end the sequence
// instead of waiting.
bool castOffered()
{
    const cStoreMonitor* monitor = store();
    return monitor != nullptr && monitor->nLiveCastRole.load() != cStoreMonitor::LIVECAST_NONE;
}

bool pairedRaceRunning()
{
    const cStoreMonitor* monitor = store();
    return monitor != nullptr && monitor->bLiveCasting.load();
}

// Clock arithmetic wraps as 32 bits, as the race clock does: the packets' race time is the
// sender's and may be anything.
int32_t minus(int32_t a, int32_t b)
{
    // Subtracting as unsigned avoids signed overflow, which is undefined in C++. With a = 5 just
    // after the wrap and b = -11 just before it, the result is 16.
    return int32_t(uint32_t(a) - uint32_t(b));
}

bool isEndCondition(int32_t c)
{
    return c == cActor::ACTOR_CONDITION_GOAL || c == cActor::ACTOR_CONDITION_ABORT
           || c == cActor::ACTOR_CONDITION_INACTIVE;
}

} // namespace

void seqLiveRace::setReceivePort(int32_t port)
{
    // Port 0 passes through as a valid choice; anything outside 0..65535, such as 70000, falls
    // back to 19999.
    s_receivePort = port >= 0 && port <= 0xFFFF ? port : kLIVE_PORT;
}

seqLiveRace::seqLiveRace()
{
    info.clear();
}

seqLiveRace::~seqLiveRace()
{
    // Covers a sequence destroyed without onExit. After onExit the pointers are already null and
    // both steps do nothing.
    closeClient();
    for (cLiveCharacter*& d : drivers) {
        delete d;
        d = nullptr;
    }
}

void seqLiveRace::makeName()
{
    setName("LiveRace");
}

int32_t seqLiveRace::carCount() const
{
    // A count outside 1..2 gives 0 rather than being clamped, and tickInitialize ends the sequence
    // on 0. The other methods can therefore index the two-element arrays with it.
    return info.participants >= 1 && info.participants <= 2 ? int32_t(info.participants) : 0;
}

int32_t seqLiveRace::pairedSlot() const
{
    const uint32_t index = info.raceValue[1];
    // The unsigned comparison rejects negative indices along with large ones. Index 1 in a one-car
    // race gives slot 0, so the result is a valid array index even when carCount() is 0.
    return index < uint32_t(carCount()) ? int32_t(index) : 0;
}

cActor* seqLiveRace::actor(int32_t carSlot) const
{
    return race != nullptr ? race->getActor(carSlot) : nullptr;
}

void seqLiveRace::onCreate(void*)
{
    setAttractLamp(true);
    loaded = false;
    drivers[0] = drivers[1] = nullptr;
    if (const cStoreMonitor* monitor = store())
        info = monitor->getLiveRaceInfo();
    // tickInitialize makes the race through this session and gives up if there is none.
    beginSession();

    // A client of this sequence's own: the program's one may be serving a versus link.
    const uint32_t pair = store() != nullptr ? store()->getPairAddress() : 0;
    client = new cUDPClient;
    client->initialize();
    client->nReceivePortOverride = s_receivePort;
    cHostEntry host;
    host.set(pair, kLIVE_PORT);
    client->create(host, host);
    // The address is taken from the host entry because sin_addr holds it in network order, the
    // form the watcher compares with.
    watcher = new cUDPVLWatcher(host._addr.sin_addr.s_addr);
    // From here the watch thread may deliver packets although no car exists yet. The watcher's car
    // count is still 0, so nothing is filed in a ring until tickLoad calls setCars.
    client->addWatcher(watcher);

    orbitSlot = backViewSlot = liveSlot = -1;
    overlayTime = -1;
    changeState(STATE_INITIALIZE);
}

void seqLiveRace::end()
{
    // The flag turns later onTick calls into no-ops. The race stays in place for onUpdate and
    // onDraw until onExit destroys it.
    ended = true;
    kill();
}

void seqLiveRace::sendQuit()
{
    // Both parentSignalHandler and onExit come through here; the flag makes sure the paired
    // cabinet is told only once.
    if (quitSent)
        return;
    quitSent = true;
    if (cStoreMonitor* monitor = store())
        monitor->sendLiveCastingCtrl(LIVECAST_VIEWER_STOPPED);
}

void seqLiveRace::closeClient()
{
    // Unregistered first: once removeWatcher returns the watch thread no longer writes the
    // cars' rings, so the race may free them.
    if (client != nullptr) {
        client->removeWatcher(watcher);
        client->destroy();
        delete client;
        client = nullptr;
    }
    // Deleted only after the client has let go of it, since the client calls it from the watch
    // thread.
    delete watcher;
    watcher = nullptr;
}

void seqLiveRace::onTick(void*)
{
    if (ended)
        return;
    switch (state) {
    case STATE_INITIALIZE: tickInitialize(); break;
    case STATE_LOAD: tickLoad(); break;
    case STATE_WAIT_LOADING: tickWaitLoading(); break;
    case STATE_WAIT_START: tickWaitStart(); break;
    case STATE_RACE: tickRace(); break;
    case STATE_FINISHED:
        // With a goal seen at clock 60000 the deadline is 62000. If the first tick past it reads
        // 62016, the fade is queued then and the sequence ends on the first tick after 63016.
        if (cTimer::now() > endDeadline) {
            if (race != nullptr)
                addFadeOut(kFADE_MS);
            endDeadline = cTimer::now() + kFADE_MS;
            changeState(STATE_FADE_OUT);
        }
        break;
    case STATE_FADE_OUT:
        if (cTimer::now() > endDeadline) {
            stopLoadingScreen();
            termEffect();
            releaseOverlay();
            end();
        }
        break;
    default: break;
    }
    // The race ticks after the state step, so conditions set by tickRace are in place for it. It
    // goes on ticking through the wait for the start, the linger and the fade.
    if (state >= STATE_WAIT_START && race != nullptr) {
        beginCarFrame();
        race->tick();
    }
}

// The watch thread files packets while the race ticks the cars one after the other: the frame's
// packets are fixed before the first car takes any, so that a packet arriving between the cars'
// ticks waits for the next frame in both and the two cars show one packet.
void seqLiveRace::beginCarFrame()
{
    cLiveFrameRing* first = cars[0] != nullptr ? cars[0]->ring.get() : nullptr;
    cLiveFrameRing* second = cars[1] != nullptr ? cars[1]->ring.get() : nullptr;
    if (first != nullptr)
        first->beginFrame();
    // After setCars two cars hold the same ring, and the comparison keeps its frame from being
    // opened twice in one tick.
    if (second != nullptr && second != first)
        second->beginFrame();
}

void seqLiveRace::tickInitialize()
{
    // The first pass makes the race and course and puts the loading screen up; the next pass only
    // changes state. The heavier work of tickLoad thus falls on a later tick than the start of the
    // loading screen.
    if (loaded) {
        changeState(STATE_LOAD);
        return;
    }
    cGameSession* session = cGameSession::_pInstance;
    // A description that names no car, or a race or course that cannot be made, shows nothing.
    if (session == nullptr || carCount() == 0) {
        end();
        return;
    }
    session->setPlayerActorIndex(pairedSlot());
    if (!session->createRace(long(info.courseCode), cGameSession::SESSION_MODE_LIVE_VIEW,
                             cGameSession::GAME_OPTION_NONE, nullptr)) {
        end();
        return;
    }
    race = session->getRace();
    const int32_t music = int32_t(info.raceValue[2]);
    // 0 keeps the race's own choice; a value no song table entry has is not taken either.
    if (music != 0 && music >= cRace::kMUSIC_CHOOSE && music <= kMAX_MUSIC)
        race->setMusicIndex(music);
    race->createCourse(info.courseCode, true);
    if (race->getCourse() == nullptr || !race->getCourse()->isCreated()) {
        end();
        return;
    }
    startLoadingScreen();
    loaded = true;
}

void seqLiveRace::tickLoad()
{
    const int32_t count = carCount();
    for (int32_t i = 0; i < count; ++i) {
        drivers[i] = new cLiveCharacter(info.chara[i]);
        drivers[i]->createAvatarTexture();
        // Before the actor: its car model takes the driver's sticker when it is made.
        drivers[i]->createUserTeamSticker();
        cars[i] = new cLiveNetCar(i);
        race->addActor(i, new cActor(drivers[i], cars[i]));
    }
    race->initCarProgram();
    // Has to follow the construction of the cars, whose rings it hands to the watch thread. With
    // one car, cars[1] is still null.
    watcher->setCars(cars[0], cars[1], count == 2 ? 2 : 1);

    cCourse* course = race->getCourse();
    auto* back = new cBackViewCamera;
    if (cActor* first = actor(0))
        back->target = &first->currentCarState;
    back->collision = course != nullptr ? course->getCollision() : nullptr;
    backViewSlot = registerCamera(back);
    orbit = new cOrbitCamera;
    orbitSlot = registerCamera(orbit);
    if (orbitSlot < 0)
        orbit = nullptr;
    auto* live = new cLiveCamera;
    const int32_t paired = pairedSlot();
    // The paired player's car comes first and the other second: with paired slot 1 the other is 1
    // - 1 = 0.
    live->initialize(course, actor(paired), count == 2 ? actor(1 - paired) : nullptr);
    liveSlot = registerCamera(live);
    showCamera(liveSlot);
    changeState(STATE_WAIT_LOADING);
}

void seqLiveRace::tickWaitLoading()
{
    if (!castOffered()) {
        stopLoadingScreen();
        end();
        return;
    }
    cCourse* course = race->getCourse();
    // Every wait here is a plain return, so the whole check is repeated on the next tick until
    // course and cars are ready.
    if (course != nullptr && !course->waitCreateAsyncModel())
        return;
    for (int32_t i = 0; i < carCount(); ++i) {
        cActor* a = actor(i);
        cCarModel* model = a != nullptr ? a->carModel : nullptr;
        if (model == nullptr)
            continue;
        model->update(nullptr);
        // A finished load is not enough: the model's queued commands must be used up too before
        // its textures and objects are combined. The first unready car stops the loop, so the
        // second is not updated until the first is done.
        if (!model->isCompletedLoading() || model->getUnprocessedCommandNumber() != 0)
            return;
    }
    race->combineTexture();
    race->combineCarObject();
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
    }
    if (cActor* a = actor(pairedSlot()); a != nullptr && a->carModel != nullptr)
        a->carModel->setEnableDrawBackMirrorModel(false);
    initEffect(race, course);
    if (cStoreMonitor* monitor = store())
        monitor->sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
    changeState(STATE_WAIT_START);
}

void seqLiveRace::tickWaitStart()
{
    const int32_t now = cTimer::now();
    // The 3000 ms run from the first tick in this state, not from the start of loading. Armed at
    // 50000, the wait still holds at 53000 and is given up on the first tick after that.
    if (!syncArmed) {
        syncArmed = true;
        syncDeadline = now + kSTART_WAIT_MS;
    }
    const int32_t t = watcher->lastRaceTime.load(std::memory_order_acquire);
    // Zero is the watcher's initial value and means that no race time has arrived.
    if (t > 0) {
        // The local clock runs with the paired race's clock from here on.
        const int32_t base = minus(now, t);
        race->setClock(base, race->getTimeOffset());
        if (pairedRaceRunning()) {
            stopLoadingScreen();
            race->setClock(base, minus(now, base));
            race->setState(cRace::RACE_STATE_READY);
            race->raceReady();
            race->setEnableUseSameSpecularMap(true);
            if (cRenderer* renderer = cRenderer::_pInstance)
                renderer->setEnableDrawBackMirror(false);
            overlayTime = now + kOVERLAY_DELAY_MS;
            overlayPending = true;
            changeState(STATE_RACE);
        }
    }
    if (!(castOffered() && now <= syncDeadline)) {
        stopLoadingScreen();
        end();
    }
}

void seqLiveRace::tickRace()
{
    const int32_t now = cTimer::now();
    const int32_t estimate = minus(now, race->getStartTime());
    const int32_t newest = watcher->lastRaceTime.load(std::memory_order_acquire);
    // At a local time of 25000 a newest packet time of 15000 is still accepted, being exactly
    // 10000 behind, while 14999 ends the show. A sender ahead of the local clock gives a negative
    // difference and never counts as stale.
    if (minus(estimate, newest) > kSTALE_MS || !pairedRaceRunning()) {
        stopLoadingScreen();
        end();
    }
    if (overlayPending && now > overlayTime) {
        overlayPending = false;
        overlayTime = -1;
        overlay = new cVeloReplay2D;
        const int32_t paired = pairedSlot();
        // Packs two fields into one number, the session value above the low 16 bits of the mode:
        // value 3 and mode 2 give 0x30002.
        const long value = long((info.sessionValue << 16) | (info.sessionMode & 0xFFFFu));
        overlay->initialize(actor(paired), carCount() == 2 ? actor(1 - paired) : nullptr, value,
                            cVeloReplay2D::DISP_LIVE);
    }
    for (int32_t i = 0; i < race->getActorCount() && i < kMAX_CARS; ++i) {
        cActor* a = actor(i);
        if (a == nullptr)
            continue;
        const int32_t c = watcher->conditions[i].load(std::memory_order_relaxed);
        // The first car found with an end condition finishes the race for both. The return comes
        // before setCondition, so this loop does not pass the end condition on to the actor.
        if (isEndCondition(c)) {
            endDeadline = now + kFINISH_WAIT_MS;
            changeState(STATE_FINISHED);
            return;
        }
        // A condition no participant has is the sender's fault; the car keeps its own.
        if (c >= cActor::ACTOR_CONDITION_INITIAL && c <= cActor::ACTOR_CONDITION_INACTIVE)
            a->setCondition(cActor::ACTOR_CONDITION(c), 0);
    }
}

void seqLiveRace::onUpdate(void*)
{
    // Before STATE_WAIT_LOADING the actors and cameras may not have been made yet.
    if (race == nullptr || state < STATE_WAIT_LOADING)
        return;
    if (orbit != nullptr && orbitSlot >= 0) {
        const cActor* first = actor(0);
        if (first != nullptr && first->currentCarState != nullptr && isShown(orbitSlot)) {
            orbit->interest = first->currentCarState->position;
            orbit->setRotY(first->currentCarState->yaw);
        }
    }
    race->update();
    updateEffect(race);
}

void seqLiveRace::onDraw(void*)
{
    if (race == nullptr)
        return;
    // While loading, the race is drawn without effects or overlay. STATE_WAIT_START draws nothing
    // here; the loading screen is taken down only when that state is left.
    if (state == STATE_WAIT_LOADING) {
        race->draw();
        return;
    }
    if (state == STATE_RACE || state == STATE_FINISHED || state == STATE_FADE_OUT) {
        drawReplay(false);
        race->draw();
    }
}

bool seqLiveRace::parentSignalHandler(long senderSlot, long signal, void*)
{
    // Reported as handled whoever sent it, because this sequence is already the one being asked
    // for.
    if (signal == kSIGNAL_LIVE)
        return true;
    if (senderSlot != parent)
        return false;
    stopLoadingScreen();
    result = int32_t(signal);
    sendQuit();
    termEffect();
    releaseOverlay();
    end();
    return true;
}

void seqLiveRace::onExit(void*)
{
    sendQuit();
    // Must come before the race is destroyed: the watch thread writes into rings that belong to
    // the race's cars.
    closeClient();
    termEffect();
    releaseOverlay();
    // Cameras are registered only in tickLoad, after the race exists, so without a race there are
    // none to remove. They go first because they hold pointers to its actors and course.
    if (race != nullptr) {
        removeCamera(backViewSlot);
        removeCamera(orbitSlot);
        removeCamera(liveSlot);
        orbit = nullptr;
        race->exit();
    }
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableGammaControl(false);
    if (race != nullptr) {
        race->setEnableUseSameSpecularMap(false);
        if (cGameSession* session = cGameSession::_pInstance)
            session->destroyRace();
        race = nullptr;
    }
    // The cars went with the race's actors, so the pointers are only cleared. The drivers belong
    // to this sequence and are deleted after the actors that were built on them.
    cars[0] = cars[1] = nullptr;
    for (cLiveCharacter*& d : drivers) {
        delete d;
        d = nullptr;
    }
    endSession();
    setAttractLamp(false);
}
