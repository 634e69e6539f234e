// Fuzz target: Shift-JIS to EUC-JP with a capacity (plane 2 takes SS3 and two bytes, counted
// apart); the input layout and the checks are in CodeConvertFuzzCommon.h.
#include "fuzz/CodeConvertFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > codefuzz::kINPUT_LIMIT)
        return 0;
    codefuzz::checkCapacity(sarith::CodeUtils::convertStrSJIStoEUC,
                            codefuzz::byteSource(data + 1, size - 1), data[0] + 1, 2);
    return 0;
}
