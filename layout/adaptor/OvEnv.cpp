/*
 * Keeps one drawing environment per scene manager, in a static map keyed by the manager's id, with
 * one of them current. createOvEnv builds and registers an environment, setCurrent selects it, and
 * TerminateOvEnv frees them together with the shared default camera and particle buffer. Each
 * environment has a fixed primitive pool, a vertex store that EntryPrimitiveStore hands on as one
 * run, and an attribute stack for the look of what is drawn. AddCallback queues DrawAllPrimitive,
 * which empties the used pool slots for reuse. A camera table per environment decides which engine
 * camera the scene manager draws with.
 */
#include "layout/adaptor/OvEnv.h"

#include <cstring>
#include <vector>

#include "core/nuvoset/Platform.h"
#include "engine/render/gl/sRender.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvPrimitive.h"

OvEnv* g_pEnv = nullptr;

uint32_t OvEnv::_currentIndex = 0;
std::map<uint32_t, OvEnv*>* OvEnv::_pEnvMap = nullptr;
uint32_t OvEnv::_defaultID = 0;
OvCamera* OvEnv::_pDefaultCamera = nullptr;
uint8_t OvEnv::_cameraResourceIndex = 0;
// Maps a resource's camera group to a scene manager id; a group that no environment claimed holds
// 0.
uint32_t OvEnv::_cameraID2SceneManIDTable[OvEnv::kCAMERA_GROUPS] = {};
std::set<_sSerial::_sSceneDatabase*>* OvEnv::g_pSceneDatabaseMap = nullptr;
OvParticleVertex* OvEnv::_pParticleVertexBuffer = nullptr;
uint32_t OvEnv::_particleVtxBufHeld = 0;
uint32_t OvEnv::_particleVtxBufSize = OvEnv::kDEFAULT_PARTICLE_VERTICES;
bool OvEnv::_bAutoAttachCamera = true;

namespace {

// Working attribute and stack entries are copied without their last byte.
constexpr size_t kEnvAttributeCopyBytes = 63;
// Store record sizes. EntryPrimitiveStore reads the packed bytes back as the vertex types, so each
// size must match its type.
constexpr uint32_t kEnvTextureVertexBytes = 24;
constexpr uint32_t kEnvParticleVertexBytes = 48;

// Blend factors of ExecBlendMode, by layout mode 1 to 9 (row 0 unused).
struct EnvBlendFactors
{
    _sSceneState::BLEND_FACTOR source, destination;
};
// The same factor pairs as the table in OvBlend.cpp, but indexed by the mode itself, so mode 4
// reads row 4. A change to one table leaves the other as it was.
constexpr EnvBlendFactors kEnvBlendFactors[10] = {
    {_sSceneState::kBLENDFACTOR_ZERO, _sSceneState::kBLENDFACTOR_ZERO}, // 0: unchanged
    {_sSceneState::kBLENDFACTOR_SRCCOLOR, _sSceneState::kBLENDFACTOR_ZERO},
    {_sSceneState::kBLENDFACTOR_ZERO, _sSceneState::kBLENDFACTOR_DSTCOLOR},
    {_sSceneState::kBLENDFACTOR_SRCALPHA, _sSceneState::kBLENDFACTOR_INVSRCALPHA},
    {_sSceneState::kBLENDFACTOR_SRCALPHA, _sSceneState::kBLENDFACTOR_ONE},
    {_sSceneState::kBLENDFACTOR_ZERO, _sSceneState::kBLENDFACTOR_SRCCOLOR},
    {_sSceneState::kBLENDFACTOR_ZERO, _sSceneState::kBLENDFACTOR_SRCCOLOR},
    {_sSceneState::kBLENDFACTOR_INVDSTCOLOR, _sSceneState::kBLENDFACTOR_ZERO},
    {_sSceneState::kBLENDFACTOR_DSTALPHA, _sSceneState::kBLENDFACTOR_INVDSTALPHA},
    {_sSceneState::kBLENDFACTOR_DSTALPHA, _sSceneState::kBLENDFACTOR_ONE},
};

uint32_t envStoreRecordBytes(uint32_t type)
{
    return type == 0 ? kEnvTextureVertexBytes : kEnvParticleVertexBytes;
}

} // namespace

// ---- Construction ----

