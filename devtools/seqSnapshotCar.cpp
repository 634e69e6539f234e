/*
 * Lets a user move one car about a stand and runs queued jobs that rebuild it and save pictures of
 * it. Key presses in onTick fill the batch, which feeds the command queue; onUpdate tops the queue
 * up, runs at most one command through processCommand, and only then updates the models that
 * onDraw draws. The car commands share spec, carState and baseName: each fills the spec, sets the
 * base name and calls rebuildCarModel, and the later snapshot and dump commands build their file
 * names from that base. Everything is made in onCreate, the panel last, and released in onExit.
 */
#include "devtools/seqSnapshotCar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/base/cTimer.h"
#include "cabinet/sInterface.h"
#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cNumberPlateTexture.h"
#include "carmodel/state/cCarState.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"

namespace {

using guibuild::make;
using sInput = _sInterface;

// The constructor of this static object does the registration, so no other code here has to name
// the tool. The lambda makes a new sequence at each call.
const DevToolRegistrar kSnapshotCarTool(20, "seqSnapshotCar", []() -> cSequence* { return new seqSnapshotCar; });

constexpr const char* kSTAND = "Selector";
// Sits in the direction bits (28-31) of a course code. Or-ed with a record index it gives the full
// code, so index 5 becomes 0x10000005.
constexpr uint32_t kREVERSE = 0x10000000u;
// The stand's model set lists its shader setting files at these places.
constexpr int kSETTING_LIGHT_SCATTERING = 14;
constexpr int kSETTING_CAR_FOG = 15;
constexpr int kSETTING_EFFECT_SHADER = 16;
constexpr int kSETTING_SHADER = 17;

// Port 1 bits and the letter keys (X keysyms) of the tool.
constexpr unsigned long kPORT_UP = 0x1, kPORT_DOWN = 0x2, kPORT_LEFT = 0x4, kPORT_RIGHT = 0x8;
constexpr unsigned long kPORT_ESCAPE = 0x10, kPORT_F5 = 0x10000000;
// A Latin-1 X keysym has the value of its character, so 'c' (0x63) or '4' (0x34) can be used
// directly.
constexpr unsigned long kKEY_C = 'c', kKEY_D = 'd', kKEY_F = 'f', kKEY_R = 'r', kKEY_S = 's',
                        kKEY_T = 't', kKEY_W = 'w', kKEY_4 = '4';
// These are steps per onTick call, not per second. A turn of 0.04 radians a tick makes a full
// circle in about 157 ticks.
constexpr float kYAW_STEP = 0.04f, kMOVE_STEP = 0.1f, kLIFT_STEP = 0.05f;

// Gives null when the database is not there, so callers test the car before reading its prefix,
// default spec or parts.
const cCarData* snapshotCar(uint16_t carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(carId) : nullptr;
}

// Looked up afresh at each use and null without a camera interface; every caller checks for that.
cCameraChannel* channel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

_sSceneManager* framePass()
{
    cRenderer* renderer = cRenderer::_pInstance;
    return renderer ? renderer->getPass(seqSnapshotCar::kSCENE_MANAGER_FRAME) : nullptr;
}

// The members of the car's first parts-set entry when it is a set, else none.
const uint16_t* defaultParts(const cCarData* car)
{
    // Static, because the pointer is handed back to the caller and must outlive this call. Its
    // only entry is the end mark, so a loop over it stops at once.
    static const uint16_t none[1] = {cCarSpec::kLIST_END};
    if (!car || car->partsSets.empty() || car->partsSets.front().id < 0xFE00)
        return none;
    // Points into the database record, so the caller must not free it, unlike the list a
    // cPartsListBuilder hands out.
    return car->partsSets.front().list;
}

} // namespace

seqSnapshotCar::seqSnapshotCar() = default;
// Frees nothing: the tool's objects are raw pointers that onExit destroys and sets to null.
seqSnapshotCar::~seqSnapshotCar() = default;

