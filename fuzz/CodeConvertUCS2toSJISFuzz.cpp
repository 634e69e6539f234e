// Fuzz target: UCS-2 to Shift-JIS with a capacity; the input layout and the checks are in
// CodeConvertFuzzCommon.h.
#include "fuzz/CodeConvertFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > codefuzz::kINPUT_LIMIT)
        return 0;
    codefuzz::checkCapacity(sarith::CodeUtils::convertStrUCS2toSJIS,
                            codefuzz::unitSource(data + 1, size - 1, true), data[0] + 1, 2);
    return 0;
}
