#pragma once
// Stream adapter over a stepwise codec: compresses what is written to it into its target and
// decompresses what is read through it, behind the 4-byte header "YS", format number, 0. It
// holds what every such adapter shares (the buffer between codec and target, the header, the
// direction, the failure state); CodecStreamAdapterFor binds a codec to the hooks below.
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: a
// failed decoder, a target that took fewer bytes than given, a write after the data was ended,
// or buffers that could not be allocated.
#include "core/morvane/StreamAdapter.h"

namespace morvane {

class CodecStreamAdapter : public StreamAdapter
{
public:
    // Header bytes: "YS" and the subclass's format number; the fourth byte is not looked at.
    static constexpr unsigned char kMAGIC_0 = 0x59;
    static constexpr unsigned char kMAGIC_1 = 0x53;
    static constexpr unsigned kHEADER_SIZE = 4;

    // Frees the buffer. A subclass ends written data (flush) and frees its codec first, as the
    // codec hooks are gone by the time this runs.
    ~CodecStreamAdapter() override;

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

    void initializeRead();
    void initializeWrite();
    // Frees the encoder, and the buffer when writing.
    void terminateWrite();

protected:
    explicit CodecStreamAdapter(unsigned char format);

    // Frees the decoder, and the buffer when reading.
    void terminateRead();
    // Frees the codec and the buffer; no direction is left.
    void releaseAll();

private:
    // The codec. A decoder that could not get its memory reports itself failed.
    virtual void startDecoder() = 0; // allocate, then reset when allocated
    virtual void releaseDecoder() = 0;
    virtual bool isDecoderFailed() const = 0;
    virtual bool hasDecodableData() const = 0;
    virtual unsigned decode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                            unsigned char* output, unsigned count) = 0;
    // The same, where the `history` bytes just before `output` are what this read delivered
    // before, intact; a codec that can copy from them does.
    virtual unsigned decodeAfter(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                                 unsigned char* output, unsigned count, unsigned history) = 0;
    // No more input follows; `leftover` bytes were not taken by the last decode.
    virtual void endOfInput(unsigned leftover) = 0;
    // Allocates and resets the encoder; false when the heap is short.
    virtual bool startEncoder() = 0;
    virtual void releaseEncoder() = 0;
    virtual bool isEncoderAllocated() const = 0;
    virtual unsigned encode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                            unsigned char* output, unsigned capacity) = 0;
    // Ends the data into `output`; true once everything is written, else called again with
    // fresh room.
    virtual bool finishEncoder(unsigned char* output, unsigned capacity, unsigned* written) = 0;

    bool allocateBuffer();
    void freeBuffer();
    void leaveDirection(STREAM_MODE direction);
    bool passBuffered(unsigned* passed);
    bool isFailed() const;

    // Read mode: bytes taken from the target ahead of the decoder. Write mode: compressed bytes
    // not yet passed to the target.
    unsigned char* _pBuffer;
    unsigned _bufferStart;
    unsigned _bufferEnd;
    STREAM_MODE _direction; // set by initializeRead / initializeWrite
    bool _bEnded;           // the written data has been ended
    bool _bFailed;
    const unsigned char _format;
};

} // namespace morvane
