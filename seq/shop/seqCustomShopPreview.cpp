// The tuning shop's 3D preview: the car turning on the stand, rebuilt in the background with the
// part under the cursor, repainted in place for a colour, and the tuning-part model in the
// renderer's parts window.
#include "seq/shop/seqCustomShop.h"

#include <cmath>
#include <cstring>
#include <string>

#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cPartsStocker.h"
#include "core/nuvoset/Platform.h"
#include "course/model/cCourseModel.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloPackManager.h"

namespace {

constexpr const char* kDATA_ROOT = "./data/";
constexpr const char* kTUNING_FOLDER = "CAR/SHOP_MODEL/TUNING/";
constexpr const char* kBACKDROP_STEM = "TUNE_BG";
constexpr const char* kSTAND = "Selector";
// The two shadow maps: the green channel of their background is the shadow's intensity.
constexpr uint32_t kSHADOW_MAPS[2] = {18, 19};
constexpr float kDEG = 0.017453292519943f;
// Part ids with bits 10 to 15 all set name no file.
constexpr int32_t kNO_FILE_MASK = 0xFC00;

// Gives null both before a renderer exists and when getPass finds nothing, so the callers test the
// result before they use it.
_sSceneManager* pass(uint32_t id)
{
    cRenderer* renderer = cRenderer::_pInstance;
    return renderer ? renderer->getPass(id) : nullptr;
}

// A negative slot gives null, so callers can hand over the -1 of a camera that was never placed
// without testing it first.
cCameraChannel* channelAt(long slot)
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras && slot >= 0 ? cameras->getChannel(slot) : nullptr;
}

// A camera into a new channel on a scene manager, made its current camera; the slot, or -1 when
// the camera stays with the caller (no camera interface, no free channel or camera slot).
long placeCamera(uint32_t sceneManager, cCamera* camera, long& channelSlot)
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    // Without a camera interface the slot becomes -1, channelAt turns that into null, and the
    // function leaves before it touches the camera.
    channelSlot = cameras ? cameras->attach(long(sceneManager)) : -1;
    cCameraChannel* channel = channelAt(channelSlot);
    if (!channel)
        return -1;
    // When this fails, channelSlot still names the attached channel although -1 is returned.
    // destroyPreview relies on that split: it releases the channel by its own slot and deletes the
    // camera because the camera slot is negative.
    const long slot = channel->add(camera);
    if (slot < 0) {
        nuvo::Platform::printf("[seqCustomShop] no free camera slot on scene manager %u\n",
                               unsigned(sceneManager));
        return -1;
    }
    channel->setCurrent(slot);
    return slot;
}

// A scene file below the tuning-model folder into a new model object of the parts window.
cModelObject* loadTuningFile(const char* stem)
{
    auto* model = new cModelObject;
    // The stem "TUNE_BG" becomes "./data/CAR/SHOP_MODEL/TUNING/TUNE_BG.efo". A null stem counts as
    // empty text, because adding a null pointer to a std::string is undefined.
    const std::string path = std::string(kDATA_ROOT) + kTUNING_FOLDER + (stem ? stem : "") + ".efo";
    // The outcome of the load is not looked at here, so the caller gets an object either way and
    // owns it. reloadTuningModel checks for a scene database before it reads any shape.
    model->load(path.c_str(), nullptr, nullptr);
    model->m_ulSceneManagerID = seqCustomShop::kSCENE_PARTS;
    return model;
}

// Takes the pointer by reference and clears it, so the member never keeps a deleted model and a
// second call does nothing.
void deleteModel(cModelObject*& model)
{
    if (!model)
        return;
    model->destroy();
    delete model;
    model = nullptr;
}

} // namespace

const char* const seqCustomShop::wheel_calyx[4] = {"_FL", "_FR", "_RL", "_RR"};

