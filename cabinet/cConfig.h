#pragma once
// The game's configuration: the [Network], [Assignments] and [ModelPath] keys of the settings
// file (headers written "[ Network ]": the reader names a section by the run of non-white
// characters after the bracket), read once at start-up, then overridden by the operator settings record
// (checkTestModeSetting) when the cabinet has one. The [Device] and [Credit] keys belong to the
// platform layer (arcade::sArcadeManagerSettings) and are not ours.
//
// [Network]
//   STORE_USE_SERVERMONITOR        0/1: start the in-shop server monitor           - 0
//   USERDB_SERVER_ADDR_<n>         the database server's host, n = 0-5             - ""
//   USERDB_SERVER_PORT_TCP         u16; also the port of the shop-local database   - 9876
//   USERDB_SERVER_PORT_HTTP        u16                                             - 80
//   MATCH_SERVER_ADDR_<n>          the match server's host, n = 0-5                - ""
//   MATCH_SERVER_PORT_TCP          u16                                             - 6666
//   MATCH_SERVER_PORT_UDP_SEND     u16                                             - 12349
//   MATCH_SERVER_PORT_UDP_RECV     u16                                             - 12350
//   STORE_LIVECAST_ENABLE          only 1 enables; any other number disables       - 1
//   STORE_NETMONITOR_PORT          u16                                             - 13345
//   STORE_MATCH_UDP_SEND           u16                                             - 13349
//   STORE_MATCH_UDP_RECV           u16 (read, not used by the in-shop network)     - 13350
//   CARDB_SERVER_ADDR              the car database server's host                  - ""
//   CARDB_SERVER_PORT_HTTP         u16                                             - 80
//   ADV_NEWS_SERVER_URL_<n>        the attract loop's news address, n = 0-5        - "" (no news)
//   STORE_NETWORK                  the shop's network, "a.b.c.0/24"                - ""
//   SERVICE_SERVER_HOST            the network service's server, for the test menu - ""
//   SERVICE_SERVER_ADDR            its address when the name does not resolve      - ""
//   PAIR_SEAT_ADDR_0 .. _2         the pair ping test's fixed addresses by seat
//                                  (single, 1P, 2P)           - 192.168.0.100, .101, .102
//   STORE_SERVER_ADDR              the in-shop server's address that a fresh operator record
//                                  holds (its bytes 92-95), "a.b.c.d"             - 0.0.0.0
//   STORE_ROUTER_HOST, BROADBAND_ROUTER_HOST   host names for the boot's check     - ""
//   NET_INTERFACE                  the cabinet's network interface, < 16 bytes     - "eth0"
//   SHUTDOWN_AGENT_PORT            u16, the shop's shutdown agent on loopback      - 40004
//   FETCHER_PORT                   u16, the shop's download fetcher                - 40005
//   SERVER_KEY_FILE                the servers' key file, at most 259 characters   - "" (none)
// [Assignments]
//   SEAT_NUMBER                    "A1" .. "D2"; "STANDALONE" or anything else: stand-alone
//   LANGUAGE_SETTING               0 Japanese, 1 English                           - 0
//   ADVERTISE_SOUND, CARD_RW_ENABLE   0/1                                          - 1
//   GAME_DIFFICULTY                0-4 (2 adds nothing)                            - 2
//   CONTINUE_ENABLE                continues offered when positive                 - 1
//   STR_WIN_LIMIT_STORENET         in-shop versus win limit: 1, 3, 5, 0 = no limit - 3
//   STR_WIN_LIMIT_QUARNET          online win limit, clamped to 1-3 (1 = no limit) - 3
// [ModelPath]
//   CAR_EFO_READ_BASE_PATH         at most 259 characters                          - "./data/CAR"
//
// Texts are held in fixed buffers. A value that does not fit, is no number, or is out of its
// range is refused with one line on standard output and the field keeps what it had. <n> is the
// server mode of the network configuration (cNetConfig): the getters take it.
#include <cstddef>
#include <cstdint>

class cSettingFile;
namespace trv {
class cBackup_eeprom;
}

class cConfig
{
public:
    enum : int32_t {
        kSERVER_SET_COUNT = 6, // <n> = 0-5
        kHOST_SIZE = 256,      // 255 characters and the NUL
        kPATH_SIZE = 260,      // 259 characters and the NUL
        kINTERFACE_SIZE = 16,  // an interface name: 15 characters and the NUL
        kSTANDALONE_SEAT = 0,
    };
    enum ApplyResult {
        APPLIED = 0,
        NOT_OURS, // another section or an unknown key: left to others
        REFUSED,  // our key with a value that does not fit: field unchanged, one line logged
    };
    // In-shop versus limit by the operator record's index 0-3; 0 = no limit.
    static const int32_t anStrWinLimitTable[4];

