/*
 * Shows one car on the "Selector" stand and lets a panel change its car, parts, body colour and
 * tuning, with overlay text to check the data by. onCreate builds the stand, cameras, resources
 * and car model; onUpdate polls the panel and rebuilds what changed; onDraw draws the scene, the
 * text and a separate window with the chosen tuning's shop model. spec is the shared state: the
 * resource list and the car model are built from it, so it has to be right before either is made.
 * The storage must outlive the car model, which sets the order in takeCar and onExit.
 */
#include "devtools/seqCarShopDataCheck.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarPartsChangeManager.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevClock.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cCarPartsShopDataCheckControler.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/sFix.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"

namespace shopcheck {

using sInput = _sInterface;

const DevToolRegistrar kCarShopDataCheckTool(10, "seqCarShopDataCheck", []() -> cSequence* {
    return new seqCarShopDataCheck;
});

constexpr const char* kSTAND = "Selector";
// Combined by onCreateCourse with the stand's record index to form the course code.
constexpr uint32_t kREVERSE = 0x10000000u;
// The stand's model set lists its shader setting files at these places.
constexpr int kSETTING_LIGHT_SCATTERING = 14;
constexpr int kSETTING_CAR_FOG = 15;
constexpr int kSETTING_EFFECT_SHADER = 16;
constexpr int kSETTING_SHADER = 17;
constexpr uint32_t kSHADOW_MANAGERS[2] = {18, 19};
constexpr unsigned long kKEY_A = 0x41, kKEY_D = 0x44;
constexpr float kYAW_STEP = 0.01f;
constexpr float kDEG_TO_RAD = 0.017453292f;
constexpr float kQUARTER_PI = 0.7853982f;
// File name endings for parts that have one model file per corner.
constexpr const char* kCORNERS[4] = {"_FL", "_FR", "_RL", "_RR"};

const cCarData* carRecord(uint16_t id)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(id) : nullptr;
}

cCameraChannel* mainChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

// A negative slot, which is what a failed attach leaves, gives null here, so callers need only one
// test.
cCameraChannel* channelAt(long slot)
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras && slot >= 0 ? cameras->getChannel(slot) : nullptr;
}

// Null without a renderer. A result that is not null therefore also proves that the renderer
// exists.
_sSceneManager* pass(uint32_t id)
{
    cRenderer* renderer = cRenderer::_pInstance;
    return renderer ? renderer->getPass(id) : nullptr;
}

void resetCamera(cViewerCamera* camera, int32_t row)
{
    // A tab number outside the table leaves the camera where it is.
    if (!camera || row < 0 || row >= seqCarShopDataCheck::kPRESETS)
        return;
    const seqCarShopDataCheck::sCameraPreset& p = seqCarShopDataCheck::vCam[row];
    camera->reset(p.interest, p.position, p.pitch, p.head);
}

// A formatted overlay line appended to lines.
__attribute__((format(printf, 4, 5))) void
addLine(std::vector<seqCarShopDataCheck::sTextLine>& lines, long x, long y, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Lines longer than 255 characters are cut, not overrun.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines.push_back({x, y, text});
}

} // namespace shopcheck

// Indexed by the panel's tab number, so the rows must stay in tab order. Each row gives interest,
// position, pitch and head.
const seqCarShopDataCheck::sCameraPreset seqCarShopDataCheck::vCam[kPRESETS] = {
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // engine
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // airintake
    {{0.68f, 0.4f, -0.5f}, {-0.205f, 0.028f, -2.79f}, -0.15f, 3.5f}, // muffler
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // suspension
    {{0, 0, 0}, {3.46f, 0.8f, 1.467f}, 0.21f, 1.17f},                // wheel
    {{0, 0, 0}, {2.58f, 1.32f, 4.02f}, 0.27f, 0.57f},                // aeroset
    {{0, 0, 0}, {-0.098f, 0.295f, 3.26f}, 0.09f, -0.03f},            // front
    {{0, 0, 0}, {2.765f, 1.0f, 2.33f}, 0.27f, 0.87f},                // side
    {{0, 0, 0}, {0.18f, 0.322f, -3.57f}, 0.09f, 3.09f},              // rearbumper
    {{-0.42f, 0.45f, -0.09f}, {0.43f, 1.18f, -3.3f}, 0.33f, 2.88f},  // rearspoiler
    {{-0.41f, 0.09f, 0.23f}, {1.5f, 1.0f, 3.03f}, 0.27f, 0.6f},      // bonnet
    {{0.12f, -0.05f, -0.045f}, {1.852f, 1.6f, 1.41f}, 0.63f, 0.87f}, // mirror
    {{-0.11f, 0.51f, -0.165f}, {1.7f, 0.92f, 1.19f}, 0.18f, 0.93f},  // other
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // body
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // electrical
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // transmission
    {{0, 0, 0}, {0, 0, -20}, 0, 0},                                  // paint
};

