// One frame of 8 cars' sounds (the physics car's sounds and driving events, 7 other cars' engine
// sounds with distance, Doppler and pan, and their afterfire cues) against the same kit calls
// replayed straight to the kit, timed in the same iterations: the frame's calls are taken from the
// kit's record and replayed with the record on in both halves, so both pay for it alike.
// Counters, medians of per-iteration times: sounds_us, replay_us, sounds_over_replay (aim: within
// 2), frame_percent (aim: under 0.5% of a 60 Hz frame), calls (kit calls a frame).
//
// Then the rival's tick (its path driving, road placement and sounds) against its 8 course
// queries alone (the road under four wheels, the walls along four corners): tick_us, queries_us,
// tick_over_queries (aim: within 2).
#include "bench/BenchStats.h"
#include "car/EngineSound.h"
#include "car/cOtherCarBase.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "core/morvane/Object.h"
#include "core/morvane/System.h"
#include "course/cCourseCollision.h"
#include "engine/scene/math/sRandom.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/car/CarHarness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace car_harness;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;
using Kind = soundkit::test::CueCallKind;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;
constexpr int kOTHER_CARS = 7;

// An other car standing in for a network or stream car: its own car state and engine sound.
class BenchOther : public cOtherCarBase
{
public:
    void init(unsigned long) override {}
};

// The cue sheets are object streams: the object system runs for the whole program.
void startObjectSystem()
{
    if (morvane::Object::getObjectSystem() == nullptr)
        morvane::System::initializeSystem(0, nullptr);
}

// Replays one recorded call; creations and destructions are not replayed (a steady frame has none).
void replay(const soundkit::test::CueCall& c)
{
    auto* player = static_cast<CriAuPlayer>(const_cast<void*>(c.target));
    switch (c.call) {
    case Kind::PlayCue:
        criAuPly_PlayCue(player, static_cast<CriAuCueSheet>(const_cast<void*>(c.sheet)), int32_t(c.value));
        break;
    case Kind::Stop: criAuPly_Stop(player); break;
    case Kind::Status: criAuPly_GetStatus(player); break;
    case Kind::Control: criAuPly_SetControl(player, int32_t(c.value)); break;
    case Kind::Volume: criAuPly_SetVolume(player, float(c.value)); break;
    case Kind::Pitch: criAuPly_SetPitch(player, int32_t(c.value)); break;
    case Kind::WetSend: criAuPly_SetWetSendLevel(player, float(c.value)); break;
    case Kind::PanOffset: criAuPly_Set3dPanOffset(player, float(c.value)); break;
    default: break;
    }
}

