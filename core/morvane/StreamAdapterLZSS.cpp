#include "core/morvane/StreamAdapterLZSS.h"

namespace morvane {

StreamAdapterLZSS::StreamAdapterLZSS() : CodecStreamAdapter(kFORMAT)
{
}

StreamAdapterLZSS::~StreamAdapterLZSS()
{
    flush();
    terminate();
}

void StreamAdapterLZSS::initialize(STREAM_MODE mode)
{
    // The buffers of a direction are allocated when it is chosen, so mode 0 allocates nothing.
    if (mode == STREAM_MODE_READ) {
        initializeRead();
    } else if (mode == STREAM_MODE_WRITE) {
        initializeWrite();
    }
}

void StreamAdapterLZSS::terminate()
{
    releaseAll();
}

void StreamAdapterLZSS::startDecoder()
{
    if (_decoder.allocate()) {
        _decoder.reset();
    }
}

void StreamAdapterLZSS::releaseDecoder()
{
    _decoder.release();
}

bool StreamAdapterLZSS::isDecoderFailed() const
{
    return _decoder.isFailed();
}

bool StreamAdapterLZSS::hasDecodableData() const
{
    return _decoder.hasDecodableData();
}

unsigned StreamAdapterLZSS::decode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                                   unsigned char* output, unsigned count)
{
    return _decoder.decode(input, inputSize, consumed, output, count);
}

void StreamAdapterLZSS::endOfInput(unsigned leftover)
{
    _decoder.endOfInput(leftover);
}

bool StreamAdapterLZSS::startEncoder()
{
    if (!_encoder.allocate()) {
        return false;
    }
    _encoder.reset();
    return true;
}

void StreamAdapterLZSS::releaseEncoder()
{
    _encoder.release();
}

bool StreamAdapterLZSS::isEncoderAllocated() const
{
    return _encoder.isAllocated();
}

unsigned StreamAdapterLZSS::encode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                                   unsigned char* output, unsigned capacity)
{
    return _encoder.encode(input, inputSize, consumed, output, capacity);
}

bool StreamAdapterLZSS::finishEncoder(unsigned char* output, unsigned capacity, unsigned* written)
{
    return _encoder.finish(output, capacity, written);
}

} // namespace morvane
