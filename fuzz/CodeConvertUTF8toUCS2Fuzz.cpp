// Fuzz target: the UTF-8 decoder over exactly the input's bytes after the control byte (the
// destination size); what it writes is a prefix of a roomy run, and the roomy run encodes and
// decodes back to itself. The input layout is in CodeConvertFuzzCommon.h.
#include "fuzz/CodeConvertFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > codefuzz::kINPUT_LIMIT)
        return 0;
    using namespace codefuzz;
    const std::vector<uint16_t> units = decodeUtf8(data + 1, size - 1, data[0]);
    const std::vector<uint16_t> roomy = decodeUtf8(data + 1, size - 1, uint32_t(2 * size + 8));
    check(isPrefix(units, roomy));
    const std::vector<uint8_t> utf8 = encodeUtf8(roomy, uint32_t(4 * roomy.size() + 8));
    check(decodeUtf8(utf8.data(), utf8.size(), uint32_t(2 * utf8.size() + 8)) == encodable(roomy));
    return 0;
}
