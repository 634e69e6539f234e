#include "core/morvane/CodecStreamAdapterFor.h"

#include "core/morvane/LzssDecoder.h"
#include "core/morvane/LzssEncoder.h"
#include "core/morvane/LzwDecoder.h"
#include "core/morvane/LzwEncoder.h"

namespace morvane {

template <class Decoder, class Encoder>
CodecStreamAdapterFor<Decoder, Encoder>::~CodecStreamAdapterFor()
{
    flush();
    releaseAll();
}

template <class Decoder, class Encoder>
void CodecStreamAdapterFor<Decoder, Encoder>::startDecoder()
{
    if (_decoder.allocate()) {
        _decoder.reset();
    }
}

template <class Decoder, class Encoder>
unsigned
CodecStreamAdapterFor<Decoder, Encoder>::decodeAfter(const unsigned char* input, unsigned inputSize,
                                                     unsigned* consumed, unsigned char* output,
                                                     unsigned count, unsigned history)
{
    if constexpr (requires(Decoder & d) {
                      d.decode(input, inputSize, consumed, output, count, history);
                  }) {
        return _decoder.decode(input, inputSize, consumed, output, count, history);
    } else {
        return _decoder.decode(input, inputSize, consumed, output, count);
    }
}

template <class Decoder, class Encoder>
void CodecStreamAdapterFor<Decoder, Encoder>::endOfInput(unsigned leftover)
{
    if constexpr (requires(Decoder & d) { d.endOfInput(leftover); }) {
        _decoder.endOfInput(leftover);
    } else {
        // A decoder without the count takes every byte it is given: nothing is ever left over.
        _decoder.endOfInput();
    }
}

template <class Decoder, class Encoder>
bool CodecStreamAdapterFor<Decoder, Encoder>::startEncoder()
{
    if (!_encoder.allocate()) {
        return false;
    }
    _encoder.reset();
    return true;
}

template <class Decoder, class Encoder>
bool CodecStreamAdapterFor<Decoder, Encoder>::finishEncoder(unsigned char* output,
                                                            unsigned capacity, unsigned* written)
{
    if constexpr (requires(Encoder & e) { e.finish(output, capacity, written); }) {
        return _encoder.finish(output, capacity, written);
    } else {
        // The whole end fits the empty buffer it is written to.
        *written = _encoder.finish(output);
        return true;
    }
}

template class CodecStreamAdapterFor<LzssDecoder, LzssEncoder>;
template class CodecStreamAdapterFor<LzwDecoder, LzwEncoder>;

} // namespace morvane
