#pragma once
// One entry of a ranking board (the shop's ten-best and car-best tables of the backup). The
// entry is plain and 48 bytes long; the backup stores the tables byte for byte, so the layout
// below is the stored format (numbers in the host's order, little endian on the target):
//
//     0  char[20] name, Shift-JIS, at most 19 bytes and a NUL
//    20  u16      car id (maker in the high byte, car in the low)
//    22  u8       driver class
//    23  u8       flags: bit 0 transmission, bit 1 night course
//    24  u32      player id
//    28  u32      date of the entry, seconds since 1970-01-01 UTC
//    32  u32[3]   section times, ms
//    44  u32      total time, ms
#include <cstddef>
#include <cstdint>

struct cPlayerData;
struct cRecordData;

class cRanker
{
public:
    enum : size_t { kNAME_SIZE = 20, kNAME_LENGTH_MAX = kNAME_SIZE - 1, kSECTIONS = 3 };
    enum : uint8_t { FLAG_TRANSMISSION = 0x01, FLAG_NIGHT = 0x02 };

    // The default entry of an empty board: the title, class 9, 2006-01-01 00:00 at UTC+9 and
    // 90 s per section, total 0.
    enum : uint8_t { kDEFAULT_CLASS = 9 };
    enum : uint32_t { kDEFAULT_DATE = 1136041200u, kDEFAULT_SECTION_MS = 90000u };

    char name[kNAME_SIZE];
    uint16_t carId;
    uint8_t driverClass;
    uint8_t flags;
    uint32_t playerId;
    uint32_t date;
    uint32_t sectionTime[kSECTIONS];
    uint32_t totalTime;

    // Nothing: an entry is plain data and keeps what it holds.
    void init() {}
    bool isValid() const { return name[0] != '\0'; }
    // Copies at most 19 bytes of the name (a null name is empty), never half a Shift-JIS
    // character, and terminates it; the other values are stored as they are.
    void set(const char* newName, uint16_t car, uint8_t newClass, uint8_t newFlags, uint32_t player,
             uint32_t newDate, uint32_t time1, uint32_t time2, uint32_t time3, uint32_t total);
    // The entry of a time-attack record: the player's name, current car, class and id, today's
    // date and the record's times. The record's flag bits 0 (night) and 1 (transmission) land
    // in bits 1 and 0; the entry's other flag bits stay. Nothing happens with either null.
    // Defined with the time records of the race, which stand above the player record.
    void set(cPlayerData* player, cRecordData* record);
    void setDefaultData();

    // The bytes of name that fit the 19 a name may hold, ending at a Shift-JIS character
    // boundary: a double-byte character that would be cut is left out whole.
    static size_t nameLength(const char* name);
};

static_assert(sizeof(cRanker) == 48, "cRanker is stored byte for byte");
static_assert(offsetof(cRanker, carId) == 20 && offsetof(cRanker, playerId) == 24
                  && offsetof(cRanker, sectionTime) == 32 && offsetof(cRanker, totalTime) == 44,
              "cRanker's stored layout");
