// Fuzz target: the news window's text parser. Input: up to 16,384 bytes of news text, read as a
// fetched body is: line by line with strLineCpy (then checked against its capacity and terminator)
// and whole through readNewsFromMemory into a window's entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "ui/screens/cVeloAdvMessage.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(cAdvNewsBuffer::kDATA_SIZE))
        return 0;
    // The bytes alone, with nothing after them, as an overrun would show.
    std::vector<char> text(data, data + size);
    const long length = long(size);

    constexpr int kCAPACITY = cVeloAdvMessage::kLINE_LIMIT;
    char line[kCAPACITY + 2];
    long at = 0;
    for (int guard = 0; at < length && guard < 20000; ++guard) {
        line[kCAPACITY + 1] = 0x5a;
        const int used = strLineCpy(line, text.data() + at, kCAPACITY, length - at);
        check(line[kCAPACITY + 1] == 0x5a);
        if (used <= 0)
            break;
        check(used <= length - at);
        check(std::strlen(line) <= size_t(kCAPACITY));
        for (const char* c = line; *c != '\0'; ++c)
            check(*c != '\r' && *c != '\n');
        at += used;
    }

    cVeloAdvMessage window;
    const int count = window.readNewsFromMemory(text.data(), length);
    check(count >= -1 && count <= cVeloAdvMessage::kENTRY_COUNT);
    int used = 0;
    for (const cVeloAdvMessage::Entry& entry : window.entries) {
        if (!entry.used)
            continue;
        ++used;
        check(std::memchr(entry.text, 0, sizeof entry.text) != nullptr);
        check(entry.singleWidth == -1 && entry.separatedWidth == -1);
    }
    check(used <= (count < 0 ? cVeloAdvMessage::kENTRY_COUNT : count));
    check(cVeloAdvMessage::resultOfCount(count) >= cVeloAdvMessage::RESULT_EMPTY);
    return 0;
}
