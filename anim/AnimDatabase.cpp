#include "anim/AnimDatabase.h"

#include "anim/AnimCurve.h"
#include "anim/CameraProperty.h"
#include "anim/CustomParameter.h"
#include "anim/Libpelo.h"
#include "anim/ModelNodeProperty.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SceneProperty.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/HostFile.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pelo {

MORVANE_CLASS_IMPLEMENT(AnimDatabase)

struct AnimDatabase::NameMap
{
    std::map<std::string, AnimDatabase*> byName;
};

bool AnimDatabase::_initializeFlag = false;
uint32_t AnimDatabase::_maxNum = 0;
AnimDatabase** AnimDatabase::_pAnimDatabaseArray = nullptr;
AnimDatabase::NameMap* AnimDatabase::_pName2ObjMap = nullptr;
AnimDatabase* const AnimDatabase::kDUMMY_ANIM_DATABASE =
    reinterpret_cast<AnimDatabase*>(~static_cast<uintptr_t>(0));

const char* AnimDatabase::getName() const
{
    return _pSceneProperty ? _pSceneProperty->_animationName.getText() : "";
}

int32_t AnimDatabase::getFrameNumber() const
{
    return _pSceneProperty ? _pSceneProperty->_frameNumber : 0;
}

// ---- Registry ----

void AnimDatabase::initialize(unsigned long maxNum)
{
    // A second start would drop the table with the databases it holds.
    if (_initializeFlag)
        return;
    if (maxNum > kMAX_IDS)
        maxNum = kMAX_IDS;
    _initializeFlag = true;
    _maxNum = 0;
    _pAnimDatabaseArray = maxNum > 0 ? nuvo::createZeroedArray<AnimDatabase*>(maxNum) : nullptr;
    if (_pAnimDatabaseArray)
        _maxNum = static_cast<uint32_t>(maxNum);

    Libpelo::getLibrary();

    // The curve and property classes a stream may hold besides the fields' own classes.
    AnimCurveFloat::registerClass();
    AnimCurveFloatPlot::registerClass();
    AnimCurveShort::registerClass();
    AnimCurveShortPlot::registerClass();
    ModelNodeProperty::registerClass();
    AnimDatabase::registerClass();

    _pName2ObjMap = nuvo::create<NameMap>();
}

void AnimDatabase::ensureInitialized()
{
    if (!_initializeFlag)
        initialize(kDEFAULT_MAX_NUM);
}

AnimDatabase** AnimDatabase::slotOf(unsigned long id)
{
    if (!_initializeFlag || id == 0 || id > _maxNum || !_pAnimDatabaseArray)
        return nullptr;
    return &_pAnimDatabaseArray[id - 1];
}

unsigned long AnimDatabase::findFreeID()
{
    if (!_initializeFlag || !_pAnimDatabaseArray)
        return 0;
    for (uint32_t i = 0; i < _maxNum; ++i) {
        if (!_pAnimDatabaseArray[i])
            return i + 1;
    }
    return 0;
}

unsigned long AnimDatabase::searchEmptyID()
{
    collectLoads();
    return findFreeID();
}

AnimDatabase* AnimDatabase::getByID(unsigned long id)
{
    collectLoads();
    AnimDatabase** slot = slotOf(id);
    return slot && isRegistered(*slot) ? *slot : nullptr;
}

AnimDatabase* AnimDatabase::readStream(const void* buffer, unsigned long size)
{
    // The serializer takes a 32-bit length; a longer buffer is no stream of ours.
    if (!buffer || size <= 4 || size > 0xFFFFFFFFul)
        return nullptr;
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(buffer, static_cast<unsigned>(size),
                                                             morvane::Serializer::BUFFER_TYPE_AUTO);
    if (!root)
        return nullptr;
    AnimDatabase* database = dynamicCast(root);
    if (!database)
        root->unlink();
    return database;
}

AnimDatabase* AnimDatabase::readFile(const char* path)
{
    if (!path)
        return nullptr;
    char extension[morvane::Serializer::PATH_BUFFER];
    if (!morvane::Serializer::getExtension(extension, path))
        return nullptr;
    if (std::strcmp(extension, Libpelo::kExtension) != 0) {
        // Other extensions go through the handler the serializer has for them.
        morvane::Serializer serializer;
        morvane::Object* root = serializer.deserialize(path, nullptr);
        AnimDatabase* database = dynamicCast(root);
        if (!database && root)
            root->unlink();
        return database;
    }
    // A "pelo" file is a binary stream as it stands: read whole, its magic tells the byte order.
    nuvo::HostFile file;
    uint64_t size = 0;
    if (file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK || !file.isRegular()
        || file.size(&size) != nuvo::HostFile::RESULT_OK)
        return nullptr;
    // The serializer takes 32-bit lengths; nothing longer is a stream of ours.
    if (size <= 4 || size > 0xFFFFFFFFull)
        return nullptr;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    size_t done = 0;
    if (file.readAt(bytes.data(), bytes.size(), 0, &done) != nuvo::HostFile::RESULT_OK
        || done != bytes.size())
        return nullptr;
    file.close();
    return readStream(bytes.data(), bytes.size());
}

