/*
 * Runs a test race in a game session of its own, with live control over car, cameras, lights and
 * collision display. A child sequence picks the course; its result builds the race, cars and
 * cameras, a loading state waits for the course model, and the running state then ticks, updates
 * and draws the race. Both cars share the one car set-up in g_simpleChara, so a change of car or
 * parts rewrites that set-up and reloads each actor. The take-down undoes the whole and puts the
 * earlier session back.
 */
#include "devtools/seqRaceTest.h"

#include <cmath>
#include <cstdio>

#include "app/base/cTimer.h"
#include "app/cPathUtil.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "car/cActor.h"
#include "car/cPathTraceCar.h"
#include "car/cTolvaCar.h"
#include "carmodel/model/cCarModel.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "course/cCrsColliResult.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cShaderParamBlenderEditor.h"
#include "devtools/editors/cSimpleCarSelector.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/seqSimpleCourseSelect.h"
#include "engine/render/sFix.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/adx_talk.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/math/sVector4d.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cShaderGroupManager.h"
#include "seq/replay/cSimpleCharacter.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"

namespace {

// The menu row "Race Test".
const DevToolRegistrar kRaceTestTool(5, "seqRaceTest", []() -> cSequence* { return new seqRaceTest; });

// Survives from one run of the tool to the next.
bool s_fSepia = false;

// Collision attribute classes (high nibble) and kinds (low nibble).
const char* const szColliAttrMajor[6] = {"wall", "road", "gutter", "apron", "top", "btm"};
const char* const szColliAttrMinor[16] = {"BASE",  "N/A",  "deadleaf", "N/A",  "redline", "bump",
                                          "N/A",   "N/A",  "water",    "grass", "dirt",   "mizo",
                                          "jump",  "N/A",  "hard",     "soft"};
// One buffer serves every formatted collision text, so a result holds only until the next call and
// callers have to copy it.
char s_raceTestColliText[64];

constexpr uint32_t kRACE_TEST_WALL_BIT = 0x8000;
constexpr int32_t kRACE_TEST_FRAME_MANAGER = 12;

cCameraChannel* raceTestChannel()
{
    return DevCamera::mainChannel();
}

cRenderer* raceTestRenderer()
{
    return cRenderer::_pInstance;
}

// A missing channel counts as not blending, so it can't hold back the exit key.
bool raceTestBlending()
{
    const cCameraChannel* channel = raceTestChannel();
    return channel != nullptr && channel->isInterpolating();
}

bool raceTestExit()
{
    const cUi* ui = cUi::pInstance;
    return ui != nullptr && ui->checkTrg(cUi::KEY_EXIT);
}

bool raceTestCtrl()
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, seqRaceTest::kKEY_CTRL);
}

// The race time: the frame clock (the pause time while paused) less the race's time base.
int32_t raceTestClock(const cRace& race)
{
    return race.getActorClock();
}

// The car record's default parts (its first parts set, when that is a default set) and its
// option bits, into a spec whose car id is set.
void raceTestCarRecord(cCarSpec& spec)
{
    const cCarData* car = cCarDB::_pInstance != nullptr ? cCarDB::_pInstance->getCar(spec.carId) : nullptr;
    // Only the first parts set is considered, and the masked compare asks for all bits of
    // kSET_DEFAULT, not just one of them. A car with no record, no sets or another kind of first
    // set gets the null list.
    const cCarParts* set = car != nullptr && !car->partsSets.empty() ? &car->partsSets.front() : nullptr;
    if (set != nullptr && (uint32_t(set->id) & cCarSpec::kSET_DEFAULT) == cCarSpec::kSET_DEFAULT)
        spec.setPartsList(set->list);
    else
        spec.setPartsList(nullptr);
    // Without a default spec in the record, carFlag keeps the value the caller's spec already had.
    if (car != nullptr && car->defaultSpec != nullptr)
        spec.carFlag = car->defaultSpec->carFlag;
}

// The car set-up as a new character holds it: no car, colour 0, cleared fields, empty part slots.
void raceTestResetSpec(cCarSpec& spec)
{
    spec.init();
}