// The order matters. The spec, the car state and the plain plate must exist before the first
// rebuildCarModel, and the panel comes last, which is why that first build finds no check boxes to
// apply.
void seqSnapshotCar::onCreate(void*)
{
    if (cTimer* timers = cTimer::_pInstance)
        timer = timers->createTimer();

    viewerCamera = new cViewerCamera;
    // Pi / 4 radians, that is 45 degrees. The flag on the next line marks the projection as
    // changed and has to go with any change of fov.
    viewerCamera->fov = 3.14159265f / 4.0f;
    viewerCamera->projectionChanged = true;
    secondCamera = new cCamera;
    secondCamera->projectionChanged = true;
    if (cCameraChannel* ch = channel()) {
        // A negative slot means the channel did not take the camera. onExit uses the slot to tell
        // who has to delete it.
        viewerCameraSlot = ch->add(viewerCamera);
        secondCameraSlot = ch->add(secondCamera);
        if (viewerCameraSlot >= 0)
            ch->setCurrent(viewerCameraSlot);
    }
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* stand = courses ? courses->find(kSTAND) : nullptr;
    if (stand) {
        courseModel = new cCourseModel;
        // Subtracting the start of the records from the found pointer gives the record's index.
        // This holds only while find returns a pointer into that same array.
        courseModel->initialize(stand, nullptr, nullptr,
                                uint32_t(stand - courses->records.data()) | kREVERSE, 0, false);
        if (cRenderer* renderer = cRenderer::_pInstance) {
            const cCourseModelSet& set = stand->modelSets[0];
            renderer->loadSorvelShaderSetting(set.files[kSETTING_SHADER]);
            renderer->loadLightScatteringSetting(set.files[kSETTING_LIGHT_SCATTERING]);
            renderer->loadCarFogSetting(set.files[kSETTING_CAR_FOG]);
            renderer->loadEffectShaderSetting(set.files[kSETTING_EFFECT_SHADER]);
        }
    }

    commandQueue = new cCommandQueue;
    // A batch can hold more commands than this; the rest wait in the batch until onUpdate feeds
    // them in.
    commandQueue->initialize(snapshot::kQUEUE_COMMANDS);

    carState = new cCarState;
    carState->init();
    cCarModelFactory::setWheelPositions(0x0000, carState);
    carState->updateMatrix();

    spec = new cCarSpec;
    spec->init();
    spec->carId = 0x0000;
    const cCarData* first = snapshotCar(0x0000);
    // Works for a missing car too: defaultParts then gives the empty list.
    spec->setPartsList(defaultParts(first));
    if (first && first->defaultSpec)
        spec->carFlag = first->defaultSpec->carFlag;
    plateTexture = new cNumberPlateTexture;
    plateTexture->initialize(_sSerial::_sColor8(kDUMMY_PLATE_COLOR));
    rebuildCarModel();
    // The driver check box does not exist yet, so rebuildCarModel left the driver alone and it is
    // switched off here.
    if (carModel)
        carModel->setEnableDrawHumanModel(false);

    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableDrawSpecularMap(0, true);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, true);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableDrawNavimap(false);
    }
    if (_sSceneManager* pass = framePass()) {
        // Both values are read before they are overwritten, since onExit puts them back into the
        // pass.
        savedBackground = pass->getBackgroundColor();
        savedClear = pass->isEnableClearColor();
        pass->setBackgroundColor(_sSerial::_sColor8(snapshot::kBG_WHITE));
        pass->setEnableClearColor(true);
    }
    buildPanel();
}

void seqSnapshotCar::buildPanel()
{
    root = make<cGUIControl>(nullptr, "SNAPSHOT", 0, 0);
    cTabGUI* tab = make<cTabGUI>(root, "ALL_TAB", 94, 10, 288, 112);
    cGUIControl* carPage = make<cGUIControl>(tab, "CAR", 0, 0);
    showStaticShadow = make<cCheckBoxGUI>(carPage, "SHOW STATIC SHADOW", 2, 1);
    // onUpdate copies this box into the car model each time, so the box, not the model, sets the
    // starting state.
    showStaticShadow->setCheck(true);
    useDummyPlate = make<cCheckBoxGUI>(carPage, "USE DUMMY NUMBER PLATE", 2, 2);
    showDriver = make<cCheckBoxGUI>(carPage, "SHOW DRIVER MODEL", 2, 3);
    cGUIControl* cameraPage = make<cGUIControl>(tab, "CAMERA", 0, 0);
    saveButton = make<cButtonGUI>(cameraPage, "SAVE", 2, 1, 40, 18);
    loadButton = make<cButtonGUI>(cameraPage, "LOAD", 2, 3, 40, 18);
    slotSelector = make<cRadioButtonGUI>(cameraPage, "SLOT_SELECTOR", 10, 1);
    // Each item's value is its file number, and selectedSlot turns it back into the number from
    // which the path is made.
    for (unsigned long i = 0; i < snapshot::kCAMERA_FILES; ++i)
        slotSelector->appendItem(snapshot::cameraStatePath(i).c_str(), int32_t(i), true);
    slotSelector->setSelectedItem(0);
    tab->setEnableVisibleTab("CAR");
}

