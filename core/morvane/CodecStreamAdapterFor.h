#pragma once
// The codec adapter for one stepwise codec: binds a decoder and an encoder class to the hooks
// of CodecStreamAdapter. Beyond the plain forwarding calls the bodies are compiled once, in
// CodecStreamAdapterFor.cpp, for the codecs instantiated there; each adapter's header declares
// its instantiation extern.
//
// A codec provides: allocate, release, reset, isFailed, getStatus and hasDecodableData on the
// decoder, and decode(input, size, &consumed, output, count), optionally with a sixth argument,
// the intact bytes before output; endOfInput(leftover) or endOfInput(). On the encoder: allocate,
// release, reset, isAllocated, encode(input, size, &consumed, output, capacity), and either
// finish(output, capacity, &written) -> bool, or finish(output) -> bytes for an end that always
// fits an empty buffer.
#include "core/morvane/CodecStreamAdapter.h"

namespace morvane {

template <class Decoder, class Encoder>
class CodecStreamAdapterFor : public CodecStreamAdapter
{
public:
    // Why the adapter failed, when it did: the decoder's status in read mode.
    typename Decoder::STATUS getDecoderStatus() const { return _decoder.getStatus(); }

protected:
    explicit CodecStreamAdapterFor(unsigned char format) : CodecStreamAdapter(format) {}
    // Ends written data and frees the codec and the buffer while the hooks still exist; the base
    // then lets go of the target.
    ~CodecStreamAdapterFor() override;

private:
    void startDecoder() override;
    void releaseDecoder() override { _decoder.release(); }
    bool isDecoderFailed() const override { return _decoder.isFailed(); }
    bool hasDecodableData() const override { return _decoder.hasDecodableData(); }
    unsigned decode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                    unsigned char* output, unsigned count) override
    {
        return _decoder.decode(input, inputSize, consumed, output, count);
    }
    unsigned decodeAfter(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                         unsigned char* output, unsigned count, unsigned history) override;
    void endOfInput(unsigned leftover) override;
    bool startEncoder() override;
    void releaseEncoder() override { _encoder.release(); }
    bool isEncoderAllocated() const override { return _encoder.isAllocated(); }
    unsigned encode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                    unsigned char* output, unsigned capacity) override
    {
        return _encoder.encode(input, inputSize, consumed, output, capacity);
    }
    bool finishEncoder(unsigned char* output, unsigned capacity, unsigned* written) override;

    Decoder _decoder;
    Encoder _encoder;
};

} // namespace morvane
