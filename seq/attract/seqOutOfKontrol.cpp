/*
 * Plays a scripted scene of cars on a course, preparing it over many ticks behind a loading
 * screen. onTick walks through the steps: rival scene, course, cars, a warm-up draw of each car,
 * character, mixer and finally the run. onUpdate and onDraw follow the current step and do nothing
 * outside the warm-up and the mixer's steps. The scene pointer is static, so each exit moves the
 * next run on to the following scene. Whatever ends the sequence goes through end(), and release()
 * takes everything down in dependency order.
 */
#include "seq/attract/seqOutOfKontrol.h"

#include <cstring>

#include "carmodel/model/cCarModel.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "seq/replay/seqReplayBase.h"

// A row with a null course name closes the table; getNextCourse relies on it to wrap, so new
// scenes go before it.
const seqOutOfKontrol::sScene seqOutOfKontrol::kSCENE_TABLE[2] = {
    {"Borun", 0, 0, 1, "./data/ADVERTISE/borun.mix",
     {"RIVAL_00", "RIVAL_08", kEMPTY_CAR, "RIVAL_16", kEMPTY_CAR, "RIVAL_01"}, "RIVAL_00", "CAST00",
     "./data/ADVERTISE/borun_cast.anm", "./data/ADVERTISE/borun_cast.shp"},
    {nullptr, 0, 0, 0, nullptr, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, nullptr,
     nullptr, nullptr, nullptr},
};
const seqOutOfKontrol::sScene* seqOutOfKontrol::sceneTable = kSCENE_TABLE;
const seqOutOfKontrol::sScene* seqOutOfKontrol::currentScene = kSCENE_TABLE;
seqOutOfKontrol::EngineClock seqOutOfKontrol::engineClock = nullptr;

namespace {

// Null when the camera interface, its main channel or the current camera is absent, so callers
// must test the result.
cCamera* currentCamera()
{
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras != nullptr ? cameras->getMainChannel() : nullptr;
    return channel != nullptr ? channel->getCurrent() : nullptr;
}

} // namespace

seqOutOfKontrol::seqOutOfKontrol()
{
    for (cCarSpec& spec : specs)
        spec.init();
}

seqOutOfKontrol::~seqOutOfKontrol()
{
    release();
}

void seqOutOfKontrol::makeName()
{
    setName("seqOutOfKontrol");
}

// A clock set in engineClock replaces the system time, both for pacing and for lastFrameTime.
uint32_t seqOutOfKontrol::now()
{
    return engineClock != nullptr ? engineClock() : _sSystem::getTime();
}

void seqOutOfKontrol::getNextCourse()
{
    if (sceneTable == nullptr)
        return;
    if (currentScene == nullptr || currentScene->courseName == nullptr) {
        currentScene = sceneTable;
        return;
    }
    // With one scene in the table this step lands on the closing row and wraps straight back to
    // the first.
    ++currentScene;
    if (currentScene->courseName == nullptr)
        currentScene = sceneTable;
}

// Packs index in bits 0-7, type in 16-19, time in 20-23, weather in 24-27 and direction in 28-31.
// Index 3, type 1, time 2, weather 0 and direction 1 give 0x10210003. A course the database does
// not hold keeps kNO_COURSE_INDEX and type 0.
uint32_t seqOutOfKontrol::courseCodeOf(const sScene& scene)
{
    uint32_t index = kNO_COURSE_INDEX;
    uint32_t type = 0;
    if (const cCourseDB* db = cCourseDB::_pInstance; db != nullptr && scene.courseName != nullptr) {
        if (const cCourseData* record = db->find(scene.courseName)) {
            // The index is the record's position in the database array, so it depends on the order
            // of the records.
            index = uint32_t(record - db->records.data()) & 0xFFu;
            type = uint32_t(record->courseType) & 0xFu;
        }
    }
    return index | (type << 16) | ((scene.time & 0xFu) << 20) | ((scene.weather & 0xFu) << 24)
           | ((scene.direction & 0xFu) << 28);
}

void seqOutOfKontrol::end(int32_t code)
{
    // The first end wins: later calls cannot change the result or kill a second time.
    if (_ended)
        return;
    _ended = true;
    result = code;
    kill();
}

void seqOutOfKontrol::onCreate(void*)
{
    // Falls back to the table's first scene; if there is no table either, the course step ends the
    // sequence with 0.
    if (currentScene == nullptr || sceneTable == nullptr)
        currentScene = sceneTable;
    currentStep = nextStep = STEP_INIT;
    stepCounter = 0;
    changeState(STEP_INIT);
}

