/*
 * Takes a handle through open, load, stop and close. The synchronous paths read stored sectors
 * through the handle's own accessor and, for coded data, let the decoder turn the read buffer into
 * the destination before returning. The request paths record the destination or stream buffers,
 * priority and flags, then hand the file to the file manager, whose request queue and callback
 * wait list hold it meanwhile. The state and the queued mark decide which calls are accepted, and
 * closeSteps is the common teardown that readies the handle for its next use.
 */
#include "filesystem/ostrel/File.h"

#include <algorithm>
#include <cstring>

#include "core/dravik/Thread.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/CallbackWaitList.h"
#include "filesystem/ostrel/FileAccessor.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/RequestQueue.h"
#include "filesystem/ostrel/Volume.h"
#include "filesystem/ostrel/decoder/Decoder.h"

namespace ostrel {

namespace {

// A staged stream's end callback that keeps answering "not yet" is asked this often before its
// body buffer is let go anyway: stopping must not hang on a caller.
constexpr int kEndCallbackAttempts = 10000;
// Largest block of a block stream: two of them are allocated at once.
constexpr uint32_t kMaxBlockSectors = 4096;
constexpr uint32_t kDefaultBlockSectors = 32;

// Rounds up to a multiple of the alignment, which must be a power of two for the mask to work:
// with 16, address 0x1009 becomes 0x1010 and 0x1010 stays. The result can lie up to 15 bytes into
// the block, so the allocations add the alignment, and the unrounded pointer is the one to free.
uint8_t* alignUp(void* block)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t mask = File::_nAlignmentSize - 1;
    return reinterpret_cast<uint8_t*>((at + mask) & ~mask);
}

// Zero and negative counts select the default of 32 sectors, and 5000 becomes 4096, so the result
// is never zero.
uint32_t clampBlockSectors(long sectors)
{
    if (sectors <= 0)
        return kDefaultBlockSectors;
    return static_cast<uint32_t>(std::min<long>(sectors, kMaxBlockSectors));
}

} // namespace

File::File()
    : _nFlags(FLAG_ASYNC), _state(STATE_CLOSED), _nPriority(50), _nEncryptionKind(0),
      _nCompressionKind(0), _nStartSector(0), _nSize(0), _nStoredSize(0), _nRealSize(0),
      _pReadBuffer(nullptr), _pReadAllocation(nullptr), _nReadCapacity(0), _pDestination(nullptr),
      _pOwnBuffer(nullptr), _pVolume(nullptr), _pDecoder(nullptr), _pAccessor(nullptr),
      _pfnCallback(nullptr), _pCallbackArgument(nullptr), _pPath(nullptr), _pStreamInfo(nullptr),
      _pNext(nullptr), _pPrev(nullptr), _bQueued(false), _bWaiting(false), _nReadErrors(0),
      _nStalledBlocks(0), _nSectorsRequested(0), _nCloseCount(0)
{}

File::~File()
{
    // The closed state alone does not prove that nothing is held, so the decoder, accessor and
    // queued mark are checked as well. closeSteps leaves the own buffer alone, which is why it is
    // freed separately below.
    if (getState() != STATE_CLOSED || _pDecoder != nullptr || _pAccessor != nullptr || _bQueued)
        closeSteps();
    if (_pOwnBuffer != nullptr) {
        nuvo::Platform::raw_free(_pOwnBuffer);
        _pOwnBuffer = nullptr;
    }
}

File* File::create()
{
    return nuvo::create<File>();
}

File* File::createArray(unsigned int count)
{
    if (count == 0)
        return nullptr;
    return nuvo::createArray<File>(count);
}

void File::destroy(File* file)
{
    nuvo::destroy(file);
}

