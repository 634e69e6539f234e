// One frame of a headless two-car race in the racing state (the race's tick, update and HUD
// figures: state step with checkpoints and the time limit, both participants ticked and updated,
// lap tracking, car distance, headlights, wrong way, car order, the drawing state's guards, the
// HUD calls) against the two participants' tick and update called directly, timed in the same
// iterations on the same cars. Counters, medians of per-iteration times: race_us, actors_us,
// ratio (race over actors; aim within 1.5) and frame_percent (the race frame's share of a 60 Hz
// frame). The bench of tests/race/frame sets the race up: a 2,000-point ring of 7 laps, scripted
// cars.
#include <benchmark/benchmark.h>

#include "bench/BenchStats.h"
#include "tests/race/frame/RaceHarness.h"

namespace {

constexpr double kFRAME_SECONDS = 1.0 / 60.0;

void BM_RaceFrameTwoCars(benchmark::State& state)
{
    race_harness::Options o;
    o.cars = 2;
    o.ring = true;
    o.points = 2000;
    o.laps = 7;
    o.checkpoints = {0.0f, 1000.0f};
    o.timeTable[0] = 1000000; // no time-up while measuring
    o.steps[0] = 0.3f;
    o.steps[1] = 0.25f;
    race_harness::Rig rig(o);
    if (rig.race == nullptr) {
        state.SkipWithError("no race");
        return;
    }
    rig.ready();
    for (int i = 0; i < 400 && rig.race->getState() != cRace::RACE_STATE_RACE; ++i)
        rig.frame();
    if (rig.race->getState() != cRace::RACE_STATE_RACE) {
        state.SkipWithError("the race did not start");
        return;
    }
    uint32_t clock = rig.clock;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            clock += 16;
            cTimer::advanceFrame(clock);
            rig.race->tick();
            rig.race->update();
            rig.race->drawVelo2D();
        },
        [&] {
            clock += 16;
            cTimer::advanceFrame(clock);
            const unsigned long actorClock = (unsigned long)uint32_t(rig.race->getActorClock());
            for (int i = 0; i < 2; ++i)
                rig.actor(i).tick(actorClock);
            for (int i = 0; i < 2; ++i)
                rig.actor(i).update();
        });
    if (rig.race->getState() != cRace::RACE_STATE_RACE)
        state.SkipWithError("the race left the racing state while measured");
    state.counters["race_us"] = t.ours * 1e6;
    state.counters["actors_us"] = t.reference * 1e6;
    state.counters["ratio"] = t.reference > 0 ? t.ours / t.reference : 0.0;
    state.counters["frame_percent"] = t.ours / kFRAME_SECONDS * 100.0;
}

} // namespace

BENCHMARK(BM_RaceFrameTwoCars)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK_MAIN();
