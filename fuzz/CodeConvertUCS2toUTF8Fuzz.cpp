// Fuzz target: the UTF-8 encoder over exactly the input's units after the control byte (the
// destination size); what it writes is a prefix of a roomy run, which decodes back to the
// units. The input layout is in CodeConvertFuzzCommon.h.
#include "fuzz/CodeConvertFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > codefuzz::kINPUT_LIMIT)
        return 0;
    using namespace codefuzz;
    const std::vector<uint16_t> units = unitSource(data + 1, size - 1, false);
    const std::vector<uint8_t> utf8 = encodeUtf8(units, data[0]);
    const std::vector<uint8_t> roomy = encodeUtf8(units, uint32_t(4 * units.size() + 8));
    check(isPrefix(utf8, roomy));
    check(decodeUtf8(roomy.data(), roomy.size(), uint32_t(2 * roomy.size() + 8))
          == encodable(units));
    return 0;
}
