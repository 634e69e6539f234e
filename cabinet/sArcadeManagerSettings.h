#pragma once
// The [Device] and [Credit] settings of the cabinet's platform layer. A plain structure with the
// defaults below; the caller fills it, one (section, key, value) entry at a time through apply(),
// from the settings file. Keys are case-sensitive, as the settings file's entries are.
//
// [Device]
//   JVS_TRANSPORT     "internal" (the simulated I/O board), "none" (no board), "deficient" (a board
//                     that lacks features), "shm" (the board in another process) - internal
//   FFB_DEVICE        the force-feedback board's serial device; empty: no port   - ""
//   FFB_ENABLE        0/1                                                         - 1
//   FFB_QUICK_START   0/1: the board's start-up script shortened for desktop runs - 0
//   IGNORE_IO_ERROR   0/1: no error for a missing I/O board                       - 0
//   BACKUP_FOLDER     folder of the backup records, inside the state folder       - "backup"
//   EEPROM_FILE       file of the EEPROM record, inside the state folder;
//                     empty: no EEPROM                                            - "eeprom.bin"
//   VERSION_FILE      the delivery version file (read only)                       - "version.txt"
//   KSWAP_LIBRARY     file name of the memory-reclaim library in the fixed
//                     library folder; empty: not loaded                           - "libkswapapi.so"
//   REGION            0 Japan, 1 USA, 2 export                                    - 0
//   SERIAL_ID         the cabinet's serial text, at most 11 characters            - "0000-000000"
//   MAIN_BOARD_ID     at most 15 characters                                       - "MAIN-0000"
//   MEDIA_BOARD_ID    at most 15 characters                                       - "MEDIA-0000"
//   USE_KEYBOARD, USE_MOUSE, USE_JOYSTICK   0/1: development input                - 0
//   JOYSTICK_DEVICE   the Linux joystick device                                   - "/dev/input/js0"
//   CARD_USE_FILE     0/1: card files in the working folder stand in for the card
//                     unit; 0: the card unit through its daemon's mailbox          - 1
//   CARD_UNIT_TRACE   0/1: the card unit client's byte dumps and status lines      - 0
//   ACCESS_CODE_KEY   16 hexadecimal digits keying the card access codes; a secret,
//                     never logged; empty: no access codes                        - ""
//   IC_KEY_CONSTANT   the constant of the card's IC key derivation                - 0
//   OSINFO_SHOP_ADDRESS  an address "a.b.c.d": the host's network answers become a shop
//                     network's (DHCP gives it, router and name server at host 254);
//                     empty: the offline answers                                   - ""
//   CARD_UNIT_KEY     the card unit mailbox's key, 1 up (the daemon's --key)       - 1330
//   PLAY_SCRIPT       a file of steps played as the cabinet's controls, one a frame
//                     at most (app/main/cScriptPlayer.h); empty: none              - ""
//   CARD_CONTROL_FIFO the FIFO the card daemon reads its control lines from (the
//                     script's card steps); empty: none                            - ""
// [Credit]
//   FREE_PLAY         0/1                                                         - 0
//   COINS_PER_CREDIT  1-99                                                        - 1
//   COST_GAME, COST_CONTINUE, COST_CARD, COST_CAR   credits, 0-99                 - 1
//
// There is deliberately no key for the test-mode marker's folder or the library folder: files are
// created and libraries loaded only in fixed places. Folder and file names that lie inside the
// state folder must be relative and free of "..".
#include <cstddef>
#include <cstdint>

namespace arcade {

struct sDeviceSettings
{
    enum JvsTransport : int32_t {
        JVS_INTERNAL = 0,
        JVS_NONE = 1,
        JVS_DEFICIENT = 2,
        JVS_SHM = 3,
    };
    // Text sizes, terminating NUL included.
    enum : size_t {
        kPATH_SIZE = 256,
        kSERIAL_SIZE = 12,
        kBOARD_ID_SIZE = 16,
        kACCESS_KEY_SIZE = 17,
        kADDRESS_SIZE = 16,
    };
    // The mailbox key of the card unit daemon that scripts/run.sh starts.
    static constexpr int32_t kDEFAULT_CARD_UNIT_KEY = 1330;

    JvsTransport jvsTransport = JVS_INTERNAL;
    char ffbDevice[kPATH_SIZE] = "";
    bool ffbEnable = true;
    bool ffbQuickStart = false;
    bool ignoreIoError = false;
    char backupFolder[kPATH_SIZE] = "backup";
    char eepromFile[kPATH_SIZE] = "eeprom.bin";
    char versionFile[kPATH_SIZE] = "version.txt";
    char kswapLibrary[kPATH_SIZE] = "libkswapapi.so";
    int32_t region = 0;
    char serialId[kSERIAL_SIZE] = "0000-000000";
    char mainBoardId[kBOARD_ID_SIZE] = "MAIN-0000";
    char mediaBoardId[kBOARD_ID_SIZE] = "MEDIA-0000";
    bool useKeyboard = false;
    bool useMouse = false;
    bool useJoystick = false;
    char joystickDevice[kPATH_SIZE] = "/dev/input/js0";
    bool cardUseFile = true;
    bool cardUnitTrace = false;
    char accessCodeKey[kACCESS_KEY_SIZE] = "";
    int32_t icKeyConstant = 0;
    char osinfoShopAddress[kADDRESS_SIZE] = "";
    int32_t cardUnitKey = kDEFAULT_CARD_UNIT_KEY;
    char playScript[kPATH_SIZE] = "";
    char cardControlFifo[kPATH_SIZE] = "";
};

struct sCreditSettings
{
    bool freePlay = false;
    int32_t coinsPerCredit = 1;
    int32_t costGame = 1;
    int32_t costContinue = 1;
    int32_t costCard = 1;
    int32_t costCar = 1;
};

struct sArcadeManagerSettings
{
    enum ApplyResult {
        APPLIED = 0,
        NOT_OURS, // another section, or a key this layer does not read: left to others
        REFUSED,  // our key with a value out of range, too long or malformed: field unchanged
    };

    sDeviceSettings device;
    sCreditSettings credit;

    // Takes one settings entry. Trailing blanks, tabs and line ends of the value are ignored. A
    // refused value is reported with one line on standard output and keeps the default.
    ApplyResult apply(const char* section, const char* key, const char* value);
};

// A bare file name: not empty, no '/', no "..", shorter than the path size.
bool isPlainFileName(const char* name);
// A relative path below a folder: not empty, not starting with '/', no ".." component.
bool isContainedPath(const char* path);

} // namespace arcade
