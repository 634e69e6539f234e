// Loading and creation of the course model: the model set chosen by the course code, its files
// loaded in the background, the parts made from them, the blenders read from the set's
// settings, and everything freed again in one order.
#include "course/model/cCourseModel.h"

#include <cstring>
#include <set>

#include "app/cPathUtil.h"
#include "course/cCourseModelHooks.h"
#include "course/cPathModelIndexer.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cNavimapHooks.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sState.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/objects/cCourseObject.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderGroupManager.h"

cNavimapHooks g_navimapHooks = {};

namespace {

uint32_t engineClock()
{
    return _sSystem::getTime();
}

const char* textOf(const char* text)
{
    return text ? text : "";
}

// The slots the storage loads; "MiddleModelData", the maps of the renderer and the blender
// settings are not scene databases of the model.
constexpr int32_t kLOADED_SLOTS[] = {
    cCourseModel::kSLOT_MODEL,    cCourseModel::kSLOT_LOWEST,       cCourseModel::kSLOT_MOUNTAIN,
    cCourseModel::kSLOT_DETAILED_SKY, cCourseModel::kSLOT_SPECULAR,
    cCourseModel::kSLOT_SPECULAR_SKY, cCourseModel::kSLOT_MIRRORED,
    cCourseModel::kSLOT_MIRRORED_SKY, cCourseModel::kSLOT_TREE,  cCourseModel::kSLOT_GALLERY,
    cCourseModel::kSLOT_GAMMA_MAP};

// Sort groups of the parts.
constexpr uint16_t kSORT_NORMAL = 4096;
constexpr uint16_t kSORT_NORMAL_LOWEST = 4396;
constexpr uint16_t kSORT_MIRRORED = 4097;
constexpr uint16_t kSORT_MIRRORED_SKY = 4098;
constexpr uint16_t kSORT_SPECULAR = 4099;
constexpr uint16_t kSORT_SPECULAR_SKY = 4100;
constexpr uint16_t kSORT_MOUNTAIN_BM = 4296;
constexpr uint16_t kSORT_BACK_MIRROR_SKY = 4396;
constexpr uint16_t kSORT_MOUNTAIN = 4496;
constexpr uint16_t kSORT_SKY = 4596;

template <class T>
void deleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

void destroyObject(cCourseObject*& object)
{
    if (!object)
        return;
    object->destroy();
    deleteAndClear(object);
}

cCourseModel* createModel(const cCourseData* record, cPathUtil* centrePath, cPathUtil** treePaths,
                          unsigned long code, long startPoint, bool withNavimap)
{
    auto* model = new cCourseModel();
    model->initialize(record, centrePath, treePaths, code, startPoint, withNavimap);
    return model;
}

bool pollModel(cCourseModel* model)
{
    return model->createPolling();
}

void deleteModel(cCourseModel* model)
{
    delete model; // the destructor destroys
}

} // namespace

void cCourseModel::installHooks()
{
    g_courseModelHooks.pCreate = &createModel;
    g_courseModelHooks.pCreatePolling = &pollModel;
    g_courseModelHooks.pDelete = &deleteModel;
}

void cCourseModel::uninstallHooks()
{
    g_courseModelHooks = cCourseModelHooks();
}

cCourseModel::Clock cCourseModel::s_pClock = &engineClock;
bool cCourseModel::bBlockingLoadResourse = false;

// ---- cResourceStorageCrs ----

bool cResourceStorageCrs::attachShaderGroup(_sSerial::_sSceneDatabase* database,
                                            const cShaderConfig* config, const char*)
{
    if (!database)
        return false;
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (int s = 0; s < database->state.getSize(); ++s) {
        _sSerial::_sState* state = database->state[s];
        if (!state || !groups)
            continue;
        if (!groups->getShaderGroupByName(textOf(state->shaderName.getText()))) {
            cRenderer::outputDebugString("モデル[%s]内に無効な名前[%s]のシェーダが存在する\n",
                                         textOf(database->name.getText()),
                                         textOf(state->shaderName.getText()));
            state->shaderName.set(kFALLBACK_GROUP);
            // The program data cached for the old group would outlive its name.
            groups->detachShaderGroup(state);
        }
        groups->attachShaderGroup(state, config);
        _apAttachedState.push_back(state);
    }
    for (int t = 0; t < database->texture.getSize(); ++t)
        cRenderer::cacheTexture(database->texture[t]);
    return true;
}