// Falls back to file 0 when there is no selector, no selected item or a negative value, so the
// result can always be used as a file number.
unsigned long seqSnapshotCar::selectedSlot() const
{
    const cRadioButtonGUI::Item* item = slotSelector ? slotSelector->getSelectedItem() : nullptr;
    return item && item->value >= 0 ? static_cast<unsigned long>(item->value) : 0;
}

// Both places count: the queue can be empty while the batch still holds commands, and the other
// way round. New batches start only when this is false.
bool seqSnapshotCar::isBusy() const
{
    return !batch.empty() || (commandQueue && commandQueue->getCommandNumber() > 0);
}

void seqSnapshotCar::dropCommands()
{
    // The batch has to be emptied as well as the queue, or the next onUpdate would feed its
    // remaining commands in again.
    batch.clear();
    cCommandQueue::Command c;
    while (commandQueue && commandQueue->getCommand(c))
        commandQueue->removeCommand();
    // A dropped batch may have left another background colour behind, so one command to restore
    // white is queued. The tool therefore stays busy until that command has run.
    if (commandQueue)
        commandQueue->postCommand(snapshot::kSET_BG_COLOR, snapshot::kBG_WHITE, 0);
}

void seqSnapshotCar::queueRivals()
{
    batch.rivals();
    // Fills the queue straight away with what fits; onUpdate feeds the remainder as commands are
    // taken out.
    if (commandQueue)
        batch.feed(*commandQueue);
}

void seqSnapshotCar::queueDefaultCars()
{
    batch.defaultCars();
    if (commandQueue)
        batch.feed(*commandQueue);
}

void seqSnapshotCar::queueFourViews()
{
    if (carState) {
        const float position[3] = {carState->position.x, carState->position.y,
                                   carState->position.z};
        // The views are worked out once, from the car's place and yaw at this moment. The arrow
        // keys still move the car during the batch, and these slots do not follow it.
        snapshot::fourViewSlots(carState->yaw, position, cameraSlots);
    }
    batch.fourViews();
    if (commandQueue)
        batch.feed(*commandQueue);
}

void seqSnapshotCar::queuePartsMaker()
{
    batch.partsMaker(snapshot::kBATCH_PARTS_MAKER);
    if (commandQueue)
        batch.feed(*commandQueue);
}

