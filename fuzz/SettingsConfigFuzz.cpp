// Fuzz target: the settings file through the configuration. Byte 0 chooses the road:
//   bit 0 clear  the rest is a settings file image, read by cSettingFile and taken by
//                cConfig::load;
//   bit 0 set    the rest is NUL-separated fields taken three at a time (section, key, value)
//                straight into cConfig::apply, so that values longer than the reader's cut reach
//                the configuration;
//   bit 1 set    the last 100 bytes are also an operator record for checkTestModeSetting.
// Checked: every text stays NUL-terminated inside its buffer, and every number within the range
// the configuration promises.
#include "app/base/cSettingFile.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cConfig.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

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

void applyFields(cConfig& config, const uint8_t* data, size_t size)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += char(data[i]);
    }
    for (size_t i = 0; i + 2 < fields.size(); i += 3)
        config.apply(fields[i].c_str(), fields[i + 1].c_str(), fields[i + 2].c_str());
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
    if (control & 1) {
        applyFields(config, data, size);
    } else {
        cSettingFile file;
        file.loadFromMemory(reinterpret_cast<const char*>(data), size);
        config.load(file);
    }
    checkConfig(config);

    if ((control & 2) && size >= trv::cBackup_eeprom::kRECORD_SIZE) {
        trv::cBackup_eeprom record;
        std::memcpy(record.bytes(), data + size - trv::cBackup_eeprom::kRECORD_SIZE,
                    trv::cBackup_eeprom::kRECORD_SIZE);
        config.checkTestModeSetting(record);
        checkConfig(config);
    }
    return 0;
}