void seqOutOfKontrol::onTick(void*)
{
    if (_ended)
        return;
    // A new step takes effect only here, at the start of a tick. Resetting carSlot lets both the
    // loading and the warm-up pass begin at the first car.
    if (nextStep != currentStep) {
        currentStep = nextStep;
        stepCounter = 0;
        carSlot = 0;
        changeState(currentStep);
    }
    const sScene* scene = currentScene;
    switch (currentStep) {
    case STEP_INIT:
        // The work is done on the step's first tick and the step finished on the next, when
        // stepCounter is no longer 0.
        if (stepCounter == 0) {
            rivalScene = new cRivalScene;
            rivalScene->initialize(kCHARACTER_DATA);
            rivalScene->deserializeEdgeTransparency(kEDGE_TRANSPARENCY);
            featuredSlot = -1;
            seqReplayBase::startLoadingScreen();
        } else {
            finishStep();
        }
        break;
    case STEP_COURSE:
        if (scene == nullptr || scene->courseName == nullptr) {
            end(0);
            return;
        }
        // This step repeats every tick until the load is over, so the course is created only once.
        if (course == nullptr)
            startCourseLoad();
        if (course == nullptr || !course->isCreated()) {
            // Nothing to play the mix on.
            end(0);
            return;
        }
        if (waitCourseLoad()) {
            loadCourse();
            finishStep();
        }
        break;
    case STEP_CARS:
        if (loadCar())
            finishStep();
        break;
    case STEP_WARM_UP:
        // Drawing moves the slot on; past the last one the step is over.
        if (carSlot >= kCARS)
            finishStep();
        break;
    case STEP_CHARACTER:
        loadCharacter();
        finishStep();
        break;
    case STEP_MIXER:
        initMixer();
        lastFrameTime = now();
        finishStep();
        // The loading screen goes before the mixer starts, so playback does not begin behind it.
        seqReplayBase::stopLoadingScreen();
        mixer.start();
        break;
    case STEP_RUN:
        exec();
        break;
    default:
        break;
    }
    ++stepCounter;
}

void seqOutOfKontrol::startCourseLoad()
{
    course = new cCourse;
    course->create(courseCodeOf(*currentScene), false);
    courseLoading = course->isCreated();
}

// Polls without blocking. Once the model is ready the flag drops, and later calls return true
// without asking the course again.
bool seqOutOfKontrol::waitCourseLoad()
{
    if (course == nullptr || !courseLoading)
        return true;
    if (!course->waitCreateAsyncModel())
        return false;
    courseLoading = false;
    return true;
}

void seqOutOfKontrol::loadCourse()
{
    cCourseModel* model = course != nullptr ? course->getModel() : nullptr;
    if (model == nullptr)
        return;
    model->setCurrentShaderParamBlender(cCourseModel::kSHADER_PARAM_BLENDER_RACE);
    model->updateCurrentParamBlender(model->getCurrentPathPoint());
    model->setDrawMode(1);
    model->setDrawFlagGallery(false);
}

// Handles one slot per call, spread over ticks: the first call creates the model, the following
// ones update it until it is ready, and then the slot advances. True means that all slots have
// been dealt with.
bool seqOutOfKontrol::loadCar()
{
    if (carSlot >= kCARS)
        return true;
    const int32_t s = carSlot;
    if (cars[s] == nullptr) {
        const char* code = currentScene->cars[s];
        const cRivalDB* rivals = cRivalDB::_pInstance;
        const cRivalData* rival =
            rivals != nullptr && code != nullptr ? rivals->get(code) : nullptr;
        if (rival == nullptr) {
            // "----" and unknown codes leave the slot empty; its mix blocks play nothing.
            ++carSlot;
            return carSlot >= kCARS;
        }
        // The model is given the address of this member copy, not of the database record.
        specs[s] = rival->carSpec;
        const uint32_t courseCode = course != nullptr ? uint32_t(course->getCourseCode()) : 0;
        const bool night = seqReplayBase::isNight(courseCode);
        const bool wet = seqReplayBase::isWet(courseCode);
        auto* model = new cCarModel(&specs[s]);
        // Dry day gives 0, wet day 1, dry night 2 and wet night 3.
        model->tailLampMode = (night ? 2 : 0) + (wet ? 1 : 0);
        // The low bit alternates the cars between two sides: slots 0, 2 and 4 pass 0, slots 1, 3
        // and 5 pass 1. The specular map call below uses the same value.
        model->create(s & 1, uint8_t(s & 1), true, false, false, false, nullptr, nullptr, 0, false);
        model->setEnableDrawShadow(false);
        model->setEnableClipShadow(false);
        model->setEnableDrawBackMirrorModel(false);
        if (cRenderer* renderer = cRenderer::_pInstance)
            renderer->setEnableDrawSpecularMap(uint8_t(s & 1), specularMap);
        model->postCommand(cCarModel::kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL, 0, 0);
        model->postCommand(cCarModel::kCOMMAND_ID_CREATE_CONE_LIGHT, wet ? 1 : 0, 0);
        cars[s] = model;
        const char* featured = currentScene->featuredRival;
        // Compares rival codes, so the slot is found wherever the featured rival stands in the
        // list; without a match it stays -1.
        if (featured != nullptr && std::strcmp(code, featured) == 0)
            featuredSlot = s;
        return false;
    }
    cCarModel* model = cars[s];
    // Loading advances through these updates, and the two commands posted at creation must also
    // have drained before the slot counts as ready.
    model->update(nullptr);
    if (!model->isCompletedLoading() || model->getUnprocessedCommandNumber() != 0)
        return false;
    const bool wet = course != nullptr && seqReplayBase::isWet(uint32_t(course->getCourseCode()));
    model->setPostSceneManager(wet ? kSCENE_MANAGER_WET : kSCENE_MANAGER_DRY);
    ++carSlot;
    return carSlot >= kCARS;
}

