// Fuzz target: any bytes written into the push-switch feed's FIFO, in the pieces the input
// chooses, each followed by polls. Input: pieces of [length][that many bytes]. Checked: only the
// TEST and SERVICE switches change, a poll that reports no change leaves them as they were, no
// more changes are taken than lines were written, the refusal count never goes down and counts
// no more than the lines written and the over-long stretches, and parseLine on each whole line
// names no other switch.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/baseboard/bcCmd.h"
#include "platform/baseboard/bcSwitchFeed.h"
#include "tests/platform/baseboard/SwitchFifo.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kSWITCHES = 1 | 2; // TEST, SERVICE

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    switchfifo::SwitchFifo fifo;
    check(fifo.ok());
    bcSwitchFeed feed;
    check(feed.open(fifo.path().c_str()) == bcSwitchFeed::Open::OK);
    bcBaseboard baseboard{nullptr};
    uint32_t lines = 0, changes = 0, refused = 0;
    size_t written = 0;
    size_t at = 0;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        const std::string piece(reinterpret_cast<const char*>(data + at + 1), length);
        at += 1 + length;
        written += length;
        for (const char c : piece)
            lines += c == '\n' ? 1 : 0;
        check(fifo.write(piece));
        // One change a poll: as many polls as the piece can hold lines, and one more.
        for (size_t poll = 0; poll <= length + 1; ++poll) {
            const uint32_t before = baseboard.pushSwitches();
            const bool changed = feed.poll(baseboard);
            const uint32_t after = baseboard.pushSwitches();
            check((after & ~kSWITCHES) == 0);
            if (!changed)
                check(after == before);
            else
                ++changes;
            check(feed.refused() >= refused);
            refused = feed.refused();
        }
        check(changes <= lines);
        check(refused <= lines + written / bcSwitchFeed::kMAX_LINE);
    }
    // Every whole line alone, as parseLine judges it.
    const std::string all(reinterpret_cast<const char*>(data), size);
    for (size_t begin = 0, end = all.find('\n'); end != std::string::npos;
         begin = end + 1, end = all.find('\n', begin)) {
        uint32_t result = 0;
        if (bcSwitchFeed::parseLine(all.data() + begin, end - begin, 0, &result))
            check((result & ~kSWITCHES) == 0);
    }
    return 0;
}
