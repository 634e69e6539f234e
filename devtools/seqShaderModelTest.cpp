/*
 * Shows three cars, a course and a set of probe models under live shader settings, and prints
 * reports on the car resources to the debug output. onCreate saves the renderer and camera
 * settings it is about to change and builds everything; onExit takes it down and puts the settings
 * back. In between, each update runs the panels first and then feeds the car states to the car
 * models, and each draw submits the models. Course and shader changes meet in onChangeCourseState,
 * which moves cars and probes and refreshes the materials.
 */
#include "devtools/seqShaderModelTest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/base/cFileUtil.h"
#include "cabinet/sInterface.h"
#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/cResourceChecker.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sFix.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cShaderGroupManager.h"
#include "seq/replay/cSimpleCharacter.h"

namespace shadermodel {

using guibuild::make;

const DevToolRegistrar kShaderModelTestTool(7, "seqShaderModelTest",
                                            []() -> cSequence* { return new seqShaderModelTest; });

constexpr const char* kSHIMMER_SPHERE = "./data/RENDERER/Sphere.efo";
constexpr const char* kMONO_SPHERE = "./data/TEST/monoSphere.efo";
constexpr const char* kSATURATION_OBJECT = "./data/TEST/SaturationObject.efo";
constexpr const char* kBORER_SPHERE = "./data/primitive/sphere.efo";
constexpr const char* kGALLERY_CUBE = "./data/primitive/cube.efo";
// Indexed by time of day and by weather in settingFolder, so the order of the words decides which
// folder a setting is saved to.
constexpr const char* kTIME_WORDS[2] = {"day", "ngt"};
constexpr const char* kWEATHER_WORDS[2] = {"dry", "ran"};

// Sampler of the pixel shader and the texture type that provides it.
struct Sampler
{
    const char* name;
    uint8_t type;
};
// The report flags a material whose pixel shader has one of these samplers while none of the
// material's textures has the paired type.
constexpr Sampler kSAMPLERS[3] = {{"s2ColorMap", 1}, {"s2GrossMap", 5}, {"s2ColorMap2", 7}};

// Null without a renderer, so a caller has a single pointer to test.
_sSceneManager* pass(uint32_t id)
{
    cRenderer* renderer = cRenderer::_pInstance;
    return renderer ? renderer->getPass(id) : nullptr;
}

cShaderGroup* group(const char* name)
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    return groups ? groups->getShaderGroupByName(name) : nullptr;
}

// Turns a null text into an empty string, so the result can go straight to strcmp and to %s.
const char* textOf(const morvane::String& text)
{
    const char* t = text.getText();
    return t ? t : "";
}

// Null for a probe whose file did not load, because its object is then never made.
_sModel* firstModel(const seqShaderModelTest::sProbe& probe)
{
    return probe.object && !probe.object->getModels().empty() ? probe.object->getModels()[0]
                                                              : nullptr;
}

// Adds to the translation column only, so the offset runs along the world axes and not along the
// matrix's own. A probe set beside a car that has been turned still lies in world x from it.
_sSerial::_sMatrix34 translated(const _sSerial::_sMatrix34& m, float x, float y, float z)
{
    _sSerial::_sMatrix34 out = m;
    out.m[0][3] += x;
    out.m[1][3] += y;
    out.m[2][3] += z;
    return out;
}

void setAt(cCarState& state, const _sSerial::_sVector3d& position,
           const _sSerial::_sVector3d& rotation)
{
    state.position = position;
    state.pitch = rotation.x;
    state.yaw = rotation.y;
    state.roll = rotation.z;
    // Comes last so that the matrix is built from the values just written; placeProbes reads the
    // body matrices right after the cars are set.
    state.updateMatrix();
}

const cCarData* carRecord(uint16_t id)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(id) : nullptr;
}

// Each car of the database with its folder and maker names, as the reports walk them.
template <class Visit>
void forEachCar(Visit&& visit)
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!db)
        return;
    for (size_t m = 0; m < db->makers.size() && m < size_t(cCarDB::kMAX_MAKERS); ++m) {
        const sCarMaker& maker = db->makers[m];
        // The id packs the maker's index into the high byte and the car's index into the low one:
        // maker 4, car 0 gives 0x400. The limits on both loops hold even when the tables are
        // longer, so cars past them are not visited.
        for (size_t c = 0; c < maker.cars.size() && c < size_t(cCarDB::kMAX_CARS); ++c)
            visit(uint16_t(m << 8 | c), maker.cars[c], maker);
    }
}

} // namespace shadermodel

seqShaderModelTest::seqShaderModelTest()
{
    carState1.init();
    carState2.init();
    carState3.init();
}

// onExit sets the three tested pointers to null, so a tool that has already left does not release
// twice. A call from a destructor runs this class's own onExit, never an override further down.
seqShaderModelTest::~seqShaderModelTest()
{
    // onExit releases everything; a tool deleted without it still frees its memory.
    if (courseViewer || editor || character)
        onExit(nullptr);
}

// Packs the colour with alpha in the top byte, then red, green and blue. Components are cut off,
// not rounded: 0.5 gives 127, so r 0.5, g 1, b 0, a 1 becomes 0xFF7FFF00. The mask keeps only the
// low byte, so the inputs must stay within 0 to 1, which is the range set on the sliders that feed
// it.
uint32_t seqShaderModelTest::effectColor(float r, float g, float b, float a)
{
    auto byte = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFFu; };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The text lives in one static buffer that the next call overwrites, so a caller that needs it
