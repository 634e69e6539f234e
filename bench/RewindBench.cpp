// The ghost rewind test's recording car on the generated circuit (the test bench of tests/car
// sets it up).
//
// BM_RewindRecorderMemory: the heap the recorder adds to the physics car (a recording car's
// allocations less a plain physics car's, counted at the platform layer's allocation) against
// 21,600 frame records (21,600 x sizeof(sResetFrame)). Counters: recorder_MB, records_MB,
// recorder_over_records (aim 1.0) and frame_bytes.
//
// BM_RewindRecordTick: a recording tick against the physics car's tick alone on the same course,
// the two cars ticked back to back in every iteration. Counters: record_us, physics_us,
// record_over_physics (aim within 1.1) and allocations_per_tick (aim 0).
#include "bench/BenchStats.h"
#include "devtools/cRewindCar.h"
#include "tests/car/CarHarness.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::atomic<size_t> g_bytes{0};
std::atomic<size_t> g_allocations{0};

} // namespace

// Every allocation of ours goes through the platform layer's posix_memalign: counted here, then
// made by the C library's own aligned allocation (its blocks are freed by its free).
extern "C" void* __libc_memalign(size_t alignment, size_t size);

extern "C" int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    g_bytes += size;
    ++g_allocations;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

namespace {

using namespace car_harness;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr double kMB = 1024.0 * 1024.0;

void BM_RewindRecorderMemory(benchmark::State& state)
{
    size_t recorder = 0;
    for (auto _ : state) {
        const size_t before = g_bytes;
        auto plain = std::make_unique<cTolvaCar>(CAR_DRIVE_PLAYER, nullptr);
        const size_t plainBytes = g_bytes - before;
        const size_t mid = g_bytes;
        auto rewind = std::make_unique<cResetGhostCar>();
        const size_t rewindBytes = g_bytes - mid;
        benchmark::DoNotOptimize(rewind->frames());
        recorder = rewindBytes - plainBytes;
    }
    const double records = double(cResetGhostCar::kFRAMES) * double(sizeof(sResetFrame));
    state.counters["recorder_MB"] = double(recorder) / kMB;
    state.counters["records_MB"] = records / kMB;
    state.counters["recorder_over_records"] = double(recorder) / records;
    state.counters["frame_bytes"] = double(sizeof(sResetFrame));
}
BENCHMARK(BM_RewindRecorderMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RewindRecordTick(benchmark::State& state)
{
    std::string error;
    if (!Data::setUp(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        // Two one-car races on the circuit: the recording car and the plain physics car, both on
        // the same steady controls.
        Rig recording(kCIRCUIT, 0, {{}}, 0,
                      {[](cCharacter*, cCharacter*) -> cCarProgram* { return new cResetGhostCar; }});
        recording.start();
        auto& car = *static_cast<cResetGhostCar*>(recording.actor(0).carProgram);
        car.recording = true;
        Rig plainRig(kCIRCUIT, 0, {{}});
        plainRig.start();
        cTolvaCar& plain = plainRig.car();
        const Controls controls{150, 0, 0};
        // The board is the newest rig's: both cars read the same controls from it.
        plainRig.inputs().set(controls.gas, controls.brake, controls.steer);
        plainRig.inputs().poll(0);
        std::vector<double> ours, reference;
        size_t allocations = 0;
        uint32_t clock = 200000;
        for (auto _ : state) {
            if (car.frameCounter >= cResetGhostCar::kFRAMES - 1)
                car.frameCounter = 0;
            clock += 16;
            const size_t a0 = g_allocations;
            const Clock::time_point t0 = Clock::now();
            car.tick(clock);
            const Clock::time_point t1 = Clock::now();
            plain.tick(clock);
            const Clock::time_point t2 = Clock::now();
            allocations += g_allocations - a0;
            ours.push_back(secondsBetween(t0, t1));
            reference.push_back(secondsBetween(t1, t2));
        }
        const double r = median(ours), p = median(reference);
        state.counters["record_us"] = r * 1e6;
        state.counters["physics_us"] = p * 1e6;
        state.counters["record_over_physics"] = p > 0 ? r / p : 0;
        state.counters["allocations_per_tick"] =
            state.iterations() > 0 ? double(allocations) / double(state.iterations()) : 0;
    }
    Data::leave();
}
BENCHMARK(BM_RewindRecordTick)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