void File::destroyArray(File* files)
{
    nuvo::destroyArray(files);
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool File::isBusy() const
{
    // A request still waiting in the queue is in STATE_OPEN and does not count as busy; callers
    // that must refuse it test the queued mark as well.
    const uint32_t state = getState();
    return state == STATE_READING || state == STATE_DECODING || state == STATE_CALLBACK_PENDING;
}

uint32_t File::sectorBytes() const
{
    const uint32_t bytes = _pVolume != nullptr ? _pVolume->getSectorSize() : Volume::kSECTOR_SIZE;
    return bytes != 0 ? bytes : Volume::kSECTOR_SIZE;
}

uint32_t File::sectorsOf(uint32_t bytes) const
{
    // Rounds up, in 64 bits so that sizes near the 32-bit limit do not wrap. With 2048-byte
    // sectors, 0 bytes give 0 sectors, 4096 give 2 and 4097 give 3.
    const uint64_t sector = sectorBytes();
    return static_cast<uint32_t>((static_cast<uint64_t>(bytes) + sector - 1) / sector);
}

uint32_t File::plainLoadSectors() const
{
    // The stored size is rounded up but the buffer size down, so whole-sector reads stay within
    // _nSize bytes. With 2048-byte sectors, a stored size of 5000 and a size of 6144 give 3
    // sectors; a size of 4096 would hold it to 2.
    return std::min(sectorsOf(_nStoredSize), _nSize / sectorBytes());
}

bool File::copyPath(const char* path)
{
    freePath();
    if (path == nullptr)
        return false;
    const size_t length = std::strlen(path);
    _pPath = static_cast<char*>(nuvo::Platform::raw_malloc(length + 1));
    if (_pPath == nullptr)
        return false;
    std::memcpy(_pPath, path, length + 1);
    return true;
}

void File::freePath()
{
    if (_pPath == nullptr)
        return;
    nuvo::Platform::raw_free(_pPath);
    _pPath = nullptr;
}

bool File::makeDecoder()
{
    if (_pDecoder != nullptr)
        return true;
    _pDecoder = nuvo::create<Decoder>(this);
    return _pDecoder != nullptr;
}

bool File::allocateReadBuffer()
{
    // An existing allocation is reused without a size check. That holds because closeSteps frees
    // it before the file is opened on another path with another stored size.
    if (_pReadAllocation != nullptr)
        return true;
    // The extra sector covers rounding the stored size up to whole sectors, the alignment covers
    // the shift by alignUp. For 5000 stored bytes, 2048-byte sectors and alignment 16 this is 7064
    // bytes, enough for 3 sectors (6144) after a shift of 15.
    const uint64_t bytes = static_cast<uint64_t>(sectorBytes()) + _nStoredSize + _nAlignmentSize;
    if (bytes > SIZE_MAX)
        return false;
    _pReadAllocation = nuvo::Platform::raw_malloc(static_cast<size_t>(bytes));
    if (_pReadAllocation == nullptr)
        return false;
    _pReadBuffer = alignUp(_pReadAllocation);
    // Zero means nothing has been read yet; the synchronous loads set it only after a complete
    // read.
    _nReadCapacity = 0;
    return true;
}

void File::freeReadBuffer()
{
    if (_pReadAllocation != nullptr)
        nuvo::Platform::raw_free(_pReadAllocation);
    _pReadAllocation = nullptr;
    _pReadBuffer = nullptr;
    _nReadCapacity = 0;
}

bool File::allocateOwnBuffer(uint32_t bytes)
{
    if (_pOwnBuffer != nullptr) {
        nuvo::Platform::raw_free(_pOwnBuffer);
        _pOwnBuffer = nullptr;
    }
    _pOwnBuffer = nuvo::Platform::raw_malloc(static_cast<size_t>(bytes) + _nAlignmentSize);
    if (_pOwnBuffer == nullptr) {
        // The old buffer is already gone, so the destination must not go on pointing into it.
        _pDestination = nullptr;
        return false;
    }
    _pDestination = alignUp(_pOwnBuffer);
    return true;
}

void File::freeStreamBuffers()
{
    StreamInfo* info = _pStreamInfo;
    if (info == nullptr)
        return;
    // In block streaming buffer 1 lies inside the allocation of buffer 0; in the staged phases
    // they are allocations of their own.
    const bool blocks = (_nFlags & FLAG_BLOCK_STREAM) != 0;
    if (info->buffer0 != nullptr)
        nuvo::Platform::raw_free(info->buffer0);
    if (!blocks && info->buffer1 != nullptr)
        nuvo::Platform::raw_free(info->buffer1);
    info->buffer0 = nullptr;
    info->buffer1 = nullptr;
}

void File::endStagedBody()
{
    StreamInfo* info = _pStreamInfo;
    if (info == nullptr)
        return;
    // The end callback may close this file. The count tells, and after a close neither the record
    // nor its buffers may be touched, since both may be freed.
    const uint32_t closes = _nCloseCount;
    for (int attempt = 0; attempt < kEndCallbackAttempts; ++attempt) {
        // A missing callback counts as an immediate release. A result of 0 means the data is still
        // in use, so the loop sleeps and asks again, blocking the calling thread meanwhile.
        const long released =
            info->endCallback != nullptr ? info->endCallback(info->bodyArgument, nullptr, 0) : 1;
        if (_nCloseCount != closes)
            return; // the callback closed the file, which freed the buffers
        if (released != 0)
            break;
        dravik::sleep(1);
    }
    if (info->buffer1 != nullptr)
        nuvo::Platform::raw_free(info->buffer1);
    info->buffer1 = nullptr;
}

void File::closeSteps()
{
    FileManager* manager = FileManager::_pInstance;
    const uint32_t state = getState();
    // The accessor is stopped before the read and stream buffers it fills are freed further down.
    if (state == STATE_READING && _pAccessor != nullptr) {
        _pAccessor->stop();
        setState(STATE_STOPPED);
    }
    // Waits for a running job, and also for one that has published its result but is still
    // clearing its flags: the decoder is deleted below.
    if (_pDecoder != nullptr)
        _pDecoder->stop();
    if (_bWaiting && manager != nullptr && manager->getCallbackWaitList() != nullptr)
        manager->getCallbackWaitList()->remove(this);

    if (manager != nullptr) {
        manager->close(this);
    } else if (_pAccessor != nullptr && (_nFlags & FLAG_ASYNC) == 0) {
        // Without a file manager only an own accessor can still be let go.
        delete _pAccessor;
    }
    _pAccessor = nullptr;

    if (_pDecoder != nullptr) {
        nuvo::destroy(_pDecoder);
        _pDecoder = nullptr;
    }
    freePath();
    freeReadBuffer();
    // Must run while the flags still tell how the buffers were allocated and while the record that
    // holds their pointers exists; both are reset below.
    if ((_nFlags & (FLAG_BLOCK_STREAM | FLAG_STAGED_STREAM)) != 0)
        freeStreamBuffers();
    // The phase alone tells whose record this is. A caller's record is only detached, which is why
    // the staged request sets PHASE_HEAD before attaching it.
    if (_pStreamInfo != nullptr && _pStreamInfo->phase == StreamInfo::PHASE_OWNED_BY_FILE)
        nuvo::destroy(_pStreamInfo);
    _pStreamInfo = nullptr;

    // The own buffer and the sizes are deliberately absent from this reset: after loadAuto the
    // caller still needs them on a closed file.
    _nFlags = FLAG_ASYNC;
    _nEncryptionKind = 0;
    _nCompressionKind = 0;
    _pVolume = nullptr;
    _nReadErrors = 0;
    ++_nCloseCount;
    setState(STATE_CLOSED);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool File::openThroughManager(const char* path, bool async)
{
    FileManager* manager = FileManager::_pInstance;
    // The tests run in this order because the manager is given the file's own copy of the path.
    // Whichever one fails, the copy is dropped again.
    if (!copyPath(path) || manager == nullptr || !manager->open(this, _pPath, async)) {
        freePath();
        return false;
    }
    return true;
}

bool File::beginAutoLoad(const char* path, bool async)
{
    if ((_nFlags & FLAG_ASYNC) != 0 && isBusy())
        return false;
    // Closing has to come first: freeAutoBuffer keeps the own buffer while the file is busy, and
    // only the closed state lifts that.
    closeSteps();
    freeAutoBuffer();
    _nFlags = async ? static_cast<uint32_t>(FLAG_ASYNC) : 0u;
    return openThroughManager(path, async);
}

bool File::open(const char* path, bool async)
{
    if (isBusy())
        return false;
    closeSteps();
    _nFlags = async ? static_cast<uint32_t>(FLAG_ASYNC) : 0u;
    FileManager* manager = FileManager::_pInstance;
    if (!openThroughManager(path, async))
        return false;
    // closeSteps reset both kinds to 0, so a nonzero value here comes from the open just made. A
    // coded file without a decoder could not be loaded, so the open fails as a whole.
    if ((_nCompressionKind != 0 || _nEncryptionKind != 0) && !makeDecoder()) {
        closeSteps();
        return false;
    }
    if (async)
        manager->close(this);
    // Clears what a request on an earlier path may have left behind; closeSteps does not.
    _pfnCallback = nullptr;
    _pCallbackArgument = nullptr;
    setState(STATE_OPEN);
    return true;
}

void File::close()
{
    // Closing twice does nothing, and the close count does not rise again. The own buffer of an
    // automatic load outlives the close and is released by freeAutoBuffer.
    if (getState() == STATE_CLOSED && _pAccessor == nullptr && _pDecoder == nullptr && !_bQueued)
        return;
    closeSteps();
}

// ---------------------------------------------------------------------------------------------
// Synchronous loads

bool File::load(void* buffer)
{
    freeAutoBuffer();
    if (buffer == nullptr)
        return false;
    // A pooled file already has its stored bytes in the read buffer, so only the decoding is left.
    // Plain files take this way too, which is why pooling makes a decoder for them as well.
    if (getState() == STATE_POOLED) {
        if (_pDecoder == nullptr)
            return false;
        _pDestination = static_cast<uint8_t*>(buffer);
        return _pDecoder->decode();
    }
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) != 0 || _pAccessor == nullptr
        || isBusy() || _bQueued)
        return false;

    const uint32_t sector = sectorBytes();
    if (_nCompressionKind == 0 && _nEncryptionKind == 0) {
        // Plain data goes straight into the caller's buffer, without read buffer or decoder. The
        // seek makes the load independent of where earlier read or seek calls left the accessor.
        const long sectors = plainLoadSectors();
        if (_pAccessor->seek(0, FileAccessor::SEEK_FROM_START) < 0)
            return false;
        return _pAccessor->read(buffer, sectors) == sectors;
    }

    if (_pDecoder == nullptr || !allocateReadBuffer())
        return false;
    const long sectors = sectorsOf(_nStoredSize);
    const bool read = _pAccessor->seek(0, FileAccessor::SEEK_FROM_START) >= 0
                      && _pAccessor->read(_pReadBuffer, sectors) == sectors;
    if (!read) {
        freeReadBuffer();
        return false;
    }
    // The capacity is the whole sectors read, not the stored size: 5000 stored bytes in 2048-byte
    // sectors give 6144. It and the destination are set before decode, which takes no arguments
    // and works from the file's fields.
    _nReadCapacity = static_cast<uint32_t>(sectors) * sector;
    _pDestination = static_cast<uint8_t*>(buffer);
    const bool decoded = _pDecoder->decode();
    freeReadBuffer();
    return decoded;
}

