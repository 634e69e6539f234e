#include "filesystem/ostrel/FileManager.h"

// The file manager's per-frame service: the request at the head of the queue is (re)opened,
// started and polled, finished data is handed to the decoder or the caller, streams are stepped,
// read errors are recovered from, and the callbacks of decoded requests are made.
#include <algorithm>
#include <cstring>

#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/CallbackWaitList.h"
#include "filesystem/ostrel/FileAccessorADX.h"
#include "filesystem/ostrel/RequestQueue.h"
#include "filesystem/ostrel/Volume.h"
#include "filesystem/ostrel/decoder/Decoder.h"
#include "platform/soundkit/Adxm.h"

namespace ostrel {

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
    // With nothing left to read again (the failed request was stopped or closed meanwhile) there
    // is nothing to recover: the volume is not reopened on every frame for nobody.
    if (_bReadError != 0 && _pRequestQueue->isEmpty()) {
        _bReadError = 0;
        _bRetry = 0;
        _nReopenFailures = 0;
    }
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
                const bool stream =
                    (head->_nFlags & (File::FLAG_BLOCK_STREAM | File::FLAG_STAGED_STREAM)) != 0;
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
    if (!attachAccessor(file, volume, within, &attributes))
        return false;

    // The request's buffers were sized for the attributes seen at open: data that changed since
    // could overrun them, so such a request fails rather than read.
    const uint32_t size = file->_nSize;
    const uint32_t stored = file->_nStoredSize;
    const uint32_t real = file->_nRealSize;
    const uint32_t compression = file->_nCompressionKind;
    const uint32_t encryption = file->_nEncryptionKind;
    if (!takeAttributes(file, volume, attributes) || file->_nSize != size
        || file->_nStoredSize != stored || file->_nRealSize != real
        || file->_nCompressionKind != compression || file->_nEncryptionKind != encryption) {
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
    const uint32_t sector = file->sectorBytes();
    const uint32_t flags = file->_nFlags;
    const bool coded = file->_nCompressionKind != 0 || file->_nEncryptionKind != 0;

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
            const uint32_t room = static_cast<uint32_t>(
                (static_cast<uint64_t>(sector) + file->_nStoredSize) / sector);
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
    const uint32_t flags = file->_nFlags;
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
        const uint32_t closes = file->_nCloseCount;
        const long released =
            info->endCallback != nullptr ? info->endCallback(info->bodyArgument, nullptr, 0) : 1;
        if (file->_nCloseCount != closes || released == 0)
            return; // closed by the callback, or asked again next frame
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
    const uint32_t flags = file->_nFlags;
    if ((flags & File::FLAG_BLOCK_STREAM) != 0) {
        streamBlocks(file);
        return;
    }
    if ((flags & File::FLAG_STAGED_STREAM) != 0) {
        streamStaged(file);
        return;
    }
    const uint32_t got = static_cast<uint32_t>(file->_pAccessor->getReadSectorCount());
    dequeue(file);
    // Fewer sectors than asked (a file that ends early) would hand over bytes never read.
    if (got < file->_nSectorsRequested) {
        failRequest(file);
        return;
    }
    file->_nReadErrors = 0;
    const bool coded = file->_nCompressionKind != 0 || file->_nEncryptionKind != 0;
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
    // The callback still sees the request reading, as a decoded file's sees it callback pending:
    // it may close the file (and open and request it again), but a request on the file as it
    // stands is refused until the file is loaded.
    const uint32_t closes = file->_nCloseCount;
    if (file->_pfnCallback != nullptr)
        file->_pfnCallback(file->_pDestination, static_cast<long>(file->_nRealSize),
                           file->_pCallbackArgument);
    if (file->_nCloseCount != closes)
        return;
    file->setState(File::STATE_LOADED);
    if ((flags & File::FLAG_CLOSE_WHEN_DONE) != 0)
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
    const uint32_t flags = file->_nFlags;
    StreamInfo* info = file->_pStreamInfo;
    const uint32_t closes = file->_nCloseCount;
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
            argument =
                info->phase == StreamInfo::PHASE_HEAD ? info->headArgument : info->bodyArgument;
        const uint32_t closes = file->_nCloseCount;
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
    const uint32_t sector = file->sectorBytes();
    const uint32_t blockBytes = info->blockSectors * sector;

    const uint32_t got = static_cast<uint32_t>(accessor->getReadSectorCount());
    const uint32_t read = got * sector;
    info->bytesRead += read;
    const uint32_t available = info->carryBytes + read;
    const int64_t remaining =
        static_cast<int64_t>(file->_nSize) - static_cast<int64_t>(info->bytesRead);
    // A read that came back short ends the stream as well: nothing more can follow.
    const bool atEnd = remaining < static_cast<int64_t>(sector) || got < file->_nSectorsRequested;
    uint8_t* current =
        static_cast<uint8_t*>(info->currentBuffer != 0 ? info->buffer1 : info->buffer0);
    const uint32_t threshold = std::min(info->thresholdBytes, blockBytes);

    // Bytes not handed over stay in the current buffer and the next block is appended to them.
    uint32_t carry = available;
    if (available >= threshold || atEnd) {
        const uint32_t closes = file->_nCloseCount;
        long consumed =
            info->blockCallback != nullptr
                ? info->blockCallback(info->blockArgument, current, static_cast<long>(available))
                : -1;
        if (file->_nCloseCount != closes)
            return;
        if (consumed > 0) {
            file->_nStalledBlocks = 0;
            // A callback cannot take more than it was given.
            consumed = std::min(consumed, static_cast<long>(available));
            carry = available - static_cast<uint32_t>(consumed);
            uint8_t* other =
                static_cast<uint8_t*>(info->currentBuffer != 0 ? info->buffer0 : info->buffer1);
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
    const uint32_t sector = file->sectorBytes();
    const uint32_t blockBytes = info->blockSectors * sector;
    const uint32_t sectors = (blockBytes - std::min(info->carryBytes, blockBytes)) / sector;
    if (sectors == 0) {
        // No room for another sector and nothing taken: the same bytes are offered again on the
        // next frame (a read of no sectors ends then), for a while; then the stream ends.
        if (++file->_nStalledBlocks > kSTALLED_BLOCK_LIMIT) {
            endStream(file, true);
            return;
        }
    }
    uint8_t* current =
        static_cast<uint8_t*>(info->currentBuffer != 0 ? info->buffer1 : info->buffer0);
    const uint32_t left =
        info->bytesRead < file->_nSize ? (file->_nSize - info->bytesRead) / sector : 0;
    file->_pAccessor->readRequest(current + info->carryBytes, sectors);
    file->_nSectorsRequested = std::min(sectors, left);
}

void FileManager::streamStaged(File* file)
{
    StreamInfo* info = file->_pStreamInfo;
    FileAccessor* accessor = file->_pAccessor;
    const uint32_t sector = file->sectorBytes();

    if (info->phase != StreamInfo::PHASE_BODY_WAITING
        && static_cast<uint32_t>(accessor->getReadSectorCount()) < file->_nSectorsRequested) {
        failRequest(file);
        return;
    }

    if (info->phase == StreamInfo::PHASE_HEAD) {
        const uint32_t bytes = info->sectors * sector;
        info->bytesRead = bytes;
        const uint32_t closes = file->_nCloseCount;
        long total =
            info->headCallback != nullptr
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
        const uint32_t bodySectors =
            std::max(file->sectorsOf(static_cast<uint32_t>(total)), info->sectors);
        void* body = nuvo::Platform::raw_malloc(
            std::max<size_t>(static_cast<size_t>(bodySectors) * sector, 1));
        if (body == nullptr) {
            failRequest(file);
            return;
        }
        std::memcpy(body, info->buffer0, bytes);
        nuvo::Platform::raw_free(info->buffer0);
        info->buffer0 = nullptr;
        info->buffer1 = body;
        const uint32_t rest = bodySectors - info->sectors;
        accessor->readRequest(static_cast<uint8_t*>(body) + bytes, rest);
        file->_nSectorsRequested = rest;
        info->sectors = bodySectors;
        info->phase = StreamInfo::PHASE_BODY;
        return;
    }

    const uint32_t bytes = info->sectors * sector;
    if (info->phase == StreamInfo::PHASE_BODY)
        info->bytesRead = bytes;
    const uint32_t closes = file->_nCloseCount;
    const long result =
        info->bodyCallback != nullptr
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
    const size_t blockBytes = static_cast<size_t>(info->blockSectors) * sector;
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
    const uint32_t sector = file->sectorBytes();
    const uint32_t headSectors = file->sectorsOf(info->headBytes);
    const uint32_t closes = file->_nCloseCount;
    // The stream starts again with its head: buffer 0 is replaced by one for the head. Without
    // one the request fails (false), and the stream waits in its head phase.
    auto restartHead = [&]() -> bool {
        if (info->buffer0 != nullptr)
            nuvo::Platform::raw_free(info->buffer0);
        info->buffer0 = nuvo::Platform::raw_malloc(
            static_cast<size_t>(std::max<uint32_t>(headSectors, 1)) * sector);
        if (info->buffer0 == nullptr) {
            info->phase = StreamInfo::PHASE_HEAD;
            failRequest(file);
            return false;
        }
        return true;
    };

    if ((file->_nFlags & File::FLAG_BLOCK_STREAM) != 0) {
        if (info->endCallback != nullptr)
            info->endCallback(info->blockArgument, nullptr, 0);
        if (file->_nCloseCount != closes)
            return;
        if (info->phase != StreamInfo::PHASE_OWNED_BY_FILE) {
            // A staged stream that had reached its blocks starts again with its head; buffer 1
            // lay within buffer 0.
            info->buffer1 = nullptr;
            file->_nFlags = (file->_nFlags & ~File::FLAG_BLOCK_STREAM) | File::FLAG_STAGED_STREAM;
            if (!restartHead())
                return;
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
            if (!restartHead())
                return;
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
        for (File* at = _pCallbackWaitList->getOldest(); at != nullptr;
             at = CallbackWaitList::getNewer(at)) {
            const uint32_t state = at->getState();
            if (state == File::STATE_CALLBACK_PENDING || state == File::STATE_STOPPED
                || state == File::STATE_FAILED) {
                ready = at;
                break;
            }
        }
        if (ready == nullptr)
            return;
        _pCallbackWaitList->remove(ready);
        if (ready->getState() != File::STATE_CALLBACK_PENDING)
            continue;
        const uint32_t flags = ready->_nFlags;
        const uint32_t closes = ready->_nCloseCount;
        if (ready->_pfnCallback != nullptr)
            ready->_pfnCallback(ready->_pDestination, static_cast<long>(ready->_nRealSize),
                                ready->_pCallbackArgument);
        if (ready->_nCloseCount != closes)
            continue;
        if ((flags & File::FLAG_CLOSE_WHEN_DONE) != 0) {
            ready->setState(File::STATE_LOADED);
            ready->close();
        } else {
            ready->setState((flags & File::FLAG_POOL) != 0 ? File::STATE_POOLED
                                                           : File::STATE_LOADED);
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

} // namespace ostrel
