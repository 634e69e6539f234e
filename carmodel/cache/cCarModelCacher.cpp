#include "carmodel/cache/cCarModelCacher.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "carmodel/model/cCarModel.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "engine/system/sSystem.h"
#include "player/database/cCarDB.h"
#include "render/objects/cResourceStorage.h"

namespace {

uint32_t cacherClock()
{
    return _sSystem::getTime();
}

// The set-up a cached car shows: the defaults with the car id and the car's own part list.
cCarSpec defaultSpecOf(uint16_t carId)
{
    cCarSpec spec;
    spec.init();
    spec.carId = carId;
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    if (car && car->defaultSpec) {
        spec.setPartsList(car->defaultSpec->parts);
    }
    return spec;
}

} // namespace

cCarModelCacher::Clock cCarModelCacher::s_pClock = cacherClock;
uint32_t cCarModelCacher::s_ulLoadLimitMs = cCarModelCacher::kDEFAULT_LOAD_LIMIT_MS;

namespace {

// What the cars kept so far build: their folders, and the colour files (one folder for every
// car, below the car root) they paint.
struct Cached
{
    std::vector<std::string> folders;
    std::set<std::string> stems;
};

// True when an earlier car builds the same folder (look-alike cars share one through links) and
// the cars kept so far paint every colour file of this one: building it again would load and
// draw nothing new, at about a second a car under a software renderer. Otherwise the car is
// kept and what it builds noted.
bool coveredByEarlier(Cached& cached, const cCarData& car)
{
    const std::string folder = std::string(cCarModel::s_szResourceBasePath) + "/" + car.prefix;
    bool covered = false;
    for (const std::string& earlier : cached.folders)
        covered = covered || nuvo::HostFile::sameFile(earlier.c_str(), folder.c_str());
    for (const cCarColor& colour : car.colors)
        covered = covered && cached.stems.count(colour.materialStem) != 0;
    if (covered)
        return true;
    cached.folders.push_back(folder);
    for (const cCarColor& colour : car.colors)
        cached.stems.insert(colour.materialStem);
    return false;
}

} // namespace

void cCarModelCacher::initialize()
{
    pendingCarIds.clear();
    totalWork = 0;
    doneWork = 0;
    if (const cCarDB* db = cCarDB::_pInstance) {
        Cached cached;
        // Ids hold the maker and the car in a byte each: what lies beyond has no id.
        const size_t makers = std::min<size_t>(db->makers.size(), cCarDB::kMAX_MAKERS);
        for (size_t i = 0; i < makers; ++i) {
            const std::vector<cCarData>& cars = db->makers[i].cars;
            const size_t count = std::min<size_t>(cars.size(), cCarDB::kMAX_CARS);
            for (size_t j = 0; j < count; ++j) {
                if (cars[j].isDisabled() || coveredByEarlier(cached, cars[j]))
                    continue;
                pendingCarIds.insert(uint16_t(i << 8 | j));
                totalWork += uint32_t(cars[j].colors.size()) + 1;
            }
        }
    }
    cacherState = kSTATE_WORKING;
}

float cCarModelCacher::getCompletedRate() const
{
    if (cacherState == kSTATE_COMPLETE || totalWork == 0)
        return 1.0f;
    return float(doneWork) / float(totalWork);
}

void cCarModelCacher::destroy()
{
    pendingCarIds.clear();
    removeAllResources();
    totalWork = 0;
    doneWork = 0;
}

void cCarModelCacher::removeResource(CachedResourceStorage* entry)
{
    if (!entry)
        return;
    entries.erase(entry);
    if (entry->entryModel) {
        entry->entryModel->destroy();
        delete entry->entryModel;
    }
    if (entry->entryStorage) {
        entry->entryStorage->destroy();
        delete entry->entryStorage;
    }
    delete entry;
}

void cCarModelCacher::removeAllResources()
{
    while (!entries.empty())
        removeResource(*entries.begin());
}

void cCarModelCacher::beginLoadResource(unsigned short carId)
{
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    CachedResourceStorage* entry = new CachedResourceStorage;
    entry->entrySpec = defaultSpecOf(carId);
    // The car record's own set-up names the files; a record without one, the set-up shown.
    const cCarSpec* listed = car && car->defaultSpec ? car->defaultSpec.get() : &entry->entrySpec;
    cResourceList list;
    cCarModel::getResourceList(listed, true, true, true, true, &list);
    entry->entryStorage = new cResourceStorage;
    entry->entryStorage->initialize(&list);
    list.destroy();
    entry->colorCount = car ? uint32_t(car->colors.size()) : 0;
    entry->startTime = s_pClock();
    entry->serial = nextSerial++;
    entries.insert(entry);
    entry->entryStorage->load(false);
}

cCarModelCacher::CachedResourceStorage* cCarModelCacher::getResource() const
{
    for (CachedResourceStorage* entry : entries)
        if (entry->entryStorage->isCompletedLoad())
            return entry;
    return nullptr;
}

void cCarModelCacher::updateLoading()
{
    for (CachedResourceStorage* entry : entries)
        if (!entry->entryStorage->isCompletedLoad())
            entry->entryStorage->updateLoadingState(kLOADING_STEP_MS);
}