OvEnv::OvEnv(_sSceneManager* manager)
    : pPrimitiveRecords(new OvPrimitive[kPOOL_SIZE]), pPrimitivePool(new _sPrimitive[kPOOL_SIZE]),
      // Float storage keeps every record of the store 4-byte aligned.
      pStore(reinterpret_cast<uint8_t*>(new float[kSTORE_BYTES / sizeof(float)])),
      pSceneManager(manager), pWorkingAttribute(new OvAttribute),
      pAttributeStack(new OvAttribute[kATTRIBUTE_STACK])
{
    // Entry 0 is the floor of the stack: pushes fill entries from 1 up, and the last pop reloads
    // the working copy from entry 0.
    pAttribute = &pAttributeStack[0];
    std::memcpy(static_cast<void*>(pWorkingAttribute), &pAttributeStack[0], kEnvAttributeCopyBytes);
}

OvEnv::~OvEnv()
{
    // Each Destroy takes its camera out of the table and the map, so work on a copy.
    std::vector<OvCamera*> named;
    named.reserve(cameraNameMap.size());
    for (const auto& entry : cameraNameMap)
        named.push_back(entry.second);
    // Only named cameras are destroyed here; the default camera and those added through SetCamera
    // aren't put in the name map.
    for (OvCamera* camera : named)
        camera->Destroy();
    cameraNameMap.clear();
    pSceneManager = nullptr;
    pCurrentCamera = nullptr;
    ucCameraCount = 0;
    pFontManager = nullptr;
    delete[] pPrimitivePool;
    delete[] pPrimitiveRecords;
    delete[] reinterpret_cast<float*>(pStore);
    delete pWorkingAttribute;
    delete[] pAttributeStack;
}

void OvEnv::createOvEnv(_sSceneManager* manager, bool isDefault, uint32_t cameraGroup)
{
    if (!manager) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::createOvEnv : no scene manager.\n");
        return;
    }
    const uint32_t id = manager->getIndex();
    // The first environment, also the first after TerminateOvEnv, creates the map and resets the
    // camera group table.
    if (!_pEnvMap) {
        _pEnvMap = new std::map<uint32_t, OvEnv*>;
        std::memset(_cameraID2SceneManIDTable, 0, sizeof(_cameraID2SceneManIDTable));
    }
    if (_pEnvMap->count(id) != 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::createOvEnv : scene manager %u already has "
                                  "an environment.\n",
                                  id);
        return;
    }
    if (isDefault && _pDefaultCamera) {
        // A second default would orphan the first one's adopted camera.
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::createOvEnv : a default environment exists; "
                                  "scene manager %u is not made the default.\n",
                                  id);
        isDefault = false;
    }

    OvEnv* env = new OvEnv(manager);
    _sMatrixStack::initialize();
    (*_pEnvMap)[id] = env;

    // Order matters: setCurrent finds the environment through the map entry just made, and
    // OvCamera(nullptr) takes its scene manager from _defaultID.
    if (isDefault) {
        _defaultID = id;
        setCurrent(id);
        _pDefaultCamera = new OvCamera(nullptr);
        env->appendCamera(_pDefaultCamera);
        env->attachRule(_cameraResourceIndex);
    }

    // Manager 3 with group 0 fills entry 3, with group 7 entry 7. A group outside the table is
    // reported, yet the environment stays registered.
    const uint32_t group = cameraGroup != 0 ? cameraGroup : id;
    if (group < kCAMERA_GROUPS)
        _cameraID2SceneManIDTable[group] = id;
    else
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::createOvEnv : camera group %u is outside the "
                                  "%u groups.\n",
                                  group, uint32_t(kCAMERA_GROUPS));

    if (!_pParticleVertexBuffer && _particleVtxBufSize != 0) {
        _pParticleVertexBuffer = new OvParticleVertex[_particleVtxBufSize];
        _particleVtxBufHeld = _particleVtxBufSize;
    }
}

