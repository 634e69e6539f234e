/*
 * Turns a scene database into drawable models and takes them down again. The two load overloads
 * and completeLoadRequest end in the same sequence: store the database, build a duplicator over
 * it, set the loaded flag, then call arrange, which makes the models from the duplicated headers.
 * arrange also records the state of each shape, and that table is what resetMaterial uses to undo
 * setMaterial. A background load splits this in two, with a worker filling the byte buffer and the
 * main thread parsing it. destroy unwinds in reverse and must run before a second arrange, since
 * arrange appends to the model list.
 */
#include "render/objects/cModelObject.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <set>

#include "app/base/cFileUtil.h"
#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "cabinet/sInterface.h"
#include "core/morvane/ClassObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderUtility.h"

namespace {

// Scene files read by a background request; larger files are refused, not read.
constexpr size_t kREQUEST_FILE_LIMIT = size_t(512) << 20;

// Maps a null text to "" so the results can go straight into strcmp and strlen. An unnamed state
// therefore matches a search for "".
const char* nameOf(const morvane::String& text)
{
    const char* s = text.getText();
    return s ? s : "";
}

} // namespace

// ---- cMaterial ----

void cMaterial::load(_sSerial::_sSceneDatabase* database, const cShaderConfig* config)
{
    // Appends to the set, so loading a second database without destroy keeps the earlier clones,
    // and these win a name lookup because they come first.
    if (!database)
        return;
    const int16_t count = database->getStateNumber();
    if (count > 0)
        m_states.reserve(m_states.size() + size_t(count));
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (int32_t i = 0; i < count; ++i) {
        _sSerial::_sState* source = database->getState(i);
        if (!source)
            continue;
        // Null sources and failed clones are skipped, so a position in m_states can be lower than
        // the state's index in the database. Look states up by name, not by database index.
        auto* clone = static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(source, true));
        if (!clone)
            continue;
        if (groups)
            groups->attachShaderGroup(clone, config);
        m_states.push_back(clone);
    }
}

_sSerial::_sState* cMaterial::getState(const char* name) const
{
    if (!name)
        return nullptr;
    for (_sSerial::_sState* state : m_states)
        if (state && std::strcmp(nameOf(state->name), name) == 0)
            return state;
    return nullptr;
}

_sSerial::_sState* cMaterial::getStateByFullName(const char* fullName) const
{
    if (!fullName)
        return nullptr;
    for (_sSerial::_sState* state : m_states)
        if (state && std::strcmp(nameOf(state->fullName), fullName) == 0)
            return state;
    return nullptr;
}

void cMaterial::destroy()
{
    // Shapes that still point at these clones must be given back their own states first, through
    // resetMaterial on the object, because the pointers held here are given up.
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (_sSerial::_sState*& state : m_states) {
        if (!state)
            continue;
        // The group is detached while the state is still held; after unlink the pointer is not
        // used again.
        if (groups)
            groups->detachShaderGroup(state);
        state->unlink();
        state = nullptr;
    }
    m_states.clear();
}

void cMaterial::dump() const
{
    for (const _sSerial::_sState* state : m_states)
        cShaderUtility::dumpState(state);
}

// ---- cModelObject ----

cModelObject::cModelObject() : m_worldMatrix(_sSerial::_sMatrix34::unit) {}

