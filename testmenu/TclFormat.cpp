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
    void appendChar(char c) { append(&c, 1); }
    void appendFill(char c, size_t count)
    {
        if (size == 0)
            return;
        const size_t room = size - 1 - length;
        const size_t taken = count < room ? count : room;
        std::memset(out + length, c, taken);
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

// The parts of an accepted conversion ("%", flags, width, [. precision]) that matter here.
struct Spec
{
    bool left = false;  // '-'
    bool zero = false;  // '0'
    bool other = false; // ' ', '+' or '#'
    int width = 0;
    int precision = -1; // none
    bool simpleText = false;
    bool simpleInteger = false;
};

int parseNumber(const char*& p, const char* end)
{
    int value = 0;
    while (p < end && isDigit(*p))
        value = value * 10 + (*p++ - '0');
    return value;
}

// `begin` follows the '%', `end` is the conversion character; the text was checked already.
Spec readSpec(const char* begin, const char* end)
{
    Spec spec;
    const char* p = begin;
    for (; p < end && isFlag(*p); ++p) {
        spec.left |= *p == '-';
        spec.zero |= *p == '0';
        spec.other |= *p == ' ' || *p == '+' || *p == '#';
    }
    spec.width = parseNumber(p, end);
    if (p < end && *p == '.') {
        ++p;
        spec.precision = parseNumber(p, end);
    }
    spec.simpleText = !spec.zero && !spec.other;
    spec.simpleInteger = !spec.other && spec.precision < 0;
    return spec;
}

// As "%<spec>s" into a buffer of kCONVERTED_SIZE, then appended.
void putText(Output& output, const Spec& spec, const char* text)
{
    size_t length = spec.precision >= 0 ? strnlen(text, size_t(spec.precision)) : std::strlen(text);
    const size_t width = size_t(spec.width);
    const size_t padding = width > length ? width - length : 0;
    // The converted text is cut where the conversion buffer would have cut it.
    const size_t limit = kCONVERTED_SIZE - 1;
    if (spec.left) {
        if (length > limit)
            length = limit;
        output.append(text, length);
        output.appendFill(' ', padding < limit - length ? padding : limit - length);
    } else {
        const size_t fill = padding < limit ? padding : limit;
        output.appendFill(' ', fill);
        const size_t rest = limit - fill;
        output.append(text, length < rest ? length : rest);
    }
}

// As "%<spec>ll<conversion>" (d, i, u, x or X; no precision, no ' ', '+' or '#').
void putInteger(Output& output, const Spec& spec, char conversion, long long value)
{
    char digits[24];
    size_t count = 0;
    bool negative = false;
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if ((conversion == 'd' || conversion == 'i') && value < 0) {
        negative = true;
        magnitude = 0ull - magnitude;
    }
    if (conversion == 'x' || conversion == 'X') {
        const char* const hex = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        do {
            digits[count++] = hex[magnitude & 0xFu];
            magnitude >>= 4;
        } while (magnitude != 0);
    } else {
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    const size_t length = count + (negative ? 1 : 0);
    const size_t width = size_t(spec.width);
    const size_t padding = width > length ? width - length : 0;
    if (!spec.left && !spec.zero)
        output.appendFill(' ', padding);
    if (negative)
        output.appendChar('-');
    if (!spec.left && spec.zero)
        output.appendFill('0', padding);
    char reversed[24];
    for (size_t i = 0; i < count; ++i)
        reversed[i] = digits[count - 1 - i];
    output.append(reversed, count);
    if (spec.left)
        output.appendFill(' ', padding);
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
        // A length modifier ("%lu", "%lld") changes nothing here: integers are long long.
        const char* modifier = p;
        while (*p == 'l' && p - modifier < 2)
            ++p;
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
        // The common shapes (only '-' or '0' flags, a width, a precision only on texts) are put
        // by hand, exactly as the C library would; anything else goes through it.
        Spec spec = readSpec(start + 1, modifier);
        if (text) {
            if (spec.simpleText) {
                putText(output, spec, arg->text ? arg->text : "(null)");
                ++p;
                continue;
            }
        } else if (conversion == 'c') {
            if (char(arg->integer) != '\0')
                output.appendChar(char(arg->integer));
            ++p;
            continue;
        } else if (spec.simpleInteger) {
            putInteger(output, spec, conversion, arg->integer);
            ++p;
            continue;
        }
        // The conversion was checked character by character above, so it is a fixed, short
        // format of ours (at most "%-0 +#99.99d" plus the length modifier).
        char conversionText[24];
        const size_t conversionLength = size_t(modifier - start);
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
            conversionText[conversionLength + 2] = conversion;
            conversionText[conversionLength + 3] = '\0';
            std::snprintf(converted, sizeof(converted), conversionText, arg->integer);
#pragma GCC diagnostic pop
        }
        output.append(converted, std::strlen(converted));
        ++p;
    }
    return output.length;
}