// Both start from their defaults, since onCreate replaces spec only when the first car has a
// default spec.
seqCarShopDataCheck::seqCarShopDataCheck()
{
    spec.init();
    carState.init();
}

seqCarShopDataCheck::~seqCarShopDataCheck()
{
    // onExit releases everything; a tool deleted without it running still frees its memory.
    if (controller || carModel || courseModel || resourceStorage)
        onExit(nullptr);
}

const char* seqCarShopDataCheck::changeResultText(int32_t code)
{
    // The codes are the results of changeEquipParts that onUpdate keeps in changeResult. Unknown
    // codes give an empty text.
    switch (code) {
    case 1:
        return "PARTS CHANGE.";
    case 2:
        return "PARTS CHANGE AND REMOVE CUSTOM.";
    case 3:
        return "PARTS STOCKER OVERFLOW.";
    case 4:
        return "PARTS CHANGE AND STOCKER OVERFLOW.";
    default:
        return "";
    }
}

int32_t seqCarShopDataCheck::tachoId(uint32_t attributes)
{
    // Bit 20 selects which four bits hold the id. 0x00100025 has it set and gives 5 from bits 0-3;
    // 0x00000025 gives 2 from bits 4-7.
    return int32_t((attributes >> 20 & 1) ? (attributes & 0xF) : (attributes >> 4 & 0xF));
}

seqCarShopDataCheck::sDrive seqCarShopDataCheck::drive(uint32_t a)
{
    const int mr = int(a >> 8 & 1);
    // Bits 9 and 10 together mean four-wheel drive, and neither FR nor FF is then reported. Alone,
    // bit 10 is FR and bit 9 is FF, except that bit 8 (MR) suppresses FF: 0x600 gives 4WD, 0x200
    // gives FF, 0x300 gives MR only.
    if ((a >> 9 & 1) && (a >> 10 & 1))
        return {1, 0, 0, mr};
    return {0, int(a >> 10 & 1), mr ? 0 : int(a >> 9 & 1), mr};
}

// Builds a matrix from three angles in degrees, one uniform scale and a shift in x and y.
_sSerial::_sMatrix34 seqCarShopDataCheck::placement(float rotXDeg, float rotYDeg, float rotZDeg,
                                                    float scale, float tx, float ty)
{
    const float x = rotXDeg * shopcheck::kDEG_TO_RAD, y = rotYDeg * shopcheck::kDEG_TO_RAD,
                z = rotZDeg * shopcheck::kDEG_TO_RAD;
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    const float cz = std::cos(z), sz = std::sin(z);
    // R = Rz Ry Rx.
    const float r[3][3] = {
        {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
        {-sy, cy * sx, cy * cx},
    };
    _sSerial::_sMatrix34 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = r[i][j] * scale;
        // The shift is made along the rotated axes and is not scaled. With a 90 degree turn about
        // y and tx = 1, ty = 0, the model moves by (0, 0, -1) whatever the scale.
        m.m[i][3] = r[i][0] * tx + r[i][1] * ty;
    }
    return m;
}

float seqCarShopDataCheck::partsFov(float radius)
{
    // The angle that a disc of this radius fills at the parts camera's distance, so large and
    // small models fill the window alike. A radius equal to the distance gives 90 degrees.
    return 2.0f * std::atan(radius / kPARTS_CAMERA_DISTANCE);
}

