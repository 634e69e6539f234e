#pragma once
// A library groups the reflected classes of one code library under a name and an integer
// version, which serialised streams record and check.

#include "core/morvane/Core.h"

namespace morvane {

class LibraryBase : public Core
{
public:
    LibraryBase() : _nLibraryIndex(-1) {}

    virtual const char* getLibraryName() const = 0;
    virtual int getVersion() const = 0;
    // True when a stream written with that version of this library can be read.
    virtual bool testVersion(int version) const = 0;
    virtual ~LibraryBase();

    // Number of libraries registered before this one; -1 before registration.
    int getLibraryIndex() const { return _nLibraryIndex; }

    // The object system's version; libraries may refuse to start under an older one.
    static int getSystemVersion() { return 0x10000; }

    // True when first <= version <= last, computed on the unsigned distance from first so that
    // any int is accepted as input.
    static bool isVersionInRange(int version, int first, int last)
    {
        return static_cast<unsigned>(version) - static_cast<unsigned>(first)
               <= static_cast<unsigned>(last) - static_cast<unsigned>(first);
    }

    // For the library macros: false while no object system exists. A library that needs a
    // newer object system than this one ends the process with "obsolete system!\n".
    static bool prepareRegistration(int requiredSystemVersion);
    // Registers a new library instance with the object system (null does nothing).
    static void enterLibrary(LibraryBase* library);
    // Unregisters and deletes it; the object system's result.
    static int leaveLibrary(LibraryBase* library);

private:
    friend class ObjectSystem;

    int _nLibraryIndex;
};

} // namespace morvane

// Declares the members of a library class inside its body:
//
//     class LibGame : public morvane::LibraryBase { MORVANE_LIBRARY(LibGame) };
//
// and, in one source file of the same namespace (core/morvane/ReflectionImpl.h):
//
//     MORVANE_LIBRARY_IMPLEMENT(LibGame, "game", 3, 1, 3, 0x10000)
//     void LibGame::registerExtensions(bool remove) { ... }   // serialise handlers, or nothing
//
// getLibrary() creates, registers and returns the one instance on first use; unregisterLibrary()
// removes the handlers and the instance; a static registrar registers the library at start-up.
#define MORVANE_LIBRARY(Lib)                                                                       \
public:                                                                                            \
    const char* getLibraryName() const override;                                                   \
    int getVersion() const override;                                                               \
    bool testVersion(int version) const override;                                                  \
    ~Lib() override;                                                                               \
    static morvane::LibraryBase* getLibrary();                                                     \
    static void registerLibrary();                                                                 \
    static int unregisterLibrary();                                                                \
    static void registerExtensions(bool remove);                                                   \
    static Lib* _pLibrary;
