// One physics step of 8 cars, four pairs in contact on the generated circuit (each pair a race
// of its own, the second car of a pair put across the first one's line before every step),
// against a plain loop making the same course queries per car (the road under the body and four
// tyres, the walls along four body corners' movement) and the same 400-point guide-path scan,
// timed in the same iterations. Counters, medians of per-iteration times: step_us (the 8 cars),
// loop_us, step_over_loop (aim: within 2) and frame_percent, the step's share of a 60 Hz frame
// (aim: under 1%). Before timing, the pairs are checked to be in contact.
#include "bench/BenchStats.h"
#include "car/OtherCarPath.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "tests/car/CarHarness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace car_harness;
using _sSerial::_sVector3d;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;
constexpr int kPAIRS = 4;
constexpr int kITERATIONS = 2000;

// The plain loop's state of one car: its nine result records, kept from step to step as a car
// keeps them.
struct PlainCar
{
    cCrsColliResult results[9];
};

float plainStep(cCourseCollision& collision, const OtherCarPath* path, PlainCar& car,
                const cCarState& state, float pathPosition)
{
    float sink = 0.0f;
    const _sVector3d p = state.position;
    collision.check(&car.results[0], p);
    static const float kWHEEL[4][2] = {{-0.75f, -1.3f}, {0.75f, -1.3f}, {-0.75f, 1.3f}, {0.75f, 1.3f}};
    static const float kCORNER[4][2] = {{-0.85f, -2.1f}, {0.85f, -2.1f}, {-0.85f, 2.1f}, {0.85f, 2.1f}};
    const float c = std::cos(state.yaw), s = std::sin(state.yaw);
    for (int i = 0; i < 4; ++i) {
        const _sVector3d w(p.x + kWHEEL[i][0] * c + kWHEEL[i][1] * s, p.y,
                           p.z - kWHEEL[i][0] * s + kWHEEL[i][1] * c);
        collision.check(&car.results[1 + i], w);
        sink += car.results[1 + i].fDistance;
        const _sVector3d k(p.x + kCORNER[i][0] * c + kCORNER[i][1] * s, p.y - 0.5f,
                           p.z - kCORNER[i][0] * s + kCORNER[i][1] * c);
        const _sVector3d previous = car.results[5 + i].vPosition;
        collision.checkWall(&car.results[5 + i], k, previous);
        sink += car.results[5 + i].fDistance;
    }
    const long first = long(std::fmax(pathPosition - 200.0f, 0.0f));
    float best = INFINITY;
    long at = first;
    for (long i = 0; i < 400; ++i) {
        const OtherCarPath& q = path[otherCarPathIndex(first + i)];
        const float dx = q.x - p.x, dz = q.z - p.z;
        const float d = dx * dx + dz * dz;
        if (d <= best) {
            best = d;
            at = first + i;
        }
    }
    return sink + float(at);
}

void BM_PhysicsStepEightCars(benchmark::State& state)
{
    std::string error;
    if (!Data::setUp(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::unique_ptr<Rig>> rigs;
    for (int i = 0; i < kPAIRS; ++i) {
        rigs.push_back(std::make_unique<Rig>(
            kCIRCUIT, 0, std::vector<Rig::CarSetup>{{kTEST_CAR, 0, CAR_DRIVE_PLAYER}, {kOTHER_CAR, 0, CAR_DRIVE_PATH}}));
        rigs.back()->start();
    }
    // Under way first, each pair a little further along.
    for (int i = 0; i < kPAIRS; ++i) {
        ScriptedDriver driver;
        for (int f = 0; f < 120 + 60 * i; ++f)
            rigs[size_t(i)]->frame(driver.drive(rigs[size_t(i)]->car(), rigs[size_t(i)]->state()));
    }
    // The second car across the first one's line, overlapping its box.
    auto overlap = [&] {
        for (auto& rig : rigs) {
            const sCarPhysics& a = rig->car(0).physics();
            sCarPhysics& b = rig->car(1).physics();
            b.pos[0] = a.pos[0] + 1.2f * std::cos(a.yaw);
            b.pos[1] = a.pos[1];
            b.pos[2] = a.pos[2] - 1.2f * std::sin(a.yaw);
        }
    };
    uint32_t clock = 0;
    auto step = [&] {
        clock += 17;
        for (auto& rig : rigs) {
            for (int slot = 0; slot < 2; ++slot)
                g_pCarStateRef[slot] = &rig->actor(slot).currentCarState;
            for (int slot = 0; slot < 2; ++slot)
                rig->car(slot).tick(100000u + clock);
        }
    };
    // Each car sees the other's pose of the step before: a few steps bring the contact.
    for (int i = 0; i < 5; ++i) {
        overlap();
        step();
    }
    for (auto& rig : rigs)
        if (!rig->car(0).physics().carContact) {
            state.SkipWithError("a pair is not in contact");
            return;
        }
    std::vector<PlainCar> plain(size_t(2 * kPAIRS));
    std::vector<double> stepTimes, loopTimes;
    float sink = 0.0f;
    for (auto _ : state) {
        overlap();
        const Clock::time_point t0 = Clock::now();
        step();
        const Clock::time_point t1 = Clock::now();
        size_t n = 0;
        for (auto& rig : rigs)
            for (int slot = 0; slot < 2; ++slot)
                sink += plainStep(*rig->course().getCollision(), rig->car(slot).pathBlock(), plain[n++],
                                  rig->state(slot), rig->car(slot).getPathPosition());
        const Clock::time_point t2 = Clock::now();
        stepTimes.push_back(secondsBetween(t0, t1));
        loopTimes.push_back(secondsBetween(t1, t2));
    }
    benchmark::DoNotOptimize(sink);
    const double s = median(stepTimes), l = median(loopTimes);
    state.counters["step_us"] = s * 1e6;
    state.counters["loop_us"] = l * 1e6;
    state.counters["step_over_loop"] = l > 0 ? s / l : 0;
    state.counters["frame_percent"] = 100.0 * s / kFRAME_SECONDS;
    rigs.clear();
    Data::leave();
}

} // namespace

BENCHMARK(BM_PhysicsStepEightCars)->Unit(benchmark::kMicrosecond)->Iterations(kITERATIONS);
BENCHMARK_MAIN();
