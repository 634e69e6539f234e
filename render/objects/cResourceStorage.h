#pragma once
// What a screen, a car model or the course needs, as a list of files with their kinds, and the
// storage that loads such a list: all at once, or one read at a time in the background while the
// post-processing of what was read goes on within a budget each frame; then it hands out the
// scene databases, images and layout data by file name. The storage owns every product; users
// keep none beyond destroy().
//
//     cResourceList list;
//     list.appendFile("car.efo", cResourceList::kTYPE_UNKNOWN);   // ".tga" names an image
//     list.appendFile("screen", cResourceList::kTYPE_VELOTRA);     // screen.vld + screen.vlr
//     cResourceStorage storage;
//     storage.initialize(&list);
//     list.destroy();
//     storage.load(false);
//     while (!storage.isCompletedLoad()) { fileManager.execute(); storage.updateLoadingState(10); }
//     while (!storage.completeDependency()) { ... }
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/objects/cAsyncResource.h"

class cResourceList
{
public:
    enum TYPE : uint32_t {
        kTYPE_UNKNOWN = 0,
        kTYPE_SCENE_DATA_BASE = 1,
        kTYPE_TGA_IMAGE = 2,
        kTYPE_VELOTRA = 3,
    };
    struct Resource
    {
        char* name = nullptr;
        TYPE type = kTYPE_UNKNOWN;
    };

    cResourceList() = default;
    cResourceList(const cResourceList& other);
    cResourceList& operator=(const cResourceList&) = delete;
    // Frees the array only; owners call destroy() first.
    ~cResourceList() = default;

    void initialize() {}
    // Empty names are ignored; type 0 is chosen by the extension (exactly ".tga" is an image,
    // anything else a scene database); a name occurs at most once per type.
    void appendFile(const char* name, TYPE type);
    bool isAvailable(const char* name, TYPE type) const;
    unsigned long getResourceNumber() const { return m_resources.size(); }
    const char* getResourceName(unsigned long index) const;
    TYPE getResourceType(unsigned long index) const;
    void destroy();
    void dump() const {}
    static const char* getTypeName(TYPE type);

private:
    // Appends without resolving the type; used by the copy (the entries are resolved already).
    void appendResolved(const char* name, TYPE type);
    std::vector<Resource*> m_resources;
};

class cResourceStorage
{
public:
    // The millisecond clock of the budget; tests set their own.
    typedef uint32_t (*Clock)();
    static Clock s_pClock;

    cResourceStorage() = default;
    // Frees the array only; owners call destroy() first.
    ~cResourceStorage() = default;
    cResourceStorage(const cResourceStorage&) = delete;
    cResourceStorage& operator=(const cResourceStorage&) = delete;

    // Entries of a type other than 1, 2 or 3 are skipped (logged).
    void initialize(const cResourceList* list);
    void load(bool synchronous);
    // One frame of loading within budgetMs (at least one resource visited).
    void updateLoadingState(unsigned long budgetMs);
    bool isCompletedLoad() const { return m_bCompleted; }
    bool completeDependency();

    _sSerial::_sSceneDatabase* getSceneDatabase(const char* name) const;
    _sSerial::_sSceneDatabase* getSceneDatabase(unsigned long n) const;
    cTGAImage* getTGAImage(const char* name) const;
    VlkDataInst* getVlkDataInst(const char* name) const;
    unsigned long getSceneDatabaseNumber() const;
    unsigned long getResourceNumber() const { return m_resources.size(); }
    unsigned long getCompletedResourceNumber() const;
    cAsyncResource* getResource(unsigned long index) const
    {
        return index < m_resources.size() ? m_resources[index] : nullptr;
    }
    unsigned long getRotationIndex() const { return m_ulRotation; }

    void destroy();
    void dump() const {}
    void dump(unsigned long column, unsigned long row) const;
    // Splits at the last '/' (else '\\'); the directory keeps the separator. Without one, or
    // with it first, the directory is "./" and the file the whole path. False (both outputs
    // empty when they have room) when an output of the given size cannot hold its part.
    bool splitPath(const char* path, char* directory, size_t directorySize, char* file,
                   size_t fileSize) const;

private:
    bool m_bCompleted = false;
    unsigned long m_ulRotation = 0;
    std::vector<cAsyncResource*> m_resources;
};
