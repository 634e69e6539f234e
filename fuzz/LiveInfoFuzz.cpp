// Live-cast race descriptions as they arrive in a record's payload: the receiver's check, and
// for a description it takes, every text read within its field; then the live race shown from
// the description, sound or not, with the script that follows it (fuzz/LiveRaceFuzz.h). Input: a
// course-count byte, then the description's bytes (cut or zero-padded to its size), then the
// script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "fuzz/LiveRaceFuzz.h"
#include "net/sHostStatus.h"

namespace {

template <size_t N>
void checkText(const char (&field)[N])
{
    if (std::strlen(field) >= N)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cNetLiveRaceInfo info;
    std::memset(&info, 0, sizeof info);
    const size_t take = size - 1 < sizeof info ? size - 1 : sizeof info;
    std::memcpy(&info, data + 1, take);
    if (info.isSound(data[0])) {
        if (info.participants < 1 || info.participants > 2 || (info.courseCode & 0xFFu) >= data[0])
            std::abort();
        for (const cLiveCharaInfo& c : info.chara) {
            checkText(c.name);
            checkText(c.teamName);
            checkText(c.shopName);
            checkText(c.comment);
        }
    }
    const size_t script = 1 + sizeof info;
    live_race_fuzz::run(info, data + std::min(size, script), size > script ? size - script : 0);
    return 0;
}
