/*
 * Shows one car on a stand and changes it for another car or another colour with a frame blend or
 * a wipe. Requests go through the loader, which holds resources, to the pool, which builds models
 * from them; the pump calls are repeated until the pool has the wanted model. Two slots carry the
 * picture: current is the shown car, outgoing is either the car being left or a second model of
 * the same car kept for colour changes. The wipe and fade counters are shared: the change methods
 * set them, update counts them down and moves the cars, and draw then submits the slots, so update
 * comes before draw in a frame.
 */
#include "carmodel/selector/cCarSelector.h"

#include <cstring>

#include "app/base/cFileUtil.h"
#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/cache/cCarResourceLoader.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/model/cCourseModel.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/opengl/sRenderModel.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sModel.h"
#include "player/database/cCourseDB.h"
#include "render/cFrameSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"

namespace {

// The stand's renderer settings in the course record's day-dry model set: the race's first
// light scattering, car fog, effect and toon shader files.
constexpr int kSETTING_LIGHT_SCATTERING = 14;
constexpr int kSETTING_CAR_FOG = 15;
constexpr int kSETTING_EFFECT_SHADER = 16;
constexpr int kSETTING_SHADER = 17;

// Null without a renderer. The cast is unchecked, so the id must belong to a pass that really is a
// cFrameSceneManager.
cFrameSceneManager* framePass(uint32_t id)
{
    cRenderer* renderer = cRenderer::_pInstance;
    return renderer ? static_cast<cFrameSceneManager*>(renderer->getPass(id)) : nullptr;
}

} // namespace

// Only queues the command and ignores a null model. Callers follow with processAllCommands so the
// change takes effect before the next draw.
void cCarSelector::post(cCarModel* model, uint32_t command, unsigned long argument)
{
    if (model)
        model->postCommand(cCarModel::COMMAND_ID(command), argument, 0);
}

void cCarSelector::setShadow(cCarModel* model, bool on)
{
    if (model)
        model->setEnableDrawShadow(on);
}

// Exchanges the slots' records only. The models still have their old scene manager and shadow
// setting, so a caller has to post the new ones after swapping.
void cCarSelector::swap(Slot& a, Slot& b)
{
    const Slot t = a;
    a = b;
    b = t;
}

// Begins with destroy, so it can be called again to change the stage. An unknown or null stage
// name leaves the stand without a stage, while the loader and pool are still created.
void cCarSelector::initialize(unsigned long loaderSlots, unsigned long poolSlots, bool flag,
                              const char* stageName)
{
    destroy();
    loaderFlag = flag;
    const cCourseDB* courses = cCourseDB::_pInstance;
    const cCourseData* record = courses && stageName ? courses->find(stageName) : nullptr;
    stageSettingsLoaded = false;
    if (record) {
        // No path data: the stand is drawn whole where its scenes place it.
        stage = new cCourseModel();
        // The course index is the distance from the start of the records array, so find has to
        // return a pointer into that array.
        stage->initialize(record, nullptr, nullptr,
                          stageCode(int32_t(record - courses->records.data())), 0, false);
    }
    cRenderer* renderer = cRenderer::_pInstance;
    if (record)
        stageSettingsLoaded = loadStageSettings(*record);
    loader = new cCarResourceLoader;
    loader->initialize(loaderSlots);
    pool = new cCarModelFactory;
    pool->initialize(poolSlots);

    borerDatabase = cFileUtil::createSceneDatabaseFromFile(kBORER_FILE);
    _sSerial::_sShapeHeader* header = borerDatabase ? borerDatabase->getShapeHeader(0) : nullptr;
    if (!header) {
        // Without its cube the colour change shows no wipe; the cars still change.
        if (borerDatabase)
            borerDatabase->destroy();
        borerDatabase = nullptr;
        return;
    }
    if (borerDatabase->isDependencyComplete()) {
        borerDatabase->deleteTextureFile();
        borerDatabase->deleteVertexArray();
    }
    // The shader name goes into the states before the shader group is attached, so that the attach
    // works with the new name.
    for (int32_t i = 0; i < borerDatabase->getStateNumber(); ++i)
        if (_sSerial::_sState* state = borerDatabase->getState(i))
            state->shaderName.set(kBORER_SHADER);
    if (renderer && renderer->getShaderGroupManager())
        renderer->getShaderGroupManager()->attachShaderGroup(borerDatabase, nullptr);
    borerMatrix = _sSerial::_sMatrix34::unit;
    borerModel = new _sModel();
    borerModel->initialize(header);
    borerModel->entryWorldMatrix(&borerMatrix);
}

