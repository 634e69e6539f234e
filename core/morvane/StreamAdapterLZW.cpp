#include "core/morvane/StreamAdapterLZW.h"

#include <cstring>
#include <new>

namespace morvane {

namespace {

// Read-ahead from the target in read mode, compressed bytes gathered per target write in
// write mode.
constexpr unsigned kBUFFER_SIZE = 4096;

// Whether a write of `given` bytes reached the target whole. An adapter target counts the
// compressed bytes it passed on, not the bytes it took, so there only its state tells.
bool targetTookAll(const Stream* target, unsigned given, unsigned taken)
{
    if (dynamic_cast<const StreamAdapter*>(target)) {
        return target->getStreamState() != Stream::STREAM_STATE_FAILED;
    }
    return taken == given;
}

// The header may arrive in pieces from a target that delivers little per read.
unsigned readHeader(Stream* target, unsigned char* header, unsigned size)
{
    unsigned got = 0;
    while (got < size) {
        const unsigned n = target->read(header + got, size - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    return got;
}

} // namespace

StreamAdapterLZW::StreamAdapterLZW()
    : _pBuffer(nullptr), _bufferStart(0), _bufferEnd(0), _direction(STREAM_MODE_NONE),
      _bEnded(false), _bFailed(false)
{
}

StreamAdapterLZW::~StreamAdapterLZW()
{
    flush();
    _decoder.release();
    _encoder.release();
    freeBuffer();
}

bool StreamAdapterLZW::allocateBuffer()
{
    if (!_pBuffer) {
        _pBuffer = new (std::nothrow) unsigned char[kBUFFER_SIZE];
    }
    _bufferStart = 0;
    _bufferEnd = 0;
    return _pBuffer != nullptr;
}

void StreamAdapterLZW::freeBuffer()
{
    delete[] _pBuffer;
    _pBuffer = nullptr;
    _bufferStart = 0;
    _bufferEnd = 0;
}

bool StreamAdapterLZW::isFailed() const
{
    return _bFailed || (_direction == STREAM_MODE_READ && _decoder.isFailed());
}

bool StreamAdapterLZW::isAvailable() const
{
    return !isFailed() && StreamAdapter::isAvailable();
}

bool StreamAdapterLZW::isTerminated() const
{
    if (_direction == STREAM_MODE_READ && !isFailed() && !isRefused() &&
        (_decoder.hasDecodableData() || _bufferStart < _bufferEnd)) {
        return false;
    }
    return isFailed() || StreamAdapter::isTerminated();
}

Stream::STREAM_STATE StreamAdapterLZW::getStreamState() const
{
    if (_pTarget && isFailed()) {
        return STREAM_STATE_FAILED;
    }
    return StreamAdapter::getStreamState();
}

void StreamAdapterLZW::attach(Stream* target, bool owns)
{
    StreamAdapter::attach(target, owns);
    setRefused(false);
    _bFailed = false;
    _bufferStart = 0;
    _bufferEnd = 0;
    if (!target || target->getStreamState() != STREAM_STATE_READY) {
        setRefused(true);
        return;
    }
    const unsigned char header[kHEADER_SIZE] = {kMAGIC_0, kMAGIC_1, kFORMAT, 0};
    switch (target->getStreamMode()) {
    case STREAM_MODE_WRITE:
        if (!targetTookAll(target, kHEADER_SIZE, target->write(header, kHEADER_SIZE))) {
            _bFailed = true;
        }
        break;
    case STREAM_MODE_READ: {
        unsigned char found[kHEADER_SIZE] = {};
        const unsigned got = readHeader(target, found, kHEADER_SIZE);
        // The fourth byte is not looked at.
        if (got != kHEADER_SIZE || found[0] != kMAGIC_0 || found[1] != kMAGIC_1 || found[2] != kFORMAT) {
            setRefused(true);
        }
        break;
    }
    default:
        break;
    }
}

void StreamAdapterLZW::initialize(STREAM_MODE)
{
    _decoder.release();
    _encoder.release();
    freeBuffer();
    _direction = STREAM_MODE_NONE;
    if (!_pTarget) {
        return;
    }
    switch (_pTarget->getStreamMode()) {
    case STREAM_MODE_READ:
        initializeRead();
        break;
    case STREAM_MODE_WRITE:
        initializeWrite();
        break;
    default:
        break;
    }
}

void StreamAdapterLZW::initializeRead()
{
    _direction = STREAM_MODE_READ;
    _bEnded = false;
    // A decoder without tables reports STATUS_NO_MEMORY, which fails the adapter.
    if (!allocateBuffer()) {
        _decoder.release();
        _bFailed = true;
        return;
    }
    if (_decoder.allocate()) {
        _decoder.reset();
    }
}

void StreamAdapterLZW::initializeWrite()
{
    _direction = STREAM_MODE_WRITE;
    _bEnded = false;
    if (!allocateBuffer() || !_encoder.allocate()) {
        _bFailed = true;
        return;
    }
    _encoder.reset();
}

void StreamAdapterLZW::terminate()
{
    if (!_pTarget) {
        return;
    }
    if (_pTarget->getStreamMode() == STREAM_MODE_READ) {
        terminateRead();
    } else if (_pTarget->getStreamMode() == STREAM_MODE_WRITE) {
        terminateWrite();
    }
}

void StreamAdapterLZW::terminateRead()
{
    _decoder.release();
    if (_direction == STREAM_MODE_READ) {
        freeBuffer();
        _direction = STREAM_MODE_NONE;
    }
}

void StreamAdapterLZW::terminateWrite()
{
    _encoder.release();
    if (_direction == STREAM_MODE_WRITE) {
        freeBuffer();
        _direction = STREAM_MODE_NONE;
    }
}

unsigned StreamAdapterLZW::_read(unsigned char* buffer, unsigned count)
{
    if (count == 0 || _direction != STREAM_MODE_READ || !_pBuffer || !isAvailable()) {
        return 0;
    }
    unsigned produced = 0;
    for (;;) {
        unsigned consumed = 0;
        produced += _decoder.decode(_pBuffer + _bufferStart, _bufferEnd - _bufferStart, &consumed,
                                    buffer + produced, count - produced);
        _bufferStart += consumed;
        if (produced == count || _decoder.isFailed()) {
            break;
        }
        // The decoder wants more input; it keeps no bytes back, so the buffer starts over.
        _bufferStart = 0;
        _bufferEnd = _pTarget->read(_pBuffer, kBUFFER_SIZE);
        if (_bufferEnd == 0) {
            if (_pTarget->isTerminated()) {
                _decoder.endOfInput();
            }
            break;
        }
    }
    return produced;
}

bool StreamAdapterLZW::passBuffered(unsigned* passed)
{
    const unsigned length = _bufferEnd - _bufferStart;
    if (length == 0) {
        return true;
    }
    const unsigned taken = _pTarget->write(_pBuffer + _bufferStart, length);
    *passed += taken;
    _bufferStart = 0;
    _bufferEnd = 0;
    if (!targetTookAll(_pTarget, length, taken)) {
        // The code stream has a hole from here on: the stream is lost, not just short.
        _bFailed = true;
        return false;
    }
    return true;
}

unsigned StreamAdapterLZW::_write(const unsigned char* data, unsigned count)
{
    if (count == 0 || _direction != STREAM_MODE_WRITE || !_pBuffer || !_encoder.isAllocated() ||
        !isAvailable()) {
        return 0;
    }
    if (_bEnded) {
        // Bytes after the end of a code stream could not be decoded; refuse them visibly.
        _bFailed = true;
        return 0;
    }
    unsigned passed = 0;
    unsigned taken = 0;
    while (taken < count) {
        unsigned consumed = 0;
        _bufferEnd += _encoder.encode(data + taken, count - taken, &consumed, _pBuffer + _bufferEnd,
                                      kBUFFER_SIZE - _bufferEnd);
        taken += consumed;
        if (taken < count && !passBuffered(&passed)) {
            return passed;
        }
    }
    passBuffered(&passed);
    return passed;
}

void StreamAdapterLZW::_flush()
{
    if (_direction != STREAM_MODE_WRITE || !_pTarget) {
        return;
    }
    if (!_bEnded && _pBuffer && _encoder.isAllocated() && isAvailable()) {
        _bEnded = true;
        _bufferEnd += _encoder.finish(_pBuffer + _bufferEnd);
        unsigned passed = 0;
        passBuffered(&passed);
    }
    _pTarget->flush();
}

} // namespace morvane