// Places the car of the current slot straight ahead of the camera so that the following draw has
// it in view. With a back axis of (0, 0, 1) only z changes, to the camera's z minus
// kWARM_UP_DISTANCE. Without a camera the car stays at the origin.
void seqOutOfKontrol::updatePredrawCar()
{
    if (carSlot >= kCARS || cars[carSlot] == nullptr)
        return;
    cCarModel* model = cars[carSlot];
    model->carMatrix = _sSerial::_sMatrix34::unit;
    if (const cCamera* camera = currentCamera()) {
        // The view's third row is the back axis: the camera looks down its negative.
        const float* back = camera->view.m[2];
        model->carMatrix.m[0][3] = camera->position.x - back[0] * kWARM_UP_DISTANCE;
        model->carMatrix.m[1][3] = camera->position.y - back[1] * kWARM_UP_DISTANCE;
        model->carMatrix.m[2][3] = camera->position.z - back[2] * kWARM_UP_DISTANCE;
    }
    model->update(nullptr);
}

void seqOutOfKontrol::drawPredrawCar()
{
    if (carSlot >= kCARS)
        return;
    if (cCarModel* model = cars[carSlot]) {
        model->draw(nullptr);
        model->drawSpecularObject(nullptr);
    }
    // Empty slots advance as well; otherwise the warm-up step would never finish.
    ++carSlot;
}

void seqOutOfKontrol::loadCharacter()
{
    const sScene* scene = currentScene;
    if (rivalScene == nullptr || scene->character == nullptr)
        return;
    // The scene plays without a character if it names none or if this fails.
    if (!character.initialize(rivalScene, scene->character))
        return;
    if (scene->animFile != nullptr && scene->shapeFile != nullptr)
        character.loadAnimation(scene->animFile, scene->shapeFile);
    if (character.model != nullptr) {
        character.model->setEnableVisible(true);
        character.model->setEnableDrawShadow(true);
    }
}

void seqOutOfKontrol::initMixer()
{
    // Needs the course, the cars and featuredSlot from the earlier steps; empty slots are passed
    // on as null.
    mixer.initialize(currentScene->mixFile, course, cars, kCARS, featuredSlot);
}

void seqOutOfKontrol::exec()
{
    if (mixer.isEndAll()) {
        end(0);
        return;
    }
    // No waiting: a frame that comes within 34 ms of the last step goes by without one.
    const uint32_t t = now();
    if (!mixer.tickPaced(t))
        return;
    lastFrameTime = t;
    // The character and the rival scene advance only on frames where the mixer stepped, which
    // keeps them in pace with it.
    if (character.model != nullptr)
        character.update(0, 0.0f);
    if (rivalScene != nullptr)
        rivalScene->update();
}

void seqOutOfKontrol::draw()
{
    mixer.draw();
    if (rivalScene != nullptr)
        rivalScene->draw(kCHARACTER_DRAW_PASS);
}

void seqOutOfKontrol::onUpdate(void*)
{
    if (_ended)
        return;
    // The mixer is started during its own step, while currentStep changes only on the next tick,
    // so both steps must update and draw it.
    if (currentStep == STEP_WARM_UP)
        updatePredrawCar();
    else if (currentStep == STEP_MIXER || currentStep == STEP_RUN)
        mixer.update();
}

void seqOutOfKontrol::onDraw(void*)
{
    if (_ended)
        return;
    if (currentStep == STEP_WARM_UP)
        drawPredrawCar();
    else if (currentStep == STEP_MIXER || currentStep == STEP_RUN)
        draw();
}

bool seqOutOfKontrol::parentSignalHandler(long senderSlot, long signal, void*)
{
    if (senderSlot != parent)
        return false;
    // Any signal from the parent ends the sequence at once, at whatever step, with its number as
    // the result.
    end(int32_t(signal));
    return true;
}

// Called from both onExit and the destructor; pointers are nulled after deletion so that the
// second call finds nothing left to free.
void seqOutOfKontrol::release()
{
    mixer.terminate();
    // The mixer held the course and the models: they go after it.
    delete course;
    course = nullptr;
    courseLoading = false;
    // The character was initialized on the rival scene, so it is terminated before that scene is
    // destroyed.
    character.terminate();
    if (rivalScene != nullptr) {
        rivalScene->destroy();
        delete rivalScene;
        rivalScene = nullptr;
    }
    for (cCarModel*& model : cars) {
        if (model == nullptr)
            continue;
        model->destroy();
        delete model;
        model = nullptr;
    }
}

void seqOutOfKontrol::onExit(void*)
{
    release();
    // Done after release() and also when a signal cut the scene short, so an interrupted scene is
    // not repeated next time unless it is the only one.
    getNextCourse();
    // Covers an end before the mixer step, when the loading screen is still up.
    seqReplayBase::stopLoadingScreen();
}