// longer must copy it, as saveShaderSettings does. Only the value 1 selects night or rain; other
// values count as day or dry. Time 1 with weather 0 ends in "ngt_dry/".
const char* seqShaderModelTest::settingFolder(int32_t time, int32_t weather)
{
    static char folder[64];
    std::snprintf(folder, sizeof folder, "%s%s_%s/", kSETTING_FOLDER,
                  shadermodel::kTIME_WORDS[time == 1 ? 1 : 0],
                  shadermodel::kWEATHER_WORDS[weather == 1 ? 1 : 0]);
    return folder;
}

// Fills only the database; the caller makes the object, often after changing materials. The probe
// must be empty on entry, because the pointer is overwritten without a release. On false the
// object stays null, and the steps that draw or place probes skip it.
bool seqShaderModelTest::loadProbe(sProbe& probe, const char* path)
{
    probe.database = cFileUtil::createSceneDatabaseFromFile(path);
    if (!probe.database)
        return false;
    probe.database->deleteTextureFile();
    return true;
}

// The object goes first because it was loaded from the database. Both pointers are set to null, so
// a second call, or a call on a probe that never loaded, does nothing.
void seqShaderModelTest::releaseProbe(sProbe& probe)
{
    if (probe.object) {
        probe.object->destroy();
        delete probe.object;
        probe.object = nullptr;
    }
    if (probe.database) {
        probe.database->destroy();
        probe.database = nullptr;
    }
}

