#pragma once
// A stream over memory: reads come from the caller's block (not copied, kept alive by the
// caller), writes append to an owned growable buffer that the owner takes afterwards.
#include "core/morvane/Extensible.h"
#include "core/morvane/Stream.h"

namespace morvane {

class MemoryStream : public Stream
{
public:
    MemoryStream();
    ~MemoryStream() override;

    // flush(), then read mode from position 0 of data.
    void initializeReadBuffer(const unsigned char* data, unsigned length);
    // flush(), then write mode with an empty write buffer of at least reserve bytes.
    void initializeWriteBuffer(unsigned reserve);

    bool isTerminated() const override;
    // Final: reads are served from the stream's view (Stream.h) without calling it.
    unsigned _read(unsigned char* buffer, unsigned count) final;
    unsigned _write(const unsigned char* data, unsigned count) override;
    void _flush() override;
    uint64_t _getRemainingSize() const override;

    // The bytes written.
    Extensible<unsigned char, 64>& getWriteBuffer() { return _writeBuffer; }
    const Extensible<unsigned char, 64>& getWriteBuffer() const { return _writeBuffer; }

private:
    // The read position is the view's start (Stream.h); the view ends at the block's end.
    const unsigned char* _pReadBuffer;
    Extensible<unsigned char, 64> _writeBuffer;
};

} // namespace morvane
