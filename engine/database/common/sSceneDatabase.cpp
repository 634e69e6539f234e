/*
 * Keeps track of scene databases and gives access to what each one holds. The shared table in
 * _sSceneState finds a database by id and the shared map finds it by name; the existence checks
 * read just the header of a file or memory block and look its name up in that map. A table slot
 * and a name entry are removed by separate calls, neither of which deletes the database. Each
 * database also carries a destroy count, a serializer pointer, user files with their names, and
 * seven object lists whose accessors come from one macro built on the templates near the top.
 */
#include "engine/database/common/sSceneDatabase.h"

#include <cstring>

#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabaseContents.h"
#include "engine/database/sCreateObjects.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/system/sEngineHooks.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sSceneDatabase)

_sSceneDatabase::Hook _sSceneDatabase::_fpPreCreate = nullptr;
_sSceneDatabase::Hook _sSceneDatabase::_fpPostCreate = nullptr;
_sSceneDatabase::Hook _sSceneDatabase::_fpPreDestroy = nullptr;
uint32_t _sSceneDatabase::poolModeTexture = 0;

namespace {

// The engine's frame step and its end reach the scene databases through these two hooks; the
// engine itself knows nothing of this library.
struct HookInstaller
{
    HookInstaller()
    {
        g_engineHooks.pCheckKill = &_sSceneDatabase::checkKill;
        g_engineHooks.pTerminateSceneDatabases = &_sSceneDatabase::terminateAll;
    }
};
// Constructing this object during static initialization sets the hooks, so no start-up code has to
// call anything here.
const HookInstaller g_hookInstaller;

bool sameText(const morvane::String& value, const char* text)
{
    // Null is compared as an empty text, so a search for null finds the first item whose name is
    // empty.
    return std::strcmp(value.getText(), text ? text : "") == 0;
}

template <class T>
T* findByName(const morvane::ObjectVector<T, true>& list, const char* text, bool full)
{
    // Items are tried in list order and the first match wins; a later item of the same name is
    // reached only by index. Empty slots are skipped.
    for (int i = 0; i < list.getSize(); ++i) {
        T* item = list[i];
        if (item && sameText(full ? item->fullName : item->name, text))
            return item;
    }
    return nullptr;
}

// A count beyond the signed size of a list makes an empty list rather than a negative size.
int listSize(uint32_t count)
{
    // 0x7fffffff is the largest count that passes; 0x80000000 would turn negative as an int and
    // gives 0 instead.
    return count > 0x7fffffffu ? 0 : int(count);
}

template <class T>
void createObjects(morvane::ObjectVector<T, true>& list, uint32_t count)
{
    list.setArraySize(listSize(count));
    fillWithNewObjects(list);
}

template <class T>
void appendObject(morvane::ObjectVector<T, true>& list, T* object)
{
    // The elements are not left to setArraySize to preserve. For a list of three, the three
    // pointers are saved, their slots set to null, the list resized to four, slots 0 to 2 restored
    // and the new object put in slot 3.
    const int count = list.getSize();
    T** keep = count > 0 ? new T*[unsigned(count)] : nullptr;
    for (int i = 0; i < count; ++i) {
        keep[i] = list[i];
        list[i] = nullptr; // hand each link over to the new storage below
    }
    list.setArraySize(count + 1);
    for (int i = 0; i < count; ++i)
        list[i] = keep[i];
    // For an empty list keep is null, both loops do nothing and this delete has no effect.
    delete[] keep;
    list.setItem(count, object);
}

} // namespace

void _sSceneDatabase::postCreate()
{
    // The base class sets up its part first, then the run-time members get their starting values.
    // Entry id 0 is never a slot that getEntryID found free.
    _sResource::postCreate();
    _ulEntryId = 0;
    _ulBankNumber = 0;
    _ulStateFlags = 0;
    _usDestroyCount = 0;
    _pSerializer = nullptr;
    _ulSeparateSkip = 0;
}

// ---- Table and name map ----

uint32_t _sSceneDatabase::getEntryID()
{
    // Slot 0 is left out so that 0 can mean a full table. The lowest free slot wins: with 1 and 3
    // taken the answer is 2. Nothing is reserved, so a second call before entrySceneDatabase
    // returns the same slot.
    for (uint32_t slot = 1; slot < kTableSize; ++slot)
        if (!_sSceneState::pSceneDatabaseList[slot])
            return slot;
    return 0;
}

_sSceneDatabase* _sSceneDatabase::get(uint32_t id)
{
    // Null means either an id beyond the table or an empty slot; callers cannot tell the two
    // apart.
    return id < kTableSize ? _sSceneState::pSceneDatabaseList[id] : nullptr;
}