void seqShaderModelTest::onCreate(void*)
{
    timer = DevClock::take();
    timerWord = 0;
    viewerCamera = nullptr;
    cCameraChannel* channel = DevCamera::mainChannel();
    viewerCameraSlot = DevCamera::addViewer(channel);
    // The slot is kept for removing the camera and the pointer for focusing it. The pointer stays
    // null when the slot holds another kind of camera, which focusCar accepts.
    if (channel && viewerCameraSlot >= 0)
        viewerCamera = dynamic_cast<cViewerCamera*>(channel->get(int32_t(viewerCameraSlot)));

    // The character drives the first car with its default set, the other values of its record.
    character = new cSimpleCharacter(0, "SIMPLE");
    cCarSpec& spec = character->currentCar;
    spec.init();
    const cCarData* first = shadermodel::carRecord(0x0000);
    if (first && first->defaultSpec)
        spec = *first->defaultSpec;
    // Written after the copy above, which may have replaced the id along with the other fields.
    spec.carId = 0x0000;
    const uint16_t none[1] = {cCarSpec::kLIST_END};
    // The first parts set is used only when its id lies in 0xFE00 to 0xFFFF, that is, when its top
    // seven bits are all set: 0xFE03 passes, 0x0103 does not. Without a record, without sets or
    // with another id, the list handed over holds just the end mark.
    spec.setPartsList(first && !first->partsSets.empty()
                              && (first->partsSets.front().id & 0xFE00) == 0xFE00
                          ? first->partsSets.front().list
                          : none);
    cCarModelFactory::setWheelPositions(0x0000, &carState1);

    // Each model keeps its own copy of the car set-up (cCarSpec), so the colours stay its own.
    for (int i = 0; i < 3; ++i) {
        // Allocated here and owned by this tool, not by the model: onExit fetches it back through
        // the model's carSpec and deletes it once the model is gone.
        cCarSpec* own = new cCarSpec(spec);
        if (i == 1)
            own->bodyColor = 1;
        if (i == 2) {
            // In the packing used by forEachCar this is car 0 of maker index 4.
            own->carId = 0x400;
            own->bodyColor = 6;
        }
        carModels[i] = new cCarModel(own);
        carModels[i]->create(0, 0, true, true, false, true, nullptr, nullptr, 0, false);
    }
    carModels[1]->postCommand(cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, 11, 0);
    carModels[2]->postCommand(cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, 9, 0);

    courseViewer = new cSimpleCourseViewer;
    courseViewer->initialize(true);
    courseViewer->loadCourse(-1, 1, 0, 0);
    // Needs the viewer in place, since its panel is moved into the editor's tab control. It must
    // also run before createSaturationObject, which adds a page to the same editor.
    initializeUI(courseViewer);

    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer) {
        // The whole set is read before the first switch is changed, because onExit writes all of
        // it back. The stretch viewport is saved here too, although it changes only further down.
        sRendererSwitches& s = savedSwitches;
        for (uint8_t i = 0; i < 2; ++i) {
            s.specular[i] = renderer->isEnableDrawSpecularMap(i);
            s.projectionLight[i] = renderer->isEnableProjectionLightmap(i);
        }
        s.gamma = renderer->isEnableGammaControl();
        s.backMirror = renderer->isEnableDrawBackMirror();
        s.navimap = renderer->isEnableDrawNavimap();
        s.blendFrame = renderer->isEnableBlendFrame();
        s.partsWindow = renderer->isEnableDrawPartsWindow();
        s.csg = renderer->isEnableCSG();
        s.blendFrameRatio = renderer->getBlendFrameRatio();
        s.stretchViewport = renderer->getStretchViewport();
        if (_sSceneManager* window = shadermodel::pass(kPARTS_MANAGER))
            window->getViewport(&s.partsViewport);
        renderer->setEnableDrawSpecularMap(0, true);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, true);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(true);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableDrawNavimap(false);
        renderer->setEnableBlendFrame(true);
        renderer->setEnableDrawPartsWindow(false);
        renderer->setEnableCSG(true);
    }

    // The parts window looks from (0, 0, -1) at (0, 0, 1) through the projection its pass had.
    partsWindowCamera = new _sCamera;
    partsWindowCamera->vEye = {0.0f, 0.0f, -1.0f};
    partsWindowCamera->vTarget = {0.0f, 0.0f, 1.0f};
    partsWindowCamera->vUp = {0.0f, 1.0f, 0.0f};
    partsWindowCamera->setLookAt();
    if (_sSceneManager* window = shadermodel::pass(kPARTS_MANAGER)) {
        // The pass holds one attached camera, so the former one is remembered before it is
        // replaced. Its projection is copied, which leaves only the eye, target and up vectors
        // different. Without a former camera the new one keeps the projection it was constructed
        // with.
        savedPartsWindowCamera = window->getAttachedCamera();
        if (savedPartsWindowCamera)
            partsWindowCamera->mProjection = savedPartsWindowCamera->mProjection;
        window->attachCamera(partsWindowCamera);
        if (renderer) {
            _sViewport rect;
            rect.x = 10;
            rect.y = 10;
            rect.width = 256;
            rect.height = 256;
            renderer->setPartsWindowViewPort(rect, nullptr);
        }
    }

    if (loadProbe(shimmerSphere, shadermodel::kSHIMMER_SPHERE)) {
        // The material is changed between loading the database and loading the object from it, so
        // the object is built from the new values. The model's own settings can only follow after
        // the load, because the model does not exist before.
        if (_sSerial::_sState* material = shimmerSphere.database->getState(0)) {
            material->shaderName.set("shimmer");
            material->opacity = 255;
            material->blendMode = 0;
            material->blendSrc = 1;
            material->blendDst = 0;
        }
        shimmerSphere.object = new cModelObject;
        shimmerSphere.object->load(shimmerSphere.database, nullptr, nullptr);
        if (_sModel* model = shadermodel::firstModel(shimmerSphere)) {
            model->setTransparency(1.0f);
            model->setSortGroup(11);
        }
    }
    if (loadProbe(monoSphere, shadermodel::kMONO_SPHERE)) {
        if (_sSerial::_sState* material = monoSphere.database->getState(0)) {
            material->opacity = 255;
            material->blendMode = 0;
            material->blendSrc = 4;
            material->blendDst = 5;
            material->diffuse = _sSerial::_sColor8(0xFFFFFFFFu);
        }
        monoSphere.object = new cModelObject;
        monoSphere.object->load(monoSphere.database, nullptr, nullptr);
        if (_sModel* model = shadermodel::firstModel(monoSphere))
            model->setTransparency(1.0f);
    }

    // Given as the left, top, right and bottom edges, not as an origin and a size; onExit has to
    // convert the saved rectangle for the same reason.
    if (renderer)
        renderer->setStretchViewport(0, 0, 1360, 768);
    // Saved before the first draw of the saturation object, which switches this camera to an
    // orthographic projection and leaves it so. onExit restores both values.
    if (_sSceneManager* ui = shadermodel::pass(kUI_MANAGER))
        if (_sCamera* camera = ui->getAttachedCamera()) {
            savedProjection = camera->mProjection;
            savedOrtho = camera->isOrtho;
        }

    createSaturationObject();

    if (loadProbe(borerSphere, shadermodel::kBORER_SPHERE)) {
        for (int32_t i = 0; i < borerSphere.database->getStateNumber(); ++i)
            if (_sSerial::_sState* material = borerSphere.database->getState(i))
                material->shaderName.set("borer");
        borerSphere.object = new cModelObject;
        borerSphere.object->load(borerSphere.database, nullptr, nullptr);
        borerSphere.object->setSortGroup(0);
    }
    cCarModelFactory::setWheelPositions(0x0000, &carState2);
    // Each cube has a database and an object of its own, so the two are placed and released
    // separately, and one that fails to load does not stop the other.
    for (sProbe* cube : {&galleryCube, &galleryCube2}) {
        if (!loadProbe(*cube, shadermodel::kGALLERY_CUBE))
            continue;
        for (int32_t i = 0; i < cube->database->getStateNumber(); ++i)
            if (_sSerial::_sState* material = cube->database->getState(i))
                material->shaderName.set("bgGallery");
        cube->object = new cModelObject;
        cube->object->load(cube->database, nullptr, nullptr);
    }
    cCarModelFactory::setWheelPositions(0x0000, &carState3);
    if (_sModel* model = shadermodel::firstModel(galleryCube)) {
        // The size is tested before element 0 is read, so a header without shapes is passed over.
        const _sSerial::_sShapeHeader* header = model->getShapeHeader();
        if (header && header->shape.getSize() > 0 && header->shape[0])
            cRenderer::cacheDisplayList(header->shape[0]->displayList);
    }
    // This place is fixed for the life of the tool, ten units along z from the world origin.
    // placeProbes moves only the first cube.
    if (galleryCube2.object)
        galleryCube2.object->getWorldMatrix() =
            shadermodel::translated(_sSerial::_sMatrix34::unit, 0.0f, 0.0f, 10.0f);

    // Runs last because it works on nearly everything made above: it reads the base position from
    // the viewer, places the car states and the probes, focuses the camera and refreshes the
    // models' materials.
    onChangeCourseState(true, true);
}

