/*
 * Runs an interactive viewer that puts one car on a course, lets the parts, colour and shader
 * settings be changed, and shows the result from six cameras. onCreate builds the course, the car
 * model and the panels. After that onTick turns keys and panel values into carState, onUpdate
 * turns carState into matrices for the model, and onDraw draws the model, course, panels and text.
 * A parts choice goes through equip.buildList into spec, and rebuildCar then makes the model anew.
 * The course, the paint and the lamps are tied together in onChangeCourseState, which runs
 * whenever a course is loaded or the shader editor reports an update.
 */
#include "devtools/seqCarViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/model/cTextureCombiner.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevList.h"
#include "devtools/cCarViewerControler.h"
#include "devtools/editors/CutText.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/render/sFix.h"
#include "player/cUserTeamStickerData.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "race/view/cBackViewCamera.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cModelObject.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cShaderGroupManager.h"

namespace {

using guibuild::make;
using sInput = _sInterface;

// Port 1 bits and the letter keys (X keysyms) of the viewer.
constexpr unsigned long kCV_PORT_UP = 0x1, kCV_PORT_DOWN = 0x2, kCV_PORT_LEFT = 0x4, kCV_PORT_RIGHT = 0x8;
constexpr unsigned long kCV_PORT_RETURN = 0x20, kCV_PORT_SPACE = 0x40;
constexpr unsigned long kCV_PORT_PAGE_UP = 0x4000, kCV_PORT_PAGE_DOWN = 0x8000;
constexpr unsigned long kCV_PORT_F4 = 0x8000000, kCV_PORT_F5 = 0x10000000;
constexpr unsigned long kCV_KEY_W = 'w', kCV_KEY_S = 's', kCV_KEY_V = 'v', kCV_KEY_B = 'b', kCV_KEY_F = 'f';

// Within the course's race block of model-set files: light scattering, car fog, effect shader
// and the shader setting follow the blender.
constexpr int kCV_BLOCK_SCATTERING = 1, kCV_BLOCK_CAR_FOG = 2, kCV_BLOCK_EFFECT = 3, kCV_BLOCK_SORVEL = 4;

// Fields of view are in radians; createCameras hands these three to viewer cameras 2 to 4, while
// viewer camera 1 borrows the back view camera's own.
constexpr float kCV_FOV_ONBOARD = 0.8726646f; // 50 degrees
constexpr float kCV_FOV_NARROW = 0.5235988f;  // 30 degrees
constexpr float kCV_FOV_SELECTOR = 0.7853982f; // 45 degrees
constexpr float kCV_MINUS_50_DEGREES = -0.872665f;

// The radio's order and labels; the item value is the camera's slot.
constexpr struct
{
    // An index into cameras and cameraSlots, not yet a channel slot; initializeUI looks the slot
    // up when it fills the radio.
    int32_t camera;
    const char* label;
} kCV_CAMERA_ITEMS[seqCarViewer::kCAMERAS] = {
    {seqCarViewer::CAMERA_VIEWER1, "VIEWER CAMERA (FOV: BACK VIEW CAMERA)"},
    {seqCarViewer::CAMERA_VIEWER2, "VIEWER CAMERA (FOV: ONBOARD CAMERA)"},
    {seqCarViewer::CAMERA_BACK_VIEW, "BACK VIEW CAMERA"},
    {seqCarViewer::CAMERA_VIEWER3, "NARROW-ANGLE VIEWER CAMERA"},
    {seqCarViewer::CAMERA_VIEWER4, "VIEWER CAMERA (FOV: CAR SELECTOR)"},
    {seqCarViewer::CAMERA_ORBIT, "ORBIT CAMERA (FOV: BACK VIEW CAMERA)"},
};

cCameraChannel* cvChannel()
{
    return DevCamera::mainChannel();
}

// The unit vector from the current camera's position to its interest point. With the position at
// (0, 3, -4) and the interest at the origin, the difference is (0, -3, 4), its length 5 and the
// result (0, -0.6, 0.8). Without a channel or a camera it is +Z.
_sSerial::_sVector3d cvViewingDirection()
{
    cCameraChannel* ch = cvChannel();
    const cCamera* cam = ch ? ch->getCurrent() : nullptr;
    if (!cam)
        return _sSerial::_sVector3d::unitPZ;
    _sSerial::_sVector3d d = cam->interest - cam->position;
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negated comparison so that a NaN length takes the fallback too, along with
    // zero; both would spoil the division below.
    if (!(n > 0.0f))
        return _sSerial::_sVector3d::unitPZ;
    d.x /= n;
    d.y /= n;
    d.z /= n;
    return d;
}

// The category is the high byte of the parts id, so id 0x0312 is in category 3. The first match in
// partObjects order wins; null means no model or no such part fitted, and callers then leave that
// part alone. The pointer is looked up afresh at each use because rebuildCar destroys and creates
// the model's contents.
cCarObject* cvFirstObjectOfCategory(cCarModel* model, uint8_t category)
{
    if (!model)
        return nullptr;
    for (cCarObject* object : model->partObjects)
        if (object && (object->m_usPartsID >> 8) == category)
            return object;
    return nullptr;
}

} // namespace

