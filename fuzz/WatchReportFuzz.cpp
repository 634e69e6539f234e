// Datagrams from a download fetcher in the splits the input chooses (a length byte, then that
// many bytes, each piece one datagram) through the watch report's report handling, with the shop
// network parsed from the first piece. Short datagrams are dropped, a stored report is the last
// whole one, and the expiry flag is only set by an incomplete transfer past its deadline. Seeds
// are written by `netfakes sockseeds`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "net/cWatchReport.h"

namespace {

bool fixedClock(const void*, time_t* now)
{
    *now = 1700000000; // the server's time: late 2023
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cWatchReport watch;
    bool sawWhole = false;
    bool mayExpire = false;
    size_t at = 0;
    bool first = true;
    while (at < size) {
        const size_t piece = data[at++];
        const size_t length = piece < size - at ? piece : size - at;
        const uint8_t* bytes = data + at;
        if (first) {
            uint32_t network = 0;
            const std::string text(reinterpret_cast<const char*>(bytes), length);
            if (parseStoreNetwork(text.c_str(), &network) && (network & 0xFFu) != 0)
                std::abort(); // host bits are cleared
            first = false;
        }
        watch.handleReport(bytes, length, &fixedClock, nullptr);
        if (length >= sQuarnetTransReport::kSIZE) {
            sawWhole = true;
            sQuarnetTransReport report;
            report.parse(bytes, length);
            if (report.isIncomplete() && time_t(report.deadline) < 1700000000)
                mayExpire = true;
            if (watch.lastReport.totalSize != report.totalSize
                || watch.lastReport.deadline != report.deadline)
                std::abort();
        }
        at += length;
    }
    if (watch.haveReport != sawWhole || (watch.expired && !mayExpire))
        std::abort();
    return 0;
}