const cCarTuning* seqCarShopDataCheck::findTuning(const cCarData* car, uint16_t tuningId)
{
    // The id packs category, level and step: 0x0312 is category 3, level 1, step 2. The category
    // is checked against the table before it is used as an index.
    const int category = tuningId >> 8;
    if (!car || category >= cCarData::kTUNING_CATEGORIES)
        return nullptr;
    const int a = tuningId >> 4 & 0xF, b = tuningId & 0xF;
    // The first match wins if two entries share level and step; null when none matches.
    for (const cCarTuning& t : car->tunings[category])
        if (t.level == a && t.step == b)
            return &t;
    return nullptr;
}

void seqCarShopDataCheck::onCreateCourse()
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* stand = courses ? courses->find(shopcheck::kSTAND) : nullptr;
    cRenderer* renderer = cRenderer::_pInstance;
    // Without the stand the car shows on an empty background.
    if (stand) {
        courseModel = new cCourseModel;
        // The record's index is its distance from the start of the records array, so stand has to
        // point into that array.
        courseModel->initialize(stand, nullptr, nullptr,
                                uint32_t(stand - courses->records.data()) | shopcheck::kREVERSE, 0,
                                false);
        // The shader, scattering, fog and effect settings come from the stand's first model set,
        // so they are loaded only when there is a stand.
        if (renderer) {
            const cCourseModelSet& set = stand->modelSets[0];
            renderer->loadSorvelShaderSetting(set.files[shopcheck::kSETTING_SHADER]);
            renderer->loadLightScatteringSetting(set.files[shopcheck::kSETTING_LIGHT_SCATTERING]);
            renderer->loadCarFogSetting(set.files[shopcheck::kSETTING_CAR_FOG]);
            renderer->loadEffectShaderSetting(set.files[shopcheck::kSETTING_EFFECT_SHADER]);
        }
    }
    if (renderer) {
        renderer->setEnableDrawSpecularMap(0, true);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, true);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableDrawPartsWindow(true);
    }
    for (uint32_t id : shopcheck::kSHADOW_MANAGERS) {
        if (_sSceneManager* shadow = shopcheck::pass(id)) {
            _sSerial::_sColor8 c = shadow->getBackgroundColor();
            // Sets the second lowest byte to 0xFF and leaves the other three: 0x00123456 becomes
            // 0x0012FF56.
            c.color = (c.color & ~0x0000FF00u) | 0x0000FF00u;
            shadow->setBackgroundColor(c);
        }
    }
}

void seqCarShopDataCheck::onDrawCourse()
{
    if (courseModel)
        courseModel->draw();
}

void seqCarShopDataCheck::onCreate(void*)
{
    timer = DevClock::take();
    onCreateCourse();
    // State 0 is the one in which onUpdate polls the panel and onDraw shows panel, car and text.
    changeState(0);

    controller = new cCarPartsShopDataCheckControler;
    controller->initialize(0x0000);
    cCarModelFactory::setWheelPositions(0x0000, &carState);
    tuningModel = new cModelObject;

    viewerCamera = new cViewerCamera;
    viewerCamera->fov = shopcheck::kQUARTER_PI;
    // Has to accompany a change of fov, here and for the parts camera in onDraw.
    viewerCamera->projectionChanged = true;
    if (cCameraChannel* ch = shopcheck::mainChannel()) {
        // The returned slot decides who owns the camera: from 0 on it is the channel's, below 0 it
        // stays the tool's, and onExit tells them apart by it.
        viewerCameraSlot = ch->add(viewerCamera);
        if (viewerCameraSlot >= 0)
            ch->setCurrent(viewerCameraSlot);
    }
    shopcheck::resetCamera(viewerCamera, lastTab);

    partsCamera = new cCamera;
    partsCamera->position = {0.0f, 5.0f, 10.0f};
    partsCamera->interest = {0.0f, 0.0f, 0.0f};
    // Scene manager 10 gets a camera channel of its own, so the parts window can be framed
    // independently of the main view. onExit releases it.
    if (cCameraInterface* cameras = cCameraInterface::_pInstance)
        partsChannel = cameras->attach(kPARTS_MANAGER);
    if (cCameraChannel* ch = shopcheck::channelAt(partsChannel)) {
        partsCameraSlot = ch->add(partsCamera);
        if (partsCameraSlot >= 0)
            ch->setCurrent(partsCameraSlot);
        ch->changed = true;
        // Square, to match the 231 x 231 parts window set below.
        ch->setAspect(1.0f);
    }

    _sSceneManager* window = shopcheck::pass(kPARTS_MANAGER);
    // Saved before the window is moved, so that onExit can put the old rectangle back.
    if (window)
        window->getViewport(&savedPartsViewport);
    if (_sSceneManager* frame = shopcheck::pass(12); frame && window) {
        // Starts as a copy of manager 12's viewport, then takes the window's place and size in a
        // 1360 x 768 layout. The renderer is used without a test because pass has just returned a
        // manager from it.
        _sViewport rect;
        frame->getViewport(&rect);
        rect.x = 72;
        rect.y = 194;
        rect.width = 231;
        rect.height = 231;
        _sViewport layout;
        layout.width = 1360;
        layout.height = 768;
        cRenderer::_pInstance->setPartsWindowViewPort(rect, &layout);
    }
    partsWindowCamera = new _sCamera;
    if (window) {
        // Remembered so that onExit can attach it again; the tool's own camera is deleted there.
        savedPartsWindowCamera = window->getAttachedCamera();
        window->attachCamera(partsWindowCamera);
    }

    // The order from here on matters: spec first, then the list made from it, then the storage
    // loaded from the list, then the model built over the storage.
    const cCarData* first = shopcheck::carRecord(0x0000);
    if (first && first->defaultSpec)
        spec = *first->defaultSpec;
    createResourceList(0x0000);
    loadStorage();
    carModel = new cCarModel(&spec);
    carModel->create(0, 0, true, false, false, true, resourceStorage, nullptr, 0, false);
    partsChangeManager = new cCarPartsChangeManager;
    partsChangeManager->initialize(0x0000, spec.parts, spec.optionFlag);
    // Panel and spec start with the same colour, or the first onUpdate would see a difference and
    // rebuild the car.
    controller->bodyColor = spec.bodyColor;
    carModel->setEnableDrawHumanModel(false);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawPartsWindow(true);
}

