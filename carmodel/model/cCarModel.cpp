/*
 * Builds a drawable car in steps, then poses, draws and optionally merges it. create picks or
 * makes the resource storage and queues build commands in the order they depend on each other:
 * load, plate textures, part ids, part objects, mounted objects, materials, paint, warm-up. update
 * works the queue off and poses the car from a state; draw does nothing while commands remain. The
 * set-up is borrowed, and the storage is owned when create made it itself. Parts find one another
 * by 16-bit ids with the category in the high byte, so the id tests below steer most of the
 * building.
 */
#include "carmodel/model/cCarModel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/base/cTimer.h"
#include "core/nuvoset/Platform.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/model/cCarObjectCombiner.h"
#include "carmodel/model/cCarPartsFunc.h"
#include "carmodel/model/cCarTireModel.h"
#include "carmodel/model/cNumberPlateTexture.h"
#include "carmodel/model/cShadowCarObjectCombiner.h"
#include "carmodel/model/cTextureCombiner.h"
#include "carmodel/spec/cCarPartsChangeManager.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sParameter.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/render/gl/sGpuProgram.h"
#include "engine/render/gl/sRender.h"
#include "engine/system/sSystem.h"
#include "player/database/cCarDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraInterface.h"
#include "render/cPostEffect.h"
#include "render/cRenderer.h"
#include "render/cSun.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "render/objects/cShadowingObject.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderGroup.h"
#include "render/shaders/cShaderUtility.h"
#include "render/shaders/cShaderConfig.h"

namespace {
// The scene manager for shadows is this base plus the shadow map index: index 1 uses manager 17.
constexpr uint32_t kSHADOW_MANAGER_BASE = 16;
constexpr uint32_t kPOST_MANAGER = 6;
constexpr uint32_t kBACK_MIRROR_MANAGER = 5;
constexpr uint32_t kSPECULAR_MANAGER = 8;
constexpr uint32_t kFRAME_MANAGER = 12;
constexpr uint8_t kFILL_TRANSPARENT = 2;
constexpr const char* kTEAM_STICKER_DUMMY = "Tx_cmn_teamST_dummy";

// One root for all models, not a member: colour files lie in a COLOR folder below it, without the
// car's own folder in the path. setColorRoot changes it for every list built afterwards.
char g_colorRoot[cCarModel::kPATH_SIZE] = "./data/CAR";

uint32_t engineClock()
{
    return _sSystem::getTime();
}

// A paused game reports no elapsed time, so the lamp fades and the cover movement in updateLamps
// hold still.
uint32_t frameStep()
{
    if (cTimer::_bIsPaused)
        return 0;
    return uint32_t(cTimer::_nFrameTime) - uint32_t(cTimer::_nPrev);
}

const cCarDB* database()
{
    return cCarDB::_pInstance;
}

// Gives null both without a database and for an unknown car, so callers need a single test.
const cCarData* carOf(uint16_t carId)
{
    const cCarDB* db = database();
    return db ? db->getCar(carId) : nullptr;
}

// The low byte 0xFF marks a category with nothing in it: 0x50FF is empty. Ids from 0xFC00 up are
// exempt, so 0xFCFF is an ordinary id here.
bool isEmptySlot(uint16_t id)
{
    return (id & 0xFF) == 0xFF && id < 0xFC00;
}

// The mask lets 0xFE00 to 0xFFFF through and the second test takes off the list end marker and
// what lies above it.
bool isSet(uint16_t id)
{
    return (id & 0xFE00) == 0xFE00 && id < cCarSpec::kLIST_END;
}

// True when the five top bits of the low 16 are set: 0xF811 passes, 0x7C01 does not. Locator and
// set ids from 0xFC00 up pass as well. Bits above 16 are ignored.
bool isFunctional(uint32_t id)
{
    return (id & 0xF800) == 0xF800;
}

uint8_t categoryOf(uint16_t id)
{
    return uint8_t(id >> 8);
}

// Shown unless an empty slot: the low byte 0xFF marks one below 0xFC00.
bool visibleId(uint16_t id)
{
    return (id & 0xFF) != 0xFF || id >= 0xFC00;
}

// Bounded formatting: a name that does not fit is left out (empty), never cut.
__attribute__((format(printf, 3, 4))) bool format(char* out, size_t size, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(out, size, pattern, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs without its terminator, hence the strict
    // comparison: a buffer of 8 takes 7 characters. An empty text also counts as a failure.
    if (n > 0 && size_t(n) < size)
        return true;
    out[0] = '\0';
    return false;
}

bool isTranslucent(const _sSerial::_sShape* shape)
{
    return shape && shape->state && shape->state->fillType == kFILL_TRANSPARENT;
}

uint32_t translucentCount(const _sSerial::_sShapeHeader* header)
{
    uint32_t n = 0;
    // The header test sits in the loop condition, so a null header counts as 0.
    for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
        n += isTranslucent(header->shape[s]) ? 1 : 0;
    return n;
}

bool hasTranslucentNamed(const _sSerial::_sShapeHeader* header, const char* text)
{
    for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
        const _sSerial::_sShape* shape = header->shape[s];
        if (isTranslucent(shape) && std::strstr(shape->name.getText(), text))
            return true;
    }
    return false;
}

// Turns about the x axis with the axes in columns: the y axis goes to (0, cos, sin), and the
// translation stays that of the unit matrix.
_sSerial::_sMatrix34 rotationX(float radians)
{
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    const float c = std::cos(radians), s = std::sin(radians);
    m.m[1][1] = c;
    m.m[1][2] = -s;
    m.m[2][1] = s;
    m.m[2][2] = c;
    return m;
}

constexpr float kDEGREE = 0.017453292f;

// The leaf ids of a list, part sets expanded depth-first; `visited` holds the sets on the way
// down so that a set listing itself cannot loop.
void collectLeaves(const cCarDB* db, uint16_t carId, const uint16_t* ids, int depth,
                   std::vector<uint16_t>& visited, std::vector<uint16_t>* out, unsigned long& count)
{
    // Two bounds are needed, as a list that uses all its slots has no end marker to stop at.
    for (int i = 0; i < cCarModel::kLIST_SLOTS && ids[i] < cCarSpec::kLIST_END; ++i) {
        const uint16_t id = ids[i];
        if (isEmptySlot(id))
            continue;
        const cCarParts* part = db->getPartsByID(carId, id);
        if (isSet(id)) {
            // A set without a record, or one nested kMAX_SET_DEPTH deep, is left out whole and
            // adds nothing to the count.
            if (!part || depth >= cCarModel::kMAX_SET_DEPTH)
                continue;
            bool seen = false;
            for (uint16_t v : visited)
                seen = seen || v == id;
            if (seen)
                continue;
            visited.push_back(id);
            collectLeaves(db, carId, part->list, depth + 1, visited, out, count);
            // Taken off again so that a set named in two separate branches is expanded in both. A
            // set found inside itself is what the test above skips.
            visited.pop_back();
            continue;
        }
        // Locator ids and parts without a record are the model's own; others must be known.
        if (!part && id < 0xFC00)
            continue;
        // Counted with or without an output list, so getPartsNumber and createPartsIDArray share
        // this walk and agree on the number.
        ++count;
        if (out)
            out->push_back(id);
    }
}
} // namespace

cCarModel::Clock cCarModel::s_pClock = engineClock;
cCarModel::FrameStep cCarModel::s_pFrameStep = frameStep;

// ---------------------------------------------------------------------------------------------
// Life

cCarModel::cCarModel(cCarSpec* spec) : carSpec(spec), carMatrix(_sSerial::_sMatrix34::unit) {}

// destroy clears each pointer and list it frees, so it may already have been called by the owner
// before the delete.
cCarModel::~cCarModel()
{
    destroy();
}

// mapSlot serves as both the light map slot and the specular map index, while shadowMap is reduced
// to index 0 or 1. The members are allocated afresh without freeing earlier ones, so a second
// create needs a destroy before it.
void cCarModel::create(long mapSlot, unsigned char shadowMap, bool paint, bool backMirror,
                       bool allColors, bool immediate, cResourceStorage* storage,
                       _sSerial::_sTexture* teamSticker, unsigned short sortGroup, bool cacheShapes)
{
    const cCarData* car = carSpec ? carOf(carSpec->carId) : nullptr;
    validCar_ = car && !car->isDisabled();
    // An unknown or disabled car still gets its queue, combiners and tyre model, so the other
    // methods find them and loadingState still reaches LOADED. For a known car an out-of-range
    // colour is written back as 0 into the borrowed set-up: with 5 colours, index 5 becomes 0.
    if (!validCar_)
        cRenderer::outputDebugString("cCarModel : car %04x unknown or disabled; nothing is built\n",
                                     carSpec ? unsigned(carSpec->carId) : 0xFFFFu);
    else if (carSpec->bodyColor >= car->colors.size())
        carSpec->bodyColor = 0;

    // externalStorage records who owns the storage. One that is passed in is neither loaded by
    // create nor freed by destroy.
    if (storage) {
        externalStorage = true;
        resourceStorage = storage;
    } else {
        externalStorage = false;
        cResourceList list;
        list.initialize();
        if (validCar_)
            getResourceList(carSpec, paint, allColors, true, true, &list);
        resourceStorage = new cResourceStorage();
        resourceStorage->initialize(&list);
        list.destroy();
    }
    if (teamSticker)
        teamStickerTexture = teamSticker;
    shadowMapIndex = shadowMap ? 1 : 0;
    lightMapSlot = uint8_t(mapSlot);
    specularMapIndex = uint8_t(mapSlot);

    // The map indices are set before any object exists, because part objects, materials and cones
    // are handed this config when they load.
    shaderConfig = new cShaderConfig();
    shaderConfig->setS32("CAR_SHADOW_MAP_INDEX", shadowMapIndex);
    shaderConfig->setS32("CAR_SPECULAR_MAP_INDEX", specularMapIndex);
    shaderConfig->setS32("CAR_DIFFUSE_MAP_INDEX", 0);

    tireModel = new cCarTireModel();
    tireModel->initialize();
    mainCombiner = new cCarObjectCombiner();
    mainCombiner->initialize();
    postCombiner = new cCarObjectCombiner();
    postCombiner->initialize();
    shadowCombiner = new cShadowCarObjectCombiner();
    shadowCombiner->initialize();
    commandQueue = new cCommandQueue();
    commandQueue->initialize(kQUEUE_CAPACITY);

    // The queue order is the order of dependence. Textures and parts need the files, the plate and
    // sticker objects made by CREATE_SUB_OBJECT need the plate textures and the parts they hang
    // on, and painting needs both the part objects and the colour material.
    auto post = [this](COMMAND_ID id, unsigned long argument) { postCommand(id, argument, 0); };
    if (validCar_) {
        // Left out when a storage passed in has finished loading. A storage made here is not even
        // started yet at this point, so it gets the wait.
        if (!(externalStorage && resourceStorage->isCompletedLoad()))
            post(kCOMMAND_ID_WAIT_FOR_LOADED_RESOURCE, 0);
        post(kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE, 0);
        post(kCOMMAND_ID_CREATE_MOT_TEXTURE, 0);
        post(kCOMMAND_ID_SERIALIZE_PARTS_ID, 0);
        if (teamStickerTexture)
            post(kCOMMAND_ID_CREATE_USER_TEAM_STICKER_RESOURCE, 0);
        // The argument is the time in milliseconds for one slice. The command stays at the front
        // of the queue and is called again until all parts exist.
        post(kCOMMAND_ID_CREATE_PARTS_OBJECT, 10);
        post(kCOMMAND_ID_CREATE_SUB_OBJECT, 0);
        if (backMirror)
            post(kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL, 0);
        // One command per colour and not one for the lot: while the model is building, update runs
        // a single command a call, so each frame makes at most one material.
        if (allColors)
            for (size_t i = 0; i < car->colors.size(); ++i)
                post(kCOMMAND_ID_CREATE_COLOR_MATERIAL, i);
        if (paint) {
            // With a single material made, a later PAINT_COLOR for another colour finds nothing
            // and leaves the paint as it is, unless its CREATE_COLOR_MATERIAL is posted first.
            if (!allColors)
                post(kCOMMAND_ID_CREATE_COLOR_MATERIAL, carSpec->bodyColor);
            post(kCOMMAND_ID_PAINT_COLOR, carSpec->bodyColor);
        }
        if (sortGroup)
            post(kCOMMAND_ID_SET_BASE_SORT_GROUP, sortGroup);
        texturesToCache.clear();
        shapesToCache.clear();
        post(kCOMMAND_ID_CACHE_ALL_RESOURCE_TEXTURES, 3);
        if (cacheShapes)
            post(kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES, 10);
    }
    pendingPartIds.clear();
    loadingState = kLOADING_STATE_BUILDING;
    // Posted last and outside the valid car test, so that the state turns to LOADED after all the
    // steps above, and does so for a car with nothing to build too.
    post(kCOMMAND_ID_SET_LOADING_STATE, kLOADING_STATE_LOADED);

    if (!externalStorage)
        resourceStorage->load(immediate);
    // Works the whole queue off before returning. processCommand returns false while a command
    // wants another call, and the loop then simply calls it again, including the wait for the
    // files.
    if (immediate)
        while (commandQueue->getCommandNumber() > 0)
            processCommand();
}

