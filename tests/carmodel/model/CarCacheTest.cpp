// The car caches without a graphics context: the slot scheduler's advance and eviction choices
// on fake items, the resource and model caches on a car database of their own, and the boot
// cacher's work units, loading and entry limits and load limit, with scene files in a temporary
// folder read through the file manager.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "carmodel/cache/cCacheScheduler.h"
#include "carmodel/cache/cCarModelCacher.h"
#include "carmodel/cache/cCarModelFactory.h"
#include "carmodel/cache/cCarResourceLoader.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/model/cCourseModel.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "render/objects/cResourceStorage.h"

namespace car_cache_test {

// A slot cache of fake items: an item is ready once it has been advanced `steps` times.
class FakeCache : public cCacheScheduler
{
public:
    struct Item
    {
        int steps;
        int advanced = 0;
    };
    ~FakeCache() override { destroy(); }

    bool request(unsigned long key, unsigned long priority, int steps, bool* evicted = nullptr,
                 unsigned long* evictedKey = nullptr)
    {
        unsigned long index;
        if (!claimSlot(key, priority, index, evicted, evictedKey))
            return false;
        slots[index]->item = new Item{steps};
        return true;
    }
    // The item when ready (a reference added), else null; the last use refreshed either way.
    Item* get(unsigned long key)
    {
        unsigned long index;
        if (!getSlotIndex(key, index))
            return nullptr;
        slots[index]->lastUse = now();
        if (!isAvailableSlot(index))
            return nullptr;
        return static_cast<Item*>(createInstance(index)->item);
    }
    void release(unsigned long key)
    {
        unsigned long index;
        if (getSlotIndex(key, index))
            releaseInstance(index);
    }
    Item* item(unsigned long key) const
    {
        unsigned long index;
        return getSlotIndex(key, index) ? static_cast<Item*>(slots[index]->item) : nullptr;
    }
    bool isAvailableSlot(unsigned long index) const override
    {
        const Item* i = static_cast<const Item*>(slotAt(index)->item);
        return i->advanced >= i->steps;
    }
    void updateSlot(unsigned long index, unsigned long) override
    {
        ++static_cast<Item*>(slotAt(index)->item)->advanced;
    }
    void deleteUserObject(void* item) override
    {
        deleted.push_back(static_cast<Item*>(item)->steps);
        delete static_cast<Item*>(item);
    }
    std::vector<int> deleted; // the steps of each deleted item, in order
};

class CacheSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override { savedCount = _sSystem::ulCount; }
    void TearDown() override { _sSystem::ulCount = savedCount; }
    void frame(uint32_t n) { _sSystem::ulCount = n; }
    uint32_t savedCount = 0;
};

TEST_F(CacheSchedulerTest, AFullCacheOfHeldItemsRefusesAndKeepsThemAll)
{
    FakeCache cache;
    cache.initialize(4);
    for (unsigned long key = 1; key <= 4; ++key) {
        frame(uint32_t(key));
        ASSERT_TRUE(cache.request(key, 0, 0));
        ASSERT_NE(cache.get(key), nullptr);
    }
    bool evicted = false;
    unsigned long evictedKey = 99;
    EXPECT_FALSE(cache.request(5, 9, 0, &evicted, &evictedKey));
    EXPECT_FALSE(evicted);
    EXPECT_EQ(evictedKey, 99u);
    for (unsigned long key = 1; key <= 4; ++key)
        EXPECT_TRUE(cache.isAlreadyExist(key)) << key;
    EXPECT_TRUE(cache.deleted.empty());
    unsigned long index;
    EXPECT_FALSE(cache.getSubordinatedSlotIndex(index));
    EXPECT_EQ(index, cCacheScheduler::kNO_SLOT);
    // One released: it makes room.
    cache.release(3);
    EXPECT_TRUE(cache.request(5, 9, 0, &evicted, &evictedKey));
    EXPECT_TRUE(evicted);
    EXPECT_EQ(evictedKey, 3u);
}