// Builds Rx * Ry * Rz with the translation t in the last column; angles are in radians. Points are
// column vectors, so the Z turn acts first and the translation last: with r = (0, 0, pi/2) and t =
// (1, 2, 3) the point (1, 0, 0) turns to (0, 1, 0) and lands on (1, 3, 3).
_sSerial::_sMatrix34 seqCarViewer::offsetMatrix(const float r[3], const float t[3])
{
    const float cx = std::cos(r[0]), sx = std::sin(r[0]);
    const float cy = std::cos(r[1]), sy = std::sin(r[1]);
    const float cz = std::cos(r[2]), sz = std::sin(r[2]);
    // Rx * Ry
    const float a[3][3] = {{cy, 0.0f, sy}, {sx * sy, cx, -sx * cy}, {-cx * sy, sx, cx * cy}};
    const float rz[3][3] = {{cz, -sz, 0.0f}, {sz, cz, 0.0f}, {0.0f, 0.0f, 1.0f}};
    _sSerial::_sMatrix34 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = a[i][0] * rz[0][j] + a[i][1] * rz[1][j] + a[i][2] * rz[2][j];
        m.m[i][3] = t[i];
    }
    return m;
}

// Sets up plain state and nothing else; models, cameras and panels wait for onCreate, which
// initialises carState and spec again before filling them.
seqCarViewer::seqCarViewer(unsigned short car) : carId(car)
{
    carState.init();
    spec.init();
}

void seqCarViewer::makeName()
{
    setName("seqCarViewer");
}

// Null without a database; callers test the result, so a viewer without a car record still gets
// its course and panels.
const cCarData* seqCarViewer::carRecord() const
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(carId) : nullptr;
}

// The stand's position in the database's record array, taken as a pointer difference, so find must
// return an element of records itself and not a copy. -1 stands for no database or no stand.
int32_t seqCarViewer::selectorCourseIndex()
{
    const cCourseDB* db = cCourseDB::_pInstance;
    const cCourseData* stand = db ? db->find(cSimpleCourseViewer::kSELECTOR_SECTION) : nullptr;
    return stand ? int32_t(stand - db->records.data()) : -1;
}

// Packs time and weather into 0 to 3: a nonzero time adds 2, a nonzero weather adds 1, so both
// together give 3. The size of either value does not matter, just whether it is zero. The result
// goes to the model's tailLampMode.
int32_t seqCarViewer::lightCondition() const
{
    if (!courseViewer)
        return 0;
    return (courseViewer->getTime() != 0 ? 2 : 0) + (courseViewer->getWeather() != 0 ? 1 : 0);
}

// Null when the index falls outside the pages, which covers an empty page list as well; the
// cursor, equip and menu code all rely on that test.
partsSelecter* seqCarViewer::currentPage() const
{
    if (equip.currentPage < 0 || size_t(equip.currentPage) >= equip.pages.size())
        return nullptr;
    return equip.pages[size_t(equip.currentPage)];
}

// The order of the steps matters. Cameras come before the panels because the camera radio stores
// their slots; the course and the sticker data come before the first build, which reads the
// weather and the sticker texture; the pages come before the parts list that is taken from them.
void seqCarViewer::onCreate(void*)
{
    const cCarData* car = carRecord();
    carState.init();
    rotating = true;
    moving = false;
    equip.carId = carId;
    equip.defaultsOn = true;
    equip.currentPage = 0;
    equip.detailCount = 0;
    spec.init();
    if (car && car->defaultSpec)
        spec = *car->defaultSpec;
    // Written after the copy above, which replaced the whole spec, carId included.
    spec.carId = carId;
    // Wheels from the car's measurements; a value that is no number puts its wheels at 0.
    if (car) {
        // p[0] and p[1] are the sideways offsets of the front and rear wheels, p[2] and p[3] their
        // distances ahead of and behind the origin. With 0.7, 0.72, 1.2 and 1.3, wheel 0 sits at
        // (0.7, 0, 1.2) and wheel 3 at (-0.72, 0, -1.3). Front is +z, the direction the car drives
        // at yaw 0.
        const float* p = car->parameters;
        auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
        carState.tireMountOffset[0] = {finite(p[0]), 0.0f, finite(p[2])};
        carState.tireMountOffset[1] = {-finite(p[0]), 0.0f, finite(p[2])};
        carState.tireMountOffset[2] = {finite(p[1]), 0.0f, -finite(p[3])};
        carState.tireMountOffset[3] = {-finite(p[1]), 0.0f, -finite(p[3])};
        for (int i = 0; i < 4; ++i)
            strokeLimits[i] = finite(p[cCarViewerControler::kSTROKE_PARAMETER + i]);
    }
    // The back view camera is given the address of this pointer, not of the state, so the pointer
    // is set before the cameras exist and must live as long as they do.
    carStatePtr = &carState;
    createCameras();
    courseViewer = new cSimpleCourseViewer;
    courseViewer->initialize(true);
    courseViewer->loadCourse(-1, 1, 0, 0);
    createUserTeamSticker();
    // The model gets the address of the member spec; rebuildCar edits that same object between
    // destroy and create and passes no other.
    carModel = new cCarModel(&spec);
    for (cModelObject*& axis : axisModels) {
        axis = new cModelObject;
        axis->m_ulSceneManagerID = 12;
        axis->load(kAXIS_MODEL, nullptr, nullptr);
    }
    buildPages();
    spec.setPartsList(equip.buildList);
    // Built at once, painted in colour 0, lit for the course.
    currentColor = 0;
    // The first build takes the same path as later ones, so destroy also runs here on a model that
    // has not been created yet.
    rebuildCar();
    initializeUI(courseViewer);
    textureCombiner = new cTextureCombiner;
    textureCombiner->initialize();
    // placeSuspensionReference reads the tire matrices, so they are brought up to date first.
    // susSetting must also exist before onChangeCourseState, which takes the reference again once
    // the car stands on the course's base position.
    carState.updateMatrix();
    susSetting = new cCarSusSetting;
    placeSuspensionReference();
    onChangeCourseState(false, true);
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableDrawSpecularMap(0, true);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, true);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
    }
}

