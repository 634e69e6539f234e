#pragma once
// The root record of a scene file and the engine's handle on one loaded scene: the seven owned
// lists of the file's contents, the header numbers and user files, the run-time members that place
// it in the scene table (_sSceneState::pSceneDatabaseList, 512 slots) and the name map, its loaders,
// its initialisation for drawing and its release.
//
// Loading:
//     _sSceneDatabase* db = _sSceneDatabase::createFromMemory(data, size, bank, 0);  // or createFromFile
//     if (db && db->isDependencyComplete()) { db->deleteTextureFile(); db->deleteVertexArray(); }
//     ...
//     db->destroy();                  // never unlink a loaded database yourself
// In the background: LoadObj job(data, size, bank, 0); job.create(); poll job.isDone() once a
// frame; then job.initialize(false) hands the database over (main thread).
//
// Checking a stream without loading it (no table slot, no name map, no GL; any thread):
//     int code = _sSceneDatabase::verifyFromMemory(data, size);
// reads the stream with a serializer of its own, classifies it with the load result codes
// (0 read, 2 refused or empty, 3 read with open references, 5 object 0 not a scene database)
// and runs every check a load makes that needs no GL: a memory image shorter than the stream
// its header announces, the classes' own read checks, and the separate-image layout (each share
// at a non-zero offset, after the previous one, ending within 32 bits). A stream that reads but
// fails a check gives kLOAD_REFUSED. Everything read is released again before it returns. Meant
// for fuzzing and for tools.
//
// Upload: first every render state gets its shader from the engine's shader manager, by its
// shaderName, else by its shaderDesc, else the manager's replacement for that description (none
// without a manager or when even the replacement is missing); this never fails the upload. A
// failed upload terminates what it had put into GL (texture images keep their GL textures until
// they are destroyed) and can be repeated with initialize().
//
// Result codes of a load (kLOAD_*): 0 read and resolved, 1 load job running, 2 nothing read,
// 3 read with references into other databases still open, 4 references unresolvable at
// initialisation, 5 object 0 not a scene database, 6 load job not started.
//
// Threads: deserializeFromMemory, deserializeFromFile, verifyFromMemory and a load job's worker
// step touch neither the table nor the name map nor GL; everything else is main thread only.

#include <atomic>
#include <cstdint>

#include "core/dravik/ThreadPool.h"
#include "engine/database/sResource.h"

namespace morvane {
class Serializer;
} // namespace morvane

namespace dravik {
class WorkerThread;
} // namespace dravik

namespace _sSerial {

class Lib_sSerial;
class _sShapeHeader;
class _sState;
class _sGeometry;
class _sDisplayList;
class _sTexture;
class _sSkeleton;
class _sTextureImage;
class _sBone;
struct _sFile;

// Stored order is the file format; members are declared in the same order, so the lists are
// released from textureImage back to shapeHeader.
#define _sSceneDatabase_FIELDS(F)                                                                  \
    F(VALUE, uint32_t, magic, "u32", 0, 0)                                                         \
    F(VALUE, uint32_t, fileSize, "u32", 0, 0)                                                      \
    F(VALUE, uint32_t, version, "u32", 0, 0)                                                       \
    F(TEXT, converterVersion, 0)                                                                   \
    F(VALUE, uint32_t, platform, "u32", 0, 0)                                                      \
    F(STRONG_LIST, _sShapeHeader, shapeHeader, 0)                                                  \
    F(STRONG_LIST, _sState, state, 0)                                                              \
    F(STRONG_LIST, _sGeometry, geometry, 0)                                                        \
    F(STRONG_LIST, _sDisplayList, displayList, 0)                                                  \
    F(STRONG_LIST, _sTexture, texture, 0)                                                          \
    F(STRONG_LIST, _sSkeleton, skeleton, 0)                                                        \
    F(STRONG_LIST, _sTextureImage, textureImage, 0)                                                \
    F(VALUE, uint32_t, textureSize, "u32", 0, 0)                                                   \
    F(VALUE, uint32_t, textureImageSize, "u32", 0, 0)                                              \
    F(VALUE, uint32_t, shapeHeaderSize, "u32", 0, 0)                                               \
    F(VALUE, uint32_t, geometrySize, "u32", 0, 0)                                                  \
    F(VALUE, uint32_t, displayListSize, "u32", 0, 0)                                               \
    F(VALUE, uint32_t, skeletonSize, "u32", 0, 0)                                                  \
    F(ARRAY, _sFile, userFile, "_sFile", 0)                                                        \
    F(ARRAY, morvane::String, userFileName, "morvane::String", 0)

class _sSceneDatabase : public _sResource
{
    MORVANE_CLASS(_sSerial, _sSceneDatabase, _sResource, Lib_sSerial)

public:
    // State flags.
    enum {
        kFLAG_INITIALIZED = 0x2,
        kFLAG_DEATH = 0x4,
        kFLAG_PLACEHOLDER = 0x8,      // reserves a slot for a load job; never resolved against
        kFLAG_USER_SERIALIZER = 0x10, // the serializer is the caller's and is never freed here
    };
    // Load result codes.
    enum {
        kLOAD_OK = 0,
        kLOAD_RUNNING = 1,
        kLOAD_REFUSED = 2,
        kLOAD_UNRESOLVED = 3,
        kLOAD_RESOLVE_FAILED = 4,
        kLOAD_NOT_DATABASE = 5,
        kLOAD_NOT_STARTED = 6,
    };
    // The newest scene data the upload accepts, and the one platform it accepts.
    static constexpr uint32_t kMaxVersion = 0x04112904;
    static constexpr uint32_t kPlatform = 1;
    static constexpr uint32_t kTableSize = 512;
    static constexpr const char* kPlaceholderName = "dummySDB";

