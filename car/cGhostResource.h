#pragma once
// One ghost: up to two cars' poses frame by frame, with the header of its file (car/GhostFile.h),
// the drivers' avatar textures and team stickers. The race records into one of its own; the
// application keeps one (pApplication) that the replays load and play.
#include <cstdint>
#include <string>
#include <vector>

#include "car/GhostFile.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

namespace _sSerial {
class _sTexture;
}
class cActor;
struct cCarState;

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
    // Writes the recording with the two car set-ups (spec1 null for one car), driver
    // information and stickers zero. A null path takes the default name; outPath, when given,
    // receives the name used even when nothing could be written. The file is replaced whole.
    bool save(const char* path, uint32_t courseCode, const cCarSpec* spec0, const cCarSpec* spec1,
              std::string* outPath);
    // The same with the car set-ups, driver information and stickers taken from the actors
    // (actor1 may be null), as closing takes them.
    bool save(const char* path, uint32_t courseCode, const cActor* actor0, const cActor* actor1,
              std::string* outPath);
    // Writes the header and the records as they are, replacing the file whole.
    bool rewrite(const char* path) const;

    // Recording, as the race drives it: prepareRecording once, set once per update for every
    // car with a rising frame index, closeRecording at the end.
    // 21,600 cleared frames of `cars` cars (1 or 2, else nothing is prepared), state recording.
    void prepareRecording(int32_t cars);
    // Stores one car's pose; false, storing nothing, outside the slots and frames or when not
    // recording. raceState 4 (racing) marks the record.
    bool set(int32_t slot, int32_t frame, int32_t raceTime, int32_t raceState, const cCarState& carState);
    // Makes the recording a complete ghost of highestFrame + 1 frames with the cars'
    // car set-ups (actor1 may be null). Nothing happens unless recording.
    void closeRecording(uint32_t courseCode, cActor* actor0, cActor* actor1);

    // Driver information of an actor's driver, as closing writes it: a story rival, a player
    // (from the player record) or "no data"; without an actor all empty and the sticker left alone.
    static void fillPlayerInfo(const cActor* actor, int32_t sessionMode, PLAYERINFO* info,
                               cUserTeamStickerData* sticker);

    // Playback: the slot's pose at raceTime into the car state. True when raceTime lies inside
    // the recording and was interpolated; false when clamped to the first or last frame, and
    // when the slot or the ghost has nothing to show (the car state is then left as it was).
    bool get(int32_t slot, int32_t raceTime, cCarState& carState);
    // Body matrix, position and tyre matrices from one record, without interpolation.
    void createState(int32_t frame, int32_t slot, cCarState& carState) const;

    // Rotation of a body matrix as a unit quaternion x, y, z, w, and back.
    static void matrixToQuaternion(const _sSerial::_sMatrix34& m, float* q);
    static void quaternionToMatrix(const float* q, const _sSerial::_sVector3d& position, _sSerial::_sMatrix34* m);

    // ---- Analysis, for the replays' cut (car/cGhostSelector.h) ----
    // The walk of a complete ghost along its course's centre path, noting when the first car
    // passes the start of each corner.
    struct cAnalysisHandle;
    // A handle for a complete ghost whose course record has a centre path and corner file that
    // load and a corner ahead of the start; else null.
    cAnalysisHandle* beginAnalysis() const;
    // One step: up to the next corner passing. True when the analysis is finished (a null handle
    // is).
    bool continueAnalysis(cAnalysisHandle* handle) const;
    // Releases the handle with its path, corners and hits; null does nothing.
    static void endAnalysis(cAnalysisHandle* handle);

    // Race times of the racing flag of the first car (its last switch on and off): start 0 and
    // end the last record's time when it never switches; both 0 on a ghost that is not complete.
    void searchStartEndRaceTime(int32_t& start, int32_t& end) const;
    // The time of the first frame whose first car lies more than 0.01 from the frame before; 0
    // when none or not complete.
    int32_t searchFirstMoveTime() const;
    // The first switch of the racing flag on (else 0), and off (else the last record's time);
    // 0 on a ghost that is not complete.
    int32_t searchStartRaceTime() const;
    int32_t searchEndRaceTime() const;

    // An independent copy of an avatar texture: a texture of the same size, format and sampling
    // with the source's pixels (4 bytes each in format 1, 2 in formats 0, 2 and 3). Null for a
    // null source, another format or a source without pixels in memory. The caller owns it
    // (_sScene::destroyTexture, then unlink).
    static _sSerial::_sTexture* copyTexture(const _sSerial::_sTexture* texture);
    // A copy of the avatar texture of a player actor's record, or null.
    static _sSerial::_sTexture* extractAvatarTexture(const cActor* actor);

    // No frames, counts 0, no avatars, state empty.
    void clear();
    void destroyAvatarTexture();

    // The record of a slot in a frame, or null outside the recording.
    const RECORD* record(int32_t frame, int32_t slot) const;
    // The default file name for a course code now (the course's name from the course database).
    static std::string defaultName(uint32_t courseCode);

private:
    void interpolate(int32_t slot, const RECORD& a, const RECORD& b, float t, cCarState& carState);
    bool writeFile(const std::string& path, const sGhostHeader& h, int32_t frames) const;
    // The header of a save: what is recorded, and the car set-ups given; false when there is
    // nothing recorded to write.
    bool saveHeader(uint32_t courseCode, const cCarSpec* spec0, const cCarSpec* spec1, sGhostHeader* h) const;
};
