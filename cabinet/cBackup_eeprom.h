#pragma once
// The operator settings record: 100 bytes in the cabinet's user EEPROM (amEeprom), held in
// memory by one object reached through g_pBackup_eeprom, which stays null while the EEPROM is
// absent. Byte offsets (words little endian):
//
//     0-31   identification text (kID_TEXT, NUL-padded); any other text means no record yet
//     32     advertise sound (1 on)                          default 1
//     33     difficulty 0-4                                  2
//     34     default view: 0 rear, 1 driver                  1
//     35     seat: 0 single, 1-8 = A1 A2 B1 B2 C1 C2 D1 D2   0
//     36     card reader/writer use                          1
//     37     continue                                        1
//     38     in-shop win-limit index 0-3 (1, 3, 5, no limit) 1
//     39     online win-limit index 0-1 (1, 3)               1
//     40     force-feedback strength 0-10                    4
//     41     steering centre offset, signed -40-40           0
//     42/43  gas minimum / maximum                           0x1D / 0xCB
//     44/45  brake minimum / maximum                         0x0C / 0xE5
//     46     closing schedule: 0 off, 1 every day, 2 per weekday    0
//     47-62  eight closing times, hour then minute: every day, then Sunday to Saturday;
//            hours 24-30 are 00:xx-06:xx of the next morning       24:00 each
//     63     reserved                                        0
//     64-84  six u32 switches: peer-to-peer matching, automatic UDP port binding, kick-back full
//            mode, infinite race time, force race control, time-attack mode    1 each
//     88     server mode, u32 0-2                            1
//     92     in-shop server IPv4 address, u32 (host order: 0xC0A80001 is 192.168.0.1)
//     96     in-shop server net mask, u32                    255.255.255.0
//
// The test pages edit the bytes in place (bytes(), setByte, setWord) and call update(); the
// readers use the getters, which bound what an old or damaged record may hold.
#include <cstddef>
#include <cstdint>

namespace trv {

class cBackup_eeprom
{
public:
    enum : uint32_t {
        kRECORD_SIZE = 100,
        kID_SIZE = 32,
        kCLOSE_TIMES = 8, // every day, then Sunday to Saturday
    };
    // Field offsets.
    enum : uint32_t {
        OFS_ID = 0,
        OFS_ADVERTISE_SOUND = 32,
        OFS_DIFFICULTY = 33,
        OFS_DEFAULT_VIEW = 34,
        OFS_SEAT = 35,
        OFS_CARD_RW = 36,
        OFS_CONTINUE = 37,
        OFS_WIN_LIMIT_STORE = 38,
        OFS_WIN_LIMIT_ONLINE = 39,
        OFS_FORCE_FEEDBACK = 40,
        OFS_STEER_ADJ = 41,
        OFS_ACC_MIN = 42,
        OFS_ACC_MAX = 43,
        OFS_BRK_MIN = 44,
        OFS_BRK_MAX = 45,
        OFS_CLOSE_TYPE = 46,
        OFS_CLOSE_TIMES = 47, // hour, minute; kCLOSE_TIMES pairs
        OFS_RESERVED = 63,
        OFS_SWITCH_P2P = 64,
        OFS_SWITCH_UDP_AUTO = 68,
        OFS_SWITCH_KICKBACK_FULL = 72,
        OFS_SWITCH_INFINITE_TIME = 76,
        OFS_SWITCH_FORCE_RACE_CONTROL = 80,
        OFS_SWITCH_TIME_ATTACK = 84,
        OFS_SERVER_MODE = 88,
        OFS_SHOP_SERVER_ADDR = 92,
        OFS_SHOP_SERVER_MASK = 96,
    };
    enum : int32_t { CLOSE_OFF = 0, CLOSE_DAILY = 1, CLOSE_WEEKLY = 2 };
    // Bounds of the getters.
    enum : int32_t {
        kSTEER_ADJ_LIMIT = 40,
        kFORCE_FEEDBACK_MAX = 10,
        kFORCE_FEEDBACK_DEFAULT = 4,
        kSEAT_MAX = 8,
        kCLOSE_HOUR_MAX = 30, // 06:xx of the next morning
        kCLOSE_MINUTE_MAX = 59,
    };
    static constexpr char kID_TEXT[] = "TORV OPERATOR SETTINGS 0001";
    static constexpr uint32_t kDEFAULT_SHOP_SERVER_MASK = 0xFFFFFF00u; // 255.255.255.0

    // How load() found the record.
    enum LoadResult : int32_t {
        LOAD_OK = 0,         // the stored record, identification matching
        LOAD_DEFAULTED = 1,  // no record, a foreign or damaged one: defaults, written back
        LOAD_ABSENT = -1,    // no EEPROM: nothing registered, the record holds the defaults
        LOAD_NOT_SAVED = -2, // defaulted, but writing them failed (registered; update retries)
    };

    // The default in-shop server address is an installation value; the rest are the table's.
    explicit cBackup_eeprom(uint32_t defaultShopServerAddress = 0);

    // Reads the record from the EEPROM (amEepromInit names its file). A missing, damaged or
    // foreign record is replaced by the defaults, which are written once. Registers the record
    // unless the EEPROM is absent.
    LoadResult load();
    // The defaults, in memory only.
    void setDefaultData();
    // Writes the whole record. False when it was never registered or the write failed; the
    // in-memory record is unchanged either way, and a failure is not shown (amEeprom logs it).
    bool update();
    bool isRegistered() const { return _bRegistered; }

    // Raw access for the test pages. Offsets past the record read 0 and are not written.
    uint8_t* bytes() { return _aRecord; }
    const uint8_t* bytes() const { return _aRecord; }
    uint8_t getByte(uint32_t offset) const;
    void setByte(uint32_t offset, uint8_t value);
    uint32_t getWord(uint32_t offset) const; // little endian; offset + 4 must fit
    void setWord(uint32_t offset, uint32_t value);

    // Pedal range bytes as stored.
    uint8_t getAdjAccMinValue() const { return _aRecord[OFS_ACC_MIN]; }
    uint8_t getAdjAccMaxValue() const { return _aRecord[OFS_ACC_MAX]; }
    uint8_t getAdjBrkMinValue() const { return _aRecord[OFS_BRK_MIN]; }
    uint8_t getAdjBrkMaxValue() const { return _aRecord[OFS_BRK_MAX]; }
    // Byte 41 as signed when within -40..40, else 0.
    int8_t getAdjSteerValue() const;
    // Byte 40 when within 0..10, else 4.
    int32_t getForceFeedBackValue() const;
    // Byte 35 when below 9, else 0.
    int32_t getSeatNumber() const;

    // The closing schedule as stored type (0 off, 1 daily, anything else per weekday).
    int32_t getCloseType() const { return _aRecord[OFS_CLOSE_TYPE]; }
    // Closing time `index` (0 every day, 1-7 Sunday to Saturday). False for an index outside
    // 0..7 or a stored pair outside hour 0..30 / minute 0..59: such a pair means no closing.
    bool getCloseTime(int32_t index, int32_t& hour, int32_t& minute) const;

    // Creates the global record and loads it when the EEPROM is present; leaves the global null
    // when it is absent. Returns the load result. A second call reloads the same object.
    static LoadResult createGlobal(uint32_t defaultShopServerAddress = 0);
    static void destroyGlobal();

private:
    uint8_t _aRecord[kRECORD_SIZE];
    uint32_t _nDefaultShopServerAddress;
    bool _bRegistered = false;
};

} // namespace trv

// The operator settings record; null while it is not set up (no EEPROM).
extern trv::cBackup_eeprom* g_pBackup_eeprom;