// Builds the shader editor, hides it until its key is pressed, and gives it two pages: the course
// viewer's panel and the test page. A null viewer just leaves out the first. Only pointers to the
// controls are kept here, for updateUI and onDraw to poll.
void seqShaderModelTest::initializeUI(cSimpleCourseViewer* viewer)
{
    using shadermodel::make;
    editor = new cShaderParamEditor;
    // Each cast yields null when the group is not registered or is of another class, and the
    // editor is then initialized with that null.
    editor->initialize(dynamic_cast<cCarShader*>(shadermodel::group("carError")),
                       dynamic_cast<cCourseShader*>(shadermodel::group("bg")),
                       dynamic_cast<cEffectShader*>(shadermodel::group("ef")));
    cTabGUI* tab = editor->getTabUI();
    if (cGUIControl* panel = viewer ? viewer->grabBaseUI() : nullptr) {
        panel->setEnableVisible(false);
        tab->appendControl(0, panel);
        tab->setEnableVisibleTab(panel->getName());
    }
    editor->setEnableVisible(false);

    cGUIControl* page = make<cGUIControl>(nullptr, "TEST", 0, 0);
    page->setEnableVisible(false);
    target = make<cRadioButtonGUI>(page, "TARGET", 1, 1);
    target->appendItem("CAR", 0, true);
    target->appendItem("CSG BORER", 1, true);
    target->appendItem("GALLERY", 2, true);
    target->setSelectedItem(0);
    showMakerSign = make<cCheckBoxGUI>(page, "SHOW MAKER SIGN", 1, 5);
    showMakerSign->setCheck(true);
    showGallery = make<cCheckBoxGUI>(page, "SHOW GALLERY", 1, 6);
    enableShimmer = make<cCheckBoxGUI>(page, "ENABLE SHIMMER", 1, 7);
    enablePartsWindow = make<cCheckBoxGUI>(page, "ENABLE PARTS WINDOW", 1, 8);
    blendFrameRatio = make<cSliderGUI>(page, "blend frame ratio", 1, 10, 384, 4);
    blendFrameRatio->setRange(0.0f, 255.0f);
    blendFrameRatio->setEnableSnapping(true, 1);
    // Starts from the renderer's present ratio because updateUI writes the slider back on each
    // update; any other start would change the picture as soon as the tool opens. 255 serves when
    // there is no renderer.
    blendFrameRatio->setValue(
        float(cRenderer::_pInstance ? cRenderer::_pInstance->getBlendFrameRatio() : 255));
    tab->appendControl(page);
}

// The model and its page are made independently. If the file does not load, the page still appears
// and the update and draw steps stop at the missing model; without an editor the model is loaded
// but gets no page.
void seqShaderModelTest::createSaturationObject()
{
    using shadermodel::make;
    if (loadProbe(saturationObject, shadermodel::kSATURATION_OBJECT)) {
        saturationObject.object = new cModelObject;
        saturationObject.object->load(saturationObject.database, nullptr, nullptr);
        saturationTexture = nullptr;
        const _sSerial::_sShapeHeader* header =
            saturationObject.database->getShapeHeaderNumber() > 0
                ? saturationObject.database->getShapeHeader(0)
                : nullptr;
        const _sSerial::_sShape* shape =
            header && header->shape.getSize() > 0 ? header->shape[0] : nullptr;
        // Picks the first texture of type 1 on the first shape; the loop ends as soon as one is
        // found. Its image size later sets the size of the drawn object, and the pointer stays
        // null when there is none.
        if (shape && shape->state)
            for (int32_t t = 0; t < shape->state->texture.getSize() && !saturationTexture; ++t)
                if (shape->state->texture[t] && shape->state->texture[t]->textureType == 1)
                    saturationTexture = shape->state->texture[t];
    }
    if (!editor)
        return;
    cGUIControl* page = make<cGUIControl>(nullptr, "SATURATION", 0, 0);
    page->setEnableVisible(false);
    const char* const names[4] = {"material color r", "material color g", "material color b",
                                  "material color a"};
    for (int i = 0; i < 4; ++i) {
        // The four sliders take rows 1, 3, 5 and 7, which leaves row 9 free for the blend factor.
        materialColor[i] = make<cSliderGUI>(page, names[i], 1, 1 + 2 * i, 384, 4);
        materialColor[i]->setRange(0.0f, 1.0f);
        materialColor[i]->setValue(1.0f);
    }
    chromeBlendFactor = make<cSliderGUI>(page, "chrome blend factor", 1, 9, 384, 4);
    chromeBlendFactor->setRange(0.0f, 1.0f);
    chromeBlendFactor->setValue(0.5f);
    showSaturationObject = make<cCheckBoxGUI>(page, "SHOW SATURATION OBJECT", 1, 12);
    saveShaderSetting = make<cButtonGUI>(page, "SAVE SHADER SETTING", 1, 15, 160, 20);
    editor->getTabUI()->appendControl(page);
}

// Copies the sliders to the model on each update, whether or not the object is shown, so it is up
// to date when its box gets checked. The four colour sliders are made in one loop, so testing the
// first one covers them all.
void seqShaderModelTest::updateSaturationObject()
{
    _sModel* model = shadermodel::firstModel(saturationObject);
    if (!model || !materialColor[0] || !chromeBlendFactor)
        return;
    model->setEffectColor(_sSerial::_sColor8(
        effectColor(materialColor[0]->getValue(), materialColor[1]->getValue(),
                    materialColor[2]->getValue(), materialColor[3]->getValue())));
    model->setTransparency(chromeBlendFactor->getValue());
}

