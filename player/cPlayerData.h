#pragma once
// Everything the game knows about one player: identity, names and team, driver class, avatar,
// records, story progress, counters and the garage. A plain record copied by value; packed
// into the card image, exchanged with the database server and read by the game sequences.
// The texture and image references are the avatar's (the record's own, or, in a copy, the
// source's); the record never frees them.
#include "carmodel/spec/cGarage.h"
#include "carmodel/spec/cRecordData.h"
#include "player/cAvatarData.h"
#include "player/cDriverClass.h"
#include "player/cRivalBattleStatus.h"
#include "player/cUserTeamStickerData.h"

#include <cstdint>

namespace _sSerial {
class _sTexture;
}

struct cPlayerData
{
    static constexpr uint32_t kNO_USER = 0xFFFFFFFF;
    static constexpr int kNAME_SIZE = 32;
    static constexpr int kSHOP_NAME_SIZE = 64;
    static constexpr int kNUM_BATTLE_COUNTERS = 10;
    static constexpr int kNUM_BEST_TIMES = 48;
    static constexpr int kNUM_AVATAR_ITEM_BYTES = 48;
    static constexpr int32_t kPOINTS_MAX = 999999999;
    static constexpr int32_t kSTORY_ROUNDS_MAX = 99;
    static constexpr uint8_t kNUM_HOME_AREAS = 47;
    // Battle counters read by meaning (indices into battleCounters). The online record is
    // counters 1 to 5 and the in-shop versus record 6 to 10, laid out alike on the card and the
    // wire; the fifth of each is the current run of wins (the cheat penalty, which counts a lost
    // battle, clears counter 5).
    static constexpr int kONLINE_WIN_STREAK = 4;
    static constexpr int kSTORE_WIN_STREAK = 9;
    // Default name per language, UTF-8 here; the record holds Shift-JIS.
    static const char* const kDEFAULT_NAME_JA;
    static const char* const kDEFAULT_NAME;

    uint32_t userId; // server record id; 0 or kNO_USER = none
    uint32_t cardId;
    uint32_t recordValue; // from byte 12 of the card image
    uint8_t homeArea;     // prefecture 0 to 46
    uint8_t shopArea;     // the service's region when the record was made; not on the card
    uint16_t reserved;
    int32_t teamId; // -1 or 0 = no team
    int32_t teamValueA;
    uint32_t placeId; // issuing shop; 0xF000 = issued offline
    uint8_t powerOffCounter;
    uint8_t wanDisconnectCounter;
    uint8_t recoverCount;
    uint8_t serverFlags;   // cheat-penalty level in the low bits
    char name[kNAME_SIZE]; // Shift-JIS, terminated; 13 bytes kept on the card
    char teamName[kNAME_SIZE];
    char shopName[kSHOP_NAME_SIZE];
    char teamText[kNAME_SIZE]; // shown as the driver's battle comment
    uint32_t flags; // bit 0 avatar base type, bits 24-31 the mobile flags
    int32_t teamValueB;
    uint32_t playCount;
    uint32_t baseValue;
    int32_t points;      // 0 to 999,999,999
    uint8_t raceCounter; // stops at 255
    uint8_t shopExecMode;
    uint16_t progressA;
    cDriverClass driverClass;
    cAvatarData avatar;
    // The avatar's portrait (its texture and card copy), owned by the avatar that built it:
    // setupAvatar points them at this record's own, copies take them as references.
    _sSerial::_sTexture* avatarTexture;
    const uint8_t* avatarPrintImage;
    uint8_t avatarItems[kNUM_AVATAR_ITEM_BYTES];
    uint32_t avatarItemValue1;
    uint32_t avatarItemValue2;
    uint8_t avatarChanged;
    cUserTeamStickerData teamSticker;
    uint32_t battleCounters[kNUM_BATTLE_COUNTERS]; // [0] is the battle count the penalty raises
    uint32_t progressB;
    int32_t storyRounds;                    // 0 to 99
    cRecordData bestTimes[kNUM_BEST_TIMES]; // index: course x 4 + direction x 2 + weather
    cRivalBattleStatus rivalBattle;
    cGarage garage;

    // A new record: the defaults of a new player, with the shop identity's place id, region and
    // shop name, and the default name of the cabinet's language.
    cPlayerData();
    void init();

    // Sets the avatar up (cAvatarData::setup) and points the avatar texture and print image at
    // its portrait; what setup returns.
    bool setupAvatar(long type, const long* ids);
    bool setupAvatar();
    // The avatar texture and print image of this record's own avatar.
    void pointAtAvatar();

    bool hasTeam() const { return teamId != -1 && teamId != 0; }
    bool isOffline() const { return userId == 0 || userId == kNO_USER; }
    // Applies the server's mobile flag byte (low 6 bits) to bits 24-31 of the flags; a second
    // byte of 1 sets bit 27.
    void modifyFlagByMobileFlag(uint8_t mobileFlag, uint8_t secondFlag);
    // Adds one to the race counter, stopping at 255.
    void countRace();
    // Story rounds limited to 0 to 99 and points to 0 to 999,999,999, written back.
    int32_t limitStoryRounds();
    void limitPoints();
    // Index into bestTimes of a course code (course index bits 0-7, weather bits 24-27,
    // direction bits 28-31); -1 beyond the table.
    static long raceIndex(uint32_t courseCode);
    // Terminated copy of at most size - 1 bytes (and never beyond the source's terminator).
    static void copyText(char* dest, const char* src, int size);
};