template <class Camera>
long raceTestAddCamera(cCameraChannel* channel, Camera* camera)
{
    // A null channel takes the same path as a refused camera: the camera is deleted and a negative
    // slot returned. Callers can thus pass a fresh object without keeping a pointer, and need only
    // test the slot.
    const long slot = channel != nullptr ? channel->add(camera) : -1;
    if (slot < 0)
        delete camera;
    return slot;
}

} // namespace

seqRaceTest::~seqRaceTest()
{
    // Does nothing when onExit has already run, because the take-down leaves session null.
    takeDown();
}

void seqRaceTest::makeName()
{
    setName("seqRaceTest");
}

bool seqRaceTest::isNight() const
{
    const cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    // Bits 20 to 23 of the course code hold the time of day, with 1 for night: 0x00100000 gives 1,
    // while 0x00200000 gives 2 and is not night.
    return course != nullptr && ((course->getCourseCode() >> 20) & 0xF) == 1;
}

bool seqRaceTest::isWet() const
{
    const cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    // Bits 24 to 27 hold the weather in the same way, independent of the time of day: 0x01100000
    // is both wet and night.
    return course != nullptr && ((course->getCourseCode() >> 24) & 0xF) == 1;
}

cCourseLight* seqRaceTest::courseLight() const
{
    const cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    return course != nullptr ? course->getLight() : nullptr;
}

void seqRaceTest::onCreate(void*)
{
    // Kept so that takeDown can put it back. The new session is installed before initialize and
    // createRace run, so a lookup through the global pointer during them finds this session.
    previousSession = cGameSession::_pInstance;
    session = new cGameSession;
    cGameSession::_pInstance = session;
    session->initialize();
    session->setPlayerActorIndex(0);
    // -1 stands for no camera, which is why the slots are tested with >= 0 before use; 0 is a
    // valid slot.
    onboardSlot = backViewSlot = viewerSlot = orbitSlot = -1;
    viewToggle = 0;
    player = parked = nullptr;
    parkedCar = nullptr;
    texturesCombined = false;
    // On failure race stays null, and childTerminationHandler then ignores the chosen course.
    race = session->createRace(slot, cGameSession::SESSION_MODE_TEST, cGameSession::GAME_OPTION_NONE, nullptr)
               ? session->getRace()
               : nullptr;
    if (cRenderer* r = raceTestRenderer()) {
        if (cShaderGroupManager* groups = r->getShaderGroupManager()) {
            carShader = dynamic_cast<cCarShader*>(groups->getShaderGroupByName("carDF"));
            courseShader = dynamic_cast<cCourseShader*>(groups->getShaderGroupByName("bg"));
            effectShader = dynamic_cast<cEffectShader*>(groups->getShaderGroupByName("ef"));
        }
        r->setEnableDrawBackMirror(false);
    }
    if (cSequenceManager* manager = cSequenceManager::_pInstance) {
        auto* select = new seqSimpleCourseSelect;
        // A child that was not registered is still owned here. The tool then stays in the select
        // state, which the exit key can leave.
        if (manager->regist(select, slot) < 0)
            delete select;
    }
    changeState(STATE_SELECT);
}

void seqRaceTest::childTerminationHandler(long, long childResult)
{
    // The state test makes this a one-time step: resources are built for the child that ends
    // during selection, and a later child ending can't build a second set of actors and cameras.
    if (state != STATE_SELECT || race == nullptr)
        return;
    createResource(uint32_t(childResult));
    changeState(STATE_LOADING);
}

