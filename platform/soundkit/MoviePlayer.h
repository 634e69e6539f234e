#pragma once
// Movie player of the sound kit.
//
// Every start is recorded. A player made by the kit (mwPlyCreateSofdec) also plays: the movie
// file (Formats.h) is read whole at the start and checked; its pictures are unpacked into the
// player's work memory as they are asked for, its time moves only by mwPlyUpdateTime (one
// update of the display rate given to mwPlyInitSfdFx), and its sound is mixed into the output.
// A player the caller made itself only records its starts. A start with a null player, a null
// or empty path or a negative sector number or count is refused and leaves the player as it was.

#include "platform/soundkit/PlaySource.h"

#include <cstdint>

namespace soundkit {

struct Movie;

struct MoviePlayer
{
    PlaySource source;   // the last accepted start
    uint32_t starts = 0; // accepted starts so far
    Movie* movie = nullptr; // the kit's playing side; null for a caller's player
};

} // namespace soundkit

using MwPlyHandle = soundkit::MoviePlayer*;

// Player states of mwPlyGetStat.
enum : int32_t {
    MWE_PLY_STAT_STOP = 0,
    MWE_PLY_STAT_PREP = 1,
    MWE_PLY_STAT_PLAYING = 2,
    MWE_PLY_STAT_PLAYEND = 3,
    MWE_PLY_STAT_ERROR = 4,
};

// The creation record: 1; 16,000,000; the largest width and height; 2; 1; the work memory and
// its size; the rest 0.
struct MwsfdCrePrm
{
    int32_t one = 0;
    int32_t bufferBytes = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t two = 0;
    int32_t one2 = 0;
    void* work = nullptr;
    int32_t workSize = 0;
    int32_t rest[4] = {};
};

// One picture: its Y, U and V planes one after the other in the player's work memory (null
// buffer: no picture).
struct MwsfdFrmObj
{
    unsigned char* bufadr = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t number = -1;
};

// The planes of a picture: pointers and widths in bytes, then heights.
struct MwsfdYccPlane
{
    unsigned char* y = nullptr;
    unsigned char* u = nullptr;
    unsigned char* v = nullptr;
    int32_t yWidth = 0;
    int32_t uWidth = 0;
    int32_t vWidth = 0;
    int32_t yHeight = 0;
    int32_t uHeight = 0;
    int32_t vHeight = 0;
};

// The movie layer; the display rate sets the length of one time update.
void mwPlyInitSfdFx(float displayRate);
void mwPlyFinishSfdFx();

// The work memory a player of that record needs (its largest picture's planes); 0 for a bad
// record.
int32_t mwPlyCalcWorkCprmSfd(const MwsfdCrePrm* record);
// Null when the record is bad, its work memory short, or the kit refuses players (test hook).
MwPlyHandle mwPlyCreateSofdec(const MwsfdCrePrm* record);
void mwPlyDestroy(MwPlyHandle player);
// Off: time moves only by mwPlyUpdateTime (the only mode of this kit).
void mwPlySetUpdateTimeAuto(MwPlyHandle player, int32_t on);

// Plays a whole host file once, or (Lp) in a loop.
void mwPlyStartFname(MwPlyHandle player, const char* path);
void mwPlyStartFnameLp(MwPlyHandle player, const char* path);
// Plays sectors [firstSector, firstSector + sectorCount) of a host file once, or (Lp) in a loop.
void mwPlyStartFnameRange(MwPlyHandle player, const char* path, int32_t firstSector,
                          int32_t sectorCount);
void mwPlyStartFnameRangeLp(MwPlyHandle player, const char* path, int32_t firstSector,
                            int32_t sectorCount);
// Plays file `file` of a loaded archive partition; an unknown one is an error (status 4).
void mwPlyStartAfs(MwPlyHandle player, int32_t partition, int32_t file);
void mwPlyStop(MwPlyHandle player);

// MWE_PLY_STAT_...; a movie that cannot be read is in error from its start on; one ends (3) at
// the ADXM_ExecMain after its last picture has passed and its sound has run out.
int32_t mwPlyGetStat(MwPlyHandle player);
// Moves the movie's time on by one display update.
void mwPlyUpdateTime(MwPlyHandle player);
// The picture of the current time (null buffer: none yet, or none left); held until released.
void mwPlyGetCurFrm(MwPlyHandle player, MwsfdFrmObj* frame);
void mwPlyRelCurFrm(MwPlyHandle player, MwsfdFrmObj* frame);
// The plane description of a picture's buffer.
void mwPlyCalcYccPlane(unsigned char* buffer, int32_t width, int32_t height, MwsfdYccPlane* out);
// Output of the conversion: bytes per row and rows of the image.
void mwPlyFxSetOutBufPitchHeight(MwPlyHandle player, int32_t pitch, int32_t height);
// The picture converted to 32-bit BGRA into image (rows of the set pitch, at most the set
// height; pixels past the picture stay as they were).
void mwPlyFxCnvFrmBgra8888(MwPlyHandle player, const MwsfdFrmObj* frame, void* image);
// Output volume in 0.1 dB (0 full, -960 silent).
void mwPlySetOutVol(MwPlyHandle player, int32_t volume);
