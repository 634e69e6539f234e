#pragma once
// Internal: the playing side of a stream player made by the kit. It reads its clip in steps of
// 32 sectors while it plays; the mixer plays what has arrived. Every field is guarded by the
// mixer's lock.
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Mixer.h"

#include <string>
#include <vector>

struct _adx_talk;

namespace soundkit {

inline constexpr int32_t kSTREAM_STEP_SECTORS = 32;
// A stream file larger than this is taken for a damaged table.
inline constexpr uint64_t kSTREAM_MAX_BYTES = 64u << 20;

struct Stream
{
    Voice voice;
    AdxfHandle file = nullptr;
    std::vector<unsigned char> data;
    uint32_t sectors = 0; // of the file
    uint32_t arrived = 0; // sectors read so far
    bool reading = false;
    bool parsed = false; // the clip's header has arrived and was accepted
};

// Under the mixer's lock: opens the file or range and starts reading; false (nothing plays)
// when it cannot be opened or is too large.
bool openStream(Stream& stream, const char* path, bool range, int32_t firstSector,
                int32_t sectorCount, bool loop);
void closeStream(Stream& stream);
// One pump of every live kit player: progress of reads, ends of data into statuses.
void pumpStreams();

} // namespace soundkit
