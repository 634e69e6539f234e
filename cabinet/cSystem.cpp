#include "cabinet/cSystem.h"

#include "app/base/cSettingFile.h"
#include "cabinet/MessagePool.h"
#include "cabinet/amBackup.h"
#include "cabinet/amCredit.h"
#include "cabinet/amEeprom.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterface.h"
#include "core/nuvoset/Platform.h"
#include "engine/system/sSystem.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// A file or folder named by a [Device] key, inside the state folder.
std::string statePath(const char* name)
{
    return std::string(arcade::_sArcadeManager::getStateFolder()) + "/" + name;
}

} // namespace

cSystem::cSystem()
    : _pBookKeeping(std::make_unique<cBookKeeping>()),
      _pBackup(std::make_unique<cBackup>(_pBookKeeping.get()))
{
    cBackup::_bResident = true;
}

cSystem::~cSystem()
{
    _pCredit.reset();
    if (_pBackup)
        _pBackup->terminate();
    _pBackup.reset();
    _pBookKeeping.reset();
    if (_bEepromStarted) {
        trv::cBackup_eeprom::destroyGlobal();
        amEepromExit();
    }
    if (_bBackupFolderSet)
        amBackupExit();
}

bool cSystem::initialize(const cSettingFile* settings)
{
    _platformSettings = arcade::sArcadeManagerSettings();
    _config = cConfig();
    _netConfig.setDefaultSetting();
    if (settings) {
        for (const settingKeyData& entry : settings->entries) {
            if (_config.apply(entry.section, entry.key, entry.value) == cConfig::NOT_OURS)
                _platformSettings.apply(entry.section, entry.key, entry.value);
        }
    } else {
        // A desktop run without a settings file takes the keyboard (F9 TEST, F10 SERVICE).
        _platformSettings.device.useKeyboard = true;
    }
    const arcade::sDeviceSettings& device = _platformSettings.device;
    _nRegion = device.region;
    _bIgnoreIoError = device.ignoreIoError;
    _ucFeedbackEnable = device.ffbEnable ? 1 : 0;
    // The race casts to the paired cabinet under the same setting that lets the attract loop
    // show the pair's race: nothing else sets the byte.
    _ucLiveCasting = _config._bStoreLivecastEnable ? 1 : 0;
    // The arcade context holds the platform's serial once the arcade manager ran; before that
    // the setting is the same text.
    const char* serial = arcade::_sArcadeManager::_arcadeContext.serial;
    std::snprintf(_szSerialId, sizeof _szSerialId, "%.*s", int(kSERIAL_SIZE - 1),
                  serial[0] ? serial : device.serialId);

    startBackupFolder();
    loadNetworkRecord();
    loadOperatorRecord();
    loadReleaseVersion(device.versionFile);
    startDevelopmentInput();
    installShopNetwork(device.osinfoShopAddress);
    _pCredit = std::make_unique<cCreditAM>(_platformSettings.credit);
    return true;
}

void cSystem::installShopNetwork(const char* address)
{
    uint32_t own = 0;
    if (address[0] == '\0')
        return;
    if (!cConfig::parseAddress(address, &own)) {
        nuvo::Platform::printf(
            "[cSystem] OSINFO_SHOP_ADDRESS %s is not an address: the offline answers stay\n", address);
        return;
    }
    // DHCP answers after a few polls, as a shop's router does; the boot accepts it when the
    // address lies in [Network] STORE_NETWORK.
    constexpr uint32_t kMASK_24 = 0xFFFFFF00u;
    constexpr uint32_t kPENDING_POLLS = 3;
    const uint32_t router = (own & kMASK_24) | 254u;
    const amOsinfoNetworkProperty reported{AM_OSINFO_FLAG_DHCP, own, kMASK_24, router, {router, 0}};
    amOsinfoConfig config{};
    amOsinfoShopConfig(&config, reported, kPENDING_POLLS);
    amOsinfoConfigure(&config);
}

void cSystem::execute()
{
    if (_pCredit)
        _pCredit->execute();
}

void cSystem::startBackupFolder()
{
    if (_bBackupFolderSet) {
        amBackupExit();
        _bBackupFolderSet = false;
    }
    const std::string folder = statePath(_platformSettings.device.backupFolder);
    if (amBackupInit(folder.c_str()) != AM_BACKUP_OK) {
        nuvo::Platform::printf("[cSystem] %s: no backup folder, nothing persists\n",
                               folder.c_str());
        return;
    }
    _bBackupFolderSet = true;
}

