#include "platform/soundkit/FileServer.h"

#include "core/nuvoset/Allocate.h"
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/AdxfFile.h"
#include "platform/soundkit/HostFile.h"
#include "platform/soundkit/Transfer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>

namespace soundkit {
namespace {

// Sectors of one step of a shaped medium (a chunk pause or budget set by a test): the unit the
// test hooks count in.
constexpr int32_t kChunkSectors = 32;
// Sectors of one step otherwise: few enough calls into the host that a read costs about what one
// pread() of it does, small enough that a stop or close waits for no more than 1 MiB to land.
constexpr int32_t kStepSectors = 512;

} // namespace

FileServer& FileServer::instance()
{
    static FileServer server;
    return server;
}

FileServer::~FileServer()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
        for (auto& entry : _handles) {
            entry.second->abandon();
        }
    }
    _work.notify_all();
    if (_worker.joinable()) {
        _worker.join();
    }
}

AdxfFile* FileServer::open(const char* path, bool whole, int32_t firstSector, int32_t sectorCount)
{
    std::shared_ptr<HostFile> host = HostFile::open(path);
    if (!host) {
        return nullptr;
    }
    const int64_t bytes = host->size();
    const int64_t fileSectors = (bytes + ADXF_SECTOR_BYTES - 1) / ADXF_SECTOR_BYTES;
    if (fileSectors > std::numeric_limits<int32_t>::max()) {
        return nullptr;
    }
    if (whole) {
        firstSector = 0;
        sectorCount = static_cast<int32_t>(fileSectors);
    } else if (firstSector < 0 || sectorCount < 0 || firstSector > fileSectors
               || sectorCount > fileSectors - firstSector) {
        return nullptr;
    }
    const int64_t rangeStart = static_cast<int64_t>(firstSector) * ADXF_SECTOR_BYTES;
    const int64_t rangeBytes = std::clamp<int64_t>(
        bytes - rangeStart, 0, static_cast<int64_t>(sectorCount) * ADXF_SECTOR_BYTES);

    std::unique_ptr<AdxfFile> file(
        nuvo::create<AdxfFile>(std::move(host), firstSector, sectorCount, rangeBytes));
    if (!file) {
        return nullptr;
    }
    AdxfFile* handle = file.get();
    std::lock_guard<std::mutex> lock(_mutex);
    // Our operator new ends the process when the heap is exhausted, so the insert cannot fail.
    _handles.emplace(handle, std::move(file));
    return handle;
}

void FileServer::close(AdxfFile* handle)
{
    std::unique_ptr<AdxfFile> closing;
    std::unique_lock<std::mutex> lock(_mutex);
    auto found = _handles.find(handle);
    if (found == _handles.end()) {
        return;
    }
    closing = std::move(found->second);
    _handles.erase(found);
    const std::shared_ptr<Transfer> running = closing->transfer();
    // Destroyed under the lock: its transfer is cancelled before the worker can start another step.
    closing.reset();
    waitUntilLandedLocked(running, lock);
}

int32_t FileServer::stop(AdxfFile* handle, bool wait)
{
    std::unique_lock<std::mutex> lock(_mutex);
    AdxfFile* file = findLocked(handle);
    if (file == nullptr) {
        return ADXF_ERR_PARAM;
    }
    const std::shared_ptr<Transfer> running = file->transfer();
    if (running) {
        // The step on its way is let land first, so that the count taken below includes it.
        running->cancelled = true;
        waitUntilLandedLocked(running, lock);
        // The lock was let go while waiting: the handle may have been closed meanwhile.
        file = findLocked(handle);
        if (file == nullptr) {
            return ADXF_ERR_OK;
        }
    }
    if (wait) {
        file->stop();
    } else {
        file->stopRequest();
    }
    return ADXF_ERR_OK;
}

void FileServer::waitUntilLandedLocked(const std::shared_ptr<Transfer>& transfer,
                                       std::unique_lock<std::mutex>& lock)
{
    // Not bounded: the step is one pread() of a local file, which always comes back, and the
    // caller may free the buffer as soon as this returns.
    if (transfer) {
        _landed.wait(lock, [&transfer] { return !transfer->landing; });
    }
}

AdxfFile* FileServer::findLocked(AdxfFile* handle) const
{
    if (handle == nullptr) {
        return nullptr;
    }
    auto found = _handles.find(handle);
    return found == _handles.end() ? nullptr : found->second.get();
}