bool cCarSelector::requestLoadResource(uint16_t key, unsigned long value, const cCarSpec* spec)
{
    return loader && loader->requestLoad(key, value, spec, loaderFlag);
}

// A successful request keeps the loader reference taken by getResource for as long as the model
// stays in the pool; modelResources remembers which loader key to give back.
void cCarSelector::requestCreateModel(unsigned long key, unsigned long loaderKey)
{
    if (!loader || !pool)
        return;
    cResourceStorage* storage = loader->getResource(loaderKey);
    const cCarSpec* spec = loader->getCarSpec(loaderKey);
    if (!storage || !spec)
        return;
    // The pool is handed a local copy, so nothing it does through this pointer reaches the
    // loader's own spec.
    cCarSpec request = *spec;
    bool evicted = false;
    unsigned long evictedKey = 0;
    if (!pool->requestCreate(key, 0, &request, storage, evicted, evictedKey, nullptr)) {
        // The model holds no reference then: give back the one the get took.
        loader->releaseResource(loaderKey);
        return;
    }
    // Making room may have thrown out an older model. Its storage reference is returned here,
    // found by the evicted model's key, since the model's key and the loader's key can differ.
    if (evicted) {
        auto it = modelResources.find(uint32_t(evictedKey));
        if (it != modelResources.end()) {
            loader->releaseResource(it->second);
            modelResources.erase(it);
        }
    }
    modelResources[uint32_t(key)] = uint32_t(loaderKey);
}

void cCarSelector::pumpRequest()
{
    if (loader)
        loader->update(10);
    if (pool)
        pool->update(10);
}

// Gives the model back to the pool and empties the slot. The loader reference in modelResources
// stays, because it is returned only when the pool evicts that key.
void cCarSelector::releaseOutgoing()
{
    if (outgoing.model && pool)
        pool->releaseModel(outgoing.key);
    outgoing = Slot();
}

// Meant to be called repeatedly: early calls request the model and return, and the call that finds
// it ready makes the switch. The whole key is compared, so a current slot holding the kCOLOR_MODEL
// twin does not count as carKey.
void cCarSelector::pumpCarChanger(uint16_t loaderKey, uint16_t carKey)
{
    if (!pool || (current.model && current.key == carKey))
        return;
    if (!pool->isAlreadyExist(carKey)) {
        requestCreateModel(carKey, loaderKey);
        return;
    }
    cCarModel* model = pool->getModel(carKey);
    if (!model)
        return;
    // The old outgoing model must be released before the slot is overwritten, or its key would be
    // lost and it could not be given back.
    releaseOutgoing();
    outgoing = current;
    if (outgoing.model) {
        outgoing.sceneManager = kSCENE_BLENDED;
        post(outgoing.model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_BLENDED);
        post(outgoing.model, cCarModel::kCOMMAND_ID_SET_SHADOW_MAP_INDEX, 1);
        outgoing.model->processAllCommands();
    }
    current.key = carKey;
    current.colour = 0;
    current.sceneManager = kSCENE_SHOWN;
    current.model = model;
    current.state = pool->getCarState(carKey);
    post(model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_SHOWN);
    post(model, cCarModel::kCOMMAND_ID_SET_SHADOW_MAP_INDEX, 0);
    post(model, cCarModel::kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL, 0);
    post(model, cCarModel::kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL, 0);
    model->processAllCommands();
    // With no wipe pending, the next update goes straight to the fade and blends from the old car
    // to the new one.
    wipe = 0;
    fade = 255;
}

// Prepares a second model of the car under the same low 16 bits plus kCOLOR_MODEL and parks it in
// outgoing without a shadow. setColor later swaps it in. After that swap outgoing holds the plain
// model, whose low 16 bits still match, so nothing is loaded again.
void cCarSelector::pumpColorChanger(uint16_t loaderKey, uint16_t colorKey)
{
    if (!pool || (outgoing.model && (outgoing.key & 0xFFFFu) == colorKey))
        return;
    const uint32_t key = colorKey | kCOLOR_MODEL;
    if (!pool->isAlreadyExist(key)) {
        requestCreateModel(key, loaderKey);
        return;
    }
    cCarModel* model = pool->getModel(key);
    if (!model)
        return;
    releaseOutgoing();
    outgoing.key = key;
    outgoing.colour = 0;
    outgoing.sceneManager = kSCENE_AFTER_BORER;
    outgoing.model = model;
    // The state kept under loaderKey is preferred. When that is the shown car's key, both models
    // take their pose from one state and coincide during the wipe.
    outgoing.state = pool->getCarState(loaderKey);
    if (!outgoing.state)
        outgoing.state = pool->getCarState(key);
    post(model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_AFTER_BORER);
    post(model, cCarModel::kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL, 0);
    post(model, cCarModel::kCOMMAND_ID_PAINT_COLOR, 0);
    model->processAllCommands();
    setShadow(model, false);
}