void seqRaceTest::createResource(uint32_t courseCode)
{
    race->createCourse(courseCode, true);

    g_simpleChara.charaId = int32_t(kCHARA_ID);
    // The order matters: the reset clears the car id, so the id is set after it, and
    // raceTestCarRecord comes last because it looks the record up by that id.
    raceTestResetSpec(g_simpleChara.currentCar);
    g_simpleChara.setName("SIMPLE");
    g_simpleChara.currentCar.carId = 0x0000;
    raceTestCarRecord(g_simpleChara.currentCar);

    const cUi* ui = cUi::pInstance;
    // The view change key is sampled once, at this moment: held down, it gives the player a
    // path-tracing car instead of the physics car. With no cUi the physics car is used.
    physicsCar = ui == nullptr || !ui->checkSts(cUi::KEY_VIEW_CHANGE);
    cCarProgram* program = nullptr;
    if (physicsCar)
        program = new cTolvaCar(CAR_DRIVE_PLAYER, nullptr);
    else
        program = new cPathTraceCar;
    player = new cActor(&g_simpleChara, program);
    // An actor the race refuses is deleted here; an accepted one is left to the race, and player
    // is then just a pointer into it.
    if (race->addActor(0, player) < 0) {
        delete player;
        player = nullptr;
    }
    // Ctrl held at this moment adds a second car at index 1. It uses the same character as the
    // player, so both show the same car, and parkedCar keeps a typed pointer to its program for
    // setPathPoint.
    if (raceTestCtrl()) {
        parkedCar = new cPathPointCar;
        parked = new cActor(&g_simpleChara, parkedCar);
        if (race->addActor(1, parked) < 0) {
            delete parked;
            parked = nullptr;
            parkedCar = nullptr;
        }
    }
    race->initCarProgram();

    cCameraChannel* channel = raceTestChannel();
    cCourseCollision* collision = race->getCourse() != nullptr ? race->getCourse()->getCollision() : nullptr;
    auto* back = new cBackViewCamera;
    auto* onboard = new cOnboardCamera;
    // Both cameras point straight into the player's state and the course's collision, so they must
    // be gone before the race is destroyed; takeDown keeps that order. Without a player the fields
    // stay as the constructors left them.
    if (player != nullptr) {
        back->target = onboard->target = &player->currentCarState;
        back->collision = onboard->collision = collision;
    }
    backViewSlot = raceTestAddCamera(channel, back);
    onboardSlot = raceTestAddCamera(channel, onboard);
    viewerSlot = raceTestAddCamera(channel, new cViewerCamera);
    orbitSlot = raceTestAddCamera(channel, new cOrbitCamera);
    if (channel != nullptr && backViewSlot >= 0)
        channel->setCurrent(backViewSlot);
    if (player != nullptr)
        player->modelHidden = 0;

    // The race time is 0 from here; from state 2 the race runs its own start.
    race->setClock(cTimer::now(), 0);
    race->setState(cRace::RACE_STATE_READY);
    // The shared specular map is switched on once the car models have loaded: switching runs
    // every queued command of a model, which would hold the frame until its files are read.
    sameSpecularPending = true;
}

void seqRaceTest::onTick(void*)
{
    // Returning here keeps the exit test below out of the loading state, where tickLoading handles
    // the key itself.
    if (state == STATE_LOADING) {
        tickLoading();
        return;
    }
    if (state == STATE_RUNNING)
        tickRunning();
    // Exit is ignored while the camera blends, so the key has to be pressed again once the blend
    // is over.
    if (raceTestExit() && !raceTestBlending())
        kill();
}

void seqRaceTest::tickLoading()
{
    // Exit while loading: the course is let finish before it goes (it is not deleted half made).
    leaving = leaving || raceTestExit();
    cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    // The exit press was latched into leaving above, so one made early in the load still counts
    // when the course is done. A null course has nothing to wait for and passes straight on.
    if (course != nullptr && !course->waitCreateAsyncModel())
        return;
    if (leaving) {
        kill();
        return;
    }
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->setCurrent(cVeloPackManager::AP_GAME);
        if (cVeloGamePack* pack = packs->getGamePack())
            pack->initialize(kGAME_PACK_MODE);
    }
    initializeUI();
    setParamToUI();
    if (cRenderer* r = raceTestRenderer())
        r->setEnableGammaControl(true);
    if (carSelector != nullptr)
        carSelector->initializePartsList(&g_simpleChara.currentCar);
    registCourseLightToUI();
    if (cRenderer* r = raceTestRenderer())
        r->setEnableDrawNavimap(true);
    if (course != nullptr && course->getModel() != nullptr)
        course->getModel()->setNavimapVisible(true);
    race->raceReady();
    changeState(STATE_RUNNING);
    if (cCameraChannel* channel = raceTestChannel(); channel != nullptr && backViewSlot >= 0)
        channel->interpolate(backViewSlot, kBLEND_MS);
}

