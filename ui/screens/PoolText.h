#pragma once
// A text of the card and coin message pool (cabinet/MessagePool.h) formatted with its values in
// a buffer of Size bytes and turned into the Shift-JIS the layouts draw; " " when the pool lacks
// the entry or the result does not convert. Longer results are cut to the buffer.
#include <cstddef>
#include <cstdio>
#include <string>

#include "cabinet/MessagePool.h"
#include "carmodel/spec/ShiftJisText.h"

namespace pool_text {

template <size_t Size, class... T>
std::string format(long entry, T... values)
{
    const char* pattern = getTextFromPool(entry);
    if (!pattern)
        return " ";
    char utf8[Size];
    // The pool is a fixed table of ours whose conversions match the arguments its callers give.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(utf8, sizeof utf8, pattern, values...);
#pragma GCC diagnostic pop
    char sjis[Size];
    if (shiftjis::fromUtf8(sjis, int(sizeof sjis), utf8) < 0)
        return " ";
    return sjis;
}

} // namespace pool_text
