#pragma once
// Formatting of the test menu's lines without handing any text to printf as its format. The
// menu's captions double as formats (a label with "%d", a line format "%-20s   %3s"); this reads
// such a format itself, accepts only flags "-0 +#", a width and a precision of at most two digits
// each, a length modifier l or ll (ignored: integers are carried as long long) and the
// conversions d i u x X c s, takes one argument per conversion in order, and copies anything
// else (a stray '%', an argument of the wrong kind or none left) as it stands, so a caption from
// a record or a packet can never read arguments that are not there.
#include <cstddef>
#include <cstdint>

struct TclFormatArg
{
    enum Kind : uint8_t { INTEGER, TEXT };
    Kind kind;
    long long integer;
    const char* text; // null shows "(null)"

    TclFormatArg(long long value) : kind(INTEGER), integer(value), text(nullptr) {}
    TclFormatArg(int value) : kind(INTEGER), integer(value), text(nullptr) {}
    TclFormatArg(long value) : kind(INTEGER), integer(value), text(nullptr) {}
    TclFormatArg(unsigned value) : kind(INTEGER), integer(value), text(nullptr) {}
    TclFormatArg(unsigned long value)
        : kind(INTEGER), integer(static_cast<long long>(value)), text(nullptr)
    {}
    TclFormatArg(const char* value) : kind(TEXT), integer(0), text(value) {}
};

// Writes the formatted text into `out` (cut to size - 1 characters, always terminated) and
// returns its length. A null format writes "(null)".
size_t TclFormat(char* out, size_t size, const char* format, const TclFormatArg* args,
                 size_t count);

inline size_t TclFormat(char* out, size_t size, const char* format)
{
    return TclFormat(out, size, format, nullptr, 0);
}
inline size_t TclFormat(char* out, size_t size, const char* format, TclFormatArg a)
{
    return TclFormat(out, size, format, &a, 1);
}
inline size_t TclFormat(char* out, size_t size, const char* format, TclFormatArg a, TclFormatArg b)
{
    const TclFormatArg args[] = {a, b};
    return TclFormat(out, size, format, args, 2);
}
inline size_t TclFormat(char* out, size_t size, const char* format, TclFormatArg a, TclFormatArg b,
                        TclFormatArg c)
{
    const TclFormatArg args[] = {a, b, c};
    return TclFormat(out, size, format, args, 3);
}
inline size_t TclFormat(char* out, size_t size, const char* format, TclFormatArg a, TclFormatArg b,
                        TclFormatArg c, TclFormatArg d)
{
    const TclFormatArg args[] = {a, b, c, d};
    return TclFormat(out, size, format, args, 4);
}