void seqRaceTest::tickRunning()
{
    if (race == nullptr)
        return;
    race->tick();
    cCameraChannel* channel = raceTestChannel();
    const cCamera* current = channel != nullptr ? channel->getCurrent() : nullptr;
    const bool inCar = current != nullptr && onboardSlot >= 0 && current == channel->getCamera(onboardSlot);
    // Set afresh each tick from the camera that is current, so the car's visibility follows
    // whichever key or panel changed the view.
    if (player != nullptr)
        player->modelHidden = inCar ? 2 : 0;

    const cUi* ui = cUi::pInstance;
    // Presses during a blend are dropped, so viewToggle counts only accepted switches.
    if (ui != nullptr && ui->checkTrg(cUi::KEY_VIEW_CHANGE) && channel != nullptr && !channel->isInterpolating()) {
        if (raceTestCtrl()) {
            setViewerCamera();
        } else {
            // An odd count means the onboard view. The first press makes it 1: mirror on, the
            // car's specular map off, blend to the onboard camera. The second makes it 2 and
            // reverses all three.
            ++viewToggle;
            const bool toCar = (viewToggle & 1u) != 0;
            if (cRenderer* r = raceTestRenderer())
                r->setEnableDrawBackMirror(toCar);
            if (player != nullptr && player->carModel != nullptr)
                player->carModel->enableDrawSpecularMap = !toCar;
            channel->interpolate(toCar ? onboardSlot : backViewSlot, kBLEND_MS);
        }
    }

    // The test of orbitSlot is needed because two cameras that could not be added both have slot
    // -1 and would compare equal.
    const bool orbitChosen = chosenCameraSlot() == orbitSlot && orbitSlot >= 0;
    if (_sInterface::checkKeyboardTrg(kXK_T) && orbitChosen && tracePosition != nullptr)
        tracePosition->setCheck(!tracePosition->isChecked());
    if (channel != nullptr && orbitSlot >= 0 && current == channel->getCamera(orbitSlot) && player != nullptr) {
        // The cast rests on createResource having put a cOrbitCamera into this slot. The two check
        // boxes work separately: one moves the point looked at along with the car, the other turns
        // the camera with the car's yaw.
        auto* orbit = static_cast<cOrbitCamera*>(channel->getCamera(orbitSlot));
        if (tracePosition != nullptr && tracePosition->isChecked())
            orbit->interest = player->carState.position;
        if (traceRotation != nullptr && traceRotation->isChecked())
            orbit->setRotY(player->carState.yaw);
    }
    if (_sInterface::checkKeyboardTrg(kXK_H) && player != nullptr)
        player->carState.flags ^= cCarState::kFLAG_HEADLAMP;
    if (_sInterface::checkKeyboardTrg(kXK_S))
        if (cRenderer* r = raceTestRenderer())
            r->setEnableDrawSun(!r->isEnableDrawSun());
    if (_sInterface::checkKeyboardTrg(kXK_F) && player != nullptr && channel != nullptr && viewerSlot >= 0) {
        const _sSerial::_sVector3d& p = player->carState.position;
        // The first three components are the centre and the fourth is the radius to bring into
        // view.
        const _sSerial::_sVector4d sphere(p.x, p.y, p.z, kFOCUS_RADIUS);
        static_cast<cViewerCamera*>(channel->getCamera(viewerSlot))->focus(&sphere);
    }
    if (cVeloPackManager* packs = cVeloPackManager::get())
        if (cVeloGamePack* pack = packs->getGamePack(); pack != nullptr && player != nullptr) {
            // The program's own spec comes first, with the shared set-up as the fallback when the
            // program has none.
            const cCarSpec* spec = player->carProgram != nullptr && player->carProgram->carSpec != nullptr
                                       ? player->carProgram->carSpec
                                       : &g_simpleChara.currentCar;
            const cCarState& s = player->carState;
            pack->setTacho((spec->tuning & 0x8000) != 0, s.tacho, s.speed, s.gear);
        }
}

long seqRaceTest::chosenCameraSlot() const
{
    // With no radio buttons or no selection, the viewer camera is the choice; its slot may itself
    // be -1, so callers test the result.
    const cRadioButtonGUI::Item* item = cameraRadio != nullptr ? cameraRadio->getSelectedItem() : nullptr;
    return item != nullptr ? long(item->value) : viewerSlot;
}