// Needs record to be set. The car is looked up first because everything after it depends on a car;
// on the early return no model, camera, course or storage has been created, and destroyPreview
// copes with those null members.
void seqCustomShop::tickInitialize()
{
    cGarage& garage = record->garage;
    car = garage.getCar(garage.currentCar);
    if (!car || car->isEmpty()) {
        // No car to work on: the shop closes without loading or changing anything.
        car = nullptr;
        shopRunning = false;
        return;
    }
    backdropModel = loadTuningFile(kBACKDROP_STEM);
    // Read before any trial colour can be put on the car, since the preview paints from
    // car->bodyColor itself.
    savedColor = car->bodyColor;
    // Tests the top bit of flags through the sign: 0x80000000 reads as negative and turns stock
    // mode on, 0x7FFFFFFF does not.
    stockMode = int32_t(record->flags) < 0;
    heading = kSTART_HEADING;
    spinCounter = 0;
    carState.init();
    cCarModelFactory::setWheelPositions(car->carId, &carState);
    // Must come before the first reloadCar, because testList returns this manager's dispList and
    // the car model is built from that list.
    parts.initialize(car->carId, car->parts, car->optionFlag);
    createCourse();

    partsCamera = new cCamera;
    partsCamera->position = shop::partsCameraPosition(shop::TUNING_KIND_SPIN);
    partsCamera->interest = {0.0f, 0.0f, 0.0f};
    // 45 degrees until a tuning model sets the lens that frames it.
    partsCamera->fov = cCamera::kDEFAULT_FOV;
    partsCamera->projectionChanged = true;
    // The returned slot also records ownership: 0 or more means the channel has the camera, -1
    // means destroyPreview has to delete it.
    partsCameraSlot = placeCamera(kSCENE_PARTS, partsCamera, partsChannel);
    // An aspect of 1 matches the square 231 by 231 viewport set below; changing one without the
    // other would stretch the tuning model.
    if (cCameraChannel* channel = channelAt(partsChannel))
        channel->setAspect(1.0f);
    partsSceneCamera = new _sCamera;
    _sSceneManager* partsPass = pass(kSCENE_PARTS);
    if (partsPass) {
        // The pass's own camera is remembered before ours replaces it, so that destroyPreview can
        // put it back.
        savedPartsSceneCamera = partsPass->getAttachedCamera();
        partsPass->attachCamera(partsSceneCamera);
    }

    _sSceneManager* frame = pass(kSCENE_FRAME);
    frameCamera = new cCamera;
    // Position and interest share x = 1.9, so the view runs straight along z and the car, standing
    // at x = 0, appears to one side of the centre. The camera drops 0.7 over a distance of 6.7, a
    // downward tilt of about 6 degrees.
    frameCamera->position = {1.9f, 2.1f, 6.7f};
    frameCamera->interest = {1.9f, 1.4f, 0.0f};
    const _sCamera* frameLens = frame ? frame->getAttachedCamera() : nullptr;
    // Only a finite, positive angle is taken over from the frame's lens; otherwise the new camera
    // keeps the angle it was constructed with.
    if (frameLens && std::isfinite(frameLens->fFovY) && frameLens->fFovY > 0.0f)
        frameCamera->fov = frameLens->fFovY;
    frameCamera->projectionChanged = true;
    frameCameraSlot = placeCamera(kSCENE_FRAME, frameCamera, frameChannel);

    // The frame's viewport is copied first and then given a new position and size, so any other
    // field keeps the frame's value. The window covers x 72 to 303 and y 194 to 425 of the 1360 by
    // 768 frame.
    if (frame)
        frame->getViewport(&partsViewport);
    partsViewport.x = 72;
    partsViewport.y = 194;
    partsViewport.width = 231;
    partsViewport.height = 231;
    frameViewport = _sViewport{};
    frameViewport.width = 1360;
    frameViewport.height = 768;
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setPartsWindowViewPort(partsViewport, &frameViewport);

    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_SHOP);
    }
    // Has to run before the first car model is built, because buildModel passes storage on to
    // create.
    createResource(car->carId);
    // The stocker exists in stock mode only, so it stays null otherwise and must be tested or
    // guarded by stockMode.
    if (stockMode) {
        stocker = std::make_unique<cPartsStocker>();
        stocker->initialize(garage.cars, garage.stockWord, garage.stockTable);
    }
}

void seqCustomShop::createCourse()
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* stand = courses ? courses->find(kSTAND) : nullptr;
    if (!stand) {
        // The car then turns on the cleared background.
        nuvo::Platform::printf("[seqCustomShop] no \"%s\" course record; the car stands alone\n",
                               kSTAND);
        return;
    }
    courseModel = new cCourseModel;
    // The stage code comes from the record's index, found by pointer subtraction: the third record
    // gives 2. This holds only while find returns a pointer into courses->records.
    courseModel->initialize(stand, nullptr, nullptr,
                            cCarSelector::stageCode(int32_t(stand - courses->records.data())), 0,
                            false);
    cCarSelector::loadStageSettings(*stand);
    for (uint32_t id : kSHADOW_MAPS) {
        if (_sSceneManager* shadow = pass(id)) {
            _sSerial::_sColor8 c = shadow->getBackgroundColor();
            // Sets green to 255 and leaves the other three bytes alone: 0x80402010 becomes
            // 0x8040FF10.
            c.color |= 0x0000FF00u;
            shadow->setBackgroundColor(c);
        }
    }
}

