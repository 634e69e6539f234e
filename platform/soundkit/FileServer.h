#pragma once
// The file server of the sound kit: the table of open handles, the lock that guards them, and
// the worker thread that reads the medium for them. One per process.
//
// The worker serves one transfer at a time in the order the reads were started, so reads of
// the medium are never interleaved; it reads in steps so that a stopped or closed read lets
// go of the medium soon.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace soundkit {

class AdxfFile;
struct Transfer;

class FileServer
{
public:
    static FileServer& instance();

    FileServer() = default;
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    // Opens a whole host file (whole) or the range [firstSector, firstSector + sectorCount).
    AdxfFile* open(const char* path, bool whole, int32_t firstSector, int32_t sectorCount);
    void close(AdxfFile* handle);
    // ADXF_Stop (wait) and ADXF_StopNw: on return the handle's buffer is never written again.
    int32_t stop(AdxfFile* handle, bool wait);

    // Runs fn(file) under the lock when the handle is open; otherwise returns `unknown`.
    template <typename Result, typename Fn>
    Result with(AdxfFile* handle, Result unknown, Fn fn);

    // ADXF_ReadNw: prepares the read on the handle and queues its transfer.
    int32_t startRead(AdxfFile* handle, int32_t sectorCount, void* buffer);

    // One step of the main server for every handle.
    void pump();

    // Test hooks.
    void setCompletionDelay(uint32_t pumps);
    void injectReadErrors(uint32_t count);
    void setChunkPause(uint32_t microseconds);
    void setChunkBudget(int32_t chunks);
    int readsInFlight();
    uint64_t readsStarted();
    int openHandles();
    bool waitForTransfers(uint32_t milliseconds);
    void resetHooks();

private:
    // Sets one of the test hooks' values under the lock, which the worker reads them under.
    void setHook(uint32_t& hook, uint32_t value);
    bool startWorkerLocked();
    void workerMain();
    void runTransfer(Transfer& transfer, std::unique_lock<std::mutex>& lock);
    AdxfFile* findLocked(AdxfFile* handle) const;
    // Waits until the worker has no step of this (cancelled) transfer on its way into the buffer.
    void waitUntilLandedLocked(const std::shared_ptr<Transfer>& transfer,
                               std::unique_lock<std::mutex>& lock);

    std::mutex _mutex;
    std::unordered_map<AdxfFile*, std::unique_ptr<AdxfFile>> _handles;

    std::thread _worker;
    std::condition_variable _work;   // a transfer was queued, or the server shuts down
    std::condition_variable _idle;   // the worker has nothing queued or running
    std::condition_variable _landed; // a step read outside the lock has come back
    std::deque<std::shared_ptr<Transfer>> _queue;
    bool _workerBusy = false;
    bool _quit = false;

    uint32_t _completionDelay = 0;
    uint32_t _injectedErrors = 0;
    uint32_t _chunkPauseUs = 0; // the worker waits this long before each chunk: a slow medium
    int32_t _chunkBudget = -1;  // chunks the worker may still transfer; -1: no limit
    uint64_t _readsStarted = 0;
};

template <typename Result, typename Fn>
Result FileServer::with(AdxfFile* handle, Result unknown, Fn fn)
{
    std::lock_guard<std::mutex> lock(_mutex);
    AdxfFile* file = findLocked(handle);
    if (file == nullptr) {
        return unknown;
    }
    return fn(*file);
}

} // namespace soundkit
