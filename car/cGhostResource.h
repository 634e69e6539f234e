#pragma once
// One ghost: up to two cars' poses frame by frame, with the header of its file (car/GhostFile.h),
// the drivers' avatar textures and team stickers. The race records into one of its own; the
// application keeps one (pApplication) that the replays load and play.
#include <cstdint>
#include <string>
#include <vector>

#include "car/GhostFile.h"
#include "engine/scene/math/sVector3d.h"

namespace _sSerial {
class _sTexture;
}

class cGhostResource
{
public:
    enum : int32_t {
        STATE_EMPTY = 0,
        STATE_RECORDING = 1,
        STATE_COMPLETE = 2,
    };

    // The application's ghost, set by the application when it creates it, for the race and the
    // replays that lie below the application.
    static cGhostResource* pApplication;

    sGhostHeader header;
    std::vector<RECORD> frames; // frame-major, carsPerFrame records per frame
    int32_t frameCount = 0;     // the capacity while recording, the header's count when complete
    int32_t carsPerFrame = 0;
    int32_t highestFrame = 0;
    size_t searchStart = 0; // index into frames where a playback search begins
    _sSerial::_sVector3d previousPos[2];
    _sSerial::_sTexture* avatarTexture[2] = {nullptr, nullptr};
    cUserTeamStickerData teamSticker[2];
    int32_t state = STATE_EMPTY;

    cGhostResource();
    ~cGhostResource();
    cGhostResource(const cGhostResource&) = delete;
    cGhostResource& operator=(const cGhostResource&) = delete;

    // Reads a ghost file of any version and makes the ghost complete. A file that is missing or
    // refused (see ghostfile::decode) empties the ghost and gives false.
    bool load(const char* path);
    // Writes the recording with the two car specifications (spec1 null for one car), driver
    // information and stickers zero. A null path takes the default name; outPath, when given,
    // receives the name used even when nothing could be written. The file is replaced whole.
    bool save(const char* path, uint32_t courseCode, const cCarSpec* spec0, const cCarSpec* spec1,
              std::string* outPath);
    // Writes the header and the records as they are, replacing the file whole.
    bool rewrite(const char* path) const;

    // No frames, counts 0, no avatars, state empty.
    void clear();
    void destroyAvatarTexture();

    // The record of a slot in a frame, or null outside the recording.
    const RECORD* record(int32_t frame, int32_t slot) const;
    // The default file name for a course code now (the course's name from the course database).
    static std::string defaultName(uint32_t courseCode);

private:
    bool writeFile(const std::string& path, const sGhostHeader& h, int32_t frames) const;
};