void seqSnapshotCar::onTick(void*)
{
    // The channel is told on each tick whether the tool is idle, because a running batch places
    // the camera itself.
    if (cCameraChannel* ch = channel())
        ch->update(!isBusy());
    if (sInput::checkKeyboardTrg(kKEY_F))
        focusCar(carState, viewerCamera);
    if (carState) {
        // With both keys held, left wins; up wins over down in the same way below.
        if (sInput::checkStsOn(sInput::PORT_KEYBOARD_MOUSE, kPORT_LEFT))
            carState->yaw += kYAW_STEP;
        else if (sInput::checkStsOn(sInput::PORT_KEYBOARD_MOUSE, kPORT_RIGHT))
            carState->yaw -= kYAW_STEP;
        // The car moves along its own heading: at yaw 0 a step is 0.1 along z, at yaw pi / 2 it is
        // 0.1 along x.
        const float dx = kMOVE_STEP * std::sin(carState->yaw);
        const float dz = kMOVE_STEP * std::cos(carState->yaw);
        if (sInput::checkStsOn(sInput::PORT_KEYBOARD_MOUSE, kPORT_UP)) {
            carState->position.x += dx;
            carState->position.z += dz;
        } else if (sInput::checkStsOn(sInput::PORT_KEYBOARD_MOUSE, kPORT_DOWN)) {
            carState->position.x -= dx;
            carState->position.z -= dz;
        }
        if (sInput::checkKeyboardSts(kKEY_W))
            carState->position.y += kLIFT_STEP;
        if (sInput::checkKeyboardSts(kKEY_S))
            carState->position.y -= kLIFT_STEP;
    }
    if (sInput::checkTrgOn(sInput::PORT_KEYBOARD_MOUSE, kPORT_ESCAPE))
        kill();
    // C acts only while something is queued, and the batch keys only while nothing is, so two
    // batches never mix. If several batch keys go down in one tick, the first in the order R, D,
    // 4, T is taken.
    if (sInput::checkKeyboardTrg(kKEY_C) && isBusy()) {
        dropCommands();
    } else if (!isBusy()) {
        if (sInput::checkKeyboardTrg(kKEY_R))
            queueRivals();
        else if (sInput::checkKeyboardTrg(kKEY_D))
            queueDefaultCars();
        else if (sInput::checkKeyboardTrg(kKEY_4))
            queueFourViews();
        else if (sInput::checkKeyboardTrg(kKEY_T))
            queuePartsMaker();
    }
    if (root && sInput::checkTrgOn(sInput::PORT_KEYBOARD_MOUSE, kPORT_F5))
        root->setEnableVisible(!root->isVisible());
}

void seqSnapshotCar::onUpdate(void*)
{
    // Feeding comes before running, so a command that fits into the queue now can already be run
    // in this same update.
    if (commandQueue)
        batch.feed(*commandQueue);
    processCommand();
    if (courseModel)
        courseModel->update();
    // The matrix is rebuilt after the command and the key moves, and before the model reads the
    // state, so the car is drawn where it now stands.
    if (carState)
        carState->updateMatrix();
    if (carModel)
        carModel->update(carState);
    // Everything below reads the panel. buildPanel makes all its controls together with root, so
    // this one test covers them.
    if (!root)
        return;
    root->update();
    if (carModel)
        carModel->enableDrawStaticShadow = showStaticShadow->isChecked();
    if (saveButton->isOnReleased())
        serializeCamera(snapshot::cameraStatePath(selectedSlot()).c_str());
    // The car's matrix was already built above, so a car position loaded here reaches it at the
    // next update.
    if (loadButton->isOnReleased())
        deserializeCamera(snapshot::cameraStatePath(selectedSlot()).c_str());
    // The plate is swapped only when the box is clicked, not on every update. A car built later
    // gets the box's state from rebuildCarModel.
    if (useDummyPlate->isOnReleased() && carModel) {
        if (useDummyPlate->isChecked())
            carModel->replaceNumberPlateTexture(plateTexture);
        else
            carModel->resetNumberPlateTexture();
    }
    if (showDriver->isOnReleased() && carModel)
        carModel->setEnableDrawHumanModel(showDriver->isChecked());
}

void seqSnapshotCar::onDraw(void*)
{
    if (courseModel)
        courseModel->draw();
    if (carModel)
        carModel->draw(nullptr);
    cRenderer* renderer = cRenderer::_pInstance;
    // The panel goes into the renderer's user interface pass, whose number is asked for at each
    // draw.
    if (root && renderer)
        root->draw(renderer->getPass(cRenderer::getUISceneManagerID()));
}

