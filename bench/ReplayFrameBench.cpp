// The ghost replay's frame against the race's own: one frame of the replay of a two-car
// recording under the sequence manager (its 16 ms clock step, its state step, the race's tick,
// update and draw, the effects, the overlay) against the race's tick, update and draw called
// alone on the same race, headless, paired in the same iterations. Counters: replay_us, race_us,
// replay_over_race (aim: within 1.2). Medians of per-iteration times.
#include "bench/BenchStats.h"
#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "car/cGhostResource.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "seq/replay/seqSuperPlay.h"
#include "tests/app/PathFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using benchstats::timePaired;

constexpr int32_t kFRAMES = 21600;
uint32_t s_clock = 100000;

class Parent : public cSequence
{
public:
    void makeName() override { setName("BenchParent"); }
};

void BM_ReplayFrame(benchmark::State& state)
{
    installRaceFrame();
    race_ctx::systemTime = [] { return s_clock; };
    race_ctx::microTime = [] { return int64_t(s_clock) * 1000; };
    std::vector<PATH_VERTEX> road;
    for (int i = 0; i < 4000; ++i)
        road.push_back(path_files::vertex(2.0f * float(i), 0.0f, 0.0f));
    const std::string path = path_files::writeTemporary(path_files::pathFile('P', road), "replay_bench");
    cCourseDB db;
    cCourseData record;
    std::snprintf(record.sectionName, sizeof record.sectionName, "%s", "RACE");
    std::snprintf(record.centerPath, sizeof record.centerPath, "%s", path.c_str());
    std::snprintf(record.recordPath, sizeof record.recordPath, "%s", path.c_str());
    record.checkpointCount = 2;
    record.checkpoints[0] = 10.0f;
    record.checkpoints[1] = 3900.0f;
    db.records.push_back(record);
    db.count = 1;
    cCourseDB::_pInstance = &db;

    // Two cars driving the road at 60 Hz race times, side by side.
    cGhostResource ghost;
    ghost.header.courseCode = 0;
    ghost.frames.assign(size_t(kFRAMES) * 2, RECORD{});
    for (int32_t i = 0; i < kFRAMES; ++i)
        for (int k = 0; k < 2; ++k) {
            RECORD& r = ghost.frames[size_t(i) * 2 + size_t(k)];
            r.time = i * 16;
            r.pos[0] = 0.3f * float(i);
            r.pos[2] = k == 0 ? -1.8f : 1.8f;
            r.rot[3] = 1.0f;
            r.flags = RECORD::kFLAG_RACING;
        }
    ghost.frameCount = kFRAMES;
    ghost.carsPerFrame = 2;
    ghost.state = cGhostResource::STATE_COMPLETE;
    cGhostResource::pApplication = &ghost;
    g_raceReplaySource = 2;

    cTimer timer;
    cTimer::_pInstance = &timer;
    cSequenceManager manager;
    cSequenceManager::_pInstance = &manager;
    auto frame = [&] {
        s_clock += 16;
        cTimer::advanceFrame(s_clock);
        manager.routine(false);
    };
    const int32_t parentSlot = manager.regist(new Parent, -1);
    frame();
    auto* replay = new seqSuperPlay(seqSuperPlay::GHOSTTYPE_LAST_RACE);
    manager.regist(replay, parentSlot);
    for (int i = 0; i < 20 && replay->current != seqSuperPlay::STATE_RACE; ++i)
        frame();
    if (replay->current != seqSuperPlay::STATE_RACE || replay->race == nullptr) {
        state.SkipWithError("the replay did not reach its race");
    } else {
        cRace* race = replay->race;
        const benchstats::PairedSeconds t = timePaired(state, frame, [&] {
            race->tick();
            race->update();
            race->draw();
        });
        state.counters["replay_us"] = t.ours * 1e6;
        state.counters["race_us"] = t.reference * 1e6;
        state.counters["replay_over_race"] = t.reference > 0.0 ? t.ours / t.reference : 0.0;
    }
    manager.forceTerminate(parentSlot);
    manager.killSequence(parentSlot);
    cSequenceManager::_pInstance = nullptr;
    cTimer::_pInstance = nullptr;
    cGhostResource::pApplication = nullptr;
    cCourseDB::_pInstance = nullptr;
    std::remove(path.c_str());
    uninstallRaceFrame();
}
BENCHMARK(BM_ReplayFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