// Lays the object flat in front of the UI pass's camera. The world matrix is rebuilt on each draw
// from the camera's current view, and the projection is set to the viewport's size, so one unit
// corresponds to one viewport pixel.
void seqShaderModelTest::drawSaturationObject()
{
    _sSceneManager* ui = shadermodel::pass(kUI_MANAGER);
    _sCamera* camera = ui ? ui->getAttachedCamera() : nullptr;
    if (!saturationObject.object || !camera)
        return;
    _sViewport viewport;
    ui->getViewport(&viewport);
    // Half the image size in pixels: an image of 256 by 128 gives 128 and 64. Without a texture or
    // its image both fall back to 0.5.
    const float halfW = saturationTexture && saturationTexture->textureImage
                            ? float(saturationTexture->textureImage->width) * 0.5f
                            : 0.5f;
    const float halfH = saturationTexture && saturationTexture->textureImage
                            ? float(saturationTexture->textureImage->height) * 0.5f
                            : 0.5f;
    // The camera's axes are the rows of its view: right, up and back.
    const _sSerial::_sMatrix34& view = camera->mView;
    _sSerial::_sMatrix34& m = saturationObject.object->getWorldMatrix();
    // Writing the view's rows as columns transposes its rotation, which for a pure rotation is the
    // inverse, so the object turns with the camera and keeps facing it. Only the first two columns
    // are scaled, as the size matters just across the screen and not in depth.
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = view.m[0][r] * halfW;
        m.m[r][1] = view.m[1][r] * halfH;
        m.m[r][2] = view.m[2][r];
    }
    const _sSerial::_sVector3d& eye = camera->vEye;
    const _sSerial::_sVector3d& dir = camera->vDirection;
    // With the eye at the origin, looking along z, and half sizes of 128 and 64 in a viewport 768
    // high, the centre comes to x 1000 + 128 = 1128 and y 768 - 96 = 672. In depth it lies half a
    // unit ahead of the eye, between the near plane at 0.001 and the far plane at 1.
    m.m[0][3] = 1000.0f + (eye.x + 0.5f * dir.x) * halfW + halfW;
    m.m[1][3] = float(viewport.height) - (halfH + 32.0f) + (eye.y + 0.5f * dir.y) * halfH;
    m.m[2][3] = eye.z + 0.5f * dir.z;
    camera->setOrtho(0.0f, float(viewport.height), 0.0f, float(viewport.width), 0.001f, 1.0f);
    for (_sModel* model : saturationObject.object->getModels())
        ui->addModel(model);
}

void seqShaderModelTest::destroySaturationObject()
{
    releaseProbe(saturationObject);
    // The texture came from the database just released, so this pointer must not outlive it.
    saturationTexture = nullptr;
}

// Passes the camera a sphere, the centre in x, y, z and the radius in w. A null car or camera
// leaves the view as it is, so callers need not check whether a viewer camera was found.
void seqShaderModelTest::focusCar(cCarState* car, cViewerCamera* camera)
{
    if (!car || !camera)
        return;
    const _sSerial::_sVector4d sphere(car->position.x, car->position.y, car->position.z,
                                      kFOCUS_RADIUS);
    camera->focus(&sphere);
}

void seqShaderModelTest::putMatrix(unsigned long x, unsigned long y, const _sSerial::_sMatrix44& m)
{
    for (unsigned long r = 0; r < 4; ++r)
        for (unsigned long c = 0; c < 4; ++c)
            _sFix::put(long(x + 10 * c), long(y + r), _sFix::FIX_COLOR_WHITE, "%f",
                       double(m.m[r][c]));
}

// The same grid with three lines, since this matrix type has no fourth row.
void seqShaderModelTest::putMatrix(unsigned long x, unsigned long y, const _sSerial::_sMatrix34& m)
{
    for (unsigned long r = 0; r < 3; ++r)
        for (unsigned long c = 0; c < 4; ++c)
            _sFix::put(long(x + 10 * c), long(y + r), _sFix::FIX_COLOR_WHITE, "%f",
                       double(m.m[r][c]));
}

void seqShaderModelTest::placeProbes()
{
    // The probes stand beside the cars at the base: the spheres to the sides, the borer on
    // car state 2, the first gallery cube on car state 3.
    if (borerSphere.object)
        borerSphere.object->getWorldMatrix() = carState2.bodyMatrix;
    if (galleryCube.object)
        galleryCube.object->getWorldMatrix() = carState3.bodyMatrix;
    // For a body matrix whose translation is (10, 0, 5) this sphere goes to (12.5, 1, 5) and the
    // shimmer sphere to (7.5, 1, 5).
    if (monoSphere.object)
        monoSphere.object->getWorldMatrix() =
            shadermodel::translated(carState1.bodyMatrix, 2.5f, 1.0f, 0.0f);
    if (shimmerSphere.object)
        shimmerSphere.object->getWorldMatrix() =
            shadermodel::translated(carState1.bodyMatrix, -2.5f, 1.0f, 0.0f);
}

