#pragma once
// Audio-stream player of the sound kit and its starts on host files.
//
// Every start is recorded. A player made by the kit (ADXT_Create) also plays: it reads its
// sound clip (Formats.h) in steps of 32 sectors while playing and is mixed into the output; its
// status moves to ADXT_STAT_PLAYEND at the ADXM_ExecMain after its data ran out. A player the
// caller made itself only records its starts (and ends as setPlayEndAfter says). A start with a
// null player, a null or empty path or a negative sector number or count is refused and leaves
// the player as it was.

#include "platform/soundkit/PlaySource.h"

#include <cstdint>

// Player states of ADXT_GetStat.
enum : int32_t {
    ADXT_STAT_STOP = 0,
    ADXT_STAT_PLAYING = 3,
    ADXT_STAT_PLAYEND = 5,
};

namespace soundkit {
struct Stream;
}

// The work memory ADXT_Create needs for a player.
constexpr int32_t ADXT_WORK_BYTES = 143844;

struct _adx_talk
{
    soundkit::PlaySource source; // the last accepted start
    uint32_t starts = 0;         // accepted starts so far
    int32_t outVol = 0;          // output volume, 0 full, -999 silent (tenths of a decibel)
    int32_t status = ADXT_STAT_STOP;
    uint32_t statusReads = 0;    // ADXT_GetStat calls since the last start
    soundkit::Stream* stream = nullptr; // the kit's playing side; null for a caller's player
    uint32_t ids[3] = {};        // of its stream reader, its second reader and its renderer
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

// Makes a player of up to two channels in the caller's work memory (at least ADXT_WORK_BYTES,
// aligned for a pointer, kept until ADXT_Destroy). Null for bad arguments or when the kit
// refuses players (test hook).
AdxtHandle ADXT_Create(int32_t channels, void* work, int32_t workBytes);
// Stops and unmakes a player of ADXT_Create; other handles are ignored.
void ADXT_Destroy(AdxtHandle talk);
// Plays file `file` of an archive partition once, or (Lp) in a loop. A partition that is not
// loaded or a file it lacks plays nothing (status stop).
void ADXT_StartAfs(AdxtHandle talk, int32_t partition, int32_t file);
void ADXT_StartAfsLp(AdxtHandle talk, int32_t partition, int32_t file);
// The kit's stream layer: up before players are made (every call is counted, nothing else).
void ADXT_Init();
void ADXT_Finish();
