#pragma once
// A scene file loaded through the file system: an archive entry or a host file, read by the file
// manager's per-frame service (ostrel::FileManager::execute) and handed to the scene database.
//
// Two ways, both started and finished on the main thread:
//   loadRequest        the whole file into a memory image of the loader's; on the request's
//                      completion (after the decode on a pool worker for a compressed entry)
//                      createFromMemory reads and uploads it, then the separately stored image
//                      data that follows the object stream is taken from the same image.
//   loadStreamRequest  a stream request: the stream header, then the object stream, which a load
//                      job deserialises on the engine thread pool while the file waits, then the
//                      separate image data in blocks as they are read (the scene database's four
//                      stream callbacks). Plain entries only: the file system streams no
//                      compressed data. The database goes to bank 0 and the first free slot.
//
//     _sSceneDatabaseFile loader;
//     loader.loadRequest("COURSE:c01/course.efo", bank, 0, 50);
//     ... frames: FileManager::execute() ...
//     if (loader.getState() == _sSceneDatabaseFile::kSTATE_LOADED) db = loader.takeDatabase();
//
// Sizes and results cross between the file system's `long` and the scene database's 32-bit
// counts here: a size that is negative or does not fit, or a result outside what the call was
// given, fails the load; nothing is cut short. Failure (missing entry, truncated entry, corrupt
// data, a refused stream) leaves kSTATE_FAILED with every database and load job of the request
// released; a load job's placeholder keeps its slot, as every failed load job's does. A stream
// that the file system starts again after a read error starts again here too.
//
// A loader must not be destroyed inside a file system callback. Its destructor stops what runs
// and destroys a database that was not taken.

#include <cstdint>

#include "engine/database/common/sSceneDatabase.h"
#include "filesystem/ostrel/File.h"

namespace _sSerial {

class _sSceneDatabaseFile
{
public:
    enum State : uint32_t {
        kSTATE_IDLE = 0, // nothing requested, or the database taken
        kSTATE_LOADING = 1,
        kSTATE_LOADED = 2, // the database is uploaded and waits in getDatabase()
        kSTATE_FAILED = 3,
    };

    _sSceneDatabaseFile();
    ~_sSceneDatabaseFile();
    _sSceneDatabaseFile(const _sSceneDatabaseFile&) = delete;
    _sSceneDatabaseFile& operator=(const _sSceneDatabaseFile&) = delete;

    // False when a request of this loader runs, or the path cannot be opened or requested. A
    // database of an earlier request that was not taken is destroyed first.
    bool loadRequest(const char* path, uint32_t bank, uint32_t id, unsigned long priority);
    // blockSectors: sectors of each block of separate data (0 or less: the file's default).
    bool loadStreamRequest(const char* path, long blockSectors, unsigned long priority);

    // Notices a request that the file system ended without a word (a decode error, a stop).
    uint32_t getState();
    _sSceneDatabase* getDatabase() const { return _pDatabase; }
    // The loaded database, which the caller then releases with destroy(); null when none.
    _sSceneDatabase* takeDatabase();
    // Stops a running request (blocking: a load job still reading the stream is waited for).
    void stop();
    // The memory image stays for the next loadRequest, so that repeated loads reuse it.
    void freeBuffer();
    const ostrel::File& getFile() const { return _file; }

    // The file's stream callbacks (argument: the loader), public for the tests of the range
    // checks. Each gives the scene database's callback what it accepts and reports as the file
    // system expects; -1 ends the stream.
    static long headCallback(void* argument, void* data, long bytes);
    static long bodyCallback(void* argument, void* data, long bytes);
    static long blockCallback(void* argument, void* data, long bytes);
    static long endCallback(void* argument, void* data, long bytes);
    // The completion of loadRequest.
    static void loadedCallback(void* destination, long realSize, void* argument);

    // What a `long` byte count of the file system may be to reach a 32-bit count: 0 to limit and
    // never above INT32_MAX, since the scene database answers with signed 32-bit counts.
    static bool toByteCount(long bytes, uint64_t limit, uint32_t* out);

private:
    enum Mode : uint32_t { kMODE_NONE, kMODE_WHOLE, kMODE_STREAM };
    // What handing separate data over gave.
    enum : long { kFEED_DONE = -1, kFEED_FAILED = -2 };

    void reset();
    void succeed(_sSceneDatabase* db);
    void fail(const char* reason);
    // Releases what the stream context holds; waits (bounded) for a load job still reading.
    // False when the job is still reading after the wait.
    bool releaseStream();
    // A fresh stream context, for a stream that starts again with its head.
    void restartStream();
    bool ensureBuffer(uint32_t bytes);
    // Hands n bytes of separate data to the scene database: the bytes taken, kFEED_DONE when every
    // image is complete, kFEED_FAILED on an error.
    long feed(uint8_t* data, uint32_t n);
    // The separate data of the body's tail, from the stream's end to the end of what was read.
    long feedBodyTail(uint8_t* data, uint32_t bytes);
    long feedBlock(uint8_t* data, uint32_t bytes);
    uint32_t realSize() const;

    ostrel::File _file;
    ostrel::StreamInfo _info;
    _sSceneDatabase::StreamContext _context;
    uint32_t _state = kSTATE_IDLE;
    uint32_t _mode = kMODE_NONE;
    uint32_t _bank = 0;
    uint32_t _id = 0;
    _sSceneDatabase* _pDatabase = nullptr;
    // The memory image of loadRequest.
    uint8_t* _pBuffer = nullptr;
    uint32_t _nBufferBytes = 0;
    // Stream: the object stream's length, and where the separate data starts and ends in the file.
    uint32_t _nStreamLength = 0;
    uint32_t _nSeparateStart = 0;
    uint64_t _nSeparateEnd = 0;
    // Separate data of the body's tail the scene database did not take yet; the file system
    // holds only what follows the body, so these bytes go ahead of the first block.
    uint8_t* _pPending = nullptr;
    uint32_t _nPendingBytes = 0;
    uint32_t _nPendingCapacity = 0;
};

} // namespace _sSerial
