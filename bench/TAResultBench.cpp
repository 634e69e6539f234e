// One frame of the time attack's result while it counts the points up, with its limited tick
// due (the frame of seqTAResult: the music fade, the count-up, the comment's tick, the car's turn
// on the stage, then the layout's texts refreshed: the four sections, the total and the five
// point values) against the same count-up step, car rotation, time and point formatting and
// layout setters made directly, in the same iterations. The aim is a ratio within 1.5 and under
// 1% of a 60 Hz frame (167 us). The layout is the game's generated "T050_result_m"; the course
// has no comment.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "car/cActor.h"
#include "core/morvane/System.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "seq/timeattack/seqTAResult.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloObject.h"
#include "ui/layout/cVeloResident.h"

namespace {

uint32_t g_engine = 100000;

struct Rules : cGameDB
{
    void prepare() override {}
};

// The layout manager on the generated layouts, a time-attack race of one participant whose
// four sections are timed, and rules whose bonuses take far longer to count than the run.
struct Stage
{
    cSystem machine;
    cCourseDB courses;
    Rules rules;
    cTimer* pool = nullptr;
    bool ready = false;

    Stage()
    {
        morvane::System::initializeSystem(0, nullptr);
        char pattern[] = "/tmp/ta_result_bench_XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder || layoutgen::writeGameLayouts(std::string(folder) + "/data") != 0
            || chdir(folder) != 0)
            return;
        cSystem::_pInstance = &machine;
        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        courses.records.resize(2);
        courses.records[1].checkpointCount = 5;
        cCourseDB::_pInstance = &courses;
        rules.setting = std::make_unique<sGameSetting>();
        rules.setting->raceBonus = 2000000000;
        rules.setting->taFinishBonus = 2000000000;
        rules.setting->taRecordBonus = 2000000000;
        cGameDB::_pInstance = &rules;
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cGameSession::_pInstance = new cGameSession;
        cGameSession& session = *cGameSession::_pInstance;
        session.initialize();
        if (!session.createRace(1, cGameSession::SESSION_MODE_TIME_ATTACK,
                                cGameSession::GAME_OPTION_NONE, nullptr))
            return;
        session.setPlayerActorIndex(0);
        auto* actor = new cActor(nullptr, nullptr);
        actor->condition = cActor::ACTOR_CONDITION_GOAL;
        session.getRace()->addActor(0, actor);
        cRace::sActorRecord* record = session.getRace()->getActorRecord(0);
        const uint32_t sections[4] = {20123, 21456, 22789, 23012};
        for (int i = 0; i < 4; ++i)
            record->sectionTime[i] = sections[i];
        sTimeAttackRun& run = seqTimeAttackMode::run;
        run.courseCode = 1;
        run.endReason = 0;
        run.newRecord = true;
        run.record.init();
        run.record.setTime(20123 + 21456 + 22789 + 23012);
        seqTAResult::engineClock = [] { return g_engine; };
        ready = true;
    }
};

void BM_TAResultLimitedTick(benchmark::State& state)
{
    static Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the layouts or the race could not be set up");
        return;
    }
    // The frame clock from the game clock's zero, wherever the set-up left its base.
    cTimer::advanceFrame(1000000u);
    uint32_t clock = 1000000u - uint32_t(cTimer::now());
    cTimer::advanceFrame(clock);
    seqTAResult result;
    result.stubTick(nullptr); // created, and its first frame
    // Past the count-up's start, so that every timed tick counts.
    clock += seqTAResult::kCOUNT_START_MS + 100;
    cTimer::advanceFrame(clock);
    g_engine += 100;
    result.stubTick(nullptr);
    if (result.state != seqTAResult::STATE_RESULT || result.countUp.shown == 0
        || result.layout == nullptr) {
        state.SkipWithError("the result did not reach its count-up");
        return;
    }
    cVeloEffect& layout = *result.layout;
    seq_common::PointCountUp counter = result.countUp;
    cCarState car = result.carState;
    float yaw = 0.0f;
    const cRace::sActorRecord& times = *cGameSession::_pInstance->getRace()->getActorRecord(0);
    char sections[4][seqTAResult::kTEXT_BYTES];
    char total[seqTAResult::kTEXT_BYTES];
    char points[5][seqTAResult::kTEXT_BYTES];
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            clock += 34;
            g_engine += 34;
            cTimer::advanceFrame(clock);
            result.stubTick(nullptr);
            benchmark::DoNotOptimize(result.countUp.shown);
        },
        [&] {
            counter.tick(int32_t(clock), 34, false);
            const float ct = std::cos(result.carTilt), st = std::sin(result.carTilt);
            const float cy = std::cos(yaw), sy = std::sin(yaw);
            const float rows[3][3] = {
                {cy, 0.0f, sy}, {st * sy, ct, -st * cy}, {-ct * sy, st, ct * cy}};
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    car.bodyMatrix.m[r][k] = rows[r][k];
            car.updateTireMatrix();
            yaw += seqTAResult::kCAR_TURN_PER_TICK;
            layout.setOlfText(1, 2L, false);
            int64_t shown = 0;
            for (int i = 0; i < 4; ++i) {
                cVeloObject::createLapTimeString(long(times.sectionTime[i]), sections[i]);
                shown += times.sectionTime[i];
                layout.setOlfText(4 + i, sections[i], false);
            }
            cVeloObject::createLapTimeString(long(shown), total);
            layout.setOlfText(3, total, false);
            const int64_t values[5] = {result.raceBonus, result.finishBonus, result.recordBonus,
                                       result.earned, counter.shown};
            for (int i = 0; i < 5; ++i) {
                char digits[seqTAResult::kTEXT_BYTES];
                std::snprintf(
                    points[i], sizeof points[i], "%s",
                    cVeloObject::createPointString(long(values[i]), digits, sizeof digits));
                layout.setOlfText(10 + i, points[i], false);
            }
            benchmark::DoNotOptimize(counter.shown);
            benchmark::DoNotOptimize(points[4][0]);
            benchmark::DoNotOptimize(car.tireMatrix[3].m[0][3]);
        });
    if (result.state != seqTAResult::STATE_RESULT || result.countUp.done)
        state.SkipWithError("the count-up ended while timed");
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    result.onExit(nullptr);
}
BENCHMARK(BM_TAResultLimitedTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
