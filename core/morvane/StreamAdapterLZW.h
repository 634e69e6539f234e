#pragma once
// Stream adapter that compresses what is written to it with LZW into its target and
// decompresses what is read through it: the 4-byte header "YS" 2 0, then the code stream of
// LzwEncoder/LzwDecoder. Set-up: construct, initialize, attach(target, true), then
// initializeRead or initializeWrite (initializeRead may also come before attach).
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: a code
// stream that is corrupt or ends inside a code, a target that took fewer bytes than given, a
// write after the code stream was ended, or tables that could not be allocated.
#include "core/morvane/LzwDecoder.h"
#include "core/morvane/LzwEncoder.h"
#include "core/morvane/StreamAdapter.h"

namespace morvane {

class StreamAdapterLZW : public StreamAdapter {
public:
    // Header bytes: "YS" and the format number.
    static constexpr unsigned char kMAGIC_0 = 0x59;
    static constexpr unsigned char kMAGIC_1 = 0x53;
    static constexpr unsigned char kFORMAT = 2;
    static constexpr unsigned kHEADER_SIZE = 4;

    StreamAdapterLZW();
    // Ends a written code stream, frees the tables, then lets go of the target.
    ~StreamAdapterLZW() override;

    bool isAvailable() const override;
    // In read mode false while decoded or buffered bytes remain.
    bool isTerminated() const override;
    STREAM_STATE getStreamState() const override;
    unsigned _read(unsigned char* buffer, unsigned count) override;
    // Returns the compressed bytes passed to the target during this call.
    unsigned _write(const unsigned char* data, unsigned count) override;
    // In write mode ends the code stream (once) and flushes the target.
    void _flush() override;

    // Writes the header to a writable target, reads and checks it on a readable one.
    void attach(Stream* target, bool owns) override;

    // Frees the tables, then prepares the direction of the attached target (none: nothing).
    void initialize(STREAM_MODE mode);
    void initializeRead();
    void initializeWrite();
    void terminate();
    void terminateRead();
    void terminateWrite();

    // Why the adapter failed, when it did: the decoder's status in read mode.
    LzwDecoder::STATUS getDecoderStatus() const { return _decoder.getStatus(); }

private:
    bool allocateBuffer();
    void freeBuffer();
    bool passBuffered(unsigned* passed);
    bool isFailed() const;

    LzwDecoder _decoder;
    LzwEncoder _encoder;
    // Read mode: bytes taken from the target ahead of the decoder. Write mode: compressed bytes
    // not yet passed to the target.
    unsigned char* _pBuffer;
    unsigned _bufferStart;
    unsigned _bufferEnd;
    STREAM_MODE _direction; // set by initializeRead / initializeWrite
    bool _bEnded;           // the written code stream has been ended
    bool _bFailed;
};

} // namespace morvane
