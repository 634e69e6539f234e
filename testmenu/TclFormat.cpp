#include "testmenu/TclFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// One converted argument; texts longer than this are cut (no menu line is that long).
constexpr size_t kCONVERTED_SIZE = 2048;

// Appends `text` (`count` characters) to the output, cut at the buffer's end.
struct Output
{
    char* out;
    size_t size;
    size_t length = 0;

    void append(const char* text, size_t count)
    {
        if (size == 0)
            return;
        const size_t room = size - 1 - length;
        const size_t taken = count < room ? count : room;
        std::memcpy(out + length, text, taken);
        length += taken;
        out[length] = '\0';
    }
};

bool isFlag(char c)
{
    return c == '-' || c == '0' || c == ' ' || c == '+' || c == '#';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads at most two digits; false when a third follows (refused, copied as it stands).
bool readNumber(const char*& p)
{
    int digits = 0;
    while (isDigit(*p)) {
        if (++digits > 2)
            return false;
        ++p;
    }
    return true;
}

} // namespace

size_t TclFormat(char* out, size_t size, const char* format, const TclFormatArg* args, size_t count)
{
    Output output{out, size};
    if (size == 0)
        return 0;
    out[0] = '\0';
    if (!format) {
        output.append("(null)", 6);
        return output.length;
    }
    size_t next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            const char* run = std::strchr(p, '%');
            const size_t length = run ? size_t(run - p) : std::strlen(p);
            output.append(p, length);
            p += length;
            continue;
        }
        if (p[1] == '%') {
            output.append("%", 1);
            p += 2;
            continue;
        }
        // A conversion we accept: '%' flags width [. precision] conversion.
        const char* start = p++;
        while (isFlag(*p) && p - start <= 5)
            ++p;
        bool ok = readNumber(p);
        if (ok && *p == '.') {
            ++p;
            ok = readNumber(p);
        }
        const char conversion = *p;
        const bool integer = conversion == 'd' || conversion == 'i' || conversion == 'u'
                             || conversion == 'x' || conversion == 'X' || conversion == 'c';
        const bool text = conversion == 's';
        const TclFormatArg* arg = next < count ? &args[next] : nullptr;
        if (!ok || !(integer || text) || !arg || (integer && arg->kind != TclFormatArg::INTEGER)
            || (text && arg->kind != TclFormatArg::TEXT)) {
            // Not ours to read: the '%' stands as text and the scan goes on after it.
            output.append(start, 1);
            p = start + 1;
            continue;
        }
        ++next;
        // The conversion was checked character by character above, so it is a fixed, short
        // format of ours (at most "%-0 +#99.99d" plus the length modifier).
        char conversionText[24];
        const size_t conversionLength = size_t(p - start);
        std::memcpy(conversionText, start, conversionLength);
        char converted[kCONVERTED_SIZE];
        if (text) {
            conversionText[conversionLength] = 's';
            conversionText[conversionLength + 1] = '\0';
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(converted, sizeof(converted), conversionText,
                          arg->text ? arg->text : "(null)");
        } else {
            conversionText[conversionLength] = 'l';
            conversionText[conversionLength + 1] = 'l';
            conversionText[conversionLength + 2] = conversion == 'c' ? 'd' : conversion;
            conversionText[conversionLength + 3] = '\0';
            if (conversion == 'c') {
                converted[0] = char(arg->integer);
                converted[1] = '\0';
            } else {
                std::snprintf(converted, sizeof(converted), conversionText, arg->integer);
            }
#pragma GCC diagnostic pop
        }
        output.append(converted, std::strlen(converted));
        ++p;
    }
    return output.length;
}