TEST_F(CacheSchedulerTest, EvictionTakesTheOldestThenTheLowestPriorityThenTheLowestIndex)
{
    const struct
    {
        const char* name;
        std::vector<uint32_t> frames;     // last use of keys 1, 2, 3
        std::vector<uint32_t> priorities; // of keys 1, 2, 3
        unsigned long evicted;
    } cases[] = {
        {"oldest", {5, 3, 4}, {0, 9, 0}, 2},
        {"equal use, smaller priority", {4, 4, 4}, {7, 2, 5}, 2},
        {"equal use and priority, lowest index", {4, 4, 4}, {3, 3, 3}, 1},
        {"only among the oldest", {2, 6, 2}, {8, 0, 9}, 1},
    };
    for (const auto& c : cases) {
        FakeCache cache;
        cache.initialize(3);
        for (unsigned long k = 0; k < 3; ++k) {
            frame(c.frames[k]);
            ASSERT_TRUE(cache.request(k + 1, c.priorities[k], 0));
        }
        frame(10);
        bool evicted = false;
        unsigned long evictedKey = 0;
        ASSERT_TRUE(cache.request(4, 0, 0, &evicted, &evictedKey)) << c.name;
        EXPECT_TRUE(evicted) << c.name;
        EXPECT_EQ(evictedKey, c.evicted) << c.name;
        EXPECT_FALSE(cache.isAlreadyExist(c.evicted)) << c.name;
        EXPECT_EQ(cache.deleted.size(), 1u) << c.name;
    }
}

TEST_F(CacheSchedulerTest, UpdateAdvancesTheMostRecentlyWantedUnfinishedSlot)
{
    FakeCache cache;
    cache.initialize(4);
    frame(1);
    ASSERT_TRUE(cache.request(1, 5, 2));
    frame(2);
    ASSERT_TRUE(cache.request(2, 0, 2));
    ASSERT_TRUE(cache.request(3, 1, 2)); // same frame, greater priority
    cache.update(10);
    EXPECT_EQ(cache.item(3)->advanced, 1);
    EXPECT_EQ(cache.item(2)->advanced, 0);
    // Requesting a cached key again makes nothing but moves it ahead.
    frame(3);
    EXPECT_FALSE(cache.request(1, 0, 2));
    cache.update(10);
    EXPECT_EQ(cache.item(1)->advanced, 1);
    // A get of a slot still building gives nothing and adds no reference, but refreshes its use.
    frame(4);
    EXPECT_EQ(cache.get(2), nullptr);
    unsigned long index;
    ASSERT_TRUE(cache.getSlotIndex(2, index));
    EXPECT_EQ(cache.getSlot(index)->referenceCount, 0);
    EXPECT_EQ(cache.getSlot(index)->lastUse, 4u);
    cache.update(10);
    cache.update(10);
    EXPECT_EQ(cache.item(2)->advanced, 2);
    ASSERT_NE(cache.get(2), nullptr);
    EXPECT_EQ(cache.getSlot(index)->referenceCount, 1);
    // Finished slots are passed over; with every slot finished nothing advances.
    cache.update(10); // key 1 (frame 3) before key 3 (frame 2)
    EXPECT_EQ(cache.item(1)->advanced, 2);
    cache.update(10);
    EXPECT_EQ(cache.item(3)->advanced, 2);
    EXPECT_FALSE(cache.getPriorSlotIndex(index));
    cache.update(10);
    EXPECT_EQ(cache.item(3)->advanced, 2);
    // A release without a get leaves the count at 0, so the slot stays evictable.
    cache.release(1);
    cache.release(1);
    ASSERT_TRUE(cache.getSlotIndex(1, index));
    EXPECT_EQ(cache.getSlot(index)->referenceCount, 0);
    cache.destroy();
    EXPECT_EQ(cache.deleted.size(), 3u);
    EXPECT_EQ(cache.getSlotNumber(), 0u);
}

// ---- The car caches and the boot cacher ----

cCarParts part(uint16_t id, const char* stem)
{
    cCarParts p;
    p.id = id;
    std::snprintf(p.stem, sizeof p.stem, "%s", stem);
    return p;
}