void seqRaceTest::setViewerCamera()
{
    cCameraChannel* channel = raceTestChannel();
    const long chosen = chosenCameraSlot();
    cCamera* camera = channel != nullptr && chosen >= 0 ? channel->getCamera(chosen) : nullptr;
    if (camera == nullptr || player == nullptr)
        return;
    // Places the camera kVIEWER_HEIGHT straight above the car, looking at it, before the blend
    // starts, so the blend heads for the new position and not the camera's old one.
    camera->interest = player->carState.position;
    camera->position = camera->interest + _sSerial::_sVector3d(0.0f, kVIEWER_HEIGHT, 0.0f);
    channel->interpolate(chosen, kBLEND_MS);
}

float seqRaceTest::wrapPathPoint(float point, uint32_t n)
{
    // Either case would turn fmod into NaN, which both loops would let through, so an empty path
    // or a non-finite point gives 0.
    if (n == 0 || !std::isfinite(point))
        return 0.0f;
    // fmod first: a huge offset would take that many loop turns.
    const float count = float(n);
    // fmod keeps the sign of its argument, hence the second loop. On a path of 100 points, 250.5
    // becomes 50.5, and -130 becomes -30 and then 70.
    point = std::fmod(point, count);
    while (point > count - 1.0f)
        point -= count;
    while (point < 0.0f)
        point += count;
    return point;
}

void seqRaceTest::onUpdate(void*)
{
    if (state != STATE_RUNNING || race == nullptr)
        return;
    cCameraChannel* channel = raceTestChannel();
    if (const cCamera* current = channel != nullptr ? channel->getCurrent() : nullptr) {
        const _sSerial::_sVector3d d = current->interest - current->position;
        // A camera sitting on its own interest point has length 0 and no direction. The last good
        // direction is then kept, so the lights aimed with it never receive a division by zero.
        const float length = d.length();
        if (length > 0.0f && std::isfinite(length))
            viewDirection = d * (1.0f / length);
    }

    // Combining waits until each existing car has a model that is loaded and has no queued
    // commands; an actor without a model counts as not loaded. The step runs again after a car or
    // parts change clears the flag, and a pending shared specular map is switched on first.
    if (!texturesCombined) {
        bool loaded = true;
        for (const cActor* actor : {player, parked})
            if (actor != nullptr)
                loaded = loaded && actor->carModel != nullptr && actor->carModel->isCompletedLoading()
                         && actor->carModel->getUnprocessedCommandNumber() == 0;
        if (loaded && player != nullptr) {
            if (sameSpecularPending) {
                race->setEnableUseSameSpecularMap(true);
                sameSpecularPending = false;
            }
            race->combineTexture();
            race->combineCarObject();
            texturesCombined = true;
        }
    }
    // Reloads come after the combining step, so a replaced model is combined in a later update at
    // the earliest, and before race->update, which then already works with the new actors.
    if (carSelector != nullptr && carSelector->isOnLoadCar())
        changeCar();
    if (carSelector != nullptr && carSelector->isOnChangeParts())
        changeParts();

    const bool viewerCurrent =
        channel != nullptr && viewerSlot >= 0 && channel->getCurrent() == channel->getCamera(viewerSlot);
    // At night the light scattering follows the player's car, except in the viewer camera, where
    // it follows the view direction instead.
    if (isNight()) {
        race->drawingFlags().lightScatteringFromPlayer = !viewerCurrent;
        if (viewerCurrent)
            if (cRenderer* r = raceTestRenderer())
                r->setLightScatteringLightVector(viewDirection);
    }
    // The second car is held at a fixed distance in path points from the player, set again before
    // each race update. On a path of 100 points, position 95 with offset 10 gives 105, which wraps
    // to 5.
    if (parkedCar != nullptr && player != nullptr) {
        const cPathUtil* centre = race->getCourse() != nullptr ? race->getCourse()->getCenterPath() : nullptr;
        const uint32_t n = centre != nullptr && centre->pointCount > 0 ? uint32_t(centre->pointCount) : 0;
        const float offset = pathOffsetSlider != nullptr ? pathOffsetSlider->getValue() : 0.0f;
        parkedCar->setPathPoint(wrapPathPoint(player->pathPosition + offset, n));
    }
    race->update();
    // V turns the light towards the view: by day the shadow map's light, by night the lamp
    // selected in the panel.
    if (_sInterface::checkKeyboardTrg(kXK_V)) {
        if (!isNight()) {
            if (cRenderer* r = raceTestRenderer())
                r->setShadowMapLightVector(0, viewDirection);
        } else {
            aimSelectedLight();
        }
    }
    if (_sInterface::checkKeyboardTrg(kXK_B))
        if (cRenderer* r = raceTestRenderer())
            r->setLightScatteringLightVector(viewDirection);
    if (isNight()) {
        const int32_t step = _sInterface::checkKeyboardTrg(kXK_S)   ? -1
                             : _sInterface::checkKeyboardTrg(kXK_W) ? 1
                                                                     : 0;
        if (step != 0)
            moveSelectedLight(step);
    }
    updateUI();
    const cRenderer* r = raceTestRenderer();
    _sFix::put(156, 39, _sFix::FIX_COLOR_WHITE, " [S]:%sSun", r != nullptr && r->isEnableDrawSun() ? "Hide" : "Show");
    if (_sInterface::checkKeyboardTrg(kXK_I))
        s_fSepia = !s_fSepia;
    if (cRenderer* rr = raceTestRenderer()) {
        // The flags are read back each frame so that only the sepia bit changes and the other
        // combiner options survive.
        const uint32_t flags = rr->getStretchCombinerFlag();
        rr->setStretchCombinerFlag(s_fSepia ? flags | kSEPIA : flags & ~kSEPIA);
    }
}

