#pragma once
// Movie player of the sound kit and its starts on host files.
//
// Starting a player records what it plays; decoding and pictures are not part of this stand-in
// yet. A start with a null player, a null or empty path or a negative sector number or count
// is refused and leaves the player as it was.

#include "platform/soundkit/PlaySource.h"

#include <cstdint>

namespace soundkit {

struct MoviePlayer
{
    PlaySource source;   // the last accepted start
    uint32_t starts = 0; // accepted starts so far
};

} // namespace soundkit

using MwPlyHandle = soundkit::MoviePlayer*;

// Plays a whole host file once, or (Lp) in a loop.
void mwPlyStartFname(MwPlyHandle player, const char* path);
void mwPlyStartFnameLp(MwPlyHandle player, const char* path);

// Plays sectors [firstSector, firstSector + sectorCount) of a host file once, or (Lp) in a loop.
void mwPlyStartFnameRange(MwPlyHandle player, const char* path, int32_t firstSector,
                          int32_t sectorCount);
void mwPlyStartFnameRangeLp(MwPlyHandle player, const char* path, int32_t firstSector,
                            int32_t sectorCount);
