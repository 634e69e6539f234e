#include "core/morvane/StreamAdapterLZSS.h"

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

StreamAdapterLZSS::StreamAdapterLZSS()
    : _pBuffer(nullptr), _bufferStart(0), _bufferEnd(0), _direction(STREAM_MODE_NONE),
      _bEnded(false), _bFailed(false)
{
}

StreamAdapterLZSS::~StreamAdapterLZSS()
{
    flush();
    terminate();
}

bool StreamAdapterLZSS::allocateBuffer()
{
    if (!_pBuffer) {
        _pBuffer = new (std::nothrow) unsigned char[kBUFFER_SIZE];
    }
    _bufferStart = 0;
    _bufferEnd = 0;
    return _pBuffer != nullptr;
}

void StreamAdapterLZSS::freeBuffer()
{
    delete[] _pBuffer;
    _pBuffer = nullptr;
    _bufferStart = 0;
    _bufferEnd = 0;
}

bool StreamAdapterLZSS::isFailed() const
{
    return _bFailed || (_direction == STREAM_MODE_READ && _decoder.isFailed());
}

bool StreamAdapterLZSS::isAvailable() const
{
    return !isFailed() && StreamAdapter::isAvailable();
}

bool StreamAdapterLZSS::isTerminated() const
{
    if (_direction == STREAM_MODE_READ && !isFailed() && !isRefused() &&
        (_decoder.hasDecodableData() || _bufferStart < _bufferEnd)) {
        return false;
    }
    return isFailed() || StreamAdapter::isTerminated();
}

Stream::STREAM_STATE StreamAdapterLZSS::getStreamState() const
{
    if (_pTarget && isFailed()) {
        return STREAM_STATE_FAILED;
    }
    return StreamAdapter::getStreamState();
}

void StreamAdapterLZSS::attach(Stream* target, bool owns)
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

void StreamAdapterLZSS::initialize(STREAM_MODE mode)
{
    // The buffers of a direction are allocated when it is chosen, so mode 0 allocates nothing.
    if (mode == STREAM_MODE_READ) {
        initializeRead();
    } else if (mode == STREAM_MODE_WRITE) {
        initializeWrite();
    }
}

void StreamAdapterLZSS::initializeRead()
{
    _direction = STREAM_MODE_READ;
    _bEnded = false;
    if (!allocateBuffer()) {
        _decoder.release();
        _bFailed = true;
        return;
    }
    // A decoder without its history reports STATUS_NO_MEMORY, which fails the adapter.
    if (_decoder.allocate()) {
        _decoder.reset();
    }
}

void StreamAdapterLZSS::initializeWrite()
{
    _direction = STREAM_MODE_WRITE;
    _bEnded = false;
    if (!allocateBuffer() || !_encoder.allocate()) {
        _bFailed = true;
        return;
    }
    _encoder.reset();
}

void StreamAdapterLZSS::terminate()
{
    _decoder.release();
    _encoder.release();
    freeBuffer();
    _direction = STREAM_MODE_NONE;
}

void StreamAdapterLZSS::terminateWrite()
{
    _encoder.release();
    if (_direction == STREAM_MODE_WRITE) {
        freeBuffer();
        _direction = STREAM_MODE_NONE;
    }
}

unsigned StreamAdapterLZSS::_read(unsigned char* buffer, unsigned count)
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
        // The decoder wants more input; the start of an item it could not take yet (at most
        // one byte) moves to the front, ahead of what the target delivers next.
        const unsigned left = _bufferEnd - _bufferStart;
        std::memmove(_pBuffer, _pBuffer + _bufferStart, left);
        _bufferStart = 0;
        _bufferEnd = left;
        const unsigned got = _pTarget->read(_pBuffer + left, kBUFFER_SIZE - left);
        if (got == 0) {
            if (_pTarget->isTerminated()) {
                _decoder.endOfInput(left);
            }
            break;
        }
        _bufferEnd += got;
    }
    return produced;
}

bool StreamAdapterLZSS::passBuffered(unsigned* passed)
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
        // The data has a hole from here on: the stream is lost, not just short.
        _bFailed = true;
        return false;
    }
    return true;
}

unsigned StreamAdapterLZSS::_write(const unsigned char* data, unsigned count)
{
    if (count == 0 || _direction != STREAM_MODE_WRITE || !_pBuffer || !_encoder.isAllocated() ||
        !isAvailable()) {
        return 0;
    }
    if (_bEnded) {
        // Bytes after the end of the data could not be decoded; refuse them visibly.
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

void StreamAdapterLZSS::_flush()
{
    if (_direction != STREAM_MODE_WRITE || !_pTarget) {
        return;
    }
    if (!_bEnded && _pBuffer && _encoder.isAllocated() && isAvailable()) {
        _bEnded = true;
        unsigned passed = 0;
        for (;;) {
            unsigned written = 0;
            const bool done = _encoder.finish(_pBuffer + _bufferEnd, kBUFFER_SIZE - _bufferEnd, &written);
            _bufferEnd += written;
            if (!passBuffered(&passed) || done) {
                break;
            }
        }
    }
    _pTarget->flush();
}

} // namespace morvane