// Collects the files of every part listed for the car, not just the fitted ones, so that a part
// under the cursor can be built from storage. Without a database entry the list stays empty, but
// storage is still created.
void seqCustomShop::createResource(uint16_t carId)
{
    const cCarData* entry = carDB ? carDB->getCar(carId) : nullptr;
    cResourceList files;
    files.initialize();
    if (entry) {
        char base[cCarModel::kPATH_SIZE] = {};
        cCarModel::getResourceBasePath(base);
        const std::string folder = std::string(base) + "/" + entry->prefix + "/";
        for (const cCarParts& part : entry->parts) {
            // Skips ids from 0xFC00 to 0xFFFF as well as those outside 16 bits: 0xFC05 is dropped,
            // 0xFBFF still goes through.
            if (part.id < 0 || part.id > 0xFFFF || (part.id & kNO_FILE_MASK) == kNO_FILE_MASK)
                continue;
            // The length is bounded by the array, since a stem that fills it completely has no
            // terminating zero.
            const std::string stem(part.stem, strnlen(part.stem, sizeof part.stem));
            if (stem.empty())
                continue;
            // Ids below 0x4000 are wheel parts with one file per corner: a stem "W01" adds
            // W01_FL.efo, W01_FR.efo, W01_RL.efo and W01_RR.efo. Higher ids add a single file.
            if (part.id < 0x4000) {
                for (const char* corner : wheel_calyx)
                    files.appendFile((folder + stem + corner + ".efo").c_str(),
                                     cResourceList::kTYPE_UNKNOWN);
            } else {
                files.appendFile((folder + stem + ".efo").c_str(), cResourceList::kTYPE_UNKNOWN);
            }
        }
        cCarModel::getResourceList(car, true, true, false, false, &files);
    }
    storage = new cResourceStorage;
    storage->initialize(&files);
    storage->load(false);
    files.destroy();
}

cCarModel* seqCustomShop::buildModel(int32_t which, bool immediate)
{
    // A reference to the slot, so the new model replaces the old one in place. If the slot is the
    // shown one, carModel points at a deleted model until the caller assigns the result, as
    // reloadCar does; delayModelLoad avoids this by building into the spare slot only.
    cCarModel*& model = carModels[which];
    if (model) {
        model->processAllCommands();
        model->destroy();
        delete model;
    }
    // The model is made from car, so the parts list to be shown must already have been written
    // there with setPartsList.
    model = new cCarModel(car);
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    // The session's sticker fills in only when the model has no sticker texture after
    // construction.
    if (_sSerial::_sTexture* sticker = player ? player->getTeamStickerTexture() : nullptr)
        if (!model->teamStickerTexture)
            model->teamStickerTexture = sticker;
    // Every colour material is made, so that a colour preview only repaints.
    model->create(0, 0, true, false, true, immediate, storage, nullptr, 0, false);
    return model;
}

void seqCustomShop::reloadCar(bool full)
{
    if (!car)
        return;
    if (full) {
        // The trial list goes into the garage's own car record, because that is what models are
        // built from. Until the equipped parts are stored back, the record holds the preview.
        car->setPartsList(testList());
        carModel = buildModel(modelIndex, true);
        carModel->setEnableDrawHumanModel(false);
        carModel->setPostSceneManager(kSCENE_FRAME);
        return;
    }
    const shop::sMenuComposite* entry = selectedEntry();
    const bool colour = entry && entry->mode == shop::MODE_BODY_COLOR;
    // car->parts holds the list written last, so an unchanged preview starts no rebuild. A colour
    // entry skips this test, as a colour change does not show in the parts list.
    if (!colour && cCarPartsChangeManager::evalSamePartsList(testList(), car->parts))
        return;
    car->setPartsList(testList());
    // Only starts the delay; the building itself is done step by step in delayModelLoad.
    rebuild.change();
}

