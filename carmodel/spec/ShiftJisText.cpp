#include "carmodel/spec/ShiftJisText.h"

#include "text/CodeUtils.h"

#include <cstring>

namespace shiftjis {

int fromUtf8(char* dest, int capacity, const char* utf8)
{
    if (dest == nullptr || capacity <= 0) {
        return -1;
    }
    dest[0] = '\0';
    if (utf8 == nullptr) {
        return 0;
    }
    // Constants are short; a bounded work buffer keeps this free of allocation.
    constexpr int kUNITS = 256;
    uint16_t units[kUNITS];
    const uint32_t length = uint32_t(std::strlen(utf8)) + 1;
    const uint32_t written =
        sarith::CodeUtils::decodeStrUTF8toUCS2(units, utf8, length, uint32_t(sizeof(units)));
    // A complete conversion ends with the terminator's unit.
    if (written < 2 || (written & 1) != 0 || units[written / 2 - 1] != 0) {
        return -1;
    }
    for (uint32_t i = 0; i + 1 < written / 2; ++i) {
        if (sarith::CodeUtils::convertCharUCS2toSJIS(units[i]) == 0) {
            dest[0] = '\0';
            return -1;
        }
    }
    const int n = sarith::CodeUtils::convertStrUCS2toSJIS(dest, units, capacity);
    if (n < 0) {
        dest[0] = '\0';
    }
    return n;
}

} // namespace shiftjis
