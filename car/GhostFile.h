#pragma once
// The ghost file: an 864-byte header naming the course, the one or two cars and their drivers,
// then one 44-byte pose record per car and frame (frame-major, car slot 0 before slot 1), all
// little-endian. Three older header layouts are still read; only the current one is written.
// The in-memory header holds native structures; encode and decode move them field by field, so
// the stored bytes never depend on this machine's layout (the sticker keeps a texture pointer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "carmodel/spec/cCarSpec.h"
#include "player/cUserTeamStickerData.h"

// One driver of a ghost, as the replay's name plates show it (172 stored bytes).
struct PLAYERINFO
{
    static constexpr uint32_t kVERSION = 0x00010000;
    static constexpr uint32_t kFLAG_STORY_RIVAL = 1u << 0;
    static constexpr uint32_t kFLAG_ONLINE_MODE = 1u << 1; // recorded in session mode 5, 7 or 9

    uint32_t version;
    int32_t winCount; // -1 for a story rival
    uint32_t flags;
    char homeArea[8];
    char storeName[64];
    char driverName[16];
    char teamName[32];
    char className[8];
    char battleComment[32];
};
static_assert(sizeof(PLAYERINFO) == 172, "the stored record has no padding");

// One car's pose in one frame (44 stored bytes).
struct RECORD
{
    static constexpr uint32_t kFLAG_LIGHTS = 0x3;    // headlight and afterfire, as the car state has them
    static constexpr uint32_t kFLAG_RACING = 0x100;  // the race was in its racing state

    int32_t time; // race time, milliseconds
    float pos[3];
    float rot[4]; // unit quaternion x, y, z, w
    float steer;
    float brake;
    uint32_t flags;
};
static_assert(sizeof(RECORD) == 44, "the stored record has no padding");

struct sGhostHeader
{
    uint32_t version;
    uint32_t courseCode;
    int32_t frameCount;
    int32_t carsPerFrame;
    cCarSpec spec[2];
    PLAYERINFO info[2];
    cUserTeamStickerData sticker[2]; // texture references are never stored
};

namespace ghostfile {

constexpr uint32_t kVERSION = 0x00010300;
// The last version word of each older layout (compared unsigned).
constexpr uint32_t kVERSION_OLD_SPEC = 0x00010000;     // 100-byte car set-ups
constexpr uint32_t kVERSION_NO_PLAYER = 0x00010100;    // no driver information
constexpr uint32_t kVERSION_NO_STICKER = 0x00010200;   // no team stickers

constexpr size_t kHEADER_SIZE = 864;
constexpr size_t kRECORD_SIZE = 44;
constexpr size_t kCAR_SPEC_SIZE = 96;
constexpr size_t kOLD_CAR_SPEC_SIZE = 100;
constexpr size_t kPLAYER_INFO_SIZE = 172;
constexpr size_t kSTICKER_SIZE = 156; // the 152-byte design and 4 bytes written 0
constexpr int32_t kMAX_FRAMES = 21600; // six minutes at 60 frames per second
constexpr int32_t kMAX_CARS = 2;
constexpr size_t kMAX_FILE_SIZE = kHEADER_SIZE + size_t(kMAX_FRAMES) * kMAX_CARS * kRECORD_SIZE;

// Option bits an old 100-byte car set-up hands on; the others meant something else then.
constexpr uint16_t kOLD_OPTION_MASK = 0xB6DB;

// "？？" in Shift-JIS: what files without driver information show for every name.
inline constexpr char kUNKNOWN_TEXT[] = "\x81\x48\x81\x48";

enum class Load {
    OK = 0,
    SHORT_HEADER,     // fewer bytes than the version word's header
    BAD_FRAME_COUNT,  // outside 1..21,600
    BAD_CARS,         // cars per frame other than 1 or 2
    BAD_SIZE,         // not exactly header + frames x cars x 44 bytes
    NOT_FINITE,       // a position, rotation, steering or brake value that is NaN or infinite
};
const char* describe(Load result);

// Header bytes of the layout a version word picks: 216, 208, 552 or 864.
size_t headerSize(uint32_t version);

// The current header's 864 bytes.
void encodeHeader(const sGhostHeader& header, uint8_t* out);
void encodeRecord(const RECORD& record, uint8_t* out);
void encodeCarSpec(const cCarSpec& spec, uint8_t* out);
void decodeCarSpec(const uint8_t* in, cCarSpec* spec);
// An old 100-byte car set-up over a default one, by the old field mapping.
void decodeOldCarSpec(const uint8_t* in, cCarSpec* spec);
void encodePlayerInfo(const PLAYERINFO& info, uint8_t* out);
// Every text field gets its last two bytes zeroed, so each one ends within its field.
void decodePlayerInfo(const uint8_t* in, PLAYERINFO* info);
void encodeSticker(const cUserTeamStickerData& sticker, uint8_t* out);
// The design only; the texture reference is cleared.
void decodeSticker(const uint8_t* in, cUserTeamStickerData* sticker);

// A whole file of any version into the current header and its records. On a refusal the
// outputs hold nothing usable. Quaternions whose length is not 1 are normalised (zero gives
// the identity); unit ones are kept bit for bit, so that loading and saving again changes nothing.
Load decode(const uint8_t* bytes, size_t size, sGhostHeader* header, std::vector<RECORD>* records);

// The header a save starts from: both car set-ups default, everything else zero.
void initHeader(sGhostHeader* header);
// Driver information of files without it: version 0x00010000, flags 0, win count 0, "？？"
// in every name but the class name.
void initUnknownPlayer(PLAYERINFO* info);

// The file name for a course code at a local time: "./data/GHOST/<course>_<FB><DW><DN>_<time>.gst".
// Course-name bytes other than letters, digits and "_" become "_", so the name stays in the folder.
std::string defaultName(const char* courseName, uint32_t courseCode, int64_t unixTime);

} // namespace ghostfile
