/*
 * Turns the text of database tables into bounded fields and numbers. The scalar readers give 0 for
 * a null text, and the list readers report no entries. Integers are parsed in 64 bits first and
 * narrowed afterwards, while toBits keeps the low 32 bits instead of clamping.
 */
#include "player/database/DatabaseText.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace dbtext {
namespace {

// The bytes between the two ranges (0xA0-0xDF) are single-byte in Shift-JIS, half-width katakana
// among them, so they must not pair with what follows.
bool isSjisLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

int32_t clampLong(long long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace

void copyCut(char* field, size_t size, const char* src)
{
    if (!field || size == 0)
        return;
    size_t length = 0;
    if (src) {
        const size_t limit = size - 1;
        // Walk whole characters so that the cut lands between two of them.
        while (length < limit && src[length] != '\0') {
            const unsigned char b = static_cast<unsigned char>(src[length]);
            // A lead byte right before the terminator counts as one byte wide, so the walk cannot
            // step over the end of src.
            const size_t width = isSjisLead(b) && src[length + 1] != '\0' ? 2 : 1;
            // With a 4-byte field the limit is 3: after one two-byte character, a second would
            // need 4, so the copy stops at 2 bytes.
            if (length + width > limit)
                break;
            length += width;
        }
        std::memcpy(field, src, length);
    }
    field[length] = '\0';
}

int32_t toInt(const char* text, bool autoBase)
{
    if (!text)
        return 0;
    // strtoll saturates at its own range, far beyond 32 bits; the clamp does the rest.
    return clampLong(std::strtoll(text, nullptr, autoBase ? 0 : 10));
}

uint32_t toBits(const char* text)
{
    if (!text)
        return 0;
    // strtoull takes a leading '-' as the negation of the unsigned value: "-1" is all bits set.
    return uint32_t(std::strtoull(text, nullptr, 0));
}

float toReal(const char* text)
{
    if (!text)
        return 0.0f;
    return std::strtof(text, nullptr);
}

int toIntList(const char* text, int32_t* out, int count)
{
    int found = 0;
    const char* at = text;
    while (at && found < count) {
        char* end = nullptr;
        const long long value = std::strtoll(at, &end, 10);
        // No number at this place ends the list, so "1,,3" gives one entry, not three.
        if (end == at)
            break;
        out[found++] = clampLong(value);
        // Text between a number and the next comma is skipped: "5x,7" gives 5 and 7.
        at = std::strchr(end, ',');
        if (at)
            ++at;
    }
    return found;
}

int toRealList(const char* text, float* out, int count)
{
    int found = 0;
    const char* at = text;
    while (at && found < count) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at)
            break;
        out[found++] = value;
        at = std::strchr(end, ',');
        if (at)
            ++at;
    }
    return found;
}

int32_t toSeconds(const char* text)
{
    if (!text)
        return 0;
    long long total = 0;
    long long number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            number = number * 10 + (*p - '0');
            // Clamping after each digit keeps the next multiplication by 10 far inside 64 bits,
            // however long the digit run is.
            if (number > INT32_MAX)
                number = INT32_MAX;
        } else if (*p == ':') {
            total += 60 * number;
            if (total > INT32_MAX)
                total = INT32_MAX;
            number = 0;
        }
    }
    // The digits after the last ':' count as seconds: "1:30" gives 60 + 30 = 90.
    return clampLong(total + number);
}

} // namespace dbtext
