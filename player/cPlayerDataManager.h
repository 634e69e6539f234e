#pragma once
// The session's copy of the 1808-byte card image and its translation to and from the player
// record: unpacking a card that was read, packing the record before the card is written,
// converting images of the previous version, classifying the inserted card and merging the
// server's record with the card's.
//
// The image is a stored format (card unit, card files, the backup's save-failure store), packed
// field by field, little-endian unless a field says otherwise. Byte map:
//   header    0 u16 version (0x4109; 0x4107 converted on read)   2 u16 place id
//             4 u32 user id (0, ~0: offline)   8 u16 home area (low byte read)   10 u8 avatar type
//             12 u32 record value   16 64 B shop name
//   block 1  80 3 B game options   83 u8 class   84 u16 current car   86 u8 car count
//             87 u8 garage counter   88 u8 state | streak << 4   89 u8 progress A (low byte)
//             90 u24 play count   93 u24 class points   96 u32 team id   100 u32 team value A
//             104 u32 team value B   108 u32 flags (bit 7 sticky)   112 i32 points
//             116 11 B seven 12-bit avatar parts   128 32 B team name   160 14 B name   174 CRC
//   block 2 176 five 96-byte car records   656 CRC
//   block 3 658 104 B reserved   762 u16 progress B   764 u16 story rounds
//             766 12 x u32 rival battle words   814 u16 conquered mask
//             816 48 x u32 best times (time 0-23, flags 24-31)   1008 48 x u16 best-time car ids
//             1104 battle counters 1 (u32), 2 (u32), 3, 5, 4 (u16), 6, 7 (u32), 8, 10, 9 (u16)
//             1132 u8 race counter   1133 u8 shop exec mode   1134 CRC
//   block 4 1136 10 B reserved   1146 u32 parts-stock head word   1150 45 x u16 stock   1240 CRC
//   block 5 1242 48 B avatar items   1290 u16 item value 1   1292 u16 item value 2
//             1294 48 x 9 B best-time details (three big-endian u24)   1726 CRC
//   1728-1807 reserved
//
// Threads: the card read job fills the image on a worker while the main thread waits for the
// job; the main thread touches the image only after the job is done.
#include <cstdint>

#include "player/cCardIF.h"
#include "player/cPlayerData.h"

class cGameConfig;
class cPlayer;
class cJobDesc;

class cPlayerDataManager
{
public:
    static constexpr uint32_t kIMAGE_SIZE = cCardIF::kIMAGE_SIZE;
    static constexpr uint16_t kVERSION = 0x4109;
    static constexpr uint16_t kVERSION_PREVIOUS = 0x4107;
    static constexpr uint16_t kOFFLINE_PLACE = 0xF000;
    static constexpr int kMAX_STORED_CARS = 5;
    static constexpr int kMAX_STORED_COURSES = 12;
    static constexpr int kNAME_BYTES = 13; // of the player name, NUL not counted
    static constexpr int kTEAM_NAME_BYTES = 31;
    static constexpr int kSHOP_NAME_BYTES = 63;
    // Bit of the flags word that, once set in the image, packing keeps.
    static constexpr uint32_t kSTICKY_FLAG = 0x80;

    enum MERGE_MODE : int32_t { MERGE_SERVER = 0, MERGE_CREATED = 1 };

    // Card classification (checkCardData).
    enum CARD_KIND : int32_t {
        KIND_ONLINE = 0,
        KIND_NEW = 1,
        KIND_ONLINE_LAST_PRINT = 2, // no print count left
        KIND_OFFLINE = 3,
        KIND_OFFLINE_LAST_PRINT = 4,
        KIND_INTERIM = 5,
        KIND_VOID = 6,
        KIND_INTERRUPTED = 8,
        KIND_UNKNOWN_VERSION = 9,
        KIND_PREVIOUS_VERSION = 11,
        KIND_CARD_CLASS = 12, // flags bit 7 differs from the configuration's card class
    };

    // Session flags the manager sets.
    static constexpr uint32_t kSESSION_SERVER_FLAG = 0x4000000;
    static constexpr uint32_t kSESSION_PENALTY = 0x10000000;

