#include "core/morvane/Stream.h"

namespace morvane {

Stream::Stream()
    : _mode(STREAM_MODE_NONE), _state(STREAM_STATE_IDLE), _pending(-1), _pView(nullptr),
      _pViewEnd(nullptr)
{}

Stream::~Stream() = default;

bool Stream::isAvailable() const
{
    return _mode != STREAM_MODE_NONE && _state == STREAM_STATE_READY;
}

Stream::STREAM_MODE Stream::getStreamMode() const
{
    return _mode;
}

void Stream::setStreamMode(STREAM_MODE mode)
{
    _mode = mode;
}

Stream::STREAM_STATE Stream::getStreamState() const
{
    return _state;
}

void Stream::setStreamState(STREAM_STATE state)
{
    _state = state;
}

unsigned Stream::getStreamSize() const
{
    return 0;
}

uint64_t Stream::_getRemainingSize() const
{
    return SIZE_UNKNOWN;
}

unsigned Stream::write(const unsigned char* data, unsigned count)
{
    return _write(data, count);
}

void Stream::flush()
{
    _flush();
    _pending = -1;
}

unsigned char Stream::peek()
{
    // A byte already peeked is still the next one; reading another would lose it.
    if (_pending >= 0)
        return static_cast<unsigned char>(_pending);
    unsigned char cell = 0;
    // At the end of the data nothing is kept, so that no byte is invented for the next read.
    if (_read(&cell, 1) == 1)
        _pending = cell;
    return cell;
}

} // namespace morvane