bool File::loadAuto(const char* path)
{
    if (!beginAutoLoad(path, false))
        return false;
    const bool coded = _nCompressionKind != 0 || _nEncryptionKind != 0;
    if (coded && !makeDecoder()) {
        closeSteps();
        return false;
    }
    setState(STATE_OPEN);

    const uint32_t sector = sectorBytes();
    bool ok = false;
    if (coded) {
        // The two buffers have different sizes: the own buffer takes _nSize decoded bytes, the
        // read buffer the stored sectors. The latter is freed as soon as decoding ends, whatever
        // the result.
        if (!allocateOwnBuffer(_nSize) || !allocateReadBuffer()) {
            closeSteps();
            return false;
        }
        const long sectors = sectorsOf(_nStoredSize);
        ok = _pAccessor->seek(0, FileAccessor::SEEK_FROM_START) >= 0
             && _pAccessor->read(_pReadBuffer, sectors) == sectors;
        if (ok) {
            _nReadCapacity = static_cast<uint32_t>(sectors) * sector;
            ok = _pDecoder->decode();
        }
        freeReadBuffer();
    } else {
        // The sum is tested in 64 bits first because allocateOwnBuffer takes a 32-bit count; a
        // wrapped sum would yield a buffer far too small.
        if (static_cast<uint64_t>(_nSize) + sector > UINT32_MAX
            || !allocateOwnBuffer(sector + _nSize)) {
            closeSteps();
            return false;
        }
        const long sectors = plainLoadSectors();
        ok = _pAccessor->seek(0, FileAccessor::SEEK_FROM_START) >= 0
             && _pAccessor->read(_pDestination, sectors) == sectors;
    }
    // The own buffer and the sizes survive the close; the caller reads the destination.
    uint8_t* const destination = _pDestination;
    closeSteps();
    _pDestination = destination;
    // After a failed read or decode the own buffer is still held; freeAutoBuffer or the next
    // automatic load releases it.
    return ok;
}