    typedef void (*Hook)(_sSceneDatabase* database);
    // Application hooks around the upload and the release; null unless an application sets them.
    static Hook _fpPreCreate;
    static Hook _fpPostCreate;
    static Hook _fpPreDestroy;
    // A GL texture parameter name the texture images set to 1 on their GL textures; 0 = none.
    static uint32_t poolModeTexture;

    // ---- Table and name map (main thread) ----
    // The smallest empty slot from 1 upward; 0 when every slot from 1 to 511 is taken.
    static uint32_t getEntryID();
    // The occupant of slot id; null for an empty slot or an id outside the table.
    static _sSceneDatabase* get(uint32_t id);
    // Stores db in slot id (no link taken); ids outside the table are ignored.
    static void entrySceneDatabase(uint32_t id, _sSceneDatabase* db);
    static uint32_t eraseSceneDatabase(uint32_t id);
    static _sSceneDatabase* getByName(const char* name);
    static _sSceneDatabase* existCheckFromMemory(const void* data, uint32_t size);
    static _sSceneDatabase* existCheckFromFile(const char* path);

    // ---- Loading ----
    // Null on failure (nothing read, object 0 not a database, no free slot, a check failed).
    static _sSceneDatabase* createFromMemory(void* data, uint32_t size, uint32_t bank, uint32_t id);
    static _sSceneDatabase* createFromFile(const char* path, uint32_t bank, uint32_t id);
    // Read with the caller's serializer; no initialisation. Codes 0, 2, 3 or 5.
    static int32_t deserializeFromMemory(_sSceneDatabase** out, morvane::Serializer* ser,
                                         const unsigned char* data, uint32_t size, uint32_t bank,
                                         uint32_t id);
    static int32_t deserializeFromFile(_sSceneDatabase** out, morvane::Serializer* ser,
                                       const char* path, uint32_t bank, uint32_t id);
    static int32_t verifyFromMemory(const void* data, uint32_t size);
    static bool write(_sSceneDatabase* db, const char* path);
    // The checks of a read database that need no GL; false names a corrupt file.
    bool checkContents() const;

    class LoadObj;

    // Streamed loading: the context the four stream callbacks share.
    enum {
        kSTREAM_START = 2,
        kSTREAM_HEADER = 4,
        kSTREAM_LOADED = 8,
        kSTREAM_COMPLETE = 16,
        kSTREAM_CANCELLED = 32,
    };
    struct StreamContext
    {
        _sSceneDatabase* pDatabase = nullptr;
        LoadObj* pLoadObj = nullptr;
        uint32_t ulState = kSTREAM_START;
    };
    static int32_t readSeparateImageHeaderCallback(void* ctx, void* data, long size);
    static int32_t readSeparateImageNormalCallback(void* ctx, void* data, long size);
    static int32_t readSeparateImageStreamCallback(void* ctx, void* data, long size);
    static int32_t readSeparateImageCancelCallback(void* ctx, void* data, long size);

    // ---- Initialisation (main thread) ----
    // 0, or kLOAD_RESOLVE_FAILED when references stay unresolved.
    int32_t initialize();
    bool updateDatabase(uint32_t bank, uint32_t id);
    // Gives every render state its shader (see Upload above); always true.
    bool attachShader();
    void searchSharedTexture();
    static int32_t resolveReference(_sSceneDatabase* db, uint32_t bank);
    static _sSceneDatabase* searchDependencyTexture(morvane::Serializer* ser, uint32_t bank);
    bool isSeparateImage() const;
    uint32_t getSeparateImageOffset() const;
    uint32_t getSeparateImageSize() const;
    bool isSeparateImageLoadFinish() const;
    int32_t readSeparateImage(void* data, uint32_t size);
    static void setTexturePool(unsigned int pool);
    static void setGeometryUsage(uint32_t usage);