void seqSnapshotCar::onExit(void*)
{
    if (root) {
        root->destroy();
        delete root;
        root = nullptr;
    }
    if (carModel) {
        // Takes the car off the plain plate before it is destroyed, as the plate is a separate
        // object that is freed further down.
        carModel->resetNumberPlateTexture();
        carModel->destroy();
        delete carModel;
        carModel = nullptr;
    }
    // After the car: its materials held the plain plate until it was destroyed.
    if (plateTexture) {
        plateTexture->destroy();
        delete plateTexture;
        plateTexture = nullptr;
    }
    // Freed only after the car model, which was built from this spec and updated from the car
    // state.
    delete spec;
    spec = nullptr;
    delete carState;
    carState = nullptr;
    if (commandQueue) {
        commandQueue->destroy();
        delete commandQueue;
        commandQueue = nullptr;
    }
    batch.clear();
    if (courseModel) {
        courseModel->destroy();
        delete courseModel;
        courseModel = nullptr;
    }
    // A camera in a slot is the channel's to delete; one it refused is still the tool's.
    cCameraChannel* ch = channel();
    // Removing by slot hands the deletion to the channel, so deleting the camera here too would
    // free it twice.
    if (viewerCameraSlot >= 0 && ch)
        ch->remove(viewerCameraSlot);
    else
        delete viewerCamera;
    if (secondCameraSlot >= 0 && ch)
        ch->remove(secondCameraSlot);
    else
        delete secondCamera;
    viewerCamera = nullptr;
    secondCamera = nullptr;
    viewerCameraSlot = secondCameraSlot = -1;
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    timer = -1;
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawNavimap(false);
    }
    if (_sSceneManager* pass = framePass()) {
        pass->setBackgroundColor(savedBackground);
        pass->setEnableClearColor(savedClear);
    }
}

// Runs one command at most, which spreads a batch over many updates. The command is copied out and
// removed before it runs. An unknown id is dropped without effect and still counts as handled.
bool seqSnapshotCar::processCommand()
{
    cCommandQueue::Command c;
    if (!commandQueue || !commandQueue->getCommand(c))
        return false;
    commandQueue->removeCommand();
    switch (c.id) {
    case snapshot::kSET_BG_COLOR:
        onSetBGColor(c.first);
        break;
    case snapshot::kCREATE_DEFAULT_CAR:
        onCreateDefaultCarModel(uint16_t(c.first), static_cast<unsigned long>(c.second));
        break;
    case snapshot::kCREATE_RIVAL_CAR:
        // Only the low 8 bits are the rival's number, so 0x105 selects rival 5. The handler then
        // checks it against the number of records.
        onCreateRivalCarModel(long(c.first & 0xFF));
        break;
    case snapshot::kCREATE_PARTS_EQUIPPED_CAR:
        onCreatePartsEquipedCarModel(uint16_t(c.first), static_cast<unsigned long>(uint32_t(c.second)));
        break;
    case snapshot::kCREATE_PARTS_MAP:
        onCreatePartsMap(uint16_t(c.first), uint16_t(c.second));
        break;
    case snapshot::kSNAPSHOT:
        onSnapShot(uint8_t(c.first));
        break;
    case snapshot::kDUMP_PARTS_MAP:
        onDumpPartsMap(uint8_t(c.first));
        break;
    case snapshot::kSAVE_CAMERA_STATE:
        onSaveCameraState(c.first);
        break;
    case snapshot::kLOAD_CAMERA_STATE:
        onLoadCameraState(c.first);
        break;
    default:
        break;
    }
    return true;
}

void seqSnapshotCar::onSetBGColor(unsigned long colour)
{
    if (_sSceneManager* pass = framePass())
        pass->setBackgroundColor(_sSerial::_sColor8(uint32_t(colour)));
}

// Gives the car commands a blank spec, so nothing of the previous car's parts or colour stays. The
// car id is left as the empty car, and the caller must set the real one afterwards.
void seqSnapshotCar::resetSpec()
{
    // The number plate stays; everything before it is cleared and every part slot ended.
    const cNumberPlate plate = spec->plate;
    // Clears only the bytes in front of plate, so the layout of cCarSpec decides what is reset; a
    // member placed after plate would keep its old value.
    std::memset(static_cast<void*>(spec), 0, offsetof(cCarSpec, plate));
    spec->plate = plate;
    spec->carId = cCarSpec::kEMPTY_CAR;
    for (uint16_t& part : spec->parts)
        part = cCarSpec::kLIST_END;
}

// Replaces the whole model with one made from the current spec, so callers must finish the spec
// first. The old model is destroyed before the new one is made.
void seqSnapshotCar::rebuildCarModel()
{
    if (carModel) {
        carModel->destroy();
        delete carModel;
    }
    carModel = new cCarModel(spec);
    // Built at once: the next command's frame draws the whole car.
    carModel->create(0, 0, true, true, false, true, nullptr, nullptr, 0, false);
    // A new model knows nothing of the panel, so the plate and driver choices are applied again.
    // The shadow choice is not needed here, as onUpdate sets it each time.
    if (useDummyPlate && useDummyPlate->isChecked())
        carModel->replaceNumberPlateTexture(plateTexture);
    if (showDriver)
        carModel->setEnableDrawHumanModel(showDriver->isChecked());
}