void seqRaceTest::changeCar()
{
    // The shared map is off while models are exchanged; sameSpecularPending, set below, has
    // onUpdate switch it on again once the new models have loaded.
    race->setEnableUseSameSpecularMap(false);
    if (texturesCombined) {
        race->splitTexture();
        texturesCombined = false;
    }
    cCarSpec& spec = g_simpleChara.currentCar;
    // The maker is the high byte and the car the low byte: maker 2, car 5 gives 0x0205. An
    // unchanged id alters only the colour and keeps the fitted parts; a new id resets the set-up,
    // so parts of the old car don't carry over.
    const uint16_t carId = uint16_t(carSelector->getMakerID() * 256 + carSelector->getCarIndex());
    if (carId == spec.carId) {
        spec.bodyColor = uint16_t(carSelector->getBodyColorIndex());
    } else {
        raceTestResetSpec(spec);
        spec.carId = carId;
        spec.bodyColor = uint16_t(carSelector->getBodyColorIndex());
        raceTestCarRecord(spec);
    }
    if (player != nullptr)
        reloadActor(race->playerSlot(), player);
    if (parked != nullptr)
        reloadActor(1, parked);
    sameSpecularPending = true;
    // Refills the parts choice from the final set-up, so it has to follow the id and record
    // changes above.
    carSelector->initializePartsList(&spec);
    reloadVeloEffectBox();
}

void seqRaceTest::changeParts()
{
    if (texturesCombined) {
        race->splitTexture();
        texturesCombined = false;
    }
    unsigned short* list = carSelector->getSelectedPartsList();
    cCarSpec& spec = g_simpleChara.currentCar;
    // Saved because the reset clears them along with the old parts.
    const uint16_t carId = spec.carId, colour = spec.bodyColor;
    raceTestResetSpec(spec);
    spec.carId = carId;
    spec.bodyColor = colour;
    spec.setPartsList(list);
    // The selector hands over an array that this method must free, once setPartsList has read it.
    delete[] list;
    if (player != nullptr)
        reloadActor(race->playerSlot(), player);
    if (parked != nullptr)
        reloadActor(1, parked);
    reloadVeloEffectBox();
}