void File::freeAutoBuffer()
{
    // A request still being served writes into the own buffer; it is freed once that is over.
    if (_pOwnBuffer != nullptr && (isBusy() || _bQueued))
        return;
    if (_pOwnBuffer != nullptr)
        nuvo::Platform::raw_free(_pOwnBuffer);
    _pOwnBuffer = nullptr;
    _pDestination = nullptr;
}

// Hands out stored sectors as they are, so coded data arrives undecoded. A refused call gives -1.
long File::read(void* buffer, long sectors)
{
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) != 0 || _pAccessor == nullptr
        || isBusy() || _bQueued)
        return -1;
    return _pAccessor->read(buffer, sectors);
}

long File::seek(long offset, SeekMethod method)
{
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) != 0 || _pAccessor == nullptr
        || isBusy() || _bQueued)
        return -1;
    // The cast relies on both SeekMethod enumerations using the same values.
    return _pAccessor->seek(offset, static_cast<FileAccessor::SeekMethod>(method));
}

void* File::getRawHandle()
{
    // Coded files give no handle, since reading through it would yield stored bytes instead of the
    // decoded content.
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) != 0 || _pAccessor == nullptr
        || _nCompressionKind != 0 || _nEncryptionKind != 0)
        return nullptr;
    return _pAccessor->getRawHandle();
}

