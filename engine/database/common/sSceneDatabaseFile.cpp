// Scene files through the file system: a whole-file request into a memory image that the scene
// database reads on completion, or a stream request whose head, body and blocks go to the scene
// database's stream callbacks.
#include "engine/database/common/sSceneDatabaseFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/morvane/StreamHeader.h"
#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sTextureImage.h"

namespace _sSerial {

namespace {

constexpr long kInt32Max = 0x7fffffffL;
// Bytes of the first block joined to the body's leftover: more than a DDS header and a few
// pixels or blocks, so that a scene database that takes nothing from a join never will.
constexpr uint32_t kJoinBytes = 4096;
// Bounds the wait for a load job that still reads the stream's body when the stream ends; the
// body's buffer must outlive the job.
constexpr int kBodyReaderWaitMilliseconds = 30000;
// Sectors of a block are kept below what the file's 32-bit record can count in bytes.
constexpr long kMaxBlockSectors = 1L << 20;

} // namespace

_sSceneDatabaseFile::_sSceneDatabaseFile() : _info{} {}

_sSceneDatabaseFile::~_sSceneDatabaseFile()
{
    stop();
    if (_pDatabase)
        _pDatabase->destroy();
    _pDatabase = nullptr;
    releaseStream();
    _file.close();
    freeBuffer();
}

bool _sSceneDatabaseFile::toByteCount(long bytes, uint64_t limit, uint32_t* out)
{
    if (bytes < 0 || bytes > kInt32Max || static_cast<uint64_t>(bytes) > limit)
        return false;
    *out = static_cast<uint32_t>(bytes);
    return true;
}

uint32_t _sSceneDatabaseFile::realSize() const
{
    const long size = _file.getRealSize();
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

void _sSceneDatabaseFile::reset()
{
    if (_pDatabase)
        _pDatabase->destroy();
    _pDatabase = nullptr;
    releaseStream();
    _file.close();
    restartStream();
    _state = kSTATE_IDLE;
    _mode = kMODE_NONE;
}

void _sSceneDatabaseFile::succeed(_sSceneDatabase* db)
{
    _pDatabase = db;
    _state = kSTATE_LOADED;
    nuvo::destroyArray(_pPending);
    _pPending = nullptr;
    _nPendingBytes = 0;
    _nPendingCapacity = 0;
}

void _sSceneDatabaseFile::fail(const char* reason)
{
    if (_state == kSTATE_LOADING) {
        const char* path = _file.getPath();
        nuvo::Platform::printf("[_sSceneDatabaseFile] err: %s (%s)\n", reason, path ? path : "?");
    }
    _state = kSTATE_FAILED;
    if (_mode == kMODE_STREAM)
        releaseStream();
}

bool _sSceneDatabaseFile::releaseStream()
{
    for (int waited = 0;
         _context.pLoadObj && !_context.pLoadObj->isDone() && waited < kBodyReaderWaitMilliseconds;
         ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (_context.pLoadObj && !_context.pLoadObj->isDone())
        return false;
    // By its state the context gives up what it holds: a finished job (with the database it
    // read) or the loaded database.
    if (_context.pLoadObj || _context.pDatabase)
        _sSceneDatabase::readSeparateImageCancelCallback(&_context, nullptr, 0);
    NUVO_ASSERT(!_context.pLoadObj && !_context.pDatabase);
    nuvo::destroyArray(_pPending);
    _pPending = nullptr;
    _nPendingBytes = 0;
    _nPendingCapacity = 0;
    return true;
}

void _sSceneDatabaseFile::restartStream()
{
    _context = _sSceneDatabase::StreamContext{};
    _nStreamLength = 0;
    _nSeparateStart = 0;
    _nSeparateEnd = 0;
}

bool _sSceneDatabaseFile::ensureBuffer(uint32_t bytes)
{
    if (bytes <= _nBufferBytes && _pBuffer)
        return true;
    freeBuffer();
    _pBuffer = nuvo::createArray<uint8_t>(bytes);
    if (!_pBuffer)
        return false;
    _nBufferBytes = bytes;
    return true;
}

void _sSceneDatabaseFile::freeBuffer()
{
    // The image is the destination of a running whole-file request.
    if (_state == kSTATE_LOADING && _mode == kMODE_WHOLE)
        return;
    nuvo::destroyArray(_pBuffer);
    _pBuffer = nullptr;
    _nBufferBytes = 0;
}

_sSceneDatabase* _sSceneDatabaseFile::takeDatabase()
{
    _sSceneDatabase* db = _pDatabase;
    _pDatabase = nullptr;
    if (_state == kSTATE_LOADED)
        _state = kSTATE_IDLE;
    return db;
}

uint32_t _sSceneDatabaseFile::getState()
{
    if (_state != kSTATE_LOADING)
        return _state;
    const uint32_t fileState = _file.getState();
    if (fileState == ostrel::File::STATE_FAILED || fileState == ostrel::File::STATE_STOPPED
        || fileState == ostrel::File::STATE_CLOSED) {
        fail("the file system ended the request (missing, short or undecodable data)");
        _file.close();
    }
    return _state;
}

void _sSceneDatabaseFile::stop()
{
    if (_state != kSTATE_LOADING)
        return;
    // A stream's end callback waits for a load job still reading the body before the file frees
    // the body's buffer.
    _file.stop();
    if (_state == kSTATE_LOADING)
        fail("stopped");
    releaseStream();
    _file.close();
}

// ---- Whole file ----

bool _sSceneDatabaseFile::loadRequest(const char* path, uint32_t bank, uint32_t id,
                                      unsigned long priority)
{
    if (_state == kSTATE_LOADING || !path)
        return false;
    reset();
    _state = kSTATE_FAILED;
    if (!_file.open(path, true))
        return false;
    // The destination holds the file's size: whole sectors of plain data, the decoded size of
    // compressed data.
    const unsigned long size = _file.getSize();
    if (size == 0 || size > static_cast<unsigned long>(kInt32Max)
        || !ensureBuffer(uint32_t(size))) {
        _file.close();
        return false;
    }
    _bank = bank;
    _id = id;
    _mode = kMODE_WHOLE;
    _state = kSTATE_LOADING;
    if (!_file.loadRequest(_pBuffer, &loadedCallback, this, priority)) {
        _state = kSTATE_FAILED;
        _mode = kMODE_NONE;
        _file.close();
        return false;
    }
    return true;
}

void _sSceneDatabaseFile::loadedCallback(void* destination, long realSize, void* argument)
{
    _sSceneDatabaseFile* self = static_cast<_sSceneDatabaseFile*>(argument);
    if (!self || self->_state != kSTATE_LOADING || self->_mode != kMODE_WHOLE
        || destination != self->_pBuffer)
        return;
    uint32_t size = 0;
    if (!toByteCount(realSize, self->_file.getSize(), &size) || size == 0) {
        self->fail("the file's size does not fit its buffer");
        self->_file.close();
        return;
    }
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory(destination, size, self->_bank, self->_id);
    if (!db) {
        self->fail("the scene file was refused");
        self->_file.close();
        return;
    }
    if (db->isSeparateImage()) {
        uint8_t* bytes = static_cast<uint8_t*>(destination);
        morvane::StreamHeader header;
        const uint32_t start = db->getSeparateImageOffset();
        uint32_t at = start;
        if (morvane::parseStreamHeader(bytes, size, &header) != morvane::StreamHeader::RESULT_OK
            || start < header.getStreamSize())
            at = size; // separate data inside the object stream: nothing to take
        // An image that cannot complete from what it was given stops the distribution; another
        // call helps only while it takes something.
        while (at < size && !db->isSeparateImageLoadFinish()) {
            const int32_t took = db->readSeparateImage(bytes + at, size - at);
            if (took <= 0 || uint32_t(took) > size - at)
                break;
            at += uint32_t(took);
        }
        if (!db->isSeparateImageLoadFinish()) {
            db->destroy();
            self->fail("the separate image data is missing, short or out of place");
            self->_file.close();
            return;
        }
    }
    self->succeed(db);
    self->_file.close();
}

// ---- Stream ----

bool _sSceneDatabaseFile::loadStreamRequest(const char* path, long blockSectors,
                                            unsigned long priority)
{
    if (_state == kSTATE_LOADING || !path)
        return false;
    reset();
    _info = ostrel::StreamInfo{};
    _info.headCallback = &headCallback;
    _info.bodyCallback = &bodyCallback;
    _info.blockCallback = &blockCallback;
    _info.endCallback = &endCallback;
    _info.headArgument = this;
    _info.bodyArgument = this;
    _info.blockArgument = this;
    _info.blockSectors = blockSectors > 0 ? uint32_t(std::min(blockSectors, kMaxBlockSectors)) : 0;
    // Every block as it arrives: the scene database keeps what it cannot take yet for the next.
    _info.thresholdBytes = 0;
    _mode = kMODE_STREAM;
    _state = kSTATE_LOADING;
    if (!_file.loadStreamRequest(path, &_info, morvane::StreamHeader::SIZE, priority)) {
        _state = kSTATE_FAILED;
        _mode = kMODE_NONE;
        return false;
    }
    return true;
}

long _sSceneDatabaseFile::headCallback(void* argument, void* data, long bytes)
{
    _sSceneDatabaseFile* self = static_cast<_sSceneDatabaseFile*>(argument);
    if (!self || self->_state != kSTATE_LOADING || self->_mode != kMODE_STREAM)
        return -1;
    uint32_t n = 0;
    if (!data || !toByteCount(bytes, UINT32_MAX, &n) || n < morvane::StreamHeader::SIZE
        || self->realSize() < morvane::StreamHeader::SIZE) {
        self->fail("the scene file is shorter than a stream header");
        return -1;
    }
    const int32_t length =
        _sSceneDatabase::readSeparateImageHeaderCallback(&self->_context, data, long(n));
    if (length < int32_t(morvane::StreamHeader::SIZE)) {
        self->fail("the scene file does not start with an object stream");
        return -1;
    }
    if (uint32_t(length) > self->realSize()) {
        self->fail("the object stream reaches past the end of the file");
        return -1;
    }
    self->_nStreamLength = uint32_t(length);
    return length;
}

long _sSceneDatabaseFile::bodyCallback(void* argument, void* data, long bytes)
{
    _sSceneDatabaseFile* self = static_cast<_sSceneDatabaseFile*>(argument);
    if (!self || self->_state != kSTATE_LOADING || self->_mode != kMODE_STREAM)
        return -1;
    uint32_t n = 0;
    if (!data || !toByteCount(bytes, UINT32_MAX, &n) || n < self->_nStreamLength) {
        self->fail("the body is shorter than the object stream");
        return -1;
    }
    _sSceneDatabase::StreamContext& context = self->_context;
    const int32_t separate = _sSceneDatabase::readSeparateImageNormalCallback(
        &context, data, long(self->_nStreamLength));
    if (separate == 0)
        return 0; // the load job still reads the stream from this buffer
    _sSceneDatabase* db = context.pDatabase;
    if (separate < 0) {
        if (db && db->getSeparateImageSize() == 0) {
            context.pDatabase = nullptr;
            self->succeed(db);
        } else {
            self->fail("the object stream was refused");
        }
        return -1;
    }
    if (!db) {
        self->fail("the object stream gave no database");
        return -1;
    }
    uint64_t end = 0;
    for (int i = 0; i < db->getTextureImageNumber(); ++i) {
        const _sTextureImage* image = db->getTextureImage(i);
        if (image && image->getSeparateImageSize() != 0)
            end = std::max<uint64_t>(end, uint64_t(image->getSeparateImageOffset())
                                              + image->getSeparateImageSize());
    }
    self->_nSeparateStart = db->getSeparateImageOffset();
    self->_nSeparateEnd = end;
    if (self->_nSeparateStart < self->_nStreamLength) {
        self->fail("the separate image data overlaps the object stream");
        return -1;
    }
    if (end > self->realSize()) {
        self->fail("the separate image data reaches past the end of the file");
        return -1;
    }
    const long fed = self->feedBodyTail(static_cast<uint8_t*>(data), n);
    return fed < 0 ? -1 : separate;
}

long _sSceneDatabaseFile::blockCallback(void* argument, void* data, long bytes)
{
    _sSceneDatabaseFile* self = static_cast<_sSceneDatabaseFile*>(argument);
    if (!self || self->_state != kSTATE_LOADING || self->_mode != kMODE_STREAM)
        return -1;
    uint32_t n = 0;
    if (!data || !toByteCount(bytes, UINT32_MAX, &n)) {
        self->fail("a block's size is out of range");
        return -1;
    }
    const long taken = self->feedBlock(static_cast<uint8_t*>(data), n);
    return taken < 0 ? -1 : taken;
}

long _sSceneDatabaseFile::endCallback(void* argument, void*, long)
{
    _sSceneDatabaseFile* self = static_cast<_sSceneDatabaseFile*>(argument);
    if (!self)
        return 1;
    if (self->_state == kSTATE_LOADING && self->_mode == kMODE_STREAM) {
        // Either the request ends (the file is closed next, which getState() reports) or it
        // starts again with its head after a read error: what the stream gave so far goes
        // either way.
        if (self->releaseStream())
            self->restartStream();
    } else if (self->_context.pLoadObj) {
        self->releaseStream();
    }
    // Non-zero lets the file free the body's buffer: no load job reads it any more.
    return self->_context.pLoadObj ? 0 : 1;
}

long _sSceneDatabaseFile::feed(uint8_t* data, uint32_t n)
{
    if (n == 0)
        return 0;
    const int32_t took = _sSceneDatabase::readSeparateImageStreamCallback(&_context, data, long(n));
    if (took == -1 && _context.ulState == _sSceneDatabase::kSTREAM_COMPLETE && _context.pDatabase) {
        _sSceneDatabase* db = _context.pDatabase;
        _context.pDatabase = nullptr;
        succeed(db);
        return kFEED_DONE;
    }
    if (took < 0 || uint32_t(took) > n) {
        fail("the separate image data was refused");
        return kFEED_FAILED;
    }
    return took;
}

long _sSceneDatabaseFile::feedBodyTail(uint8_t* data, uint32_t bytes)
{
    // What was read beyond the file's end is padding of its last sector.
    const uint32_t real = std::min(bytes, realSize());
    if (_nSeparateStart >= real)
        return 0; // starts in a later block
    const long took = feed(data + _nSeparateStart, real - _nSeparateStart);
    if (took < 0)
        return took;
    if (real >= realSize()) {
        fail("the separate image data ends before its images are complete");
        return kFEED_FAILED;
    }
    const uint32_t left = real - _nSeparateStart - uint32_t(took);
    if (left == 0)
        return took;
    _nPendingCapacity = left + kJoinBytes;
    _pPending = nuvo::createArray<uint8_t>(_nPendingCapacity);
    if (!_pPending) {
        _nPendingCapacity = 0;
        fail("no memory for the separate image data");
        return kFEED_FAILED;
    }
    std::memcpy(_pPending, data + _nSeparateStart + took, left);
    _nPendingBytes = left;
    return took;
}

long _sSceneDatabaseFile::feedBlock(uint8_t* data, uint32_t bytes)
{
    // The block ends where the file system has read to.
    if (_info.bytesRead < bytes) {
        fail("a block does not match the bytes read");
        return kFEED_FAILED;
    }
    const uint64_t at = _info.bytesRead - bytes;
    const uint64_t size = realSize();
    const uint32_t real = at < size ? uint32_t(std::min<uint64_t>(bytes, size - at)) : 0;
    const bool last = at + real >= size;

    uint32_t taken = 0;
    if (at < _nSeparateStart)
        taken =
            uint32_t(std::min<uint64_t>(real, _nSeparateStart - at)); // before the separate data
    if (_nPendingBytes > 0 && taken < real) {
        // The body's leftover goes first, joined with the head of this block.
        const uint32_t join = std::min(real, _nPendingCapacity - _nPendingBytes);
        std::memcpy(_pPending + _nPendingBytes, data, join);
        const long took = feed(_pPending, _nPendingBytes + join);
        if (took < 0)
            return took;
        if (uint32_t(took) < _nPendingBytes) {
            if (took == 0 || last) {
                fail("the separate image data ends before its images are complete");
                return kFEED_FAILED;
            }
            std::memmove(_pPending, _pPending + took, _nPendingBytes - uint32_t(took));
            _nPendingBytes -= uint32_t(took);
            return 0; // the block is offered again behind what the file reads next
        }
        taken = uint32_t(took) - _nPendingBytes;
        nuvo::destroyArray(_pPending);
        _pPending = nullptr;
        _nPendingBytes = 0;
        _nPendingCapacity = 0;
    }
    if (taken < real) {
        const long took = feed(data + taken, real - taken);
        if (took < 0)
            return took;
        taken += uint32_t(took);
    }
    if (last) {
        fail("the separate image data ends before its images are complete");
        return kFEED_FAILED;
    }
    return taken;
}

} // namespace _sSerial
