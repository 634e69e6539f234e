// The monologue's line choice (cMonologue::getVoice) over a row of 200 lines whose conditions
// have 16 terms each, written by tools/gamedbgen's lines writer. Two cases: the worst, where no
// line fits (every condition fails only at its last term, so each is evaluated whole, and the
// renewal walk evaluates them all again), and a row where lines fit and are renewed as they run
// out. The aim is under 1% of a 60 Hz frame (166.7 us); the counters give the median time of a
// call (us) and its share of that budget (frame_ratio, aim below 1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchStats.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/rival/cMonologue.h"
#include "race/rival/cMonologueRace.h"
#include "race/rival/cRivalSceneHelper.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

constexpr double kFRAME_BUDGET_US = 1e6 / 60.0 / 100.0;

struct StillRace : cMonologueRace
{
    int32_t getRaceTime() const override { return 20000; }
    int32_t getRaceState() const override { return cRace::RACE_STATE_RACE; }
    float getDifference() const override { return 0.0f; }
    int32_t getPlayerLaps() const override { return 0; }
    int32_t getPlayerCheckpoints() const override { return 0; }
    int32_t getPlayerCheckpointTime() const override { return 0; }
    float getDistanceToGo(int32_t) const override { return 1000.0f; }
    unsigned long getCourseCode() const override { return 0; }
    uint32_t getRivalEvents() const override { return 0; }
    uint32_t getPlayerStatus() const override { return 0; }
    void setPlayerCarFlags(uint32_t) override {}
    void setRivalFace(long) override {}
};

struct SilentAudio : cMonologueAudio
{
    int32_t getMusicLevel() const override { return 255; }
    int32_t getDuckedMusicLevel() const override { return 0; }
    int32_t getCutSceneVoiceLevel() const override { return 255; }
    int32_t getVoiceLevel() const override { return 255; }
    void setMusicOutVol(int32_t) override {}
    void setVoiceOutVol(int32_t) override {}
    caPlayADX* playVoice(const char*) override { return nullptr; }
    void stop(caPlayADX*) override {}
    int32_t getStatus(caPlayADX*) override { return kSTATUS_PLAYEND; }
    int32_t getOutVol(caPlayADX*) override { return 0; }
    void setOutVol(caPlayADX*, int32_t) override {}
};

// 15 terms that hold (tune count 0 >= 0), then one that holds only when `lastHolds`.
std::vector<int32_t> sixteenTerms(bool lastHolds)
{
    std::vector<int32_t> words;
    for (int t = 0; t < 15; ++t) {
        if (t > 0)
            words.push_back(6);
        words.insert(words.end(), {257, 2, 0});
    }
    words.insert(words.end(), {6, 257, lastHolds ? 3 : 4, 0});
    return words;
}

void BM_GetVoice(benchmark::State& state, bool fitting)
{
    std::vector<gamedbgen::LineModel> lines(200);
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].flags = 0x7 | 0x78 | (fitting ? uint32_t(gamedbgen::LineModel::kREPEATABLE) : 0u);
        lines[i].condition = sixteenTerms(fitting);
        lines[i].parts = {{"R00_Bench_" + std::to_string(i), 1}};
    }
    const std::string bytes = gamedbgen::linesFile(lines);
    const std::string path = "/tmp/monologue_bench_" + std::to_string(::getpid()) + ".mlg";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        state.SkipWithError("cannot write the lines file");
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    StillRace race;
    SilentAudio audio;
    cRivalData rival;
    for (auto& row : rival.lines)
        std::snprintf(row, sizeof row, "%s", path.c_str());
    cRivalSceneHelper helper;
    cMonologue monologue;
    monologue.initialize(&race, &audio, rival, helper);
    std::remove(path.c_str());
    if (monologue.getLines(1).getCount() != 200) {
        state.SkipWithError("the lines file did not load");
        return;
    }
    const bool found = monologue.getVoice(1) != nullptr;
    if (found != fitting) {
        state.SkipWithError("the row does not behave as set up");
        return;
    }

    std::vector<double> times;
    for (auto _ : state) {
        const auto begin = benchstats::Clock::now();
        benchmark::DoNotOptimize(monologue.getVoice(1));
        times.push_back(benchstats::secondsBetween(begin, benchstats::Clock::now()));
    }
    const double us = benchstats::median(std::move(times)) * 1e6;
    state.counters["call_us"] = us;
    state.counters["frame_ratio"] = us / kFRAME_BUDGET_US;
    monologue.terminate();
}

} // namespace

BENCHMARK_CAPTURE(BM_GetVoice, nothing_fits, false);
BENCHMARK_CAPTURE(BM_GetVoice, lines_fit_and_renew, true);
BENCHMARK_MAIN();