// ---------------------------------------------------------------------------------------------
// Requests

bool File::loadRequest(void* destination, CompletionCallback callback, void* argument,
                       unsigned long priority)
{
    FileManager* manager = FileManager::_pInstance;
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) == 0 || isBusy() || _bQueued
        || destination == nullptr || manager == nullptr)
        return false;
    // Done only after the checks, so a refused request leaves the result of an earlier automatic
    // load in place.
    freeAutoBuffer();
    _pDestination = static_cast<uint8_t*>(destination);
    _nPriority = static_cast<uint32_t>(priority);
    _pfnCallback = callback;
    _pCallbackArgument = argument;
    // A request on a file whose earlier request has ended is served again from the start.
    if (getState() != STATE_OPEN)
        setState(STATE_OPEN);
    _nReadErrors = 0;
    return manager->loadRequest(this);
}

bool File::loadAutoRequest(const char* path, CompletionCallback callback, void* argument,
                           unsigned long priority)
{
    if (!beginAutoLoad(path, true))
        return false;
    FileManager* manager = FileManager::_pInstance;
    const bool coded = _nCompressionKind != 0 || _nEncryptionKind != 0;
    if (coded && !makeDecoder()) {
        closeSteps();
        return false;
    }
    manager->close(this);
    setState(STATE_OPEN);

    // Coded data needs its decoded size; plain data gets one sector more, as in loadAuto. A plain
    // file of 5000 bytes with 2048-byte sectors asks for 7048, to which allocateOwnBuffer adds the
    // alignment.
    const uint64_t bytes = coded ? _nSize : static_cast<uint64_t>(sectorBytes()) + _nSize;
    if (bytes > UINT32_MAX || !allocateOwnBuffer(static_cast<uint32_t>(bytes))) {
        closeSteps();
        return false;
    }
    _nPriority = static_cast<uint32_t>(priority);
    _pfnCallback = callback;
    _pCallbackArgument = argument;
    // Set after beginAutoLoad, which overwrites all flags. If the manager refuses the request, the
    // flag is taken back, because the file stays open and a later loadRequest must not inherit the
    // closing.
    _nFlags |= FLAG_CLOSE_WHEN_DONE;
    _nReadErrors = 0;
    if (!manager->loadRequest(this)) {
        freeAutoBuffer();
        _nFlags &= ~FLAG_CLOSE_WHEN_DONE;
        return false;
    }
    return true;
}

