#pragma once
// Stream adapter that compresses what is written to it with LZSS into its target and
// decompresses what is read through it: the 4-byte header "YS" 1 0, then the groups of
// LzssEncoder/LzssDecoder. Set-up: construct, initialize(0), attach(target, true), then
// initializeWrite or initializeRead.
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: data
// that ends inside a group, a target that took fewer bytes than given, a write after the data
// was ended, or buffers that could not be allocated.
#include "core/morvane/LzssDecoder.h"
#include "core/morvane/LzssEncoder.h"
#include "core/morvane/StreamAdapter.h"

namespace morvane {

class StreamAdapterLZSS : public StreamAdapter {
public:
    static constexpr unsigned char kMAGIC_0 = 0x59;
    static constexpr unsigned char kMAGIC_1 = 0x53;
    static constexpr unsigned char kFORMAT = 1;
    static constexpr unsigned kHEADER_SIZE = 4;

    StreamAdapterLZSS();
    // Ends written data, frees the buffers, then lets go of the target.
    ~StreamAdapterLZSS() override;

    bool isAvailable() const override;
    // In read mode false while decoded or buffered bytes remain.
    bool isTerminated() const override;
    STREAM_STATE getStreamState() const override;
    unsigned _read(unsigned char* buffer, unsigned count) override;
    // Returns the compressed bytes passed to the target during this call.
    unsigned _write(const unsigned char* data, unsigned count) override;
    // In write mode ends the data (once) and flushes the target.
    void _flush() override;

    // Writes the header to a writable target, reads and checks it on a readable one.
    void attach(Stream* target, bool owns) override;

    // Mode 1 continues as initializeRead, mode 2 as initializeWrite, others do nothing.
    void initialize(STREAM_MODE mode);
    void initializeRead();
    void initializeWrite();
    // Frees every buffer; terminateWrite frees the encoder's only.
    void terminate();
    void terminateWrite();

    LzssDecoder::STATUS getDecoderStatus() const { return _decoder.getStatus(); }

private:
    bool allocateBuffer();
    void freeBuffer();
    bool passBuffered(unsigned* passed);
    bool isFailed() const;

    LzssDecoder _decoder;
    LzssEncoder _encoder;
    // Read mode: bytes taken from the target ahead of the decoder. Write mode: compressed bytes
    // not yet passed to the target.
    unsigned char* _pBuffer;
    unsigned _bufferStart;
    unsigned _bufferEnd;
    STREAM_MODE _direction; // set by initializeRead / initializeWrite
    bool _bEnded;           // the written data has been ended
    bool _bFailed;
};

} // namespace morvane
