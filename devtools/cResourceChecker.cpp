#include "devtools/cResourceChecker.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "carmodel/model/cCarModel.h"
#include "engine/database/common/sSceneDatabase.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "render/cRenderer.h"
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

void cResourceChecker::dumpUnableToCompleteSDB()
{
    cRenderer::outputDebugString("seqShaderModelTest::dumpUnableToCompeleteSDB()\n");
    const cCarDB* db = cCarDB::_pInstance;
    if (!db)
        return;
    for (size_t m = 0; m < db->makers.size() && m < size_t(cCarDB::kMAX_MAKERS); ++m) {
        const sCarMaker& maker = db->makers[m];
        for (size_t c = 0; c < maker.cars.size() && c < size_t(cCarDB::kMAX_CARS); ++c) {
            cRenderer::outputDebugString("%s (%s)\n", maker.cars[c].prefix.c_str(),
                                         maker.name.c_str());
            cResourceList list;
            initializeResourceList(&list, uint16_t(m << 8 | c), true);
            cResourceStorage storage;
            storage.initialize(&list);
            storage.load(true);
            for (unsigned long i = 0; i < list.getResourceNumber(); ++i) {
                const char* name = list.getResourceName(i);
                if (!name || !std::strstr(name, ".efo"))
                    continue;
                _sSerial::_sSceneDatabase* scene = storage.getSceneDatabase(name);
                if (!scene) {
                    cRenderer::outputDebugString("\tfailed to load %s\n", name);
                    continue;
                }
                if (scene->isDependencyComplete())
                    continue;
                scene->initialize();
                if (!scene->isDependencyComplete())
                    cRenderer::outputDebugString("\tfailed to complete %s\n", name);
            }
            storage.destroy();
            list.destroy();
        }
    }
}