    // ---- Release (main thread) ----
    void destroy();
    static void checkKill();
    void kill();
    static void killAll();
    // Engine end: every occupant down to two links, then kill; placeholders included.
    static void terminateAll();
    void deleteVertexArray();
    void deleteTextureFile();

    // ---- Run-time members ----
    uint32_t getID() const { return _ulEntryId; }
    void setID(uint32_t id) { _ulEntryId = id; }
    uint32_t getBankNumber() const { return _ulBankNumber; }
    void setBankNumber(uint32_t bank) { _ulBankNumber = bank; }
    uint32_t getStateFlags() const { return _ulStateFlags; }
    bool isInitialized() const { return (_ulStateFlags & kFLAG_INITIALIZED) != 0; }
    bool isPlaceholder() const { return (_ulStateFlags & kFLAG_PLACEHOLDER) != 0; }
    bool isDeath() const { return (_ulStateFlags & kFLAG_DEATH) != 0; }
    _sSceneDatabase* setDestroyCount(unsigned char count);
    uint16_t getDestroyCount() const { return _usDestroyCount; }
    _sSceneDatabase* decDestroyCount();
    morvane::Serializer* getSerializer() const { return _pSerializer; }
    void setUserSerializer(morvane::Serializer* ser);
    // True when the serializer's object database has every reference resolved; false without
    // a serializer or object database.
    bool isDependencyComplete() const;

    // ---- Header values ----
    void setMagic(uint32_t value) { magic = value; }
    uint32_t getMagic() const { return magic; }
    void setFileSize(uint32_t value) { fileSize = value; }
    uint32_t getFileSize() const { return fileSize; }
    void setVersion(uint32_t value) { version = value; }
    uint32_t getVersion() const { return version; }
    void setPlatform(uint32_t value) { platform = value; }
    uint32_t getPlatform() const { return platform; }
    void setConverterVersion(const char* text);
    const char* getConverterVersion() const;
    void setTextureSize(uint32_t value) { textureSize = value; }
    uint32_t getTextureSize() const { return textureSize; }
    void setTextureImageSize(uint32_t value) { textureImageSize = value; }
    uint32_t getTextureImageSize() const { return textureImageSize; }
    void setShapeHeaderSize(uint32_t value) { shapeHeaderSize = value; }
    uint32_t getShapeHeaderSize() const { return shapeHeaderSize; }
    void setGeometrySize(uint32_t value) { geometrySize = value; }
    uint32_t getGeometrySize() const { return geometrySize; }
    void setDisplayListSize(uint32_t value) { displayListSize = value; }
    uint32_t getDisplayListSize() const { return displayListSize; }
    void setSkeletonSize(uint32_t value) { skeletonSize = value; }
    uint32_t getSkeletonSize() const { return skeletonSize; }

    // ---- User files ----
    void createUserFile(uint32_t count);
    _sFile* getUserFile(uint32_t index);
    uint32_t getUserFileNumber() const;
    const char* getUserFileName(uint32_t index) const;
    void setUserFileName(uint32_t index, const char* name);

    // ---- Lists ----
    // Counts are signed 16 bits; element accessors check no index (callers keep them in range);
    // store takes and drops no link; resize empties the list into n null slots; create fills the
    // n slots with new objects of the list's class; find returns the first element whose name
    // (or full name) equals the text byte for byte; release does nothing.
    int16_t getShapeHeaderNumber() const;
    _sShapeHeader* getShapeHeader(int32_t index) const;
    void setShapeHeader(int32_t index, _sShapeHeader* object);
    void setShapeHeaderNumber(uint32_t count);
    void createShapeHeader(uint32_t count);
    _sShapeHeader* getShapeHeaderByName(const char* text) const;
    _sShapeHeader* getShapeHeaderByFullName(const char* text) const;
    void destroyShapeHeader() {}

    int16_t getStateNumber() const;
    _sState* getState(int32_t index) const;
    void setState(int32_t index, _sState* object);
    void setStateNumber(uint32_t count);
    void createState(uint32_t count);
    _sState* getStateByName(const char* text) const;
    _sState* getStateByFullName(const char* text) const;
    void destroyState() {}

    int16_t getGeometryNumber() const;
    _sGeometry* getGeometry(int32_t index) const;
    void setGeometry(int32_t index, _sGeometry* object);
    void setGeometryNumber(uint32_t count);
    void createGeometry(uint32_t count);
    _sGeometry* getGeometryByName(const char* text) const;
    _sGeometry* getGeometryByFullName(const char* text) const;
    void destroyGeometry() {}

