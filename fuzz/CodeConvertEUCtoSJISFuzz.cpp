// Fuzz target: EUC-JP to Shift-JIS with a capacity, SS2 and SS3 sequences cut anywhere; the
// input layout and the checks are in CodeConvertFuzzCommon.h.
#include "fuzz/CodeConvertFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > codefuzz::kINPUT_LIMIT)
        return 0;
    codefuzz::checkCapacity(sarith::CodeUtils::convertStrEUCtoSJIS,
                            codefuzz::byteSource(data + 1, size - 1), data[0] + 1, 2);
    return 0;
}
