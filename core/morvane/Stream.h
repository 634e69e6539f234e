#pragma once
// A one-directional byte stream: opened or initialised either for reading or for writing, with
// no seeking. Users read and write through the non-virtual operations; subclasses supply _read,
// _write and _flush.
#include <cstdint>

#include "core/nuvoset/Platform.h"

namespace morvane {

class Stream
{
public:
    enum STREAM_MODE {
        STREAM_MODE_NONE = 0,
        STREAM_MODE_READ = 1,
        STREAM_MODE_WRITE = 2,
    };
    enum STREAM_STATE {
        STREAM_STATE_IDLE = 0, // not open
        STREAM_STATE_READY = 1,
        STREAM_STATE_FAILED = 2,
    };
    // getRemainingSize of a stream that cannot tell how much it still holds.
    static constexpr uint64_t SIZE_UNKNOWN = ~uint64_t(0);

    Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream();

    // True when a mode is set and the state is ready.
    virtual bool isAvailable() const;
    // True when no further byte can be read, or the stream is unusable.
    virtual bool isTerminated() const = 0;
    virtual STREAM_MODE getStreamMode() const;
    virtual void setStreamMode(STREAM_MODE mode);
    virtual STREAM_STATE getStreamState() const;
    virtual void setStreamState(STREAM_STATE state);
    // Total size in bytes where known, else 0.
    virtual unsigned getStreamSize() const;
    // Deliver up to count bytes and return how many.
    virtual unsigned _read(unsigned char* buffer, unsigned count) = 0;
    virtual unsigned _write(const unsigned char* data, unsigned count) = 0;
    virtual void _flush() = 0;
    // Bytes that _read can still deliver, or SIZE_UNKNOWN.
    virtual uint64_t _getRemainingSize() const;

    // A pending byte from peek comes first. A read of zero bytes leaves it pending.
    unsigned read(unsigned char* buffer, unsigned count);
    unsigned write(const unsigned char* data, unsigned count);
    // _flush, then the pending byte is dropped.
    void flush();
    // The next byte without consuming it; 0 at the end of the data, where nothing is kept.
    unsigned char peek();
    // Bytes that read can still deliver, the pending byte included; SIZE_UNKNOWN when the
    // stream cannot tell. Readers use it to refuse lengths that the data cannot hold.
    uint64_t getRemainingSize() const;

protected:
    STREAM_MODE _mode;
    STREAM_STATE _state;
    int _pending; // byte pushed back by peek, 0 to 255; -1 when none
    // A stream whose unread bytes lie in memory lends them here, from _pView up to _pViewEnd,
    // so that the many small reads of a deserialisation need no virtual call. Such a stream
    // keeps its position in _pView and does not let subclasses change _read. Null when none.
    const unsigned char* _pView;
    const unsigned char* _pViewEnd;

private:
    unsigned readFromView(unsigned char* buffer, unsigned count);
};

inline unsigned Stream::readFromView(unsigned char* buffer, unsigned count)
{
    const size_t left = static_cast<size_t>(_pViewEnd - _pView);
    const unsigned n = count < left ? count : static_cast<unsigned>(left);
    if (n == 0)
        return 0;
    nuvo::Platform::fastMemCopy(buffer, _pView, n);
    _pView += n;
    return n;
}

inline unsigned Stream::read(unsigned char* buffer, unsigned count)
{
    if (count == 0)
        return 0;
    if (_pending >= 0) {
        buffer[0] = static_cast<unsigned char>(_pending);
        _pending = -1;
        return _read(buffer + 1, count - 1) + 1;
    }
    return _pView ? readFromView(buffer, count) : _read(buffer, count);
}

inline uint64_t Stream::getRemainingSize() const
{
    // Always asked of the subclass: a stream over memory may still hide its length.
    const uint64_t remaining = _getRemainingSize();
    if (remaining == SIZE_UNKNOWN)
        return remaining;
    return remaining + (_pending >= 0 ? 1 : 0);
}

} // namespace morvane