cModelObject::~cModelObject()
{
    // A request still in flight would write into this object: a queued one is cancelled, a
    // running one waited for.
    if (m_pRequest && m_pRequest->isInFlight()) {
        if (cJobThread::_pInstance)
            cJobThread::_pInstance->cancelJob(m_pRequest);
        for (int i = 0; i < 10000 && m_pRequest->isInFlight(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The qualified call runs this class's cleanup; a derived class has to release its own
    // additions in its own destructor, which has already finished here.
    cModelObject::destroy();
}

void cModelObject::setFileName(const char* name)
{
    // The old buffer is freed before the new name is measured, so name must be non-null and must
    // not be the pointer returned by getFileName.
    freeFileName();
    const size_t n = std::strlen(name);
    m_pFileName = new char[n + 1];
    std::memcpy(m_pFileName, name, n + 1);
}

void cModelObject::freeFileName()
{
    delete[] m_pFileName;
    m_pFileName = nullptr;
}

bool cModelObject::load(const char* path, const cShaderConfig* config, void* arg)
{
    // Tearing down first keeps the old models, duplicator and owned database from being
    // overwritten while still in use. It happens even if the new file then fails to load, which
    // leaves the object unloaded.
    if (m_bArranged)
        destroy();
    setFileName(path ? path : "");
    _sSerial::_sSceneDatabase* database = nullptr;
    if (path && path[0] != '\0') {
        database = cFileUtil::createSceneDatabaseFromFile(path);
        if (database)
            database->deleteTextureFile();
    }
    m_bBorrowed = false;
    if (!database) {
        freeFileName();
        return false;
    }
    // This database was created here, so with m_bBorrowed false destroy() also destroys it. The
    // result of arrange is not passed on: true means that a database was obtained.
    m_pSceneDatabase = database;
    m_pDuplicator = new cResourceDuplicator();
    m_pDuplicator->initialize(database);
    m_bLoaded = true;
    arrange(config, arg);
    return true;
}

bool cModelObject::load(_sSerial::_sSceneDatabase* database, const cShaderConfig* config, void* arg)
{
    if (m_bArranged)
        destroy();
    // A null database returns false, but an object that was arranged has been unloaded by then.
    if (!database)
        return false;
    setFileName(nameOf(database->name));
    m_pSceneDatabase = database;
    // Marks the database as the caller's: destroy() drops the pointer and leaves the database
    // alone. It must outlive the loaded state, as the duplicator is built over it.
    m_bBorrowed = true;
    m_pDuplicator = new cResourceDuplicator();
    m_pDuplicator->initialize(database);
    m_bLoaded = true;
    arrange(config, arg);
    return true;
}

bool cModelObject::loadRequest(cJobDesc* job, char* path)
{
    if (!job || !cJobThread::_pInstance)
        return false;
    if (m_bArranged || m_bLoaded)
        destroy();
    // A job in flight is refused before its fields are touched, since a worker may be reading
    // them.
    if (job->isInFlight() || !job->reset())
        return false;
    // The buffer, the flag and the job's fields are all set before addJob, because a worker may
    // start loadModel as soon as the job is queued. From then until the job is done, the buffer
    // and flag belong to the worker.
    m_requestBytes.clear();
    m_bRequestRead = false;
    job->userData = this;
    job->buffer = path;
    job->callback = &cModelObject::loadModel;
    m_pRequest = job;
    return cJobThread::_pInstance->addJob(job) == 1;
}

int32_t cModelObject::loadModel(cJobDesc* job)
{
    auto* object = static_cast<cModelObject*>(job->userData);
    const char* path = static_cast<const char*>(job->buffer);
    if (!object)
        return 0;
    // Returns 0 whatever happens; success travels in m_bRequestRead, which stays false for an
    // empty path, a failed or oversized read and a file with no bytes.
    object->m_requestBytes.clear();
    object->m_bRequestRead = false;
    if (path && path[0] != '\0')
        object->m_bRequestRead = cFileUtil::readFile(path, kREQUEST_FILE_LIMIT,
                                                     &object->m_requestBytes) == cFileUtil::READ_OK &&
                                 !object->m_requestBytes.empty();
    return 0;
}

bool cModelObject::completeLoadRequest(const cShaderConfig* config)
{
    // Can be polled each frame: until the job is done it returns false and changes nothing.
    // Clearing m_pRequest makes a later call return false too, so one request is completed once.
    if (!m_pRequest || m_pRequest->getState() != cJobDesc::STATE_DONE)
        return false;
    const char* path = static_cast<const char*>(m_pRequest->buffer);
    m_pRequest = nullptr;
    setFileName(path ? path : "");
    _sSerial::_sSceneDatabase* database = nullptr;
    if (m_bRequestRead)
        database = _sSerial::_sSceneDatabase::createFromMemory(
            m_requestBytes.data(), uint32_t(m_requestBytes.size()), 0, 0);
    // clear() alone would keep the capacity, and the read limit allows up to 512 MiB, so
    // shrink_to_fit asks for the memory back. This comes after createFromMemory, which needs the
    // bytes.
    m_requestBytes.clear();
    m_requestBytes.shrink_to_fit();
    m_bRequestRead = false;
    if (database)
        database->deleteTextureFile();
    m_bBorrowed = false;
    if (!database) {
        freeFileName();
        return false;
    }
    m_pSceneDatabase = database;
    m_pDuplicator = new cResourceDuplicator();
    m_pDuplicator->initialize(database);
    m_bLoaded = true;
    arrange(config, nullptr);
    return true;
}

bool cModelObject::arrange(const cShaderConfig* config, void*)
{
    if (!m_pSceneDatabase || !m_pDuplicator)
        return false;
    const int16_t count = m_pSceneDatabase->getShapeHeaderNumber();
    if (count > 0)
        m_models.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        _sSerial::_sShapeHeader* copy =
            m_pDuplicator->getDuplicatedShapeHeader(m_pSceneDatabase->getShapeHeader(i));
        if (!copy)
            continue;
        auto* model = new _sModel();
        model->initialize(copy);
        // The models get the address of the matrix, so a change through getWorldMatrix reaches
        // them without another call. The object must stay at its address while models exist.
        model->entryWorldMatrix(&m_worldMatrix);
        m_models.push_back(model);
    }
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->attachShaderGroup(m_models, config);
    // Recorded after the shader groups are attached, so the table holds the states the shapes have
    // at that point. A shape without a state is recorded with null and gets null back.
    m_arrangedMaterials.clear();
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (_sSerial::_sShape* shape = header->shape[s])
                m_arrangedMaterials[shape] = shape->state;
    }
    cacheTexture();
    m_bArranged = true;
    return true;
}

void cModelObject::draw(void*)
{
    if (!m_bLoaded || !m_bArranged)
        return;
    // Looked up by ID on each draw, so m_ulSceneManagerID may be changed between frames; an ID
    // with no manager draws nothing.
    _sSceneManager* manager = _sSceneManager::get(m_ulSceneManagerID);
    if (!manager)
        return;
    for (_sModel* model : m_models)
        manager->addModel(model);
}

void cModelObject::destroy()
{
    m_bArranged = false;
    m_bLoaded = false;
    // Order matters here. The shapes get their arranged states back first, so the shader groups
    // are detached from the object's own states and not from a set put on by setMaterial. The
    // models go before the duplicator that supplied their headers, and the database goes last.
    // Calling this on an unloaded object does nothing harmful, as the pointers are null and the
    // lists empty.
    resetMaterial();
    if (!m_models.empty())
        if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
            groups->detachShaderGroup(m_models);
    for (_sModel* model : m_models)
        delete model;
    m_models.clear();
    if (m_pDuplicator) {
        m_pDuplicator->destroy();
        delete m_pDuplicator;
        m_pDuplicator = nullptr;
    }
    if (m_pSceneDatabase && !m_bBorrowed)
        m_pSceneDatabase->destroy();
    m_pSceneDatabase = nullptr;
    m_arrangedMaterials.clear();
    freeFileName();
}

void cModelObject::setMaterial(cMaterial* material)
{
    if (!material)
        return;
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            _sSerial::_sShape* shape = header->shape[s];
            if (!shape || !shape->state)
                continue;
            // The search uses the name of the state the shape has now, and a shape without a match
            // keeps that state. The set stays the owner of the replacement, so it must outlive its
            // use here.
            if (_sSerial::_sState* replacement = material->getState(nameOf(shape->state->name)))
                shape->state = replacement;
        }
    }
}

