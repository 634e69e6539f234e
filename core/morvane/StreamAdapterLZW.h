#pragma once
// Stream adapter that compresses what is written to it with LZW into its target and
// decompresses what is read through it: the 4-byte header "YS" 2 0, then the code stream of
// LzwEncoder/LzwDecoder. Set-up: construct, initialize, attach(target, true), then
// initializeRead or initializeWrite (initializeRead may also come before attach).
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: a code
// stream that is corrupt or ends inside a code, a target that took fewer bytes than given, a
// write after the code stream was ended, or tables that could not be allocated.
#include "core/morvane/CodecStreamAdapter.h"
#include "core/morvane/LzwDecoder.h"
#include "core/morvane/LzwEncoder.h"

namespace morvane {

class StreamAdapterLZW : public CodecStreamAdapter {
public:
    static constexpr unsigned char kFORMAT = 2;

    StreamAdapterLZW();
    // Ends a written code stream, frees the tables, then lets go of the target.
    ~StreamAdapterLZW() override;

    // Frees the tables, then prepares the direction of the attached target (none: nothing).
    void initialize(STREAM_MODE mode);
    // Frees what the direction of the attached target uses.
    void terminate();
    using CodecStreamAdapter::terminateRead;

    // Why the adapter failed, when it did: the decoder's status in read mode.
    LzwDecoder::STATUS getDecoderStatus() const { return _decoder.getStatus(); }

private:
    void startDecoder() override;
    void releaseDecoder() override;
    bool isDecoderFailed() const override;
    bool hasDecodableData() const override;
    unsigned decode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                    unsigned char* output, unsigned count) override;
    unsigned decodeAfter(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                         unsigned char* output, unsigned count, unsigned history) override;
    void endOfInput(unsigned leftover) override;
    bool startEncoder() override;
    void releaseEncoder() override;
    bool isEncoderAllocated() const override;
    unsigned encode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                    unsigned char* output, unsigned capacity) override;
    bool finishEncoder(unsigned char* output, unsigned capacity, unsigned* written) override;

    LzwDecoder _decoder;
    LzwEncoder _encoder;
};

} // namespace morvane
