#pragma once
// A text field of a stored or received record, which need not be terminated when the text fills
// it, copied into a buffer one byte longer and terminated there.
#include <cstddef>
#include <cstring>

template <size_t N, size_t M>
void copyRecordText(char (&out)[N], const char (&field)[M])
{
    static_assert(N == M + 1, "room for the terminator");
    std::memcpy(out, field, M);
    out[M] = '\0';
}
