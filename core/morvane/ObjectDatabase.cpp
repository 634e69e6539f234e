/*
 * Collects the objects reachable from a root, numbers them and their classes, and notes the
 * libraries those classes come from. Objects it owns and objects it imports sit in two separate
 * maps, and each entry holds one link until clear(). Exports give names to owned objects.
 * References to other databases wait as unsolved symbols until resolve() finds them among the
 * exports of the given databases and stores them in the waiting fields.
 */
#include "core/morvane/ObjectDatabase.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/LibraryBase.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/nuvoset/Platform.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace morvane {

// Indexed by METAINFO, so the order of the texts has to match that enumeration.
const char* const ObjectDatabase::_metaStringTable[METAINFO_COUNT] = {
    "", "copyright", "date", "author", "tool", "comment", "depend", "rootclass",
};

ObjectDatabase::ObjectDatabase() : _bResolved(true) {}

ObjectDatabase::~ObjectDatabase()
{
    clear();
}

namespace {

// One object of the depth-first walk: where its field scan stands.
struct WalkFrame
{
    Object* object;
    const ClassObject* level;
    const FieldObject* field;
    // Next element to visit while field is an array; 0 at the start of each field.
    int index;
};

// The next object that the frame's fields contribute, advancing the frame past it; false when
// every field of every level has been looked at.
bool nextReferenced(WalkFrame& frame, Object** next)
{
    // Fields of the object's own class come first, then those of each superclass in turn. A true
    // result may still deliver null, for an empty reference, which the caller has to skip.
    while (frame.level) {
        while (frame.field) {
            if (const ObjectFieldAbstract* single = ObjectFieldAbstract::dynamicCast(frame.field)) {
                *next = single->get(frame.object);
                // A single reference is used up by one visit, so the frame moves on before
                // returning.
                frame.field = frame.field->getNext();
                frame.index = 0;
                return true;
            }
            if (const ObjectArrayFieldAbstract* list =
                    ObjectArrayFieldAbstract::dynamicCast(frame.field)) {
                // The frame stays on an array until its index reaches the size. For three elements
                // the calls deliver 0, 1 and 2, and the fourth falls through to the next field.
                if (frame.index < list->getArraySize(frame.object)) {
                    *next = list->getByIndex(static_cast<const Object*>(frame.object), frame.index);
                    ++frame.index;
                    return true;
                }
            }
            frame.field = frame.field->getNext();
            frame.index = 0;
        }
        frame.level = frame.level->getSuperClass();
        frame.field = frame.level ? frame.level->getFirstField() : nullptr;
        frame.index = 0;
    }
    return false;
}

} // namespace

void ObjectDatabase::addObjectRecursive(Object* object)
{
    // An explicit stack: a long chain of references must not exhaust the call stack.
    if (!addObjectOne(object))
        return;
    Extensible<WalkFrame, 64> stack;
    stack.append(WalkFrame{object, object->getRTTI(), object->getRTTI()->getFirstField(), 0});
    while (stack.getSize() > 0) {
        // The reference is valid only until the append below, which may move the stack's storage;
        // it is fetched again on each round.
        WalkFrame& top = stack[stack.getSize() - 1];
        Object* next = nullptr;
        if (!nextReferenced(top, &next)) {
            stack.setSize(stack.getSize() - 1);
            continue;
        }
        // An object already known is not pushed again, so cycles and shared references end here.
        if (next && addObjectOne(next))
            stack.append(WalkFrame{next, next->getRTTI(), next->getRTTI()->getFirstField(), 0});
    }
}

bool ObjectDatabase::addObjectOne(Object* object)
{
    // Imported objects are refused too, so the walk stops at them and their own references are not
    // gathered.
    if (!object || _imports.find(object) || _objects.find(object))
        return false;
    if (_objects.getCount() >= MAX_OBJECTS) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ObjectId is overflow \n");
        return false;
    }
    // The id is the count before insertion: the first object gets 0, and ids follow the order of
    // the walk.
    _objects.insert(object, _objects.getCount());
    // This link belongs to the map and is given back in clear().
    object->link();
    addClassRecursive(object->getRTTI());
    return true;
}

void ObjectDatabase::addClassRecursive(const ClassObject* classObject)
{
    // Base classes first, so that a base class's id is below its subclasses' ids.
    Extensible<const ClassObject*, 64> chain;
    // The climb stops at the first known class, since its bases were entered together with it or
    // before it.
    for (const ClassObject* level = classObject; level && !_classes.find(level);
         level = level->getSuperClass())
        chain.append(level);
    for (unsigned i = chain.getSize(); i > 0; --i) {
        const ClassObject* level = chain[i - 1];
        // Numbers are stored from 1 and getClassId() takes 1 off. For a new class C derived from B
        // derived from A, the chain is C, B, A and an empty map receives A = 1, B = 2, C = 3,
        // giving ids 0, 1 and 2.
        _classes.insert(level, _classes.getCount() + 1);
        if (level->getLibrary())
            addLibrary(level->getLibrary());
    }
}