// The two flags split moving from refreshing. replace puts the cars and probes at the course's
// base and refocuses the camera; refreshCars updates the materials and the light settings that
// depend on time and weather. An edit of shader values asks for the second alone, so the camera
// stays where the user left it.
void seqShaderModelTest::onChangeCourseState(bool refreshCars, bool replace)
{
    if (replace && courseViewer) {
        const _sSerial::_sVector3d& base = courseViewer->getBasePosition();
        const _sSerial::_sVector3d& rotation = courseViewer->getBaseRotation();
        // All three cars get the same place; onCreate has assigned the second and third models to
        // scene managers of their own. The camera focus and the probes read these states, so they
        // come afterwards.
        for (cCarState* car : {&carState1, &carState2, &carState3})
            shadermodel::setAt(*car, base, rotation);
        focusCar(&carState1, viewerCamera);
        placeProbes();
    }
    if (refreshCars) {
        for (cCarModel* model : carModels)
            if (model)
                model->updateAttachedMaterial();
        const int32_t weather = courseViewer ? courseViewer->getWeather() : 0;
        const int32_t time = courseViewer ? courseViewer->getTime() : 0;
        if (carModels[0])
            carModels[0]->createConeLight(weather);
        // Bit 0 is set at night or in rain and cleared otherwise, with the other flags kept. The
        // clearing is needed because the state lives on between courses: after a change from night
        // to a dry day the bit would otherwise remain set.
        if (time == 1 || weather == 1)
            carState1.flags |= 1u;
        else
            carState1.flags &= ~1u;
    }
}

// Writes the car and the course settings into the folder of the current time and weather, day and
// dry without a viewer. The course file is tried only after the car file succeeded, and the result
// is true only when both were saved. The outcome is also shown as a message in the editor.
bool seqShaderModelTest::saveShaderSettings()
{
    const int32_t time = courseViewer ? courseViewer->getTime() : 0;
    const int32_t weather = courseViewer ? courseViewer->getWeather() : 0;
    const std::string folder = settingFolder(time, weather);
    cShaderGroup* car = shadermodel::group("carError");
    cShaderGroup* course = shadermodel::group("bg");
    bool saved = car && car->saveShaderSetting((folder + kCAR_SETTING).c_str());
    saved = saved && course && course->saveShaderSetting((folder + kCOURSE_SETTING).c_str());
    if (editor) {
        if (saved)
            editor->putMessage(_sFix::FIX_COLOR_WHITE, "save shader setting");
        else
            editor->putMessage(_sFix::FIX_COLOR_TYPE(1), "failed to save shader setting");
    }
    return saved;
}

// The order counts: the editor and the viewer take their input first, then a course load is
// handled, then the editor's own changes, and last the single controls.
void seqShaderModelTest::updateUI()
{
    if (!editor || !courseViewer)
        return;
    // Read before the viewer's update, which can change it. Comparing it afterwards tells a new
    // course, which moves cars and camera, from a load that kept the course, which only refreshes
    // the cars.
    const int32_t courseIndex = courseViewer->getCourseIndex();
    editor->update();
    courseViewer->update();
    if (courseViewer->isOnLoadCourse()) {
        editor->setParamToUI();
        onChangeCourseState(true, courseIndex != courseViewer->getCourseIndex());
    }
    // Visibility is tested first, so a hidden editor cannot trigger a refresh.
    const bool carUpdate = editor->isVisible() && editor->isOnReleasedUpdate();
    if (carUpdate)
        onChangeCourseState(true, false);
    if (saveShaderSetting && saveShaderSetting->isOnReleased())
        saveShaderSettings();
    if (carUpdate)
        for (cCarModel* model : carModels)
            if (model)
                model->updateAttachedMaterial();
    cRenderer* renderer = cRenderer::_pInstance;
    if (enablePartsWindow && enablePartsWindow->isOnReleased() && renderer)
        renderer->setEnableDrawPartsWindow(enablePartsWindow->isChecked());
    if (showMakerSign && showMakerSign->isOnReleased())
        if (cCourseModel* course = courseViewer->getCurrentCourseModel())
            course->setDrawMode(showMakerSign->isChecked() ? 0 : 1);
    // Written on each update instead of on release, so the picture follows the slider while it is
    // dragged. The range is 0 to 255, so the value fits the byte it is cast to.
    if (blendFrameRatio && renderer)
        renderer->setBlendFrameRatio(uint8_t(int32_t(blendFrameRatio->getValue()) & 0xFF));
}

// The reports are called directly from here, so the tool stands still until a report returns.
// Escape only requests the end through kill; the remaining key checks of this tick still run.
void seqShaderModelTest::onTick(void*)
{
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_ESCAPE))
        kill();
    if (editor && _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F5))
        editor->setEnableVisible(!editor->isVisible());
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F1))
        dumpWrongStates();
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F2))
        dumpUnableToCompeleteSDB();
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F3))
        dumpWrongVertexDesc();
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F4))
        dumpWrongTextureName();
}

// The panels come first, so a course change made in them has moved the car states before the
// matrices are rebuilt and the models read them, all within one update.
void seqShaderModelTest::onUpdate(void*)
{
    updateUI();
    updateSaturationObject();
    for (cCarState* car : {&carState1, &carState2, &carState3})
        car->updateMatrix();
    // Model and state are paired by position: model 0 follows carState1, model 1 carState2 and
    // model 2 carState3.
    for (int i = 0; i < 3; ++i)
        if (carModels[i])
            carModels[i]->update(i == 0 ? &carState1 : i == 1 ? &carState2 : &carState3);
}