// Paints the shown car and returns false when the car is not current or already has the colour.
// With a twin ready, car 5 in colour 0 asked for colour 3 swaps: the twin is painted 3 and shown,
// and the old model in colour 0 is wiped away. A next call for colour 4 swaps back and repaints
// the first model. Without a twin the current model is repainted with no wipe.
bool cCarSelector::setColor(uint16_t carKey, unsigned long colour)
{
    if (!current.model || (current.key & 0xFFFFu) != carKey || current.colour == colour)
        return false;
    if (outgoing.model && (outgoing.key & 0xFFFFu) == (current.key & 0xFFFFu)) {
        swap(current, outgoing);
        outgoing.sceneManager = kSCENE_AFTER_BORER;
        post(outgoing.model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_AFTER_BORER);
        outgoing.model->processAllCommands();
        setShadow(outgoing.model, false);
        // 255 starts the wipe at full depth, and a zero fade keeps a blend from following once it
        // ends.
        wipe = 255;
        fade = 0;
    }
    current.sceneManager = kSCENE_SHOWN;
    current.colour = uint32_t(colour);
    post(current.model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_SHOWN);
    post(current.model, cCarModel::kCOMMAND_ID_PAINT_COLOR, colour);
    current.model->processAllCommands();
    setShadow(current.model, true);
    return true;
}

// Returns to the plain model in colour 0 and, if that changed anything, blends from the previous
// look instead of wiping.
void cCarSelector::resetColor()
{
    bool changed = false;
    bool swapped = false;
    if (current.key & kCOLOR_MODEL) {
        swap(current, outgoing);
        swapped = true;
        changed = true;
    }
    if (!current.model)
        return;
    current.sceneManager = kSCENE_SHOWN;
    if (current.colour != 0) {
        const uint32_t old = current.colour;
        current.colour = 0;
        post(current.model, cCarModel::kCOMMAND_ID_PAINT_COLOR, 0);
        changed = true;
        // Keeps the fade starting from the colour last seen. If the plain model is shown in 4 and
        // the twin still has 3, the twin is repainted 4 before the plain one fades in as 0. After
        // a swap the twin already has the seen colour and must keep it.
        if (!swapped && outgoing.model && outgoing.colour != old) {
            outgoing.colour = old;
            post(outgoing.model, cCarModel::kCOMMAND_ID_PAINT_COLOR, old);
        }
    }
    post(current.model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_SHOWN);
    current.model->processAllCommands();
    setShadow(current.model, true);
    if (outgoing.model) {
        outgoing.sceneManager = kSCENE_BLENDED;
        post(outgoing.model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_BLENDED);
        outgoing.model->processAllCommands();
        setShadow(outgoing.model, false);
    }
    // Restarts the blend only when outgoing is the same car; with a different car there, a running
    // transition keeps its counters.
    if (changed && outgoing.model && (outgoing.key & 0xFFFFu) == (current.key & 0xFFFFu)) {
        wipe = 0;
        fade = 255;
    }
}

// Blends the shown car out with nothing to replace it. The current slot is empty afterwards, so
// setColor and setNumberPlate return false until a new car arrives.
void cCarSelector::fadeout()
{
    releaseOutgoing();
    outgoing = current;
    current = Slot();
    if (outgoing.model) {
        outgoing.sceneManager = kSCENE_BLENDED;
        post(outgoing.model, cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, kSCENE_BLENDED);
        outgoing.model->processAllCommands();
        setShadow(outgoing.model, true);
    }
    wipe = 0;
    fade = 255;
}

bool cCarSelector::setNumberPlate(const cNumberPlate* plate)
{
    cCarSpec* spec = current.model && pool ? pool->getCarSpec(current.key) : nullptr;
    if (!spec || !plate)
        return false;
    // The command carries no plate, so the pool's spec has to be filled in before it is posted.
    spec->plate = *plate;
    post(current.model, cCarModel::kCOMMAND_ID_UPDATE_NUMBER_PLATE, 0);
    current.model->processAllCommands();
    return true;
}

