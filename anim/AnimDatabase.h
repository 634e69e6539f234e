#pragma once
// An animation database: the root object of an animation file, with its scene property, its
// camera, scene-node and custom-parameter-set properties and three tables of baked records; and
// the process-wide registry that loads databases and keeps them under an id and a name.
//
// Registry (static, main thread): ids run from 1 to _maxNum (1024 unless initialize was called
// first); id 0 passed in means the first free id. An id above _maxNum is refused (null, false, no
// reservation). A slot is free, reserved by a pending load job (kDUMMY_ANIM_DATABASE) or holds a
// registered database; nothing ever overwrites a registered database's slot, so a registered
// database is only released by destroy or terminate. The registry holds the one link the load
// returned; animations keep plain pointers, so a database must stay registered while they live.
//
//     AnimDatabase* db = AnimDatabase::createFromMemory(buffer, size, 0);   // or createFromFile
//     ... AnimDatabase::get("name") ...
//     db->destroy();                            // or AnimDatabase::terminate() at shut-down
//
// Background loads: the pool worker only reads the stream (magic and class test); registration
// (the id slot, the name map, the same-name numbering) happens on the main thread when it next
// calls into the registry: any registry operation, LoadObj::poll(), or collectLoads(), which a
// per-frame update calls. bFinished becomes true only then, with pDatabase registered (or null),
// so a caller that reads pDatabase after seeing bFinished meets a registered database.
//
//     AnimDatabase::LoadObj job(nullptr, 0, 0);
//     job.set(buffer, size, 0);                 // reserves the first free id
//     job.create();                             // false without an engine thread pool
//     ... every frame: if (job.poll()) use job.pDatabase ...
//
// A failed background read frees its reservation again.

#include "anim/SceneElementPropertyPrimitive.h"
#include "core/dravik/ThreadPool.h"
#include "core/morvane/Reflection.h"

#include <atomic>
#include <cstdint>

namespace dravik {
class WorkerThread;
}

namespace pelo {

class CameraProperty;
class CustomParameterSetProperty;
class Libpelo;
class SceneNodeProperty;
class SceneProperty;

#define AnimDatabase_FIELDS(F)                                                                     \
    F(STRONG_REF, SceneProperty, _pSceneProperty, 1)                                               \
    F(STRONG_LIST, CameraProperty, _cameraPropertyVector, 1)                                       \
    F(STRONG_LIST, SceneNodeProperty, _sceneNodePropertyVector, 1)                                 \
    F(STRONG_LIST, CustomParameterSetProperty, _customParameterSetVector, 1)                       \
    F(ARRAY, SceneNodePropertyPrimitive, _sceneNodePrimitiveVector, "SceneNodePropertyPrimitive",  \
      1)                                                                                           \
    F(ARRAY, MaterialColorPropertyPrimitive, _materialColorPrimitiveVector,                        \
      "MaterialColorPropertyPrimitive", 1)                                                         \
    F(ARRAY, TexturePropertyPrimitive, _texturePrimitiveVector, "TexturePropertyPrimitive", 1)

class AnimDatabase : public morvane::Object
{
    MORVANE_CLASS(pelo, AnimDatabase, morvane::Object, Libpelo)

public:
    class LoadObj;

    static constexpr unsigned long kDEFAULT_MAX_NUM = 1024;

    // The animation name of the scene property; "" without one.
    const char* getName() const;
    // The scene property's frame count; 0 without one.
    int32_t getFrameNumber() const;

    // Unregisters the database (its slot, and its name's entry whichever database it names)
    // and drops the registry's link; nothing for a database that is not registered.
    void destroy();

    // The registry id; 0 while not registered. Not stored.
    uint32_t _databaseID = 0;

    // ---- Registry (main thread) ----
    static void initialize(unsigned long maxNum);
    // Destroys every registered database and the registry; pending load jobs finish with null
    // once their reads end. A later create operation starts the registry again.
    static void terminate();
    static unsigned long searchEmptyID();
    // The database registered under id (not 0), else the one read from buffer and registered
    // under id or the first free id; null when the id is out of range, no id is free, the
    // buffer is no animation stream (4 bytes or fewer, no magic in either byte order) or its
    // root is of another class (then released).
    static AnimDatabase* createFromMemory(const unsigned char* buffer, unsigned long size,
                                          unsigned long id);
    // The same from a file (".pelo": a binary stream of either byte order; other extensions
    // through their serializer handlers); null also when the id's slot is reserved or
    // registered.
    static AnimDatabase* createFromFile(const char* path, unsigned long id);
    // Registers database under id (1 to _maxNum; a reservation is taken over), enters its name
    // (the first holder of a name keeps it) and numbers its scene-node properties by name.
    // False, changing nothing, for a null database, id 0, an id out of range or a slot that
    // holds another registered database.
    static bool registAnimDatabase(AnimDatabase* database, unsigned long id);
    static AnimDatabase* get(const char* name);
    // The database registered under id, or null (also for reserved and out-of-range ids).
    static AnimDatabase* getByID(unsigned long id);
    // Completes every background load whose read has ended.
    static void collectLoads();

