#pragma once
// Audio-stream player of the sound kit and its starts on host files.
//
// Starting a player records what it plays; decoding and sound output are not part of this
// stand-in yet. A start with a null player, a null or empty path or a negative sector number
// or count is refused and leaves the player as it was.

#include "platform/soundkit/PlaySource.h"

#include <cstdint>

// Player states of ADXT_GetStat.
enum : int32_t {
    ADXT_STAT_STOP = 0,
    ADXT_STAT_PLAYING = 3,
    ADXT_STAT_PLAYEND = 5,
};

struct _adx_talk
{
    soundkit::PlaySource source; // the last accepted start
    uint32_t starts = 0;         // accepted starts so far
    int32_t outVol = 0;          // output volume, 0 full, -999 silent (tenths of a decibel)
    int32_t status = ADXT_STAT_STOP;
    uint32_t statusReads = 0;    // ADXT_GetStat calls since the last start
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

// Output volume of a player, as the kit's level table gives it; a null player is ignored (set)
// or reads 0 (get).
void ADXT_SetOutVol(AdxtHandle talk, int32_t volume);
int32_t ADXT_GetOutVol(AdxtHandle talk);
// Stops playback: the status becomes ADXT_STAT_STOP.
void ADXT_Stop(AdxtHandle talk);
// ADXT_STAT_STOP, ADXT_STAT_PLAYING, or ADXT_STAT_PLAYEND once a started play has been asked
// for its status as often as soundkit::test::setPlayEndAfter says (never, by default).
int32_t ADXT_GetStat(AdxtHandle talk);