void cResourceStorageCrs::detachAttachedStates()
{
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        for (_sSerial::_sState* state : _apAttachedState)
            groups->detachShaderGroup(state);
    _apAttachedState.clear();
}

// ---- Helpers ----

uint32_t cCourseModel::blockIndex(unsigned long code)
{
    const uint32_t weather = (code >> 24) & 15u;
    const uint32_t time = (code >> 20) & 15u;
    // Only 0 and 1 name a block; a larger nibble would index past the four.
    return (weather == 1 ? 1u : 0u) + 2u * (time == 1 ? 1u : 0u);
}

std::string cCourseModel::redirect(const char* name, const char* volume)
{
    const std::string text = textOf(name);
    if (!volume || !*volume)
        return text;
    // The "./data/" prefix goes; a name of seven characters or fewer goes whole.
    return std::string(volume) + ":" + (text.size() < 8 ? std::string() : text.substr(7));
}

const char* cCourseModel::archiveVolume()
{
    const cCourseDB* db = cCourseDB::_pInstance;
    return db && db->archiveVolumeName[0] ? db->archiveVolumeName : nullptr;
}

cShaderParamBlender* cCourseModel::deserializeBlender(const cCourseModelSet& block,
                                                      unsigned long pointCount, bool demo)
{
    const int32_t first = demo ? kSLOT_DEMO_BLENDER : kSLOT_RACE_BLENDER;
    const char* setting = block.files[first];
    if (!setting[0])
        return nullptr;
    auto* blender = new cShaderParamBlender();
    // The settings are host files (the shader groups read them so): their names are not
    // redirected. A blender whose setting file does not read is not kept: used uninitialised it
    // would blend between zeroed sets every frame.
    if (!blender->deserialize(setting)) {
        cRenderer::outputDebugString("course model: blender \"%s\" not read\n", setting);
        delete blender;
        return nullptr;
    }
    // Record order: light scattering, car fog, effect, character for slot 0, then for slot 1.
    const auto file = [&](int k) { return block.files[first + 1 + k]; };
    blender->initialize(blender->getBeginPathPoint(), blender->getEndPathPoint(), pointCount,
                        file(0), file(4), file(1), file(5), file(2), file(6), file(3), file(7));
    return blender;
}

// ---- Life cycle ----

cCourseModel::cCourseModel() = default;

cCourseModel::~cCourseModel()
{
    destroy();
}

const cCourseModelSet* cCourseModel::block() const
{
    return _pCourseData ? &_pCourseData->modelSets[m_uBlock] : nullptr;
}

const char* cCourseModel::slotName(int32_t slot) const
{
    const cCourseModelSet* set = block();
    return set ? set->files[slot] : "";
}

_sSerial::_sSceneDatabase* cCourseModel::slotDatabase(int32_t slot) const
{
    return getSceneDatabase(slotName(slot));
}

_sSerial::_sSceneDatabase* cCourseModel::getSceneDatabase(const char* name) const
{
    if (!name || !*name || !_pResourceStorage)
        return nullptr;
    return _pResourceStorage->getSceneDatabase(redirect(name, archiveVolume()).c_str());
}

void cCourseModel::applyBlender(cShaderParamBlender* blender) const
{
    // By night the blender leaves the light vectors alone.
    blender->setParamToShader(_nTime != 1, _bEnableBlendSorvelShader);
}

