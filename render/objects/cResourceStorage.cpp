/*
 * Turns a list of file names into asynchronous resources and drives them until they are finished.
 * initialize() makes a resource for each list entry of a known type and load() starts them. In the
 * background case updateLoadingState() has to be called again and again, because it both advances
 * the resources already read and starts the next read. When the load is complete,
 * completeDependency() is repeated until no scene database reports an open dependency. The getters
 * walk the resources in list order and match type and file name, and destroy() ends the life of
 * everything handed out.
 */
#include "render/objects/cResourceStorage.h"

#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"

namespace {

uint32_t systemClock()
{
    return _sSystem::getTime();
}

char* copyText(const char* text)
{
    // The extra byte carries the terminator. The caller owns the array and has to free it with
    // delete[], as cResourceList::destroy() does.
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

// ---- cResourceList ----

cResourceList::cResourceList(const cResourceList& other)
{
    // Names are allocated anew, so each list can be destroyed on its own. The stored types are
    // already resolved and are taken over as they are.
    for (const Resource* resource : other.m_resources)
        appendFile(resource->name, resource->type);
}

const char* cResourceList::getTypeName(TYPE type)
{
    switch (type) {
    case kTYPE_UNKNOWN: return "kTYPE_UNKNOWN";
    case kTYPE_SCENE_DATA_BASE: return "kTYPE_SCENE_DATA_BASE";
    case kTYPE_TGA_IMAGE: return "kTYPE_TGA_IMAGE";
    case kTYPE_VELOTRA: return "kTYPE_VELOTRA";
    }
    return "INVALID_TYPE";
}

void cResourceList::appendFile(const char* name, TYPE type)
{
    if (!name || name[0] == '\0')
        return;
    if (type == kTYPE_UNKNOWN) {
        // Only the text from the last dot counts, and case matters: "plate.v2.tga" is an image,
        // while "plate.TGA" and a name without a dot become scene databases. Layout data is never
        // guessed, so its type has to be given.
        const char* dot = std::strrchr(name, '.');
        type = dot && std::strcmp(dot, ".tga") == 0 ? kTYPE_TGA_IMAGE : kTYPE_SCENE_DATA_BASE;
    }
    // The test comes after the type is resolved, so "a.tga" added once as unknown and once as an
    // image is kept only once.
    if (isAvailable(name, type))
        return;
    appendResolved(name, type);
}

void cResourceList::appendResolved(const char* name, TYPE type)
{
    auto* resource = new Resource();
    resource->name = copyText(name);
    resource->type = type;
    m_resources.push_back(resource);
}

bool cResourceList::isAvailable(const char* name, TYPE type) const
{
    if (!name)
        return false;
    for (const Resource* resource : m_resources)
        if (resource->type == type && std::strcmp(resource->name, name) == 0)
            return true;
    return false;
}

const char* cResourceList::getResourceName(unsigned long index) const
{
    return index < m_resources.size() ? m_resources[index]->name : nullptr;
}

cResourceList::TYPE cResourceList::getResourceType(unsigned long index) const
{
    return index < m_resources.size() ? m_resources[index]->type : kTYPE_UNKNOWN;
}

void cResourceList::destroy()
{
    for (Resource* resource : m_resources) {
        delete[] resource->name;
        delete resource;
    }
    m_resources.clear();
}

// ---- cResourceStorage ----

cResourceStorage::Clock cResourceStorage::s_pClock = &systemClock;

void cResourceStorage::initialize(const cResourceList* list)
{
    m_ulRotation = 0;
    // Resources are added to those already held, and a null list adds none.
    for (unsigned long i = 0; list && i < list->getResourceNumber(); ++i) {
        cAsyncResource* resource = nullptr;
        switch (list->getResourceType(i)) {
        case cResourceList::kTYPE_SCENE_DATA_BASE: resource = new cAsyncSceneDatabase(); break;
        case cResourceList::kTYPE_TGA_IMAGE: resource = new cAsyncTGAImage(); break;
        case cResourceList::kTYPE_VELOTRA: resource = new cAsyncVlkDataInst(); break;
        // A skipped entry leaves no gap, so an index into the storage can be lower than the index
        // of the same file in the list.
        default:
            cRenderer::outputDebugString("cResourceStorage : %s of type %u skipped\n",
                                         list->getResourceName(i),
                                         unsigned(list->getResourceType(i)));
            continue;
        }
        resource->initialize(list->getResourceName(i));
        m_resources.push_back(resource);
    }
    m_bCompleted = false;
}

void cResourceStorage::load(bool synchronous)
{
    // The flag stays false even after a synchronous load; only updateLoadingState() sets it, once
    // it finds every resource finished.
    m_bCompleted = false;
    if (synchronous) {
        for (cAsyncResource* resource : m_resources)
            resource->load(true);
        return;
    }
    // The first waiting resource that accepts the request ends the loop, so one read is started; a
    // resource that refuses passes the turn to the next.
    for (cAsyncResource* resource : m_resources)
        if (resource->getState() == cAsyncResource::kSTATE_INITIALIZED && resource->load(false))
            break;
}

void cResourceStorage::updateLoadingState(unsigned long budgetMs)
{
    // An empty storage counts as complete at once, and leaving here also keeps the modulo below
    // from dividing by zero.
    const unsigned long count = m_resources.size();
    if (count == 0) {
        m_bCompleted = true;
        return;
    }
    // Brings the index back into range if the number of resources has changed: 5 with three
    // resources becomes 2.
    m_ulRotation %= count;
    const uint32_t start = s_pClock();
    // The walk resumes where the last call stopped, so slow resources at the front cannot starve
    // those behind. With five resources and the index at 3, three visits take 3, 4 and 0, and the
    // next call begins at 1.
    for (unsigned long visited = 0; visited < count; ++visited) {
        cAsyncResource* resource = m_resources[m_ulRotation];
        if (!resource->isFinished())
            resource->updateLoadingState();
        m_ulRotation = (m_ulRotation + 1) % count;
        // The budget is tested after the visit, so even a budget of 0 makes progress. The unsigned
        // difference survives a wrap of the clock: from 0xFFFFFFFE to 3 gives 5.
        if (uint32_t(s_pClock() - start) > budgetMs)
            break;
    }
    // This scan ignores the budget and the rotation, since completeness depends on all resources.
    // One that is reading settles both answers, so the scan can stop there.
    bool reading = false;
    bool complete = true;
    for (cAsyncResource* resource : m_resources) {
        if (resource->getState() == cAsyncResource::kSTATE_READING) {
            reading = true;
            complete = false;
            break;
        }
        if (!resource->isFinished())
            complete = false;
    }
    // Only a read in progress holds back the next one; resources that are merely being processed
    // do not, so reading and processing overlap.
    if (!reading && !complete)
        for (cAsyncResource* resource : m_resources)
            if (resource->getState() == cAsyncResource::kSTATE_INITIALIZED && resource->load(false))
                break;
    m_bCompleted = complete;
}

bool cResourceStorage::completeDependency()
{
    bool done = true;
    for (cAsyncResource* resource : m_resources) {
        if (resource->getType() != cAsyncResource::kTYPE_SCENE_DATA_BASE)
            continue;
        _sSerial::_sSceneDatabase* database =
            static_cast<cAsyncSceneDatabase*>(resource)->getSceneDatabase();
        // A resource without a database is passed over and does not make the result false, so this
        // is meaningful only once loading has finished.
        if (!database || database->isDependencyComplete())
            continue;
        // Each call tries the initialisation again, as what was missing may have arrived since.
        // The texture file is kept until the dependencies are complete.
        database->initialize();
        if (database->isDependencyComplete())
            database->deleteTextureFile();
        else
            done = false;
    }
    return done;
}

_sSerial::_sSceneDatabase* cResourceStorage::getSceneDatabase(const char* name) const
{
    if (!name)
        return nullptr;
    // The type is compared first, which makes the cast valid and lets an image and a scene
    // database carry the same name.
    for (cAsyncResource* resource : m_resources)
        if (resource->getType() == cAsyncResource::kTYPE_SCENE_DATA_BASE
            && std::strcmp(resource->getFileName(), name) == 0)
            return static_cast<cAsyncSceneDatabase*>(resource)->getSceneDatabase();
    return nullptr;
}

_sSerial::_sSceneDatabase* cResourceStorage::getSceneDatabase(unsigned long n) const
{
    // n counts scene databases only, because n-- is not reached for other types. For image, A,
    // image, B and n = 1, A lowers n to 0 and B is returned.
    for (cAsyncResource* resource : m_resources)
        if (resource->getType() == cAsyncResource::kTYPE_SCENE_DATA_BASE && n-- == 0)
            return static_cast<cAsyncSceneDatabase*>(resource)->getSceneDatabase();
    return nullptr;
}

cTGAImage* cResourceStorage::getTGAImage(const char* name) const
{
    if (!name)
        return nullptr;
    for (cAsyncResource* resource : m_resources)
        if (resource->getType() == cAsyncResource::kTYPE_TGA_IMAGE
            && std::strcmp(resource->getFileName(), name) == 0)
            return static_cast<cAsyncTGAImage*>(resource)->getTGAImage();
    return nullptr;
}

VlkDataInst* cResourceStorage::getVlkDataInst(const char* name) const
{
    if (!name)
        return nullptr;
    for (cAsyncResource* resource : m_resources)
        if (resource->getType() == cAsyncResource::kTYPE_VLK_DATA_INST
            && std::strcmp(resource->getFileName(), name) == 0)
            return static_cast<cAsyncVlkDataInst*>(resource)->getDataInst();
    return nullptr;
}

unsigned long cResourceStorage::getSceneDatabaseNumber() const
{
    unsigned long n = 0;
    for (cAsyncResource* resource : m_resources)
        n += resource->getType() == cAsyncResource::kTYPE_SCENE_DATA_BASE ? 1 : 0;
    return n;
}

unsigned long cResourceStorage::getCompletedResourceNumber() const
{
    unsigned long n = 0;
    for (cAsyncResource* resource : m_resources)
        n += resource->isFinished() ? 1 : 0;
    return n;
}

void cResourceStorage::destroy()
{
    for (cAsyncResource* resource : m_resources) {
        // The resource releases what it holds before the object itself is deleted.
        resource->destroy();
        delete resource;
    }
    m_resources.clear();
    m_bCompleted = false;
}

void cResourceStorage::dump(unsigned long column, unsigned long row) const
{
    // Column and row set the starting point and each resource is 14 further down: column 2, row 3
    // puts the third one at 16, 76.
    for (size_t i = 0; i < m_resources.size(); ++i)
        _sFix::put2(long(8 * column), long(16 * row + 14 * i), _sFix::FIX_COLOR_TYPE(7), "%s <%s>",
                    m_resources[i]->getFileName(),
                    cAsyncResource::getStateName(m_resources[i]->getState()));
}

bool cResourceStorage::splitPath(const char* path, char* directory, size_t directorySize,
                                 char* file, size_t fileSize) const
{
    // Both outputs are emptied before anything can fail, so a caller that ignores the result still
    // reads valid strings.
    if (directory && directorySize > 0)
        directory[0] = '\0';
    if (file && fileSize > 0)
        file[0] = '\0';
    if (!path || !directory || !file)
        return false;
    // A backslash is looked for only when there is no slash at all, so "a/b\c" gives "a/" and
    // "b\c".
    const char* separator = std::strrchr(path, '/');
    if (!separator)
        separator = std::strrchr(path, '\\');
    const char* directoryText = "./";
    size_t directoryLength = 2;
    const char* fileText = path;
    // For "data/car.efo" the separator is at offset 4, so the directory takes 5 characters,
    // "data/", and the file is "car.efo". A separator in first place does not split: "/car.efo"
    // stays whole as the file.
    if (separator && separator != path) {
        directoryText = path;
        directoryLength = size_t(separator - path) + 1;
        fileText = separator + 1;
    }
    const size_t fileLength = std::strlen(fileText);
    // Both sizes are checked, terminator included, before either part is copied, so there is no
    // half-written result; "data/" needs 6 bytes.
    if (directoryLength + 1 > directorySize || fileLength + 1 > fileSize)
        return false;
    std::memcpy(directory, directoryText, directoryLength);
    directory[directoryLength] = '\0';
    std::memcpy(file, fileText, fileLength + 1);
    return true;
}