bool File::loadToPool()
{
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) != 0 || getState() == STATE_POOLED
        || isBusy() || _bQueued || _pAccessor == nullptr)
        return false;
    if (!allocateReadBuffer())
        return false;
    const long sectors = sectorsOf(_nStoredSize);
    const bool read = _pAccessor->seek(0, FileAccessor::SEEK_FROM_START) >= 0
                      && _pAccessor->read(_pReadBuffer, sectors) == sectors;
    // A failed read leaves nothing to decode later: the file does not become pooled.
    if (!read || !makeDecoder()) {
        freeReadBuffer();
        return false;
    }
    _nReadCapacity = static_cast<uint32_t>(sectors) * sectorBytes();
    // Nothing is decoded yet: the stored bytes wait in the read buffer until load supplies a
    // destination.
    _nFlags |= FLAG_POOL;
    setState(STATE_POOLED);
    return true;
}

bool File::loadRequestToPool(unsigned long priority)
{
    FileManager* manager = FileManager::_pInstance;
    if (getState() == STATE_CLOSED || (_nFlags & FLAG_ASYNC) != 0 || getState() == STATE_POOLED
        || isBusy() || _bQueued || manager == nullptr)
        return false;
    // Made for plain files too, and before queueing, because load refuses a pooled file that has
    // no decoder.
    if (!makeDecoder())
        return false;
    // The destination is only known when load is called later, and values from an earlier request
    // must not be used for this one.
    _pDestination = nullptr;
    _pfnCallback = nullptr;
    _pCallbackArgument = nullptr;
    _nPriority = static_cast<uint32_t>(priority);
    _nFlags |= FLAG_POOL;
    _nReadErrors = 0;
    setState(STATE_OPEN);
    return manager->loadRequest(this);
}

// Opens the path to learn its volume, sizes and kinds, then gives the accessor back. The stream
// requests call this first because they size their buffers by the volume's sector size.
bool File::openForStream(const char* path)
{
    if (!beginAutoLoad(path, true))
        return false;
    FileManager* manager = FileManager::_pInstance;
    manager->close(this);
    setState(STATE_OPEN);
    // Only stored plain data can be handed over as it is read.
    if (_nCompressionKind != 0 || _nEncryptionKind != 0) {
        closeSteps();
        return false;
    }
    return true;
}