    static bool isReservation(const AnimDatabase* slot) { return slot == kDUMMY_ANIM_DATABASE; }

    static bool _initializeFlag;
    static uint32_t _maxNum;
    static AnimDatabase** _pAnimDatabaseArray;
    struct NameMap;
    static NameMap* _pName2ObjMap;
    // The slot value of a reservation: all bits set, pointer-wide.
    static AnimDatabase* const kDUMMY_ANIM_DATABASE;

    // Capacity bound of initialize: a larger request gets this many ids.
    static constexpr unsigned long kMAX_IDS = 0x10000;

private:
    // The first free id, or 0; does not complete pending loads.
    static unsigned long findFreeID();
    // The slot of id 1 to _maxNum, or null for 0 and ids out of range.
    static AnimDatabase** slotOf(unsigned long id);
    // A registered database (neither free nor a reservation).
    static bool isRegistered(const AnimDatabase* slot)
    {
        return slot && slot != kDUMMY_ANIM_DATABASE;
    }
    // The root of the stream in buffer with the caller's link when it is an animation database;
    // null otherwise (a root of another class is released). Any thread.
    static AnimDatabase* readStream(const void* buffer, unsigned long size);
    // The same from a file: "pelo" files read whole as a binary stream, other extensions
    // through the serializer's handler for them.
    static AnimDatabase* readFile(const char* path);
    static void numberSceneNodes(AnimDatabase* database);
    static void removeName(AnimDatabase* database);
    static void ensureInitialized();
};

// One background load, owned by its caller, who keeps it alive until bFinished (the destructor
// waits for a worker still reading it).
class AnimDatabase::LoadObj
{
public:
    // Keeps the arguments as set would record them, without reserving anything.
    LoadObj(void* buffer, unsigned long size, unsigned long id);
    ~LoadObj();
    LoadObj(const LoadObj&) = delete;
    LoadObj& operator=(const LoadObj&) = delete;

    // Clears buffer, size, id, result and flag (the job record stays).
    void initialize();
    // Records the load and reserves its id: id 0 takes the first free id (none free or no
    // registry: 0, and the id is chosen at registration). A given id is reserved unless its slot
    // holds a registered database, which then becomes the result without a read; an id out of
    // range is kept and refused when the job completes.
    void set(void* buffer, unsigned long size, unsigned long id);
    // Queues the read on the engine thread pool; false without a pool or while the job is
    // already queued.
    bool create();
    // Completes the finished loads; bFinished.
    bool poll();

    // The job function, run on a pool worker: reads the stream and nothing else.
    static void procDeserialize(void* job, dravik::WorkerThread* worker);

    bool bFinished = false;
    AnimDatabase* pDatabase = nullptr;
    dravik::ThreadPool::Job job;
    void* pBuffer = nullptr;
    uint32_t bufferSize = 0;
    uint32_t databaseID = 0;

private:
    friend class AnimDatabase;
    enum READ_STATE { kREAD_IDLE, kREAD_QUEUED, kREAD_DONE };

    static void procDropped(void* job);
    // Frees the reservation this job wrote, if its slot still holds it.
    void releaseReservation();
    // Registry end: jobs whose read has ended finish with null; running ones lose their
    // reservation and complete into the next registry.
    static void abandonPending();
    // Main thread: registers what the worker read and finishes the job.
    void complete();
    void unlinkPending();

    std::atomic<int> _readState{kREAD_IDLE};
    AnimDatabase* _pRead = nullptr; // written by the worker before _readState turns done
    bool _bReserved = false;        // this job wrote the reservation in its slot
    bool _bSkipRead = false;        // the slot held a registered database at set
    bool _bAutoID = false;          // set was given id 0: the id is the registry's choice
    LoadObj* _pNextPending = nullptr;

    // The queued jobs not completed yet, main thread only.
    static LoadObj* _pPendingFirst;
};

} // namespace pelo