void BM_CarSoundsEightCars(benchmark::State& state)
{
    startObjectSystem();
    std::string error;
    if (!Data::setUp(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Audio audio;
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 8}});
        rig.start();
        ScriptedDriver driver;
        for (int f = 0; f < 240; ++f)
            rig.frame(driver.drive(rig.car(0), rig.state(0)));
        _sRandom::initRandMT(41);
        std::vector<std::unique_ptr<BenchOther>> others;
        std::vector<std::unique_ptr<cCarState>> states(kOTHER_CARS);
        std::vector<cCarState*> refs(kOTHER_CARS);
        for (int i = 0; i < kOTHER_CARS; ++i) {
            states[size_t(i)] = std::make_unique<cCarState>(rig.state(1));
            refs[size_t(i)] = states[size_t(i)].get();
            auto car = std::make_unique<BenchOther>();
            car->carState = &refs[size_t(i)];
            auto* sound = new cEngineSoundOtherCar(audio.manager.get(), i, i % 2 == 0, false, true, 0, true);
            sound->start();
            car->engineSound = sound;
            others.push_back(std::move(car));
        }
        cTolvaCar& player = rig.car(0);
        sCarPhysics& p = player.physics();
        const float needle = p.needle, revs = p.revs;
        uint32_t frame = 0;
        auto sounds = [&] {
            ++frame;
            // The engine's inputs move as in a drive, so that the thinned calls keep coming.
            p.needle = needle + float(frame % 50) * 40.0f;
            p.revs = revs + float(frame % 50) * 40.0f;
            player.tickSound();
            p.prevThrottle = p.throttle;
            for (int i = 0; i < kOTHER_CARS; ++i) {
                cCarState& s = *states[size_t(i)];
                s.speed = 80.0f + float((frame + uint32_t(i) * 7) % 60);
                s.flags = (frame + uint32_t(i)) % 40 == 0 ? cCarState::kFLAG_AFTERFIRE : 0u;
                static_cast<cEngineSoundOtherCar*>(others[size_t(i)]->engineSound)->execute(&rig.race(), &s);
                others[size_t(i)]->tickSE();
            }
        };
        for (int i = 0; i < 24; ++i)
            sounds();
        std::vector<double> soundTimes, replayTimes;
        double calls = 0.0;
        for (auto _ : state) {
            soundkit::test::clearCueCalls();
            const Clock::time_point t0 = Clock::now();
            sounds();
            const Clock::time_point t1 = Clock::now();
            const std::vector<soundkit::test::CueCall> made = soundkit::test::cueCalls();
            soundkit::test::clearCueCalls();
            const Clock::time_point t2 = Clock::now();
            for (const soundkit::test::CueCall& c : made)
                replay(c);
            const Clock::time_point t3 = Clock::now();
            soundTimes.push_back(secondsBetween(t0, t1));
            replayTimes.push_back(secondsBetween(t2, t3));
            calls += double(made.size());
        }
        const double s = median(soundTimes), r = median(replayTimes);
        state.counters["sounds_us"] = s * 1e6;
        state.counters["replay_us"] = r * 1e6;
        state.counters["sounds_over_replay"] = r > 0 ? s / r : 0;
        state.counters["frame_percent"] = 100.0 * s / kFRAME_SECONDS;
        state.counters["calls"] = calls / double(soundTimes.empty() ? 1 : soundTimes.size());
        others.clear();
    }
    Data::leave();
}

void BM_RivalTick(benchmark::State& state)
{
    startObjectSystem();
    std::string error;
    if (!Data::setUp(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Audio audio;
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 8}});
        rig.start();
        for (int f = 0; f < 60; ++f)
            rig.frame({});
        cTolvaOther& rival = rig.rival(1);
        // The game keeps no record of kit calls.
        soundkit::test::setCueRecording(false);
        cCourseCollision& collision = *rig.course().getCollision();
        cCrsColliResult results[8];
        const float* g = rival.geometry;
        unsigned long clock = 500000;
        std::vector<double> tickTimes, queryTimes;
        float sink = 0.0f;
        for (auto _ : state) {
            clock += 17;
            g_pCarStateRef[0] = &rig.actor(0).currentCarState;
            g_pCarStateRef[1] = &rig.actor(1).currentCarState;
            const Clock::time_point t0 = Clock::now();
            rival.tick(clock);
            const Clock::time_point t1 = Clock::now();
            const sCarPhysics& p = *rival.physics;
            const float c = std::cos(p.yaw), s = std::sin(p.yaw);
            const float wheel[4][2] = {{-g[0], -g[2]}, {g[0], -g[2]}, {-g[0], g[3]}, {g[0], g[3]}};
            const _sSerial::_sVector3d centre(p.pos[0], p.pos[1], p.pos[2]);
            for (int i = 0; i < 4; ++i) {
                const _sSerial::_sVector3d w(p.pos[0] + wheel[i][0] * c + wheel[i][1] * s, p.pos[1],
                                             p.pos[2] - wheel[i][0] * s + wheel[i][1] * c);
                collision.check(&results[i], w);
                const _sSerial::_sVector3d k(w.x, w.y - 0.5f, w.z);
                collision.checkWall(&results[4 + i], k, centre);
                sink += results[i].fDistance + results[4 + i].fDistance;
            }
            const Clock::time_point t2 = Clock::now();
            tickTimes.push_back(secondsBetween(t0, t1));
            queryTimes.push_back(secondsBetween(t1, t2));
        }
        benchmark::DoNotOptimize(sink);
        const double t = median(tickTimes), q = median(queryTimes);
        state.counters["tick_us"] = t * 1e6;
        state.counters["queries_us"] = q * 1e6;
        state.counters["tick_over_queries"] = q > 0 ? t / q : 0;
    }
    Data::leave();
}

} // namespace

BENCHMARK(BM_CarSoundsEightCars)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RivalTick)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