void cCourseModel::initialize(const cCourseData* record, cPathUtil* centrePath,
                              cPathUtil** treePaths, unsigned long code, long startPathPoint,
                              bool withNavimap)
{
    // A second initialise starts over rather than leak the first one's storage and parts.
    if (_pResourceStorage || _pShaderConfig)
        destroy();
    _pCourseData = record;
    _pCenterPath = centrePath;
    _ppTreePath = treePaths;
    _nCurrentPathPoint = _anSpecularPathPoint[0] = _anSpecularPathPoint[1] =
        int32_t(startPathPoint);
    _nDirection = 1 - 2 * int32_t((code >> 28) & 15u);
    _nWeather = int32_t((code >> 24) & 15u);
    _nTime = int32_t((code >> 20) & 15u);
    m_uBlock = blockIndex(code);
    if (!record)
        return;
    const cCourseModelSet& set = record->modelSets[m_uBlock];
    const char* volume = archiveVolume();

    // Distinct names in byte-wise order: a file named twice is loaded once.
    std::set<std::string> names;
    for (int32_t slot : kLOADED_SLOTS)
        if (set.files[slot][0])
            names.insert(set.files[slot]);
    cResourceList list;
    for (const std::string& name : names)
        list.appendFile(redirect(name.c_str(), volume).c_str(), cResourceList::kTYPE_UNKNOWN);
    _pResourceStorage = new cResourceStorageCrs();
    for (unsigned long i = 0; i < list.getResourceNumber(); ++i)
        _pResourceStorage->_astrFile.push_back(list.getResourceName(i));
    _pResourceStorage->initialize(&list);
    list.destroy();
    _pResourceStorage->load(bBlockingLoadResourse);

    if (centrePath && record->modelIndexData[0]) {
        _pPathModelIndexer = new cPathModelIndexer();
        _pPathModelIndexer->initialize((unsigned long)centrePath->pointCount,
                                       record->modelIndexData);
    }

    _pShaderConfig = new cShaderConfig();
    if (_nTime == 1)
        _pShaderConfig->setS32("COURSE_NIGHT", 1);
    if (_nWeather == 1)
        _pShaderConfig->setS32("COURSE_RAIN", 1);

    if (centrePath) {
        const unsigned long points = (unsigned long)(centrePath->pointCount);
        _apspb[kSHADER_PARAM_BLENDER_RACE] = deserializeBlender(set, points, false);
        _apspb[kSHADER_PARAM_BLENDER_DEMO] = deserializeBlender(set, points, true);
    }
    _pspbCurrent = _apspb[kSHADER_PARAM_BLENDER_RACE];
    if (_pspbCurrent) {
        _pspbCurrent->update(_pspbCurrent->getBeginPathPoint());
        applyBlender(_pspbCurrent);
    }

    _nDrawMode = _nDirection == 1 ? cCourseObjectEx::kDRAW_MODE_3 : cCourseObjectEx::kDRAW_MODE_2;

    if (withNavimap && g_navimapHooks.pCreate)
        _pNavimap = g_navimapHooks.pCreate(redirect(record->naviMap, volume).c_str());
    setEnableCulling(true);
}

bool cCourseModel::createPolling()
{
    if (_bCreated)
        return true;
    const uint32_t start = s_pClock();
    bool done = false;
    while (!(done = createPollingSub(kCREATE_STEP)))
        if (uint32_t(s_pClock() - start) > kCREATE_FRAME_MS)
            return false;
    _bCreated = true;
    // The GL copies stay; the main-memory copies are no longer needed.
    for (const std::string& name : _pResourceStorage ? _pResourceStorage->_astrFile
                                                     : std::vector<std::string>())
        if (_sSerial::_sSceneDatabase* db = _pResourceStorage->getSceneDatabase(name.c_str())) {
            db->deleteTextureFile();
            db->deleteVertexArray();
        }
    return false;
}

bool cCourseModel::createPollingSub(unsigned long step)
{
    if (_bCreated)
        return true;
    if (_pResourceStorage && !_pResourceStorage->isCompletedLoad()) {
        _pResourceStorage->updateLoadingState(step);
        if (_pResourceStorage->isCompletedLoad())
            _pResourceStorage->completeDependency();
        return false;
    }
    if (!_bPostLoaded) {
        initialize_postLoaded();
        _bPostLoaded = true;
        setEnableCulling(_bEnableCulling);
        return false;
    }
    for (cCourseObjectEx* set : {_pcoMountain, _pcoMountainBM, _pcoNormal, _pcoNormalBM})
        if (set && !set->createPolling())
            return false;
    return pollTrees();
}