int32_t FileServer::startRead(AdxfFile* handle, int32_t sectorCount, void* buffer)
{
    std::unique_lock<std::mutex> lock(_mutex);
    AdxfFile* file = findLocked(handle);
    if (file == nullptr) {
        return ADXF_ERR_PARAM;
    }
    if (buffer == nullptr || sectorCount < 0) {
        return ADXF_ERR_PARAM;
    }
    if (file->reading()) {
        return ADXF_ERR_BUSY;
    }
    if (!startWorkerLocked()) {
        return ADXF_ERR_SYSTEM;
    }
    // Make room first, so that a failed push cannot leave the handle reading with no transfer.
    try {
        _queue.emplace_back();
    } catch (...) {
        return ADXF_ERR_SYSTEM;
    }
    std::shared_ptr<Transfer> transfer;
    const int32_t result =
        file->startRead(sectorCount, buffer, _completionDelay, _injectedErrors > 0, transfer);
    if (result < 0) {
        _queue.pop_back();
        return result;
    }
    if (_injectedErrors > 0) {
        --_injectedErrors;
    }
    ++_readsStarted;
    _queue.back() = std::move(transfer);
    lock.unlock();
    _work.notify_one();
    return result;
}

bool FileServer::startWorkerLocked()
{
    if (_worker.joinable()) {
        return true;
    }
    try {
        _worker = std::thread([this] { workerMain(); });
    } catch (...) {
        return false;
    }
    return true;
}

void FileServer::workerMain()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _work.wait(lock, [this] { return _quit || !_queue.empty(); });
        if (_quit) {
            for (auto& queued : _queue) {
                queued->failed = true;
                queued->ended = true;
            }
            _queue.clear();
            break;
        }
        std::shared_ptr<Transfer> transfer = std::move(_queue.front());
        _queue.pop_front();
        _workerBusy = true;
        runTransfer(*transfer, lock);
        transfer->ended = true;
        _workerBusy = false;
        if (_queue.empty()) {
            _idle.notify_all();
        }
    }
    _idle.notify_all();
}

void FileServer::runTransfer(Transfer& transfer, std::unique_lock<std::mutex>& lock)
{
    if (transfer.failInjected) {
        transfer.failed = true;
        return;
    }
    while (transfer.sectorsDone < transfer.sectors && !transfer.cancelled && !_quit) {
        // A shaped medium goes chunk by chunk, so that the hooks count and pause per chunk.
        const bool shaped = _chunkPauseUs > 0 || _chunkBudget >= 0;
        const int32_t sectors = std::min(shaped ? kChunkSectors : kStepSectors,
                                         transfer.sectors - transfer.sectorsDone);
        const int64_t at = static_cast<int64_t>(transfer.sectorsDone) * ADXF_SECTOR_BYTES;
        const int64_t whole = static_cast<int64_t>(sectors) * ADXF_SECTOR_BYTES;
        // Every sector of a file holds at least one byte, so `wanted` is positive.
        const int64_t wanted = std::min(whole, transfer.bytes - at);

        // A held medium: wait, polling for a stop, until the test hands out another chunk.
        while (_chunkBudget == 0 && !transfer.cancelled && !_quit) {
            _work.wait_for(lock, std::chrono::milliseconds(1));
        }
        if (transfer.cancelled || _quit) {
            return;
        }
        if (_chunkBudget > 0) {
            --_chunkBudget;
        }
        const uint32_t pause = _chunkPauseUs;
        if (pause > 0) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
            lock.lock();
            if (transfer.cancelled || _quit) {
                return;
            }
        }

        unsigned char* out = transfer.destination + at;
        transfer.landing = true;
        lock.unlock();
        const int64_t got = transfer.file->readAt(out, wanted, transfer.offset + at);
        lock.lock();
        transfer.landing = false;
        _landed.notify_all();

        // A short read means the file shrank under us: an error of the medium, not a zero fill.
        if (got != wanted) {
            transfer.failed = true;
            return;
        }
        // The step landed whole; a stop that came meanwhile waited for it and counts it.
        if (wanted < whole) {
            std::memset(out + wanted, 0, static_cast<size_t>(whole - wanted));
        }
        transfer.sectorsDone += sectors;
    }
}

void FileServer::pump()
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& entry : _handles) {
        entry.second->pump();
    }
}

void FileServer::setHook(uint32_t& hook, uint32_t value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    hook = value;
}

void FileServer::setCompletionDelay(uint32_t pumps)
{
    setHook(_completionDelay, pumps);
}

void FileServer::injectReadErrors(uint32_t count)
{
    setHook(_injectedErrors, count);
}

void FileServer::setChunkPause(uint32_t microseconds)
{
    setHook(_chunkPauseUs, microseconds);
}

void FileServer::setChunkBudget(int32_t chunks)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _chunkBudget = chunks;
    _work.notify_all();
}

int FileServer::readsInFlight()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(std::count_if(_handles.begin(), _handles.end(), [](const auto& entry) {
        return entry.second->reading();
    }));
}

uint64_t FileServer::readsStarted()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _readsStarted;
}

int FileServer::openHandles()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_handles.size());
}

bool FileServer::waitForTransfers(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [this] { return _queue.empty() && !_workerBusy; });
}

void FileServer::resetHooks()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _completionDelay = 0;
    _injectedErrors = 0;
    _chunkPauseUs = 0;
    _chunkBudget = -1;
    _readsStarted = 0;
}

} // namespace soundkit
