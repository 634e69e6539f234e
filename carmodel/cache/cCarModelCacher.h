#pragma once
// Builds every car of the car database once and paints it in each of its colours at boot, so
// that every scene file, texture, shader and shape of every car has been loaded and drawn once
// before the first race. A little of the work is done per `update` (about 2 ms of building and
// painting, plus one 10 ms loading step per storage still reading), with at most 2 cars loading
// and 8 worked on at once, which bounds the memory used.
//
//     cCarModelCacher::_pInstance = new cCarModelCacher;
//     cacher->initialize();
//     each frame: cacher->update(); show getCompletedRate();   until isCompleted()
//     cacher->destroy(); delete it; clear _pInstance
//
// A car whose folder is an earlier car's (the data links look-alike cars to one folder) and whose
// colour files (shared by all cars) the cars before it paint is left out: it would load and draw
// nothing new.
//
// Work units: per car 1 when it starts and 1 per colour once that colour (for colour 0 the whole
// build) has been painted; together totalWork. A car whose storage is still incomplete
// s_ulLoadLimitMs after it started is dropped (logged) with its remaining units counted as
// done, so a file that never arrives cannot hold boot for ever. Main thread only.
#include <cstdint>
#include <set>

#include "app/base/tSingletonSupport.h"
#include "carmodel/spec/cCarSpec.h"

class cCarModel;
class cResourceList;
class cResourceStorage;

class cCarModelCacher : public tSingletonSupport<cCarModelCacher>
{
public:
    enum : uint32_t {
        kSTATE_CONSTRUCTED = 0,
        kSTATE_WORKING = 2,
        kSTATE_COMPLETE = 5,
    };
    enum : uint32_t {
        kSTEP_LOADING = 0,
        kSTEP_LOADED = 1,
        kSTEP_PAINTING = 2,
        kSTEP_DONE = 3,
    };
    static constexpr uint32_t kMAX_LOADING = 2;
    static constexpr uint32_t kMAX_ENTRIES = 8;
    static constexpr unsigned long kLOADING_STEP_MS = 10;
    static constexpr uint32_t kPASS_TIME_MS = 1;

    struct CachedResourceStorage
    {
        cResourceStorage* entryStorage = nullptr; // owned
        uint32_t entryStep = kSTEP_LOADING;
        cCarSpec entrySpec;                       // its bodyColor is the colour being painted
        cCarModel* entryModel = nullptr;          // owned; null until loaded
        uint32_t startTime = 0;                   // clock when the load began
        uint32_t colorCount = 0;                  // the car's colours
        uint32_t unitsDone = 0;                   // of colorCount + 1
        uint64_t serial = 0;                      // start order
    };
    struct ByStart
    {
        bool operator()(const CachedResourceStorage* a, const CachedResourceStorage* b) const
        {
            return a->serial < b->serial;
        }
    };

    // The millisecond clock of the pass time and of the load limit (the engine's, unless a test
    // sets its own).
    typedef uint32_t (*Clock)();
    static Clock s_pClock;
    // How long a storage may take to load before its car is dropped.
    static uint32_t s_ulLoadLimitMs;
    static constexpr uint32_t kDEFAULT_LOAD_LIMIT_MS = 60000;

    uint32_t cacherState = kSTATE_CONSTRUCTED;
    std::set<uint16_t> pendingCarIds;
    uint32_t totalWork = 0;
    uint32_t doneWork = 0;
    // Ordered by start, so passes visit the cars in the order they began.
    std::set<CachedResourceStorage*, ByStart> entries;

    cCarModelCacher() = default;
    // Frees the sets only; owners call destroy() first.
    ~cCarModelCacher() = default;
    cCarModelCacher(const cCarModelCacher&) = delete;
    cCarModelCacher& operator=(const cCarModelCacher&) = delete;

    void initialize();
    void update();
    bool isCompleted() const { return cacherState == kSTATE_COMPLETE; }
    float getCompletedRate() const;
    void destroy();

    void removeAllResources();
    void removeResource(CachedResourceStorage* entry);
    void beginLoadResource(unsigned short carId);
    unsigned long getResourceNumber() const { return entries.size(); }
    CachedResourceStorage* getResource() const;
    void updateLoading();
    void createResourceList(unsigned short carId, cResourceList* list) const;

    // The entries in step 0 whose storage has not completed.
    uint32_t getLoadingNumber() const;

private:
    uint64_t nextSerial = 0;
    // The work of one entry in one pass; true when it did something.
    bool work(CachedResourceStorage* entry, unsigned long& remaining);
    void countUnit(CachedResourceStorage* entry);
};
