#pragma once
// Turns a file's stored bytes (its read buffer) into the caller's data (its destination): a plain
// copy or LZW decompression. Requests run as jobs on the file manager's thread pool; synchronous
// loads decode on the calling thread. Class-wide values count the running decodes, limit the
// size of a decompression step and let the file manager cancel or wait for every decode.
#include <atomic>
#include <cstdint>

#include "core/dravik/ThreadPool.h"

namespace dravik {
class CriticalSection;
class WorkerThread;
} // namespace dravik

namespace ostrel {

class File;

class Decoder
{
public:
    enum Status : uint32_t {
        STATUS_NONE = 0, // never decoded
        STATUS_REQUESTED = 1,
        STATUS_RUNNING = 3,
        STATUS_DONE = 4,
        STATUS_CANCELLED = 5,
        STATUS_ERROR = 6,
    };

    typedef bool (*Function)(Decoder* decoder, dravik::WorkerThread* worker);

    static constexpr uint32_t kDECOMPRESSOR_COUNT = 3;
    static constexpr uint32_t kDECRYPTOR_COUNT = 1;
    static constexpr uint32_t kDEFAULT_LIMITTER_BYTES = 204800;
    // Smaller steps would spend more on the checks between them than on decoding.
    static constexpr uint32_t kMINIMUM_LIMITTER_BYTES = 1024;
    // A worker pauses for 1 ms once at least this much decoding time, and at least
    // kWORK_PER_PAUSE times the real length of its last pause, have passed since that pause: a
    // long decode never goes without pauses, and they take at most an eighth of its time.
    static constexpr uint32_t kDEFAULT_PAUSE_INTERVAL_US = 8000;
    static constexpr int kWORK_PER_PAUSE = 8;

    // Indexed by compression kind: plain copy, LZW, none.
    static Function _pfnDecompressorTbl[kDECOMPRESSOR_COUNT];
    // Indexed by encryption kind; only kind 0 (none) is known.
    static Function _pfnDecryptorTbl[kDECRYPTOR_COUNT];
    static std::atomic<uint32_t> _nLimitterBytes;
    static std::atomic<uint32_t> _nDecodingCount;
    static std::atomic<uint8_t> _bCancelAll;
    static dravik::CriticalSection* _pCS;

    explicit Decoder(File* file);
    // The owner stops the decoder first; a decoder is never deleted while its job may run.
    virtual ~Decoder();

    static void initialize();
    static void terminate();

    // Queues the decode as a job on the file manager's pool; false while busy or without a pool.
    bool decodeRequest();
    // Decodes on the calling thread; true when done.
    bool decode();
    static void procDecode(void* argument, dravik::WorkerThread* worker);

    void cancel();
    // Cancels and waits until the job has ended.
    void stop();
    static void cancelAll();
    static void stopAll();
    static bool isStoppedAll();
    static void setLimitterBytes(unsigned long bytes);
    // Decoding time between two pauses of a worker; 0 pauses after every full step.
    static void setPauseIntervalMicroseconds(unsigned long microseconds);

    static bool decompressorRAW(Decoder* decoder, dravik::WorkerThread* worker);
    static bool decompressorLZW(Decoder* decoder, dravik::WorkerThread* worker);
    static bool decryptorRAW(Decoder* decoder, dravik::WorkerThread* worker);

    uint32_t getStatus() const { return _nStatus.load(std::memory_order_acquire); }
    bool isBusy() const { return _bBusy.load(std::memory_order_acquire) != 0; }
    // Steps and pauses of the last (or the running) decode on a worker.
    uint32_t getStepCount() const { return _nSteps.load(std::memory_order_relaxed); }
    uint32_t getPauseCount() const { return _nPauses.load(std::memory_order_relaxed); }

private:
    void copyFromFile();
    void run(dravik::WorkerThread* worker);
    // Publishes the result to the file; the decoder is idle afterwards.
    void finish(bool counted);
    // A job that has published its result may still be clearing its flags: waits for that.
    void waitForTail();
    bool isCancelRequested(dravik::WorkerThread* worker) const;
    static void procDropped(void* argument);

    File* _pFile;
    const uint8_t* _pInput;
    uint8_t* _pOutput;
    uint32_t _nInputSize;
    uint32_t _nOutputSize;
    uint32_t _nCompressionKind;
    uint32_t _nEncryptionKind;
    std::atomic<uint32_t> _nStatus;
    std::atomic<uint8_t> _bCancel;
    std::atomic<uint8_t> _bBusy;
    dravik::ThreadPool::Job _job;
    // Bytes of the read buffer that hold read data: a plain copy never reads past them.
    uint32_t _nInputCapacity;
    // Progress, read by the main thread while the job runs.
    std::atomic<uint32_t> _nSteps;
    std::atomic<uint32_t> _nPauses;

    static std::atomic<uint32_t> _nPauseIntervalUs;
};

} // namespace ostrel