void cCourseModel::initialize_postLoaded()
{
    if (!_pCourseData || !_pResourceStorage)
        return;
    const cCourseData& record = *_pCourseData;
    const long courseId = record.number;
    const cCourseObject::COURSE_TYPE type = record.courseType;
    cResourceStorageCrs& storage = *_pResourceStorage;
    _sSerial::_sSceneDatabase* model = slotDatabase(kSLOT_MODEL);
    _sSerial::_sSceneDatabase* lowest = slotDatabase(kSLOT_LOWEST);
    _sSerial::_sSceneDatabase* mountain = slotDatabase(kSLOT_MOUNTAIN);
    const auto makeObject = [&](uint32_t manager) {
        auto* object = new cCourseObject(courseId, type);
        object->m_ulSceneManagerID = manager;
        return object;
    };

    // The road and its surroundings, near and far.
    const auto makeNormal = [&](uint32_t manager, uint16_t lowestGroup) {
        auto* set = new cCourseObjectEx(manager);
        set->aArgs.push_back({model, kSORT_NORMAL, 0});
        set->pShaderConfig = _pShaderConfig;
        if (lowest)
            set->aArgs.push_back({lowest, lowestGroup, 1});
        set->initializeVisibleManager(_pCenterPath, _ppTreePath, slotName(kSLOT_MODEL),
                                      slotName(kSLOT_LOWEST), model, mountain);
        return set;
    };
    if (model)
        _pcoNormal = makeNormal(cRenderer::kSCENE_MANAGER_FRAME, kSORT_NORMAL_LOWEST);

    if (_nTime == 0 && _pcoNormal) {
        _pscoShadow = new cShadowCourseObject(courseId, type);
        _pscoShadow->m_ulSceneManagerID = cRenderer::kSCENE_MANAGER_PROJECTIVESHADOWMAP_0;
        _pscoShadow->load(model, _pShaderConfig, nullptr);
        _pscoShadow->setSortGroup(kSORT_NORMAL);
    }

    if (_sSerial::_sSceneDatabase* sky = slotDatabase(kSLOT_DETAILED_SKY)) {
        storage.attachShaderGroup(sky, _pShaderConfig, nullptr);
        _pcoDetailedSky = makeObject(cRenderer::kSCENE_MANAGER_FRAME);
        _pcoDetailedSky->load(sky, nullptr, nullptr);
        _pcoDetailedSky->setEnableTrackCamera(true);
        _pcoDetailedSky->setSortGroup(kSORT_SKY);
        _pcoDetailedSky->setDepthBias(0, 1.0f);
    }

    char errorGroup[] = "courseError";
    _pcoSpecular = makeObject(cRenderer::kSCENE_MANAGER_SPECULARMAP_0);
    if (_sSerial::_sSceneDatabase* specular = slotDatabase(kSLOT_SPECULAR)) {
        storage.attachShaderGroup(specular, _pShaderConfig, nullptr);
        _pcoSpecular->load(specular, _pShaderConfig, errorGroup);
        _pcoSpecular->setSortGroup(kSORT_SPECULAR);
    }

    if (_sSerial::_sSceneDatabase* sky = slotDatabase(kSLOT_SPECULAR_SKY)) {
        storage.attachShaderGroup(sky, _pShaderConfig, nullptr);
        const uint32_t managers[2] = {cRenderer::kSCENE_MANAGER_SPECULARMAP_0,
                                      cRenderer::kSCENE_MANAGER_SPECULARMAP_1};
        for (int k = 0; k < 2; ++k) {
            _apcoSpecularSky[k] = makeObject(managers[k]);
            _apcoSpecularSky[k]->load(sky, _pShaderConfig, errorGroup);
            _apcoSpecularSky[k]->setEnableTrackCamera(true);
            _apcoSpecularSky[k]->setSortGroup(kSORT_SPECULAR_SKY);
        }
    }

    if (_sSerial::_sSceneDatabase* mirrored = slotDatabase(kSLOT_MIRRORED)) {
        storage.attachShaderGroup(mirrored, _pShaderConfig, nullptr);
        _pcoMirrored = makeObject(cRenderer::kSCENE_MANAGER_COURSESPECULARMAP);
        _pcoMirrored->load(mirrored, nullptr, nullptr);
        _pcoMirrored->setSortGroup(kSORT_MIRRORED);
    }
    if (_sSerial::_sSceneDatabase* sky = slotDatabase(kSLOT_MIRRORED_SKY)) {
        storage.attachShaderGroup(sky, _pShaderConfig, nullptr);
        _pcoMirroredSky = makeObject(cRenderer::kSCENE_MANAGER_COURSESPECULARMAP);
        _pcoMirroredSky->load(sky, _pShaderConfig, nullptr);
        _pcoMirroredSky->setEnableTrackCamera(true);
        _pcoMirroredSky->setSortGroup(kSORT_MIRRORED_SKY);
    }

    if (mountain) {
        _pcoMountain = new cCourseObjectEx(cRenderer::kSCENE_MANAGER_FRAME);
        _pcoMountain->aArgs.push_back({mountain, kSORT_MOUNTAIN, 0});
        _pcoMountain->pShaderConfig = _pShaderConfig;
        _pcoMountainBM = new cCourseObjectEx(cRenderer::kSCENE_MANAGER_BACKMIRROR);
        _pcoMountainBM->aArgs.push_back({mountain, kSORT_MOUNTAIN_BM, 0});
        _pcoMountainBM->pShaderConfig = _pShaderConfig;
        _pcoMountainBM->bSwapCullMode = true;
    }

    if (model) {
        _pcoNormalBM = makeNormal(cRenderer::kSCENE_MANAGER_BACKMIRROR, kSORT_NORMAL);
        _pcoNormalBM->cullParam.fFarClip = kBACK_MIRROR_FAR;
        _pcoNormalBM->bSwapCullMode = true;
    }

    if (_sSerial::_sSceneDatabase* sky = slotDatabase(kSLOT_DETAILED_SKY)) {
        _pcoBackMirrorSky = makeObject(cRenderer::kSCENE_MANAGER_BACKMIRROR);
        _pcoBackMirrorSky->load(sky, nullptr, nullptr);
        _pcoBackMirrorSky->cloneMaterial(_pShaderConfig);
        _pcoBackMirrorSky->setEnableTrackCamera(true);
        _pcoBackMirrorSky->setSortGroup(kSORT_BACK_MIRROR_SKY);
        _pcoBackMirrorSky->setDepthBias(0, 1.0f);
        _pcoBackMirrorSky->inverseBackFaceCulling();
    }

    createTrees();
    createGallery();

    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer && record.modelSets[m_uBlock].files[kSLOT_DIFFUSE_MAP][0])
        renderer->loadDiffuseMap(
            redirect(record.modelSets[m_uBlock].files[kSLOT_DIFFUSE_MAP], archiveVolume()).c_str(),
            0);
    if (_sSerial::_sSceneDatabase* gamma = slotDatabase(kSLOT_GAMMA_MAP)) {
        _psbGammaMap = gamma;
        if (renderer && gamma->getTexture(0))
            renderer->setGammaMap(gamma->getTexture(0));
    }
    if (renderer)
        renderer->setEnableSunGammaControl(_nTime == 0 && _nWeather == 0);
}

