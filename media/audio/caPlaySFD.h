#pragma once
// The movie player: one movie at a time through the kit, from a file or from the archive of a
// cue sheet by cue name; the current picture comes as Y, U and V planes or as a BGRA image. The
// movie's time moves only when a picture is asked for, so the picture rate follows the caller.
#include "platform/soundkit/MoviePlayer.h"

#include <cstdint>

class caCueSheetADX;

class caPlaySFD
{
public:
    MwPlyHandle handle = nullptr;
    caCueSheetADX* cueSheet = nullptr; // not owned; set by the creator
    MwsfdCrePrm record = {};
    bool created = false;

    caPlaySFD() = default;
    ~caPlaySFD() { destroy(); }
    caPlaySFD(const caPlaySFD&) = delete;
    caPlaySFD& operator=(const caPlaySFD&) = delete;

    // 0 when the kit player was made, -1 when not (no memory kept).
    int create(int maxWidth, int maxHeight);
    // 0, or -1 for a missing file (the kit is not asked) or a kit error right after the start.
    int playfile(const char* path);
    // 0, or -1 for a negative partition or the file number of an unknown cue.
    int play(long partition, unsigned long file);
    // The cue sheet's movie of that name from its archive.
    int play(const char* name);
    // 0 and the current picture's planes, or -1 when there is none; moves the time on by one.
    int getFrameYUV(MwsfdYccPlane& planes);
    // 0 and the current picture as BGRA rows of width x 4 bytes, or -1.
    int getFrame(void* image, int width, int height);
    // The kit's status (MWE_PLY_STAT_...); error when not created.
    int32_t status() const;
    void setOutVol(int32_t volume);
    void destroy();
};