bool File::loadStreamRequest(const char* path, StreamInfo* info, long headBytes,
                             unsigned long priority)
{
    if (info == nullptr || !openForStream(path))
        return false;
    const uint32_t sector = sectorBytes();
    // The head never reaches past the file.
    const uint32_t head =
        static_cast<uint32_t>(std::clamp<long>(headBytes, 0, static_cast<long>(_nSize)));
    // An empty head gives 0 sectors, but one sector is still allocated below so that the buffer is
    // never of zero size. A head of 3000 bytes with 2048-byte sectors takes 2 sectors, while
    // headBytes stays 3000.
    const uint32_t sectors = sectorsOf(head);
    void* buffer =
        nuvo::Platform::raw_malloc(static_cast<size_t>(std::max<uint32_t>(sectors, 1)) * sector);
    if (buffer == nullptr) {
        closeSteps();
        return false;
    }
    info->headBytes = head;
    info->sectors = sectors;
    info->buffer0 = buffer;
    // The record comes from the caller and may hold anything here; freeStreamBuffers and
    // endStagedBody free whatever non-null pointer they find.
    info->buffer1 = nullptr;
    info->currentBuffer = 0;
    // Read as a signed number, so 0 and values above 0x7FFFFFFF select the default.
    info->blockSectors = clampBlockSectors(static_cast<int32_t>(info->blockSectors));
    info->carryBytes = 0;
    info->bytesRead = 0;
    info->phase = StreamInfo::PHASE_HEAD;
    _pStreamInfo = info;
    _nPriority = static_cast<uint32_t>(priority);
    _nFlags |= FLAG_STAGED_STREAM;
    _nReadErrors = 0;
    return FileManager::_pInstance->loadRequest(this);
}

bool File::loadStreamRequest(const char* path, long blockSectors, long thresholdBytes,
                             StreamInfo::Callback blockCallback, void* blockArgument,
                             unsigned long priority)
{
    if (blockCallback == nullptr || !openForStream(path))
        return false;
    StreamInfo* info = nuvo::create<StreamInfo>();
    if (info == nullptr) {
        closeSteps();
        return false;
    }
    const uint32_t sectors = clampBlockSectors(blockSectors);
    const size_t blockBytes = static_cast<size_t>(sectors) * sectorBytes();
    // One allocation serves both buffers: 32 sectors of 2048 bytes make blocks of 65536, the
    // second starting at offset 65536 of 131072. FLAG_BLOCK_STREAM later keeps freeStreamBuffers
    // from freeing the second on its own.
    void* buffers = nuvo::Platform::raw_malloc(2 * blockBytes);
    if (buffers == nullptr) {
        // The record is not attached to the file yet, so closeSteps would not find it.
        nuvo::destroy(info);
        closeSteps();
        return false;
    }
    info->phase = StreamInfo::PHASE_OWNED_BY_FILE;
    info->buffer0 = buffers;
    info->buffer1 = static_cast<uint8_t*>(buffers) + blockBytes;
    info->blockCallback = blockCallback;
    info->blockArgument = blockArgument;
    info->blockSectors = sectors;
    // A threshold beyond one block could never be reached before the end.
    info->thresholdBytes =
        static_cast<uint32_t>(std::clamp<long>(thresholdBytes, 0, static_cast<long>(blockBytes)));
    info->carryBytes = 0;
    info->currentBuffer = 0;
    _pStreamInfo = info;
    _nPriority = static_cast<uint32_t>(priority);
    _nFlags |= FLAG_BLOCK_STREAM;
    _nReadErrors = 0;
    return FileManager::_pInstance->loadRequest(this);
}

// ---------------------------------------------------------------------------------------------
// Stopping

