// A race HUD frame against the same layouts played with the same values written straight into
// their records, timed back to back in the same iterations. Ours: the left and right blocks (the
// versus mode, with the colour ramp over every advantage counter), the tachometer, the wrong-way
// notice, the mirror frame and the screen intro, each effect's update (its tick, then its trunk)
// and draw as the layout manager runs them, queued into a scene that is not drawn. Reference:
// what those ticks write (counter values, digit colours, pattern lists, texts, the needle word)
// put straight into the same modules by the effects' setters, then the same updates and draws.
// The aim is a ratio within 1.3. Headless, on the layouts of layoutgen --game in a temporary
// folder.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVelo2DBackMirror.h"
#include "ui/race/cVelo2DLeftBlock.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVelo2DTacho.h"
#include "ui/race/cVeloStart.h"
#include "ui/race/cVeloWrongWay.h"

namespace {

struct Rig
{
    Rig()
    {
        enginegraphics::start();
        char pattern[] = "/tmp/race_hud_bench_XXXXXX";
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

    std::string folder;
    bool ok = false;
    std::unique_ptr<cTimer> timer;
};

// The layout manager's part for one effect: the trunk's update (without the effect's tick) and
// its draw.
void play(cVeloEffect& e, float step)
{
    e.cVeloObject::onUpdate(step);
    e.onDraw();
}

void BM_RaceHudFrame(benchmark::State& state)
{
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("no layouts");
        return;
    }
    cVelo2DLeftBlock left(VELO_GAMEPATH(cVelo2DLeftBlock::kSTEM));
    cVelo2DRightBlock right(VELO_GAMEPATH(cVelo2DRightBlock::kSTEM));
    cVelo2DTacho tacho(VELO_GAMEPATH(cVelo2DTacho::kSTEM));
    cVeloWrongWay wrong;
    cVelo2DBackMirror mirror(VELO_GAMEPATH(cVelo2DBackMirror::kSTEM));
    cVeloStart intro;
    left.initialize(4);
    right.initialize(4);
    tacho.initialize();
    wrong.initialize();
    mirror.initialize();
    intro.initialize(4, false);
    left.setSectionCount(4);
    right.setRivalName("RIVAL");
    right.setDriverName("DRIVER");
    right.setDriverText(1, "TEAM");
    right.setRivalText(1, "SHOP");
    cVeloEffect* const effects[] = {&left, &right, &tacho, &wrong, &mirror, &intro};
    const float step = 16.0f * 0.001f * 60.0f;
    long frame = 0;

    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            ++frame;
            left.totalTime = int32_t(60000 + frame * 16);
            left.timeLeft = 45;
            left.victories = 3;
            for (long s = 0; s < 4; ++s)
                left.setSectionTime(s, 20000 + frame);
            right.advantage = 2.5f;
            tacho.engineSpeed = 6000.0f;
            tacho.speed = 120.0f;
            tacho.gear = 4;
            wrong.report(false);
            for (cVeloEffect* e : effects) {
                e->tick(step);
                play(*e, step);
            }
        },
        [&] {
            ++frame;
            left.setPatternList(1, 0, 0, false);
            left.setCounterDraw(5, hud::timeDigits(60000 + frame * 16));
            for (long s = 0; s < 4; ++s)
                left.setCounterDraw(61 + s, hud::timeDigits(20000 + frame));
            left.setCounterDraw(4, 45);
            left.setCounterDrawColor(4, 1.0f, 1.0f, 1.0f, 1.0f);
            left.setCounterDraw(72, 3);
            left.setPatternList(71, 0, 2, false);
            right.setCounterDraw(10, 25);
            right.setOlfText(11, right.rivalName, false);
            right.setOlfText(12, right.driverName, false);
            right.setPatternList(31, 0, 17, false);
            right.setPatternList(30, 0, 17, false);
            right.setOlfText(21, right.driverText1, false);
            right.setOlfText(20, right.rivalText1, false);
            right.setCounterDrawColor(10, 1.0f, 1.25f, 1.0f, 1.0f);
            tacho.setMomWord(4, 18, 0);
            tacho.setMomWord(0, 8, hud::floatBits(6000.0f));
            tacho.setMomWord(1, 18, 120);
            tacho.setMomWord(2, 18, 4);
            for (long list = 1; list <= 8; ++list)
                intro.setPatternList(list, 0, 0, true);
            for (cVeloEffect* e : effects)
                play(*e, step);
        });
    benchstats::reportPaired(state, t);
    state.counters["frame_percent"] = t.ours / (1.0 / 60.0) * 100.0;
    for (cVeloEffect* e : effects)
        e->destroy();
}
BENCHMARK(BM_RaceHudFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
