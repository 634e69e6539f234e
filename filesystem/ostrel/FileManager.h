#pragma once
// The single instance through which files are opened and load requests are served. It keeps the
// table of named volumes, resolves paths "volume:path within the volume", owns the request queue
// and the callback wait list, and runs the per-frame service (execute) on the main thread.
#include <cstdint>

#include "filesystem/ostrel/File.h"

struct _adx_talk;

namespace dravik {
class ThreadPool;
}

namespace ostrel {

class CallbackWaitList;
class RequestQueue;
class Volume;

namespace platform {
struct InitParameter;
}

class FileManager
{
public:
    static constexpr uint32_t kVOLUME_SLOT_COUNT = 16;
    static constexpr uint32_t kVOLUME_NAME_SIZE = 16;
    // Buffer sizes of path parsing: a usable volume prefix has 1 to 14 characters, a path within
    // a volume at most 254.
    static constexpr long kPARSE_VOLUME_SIZE = 15;
    static constexpr long kPARSE_PATH_SIZE = 255;
    // A read error is retried this many times for one request; then the request fails, so that
    // a medium that keeps failing cannot stall every later load.
    static constexpr uint32_t kREAD_RETRY_LIMIT = 4;
    // A block stream whose callback takes nothing from a buffer that has no room for another
    // sector is offered the same bytes again on this many frames, then ended.
    static constexpr uint32_t kSTALLED_BLOCK_LIMIT = 64;

    struct VolumeSlot
    {
        char name[kVOLUME_NAME_SIZE];
        Volume* volume;
        uint8_t used;
    };

    static FileManager* _pInstance;

    static FileManager* create(dravik::ThreadPool* pool, unsigned long workerCount,
                               platform::InitParameter* parameter);
    static void destroy();

    FileManager(dravik::ThreadPool* pool, unsigned long workerCount,
                platform::InitParameter* parameter);
    virtual ~FileManager();
    bool initialize(dravik::ThreadPool* pool, unsigned long workerCount,
                    platform::InitParameter* parameter);
    void terminate();

    // Volumes.
    bool registerVolume(Volume* volume, const char* name);
    Volume* unregisterVolume(const char* name);
    bool setDefaultVolume(const char* name);
    VolumeSlot* searchVolume(const char* name);
    void fixFilePath(char* path, long length);
    bool enableCache(const char* source, const char* cachePath, unsigned long bytes);
    bool reloadCache();
    void disableCache();

    // Paths and files.
    static bool splitPath(const char* path, char* volumeBuffer, char* pathBuffer, long volumeSize,
                          long pathSize);
    bool open(File* file, const char* path, bool async);
    bool close(File* file);
    bool loadRequest(File* file);

    // Requests, once per frame.
    void execute();
    void executeRead();
    void executeCallbackWaitList();
    void stopAll();
    void cancelAll();
    bool isStoppedAll();

    // The sound kit's players started on paths of the file system: host files by name, archive
    // entries as sector ranges of the file that holds them.
    bool ADXT_StartFname(_adx_talk* talk, const char* path);
    bool ADXT_StartFnameLp(_adx_talk* talk, char* path);
    bool mwPlyStartFname(void* player, const char* path);
    bool mwPlyStartFnameLp(void* player, char* path);

    uint32_t getVolumeCount() const { return _nVolumeCount; }
    const VolumeSlot* getDefaultSlot() const { return _pDefault; }
    RequestQueue* getRequestQueue() const { return _pRequestQueue; }
    CallbackWaitList* getCallbackWaitList() const { return _pCallbackWaitList; }
    dravik::ThreadPool* getThreadPool() const { return _pThreadPool; }
    bool isReadError() const { return _bReadError != 0; }
    bool isRetry() const { return _bRetry != 0; }

private:
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    enum PathKind {
        PATH_DEFAULT_VOLUME, // no volume named: the default volume
        PATH_NAMED_VOLUME,
        PATH_REFUSED, // the reserved prefix
    };
    // Parses with the file manager's buffer sizes; `volumeName` and `within` must hold
    // kPARSE_VOLUME_SIZE and kPARSE_PATH_SIZE bytes.
    static PathKind parsePath(const char* path, char* volumeName, char* within);
    // The volume a path names (or the default) and the path within it; null when there is none.
    Volume* resolve(const char* path, char* within, VolumeSlot** slot);
    // Fills a file from a volume's attributes; false (accessor given back) when they do not fit.
    bool takeAttributes(File* file, Volume* volume, const File::ATTR_INFO& attributes);
    // Gives the file an accessor on `within` from the volume, asynchronous or not as the file
    // asks, with the attributes found; false when the volume has none for it.
    bool attachAccessor(File* file, Volume* volume, const char* within,
                        File::ATTR_INFO* attributes);
    // Gives a file's accessor back to its volume (async) or deletes it (sync).
    void releaseAccessor(File* file);

    // The per-frame service.
    void runRead();
    void serveQueue();
    // Opens the head again for its request; false when serving must stop this frame.
    bool reopenHead(File* file);
    bool startRead(File* file);
    // Polls the head's read; false when serving must stop this frame.
    bool pollRead(File* file);
    void readFinished(File* file);
    void readStopped(File* file);
    // Takes a file out of the queue, wherever it stands.
    void dequeue(File* file);
    // Counts a read error of the head; true when the request still has retries left.
    bool countReadError(File* file);
    // Fails the head request for good: removed, its stream ended, closed when it asked for it.
    void failRequest(File* file);
    void requestDecode(File* file);
    void streamBlocks(File* file);
    void streamStaged(File* file);
    void restartStream(File* file);
    // Starts the next block read of a stream behind its carry bytes; ends the stream when the
    // block is full and nothing was taken from it.
    void readNextBlock(File* file);
    // Ends a stream and closes its file; with `callEnd` the end callback is made first.
    void endStream(File* file, bool callEnd);
    // The playback starts shared by the four entry points.
    bool startPlayback(void* player, bool movie, const char* path, char* loopBuffer);

    uint32_t _nVolumeCount;
    VolumeSlot _slots[kVOLUME_SLOT_COUNT];
    VolumeSlot* _pDefault;
    RequestQueue* _pRequestQueue;
    CallbackWaitList* _pCallbackWaitList;
    dravik::ThreadPool* _pThreadPool;
    bool _bOwnPool;
    uint8_t _bReadError;
    uint8_t _bRetry;
    // Frames in a row in which the second volume could not be reopened after a read error.
    uint32_t _nReopenFailures;
};

} // namespace ostrel
