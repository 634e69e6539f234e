/*
 * Splits a number of seconds into days, hours, minutes and seconds, and renders counts and
 * durations as text in the caller's buffer. Each text function hands write a lambda with its own
 * formatting; write deals with the buffer check and the overflow value, and store makes the cut
 * and the return code. The duration texts take their fields from the splitting functions, so both
 * follow the same arithmetic. No state is kept between calls.
 */
#include "testmenu/amCountFormat.h"

#include "testmenu/TclFormat.h"

#include <cstring>

namespace am {

namespace {

// Longer than any bookkeeping line; a longer text is cut here and reported as too long.
constexpr size_t kSCRATCH = 256;

// Copies the formatted text into the caller's buffer and tells whether it fitted.
int store(char* buffer, size_t size, const char* text, size_t length)
{
    // size is at least 1 here, since write turns 0 away; otherwise size - 1 would wrap round. With
    // size 4, a text of 3 characters fits, while one of 4 loses its last character and gives -1.
    const size_t taken = length < size ? length : size - 1;
    std::memcpy(buffer, text, taken);
    buffer[taken] = '\0';
    return length >= size ? -1 : 0;
}

// The shared frame of the text functions: null buffer, empty first, OVERFLOW.
template <typename Format>
int write(char* buffer, size_t size, uint32_t value, Format format)
{
    if (!buffer || size == 0)
        return -1;
    buffer[0] = '\0';
    char text[kSCRATCH];
    size_t length = 0;
    if (value == kCOUNT_OVERFLOW) {
        length = std::strlen("OVERFLOW");
        std::memcpy(text, "OVERFLOW", length + 1);
    } else {
        // The lambda runs only for a real count, so the splitting functions called inside it never
        // meet the overflow value and their result can be ignored.
        length = format(text, sizeof text);
    }
    return store(buffer, size, text, length);
}

} // namespace

int Uint32Second2MS(uint32_t& minutes, uint32_t& seconds, uint32_t value)
{
    if (value == kCOUNT_OVERFLOW) {
        minutes = seconds = 0;
        return -1;
    }
    // Minutes are not limited to 59: 3725 seconds give 62 minutes and 5 seconds.
    minutes = value / 60;
    seconds = value % 60;
    return 0;
}

int Uint32Second2HMS(uint32_t& hours, uint32_t& minutes, uint32_t& seconds, uint32_t value)
{
    if (value == kCOUNT_OVERFLOW) {
        hours = minutes = seconds = 0;
        return -1;
    }
    hours = value / 3600;
    // Whole minutes first, then what is left over full hours: 3725 / 60 is 62, and 62 % 60 gives
    // 2.
    minutes = value / 60 % 60;
    seconds = value % 60;
    return 0;
}

int Uint32Second2DHMS(uint32_t& days, uint32_t& hours, uint32_t& minutes, uint32_t& seconds,
                      uint32_t value)
{
    if (value == kCOUNT_OVERFLOW) {
        days = hours = minutes = seconds = 0;
        return -1;
    }
    days = value / 86400;
    // The same for hours over full days: 90061 seconds hold 25 hours, so this gives 1, beside 1
    // day, 1 minute and 1 second.
    hours = value / 3600 % 24;
    minutes = value / 60 % 60;
    seconds = value % 60;
    return 0;
}

int Uint32Count2Str(char* buffer, size_t size, uint32_t value)
{
    return write(buffer, size, value, [value](char* text, size_t room) {
        return TclFormat(text, room, "%lu", static_cast<unsigned long>(value));
    });
}

int Uint32Second2strMS(char* buffer, size_t size, uint32_t value, const char* format)
{
    return write(buffer, size, value, [value, format](char* text, size_t room) {
        uint32_t m = 0, s = 0;
        Uint32Second2MS(m, s, value);
        // A caller's format receives the minutes, then the seconds, both as unsigned long.
        return TclFormat(text, room, format ? format : "%luM%2luS", static_cast<unsigned long>(m),
                         static_cast<unsigned long>(s));
    });
}

int Uint32Second2strHMS(char* buffer, size_t size, uint32_t value, const char* format)
{
    return write(buffer, size, value, [value, format](char* text, size_t room) {
        uint32_t h = 0, m = 0, s = 0;
        Uint32Second2HMS(h, m, s, value);
        return TclFormat(text, room, format ? format : "%luH%2luM%2luS",
                         static_cast<unsigned long>(h), static_cast<unsigned long>(m),
                         static_cast<unsigned long>(s));
    });
}

int Uint32Second2strDHMS(char* buffer, size_t size, uint32_t value, const char* format)
{
    return write(buffer, size, value, [value, format](char* text, size_t room) {
        uint32_t d = 0, h = 0, m = 0, s = 0;
        Uint32Second2DHMS(d, h, m, s, value);
        return TclFormat(text, room, format ? format : "%4luD%2luH%2luM%2luS",
                         static_cast<unsigned long>(d), static_cast<unsigned long>(h),
                         static_cast<unsigned long>(m), static_cast<unsigned long>(s));
    });
}

} // namespace am