void _sSceneDatabase::entrySceneDatabase(uint32_t id, _sSceneDatabase* db)
{
    // An id beyond the table is ignored without a report, so a caller that needs to know must look
    // with get afterwards.
    if (id < kTableSize)
        _sSceneState::setSceneDatabase(id, db);
}

uint32_t _sSceneDatabase::eraseSceneDatabase(uint32_t id)
{
    // Empties the slot only: the database itself lives on and its name entry stays until
    // eraseNameEntry. The id comes back unchanged, even when it was out of range.
    if (id < kTableSize)
        _sSceneState::pSceneDatabaseList[id] = nullptr;
    return id;
}

_sSceneDatabase* _sSceneDatabase::getByName(const char* name)
{
    if (!_sSceneState::pMapSceneDatabase)
        return nullptr;
    // The map is searched with an empty text for a null name, because a string must not be built
    // from a null pointer.
    const auto found = _sSceneState::pMapSceneDatabase->find(name ? name : "");
    return found == _sSceneState::pMapSceneDatabase->end() ? nullptr : found->second;
}

_sSceneDatabase* _sSceneDatabase::existCheckFromMemory(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return nullptr;
    morvane::Serializer* header = new morvane::Serializer();
    _sSceneDatabase* found = nullptr;
    // The name is used while the serializer that read it still exists. What is returned is the
    // database already in the map, not the one whose header was just read, so it stays valid after
    // the delete below.
    if (morvane::ObjectDatabase* read = header->deserializeFromMemoryHeaderOnly(data, size, 0))
        found = getByName(read->getName().getText());
    delete header;
    return found;
}

_sSceneDatabase* _sSceneDatabase::existCheckFromFile(const char* path)
{
    if (!path)
        return nullptr;
    morvane::Serializer* header = new morvane::Serializer();
    _sSceneDatabase* found = nullptr;
    // Works as existCheckFromMemory does, with a path as the source. Null covers a header that
    // could not be read as well as a name that is not in the map.
    if (morvane::ObjectDatabase* read = header->deserializeHeaderOnly(path, nullptr))
        found = getByName(read->getName().getText());
    delete header;
    return found;
}

void _sSceneDatabase::eraseNameEntry()
{
    if (!_sSceneState::pMapSceneDatabase)
        return;
    // Only the entry that names this database: a later database of the same name owns its entry.
    const auto found = _sSceneState::pMapSceneDatabase->find(name.getText());
    if (found != _sSceneState::pMapSceneDatabase->end() && found->second == this)
        _sSceneState::pMapSceneDatabase->erase(found);
}

// ---- Run-time members ----

_sSceneDatabase* _sSceneDatabase::setDestroyCount(unsigned char count)
{
    _usDestroyCount = count;
    return this;
}

_sSceneDatabase* _sSceneDatabase::decDestroyCount()
{
    // The count stops at 0, so extra calls do no harm. Like setDestroyCount, this returns the
    // database itself so that calls can be chained.
    if (_usDestroyCount > 0)
        --_usDestroyCount;
    return this;
}

void _sSceneDatabase::setUserSerializer(morvane::Serializer* ser)
{
    _pSerializer = ser;
    _ulStateFlags |= kFLAG_USER_SERIALIZER;
}

bool _sSceneDatabase::isDependencyComplete() const
{
    // A database without a serializer, or whose serializer holds no database, counts as incomplete
    // rather than complete.
    return _pSerializer && _pSerializer->getDatabase() && _pSerializer->getDatabase()->isResolved();
}

// ---- Header values and user files ----

void _sSceneDatabase::setConverterVersion(const char* text)
{
    converterVersion.set(text);
}

const char* _sSceneDatabase::getConverterVersion() const
{
    return converterVersion.getText();
}

void _sSceneDatabase::createUserFile(uint32_t count)
{
    // Both arrays are emptied before the count is checked, so a refused count leaves no old files
    // behind. They are always sized together here, because a file and its name share one index.
    userFile.setArraySize(0);
    userFileName.setArraySize(0);
    // A count that does not fit the signed array size makes no files.
    if (count == 0 || count > 0x7fffffffu)
        return;
    userFile.setArraySize(int(count));
    userFileName.setArraySize(int(count));
}

_sFile* _sSceneDatabase::getUserFile(uint32_t index)
{
    // The result points into the array's own storage, so do not keep it across createUserFile,
    // which resizes that array.
    return index < getUserFileNumber() ? userFile.getData() + index : nullptr;
}

