#pragma once
// The handle through which data is loaded: opened by a path "volume:path within the volume", then
// loaded synchronously, by a request that the file manager serves once per frame, into a pool,
// or as a stream of blocks. Every operation runs on the main thread; only the file's decoder
// runs on a pool worker, and it reports back through the file's state.
#include <atomic>
#include <cstdint>

namespace ostrel {

class Decoder;
class FileAccessor;
class FileManager;
class RequestQueue;
class CallbackWaitList;
class Volume;

// The record of a stream request. A record with a phase other than PHASE_OWNED_BY_FILE belongs
// to the caller, who fills the callbacks, arguments and threshold before the request.
struct StreamInfo
{
    typedef long (*Callback)(void* argument, void* data, long bytes);

    enum Phase : uint32_t {
        PHASE_OWNED_BY_FILE = 0, // made and owned by the file (block-stream form)
        PHASE_HEAD = 1,
        PHASE_BODY = 2,
        PHASE_BODY_WAITING = 3,
        PHASE_BLOCKS = 4,
    };

    Callback headCallback;
    Callback bodyCallback;
    Callback blockCallback;
    // Always called with (argument, null, 0).
    Callback endCallback;
    void* headArgument;
    void* bodyArgument;
    void* blockArgument;
    uint32_t headBytes;
    uint32_t sectors;
    uint32_t blockSectors;
    uint32_t thresholdBytes;
    uint32_t carryBytes;
    uint32_t bytesRead;
    void* buffer0;
    void* buffer1;
    uint32_t currentBuffer;
    uint32_t phase;
};

class File
{
public:
    enum Flag : uint32_t {
        FLAG_ASYNC = 1,           // no own accessor between requests
        FLAG_CLOSE_WHEN_DONE = 2, // closed after the completion callback
        FLAG_POOL = 4,            // the stored bytes stay in the read buffer
        FLAG_BLOCK_STREAM = 8,    // double-buffered block streaming
        FLAG_STAGED_STREAM = 16,  // head and body phases with a caller's StreamInfo
    };

    enum State : uint32_t {
        STATE_CLOSED = 0,
        STATE_OPEN = 1, // opened, or queued and waiting
        STATE_READING = 2,
        STATE_DECODING = 3,
        STATE_CALLBACK_PENDING = 4,
        STATE_LOADED = 5,
        STATE_STOPPED = 6,
        STATE_POOLED = 7,
        STATE_FAILED = 8,
    };

    enum SeekMethod {
        SEEK_FROM_START = 0,
        SEEK_FROM_CURRENT = 1,
        SEEK_FROM_END = 2,
    };

    // What a volume knows of a path.
    struct ATTR_INFO
    {
        Volume* volume; // the volume holding the data (an archive or one of its sub-volumes)
        uint32_t encryptionKind;
        uint32_t compressionKind;
        uint32_t startSector;
        uint32_t size;
        uint32_t storedSize;
        uint32_t realSize;
    };

    typedef void (*CompletionCallback)(void* destination, long realSize, void* argument);

    // Alignment of read buffers and own buffers.
    static constexpr uint32_t _nAlignmentSize = 16;

    File();
    virtual ~File();

    static File* create();
    static File* createArray(unsigned int count);
    static void destroy(File* file);
    static void destroyArray(File* files);

    // Opening and closing.
    bool open(const char* path, bool async);
    void close();
    unsigned long getSize() const { return _nSize; }
    long getRealSize() const { return static_cast<long>(_nRealSize); }

    // Synchronous loads (file opened without async).
    bool load(void* buffer);
    bool loadAuto(const char* path);
    void freeAutoBuffer();
    long read(void* buffer, long sectors);
    long seek(long offset, SeekMethod method);
    void* getRawHandle();

    // Requests (file opened with async), served by FileManager::execute.
    bool loadRequest(void* destination, CompletionCallback callback, void* argument,
                     unsigned long priority);
    bool loadAutoRequest(const char* path, CompletionCallback callback, void* argument,
                         unsigned long priority);
    bool loadToPool();
    bool loadRequestToPool(unsigned long priority);
    bool loadStreamRequest(const char* path, StreamInfo* info, long headBytes,
                           unsigned long priority);
    bool loadStreamRequest(const char* path, long blockSectors, long thresholdBytes,
                           StreamInfo::Callback blockCallback, void* blockArgument,
                           unsigned long priority);

