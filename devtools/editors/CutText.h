#pragma once
// Texts of the tools' labels, titles and report lines: formatted into a fixed buffer and cut to
// fit, never overflowing; the result tells whether the text was cut.
#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace cuttext {

__attribute__((format(printf, 3, 4))) inline bool format(char* out, size_t size,
                                                         const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(out, size, pattern, args);
    va_end(args);
    return n < 0 || size_t(n) >= size;
}

} // namespace cuttext
