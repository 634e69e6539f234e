// A car-selection frame of the five car screens (maker choice, sample cars, car list, car name
// panel, rival face panel) against the same trunks run by hand with the same record writes, timed
// back to back in the same iterations. Ours: each screen's per-frame tick, the rival face of the
// car at the cursor, then every trunk run. Reference: the values those ticks write put straight
// into the same modules (patterns, table values, cursor words, texts), then the same trunks run.
// The aim is a ratio within 1.3. Headless, on the layouts of layoutgen --game in a temporary
// folder; a test car database of the 26 models.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "layout/VlkTrunk.h"
#include "player/database/cCarDB.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/screens/CarOrder.h"
#include "ui/screens/cVeloCarName.h"
#include "ui/screens/cVeloCarSelect.h"
#include "ui/screens/cVeloCarSelectRival.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"

namespace {

class BenchCarDB : public cCarDB
{
public:
    BenchCarDB()
    {
        const int models[8] = {5, 6, 4, 4, 2, 3, 1, 1};
        for (int m = 0; m < 8; ++m) {
            sCarMaker maker;
            maker.cars.resize(size_t(models[m]));
            makers.push_back(std::move(maker));
        }
        cCarDB::_pInstance = this;
    }
    ~BenchCarDB() override { cCarDB::_pInstance = nullptr; }
    int prepare() override { return 0; }
};

struct Rig
{
    Rig()
    {
        enginegraphics::start();
        char pattern[] = "/tmp/car_select_bench_XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        ok = !folder.empty() && layoutgen::writeGameLayouts(folder + "/data") == 0
             && chdir(folder.c_str()) == 0;
        timer = std::make_unique<cTimer>();
        cTimer::_pInstance = timer.get();
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
    }
    ~Rig()
    {
        cVeloManager::destroy();
        cVeloManager::setResidentSteps(nullptr);
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
    }
    VlkDataInst* hold(const char* stem)
    {
        holders.push_back(std::make_unique<cVeloEffect>(VELO_GAMEPATH(stem)));
        holders.back()->initialize(0);
        holders.back()->active = holders.back()->visible = 0;
        cVeloData* data = holders.back()->getVeloData();
        return data ? data->getDataInst() : nullptr;
    }

    std::string folder;
    bool ok = false;
    std::unique_ptr<cTimer> timer;
    std::vector<std::unique_ptr<cVeloEffect>> holders;
};

void run(cVeloObject& o, float step)
{
    if (VlkTrunk* t = o.getTrunk())
        t->ServerExec(step);
}

void BM_CarSelectionFrame(benchmark::State& state)
{
    Rig rig;
    BenchCarDB cars;
    if (!rig.ok) {
        state.SkipWithError("no layouts");
        return;
    }
    cVeloMakerSelect maker;
    cVeloMakerCarSample samples;
    cVeloCarSelect list;
    cVeloCarName name;
    maker.initialize(rig.hold("CAR010_make_menu_m"), 0, 1.0f);
    samples.initialize(rig.hold("CAR010_make_car_sample_m"), 0, 1.0f);
    list.initialize(rig.hold("CAR020_type_menu_m"), 0, 1.0f);
    name.initialize(rig.hold("CAR020_type_car_name_m"), 0, 1.0f);
    cVeloCarSelectRival rival;
    for (long m = 0; m < 8; ++m)
        maker.setEnableMaker(m);
    maker.start();
    samples.start();
    samples.setMaker(1);
    list.start(1);
    list.setCursor(2);
    name.start(list.getCurrentCar());
    rival.start(list.getCurrentCar());
    const float step = 16.0f * 0.001f * 60.0f;
    cVeloObject* const objects[] = {&maker, maker.logo, &samples, &list, &name, rival.effect};
    const long car = list.getCurrentCar();

    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            maker.tick(step);
            samples.tick(step);
            list.tick(step);
            name.tick(step);
            rival.calc(car);
            for (cVeloObject* o : objects)
                run(*o, step);
        },
        [&] {
            // The maker choice: cursor word, logo, eight hide values and logo patterns.
            maker.setMomWord(cVeloMakerSelect::kCODE_CURSOR, 1, 0);
            maker.logo->setPatternList(cVeloMakerSelect::kCODE_LOGO, 0, 0, true);
            for (long i = 0; i < 8; ++i) {
                *maker.getMomTableValue(cVeloMakerSelect::kCODE_HIDE, 12, i) = 0;
                maker.setPatternList(cVeloMakerSelect::kCODE_LOGOS, i, i, true);
            }
            // The sample cars: nine values in each of the two modules.
            for (long e = 0; e < 9; ++e) {
                *samples.getMomTableValue(1, 12, e) = uint32_t(5 + e);
                *samples.getMomTableValue(2, 12, e) = uint32_t(5 + e);
            }
            // The car list: six patterns of each listed frame.
            for (unsigned long f = 0; f < list.cars.size(); ++f)
                for (long code = 1; code <= 6; ++code)
                    list.setPatternList(code, long(f), code, false);
            // The name panel and the rival face.
            name.setPatternList(cVeloCarName::kCODE_PICTURE, 0, car, true);
            name.setOlfTextArrayEx(cVeloCarName::kCODE_DRIVE, 0, name.driveSystem, true);
            rival.effect->setPatternList(13, 0, 24, true);
            rival.effect->setPatternList(14, 0, 63, true);
            for (long uv : {16L, 17L, 19L, 20L})
                rival.effect->setUvControl(uv, uv < 18 ? 1 : 0, true);
            rival.effect->setOlfTextEx(10, "Character 24's Car Model", true);
            rival.effect->setOlfTextEx(11, " ", true);
            for (cVeloObject* o : objects)
                run(*o, step);
        });
    benchstats::reportPaired(state, t);
    state.counters["frame_percent"] = t.ours / (1.0 / 60.0) * 100.0;
    maker.destroy();
    samples.destroy();
    list.destroy();
    name.destroy();
}
BENCHMARK(BM_CarSelectionFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