float seqRaceTest::reloadYaw(const cCarState& state, const cActor& actor)
{
    // The physics car takes its start heading from the car state in its own convention, which
    // points back (the car state shows its heading + pi); other controllers take it as it is.
    const auto* physics = dynamic_cast<const cTolvaCar*>(actor.carProgram);
    if (physics == nullptr)
        return state.yaw;
    // remainder brings the difference into -pi to pi, so whole turns between the two angles don't
    // matter. With yaw 4.1416 and pose 1.0 the difference is about pi, and yaw + pi is returned;
    // with equal angles the yaw comes back unchanged. The tolerance absorbs float rounding.
    const float difference = std::remainder(state.yaw - physics->pose().rot.y, 2.0f * kPI);
    return std::fabs(std::fabs(difference) - kPI) < 1.0e-3f ? state.yaw + kPI : state.yaw;
}

void seqRaceTest::reloadActor(long index, cActor* actor)
{
    if (actor == nullptr || race == nullptr)
        return;
    // A full copy, because actor->init below may overwrite the state. The yaw is also worked out
    // now, while the old program still has the pose it is compared with.
    const cCarState kept = actor->carState;
    const float yaw = reloadYaw(kept, *actor);
    if (actor->carProgram != nullptr)
        actor->carProgram->exit();
    bool shadow = false;
    if (actor->carModel != nullptr) {
        // The shadow setting lives in the model, so it is read before the delete and given to the
        // new model. The pointer is cleared so that init doesn't meet a deleted model.
        shadow = actor->carModel->enableDrawShadow;
        delete actor->carModel;
        actor->carModel = nullptr;
    }
    actor->init(index, raceTestClock(*race));
    if (actor->carModel != nullptr)
        actor->carModel->setEnableDrawShadow(shadow);
    cCarState& s = actor->carState;
    // The pose goes back after actor->init and before the program's init, which takes its start
    // from it; the other way round the car would not resume where it stood. The tyre matrices
    // depend on the pose and follow it.
    s.position = kept.position;
    s.pitch = kept.pitch;
    s.yaw = yaw;
    s.roll = kept.roll;
    s.updateTireMatrix();
    const cCarSpec* spec = actor->carProgram != nullptr && actor->carProgram->carSpec != nullptr
                               ? actor->carProgram->carSpec
                               : &g_simpleChara.currentCar;
    if (const cCarData* car = cCarDB::_pInstance != nullptr ? cCarDB::_pInstance->getCar(spec->carId) : nullptr) {
        const float a = car->parameters[0], b = car->parameters[1];
        const float c = car->parameters[2], d = car->parameters[3];
        // Parameters 0 and 1 are the sideways distances of the two tyre pairs, 2 and 3 their
        // distances along the car. With 0.7, 0.8, 1.2 and 1.3, tyre 0 sits at (0.7, 0, 1.2) and
        // tyre 3 at (-0.8, 0, -1.3). Without a record the offsets stay as init left them.
        s.tireMountOffset[0] = {a, 0.0f, c};
        s.tireMountOffset[1] = {-a, 0.0f, c};
        s.tireMountOffset[2] = {b, 0.0f, -d};
        s.tireMountOffset[3] = {-b, 0.0f, -d};
    }
    if (actor->carProgram != nullptr)
        actor->carProgram->init(uint32_t(raceTestClock(*race)));
    actor->setCondition(cActor::ACTOR_CONDITION_RACE, 0);
}

void seqRaceTest::reloadVeloEffectBox()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    cVeloGamePack* pack = packs != nullptr ? packs->getGamePack() : nullptr;
    if (pack == nullptr || race == nullptr)
        return;
    pack->destroyEffectBox();
    pack->initializeEffectBox(race, isWet(), isNight(), kGAME_PACK_MODE);
}

