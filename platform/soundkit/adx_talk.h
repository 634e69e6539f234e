#pragma once
// Audio-stream player of the sound kit and its starts on host files.
//
// Starting a player records what it plays; decoding and sound output are not part of this
// stand-in yet. A start with a null player, a null or empty path or a negative sector number
// or count is refused and leaves the player as it was.

#include "platform/soundkit/PlaySource.h"

#include <cstdint>

struct _adx_talk
{
    soundkit::PlaySource source; // the last accepted start
    uint32_t starts = 0;         // accepted starts so far
};

using AdxtHandle = _adx_talk*;

// Plays a whole host file once, or (Lp) in a loop.
void ADXT_StartFname(AdxtHandle talk, const char* path);
void ADXT_StartFnameLp(AdxtHandle talk, const char* path);

// Plays sectors [firstSector, firstSector + sectorCount) of a host file once, or (Lp) in a loop.
void ADXT_StartFnameRange(AdxtHandle talk, const char* path, int32_t firstSector,
                          int32_t sectorCount);
void ADXT_StartFnameRangeLp(AdxtHandle talk, const char* path, int32_t firstSector,
                            int32_t sectorCount);