// The four results are stored first and combined last: chaining the calls with && would skip the
// remaining files after the first failure.
bool cCarSelector::loadStageSettings(const cCourseData& record)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return false;
    const cCourseModelSet& set = record.modelSets[0];
    // Each setter takes a file name; an empty or unreadable one leaves its group as it was.
    const bool shader = renderer->loadSorvelShaderSetting(set.files[kSETTING_SHADER]);
    const bool scattering =
        renderer->loadLightScatteringSetting(set.files[kSETTING_LIGHT_SCATTERING]);
    const bool fog = renderer->loadCarFogSetting(set.files[kSETTING_CAR_FOG]);
    const bool effect = renderer->loadEffectShaderSetting(set.files[kSETTING_EFFECT_SHADER]);
    return shader && scattering && fog && effect;
}

// Sets bit 28 and keeps the low byte of the index: 3 gives 0x10000003, while 256 wraps to
// 0x10000000.
unsigned long cCarSelector::stageCode(int32_t courseIndex)
{
    return (1ul << 28) | (static_cast<unsigned long>(courseIndex) & 0xFFul);
}

// Builds the wiping volume from the car's placement. Width and height scales stay at 2.5 and the
// depth scale follows the level: 255 gives 5.0, 51 gives 1.0 and 0 flattens it. For a unit
// placement the offset is -2.5 along z, half the full depth.
_sSerial::_sMatrix34 cCarSelector::borerWorld(const _sSerial::_sMatrix34& placement, uint8_t level)
{
    _sSerial::_sMatrix34 t = _sSerial::_sMatrix34::unit;
    t.setTranslation(
        {2.5f * placement.m[2][0], -2.5f * placement.m[2][1], -2.5f * placement.m[2][2]});
    _sSerial::_sMatrix34 s = _sSerial::_sMatrix34::unit;
    s.m[0][0] = 2.5f;
    s.m[1][1] = 2.5f;
    s.m[2][2] = float(level) / 255.0f * 5.0f;
    return t * placement * s;
}

// Advances one transition step per call, with wipe before fade. Outgoing is released only on a
// call where both are already zero and release is true; passing false keeps the colour twin for
// the next setColor.
void cCarSelector::update(const _sSerial::_sMatrix34& placement, bool release)
{
    cRenderer* renderer = cRenderer::_pInstance;
    bool blend = false;
    bool csg = false;
    if (wipe > 0) {
        // Comparing before subtracting stops the byte from wrapping: 3 less a step of 8 would
        // become 251. The fade does the same.
        wipe = wipe > kWIPE_STEP ? uint8_t(wipe - kWIPE_STEP) : 0;
        csg = true;
    } else if (fade > 0) {
        fade = fade > kFADE_STEP ? uint8_t(fade - kFADE_STEP) : 0;
        blend = true;
    } else if (release && outgoing.model) {
        releaseOutgoing();
    }
    if (renderer) {
        renderer->setEnableBlendFrame(blend);
        renderer->setEnableCSG(csg);
        renderer->setBlendFrameRatio(fade);
    }
    // Uses the wipe level just lowered, so the cut volume belongs to the same frame as the flags
    // set above.
    borerMatrix = borerWorld(placement, wipe);
    for (Slot* slot : {&current, &outgoing}) {
        if (!slot->model || !slot->state)
            continue;
        // The body matrix is written before the tyre matrices are updated and the model reads the
        // state.
        slot->state->bodyMatrix = placement;
        slot->state->updateTireMatrix();
        slot->model->update(slot->state);
    }
    // Until the stand is created this is one frame's share of its creation.
    if (stage)
        stage->update();
}

void cCarSelector::draw()
{
    for (Slot* slot : {&current, &outgoing}) {
        const cFrameSceneManager* pass = framePass(slot->sceneManager);
        // A slot is drawn only while its pass has its packet list open.
        if (slot->model && pass && pass->isBeginPacketList())
            slot->model->draw(nullptr);
    }
    cRenderer* renderer = cRenderer::_pInstance;
    if (current.model && current.state && renderer) {
        const uint32_t index = current.model->getSpecularMapIndex();
        cFrameSceneManager* specular = framePass(kSCENE_SPECULAR + index);
        const cFrameSceneManager* shown = framePass(kSCENE_SHOWN);
        _sCamera* camera = specular ? specular->getAttachedCamera() : nullptr;
        const _sCamera* eye = shown ? shown->getAttachedCamera() : nullptr;
        if (camera && eye) {
            // Places the specular map's camera at the car, looking towards the eye of the shown
            // pass, so it follows both the car and the viewer.
            camera->vEye = current.state->bodyMatrix.getTranslation();
            camera->vTarget = eye->vEye;
            camera->vUp = _sSerial::_sVector3d(0.0f, 1.0f, 0.0f);
            camera->setLookAt();
        }
    }
    if (stage)
        stage->draw();
    // Set or cleared on each draw according to the CSG flag from update, so the borer is drawn
    // only during a wipe. The registered pointer is this object, which destroy therefore has to
    // unregister.
    if (cFrameSceneManager* borer = framePass(kSCENE_AFTER_BORER)) {
        if (renderer && renderer->isEnableCSG())
            borer->setExecutePacketListBeginCallback(&_onDrawWipingBorer, this);
        else
            borer->setExecutePacketListBeginCallback(nullptr, nullptr);
    }
}