void seqCarShopDataCheck::loadStorage()
{
    // An existing storage is emptied and filled again from resourceList. A car model built over
    // the old contents must be gone by then, which takeCar sees to.
    if (resourceStorage) {
        resourceStorage->destroy();
    } else {
        resourceStorage = new cResourceStorage;
    }
    resourceStorage->initialize(resourceList);
    resourceStorage->load(true);
    resourceStorage->completeDependency();
}

void seqCarShopDataCheck::createResourceList(unsigned short car)
{
    // Lists the files of every part the car has, not just the fitted ones, so reloadCar can fit
    // another part without loading again.
    char base[cCarModel::kPATH_SIZE] = {};
    cCarModel::getResourceBasePath(base);
    if (resourceList)
        resourceList->destroy();
    else
        resourceList = new cResourceList;
    const cCarData* record = shopcheck::carRecord(car);
    if (!record)
        return;
    const std::string folder = std::string(base) + "/" + record->prefix + "/";
    for (const cCarParts& part : record->parts) {
        // Ids from 0xFC00 have no file stem.
        if ((part.id & 0xFC00) == 0xFC00)
            continue;
        // Ids with bits 14 and 15 clear stand for four files: 0x0123 adds the stem with _FL, _FR,
        // _RL and _RR. Other ids, such as 0x4123, add one.
        if ((part.id & 0xC000) == 0) {
            for (const char* corner : shopcheck::kCORNERS)
                resourceList->appendFile((folder + part.stem + corner + ".efo").c_str(),
                                         cResourceList::kTYPE_UNKNOWN);
        } else {
            resourceList->appendFile((folder + part.stem + ".efo").c_str(),
                                     cResourceList::kTYPE_UNKNOWN);
        }
    }
    // Adds what the model needs for spec, so spec must already belong to this car when the list is
    // made.
    cCarModel::getResourceList(&spec, true, true, false, false, resourceList);
}

void seqCarShopDataCheck::reloadCar()
{
    // Takes over the custom list, so a part changed in the manager shows on the rebuilt model. The
    // manager must have been initialized for the current car, or spec would get the parts of the
    // previous one.
    if (partsChangeManager)
        spec.setPartsList(partsChangeManager->customList);
    if (carModel) {
        carModel->destroy();
        delete carModel;
    }
    // Built over the storage already loaded. This serves part and colour changes as well as the
    // last step of takeCar, where no old model is left to delete.
    carModel = new cCarModel(&spec);
    carModel->create(0, 0, true, false, false, true, resourceStorage, nullptr, 0, false);
    carModel->setEnableDrawHumanModel(false);
}