void seqSnapshotCar::onCreateDefaultCarModel(unsigned short carId, unsigned long colour)
{
    if (!spec)
        return;
    resetSpec();
    const cCarData* car = snapshotCar(carId);
    spec->carId = carId;
    spec->setPartsList(defaultParts(car));
    spec->bodyColor = uint16_t(colour);
    if (car && car->defaultSpec)
        spec->carFlag = car->defaultSpec->carFlag;
    // Wheel positions depend on the car, so every command that changes the car sets them again in
    // the shared state.
    cCarModelFactory::setWheelPositions(carId, carState);
    // Later snapshot and dump commands use this name, so it must change together with the car.
    // Without a record the prefix is empty and only the leading part remains.
    baseName = snapshot::safeBaseName("DEFAULT_" + (car ? car->prefix : std::string()));
    rebuildCarModel();
}

void seqSnapshotCar::onCreateRivalCarModel(long rival)
{
    const cRivalDB* rivals = cRivalDB::_pInstance;
    // A number outside the database leaves the spec, the base name and the model as they were, so
    // the previous car stays on the stand.
    if (!spec || !rivals || rival < 0 || size_t(rival) >= rivals->records.size())
        return;
    const cRivalData& record = rivals->records[size_t(rival)];
    *spec = record.carSpec;
    const cCarData* car = snapshotCar(spec->carId);
    cCarModelFactory::setWheelPositions(spec->carId, carState);
    // The section name may fill its array with no closing zero, so its length is limited to the
    // array's size.
    baseName = snapshot::safeBaseName(std::string(record.sectionName, strnlen(record.sectionName,
                                                                              sizeof record.sectionName)) +
                                      "_" + (car ? car->prefix : std::string()));
    rebuildCarModel();
}

// Builds the car from its default parts plus one part from each category of partsMap.
// onCreatePartsMap must have run for this car first, since the map and the maker's number are
// taken from the members it sets.
void seqSnapshotCar::onCreatePartsEquipedCarModel(unsigned short carId,
                                                  unsigned long colourAndVariant)
{
    if (!spec)
        return;
    resetSpec();
    const cCarData* car = snapshotCar(carId);
    spec->carId = carId;
    // One number carries two values: colour in the upper 16 bits, variant in the lower. For
    // example, 0x00050002 means colour 5 and variant 2.
    spec->bodyColor = uint16_t(colourAndVariant >> 16);
    const size_t variant = colourAndVariant & 0xFFFF;
    cPartsListBuilder builder;
    builder.initialize(carId);
    const uint16_t* defaults = defaultParts(car);
    // Stops at the end mark or after kLIST_SLOTS entries, so a completely full list without a mark
    // is not read past its end.
    for (int i = 0; i < cCarSpec::kLIST_SLOTS && !cCarSpec::isListEnd(defaults[i]); ++i)
        builder.appendParts(defaults[i]);
    for (const auto& [category, ids] : partsMap) {
        if (!ids.empty())
            builder.appendParts(ids[variant < ids.size() ? variant : ids.size() - 1]);
    }
    unsigned short* list = builder.getSelectedPartsList();
    spec->setPartsList(list);
    // The builder's array belongs to this method, so it is freed once setPartsList has taken its
    // entries.
    delete[] list;
    const cCarDB* db = cCarDB::_pInstance;
    // A maker's number beyond the table gives an empty name, and the base name then starts with
    // the underscore.
    const std::string maker =
        db && partsMaker < db->partsMakers.size() ? db->partsMakers[partsMaker].name : "";
    baseName = snapshot::safeBaseName(maker + "_" + (car ? car->prefix : std::string()));
    rebuildCarModel();
}

void seqSnapshotCar::onCreatePartsMap(unsigned short carId, unsigned short maker)
{
    // The map and the maker stay set until the next command of this kind, so several variants can
    // be built from one map.
    snapshot::getPartsMap(carId, maker, partsMap);
    partsMaker = maker;
}

