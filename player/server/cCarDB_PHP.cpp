/*
 * Fetches each table of the car database as text over HTTP and leaves the parsing to the base
 * class. prepare sets the base address and then starts the base class's load; readDatabase asks
 * requestURL for the address of one table and tries the download until text arrives or the tries
 * run out. The base address has to be set before a request is built, since requestURL puts it in
 * front of the page name.
 */
#include "player/server/cCarDB_PHP.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/TextHelpers.h"
#include "app/base/cSettingFile.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "net/cHttpHelper.h"

namespace {

// The page of each table, by command.
constexpr const char* kPAGES[] = {
    "getPartsMaker.php",   "getCarMaker.php",  "getCar.php",
    "getCarSoftParameter.php", "getCarColor.php",  "getCarParts.php",
    "getCarPartsSet.php",  "getCarTuning.php", "getCarPartsShop.php",
};

} // namespace

int cCarDB_PHP::prepare()
{
    // Without a cSystem the host is empty and the port is 80.
    const cSystem* system = cSystem::_pInstance;
    setBaseAddress(system ? system->_config._szCardbServerAddr : "",
                   system ? system->_config._usCardbServerPortHttp : uint16_t(80));
    return cCarDB_External::prepare();
}

void cCarDB_PHP::setBaseAddress(const char* host, uint16_t port)
{
    char text[cConfig::kHOST_SIZE + 64];
    std::snprintf(text, sizeof text, "http://%s:%d/%s", host ? host : "", int(port), kSERVER_PATH);
    base_ = text;
}

int cCarDB_PHP::debugFlag() const
{
    // Loaded anew for each request, so a changed setting takes effect with the next table. A
    // missing file or key counts as 0.
    cSettingFile env;
    if (!env.load(envFile_.c_str()))
        return 0;
    const char* value = env.getValue("WHICH_CAR_DATABASE", "IS_DEBUG_DB");
    return value && std::strcmp(value, "1") == 0 ? 1 : 0;
}

std::string cCarDB_PHP::requestURL(CAR_DYN_DB_CMD command, const void* context) const
{
    if (command < CAR_DYN_DB_PARTS_MAKER || command > CAR_DYN_DB_PARTS_SHOP)
        return std::string();
    const char* page = kPAGES[command];
    const int debug = debugFlag();
    const int japanese = isLanguageJapanese() ? 1 : 0;
    // The base is at most a host name and a port beyond the fixed path.
    char url[cConfig::kHOST_SIZE + 256];
    if (command <= CAR_DYN_DB_CAR_MAKER) {
        std::snprintf(url, sizeof url, "%s/%s?isDebugDB=%d&isJapanese=%d", base_.c_str(), page,
                      debug, japanese);
        return url;
    }
    // From here on context is required, and its type depends on the command: an int32_t maker
    // number for CAR_DYN_DB_CAR, a cCarData for the commands after it.
    if (!context)
        return std::string();
    if (command == CAR_DYN_DB_CAR) {
        const int32_t maker = *static_cast<const int32_t*>(context);
        if (maker < 0 || maker >= kMAX_MAKERS)
            return std::string();
        // The maker goes out as two hexadecimal digits, 10 as "0a", whereas car_id below is
        // decimal.
        std::snprintf(url, sizeof url, "%s/%s?car_maker_id=%02x&isDebugDB=%d&isJapanese=%d",
                      base_.c_str(), page, unsigned(maker), debug, japanese);
        return url;
    }
    const cCarData* car = static_cast<const cCarData*>(context);
    if (!car->defaultSpec)
        return std::string();
    std::snprintf(url, sizeof url, "%s/%s?car_id=%d&isDebugDB=%d&isJapanese=%d", base_.c_str(),
                  page, int(car->defaultSpec->carId), debug, japanese);
    return url;
}

int cCarDB_PHP::readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                             int capacity)
{
    const std::string url = requestURL(command, context);
    // An empty address means the request could not be built; nothing is sent and the buffer is
    // left untouched.
    if (url.empty() || !buffer || capacity <= 0)
        return -1;
    for (int attempt = 0; attempt < kTRIES; ++attempt) {
        const long length = cHttpHelper::openURL(url.c_str(), buffer, capacity);
        if (length > 0) {
            // The client counts what arrived, also beyond the buffer; a cut table is no table.
            if (length >= capacity) {
                nuvo::Platform::printf("[cCarDB] %s: %ld bytes do not fit the %d-byte buffer\n",
                                       url.c_str(), length, capacity);
                buffer[0] = '\0';
                return -1;
            }
            return int(length);
        }
        // Blocks the calling thread, after the last failed try as well, so ten failures cost at
        // least half a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(kRETRY_PAUSE_MS));
    }
    nuvo::Platform::printf("[cCarDB] %s: no answer after %d tries\n", url.c_str(), kTRIES);
    buffer[0] = '\0';
    return -1;
}
