#include "core/morvane/CodecStreamAdapter.h"

#include "core/nuvoset/Allocate.h"

#include <cstring>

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

CodecStreamAdapter::CodecStreamAdapter(unsigned char format)
    : _pBuffer(nullptr), _bufferStart(0), _bufferEnd(0), _direction(STREAM_MODE_NONE),
      _bEnded(false), _bFailed(false), _format(format)
{}

CodecStreamAdapter::~CodecStreamAdapter()
{
    freeBuffer();
}

bool CodecStreamAdapter::allocateBuffer()
{
    if (!_pBuffer) {
        _pBuffer = nuvo::createArray<unsigned char>(kBUFFER_SIZE);
    }
    _bufferStart = 0;
    _bufferEnd = 0;
    return _pBuffer != nullptr;
}

void CodecStreamAdapter::freeBuffer()
{
    nuvo::destroyArray(_pBuffer);
    _pBuffer = nullptr;
    _bufferStart = 0;
    _bufferEnd = 0;
}

bool CodecStreamAdapter::isFailed() const
{
    return _bFailed || (_direction == STREAM_MODE_READ && isDecoderFailed());
}

bool CodecStreamAdapter::isAvailable() const
{
    return !isFailed() && StreamAdapter::isAvailable();
}

bool CodecStreamAdapter::isTerminated() const
{
    if (_direction == STREAM_MODE_READ && !isFailed() && !isRefused()
        && (hasDecodableData() || _bufferStart < _bufferEnd)) {
        return false;
    }
    return isFailed() || StreamAdapter::isTerminated();
}

Stream::STREAM_STATE CodecStreamAdapter::getStreamState() const
{
    if (_pTarget && isFailed()) {
        return STREAM_STATE_FAILED;
    }
    return StreamAdapter::getStreamState();
}

void CodecStreamAdapter::attach(Stream* target, bool owns)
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
    const unsigned char header[kHEADER_SIZE] = {kMAGIC_0, kMAGIC_1, _format, 0};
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
        if (got != kHEADER_SIZE || found[0] != kMAGIC_0 || found[1] != kMAGIC_1
            || found[2] != _format) {
            setRefused(true);
        }
        break;
    }
    default:
        break;
    }
}

void CodecStreamAdapter::initializeRead()
{
    _direction = STREAM_MODE_READ;
    _bEnded = false;
    if (!allocateBuffer()) {
        releaseDecoder();
        _bFailed = true;
        return;
    }
    // A decoder without its memory reports itself failed, which fails the adapter.
    startDecoder();
}

void CodecStreamAdapter::initializeWrite()
{
    _direction = STREAM_MODE_WRITE;
    _bEnded = false;
    if (!allocateBuffer() || !startEncoder()) {
        _bFailed = true;
    }
}

void CodecStreamAdapter::leaveDirection(STREAM_MODE direction)
{
    if (_direction == direction) {
        freeBuffer();
        _direction = STREAM_MODE_NONE;
    }
}

void CodecStreamAdapter::terminateRead()
{
    releaseDecoder();
    leaveDirection(STREAM_MODE_READ);
}

void CodecStreamAdapter::terminateWrite()
{
    releaseEncoder();
    leaveDirection(STREAM_MODE_WRITE);
}

void CodecStreamAdapter::releaseAll()
{
    releaseDecoder();
    releaseEncoder();
    freeBuffer();
    _direction = STREAM_MODE_NONE;
}

unsigned CodecStreamAdapter::_read(unsigned char* buffer, unsigned count)
{
    if (count == 0 || _direction != STREAM_MODE_READ || !_pBuffer || !isAvailable()) {
        return 0;
    }
    unsigned produced = 0;
    for (;;) {
        unsigned consumed = 0;
        produced += decodeAfter(_pBuffer + _bufferStart, _bufferEnd - _bufferStart, &consumed,
                                buffer + produced, count - produced, produced);
        _bufferStart += consumed;
        if (produced == count || isDecoderFailed()) {
            break;
        }
        // The decoder wants more input; the start of an item it could not take yet moves to
        // the front, ahead of what the target delivers next. A decoder that takes every byte
        // it is given leaves nothing to move.
        const unsigned left = _bufferEnd - _bufferStart;
        std::memmove(_pBuffer, _pBuffer + _bufferStart, left);
        _bufferStart = 0;
        _bufferEnd = left;
        const unsigned got = _pTarget->read(_pBuffer + left, kBUFFER_SIZE - left);
        if (got == 0) {
            if (_pTarget->isTerminated()) {
                endOfInput(left);
            }
            break;
        }
        _bufferEnd += got;
    }
    return produced;
}

bool CodecStreamAdapter::passBuffered(unsigned* passed)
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

unsigned CodecStreamAdapter::_write(const unsigned char* data, unsigned count)
{
    if (count == 0 || _direction != STREAM_MODE_WRITE || !_pBuffer || !isEncoderAllocated()
        || !isAvailable()) {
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
        _bufferEnd += encode(data + taken, count - taken, &consumed, _pBuffer + _bufferEnd,
                             kBUFFER_SIZE - _bufferEnd);
        taken += consumed;
        if (taken < count && !passBuffered(&passed)) {
            return passed;
        }
    }
    passBuffered(&passed);
    return passed;
}

void CodecStreamAdapter::_flush()
{
    if (_direction != STREAM_MODE_WRITE || !_pTarget) {
        return;
    }
    if (!_bEnded && _pBuffer && isEncoderAllocated() && isAvailable()) {
        _bEnded = true;
        // Every write leaves the buffer empty, so the end starts with all of it as room.
        unsigned passed = 0;
        for (;;) {
            unsigned written = 0;
            const bool done =
                finishEncoder(_pBuffer + _bufferEnd, kBUFFER_SIZE - _bufferEnd, &written);
            _bufferEnd += written;
            if (!passBuffered(&passed) || done) {
                break;
            }
        }
    }
    _pTarget->flush();
}

} // namespace morvane