void cSystem::loadNetworkRecord()
{
    amSysDataNetwork eth0{};
    if (amBackupRecordReadDup(&amSysDataRecord_Eth0, &eth0) < 0) {
        amSysData_InitNetwork0(&eth0);
        if (_bBackupFolderSet)
            amBackupRecordWriteDup(&amSysDataRecord_Eth0, &eth0);
    }
    arcade::_sArcadeContext& context = arcade::_sArcadeManager::_arcadeContext;
    context.networkFlags = eth0.flags;
    context.staticGateway = (eth0.flags & AM_SYSDATA_NETWORK_DHCP) ? 0 : eth0.gateway;
}

void cSystem::loadOperatorRecord()
{
    if (_bEepromStarted) {
        trv::cBackup_eeprom::destroyGlobal();
        amEepromExit();
        _bEepromStarted = false;
    }
    const char* file = _platformSettings.device.eepromFile;
    if (file[0]) {
        const std::string path = statePath(file);
        if (amEepromInit(path.c_str()) != AM_EEPROM_OK)
            nuvo::Platform::printf("[cSystem] %s: no EEPROM\n", path.c_str());
    } else {
        amEepromInit(nullptr);
    }
    _bEepromStarted = true;
    // A fresh record takes the configured in-shop server address.
    trv::cBackup_eeprom::createGlobal(_config._nStoreServerAddr);
    // The record, when there is one, wins over the settings file.
    if (g_pBackup_eeprom)
        _config.checkTestModeSetting(*g_pBackup_eeprom);
}

void cSystem::startDevelopmentInput()
{
    const arcade::sDeviceSettings& device = _platformSettings.device;
    _sSystem::g_isUse_Keyboard = device.useKeyboard;
    _sSystem::g_isUse_Mouse = device.useMouse;
    _sSystem::g_isUse_Joystick = device.useJoystick;
    if (device.useJoystick && !_sInterface::openJoystick(device.joystickDevice))
        nuvo::Platform::printf("[cSystem] %s: no joystick\n", device.joystickDevice);
}

int32_t cSystem::minutesTillCloseTime(const trv::cBackup_eeprom& record, int32_t weekday,
                                      int32_t hour, int32_t minute)
{
    using trv::cBackup_eeprom;
    const int32_t type = record.getCloseType();
    if (type == cBackup_eeprom::CLOSE_OFF || weekday < 0 || weekday > 6 || hour < 0 || hour > 23
        || minute < 0 || minute > 59)
        return kCLOSE_TIME_OFF;
    // The business day turns at 07:00: earlier, it is still the previous day, late at night.
    int32_t now = hour * 60 + minute;
    if (hour < 7) {
        now += 24 * 60;
        weekday = (weekday + 6) % 7;
    }
    // Every non-zero type but the daily one takes the business day's weekday, Sunday first.
    const int32_t pair = type == cBackup_eeprom::CLOSE_DAILY ? 0 : 1 + weekday;
    int32_t closeHour = 0;
    int32_t closeMinute = 0;
    // A stored time no operator page can set (a damaged record) means no closing.
    if (!record.getCloseTime(pair, closeHour, closeMinute))
        return kCLOSE_TIME_OFF;
    const int32_t left = closeHour * 60 + closeMinute - now;
    if (left <= 0)
        return 0;
    return left > 30 ? kCLOSE_TIME_OFF : left;
}

int32_t cSystem::getMinutesTillCloseTime() const
{
    if (!g_pBackup_eeprom)
        return kCLOSE_TIME_OFF;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return kCLOSE_TIME_OFF;
    return minutesTillCloseTime(*g_pBackup_eeprom, local.tm_wday, local.tm_hour, local.tm_min);
}

cCardBackup* cSystem::getCardBackup()
{
    return _pBackup ? &_pBackup->getCardBackup() : nullptr;
}

void cSystem::setCredit(std::unique_ptr<cCredit> credit)
{
    _pCredit = std::move(credit);
}

std::mutex& cSystem::getMutex()
{
    return _pBackup->mutex();
}

int32_t cSystem::getForceFeedbackStrength() const
{
    return std::clamp<int32_t>(_config._nForceFeedbackStrength, 0, kFEEDBACK_MAX);
}

const char* cSystem::getUserDbServerAddr() const
{
    return _config.getUserDbServerAddr(_netConfig.getServerMode());
}

const char* cSystem::getMatchServerAddr() const
{
    return _config.getMatchServerAddr(_netConfig.getServerMode());
}

const char* cSystem::getAdvNewsServerUrl() const
{
    return _config.getAdvNewsServerUrl(_netConfig.getServerMode());
}

const char* cSystem::getMainBoardId() const
{
    return arcade::_sArcadeManager::_arcadeContext.mainBoardId;
}

const char* cSystem::getMediaBoardId() const
{
    return arcade::_sArcadeManager::_arcadeContext.mediaBoardId;
}