// Makes six cameras and offers each to the main channel, keeping the slot it returns or -1.
// destroyCameras decides from that slot who deletes the camera, so cameras and cameraSlots must be
// kept in step.
void seqCarViewer::createCameras()
{
    cBackViewCamera* back = new cBackViewCamera;
    back->target = &carStatePtr;
    cameras[CAMERA_BACK_VIEW] = back;
    // Paired with the four viewer cameras by position, which needs CAMERA_VIEWER1 to
    // CAMERA_VIEWER4 to be consecutive: i = 2 gives the third one 30 degrees.
    const float fovs[4] = {back->fov, kCV_FOV_ONBOARD, kCV_FOV_NARROW, kCV_FOV_SELECTOR};
    for (int i = 0; i < 4; ++i) {
        cViewerCamera* viewer = new cViewerCamera;
        viewer->fov = fovs[i];
        viewer->projectionChanged = true;
        cameras[CAMERA_VIEWER1 + i] = viewer;
    }
    cOrbitCamera* orbit = new cOrbitCamera;
    orbit->fov = back->fov;
    orbit->projectionChanged = true;
    cameras[CAMERA_ORBIT] = orbit;
    cCameraChannel* ch = cvChannel();
    for (int i = 0; i < kCAMERAS; ++i)
        cameraSlots[i] = ch ? ch->add(cameras[i]) : -1;
    if (ch && cameraSlots[CAMERA_VIEWER1] >= 0)
        ch->setCurrent(cameraSlots[CAMERA_VIEWER1]);
}

void seqCarViewer::destroyCameras()
{
    // A camera in a slot is the channel's to delete; one it refused is still the viewer's.
    cCameraChannel* ch = cvChannel();
    for (int i = 0; i < kCAMERAS; ++i) {
        if (cameraSlots[i] >= 0 && ch)
            ch->remove(cameraSlots[i]);
        else
            delete cameras[i];
        // Cleared so that a second call finds slot -1 and a null pointer, which delete ignores.
        cameras[i] = nullptr;
        cameraSlots[i] = -1;
    }
}

// Tells whether an item's model can be loaded. Ids from 0xFE00 up pass without a look at the disk.
// Below that the part must be known for this car and its file must open: ids from 0x4000 use the
// bare stem, lower ones add "_FL", so 0x4123 with stem "abc" looks for abc.efo and 0x0123 for
// abc_FL.efo.
bool seqCarViewer::isModelExist(unsigned short id) const
{
    if (id >= 0xFE00)
        return true;
    const cCarData* car = carRecord();
    const cCarDB* db = cCarDB::_pInstance;
    const cCarParts* part = db ? db->getPartsByID(carId, id) : nullptr;
    if (!car || !part)
        return false;
    // The length is bounded by the array because a stem that fills it has no terminating zero.
    const std::string stem(part->stem, strnlen(part->stem, sizeof part->stem));
    const std::string path = std::string(cCarModel::s_szResourceBasePath) + "/" + car->prefix +
                             "/" + stem + (id >= 0x4000 ? ".efo" : "_FL.efo");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Page 0 lists the parts sets; the single parts follow from page 1 on, kPARTS_PER_PAGE to a page.
// Every entry below 0xFE00 costs one attempt to open a file, and the outcome is stored with the
// entry so that drawing the menu does not touch the disk.
void seqCarViewer::buildPages()
{
    const cCarData* car = carRecord();
    const uint16_t none[1] = {cCarPartsEquip::kLIST_END};
    // Just the first set can be the default one, and only when its id is 0xFE00 or above;
    // otherwise the default list is empty, holding nothing but the end mark.
    const bool hasDefault = car && !car->partsSets.empty() && car->partsSets.front().id >= 0xFE00;
    equip.setDefaultPartsList(hasDefault ? car->partsSets.front().list : none);
    // Called even without a car record, with 0 parts, so that equip is set up before the early
    // return.
    equip.allocatePartsSelecter(car ? int(car->parts.size()) : 0, cCarPartsEquip::kPARTS_PER_PAGE);
    if (!car)
        return;
    char label[cCarPartsEquip::kDETAIL_CHARS];
    for (size_t i = 0; i < car->partsSets.size(); ++i) {
        cCarParts* set = const_cast<cCarParts*>(&car->partsSets[i]);
        cuttext::format(label, sizeof label, "%04x:%s/%s", unsigned(set->id) & 0xFFFF,
                        cCarPartsEquip::getPartsMakerName(set->makerIndex()), set->name);
        const bool first = i == 0 && hasDefault;
        equip.pages[0]->addWithRest(label, set, first,
                                    first || isModelExist(uint16_t(set->id)));
    }
    for (size_t i = 0; i < car->parts.size(); ++i) {
        cCarParts* part = const_cast<cCarParts*>(&car->parts[i]);
        cuttext::format(label, sizeof label, "%04x:%s/%s", unsigned(part->id) & 0xFFFF,
                        cCarPartsEquip::getPartsMakerName(part->makerIndex()), part->name);
        // The 1 skips the page of sets. Were a page to hold 20 parts, part 45 would go to page 1 +
        // 45 / 20 = 3.
        equip.pages[1 + i / cCarPartsEquip::kPARTS_PER_PAGE]->addWithRest(
            label, part, false, isModelExist(uint16_t(part->id)));
    }
}

// Makes the model match equip.buildList: tear down, write the list into spec, create, then paint.
// A change to the list does not show until this runs. The paint comes last because the colour, the
// cone light and the lamp mode belong to the model just created.
void seqCarViewer::rebuildCar()
{
    if (!carModel)
        return;
    carModel->destroy();
    spec.setPartsList(equip.buildList);
    carModel->create(0, 0, false, false, true, true, nullptr,
                     stickerData ? stickerData->texture : nullptr, 0, false);
    ++buildCount;
    paintAndLight();
}

// Puts the chosen colour and the course's lighting back on a newly built model; without a course
// viewer, weather and lamp mode both count as 0.
void seqCarViewer::paintAndLight()
{
    if (!carModel)
        return;
    carModel->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, currentColor, 0);
    carModel->createConeLight(courseViewer ? courseViewer->getWeather() : 0);
    carModel->tailLampMode = lightCondition();
}

