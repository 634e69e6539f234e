#include "core/morvane/MemoryStream.h"

#include "core/nuvoset/Platform.h"

namespace morvane {

MemoryStream::MemoryStream() : _pReadBuffer(nullptr), _readLength(0), _readPosition(0) {}

MemoryStream::~MemoryStream() = default;

void MemoryStream::initializeReadBuffer(const unsigned char* data, unsigned length)
{
    flush();
    _mode = STREAM_MODE_READ;
    _state = STREAM_STATE_READY;
    _pReadBuffer = data;
    // Without a block there is nothing to read, whatever length was given.
    _readLength = data ? length : 0;
    _readPosition = 0;
}

void MemoryStream::initializeWriteBuffer(unsigned reserve)
{
    flush();
    _mode = STREAM_MODE_WRITE;
    _state = STREAM_STATE_READY;
    _writeBuffer.trunc();
    _writeBuffer.setReserve(reserve);
}

bool MemoryStream::isTerminated() const
{
    if (!isAvailable())
        return true;
    // A stream set up for reading without a block has nothing to deliver: it is at its end.
    if (_pReadBuffer || _mode == STREAM_MODE_READ)
        return _readPosition >= _readLength;
    return false;
}

unsigned MemoryStream::_read(unsigned char* buffer, unsigned count)
{
    const unsigned left = _readLength - _readPosition;
    const unsigned n = count < left ? count : left;
    if (n == 0)
        return 0;
    nuvo::Platform::fastMemCopy(buffer, _pReadBuffer + _readPosition, n);
    _readPosition += n;
    return n;
}

unsigned MemoryStream::_write(const unsigned char* data, unsigned count)
{
    _writeBuffer.append(data, count);
    return count;
}

void MemoryStream::_flush() {}

uint64_t MemoryStream::_getRemainingSize() const
{
    return _readLength - _readPosition;
}

} // namespace morvane