// Takes at most one step per call: wait, create the spare model, load it, swap. carModel is left
// alone until the last step, so the old car can be drawn throughout.
void seqCustomShop::delayModelLoad()
{
    // The slot that is not shown: 1 when modelIndex is 0, and 0 when it is 1.
    const int32_t spare = 1 - modelIndex;
    switch (rebuild.state) {
    case shop::RebuildDelay::WAITING:
        rebuild.frame();
        break;
    case shop::RebuildDelay::CREATE:
        buildModel(spare, false);
        rebuild.state = shop::RebuildDelay::LOADING;
        break;
    case shop::RebuildDelay::LOADING: {
        cCarModel* model = carModels[spare];
        if (!model) {
            rebuild.state = shop::RebuildDelay::IDLE;
            break;
        }
        model->update(nullptr);
        // Both conditions are needed: a model with its files loaded may still have commands
        // queued, and swapping then would show it unfinished.
        if (model->isCompletedLoading() && model->getUnprocessedCommandNumber() == 0) {
            model->setPostSceneManager(kSCENE_FRAME);
            rebuild.state = shop::RebuildDelay::SWAP;
        }
        break;
    }
    case shop::RebuildDelay::SWAP:
        if (cCarModel* model = carModels[spare]) {
            model->setEnableDrawHumanModel(false);
            // Gives the new model the current pose before it is shown, so the car does not jump to
            // another heading at the swap. The former model stays in its slot and is deleted at
            // the next rebuild.
            model->update(&carState);
            carModel = model;
            modelIndex = spare;
        }
        rebuild.state = shop::RebuildDelay::IDLE;
        break;
    default:
        break;
    }
}

void seqCustomShop::delayCarColorLoad()
{
    switch (colorLoad) {
    case COLOR_PAINT:
        if (car) {
            car->setPartsList(testList());
            // The shown model is one of the two slots: each model is painted once.
            for (cCarModel* model : carModels)
                if (model)
                    model->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, car->bodyColor, 0);
        }
        colorLoad = COLOR_LOADING;
        break;
    case COLOR_LOADING: {
        // Only the shown model decides when the repaint is finished; the other slot is not waited
        // for. With no shown model the step counts as done.
        cCarModel* model = carModels[modelIndex];
        if (model)
            model->update(&carState);
        if (!model || (model->isCompletedLoading() && model->getUnprocessedCommandNumber() == 0))
            colorLoad = COLOR_DONE;
        break;
    }
    // DONE lasts until the next call, so code running in between can see that the repaint has
    // finished.
    case COLOR_DONE:
        colorLoad = COLOR_IDLE;
        break;
    default:
        break;
    }
}

void seqCustomShop::updateCourseModel()
{
    if (courseModel)
        courseModel->update();
}

void seqCustomShop::updateCarModel()
{
    updateCourseModel();
    const shop::sMenuComposite* entry = selectedEntry();
    heading =
        shop::stepHeading(heading, entry ? shop::categoryInfo(entry->category).heading : -1.0f);
    const float c = std::cos(heading * kDEG), s = std::sin(heading * kDEG);
    carState.position = {0.0f, shop::kPREVIEW_HEIGHT, 0.0f};
    carState.yaw = heading * kDEG;
    carState.pitch = carState.roll = 0.0f;
    _sSerial::_sMatrix34& m = carState.bodyMatrix;
    // Starting from the unit matrix leaves the vertical axis untouched, and the four entries below
    // add a turn about it. At the starting heading of 320 degrees c is about 0.766 and s about
    // -0.643, so m[0][2] is -0.643 and m[2][0] is 0.643.
    m = _sSerial::_sMatrix34::unit;
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    m.setTranslation(carState.position);
    // Called once the body matrix and position are complete, and before carState is handed to the
    // model, so wheels and body belong to the same frame.
    carState.updateTireMatrix();
    if (carModel)
        carModel->update(&carState);
}

void seqCustomShop::reloadTuningModel(const sTuningDetail& tuning)
{
    deleteModel(tuningModel);
    tuningModel = loadTuningFile(tuning.modelStem);
    tuningKind = shop::tuningModelKind(tuning.modelStem);
    const _sSerial::_sSceneDatabase* db = tuningModel->getSceneDatabase();
    if (!db || db->getShapeHeaderNumber() <= 0)
        return; // the lens and the backdrop stay as they were
    // The first shape alone sets the framing; its bounding sphere's w is used as the radius for
    // both the lens and the backdrop.
    const _sSerial::_sShapeHeader* header = db->getShapeHeader(0);
    const float radius = header ? header->BSphere.w : 0.0f;
    // A NaN or infinite radius stops here, since it would spoil the field of view and the backdrop
    // matrix.
    if (!header || !std::isfinite(radius))
        return;
    if (partsCamera) {
        partsCamera->fov = shop::partsWindowFov(radius);
        partsCamera->projectionChanged = true;
    }
    if (backdropModel)
        backdropModel->getWorldMatrix() = shop::backdropMatrix(radius);
}

