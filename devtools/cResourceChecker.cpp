#include "devtools/cResourceChecker.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "carmodel/model/cCarModel.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "render/objects/cResourceStorage.h"

namespace {

constexpr const char* kCORNERS[4] = {"_FL", "_FR", "_RL", "_RR"};

std::string basePath()
{
    char base[512] = {};
    cCarModel::getResourceBasePath(base);
    return base;
}

void append(cResourceList* list, const std::string& path)
{
    list->appendFile(path.c_str(), cResourceList::kTYPE_UNKNOWN);
}

void appendColors(cResourceList* list, const std::string& base, const cCarData& car)
{
    std::string lower = car.prefix;
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    char index[8];
    for (size_t i = 0; i < car.colors.size() && i < 100; ++i) {
        std::snprintf(index, sizeof index, "_C%02u", unsigned(i));
        append(list, base + "/COLOR/" + lower + index + ".efo");
    }
}

const cCarData* checkedCar(unsigned short carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(carId) : nullptr;
}

} // namespace

void cResourceChecker::initializeResourceList(cResourceList* list, unsigned short carId,
                                              bool colors)
{
    if (!list)
        return;
    list->destroy();
    const cCarData* car = checkedCar(carId);
    if (!car)
        return;
    const std::string base = basePath();
    const std::string folder = base + "/" + car->prefix + "/";
    append(list, folder + "texture.efo");
    for (const cCarParts& part : car->parts) {
        // Ids from 0xFC00 name no model file.
        if ((part.id & 0xFC00) == 0xFC00)
            continue;
        if ((part.id & 0xC000) == 0) {
            for (const char* corner : kCORNERS)
                append(list, folder + part.stem + corner + ".efo");
        } else {
            append(list, folder + part.stem + ".efo");
        }
    }
    if (colors)
        appendColors(list, base, *car);
}

void cResourceChecker::initializeColorResourceList(cResourceList* list, unsigned short carId)
{
    if (!list)
        return;
    list->destroy();
    const cCarData* car = checkedCar(carId);
    if (!car)
        return;
    const std::string base = basePath();
    append(list, base + "/" + car->prefix + "/texture.efo");
    appendColors(list, base, *car);
}
