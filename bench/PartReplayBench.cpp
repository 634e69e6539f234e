// The partial replay editor's tick against the physics car's tick alone, timed in the same
// iterations on the generated circuit. Ours: a whole tick of the tool playing a recording back
// (the pacing wait on a clock that never sleeps, the mouse drag, the messages, the recorded
// inputs written into the input device, car 1's tick); the reference: a second car of the same
// kind on the same course ticked alone with the same inputs. A first benchmark does the same
// for recording ticks. Counters: tick_us, car_us, tick_over_car (aim: within 1.1), and the
// allocations counted during the timed ticks, those at the start of a playback pass (car 1 is
// rebuilt there) apart from the others (aim: 0).
#include "bench/BenchStats.h"
#include "cabinet/cUi.h"
#include "devtools/seqPartReplayEdit.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "player/database/cCourseDB.h"
#include "tests/car/CarHarness.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Every allocation of the program counted on its way to the C library's allocator (operator
// new allocates through malloc).
namespace {

std::atomic<uint64_t> g_allocations{0};

} // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace {

using namespace car_harness;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;
namespace pr = partreplay;

constexpr int kPASSES = 3;

// A clock whose sleeps return at once at their deadline.
struct FreeClock : pr::PaceClock
{
    uint64_t t = 1000000;
    uint64_t nowUs() override { return t; }
    void sleepUntilUs(uint64_t deadline) override { t = deadline > t ? deadline : t; }
};

void script(cUi& ui, int f)
{
    ui._ucAccel = uint8_t(f < 600 ? 230 : 90);
    ui._ucBrake = uint8_t(f >= 700 && f < 760 ? 180 : 0);
    ui._cSteer = int8_t(int(20.0 * std::sin(f * 0.02)));
    ui._ulTrigger = f == 100 ? uint32_t(cUi::KEY_SHIFT_UP) : 0u;
}

struct Bench
{
    cUi ui;
    FreeClock clock;
    seqPartReplayEdit tool;
    seqPartReplayEdit::cCar* reference = nullptr;
    std::string error;

    bool setUp()
    {
        if (!Data::setUp(&error))
            return false;
        cUi::pInstance = &ui;
        tool.realClock = &clock;
        tool.onCreate(nullptr);
        const int32_t index = Data::courseIndex(kCIRCUIT);
        if (index < 0) {
            error = "no circuit";
            return false;
        }
        tool.panel.selCourse->setSelectedItem(index);
        tool.loadCourse();
        tool.loadCar(0);
        if (!tool.cars[0]) {
            error = "no car 1";
            return false;
        }
        reference = new seqPartReplayEdit::cCar;
        if (!reference->initialize(tool.course, 0, 1, tool.clock, CAR_DRIVE_PLAYER)) {
            error = "no reference car";
            return false;
        }
        tool.panel.initialVelocity->setValue(40.0f);
        return true;
    }
    void tearDown()
    {
        delete reference;
        reference = nullptr;
        tool.onExit(nullptr);
        cUi::pInstance = nullptr;
        Data::leave();
    }
    void startReference()
    {
        const pr::Start& s = tool.replayStart;
        reference->startReplay(_sSerial::_sVector3d(s.position[0], s.position[1], s.position[2]), s.yaw,
                               s.speed, tool.clock, CAR_DRIVE_PLAYER);
    }
};

// Ticks of one kind (recording or playback) against the reference car's ticks.
void run(benchmark::State& state, bool playback)
{
    Bench b;
    if (!b.setUp()) {
        state.SkipWithError(b.error.c_str());
        b.tearDown();
        return;
    }
    if (playback) {
        b.tool.startRequested = true;
        for (int f = 0; f < pr::kFRAMES; ++f) {
            script(b.ui, f);
            b.tool.onTick(nullptr);
        }
    }
    std::vector<double> ours, reference;
    uint64_t passStartAllocations = 0, otherAllocations = 0;
    uint64_t otherTicks = 0;
    float sink = 0.0f;
    for (auto _ : state) {
        for (int pass = 0; pass < kPASSES; ++pass) {
            if (!playback)
                b.tool.startRequested = true;
            for (int f = 0; f < pr::kFRAMES; ++f) {
                script(b.ui, f);
                const bool passStart = f == 0;
                const uint64_t a0 = g_allocations.load(std::memory_order_relaxed);
                const Clock::time_point t0 = Clock::now();
                b.tool.onTick(nullptr);
                const Clock::time_point t1 = Clock::now();
                const uint64_t a1 = g_allocations.load(std::memory_order_relaxed);
                if (passStart)
                    b.startReference();
                script(b.ui, f);
                const Clock::time_point t2 = Clock::now();
                b.reference->tick(b.tool.clock, false);
                const Clock::time_point t3 = Clock::now();
                (passStart ? passStartAllocations : otherAllocations) += a1 - a0;
                otherTicks += passStart ? 0 : 1;
                ours.push_back(secondsBetween(t0, t1));
                reference.push_back(secondsBetween(t2, t3));
                sink += b.tool.cars[0]->carStateOwn.position.x + b.reference->carStateOwn.position.x;
            }
        }
    }
    benchmark::DoNotOptimize(sink);
    const double o = median(ours), r = median(reference);
    state.counters["tick_us"] = o * 1e6;
    state.counters["car_us"] = r * 1e6;
    state.counters["tick_over_car"] = r > 0 ? o / r : 0;
    state.counters["allocations_per_tick"] = otherTicks ? double(otherAllocations) / double(otherTicks) : 0;
    state.counters["allocations_per_pass_start"] =
        double(passStartAllocations) / double(kPASSES * int64_t(state.iterations()));
    b.tearDown();
}

void BM_PartReplayRecordTick(benchmark::State& state)
{
    run(state, false);
}

void BM_PartReplayPlaybackTick(benchmark::State& state)
{
    run(state, true);
}

} // namespace

BENCHMARK(BM_PartReplayRecordTick)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PartReplayPlaybackTick)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