void seqCarShopDataCheck::takeCar(uint16_t car)
{
    const cCarData* record = shopcheck::carRecord(car);
    controller->arrange(record);
    carId = car;
    // Resets spec first, so a car without a default spec does not inherit the previous car's.
    spec.init();
    if (record && record->defaultSpec)
        spec = *record->defaultSpec;
    cCarModelFactory::setWheelPositions(car, &carState);
    // The parts of the old car go with its storage: the model built over it goes first.
    if (carModel) {
        carModel->destroy();
        delete carModel;
        carModel = nullptr;
    }
    createResourceList(car);
    loadStorage();
    // Must come before reloadCar, which copies the manager's list back into spec.
    partsChangeManager->initialize(car, spec.parts, spec.optionFlag);
    controller->bodyColor = spec.bodyColor;
    // Forgets the tuning shown for the old car. If the panel still reports a choice, the check
    // later in the same onUpdate looks it up again for the new car.
    loadedTuningId = kNO_TUNING;
    reloadCar();
}

void seqCarShopDataCheck::applyTuning(uint16_t tuningId)
{
    // Looked up in the car that carId names, so takeCar sets carId before this can run.
    const cCarTuning* record = findTuning(shopcheck::carRecord(carId), tuningId);
    if (tuningModel) {
        tuningModel->destroy();
        delete tuningModel;
    }
    // The old model is replaced even when the tuning has no shop model. An empty object then takes
    // its place, so the previous choice does not stay in the window.
    tuningModel = new cModelObject;
    tuningModel->m_ulSceneManagerID = kPARTS_MANAGER;
    if (record && !record->shopModel.empty()) {
        const std::string path =
            std::string("./data/") + "CAR/SHOP_MODEL/TUNING/" + record->shopModel + ".efo";
        tuningModel->load(path.c_str(), nullptr, nullptr);
        // Set again after load, so the model belongs to the parts window whatever load does to the
        // value.
        tuningModel->m_ulSceneManagerID = kPARTS_MANAGER;
    }
}

void seqCarShopDataCheck::onTick(void*)
{
    // The UI device's exit (the keyboard's Escape).
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(cUi::KEY_EXIT))
        kill();
}

void seqCarShopDataCheck::onUpdate(void*)
{
    if (state == 0 && controller && partsChangeManager) {
        // The panel is updated first and then asked for its choices. The car is handled before the
        // part, so that a part change applies to the car now shown.
        controller->update();
        const int32_t chosen = controller->getCarID();
        // A car that the database does not know is ignored and the current one stays.
        if (chosen >= 0 && chosen != carId && shopcheck::carRecord(uint16_t(chosen)))
            takeCar(uint16_t(chosen));
        const uint16_t part = controller->getChangedPartsID();
        if (part != cCarPartsShopDataCheckControler::kNO_PARTS) {
            const int outcome = partsChangeManager->changeEquipParts(part, true, false);
            // Zero leaves the last message standing; the model is rebuilt in either case.
            if (outcome != 0)
                changeResult = outcome;
            reloadCar();
        }
        // The panel keeps reporting its last tuning choice; only a new one loads a model.
        const uint16_t tuning = controller->getChangedTuningID();
        if (tuning != loadedTuningId) {
            // Noted before loading, so a tuning without a model is not tried again in every frame.
            loadedTuningId = tuning;
            if (tuning != kNO_TUNING)
                applyTuning(tuning);
        }
        // takeCar copies the new car's colour to the panel, so only a choice made there gets past
        // this test.
        if (controller->bodyColor != spec.bodyColor) {
            spec.bodyColor = controller->bodyColor;
            reloadCar();
        }
    }
    // Turns the car while a key is held, by 0.01 per update; A wins when both are down.
    if (shopcheck::sInput::checkKeyboardSts(shopcheck::kKEY_A))
        carState.yaw -= shopcheck::kYAW_STEP;
    else if (shopcheck::sInput::checkKeyboardSts(shopcheck::kKEY_D))
        carState.yaw += shopcheck::kYAW_STEP;
    // Comes before the car model's update, so a turn shows in the same frame.
    carState.updateMatrix();
    if (courseModel)
        courseModel->update();
    if (carModel)
        carModel->update(&carState);
    // The preset is applied only when the tab changes; otherwise the view the user has moved to
    // would be reset in every frame.
    if (controller && controller->getSelectedTabNumber() != lastTab) {
        lastTab = controller->getSelectedTabNumber();
        shopcheck::resetCamera(viewerCamera, lastTab);
    }
    if (tuningModel && controller)
        tuningModel->getWorldMatrix() =
            placement(controller->getRotX(), controller->getRotY(), controller->getRotZ(),
                      controller->getTrsX(), controller->getTrsY(), controller->getTrsZ());
}