    // ---- [Network] ----
    bool _bStoreUseServerMonitor = false;
    char _aszUserDbServerAddr[kSERVER_SET_COUNT][kHOST_SIZE] = {};
    uint16_t _usUserDbServerPortTcp = 9876;
    uint16_t _usUserDbServerPortHttp = 80;
    char _aszMatchServerAddr[kSERVER_SET_COUNT][kHOST_SIZE] = {};
    uint16_t _usMatchServerPortTcp = 6666;
    uint16_t _usMatchServerPortUdpSend = 12349;
    uint16_t _usMatchServerPortUdpRecv = 12350;
    bool _bStoreLivecastEnable = true;
    uint16_t _usStoreNetmonitorPort = 13345;
    uint16_t _usStoreMatchUdpSend = 13349;
    uint16_t _usStoreMatchUdpRecv = 13350;
    char _szCardbServerAddr[kHOST_SIZE] = "";
    uint16_t _usCardbServerPortHttp = 80;
    char _aszAdvNewsServerUrl[kSERVER_SET_COUNT][kHOST_SIZE] = {};
    char _szStoreNetwork[kHOST_SIZE] = "";
    char _szServiceServerHost[kHOST_SIZE] = "";
    char _szServiceServerAddr[kHOST_SIZE] = "";
    char _aszPairSeatAddr[3][16] = {"192.168.0.100", "192.168.0.101", "192.168.0.102"};
    uint32_t _nStoreServerAddr = 0; // host order: 0xC0A80001 is 192.168.0.1
    char _szStoreRouterHost[kHOST_SIZE] = "";
    char _szBroadbandRouterHost[kHOST_SIZE] = "";
    char _szNetInterface[kINTERFACE_SIZE] = "eth0";
    uint16_t _usShutdownAgentPort = 40004;
    uint16_t _usFetcherPort = 40005;
    char _szServerKeyFile[kPATH_SIZE] = "";

    // ---- [Assignments] and the operator record ----
    int32_t _nSeatNumber = kSTANDALONE_SEAT; // 0 stand-alone, 1-8 = A1, A2, B1, B2, C1 .. D2
    char _cGroupLetter = 'Z';                // 'A'-'D', 'Z' stand-alone
    int32_t _nLanguage = 0;                  // 0 Japanese, 1 English
    bool _bAdvertiseSound = true;
    bool _bCardRwEnable = true;
    int32_t _nGameDifficulty = 2;
    int32_t _nContinueEnable = 1;
    int32_t _nStrWinLimitStorenet = 3;   // 1, 3, 5, 0 = no limit
    int32_t _nStrWinLimitQuarnet = 3;    // 1 (no limit), 3, 5
    int32_t _nForceFeedbackStrength = 4; // 0-10, from the record only
    uint8_t _ucDefaultView = 1;          // bit 0: 0 rear, 1 driver
    bool _bTimeAttackEnable = true;      // no key changes it

    // ---- [ModelPath] ----
    char _szCarEfoReadBasePath[kPATH_SIZE] = "./data/CAR";

    // ---- [Sound] ----
    // The ALSA device of the sound output; "none" opens nothing.
    char _szSoundDevice[kPATH_SIZE] = "default";

    // ---- Reading ----
    // Every entry of the file through apply().
    void load(const cSettingFile& file);
    // One settings entry. Trailing blanks, tabs and line ends of the value are ignored.
    ApplyResult apply(const char* section, const char* key, const char* value);
    // Bytes 32-40 of the operator record override the file: advertise sound, card use and
    // continue (on when 1), difficulty (limited to 0-4), default view, seat and group, the win
    // limits, and the force-feedback strength (the record's checked getter).
    // Without a record (g_pBackup_eeprom null) the file's values stay.
    void checkTestModeSetting();
    void checkTestModeSetting(const trv::cBackup_eeprom& record);
    // The seat and its group from a seat number 0-8; anything else is stand-alone.
    void setSeat(int32_t seat);

    // "a.b.c.d" (each part 0-255, nothing after it) into a host-order address; false for
    // anything else, and `address` is then untouched.
    static bool parseAddress(const char* text, uint32_t* address);

    // ---- <n> lookups (server set 0-5; "" outside) ----
    const char* getUserDbServerAddr(int32_t serverSet) const;
    const char* getMatchServerAddr(int32_t serverSet) const;
    const char* getAdvNewsServerUrl(int32_t serverSet) const;

    bool isEnglish() const { return _nLanguage != 0; }
};