void seqRaceTest::onDraw(void*)
{
    if (state != STATE_RUNNING || race == nullptr)
        return;
    race->draw();
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_C) && viewCollision != nullptr)
        viewCollision->setCheck(!viewCollision->isChecked());
    cCourse* course = race->getCourse();
    if (viewCollision != nullptr && viewCollision->isChecked() && player != nullptr && course != nullptr
        && course->getCollision() != nullptr) {
        _sSerial::_sVector3d at = player->carState.position;
        course->getCollision()->drawColliPoly(_sSceneManager::get(kRACE_TEST_FRAME_MANAGER), at);
    }
    // Each text is copied out at once, since the next call reuses the buffer. The first five
    // results are shown for any surface; the four starting at kCOLLI_CORNER appear only when they
    // hit a wall.
    if (physicsCar && player != nullptr) {
        for (int i = 0; i < 5; ++i)
            std::snprintf(roadText[i], sizeof roadText[i], "%s",
                          makeColliAttrString(&player->carState.colliResult[i], false));
        for (int i = 0; i < 4; ++i)
            std::snprintf(wallText[i], sizeof wallText[i], "%s",
                          makeColliAttrString(&player->carState.colliResult[cCarState::kCOLLI_CORNER + i], true));
    }
    _sSceneManager* ui = _sSceneManager::get(cRenderer::getUISceneManagerID());
    if (blenderEditor != nullptr)
        blenderEditor->draw(ui);
    if (carPanel != nullptr)
        carPanel->draw(ui);
}

const char* seqRaceTest::makeColliAttrString(const cCrsColliResult* result, bool wallOnly)
{
    if (result == nullptr)
        return kNO_WALL;
    const uint32_t attribute = result->ulAttribute;
    if (wallOnly && (!result->bHit || (attribute & kRACE_TEST_WALL_BIT) == 0))
        return kNO_WALL;
    // Reached only when any surface was asked for; the text reads "00 R00wall", the same as a hit
    // with attribute 0.
    if (!result->bHit) {
        std::snprintf(s_raceTestColliText, sizeof s_raceTestColliText, "%02lX %c%02lu%s", 0ul, 'R', 0ul, szColliAttrMajor[0]);
        return s_raceTestColliText;
    }
    // The wall letter stands for a marked wall when the side path marks it.
    const char letter = (attribute & kRACE_TEST_WALL_BIT) == 0 ? 'R' : (result->bMarkedWall ? 'G' : 'W');
    const unsigned long a = attribute & 0xFFu;
    // The low byte alone names the surface. 0x15 has class 1 and kind 5 and reads "15 R21r_bump":
    // hex, letter, decimal, class initial, kind. 0x10 has kind 0 and spells the class out: "10
    // R16road".
    const unsigned long major = a >> 4, minor = a & 0xFu;
    // Classes past the table have no name.
    const char* majorName = major < 6 ? szColliAttrMajor[major] : kNO_CLASS;
    if (minor == 0)
        std::snprintf(s_raceTestColliText, sizeof s_raceTestColliText, "%02lX %c%02lu%s", a, letter, a, majorName);
    else
        std::snprintf(s_raceTestColliText, sizeof s_raceTestColliText, "%02lX %c%02lu%c_%s", a, letter, a, majorName[0],
                      szColliAttrMinor[minor]);
    return s_raceTestColliText;
}

void seqRaceTest::onExit(void*)
{
    takeDown();
}

void seqRaceTest::takeDown()
{
    // session doubles as the mark that there is something to take down, so the second of the calls
    // from onExit and the destructor returns here.
    if (session == nullptr)
        return;
    if (caPlayADX* music = g_caAppAudio.musicPlayer; music != nullptr && music->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(music->handle));
    destroyUI();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    // The cameras go before the race, because two of them hold pointers into the player's state
    // and the course's collision.
    cCameraChannel* channel = raceTestChannel();
    for (long* cameraSlot : {&onboardSlot, &backViewSlot, &viewerSlot, &orbitSlot})
        DevCamera::remove(channel, *cameraSlot);
    if (race != nullptr) {
        race->exit();
        session->destroyRace();
        race = nullptr;
    }
    // Only cleared, not deleted: the actors were handed to the race when it accepted them.
    player = parked = nullptr;
    parkedCar = nullptr;
    // These switches belong to the shared renderer and would otherwise stay on after the tool
    // ends.
    if (cRenderer* r = raceTestRenderer()) {
        r->setEnableGammaControl(false);
        r->setEnableDrawBackMirror(false);
        r->setEnableDrawSun(false);
        r->setEnableDrawNavimap(false);
    }
    delete session;
    session = nullptr;
    // Comes after the race and session are gone, so during their destruction the global pointer
    // still names the tool's session.
    cGameSession::_pInstance = previousSession;
    previousSession = nullptr;
}