void seqSnapshotCar::onSnapShot(unsigned char c)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return;
    // The command's value is a character code: 0x61 with the base "X" gives "X_a.dds". The dump
    // uses the same pattern, so a picture and its list pair up by name.
    const std::string file = baseName + "_" + char(c) + ".dds";
    renderer->snapshotToFile(file.c_str());
}

void seqSnapshotCar::onDumpPartsMap(unsigned char c, unsigned long)
{
    if (!spec)
        return;
    const std::string file = baseName + "_" + char(c) + ".txt";
    // Lists the parts now in the spec, so it has to run before a command that builds another car.
    snapshot::writeTextFile(file.c_str(), snapshot::partsListText(spec->carId, spec->parts));
}

// Keeps the view as rotation, distance and point of interest instead of a position. The order of
// the seven values must match the indexes onLoadCameraState reads. The limit of 5 is the length of
// cameraSlots.
void seqSnapshotCar::onSaveCameraState(unsigned long cameraSlot)
{
    if (!viewerCamera || cameraSlot >= 5)
        return;
    float pitch = 0, head = 0;
    viewerCamera->getRotation(pitch, head);
    // The length of this difference is the viewing distance: an offset of (3, 4, 0) gives 5.
    const _sSerial::_sVector3d d = viewerCamera->position - viewerCamera->interest;
    const float v[7] = {pitch, head, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z),
                        viewerCamera->fov, viewerCamera->interest.x, viewerCamera->interest.y,
                        viewerCamera->interest.z};
    std::memcpy(cameraSlots[cameraSlot].values, v, sizeof v);
}

void seqSnapshotCar::onLoadCameraState(unsigned long cameraSlot)
{
    if (!viewerCamera || cameraSlot >= 5)
        return;
    const float* v = cameraSlots[cameraSlot].values;
    viewerCamera->setRotation(v[0], v[1]);
    viewerCamera->interest = {v[4], v[5], v[6]};
    // Set after the rotation and the interest point, because the distance is measured from that
    // point along that direction.
    viewerCamera->setLength(v[2]);
    viewerCamera->fov = v[3];
    viewerCamera->projectionChanged = true;
    viewerCamera->update(false);
}

// Writes the car's position and angles along with the view, so a file brings back the whole
// set-up. The field of view is not stored.
bool seqSnapshotCar::serializeCamera(const char* path) const
{
    if (!viewerCamera || !carState)
        return false;
    snapshot::sCameraState s{};
    const _sSerial::_sVector3d d = viewerCamera->position - viewerCamera->interest;
    s.interest[0] = viewerCamera->interest.x;
    s.interest[1] = viewerCamera->interest.y;
    s.interest[2] = viewerCamera->interest.z;
    viewerCamera->getRotation(s.pitch, s.head);
    s.distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    s.position[0] = carState->position.x;
    s.position[1] = carState->position.y;
    s.position[2] = carState->position.z;
    s.angles[0] = carState->pitch;
    s.angles[1] = carState->yaw;
    s.angles[2] = carState->roll;
    return snapshot::writeCameraStateFile(path, s);
}

bool seqSnapshotCar::deserializeCamera(const char* path)
{
    snapshot::sCameraState s{};
    // The file is read into a local first, so a failed read leaves the camera and the car
    // untouched.
    if (!viewerCamera || !carState || !snapshot::readCameraStateFile(path, s))
        return false;
    viewerCamera->interest = {s.interest[0], s.interest[1], s.interest[2]};
    viewerCamera->setRotation(s.pitch, s.head);
    viewerCamera->setLength(s.distance);
    carState->position = {s.position[0], s.position[1], s.position[2]};
    carState->pitch = s.angles[0];
    carState->yaw = s.angles[1];
    carState->roll = s.angles[2];
    return true;
}

void seqSnapshotCar::focusCar(cCarState* car, cViewerCamera* camera)
{
    if (!car || !camera)
        return;
    // The fourth component is the radius: the camera is given a ball of 3.5 around the car's
    // position to look at.
    const _sSerial::_sVector4d sphere(car->position.x, car->position.y, car->position.z,
                                      kCAR_RADIUS);
    camera->focus(&sphere);
}