void OvEnv::TerminateOvEnv()
{
    delete[] _pParticleVertexBuffer;
    _pParticleVertexBuffer = nullptr;
    _particleVtxBufHeld = 0;
    if (_pEnvMap) {
        // Ascending id order; each environment leaves the registry before it is freed.
        while (!_pEnvMap->empty()) {
            auto first = _pEnvMap->begin();
            OvEnv* env = first->second;
            if (g_pEnv == env)
                g_pEnv = nullptr;
            // The map entry is still there during the delete, because the cameras destroyed by the
            // destructor find their environment through get to leave its table.
            delete env;
            _pEnvMap->erase(first);
        }
    }
    // The default camera's engine camera is the game's: the camera does not own it.
    delete _pDefaultCamera;
    _pDefaultCamera = nullptr;
    _currentIndex = 0;
    delete _pEnvMap;
    _pEnvMap = nullptr;
    _defaultID = 0;
    g_pEnv = nullptr;
}

OvEnv* OvEnv::get(uint32_t id)
{
    if (!_pEnvMap)
        return nullptr;
    const auto found = _pEnvMap->find(id);
    return found == _pEnvMap->end() ? nullptr : found->second;
}

void OvEnv::setCurrent(uint32_t id)
{
    if (id == 0)
        id = _defaultID;
    OvEnv* env = get(id);
    if (!env) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::setCurrent : scene manager %u has no "
                                  "environment; the current one stays.\n",
                                  id);
        return;
    }
    g_pEnv = env;
    // Holds the resolved id: after setCurrent(0) with a default of 2 it is 2, not 0.
    _currentIndex = id;
    _sPrimitive::pSceneManagerCurrent = env->pSceneManager;
}

// Remembers the index even while no environment exists, so createOvEnv can apply it later;
// existing environments switch at once, whatever _bAutoAttachCamera says.
void OvEnv::setCameraResourceIndex(uint8_t index)
{
    _cameraResourceIndex = index;
    if (!_pEnvMap)
        return;
    for (const auto& entry : *_pEnvMap)
        entry.second->attachRule(index);
}

int OvEnv::SetTexture(OvTexture* texture, int32_t surface)
{
    pCurrentTexture = texture;
    lCurrentSurface = surface;
    return 1;
}

// ---- Cameras ----

void OvEnv::attachRule(uint32_t index)
{
    if (ucCameraCount == 0)
        return;
    // With two cameras, index 1 picks the second and index 2 falls back to the first.
    pCurrentCamera = index < ucCameraCount ? pCameraTable[index] : pCameraTable[0];
    _sCamera* engine = pCurrentCamera->GetEngineCamera();
    // A camera without an engine camera never replaces the one the scene manager draws with.
    if (pSceneManager && engine && pSceneManager->getAttachedCamera() != engine)
        pSceneManager->attachCamera(engine);
}

// Does no range check: registCamera and SetCamera test the count first, and createOvEnv appends to
// a table that is still empty.
void OvEnv::appendCamera(OvCamera* camera)
{
    pCameraTable[ucCameraCount] = camera;
    ++ucCameraCount;
}

void OvEnv::registCamera(const std::string& name, OvCamera* camera)
{
    // A name already taken keeps its first camera; the new one is ignored without a message.
    if (!camera || cameraNameMap.count(name) != 0)
        return;
    if (ucCameraCount >= kCAMERA_TABLE) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::registCamera : the %u camera entries are "
                                  "taken; \"%s\" is not registered.\n",
                                  uint32_t(kCAMERA_TABLE), name.c_str());
        return;
    }
    cameraNameMap[name] = camera;
    appendCamera(camera);
    // Runs after each registration, because the new camera may fill the index that fell back to
    // entry 0 until now.
    if (_bAutoAttachCamera)
        attachRule(_cameraResourceIndex);
}

// Adds a camera without a name: getCamera can't find it, and the environment's destructor doesn't
// destroy it.
void OvEnv::SetCamera(OvCamera* camera)
{
    if (!camera)
        return;
    if (ucCameraCount >= kCAMERA_TABLE) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv::SetCamera : the %u camera entries are "
                                  "taken.\n",
                                  uint32_t(kCAMERA_TABLE));
        return;
    }
    appendCamera(camera);
    if (_bAutoAttachCamera)
        attachRule(_cameraResourceIndex);
}

// The index isn't stored, so the next attachRule from a registration or from
// setCameraResourceIndex overrides this choice.
void OvEnv::SetCameraByIndex(uint8_t index)
{
    attachRule(index);
}

OvCamera* OvEnv::getCamera(const std::string& name) const
{
    const auto found = cameraNameMap.find(name);
    return found == cameraNameMap.end() ? nullptr : found->second;
}

