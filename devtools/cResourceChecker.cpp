/*
 * Turns car ids into lists of .efo paths and runs three reports over the car database. Each report
 * hands a callback to forEachLoadedCar, which builds a car's list, loads it into a storage, calls
 * back and releases both before the next car; scene pointers must therefore not be kept past the
 * callback, and names that outlive it are copied. Two reports print their findings through the
 * renderer's debug output, while the texture one returns the names it collects. Without a car
 * database no car is walked.
 */
#include "devtools/cResourceChecker.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "carmodel/model/cCarModel.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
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
    // Only the colour file names use the lower-case prefix; the car folders keep its case. The
    // letters are changed by hand from A to Z, so the locale has no say.
    std::string lower = car.prefix;
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    char index[8];
    // The cap of 100 keeps the number at two digits. For prefix AB, index 3 gives COLOR/ab_C03.efo
    // under the base path.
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

// std::string and strstr must not be given null, so a missing text becomes an empty one. Unnamed
// states thus share one entry in the vertex layout report.
const char* textOf(const morvane::String& text)
{
    const char* t = text.getText();
    return t ? t : "";
}

// Walks every shape of a scene database with its state and vertex description.
template <class Visit>
void forEachShape(const _sSerial::_sSceneDatabase* scene, Visit&& visit)
{
    for (int32_t h = 0; h < scene->getShapeHeaderNumber(); ++h) {
        const _sSerial::_sShapeHeader* header = scene->getShapeHeader(h);
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            const _sSerial::_sShape* shape = header->shape[s];
            // A shape whose references are unresolved has no layout to report and is passed over,
            // so it does not count as a mismatch.
            if (!shape || !shape->state || !shape->displayList || !shape->displayList->geometry)
                continue;
            visit(*shape->state, shape->displayList->geometry->vertexDesc);
        }
    }
}

// Each car of the database, maker by maker, with its main list with colours loaded at once;
// the storage is released before the next car.
template <class Check>
void forEachLoadedCar(Check&& check)
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!db)
        return;
    for (size_t m = 0; m < db->makers.size() && m < size_t(cCarDB::kMAX_MAKERS); ++m) {
        const sCarMaker& maker = db->makers[m];
        for (size_t c = 0; c < maker.cars.size() && c < size_t(cCarDB::kMAX_CARS); ++c) {
            cRenderer::outputDebugString("%s (%s)\n", maker.cars[c].prefix.c_str(),
                                         maker.name.c_str());
            cResourceList list;
            // The id packs the maker index into the high byte and the car index into the low one:
            // maker 2, car 5 gives 0x0205. A car index of 256 or more would run into the maker's
            // bits.
            cResourceChecker::initializeResourceList(&list, uint16_t(m << 8 | c), true);
            cResourceStorage storage;
            storage.initialize(&list);
            storage.load(true);
            check(list, storage);
            storage.destroy();
            list.destroy();
        }
    }
}

} // namespace

void cResourceChecker::initializeResourceList(cResourceList* list, unsigned short carId,
                                              bool colors)
{
    if (!list)
        return;
    // Cleared before the lookup, so an unknown car leaves an empty list and not the previous car's
    // files.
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
        // With bits 14 and 15 clear the part has one file per corner: 0x0012 gives four files,
        // 0x4001 just one. Without the skip above, 0xFC05 would reach the else branch and add a
        // file.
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
    forEachLoadedCar([](const cResourceList& list, cResourceStorage& storage) {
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
            // An incomplete scene gets one more initialize, with the car's whole list loaded by
            // now; it is reported only if this does not help.
            scene->initialize();
            if (!scene->isDependencyComplete())
                cRenderer::outputDebugString("\tfailed to complete %s\n", name);
        }
    });
}

void cResourceChecker::dumpWrongVertexDesc()
{
    cRenderer::outputDebugString("seqShaderModelTest::dumpWrongVertexDesc()\n");
    forEachLoadedCar([](const cResourceList&, cResourceStorage& storage) {
        // Material name to the scene files holding a material of that name, in storage order.
        std::map<std::string, std::vector<const _sSerial::_sSceneDatabase*>> holders;
        for (unsigned long n = 0; n < storage.getSceneDatabaseNumber(); ++n) {
            const _sSerial::_sSceneDatabase* scene = storage.getSceneDatabase(n);
            if (!scene)
                continue;
            // A file may hold several states of one name; seen lets it enter holders once, so it
            // is printed once per material.
            std::set<std::string> seen;
            for (int32_t i = 0; i < scene->getStateNumber(); ++i)
                if (const _sSerial::_sState* state = scene->getState(i))
                    if (seen.insert(textOf(state->name)).second)
                        holders[textOf(state->name)].push_back(scene);
        }
        for (const auto& entry : holders) {
            const std::string& material = entry.first;
            const std::vector<const _sSerial::_sSceneDatabase*>& scenes = entry.second;
            // Layouts are pooled over all the files holding the name: one file drawing it with 5
            // and another with 7 give a set of two, which is reported. One layout, or none, is
            // not.
            std::set<uint32_t> layouts;
            for (const _sSerial::_sSceneDatabase* scene : scenes)
                forEachShape(scene, [&](const _sSerial::_sState& state, uint32_t desc) {
                    if (material == textOf(state.name))
                        layouts.insert(desc);
                });
            if (layouts.size() <= 1)
                continue;
            cRenderer::outputDebugString("%s\n", material.c_str());
            for (const _sSerial::_sSceneDatabase* scene : scenes) {
                const char* shader = "";
                // Stays 0 when the file holds the material but no complete shape uses it. With
                // shapes of 5 and then 7 the line shows 7, so a mismatch inside one file shows
                // only its last layout.
                uint32_t last = 0;
                forEachShape(scene, [&](const _sSerial::_sState& state, uint32_t desc) {
                    if (material == textOf(state.name))
                        last = desc;
                });
                for (int32_t i = 0; i < scene->getStateNumber(); ++i)
                    if (const _sSerial::_sState* state = scene->getState(i))
                        if (material == textOf(state->name)) {
                            shader = textOf(state->shaderName);
                            break;
                        }
                cRenderer::outputDebugString("\t%s (%s, %d)\n", textOf(scene->name), shader,
                                             int(last));
            }
        }
    });
}

std::vector<std::set<std::string>> cResourceChecker::dumpWrongTextureName()
{
    std::vector<std::set<std::string>> gathered;
    forEachLoadedCar([&](const cResourceList& list, cResourceStorage& storage) {
        // One set per car, added even when it stays empty, so an index into the result follows the
        // order of the walk. The reference holds for this callback; the next emplace_back may move
        // the vector's storage.
        std::set<std::string>& images = gathered.emplace_back();
        for (unsigned long i = 0; i < list.getResourceNumber(); ++i) {
            const char* name = list.getResourceName(i);
            if (!name || !std::strstr(name, ".efo"))
                continue;
            _sSerial::_sSceneDatabase* scene = storage.getSceneDatabase(name);
            if (!scene)
                continue;
            // Completes the references first so that textureImage can be set; a scene still
            // incomplete afterwards is read all the same, and textures without an image are
            // skipped.
            if (!scene->isDependencyComplete())
                scene->initialize();
            for (int32_t t = 0; t < scene->getTextureNumber(); ++t) {
                const _sSerial::_sTexture* texture = scene->getTexture(t);
                if (!texture || !std::strstr(textOf(texture->name), "file"))
                    continue;
                if (const _sSerial::_sTextureImage* image = texture->textureImage)
                    images.insert(textOf(image->name));
            }
        }
    });
    return gathered;
}