    int16_t getDisplayListNumber() const;
    _sDisplayList* getDisplayList(int32_t index) const;
    void setDisplayList(int32_t index, _sDisplayList* object);
    void setDisplayListNumber(uint32_t count);
    void createDisplayList(uint32_t count);
    _sDisplayList* getDisplayListByName(const char* text) const;
    _sDisplayList* getDisplayListByFullName(const char* text) const;
    void destroyDisplayList() {}

    int16_t getTextureNumber() const;
    _sTexture* getTexture(int32_t index) const;
    void setTexture(int32_t index, _sTexture* object);
    void setTextureNumber(uint32_t count);
    void createTexture(uint32_t count);
    _sTexture* getTextureByName(const char* text) const;
    _sTexture* getTextureByFullName(const char* text) const;
    void destroyTexture() {}
    void addTexture(_sTexture* object);

    int16_t getSkeletonNumber() const;
    _sSkeleton* getSkeleton(int32_t index) const;
    void setSkeleton(int32_t index, _sSkeleton* object);
    void setSkeletonNumber(uint32_t count);
    void createSkeleton(uint32_t count);
    _sSkeleton* getSkeletonByName(const char* text) const;
    _sSkeleton* getSkeletonByFullName(const char* text) const;
    void destroySkeleton() {}

    int16_t getTextureImageNumber() const;
    _sTextureImage* getTextureImage(int32_t index) const;
    void setTextureImage(int32_t index, _sTextureImage* object);
    void setTextureImageNumber(uint32_t count);
    void createTextureImage(uint32_t count);
    _sTextureImage* getTextureImageByName(const char* text) const;
    _sTextureImage* getTextureImageByFullName(const char* text) const;
    void destroyTextureImage() {}
    void addTextureImage(_sTextureImage* object);

    _sBone* getBoneByName(const char* text) const;
    _sBone* getBoneByFullName(const char* text) const;

    // Clears the run-time members after creation.
    void postCreate() override;

    // An empty database named "dummySDB", marked as a load placeholder for table slot id (not
    // entered); loaders of the game put it into the slot while they read the real one.
    static _sSceneDatabase* createPlaceholder(uint32_t id);

private:
    static _sSceneDatabase* loadAtOnce(void* data, uint32_t size, const char* path, uint32_t bank,
                                       uint32_t id);
    // A loader's serializer passes to the database it read (freed on release).
    void takeSerializer(morvane::Serializer* ser, uint32_t bank, uint32_t id);
    // The common tail of every release: GL objects, serializer, slot, last link.
    void releaseResources();
    // Terminates the GL objects of geometries, display lists and textures.
    void releaseContentsGL();
    void eraseNameEntry();

    uint32_t _ulEntryId = 0;
    uint32_t _ulBankNumber = 0;
    uint32_t _ulStateFlags = 0;
    uint16_t _usDestroyCount = 0;
    morvane::Serializer* _pSerializer = nullptr;
    // Bytes of an image's separate share still to skip at the start of the next block.
    uint32_t _ulSeparateSkip = 0;
};

// A background load: the deserialisation runs on the engine thread pool's worker, everything
// else on the main thread. Must not be destroyed while queued or running (isDone() false after a
// successful create()).
class _sSceneDatabase::LoadObj
{
public:
    LoadObj(void* data, uint32_t size, uint32_t bank, uint32_t id);
    virtual ~LoadObj();
    LoadObj(const LoadObj&) = delete;
    LoadObj& operator=(const LoadObj&) = delete;

    // Replaces the inputs only.
    void set(void* data, uint32_t size, uint32_t bank, uint32_t id);
    // True when queued. False without an engine thread pool, without a free slot (status 2),
    // or while a previous start is still running.
    bool create();
    // Main thread, once done: hands the database over into its slot (null when none or already
    // handed over). skipInitialize leaves the initialisation to the caller.
    _sSceneDatabase* initialize(bool skipInitialize);

    bool isDone() const { return _done.load(std::memory_order_acquire) != 0; }
    // Meaningful once isDone() is true (or before create(): kLOAD_NOT_STARTED).
    int32_t getStatus() const { return _lStatus; }
    uint32_t getEntryID() const { return _ulEntryId; }
    uint32_t getBankNumber() const { return _ulBankNumber; }

    static void procDeserialize(void* argument, dravik::WorkerThread* worker);

private:
    static void procDropped(void* argument);
    void handOver();

    dravik::ThreadPool::Job _job;
    void* _pSource;
    uint32_t _ulSize;
    uint32_t _ulBankNumber;
    uint32_t _ulEntryId;
    morvane::Serializer* _pSerializer;
    _sSceneDatabase* _pDatabase;
    int32_t _lStatus;
    // Main thread only: a start was queued and its end not seen yet.
    bool _bQueued;
    // Written last by the worker (release); the main thread reads the results after seeing it
    // set (acquire).
    std::atomic<uint8_t> _done;
};

} // namespace _sSerial
