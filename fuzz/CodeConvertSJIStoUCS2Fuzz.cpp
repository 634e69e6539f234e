// Fuzz target: Shift-JIS to UCS-2 with a capacity; the input layout and the checks are in
// CodeConvertFuzzCommon.h.
#include "fuzz/CodeConvertFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > codefuzz::kINPUT_LIMIT)
        return 0;
    codefuzz::checkCapacity(sarith::CodeUtils::convertStrSJIStoUCS2,
                            codefuzz::byteSource(data + 1, size - 1), data[0] + 1, 1);
    return 0;
}
