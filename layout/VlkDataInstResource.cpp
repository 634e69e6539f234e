// The resource half of the data instance: slots filled from a resource chunk's entries, the
// background load jobs of scene and animation databases, replacement by virtual id, release.
#include "anim/AnimDatabase.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/StreamHeader.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/SarithTextTable.h"
#include "layout/VelotraCameraResource.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/OvTexture.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Turns the entries of a resource chunk into wrapper objects kept in parallel per-slot arrays, and
// later replaces or releases them. AttachResource sizes the arrays and hands the entry of each
// empty slot to _attachResource, which picks a reader by the stream's root class. With
// asynchronous loading, scene and animation entries are merely counted there; AttachResource then
// starts their jobs, and registResources moves finished results into the slots. Objects read from
// a chunk enter a slot through _fillSlot, and _detachResource gives them up by kind and borrowed
// flag. While the failed state is set, attaching stops and GetResourcePtr answers null.
bool VlkDataInst::_bDeserializeOnly = false;

namespace {

// Compared as whole strings with the root class in the header, so they must match the serialized
// names exactly. An entry that matches neither goes to deserializeAnonymous.
constexpr const char* kROOT_SCENE = "_sSerial::_sSceneDatabase";
constexpr const char* kROOT_ANIM = "pelo::AnimDatabase";

// The root class a stream's header names; empty when the header cannot be read.
std::string readRootClass(const void* data, uint32_t length)
{
    // Reading just the header lets an entry be routed without building its objects. The text is
    // returned as a std::string, so it outlives this local serializer.
    morvane::Serializer serializer;
    morvane::ObjectDatabase* database = serializer.deserializeFromMemoryHeaderOnly(
        data, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    if (!database)
        return std::string();
    return database->getMetaInfo(morvane::ObjectDatabase::METAINFO_ROOTCLASS).getText();
}

// A database given up while it still waits for its imports must leave the waiting set, which
// would otherwise hold it after its release.
void forgetWaiting(_sSerial::_sSceneDatabase* database)
{
    if (database && OvEnv::g_pSceneDatabaseMap)
        OvEnv::g_pSceneDatabaseMap->erase(database);
}

template <class T>
T* newArray(uint32_t count, T initial)
{
    // A count of zero still allocates one element, so a null result means that the allocation
    // failed and not that the array is empty.
    T* items = new (std::nothrow) T[count ? count : 1];
    if (items)
        for (uint32_t i = 0; i < count; ++i)
            items[i] = initial;
    return items;
}

// Copies the old elements into a larger array; the new ones take their initial value. On
// failure the old array stays.
template <class T>
bool growArray(T*& items, uint32_t oldCount, uint32_t newCount, T initial)
{
    T* grown = newArray(newCount, initial);
    if (!grown)
        return false;
    // The test of items covers the first growth, when there is no old array to copy from.
    for (uint32_t i = 0; i < oldCount && items; ++i)
        grown[i] = items[i];
    delete[] items;
    items = grown;
    return true;
}

} // namespace

// ---- Load jobs ----

struct VlkDataInst::LoadObj::Jobs
{
    // Jobs sit behind unique_ptr, so their addresses hold while the vectors move entries about.
    // The started flag stays false for a job that create() did not reach or could not start, and
    // code collecting results skips those.
    struct SceneJob
    {
        std::unique_ptr<_sSerial::_sSceneDatabase::LoadObj> job;
        uint32_t slot = 0;
        bool started = false;
    };
    struct AnimJob
    {
        std::unique_ptr<pelo::AnimDatabase::LoadObj> job;
        uint32_t slot = 0;
        bool started = false;
    };
    std::vector<SceneJob> scene;
    std::vector<AnimJob> anim;
};

VlkDataInst::LoadObj::LoadObj() : _jobs(std::make_unique<Jobs>()) {}

// The job destructors wait for a worker still reading into them.
VlkDataInst::LoadObj::~LoadObj() = default;

// Replacing the holder destroys the jobs of the previous attach, so this call can block until
// their workers are done. The two counts become hard limits for the regist calls that follow.
void VlkDataInst::LoadObj::initialize(uint32_t sceneJobs, uint32_t animJobs)
{
    _jobs = std::make_unique<Jobs>();
    _jobs->scene.reserve(sceneJobs);
    _jobs->anim.reserve(animJobs);
    _sceneCapacity = sceneJobs;
    _animCapacity = animJobs;
    _sceneNum = 0;
    _animNum = 0;
}

void VlkDataInst::LoadObj::registSceneDBBuffer(void* buffer, uint32_t length, uint32_t bank,
                                               uint32_t id, uint32_t slot)
{
    // A job beyond the announced capacity is dropped without a report. AttachResource announces
    // exactly as many as it registers, so it does not reach this limit.
    if (_sceneNum >= _sceneCapacity)
        return;
    Jobs::SceneJob job;
    job.job = std::make_unique<_sSerial::_sSceneDatabase::LoadObj>(buffer, length, bank, id);
    job.slot = slot;
    _jobs->scene.push_back(std::move(job));
    ++_sceneNum;
}

void VlkDataInst::LoadObj::registAnimDBBuffer(void* buffer, uint32_t length, uint32_t id,
                                              uint32_t slot)
{
    if (_animNum >= _animCapacity)
        return;
    Jobs::AnimJob job;
    job.job = std::make_unique<pelo::AnimDatabase::LoadObj>(nullptr, 0, 0);
    job.job->set(buffer, length, id);
    job.slot = slot;
    _jobs->anim.push_back(std::move(job));
    ++_animNum;
}

// Stops at the first job that cannot start. Scene jobs go first, so if the second of three fails,
// the third and all animation jobs stay unstarted.
bool VlkDataInst::LoadObj::create()
{
    for (Jobs::SceneJob& job : _jobs->scene) {
        job.started = job.job->create();
        if (!job.started)
            return false;
    }
    for (Jobs::AnimJob& job : _jobs->anim) {
        job.started = job.job->create();
        if (!job.started)
            return false;
    }
    return true;
}

// Jobs that were not started count as finished, so true means that nothing is still running, not
// that every entry loaded. Without jobs the answer is true at once.
bool VlkDataInst::LoadObj::isFinished() const
{
    for (const Jobs::SceneJob& job : _jobs->scene)
        if (job.started && !job.job->isDone())
            return false;
    for (const Jobs::AnimJob& job : _jobs->anim)
        if (job.started && !job.job->poll())
            return false;
    return true;
}

// Passes over unfinished jobs instead of waiting for them. The first two parameters are ignored,
// and unlike registResources this does no failure test on the filled slots.
void VlkDataInst::LoadObj::setResources(void**, uint32_t*, VlkDataInst* instance)
{
    if (!instance)
        return;
    for (Jobs::SceneJob& job : _jobs->scene) {
        if (!job.started || !job.job->isDone())
            continue;
        _sSerial::_sSceneDatabase* database = job.job->initialize(true);
        if (database)
            instance->registSceneDatabase(database, job.slot);
    }
    for (Jobs::AnimJob& job : _jobs->anim) {
        if (!job.started || !job.job->poll() || !job.job->pDatabase)
            continue;
        instance->registAnimDatabase(job.job->pDatabase, job.slot);
    }
}

// ---- Slots ----

uint32_t VlkDataInst::GetResourceDataLength(const ZrChunk* data, size_t room)
{
    // Refused before the magic or the length field is touched, since either read needs bytes that
    // may not be there.
    if (!data || room < 8)
        return 0;
    uint64_t length = 0;
    morvane::StreamHeader header;
    // A serialized stream states its size in its own header; other data is measured by the chunk's
    // length field.
    if (morvane::isStreamMagic(morvane::readStreamMagic(data, room))) {
        if (morvane::parseStreamHeader(data, room, &header) != morvane::StreamHeader::RESULT_OK)
            return 0;
        length = header.getStreamSize();
    } else {
        length = data->length;
    }
    // A length that runs past the room counts as unreadable and is not cut down: 4096 stated with
    // 4000 bytes left gives 0, and the callers then leave the slot alone.
    if (length == 0 || length > room)
        return 0;
    return static_cast<uint32_t>(length);
}

uint32_t VlkDataInst::GetResourceKind(uint32_t slot) const
{
    return slot < _resourceNum && _pResourceKind ? _pResourceKind[slot] : 0;
}

// Answers -1 for a slot out of range as well as for one with no id yet. The overwrite calls refuse
// -1, so such slots cannot be matched by accident.
int32_t VlkDataInst::GetVirtualResourceId(uint32_t slot) const
{
    return slot < _resourceNum && _pVirtualId ? _pVirtualId[slot] : -1;
}

uint32_t VlkDataInst::GetResourceGeneration(uint32_t slot) const
{
    return slot < _resourceNum && _pResourceGeneration ? _pResourceGeneration[slot] : 0;
}

uint8_t VlkDataInst::GetResourceFlags(uint32_t slot) const
{
    return slot < _resourceNum && _pResourceFlags ? _pResourceFlags[slot] : 0;
}

bool VlkDataInst::_growSlots(uint32_t count)
{
    // Slots are added but not taken away. A count of zero with no arrays yet still goes on, which
    // leaves _ppResource non-null.
    if (count <= _resourceNum && _ppResource)
        return true;
    const uint32_t old = _ppResource ? _resourceNum : 0;
    bool ok = growArray<void*>(_ppResource, old, count, nullptr);
    // The growth call stands before "&& ok" so that each array is tried even after an earlier one
    // failed. Growing from 4 to 10 keeps slots 0 to 3 and gives 4 to 9 a null object, kind 0,
    // generation 0, id -1 and flags 0.
    ok = growArray<uint32_t>(_pResourceKind, old, count, 0) && ok;
    ok = growArray<uint32_t>(_pResourceGeneration, old, count, 0) && ok;
    ok = growArray<int32_t>(_pVirtualId, old, count, -1) && ok;
    ok = growArray<uint8_t>(_pResourceFlags, old, count, 0) && ok;
    if (!ok) {
        _state |= kSTATE_FAILED;
        _loadStatus = 8;
        return false;
    }
    // Raised only after all five arrays have grown. After a partial failure some arrays are longer
    // than the count says, but none is shorter, so the bounds checks still hold.
    _resourceNum = count;
    return true;
}

void VlkDataInst::_fillSlot(uint32_t slot, void* object, uint32_t kind)
{
    if (slot >= _resourceNum)
        return;
    // A slot refilled before its old object was detached (an overwrite between an attach and
    // registResources) would otherwise lose that object.
    if (_ppResource[slot] && _ppResource[slot] != object)
        _detachResource(slot);
    // The void pointer must hold the address of the OvContainer base, because _failureTest and
    // _detachResource cast it back through that type. Storing a derived pointer without that cast
    // could give them a wrong address.
    _ppResource[slot] = object;
    _pResourceKind[slot] = object ? kind : 0;
    // What the instance makes is its own, whatever the slot held before (setResources leaves
    // the flags alone, and a borrowed mark would leak the new object at detaching).
    _pResourceFlags[slot] &= uint8_t(~kSLOT_BORROWED);
}

// One failed object marks the whole instance: the attach loop ends, GetResourcePtr answers null
// for every slot, and detaching clears slots without destroying their objects.
void VlkDataInst::_failureTest(uint32_t slot)
{
    if (slot >= _resourceNum || !_ppResource[slot])
        return;
    if (static_cast<ZrBase*>(static_cast<OvContainer*>(_ppResource[slot]))->IsFailed()) {
        _state |= kSTATE_FAILED;
        _loadStatus = 4;
    }
}

void* VlkDataInst::GetResourcePtr(uint32_t slot) const
{
    if (slot == 0xFFFFFFFFu || slot >= _resourceNum || !_ppResource
        || (_state & kSTATE_FAILED) != 0)
        return nullptr;
    return _ppResource[slot];
}

// ---- Attaching ----

uint32_t VlkDataInst::AttachResource(ZrChunk* resources, size_t size, uint32_t flags)
{
    // Each attach starts with the failed state cleared. _loadStatus begins at 1 and turns to 2 for
    // a null chunk, to 4 in _failureTest and to 8 when the arrays cannot grow.
    _state &= ~uint32_t(kSTATE_FAILED);
    _loadStatus = 1;
    if (!resources) {
        _state |= kSTATE_FAILED;
        _loadStatus = 2;
        return 0;
    }
    const _vlrHeader* header =
        reinterpret_cast<const _vlrHeader*>(VlkSolveChunkVLRS(resources, size));
    const uint32_t n = VlkGetResourceNum(header);
    _pResourceChunk = resources;
    _resourceChunkSize = size;
    // A smaller chunk leaves the surplus slots as they are: attaching 3 entries to 10 slots does
    // not touch slots 3 to 9.
    if (!_ppResource || n > _resourceNum)
        _growSlots(n);

    // Slots whose entry has data are stamped with this number, and it is returned to the caller.
    // Passing it to DetachResource releases what this attach brought in and leaves other
    // generations alone.
    ++_generation;
    _sceneJobNum = 0;
    _animJobNum = 0;
    struct Pending
    {
        ZrChunk* data;
        uint32_t slot;
    };
    std::vector<Pending> scenes;
    std::vector<Pending> anims;
    // Bounds each length check made by the readers while the loop runs; an entry may not claim
    // bytes beyond this address.
    _pAttachEnd = reinterpret_cast<const uint8_t*>(resources) + size;
    for (uint32_t i = 0; i < n && (_state & kSTATE_FAILED) == 0; ++i) {
        // An occupied slot keeps its object, virtual id and generation, and the new chunk's entry
        // of the same index is skipped. Attaching the same chunk twice therefore retries just the
        // slots that stayed empty.
        if (_ppResource[i])
            continue;
        _pVirtualId[i] = static_cast<int32_t>(VlkGetVirtualResourceId(header, i));
        ZrChunk* data = VlkGetResourceData(header, i);
        if (!data)
            continue;
        _pResourceGeneration[i] = _generation;
        // _attachResource reports a deferred entry by raising one of these counters, so comparing
        // them before and after shows which list the entry belongs to.
        const uint32_t scenesBefore = _sceneJobNum;
        const uint32_t animsBefore = _animJobNum;
        _attachResource(data, i, flags);
        if (_sceneJobNum != scenesBefore)
            scenes.push_back({data, i});
        if (_animJobNum != animsBefore)
            anims.push_back({data, i});
    }
    _pAttachEnd = nullptr;

    if (_bAsyncLoading) {
        // The jobs are registered after the loop because initialize needs the final counts. They
        // are given addresses inside the chunk.
        _loadObj.initialize(static_cast<uint32_t>(scenes.size()),
                            static_cast<uint32_t>(anims.size()));
        const uint8_t* end = reinterpret_cast<const uint8_t*>(resources) + size;
        for (const Pending& p : scenes) {
            const size_t room = size_t(end - reinterpret_cast<const uint8_t*>(p.data));
            _loadObj.registSceneDBBuffer(p.data, GetResourceDataLength(p.data, room), 0, 0, p.slot);
        }
        for (const Pending& p : anims) {
            const size_t room = size_t(end - reinterpret_cast<const uint8_t*>(p.data));
            _loadObj.registAnimDBBuffer(p.data, GetResourceDataLength(p.data, room), 0, p.slot);
        }
        _loadObj.create();
    }
    return _generation;
}

_sSerial::_sSceneDatabase* VlkDataInst::_readSceneDatabase(ZrChunk* data, uint32_t length)
{
    // The normal path goes through createFromMemory; the deserialize-only path below needs a
    // serializer on the heap, because a local one would be gone when the database is used.
    if (!_bDeserializeOnly)
        return _sSerial::_sSceneDatabase::createFromMemory(data, length, 0, 0);
    // Read only: the database keeps the serializer; no table slot, no initialisation.
    morvane::Serializer* serializer = new (std::nothrow) morvane::Serializer;
    if (!serializer)
        return nullptr;
    _sSerial::_sSceneDatabase* database = nullptr;
    _sSerial::_sSceneDatabase::deserializeFromMemory(
        &database, serializer, reinterpret_cast<const unsigned char*>(data), length, 0, 0);
    // With no database to take the serializer over, it still belongs to this function.
    if (!database)
        delete serializer;
    return database;
}

void VlkDataInst::_attachResource(ZrChunk* data, uint32_t slot, uint32_t)
{
    if (!data || (_state & kSTATE_FAILED) != 0 || slot >= _resourceNum || !_pAttachEnd)
        return;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(data);
    if (at >= _pAttachEnd)
        return;
    const uint32_t length = GetResourceDataLength(data, size_t(_pAttachEnd - at));
    if (length == 0)
        return; // unreadable: the slot stays empty
    const std::string root = readRootClass(data, length);

    // Deferred entries return before the flag reset and the failure test at the end, since there
    // is no object yet. registResources does both once the job has delivered.
    if (_bAsyncLoading && root == kROOT_SCENE) {
        ++_sceneJobNum;
        return;
    }
    if (_bAsyncLoading && root == kROOT_ANIM) {
        ++_animJobNum;
        return;
    }
    if (!_bAsyncLoading && root == kROOT_SCENE) {
        if (_sSerial::_sSceneDatabase* database = _readSceneDatabase(data, length))
            registSceneDatabase(database, slot);
    } else if (!_bAsyncLoading && root == kROOT_ANIM) {
        deserializeAnimDatabase(data, slot);
    } else {
        // Reached by any other root class and by an empty one, in asynchronous mode too, so fonts
        // and cameras are read at once and are in their slots when AttachResource returns.
        deserializeAnonymous(data, slot);
    }
    _pResourceFlags[slot] = 0;
    _failureTest(slot);
}

// Takes the database over: it ends up in an owning wrapper in the slot, or is destroyed if the
// slot does not exist. Databases whose imports are incomplete still get their wrapper at once and
// wait in the shared set meanwhile.
void VlkDataInst::registSceneDatabase(_sSerial::_sSceneDatabase* database, uint32_t slot)
{
    if (!database)
        return;
    if (slot >= _resourceNum) {
        database->destroy();
        return;
    }
    if (!_bDeserializeOnly) {
        if (database->isDependencyComplete()) {
            database->initialize();
            // Asked again after initialising, because the texture file and vertex array may be
            // dropped only when nothing is missing any more.
            if (database->isDependencyComplete()) {
                database->deleteTextureFile();
                database->deleteVertexArray();
            }
        } else {
            if (!OvEnv::g_pSceneDatabaseMap)
                OvEnv::g_pSceneDatabaseMap = new std::set<_sSerial::_sSceneDatabase*>;
            OvEnv::g_pSceneDatabaseMap->insert(database);
        }
        // Each new database may supply what earlier ones import, so the whole waiting set is tried
        // again, including the one just inserted. Those now complete drop their source data and
        // leave the set; erase returns the next position, so the walk stays valid.
        if (OvEnv::g_pSceneDatabaseMap) {
            for (auto it = OvEnv::g_pSceneDatabaseMap->begin();
                 it != OvEnv::g_pSceneDatabaseMap->end();) {
                _sSerial::_sSceneDatabase* waiting = *it;
                waiting->initialize();
                if (!waiting->isDependencyComplete()) {
                    ++it;
                    continue;
                }
                waiting->deleteTextureFile();
                waiting->deleteVertexArray();
                it = OvEnv::g_pSceneDatabaseMap->erase(it);
            }
        }
    }
    // The content decides the wrapper: a database without shapes is treated as a pure texture set.
    // The kind must agree with the wrapper, because _detachResource casts by it.
    if (database->getShapeHeaderNumber() != 0)
        _fillSlot(slot, static_cast<OvContainer*>(new OvModel(database, true)), kKIND_OMDL);
    else
        _fillSlot(slot, static_cast<OvContainer*>(new OvTexture(database, true)), kKIND_OTXR);
}

void VlkDataInst::registAnimDatabase(pelo::AnimDatabase* database, uint32_t slot)
{
    if (slot >= _resourceNum)
        return;
    _fillSlot(slot, static_cast<OvContainer*>(new OvMotion(database)), kKIND_OMTN);
}

int VlkDataInst::deserializeSceneDatabase(ZrChunk* data, uint32_t slot)
{
    const uint8_t* at = reinterpret_cast<const uint8_t*>(data);
    // AttachResource and OverwriteResource set _pAttachEnd for the length of their run. While it
    // is null there is no bound to measure the entry against, and the call returns 0.
    if (!data || !_pAttachEnd || at >= _pAttachEnd)
        return 0;
    const uint32_t length = GetResourceDataLength(data, size_t(_pAttachEnd - at));
    if (length == 0)
        return 0;
    _sSerial::_sSceneDatabase* database = _readSceneDatabase(data, length);
    if (!database)
        return 0;
    registSceneDatabase(database, slot);
    return 1;
}

int VlkDataInst::deserializeAnimDatabase(ZrChunk* data, uint32_t slot)
{
    const uint8_t* at = reinterpret_cast<const uint8_t*>(data);
    if (!data || !_pAttachEnd || at >= _pAttachEnd || slot >= _resourceNum)
        return 0;
    const uint32_t length = GetResourceDataLength(data, size_t(_pAttachEnd - at));
    if (length == 0)
        return 0;
    pelo::AnimDatabase* database = pelo::AnimDatabase::createFromMemory(
        reinterpret_cast<const unsigned char*>(data), length, 0);
    if (!database)
        return 0;
    registAnimDatabase(database, slot);
    return 1;
}

// Tries the possible readers in turn on the same bytes: scene database, animation database, then a
// general read whose root may be a text table or a camera resource. A root of any other class is
// unlinked and the slot stays empty.
void VlkDataInst::deserializeAnonymous(ZrChunk* data, uint32_t slot)
{
    const uint8_t* at = reinterpret_cast<const uint8_t*>(data);
    if (!data || !_pAttachEnd || at >= _pAttachEnd || slot >= _resourceNum)
        return;
    const uint32_t length = GetResourceDataLength(data, size_t(_pAttachEnd - at));
    if (length == 0)
        return;
    if (_sSerial::_sSceneDatabase* database = _readSceneDatabase(data, length)) {
        registSceneDatabase(database, slot);
        return;
    }
    if (deserializeAnimDatabase(data, slot))
        return;

    morvane::Serializer serializer;
    morvane::Object* root =
        serializer.deserializeFromMemory(data, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    if (!root)
        return;
    if (auto* table = sarith_text_table_morvane::SarithTextTable::dynamicCast(root)) {
        OvContainer* font = new OvSarithFont(table);
        _fillSlot(slot, font, kKIND_OSFT);
        // Registered only while a slot holds it, so that detaching forgets it.
        if (NuvoVelotraSystem::_pInstance && slot < _resourceNum && _ppResource[slot] == font)
            NuvoVelotraSystem::_pInstance->addSarithTextTable(this, table);
        return;
    }
    auto* resource = velotra_nuvo::VelotraCameraResource::dynamicCast(root);
    if (!resource) {
        root->unlink();
        return;
    }
    const morvane::ObjectDatabase* database = serializer.getDatabase();
    // The stream's own name serves as the camera's key in its environment; without a database the
    // key is the empty string.
    const std::string name = database ? database->getName().getText() : "";
    OvEnv* env = nullptr;
    uint32_t managerId = 0;
    // The camera id comes from the data, so it is checked before it indexes the table. An id out
    // of range leaves env null and ends in the message below.
    if (resource->_cameraID < velotra_nuvo::kCameraIdCount) {
        managerId = OvEnv::_cameraID2SceneManIDTable[resource->_cameraID];
        env = OvEnv::get(managerId);
    }
    if (!env) {
        nuvo::Platform::printf("[Vlk][Err] camera resource \"%s\" (camera id %u) names no "
                               "environment.\n",
                               name.c_str(), unsigned(resource->_cameraID));
        resource->unlink();
        return;
    }
    // A camera already registered under this name is reused and the resource just read is given
    // up. Two slots can thus hold the same camera, which works because detaching does not destroy
    // cameras.
    if (OvCamera* existing = env->getCamera(name)) {
        resource->unlink();
        _fillSlot(slot, static_cast<OvContainer*>(existing), kKIND_OCMR);
        return;
    }
    OvCamera* camera = OvCamera::Create(resource);
    if (!camera) {
        resource->unlink();
        return;
    }
    env->registCamera(name, camera);
    if (env->getCamera(name) != camera) {
        // The environment's table is full: nobody would own the camera.
        camera->Destroy();
        return;
    }
    if (OvEnv::_bAutoAttachCamera) {
        _sSceneManager* manager = _sSceneManager::get(managerId);
        // An attached camera that is still registered in this environment keeps its place. The new
        // one steps in if none is attached or if the attached one is not registered here.
        if (manager
            && (!manager->getAttachedCamera() || !env->isRegisted(manager->getAttachedCamera())))
            manager->attachCamera(camera->GetEngineCamera());
    }
    _fillSlot(slot, static_cast<OvContainer*>(camera), kKIND_OCMR);
}

// Moves finished jobs into their slots. Unfinished ones are skipped without waiting, so call it
// when isFinished() is true or call it again later.
void VlkDataInst::registResources()
{
    LoadObj::Jobs* jobs = _loadObj._jobs.get();
    for (LoadObj::Jobs::SceneJob& job : jobs->scene) {
        if (!job.started || !job.job->isDone())
            continue;
        _sSerial::_sSceneDatabase* database = job.job->initialize(true);
        if (!database)
            continue;
        registSceneDatabase(database, job.slot);
        // registSceneDatabase accepts a slot out of range by destroying the database, so the index
        // has to be checked again before the arrays are written.
        if (job.slot < _resourceNum) {
            _pResourceFlags[job.slot] = 0;
            _failureTest(job.slot);
        }
    }
    for (LoadObj::Jobs::AnimJob& job : jobs->anim) {
        if (!job.started || !job.job->poll() || !job.job->pDatabase)
            continue;
        registAnimDatabase(job.job->pDatabase, job.slot);
        // Cleared so that a later call skips this job and does not wrap the same database in a
        // second OvMotion.
        job.job->pDatabase = nullptr;
        if (job.slot < _resourceNum) {
            _pResourceFlags[job.slot] = 0;
            _failureTest(job.slot);
        }
    }
}

// ---- Detaching and replacing ----

int VlkDataInst::DetachResource(uint32_t generation, uint32_t all)
{
    // A nonzero "all" ignores the generation. A slot refilled by an overwrite call keeps the
    // generation of its attach and is detached along with it.
    for (uint32_t i = 0; i < _resourceNum; ++i)
        if (all || _pResourceGeneration[i] == generation)
            _detachResource(i);
    return 1;
}

void VlkDataInst::_detachResource(uint32_t slot)
{
    if (slot >= _resourceNum || !_ppResource)
        return;
    void* object = _ppResource[slot];
    // The object is destroyed only if the instance is not failed and the slot is not borrowed; in
    // the other cases the slot merely drops its pointer.
    const bool release =
        object && (_state & kSTATE_FAILED) == 0 && (_pResourceFlags[slot] & kSLOT_BORROWED) == 0;
    if (release) {
        switch (_pResourceKind[slot]) {
        case kKIND_OMDL:
        case kKIND_OBSP: {
            auto* model = static_cast<OvModel*>(static_cast<OvContainer*>(object));
            // Must come before Destroy, while the model can still name its database. A database
            // the model does not own stays in the waiting set, since it lives on after the model.
            forgetWaiting(model->IsOwner() ? model->GetSceneDatabase() : nullptr);
            model->Destroy();
            break;
        }
        case kKIND_OMTN:
            static_cast<OvMotion*>(static_cast<OvContainer*>(object))->Destroy();
            break;
        case kKIND_OTXR: {
            auto* texture = static_cast<OvTexture*>(static_cast<OvContainer*>(object));
            forgetWaiting(texture->IsOwner() ? texture->GetSceneDatabase() : nullptr);
            texture->Destroy();
            break;
        }
        case kKIND_OSFT: {
            auto* font = static_cast<OvSarithFont*>(static_cast<OvContainer*>(object));
            // Only this table's own entry: another table of the same name may hold the key.
            NuvoVelotraSystem* system = NuvoVelotraSystem::_pInstance;
            // The table and its name are fetched and the registration removed while the font still
            // exists; after Destroy the font could not be asked for them.
            if (sarith_text_table_morvane::SarithTextTable* table = font->GetTextTable()) {
                const char* name = table->_strName.getText();
                if (system && system->getSarithTextTable(name, this) == table)
                    system->removeSarithTextTable(name, this);
            }
            font->Destroy();
            break;
        }
        default:
            break; // cameras stay registered in their environment
        }
    }
    // Virtual id, generation and flags stay as they were, so an emptied slot can still be found
    // and refilled by its virtual id.
    _ppResource[slot] = nullptr;
    _pResourceKind[slot] = 0;
}

// Replaces just the first slot with this virtual id, while the OverwriteResourceInstance calls
// replace every match. The old object is given up before the new data is read, so unreadable data
// leaves the slot empty and the result is still 1.
int VlkDataInst::OverwriteResource(ZrChunk* data, size_t size, int32_t virtualId, uint32_t flags)
{
    if (!data || virtualId == -1 || (_state & kSTATE_FAILED) != 0 || _resourceNum == 0)
        return 0;
    for (uint32_t i = 0; i < _resourceNum; ++i) {
        if (_pVirtualId[i] != virtualId)
            continue;
        _detachResource(i);
        _pAttachEnd = reinterpret_cast<const uint8_t*>(data) + size;
        _attachResource(data, i, flags);
        _pAttachEnd = nullptr;
        return 1;
    }
    return 0;
}

// Puts one existing object into each slot with this virtual id. The pointer must be an OvContainer
// address and the kind must fit it, since detaching casts by both.
int VlkDataInst::OverwriteResourceInstance(void* object, uint32_t kind, int32_t virtualId,
                                           uint32_t mode, uint32_t)
{
    if (!object || virtualId == -1 || (_state & kSTATE_FAILED) != 0 || _resourceNum == 0)
        return 0;
    bool first = true;
    for (uint32_t i = 0; i < _resourceNum; ++i) {
        if (_pVirtualId[i] != virtualId)
            continue;
        // Handing back the slot's own object must not release it.
        if (_ppResource[i] != object)
            _detachResource(i);
        _ppResource[i] = object;
        _pResourceKind[i] = kind;
        // At most one slot may own the object, or it would be destroyed twice. With ids 7, 3, 7
        // and virtualId 7, a nonzero mode lets slot 0 own it and slot 2 borrow it; mode 0 makes
        // both borrow. Written after _detachResource, which needs the flag of the old object.
        if (mode == 0 || !first)
            _pResourceFlags[i] |= kSLOT_BORROWED;
        else if (first)
            _pResourceFlags[i] &= uint8_t(~kSLOT_BORROWED);
        first = false;
    }
    return first ? 0 : 1;
}

int VlkDataInst::OverwriteResourceInstance(_sSerial::_sSceneDatabase* database, int32_t virtualId,
                                           bool owns, bool)
{
    if (!database || virtualId == -1 || (_state & kSTATE_FAILED) != 0 || _resourceNum == 0)
        return 0;
    bool matched = false;
    for (uint32_t i = 0; i < _resourceNum && !matched; ++i)
        matched = _pVirtualId[i] == virtualId;
    // Without a slot to take it no wrapper is made, so the database stays as the caller has it.
    if (!matched)
        return 0;
    const bool model = database->getShapeHeaderNumber() != 0;
    // The owns argument settles who keeps the database, not the wrapper. The wrapper is made here,
    // so the first matching slot owns it in either case.
    OvContainer* wrapper = model ? static_cast<OvContainer*>(new OvModel(database, owns))
                                 : static_cast<OvContainer*>(new OvTexture(database, owns));
    bool first = true;
    for (uint32_t i = 0; i < _resourceNum; ++i) {
        if (_pVirtualId[i] != virtualId)
            continue;
        _detachResource(i);
        _ppResource[i] = wrapper;
        _pResourceKind[i] = model ? kKIND_OMDL : kKIND_OTXR;
        // One wrapper is shared by all matching slots: the first one destroys it on detaching, and
        // the others are marked as borrowing so that they just forget it.
        if (first)
            _pResourceFlags[i] &= uint8_t(~kSLOT_BORROWED);
        else
            _pResourceFlags[i] |= kSLOT_BORROWED;
        first = false;
    }
    return 1;
}

void VlkDataInst::_releaseResources()
{
    if (_ppResource) {
        // Release objects even when the instance is marked failed: the destructor is the last
        // chance to give them up.
        _state &= ~uint32_t(kSTATE_FAILED);
        DetachResource(0, 1);
    }
    // The arrays go after the objects, since detaching reads kinds and flags from them. With the
    // pointers null and the count zero afterwards, a second call does nothing.
    delete[] _ppResource;
    delete[] _pResourceKind;
    delete[] _pResourceGeneration;
    delete[] _pVirtualId;
    delete[] _pResourceFlags;
    _ppResource = nullptr;
    _pResourceKind = nullptr;
    _pResourceGeneration = nullptr;
    _pVirtualId = nullptr;
    _pResourceFlags = nullptr;
    _resourceNum = 0;
}

// ---- Reading without an instance ----

morvane::Object* VlkDataInst::getResource(void* chunk, size_t size, uint32_t entry)
{
    const _vlrHeader* header =
        reinterpret_cast<const _vlrHeader*>(VlkSolveChunkVLRS(static_cast<ZrChunk*>(chunk), size));
    ZrChunk* data = VlkGetResourceData(header, entry);
    if (!data)
        return nullptr;
    // No attach is running here, so the room comes from the chunk's header and not from
    // _pAttachEnd.
    const uint32_t length = GetResourceDataLength(data, VlkGetResourceRoom(header, entry));
    if (length == 0)
        return nullptr;
    morvane::Serializer serializer;
    morvane::Object* root =
        serializer.deserializeFromMemory(data, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    // Any root that is not a scene database, null included, is returned as it was read.
    if (!root || !_sSerial::_sSceneDatabase::dynamicCast(root))
        return root;
    // The first read served only to learn the class. A scene database is read again with a
    // serializer of its own, because the local one ends with this function.
    root->unlink();
    // A scene database keeps its serializer.
    morvane::Serializer* own = new (std::nothrow) morvane::Serializer;
    if (!own)
        return nullptr;
    _sSerial::_sSceneDatabase* database = nullptr;
    _sSerial::_sSceneDatabase::deserializeFromMemory(
        &database, own, reinterpret_cast<const unsigned char*>(data), length, 0,
        _sSerial::_sSceneDatabase::getEntryID());
    if (!database)
        delete own;
    return database;
}

uint32_t VlkDataInst::getResourceNumber(void* chunk, size_t size)
{
    // Solves the chunk and asks for its entry count; no entry is read, so the number includes
    // those that may turn out unreadable.
    return VlkGetResourceNum(
        reinterpret_cast<const _vlrHeader*>(VlkSolveChunkVLRS(static_cast<ZrChunk*>(chunk), size)));
}
