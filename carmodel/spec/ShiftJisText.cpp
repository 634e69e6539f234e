/*
 * Turns UTF-8 constants and raw record fields into Shift-JIS in a caller's bounded buffer. UTF-8
 * goes through UCS-2 units on the stack, and each unit is checked for a Shift-JIS code before
 * anything is converted into dest. A record field is first tested for being UTF-8 and then takes
 * either that route or a byte-by-byte Shift-JIS scan. Both public converters empty dest before
 * they read the source, so a usable dest holds a terminated text even after a failure.
 */
#include "carmodel/spec/ShiftJisText.h"

#include "text/CodeUtils.h"

#include <cstring>
#include <string>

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
    // The terminator takes a unit too, so at most 255 units of text fit.
    uint16_t units[kUNITS];
    const uint32_t length = uint32_t(std::strlen(utf8)) + 1;
    const uint32_t written =
        sarith::CodeUtils::decodeStrUTF8toUCS2(units, utf8, length, uint32_t(sizeof(units)));
    // A complete conversion ends with the terminator's unit.
    if (written < 2 || (written & 1) != 0 || units[written / 2 - 1] != 0) {
        return -1;
    }
    // The last unit is the terminator and is left out, because its code of 0 would read as a
    // character without one.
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

namespace {

// The bytes of the Shift-JIS character at p: 1 or 2, or 0 when p begins none.
int sjisCharLength(const unsigned char* p)
{
    const unsigned b = p[0];
    if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF))
        return 1;
    if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
        return 0;
    // The text is terminated, so p[1] is at worst the terminator, which fails the range test
    // below.
    const unsigned trail = p[1];
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F)
        return 0;
    return sarith::CodeUtils::convertCharSJIStoUCS2(uint16_t(b << 8 | trail)) != 0 ? 2 : 0;
}

} // namespace

bool isWideUtf8(const char* text)
{
    bool wide = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int n = *p >= 0xC2 && *p <= 0xDF ? 1 : *p >= 0xE0 && *p <= 0xEF ? 2
                      : *p >= 0xF0 && *p <= 0xF4                         ? 3
                                                                         : -1;
        if (n < 0)
            return false;
        // A text that ends inside a character stops here at its terminator, so nothing beyond it
        // is read.
        for (int k = 1; k <= n; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += n + 1;
        wide = true;
    }
    return wide;
}

int fromRecord(char* dest, int capacity, const char* field, int fieldSize)
{
    if (dest == nullptr || capacity <= 0)
        return -1;
    dest[0] = '\0';
    if (field == nullptr || fieldSize <= 0)
        return 0;
    const std::string text(field, strnlen(field, size_t(fieldSize)));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    if (isWideUtf8(text.c_str())) {
        const int n = fromUtf8(dest, capacity, text.c_str());
        if (n >= 0)
            return n;
        // Too long for dest (or a character without a code): the characters before it.
        std::string cut = text;
        // Each round drops one whole character: first its continuation bytes, then its lead. E3 81
        // 82 at the end loses 82 and 81 here and E3 below.
        while (!cut.empty() && fromUtf8(dest, capacity, cut.c_str()) < 0) {
            while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
                cut.pop_back();
            if (!cut.empty())
                cut.pop_back();
        }
        return int(std::strlen(dest));
    }
    int length = 0;
    // The strict comparison keeps a byte for the terminator. With capacity 4 a second two-byte
    // character fails 2 + 2 < 4, so one character remains instead of one and a half.
    for (int n; (n = sjisCharLength(p)) > 0 && length + n < capacity; p += n) {
        std::memcpy(dest + length, p, size_t(n));
        length += n;
    }
    dest[length] = '\0';
    return length;
}

} // namespace shiftjis
