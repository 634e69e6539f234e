/*
 * Copies a C string into a fixed buffer with one loop shared by both public functions: it measures
 * the next character, picks the bytes that stand for it and stops before a piece that does not
 * fit.
 */
#include "ui/race/HudText.h"

#include <cstdint>
#include <cstring>

namespace hud {

namespace {

bool isLeadByte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool isTrailByte(uint8_t c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The bytes of the character at s. A lead byte without a valid trail byte counts alone, so a
// `$` behind it is still escaped.
size_t charLength(const char* s)
{
    // The terminator is no trail byte, so a lead byte at the very end counts as one and the loop
    // still meets the terminator.
    return isLeadByte(uint8_t(s[0])) && isTrailByte(uint8_t(s[1])) ? 2 : 1;
}

long write(char* dst, size_t capacity, const char* src, bool escape)
{
    if (capacity == 0)
        return -1;
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    size_t out = 0;
    for (const char* s = src; *s != '\0';) {
        const size_t length = charLength(s);
        const char* piece = s;
        size_t pieceLength = length;
        if (escape && length == 1 && *s == '$') {
            piece = "$$";
            pieceLength = 2;
        } else if (escape && length == 1 && *s == '\x1A') {
            piece = "$U[1A]";
            pieceLength = 6;
        }
        // The 1 is the terminator's place: escaping "ab$" into 4 bytes would need 2 + 2 + 1 = 5,
        // so "ab" is kept and -1 returned.
        if (out + pieceLength + 1 > capacity) {
            dst[out] = '\0';
            return -1;
        }
        std::memcpy(dst + out, piece, pieceLength);
        out += pieceLength;
        s += length;
    }
    dst[out] = '\0';
    return long(out);
}

} // namespace

long escapeMarkup(char* dst, size_t capacity, const char* src)
{
    return write(dst, capacity, src, true);
}

long copyWhole(char* dst, size_t capacity, const char* src)
{
    return write(dst, capacity, src, false);
}

} // namespace hud