AnimDatabase* AnimDatabase::createFromMemory(const unsigned char* buffer, unsigned long size,
                                             unsigned long id)
{
    ensureInitialized();
    collectLoads();
    if (id != 0) {
        AnimDatabase** slot = slotOf(id);
        if (!slot)
            return nullptr;
        if (isRegistered(*slot))
            return *slot;
    } else {
        id = findFreeID();
        if (id == 0)
            return nullptr;
    }
    AnimDatabase* database = readStream(buffer, size);
    if (!database)
        return nullptr;
    if (!registAnimDatabase(database, id)) {
        database->unlink();
        return nullptr;
    }
    return database;
}

AnimDatabase* AnimDatabase::createFromFile(const char* path, unsigned long id)
{
    ensureInitialized();
    collectLoads();
    if (id != 0) {
        AnimDatabase** slot = slotOf(id);
        // A reservation belongs to a pending load job; a registered database stays.
        if (!slot || *slot)
            return nullptr;
    } else {
        id = findFreeID();
        if (id == 0)
            return nullptr;
    }
    AnimDatabase* database = readFile(path);
    if (!database)
        return nullptr;
    if (!registAnimDatabase(database, id)) {
        database->unlink();
        return nullptr;
    }
    return database;
}

bool AnimDatabase::registAnimDatabase(AnimDatabase* database, unsigned long id)
{
    if (!database)
        return false;
    ensureInitialized();
    AnimDatabase** slot = slotOf(id);
    if (!slot)
        return false;
    if (*slot == database)
        return true;
    if (isRegistered(*slot))
        return false;
    // Held under a second id, the registry's one link would be given back twice.
    if (AnimDatabase** own = slotOf(database->_databaseID); own && *own == database)
        return false;
    database->_databaseID = static_cast<uint32_t>(id);
    *slot = database;
    if (_pName2ObjMap)
        _pName2ObjMap->byName.emplace(database->getName(), database);
    numberSceneNodes(database);
    return true;
}

void AnimDatabase::numberSceneNodes(AnimDatabase* database)
{
    std::map<std::string, uint8_t> seen;
    const int count = database->_sceneNodePropertyVector.getSize();
    for (int i = 0; i < count && database->_sceneNodePropertyVector.getItems(); ++i) {
        SceneNodeProperty* node = database->_sceneNodePropertyVector[i];
        if (!node)
            continue;
        auto [entry, first] = seen.emplace(node->_name.getText(), 0);
        if (first) {
            node->_sameNameIndex = 0;
            continue;
        }
        // Counted in 8 bits, as the index is.
        node->_sameNameIndex = static_cast<uint8_t>(entry->second + 1);
        entry->second = static_cast<uint8_t>(entry->second + 1);
    }
}

AnimDatabase* AnimDatabase::get(const char* name)
{
    collectLoads();
    if (!_initializeFlag || !_pName2ObjMap)
        return nullptr;
    const auto found = _pName2ObjMap->byName.find(name ? name : "");
    return found == _pName2ObjMap->byName.end() ? nullptr : found->second;
}

void AnimDatabase::removeName(AnimDatabase* database)
{
    if (_pName2ObjMap)
        _pName2ObjMap->byName.erase(database->getName());
}

void AnimDatabase::destroy()
{
    AnimDatabase** slot = slotOf(_databaseID);
    // Not (or no longer) registered: the registry holds no link to give back.
    if (!slot || *slot != this)
        return;
    *slot = nullptr;
    removeName(this);
    _databaseID = 0;
    unlink();
}

void AnimDatabase::terminate()
{
    LoadObj::abandonPending();
    _initializeFlag = false;
    for (uint32_t i = 0; i < _maxNum && _pAnimDatabaseArray; ++i) {
        AnimDatabase* database = _pAnimDatabaseArray[i];
        _pAnimDatabaseArray[i] = nullptr;
        if (!isRegistered(database))
            continue;
        removeName(database);
        database->_databaseID = 0;
        database->unlink();
    }
    nuvo::destroyArray(_pAnimDatabaseArray);
    _pAnimDatabaseArray = nullptr;
    _maxNum = 0;
    nuvo::destroy(_pName2ObjMap);
    _pName2ObjMap = nullptr;
}

} // namespace pelo