void seqCustomShop::updateTuningModel()
{
    if (partsCamera)
        partsCamera->position = shop::partsCameraPosition(tuningKind);
    // The pose uses the counter before it is advanced. The counter moves only for the spinning
    // kind and reloadTuningModel does not reset it, so the next spinning part carries on from the
    // same angle.
    if (tuningModel)
        tuningModel->getWorldMatrix() = shop::tuningPose(tuningKind, spinCounter);
    if (tuningKind == shop::TUNING_KIND_SPIN)
        ++spinCounter;
    if (tuningKind == shop::TUNING_KIND_FLAT && backdropModel)
        backdropModel->getWorldMatrix() = shop::tuningPose(tuningKind, 0);
}

void seqCustomShop::drawCourseModel()
{
    if (courseModel)
        courseModel->draw();
}

void seqCustomShop::drawCarModel()
{
    if (carModel)
        carModel->draw(nullptr);
}

void seqCustomShop::drawTuningMenuSelect()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return;
    const shop::sMenuComposite* entry = selectedEntry();
    // The parts window stays enabled from frame to frame, so it has to be switched off explicitly
    // when there is no tuning part to show.
    if (!entry || entry->mode == shop::MODE_EXIT) {
        renderer->setEnableDrawPartsWindow(false);
        return;
    }
    renderer->setEnableDrawPartsWindow(true);
    _sSceneManager* partsPass = pass(kSCENE_PARTS);
    // Models are drawn only while the pass has its packet list open; otherwise this frame's
    // drawing is skipped.
    if (!partsPass || !partsPass->isBeginPacketList() || !tuningModel)
        return;
    tuningModel->draw(nullptr);
    if (backdropModel && tuningKind != shop::TUNING_KIND_FLAT)
        backdropModel->draw(nullptr);
}

// Drops the part under trial. The test list must be reset before reloadCar, which compares that
// list with the car's and would otherwise keep the trial part. On a colour entry the colour is
// left as it is, and reloadCar then always starts a rebuild.
void seqCustomShop::resetTmpCarModel()
{
    const shop::sMenuComposite* entry = selectedEntry();
    if (!entry || entry->mode != shop::MODE_BODY_COLOR)
        restoreColor();
    parts.resetTestPartsList();
    reloadCar(false);
}

void seqCustomShop::onDraw(void*)
{
    // The range test covers the four browsing states, 4 to 7, and depends on them staying
    // consecutive in STATE.
    if (state < STATE_PARTS || state > STATE_TRANSMISSION)
        return;
    if (dialogState == DIALOG_CLOSING || dialogState == DIALOG_TIME_UP
        || dialogState == DIALOG_CLOSED)
        return;
    _sSceneManager* frame = pass(kSCENE_FRAME);
    if (frame && frame->isBeginPacketList()) {
        drawCourseModel();
        drawCarModel();
    }
    if (state == STATE_TUNING)
        drawTuningMenuSelect();
}

// Each pointer is cleared and each slot set back to -1 after release, so this also works after an
// early return from tickInitialize and when called twice.
void seqCustomShop::destroyPreview()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer && (backdropModel || partsSceneCamera))
        renderer->setEnableDrawPartsWindow(false);
    deleteModel(tuningModel);
    deleteModel(backdropModel);
    // A model may be halfway through its build: its commands run out before it goes.
    for (cCarModel*& model : carModels) {
        if (!model)
            continue;
        model->processAllCommands();
        model->destroy();
        delete model;
        model = nullptr;
    }
    carModel = nullptr;
    // Storage goes after the car models, because they were created with a pointer to it.
    if (storage) {
        storage->destroy();
        delete storage;
        storage = nullptr;
    }
    // A camera in a slot is its channel's; one that found no slot is still ours.
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    // Channels are released whether or not their camera found a slot, since attach may have
    // succeeded where add failed.
    for (long* channel : {&partsChannel, &frameChannel})
        if (cameras && *channel >= 0)
            cameras->release(*channel);
    if (partsCameraSlot < 0)
        delete partsCamera;
    if (frameCameraSlot < 0)
        delete frameCamera;
    partsCamera = frameCamera = nullptr;
    partsChannel = frameChannel = partsCameraSlot = frameCameraSlot = -1;
    if (partsSceneCamera) {
        // The saved camera is put back only if ours is still attached, so a camera attached by
        // other code in the meantime is kept. This must happen before the delete below, or the
        // pass would point at freed memory.
        if (_sSceneManager* partsPass = pass(kSCENE_PARTS);
            partsPass && partsPass->getAttachedCamera() == partsSceneCamera)
            partsPass->attachCamera(savedPartsSceneCamera);
        delete partsSceneCamera;
        partsSceneCamera = nullptr;
    }
    savedPartsSceneCamera = nullptr;
    if (courseModel) {
        courseModel->destroy();
        delete courseModel;
        courseModel = nullptr;
    }
}