// Replaces any sticker made before. The data is read before the sticker is set up from it, and
// rebuildCar passes the data's texture to the model, so this has to come before a build that
// should show it.
void seqCarViewer::createUserTeamSticker()
{
    destroyUserTeamSticker();
    stickerData = new cUserTeamStickerData;
    stickerData->init();
    stickerData->read(kSTICKER_FILE);
    sticker = new cUserTeamSticker;
    sticker->setup(stickerData);
}

void seqCarViewer::destroyUserTeamSticker()
{
    // The sticker goes before the data because it was set up with a pointer to that data.
    if (sticker) {
        sticker->destroy();
        delete sticker;
        sticker = nullptr;
    }
    delete stickerData;
    stickerData = nullptr;
}

// Assembles the panels: the shader editor's tab takes in the course viewer's page with the save
// button, and a new page with the camera radio. Those controls belong to the tab from then on;
// saveButton and cameraRadio are borrowed pointers. The editor starts hidden and F5 brings it up.
void seqCarViewer::initializeUI(cSimpleCourseViewer* viewer)
{
    shaderEditor = new cShaderParamEditor;
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    // The cast gives null when the group found under that name is of another type, and the editor
    // is then initialised with null for that shader.
    cCarShader* carShader =
        groups ? dynamic_cast<cCarShader*>(groups->getShaderGroupByName("carError")) : nullptr;
    cCourseShader* courseShader =
        groups ? dynamic_cast<cCourseShader*>(groups->getShaderGroupByName("courseError")) : nullptr;
    shaderEditor->initialize(carShader, courseShader, nullptr);
    cTabGUI* tab = shaderEditor->getTabUI();
    cGUIControl* coursePage = viewer ? viewer->grabBaseUI() : nullptr;
    if (coursePage && tab) {
        coursePage->setEnableVisible(false);
        tab->appendControl(0, coursePage);
        saveButton = make<cButtonGUI>(coursePage, "SAVE SHADER SETTING", 2, 18, 160, 20);
        // Stays off until onChangeCourseState finds the course to be the selector stand.
        saveButton->setEnableClick(false);
    } else if (coursePage) {
        // No tab to hold it: the viewer keeps nothing it cannot free.
        coursePage->destroy();
        delete coursePage;
    }
    shaderEditor->setEnableVisible(false);
    if (tab) {
        cGUIControl* cameraPage = make<cGUIControl>(tab, "CAMERA", 0, 0);
        cameraRadio = make<cRadioButtonGUI>(cameraPage, "CAMERA_RADIO", 1, 1);
        // The item's value is the slot the channel gave; a camera the channel refused gets -1,
        // which updateUI ignores when it is picked.
        for (const auto& item : kCV_CAMERA_ITEMS)
            cameraRadio->appendItem(item.label, int32_t(cameraSlots[item.camera]), true);
        cameraRadio->setSelectedItem(int32_t(cameraSlots[CAMERA_VIEWER1]));
        tab->setEnableVisibleTab("CAMERA");
    }
    controler = new cCarViewerControler;
    controler->initialize(carRecord());
}

// Records the body's height and the four wheel heights (row 1, column 3 is the y translation) as
// the rest position that applySuspension measures from. It must run after updateMatrix and
// whenever the car is put somewhere new, or the strokes would be reckoned from the old ground.
void seqCarViewer::placeSuspensionReference()
{
    if (!susSetting)
        return;
    susSetting->baseHeight = carState.position.y;
    for (int k = 0; k < 4; ++k)
        susSetting->wheelHeight[k] = carState.tireMatrix[k].m[1][3];
}

void seqCarViewer::focusCar(cCarState* car, cViewerCamera* camera)
{
    if (!car || !camera)
        return;
    const _sSerial::_sVector4d sphere(car->position.x, car->position.y, car->position.z,
                                      kFOCUS_RADIUS);
    camera->focus(&sphere);
}

