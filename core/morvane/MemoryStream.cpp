#include "core/morvane/MemoryStream.h"

#include "core/nuvoset/Platform.h"

namespace morvane {

MemoryStream::MemoryStream() : _pReadBuffer(nullptr) {}

MemoryStream::~MemoryStream() = default;

void MemoryStream::initializeReadBuffer(const unsigned char* data, unsigned length)
{
    flush();
    _mode = STREAM_MODE_READ;
    _state = STREAM_STATE_READY;
    _pReadBuffer = data;
    // Without a block there is nothing to read, whatever length was given.
    _pView = data;
    _pViewEnd = data ? data + length : nullptr;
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
        return _pView >= _pViewEnd;
    return false;
}

unsigned MemoryStream::_read(unsigned char* buffer, unsigned count)
{
    const unsigned left = static_cast<unsigned>(_pViewEnd - _pView);
    const unsigned n = count < left ? count : left;
    if (n == 0)
        return 0;
    nuvo::Platform::fastMemCopy(buffer, _pView, n);
    _pView += n;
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
    return static_cast<uint64_t>(_pViewEnd - _pView);
}

} // namespace morvane