bool OvEnv::isRegisted(const _sCamera* engineCamera) const
{
    // A layout camera without an engine camera returns null, which a null argument would otherwise
    // match.
    if (!engineCamera)
        return false;
    for (uint32_t i = 0; i < ucCameraCount; ++i)
        if (pCameraTable[i]->GetEngineCamera() == engineCamera)
            return true;
    return false;
}

// OvCamera calls this from Destroy, or from its destructor if Destroy never ran. A null or unknown
// camera changes nothing.
void OvEnv::removeCamera(OvCamera* camera)
{
    uint32_t at = 0;
    while (at < ucCameraCount && pCameraTable[at] != camera)
        ++at;
    if (!camera || at == ucCameraCount)
        return;
    // Packed in registration order, so that appending at the count never overwrites a camera and
    // the attach rule never meets an empty entry.
    for (uint32_t i = at; i + 1 < ucCameraCount; ++i)
        pCameraTable[i] = pCameraTable[i + 1];
    // Removing B from A, B, C leaves A, C, null and a count of 2; cameras behind the gap move down
    // an index.
    --ucCameraCount;
    pCameraTable[ucCameraCount] = nullptr;
    for (auto it = cameraNameMap.begin(); it != cameraNameMap.end();)
        it = it->second == camera ? cameraNameMap.erase(it) : std::next(it);
    if (pCurrentCamera == camera) {
        // The scene manager keeps drawing with the removed camera's engine camera until that is
        // deleted at the deletion check; only the choice for the modules moves on now.
        pCurrentCamera = nullptr;
        if (ucCameraCount != 0)
            pCurrentCamera = _cameraResourceIndex < ucCameraCount
                                 ? pCameraTable[_cameraResourceIndex]
                                 : pCameraTable[0];
    }
}

OvCamera* OvEnv::GetCameraAt(uint32_t index) const
{
    return index < ucCameraCount ? pCameraTable[index] : nullptr;
}

// ---- Matrix stack ----

bool OvEnv::PushMatrix()
{
    return _sMatrixStack::push();
}

bool OvEnv::PopMatrix()
{
    return _sMatrixStack::pop();
}

ZrMatrix* OvEnv::GetCurrentMatrix() const
{
    return &_sMatrixStack::getCurrent();
}

void OvEnv::SetCurrentMatrix(const ZrMatrix* matrix)
{
    if (matrix)
        _sMatrixStack::setCurrent(*matrix);
}

// ---- Attribute stack ----

OvAttribute* OvEnv::GetAttributeStackEntry(uint32_t index) const
{
    return index < kATTRIBUTE_STACK ? &pAttributeStack[index] : nullptr;
}

bool OvEnv::PushAttribute()
{
    // Depth equals the index of the current entry, so 256 entries allow 255 pushes above entry 0.
    if (lAttributeDepth >= int32_t(kATTRIBUTE_STACK) - 1) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv : attribute push beyond the %u entries "
                                  "refused.\n",
                                  uint32_t(kATTRIBUTE_STACK));
        return false;
    }
    ++pAttribute;
    ++lAttributeDepth;
    std::memcpy(static_cast<void*>(pAttribute), pWorkingAttribute, kEnvAttributeCopyBytes);
    return true;
}

bool OvEnv::PopAttribute()
{
    if (lAttributeDepth <= 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvEnv : attribute pop without a push refused.\n");
        return false;
    }
    // Steps down first, so the working copy is reloaded from the entry below the one the matching
    // push filled.
    --pAttribute;
    --lAttributeDepth;
    std::memcpy(static_cast<void*>(pWorkingAttribute), pAttribute, kEnvAttributeCopyBytes);
    return true;
}

// ---- Primitive pool ----

_sPrimitive* OvEnv::GetNextPrimitive() const
{
    // Looks without taking: until uPoolCount moves on, each call returns the same slot. Null when
    // the pool is used up.
    return uPoolCount < kPOOL_SIZE ? &pPrimitivePool[uPoolCount] : nullptr;
}

_sPrimitive* OvEnv::GetPoolPrimitive(uint32_t slot) const
{
    return slot < kPOOL_SIZE ? &pPrimitivePool[slot] : nullptr;
}

