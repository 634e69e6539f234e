#pragma once
// A table of texts written in UTF-8 and shown in Shift-JIS: each converted once, when the table
// is made (a function-local static at its first use), into a copy the table owns. A text without
// a Shift-JIS form stays empty.
#include <cstddef>
#include <cstring>
#include <string>

#include "carmodel/spec/ShiftJisText.h"

// The first byte of a two-byte Shift-JIS code.
inline bool sjisIsLead(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Appends text to out (length bytes used of size, size > 0) as far as it fits on a whole
// character, terminated; the new length. A lead byte before the terminator counts as one byte.
inline std::size_t sjisAppendCut(char* out, std::size_t length, std::size_t size,
                                 const char* text)
{
    for (std::size_t i = 0; text[i] != '\0';) {
        const std::size_t n =
            sjisIsLead(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0' ? 2 : 1;
        if (length + n > size - 1)
            break;
        std::memcpy(out + length, text + i, n);
        length += n;
        i += n;
    }
    out[length] = '\0';
    return length;
}

template <std::size_t N>
class SjisTexts
{
public:
    explicit SjisTexts(const char* const (&utf8)[N])
    {
        for (std::size_t i = 0; i < N; ++i) {
            // A Shift-JIS form is never longer than its UTF-8 one.
            std::string& out = texts[i];
            out.assign(std::strlen(utf8[i]) + 1, '\0');
            const int written = shiftjis::fromUtf8(out.data(), int(out.size()), utf8[i]);
            out.resize(written > 0 ? std::size_t(written) : 0);
        }
    }

    // The text of index, or "" past the table.
    const char* operator[](std::size_t index) const
    {
        return index < N ? texts[index].c_str() : "";
    }
    static constexpr std::size_t size() { return N; }

private:
    std::string texts[N];
};