// Cars 0x0000, 0x0001 and 0x0100 with 1, 2 and 3 colours, each a body part; 0x0002 is disabled;
// `extra` more enabled cars of 1 colour follow in maker 1.
class CacheCarDB : public cCarDB
{
public:
    explicit CacheCarDB(int extra = 0)
    {
        makers.resize(2);
        add(0, "CARA", 1);
        add(0, "CARB", 2);
        cCarData off;
        off.name = off.prefix = "OFF";
        off.carFlags = cCarData::kFLAG_DISABLED;
        makers[0].cars.push_back(std::move(off));
        add(1, "CARC", 3);
        for (int i = 0; i < extra; ++i)
            add(1, ("CARX" + std::to_string(i)).c_str(), 1);
        makerCount = 2;
        _pInstance = this;
        link();
    }
    ~CacheCarDB() override
    {
        if (_pInstance == this)
            _pInstance = nullptr;
    }
    int prepare() override { return 0; }

private:
    void add(size_t maker, const char* prefix, int colours)
    {
        cCarData car;
        car.name = car.prefix = prefix;
        for (int i = 0; i < colours; ++i) {
            cCarColor color;
            color.name = color.materialStem = "C" + std::to_string(i);
            car.colors.push_back(color);
        }
        car.parts.push_back(part(0x4001, "body"));
        car.parameters[0] = 0.7f;
        car.parameters[1] = 0.75f;
        car.parameters[2] = 1.3f;
        car.parameters[3] = 1.2f;
        car.defaultSpec = std::make_unique<cCarSpec>();
        car.defaultSpec->init();
        car.defaultSpec->carId = uint16_t(maker << 8 | makers[maker].cars.size());
        car.defaultSpec->parts[0] = 0x4001;
        car.defaultSpec->parts[1] = cCarSpec::kLIST_END;
        makers[maker].cars.push_back(std::move(car));
    }
};

uint32_t g_clock = 0;
// Every read moves the clock 1 ms on, so the cacher's 1 ms passes end after a few visits.
uint32_t tickingClock()
{
    return g_clock++;
}

cCarSpec carSpec(uint16_t carId)
{
    cCarSpec s;
    s.init();
    s.carId = carId;
    return s;
}

class CarCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedCount = _sSystem::ulCount;
        savedCacherClock = cCarModelCacher::s_pClock;
        savedModelClock = cCarModel::s_pClock;
        savedLimit = cCarModelCacher::s_ulLoadLimitMs;
        cCarModelCacher::s_pClock = tickingClock;
        cCarModel::s_pClock = tickingClock;
        g_clock = 0;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        folder = std::filesystem::temp_directory_path() /
                 ("carcache-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        // Each car's texture file exists (not a scene file: it fails when read), so its load
        // waits for the file manager; the other files are missing and fail at once.
        for (const char* prefix : {"CARA", "CARB", "CARC", "CARX0", "CARX1", "CARX2", "CARX3",
                                   "CARX4", "CARX5", "CARX6", "CARX7", "CARX8"}) {
            std::filesystem::create_directories(folder / "data/CAR" / prefix);
            std::ofstream(folder / "data/CAR" / prefix / "texture.efo") << "not a scene";
        }
        ASSERT_EQ(chdir(folder.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        ostrel::FileManager::destroy();
        ASSERT_EQ(chdir(savedCwd.c_str()), 0);
        std::filesystem::remove_all(folder);
        _sSystem::ulCount = savedCount;
        cCarModelCacher::s_pClock = savedCacherClock;
        cCarModel::s_pClock = savedModelClock;
        cCarModelCacher::s_ulLoadLimitMs = savedLimit;
    }

    struct Run
    {
        std::vector<uint32_t> doneWork; // after each update
        uint32_t maxLoading = 0;
        unsigned long maxEntries = 0;
        int updates = 0;
    };
    // Updates until complete (at most `limit` updates), serving file requests every
    // `serveEvery` updates (0: never).
    Run run(cCarModelCacher& cacher, int serveEvery, int limit = 2000)
    {
        Run r;
        while (!cacher.isCompleted() && r.updates < limit) {
            if (serveEvery > 0 && r.updates % serveEvery == 0)
                manager->execute();
            cacher.update();
            std::this_thread::sleep_for(std::chrono::microseconds(500)); // reads run on a worker
            ++r.updates;
            r.doneWork.push_back(cacher.doneWork);
            r.maxLoading = std::max(r.maxLoading, cacher.getLoadingNumber());
            r.maxEntries = std::max(r.maxEntries, cacher.getResourceNumber());
        }
        return r;
    }

    ostrel::FileManager* manager = nullptr;
    std::filesystem::path folder;
    std::string savedCwd;
    uint32_t savedCount = 0;
    cCarModelCacher::Clock savedCacherClock = nullptr;
    cCarModel::Clock savedModelClock = nullptr;
    uint32_t savedLimit = 0;
};

TEST_F(CarCacheTest, CacherBuildsEveryEnabledCarInEveryColourWithItsWorkUnits)
{
    CacheCarDB db;
    cCarModelCacher cacher;
    EXPECT_FLOAT_EQ(cacher.getCompletedRate(), 1.0f) << "nothing to do before initialize";
    cacher.initialize();
    EXPECT_EQ(cacher.pendingCarIds, (std::set<uint16_t>{0x0000, 0x0001, 0x0100}));
    EXPECT_EQ(cacher.totalWork, 2u + 3u + 4u);
    EXPECT_EQ(cacher.cacherState, uint32_t(cCarModelCacher::kSTATE_WORKING));
    EXPECT_FLOAT_EQ(cacher.getCompletedRate(), 0.0f);
    const Run r = run(cacher, 3);
    ASSERT_TRUE(cacher.isCompleted()) << r.updates << " updates";
    EXPECT_EQ(cacher.doneWork, cacher.totalWork);
    EXPECT_FLOAT_EQ(cacher.getCompletedRate(), 1.0f);
    EXPECT_LE(r.maxLoading, cCarModelCacher::kMAX_LOADING);
    EXPECT_EQ(r.maxLoading, 2u) << "loads wait for the file manager: two at a time";
    EXPECT_LE(r.maxEntries, cCarModelCacher::kMAX_ENTRIES);
    for (size_t i = 1; i < r.doneWork.size(); ++i)
        EXPECT_LE(r.doneWork[i] - r.doneWork[i - 1], 2u) << "units come one by one, update " << i;
    EXPECT_TRUE(std::is_sorted(r.doneWork.begin(), r.doneWork.end()));
    EXPECT_EQ(cacher.getResourceNumber(), 0u);
    cacher.destroy();
    EXPECT_EQ(cacher.totalWork, 0u);
}

// Look-alike cars share one folder through links: a car whose folder an earlier car builds and
// whose colours the cars before it paint is left out; one with a colour of its own is built.
TEST_F(CarCacheTest, CacherBuildsALinkedFolderOnceUnlessACarBringsAColourOfItsOwn)
{
    for (const auto& [link, target] : {std::pair{"CARB", "CARA"}, std::pair{"CARX0", "CARC"},
                                       std::pair{"CARX1", "CARA"}}) {
        std::filesystem::remove_all(folder / "data/CAR" / link);
        std::filesystem::create_directory_symlink(target, folder / "data/CAR" / link);
    }
    CacheCarDB db(2);
    cCarModelCacher cacher;
    cacher.initialize();
    // CARB paints C1, which no car before it paints; CARX0 and CARX1 bring only C0.
    EXPECT_EQ(cacher.pendingCarIds, (std::set<uint16_t>{0x0000, 0x0001, 0x0100}));
    EXPECT_EQ(cacher.totalWork, 2u + 3u + 4u);
    const Run r = run(cacher, 3);
    ASSERT_TRUE(cacher.isCompleted()) << r.updates << " updates";
    EXPECT_EQ(cacher.doneWork, cacher.totalWork);
    cacher.destroy();
}

TEST_F(CarCacheTest, CacherCountsOnePerStartAndOnePerPaintedColour)
{
    CacheCarDB db;
    cCarModelCacher cacher;
    cacher.initialize();
    cacher.pendingCarIds = {0x0100}; // the car of 3 colours alone
    cacher.totalWork = 4;
    std::vector<std::pair<uint32_t, uint32_t>> steps; // (doneWork, colour) whenever it moves
    uint32_t last = 0;
    for (int i = 0; i < 2000 && !cacher.isCompleted(); ++i) {
        manager->execute();
        cacher.update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (cacher.doneWork != last) {
            last = cacher.doneWork;
            const uint32_t colour = cacher.entries.empty()
                                        ? 99u
                                        : (*cacher.entries.begin())->entrySpec.bodyColor;
            steps.emplace_back(last, colour);
        }
    }
    ASSERT_TRUE(cacher.isCompleted());
    // Started (colour 0 still to build), then built with colour 0, painted 1, painted 2 (the
    // entry is gone by the end of that update).
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], std::make_pair(1u, 0u));
    EXPECT_EQ(steps[1], std::make_pair(2u, 1u));
    EXPECT_EQ(steps[2], std::make_pair(3u, 2u));
    EXPECT_EQ(steps[3].first, 4u);
    cacher.destroy();
}

