// Fuzz target: the news window's text parser. Input: up to 16,384 bytes of news text, read as a
// fetched body is: line by line with strLineCpy (then checked against its capacity and
// terminator, the plain rules and both line walks, and its header read as the scan format reads
// it) and whole through readNewsFromMemory into a window's entries (checked against a plain
// parse); then the window's per-tick display over 64 ticks of a stepped clock through the
// attract states (the shown set, its advance and the joined ticker text, which must fit the text
// module with its whole trailer).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "ui/screens/cVeloAdvMessage.h"

using fuzzsupport::check;

namespace {

// The header reader against the scan format it stands for: the same answer and the same twelve
// numbers, but for a number past an int, which the reader refuses and the scan clamps.
void checkHeaderAsScanned(const char* line)
{
    long numbers[12] = {};
    long scanned[12] = {};
    const bool read = readNewsHeader(line, numbers);
    const int fields =
        std::sscanf(line, "%ld/%ld/%ld %ld:%ld:%ld %ld/%ld/%ld %ld:%ld:%ld", &scanned[0],
                    &scanned[1], &scanned[2], &scanned[3], &scanned[4], &scanned[5], &scanned[6],
                    &scanned[7], &scanned[8], &scanned[9], &scanned[10], &scanned[11]);
    if (read) {
        check(fields == 12);
        for (int i = 0; i < 12; ++i)
            check(numbers[i] == scanned[i]);
        return;
    }
    if (fields != 12)
        return;
    bool pastInt = false;
    for (long value : scanned)
        pastInt = pastInt || value > INT32_MAX || value < INT32_MIN;
    check(pastInt);
}

// The line rules byte by byte, as plainly as they read: the line copy's block-wide walk must
// consume and store what this does.
int plainLineCopy(char* dest, const char* src, int capacity, long length)
{
    const auto one = [](unsigned char b) {
        return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
    };
    const auto lead = [](unsigned char b) {
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    };
    const auto trail = [](unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; };
    long at = 0;
    while (at < length && (src[at] == '\r' || src[at] == '\n'))
        ++at;
    int stored = 0;
    while (at < length) {
        const auto b = static_cast<unsigned char>(src[at]);
        if (b == 0 || b == '\r' || b == '\n')
            break;
        if (one(b)) {
            if (stored + 1 > capacity)
                break;
            dest[stored++] = char(b);
            ++at;
            continue;
        }
        if (!lead(b) || at + 1 >= length || !trail(static_cast<unsigned char>(src[at + 1])))
            return -1;
        if (stored + 2 > capacity)
            break;
        dest[stored++] = char(b);
        dest[stored++] = src[at + 1];
        at += 2;
    }
    dest[stored] = '\0';
    return int(at);
}

// The parse as plainly as it reads: each line copied by the plain rules, its header matched to
// the shape and scanned, each date asked of mktime, each text cut on a whole character. The
// window's parse must count and store what this does.
struct PlainEntry
{
    time_t start;
    time_t end;
    std::string text;
};

bool plainTime(const long* v, time_t* out)
{
    std::tm tm{};
    tm.tm_year = int(v[0] - 1900);
    tm.tm_mon = int(v[1] - 1);
    tm.tm_mday = int(v[2]);
    tm.tm_isdst = 0;
    const time_t midnight = std::mktime(&tm);
    if (midnight == time_t(-1))
        return false;
    *out = midnight + time_t(v[3]) * 3600 + time_t(v[4]) * 60 + time_t(v[5]);
    return true;
}

int plainParse(const char* text, long length, std::vector<PlainEntry>* stored)
{
    static const char kSHAPE[] = "dddd/dd/dd dd:dd:dd dddd/dd/dd dd:dd:dd ";
    const auto lead = [](unsigned char b) {
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    };
    char line[cVeloAdvMessage::kLINE_LIMIT + 1];
    long at = 0;
    int count = 0;
    while (at < length && count < cVeloAdvMessage::kENTRY_COUNT) {
        const int used = plainLineCopy(line, text + at, cVeloAdvMessage::kLINE_LIMIT, length - at);
        if (used < 0)
            return count;
        if (used == 0)
            break;
        at += used;
        if (line[0] == '\0' || line[0] == '#')
            continue;
        if (std::strlen(line) < 40)
            return -1;
        for (int i = 0; i < 40; ++i) {
            const char c = line[i];
            if (kSHAPE[i] == 'd' ? !(c == ' ' || (c >= '0' && c <= '9')) : c != kSHAPE[i])
                return -1;
        }
        long v[12];
        PlainEntry entry{};
        if (!readNewsHeader(line, v) || !plainTime(v, &entry.start)
            || !plainTime(v + 6, &entry.end))
            return -1;
        // The text's first 255 bytes, less a first byte whose second lies past them.
        std::string body(line + 40);
        if (body.size() > 255) {
            size_t size = 0;
            while (size < body.size()) {
                const size_t step = lead(static_cast<unsigned char>(body[size])) ? 2 : 1;
                if (size + step > 255)
                    break;
                size += step;
            }
            body.resize(size);
        }
        entry.text = body;
        if (stored->size() < size_t(cVeloAdvMessage::kENTRY_COUNT))
            stored->push_back(entry);
        ++count;
    }
    return count;
}

} // namespace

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
        // Also at a capacity of the input's choosing, against the plain rules.
        const int small = int(uint8_t(text[size_t(at)]) % 70);
        char plain[kCAPACITY + 2];
        char walked[kCAPACITY + 2];
        const int expected = plainLineCopy(plain, text.data() + at, small, length - at);
        check(strLineCpy(walked, text.data() + at, small, length - at) == expected);
        check(expected < 0 ? walked[0] == '\0' : std::strcmp(walked, plain) == 0);
        check(plainLineCopy(plain, text.data() + at, kCAPACITY, length - at) == used);
        check(used < 0 || std::strcmp(line, plain) == 0);
        // The baseline walk, where the widest is another, stores the same.
        setNewsLineWalk(NewsLineWalk::kBASELINE);
        check(strLineCpy(walked, text.data() + at, kCAPACITY, length - at) == used);
        check(used < 0 || std::strcmp(walked, plain) == 0);
        check(strLineCpy(walked, text.data() + at, small, length - at) == expected);
        setNewsLineWalk(NewsLineWalk::kWIDEST);
        if (used <= 0)
            break;
        check(used <= length - at);
        check(std::strlen(line) <= size_t(kCAPACITY));
        for (const char* c = line; *c != '\0'; ++c)
            check(*c != '\r' && *c != '\n');
        checkHeaderAsScanned(line);
        at += used;
    }

    cVeloAdvMessage window;
    const int count = window.readNewsFromMemory(text.data(), length);
    check(count >= -1 && count <= cVeloAdvMessage::kENTRY_COUNT);
    std::vector<PlainEntry> plain;
    check(plainParse(text.data(), length, &plain) == count);
    for (size_t i = 0; i < plain.size(); ++i) {
        const cVeloAdvMessage::Entry& entry = window.entries[i];
        check(entry.used && entry.start == plain[i].start && entry.end == plain[i].end
              && plain[i].text == entry.text);
    }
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

    // The display on a clock that starts inside the first entry's validity and steps by a
    // day a tick: entries run out of their periods on the way.
    if (count > 0) {
        static time_t newsClock = 0;
        newsClock = window.entries[0].used ? window.entries[0].start : 0;
        cVeloAdvMessage::setClockSource([]() { return newsClock; });
        window.ready.store(true);
        static const long kSTATES[] = {6, 8, 0, 9, 14, 6, -1, 10};
        for (int tick = 0; tick < 64; ++tick) {
            window.calc(kSTATES[tick % 8]);
            newsClock += (size & 1) != 0 ? 86400 : 1;
            check(window.tickerLength >= 0
                  && window.tickerLength <= cVeloAdvMessage::kTICKER_TEXT_LIMIT);
            check(size_t(window.tickerLength) + sizeof cVeloAdvMessage::kTRAILER - 1
                  <= size_t(cVeloAdvMessage::kMODULE_TEXT_LIMIT));
            check(std::strlen(window.tickerText) >= size_t(window.tickerLength));
            for (int i = 0; i < cVeloAdvMessage::kENTRY_COUNT; ++i)
                if (window.shownSet & (1u << i))
                    check(window.entries[i].used);
            check(window.firstShown >= 0 && window.firstShown < cVeloAdvMessage::kENTRY_COUNT);
        }
        cVeloAdvMessage::setClockSource(nullptr);
    }
    return 0;
}
