#include "core/morvane/StreamAdapterLZW.h"

namespace morvane {

StreamAdapterLZW::StreamAdapterLZW() : CodecStreamAdapter(kFORMAT)
{
}

StreamAdapterLZW::~StreamAdapterLZW()
{
    flush();
    releaseAll();
}

void StreamAdapterLZW::initialize(STREAM_MODE)
{
    releaseAll();
    if (!_pTarget) {
        return;
    }
    switch (_pTarget->getStreamMode()) {
    case STREAM_MODE_READ:
        initializeRead();
        break;
    case STREAM_MODE_WRITE:
        initializeWrite();
        break;
    default:
        break;
    }
}

void StreamAdapterLZW::terminate()
{
    if (!_pTarget) {
        return;
    }
    if (_pTarget->getStreamMode() == STREAM_MODE_READ) {
        terminateRead();
    } else if (_pTarget->getStreamMode() == STREAM_MODE_WRITE) {
        terminateWrite();
    }
}

void StreamAdapterLZW::startDecoder()
{
    if (_decoder.allocate()) {
        _decoder.reset();
    }
}

void StreamAdapterLZW::releaseDecoder()
{
    _decoder.release();
}

bool StreamAdapterLZW::isDecoderFailed() const
{
    return _decoder.isFailed();
}

bool StreamAdapterLZW::hasDecodableData() const
{
    return _decoder.hasDecodableData();
}

unsigned StreamAdapterLZW::decode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                                  unsigned char* output, unsigned count)
{
    return _decoder.decode(input, inputSize, consumed, output, count);
}

unsigned StreamAdapterLZW::decodeAfter(const unsigned char* input, unsigned inputSize,
                                       unsigned* consumed, unsigned char* output, unsigned count,
                                       unsigned history)
{
    return _decoder.decode(input, inputSize, consumed, output, count, history);
}

void StreamAdapterLZW::endOfInput(unsigned)
{
    // The decoder takes every byte it is given, so nothing is ever left over.
    _decoder.endOfInput();
}

bool StreamAdapterLZW::startEncoder()
{
    if (!_encoder.allocate()) {
        return false;
    }
    _encoder.reset();
    return true;
}

void StreamAdapterLZW::releaseEncoder()
{
    _encoder.release();
}

bool StreamAdapterLZW::isEncoderAllocated() const
{
    return _encoder.isAllocated();
}

unsigned StreamAdapterLZW::encode(const unsigned char* input, unsigned inputSize, unsigned* consumed,
                                  unsigned char* output, unsigned capacity)
{
    return _encoder.encode(input, inputSize, consumed, output, capacity);
}

bool StreamAdapterLZW::finishEncoder(unsigned char* output, unsigned, unsigned* written)
{
    // The whole end fits the empty buffer it is written to (kFINISH_BYTES).
    *written = _encoder.finish(output);
    return true;
}

} // namespace morvane