TEST_F(CarCacheTest, CacherKeepsAtMostEightEntriesAndCompletesAnEmptyDatabase)
{
    {
        CacheCarDB db(9); // 12 cars
        cCarModelCacher cacher;
        cacher.initialize();
        EXPECT_EQ(cacher.pendingCarIds.size(), 12u);
        const Run r = run(cacher, 1);
        ASSERT_TRUE(cacher.isCompleted());
        EXPECT_LE(r.maxEntries, 8u);
        EXPECT_EQ(cacher.doneWork, cacher.totalWork);
        cacher.destroy();
    }
    CacheCarDB db;
    for (sCarMaker& maker : db.makers)
        for (cCarData& car : maker.cars)
            car.carFlags = cCarData::kFLAG_DISABLED;
    cCarModelCacher cacher;
    cacher.initialize();
    EXPECT_TRUE(cacher.pendingCarIds.empty());
    EXPECT_FLOAT_EQ(cacher.getCompletedRate(), 1.0f);
    cacher.update();
    EXPECT_TRUE(cacher.isCompleted());
    EXPECT_FLOAT_EQ(cacher.getCompletedRate(), 1.0f);
}

TEST_F(CarCacheTest, CacherDropsACarWhoseFilesNeverArriveAtTheLoadLimit)
{
    CacheCarDB db;
    cCarModelCacher::s_ulLoadLimitMs = 200;
    cCarModelCacher cacher;
    cacher.initialize();
    const Run r = run(cacher, 0, 5000); // the file manager never serves
    ASSERT_TRUE(cacher.isCompleted()) << "ended by the limit, not held for ever";
    EXPECT_EQ(cacher.doneWork, cacher.totalWork) << "a dropped car's units count as done";
    EXPECT_LE(r.maxLoading, 2u);
    cacher.destroy();
}