    // ---- Data ----
    cPlayerData* current = nullptr; // the record of the player at the cabinet; not owned
    cPlayerData server;             // the record as last received from the database server
    uint8_t image[kIMAGE_SIZE] = {};
    int32_t tempPassword = -1;
    uint8_t tempPasswordSet = 0;
    int32_t reservedValue = 0;
    int32_t cardStamp = 0;
    int32_t serverStamp = 0;
    uint8_t printNeeded = 0;

    // What the game session hands the manager; each may be null (then nothing is read or set).
    cGameConfig* gameConfig = nullptr;
    uint32_t* sessionFlags = nullptr;
    uint8_t* recordUpdateNeeded = nullptr;
    cPlayer* player = nullptr; // rebuilds its team sticker after a merge

    explicit cPlayerDataManager(cPlayerData* record = nullptr) : current(record) {}
    cPlayerDataManager(const cPlayerDataManager&) = delete;
    cPlayerDataManager& operator=(const cPlayerDataManager&) = delete;
    virtual ~cPlayerDataManager() = default;

    // A fresh image and a new server copy; stamps, password and print flag cleared.
    void initialize();
    // The temporary web password the next server update carries, kept within 0..9999, and its
    // issued flag set.
    void setTempPassword(int32_t password);

    // ---- Card jobs (false when there is no card interface or job) ----
    bool readBasicCardData(cJobDesc* job, bool checkSide);
    bool readProgressExtraCardData(cJobDesc* job);
    bool writeCardData(cJobDesc* job, unsigned long mode);
    // Composes the card face from the image (issuer, class, home area, licence number, conquered
    // courses, story rounds, name) and the record's avatar print image, then starts the print,
    // with the writes-left badge when fewer than 10 prints are left.
    bool printCard(cJobDesc* job);

    // ---- Record jobs with the database server (false when there is no record service, job or
    // current record; else whether the job was queued: a job the service refuses reads done
    // with its result) ----
    // The record request into the server copy: the image's user id, record value and name and
    // the card's id and cheat counters go into the current record and the server copy first; the
    // job's buffer becomes the server copy's garage.
    bool getServerData(cJobDesc* job);
    // Asks the card for its id, then creates the server's record from the current record.
    bool createServerData(cJobDesc* job);
    // Sends the current record; with `takeCounters` its power-off and disconnect counters come
    // from the card's cheat counter word first, else both become 255.
    bool updateServerData(cJobDesc* job, bool takeCounters);
    // The garage of `record` (null: the current record).
    bool garageUpdate(cJobDesc* job, cPlayerData* record = nullptr);
    bool updateUserVersion(cJobDesc* job);

    // ---- Checks ----
    uint32_t checkCRC() const { return cCardIF::CheckAllCRC(image); }
    int32_t checkCardData();
    int32_t checkIssuedCard();
    int32_t checkInterimCard();
    bool isOfflineCard() const;

    // ---- Conversion, unpacking and packing ----
    // Converts a 0x4107 image; any other version is left alone.
    void updateCardVersion();
    // Null record: the current record. Only an image of the current version is unpacked (false
    // and nothing changed otherwise, as for a missing record).
    bool applyCardDataBasic(cPlayerData* record = nullptr);
    bool applyCardData(cPlayerData* record = nullptr);
    bool applyCardDataEx(cPlayerData* record = nullptr);
    // Packs the current record; flag bit 1 (value 2) sets the version and rewrites the shop.
    void syncCardData(uint32_t flags);
    void applyGameTermination();

    // ---- Records ----
    int32_t mergePlayerData(MERGE_MODE mode, bool takeCars, bool keepRecords);
    void copyPlayerData(cPlayerData* record) const;
    void reloadPlayerData(const cPlayerData* record);
    void convertOfflineToOnlineCard();
    void initUserTeamSticker();
    void setupNobodysAvatar();
    // Penalty row 1 to 3 of the game settings; -1 (nothing changed) for any other level.
    int32_t applyCheatPenalty(long level);

    // The race index of a course code (course x 4 + direction x 2 + weather), -1 beyond the
    // 48 best-time records.
    static long raceIndex(uint32_t courseCode) { return cPlayerData::raceIndex(courseCode); }

private:
    void setTeamStickerFlags();
};