    // Stopping: stop waits, cancel does not.
    void stop();
    void cancel();

    // Read-only views for callers and tests.
    uint32_t getState() const { return _state.load(std::memory_order_acquire); }
    uint32_t getFlags() const { return _nFlags; }
    uint32_t getPriority() const { return _nPriority; }
    uint32_t getCompressionKind() const { return _nCompressionKind; }
    uint32_t getEncryptionKind() const { return _nEncryptionKind; }
    uint32_t getStartSector() const { return _nStartSector; }
    uint32_t getStoredSize() const { return _nStoredSize; }
    void* getDestination() const { return _pDestination; }
    const void* getReadBuffer() const { return _pReadBuffer; }
    Volume* getVolume() const { return _pVolume; }
    Decoder* getDecoder() const { return _pDecoder; }
    FileAccessor* getAccessor() const { return _pAccessor; }
    const char* getPath() const { return _pPath; }
    StreamInfo* getStreamInfo() const { return _pStreamInfo; }

private:
    friend class Decoder;
    friend class FileManager;
    friend class RequestQueue;
    friend class CallbackWaitList;

    bool isBusy() const;
    bool isQueued() const { return _bQueued; }
    void setState(uint32_t state) { _state.store(state, std::memory_order_release); }
    // The closing steps shared by close, the opens and the destructor.
    void closeSteps();
    // Keeps a copy of the path; false when it cannot be allocated.
    bool copyPath(const char* path);
    void freePath();
    // Keeps the path and opens it through the file manager; false (path dropped) when that fails.
    bool openThroughManager(const char* path, bool async);
    // The start of the automatic loads: refused while an asynchronous load runs; drops what the
    // file held, then opens the path.
    bool beginAutoLoad(const char* path, bool async);
    bool makeDecoder();
    // A read allocation of one sector + stored size + alignment; false when it fails.
    bool allocateReadBuffer();
    void freeReadBuffer();
    // An own buffer of `bytes` + alignment, the destination its aligned start.
    bool allocateOwnBuffer(uint32_t bytes);
    // Sectors the volume's sector size makes of a byte count.
    uint32_t sectorsOf(uint32_t bytes) const;
    uint32_t sectorBytes() const;
    // Sectors a plain load reads: the stored sectors, never more than the caller's buffer holds.
    uint32_t plainLoadSectors() const;
    // Ends a staged stream's body phases: the end callback is asked until it lets go of buffer 1
    // (bounded), then buffer 1 is freed.
    void endStagedBody();
    void freeStreamBuffers();
    // Sets up a stream request's opening steps; false (file closed) when the file cannot stream.
    bool openForStream(const char* path);

    uint32_t _nFlags;
    std::atomic<uint32_t> _state;
    uint32_t _nPriority;
    uint32_t _nEncryptionKind;
    uint32_t _nCompressionKind;
    uint32_t _nStartSector;
    uint32_t _nSize;
    uint32_t _nStoredSize;
    uint32_t _nRealSize;
    uint8_t* _pReadBuffer;
    void* _pReadAllocation;
    // Bytes of the read allocation that the read buffer can hold.
    uint32_t _nReadCapacity;
    uint8_t* _pDestination;
    void* _pOwnBuffer;
    Volume* _pVolume;
    Decoder* _pDecoder;
    FileAccessor* _pAccessor;
    CompletionCallback _pfnCallback;
    void* _pCallbackArgument;
    char* _pPath;
    StreamInfo* _pStreamInfo;
    // Links of the request queue and of the callback wait list.
    File* _pNext;
    File* _pPrev;
    bool _bQueued;
    bool _bWaiting;
    // Read errors met by the current request; it fails once they pass the file manager's limit.
    uint32_t _nReadErrors;
    // Block-stream frames in a row in which the callback took nothing from a buffer with no room
    // for another sector.
    uint32_t _nStalledBlocks;
    // Sectors asked of the accessor by the read now running.
    uint32_t _nSectorsRequested;
    // Counts closes, so that the file manager can tell whether a callback closed the file.
    uint32_t _nCloseCount;
};

} // namespace ostrel