void cCourseModel::destroy()
{
    if (_pNavimap) {
        if (g_navimapHooks.pDelete)
            g_navimapHooks.pDelete(_pNavimap);
        _pNavimap = nullptr;
    }
    for (cShaderParamBlender*& blender : _apspb) {
        if (blender)
            blender->destroy();
        deleteAndClear(blender);
    }
    _pspbCurrent = nullptr;
    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer && _psbGammaMap)
        renderer->resetGammaMap();
    _psbGammaMap = nullptr;
    if (_pPathModelIndexer)
        _pPathModelIndexer->destroy();
    deleteAndClear(_pPathModelIndexer);
    destroyTrees();
    destroyGallery();
    deleteAndClear(_pcoNormal);
    deleteAndClear(_pcoNormalBM);
    destroyObject(_apcoSpecularSky[0]);
    destroyObject(_apcoSpecularSky[1]);
    destroyObject(_pcoBackMirrorSky);
    destroyObject(_pcoMirroredSky);
    destroyObject(_pcoMirrored);
    deleteAndClear(_pcoMountain);
    deleteAndClear(_pcoMountainBM);
    destroyObject(_pcoSpecular);
    destroyObject(_pcoDetailedSky);
    destroyObject(_pscoShadow);
    deleteAndClear(_pShaderConfig);
    if (renderer && _pResourceStorage) {
        renderer->setCombinerFlag(10);
        renderer->setStretchCombinerFlag(0);
        renderer->setEnableSunGammaControl(false);
    }
    if (_pResourceStorage) {
        _pResourceStorage->detachAttachedStates();
        _pResourceStorage->destroy();
        deleteAndClear(_pResourceStorage);
    }
    _bPostLoaded = false;
    _bCreated = false;
}
