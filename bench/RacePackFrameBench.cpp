// A frame of a headless two-car race with the race pack current against the same frame without
// the pack, timed back to back in the same iterations on the same race. Ours: the race's tick,
// update and pushes into the pack (the HUD blocks, tachometer, wrong-way notice, intro), then the
// pack manager's update, the layout manager's update (every HUD effect's tick and trunk), the
// pack's draw and the layouts' draw, queued into a scene that is not drawn. Reference: the same
// frame with no HUD to push into and the pack's layouts out of the layout manager's list, so that
// it updates and draws only what it holds without a race pack (the global fade, the network
// icon).
// The race alone is timed as a third part. Counters, medians of per-iteration times: pack_us,
// bare_us (the frame without the pack), ratio (aim within 2), race_us and race_ratio (pack_us
// against the race alone) and frame_percent (ours as a share of a 60 Hz frame; aim under 15).
// The bench of tests/race/frame sets the race up (a 2,000-point ring, scripted cars) over the
// layouts of layoutgen --game in a temporary folder.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "race/iRaceHud.h"
#include "tests/race/frame/RaceHarness.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/cVelo2DBackMirror.h"
#include "ui/race/cVelo2DLeftBlock.h"
#include "ui/race/cVelo2DLensFlare.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVelo2DTacho.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/race/cVeloWrongWay.h"

namespace {

constexpr double kFRAME_SECONDS = 1.0 / 60.0;

struct Layouts
{
    Layouts()
    {
        enginegraphics::start();
        char pattern[] = "/tmp/race_pack_bench_XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        char here[4096] = {};
        if (getcwd(here, sizeof here))
            previous = here;
        ok = !folder.empty() && layoutgen::writeGameLayouts(folder + "/data") == 0
             && chdir(folder.c_str()) == 0;
        savedOffset = cTimer::_nBaseOffset;
        timer = std::make_unique<cTimer>();
        cTimer::_pInstance = timer.get();
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
    }
    ~Layouts()
    {
        cVeloManager::destroy();
        cVeloManager::setResidentSteps(nullptr);
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        cTimer::_nBaseOffset = savedOffset;
        if (!previous.empty() && chdir(previous.c_str()) != 0)
            ok = false;
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
    }
    std::string folder, previous;
    bool ok = false;
    int32_t savedOffset = 0;
    std::unique_ptr<cTimer> timer;
};

void BM_RaceFramePack(benchmark::State& state)
{
    Layouts layouts;
    if (!layouts.ok) {
        state.SkipWithError("no layouts");
        return;
    }
    race_harness::Options o;
    o.cars = 2;
    o.ring = true;
    o.points = 2000;
    o.laps = 7;
    o.checkpoints = {0.0f, 1000.0f};
    o.timeTable[0] = 1000000; // no time-up while measuring
    o.steps[0] = 0.3f;
    o.steps[1] = 0.25f;
    o.mode = cGameSession::SESSION_MODE_TIME_ATTACK;
    race_harness::Sound sound;
    race_harness::Rig rig(o);
    if (rig.race == nullptr) {
        state.SkipWithError("no race");
        return;
    }
    // One clock for the race and the layouts, past the layouts' timer pool; the frame time is
    // the game clock.
    rig.clock = uint32_t(cTimer::_nFrameTime) + 1000000u;
    cTimer::advanceFrame(rig.clock);
    cTimer::_nBaseOffset = 0;
    cVeloPackManager::initialize();
    cVeloPackManager* packs = cVeloPackManager::get();
    packs->resetCurrent();
    packs->setCurrent(cVeloPackManager::AP_GAME);
    cVeloGamePack* pack = packs->getGamePack();
    if (pack == nullptr || getRaceHud() != static_cast<iRaceHud*>(pack)) {
        state.SkipWithError("the race pack is not current");
        cVeloPackManager::destroy();
        return;
    }
    // The in-shop versus: both blocks with the advantage, the tachometer, the intro.
    pack->initialize(5);
    pack->initRace(2);
    pack->onBeforeStart();
    const auto hudFrame = [&] {
        rig.frame();
        packs->update();
        cVeloManager::update();
        packs->draw();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
    };
    for (int i = 0; i < 700 && !pack->isStartCameraDead(); ++i)
        hudFrame();
    pack->onDrawStanding(true);
    rig.ready();
    for (int i = 0; i < 400 && rig.race->getState() != cRace::RACE_STATE_RACE; ++i)
        hudFrame();
    if (rig.race->getState() != cRace::RACE_STATE_RACE) {
        state.SkipWithError("the race did not start");
        cVeloPackManager::destroy();
        return;
    }
    // The pack's layouts leave the layout manager's list for the reference and come back, in
    // their places, before each frame of ours.
    const cVeloEffect* const own[] = {
        pack->leftBlock, pack->rightBlock, pack->tacho,  pack->mirrorFrame,   pack->start2D,
        pack->start3D,   pack->wrongWay,   pack->finish, pack->naviMapLayout, pack->lensFlare};
    cVeloManager* manager = cVeloManager::get();
    std::vector<int32_t> withPackList, withoutPackList;
    const auto takeOut = [&] {
        withPackList = manager->execList;
        withoutPackList.clear();
        for (const int32_t h : withPackList)
            if (std::none_of(std::begin(own), std::end(own),
                             [h](const cVeloEffect* e) { return e && e->handle == h; }))
                withoutPackList.push_back(h);
        manager->execList = withoutPackList;
    };
    const auto putBack = [&] { manager->execList = withPackList; };
    const sRaceHudHooks withPack = g_raceHudHooks;
    const auto layoutFrame = [] {
        cVeloManager::update();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
    };
    std::vector<double> ours, bare, race;
    for (auto _ : state) {
        const auto t0 = benchstats::Clock::now();
        hudFrame();
        const auto t1 = benchstats::Clock::now();
        takeOut();
        g_raceHudHooks.pGetGamePack = nullptr;
        const auto t2 = benchstats::Clock::now();
        rig.frame();
        layoutFrame();
        const auto t3 = benchstats::Clock::now();
        rig.frame();
        const auto t4 = benchstats::Clock::now();
        g_raceHudHooks = withPack;
        putBack();
        ours.push_back(benchstats::secondsBetween(t0, t1));
        bare.push_back(benchstats::secondsBetween(t2, t3));
        race.push_back(benchstats::secondsBetween(t3, t4));
    }
    const double oursSeconds = benchstats::median(std::move(ours));
    const double bareSeconds = benchstats::median(std::move(bare));
    const double raceSeconds = benchstats::median(std::move(race));
    if (rig.race->getState() != cRace::RACE_STATE_RACE)
        state.SkipWithError("the race left the racing state while measured");
    state.counters["pack_us"] = oursSeconds * 1e6;
    state.counters["bare_us"] = bareSeconds * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0.0;
    state.counters["race_us"] = raceSeconds * 1e6;
    state.counters["race_ratio"] = raceSeconds > 0 ? oursSeconds / raceSeconds : 0.0;
    state.counters["frame_percent"] = oursSeconds / kFRAME_SECONDS * 100.0;
    cVeloPackManager::destroy();
}

} // namespace

BENCHMARK(BM_RaceFramePack)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK_MAIN();
