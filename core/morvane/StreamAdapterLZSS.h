#pragma once
// Stream adapter that compresses what is written to it with LZSS into its target and
// decompresses what is read through it: the 4-byte header "YS" 1 0, then the groups of
// LzssEncoder/LzssDecoder. Set-up: construct, initialize(0), attach(target, true), then
// initializeWrite or initializeRead.
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: data
// that ends inside a group, a target that took fewer bytes than given, a write after the data
// was ended, or buffers that could not be allocated.
#include "core/morvane/CodecStreamAdapter.h"
#include "core/morvane/LzssDecoder.h"
#include "core/morvane/LzssEncoder.h"

namespace morvane {

class StreamAdapterLZSS : public CodecStreamAdapter {
public:
    static constexpr unsigned char kFORMAT = 1;

    StreamAdapterLZSS();
    // Ends written data, frees the buffers, then lets go of the target.
    ~StreamAdapterLZSS() override;

    // Mode 1 continues as initializeRead, mode 2 as initializeWrite, others do nothing.
    void initialize(STREAM_MODE mode);
    // Frees every buffer; terminateWrite frees the encoder's only.
    void terminate();

    LzssDecoder::STATUS getDecoderStatus() const { return _decoder.getStatus(); }

private:
    void startDecoder() override;
    void releaseDecoder() override;
    bool isDecoderFailed() const override;
    bool hasDecodableData() const override;
    unsigned decode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                    unsigned char* output, unsigned count) override;
    void endOfInput(unsigned leftover) override;
    bool startEncoder() override;
    void releaseEncoder() override;
    bool isEncoderAllocated() const override;
    unsigned encode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                    unsigned char* output, unsigned capacity) override;
    bool finishEncoder(unsigned char* output, unsigned capacity, unsigned* written) override;

    LzssDecoder _decoder;
    LzssEncoder _encoder;
};

} // namespace morvane