// place puts the car on the course's base position and points the cameras at it; repaint makes the
// materials anew and relights the car. A newly loaded course needs both, a shader edit just the
// repaint, and the first call from onCreate just the placing, since rebuildCar has painted
// already. The button and editor switches at the end are set whatever the flags say.
void seqCarViewer::onChangeCourseState(bool repaint, bool place)
{
    if (place && courseViewer) {
        carState.position = courseViewer->getBasePosition();
        const _sSerial::_sVector3d& r = courseViewer->getBaseRotation();
        carState.pitch = r.x;
        carState.yaw = r.y;
        carState.roll = r.z;
        // The new position and angles have to be in the matrices before the reference heights are
        // read from them.
        carState.updateMatrix();
        placeSuspensionReference();
        for (int i = CAMERA_VIEWER1; i <= CAMERA_VIEWER4; ++i)
            focusCar(&carState, static_cast<cViewerCamera*>(cameras[i]));
        if (cameras[CAMERA_ORBIT])
            cameras[CAMERA_ORBIT]->interest = carState.position;
    }
    if (repaint && carModel) {
        const cCarData* car = carRecord();
        // With 4 colours and colour 2 chosen, the order is 0, 1, 3 and then 2. Without a car
        // record the loop does nothing and the current colour alone is posted.
        const size_t colours = car ? car->colors.size() : 0;
        // Every colour's material made once, the current one last so it stays on.
        for (size_t c = 0; c < colours; ++c) {
            if (c == currentColor)
                continue;
            carModel->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, c, 0);
            carModel->postCommand(cCarModel::kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL, 0, 0);
        }
        carModel->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, currentColor, 0);
        carModel->postCommand(cCarModel::kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL, 0, 0);
        carModel->createConeLight(courseViewer ? courseViewer->getWeather() : 0);
        carModel->tailLampMode = lightCondition();
    }
    // Saving and editing the application's parameters are allowed on the selector stand alone; on
    // any other course both are switched off.
    const bool onStand = courseViewer && courseViewer->getCourseIndex() == selectorCourseIndex();
    if (saveButton)
        saveButton->setEnableClick(onStand);
    if (shaderEditor)
        shaderEditor->setEnableEditApplicationParams(onStand);
}

// Takes one frame's input. The panel values read at the top are those left by the previous tick,
// as the panels are updated near the end in updateUI. The stickers, suspension and muffler are set
// anew each tick, so a car rebuilt by an equip further down gets them on the next one.
void seqCarViewer::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    auto game = [ui](uint32_t mask) { return ui && ui->checkTrg(mask); };
    auto went = [](unsigned long mask) {
        return sInput::checkTrgOn(sInput::PORT_KEYBOARD_MOUSE, mask);
    };
    auto held = [](unsigned long mask) {
        return sInput::checkStsOn(sInput::PORT_KEYBOARD_MOUSE, mask);
    };
    // The turntable stops while the car is driven, leaving the yaw to the arrow keys.
    if (rotating && !moving)
        carState.yaw += kTURN_PER_FRAME;
    if (controler && controler->isEnableRotateTire())
        for (float& spin : carState.tireSpin)
            spin += kTIRE_SPIN;
    for (int k = 0; k < 4; ++k)
        carState.susStroke[k] =
            std::clamp(controler ? controler->getSusStrokeValue(unsigned(k)) : 0.0f, -1.0f, 1.0f);
    const float rotor = std::clamp(controler ? controler->getBrakeRotorValue() : 0.0f, 0.0f, 1.0f);
    for (float& heat : carState.brakeHeat)
        heat = rotor;
    applyStickers();
    applySuspension();
    applyMuffler();
    if (controler) {
        if (controler->lightOn)
            carState.flags |= cCarState::kFLAG_HEADLAMP;
        else
            carState.flags &= ~cCarState::kFLAG_HEADLAMP;
        // A paint command is posted only when the choice changes. currentColor is kept even
        // without a model, so that the next build comes out in the chosen colour.
        const uint32_t colour = controler->getMaterialColorID();
        if (colour != currentColor) {
            if (carModel)
                carModel->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, colour, 0);
            currentColor = colour;
        }
        carState.brake = controler->brakeOn ? 1.0f : 0.0f;
        carState.steerAngle = controler->getSteerValue();
    }
    if (went(kCV_PORT_SPACE))
        moving = !moving;
    if (moving) {
        if (held(kCV_PORT_LEFT))
            carState.yaw += kYAW_STEP;
        else if (held(kCV_PORT_RIGHT))
            carState.yaw -= kYAW_STEP;
        // Forward is (sin yaw, cos yaw) in x and z: yaw 0 drives along +z, a yaw of 90 degrees
        // along +x. The yaw was changed just above, so a turn already bends this frame's step.
        const float dx = kMOVE_STEP * std::sin(carState.yaw);
        const float dz = kMOVE_STEP * std::cos(carState.yaw);
        if (held(kCV_PORT_UP)) {
            carState.position.x += dx;
            carState.position.z += dz;
        } else if (held(kCV_PORT_DOWN)) {
            carState.position.x -= dx;
            carState.position.z -= dz;
        }
        if (sInput::checkKeyboardSts(kCV_KEY_W))
            carState.position.y += kLIFT_STEP;
        if (sInput::checkKeyboardSts(kCV_KEY_S))
            carState.position.y -= kLIFT_STEP;
    } else {
        // The menu keys work only while the car is not being driven, because the up and down
        // arrows serve both modes.
        if (game(cUi::KEY_UP))
            moveCursor(-1);
        if (game(cUi::KEY_DOWN))
            moveCursor(+1);
        if (went(kCV_PORT_RETURN))
            equipCursorItem();
        if (went(kCV_PORT_PAGE_UP))
            changePage(+1);
        if (went(kCV_PORT_PAGE_DOWN))
            changePage(-1);
    }
    if (game(cUi::KEY_VIEW_CHANGE))
        rotating = !rotating;
    // V points the shadow map light, and B below the light scattering, along the current camera's
    // line of sight: look the way the light should travel, then press the key.
    if (sInput::checkKeyboardTrg(kCV_KEY_V))
        if (cRenderer* renderer = cRenderer::_pInstance)
            renderer->setShadowMapLightVector(0, cvViewingDirection());
    if (sInput::checkKeyboardTrg(kCV_KEY_B))
        if (cRenderer* renderer = cRenderer::_pInstance)
            renderer->setLightScatteringLightVector(cvViewingDirection());
    if (sInput::checkKeyboardTrg(kCV_KEY_F)) {
        for (int i = CAMERA_VIEWER1; i <= CAMERA_VIEWER4; ++i)
            focusCar(&carState, static_cast<cViewerCamera*>(cameras[i]));
        focusCar(&carState, static_cast<cViewerCamera*>(cameras[CAMERA_ORBIT]));
    }
    if (went(kCV_PORT_F4) && controler)
        controler->setEnableVisible(!controler->isVisible());
    if (went(kCV_PORT_F5) && shaderEditor)
        shaderEditor->setEnableVisible(!shaderEditor->isVisible());
    // Comes after the panel toggles, so a panel shown or hidden by F4 or F5 is already in its new
    // state when it is updated.
    updateUI();
    if (game(cUi::KEY_EXIT))
        kill();
}