std::vector<seqCarShopDataCheck::sTextLine> seqCarShopDataCheck::textLines(bool prompt) const
{
    // Collects the overlay as data and draws nothing; onDraw puts the lines on screen. prompt
    // affects only the exit hint and the change message in row 1.
    std::vector<sTextLine> lines;
    if (prompt) {
        shopcheck::addLine(lines, 2, 1, "%s", "Car Shop DataCheck : Press Escape to exit");
        if (changeResult != 0)
            shopcheck::addLine(lines, 100, 1, "%s", changeResultText(changeResult));
    }
    const cCarData* record = shopcheck::carRecord(carId);
    // Without a record or default spec the flags count as 0, and the id below falls back to carId.
    const uint32_t attributes = record && record->defaultSpec ? record->defaultSpec->carFlag : 0;
    const int32_t id = record && record->defaultSpec ? record->defaultSpec->carId : carId;
    if (viewerCamera) {
        shopcheck::addLine(lines, 2, 2, "Camera Target:   %f, %f, %f",
                           double(viewerCamera->interest.x), double(viewerCamera->interest.y),
                           double(viewerCamera->interest.z));
        shopcheck::addLine(lines, 2, 3, "Camera Position:   %f, %f, %f",
                           double(viewerCamera->position.x), double(viewerCamera->position.y),
                           double(viewerCamera->position.z));
        // After the two angles come two flags: whether the head light opacity is above zero, and
        // isCustomMufflerOwn. Both are 0 without a car model.
        shopcheck::addLine(lines, 2, 4, "pitch, head: %f, %f, %d, %d ", double(viewerCamera->pitch),
                           double(viewerCamera->yaw),
                           carModel && carModel->getHeadLightOpacity() > 0.0f ? 1 : 0,
                           carModel && carModel->isCustomMufflerOwn() ? 1 : 0);
    }
    // makeID is the high byte, carID the whole 16-bit id: car 0x0302 prints 3 and 770.
    shopcheck::addLine(lines, 2, 5, "makeID:%d carID:%d", int(id >> 8 & 0xFF), int(id & 0xFFFF));
    shopcheck::addLine(lines, 2, 6, "tachoID:%d", int(tachoId(attributes)));
    shopcheck::addLine(lines, 2, 7, "%s", isSixSpeed(attributes) ? "6 MISSION" : "5 MISSION");
    const sDrive d = drive(attributes);
    shopcheck::addLine(lines, 2, 8, "4WD:%1d, FR:%1d, FF:%1d, MR:%1d", d.fourWd, d.fr, d.ff, d.mr);
    shopcheck::addLine(lines, 2, 9, "TURBO:%1d, SUPERCHARGER:%1d, MISSFIRING:%1d",
                       int(attributes >> 16 & 1), int(attributes >> 17 & 1),
                       int(attributes >> 18 & 1));
    if (partsChangeManager) {
        const struct
        {
            long x, y;
            const char* title;
            const uint16_t* list;
        } lists[3] = {{128, 13, "disp parts list", partsChangeManager->dispList},
                      {148, 27, "tmp parts list", partsChangeManager->testList},
                      {148, 13, "bought parts list", partsChangeManager->customList}};
        for (const auto& l : lists) {
            shopcheck::addLine(lines, l.x, l.y, "%s", l.title);
            int n = 0;
            // Stops at the end mark or after kSLOTS entries, so a completely full list without an
            // end mark is not read past its end.
            for (; n < cCarPartsChangeManager::kSLOTS && l.list[n] != cCarSpec::kLIST_END; ++n)
                shopcheck::addLine(lines, l.x, l.y + 1 + n, "pid:%d", int(l.list[n]));
            // n is now the number of entries, and the total goes right under the last one: with
            // the title in row 13 and 3 parts, the ids take rows 14 to 16 and the total row 17.
            shopcheck::addLine(lines, l.x, l.y + 1 + n, "total:%d", n);
        }
    }
    return lines;
}