void seqShaderModelTest::drawProbes()
{
    if (monoSphere.object)
        monoSphere.object->draw(nullptr);
    if (borerSphere.object)
        borerSphere.object->draw(nullptr);
    if (enableShimmer && enableShimmer->isChecked() && shimmerSphere.object)
        shimmerSphere.object->draw(nullptr);
    // One check box governs both cubes. The box pointers are null until the panels are built and
    // again after onExit, hence the test before each use.
    if (showGallery && showGallery->isChecked()) {
        if (galleryCube.object)
            galleryCube.object->draw(nullptr);
        if (galleryCube2.object)
            galleryCube2.object->draw(nullptr);
    }
}

void seqShaderModelTest::onDraw(void*)
{
    if (courseViewer)
        courseViewer->draw();
    for (cCarModel* model : carModels)
        if (model)
            model->draw(nullptr);
    drawProbes();
    if (editor)
        editor->draw(shadermodel::pass(cRenderer::getUISceneManagerID()));
    if (showSaturationObject && showSaturationObject->isChecked())
        drawSaturationObject();
    if (DevClock::promptShown(DevClock::clock()))
        _sFix::put(2, 1, _sFix::FIX_COLOR_WHITE, "%s",
                   "Shader Model Test : F5 editor, F1-F4 reports, Escape to exit");
}

// Takes things down by dependence: the cars before their set-ups, the viewer before the editor,
// the probe objects before their databases. The camera and renderer settings go back at the end,
// when the models that were drawn with them are gone.
void seqShaderModelTest::onExit(void*)
{
    DevClock::release(timer);
    DevCamera::remove(DevCamera::mainChannel(), viewerCameraSlot);
    viewerCamera = nullptr;
    for (cCarModel*& model : carModels) {
        if (!model)
            continue;
        // Fetched while the model still exists, because it cannot be read from a deleted one. The
        // set-up is freed after the model, which holds a pointer to it until then.
        cCarSpec* own = model->carSpec;
        model->destroy();
        delete model;
        delete own;
        model = nullptr;
    }
    delete character;
    character = nullptr;
    // The viewer first: the panel it handed over lives in the editor's tree until then.
    if (courseViewer) {
        courseViewer->destroy();
        delete courseViewer;
        courseViewer = nullptr;
    }
    if (editor) {
        editor->destroy();
        delete editor;
        editor = nullptr;
    }
    // These controls sit in the page trees handed to the editor, so their pointers are only
    // dropped here and not deleted. Left as they were, they would dangle, and the null tests in
    // the update and draw steps would no longer protect them.
    for (cSliderGUI*& s : materialColor)
        s = nullptr;
    chromeBlendFactor = blendFrameRatio = nullptr;
    saveShaderSetting = nullptr;
    showSaturationObject = showMakerSign = showGallery = enableShimmer = enablePartsWindow =
        nullptr;
    target = nullptr;
    destroySaturationObject();
    for (sProbe* probe : {&shimmerSphere, &monoSphere, &borerSphere, &galleryCube, &galleryCube2})
        releaseProbe(*probe);
    if (_sSceneManager* ui = shadermodel::pass(kUI_MANAGER))
        if (_sCamera* camera = ui->getAttachedCamera()) {
            camera->mProjection = savedProjection;
            camera->isOrtho = savedOrtho;
        }
    if (_sSceneManager* window = shadermodel::pass(kPARTS_MANAGER)) {
        // Swaps back only while this tool's camera is still the attached one, so a camera attached
        // by other code in the meantime stays. This has to happen before the delete below, or the
        // pass would keep a dangling pointer.
        if (window->getAttachedCamera() == partsWindowCamera)
            window->attachCamera(savedPartsWindowCamera);
        // The window camera exists only after onCreate has run, which is also when the viewport
        // was saved, so a viewport that was never read is not written back.
        if (partsWindowCamera)
            window->setViewport(&savedSwitches.partsViewport);
    }
    delete partsWindowCamera;
    partsWindowCamera = nullptr;
    savedPartsWindowCamera = nullptr;
    if (cRenderer* renderer = cRenderer::_pInstance) {
        const sRendererSwitches& s = savedSwitches;
        for (uint8_t i = 0; i < 2; ++i) {
            renderer->setEnableDrawSpecularMap(i, s.specular[i]);
            renderer->setEnableProjectionLightmap(i, s.projectionLight[i]);
        }
        renderer->setEnableGammaControl(s.gamma);
        renderer->setEnableDrawBackMirror(s.backMirror);
        renderer->setEnableDrawNavimap(s.navimap);
        renderer->setEnableBlendFrame(s.blendFrame);
        renderer->setEnableDrawPartsWindow(s.partsWindow);
        renderer->setEnableCSG(s.csg);
        renderer->setBlendFrameRatio(s.blendFrameRatio);
        // An empty rectangle is not restored. The saved one holds an origin and a size, while the
        // setter takes edges: x 10 with width 1360 gives the right edge 1370.
        if (s.stretchViewport.width > 0 && s.stretchViewport.height > 0)
            renderer->setStretchViewport(s.stretchViewport.x, s.stretchViewport.y,
                                         s.stretchViewport.x + s.stretchViewport.width,
                                         s.stretchViewport.y + s.stretchViewport.height);
    }
}

// ---- The car resource reports ----

void seqShaderModelTest::initializeResourceList(cResourceList* list, unsigned short carId,
                                                bool colors) const
{
    cResourceChecker::initializeResourceList(list, carId, colors);
}

