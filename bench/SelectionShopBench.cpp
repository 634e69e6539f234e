// A tuning-shop frame (keys, the list and its preview, the rows, menu names, cursor and points
// given to the shop pack) against the same pack calls replayed by hand with the same rows, timed
// back to back in the same iterations. The aim is a ratio within 2 and a frame under 1% of a
// 60 Hz frame besides drawing. Headless, on the layouts of layoutgen --game in a temporary
// folder; a car of twelve muffler parts.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "seq/shop/seqCustomShop.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/screens/cVeloShopPack.h"

namespace {

// A car database built in memory: one maker with one car, whose twelve parts each have a matching
// shop offer, so that the shop has rows to list without reading a car file.
class BenchShopDB : public cCarDB
{
public:
    BenchShopDB()
    {
        sCarMaker maker;
        cCarData car;
        car.name = "car";
        car.defaultSpec = std::make_unique<cCarSpec>();
        car.defaultSpec->init();
        for (int i = 0; i < 12; ++i) {
            cCarParts part;
            // Ids run from 0x0201 to 0x020C and prices from 1000 to 2100; the offer below refers
            // to its part by this id.
            part.id = 0x0201 + i;
            part.value = 1000 + 100 * i;
            std::snprintf(part.name, sizeof part.name, "Muffler %d", i);
            car.parts.push_back(part);
            cCarPartsShop offer;
            offer.partId = part.id;
            offer.shopTab = 2;
            car.shopOffers.push_back(offer);
        }
        maker.cars.push_back(std::move(car));
        makers.push_back(std::move(maker));
        // Called last, once makers holds the finished car, because the moves above change where
        // the maker and car live.
        link();
    }
    // The constructor has already filled the tables, so there is nothing left to do here.
    int prepare() override { return 0; }
};

struct Rig
{
    Rig()
    {
        enginegraphics::start();
        char pattern[] = "/tmp/shop_bench_XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        // The chain stops at the first failure, so the working directory changes only once the
        // layouts are written; relative paths then resolve inside folder.
        ok = !folder.empty() && layoutgen::writeGameLayouts(folder + "/data") == 0
             && chdir(folder.c_str()) == 0;
        // The managers are started even when ok is false, so the destructor can tear them down
        // unconditionally.
        timer = std::make_unique<cTimer>();
        cTimer::_pInstance = timer.get();
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cVeloPackManager::initialize();
    }
    ~Rig()
    {
        // The managers go in reverse order of their creation. The timer's global pointer is
        // cleared here, before the member that owns the timer is released.
        cVeloPackManager::destroy();
        cVeloManager::destroy();
        cVeloManager::setResidentSteps(nullptr);
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
    }

    // Stays empty when mkdtemp fails, which also keeps the destructor from running its remove
    // command.
    std::string folder;
    bool ok = false;
    std::unique_ptr<cTimer> timer;
};

void BM_ShopFrame(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the shop, session and database below.
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("no layouts");
        return;
    }
    BenchShopDB db;
    cUi ui;
    cUi::pInstance = &ui;
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    cPlayerData& r = session.getPlayer()->data;
    r.raceCounter = 3;
    r.shopExecMode = 0; // the next visit opens the dress-up window
    r.points = 500000;
    r.garage.init();
    r.garage.cars[0].init();
    r.garage.cars[0].carId = 0x000;
    r.garage.carCount = 1;
    r.garage.currentCar = 0;
    seqCustomShop shop;
    shop.carDB = &db;
    uint32_t clock = uint32_t(cTimer::_nFrameTime);
    // Eight untimed frames, 128 clock units in all, let the shop open and fill its rows before
    // anything is measured.
    for (int i = 0; i < 8; ++i) {
        clock += 16;
        cTimer::advanceFrame(clock);
        shop.stubTick(nullptr);
    }
    cVeloShopPack* pack = cVeloPackManager::get()->getShopScreenPack();
    // Both timed sides need the pack, and without rows the replay would have no parts to hand
    // over.
    if (!pack || shop.partsRows.empty()) {
        std::fprintf(stderr, "shop state %d running %d menu %zu rows %zu pack %p\n", shop.state,
                     int(shop.shopRunning), shop.menu.size(), shop.partsRows.size(),
                     static_cast<void*>(pack));
        state.SkipWithError("the shop did not open");
        return;
    }
    int32_t now = cTimer::now();
    bool down = true;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            // A cursor step every frame, down the list and back.
            down = shop.list.selected == shop.list.last ? false
                   : shop.list.selected == 0            ? true
                                                        : down;
            // Each update gets a time one later than the previous one.
            shop.update(down ? cUi::KEY_DOWN : cUi::KEY_UP, ++now);
        },
        [&] {
            pack->setMenuTitleTextOther();
            pack->resetSubMenuData_Parts();
            // Bounded by both the row count and kROWS, so neither the vector nor the pack's row
            // range is overrun.
            for (long j = 0; j < long(shop.partsRows.size()) && j < cVeloShopPack::kROWS; ++j)
                pack->setSubMenuData_Parts(j, &shop.partsRows[size_t(j)], false,
                                           j == shop.list.cursorRow, false);
            pack->resetMenuName();
            // The last menu entry is left out: five entries give names 0 to 3. Writing i + 1 keeps
            // an empty menu from wrapping below zero.
            for (size_t i = 0; i + 1 < shop.menu.size(); ++i)
                pack->setMenuName(long(i), shop.menu[i].name, shop.menu[i].second);
            pack->setListCursor(shop.list.cursorRow);
            pack->dispPoint(r.points);
        });
    benchstats::reportPaired(state, t);
    // A frame of 0.1 ms, for example, gives 0.6 percent.
    state.counters["frame_percent"] = t.ours / (1.0 / 60.0) * 100.0;
    // Both globals point at locals of this function, so they are cleared before those go out of
    // scope.
    cGameSession::_pInstance = nullptr;
    cUi::pInstance = nullptr;
}
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
