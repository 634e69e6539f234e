// Fuzz target: the LZSS stream adapter reading a compressed stream (header included) from a
// memory stream; the checks are in LzDecodeFuzzCommon.h.
#include "core/morvane/StreamAdapterLZSS.h"
#include "fuzz/LzDecodeFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return lzfuzz::run(
        []() -> morvane::CodecStreamAdapter* { return new morvane::StreamAdapterLZSS; }, data,
        size);
}
