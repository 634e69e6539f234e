// A tick of the attract mix with six cars (a clip on each of the four cars the blocks reach, a
// fade and a polygon running) against the ticks of the two car players a mix tick moves, alone,
// in the same iterations: the timeline, the tasks and the light vector around them should cost
// no more than half of what the cars cost (within 1.5x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "media/attract/cAdvMixer.h"
#include "tests/media/attract/AttractFixtures.h"

namespace {

// Long enough that no car runs out during a run: a frame a hundredth of a clip frame.
constexpr float kSTEP = 0.01f;
constexpr int kFRAMES = 20000;

std::string tempName(const char* what)
{
    return std::string("/tmp/attract_mix_bench_") + std::to_string(getpid()) + what;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void BM_MixTickVsCarPlayers(benchmark::State& state)
{
    std::vector<attracttest::ClipFrame> frames = attracttest::straight(kFRAMES, 0.6f);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].body.m[0][3] = 0.2f * float(i % 7);
    const std::vector<uint8_t> clip = attracttest::carClip(frames, 3);
    const std::string clipPath = tempName(".clip"), mixPath = tempName(".mix");
    std::string mix = "TIME INITIAL\n";
    for (const char* car : {"CAR1", "CAR2", "CAR4", "CAR6"})
        mix += std::string(car) + "_BEGIN\nRESOURCE " + clipPath + "\nFRAMESTEP 0.01\n" + car + "_END\n";
    mix += "FADEIN_BEGIN\nDURATION 99999999\nFADEIN_END\n"
           "POLY2D_BEGIN\nCOLOR FIX 255 0 255 128\nPOSITION FIX 8 8\nWIDTH FIX 40\nHEIGHT FIX 30\n"
           "DURATION 99999999\nPOLY2D_END\n";
    if (!writeBytes(clipPath, std::string(clip.begin(), clip.end())) || !writeBytes(mixPath, mix)) {
        state.SkipWithError("the mix files cannot be written");
        return;
    }
    cCarSpec specs[6];
    std::unique_ptr<cCarModel> models[6];
    cCarModel* pointers[6];
    for (int i = 0; i < 6; ++i) {
        specs[i].init();
        models[i] = std::make_unique<cCarModel>(&specs[i]);
        pointers[i] = models[i].get();
    }
    cTimer::_bIsPaused = false;
    cTimer::_nBaseOffset = 0;
    cTimer::advanceFrame(1000);
    cAdvMixer mixer;
    mixer.initialize(mixPath.c_str(), nullptr, pointers, 6, -1);
    mixer.start();
    // The reference: the same two players a mix tick moves (car 1 and the first rival), ticked
    // by hand from the same clip.
    cAdvCarPlayer alone[2];
    for (cAdvCarPlayer& p : alone) {
        p.initialize(nullptr, pointers[0]);
        p.clip.loadFromMemory(clip.data(), clip.size());
        p.headLight = cAdvCarPlayer::kLIGHT_OVERRIDE;
        p.start(0, kSTEP);
    }
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state, [&] { mixer.tick(); },
        [&] {
            alone[0].tick();
            alone[1].tick();
        });
    if (!mixer.players[0].isPlaying() || mixer.activeRival() != 1 || !alone[1].isPlaying())
        state.SkipWithError("a car ran out of its clip during the run");
    benchstats::reportPaired(state, t);
    mixer.terminate();
    std::remove(clipPath.c_str());
    std::remove(mixPath.c_str());
}

BENCHMARK(BM_MixTickVsCarPlayers)->Iterations(20000);

} // namespace

BENCHMARK_MAIN();