uint32_t _sSceneDatabase::getUserFileNumber() const
{
    return userFile.getSize() > 0 && userFile.getData() ? uint32_t(userFile.getSize()) : 0;
}

const char* _sSceneDatabase::getUserFileName(uint32_t index) const
{
    // Tests the name array's own size and data rather than the number of files. An index without a
    // name gives an empty text, so the caller needs no null check for it.
    if (userFileName.getSize() <= 0 || !userFileName.getData()
        || index >= uint32_t(userFileName.getSize()))
        return "";
    return userFileName.getData()[index].getText();
}

void _sSceneDatabase::setUserFileName(uint32_t index, const char* text)
{
    // Names can be set only for slots that createUserFile has made; any other index is ignored and
    // the array does not grow.
    if (userFileName.getSize() <= 0 || !userFileName.getData()
        || index >= uint32_t(userFileName.getSize()))
        return;
    userFileName.getData()[index].set(text);
}

// ---- Lists ----

#define SSCENEDATABASE_LIST_ACCESSORS(T, Name, member)                                             \
    int16_t _sSceneDatabase::get##Name##Number() const                                             \
    {                                                                                              \
        return int16_t(member.getSize());                                                          \
    }                                                                                              \
    T* _sSceneDatabase::get##Name(int32_t index) const                                             \
    {                                                                                              \
        return member[index];                                                                      \
    }                                                                                              \
    void _sSceneDatabase::set##Name(int32_t index, T* object)                                      \
    {                                                                                              \
        member[index] = object;                                                                    \
    }                                                                                              \
    void _sSceneDatabase::set##Name##Number(uint32_t count)                                        \
    {                                                                                              \
        member.setArraySize(listSize(count));                                                      \
    }                                                                                              \
    void _sSceneDatabase::create##Name(uint32_t count)                                             \
    {                                                                                              \
        createObjects(member, count);                                                              \
    }                                                                                              \
    T* _sSceneDatabase::get##Name##ByName(const char* text) const                                  \
    {                                                                                              \
        return findByName(member, text, false);                                                    \
    }                                                                                              \
    T* _sSceneDatabase::get##Name##ByFullName(const char* text) const                              \
    {                                                                                              \
        return findByName(member, text, true);                                                     \
    }

// Each use defines the eight accessors of one list. setXNumber only sizes the list, while createX
// also calls fillWithNewObjects on it. Indexes go to the list as given, without a check here, and
// the number is returned as int16_t, so it is exact up to 32767 items.
SSCENEDATABASE_LIST_ACCESSORS(_sShapeHeader, ShapeHeader, shapeHeader)
SSCENEDATABASE_LIST_ACCESSORS(_sState, State, state)
SSCENEDATABASE_LIST_ACCESSORS(_sGeometry, Geometry, geometry)
SSCENEDATABASE_LIST_ACCESSORS(_sDisplayList, DisplayList, displayList)
SSCENEDATABASE_LIST_ACCESSORS(_sTexture, Texture, texture)
SSCENEDATABASE_LIST_ACCESSORS(_sSkeleton, Skeleton, skeleton)
SSCENEDATABASE_LIST_ACCESSORS(_sTextureImage, TextureImage, textureImage)

#undef SSCENEDATABASE_LIST_ACCESSORS

void _sSceneDatabase::addTexture(_sTexture* object)
{
    // Every call saves, resizes and restores the whole list, so for many textures it is cheaper to
    // set the number once and fill the slots by index.
    appendObject(texture, object);
}

void _sSceneDatabase::addTextureImage(_sTextureImage* object)
{
    appendObject(textureImage, object);
}

_sBone* _sSceneDatabase::getBoneByName(const char* text) const
{
    // Skeletons are asked in list order and the first bone found is returned, so when two
    // skeletons have a bone of the same name the earlier one answers. Empty slots are passed over,
    // and a null text is searched as an empty one.
    for (int s = 0; s < skeleton.getSize(); ++s)
        if (const _sSkeleton* item = skeleton[s])
            if (_sBone* bone = item->getBoneByName(text ? text : ""))
                return bone;
    return nullptr;
}

_sBone* _sSceneDatabase::getBoneByFullName(const char* text) const
{
    // The same walk and the same precedence as in getBoneByName, with each skeleton matching full
    // names instead.
    for (int s = 0; s < skeleton.getSize(); ++s)
        if (const _sSkeleton* item = skeleton[s])
            if (_sBone* bone = item->getBoneByFullName(text ? text : ""))
                return bone;
    return nullptr;
}

} // namespace _sSerial