// Goes through the materials of the storage's scenes, keeps those whose shader belongs to the
// carError group, and prints each sampler that no texture of the material provides. When a second
// storage is given, it also lists the materials of the same name found there, with their shaders.
// Without a storage or without the carError group it prints nothing.
void seqShaderModelTest::dumpWrongCarResourceStates(cResourceStorage* storage,
                                                    cResourceStorage* others)
{
    cShaderGroup* carError = shadermodel::group("carError");
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    if (!storage || !carError)
        return;
    for (unsigned long n = 0; n < storage->getSceneDatabaseNumber(); ++n) {
        const _sSerial::_sSceneDatabase* scene = storage->getSceneDatabase(n);
        if (!scene)
            continue;
        for (int32_t i = 0; i < scene->getStateNumber(); ++i) {
            const _sSerial::_sState* state = scene->getState(i);
            if (!state)
                continue;
            const char* shaderName = shadermodel::textOf(state->shaderName);
            // Groups are compared by pointer, so each shader name that resolves to the carError
            // group is checked, whatever the name itself is.
            if (shadermodel::group(shaderName) != carError)
                continue;
            const _sShader* shader = shaders ? shaders->getShaderByName(shaderName) : nullptr;
            const _sPixelShader* pixel = shader ? shader->getPixelShader() : nullptr;
            const _sShaderConstantTable* table = pixel ? pixel->getShaderConstTable() : nullptr;
            if (!table)
                continue;
            for (const shadermodel::Sampler& sampler : shadermodel::kSAMPLERS) {
                _sShaderConstantTable::ShaderParam param;
                table->getParameter(sampler.name, &param);
                // An index below zero counts as a sampler this shader does not have, so no texture
                // is demanded for it. A shader with s2ColorMap and s2GrossMap on a material
                // holding just a type 1 texture is reported once, for s2GrossMap.
                if (param.index < 0)
                    continue;
                bool provided = false;
                for (int32_t t = 0; t < state->texture.getSize() && !provided; ++t)
                    provided = state->texture[t] && state->texture[t]->textureType == sampler.type;
                if (provided)
                    continue;
                cRenderer::outputDebugString(
                    "\t%24s [%s(%s)] lacked texture %s\n", shadermodel::textOf(scene->name),
                    shadermodel::textOf(state->name), shaderName, sampler.name);
                if (!others)
                    continue;
                for (unsigned long k = 0; k < others->getSceneDatabaseNumber(); ++k) {
                    const _sSerial::_sSceneDatabase* other = others->getSceneDatabase(k);
                    // The break below leaves only this loop, so the search goes on in the next
                    // scene and prints at most one line for each scene that has a material of that
                    // name.
                    for (int32_t j = 0; other && j < other->getStateNumber(); ++j) {
                        const _sSerial::_sState* same = other->getState(j);
                        if (same
                            && std::strcmp(shadermodel::textOf(same->name),
                                           shadermodel::textOf(state->name))
                                   == 0) {
                            cRenderer::outputDebugString("\taltanative %24s(%d) (%s)\n",
                                                         shadermodel::textOf(scene->name), int(k),
                                                         shadermodel::textOf(same->shaderName));
                            break;
                        }
                    }
                }
            }
        }
    }
}

// Handles one car at a time and destroys its resources before the next one, so the whole database
// is never held at once. The colour resources are checked on their own; the main ones are checked
// with the colour storage as the place to look for materials of the same name, which is why both
// are loaded before the first check.
void seqShaderModelTest::dumpWrongStates()
{
    cRenderer::outputDebugString("seqShaderModelTest::dumpWrongStates()\n");
    shadermodel::forEachCar([this](uint16_t id, const cCarData& car, const sCarMaker& maker) {
        cResourceList colorList, mainList;
        cResourceChecker::initializeColorResourceList(&colorList, id);
        initializeResourceList(&mainList, id, false);
        cResourceStorage colors, main;
        colors.initialize(&colorList);
        colors.load(true);
        main.initialize(&mainList);
        main.load(true);
        cRenderer::outputDebugString("%s (%s) color\n", car.prefix.c_str(), maker.name.c_str());
        dumpWrongCarResourceStates(&colors, nullptr);
        cRenderer::outputDebugString("%s (%s) main\n", car.prefix.c_str(), maker.name.c_str());
        dumpWrongCarResourceStates(&main, &colors);
        // The storages go before the lists they were initialized from, in case they still refer to
        // them.
        main.destroy();
        colors.destroy();
        mainList.destroy();
        colorList.destroy();
    });
}

void seqShaderModelTest::dumpUnableToCompeleteSDB()
{
    cResourceChecker::dumpUnableToCompleteSDB();
}

void seqShaderModelTest::dumpWrongVertexDesc()
{
    cResourceChecker::dumpWrongVertexDesc();
}

void seqShaderModelTest::dumpWrongTextureName()
{
    // Entry n belongs to the nth car in visiting order; the sets carry no car id. The checker and
    // forEachCar must therefore walk the database in the same order, or the names are printed
    // under the wrong cars.
    const std::vector<std::set<std::string>> images = cResourceChecker::dumpWrongTextureName();
    size_t index = 0;
    shadermodel::forEachCar([&](uint16_t, const cCarData& car, const sCarMaker& maker) {
        // Cars beyond the end of the result are passed over without a line.
        if (index >= images.size())
            return;
        for (const std::string& image : images[index])
            cRenderer::outputDebugString("\t%s (%s) wrong texture name %s\n", car.prefix.c_str(),
                                         maker.name.c_str(), image.c_str());
        // Advances for a car with an empty set too, which keeps the later cars matched to their
        // entries.
        ++index;
    });
}
