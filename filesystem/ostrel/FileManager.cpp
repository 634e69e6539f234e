#include "filesystem/ostrel/FileManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/dravik/ThreadPool.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/CallbackWaitList.h"
#include "filesystem/ostrel/FileAccessorADX.h"
#include "filesystem/ostrel/RequestQueue.h"
#include "filesystem/ostrel/VolumeISO.h"
#include "filesystem/ostrel/decoder/Decoder.h"
#include "filesystem/ostrel/platform/linux/Platform.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/MoviePlayer.h"
#include "platform/soundkit/adx_talk.h"

namespace ostrel {

FileManager* FileManager::_pInstance = nullptr;

namespace {

char const kIsoName[] = "ISO";
char const kReservedPrefix[] = "MFS";

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

FileManager* FileManager::create(dravik::ThreadPool* pool, unsigned long workerCount,
                                 platform::InitParameter* parameter)
{
    if (_pInstance != nullptr)
        return _pInstance;
    if (pool == nullptr && workerCount == 0)
        return nullptr;
    void* block = nuvo::Platform::raw_malloc(sizeof(FileManager));
    if (block == nullptr)
        return nullptr;
    FileManager* manager = new (block) FileManager(pool, workerCount, parameter);
    if (manager->_pRequestQueue == nullptr || manager->_pCallbackWaitList == nullptr ||
        manager->_pThreadPool == nullptr || manager->_nVolumeCount == 0) {
        manager->~FileManager();
        nuvo::Platform::raw_free(block);
        return nullptr;
    }
    _pInstance = manager;
    return manager;
}

void FileManager::destroy()
{
    FileManager* manager = _pInstance;
    if (manager == nullptr)
        return;
    manager->~FileManager();
    nuvo::Platform::raw_free(manager);
    _pInstance = nullptr;
}

FileManager::FileManager(dravik::ThreadPool* pool, unsigned long workerCount,
                         platform::InitParameter* parameter)
    : _nVolumeCount(0), _slots{}, _pDefault(nullptr), _pRequestQueue(nullptr),
      _pCallbackWaitList(nullptr), _pThreadPool(nullptr), _bOwnPool(false), _bReadError(0),
      _bRetry(0), _nReopenFailures(0)
{
    initialize(pool, workerCount, parameter);
}

FileManager::~FileManager()
{
    terminate();
}

bool FileManager::initialize(dravik::ThreadPool* pool, unsigned long workerCount,
                             platform::InitParameter*)
{
    _nVolumeCount = 0;
    std::memset(_slots, 0, sizeof(_slots));
    _pDefault = nullptr;
    _bReadError = 0;
    _bRetry = 0;
    _nReopenFailures = 0;

    if (pool != nullptr) {
        _pThreadPool = pool;
        _bOwnPool = false;
    } else if (_pThreadPool == nullptr) {
        dravik::ThreadPool* own = new (std::nothrow) dravik::ThreadPool();
        if (own == nullptr)
            return false;
        if (!own->initialize(static_cast<long>(std::min<unsigned long>(workerCount, 64)))) {
            delete own;
            return false;
        }
        _pThreadPool = own;
        _bOwnPool = true;
    }
    if (_pRequestQueue == nullptr)
        _pRequestQueue = new (std::nothrow) RequestQueue();
    if (_pCallbackWaitList == nullptr)
        _pCallbackWaitList = new (std::nothrow) CallbackWaitList();
    if (_pRequestQueue == nullptr || _pCallbackWaitList == nullptr)
        return false;

    Decoder::initialize();

    if (searchVolume(kIsoName) == nullptr) {
        VolumeISO* iso = new (std::nothrow) VolumeISO();
        if (iso == nullptr)
            return false;
        iso->open("", Volume::kSECTOR_SIZE);
        if (!registerVolume(iso, kIsoName)) {
            delete iso;
            return false;
        }
    }
    _pDefault = &_slots[0];
    // Files reach their file manager through the instance pointer, also when it was built in
    // place rather than by create.
    if (_pInstance == nullptr)
        _pInstance = this;
    return true;
}

void FileManager::terminate()
{
    // Requests still queued are stopped, and their files let go of the accessors their volumes
    // gave them: those volumes may not outlive the file manager.
    for (uint32_t guard = _pRequestQueue != nullptr ? _pRequestQueue->getCount() : 0;
         guard > 0 && !_pRequestQueue->isEmpty(); --guard) {
        File* head = _pRequestQueue->getHead();
        head->stop();
        dequeue(head);
        if (head->getState() != File::STATE_READING && head->getState() != File::STATE_DECODING)
            releaseAccessor(head);
    }
    if (_pRequestQueue != nullptr && !_pRequestQueue->isEmpty())
        _pRequestQueue->stopAll();
    if (_bOwnPool && _pThreadPool != nullptr) {
        // Queued decodes are dropped first (their decoders hear of it), so that waiting for
        // every decode below ends with the running ones.
        _pThreadPool->cancel();
    }
    Decoder::stopAll();
    if (_bOwnPool && _pThreadPool != nullptr) {
        _pThreadPool->waitIdle(-1);
        _pThreadPool->terminate();
        delete _pThreadPool;
    }
    _pThreadPool = nullptr;
    _bOwnPool = false;
    Decoder::terminate();

    delete _pCallbackWaitList;
    _pCallbackWaitList = nullptr;
    delete _pRequestQueue;
    _pRequestQueue = nullptr;

    // Only "ISO" is the file manager's; other volumes belong to whoever registered them.
    if (_slots[0].used != 0 && std::strcmp(_slots[0].name, kIsoName) == 0 && _slots[0].volume != nullptr) {
        _slots[0].volume->close();
        delete _slots[0].volume;
    }
    _nVolumeCount = 0;
    std::memset(_slots, 0, sizeof(_slots));
    _pDefault = nullptr;
    _bReadError = 0;
    _bRetry = 0;
    if (_pInstance == this)
        _pInstance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Volumes

bool FileManager::registerVolume(Volume* volume, char const* name)
{
    if (volume == nullptr || name == nullptr || name[0] == '\0' ||
        std::strlen(name) > kVOLUME_NAME_SIZE - 1 || searchVolume(name) != nullptr)
        return false;
    for (VolumeSlot& slot : _slots) {
        if (slot.used != 0)
            continue;
        std::memset(slot.name, 0, sizeof(slot.name));
        std::strcpy(slot.name, name);
        slot.volume = volume;
        slot.used = 1;
        ++_nVolumeCount;
        return true;
    }
    return false;
}

Volume* FileManager::unregisterVolume(char const* name)
{
    if (name == nullptr || std::strcmp(name, kIsoName) == 0)
        return nullptr;
    VolumeSlot* slot = searchVolume(name);
    if (slot == nullptr)
        return nullptr;
    Volume* volume = slot->volume;
    std::memset(slot->name, 0, sizeof(slot->name));
    slot->volume = nullptr;
    slot->used = 0;
    --_nVolumeCount;
    return volume;
}

bool FileManager::setDefaultVolume(char const* name)
{
    VolumeSlot* slot = searchVolume(name);
    if (slot == nullptr)
        return false;
    _pDefault = slot;
    return true;
}

FileManager::VolumeSlot* FileManager::searchVolume(char const* name)
{
    if (name == nullptr)
        return nullptr;
    for (VolumeSlot& slot : _slots) {
        if (slot.used != 0 && std::strncmp(slot.name, name, kVOLUME_NAME_SIZE) == 0 &&
            std::strlen(name) < kVOLUME_NAME_SIZE)
            return &slot;
    }
    return nullptr;
}

void FileManager::fixFilePath(char*, long)
{
}

bool FileManager::enableCache(char const* source, char const* cachePath, unsigned long bytes)
{
    return platform::enableCache(source, cachePath, bytes);
}

bool FileManager::reloadCache()
{
    return platform::reloadCache();
}

void FileManager::disableCache()
{
    platform::disableCache();
}

// ---------------------------------------------------------------------------------------------
// Paths

bool FileManager::splitPath(char const* path, char* volumeBuffer, char* pathBuffer, long volumeSize,
                            long pathSize)
{
    if (volumeBuffer != nullptr && volumeSize > 0)
        volumeBuffer[0] = '\0';
    if (pathBuffer != nullptr && pathSize > 0)
        pathBuffer[0] = '\0';
    if (path == nullptr || volumeBuffer == nullptr || pathBuffer == nullptr || volumeSize < 1 ||
        pathSize < 1)
        return false;

    long const length = static_cast<long>(std::strlen(path));
    char const* within = path;
    bool named = false;
    if (path[0] == ':') {
        // The empty volume: no volume has an empty name, so such a path opens nothing.
        named = true;
        within = path + 1;
    } else {
        long colon = -1;
        for (long i = 1; i < volumeSize && i < length; ++i) {
            if (path[i] == ':') {
                colon = i;
                break;
            }
        }
        // A drive letter is part of a host path, not a volume.
        if (colon > 0 && !(colon == 1 && isDriveLetter(path[0]))) {
            std::memcpy(volumeBuffer, path, static_cast<size_t>(colon));
            volumeBuffer[colon] = '\0';
            within = path + colon + 1;
            named = true;
        }
    }
    size_t const keep = std::min(std::strlen(within), static_cast<size_t>(pathSize - 1));
    std::memcpy(pathBuffer, within, keep);
    pathBuffer[keep] = '\0';
    return named;
}

FileManager::PathKind FileManager::parsePath(char const* path, char* volumeName, char* within)
{
    if (!splitPath(path, volumeName, within, kPARSE_VOLUME_SIZE, kPARSE_PATH_SIZE))
        return path != nullptr ? PATH_DEFAULT_VOLUME : PATH_REFUSED;
    if (std::strcmp(volumeName, kReservedPrefix) == 0)
        return PATH_REFUSED;
    return PATH_NAMED_VOLUME;
}

Volume* FileManager::resolve(char const* path, char* within, VolumeSlot** slotOut)
{
    char name[kPARSE_VOLUME_SIZE];
    PathKind const kind = parsePath(path, name, within);
    if (kind == PATH_REFUSED)
        return nullptr;
    VolumeSlot* slot = kind == PATH_DEFAULT_VOLUME ? _pDefault : searchVolume(name);
    if (slot == nullptr || slot->used == 0 || slot->volume == nullptr)
        return nullptr;
    if (slotOut != nullptr)
        *slotOut = slot;
    return slot->volume;
}

bool FileManager::takeAttributes(File* file, Volume* volume, File::ATTR_INFO const& attributes)
{
    uint64_t const sector = volume->getSectorSize() != 0 ? volume->getSectorSize() : Volume::kSECTOR_SIZE;
    uint64_t size = attributes.size;
    if (attributes.compressionKind == 0 && attributes.encryptionKind == 0)
        size = (size + sector - 1) / sector * sector;
    if (size > UINT32_MAX)
        return false;
    file->_nEncryptionKind = attributes.encryptionKind;
    file->_nCompressionKind = attributes.compressionKind;
    file->_nStartSector = attributes.startSector;
    file->_nStoredSize = attributes.storedSize;
    file->_nRealSize = attributes.realSize;
    file->_nSize = static_cast<uint32_t>(size);
    return true;
}

void FileManager::releaseAccessor(File* file)
{
    FileAccessor* accessor = file->_pAccessor;
    if (accessor == nullptr)
        return;
    file->_pAccessor = nullptr;
    if ((file->_nFlags & File::FLAG_ASYNC) != 0) {
        if (file->_pVolume != nullptr)
            file->_pVolume->closeAsyncAccessor(static_cast<FileAccessorADX*>(accessor));
    } else {
        delete accessor;
    }
}

bool FileManager::open(File* file, char const* path, bool)
{
    if (file == nullptr)
        return false;
    char within[kPARSE_PATH_SIZE];
    Volume* volume = resolve(path, within, nullptr);
    if (volume == nullptr)
        return false;
    File::ATTR_INFO attributes{};
    bool const async = (file->_nFlags & File::FLAG_ASYNC) != 0;
    FileAccessorADX* accessor = async ? volume->getAsyncAccessor(within, &attributes)
                                      : volume->createSyncAccessor(within, &attributes);
    if (accessor == nullptr)
        return false;
    file->_nFlags &= ~File::FLAG_POOL;
    file->_pAccessor = accessor;
    file->_pVolume = volume;
    if (!takeAttributes(file, volume, attributes)) {
        releaseAccessor(file);
        return false;
    }
    return true;
}

void FileManager::dequeue(File* file)
{
    if (_pRequestQueue == nullptr || !file->_bQueued)
        return;
    if (_pRequestQueue->getHead() == file)
        _pRequestQueue->removeRequest();
    else
        _pRequestQueue->remove(file);
}

bool FileManager::close(File* file)
{
    if (file == nullptr)
        return false;
    uint32_t const state = file->getState();
    if (state == File::STATE_READING || state == File::STATE_DECODING)
        return false;
    // A queued file leaves the queue whether or not it is async: a closed file in the ring would
    // be served after its owner has let it go.
    if (state != File::STATE_CALLBACK_PENDING && file->_bQueued) {
        if (_pRequestQueue->getHead() == file && file->_pAccessor != nullptr)
            file->_pAccessor->stop();
        dequeue(file);
    }
    releaseAccessor(file);
    return true;
}

bool FileManager::loadRequest(File* file)
{
    if (file == nullptr || _pRequestQueue == nullptr)
        return false;
    _pRequestQueue->addRequest(file);
    return file->_bQueued;
}

// ---------------------------------------------------------------------------------------------
// Per-frame service

void FileManager::execute()
{
    runRead();
    executeCallbackWaitList();
    ADXM_ExecMain();
}

void FileManager::executeRead()
{
    runRead();
}

void FileManager::runRead()
{
    if (_pRequestQueue == nullptr)
        return;
    _pRequestQueue->sort();
    if (_bReadError != 0) {
        // The course archive in the second slot stands for the medium; with no such volume the
        // read is simply tried again.
        Volume* second = (_nVolumeCount > 1 && _slots[1].used != 0) ? _slots[1].volume : nullptr;
        if (second != nullptr && !second->reopenOnReadError()) {
            // A volume that cannot be reopened must not stall every load for ever: after a few
            // frames recovery is given up and the requests go on, each failing on its own read
            // errors after its retries.
            if (++_nReopenFailures > kREAD_RETRY_LIMIT) {
                _nReopenFailures = 0;
                _bReadError = 0;
                _bRetry = 0;
            }
            return;
        }
        _nReopenFailures = 0;
        _bRetry = 1;
    }
    serveQueue();
}

void FileManager::serveQueue()
{
    while (!_pRequestQueue->isEmpty()) {
        File* head = _pRequestQueue->getHead();
        if (head->getState() == File::STATE_OPEN) {
            if (_bReadError != 0 && _bRetry == 0)
                return;
            if (!reopenHead(head))
                return;
            if (_pRequestQueue->getHead() != head) {
                // Failed because its data changed; go on with the next request.
                File* next = _pRequestQueue->getHead();
                if (next == nullptr || next->getState() != File::STATE_OPEN)
                    return;
                continue;
            }
            if (_bRetry != 0) {
                bool const stream = (head->_nFlags & (File::FLAG_BLOCK_STREAM | File::FLAG_STAGED_STREAM)) != 0;
                // Only the request that met the error has a stream to start over.
                if (stream && head->_nReadErrors > 0)
                    restartStream(head);
                _bReadError = 0;
                _bRetry = 0;
                if (_pRequestQueue->getHead() != head)
                    continue;
            }
        }

        bool goOn = true;
        switch (head->getState()) {
        case File::STATE_OPEN:
            goOn = startRead(head);
            break;
        case File::STATE_READING:
            goOn = pollRead(head);
            break;
        case File::STATE_POOLED:
            _pRequestQueue->removeRequest();
            requestDecode(head);
            break;
        default:
            // Stopped or failed; any other state is no request any more either, and left at the
            // head it would block the queue.
            _pRequestQueue->removeRequest();
            break;
        }
        if (!goOn)
            return;
        File* next = _pRequestQueue->getHead();
        if (next == nullptr || next->getState() != File::STATE_OPEN)
            return;
    }
}

bool FileManager::reopenHead(File* file)
{
    char within[kPARSE_PATH_SIZE];
    Volume* volume = resolve(file->_pPath, within, nullptr);
    if (volume == nullptr)
        return false;
    releaseAccessor(file);
    File::ATTR_INFO attributes{};
    bool const async = (file->_nFlags & File::FLAG_ASYNC) != 0;
    FileAccessorADX* accessor = async ? volume->getAsyncAccessor(within, &attributes)
                                      : volume->createSyncAccessor(within, &attributes);
    if (accessor == nullptr)
        return false;
    file->_pAccessor = accessor;
    file->_pVolume = volume;

    // The request's buffers were sized for the attributes seen at open: data that changed since
    // could overrun them, so such a request fails rather than read.
    uint32_t const size = file->_nSize;
    uint32_t const stored = file->_nStoredSize;
    uint32_t const real = file->_nRealSize;
    uint32_t const compression = file->_nCompressionKind;
    uint32_t const encryption = file->_nEncryptionKind;
    if (!takeAttributes(file, volume, attributes) || file->_nSize != size || file->_nStoredSize != stored ||
        file->_nRealSize != real || file->_nCompressionKind != compression ||
        file->_nEncryptionKind != encryption) {
        file->_nSize = size;
        file->_nStoredSize = stored;
        file->_nRealSize = real;
        file->_nCompressionKind = compression;
        file->_nEncryptionKind = encryption;
        failRequest(file);
    }
    return true;
}

bool FileManager::startRead(File* file)
{
    FileAccessor* accessor = file->_pAccessor;
    StreamInfo* info = file->_pStreamInfo;
    uint32_t const sector = file->sectorBytes();
    uint32_t const flags = file->_nFlags;
    bool const coded = file->_nCompressionKind != 0 || file->_nEncryptionKind != 0;

    void* target = nullptr;
    uint32_t rangeSectors = 0;
    uint32_t sectors = 0;
    bool allocated = true;
    if (coded) {
        allocated = file->allocateReadBuffer();
        rangeSectors = file->sectorsOf(file->_nStoredSize);
        sectors = rangeSectors;
        target = file->_pReadBuffer;
    } else {
        rangeSectors = file->_nSize / sector;
        if ((flags & File::FLAG_POOL) != 0) {
            allocated = file->allocateReadBuffer();
            // Never more than the read allocation holds.
            uint32_t const room = static_cast<uint32_t>((static_cast<uint64_t>(sector) + file->_nStoredSize) / sector);
            sectors = std::min(rangeSectors, room);
            target = file->_pReadBuffer;
        } else if ((flags & File::FLAG_BLOCK_STREAM) != 0 && info != nullptr) {
            info->bytesRead = 0;
            info->carryBytes = 0;
            info->currentBuffer = 0;
            file->_nStalledBlocks = 0;
            sectors = info->blockSectors;
            target = info->buffer0;
        } else if ((flags & File::FLAG_STAGED_STREAM) != 0 && info != nullptr) {
            info->bytesRead = 0;
            info->carryBytes = 0;
            sectors = info->sectors;
            target = info->buffer0;
        } else {
            sectors = rangeSectors;
            target = file->_pDestination;
        }
    }

    if (!allocated || accessor == nullptr) {
        file->setState(File::STATE_FAILED);
        dequeue(file);
        if ((flags & File::FLAG_CLOSE_WHEN_DONE) != 0) {
            file->close();
            file->setState(File::STATE_FAILED);
        } else {
            releaseAccessor(file);
        }
        return false;
    }
    accessor->setRange(file->_nStartSector, rangeSectors);
    accessor->readRequest(target, sectors);
    file->_nSectorsRequested = std::min(sectors, rangeSectors);
    file->setState(File::STATE_READING);
    return true;
}

bool FileManager::countReadError(File* file)
{
    ++file->_nReadErrors;
    return file->_nReadErrors <= kREAD_RETRY_LIMIT;
}

bool FileManager::pollRead(File* file)
{
    FileAccessor* accessor = file->_pAccessor;
    if (accessor == nullptr) {
        failRequest(file);
        return true;
    }
    switch (accessor->getStatus()) {
    case FileAccessor::STATUS_BUSY:
        return false;
    case FileAccessor::STATUS_ERROR:
        accessor->stop();
        if (countReadError(file)) {
            _bReadError = 1;
            file->setState(File::STATE_OPEN);
            return false;
        }
        failRequest(file);
        return true;
    case FileAccessor::STATUS_IDLE:
        readStopped(file);
        return true;
    default:
        readFinished(file);
        return true;
    }
}

void FileManager::readStopped(File* file)
{
    file->freeReadBuffer();
    uint32_t const flags = file->_nFlags;
    StreamInfo* info = file->_pStreamInfo;
    if ((flags & File::FLAG_CLOSE_WHEN_DONE) != 0) {
        dequeue(file);
        file->close();
    } else if ((flags & File::FLAG_BLOCK_STREAM) != 0) {
        endStream(file, true);
    } else if ((flags & File::FLAG_STAGED_STREAM) != 0 && info != nullptr) {
        if (info->phase == StreamInfo::PHASE_HEAD) {
            endStream(file, true);
            return;
        }
        uint32_t const closes = file->_nCloseCount;
        long const released = info->endCallback != nullptr ? info->endCallback(info->bodyArgument, nullptr, 0) : 1;
        if (file->_nCloseCount != closes || released == 0)
            return;  // closed by the callback, or asked again next frame
        if (info->buffer1 != nullptr)
            nuvo::Platform::raw_free(info->buffer1);
        info->buffer1 = nullptr;
        dequeue(file);
        file->close();
    } else {
        file->setState(File::STATE_STOPPED);
    }
}

void FileManager::readFinished(File* file)
{
    uint32_t const flags = file->_nFlags;
    if ((flags & File::FLAG_BLOCK_STREAM) != 0) {
        streamBlocks(file);
        return;
    }
    if ((flags & File::FLAG_STAGED_STREAM) != 0) {
        streamStaged(file);
        return;
    }
    uint32_t const got = static_cast<uint32_t>(file->_pAccessor->getReadSectorCount());
    dequeue(file);
    // Fewer sectors than asked (a file that ends early) would hand over bytes never read.
    if (got < file->_nSectorsRequested) {
        failRequest(file);
        return;
    }
    file->_nReadErrors = 0;
    bool const coded = file->_nCompressionKind != 0 || file->_nEncryptionKind != 0;
    if ((flags & File::FLAG_POOL) != 0 || coded)
        file->_nReadCapacity = got * file->sectorBytes();
    if ((flags & File::FLAG_POOL) != 0) {
        file->setState(File::STATE_POOLED);
        return;
    }
    if (coded) {
        requestDecode(file);
        return;
    }
    // Loaded before the callback, so that the callback may use the file again.
    file->setState(File::STATE_LOADED);
    uint32_t const closes = file->_nCloseCount;
    if (file->_pfnCallback != nullptr)
        file->_pfnCallback(file->_pDestination, static_cast<long>(file->_nRealSize), file->_pCallbackArgument);
    if (file->_nCloseCount == closes && (flags & File::FLAG_CLOSE_WHEN_DONE) != 0)
        file->close();
}

void FileManager::requestDecode(File* file)
{
    // Joins the wait list before the job is queued: the job may end before this returns.
    file->setState(File::STATE_DECODING);
    if (file->_pfnCallback != nullptr)
        _pCallbackWaitList->add(file);
    if (file->_pDecoder != nullptr && file->_pDecoder->decodeRequest())
        return;
    _pCallbackWaitList->remove(file);
    if ((file->_nFlags & File::FLAG_POOL) == 0)
        file->freeReadBuffer();
    if ((file->_nFlags & File::FLAG_CLOSE_WHEN_DONE) != 0)
        file->close();
    file->setState(File::STATE_FAILED);
}

void FileManager::failRequest(File* file)
{
    FileAccessor* accessor = file->_pAccessor;
    if (accessor != nullptr && accessor->getStatus() == FileAccessor::STATUS_BUSY)
        accessor->stop();
    dequeue(file);
    file->freeReadBuffer();
    uint32_t const flags = file->_nFlags;
    StreamInfo* info = file->_pStreamInfo;
    uint32_t const closes = file->_nCloseCount;
    if ((flags & (File::FLAG_BLOCK_STREAM | File::FLAG_STAGED_STREAM)) != 0 && info != nullptr) {
        // A stream hears of its end as it does of a stop.
        if ((flags & File::FLAG_BLOCK_STREAM) != 0) {
            if (info->endCallback != nullptr)
                info->endCallback(info->blockArgument, nullptr, 0);
        } else if (info->phase == StreamInfo::PHASE_HEAD) {
            if (info->endCallback != nullptr)
                info->endCallback(info->headArgument, nullptr, 0);
        } else {
            file->endStagedBody();
        }
        if (file->_nCloseCount != closes)
            return;
        file->close();
    } else if ((flags & File::FLAG_CLOSE_WHEN_DONE) != 0) {
        file->close();
    }
    file->setState(File::STATE_FAILED);
}

void FileManager::endStream(File* file, bool callEnd)
{
    StreamInfo* info = file->_pStreamInfo;
    if (callEnd && info != nullptr && info->endCallback != nullptr) {
        void* argument = info->blockArgument;
        if ((file->_nFlags & File::FLAG_STAGED_STREAM) != 0)
            argument = info->phase == StreamInfo::PHASE_HEAD ? info->headArgument : info->bodyArgument;
        uint32_t const closes = file->_nCloseCount;
        info->endCallback(argument, nullptr, 0);
        if (file->_nCloseCount != closes)
            return;
    }
    dequeue(file);
    file->close();
}

void FileManager::streamBlocks(File* file)
{
    StreamInfo* info = file->_pStreamInfo;
    FileAccessor* accessor = file->_pAccessor;
    uint32_t const sector = file->sectorBytes();
    uint32_t const blockBytes = info->blockSectors * sector;

    uint32_t const got = static_cast<uint32_t>(accessor->getReadSectorCount());
    uint32_t const read = got * sector;
    info->bytesRead += read;
    uint32_t const available = info->carryBytes + read;
    int64_t const remaining = static_cast<int64_t>(file->_nSize) - static_cast<int64_t>(info->bytesRead);
    // A read that came back short ends the stream as well: nothing more can follow.
    bool const atEnd = remaining < static_cast<int64_t>(sector) || got < file->_nSectorsRequested;
    uint8_t* current = static_cast<uint8_t*>(info->currentBuffer != 0 ? info->buffer1 : info->buffer0);
    uint32_t const threshold = std::min(info->thresholdBytes, blockBytes);

    // Bytes not handed over stay in the current buffer and the next block is appended to them.
    uint32_t carry = available;
    if (available >= threshold || atEnd) {
        uint32_t const closes = file->_nCloseCount;
        long consumed = info->blockCallback != nullptr
                            ? info->blockCallback(info->blockArgument, current, static_cast<long>(available))
                            : -1;
        if (file->_nCloseCount != closes)
            return;
        if (consumed > 0) {
            file->_nStalledBlocks = 0;
            // A callback cannot take more than it was given.
            consumed = std::min(consumed, static_cast<long>(available));
            carry = available - static_cast<uint32_t>(consumed);
            uint8_t* other = static_cast<uint8_t*>(info->currentBuffer != 0 ? info->buffer0 : info->buffer1);
            std::memmove(other, current + consumed, carry);
            info->currentBuffer ^= 1;
            if (atEnd && carry == 0) {
                endStream(file, true);
                return;
            }
        } else if (atEnd) {
            endStream(file, false);
            return;
        } else if (consumed < 0) {
            endStream(file, true);
            return;
        }
    }
    info->carryBytes = carry;
    readNextBlock(file);
}

void FileManager::readNextBlock(File* file)
{
    StreamInfo* info = file->_pStreamInfo;
    uint32_t const sector = file->sectorBytes();
    uint32_t const blockBytes = info->blockSectors * sector;
    uint32_t const sectors = (blockBytes - std::min(info->carryBytes, blockBytes)) / sector;
    if (sectors == 0) {
        // No room for another sector and nothing taken: the same bytes are offered again on the
        // next frame (a read of no sectors ends then), for a while; then the stream ends.
        if (++file->_nStalledBlocks > kSTALLED_BLOCK_LIMIT) {
            endStream(file, true);
            return;
        }
    }
    uint8_t* current = static_cast<uint8_t*>(info->currentBuffer != 0 ? info->buffer1 : info->buffer0);
    uint32_t const left =
        info->bytesRead < file->_nSize ? (file->_nSize - info->bytesRead) / sector : 0;
    file->_pAccessor->readRequest(current + info->carryBytes, sectors);
    file->_nSectorsRequested = std::min(sectors, left);
}

void FileManager::streamStaged(File* file)
{
    StreamInfo* info = file->_pStreamInfo;
    FileAccessor* accessor = file->_pAccessor;
    uint32_t const sector = file->sectorBytes();

    if (info->phase != StreamInfo::PHASE_BODY_WAITING &&
        static_cast<uint32_t>(accessor->getReadSectorCount()) < file->_nSectorsRequested) {
        failRequest(file);
        return;
    }

    if (info->phase == StreamInfo::PHASE_HEAD) {
        uint32_t const bytes = info->sectors * sector;
        info->bytesRead = bytes;
        uint32_t const closes = file->_nCloseCount;
        long total = info->headCallback != nullptr
                         ? info->headCallback(info->headArgument, info->buffer0, static_cast<long>(bytes))
                         : 0;
        if (file->_nCloseCount != closes)
            return;
        if (total <= 0) {
            endStream(file, false);
            return;
        }
        // The body the head asks for never reaches past the file, and always holds the head.
        total = std::min(total, static_cast<long>(file->_nSize));
        uint32_t const bodySectors = std::max(file->sectorsOf(static_cast<uint32_t>(total)), info->sectors);
        void* body = nuvo::Platform::raw_malloc(std::max<size_t>(static_cast<size_t>(bodySectors) * sector, 1));
        if (body == nullptr) {
            failRequest(file);
            return;
        }
        std::memcpy(body, info->buffer0, bytes);
        nuvo::Platform::raw_free(info->buffer0);
        info->buffer0 = nullptr;
        info->buffer1 = body;
        uint32_t const rest = bodySectors - info->sectors;
        accessor->readRequest(static_cast<uint8_t*>(body) + bytes, rest);
        file->_nSectorsRequested = rest;
        info->sectors = bodySectors;
        info->phase = StreamInfo::PHASE_BODY;
        return;
    }

    uint32_t const bytes = info->sectors * sector;
    if (info->phase == StreamInfo::PHASE_BODY)
        info->bytesRead = bytes;
    uint32_t const closes = file->_nCloseCount;
    long const result = info->bodyCallback != nullptr
                            ? info->bodyCallback(info->bodyArgument, info->buffer1, static_cast<long>(bytes))
                            : -1;
    if (file->_nCloseCount != closes)
        return;
    if (result < 0) {
        dequeue(file);
        if (info->buffer1 != nullptr)
            nuvo::Platform::raw_free(info->buffer1);
        info->buffer1 = nullptr;
        file->close();
        return;
    }
    if (result == 0) {
        info->phase = StreamInfo::PHASE_BODY_WAITING;
        return;
    }
    if (info->buffer1 != nullptr)
        nuvo::Platform::raw_free(info->buffer1);
    info->buffer1 = nullptr;
    size_t const blockBytes = static_cast<size_t>(info->blockSectors) * sector;
    void* buffers = nuvo::Platform::raw_malloc(2 * blockBytes);
    if (buffers == nullptr) {
        failRequest(file);
        return;
    }
    info->buffer0 = buffers;
    info->buffer1 = static_cast<uint8_t*>(buffers) + blockBytes;
    file->_nFlags = (file->_nFlags & ~File::FLAG_STAGED_STREAM) | File::FLAG_BLOCK_STREAM;
    info->phase = StreamInfo::PHASE_BLOCKS;
    info->currentBuffer = 0;
    info->carryBytes = 0;
    file->_nStalledBlocks = 0;
    readNextBlock(file);
}

void FileManager::restartStream(File* file)
{
    StreamInfo* info = file->_pStreamInfo;
    if (info == nullptr)
        return;
    uint32_t const sector = file->sectorBytes();
    uint32_t const headSectors = file->sectorsOf(info->headBytes);
    uint32_t const closes = file->_nCloseCount;
    auto newHeadBuffer = [&]() -> bool {
        void* head = nuvo::Platform::raw_malloc(static_cast<size_t>(std::max<uint32_t>(headSectors, 1)) * sector);
        if (head == nullptr)
            return false;
        info->buffer0 = head;
        return true;
    };

    if ((file->_nFlags & File::FLAG_BLOCK_STREAM) != 0) {
        if (info->endCallback != nullptr)
            info->endCallback(info->blockArgument, nullptr, 0);
        if (file->_nCloseCount != closes)
            return;
        if (info->phase != StreamInfo::PHASE_OWNED_BY_FILE) {
            // A staged stream that had reached its blocks starts again with its head.
            if (info->buffer0 != nullptr)
                nuvo::Platform::raw_free(info->buffer0);
            info->buffer0 = nullptr;
            info->buffer1 = nullptr;
            file->_nFlags = (file->_nFlags & ~File::FLAG_BLOCK_STREAM) | File::FLAG_STAGED_STREAM;
            if (!newHeadBuffer()) {
                info->phase = StreamInfo::PHASE_HEAD;
                failRequest(file);
                return;
            }
            info->sectors = headSectors;
            info->phase = StreamInfo::PHASE_HEAD;
        }
    } else if ((file->_nFlags & File::FLAG_STAGED_STREAM) != 0) {
        if (info->phase == StreamInfo::PHASE_HEAD) {
            if (info->endCallback != nullptr)
                info->endCallback(info->headArgument, nullptr, 0);
            if (file->_nCloseCount != closes)
                return;
        } else {
            file->endStagedBody();
            if (file->_nCloseCount != closes)
                return;
            if (info->buffer0 != nullptr)
                nuvo::Platform::raw_free(info->buffer0);
            info->buffer0 = nullptr;
            if (!newHeadBuffer()) {
                info->phase = StreamInfo::PHASE_HEAD;
                failRequest(file);
                return;
            }
        }
        info->sectors = headSectors;
        info->phase = StreamInfo::PHASE_HEAD;
    }
    info->bytesRead = 0;
    info->carryBytes = 0;
    info->currentBuffer = 0;
}

void FileManager::executeCallbackWaitList()
{
    if (_pCallbackWaitList == nullptr)
        return;
    // Every pass takes one ready entry out, oldest first, and starts again from the oldest: a
    // callback may close other waiting files, so no link is kept across it.
    for (;;) {
        File* ready = nullptr;
        for (File* at = _pCallbackWaitList->getOldest(); at != nullptr; at = CallbackWaitList::getNewer(at)) {
            uint32_t const state = at->getState();
            if (state == File::STATE_CALLBACK_PENDING || state == File::STATE_STOPPED ||
                state == File::STATE_FAILED) {
                ready = at;
                break;
            }
        }
        if (ready == nullptr)
            return;
        _pCallbackWaitList->remove(ready);
        if (ready->getState() != File::STATE_CALLBACK_PENDING)
            continue;
        uint32_t const flags = ready->_nFlags;
        uint32_t const closes = ready->_nCloseCount;
        if (ready->_pfnCallback != nullptr)
            ready->_pfnCallback(ready->_pDestination, static_cast<long>(ready->_nRealSize),
                                ready->_pCallbackArgument);
        if (ready->_nCloseCount != closes)
            continue;
        if ((flags & File::FLAG_CLOSE_WHEN_DONE) != 0) {
            ready->setState(File::STATE_LOADED);
            ready->close();
        } else {
            ready->setState((flags & File::FLAG_POOL) != 0 ? File::STATE_POOLED : File::STATE_LOADED);
        }
    }
}

void FileManager::stopAll()
{
    if (_pRequestQueue != nullptr && !_pRequestQueue->isEmpty())
        _pRequestQueue->stopAll();
    Decoder::stopAll();
}

void FileManager::cancelAll()
{
    if (_pRequestQueue != nullptr && !_pRequestQueue->isEmpty()) {
        _pRequestQueue->getHead()->cancel();
        _pRequestQueue->stopAllExceptHead();
    }
    Decoder::cancelAll();
}

bool FileManager::isStoppedAll()
{
    return (_pRequestQueue == nullptr || _pRequestQueue->isEmpty()) && Decoder::isStoppedAll();
}

// ---------------------------------------------------------------------------------------------
// Sound-kit playback

bool FileManager::startPlayback(void* player, bool movie, char const* path, char* loopBuffer)
{
    char name[kPARSE_VOLUME_SIZE];
    char within[kPARSE_PATH_SIZE];
    PathKind const kind = parsePath(path, name, within);
    if (kind == PATH_REFUSED)
        return false;
    VolumeSlot* slot = kind == PATH_DEFAULT_VOLUME ? _pDefault : searchVolume(name);
    if (slot == nullptr || slot->used == 0 || slot->volume == nullptr)
        return false;
    Volume* volume = slot->volume;
    bool const loop = loopBuffer != nullptr;

    if (volume->getPath()[0] == '\0') {
        char const* given = within;
        if (loop) {
            // The kit keeps the path of a looping player, so it gets the caller's buffer. The
            // rewritten text is never longer than the one the buffer held.
            size_t const room = std::strlen(loopBuffer) + 1;
            if (kind == PATH_NAMED_VOLUME) {
                std::snprintf(loopBuffer, room, "%s:%s", name, within);
                given = loopBuffer + std::strlen(name) + 1;
            } else {
                std::snprintf(loopBuffer, room, "%s", within);
                given = loopBuffer;
            }
        }
        if (movie) {
            MwPlyHandle handle = static_cast<MwPlyHandle>(player);
            loop ? ::mwPlyStartFnameLp(handle, given) : ::mwPlyStartFname(handle, given);
        } else {
            _adx_talk* talk = static_cast<_adx_talk*>(player);
            loop ? ::ADXT_StartFnameLp(talk, given) : ::ADXT_StartFname(talk, given);
        }
        return true;
    }

    File::ATTR_INFO attributes{};
    if (!volume->getFileAttribute(within, &attributes))
        return false;
    // The players take the stored bytes as they are: data that would need decoding first would
    // be played as noise.
    if (attributes.compressionKind != 0 || attributes.encryptionKind != 0)
        return false;
    Volume* holder = attributes.volume != nullptr ? attributes.volume : volume;
    uint32_t const sector = holder->getSectorSize() != 0 ? holder->getSectorSize() : Volume::kSECTOR_SIZE;
    uint64_t const sectors = (static_cast<uint64_t>(attributes.size) + sector - 1) / sector;
    if (attributes.startSector > INT32_MAX || sectors > INT32_MAX)
        return false;
    int32_t const first = static_cast<int32_t>(attributes.startSector);
    int32_t const count = static_cast<int32_t>(sectors);
    if (movie) {
        MwPlyHandle handle = static_cast<MwPlyHandle>(player);
        loop ? ::mwPlyStartFnameRangeLp(handle, holder->getPath(), first, count)
             : ::mwPlyStartFnameRange(handle, holder->getPath(), first, count);
    } else {
        _adx_talk* talk = static_cast<_adx_talk*>(player);
        loop ? ::ADXT_StartFnameRangeLp(talk, holder->getPath(), first, count)
             : ::ADXT_StartFnameRange(talk, holder->getPath(), first, count);
    }
    return true;
}

bool FileManager::ADXT_StartFname(_adx_talk* talk, char const* path)
{
    return startPlayback(talk, false, path, nullptr);
}

bool FileManager::ADXT_StartFnameLp(_adx_talk* talk, char* path)
{
    return path != nullptr && startPlayback(talk, false, path, path);
}

bool FileManager::mwPlyStartFname(void* player, char const* path)
{
    return startPlayback(player, true, path, nullptr);
}

bool FileManager::mwPlyStartFnameLp(void* player, char* path)
{
    return path != nullptr && startPlayback(player, true, path, path);
}

} // namespace ostrel