void cCarSelector::_onDrawWipingBorer(void* selector)
{
    if (selector)
        static_cast<cCarSelector*>(selector)->onDrawWipingBorer();
}

// Runs from the pass's packet list callback and draws the borer's shapes directly with that pass's
// view and projection. Null shapes are skipped, but the index passed on remains the position in
// the header.
void cCarSelector::onDrawWipingBorer()
{
    const cFrameSceneManager* pass = framePass(kSCENE_AFTER_BORER);
    _sSerial::_sShapeHeader* header = borerModel ? borerModel->getShapeHeader() : nullptr;
    if (!pass || !header)
        return;
    _sRenderModel::setMatrix(borerMatrix, pass->getViewMatrix(), pass->getProjectionMatrix());
    for (int32_t i = 0; i < header->shape.getSize(); ++i) {
        const _sSerial::_sShape* shape = header->shape[i];
        if (shape)
            _sRenderModel::drawShapeOnes(borerModel, shape->state, shape->displayList, long(i));
    }
}

void cCarSelector::setRenderingConfig()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return;
    renderer->setEnableDrawSpecularMap(0, true);
    renderer->setEnableDrawSpecularMap(1, false);
    renderer->setEnableProjectionLightmap(0, true);
    renderer->setEnableProjectionLightmap(1, false);
    renderer->setEnableGammaControl(false);
    renderer->setEnableDrawBackMirror(false);
    renderer->setEnableDrawNavimap(false);
    renderer->setEnableBlendFrame(false);
    renderer->setEnableDrawPartsWindow(false);
    renderer->setEnableCSG(true);
    // Only green is raised to 255; the other channels keep their values because the colour is read
    // back first.
    for (uint32_t id : {18u, 19u}) {
        if (_sSceneManager* pass = renderer->getPass(id)) {
            _sSerial::_sColor8 c = pass->getBackgroundColor();
            c.setG(255);
            pass->setBackgroundColor(c);
        }
    }
}

// Turns off a subset of what setRenderingConfig touches. The specular map, projection lightmap and
// back mirror switches and the background green stay as they were set.
void cCarSelector::resetRenderingConfig()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return;
    renderer->setEnableGammaControl(false);
    renderer->setEnableDrawNavimap(false);
    renderer->setEnableBlendFrame(false);
    renderer->setEnableDrawPartsWindow(false);
    renderer->setEnableCSG(false);
}

void cCarSelector::destroy()
{
    // The callback goes first, since it would otherwise reach the borer through this object after
    // its model is gone.
    if (cFrameSceneManager* borer = framePass(kSCENE_AFTER_BORER))
        borer->setExecutePacketListBeginCallback(nullptr, nullptr);
    // The model was initialised from a header inside the database, so it is deleted before the
    // database, and the shader group is detached while the database still exists.
    delete borerModel;
    borerModel = nullptr;
    if (borerDatabase) {
        cRenderer* renderer = cRenderer::_pInstance;
        if (renderer && renderer->getShaderGroupManager())
            renderer->getShaderGroupManager()->detachShaderGroup(borerDatabase);
        borerDatabase->destroy();
        borerDatabase = nullptr;
    }
    // The slots are just cleared, without releaseModel, because the pool that owns the models is
    // deleted next. modelResources is likewise emptied without giving references back, as the
    // loader is gone by then.
    current = Slot();
    outgoing = Slot();
    // The pool's models hold the loader's storages: the pool goes first.
    delete pool;
    pool = nullptr;
    delete loader;
    loader = nullptr;
    modelResources.clear();
    if (stage) {
        stage->destroy();
        delete stage;
        stage = nullptr;
    }
    stageSettingsLoaded = false;
    fade = 0;
    wipe = 0;
}