void cModelObject::resetMaterial()
{
    for (const auto& [shape, state] : m_arrangedMaterials)
        shape->state = state;
}

void cModelObject::setSortGroup(uint16_t group)
{
    for (_sModel* model : m_models)
        model->setSortGroup(group);
}

void cModelObject::addSortGroup(int16_t delta)
{
    // The sum is cut to 16 bits: group 5 with delta -2 gives 3, while group 0 with delta -1 wraps
    // to 65535.
    for (_sModel* model : m_models)
        model->setSortGroup(uint16_t(model->getSortGroup() + delta));
}

void cModelObject::collectMaterials(std::vector<_sSerial::_sState*>& out) const
{
    // Shapes may share a state; the set reduces them to one entry each, and assign replaces
    // whatever out held.
    std::set<_sSerial::_sState*> states;
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s] && header->shape[s]->state)
                states.insert(header->shape[s]->state);
    }
    out.assign(states.begin(), states.end());
}

void cModelObject::setDepthBias(int8_t bias, float rate)
{
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s] && header->shape[s]->state) {
                // Written to the states in use now, so with a material set applied the bias lands
                // in the set's clones and shows on other objects wearing them. A shared state is
                // written more than once with the same values.
                header->shape[s]->state->depthBias = bias;
                header->shape[s]->state->depthBiasRate = rate;
            }
    }
}

void cModelObject::inverseBackFaceCulling()
{
    // Works on the distinct list because a toggle must hit each state once; a state shared by two
    // shapes would otherwise flip back. Modes 0 and 1 swap, higher values stay.
    std::vector<_sSerial::_sState*> states;
    collectMaterials(states);
    for (_sSerial::_sState* state : states)
        if (state->cullMode <= 1)
            state->cullMode = uint8_t(1 - state->cullMode);
}

void cModelObject::cacheTexture()
{
    if (_sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, 0x100))
        return;
    if (!s_pCacheTextureHook)
        return;
    std::vector<_sSerial::_sState*> states;
    collectMaterials(states);
    // Gathers distinct textures first, so one used by several states goes to the hook once.
    std::set<_sSerial::_sTexture*> textures;
    for (_sSerial::_sState* state : states)
        for (int32_t i = 0; i < state->texture.getSize(); ++i)
            if (state->texture[i])
                textures.insert(state->texture[i]);
    for (_sSerial::_sTexture* texture : textures)
        s_pCacheTextureHook(texture);
}

bool cModelObject::hideModelByFooter(const char* suffix, bool hide)
{
    bool matched = false;
    for (_sModel* model : m_models) {
        const char* name = model->getName();
        // An unnamed model counts as "", so it matches only an empty or null suffix, which matches
        // every model. The result tells whether a name matched, not whether visibility changed.
        if (isTerminateWith(name ? name : "", suffix)) {
            model->enableHide(hide);
            matched = true;
        }
    }
    return matched;
}

bool cModelObject::isBeginWith(const char* text, const char* prefix)
{
    if (!prefix || prefix[0] == '\0')
        return true;
    if (!text)
        return false;
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool cModelObject::isTerminateWith(const char* text, const char* suffix)
{
    if (!suffix || suffix[0] == '\0')
        return true;
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    // The length test must come first, or n - m would wrap for a suffix longer than the text. For
    // "car_lod" and "_lod", n is 7 and m is 4, so four bytes are compared from offset 3.
    return m <= n && std::memcmp(text + n - m, suffix, m) == 0;
}