void ObjectDatabase::addLibrary(const LibraryBase* library)
{
    // A library already present keeps its version, including one put there by
    // setLocalLibraryVersion().
    if (library && !_libraries.find(library))
        _libraries.insert(library, library->getVersion());
}

void ObjectDatabase::setLocalLibraryVersion(const LibraryBase* library, int version)
{
    if (auto* node = _libraries.find(library))
        node->value = version;
}

int ObjectDatabase::getLocalLibraryVersion(const LibraryBase* library) const
{
    const auto* node = _libraries.find(library);
    // The result 0 also stands for a library that is not in the map.
    return node ? node->value : 0;
}

bool ObjectDatabase::setExportSymbol(Object* object, const char* name)
{
    // No name means nothing to export, which counts as success.
    if (!name)
        return true;
    // Exports take no link of their own, so only objects already held by this database may be
    // named.
    if (!_objects.find(object))
        return false;
    // A name used twice ends up with the later object.
    if (auto* node = _exports.find(String(name)))
        node->value = object;
    else
        _exports.insert(String(name), object);
    return true;
}

Object* ObjectDatabase::getExportObject(const char* name) const
{
    if (!name)
        return nullptr;
    const auto* node = _exports.find(String(name));
    return node ? node->value : nullptr;
}

bool ObjectDatabase::setImportSymbol(Object* object, const char* name, const char* database)
{
    if (!name)
        return true;
    // Together with the test in addObjectOne() this keeps an object from being both owned and
    // imported.
    if (!object || _objects.find(object))
        return false;
    char text[SYMBOL_BUFFER];
    const int length = database ? std::snprintf(text, sizeof(text), "%s/%s", database, name)
                                : std::snprintf(text, sizeof(text), "*/%s", name);
    // snprintf returns the length the full text would need, so a value at or above the buffer size
    // means it was cut. A shortened symbol would name something else and is refused.
    if (length < 0 || length >= static_cast<int>(sizeof(text)))
        return false;
    // A repeated import only changes the symbol; the link was taken on first entry and must not be
    // taken twice.
    if (auto* node = _imports.find(object)) {
        node->value.set(text);
        return true;
    }
    _imports.insert(object, String(text));
    object->link();
    return true;
}

void ObjectDatabase::appendUnsolvedSymbol(const char* symbol, Object* referrer,
                                          const ObjectFieldAbstract* field)
{
    UnsolvedEntry entry;
    entry.symbol.set(symbol);
    entry.referrer = referrer;
    entry.objectField = field;
    _unsolved.append(entry);
    // From here on getRootObject() returns null until resolve() has found every symbol.
    _bResolved = false;
}

void ObjectDatabase::appendUnsolvedSymbol(const char* symbol, Object* referrer,
                                          const ObjectArrayFieldAbstract* field, int index)
{
    UnsolvedEntry entry;
    entry.symbol.set(symbol);
    entry.referrer = referrer;
    entry.arrayField = field;
    entry.arrayIndex = index;
    _unsolved.append(entry);
    _bResolved = false;
}

bool ObjectDatabase::splitSymbol(const char* symbol, char* database, char* name)
{
    // Only the first slash separates: "a/b/c" gives "a" and "b/c". A plain "b" gives "*" and "b",
    // where "*" matches any database.
    const char* slash = std::strchr(symbol, '/');
    const char* namePart = slash ? slash + 1 : symbol;
    const size_t databaseLength = slash ? static_cast<size_t>(slash - symbol) : 1;
    const size_t nameLength = std::strlen(namePart);
    // Equal lengths are refused as well, because the terminating zero needs a place. On failure
    // neither buffer is touched.
    if (databaseLength >= SYMBOL_BUFFER || nameLength >= SYMBOL_BUFFER)
        return false;
    if (slash)
        std::memcpy(database, symbol, databaseLength);
    else
        database[0] = '*';
    database[databaseLength] = '\0';
    std::memcpy(name, namePart, nameLength + 1);
    return true;
}

namespace {

// A type-mismatch report of resolution; false when the object does not fit the class.
bool fits(const char* symbol, const Object* object, const ClassObject* expected)
{
    // Without an expected class any object is accepted.
    if (!expected || object->getRTTI()->isSubClassOf(expected))
        return true;
    nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                              "ObjectDatabase : type mismatch %s = class <%s>, expected <%s>\n",
                              symbol, object->getRTTI()->getClassName(), expected->getClassName());
    return false;
}

} // namespace

