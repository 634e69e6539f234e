#pragma once
// The contents of one serialised object file: its objects, their classes and libraries with
// versions, the names its objects are offered under (exports), the objects of other files it
// refers to (imports), references still waiting for another file's object, and meta texts.

#include "core/morvane/Extensible.h"
#include "core/morvane/String.h"
#include "core/morvane/Tree.h"

#include <cstdint>

namespace morvane {

class ClassObject;
class LibraryBase;
class Object;
class ObjectArrayFieldAbstract;
class ObjectFieldAbstract;

// Order of the pointer-keyed maps: by the address scrambled with an odd multiplier (a one-to-one
// mapping). Objects allocated one after the other have rising addresses, which would make the
// unbalanced tree a list; scrambled, it stays shallow. Entry numbers follow insertion order, so
// nothing outside sees the order.
template <class P>
struct ScrambledAddressLess
{
    static uint64_t scramble(P* p)
    {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    }
    bool operator()(P* a, P* b) const { return scramble(a) < scramble(b); }
};

class ObjectDatabase
{
public:
    enum METAINFO {
        METAINFO_NONE = 0,
        METAINFO_COPYRIGHT = 1,
        METAINFO_DATE = 2,
        METAINFO_AUTHOR = 3,
        METAINFO_TOOL = 4,
        METAINFO_COMMENT = 5,
        METAINFO_DEPEND = 6,
        METAINFO_ROOTCLASS = 7,
        METAINFO_COUNT = 8,
    };
    enum {
        MAX_OBJECTS = 32768,
        // Export and local references are the object id plus this base, in 16 signed bits.
        REFERENCE_BASE = 10001,
        SYMBOL_BUFFER = 256,
    };

    struct UnsolvedEntry
    {
        String symbol;
        Object* referrer = nullptr;
        const ObjectFieldAbstract* objectField = nullptr;
        const ObjectArrayFieldAbstract* arrayField = nullptr;
        int arrayIndex = 0;
    };

    ObjectDatabase();
    ~ObjectDatabase();
    ObjectDatabase(const ObjectDatabase&) = delete;
    ObjectDatabase& operator=(const ObjectDatabase&) = delete;

    const String& getName() const { return _name; }
    void setName(const char* name) { _name.set(name); }
    bool isResolved() const { return _bResolved; }

    void addObjectRecursive(Object* object);
    bool addObjectOne(Object* object);
    void addClassRecursive(const ClassObject* classObject);
    void addLibrary(const LibraryBase* library);
    void setLocalLibraryVersion(const LibraryBase* library, int version);
    int getLocalLibraryVersion(const LibraryBase* library) const;

    bool setExportSymbol(Object* object, const char* name);
    Object* getExportObject(const char* name) const;
    // Records the import text "database/name" ("*/name" without a database). False for an own
    // object, or when the text would not fit the 256-byte symbol buffer.
    bool setImportSymbol(Object* object, const char* name, const char* database);

    void appendUnsolvedSymbol(const char* symbol, Object* referrer,
                              const ObjectFieldAbstract* field);
    void appendUnsolvedSymbol(const char* symbol, Object* referrer,
                              const ObjectArrayFieldAbstract* field, int index);
    bool resolve(const ObjectDatabase** databases, int count);

    void setMetaInfo(const char* key, const char* value);
    const String& getMetaInfo(METAINFO value) const { return _meta[value]; }
    static const char* getMetaInfoName(METAINFO value);
    String generateDependMetaString() const;
    bool canSerialize() const;
    void clear();

    int getNumObjects() const { return _objects.getCount(); }
    Object* getObject(int id) const { return _objects.getNode(id)->key; }
    int getObjectId(const Object* object) const;
    Object* getRootObject() const;

    int getNumClasses() const { return _classes.getCount(); }
    const ClassObject* getClassObject(int id) const { return _classes.getNode(id)->key; }
    int getClassId(const ClassObject* classObject) const;

    int getNumLibraries() const { return _libraries.getCount(); }
    const LibraryBase* getLibrary(int index) const { return _libraries.getNode(index)->key; }

    int getNumExportSymbols() const { return _exports.getCount(); }
    const char* getExportSymbol(int index) const { return _exports.getNode(index)->key.getText(); }
    Object* getExportObject(int index) const { return _exports.getNode(index)->value; }

    int getNumImportSymbols() const { return _imports.getCount(); }
    const char* getImportSymbol(int index) const
    {
        return _imports.getNode(index)->value.getText();
    }
    int getImportObjectId(const Object* object) const;

    int getNumUnsolvedSymbols() const { return static_cast<int>(_unsolved.getSize()); }
    // The symbol text of entry i; expected receives the class its field takes (null when the
    // entry has no field).
    const char* getUnsolvedSymbol(int index, const ClassObject** expected) const;

    static const char* const _metaStringTable[METAINFO_COUNT];

private:
    // Splits "db/name" at its first slash; false when either part does not fit the buffers.
    static bool splitSymbol(const char* symbol, char* database, char* name);

    String _name;
    bool _bResolved;
    Extensible<UnsolvedEntry, 64> _unsolved;
    String _meta[METAINFO_COUNT];
    Tree<Object*, int, ScrambledAddressLess<Object>> _objects;
    Tree<const ClassObject*, int, ScrambledAddressLess<const ClassObject>> _classes;
    Tree<const LibraryBase*, int, ScrambledAddressLess<const LibraryBase>> _libraries;
    Tree<String, Object*> _exports;
    Tree<Object*, String, ScrambledAddressLess<Object>> _imports;
};

} // namespace morvane