TEST_F(CarCacheTest, ResourceListOfACarNamesItsPartFiles)
{
    CacheCarDB db;
    db.makers[0].cars[0].parts.push_back(part(0x0101, "wheel"));
    cCarModelCacher cacher;
    cResourceList list;
    cacher.createResourceList(0x0000, &list);
    std::vector<std::string> names;
    for (unsigned long i = 0; i < list.getResourceNumber(); ++i)
        names.emplace_back(list.getResourceName(i));
    for (const char* name : {"./data/CAR/CARA/body.efo", "./data/CAR/CARA/wheel_FL.efo",
                             "./data/CAR/CARA/wheel_FR.efo", "./data/CAR/CARA/wheel_RL.efo",
                             "./data/CAR/CARA/wheel_RR.efo", "./data/CAR/CARA/texture.efo"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    list.destroy();
    cacher.createResourceList(0x0700, &list);
    EXPECT_EQ(list.getResourceNumber(), 0u) << "no such car";
}

TEST_F(CarCacheTest, ResourceAndModelCachesBuildCarsAndReportEvictions)
{
    CacheCarDB db;
    cCarResourceLoader loader;
    cCarModelFactory factory;
    loader.initialize(2);
    factory.initialize(1);
    cCarSpec a = carSpec(0x0000), b = carSpec(0x0001), none = carSpec(0x0500);
    EXPECT_FALSE(loader.requestLoad(7, 0, &none, true)) << "no record for the car";
    _sSystem::ulCount = 1;
    ASSERT_TRUE(loader.requestLoad(1, 0, &a, true));
    ASSERT_TRUE(loader.requestLoad(2, 0, &b, true));
    EXPECT_FALSE(loader.requestLoad(1, 3, &a, true)) << "cached already";
    ASSERT_NE(loader.getCarSpec(2), nullptr);
    EXPECT_EQ(loader.getCarSpec(2)->carId, 0x0001);
    cResourceStorage* storageA = nullptr;
    cResourceStorage* storageB = nullptr;
    for (int i = 0; i < 5000 && !(storageA && storageB); ++i) {
        manager->execute();
        loader.update(10);
        if (!storageA)
            storageA = loader.getResource(1);
        if (!storageB)
            storageB = loader.getResource(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the reads run on a worker
    }
    ASSERT_NE(storageA, nullptr);
    ASSERT_NE(storageB, nullptr);

    bool evicted = false;
    unsigned long evictedKey = 0;
    EXPECT_FALSE(factory.requestCreate(9, 0, &none, storageA, evicted, evictedKey, nullptr));
    ASSERT_TRUE(factory.requestCreate(1, 0, &a, storageA, evicted, evictedKey, nullptr));
    EXPECT_FALSE(evicted) << "a free slot leaves the flag alone";
    const cCarState* state = factory.getCarState(1);
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->tireMountOffset[0].x, 0.7f);
    EXPECT_FLOAT_EQ(state->tireMountOffset[1].x, -0.7f);
    EXPECT_FLOAT_EQ(state->tireMountOffset[1].z, 1.3f);
    EXPECT_FLOAT_EQ(state->tireMountOffset[2].x, 0.75f);
    EXPECT_FLOAT_EQ(state->tireMountOffset[3].z, -1.2f);
    EXPECT_EQ(factory.getModel(1), nullptr) << "still building";
    cCarModel* model = nullptr;
    for (int i = 0; i < 400 && !model; ++i) {
        factory.update(10);
        model = factory.getModel(1);
    }
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isCompletedLoading());
    EXPECT_EQ(model->getUnprocessedCommandNumber(), 0u);
    EXPECT_EQ(factory.getCarSpec(1)->carId, 0x0000);

    // The only slot is held: the next car is refused; released, it is evicted for the next.
    _sSystem::ulCount = 2;
    EXPECT_FALSE(factory.requestCreate(2, 0, &b, storageB, evicted, evictedKey, nullptr));
    EXPECT_FALSE(evicted);
    factory.releaseModel(1);
    ASSERT_TRUE(factory.requestCreate(2, 0, &b, storageB, evicted, evictedKey, nullptr));
    EXPECT_TRUE(evicted);
    EXPECT_EQ(evictedKey, 1u);
    EXPECT_EQ(factory.getCarState(1), nullptr);
    loader.releaseResource(evictedKey);
    factory.destroy();
    loader.releaseResource(2);
    loader.destroy();
}

// The selector on caches of 8 resource and 4 model slots, paging through 5 cars: the model
// cache evicts the car wanted least recently that is neither shown nor fading, the loader's
// resources of an evicted model are released, a car change fades over 8 frames and a colour
// change wipes over 16.
TEST_F(CarCacheTest, SelectorPagesThroughFiveCarsInFourModelSlots)
{
    CacheCarDB db(2); // 0x0000, 0x0001, 0x0100, 0x0101, 0x0102
    cRenderer renderer;
    cRenderer* savedRenderer = cRenderer::_pInstance;
    cRenderer::_pInstance = &renderer;
    cCarSelector selector;
    selector.initialize(8, 4, true, "Selector");
    EXPECT_EQ(selector.stage, nullptr) << "no course database: no stand";
    selector.setRenderingConfig();
    EXPECT_TRUE(renderer.isEnableCSG());
    EXPECT_FALSE(renderer.isEnableBlendFrame());
    EXPECT_FALSE(renderer.isEnableDrawBackMirror());
    const uint16_t cars[] = {0x0000, 0x0001, 0x0100, 0x0101, 0x0102};
    for (uint16_t car : cars) {
        cCarSpec spec = carSpec(car);
        ASSERT_TRUE(selector.requestLoadResource(car, 0, &spec));
    }
    _sSerial::_sMatrix34 placement = _sSerial::_sMatrix34::unit;
    // Shows a car: frames until it is current; the frame count.
    const auto show = [&](uint16_t car, bool release) {
        int frames = 0;
        for (; frames < 3000; ++frames) {
            ++_sSystem::ulCount;
            manager->execute();
            selector.pumpRequest();
            selector.pumpCarChanger(car, car);
            if (selector.current.model && selector.current.key == car)
                break; // the frame's update follows in the caller
            selector.update(placement, release);
            selector.draw();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return frames;
    };
    const auto cached = [&]() {
        std::vector<uint32_t> keys;
        for (unsigned long i = 0; i < selector.pool->getSlotNumber(); ++i)
            if (const cCacheScheduler::Slot* s = selector.pool->getSlot(i))
                keys.push_back(s->key);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const auto references = [&](const cCacheScheduler& cache, uint32_t key) {
        unsigned long index;
        return cache.getSlotIndex(key, index) ? cache.getSlot(index)->referenceCount : -1;
    };

    const struct
    {
        uint16_t car;
        std::vector<uint32_t> cachedAfter;
    } pages[] = {
        {0x0000, {0x0000}},
        {0x0001, {0x0000, 0x0001}},
        {0x0100, {0x0000, 0x0001, 0x0100}},
        {0x0101, {0x0000, 0x0001, 0x0100, 0x0101}},
        // Full: 0x0101 shown and 0x0100 fading out are held; 0x0000 was wanted least recently.
        {0x0102, {0x0001, 0x0100, 0x0101, 0x0102}},
    };
    for (const auto& page : pages) {
        ASSERT_LT(show(page.car, false), 3000) << std::hex << page.car;
        EXPECT_EQ(cached(), page.cachedAfter) << std::hex << page.car;
        EXPECT_EQ(selector.fade, 255);
        EXPECT_EQ(selector.current.sceneManager, cCarSelector::kSCENE_SHOWN);
        if (selector.outgoing.model) {
            EXPECT_EQ(selector.outgoing.sceneManager, cCarSelector::kSCENE_BLENDED);
        }
    }
    EXPECT_EQ(references(*selector.loader, 0x0000), 0) << "the evicted model's resources released";
    EXPECT_EQ(references(*selector.loader, 0x0101), 1) << "held by its model";
    EXPECT_EQ(references(*selector.pool, 0x0102), 1);
    EXPECT_EQ(references(*selector.pool, 0x0101), 1) << "fading out";

    // The shown car again: nothing changes.
    cCarModel* shown = selector.current.model;
    selector.pumpCarChanger(0x0102, 0x0102);
    EXPECT_EQ(selector.current.model, shown);
    EXPECT_EQ(selector.fade, 255);

    // The cross-fade: 8 frames of blending, then none; the outgoing model stays while the
    // frames do not release it.
    std::vector<int> fades;
    std::vector<bool> blending;
    for (int i = 0; i < 10; ++i) {
        selector.update(placement, false);
        fades.push_back(selector.fade);
        blending.push_back(renderer.isEnableBlendFrame());
        EXPECT_EQ(renderer.getBlendFrameRatio(), selector.fade);
    }
    EXPECT_EQ(fades, (std::vector<int>{223, 191, 159, 127, 95, 63, 31, 0, 0, 0}));
    EXPECT_EQ(blending, (std::vector<bool>{true, true, true, true, true, true, true, true, false,
                                           false}));
    EXPECT_NE(selector.outgoing.model, nullptr);
    selector.update(placement, true);
    EXPECT_EQ(selector.outgoing.model, nullptr) << "released once the fade is over";
    EXPECT_EQ(references(*selector.pool, 0x0101), 0);

    // A colour change: the colour model of the shown car is prepared, then the wipe.
    EXPECT_FALSE(selector.setColor(0x0102, 0)) << "the current colour";
    EXPECT_FALSE(selector.setColor(0x0101, 1)) << "not the car shown";
    const uint32_t colourKey = 0x0102 | cCarSelector::kCOLOR_MODEL;
    for (int i = 0; i < 3000 && selector.outgoing.key != colourKey; ++i) {
        ++_sSystem::ulCount;
        manager->execute();
        selector.pumpRequest();
        selector.pumpColorChanger(0x0102, 0x0102);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_EQ(selector.outgoing.key, colourKey);
    EXPECT_EQ(selector.outgoing.sceneManager, cCarSelector::kSCENE_AFTER_BORER);
    EXPECT_EQ(cached().size(), 4u);
    ASSERT_TRUE(selector.setColor(0x0102, 1));
    EXPECT_EQ(selector.current.key, colourKey) << "the prepared model is shown";
    EXPECT_EQ(selector.current.colour, 1u);
    EXPECT_EQ(selector.outgoing.key, 0x0102u) << "the old one is wiped away";
    EXPECT_EQ(selector.outgoing.sceneManager, cCarSelector::kSCENE_AFTER_BORER);
    std::vector<int> wipes;
    std::vector<float> depths;
    for (int i = 0; i < 17; ++i) {
        selector.update(placement, false);
        wipes.push_back(selector.wipe);
        depths.push_back(selector.borerMatrix.m[2][2]);
        EXPECT_EQ(renderer.isEnableCSG(), selector.wipe > 0 || i < 16) << i;
        EXPECT_FALSE(renderer.isEnableBlendFrame()) << i;
    }
    EXPECT_EQ(wipes, (std::vector<int>{239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47,
                                       31, 15, 0, 0}));
    EXPECT_FLOAT_EQ(depths[0], 239.0f / 255.0f * 5.0f) << "the cube shrinks with the wipe";
    EXPECT_FLOAT_EQ(depths[15], 0.0f);

    // Back to colour 0: the car model is shown again, cross-faded from the colour model.
    selector.resetColor();
    EXPECT_EQ(selector.current.key, 0x0102u);
    EXPECT_EQ(selector.outgoing.key, colourKey);
    EXPECT_EQ(selector.outgoing.sceneManager, cCarSelector::kSCENE_BLENDED);
    EXPECT_EQ(selector.fade, 255);
    EXPECT_EQ(selector.wipe, 0);

    // Fading the car out leaves nothing shown.
    selector.fadeout();
    EXPECT_EQ(selector.current.model, nullptr);
    EXPECT_EQ(selector.outgoing.key, 0x0102u);
    EXPECT_FALSE(selector.setColor(0x0102, 1)) << "no car shown";

    selector.resetRenderingConfig();
    EXPECT_FALSE(renderer.isEnableCSG());
    selector.destroy();
    EXPECT_EQ(selector.pool, nullptr);
    cRenderer::_pInstance = savedRenderer;
}

// The stand is the course model of the record named, chosen by its index in the course code.
TEST_F(CarCacheTest, SelectorMakesItsStandFromTheNamedCourseRecord)
{
    cCourseDB courses;
    for (const char* name : {"Mountain", "Harbour", "Selector"}) {
        cCourseData record;
        std::snprintf(record.sectionName, sizeof record.sectionName, "%s", name);
        courses.records.push_back(record);
    }
    courses.count = 3;
    cCourseDB* saved = cCourseDB::_pInstance;
    cCourseDB::_pInstance = &courses;
    cCarSelector selector;
    selector.initialize(8, 4, true, "Harbour2");
    EXPECT_EQ(selector.stage, nullptr) << "no such record: no stand";
    selector.initialize(8, 4, true, "Selector");
    ASSERT_NE(selector.stage, nullptr);
    EXPECT_EQ(selector.stage->_pCourseData, &courses.records[2]);
    EXPECT_FALSE(selector.stage->isCreated());
    EXPECT_EQ(cCarSelector::stageCode(2), 0x10000002ul) << "index 2, direction value 1, day, dry";
    EXPECT_EQ(cCourseModel::blockIndex(cCarSelector::stageCode(2)), 0u) << "the day-dry set";
    selector.initialize(8, 4, true, "Mountain");
    ASSERT_NE(selector.stage, nullptr) << "a second initialize starts over";
    EXPECT_EQ(selector.stage->_pCourseData, &courses.records[0]);
    selector.destroy();
    EXPECT_EQ(selector.stage, nullptr);
    cCourseDB::_pInstance = saved;
}

TEST(CarSelectorBorer, WorldMatrixFollowsThePlacementAndTheWipe)
{
    _sSerial::_sMatrix34 placement = _sSerial::_sMatrix34::unit;
    placement.setTranslation({1.0f, 2.0f, 3.0f});
    const _sSerial::_sMatrix34 m = cCarSelector::borerWorld(placement, 255);
    // Third row of the unit placement (0, 0, 1): T moves by (0, 0, -2.5).
    EXPECT_FLOAT_EQ(m.m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][3], 2.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], 3.0f - 2.5f);
    EXPECT_FLOAT_EQ(m.m[0][0], 2.5f);
    EXPECT_FLOAT_EQ(m.m[1][1], 2.5f);
    EXPECT_FLOAT_EQ(m.m[2][2], 5.0f);
    EXPECT_FLOAT_EQ(cCarSelector::borerWorld(placement, 0).m[2][2], 0.0f);
}

} // namespace car_cache_test