void seqCarViewer::moveCursor(int step)
{
    partsSelecter* page = currentPage();
    if (!page || page->getSize() == 0)
        return;
    const long size = page->getSize();
    // Wraps at both ends. The size is added because % keeps the sign in C++: from entry 0 of 5, a
    // step of -1 gives -1, then 4, the last entry.
    page->cursor = ((page->cursor + step) % size + size) % size;
    const cCarParts* part = page->getCurrent()->data;
    equip.setDispPartsSetDetailCharaList(part ? uint16_t(part->id) : uint16_t(0));
}

void seqCarViewer::changePage(int step)
{
    if (equip.pageCount <= 0)
        return;
    // The same wrap as in moveCursor: with 3 pages, a step back from page 0 gives page 2.
    equip.currentPage = ((equip.currentPage + step) % equip.pageCount + equip.pageCount) %
                        equip.pageCount;
}

// Toggles the entry under the cursor and rebuilds the whole car. changeEquipParts has to come
// first, as rebuildCar takes its parts from equip.buildList. Entries without data do nothing.
void seqCarViewer::equipCursorItem()
{
    partsSelecter* page = currentPage();
    if (!page || page->getSize() == 0)
        return;
    tSelecter<cCarParts>::tItem* item = page->getCurrent();
    if (!item->data)
        return;
    item->enable = !item->enable;
    equip.changeEquipParts(uint16_t(item->data->id));
    rebuildCar();
}

// Shows or hides the front, side and rear stickers by the ending of their model names. The
// switches say what is shown and the call asks what to hide, hence the negations.
void seqCarViewer::applyStickers()
{
    cCarObject* stickers = cvFirstObjectOfCategory(carModel, kSTICKER_CATEGORY);
    if (!stickers || !controler)
        return;
    stickers->hideModelByFooter("_Fr_Shape", !controler->isEnableStickerFront());
    stickers->hideModelByFooter("_Si_Shape", !controler->isEnableStickerSide());
    stickers->hideModelByFooter("_Rr_Shape", !controler->isEnableStickerRear());
}

// Finds how far each wheel must move to stay at its reference height while the body tilts, and
// raises the body when a wheel would pass its upper limit. With an upper limit of 0.10 and
// differences of 0.13, 0, 0 and 0, the lift is 0.03: the first wheel ends at 0.10 and the others
// at -0.03, or at their lower limit if that is higher.
void seqCarViewer::applySuspension()
{
    if (!susSetting)
        return;
    _sSerial::_sMatrix34 b = carState.bodyMatrix;
    // The matrix still holds the last update's height, lift included; putting the base height back
    // keeps that lift from being counted again.
    b.m[1][3] = susSetting->baseHeight;
    float d[4];
    // Starts at 0 and takes the largest excess of the four, so the body is raised or left at its
    // base height, and no wheel is left above its upper limit.
    float lift = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const _sSerial::_sVector3d& o = carState.tireMountOffset[k];
        const float wheelY = b.m[1][0] * o.x + b.m[1][1] * o.y + b.m[1][2] * o.z + b.m[1][3];
        d[k] = susSetting->wheelHeight[k] - wheelY;
        // Wheels 0 and 1 are the front pair and use limits 0 and 1; wheels 2 and 3 are the rear
        // pair and use limits 2 and 3.
        const float upper = k < 2 ? strokeLimits[1] : strokeLimits[3];
        if (d[k] > upper)
            lift = std::max(lift, d[k] - upper);
    }
    carState.position.y = susSetting->baseHeight + lift;
    for (int k = 0; k < 4; ++k) {
        const float lo = k < 2 ? strokeLimits[0] : strokeLimits[2];
        const float hi = k < 2 ? strokeLimits[1] : strokeLimits[3];
        // The lower bound first: a limit pair the sliders crossed gives the upper one.
        wheelStroke[k] = std::min(std::max(d[k] - lift, lo), hi);
    }
}

