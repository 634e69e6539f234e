#pragma once
// The process-wide registry of run-time classes, by name, and of libraries with their versions.
// It owns both and destroys them when it ends. It has no lock: registration and termination run
// on the main thread, and lookups by name must not overlap them.

#include "core/morvane/NonCopyable.h"
#include "core/morvane/Tree.h"

namespace morvane {

class ClassObject;
class LibraryBase;

class ObjectSystem : public NonCopyable
{
public:
    // Class names: a null name before any text, texts bytewise, two nulls equal.
    struct Comp
    {
        bool operator()(const char* a, const char* b) const;
    };

    ObjectSystem();
    // Releases every field, class object and library (see the class tree walk in the source).
    ~ObjectSystem();

    // Links the class under its super class (when given), then enters it by name unless the name
    // is taken: the class registered first keeps the name.
    void registerClass(ClassObject* classObject, ClassObject* superClass);
    // Removes the class, its sub classes and their fields, and deletes the class objects.
    void unregisterClass(ClassObject* classObject);
    ClassObject* getClassByName(const char* name) const;
    int getNumClasses() const { return _classMap.getCount(); }
    // The class entered i-th by name, in registration order.
    ClassObject* getClass(int index) const;

    // Null or an already registered library does nothing.
    void registerLibrary(LibraryBase* library);
    // Deletes the library and marks its entry unregistered (version -1); classes that named it
    // are left without a library. 1 when it was unregistered, 0 when nothing changed.
    int unregisterLibrary(LibraryBase* library);
    // First registered library of that name, in registration order.
    LibraryBase* getLibraryByName(const char* name) const;
    // Library entries in the order of their first registration; an unregistered entry gives
    // null (a library later made at its address takes the same entry again).
    int getNumLibraries() const { return _libraryMap.getCount(); }
    LibraryBase* getLibrary(int index) const;
    // Version recorded at registration; -1 for an unregistered or unknown library.
    int getLibraryVersion(const LibraryBase* library) const;

    // Prints the class tree from the root, one line per class, two blanks per level:
    // "+ [ name ] : <library : ver.n> : (field type) ...".
    void dump() const;

private:
    void dumpClass(const ClassObject* classObject, int depth) const;
    void forgetLibrary(ClassObject* classObject, const LibraryBase* library);

    Tree<const char*, ClassObject*, Comp> _classMap;
    Tree<LibraryBase*, int> _libraryMap;
    int _nLibraries;
};

} // namespace morvane
