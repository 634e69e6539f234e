// Fuzz target: the settings file through the game's configuration and, as the cabinet takes
// the entries, every entry the configuration leaves through the platform layer's [Device] and
// [Credit] settings. Byte 0 chooses the road:
//   bit 0 clear  the rest is a settings file image, read by cSettingFile and taken by
//                cConfig::load;
//   bit 0 set    the rest is NUL-separated fields taken three at a time (section, key, value)
//                straight into cConfig::apply, so that values longer than the reader's cut
//                reach the configuration and the platform settings;
//   bit 1 set    the last 100 bytes are also an operator record for checkTestModeSetting.
// Checked: every text stays NUL-terminated inside its buffer, and every number within the range
// the configuration promises. Of the platform settings: an entry not taken or refused leaves
// them as they were; every text terminated inside its buffer; every number, flag and transport
// within its range; the folders and files inside the state folder relative and free of "..",
// the library a bare file name; and the two path checks agree with a component-wise reading.
#include "app/base/cSettingFile.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cConfig.h"
#include "cabinet/sArcadeManagerSettings.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using arcade::sArcadeManagerSettings;
using arcade::sDeviceSettings;
using fuzzsupport::check;

bool bounded(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

void checkConfig(const cConfig& c)
{
    for (int32_t n = 0; n < cConfig::kSERVER_SET_COUNT; ++n) {
        check(bounded(c._aszUserDbServerAddr[n], cConfig::kHOST_SIZE));
        check(bounded(c._aszMatchServerAddr[n], cConfig::kHOST_SIZE));
        check(bounded(c._aszAdvNewsServerUrl[n], cConfig::kHOST_SIZE));
    }
    check(bounded(c._szCardbServerAddr, cConfig::kHOST_SIZE));
    check(bounded(c._szStoreNetwork, cConfig::kHOST_SIZE));
    check(bounded(c._szStoreRouterHost, cConfig::kHOST_SIZE));
    check(bounded(c._szBroadbandRouterHost, cConfig::kHOST_SIZE));
    check(bounded(c._szCarEfoReadBasePath, cConfig::kPATH_SIZE));
    for (int32_t n : {-1, 0, 5, 6})
        check(c.getUserDbServerAddr(n) && c.getMatchServerAddr(n) && c.getAdvNewsServerUrl(n));

    check(c._nSeatNumber >= 0 && c._nSeatNumber <= 8);
    check(c._nSeatNumber == 0 ? c._cGroupLetter == 'Z'
                              : c._cGroupLetter == char('A' + (c._nSeatNumber - 1) / 2));
    check(c._nLanguage == 0 || c._nLanguage == 1);
    check(c._nGameDifficulty >= 0 && c._nGameDifficulty <= 4);
    const int32_t store = c._nStrWinLimitStorenet;
    check(store == 0 || store == 1 || store == 3 || store == 5);
    check(c._nStrWinLimitQuarnet >= 1 && c._nStrWinLimitQuarnet <= 5);
    check(c._nForceFeedbackStrength >= 0 && c._nForceFeedbackStrength <= 10);
}

bool within(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// The path's '/'-separated components: none empty but a trailing one, none "." or "..".
bool componentsContained(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

void checkPathRules(const char* text)
{
    const std::string path(text);
    const bool fits = path.size() < sDeviceSettings::kPATH_SIZE;
    check(arcade::isContainedPath(text) == (fits && componentsContained(path)));
    if (arcade::isPlainFileName(text))
        check(fits && !path.empty() && path.find('/') == std::string::npos
              && path.find("..") == std::string::npos && path != ".");
}

void checkSettings(const sArcadeManagerSettings& s)
{
    const sDeviceSettings& d = s.device;
    check(within(d.jvsTransport, sDeviceSettings::JVS_INTERNAL, sDeviceSettings::JVS_SHM));
    for (const char* field : {d.ffbDevice, d.backupFolder, d.eepromFile, d.versionFile,
                              d.kswapLibrary, d.joystickDevice, d.playScript, d.cardControlFifo})
        check(bounded(field, sDeviceSettings::kPATH_SIZE));
    check(bounded(d.serialId, sizeof d.serialId));
    check(bounded(d.mainBoardId, sizeof d.mainBoardId));
    check(bounded(d.mediaBoardId, sizeof d.mediaBoardId));
    check(bounded(d.accessCodeKey, sizeof d.accessCodeKey));
    check(bounded(d.osinfoShopAddress, sizeof d.osinfoShopAddress));
    check(d.serialId[0] != '\0' && d.mainBoardId[0] != '\0' && d.mediaBoardId[0] != '\0');
    check(within(d.region, 0, 2));
    check(d.cardUnitKey >= 1);
    // Files are created only inside the state folder, libraries loaded only from the fixed one.
    check(arcade::isContainedPath(d.backupFolder));
    check(d.eepromFile[0] == '\0' || arcade::isContainedPath(d.eepromFile));
    check(d.kswapLibrary[0] == '\0' || arcade::isPlainFileName(d.kswapLibrary));
    const arcade::sCreditSettings& c = s.credit;
    check(within(c.coinsPerCredit, 1, 99));
    for (int32_t cost : {c.costGame, c.costContinue, c.costCard, c.costCar})
        check(within(cost, 0, 99));
}

// One entry as the cabinet takes it: the configuration first, the platform what it leaves.
void take(cConfig& config, sArcadeManagerSettings& settings, const char* section, const char* key,
          const char* value)
{
    if (config.apply(section, key, value) != cConfig::NOT_OURS)
        return;
    const sArcadeManagerSettings before = settings;
    const sArcadeManagerSettings::ApplyResult result = settings.apply(section, key, value);
    check(result == sArcadeManagerSettings::APPLIED || result == sArcadeManagerSettings::NOT_OURS
          || result == sArcadeManagerSettings::REFUSED);
    if (result != sArcadeManagerSettings::APPLIED)
        check(std::memcmp(&before, &settings, sizeof settings) == 0);
    if (value != nullptr)
        checkPathRules(value);
}

void applyFields(cConfig& config, sArcadeManagerSettings& settings, const uint8_t* data,
                 size_t size)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += char(data[i]);
    }
    for (size_t i = 0; i + 2 < fields.size(); i += 3)
        take(config, settings, fields[i].c_str(), fields[i + 1].c_str(), fields[i + 2].c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    ++data;
    --size;

    cConfig config;
    sArcadeManagerSettings settings;
    if (control & 1) {
        applyFields(config, settings, data, size);
    } else {
        cSettingFile file;
        file.loadFromMemory(reinterpret_cast<const char*>(data), size);
        config.load(file);
        // What the configuration leaves goes to the platform, as the cabinet's start has it; a
        // configuration of its own tells which entries those are.
        cConfig router;
        for (const settingKeyData& entry : file.entries)
            take(router, settings, entry.section, entry.key, entry.value);
    }
    checkConfig(config);
    checkSettings(settings);

    if ((control & 2) && size >= trv::cBackup_eeprom::kRECORD_SIZE) {
        trv::cBackup_eeprom record;
        std::memcpy(record.bytes(), data + size - trv::cBackup_eeprom::kRECORD_SIZE,
                    trv::cBackup_eeprom::kRECORD_SIZE);
        config.checkTestModeSetting(record);
        checkConfig(config);
    }
    return 0;
}