void seqCarShopDataCheck::onDraw(void*)
{
    onDrawCourse();
    if (state == 0) {
        if (controller)
            controller->draw(shopcheck::pass(cRenderer::getUISceneManagerID()));
        if (carModel)
            carModel->draw(nullptr);
        for (const sTextLine& line : textLines(DevClock::promptShown(DevClock::clock())))
            _sFix::put(line.x, line.y, _sFix::FIX_COLOR_WHITE, "%s", line.text.c_str());
    }
    _sSceneManager* window = shopcheck::pass(kPARTS_MANAGER);
    // The shop model is drawn only while the window's scene manager has its packet list open. An
    // empty tuning model has no scene database to draw and is passed over.
    if (window && window->isBeginPacketList() && tuningModel) {
        if (_sSerial::_sSceneDatabase* db = tuningModel->getSceneDatabase()) {
            const _sSerial::_sShapeHeader* header =
                db->getShapeHeaderNumber() > 0 ? db->getShapeHeader(0) : nullptr;
            if (partsCamera) {
                // Framed by the bounding sphere radius of the first shape; a model without shapes
                // uses 45 degrees.
                partsCamera->fov = header ? partsFov(header->BSphere.w) : shopcheck::kQUARTER_PI;
                partsCamera->projectionChanged = true;
            }
            tuningModel->draw(nullptr);
        }
    }
}

void seqCarShopDataCheck::onExit(void*)
{
    // Each pointer is cleared once its object is gone, so the destructor does not run this a
    // second time.
    DevClock::release(timer);
    if (controller) {
        controller->destroy();
        delete controller;
        controller = nullptr;
    }
    // The car model goes here, well before the storage it was built over.
    if (carModel) {
        carModel->destroy();
        delete carModel;
        carModel = nullptr;
    }
    // A camera in a slot is its channel's to delete; one refused is still the tool's.
    if (cCameraChannel* ch = shopcheck::mainChannel(); ch && viewerCameraSlot >= 0)
        ch->remove(viewerCameraSlot);
    else
        delete viewerCamera;
    viewerCamera = nullptr;
    viewerCameraSlot = -1;
    if (cCameraInterface* cameras = cCameraInterface::_pInstance; cameras && partsChannel >= 0)
        cameras->release(partsChannel);
    // Without a slot the camera never became the channel's, so the tool deletes it itself.
    if (partsCameraSlot < 0)
        delete partsCamera;
    partsCamera = nullptr;
    partsChannel = partsCameraSlot = -1;
    // Scene manager 10 gets its own camera and viewport back before the tool's goes.
    if (_sSceneManager* window = shopcheck::pass(kPARTS_MANAGER)) {
        // The old camera is put back only if the tool's is still attached; one attached by others
        // in the meantime is left in place.
        if (window->getAttachedCamera() == partsWindowCamera)
            window->attachCamera(savedPartsWindowCamera);
        // A window camera shows that onCreate got past the point where it saves the viewport, so
        // there is a rectangle to give back.
        if (partsWindowCamera)
            window->setViewport(&savedPartsViewport);
    }
    delete partsWindowCamera;
    partsWindowCamera = nullptr;
    savedPartsWindowCamera = nullptr;
    delete partsChangeManager;
    partsChangeManager = nullptr;
    if (tuningModel) {
        tuningModel->destroy();
        delete tuningModel;
        tuningModel = nullptr;
    }
    if (courseModel) {
        courseModel->destroy();
        delete courseModel;
        courseModel = nullptr;
    }
    if (resourceStorage) {
        resourceStorage->destroy();
        delete resourceStorage;
        resourceStorage = nullptr;
    }
    if (resourceList) {
        resourceList->destroy();
        delete resourceList;
        resourceList = nullptr;
    }
    // Switched on by onCreateCourse and onCreate, so the window does not stay on after the tool
    // ends.
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawPartsWindow(false);
}
