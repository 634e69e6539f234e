#include "cabinet/cNetConfig.h"

#include <algorithm>
#include <iterator>

void cNetConfig::applySetting(const long* values, int32_t count)
{
    if (!values)
        count = 0;
    count = std::clamp<int32_t>(count, 0, kVALUE_COUNT);
    for (int32_t i = 0; i < kVALUE_COUNT; ++i) {
        // The reply's values are 32-bit words; a wider long from the caller is cut the same way.
        _anValue[i] = i < count ? int32_t(values[i]) : 0;
    }
    const int64_t mode = int64_t(_anValue[0]) - 1;
    _nServerMode = int32_t(std::clamp<int64_t>(mode, 0, kSERVER_MODE_MAX));
    // Only set here: the card purchase sequence clears it when the interim card is done.
    if (_anValue[3] == 1)
        _ucInterimCard = 1;
}

void cNetConfig::setDefaultSetting()
{
    std::fill(std::begin(_anValue), std::end(_anValue), 0);
    _nServerMode = 0;
    _ucInterimCard = 0;
}