bool ObjectDatabase::resolve(const ObjectDatabase** databases, int count)
{
    bool allSolved = true;
    char database[SYMBOL_BUFFER];
    char name[SYMBOL_BUFFER];
    for (unsigned i = 0; i < _unsolved.getSize(); ++i) {
        UnsolvedEntry& entry = _unsolved[i];
        Object* object = nullptr;
        // A symbol whose parts do not fit the buffers names nothing.
        const bool split = splitSymbol(entry.symbol.getText(), database, name);
        const bool anyDatabase = std::strcmp(database, "*") == 0;
        // Databases are asked in the order given, and the first that exports the name wins.
        for (int d = 0; split && d < count && !object; ++d) {
            const ObjectDatabase* other = databases ? databases[d] : nullptr;
            if (!other || (!anyDatabase && std::strcmp(other->_name.getText(), database) != 0))
                continue;
            object = other->getExportObject(name);
        }
        // The entry keeps its referrer, so a later call with more databases can still fill the
        // field.
        if (!object) {
            allSolved = false;
            continue;
        }
        if (entry.referrer && entry.objectField) {
            if (fits(entry.symbol.getText(), object, entry.objectField->getTargetClass()))
                entry.objectField->set(entry.referrer, object);
        } else if (entry.referrer && entry.arrayField) {
            if (fits(entry.symbol.getText(), object, entry.arrayField->getElementClass()))
                entry.arrayField->setByIndex(entry.referrer, entry.arrayIndex, object);
        }
        // Recorded as an import so that the object stays linked by this database and is referred
        // to by symbol.
        setImportSymbol(object, name, database);
        // The entry stays in the list, but without a referrer a later call will not store into the
        // field again.
        entry.referrer = nullptr;
    }
    if (allSolved)
        _bResolved = true;
    return allSolved;
}

void ObjectDatabase::setMetaInfo(const char* key, const char* value)
{
    if (!key)
        return;
    // Entry 0 is the empty name and is left out; an unknown key is ignored.
    for (int i = 1; i < METAINFO_COUNT; ++i) {
        if (std::strcmp(key, _metaStringTable[i]) == 0) {
            _meta[i].set(value);
            return;
        }
    }
}

const char* ObjectDatabase::getMetaInfoName(METAINFO value)
{
    if (value < 0 || value >= METAINFO_COUNT)
        return "";
    return _metaStringTable[value];
}

String ObjectDatabase::generateDependMetaString() const
{
    String result;
    Extensible<String, 64> seen;
    char database[SYMBOL_BUFFER];
    char name[SYMBOL_BUFFER];
    for (int i = 0; i < _imports.getCount(); ++i) {
        if (!splitSymbol(getImportSymbol(i), database, name))
            continue;
        const String part(database);
        bool known = false;
        // Each database is listed once, in the order of first appearance: imports "a/x", "b/y" and
        // "a/z" give "a;b". The part "*" is listed like any other name.
        for (unsigned s = 0; s < seen.getSize() && !known; ++s)
            known = seen[s] == part;
        if (known)
            continue;
        if (seen.getSize() > 0)
            result += String(";");
        result += part;
        seen.append(part);
    }
    return result;
}

bool ObjectDatabase::canSerialize() const
{
    // The sum must stay positive as a signed 16-bit number: 32767 passes, while 32768 turns into
    // -32768 and fails.
    return static_cast<int16_t>(static_cast<uint16_t>(_objects.getCount() + REFERENCE_BASE)) > 0;
}

void ObjectDatabase::clear()
{
    // The links are given back while the maps still hold the pointers. Exports and classes took
    // none, so they are simply dropped.
    for (int i = 0; i < _objects.getCount(); ++i)
        _objects.getNode(i)->key->unlink();
    for (int i = 0; i < _imports.getCount(); ++i)
        _imports.getNode(i)->key->unlink();
    _objects.clear();
    _classes.clear();
    _exports.clear();
    _imports.clear();
}

int ObjectDatabase::getObjectId(const Object* object) const
{
    // The cast only matches the map's key type; the object is not changed.
    const auto* node = _objects.find(const_cast<Object*>(object));
    return node ? node->value : -1;
}

Object* ObjectDatabase::getRootObject() const
{
    // Object 0 is the first one added, so the root has to be added before anything else.
    return _bResolved && _objects.getCount() > 0 ? getObject(0) : nullptr;
}

int ObjectDatabase::getClassId(const ClassObject* classObject) const
{
    const auto* node = _classes.find(classObject);
    return node ? node->value - 1 : -1;
}

int ObjectDatabase::getImportObjectId(const Object* object) const
{
    return _imports.findIndex(const_cast<Object*>(object));
}

const char* ObjectDatabase::getUnsolvedSymbol(int index, const ClassObject** expected) const
{
    const UnsolvedEntry& entry = _unsolved[static_cast<unsigned>(index)];
    // Callers that need only the text may pass null; otherwise they receive the class that the
    // waiting field accepts.
    if (expected) {
        *expected = entry.objectField  ? entry.objectField->getTargetClass()
                    : entry.arrayField ? entry.arrayField->getElementClass()
                                       : nullptr;
    }
    return entry.symbol.getText();
}

} // namespace morvane