// Replaces the muffler's local matrix with the one from the panel's offsets. Nothing accumulates:
// the matrix is built from the offsets alone, so the same offsets give the same place.
void seqCarViewer::applyMuffler()
{
    cCarObject* muffler = cvFirstObjectOfCategory(carModel, kMUFFLER_CATEGORY);
    if (!muffler || !controler)
        return;
    float r[3], t[3];
    controler->getMufflerROTOffset(r);
    controler->getMufflerTRSOffset(t);
    muffler->setLocalMatrix(offsetMatrix(r, t));
}

// Runs after the tick: matrices first, then the model that reads them, then the muffler axes that
// need the model's new world matrices.
void seqCarViewer::onUpdate(void*)
{
    carState.updateMatrix();
    if (carModel)
        carModel->update(&carState);
    // The course viewer was updated with the panels in this frame's tick: a second update would
    // see the load button's release again and load the course twice.
    if (controler) {
        // Read after the matrices were made, so a moved slider shows in the next update.
        carState.pitch = controler->getCarRotX();
        carState.roll = controler->getCarRotZ();
        // The index is what counts: applySuspension takes entries 0 and 2 as the lower bounds and
        // 1 and 3 as the upper ones.
        strokeLimits[0] = controler->getSusStroke_FrontMax();
        strokeLimits[1] = controler->getSusStroke_FrontMin();
        strokeLimits[2] = controler->getSusStroke_RearMax();
        strokeLimits[3] = controler->getSusStroke_RearMin();
    }
    updateMufflerPreview();
}

// Places one axis model on the muffler and the other on its locator. If the muffler or the locator
// is missing, both axes keep their last matrices. Whether they are seen is decided in onDraw.
void seqCarViewer::updateMufflerPreview()
{
    if (!carModel || !axisModels[0] || !axisModels[1])
        return;
    cCarObject* muffler = cvFirstObjectOfCategory(carModel, kMUFFLER_CATEGORY);
    const cCarModelParts* locator = nullptr;
    for (const cCarModelParts* p : carModel->locatorParts)
        if (p && p->partId() == kMUFFLER_LOCATOR) {
            locator = p;
            break;
        }
    if (!muffler || !locator)
        return;
    const _sSerial::_sMatrix34 world = *muffler->getWorldMatrixPtr();
    axisModels[0]->getWorldMatrix() = world;
    _sSerial::_sMatrix34 local = locator->localMatrix;
    // While the locator is edited, the panel's values stand in for the locator's own matrix; the
    // model part itself is left unchanged.
    if (controler && controler->isEnableMufLocEdit()) {
        float r[3], t[3];
        controler->getMufflerLocROTOffset(r);
        controler->getMufflerLocTRSOffset(t);
        local = offsetMatrix(r, t);
    }
    // The locator is given in the muffler's space, so the muffler's world matrix goes on the left.
    axisModels[1]->getWorldMatrix() = world * local;
}

// Updates the panels and then acts on what they report. The events are tested after the updates
// that raise them, and this is called once a frame so that one click is handled once.
void seqCarViewer::updateUI()
{
    if (shaderEditor)
        shaderEditor->update();
    if (courseViewer)
        courseViewer->update();
    // The editor takes over the parameters in force after the load before the car is placed and
    // repainted.
    if (courseViewer && courseViewer->isOnLoadCourse()) {
        if (shaderEditor)
            shaderEditor->setParamToUI();
        onChangeCourseState(true, true);
    }
    if (shaderEditor && shaderEditor->isOnReleasedUpdate())
        onChangeCourseState(true, false);
    if (saveButton && saveButton->isOnReleased() && shaderEditor) {
        if (saveShaderSetting())
            shaderEditor->putMessage(_sFix::FIX_COLOR_WHITE, "save shader setting");
        else
            shaderEditor->putMessage(_sFix::FIX_COLOR_TYPE(1), "failed to save shader setting");
    }
    if (cameraRadio && cameraRadio->isOnSelected()) {
        const cRadioButtonGUI::Item* item = cameraRadio->getSelectedItem();
        cCameraChannel* ch = cvChannel();
        // Skips the -1 of a camera that got no slot.
        if (item && ch && item->value >= 0)
            ch->setCurrent(item->value);
    }
    if (controler)
        controler->update();
}

// Writes the renderer's four shader settings to the files named by the current course's model set.
// Without a renderer or a course it returns false and writes nothing; otherwise true means that
// all four were written.
bool seqCarViewer::saveShaderSetting()
{
    cRenderer* renderer = cRenderer::_pInstance;
    const cCourseModelSet* info = courseViewer ? courseViewer->getCurrentModelInfo() : nullptr;
    if (!renderer || !info)
        return false;
    const int block = cCourseModel::kSLOT_RACE_BLENDER;
    // All four are tried: one failing does not keep the others from being written.
    const bool sorvel = renderer->saveSorvelShaderSetting(info->files[block + kCV_BLOCK_SORVEL]);
    const bool scattering =
        renderer->saveLightScatteringSetting(info->files[block + kCV_BLOCK_SCATTERING]);
    const bool fog = renderer->saveCarFogSetting(info->files[block + kCV_BLOCK_CAR_FOG]);
    const bool effect = renderer->saveEffectShaderSetting(info->files[block + kCV_BLOCK_EFFECT]);
    // The results are combined only here, because && directly between the calls would stop at the
    // first failure.
    return sorvel && scattering && fog && effect;
}

