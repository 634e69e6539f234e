// A race frame with the world drawn, as a player sees it without the HUD: the first course of the
// game's data (its generated road, lamps, hills, sky, trees and spectators with their visibility
// tables) by day, two of the game's shaped cars, the chase camera, and the renderer's whole
// frame (shadow and reflection passes, post effects, the stretch to an 800 x 600 window) from
// the race's tick to glFinish. Reference, in the same iterations on the same race: the same
// frame with the course's models hidden (what the cars, the passes and the post effects cost on
// their own). Counters, medians of per-iteration times: world_ms, hidden_ms, ratio (world
// against hidden) and frame_percent (the world frame as a share of a 60 Hz frame). Set up by
// the race drawing tests' rig (tests/race/frame_gl/RaceGlRig.h) in a temporary folder.
#include "bench/EngineGraphics.h"

#include <string>

#include "bench/BenchStats.h"
#include "tests/race/frame_gl/RaceGlRig.h"

// After GoogleTest's headers (the rig's): it defines the window's resize the rig calls.
#include "tests/engine/gl/WindowResize.h"

namespace {

constexpr double kFRAME_SECONDS = 1.0 / 60.0;
constexpr uint32_t kWIDTH = 800, kHEIGHT = 600;

class WorldRace : public race_gl::RaceGlRig
{
public:
    WorldRace() { night = false; }
    void TestBody() override {}
    // The suite's data and one race under way, 70 frames after its start; false when either could
    // not be made.
    bool start()
    {
        s_gameScenery = true;
        s_shapedCars = true;
        s_windowWidth = kWIDTH;
        s_windowHeight = kHEIGHT;
        SetUpTestSuite();
        if (race_gl::s_rig == nullptr || !race_gl::s_rig->made)
            return false;
        SetUp();
        if (HasFatalFailure())
            return false;
        makeRace(100.0f, 40.0f);
        if (HasFatalFailure())
            return false;
        ready(-3016);
        step();
        jumpTo(0);
        for (int i = 0; i < 70; ++i)
            step(i > 66);
        // The player's car moves on along the road while measured.
        programs[0]->step = 0.2f;
        programs[1]->step = 0.2f;
        return race->getState() == cRace::RACE_STATE_RACE;
    }
    bool racing() const { return race->getState() == cRace::RACE_STATE_RACE; }
    int state() const { return int(race->getState()); }
    void frame() { step(); }
    using RaceGlRig::showCourse;
};

// The graphics and the race, made at the first run and kept: the engine that draws them is never
// ended either.
struct Bench
{
    static constexpr const char* kLACK = "no graphics, or the race with the game's course";
    bool ready = false;
    WorldRace* race = nullptr;
    Bench()
    {
        if (!enginegraphics::start(kWIDTH, kHEIGHT))
            return;
        race = new WorldRace();
        ready = race->start();
    }
};

void BM_RaceWorldFrame(benchmark::State& state)
{
    Bench& bench = enginegraphics::shared<Bench>();
    if (enginegraphics::skipped(state, bench))
        return;
    WorldRace* race = bench.race;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state, [&] { race->frame(); },
        [&] {
            race->showCourse(false);
            race->frame();
            race->showCourse(true);
        });
    if (!race->racing())
        state.SkipWithError(("the race left the racing state while measured: state "
                             + std::to_string(race->state()))
                                .c_str());
    state.counters["world_ms"] = t.ours * 1e3;
    state.counters["hidden_ms"] = t.reference * 1e3;
    state.counters["ratio"] = t.reference > 0 ? t.ours / t.reference : 0.0;
    state.counters["frame_percent"] = t.ours / kFRAME_SECONDS * 100.0;
}
// Wall time: the software renderer draws on threads of its own.
BENCHMARK(BM_RaceWorldFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