void File::stop()
{
    if ((_nFlags & FLAG_ASYNC) == 0 || getState() == STATE_CLOSED)
        return;
    FileManager* manager = FileManager::_pInstance;
    RequestQueue* queue = manager != nullptr ? manager->getRequestQueue() : nullptr;
    CallbackWaitList* waitList = manager != nullptr ? manager->getCallbackWaitList() : nullptr;
    const uint32_t state = getState();

    if (state == STATE_READING) {
        if (_pAccessor != nullptr)
            _pAccessor->stop();
        if (queue != nullptr && queue->getHead() == this)
            queue->removeRequest();
        const uint32_t closes = _nCloseCount;
        StreamInfo* info = _pStreamInfo;
        // In the head phase and in block streaming the end callback is told once and its result
        // ignored; the body phases go through endStagedBody, which waits for a release.
        if ((_nFlags & FLAG_CLOSE_WHEN_DONE) == 0 && info != nullptr) {
            if ((_nFlags & FLAG_BLOCK_STREAM) != 0) {
                if (info->endCallback != nullptr)
                    info->endCallback(info->blockArgument, nullptr, 0);
            } else if ((_nFlags & FLAG_STAGED_STREAM) != 0) {
                if (info->phase == StreamInfo::PHASE_HEAD) {
                    if (info->endCallback != nullptr)
                        info->endCallback(info->headArgument, nullptr, 0);
                } else {
                    endStagedBody();
                }
            }
        }
        // The callback closed the file and may even have opened it again, so the steps below must
        // not touch it.
        if (_nCloseCount != closes)
            return;
        // Stream and automatic requests opened the file themselves, so stopping one closes it. A
        // file with a plain loadRequest ends in STATE_STOPPED and can be requested again.
        if ((_nFlags & (FLAG_BLOCK_STREAM | FLAG_STAGED_STREAM | FLAG_CLOSE_WHEN_DONE)) != 0) {
            close();
            return;
        }
    } else if (state == STATE_DECODING) {
        // The decoder has to be stopped before the read buffer it works from is freed below.
        if (_pDecoder != nullptr)
            _pDecoder->stop();
        if (waitList != nullptr)
            waitList->remove(this);
    } else if (state == STATE_CALLBACK_PENDING) {
        if (waitList != nullptr)
            waitList->remove(this);
    } else if (queue != nullptr && _bQueued && queue->getHead() != this) {
        queue->remove(this);
    }
    if (getState() != STATE_CLOSED) {
        freeReadBuffer();
        setState(STATE_STOPPED);
    }
}

void File::cancel()
{
    FileManager* manager = FileManager::_pInstance;
    RequestQueue* queue = manager != nullptr ? manager->getRequestQueue() : nullptr;
    CallbackWaitList* waitList = manager != nullptr ? manager->getCallbackWaitList() : nullptr;
    const uint32_t state = getState();

    if (state == STATE_READING) {
        const bool stream = (_nFlags & (FLAG_BLOCK_STREAM | FLAG_STAGED_STREAM)) != 0;
        // A finished plain read has nothing left to interrupt, so its request ends here at once.
        // Otherwise the accessor is only asked to stop, and the state stays at reading when this
        // returns.
        if (!stream && _pAccessor != nullptr
            && _pAccessor->getStatus() == FileAccessor::STATUS_FINISHED) {
            if (queue != nullptr && queue->getHead() == this)
                queue->removeRequest();
            freeReadBuffer();
            setState(STATE_STOPPED);
        } else if (_pAccessor != nullptr) {
            _pAccessor->stopRequest();
        }
    } else if (state == STATE_DECODING) {
        // Unlike in stop, the read buffer is not freed, since the job may still be using it after
        // this returns.
        if (_pDecoder != nullptr)
            _pDecoder->cancel();
        if (waitList != nullptr)
            waitList->remove(this);
    } else if (state == STATE_CALLBACK_PENDING) {
        if (waitList != nullptr)
            waitList->remove(this);
        setState(STATE_STOPPED);
    } else if (queue != nullptr && _bQueued && queue->getHead() != this) {
        queue->remove(this);
    }
}

} // namespace ostrel