// Takes the model apart from the users to the used: lights and objects first, then the textures
// and materials they show, then the combiners, and the storage they were all loaded from near the
// end. A storage passed to create is just let go.
void cCarModel::destroy()
{
    // A clone draws from this model's storage and materials.
    NUVO_ASSERT(cloneNumber == 0);
    // The queue exists from create to destroy, so it tells whether create ran and the light map
    // slot was this model's. The slot is reset before the projection light behind it is deleted.
    if (commandQueue)
        if (cRenderer* renderer = cRenderer::_pInstance)
            renderer->resetLightMap(lightMapSlot);
    if (projectionLight) {
        projectionLight->destroy();
        delete projectionLight;
        projectionLight = nullptr;
    }
    // The cones belong to lamp objects held by the functional records, so they are taken down
    // while those records still exist.
    destroyConeLight();
    for (cCarObject** object : {&staticShadowModel, &mirroredModel}) {
        if (*object) {
            (*object)->destroy();
            delete *object;
            *object = nullptr;
        }
    }
    delete shaderConfig;
    shaderConfig = nullptr;
    for (cCarModelParts* record : functionalParts) {
        if (record->function)
            record->function->destroy();
        delete record;
    }
    for (cCarModelParts* record : locatorParts)
        delete record;
    for (cCarObject* object : partObjects) {
        object->destroy();
        delete object;
    }
    functionalParts.clear();
    locatorParts.clear();
    partObjects.clear();
    glareMatrices.clear();
    glareColorTypes.clear();
    tailLampEffectMatrices.clear();
    mufflerLocators.clear();
    // Borrowed from partObjects, whose objects have just been deleted. mufflerLocators likewise
    // pointed into locatorParts.
    mufflerObject = nullptr;
    delete tireModel;
    tireModel = nullptr;
    // Freed after the part objects, since the plate and sticker objects were given these textures
    // through replaceTexture.
    for (cPartsTexture* texture : {static_cast<cPartsTexture*>(numberPlateTexture),
                                   static_cast<cPartsTexture*>(motTexture)})
        if (texture) {
            texture->destroy();
            delete texture;
        }
    numberPlateTexture = nullptr;
    motTexture = nullptr;
    // The body colour materials go after the parts painted with them.
    destroyMaterial();
    teamStickerTexture = nullptr;
    if (shadowCombiner) {
        shadowCombiner->destroy();
        delete shadowCombiner;
        shadowCombiner = nullptr;
    }
    for (cCarObjectCombiner** combiner : {&postCombiner, &mainCombiner})
        if (*combiner) {
            (*combiner)->destroy();
            delete *combiner;
            *combiner = nullptr;
        }
    if (resourceStorage && !externalStorage) {
        resourceStorage->destroy();
        delete resourceStorage;
    }
    resourceStorage = nullptr;
    pendingPartIds.clear();
    texturesToCache.clear();
    shapesToCache.clear();
    if (commandQueue) {
        commandQueue->destroy();
        delete commandQueue;
        commandQueue = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Command queue

const char* cCarModel::getCommandName(uint32_t id)
{
    // Indexed by the command id, so the order must follow the COMMAND_ID enum. The array size
    // catches an entry too many, but a missing or swapped one would go unnoticed and give wrong
    // names or a null.
    static const char* const names[kCOMMAND_ID_MAX + 1] = {
        "kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL",
        "kCOMMAND_ID_CREATE_CONE_LIGHT",
        "kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL",
        "kCOMMAND_ID_WAIT_FOR_LOADED_RESOURCE",
        "kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE",
        "kCOMMAND_ID_CREATE_MOT_TEXTURE",
        "kCOMMAND_ID_SERIALIZE_PARTS_ID",
        "kCOMMAND_ID_CREATE_USER_TEAM_STICKER_RESOURCE",
        "kCOMMAND_ID_CREATE_PARTS_OBJECT",
        "kCOMMAND_ID_CREATE_SUB_OBJECT",
        "kCOMMAND_ID_SET_SHADOW_MAP_INDEX",
        "kCOMMAND_ID_SET_SPECULAR_MAP_INDEX",
        "kCOMMAND_ID_SET_LOADING_STATE",
        "kCOMMAND_ID_CREATE_COLOR_MATERIAL",
        "kCOMMAND_ID_PAINT_COLOR",
        "kCOMMAND_ID_SET_SCENE_MANAGER",
        "kCOMMAND_ID_SET_BASE_SORT_GROUP",
        "kCOMMAND_ID_CACHE_ALL_RESOURCE_TEXTURES",
        "kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES",
        "kCOMMAND_ID_UPDATE_NUMBER_PLATE",
        "kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL",
        "kCOMMAND_ID_MAX",
    };
    return id <= kCOMMAND_ID_MAX ? names[id] : "UNKNOWN";
}

void cCarModel::postCommand(COMMAND_ID id, unsigned long argument, long argument2)
{
    if (!commandQueue)
        return;
    // A full queue is worked off until a place is free, so that no command is dropped. update gets
    // no state and therefore does not pose. If the command at the front is waiting for files, this
    // call waits with it.
    while (commandQueue->getCommandNumber() >= commandQueue->getCommandMaxNumber())
        update(nullptr);
    commandQueue->postCommand(id, argument, argument2);
}

unsigned long cCarModel::getUnprocessedCommandNumber() const
{
    return commandQueue ? commandQueue->getCommandNumber() : 0;
}

// True when nothing holds the queue up: it was empty, or the front command finished and was
// removed. False means that command wants another call and keeps its place, so later commands
// cannot overtake it.
bool cCarModel::processCommand()
{
    cCommandQueue::Command command{};
    if (!commandQueue || !commandQueue->getCommand(command))
        return true;
    // An id outside the known commands is dropped, as it would otherwise stay at the front and
    // block the queue.
    if (command.id > kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL) {
        commandQueue->removeCommand();
        return true;
    }
    // A sliced command's budget counts from each call, so that every frame advances the build
    // by a slice rather than by one item once the first slice is spent.
    commandStart_ = s_pClock();
    if (!runCommand(command))
        return false;
    commandQueue->removeCommand();
    return true;
}

void cCarModel::processAllCommands()
{
    if (!commandQueue)
        return;
    const uint32_t start = s_pClock();
    while (commandQueue->getCommandNumber() > 0) {
        // The difference is taken in 32 unsigned bits, so a clock that wraps does no harm: from
        // 0xFFFFFFF0 to 0x10 is 32 ms. On giving up, the rest of the queue stays and later updates
        // go on with it.
        if (s_pClock() - start > kPROCESS_ALL_LIMIT_MS) {
            cCommandQueue::Command command{};
            commandQueue->getCommand(command);
            cRenderer::outputDebugString("cCarModel : gave up building at %s\n",
                                         getCommandName(command.id));
            return;
        }
        update(nullptr);
    }
}

// The result tells processCommand whether the command is finished. The handlers whose own result
// is returned are the sliced or waiting ones and may be called many times for one command; the
// others do their work in a single call.
bool cCarModel::runCommand(const cCommandQueue::Command& command)
{
    const unsigned long argument = command.first;
    switch (command.id) {
    case kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL: updateAttachedMaterial(); return true;
    case kCOMMAND_ID_CREATE_CONE_LIGHT: createConeLight(long(argument)); return true;
    case kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL: return onCreateBackMirrorModel();
    case kCOMMAND_ID_WAIT_FOR_LOADED_RESOURCE: return onWaitForLoadedResource(argument);
    case kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE: onCreateNumberPlateTexture(); return true;
    case kCOMMAND_ID_CREATE_MOT_TEXTURE: onCreateMOTTexture(); return true;
    case kCOMMAND_ID_SERIALIZE_PARTS_ID: onSerializePartsID(); return true;
    case kCOMMAND_ID_CREATE_USER_TEAM_STICKER_RESOURCE: onCreateUserTeamSticker(); return true;
    case kCOMMAND_ID_CREATE_PARTS_OBJECT: return onCreatePartsObject(argument);
    case kCOMMAND_ID_CREATE_SUB_OBJECT: onCreateSubObject(); return true;
    case kCOMMAND_ID_SET_SHADOW_MAP_INDEX: onSetShadowMapIndex(uint8_t(argument)); return true;
    case kCOMMAND_ID_SET_SPECULAR_MAP_INDEX: onSetSpecularMapIndex(uint8_t(argument)); return true;
    case kCOMMAND_ID_SET_LOADING_STATE: onSetLoadingState(LOADING_STATE_ID(argument)); return true;
    case kCOMMAND_ID_CREATE_COLOR_MATERIAL: onCreateColorMaterial(argument); return true;
    case kCOMMAND_ID_PAINT_COLOR: onPaintColor(argument); return true;
    case kCOMMAND_ID_SET_SCENE_MANAGER: onSetSceneManager(argument); return true;
    case kCOMMAND_ID_SET_BASE_SORT_GROUP: onSetBaseSortGroup(uint16_t(argument)); return true;
    case kCOMMAND_ID_CACHE_ALL_RESOURCE_TEXTURES: return onCacheAllResourceTextures(argument);
    case kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES: return onCacheAllResourceShapes(argument);
    case kCOMMAND_ID_UPDATE_NUMBER_PLATE: updateNumberPlate(); return true;
    case kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL: setEnableDrawHumanModel(argument != 0); return true;
    default: return true;
    }
}

// create posts this with a budget of 0, and the loop tests the time at its end, so each call makes
// one loading step of 10. After the files are in, the command still stays until completeDependency
// succeeds, because the steps behind it read the scene databases.
bool cCarModel::onWaitForLoadedResource(unsigned long budgetMs)
{
    if (!resourceStorage)
        return true;
    const uint32_t start = s_pClock();
    do {
        if (resourceStorage->isCompletedLoad())
            break;
        resourceStorage->updateLoadingState(10);
    } while (s_pClock() - start < budgetMs);
    if (!resourceStorage->isCompletedLoad())
        return false;
    return resourceStorage->completeDependency();
}

// While building, one command runs per call and posing waits for an empty queue. Once LOADED,
// commands run until the queue is empty or one needs another call, and the car is posed even if
// that one is left over. A null state works the queue without posing.
void cCarModel::update(void* carState)
{
    if (!commandQueue)
        return;
    if (commandQueue->getCommandNumber() > 0) {
        if (loadingState == kLOADING_STATE_LOADED) {
            while (commandQueue->getCommandNumber() > 0 && processCommand()) {
            }
        } else {
            processCommand();
            if (commandQueue->getCommandNumber() > 0)
                return;
        }
    }
    if (carState)
        poseUpdate(static_cast<cCarState*>(carState));
}

// ---------------------------------------------------------------------------------------------
// Resources

void cCarModel::getResourceBasePath(char* buffer)
{
    // The buffer's size is not passed in: the caller must have room for the path and its
    // terminator, which the + 1 copies along.
    std::memcpy(buffer, s_szResourceBasePath, std::strlen(s_szResourceBasePath) + 1);
}

void cCarModel::setColorRoot(const char* root)
{
    // A null or overlong root falls back to the base path. The second format is needed because a
    // failed one has already emptied g_colorRoot.
    if (!root || !format(g_colorRoot, sizeof g_colorRoot, "%s", root))
        format(g_colorRoot, sizeof g_colorRoot, "%s", s_szResourceBasePath);
}

const char* cCarModel::getColorRoot()
{
    return g_colorRoot;
}

bool cCarModel::getBodyColorResourceName(unsigned short carId, long colorIndex, char* buffer,
                                         size_t size)
{
    if (!buffer || size == 0)
        return false;
    // Emptied first, so each failure below leaves an empty string and not an old path.
    buffer[0] = '\0';
    const cCarData* car = carOf(carId);
    if (!car || colorIndex < 0 || size_t(colorIndex) >= car->colors.size())
        return false;
    // The material stem names the file; the display name is the colour selection's text.
    return format(buffer, size, "%s/COLOR/%s.efo", g_colorRoot,
                  car->colors[size_t(colorIndex)].materialStem.c_str());
}

void cCarModel::getResourceList(const cCarSpec* spec, bool paint, bool allColors, bool parts,
                                bool extras, cResourceList* list)
{
    // Adds to the list without clearing it, so a caller can put its own files in front. An unknown
    // car adds nothing, not even the files common to all cars.
    const cCarData* car = spec ? carOf(spec->carId) : nullptr;
    if (!car || !list)
        return;
    char path[kPATH_SIZE];
    if (format(path, sizeof path, "%s/%s/texture.efo", s_szResourceBasePath, car->prefix.c_str()))
        list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
    // The models for the lamp cones, the light map and the mirrored lights. A list made without
    // them still builds a car: the scene database lookups then give null and the steps that need
    // them are skipped.
    if (extras)
        for (const char* file : {s_szMirroredModelPath, s_szSpecularModelPath,
                                 s_szConeBlueDryModelPath, s_szConeBlueRainModelPath,
                                 s_szConeYellowDryModelPath, s_szConeYellowRainModelPath,
                                 s_szLightMapBlueModelPath, s_szLightMapYellowModelPath})
            list->appendFile(file, cResourceList::kTYPE_UNKNOWN);
    list->appendFile(s_szStaticShadowModelPath, cResourceList::kTYPE_UNKNOWN);
    cNumberPlateTexture::extractResourceName(list);
    cMOTTexture::extractResourceName(list);
    // allColors goes before paint, because it covers the body colour already. For a car with 4
    // colours it adds up to 4 files where paint adds one.
    if (allColors) {
        for (size_t i = 0; i < car->colors.size(); ++i)
            if (getBodyColorResourceName(spec->carId, long(i), path, sizeof path))
                list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
    } else if (paint) {
        if (getBodyColorResourceName(spec->carId, spec->bodyColor, path, sizeof path))
            list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
    }
    if (parts) {
        // The manager turns the chosen parts and options into the list to be shown.
        // onSerializePartsID runs the same step with the same inputs, which is what makes the
        // files listed here match the parts built later.
        cCarPartsChangeManager manager;
        manager.initialize(spec->carId, spec->parts, spec->optionFlag);
        pickupResource(spec->carId, manager.dispList, list);
    }
}

void cCarModel::pickupResource(unsigned short carId, const unsigned short* partIds,
                               cResourceList* list)
{
    const cCarDB* db = database();
    const cCarData* car = carOf(carId);
    if (!db || !car || !partIds || !list)
        return;
    std::vector<uint16_t> leaves;
    std::vector<uint16_t> visited;
    unsigned long count = 0;
    // The sets are expanded first, so that the files of the parts inside a set are listed and not
    // the set itself.
    collectLeaves(db, carId, partIds, 0, visited, &leaves, count);
    char folder[kPATH_SIZE];
    if (!format(folder, sizeof folder, "%s/%s", s_szResourceBasePath, car->prefix.c_str()))
        return;
    for (uint16_t id : leaves) {
        const cCarParts* part = db->getPartsByID(carId, id);
        // Functional ids such as 0xF801 have no file named after them; createModelObject keeps a
        // record for them and loads nothing.
        if (!part || isFunctional(uint32_t(part->id)))
            continue;
        // This part may have no model. Without the test an empty stem would give the path of a
        // file named just ".efo".
        if (id == 0x8400 && part->stem[0] == '\0')
            continue;
        // The tyre model adds its own file names from the part record, and it is also what loads
        // them in createModelObject.
        if (cCarTireModel::isHandledParts(id)) {
            cCarTireModel::getResourceFileName(part, folder, list);
            continue;
        }
        char path[kPATH_SIZE];
        if (format(path, sizeof path, "%s/%s.efo", folder, part->stem))
            list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
    }
}

// ---------------------------------------------------------------------------------------------
// Parts

unsigned long cCarModel::getPartsNumber(unsigned short carId, const unsigned short* partIds)
{
    const cCarDB* db = database();
    if (!db || !partIds)
        return 0;
    // The walk gets no output list and only counts, so the number is that of createPartsIDArray
    // for the same list.
    std::vector<uint16_t> visited;
    unsigned long count = 0;
    collectLeaves(db, carId, partIds, 0, visited, nullptr, count);
    return count;
}

void cCarModel::createPartsIDArray(unsigned short carId, const unsigned short* partIds,
                                   std::vector<unsigned short>& out)
{
    const cCarDB* db = database();
    if (!db || !partIds)
        return;
    std::vector<uint16_t> visited;
    unsigned long count = 0;
    // Leaves are added behind what the vector already holds, so a caller wanting just this list
    // clears it first, as onSerializePartsID does.
    collectLeaves(db, carId, partIds, 0, visited, &out, count);
}

void cCarModel::onSerializePartsID()
{
    pendingPartIds.clear();
    if (!carSpec)
        return;
    cCarPartsChangeManager manager;
    manager.initialize(carSpec->carId, carSpec->parts, carSpec->optionFlag);
    // A list that starts with the end marker shows no parts; pendingPartIds stays empty and
    // CREATE_PARTS_OBJECT then has nothing to make.
    if (manager.dispList[0] >= cCarSpec::kLIST_END)
        return;
    const unsigned long n = getPartsNumber(carSpec->carId, manager.dispList);
    if (n == 0)
        return;
    createPartsIDArray(carSpec->carId, manager.dispList, pendingPartIds);
    // A first estimate by the number of leaves. Locators and the functional records they bring can
    // grow past it, which does no harm because the vectors hold pointers and the objects
    // themselves do not move.
    partObjects.reserve(n);
    functionalParts.reserve(n);
    locatorParts.reserve(n);
}

// Takes ids from the back, so objects are made in the reverse of the list order. The time is
// tested after each part, so even a budget of 0 makes one part per call. When the last part is
// done the rest runs in the same call, whatever time was used.
bool cCarModel::onCreatePartsObject(unsigned long budgetMs)
{
    while (!pendingPartIds.empty()) {
        const uint16_t id = pendingPartIds.back();
        pendingPartIds.pop_back();
        createModelObject(id);
        if (!pendingPartIds.empty() && s_pClock() - commandStart_ > budgetMs)
            return false;
    }
    // These steps look across all the parts and so wait until the last one exists.
    if (tireModel)
        tireModel->createShaderUnitModel();
    mufflerLocators.clear();
    // The ids here must be those createLocatorParts stored: 0xF815 as the mounted part marks a
    // muffler locator. Both the locators and the muffler object found below stay owned by their
    // own lists.
    for (cCarModelParts* locator : locatorParts)
        if (locator->mountedPartId == 0xF815)
            mufflerLocators.push_back(locator);
    mufflerObject = nullptr;
    for (cCarObject* object : partObjects)
        if (categoryOf(object->m_usPartsID) == 0x7C) {
            mufflerObject = object;
            break;
        }
    return true;
}

_sSerial::_sSceneDatabase* cCarModel::getPartDatabase(const char* stem, const char* extension) const
{
    const cCarData* car = carSpec ? carOf(carSpec->carId) : nullptr;
    if (!car || !resourceStorage)
        return nullptr;
    char path[kPATH_SIZE];
    // Must give letter for letter the path that pickupResource listed, since the storage is asked
    // by name. For the stem "door" it is the base path, the car's prefix and "door.efo".
    if (!format(path, sizeof path, "%s/%s/%s.%s", s_szResourceBasePath, car->prefix.c_str(), stem,
                extension))
        return nullptr;
    return resourceStorage->getSceneDatabase(path);
}

void cCarModel::createModelObject(unsigned short partId)
{
    const cCarDB* db = database();
    const cCarData* car = carSpec ? carOf(carSpec->carId) : nullptr;
    if (!db || !car)
        return;
    const cCarParts* part = db->getPartsByID(carSpec->carId, partId);
    if (!part)
        return;
    if (isFunctional(uint32_t(part->id))) {
        // The database's record is copied: the model then owns every record it keeps.
        cCarModelParts* record = new cCarModelParts();
        record->id = uint32_t(part->id) & 0xFFFF;
        record->attribute = uint32_t(part->attribute) | cCarModelParts::kATTR_DATABASE;
        // One byte less than the field, so the place of the terminator is not overwritten. The
        // database's name must be at least as long as what is copied.
        std::memcpy(record->name, part->name, sizeof record->name - 1);
        functionalParts.push_back(record);
        return;
    }
    // The steps shared by the objects with a model: load the data, then make the shadow copy for
    // the current map index and send it to that index's scene manager.
    auto place = [this](cCarObject* object, _sSerial::_sSceneDatabase* data) {
        object->load(data, shaderConfig, nullptr);
        object->createShadowModel(shadowMapIndex);
        object->setSceneManagerShadow(kSHADOW_MANAGER_BASE + shadowMapIndex);
    };
    // The object is kept even if the model for "no part" is not loaded, so that a search by id
    // still finds the part and it can carry a locator.
    if (partId == 0x8400 && part->stem[0] == '\0') {
        cCarObject* object = new cCarObject();
        object->m_usPartsID = partId;
        object->m_bVisible = visibleId(partId);
        if (_sSerial::_sSceneDatabase* data =
                resourceStorage ? resourceStorage->getSceneDatabase(s_szNoPartModelPath) : nullptr)
            place(object, data);
        partObjects.push_back(object);
        return;
    }
    // Tyre parts never enter partObjects. That is why the loops over the parts in this class are
    // so often followed by a separate call to tireModel.
    if (cCarTireModel::isHandledParts(uint16_t(part->id))) {
        char folder[kPATH_SIZE];
        if (format(folder, sizeof folder, "%s/%s", s_szResourceBasePath, car->prefix.c_str()))
            tireModel->create(part, resourceStorage, folder, shadowMapIndex, shaderConfig);
        return;
    }
    _sSerial::_sSceneDatabase* data = getPartDatabase(part->stem, "efo");
    // The locators are read from the part's skeleton. The ini path goes along for lamps configured
    // by file and is null when it did not fit the buffer.
    if (uint32_t(part->attribute) & cCarModelParts::kATTR_HAS_LOCATOR) {
        char ini[kPATH_SIZE];
        const bool hasIni = format(ini, sizeof ini, "%s/%s/%s.ini", s_szResourceBasePath,
                                   car->prefix.c_str(), part->stem);
        createLocatorParts(carSpec->carId, data, hasIni ? ini : nullptr, resourceStorage,
                           locatorParts, functionalParts, hasRetracLight);
    }
    // Passed on for each remaining part, even one whose model is not loaded, because the offset
    // comes from the attribute and not from the scene data.
    tireModel->setFenderOffset(uint32_t(part->attribute));
    cCarObject* object = new cCarObject();
    object->m_usPartsID = partId;
    object->m_bVisible = visibleId(partId);
    if (data) {
        place(object, data);
        const uint8_t category = categoryOf(partId);
        std::set<_sSerial::_sShapeHeader*> headers;
        object->enumCurrentShapeHeader(headers);
        uint32_t translucent = 0;
        bool winshield = false;
        for (const _sSerial::_sShapeHeader* header : headers) {
            translucent += translucentCount(header);
            winshield = winshield || hasTranslucentNamed(header, "TP_winshield");
        }
        // 0 leaves the object in its own group and manager. Windows and roofs with a windshield
        // get 0x200B, stickers 0x200C or 0x200D split at low byte 0x80 (0x7F gives 0x200C, 0x80
        // gives 0x200D), decals 0x200D, and visors with a translucent shape 0x200E.
        // combineCarObject divides the same categories between its two combiners, so a change here
        // concerns it too.
        uint16_t group = 0;
        if (category == s_ucWindowPartsCategoryID)
            group = 0x200B;
        else if (category == s_ucStickerPartsCategoryID)
            group = (partId & 0xFF) < 0x80 ? 0x200C : 0x200D;
        else if (category == s_ucDecalPartsCategoryID)
            group = 0x200D;
        else if (category == s_ucDoorVisorCategoryID && translucent)
            group = 0x200E;
        else if (category == s_ucRoofPartsCategoryID && winshield)
            group = 0x200B;
        if (group) {
            object->setSortGroup(group);
            object->m_ulSceneManagerID = kPOST_MANAGER;
        }
        // Three option bits choose which of the sticker's shapes remain: a flag of 5 keeps
        // _Fr_Shape and _Rr_Shape and hides _Si_Shape. With none of the three bits set nothing is
        // hidden.
        if (partId == s_usUserTeamStickerPartsID && (carSpec->optionFlag & 7)) {
            object->hideModelByFooter("_Fr_Shape", !(carSpec->optionFlag & 1));
            object->hideModelByFooter("_Si_Shape", !(carSpec->optionFlag & 2));
            object->hideModelByFooter("_Rr_Shape", !(carSpec->optionFlag & 4));
        }
    }
    partObjects.push_back(object);
}

void cCarModel::createLocatorParts(unsigned short carId, _sSerial::_sSceneDatabase* data,
                                   const char* iniPath, cResourceStorage* storage,
                                   std::vector<cCarModelParts*>& locators,
                                   std::vector<cCarModelParts*>& functionals, bool& hasRetracLight)
{
    // Only the first skeleton is read. A part without one has no locators.
    if (!data || data->skeleton.getSize() == 0 || !data->skeleton[0])
        return;
    static const char* const prefixes[] = {
        "Locator_Muffler_Effect", "Locator_Muffler", "Locator_RetracL", "Locator_License",
        "Locator_MOT",            "Locator_Driver",  "Locator_Navi",    "Locator_HeadL",
        "Locator_FogL",           "Locator_TailL",
    };
    const _sSerial::_sSkeleton* skeleton = data->skeleton[0];
    for (const char* prefix : prefixes) {
        const size_t prefixLength = std::strlen(prefix);
        // "Locator_Muffler" is also the start of "Locator_Muffler_Effect", so it has to match in
        // full or the effect bones would be recorded twice. The other prefixes accept a suffix,
        // which lets one part have several locators of a kind.
        const bool exact = std::strcmp(prefix, "Locator_Muffler") == 0;
        for (int32_t b = 0; b < skeleton->bone.getSize(); ++b) {
            const _sSerial::_sBone* bone = skeleton->bone[b];
            if (!bone)
                continue;
            const char* name = bone->name.getText();
            if (std::strncmp(name, prefix, prefixLength) != 0)
                continue;
            if (exact && name[prefixLength] != '\0')
                continue;
            // Target, mounted part and parameter are user parameters 0, 1 and 3.
            if (bone->userParameter.getSize() < 4)
                continue;
            // The vector is shared by all the car's parts and its size numbers the next locator,
            // so the limit applies per car and keeps that number in its range.
            if (locators.size() >= cCarModelParts::kMAX_LOCATORS) {
                cRenderer::outputDebugString("cCarModel : locator %s dropped, %u kept\n", name,
                                             unsigned(cCarModelParts::kMAX_LOCATORS));
                continue;
            }
            // Set here and never cleared, so one such bone in any part is enough. updateLamps then
            // reports the cover movement in the state's flags.
            if (std::strcmp(name, "Locator_RetracL") == 0)
                hasRetracLight = true;
            cCarModelParts* record = new cCarModelParts();
            record->targetPartId = uint16_t(bone->userParameter[0].getValue().getS32());
            record->mountedPartId = uint16_t(bone->userParameter[1].getValue().getS32());
            record->parameter = int32_t(bone->userParameter[3].getValue().getS32());
            // The running index makes the id unique within the car. The two flags record that an
            // id ends in 0xFF and names a whole category: a target of 0x50FF is later matched by
            // the first object whose id is 0x50xx.
            uint16_t low = uint16_t(cCarModelParts::kLOCATOR_BASE + locators.size());
            if ((record->targetPartId & 0xFF) == 0xFF)
                low |= cCarModelParts::kWILD_TARGET;
            if ((record->mountedPartId & 0xFF) == 0xFF)
                low |= cCarModelParts::kWILD_MOUNTED;
            record->id = (uint32_t(carId) << 16) | low;
            std::snprintf(record->name, sizeof record->name, "%s", name);
            record->localMatrix = bone->mtxLocal;
            locators.push_back(record);
            // An ordinary mounted part needs no more than the locator;
            // completePartsLocatorDependency attaches it once all objects exist.
            if (!isFunctional(record->mountedPartId))
                continue;
            // For this id the ini file decides which functional objects come into being. They
            // receive the same locator id, so that they can be traced back to this bone.
            if (record->mountedPartId == 0xF8FF) {
                cCarPartsFuncConfig::createFunctionalObject(iniPath, functionals, low, name,
                                                            record->parameter != 0);
                continue;
            }
            cCarModelParts* functional = new cCarModelParts();
            functional->id = record->mountedPartId;
            functional->attribute = cCarModelParts::kATTR_FUNCTIONAL;
            std::snprintf(functional->name, sizeof functional->name, "Functional Object");
            // Holds the id of the locator and not of a part. createFunctionlParts and poseUpdate
            // search the locators for this value to find where the function sits.
            functional->targetPartId = low;
            functional->parameter = record->parameter;
            functional->localMatrix = _sSerial::_sMatrix34::unit;
            // The plate light is the one kind that gets a function object here. Other records keep
            // a null function, which is why users of the list test it before a call.
            if (record->mountedPartId == 0xF801) {
                auto* light = new cCarPartsFunc_NumberPlateLight();
                light->initialize(0, 0xFFFF, _sSerial::_sMatrix34::unit, storage);
                functional->function = light;
            }
            functionals.push_back(functional);
        }
    }
}

// Gives the first match in building order. As a wildcard, 0x50FF finds 0x5003; otherwise the whole
// id must be equal.
cCarObject* cCarModel::findObject(uint16_t id, bool wildcard) const
{
    for (cCarObject* object : partObjects)
        if (wildcard ? categoryOf(object->m_usPartsID) == categoryOf(id) : object->m_usPartsID == id)
            return object;
    return nullptr;
}

// Runs after all parts exist, because a locator and the part mounted on it can come from different
// parts built in either order. A locator whose mounted part is not on the car is passed over.
void cCarModel::completePartsLocatorDependency()
{
    for (const cCarModelParts* locator : locatorParts) {
        const uint16_t low = locator->partId();
        cCarObject* mounted =
            findObject(locator->mountedPartId, (low & cCarModelParts::kWILD_MOUNTED) != 0);
        if (!mounted)
            continue;
        cCarObject* parent =
            findObject(locator->targetPartId, (low & cCarModelParts::kWILD_TARGET) != 0);
        mounted->setLocator(parent, locator->localMatrix);
        mounted->setLocalMatrix(_sSerial::_sMatrix34::unit);
        // Kept with the object because it is used as an angle in degrees: how far a lamp cover
        // turns when fully open.
        mounted->m_ulLocatorValue[0] = uint32_t(locator->parameter);
        mounted->m_ulLocatorValue[1] = 0;
    }
    // Objects left without a locator stand directly on the car and get its matrix.
    for (cCarObject* object : partObjects)
        if (!object->hasLocator())
            object->entryWorldMatrix(&carMatrix);
}

void cCarModel::createFunctionlParts()
{
    // Brings the world matrices up to date after the locators were set, as the lamp positions
    // below are computed from them.
    for (cCarObject* object : partObjects)
        object->update(nullptr);
    // Taken before the loop because plate and sticker objects are appended to partObjects inside
    // it; the search for a located part should see the car's own parts alone.
    const size_t partCount = partObjects.size();
    for (cCarModelParts* record : functionalParts) {
        for (const cCarModelParts* locator : locatorParts) {
            if (locator->partId() != record->targetPartId)
                continue;
            cCarObject* located = nullptr;
            // Compares categories only, so a locator that names one variant of a part also works
            // with another: 0x5002 finds 0x5007.
            for (size_t i = 0; i < partCount && !located; ++i)
                if (categoryOf(partObjects[i]->m_usPartsID) == categoryOf(locator->targetPartId))
                    located = partObjects[i];
            if (!located)
                continue;
            const uint16_t kind = record->partId();
            // 0xF800 and 0xF801 put a number plate at the locator and 0xF802 the MOT sticker. Both
            // are ordinary part objects afterwards, with ids of their own by which
            // replaceNumberPlateTexture can find the plates.
            if (kind == 0xF800 || kind == 0xF801 || kind == 0xF802) {
                const bool sticker = kind == 0xF802;
                cCarObject* object = new cCarObject();
                object->m_usPartsID = sticker ? s_ModelFunctionalID_MOT : s_ModelFunctionalID_NUMP;
                const char* file = sticker ? cMOTTexture::getModelFileName()
                                           : cNumberPlateTexture::getModelFileName();
                // Without the file the object is still mounted and added, just with no model.
                if (_sSerial::_sSceneDatabase* data =
                        resourceStorage ? resourceStorage->getSceneDatabase(file) : nullptr) {
                    object->load(data, nullptr, nullptr);
                    object->replaceTexture(sticker ? static_cast<cPartsTexture*>(motTexture)
                                                   : numberPlateTexture);
                    if (!sticker)
                        object->setEnableClipShadow(true);
                    object->createShadowModel(shadowMapIndex);
                }
                object->setLocator(located, record->localMatrix * locator->localMatrix);
                object->setLocalMatrix(_sSerial::_sMatrix34::unit);
                partObjects.push_back(object);
            } else if (kind == 0xF810 || kind == 0xF811) {
                // A lamp on a retractable cover is placed where it shines with the cover open.
                located->setLocalMatrix(rotationX(float(located->m_ulLocatorValue[0]) * kDEGREE));
                // The cover was just turned to its full angle, say 60 degrees or 1.047 radians;
                // this update carries the turn into the world matrix read on the next line.
                // Afterwards the local matrix is set back to unit, so the car starts with closed
                // covers.
                located->update(nullptr);
                record->localMatrix = *located->getWorldMatrixPtr() * locator->localMatrix;
                if (kind == 0xF811 && record->function)
                    static_cast<cCarPartsFunc_Irradiate*>(record->function)->lightMatrix =
                        record->localMatrix;
                located->setLocalMatrix(_sSerial::_sMatrix34::unit);
            } else if (kind == 0xF812 || kind == 0xF815) {
                record->localMatrix = *located->getWorldMatrixPtr() * locator->localMatrix;
            }
        }
    }
}

// Always gives an object, empty if the file is not loaded. It gets a mirror copy here because
// onCreateBackMirrorModel walks partObjects, which does not contain it.
cCarObject* cCarModel::createStaticShadowModel()
{
    cCarObject* object = new cCarObject();
    if (_sSerial::_sSceneDatabase* data =
            resourceStorage ? resourceStorage->getSceneDatabase(s_szStaticShadowModelPath) : nullptr) {
        object->load(data, nullptr, nullptr);
        object->createBackMirrorModel();
    }
    object->m_ulSceneManagerID = kFRAME_MANAGER;
    return object;
}

void cCarModel::onCreateSubObject()
{
    // Mounting comes first, since the functional parts read the world matrices that result from
    // it. The glare and tail lamp lists further down in turn need the matrices
    // createFunctionlParts leaves in the records.
    completePartsLocatorDependency();
    createFunctionlParts();
    tireModel->modelValidCheck(shadowMapIndex, resourceStorage);
    if (_sSerial::_sSceneDatabase* data =
            resourceStorage ? resourceStorage->getSceneDatabase(s_szMirroredModelPath) : nullptr) {
        mirroredModel = new cCarObject();
        mirroredModel->load(data, nullptr, nullptr);
        mirroredModel->m_ulSceneManagerID = kSPECULAR_MANAGER;
    }
    staticShadowModel = createStaticShadowModel();
    // Copies are taken because poseUpdate overwrites the records' matrices with the current pose
    // each time. Only ids 0xF810 and 0xF812 are collected, and the colour types run in step with
    // the glare matrices.
    for (const cCarModelParts* record : functionalParts) {
        if (record->partId() == 0xF810) {
            glareColorTypes.push_back(record->parameter);
            glareMatrices.push_back(record->localMatrix);
        } else if (record->partId() == 0xF812) {
            tailLampEffectMatrices.push_back(record->localMatrix);
        }
    }
    createLightMap();
}

void cCarModel::createLightMap()
{
    // Light colour 2 selects the blue map and any other value the yellow one.
    const char* file = getLightColor() == 2 ? s_szLightMapBlueModelPath : s_szLightMapYellowModelPath;
    _sSerial::_sSceneDatabase* data = resourceStorage ? resourceStorage->getSceneDatabase(file) : nullptr;
    if (!data || data->texture.getSize() == 0)
        return;
    // Made only when there is a texture to project, so a null projectionLight later means that the
    // car throws no light map. The view angle 1.0471976 is 60 degrees in radians.
    projectionLight = new cProjectionLight();
    projectionLight->initialize(data->texture[0]);
    projectionLight->setPerspective(1.0471976f, 1.0f, 2.0f, 6.0f);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setLightMap(lightMapSlot, projectionLight->getMap());
}

// The first 0xF811 record decides for the whole car. Without one the answer is 2, which selects
// the blue files.
int32_t cCarModel::getLightColor() const
{
    for (const cCarModelParts* record : functionalParts)
        if (record->partId() == 0xF811)
            return record->parameter;
    return 2;
}

// coneLights borrows its entries from the functional records: the cones are taken down but the
// lamp objects live on, so createConeLight can fill the list again.
void cCarModel::destroyConeLight()
{
    for (cCarPartsFunc_Irradiate* cone : coneLights)
        cone->destroyConeLight();
    coneLights.clear();
}

void cCarModel::createConeLight(long weather)
{
    // The old cones go first, so the command may be posted again when the weather changes without
    // a lamp being listed twice. A weather value other than 0 picks the rain models.
    destroyConeLight();
    const bool blue = getLightColor() == 2;
    const char* file = blue ? (weather ? s_szConeBlueRainModelPath : s_szConeBlueDryModelPath)
                            : (weather ? s_szConeYellowRainModelPath : s_szConeYellowDryModelPath);
    _sSerial::_sSceneDatabase* data = resourceStorage ? resourceStorage->getSceneDatabase(file) : nullptr;
    for (cCarModelParts* record : functionalParts) {
        // A record made straight from a locator has no lamp object and so no cone.
        if (record->partId() != 0xF811 || !record->function)
            continue;
        auto* cone = static_cast<cCarPartsFunc_Irradiate*>(record->function);
        cone->createConeLight(data, shaderConfig);
        coneLights.push_back(cone);
    }
}

void cCarModel::updateProjectionLight()
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (projectionLight) {
        const _sSerial::_sMatrix34& m = carMatrix;
        // The third row of the rotation is turned by -90 degrees, which gives v = (-r.x, r.y,
        // r.z). For an unturned car r and v are both (0, 0, 1): the light then stands 6 above the
        // car and 1 ahead, and its target is 1 further ahead and 1 lower, so it looks down at 45
        // degrees.
        const _sSerial::_sVector3d r{m.m[2][0], m.m[2][1], m.m[2][2]};
        const float c = std::cos(-1.5707964f), sn = std::sin(-1.5707964f);
        const _sSerial::_sVector3d v{r.z * c + r.x * sn, r.y, r.x * c - r.z * sn};
        const _sSerial::_sVector3d eye = m.getTranslation() + _sSerial::_sVector3d{0.0f, 6.0f, 0.0f} + v;
        projectionLight->vEye = eye;
        projectionLight->vTarget = eye + _sSerial::_sVector3d{v.x, -1.0f, v.z};
        projectionLight->vUp = {0.0f, 1.0f, 0.0f};
        projectionLight->setLookAt();
        if (renderer)
            renderer->setLightmapCamera(lightMapSlot, projectionLight);
    }
    // The map goes on or off at half brightness of the headlamp fade. The renderer is told only
    // when that changes its setting.
    const bool wanted = headLightOpacity > 0.5f;
    if (renderer && renderer->isEnableProjectionLightmap(lightMapSlot) != wanted)
        renderer->setEnableProjectionLightmap(lightMapSlot, wanted);
}

bool cCarModel::isCustomMufflerOwn() const
{
    // The first object with all the bits of 0x7C00 set decides: 0x7C00 itself gives false, 0x7C03
    // true. A car without such an object gives false.
    for (const cCarObject* object : partObjects)
        if ((object->m_usPartsID & 0x7C00) == 0x7C00)
            return (object->m_usPartsID & 0xFF) != 0;
    return false;
}

void cCarModel::setEnableDrawHumanModel(bool show)
{
    // Covers the categories 0xA5 and 0xA6. The visibility flag is also read by combineCarObject,
    // so changing it does not alter an object that is already merged.
    for (cCarObject* object : partObjects)
        if (object->m_usPartsID >= 0xA500 && object->m_usPartsID <= 0xA6FF)
            object->m_bVisible = show;
}

// ---------------------------------------------------------------------------------------------
// Pose and lamps

void cCarModel::setDynamicMaterialOpacity(cCarObject* object, float brake, float head, float tail)
{
    if (!object)
        return;
    const float levels[3] = {brake, head, tail};
    // Material groups 0, 1 and 4 take the brake, head and tail levels in this order. An object
    // without an active group of that number is left alone.
    const uint32_t groups[3] = {0, 1, 4};
    for (int i = 0; i < 3; ++i)
        if (object->getDynamicGroupRef(groups[i]).active)
            object->setDynamicOpacity(groups[i], cCarTireModel::toLevel(levels[i]));
}

namespace {
float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

void cCarModel::updateLamps(cCarState* state, float dt)
{
    const bool on = (state->flags & cCarState::kFLAG_HEADLAMP) != 0;
    // The brightness moves toward on or off at separate speeds. The clamp ends the fade at 0 or 1
    // however long the frame was.
    headLightOpacity = clamp01(headLightOpacity + (on ? dt * s_fTurnOnLightVelocity
                                                      : -dt * s_fTurnOffLightVelocity));
    if (on) {
        // The opening rate runs from 0 to 1 on all cars, but the moving flag is touched only on
        // those with retractable lamps. It stays set until the rate reaches 1 on opening or 0 on
        // closing, and the test is made before the clamp below.
        retracLightOpeningRate += dt * s_fTurnOnRetracLightVelocity;
        if (hasRetracLight) {
            if (retracLightOpeningRate >= 1.0f)
                state->flags &= ~cCarState::kFLAG_POPUP_MOVING;
            else
                state->flags |= cCarState::kFLAG_POPUP_MOVING;
        }
    } else {
        retracLightOpeningRate -= dt * s_fTurnOnRetracLightVelocity;
        if (hasRetracLight) {
            if (retracLightOpeningRate > 0.0f)
                state->flags |= cCarState::kFLAG_POPUP_MOVING;
            else
                state->flags &= ~cCarState::kFLAG_POPUP_MOVING;
        }
    }
    retracLightOpeningRate = clamp01(retracLightOpeningRate);
    if (carSpec && carSpec->getLevel(cCarSpec::FOOTWORK) > 2)
        state->relativeStroke = true;

    // Braking lights the lamp fully at once. On release the level falls by the seconds passed
    // since then, added up, so the fade speeds up: at 16 ms a frame it loses 0.016, then 0.032,
    // then 0.048, and is dark on the eleventh frame.
    if (state->brake > 0.1f) {
        brakeLightLevel = 1.0f;
        brakeFadeTime = 0.0f;
    } else if (brakeLightLevel > 0.0f) {
        brakeFadeTime += dt * 0.001f;
        brakeLightLevel -= brakeFadeTime;
        if (brakeLightLevel < 0.0f) {
            brakeLightLevel = 0.0f;
            brakeFadeTime = 0.0f;
        }
    }

    // Mode 0 keeps the tail lamp dark and mode 1 follows the brake lamp. Modes 2 and 3 also follow
    // the headlamp while the brake is free. Any other mode leaves the level as it was.
    switch (tailLampMode) {
    case 0: tailLampLevel = 0.0f; return;
    case 1: tailLampLevel = brakeLightLevel; break;
    case 2:
    case 3:
        tailLampLevel = brakeLightLevel;
        if (state->brake <= 0.1f) {
            if (on) {
                tailLampLevel = headLightOpacity;
                // Remembers that the tail lamp was showing the headlamp level. After switching off
                // it then follows that fade down to 0; without the hold it would jump to the brake
                // level at once.
                tailLampHold = true;
            } else if (tailLampHold) {
                tailLampLevel = headLightOpacity;
                if (headLightOpacity == 0.0f)
                    tailLampHold = false;
            }
        }
        break;
    default: break;
    }
    tailLampLevel = clamp01(tailLampLevel);
}

// Order matters here: the car matrix first, then the lamp levels, then the parts that use both,
// and after them the functions, which sit on the world matrices of the parts.
void cCarModel::poseUpdate(cCarState* state)
{
    carMatrix = state->bodyMatrix;
    for (cCarObject* object : partObjects) {
        // The base matrix: a parentless located object starts from it. Children read their
        // parent's world matrix, the attached pose for objects without a locator.
        object->getWorldMatrix() = carMatrix;
        if (!object->hasLocator())
            object->entryWorldMatrix(&carMatrix);
    }
    updateLamps(state, float(s_pFrameStep()));

    // Null when merging is switched off or nothing has been merged, and then the parts are updated
    // one by one.
    cCarObject* combined = enableCombinedObject ? getCombinedObject(false) : nullptr;
    auto coverRotation = [this](const cCarObject* object) {
        // The full angle scaled by how far the cover is open: 60 degrees at a rate of 0.5 turns it
        // by 30.
        return rotationX(float(int32_t(object->m_ulLocatorValue[0])) * kDEGREE * retracLightOpeningRate);
    };
    if (combined) {
        // The merged parts draw from the combined objects; only the lamp covers still move alone.
        for (cCarObject* object : partObjects) {
            // Merged parts still need their matrices, as locators and functional parts are placed
            // from them below. The covers, category 0x50 on a locator, were kept out of the merge
            // and get the full update.
            if (!(object->hasLocator() && categoryOf(object->m_usPartsID) == 0x50)) {
                object->updateMatrix();
                continue;
            }
            object->setLocalMatrix(coverRotation(object));
            setDynamicMaterialOpacity(object, brakeLightLevel, headLightOpacity, tailLampLevel);
            object->update(state);
        }
        for (cCarObject* object : {combined, getCombinedObject(true)})
            if (object) {
                object->entryWorldMatrix(&carMatrix);
                setDynamicMaterialOpacity(object, brakeLightLevel, headLightOpacity, tailLampLevel);
                object->update(nullptr);
            }
    } else {
        for (cCarObject* object : partObjects) {
            setDynamicMaterialOpacity(object, brakeLightLevel, headLightOpacity, tailLampLevel);
            object->update(state);
            if (object->hasLocator() && categoryOf(object->m_usPartsID) == 0x50)
                object->setLocalMatrix(coverRotation(object));
        }
    }
    // The merged shadow is separate from the merged body objects and has to be moved with the car
    // on its own.
    if (enableCombinedObject && shadowCombiner && shadowCombiner->getCombinedObject()) {
        shadowCombiner->getCombinedObject()->entryWorldMatrix(&carMatrix);
        shadowCombiner->getCombinedObject()->update(nullptr);
    }
    tireModel->update(state);

    for (cCarModelParts* record : functionalParts) {
        const cCarModelParts* locator = nullptr;
        for (const cCarModelParts* l : locatorParts)
            if (l->partId() == record->targetPartId) {
                locator = l;
                break;
            }
        if (locator) {
            const cCarObject* located = nullptr;
            // The last four bits of the id are ignored, so variants of a part count as the same: a
            // locator for 0x5002 finds 0x5007. If no part matches, the locator is taken relative
            // to the car, and a record without a locator sits at the car's origin.
            for (const cCarObject* object : partObjects)
                if ((object->m_usPartsID & 0xFFF0) == (locator->targetPartId & 0xFFF0)) {
                    located = object;
                    break;
                }
            record->localMatrix =
                (located ? *const_cast<cCarObject*>(located)->getWorldMatrixPtr() : carMatrix) *
                locator->localMatrix;
        } else {
            record->localMatrix = carMatrix;
        }
        // Called after the matrix is stored, so the function gets this frame's position.
        if (record->function)
            record->function->update(state, record->localMatrix);
    }

    if (mirroredModel) {
        // In tail lamp modes 0 and 2 the mirrored lights show no brake light. Group 1 is set anew
        // here each time, which also undoes the zero that draw puts in for a distant car.
        const float brake = (tailLampMode == 0 || tailLampMode == 2) ? 0.0f : brakeLightLevel;
        mirroredModel->setDynamicOpacity(0, cCarTireModel::toLevel(brake));
        mirroredModel->setDynamicOpacity(1, cCarTireModel::toLevel(headLightOpacity));
        mirroredModel->update(state);
        mirroredModel->entryWorldMatrix(&carMatrix);
    }
    if (enableSpecularCamera)
        if (cRenderer* renderer = cRenderer::_pInstance) {
            _sSerial::_sVector3d p = carMatrix.getTranslation();
            p.y += s_fSpecularCameraOffsetY;
            renderer->setSpecularCameraPosition(specularMapIndex, p);
            renderer->setEnableDrawSpecularMap(specularMapIndex, enableDrawSpecularMap);
        }
    updateStaticShadowModel();
    updateProjectionLight();
}

void cCarModel::forceHeadLightOff()
{
    // Skips the fade: lamp and covers are off at once. The state's headlamp flag is not touched,
    // so while it is set the next updateLamps begins to raise the level again. Cone drawing stays
    // off until it is enabled elsewhere.
    headLightOpacity = 0.0f;
    enableDrawConeLight = false;
    if (hasRetracLight)
        retracLightOpeningRate = 0.0f;
}

bool cCarModel::computeShadowMatrix(const _sSerial::_sVector3d w[4], const _sSerial::_sVector3d& eye,
                                    _sSerial::_sMatrix34& out)
{
    // Three wheels fix a plane, so the one farthest from the viewer is left out and the shadow
    // fits best where it is seen closest.
    int far = 0;
    float farDistance = -1.0f;
    for (int i = 0; i < 4; ++i) {
        const float d = (w[i] - eye).lengthSquared();
        if (d > farDistance) {
            farDistance = d;
            far = i;
        }
    }
    // The middle of the diagonal that avoids the dropped wheel: without wheel 3 it is halfway
    // between 1 and 2, without wheel 1 between 0 and 3. It is then lowered by 0.26 from the height
    // of the wheel centres.
    _sSerial::_sVector3d centre = (far == 1 || far == 2) ? (w[0] + w[3]) * 0.5f : (w[1] + w[2]) * 0.5f;
    centre.y -= 0.26f;
    _sSerial::_sVector3d x, e;
    // x runs across the pair of wheels that is complete and e along one side, both from the three
    // remaining wheels. Without wheel 0 they are w2 - w3 and w1 - w3.
    switch (far) {
    case 0: x = w[2] - w[3]; e = w[1] - w[3]; break;
    case 1: x = w[2] - w[3]; e = w[0] - w[2]; break;
    case 2: x = w[0] - w[1]; e = w[1] - w[3]; break;
    default: x = w[0] - w[1]; e = w[0] - w[2]; break;
    }
    // Wheels in one spot, or in one line as tested below, give no plane. The function returns
    // before writing, so the caller's matrix keeps its last good value.
    if (x.lengthSquared() == 0.0f)
        return false;
    const _sSerial::_sVector3d X = x.normalized();
    const _sSerial::_sVector3d y = X.cross(e);
    if (y.lengthSquared() == 0.0f)
        return false;
    // X is kept as measured; Y is perpendicular to the plane and Z is rebuilt from the two, so the
    // axes are at right angles even when the wheels are not. They go into the columns of the
    // matrix.
    const _sSerial::_sVector3d Y = y.normalized();
    const _sSerial::_sVector3d Z = Y.cross(X);
    const _sSerial::_sVector3d axes[3] = {X, Y, Z};
    for (int c = 0; c < 3; ++c) {
        out.m[0][c] = axes[c].x;
        out.m[1][c] = axes[c].y;
        out.m[2][c] = axes[c].z;
    }
    out.setTranslation(centre);
    return true;
}

// Needs a viewer and all four wheel objects. If one of them is absent the shadow keeps the matrix
// it had. The result is written straight into the object's world matrix, after its own update.
void cCarModel::updateStaticShadowModel()
{
    if (!staticShadowModel)
        return;
    staticShadowModel->update(nullptr);
    _sSerial::_sVector3d eye, target;
    if (!getViewer(eye, target))
        return;
    _sSerial::_sVector3d wheels[4];
    for (int i = 0; i < 4; ++i) {
        const cCarObject* w = tireModel ? tireModel->getCarObject(i) : nullptr;
        if (!w)
            return;
        wheels[i] = tireModel->wheelMatrix[i].getTranslation();
    }
    computeShadowMatrix(wheels, eye, staticShadowModel->getWorldMatrix());
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool cCarModel::getViewer(_sSerial::_sVector3d& eye, _sSerial::_sVector3d& target)
{
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    const cCamera* camera = channel ? channel->getCurrent() : nullptr;
    // The outputs are left untouched on failure, which draw uses: its starting values then stay in
    // force.
    if (!camera)
        return false;
    eye = camera->position;
    target = camera->interest;
    return true;
}

bool cCarModel::isCarVisible(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target) const
{
    const _sSerial::_sVector3d d = carMatrix.getTranslation() - eye;
    // Squared lengths save the root: 9 stands for a distance of 3. A nearer car always counts as
    // visible, since part of it may reach into view from behind. Beyond that the test takes the
    // half space in front of the eye: looking along z, a car at z = -5 is out but one far to the
    // side at z = 1 is in.
    const float distance = d.lengthSquared();
    return distance <= 0.0f || distance < 9.0f || d.dot(target - eye) > 0.0f;
}

bool cCarModel::isLightConeVisible(const _sSerial::_sVector3d& eye) const
{
    return (carMatrix.getTranslation() - eye).lengthSquared() < 36.0f;
}

void cCarModel::draw(void*)
{
    // A car whose queue is not empty is not drawn at all, so a half-built one does not show. A
    // command posted later hides the car until it has been worked off.
    if (!commandQueue || commandQueue->getCommandNumber() > 0)
        return;
    // The setting is only noted when it changes and is applied here, once the build is complete.
    // combineCarObject raises the flag again because its new objects have not received the
    // setting.
    if (shadowSettingChanged) {
        for (cCarObject* object : partObjects)
            object->setEnableDrawShadow(enableDrawShadow);
        for (cCarObject* object : {getCombinedObject(false), getCombinedObject(true)})
            if (object)
                object->setEnableDrawShadow(enableDrawShadow);
        tireModel->setEnableDrawShadow(enableDrawShadow);
        shadowSettingChanged = false;
    }
    _sSerial::_sVector3d eye{0.0f, 0.0f, 0.0f}, target{0.0f, 0.0f, 1.0f};
    const bool hasViewer = getViewer(eye, target);
    const bool visible = !hasViewer || isCarVisible(eye, target);
    // A squared distance, so the threshold below and the 36 further down, meaning 6 units, are
    // squares too. Without a viewer it is measured from the world origin.
    const float distance = (carMatrix.getTranslation() - eye).lengthSquared();
    if (mirroredModel && distance > s_fMirroredLightCutoffThreshold) {
        mirroredModel->setDynamicOpacity(1, 0);
        mirroredModel->updateMaterial();
    }
    // Each drawing priority shifts the sort groups by 4, so priority 3 adds 12. All pieces of the
    // car get the same offset and keep their order among themselves.
    const uint16_t offset = uint16_t(drawingPriority * 4);
    const bool combined = enableCombinedObject && getCombinedObject(false);
    if (visible) {
        if (combined) {
            // The covers are not in the merged objects and are drawn beside them; the other parts
            // must not be drawn again.
            for (cCarObject* object : partObjects)
                if (object->hasLocator() && categoryOf(object->m_usPartsID) == 0x50) {
                    object->setEnableClipShadow(enableClipShadow);
                    object->setSortGroupOffset(offset);
                    object->draw(nullptr);
                }
            for (cCarObject* object : {getCombinedObject(false), getCombinedObject(true)})
                if (object) {
                    object->setSortGroupOffset(offset);
                    object->draw(nullptr);
                }
        } else {
            for (cCarObject* object : partObjects)
                if (object->m_bVisible) {
                    object->setSortGroupOffset(offset);
                    object->draw(nullptr);
                }
        }
        // With shadow drawing off the merged shadow may still be clipped, so the two switches are
        // handled apart.
        if (cShadowModelObject* shadow = enableCombinedObject ? shadowCombiner->getCombinedObject() : nullptr) {
            if (enableDrawShadow) {
                shadow->clip();
                shadow->draw(nullptr);
            } else if (enableClipShadow) {
                shadow->clip();
            }
        }
        tireModel->setSortGroupOffset(offset);
        tireModel->draw();
        if (enableDrawStaticShadow && staticShadowModel) {
            staticShadowModel->setSortGroupOffset(offset);
            staticShadowModel->draw(nullptr);
        }
        for (cCarModelParts* record : functionalParts)
            if (record->function && visibleId(record->partId())) {
                record->function->setSortGroupOffset(offset);
                record->function->draw();
            }
        if (mirroredModel) {
            mirroredModel->setSortGroupOffset(offset);
            mirroredModel->draw(nullptr);
        }
    }
    // The cone reaches out beyond the car, so it is still drawn within 6 units when the car itself
    // counts as out of view. Below the threshold the lamp is too dim for it.
    if (enableDrawConeLight && (visible || distance < 36.0f) &&
        headLightOpacity > s_fLightConeCutoffThreshold)
        for (cCarPartsFunc_Irradiate* cone : coneLights) {
            cone->setSortGroupOffset(offset);
            cone->drawConeLight();
        }
    // The mirror has a camera of its own and therefore its own visibility test. A car behind the
    // viewer, skipped above, can be the very one the mirror shows.
    if (!enableDrawBackMirrorModel || !mirrorVisible())
        return;
    if (combined) {
        for (cCarObject* object : partObjects)
            if (object->hasLocator() && categoryOf(object->m_usPartsID) == 0x50)
                object->drawBackMirrorModel(nullptr);
        for (cCarObject* object : {getCombinedObject(false), getCombinedObject(true)})
            if (object)
                object->drawBackMirrorModel(nullptr);
    } else {
        for (cCarObject* object : partObjects)
            if (object->m_bVisible)
                object->drawBackMirrorModel(nullptr);
    }
    tireModel->drawBackMirrorModel();
    if (enableDrawStaticShadow && staticShadowModel)
        staticShadowModel->drawBackMirrorModel(nullptr);
    if (headLightOpacity > s_fLightConeCutoffThreshold)
        for (cCarPartsFunc_Irradiate* cone : coneLights)
            cone->drawBackMirrorConeLight();
}

bool cCarModel::mirrorVisible() const
{
    const _sSceneManager* mirror = _sSceneManager::get(kBACK_MIRROR_MANAGER);
    const _sCamera* camera = mirror ? mirror->getAttachedCamera() : nullptr;
    // Without a mirror camera there is nothing to test against, and the car counts as visible.
    return !camera || isCarVisible(camera->vEye, camera->vTarget);
}

void cCarModel::setCarObjectMatrix(std::vector<cCarObject*>& objects, _sSerial::_sMatrix34& matrix)
{
    for (cCarObject* object : objects) {
        // The base matrix is set for all objects, the located ones included. Only those without a
        // locator are entered with the given matrix as their parent; the others hang on their
        // parts.
        object->getWorldMatrix() = matrix;
        if (!object->hasLocator())
            object->entryWorldMatrix(&matrix);
        object->updateMatrix();
    }
}

// Makes the materials of the parts, tyres and merged objects read shaderConfig again. It has to
// follow each change of the config, as in the two index setters below.
void cCarModel::updateAttachedMaterial()
{
    for (cCarObject* object : partObjects)
        object->updateAttachedMaterial(shaderConfig);
    if (tireModel)
        tireModel->updateAttachedMaterial(shaderConfig);
    for (cCarObject* object : {getCombinedObject(false), getCombinedObject(true)})
        if (object)
            object->updateAttachedMaterial(shaderConfig);
}

void cCarModel::onSetShadowMapIndex(unsigned char index)
{
    shadowMapIndex = index;
    // The config is changed before the materials are refreshed, or they would pick up the old
    // index. The shadow objects then go to the manager of the new index: 2 means manager 18.
    if (shaderConfig)
        shaderConfig->setS32("CAR_SHADOW_MAP_INDEX", index);
    updateAttachedMaterial();
    for (cCarObject* object : partObjects) {
        object->setShadowMapIndex(index);
        object->setSceneManagerShadow(kSHADOW_MANAGER_BASE + index);
    }
    for (cCarObject* object : {getCombinedObject(false), getCombinedObject(true)})
        if (object) {
            object->setShadowMapIndex(index);
            object->setSceneManagerShadow(kSHADOW_MANAGER_BASE + index);
        }
    if (tireModel)
        tireModel->setShadowMapIndex(index);
    if (cShadowModelObject* shadow = shadowCombiner ? shadowCombiner->getCombinedObject() : nullptr) {
        shadow->setShadowMapIndex(index);
        shadow->m_ulSceneManagerID = kSHADOW_MANAGER_BASE + index;
    }
}

void cCarModel::onSetSpecularMapIndex(unsigned char index)
{
    specularMapIndex = index;
    if (shaderConfig)
        shaderConfig->setS32("CAR_SPECULAR_MAP_INDEX", index);
    updateAttachedMaterial();
}

void cCarModel::onSetSceneManager(unsigned long sceneManager)
{
    // Applies to all parts, including those createModelObject put into kPOST_MANAGER;
    // setPostSceneManager can move these again afterwards.
    for (cCarObject* object : partObjects)
        object->m_ulSceneManagerID = uint32_t(sceneManager);
    if (tireModel)
        tireModel->setSceneManager(sceneManager);
    if (staticShadowModel)
        staticShadowModel->m_ulSceneManagerID = uint32_t(sceneManager);
}

void cCarModel::onSetBaseSortGroup(unsigned short group)
{
    // Objects have groups of their own, so they are shifted by the difference and keep their
    // order. Going from 16 to 8 the 16-bit difference 0xFFF8 is read as -8. Posting the same base
    // twice shifts nothing the second time.
    const int16_t delta = int16_t(uint16_t(group - baseSortGroup));
    for (cCarObject* object : partObjects)
        object->addSortGroup(delta);
    if (staticShadowModel)
        staticShadowModel->addSortGroup(delta);
    baseSortGroup = group;
}

bool cCarModel::onCreateBackMirrorModel()
{
    for (cCarObject* object : partObjects) {
        // Objects that already have their mirror copy are skipped, which lets the command go on
        // where the last slice stopped. One object is made before the time is looked at, so each
        // call gets further.
        if (object->hasBackMirrorModel())
            continue;
        object->createBackMirrorModel();
        if (s_pClock() - commandStart_ > 10)
            return false;
    }
    // The tyre model also works in steps and reports when it is done. It is asked at least once
    // per call.
    do {
        if (tireModel->createBackMirrorModel())
            return true;
    } while (s_pClock() - commandStart_ <= 10);
    return false;
}

// The first call only collects the textures and asks to be called again; the following ones hand
// them to the hook for about the budget each. The set removes duplicates between files. It must be
// empty when the command starts, which create sees to.
bool cCarModel::onCacheAllResourceTextures(unsigned long budgetMs)
{
    if (texturesToCache.empty()) {
        for (unsigned long d = 0; resourceStorage && d < resourceStorage->getSceneDatabaseNumber(); ++d)
            if (_sSerial::_sSceneDatabase* data = resourceStorage->getSceneDatabase(d))
                for (int32_t t = 0; t < data->texture.getSize(); ++t)
                    if (data->texture[t])
                        texturesToCache.insert(data->texture[t]);
        for (cPartsTexture* texture : {static_cast<cPartsTexture*>(numberPlateTexture),
                                       static_cast<cPartsTexture*>(motTexture)})
            if (texture && texture->getTexture())
                texturesToCache.insert(texture->getTexture());
        if (teamStickerTexture)
            texturesToCache.insert(teamStickerTexture);
        return texturesToCache.empty();
    }
    const uint32_t start = s_pClock();
    while (!texturesToCache.empty()) {
        // Taken from the end and erased once handled, so the set itself remembers what is left for
        // the next call.
        auto last = std::prev(texturesToCache.end());
        if (cModelObject::s_pCacheTextureHook)
            cModelObject::s_pCacheTextureHook(*last);
        texturesToCache.erase(last);
        if (s_pClock() - start > budgetMs)
            break;
    }
    return texturesToCache.empty();
}

namespace {

constexpr uint32_t kVERTEX_PROGRAM_NV = 0x8620;

// Draws a shape once with colour writes on alpha only: the driver then holds its programs,
// buffers and textures, and the frame shows nothing of it. The first four vertex program
// parameters get the given matrix.
void warmUpShape(const _sSerial::_sShape* shape, const float (&matrix)[16])
{
    const _sSerial::_sState* state = shape ? shape->state : nullptr;
    if (!state || !shape->displayList)
        return;
    cShaderUtility::loadState(state);
    if (state->shader)
        _sRender::loadShader(state->shader, 0);
    if (const cShaderState* constants = cShaderGroup::getShaderState(state)) {
        constants->loadVertexShaderConst();
        constants->loadPixelShaderConst();
    }
    // Set after the shader constants above, so that these cannot replace the matrix the shape is
    // drawn with.
    if (_sGpuProgram::ProgramParametersProc parameters = _sGpuProgram::nvProgramParameters())
        parameters(kVERTEX_PROGRAM_NV, 0, 4, matrix);
    _sRender::setColorMask(false, false, false, true);
    _sRender::loadDisplayList(shape->displayList, nullptr);
    // Put back right away, as all later drawing would otherwise write nothing but alpha.
    _sRender::setColorMask(true, true, true, true);
}

} // namespace

// Works like the texture command: the first call collects and later calls draw for about the
// budget. The shapes are collected anew for each posted command, so a car that has been repainted
// is warmed up with its new materials.
bool cCarModel::onCacheAllResourceShapes(unsigned long budgetMs)
{
    if (shapesToCache.empty()) {
        for (const cCarObject* object : partObjects)
            object->enumCurrentShape(shapesToCache);
        return shapesToCache.empty();
    }
    // Scales x, y and z to a tenth. It takes the place of the camera matrix for this drawing.
    static constexpr float kTENTH[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1.0f};
    cPostEffect::setRenderTarget(nullptr, false, true);
    const uint32_t start = s_pClock();
    while (!shapesToCache.empty()) {
        auto last = std::prev(shapesToCache.end());
        warmUpShape(*last, kTENTH);
        shapesToCache.erase(last);
        if (s_pClock() - start > budgetMs)
            break;
    }
    return shapesToCache.empty();
}

// ---------------------------------------------------------------------------------------------
// Combining

cCarObject* cCarModel::getCombinedObject(bool post) const
{
    const cCarObjectCombiner* combiner = post ? postCombiner : mainCombiner;
    return combiner ? combiner->combinedObject : nullptr;
}

bool cCarModel::combineCarObject(cTextureCombiner* textureCombiner)
{
    // Merging needs the finished parts, so it is refused until the build is done and the queue
    // empty. The caller has to try again on false.
    if (loadingState != kLOADING_STATE_LOADED || getUnprocessedCommandNumber() > 0 || !mainCombiner)
        return false;
    // The parts are put at the origin for the time of the merge, so the merged geometry is in car
    // space and a single matrix can move it afterwards.
    _sSerial::_sMatrix34 identity = _sSerial::_sMatrix34::unit;
    setCarObjectMatrix(partObjects, identity);
    // Clears what an earlier merge left, sources and objects alike, so the merge can be repeated
    // after a part or its visibility changes.
    mainCombiner->destroy();
    postCombiner->destroy();
    shadowCombiner->destroy();

    for (cCarObject* object : partObjects) {
        if (!object->m_bVisible || !object->getSceneDatabase())
            continue;
        const uint8_t category = categoryOf(object->m_usPartsID);
        // Covers move against the body and would be frozen in place by merging, so they stay
        // single.
        if (object->hasLocator() && category == 0x50)
            continue;
        std::set<_sSerial::_sShapeHeader*> headers;
        object->enumCurrentShapeHeader(headers);
        // The sources keep this pointer and not a copy, so the parts must stay at the origin until
        // all the combine calls below are through.
        _sSerial::_sMatrix34* world = object->getWorldMatrixPtr();
        const uint16_t group = object->getSortGroup();
        for (_sSerial::_sShapeHeader* header : headers) {
            const uint32_t n = uint32_t(std::max(header->shape.getSize(), 0));
            auto one = [&](cCarObjectCombiner* to, uint32_t first, uint32_t count) {
                to->sources.push_back({header, first, count, world, group});
            };
            // Splits the shapes between an ordinary and a post object. Stickers and decals go to
            // post as a whole, windows and roofs shape by shape with just the named glass in post,
            // and other categories stay in the main object.
            switch (category) {
            case s_ucWindowPartsCategoryID:
            case s_ucRoofPartsCategoryID:
                for (uint32_t i = 0; i < n; ++i) {
                    const _sSerial::_sShape* shape = header->shape[int32_t(i)];
                    const bool glass = isTranslucent(shape) && (std::strstr(shape->name.getText(), "WIN_glass") ||
                                                                std::strstr(shape->name.getText(), "TP_winshield"));
                    one(glass ? postCombiner : mainCombiner, i, 1);
                }
                break;
            case s_ucStickerPartsCategoryID:
            case s_ucDecalPartsCategoryID:
                one(postCombiner, 0, n);
                break;
            case s_ucDoorVisorCategoryID: {
                // Counts on a visor's translucent shapes standing last in the header: with 5
                // shapes of which 2 are translucent, 0 to 2 go to the main object and 3 and 4 to
                // post.
                const uint32_t t = std::min(translucentCount(header), n);
                for (uint32_t i = 0; i < n; ++i)
                    one(i < n - t ? mainCombiner : postCombiner, i, 1);
                break;
            }
            default:
                one(mainCombiner, 0, n);
                break;
            }
            // The shadow takes all the shapes in one piece, whichever object they are drawn in.
            shadowCombiner->sources.push_back({header, 0, n, world, group});
        }
    }

    mainCombiner->dump();
    mainCombiner->combine(shaderConfig, textureCombiner);
    if (cCarObject* combined = mainCombiner->combinedObject) {
        combined->entryWorldMatrix(&carMatrix);
        combined->createBackMirrorModel();
        combined->setSortGroup(10);
    }
    // A car without glass or stickers has no post sources, and getCombinedObject(true) then gives
    // null, which its users test for.
    if (!postCombiner->sources.empty()) {
        postCombiner->dump();
        postCombiner->combine(shaderConfig, textureCombiner);
        if (cCarObject* combined = postCombiner->combinedObject) {
            combined->entryWorldMatrix(&carMatrix);
            combined->createBackMirrorModel();
            combined->m_ulSceneManagerID = kPOST_MANAGER;
            // The merged object has one sort group, that of the windows, for all the parts that
            // had groups of their own before.
            combined->setSortGroup(0x200B);
        }
    }
    if (shadowCombiner->combine(shaderConfig)) {
        cShadowModelObject* shadow = shadowCombiner->getCombinedObject();
        shadow->entryWorldMatrix(&carMatrix);
        shadow->m_ulSceneManagerID = kSHADOW_MANAGER_BASE + shadowMapIndex;
        shadow->setShadowMapIndex(shadowMapIndex);
    }
    // Brings the parts back to the car's pose and hands them carMatrix again, so that none is left
    // with the address of the local identity matrix.
    setCarObjectMatrix(partObjects, carMatrix);
    tireModel->combineShadowObject(shaderConfig, shadowMapIndex);
    tireModel->setEnableCombinedShadowObject(true);
    shadowSettingChanged = true;
    return true;
}

void cCarModel::enumShape(std::set<_sSerial::_sShape*>& shapes) const
{
    for (const cCarObject* object : partObjects)
        object->enumCurrentShape(shapes);
    // The tyre objects are kept by tireModel and have to be added on their own.
    for (int i = 0; tireModel && i < tireModel->getCarObjectNumber(); ++i)
        if (const cCarObject* object = tireModel->getCarObject(i))
            object->enumCurrentShape(shapes);
}

// Warms up the car as it is drawn after merging. Unlike the two cache commands it has no budget
// and does all the shapes in one call, so it belongs in a loading phase and not in a running
// frame.
void cCarModel::cacheCombinedShapes()
{
    std::set<_sSerial::_sShape*> shapes;
    // The set removes shapes found through more than one object, so each is drawn once.
    for (const cCarObject* object : {getCombinedObject(false), getCombinedObject(true), staticShadowModel})
        if (object)
            object->enumCurrentShape(shapes);
    for (const cCarObject* object : partObjects)
        if (object->m_bVisible)
            object->enumCurrentShape(shapes);
    for (int i = 0; tireModel && i < tireModel->getCarObjectNumber(); ++i)
        if (const cCarObject* object = tireModel->getCarObject(i))
            object->enumCurrentShape(shapes);
    const _sSceneManager* frame = _sSceneManager::get(kFRAME_MANAGER);
    // Drawn into the frame manager's own buffer if it has one, otherwise into the default target.
    cPostEffect::setRenderTarget(frame ? frame->getFrameBuffer() : nullptr, false, true);
    static constexpr float kIDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const _sSerial::_sShape* shape : shapes) {
        const _sSerial::_sState* state = shape->state;
        for (int32_t t = 0; state && cModelObject::s_pCacheTextureHook && t < state->texture.getSize(); ++t)
            if (state->texture[t])
                cModelObject::s_pCacheTextureHook(state->texture[t]);
        warmUpShape(shape, kIDENTITY);
    }
}

void cCarModel::setPostSceneManager(unsigned long sceneManager)
{
    for (cCarObject* object : partObjects) {
        const uint8_t category = categoryOf(object->m_usPartsID);
        bool moves = category == s_ucWindowPartsCategoryID || category == s_ucStickerPartsCategoryID ||
                     category == s_ucDecalPartsCategoryID || category == s_ucDoorVisorCategoryID;
        // A roof moves only if one of its shapes is a translucent windshield, the same test that
        // put it in the post manager when it was built.
        if (category == s_ucRoofPartsCategoryID) {
            std::set<_sSerial::_sShapeHeader*> headers;
            object->enumCurrentShapeHeader(headers);
            for (const _sSerial::_sShapeHeader* header : headers)
                moves = moves || hasTranslucentNamed(header, "TP_winshield");
        }
        if (moves)
            object->m_ulSceneManagerID = uint32_t(sceneManager);
    }
    if (cCarObject* post = getCombinedObject(true))
        post->m_ulSceneManagerID = uint32_t(sceneManager);
}

void cCarModel::setStaticShadowDepthBias(signed char bias, float rate, float slope)
{
    if (!staticShadowModel)
        return;
    std::set<_sSerial::_sState*> materials;
    // The bias belongs to the materials and not to the object, so each material the shadow model
    // currently uses is changed.
    staticShadowModel->enumCurrentMaterial(materials);
    for (_sSerial::_sState* material : materials) {
        material->depthBias = bias;
        material->depthBiasRate = rate;
        material->depthBiasSlope = slope;
    }
}

// ---------------------------------------------------------------------------------------------
// Colours, plate and sticker

void cCarModel::onCreateColorMaterial(unsigned long colorIndex)
{
    char path[kPATH_SIZE];
    if (!carSpec || !resourceStorage ||
        !getBodyColorResourceName(carSpec->carId, long(colorIndex), path, sizeof path))
        return;
    _sSerial::_sSceneDatabase* data = resourceStorage->getSceneDatabase(path);
    if (!data)
        return;
    // Reached only with the data in hand: the lookup creates the map entry, and after a failure a
    // null entry would be left for onPaintColor to find. An existing material of the same colour
    // is freed and made anew.
    cMaterial*& slot = colorMaterials[uint32_t(colorIndex)];
    if (slot) {
        slot->destroy();
        delete slot;
    }
    slot = new cMaterial();
    slot->load(data, shaderConfig);
}

void cCarModel::onPaintColor(unsigned long colorIndex)
{
    auto found = colorMaterials.find(uint32_t(colorIndex));
    // A colour without a material leaves the present paint as it is and does not reset it.
    if (found == colorMaterials.end())
        return;
    // Back to the parts' own materials first, so the new colour is laid over those and not over
    // the previous paint.
    resetMaterial();
    for (cCarObject* object : partObjects)
        object->setMaterial(found->second);
}

void cCarModel::resetMaterial()
{
    for (cCarObject* object : partObjects)
        object->resetMaterial();
}

void cCarModel::destroyMaterial()
{
    // Parts may still be painted with these, so they have to be gone or reset before; destroy
    // deletes the part objects first.
    for (auto& [index, material] : colorMaterials) {
        material->destroy();
        delete material;
    }
    colorMaterials.clear();
}

void cCarModel::onCreateNumberPlateTexture()
{
    // Runs after the wait for the files and before the plate objects are made, which take this
    // texture over. carSpec is used untested because create posts the command for a known car
    // only.
    numberPlateTexture = new cNumberPlateTexture();
    numberPlateTexture->initialize(resourceStorage, &carSpec->plate, carSpec->carFlag);
}

void cCarModel::onCreateMOTTexture()
{
    motTexture = new cMOTTexture();
    motTexture->initialize(resourceStorage, &carSpec->plate, carSpec->carFlag);
}

void cCarModel::updateNumberPlate()
{
    // Reads the plate data from the set-up again, so the caller changes carSpec first and then
    // posts the command.
    if (numberPlateTexture && carSpec)
        numberPlateTexture->reinitialize(&carSpec->plate, carSpec->carFlag);
}

void cCarModel::replaceNumberPlateTexture(cPartsTexture* texture)
{
    // The texture given is only shown and not taken over: destroy frees the model's own plate
    // texture, so the caller keeps the other one alive while it is in use.
    for (cCarObject* object : partObjects)
        if (object->m_usPartsID == s_ModelFunctionalID_NUMP)
            object->replaceTexture(texture);
}

void cCarModel::resetNumberPlateTexture()
{
    replaceNumberPlateTexture(numberPlateTexture);
}

bool cCarModel::replaceTeamSticker(_sSerial::_sSceneDatabase* data, _sSerial::_sTexture* sticker)
{
    if (!data || !sticker)
        return false;
    _sSerial::_sTexture* dummy = nullptr;
    for (int32_t t = 0; t < data->texture.getSize() && !dummy; ++t)
        if (data->texture[t] && std::strcmp(data->texture[t]->name.getText(), kTEAM_STICKER_DUMMY) == 0)
            dummy = data->texture[t];
    if (!dummy)
        return false;
    // Changes the states in the scene data itself, so the sticker shows on whatever is loaded from
    // that data afterwards.
    for (int32_t s = 0; s < data->state.getSize(); ++s) {
        _sSerial::_sState* state = data->state[s];
        for (int32_t i = 0; state && i < state->texture.getSize(); ++i)
            if (state->texture[i] == dummy)
                state->texture.setItem(i, sticker);
    }
    return true;
}

// Queued before the parts are created, so the sticker part is loaded from data that already names
// the team's texture. A car without the part, or a storage without its file, simply gets no
// sticker.
void cCarModel::onCreateUserTeamSticker()
{
    const cCarDB* db = database();
    if (!db || !carSpec)
        return;
    const cCarParts* part = db->getPartsByID(carSpec->carId, s_usUserTeamStickerPartsID);
    if (!part)
        return;
    replaceTeamSticker(getPartDatabase(part->stem, "efo"), teamStickerTexture);
}
