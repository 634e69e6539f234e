#pragma once
// The in-shop status record: the 1024 bytes the cabinets and the box host of one shop exchange
// on UDP port 13346, with the message types, the live-cast control codes and the race
// description a cabinet hands its partner for live casting. The layouts are the wire's; words
// are little-endian as on this machine.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "carmodel/spec/cCarSpec.h"

static_assert(std::endian::native == std::endian::little, "the records travel as in memory");

class cCharacter;

// Message types of the status record.
enum HOST_STATUS_TYPE : uint32_t {
    HOST_STATUS_NONE = 0,
    HOST_STATUS_PAIR_ALIVE = 2,
    HOST_STATUS_QUERY = 3,
    HOST_STATUS_PAIR_SEARCH = 4,
    HOST_STATUS_PAIR_ACCEPT = 5,
    HOST_STATUS_ACCEPT_ACK = 6,
    HOST_STATUS_DENY = 7,
    HOST_STATUS_MATCH_MODE = 9,
    HOST_STATUS_LIVECAST_REQUEST = 12,
    HOST_STATUS_LIVECAST_CTRL = 13,
    HOST_STATUS_BOX_SEARCH = 14,
    HOST_STATUS_BOX_ANNOUNCE = 15,
    HOST_STATUS_ALIVE = 16,
};

enum CMD_LIVECAST_CTRL : uint32_t {
    LIVECAST_VIEWER_READY = 1,
    LIVECAST_VIEWER_REFUSE = 2,
    LIVECAST_VIEWER_STOPPED = 3,
    LIVECAST_START = 0x1001,
    LIVECAST_END = 0x1002,
};

// One participant of a cast race, as the live race shows it.
struct cLiveCharaInfo
{
    static constexpr uint32_t kFLAG_RIVAL = 1;

    char name[32];
    char teamName[32];
    char shopName[64];
    char comment[32];
    cCarSpec car;
    uint16_t driverClass; // 1..16, else 0
    uint16_t placeId;     // 0xFFFF for a rival
    uint8_t playerByte;   // 255 for a rival
    uint8_t prefecture;   // 255 none
    uint8_t pad[2];
    uint16_t onlineStreak;
    uint16_t storeStreak;
    uint8_t sticker[156];
    uint32_t avatarType;
    uint32_t avatarParts[7];
    uint32_t flags;

    // Fills the record from a race participant's character; null leaves it unchanged.
    void set(cCharacter* character);
    // The empty participant: texts empty, no car, numbers 0.
    void clear();
};
static_assert(sizeof(cLiveCharaInfo) == 460, "wire record");
static_assert(offsetof(cLiveCharaInfo, car) == 160 && offsetof(cLiveCharaInfo, driverClass) == 256);
static_assert(offsetof(cLiveCharaInfo, onlineStreak) == 264
              && offsetof(cLiveCharaInfo, sticker) == 268
              && offsetof(cLiveCharaInfo, flags) == 456);

// The race a cabinet offers for live casting.
struct cNetLiveRaceInfo
{
    static constexpr uint32_t kNO_COURSE = 0xFFFF00FFu;

    uint32_t sessionMode;
    uint32_t sessionValue;
    uint32_t participants; // 1 or 2
    uint32_t raceValue[3];
    uint32_t courseCode;
    cLiveCharaInfo chara[2];

    void clear();
    // A description a receiver may act on: one or two participants, the texts terminated in
    // their fields, a course index below `courseCount`.
    bool isSound(uint32_t courseCount) const;
};
static_assert(sizeof(cNetLiveRaceInfo) == 948, "wire record");
static_assert(offsetof(cNetLiveRaceInfo, chara) == 28, "wire record");

struct sHostStatus
{
    static constexpr long kBYTES = 1024;
    static constexpr long kPAYLOAD = 976;
    static constexpr uint16_t kPORT = 13346;
    static constexpr uint8_t kBOX_SEAT = 0xFF;
    static constexpr uint32_t kFLAG_VALID = 1;
    static constexpr uint32_t kFLAG_STARTED = 2;
    static constexpr uint32_t kBOX_DENY_VALUE = 6001;

    char magic[4];
    uint32_t nType;
    int32_t nStartupMark; // 0 in the start-up scene, -1 after
    uint32_t nTime;       // sender's time of day, seconds
    char serial[16];
    uint32_t nFlags;
    uint32_t nAddress; // host order
    uint16_t usPlaceId;
    uint8_t ucSeat;
    char cGroup;
    uint32_t nValue;
    uint8_t payload[kPAYLOAD];

    // The fresh record: magic, type 0, mark -1, address -1, place 0xFFFF, group X, rest zero.
    void init();
    // Receivers check only the fourth magic byte.
    bool hasMagic() const { return magic[3] == 'Q'; }
    bool isValid() const { return (nFlags & kFLAG_VALID) != 0; }
    // The serial text is terminated within its field and not empty.
    bool hasSerial() const;
    // The cabinet's serial id without its fifth character, cut to 15 bytes and terminated.
    void setSerial(const char* serialId);
};
static_assert(sizeof(sHostStatus) == sHostStatus::kBYTES, "wire record");
static_assert(offsetof(sHostStatus, nFlags) == 32 && offsetof(sHostStatus, usPlaceId) == 40
              && offsetof(sHostStatus, ucSeat) == 42 && offsetof(sHostStatus, nValue) == 44
              && offsetof(sHostStatus, payload) == 48);
static_assert(sizeof(cNetLiveRaceInfo) <= sHostStatus::kPAYLOAD);