uint32_t cCarModelCacher::getLoadingNumber() const
{
    uint32_t loading = 0;
    for (const CachedResourceStorage* entry : entries)
        if (entry->entryStep == kSTEP_LOADING && !entry->entryStorage->isCompletedLoad())
            ++loading;
    return loading;
}

void cCarModelCacher::countUnit(CachedResourceStorage* entry)
{
    // A car without colours still builds once: its units stay at the one it started with + 1.
    if (entry->unitsDone >= entry->colorCount + 1)
        return;
    ++entry->unitsDone;
    ++doneWork;
}

bool cCarModelCacher::work(CachedResourceStorage* entry, unsigned long& remaining)
{
    switch (entry->entryStep) {
    case kSTEP_LOADING:
        if (!entry->entryStorage->isCompletedLoad())
            return false;
        entry->entryStep = kSTEP_LOADED;
        return true;
    case kSTEP_LOADED:
        entry->entrySpec.bodyColor = 0;
        entry->entryModel = new cCarModel(&entry->entrySpec);
        entry->entryModel->create(0, 0, true, false, false, false, entry->entryStorage, nullptr, 0,
                                  true);
        entry->entryStep = kSTEP_PAINTING;
        return true;
    case kSTEP_PAINTING:
        if (entry->entryModel->getUnprocessedCommandNumber() > 0) {
            entry->entryModel->update(nullptr);
            return true;
        }
        ++entry->entrySpec.bodyColor;
        countUnit(entry);
        if (entry->entrySpec.bodyColor < entry->colorCount) {
            entry->entryModel->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR,
                                           entry->entrySpec.bodyColor, 0);
            entry->entryModel->postCommand(cCarModel::kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES, 0, 0);
        } else {
            entry->entryStep = kSTEP_DONE;
            if (remaining > 0)
                --remaining;
        }
        return true;
    default:
        return false;
    }
}

void cCarModelCacher::update()
{
    if (cacherState != kSTATE_WORKING)
        return;
    if (entries.empty() && pendingCarIds.empty()) {
        cacherState = kSTATE_COMPLETE;
        return;
    }
    if (!pendingCarIds.empty() && getLoadingNumber() < kMAX_LOADING &&
        entries.size() < kMAX_ENTRIES) {
        const uint16_t carId = *pendingCarIds.begin();
        pendingCarIds.erase(pendingCarIds.begin());
        beginLoadResource(carId);
        countUnit(*std::prev(entries.end()));
    }
    updateLoading();

    // A storage that never completes would hold a loading place for ever: past the limit its car
    // is dropped with the rest of its units.
    const uint32_t now = s_pClock();
    for (auto it = entries.begin(); it != entries.end();) {
        CachedResourceStorage* entry = *it++;
        if (entry->entryStep != kSTEP_LOADING || entry->entryStorage->isCompletedLoad() ||
            uint32_t(now - entry->startTime) < s_ulLoadLimitMs)
            continue;
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                  "[cCarModelCacher] car 0x%04X not loaded after %u ms: dropped\n",
                                  entry->entrySpec.carId, unsigned(s_ulLoadLimitMs));
        const uint32_t units = entry->colorCount + 1;
        if (entry->unitsDone < units)
            doneWork += units - entry->unitsDone;
        removeResource(entry);
    }

    // Passes of work for about kPASS_TIME_MS; a pass that finds nothing to do ends them, as the
    // clock alone would spin while every car is still loading.
    const uint32_t start = s_pClock();
    unsigned long remaining = entries.size();
    while (remaining > 0) {
        bool progressed = false;
        for (CachedResourceStorage* entry : entries)
            progressed = work(entry, remaining) || progressed;
        if (!progressed || uint32_t(s_pClock() - start) > kPASS_TIME_MS)
            break;
    }

    // Finished cars go from the back; the one in front of a removed car waits for the next
    // update.
    std::vector<CachedResourceStorage*> order(entries.begin(), entries.end());
    for (size_t i = order.size(); i-- > 0;) {
        if (order[i]->entryStep != kSTEP_DONE)
            continue;
        removeResource(order[i]);
        if (i > 0)
            --i;
    }
}

void cCarModelCacher::createResourceList(unsigned short carId, cResourceList* list) const
{
    if (!list)
        return;
    list->initialize();
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    if (!car)
        return;
    char path[cCarModel::kPATH_SIZE];
    for (const cCarParts& part : car->parts) {
        if (part.id < 0x4000) {
            for (const char* suffix : {"_FL", "_FR", "_RL", "_RR"}) {
                const int n = std::snprintf(path, sizeof path, "%s/%s/%s%s.efo",
                                            cCarModel::s_szResourceBasePath, car->prefix.c_str(),
                                            part.stem, suffix);
                if (n > 0 && size_t(n) < sizeof path)
                    list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
            }
            continue;
        }
        const int n = std::snprintf(path, sizeof path, "%s/%s/%s.efo",
                                    cCarModel::s_szResourceBasePath, car->prefix.c_str(),
                                    part.stem);
        if (n > 0 && size_t(n) < sizeof path)
            list->appendFile(path, cResourceList::kTYPE_UNKNOWN);
    }
    cCarSpec spec = car->defaultSpec ? *car->defaultSpec : defaultSpecOf(carId);
    cCarModel::getResourceList(&spec, true, true, true, true, list);
}