// Draws the panels, the car and the course, then the text. The panels get the user interface pass,
// or null when there is no renderer.
void seqCarViewer::onDraw(void*)
{
    cRenderer* renderer = cRenderer::_pInstance;
    _sSceneManager* ui = renderer ? renderer->getPass(cRenderer::getUISceneManagerID()) : nullptr;
    if (shaderEditor)
        shaderEditor->draw(ui);
    if (controler)
        controler->draw(ui);
    if (carModel)
        carModel->draw(nullptr);
    if (courseViewer)
        courseViewer->draw();
    // The menu and the set details give way to driving and to the shader editor.
    if (!moving && !(shaderEditor && shaderEditor->isVisible())) {
        drawMenu();
        equip.dispPartsSetDetail();
    }
    if (controler && (controler->isEnableMufLocCheck() || controler->isEnableMufLocEdit()))
        for (cModelObject* axis : axisModels)
            if (axis)
                axis->draw(nullptr);
    _sFix::put(2, 2, _sFix::FIX_COLOR_WHITE, "Press ESC to Exit");
    _sFix::put(2, 3, _sFix::FIX_COLOR_WHITE, "[SHIFT]  : Rotate Body");
    _sFix::put(2, 4, _sFix::FIX_COLOR_WHITE, "[SPACE]  : Toggle Control [%s]",
               moving ? "Move Car" : "Select Parts");
    // Pages are counted from 0 and the second number is the last index, so the first of 5 pages
    // shows as 0/4.
    _sFix::put(2, 5, _sFix::FIX_COLOR_WHITE, "[PageUp/Down] : PartsSelecter Change[%d/%d]",
               int(equip.currentPage), int(equip.pageCount - 1));
    _sFix::put(2, 6, _sFix::FIX_COLOR_WHITE, "[-50] : [%f]", double(kCV_MINUS_50_DEGREES));
}

// Builds the visible page's lines without drawing them. The cursor's line starts one column
// further left to make room for its ">", which keeps the labels aligned. When cursorShown is false
// that whole line is left out, so the entry itself blinks.
std::vector<DevListLine> seqCarViewer::menuLines(bool cursorShown) const
{
    std::vector<DevListLine> out;
    partsSelecter* page = currentPage();
    const long size = page ? page->getSize() : 0;
    if (size == 0) {
        out.push_back({3, kMENU_ROW, _sFix::FIX_COLOR_WHITE, "No Items Available!"});
        return out;
    }
    // The extra 32 characters hold the ">", the colon, a long of up to 20 characters with its
    // sign, and the terminating zero.
    char text[cCarPartsEquip::kDETAIL_CHARS + 32];
    for (long i = 0; i < size; ++i) {
        const tSelecter<cCarParts>::tItem* item = page->getItem(i);
        // values and rests may be shorter than the item list: a missing value counts as 0, a
        // missing rest as no model file.
        const long value = size_t(i) < page->values.size() ? page->values[size_t(i)] : 0;
        const bool rest = size_t(i) < page->rests.size() && page->rests[size_t(i)];
        // Missing file first, then equipped, then a negative value.
        _sFix::FIX_COLOR_TYPE colour = _sFix::FIX_COLOR_TYPE(2);
        if (!rest)
            colour = _sFix::FIX_COLOR_TYPE(1);
        else if (item->enable)
            colour = _sFix::FIX_COLOR_WHITE;
        else if (value < 0)
            colour = _sFix::FIX_COLOR_TYPE(3);
        const char* label = item->label ? item->label : "";
        if (i == page->cursor) {
            if (!cursorShown)
                continue;
            cuttext::format(text, sizeof text, ">%s:%ld", label, value);
            out.push_back({3, kMENU_ROW + i, colour, text});
        } else {
            cuttext::format(text, sizeof text, "%s:%ld", label, value);
            out.push_back({4, kMENU_ROW + i, colour, text});
        }
    }
    return out;
}

// The test looks at bits 8 and 9 of the clock: at 1100 both are clear and the cursor line is
// hidden, at 1300 bit 8 is set and it shows.
void seqCarViewer::drawMenu() const
{
    // The cursor blinks off 256 ms in every 1024.
    DevList::draw(menuLines((uint32_t(DevClock::clock()) & 0x300u) != 0));
}

// Takes things down users first. The shader editor goes before the course viewer whose page sits
// in its tab, and the car model before the sticker data whose texture it was built with.
seqCarViewer::~seqCarViewer()
{
    if (shaderEditor) {
        shaderEditor->destroy();
        delete shaderEditor;
        shaderEditor = nullptr;
    }
    // These two belong to pages in the editor's tab, so the pointers are just dropped here, not
    // deleted.
    cameraRadio = nullptr;
    saveButton = nullptr;
    if (controler) {
        controler->destroy();
        delete controler;
        controler = nullptr;
    }
    if (carModel) {
        carModel->destroy();
        delete carModel;
        carModel = nullptr;
    }
    destroyUserTeamSticker();
    if (textureCombiner) {
        textureCombiner->destroy();
        delete textureCombiner;
        textureCombiner = nullptr;
    }
    if (courseViewer) {
        courseViewer->destroy();
        delete courseViewer;
        courseViewer = nullptr;
    }
    for (cModelObject*& axis : axisModels) {
        if (axis) {
            axis->destroy();
            delete axis;
            axis = nullptr;
        }
    }
    equip.freePages();
    delete susSetting;
    susSetting = nullptr;
    destroyCameras();
    // Switches off the lightmap projection and the gamma control that onCreate turned on, as the
    // renderer outlives this sequence.
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableProjectionLightmap(0, false);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(false);
    }
}
