#pragma once
// The machine services: the one object through which the game reaches the cabinet's
// configuration, network configuration, credit handler, backup (with the bookkeeping record and
// the card save-failure store) and the cabinet-wide words (region, language, the operator's
// force-feedback strength, the online tuning bytes, ...). tSingletonSupport<cSystem>::_pInstance
// holds it from create step 2 to destroy.
//
// Order of start-up:
//   constructor   the configuration objects, the bookkeeping record and the backup object
//                 (not loaded: cBackup::create runs at the last create step), cBackup::_bResident
//                 set;
//   initialize    the settings file into the configuration and the platform settings; the
//                 backup folder (amBackupInit, so that the credits persist) and the eth0 record
//                 into the arcade context; the operator record from the EEPROM
//                 (g_pBackup_eeprom), then checkTestModeSetting when the record is present (the
//                 record wins over the file); the delivery version file; the development input
//                 flags; the credit handler (setCreditParam is left to the caller, after the
//                 input devices);
//   execute       once per frame: the credit handler's coins and counters. Nothing else.
#include <cstdint>
#include <memory>
#include <mutex>

#include "app/base/tSingletonSupport.h"
#include "cabinet/cConfig.h"
#include "cabinet/cNetConfig.h"
#include "cabinet/sArcadeManagerSettings.h"

class cSettingFile;
class cBookKeeping;
class cBackup;
class cCardBackup;
class cCredit;
namespace trv {
class cBackup_eeprom;
}

class cSystem : public tSingletonSupport<cSystem>
{
public:
    enum REGION : int32_t { REGION_JAPAN = 0, REGION_USA = 1, REGION_EXPORT = 2 };
    enum LANGUAGE : int32_t { LANGUAGE_JAPANESE = 0, LANGUAGE_ENGLISH = 1 };
    // Order of the four signed tuning bytes the match server sends (0 = neutral).
    enum TUNING : int32_t {
        TUNING_DIFFERENCE_GAIN = 0,
        TUNING_APPROACH_RATE,
        TUNING_BASE_BOOST,
        TUNING_SCRUB_LOSS,
        kTUNING_COUNT,
    };
    enum : int32_t {
        kSERIAL_SIZE = 12,    // 11 characters and the NUL; the fifth a separator
        kFEEDBACK_MAX = 10,   // the operator strength is used clamped to 0-10
        kCLOSE_TIME_OFF = 31, // getMinutesTillCloseTime: no closing within 30 minutes
    };

    // ---- Configuration ----
    cConfig _config;
    cNetConfig _netConfig;
    // The [Device] and [Credit] settings as initialize read them.
    arcade::sArcadeManagerSettings _platformSettings;

    // ---- Cabinet words ----
    int32_t _nRegion = REGION_JAPAN;
    bool _bIgnoreIoError = false;         // suppresses the application's I/O-board error 11
    uint8_t _ucFeedbackEnable = 1;        // [Device] FFB_ENABLE
    int8_t _acTuning[kTUNING_COUNT] = {}; // written by the online matching
    char _szSerialId[kSERIAL_SIZE] = "";
    uint16_t _usMatchPortPairs = 1; // every port used is the setting + 2 x the pair index
    uint16_t _usMatchPortPairIndex = 0;
    uint8_t _ucDirectPathTest = 1; // the UDP client's direct-path test switch
    uint8_t _ucFixedPort = 1;      // no key changes it
    int32_t _nPartsPatchLevel = 0; // for the avatar lottery
    int32_t _nEventBits = 0;
    uint8_t _ucCardClass = 0;       // always 0 from the settings
    uint8_t _ucLiveCasting = 0;     // the race is cast to the paired cabinet when not 0
    uint16_t _usServerSetValue = 0; // 1-3 from the database configuration reply; nobody reads it

    cSystem();
    virtual ~cSystem();
    cSystem(const cSystem&) = delete;
    cSystem& operator=(const cSystem&) = delete;

    // Start-up (see above). Null settings: every default. False when a service the cabinet
    // cannot run without failed to start (nothing yet; the EEPROM and the version file are
    // optional).
    bool initialize(const cSettingFile* settings = nullptr);
    // Once per frame, after the input device's execute.
    void execute();

    // Minutes until the shop closes, from the operator record's closing schedule and the local
    // time: 31 when the schedule is off (or there is no record, or the stored pair is invalid)
    // or closing is more than 30 minutes away, 0 at or after closing, else 1-30. No side effect.
    int32_t getMinutesTillCloseTime() const;
    // [Device] OSINFO_SHOP_ADDRESS: the host's network answers become those of a shop network
    // with that address (empty: unchanged; not an address: one line, unchanged).
    static void installShopNetwork(const char* address);
    // The same rule for a record and a local time: weekday 0 = Sunday, hour 0-23, minute 0-59.
    static int32_t minutesTillCloseTime(const trv::cBackup_eeprom& record, int32_t weekday,
                                        int32_t hour, int32_t minute);

    // ---- Services ----
    cBackup* getBackup() { return _pBackup.get(); }
    cBookKeeping* getBookKeeping() { return _pBookKeeping.get(); }
    cCardBackup* getCardBackup();
    // Null before initialize.
    cCredit* getCredit() { return _pCredit.get(); }
    // Installs another credit handler (tests; null: none). The old one is deleted.
    void setCredit(std::unique_ptr<cCredit> credit);
    // The backup mutex: the card job threads and the main thread take it around the bookkeeping,
    // the card store and the ranking tables.
    std::mutex& getMutex();

    // ---- Words read through the configuration ----
    int32_t getLanguage() const { return _config._nLanguage; }
    bool isEnglish() const { return _config.isEnglish(); }
    int32_t getRegion() const { return _nRegion; }
    // 0-10.
    int32_t getForceFeedbackStrength() const;
    bool isCardUnitUsed() const { return _config._bCardRwEnable; }
    bool isLivecastEnabled() const { return _config._bStoreLivecastEnable; }
    bool isTimeAttackEnabled() const { return _config._bTimeAttackEnable; }
    uint8_t getDefaultView() const { return _config._ucDefaultView & 1u; }
    int32_t getSeatNumber() const { return _config._nSeatNumber; }
    char getGroupLetter() const { return _config._cGroupLetter; }
    // The <n> keys of the current server mode.
    const char* getUserDbServerAddr() const;
    const char* getMatchServerAddr() const;
    const char* getAdvNewsServerUrl() const;
    // The platform's texts (arcade context).
    const char* getSerialId() const { return _szSerialId; }
    const char* getMainBoardId() const;
    const char* getMediaBoardId() const;

private:
    // The bookkeeping record outlives the backup that saves it.
    std::unique_ptr<cBookKeeping> _pBookKeeping;
    std::unique_ptr<cBackup> _pBackup;
    std::unique_ptr<cCredit> _pCredit;
    bool _bBackupFolderSet = false;
    bool _bEepromStarted = false;

    void startBackupFolder();
    void loadNetworkRecord();
    void loadOperatorRecord();
    void startDevelopmentInput();
};