// A slot number names a matching pair in the record and primitive arrays; DrawAllPrimitive clears
// both together.
OvPrimitive* OvEnv::GetPrimitiveRecord(uint32_t slot) const
{
    return slot < kPOOL_SIZE ? &pPrimitiveRecords[slot] : nullptr;
}

void OvEnv::AddVertexBudget(uint32_t vertices)
{
    // Saturates rather than wrapping back to a small count.
    const uint64_t bytes = uint64_t(uVertexBudgetBytes) + uint64_t(vertices) * kBUDGET_VERTEX_BYTES;
    uVertexBudgetBytes = bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

int32_t OvEnv::GetRestVertexCount() const
{
    // Signed, so going over the budget gives a negative rest instead of wrapping.
    return int32_t(kVERTEX_BUDGET) - int32_t(uVertexBudgetBytes / kBUDGET_VERTEX_BYTES);
}

// ---- Primitive store ----

void OvEnv::AddPrimitiveStoreVertex(const void* vertex)
{
    if (!vertex)
        return;
    const uint32_t size = envStoreRecordBytes(uStoreType);
    // For the eleventh texture vertex end is 11 * 24 = 264, and the copy fills bytes 240 to 263.
    // Offsets follow uStoreType, so the type must not change during a run.
    const uint64_t end = (uint64_t(lStoreCount) + 1) * size;
    if (end > kSTORE_BYTES) {
        // One message per run; the flag stays set until ResetPrimitiveStore.
        if (!bStoreOverrun)
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "[Vlk][Err] OvEnv : primitive store full at %d vertices; "
                                      "the rest of the run is dropped.\n",
                                      lStoreCount);
        bStoreOverrun = true;
        return;
    }
    std::memcpy(pStore + size_t(lStoreCount) * size, vertex, size);
    ++lStoreCount;
}

int OvEnv::EntryPrimitiveStore()
{
    int result;
    // Corner count and matrix go only with texture vertices; particle vertices are passed on
    // without either.
    if (uStoreType != 0)
        result = OvPrimitiveSetParticleVertex(reinterpret_cast<const OvParticleVertex*>(pStore),
                                              lStoreCount);
    else
        result =
            OvPrimitiveSetTextureVertex(reinterpret_cast<const OvTextureVertex*>(pStore),
                                        lStoreCount, int32_t(uStoreCorners), GetCurrentMatrix());
    // Resets whatever the result, so a refused run isn't sent again with the next.
    ResetPrimitiveStore();
    return result;
}

void OvEnv::ResetPrimitiveStore()
{
    lStoreCount = 0;
    uStoreCorners = 0;
    bStoreOverrun = false;
}

// ---- Release step ----

int OvEnv::AddCallback()
{
    if (!pSceneManager)
        return 0;
    const uint32_t before = pSceneManager->getPacketNumber();
    // The environment's address travels with the callback, so the environment must live until the
    // callback runs.
    pSceneManager->addCallBack(kRELEASE_CALLBACK_TYPE, &OvEnv::DrawAllPrimitive, this);
    return pSceneManager->getPacketNumber() > before ? 1 : 0;
}

// Draws nothing itself; it empties the slots in use and restarts the pool and the vertex budget,
// so the frame's primitives must be done with by the time it runs.
void OvEnv::DrawAllPrimitive(void* data)
{
    OvEnv* env = static_cast<OvEnv*>(data);
    if (!env)
        return;
    // A slot's texture would otherwise outlive the frame: the next use of the slot that sets no
    // texture would draw with one whose database may be gone by then.
    for (uint32_t i = 0; i < env->uPoolCount; ++i) {
        OvPrimitiveClear(&env->pPrimitiveRecords[i]);
        env->pPrimitivePool[i].attribute.pTexture = nullptr;
    }
    env->uPoolCount = 0;
    env->uVertexBudgetBytes = 0;
}

// Sets the renderer's blend at once, unlike toKOBlendModeAndFactor, which only fills the caller's
// variables. Mode 0 and modes over 9 leave the blend as it is.
void OvEnv::ExecBlendMode(uint32_t mode)
{
    if (mode == 0 || mode > 9)
        return;
    _sRender::setBlendMode(_sSceneState::kBLENDMODE_ADD, kEnvBlendFactors[mode].source,
                           kEnvBlendFactors[mode].destination);
}
