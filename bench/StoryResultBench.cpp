// One frame of the story result while it counts the points up (the frame of seqStoryResult: the
// layout's values refreshed from the race, the car's turn on the display course, one count-up
// step with its counter cue every eighth tick) against the same time formatting, layout setters,
// car turn and count-up step made directly on the same result layout, in the same iterations.
// The aim is a ratio within 1.5 and under 1% of a 60 Hz frame (167 us). The layout is the
// game's generated "Mode_result_m"; the race is a won story race of four timed sections.
// Counters: ours_us, reference_us, ratio, frame_share_pct.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "core/morvane/System.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cRival.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/story/seqStoryMode.h"
#include "seq/story/seqStoryResult.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/cVeloResult.h"

namespace {

struct Rules : cGameDB
{
    void prepare() override {}
};

constexpr uint32_t kSECTIONS[4] = {20123, 21456, 22789, 23012};

// The layout manager on the generated layouts; a story race won by 40 m against rival 1, whose
// course has five checkpoints; rules whose battle points take far longer to count than the run.
struct Stage
{
    cSystem machine;
    cUi ui;
    cCourseDB_Dynamic courses;
    cRivalDB_Dynamic rivals;
    Rules rules;
    cRival rival;
    cTimer* pool = nullptr;
    bool ready = false;

    Stage()
    {
        morvane::System::initializeSystem(0, nullptr);
        char pattern[] = "/tmp/story_result_bench_XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder || layoutgen::writeGameLayouts(std::string(folder) + "/data") != 0
            || chdir(folder) != 0)
            return;
        cSystem::_pInstance = &machine;
        cUi::pInstance = &ui;
        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        courses.records.resize(2);
        courses.records[1].checkpointCount = 5;
        for (int i = 0; i < 5; ++i)
            courses.records[1].checkpoints[i] = 10.0f + 100.0f * float(i);
        cCourseDB::_pInstance = &courses;
        for (uint32_t i = 0; i < 2; ++i) {
            cRivalData r;
            r.rivalId = 0xFF000000u | i;
            r.winBonus = 500;
            r.advBonusRate = 2.0f;
            rivals.records.push_back(r);
        }
        rivals.recordCount = 2;
        cRivalDB::_pInstance = &rivals;
        rules.setting = std::make_unique<sGameSetting>();
        rules.setting->storyBattlePoint = 1000000000;
        rules.setting->storyAdvantageBonusMax = 300.0f;
        cGameDB::_pInstance = &rules;
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        g_raceActorHooks.pGetCharacter = [](cActor* a) { return a->character; };
        cGameSession::_pInstance = new cGameSession;
        cGameSession& session = *cGameSession::_pInstance;
        session.initialize();
        if (!session.createRace(1, cGameSession::SESSION_MODE_STORY, cGameSession::GAME_OPTION_NONE,
                                nullptr))
            return;
        cRace& race = *session.getRace();
        // The course of the race, made from its record alone (no files): the result reads its
        // section count through it.
        race.createCourse(1, false);
        auto* player = new cActor(nullptr, nullptr);
        player->condition = cActor::ACTOR_CONDITION_GOAL;
        player->rank = 0;
        rival.data.rivalId = 0xFF000001u;
        if (race.addActor(0, player) != 0 || race.addActor(1, new cActor(&rival, nullptr)) != 1)
            return;
        race.setPlayerIndex(0);
        race.setDifference(40.7f);
        race.setAbortReason(cRace::ABORT_REASON_GOAL);
        cRace::sActorRecord* record = race.getActorRecord(0);
        for (int i = 0; i < 4; ++i)
            record->sectionTime[i] = kSECTIONS[i];
        if (cPlayerData* card = seqStoryMode::playerRecord())
            card->points = 1000;
        ready = true;
    }
};

void BM_StoryResultCountingTick(benchmark::State& state)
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
    seqStoryResult result;
    result.stubTick(nullptr); // created, and its first frame
    // Past the count's start, so that every timed tick counts.
    clock += seqStoryResult::kCOUNT_START_MS + 100;
    cTimer::advanceFrame(clock);
    result.stubTick(nullptr);
    if (result.presentation == nullptr || result.presentation->vira == nullptr
        || result.count.shown == 1000 || result.count.done || !result.won
        || result.points.advantageBonus != 81 || std::strcmp(result.totalTime, " 1'27\"380") != 0) {
        state.SkipWithError("the result did not reach its count-up on its layout");
        return;
    }
    // Both sides write the same layout. The reference's count runs one point ahead, so that each
    // side's total text differs from the one the other has just written and both pay for the
    // change; the other texts stay the same on both sides. (A second layout of its own would
    // put the reference's texts behind the first's in the layouts' shared soft-control stack.)
    cVeloResult& layout = *result.presentation;
    story_rules::sStoryCountUp counter = result.count;
    counter.shown += 1;
    counter.total += 1;
    const story_rules::sStoryPoints points = result.points;
    const float advantage = result.advantage;
    int32_t last = int32_t(clock);
    char sections[4][seqStoryResult::kTIME_TEXT];
    char total[seqStoryResult::kTIME_TEXT];
    auto storyTick = [&] {
        clock += 34;
        cTimer::advanceFrame(clock);
        result.stubTick(nullptr);
        benchmark::DoNotOptimize(result.count.shown);
    };
    auto directCalls = [&] {
        const int32_t now = int32_t(clock);
        const int32_t elapsed = now - last;
        last = now;
        layout.setResult(1);
        layout.setTimeMode(0);
        int64_t sum = 0;
        for (int i = 0; i < 4; ++i) {
            sum += kSECTIONS[i];
            layout.setTime(i,
                           seqStoryResult::timeText(kSECTIONS[i], sections[i], sizeof sections[i]));
        }
        layout.setTotalTime(seqStoryResult::timeText(sum, total, sizeof total));
        layout.setAdvantage(advantage);
        layout.setBattlePoint(points.battle);
        layout.setWinPoint1(points.winBonus);
        layout.setAdvantageBonus(points.advantageBonus);
        layout.setWinPoint2(points.race);
        layout.setTotalPoint(long(counter.shown));
        layout.tickCar();
        if (counter.tick(elapsed, false))
            seq_common::playEffect("SE:TIME_EXTEND_COUNTER");
        benchmark::DoNotOptimize(counter.shown);
        benchmark::DoNotOptimize(total[0]);
    };
    const benchstats::PairedSeconds t = benchstats::timePaired(state, storyTick, directCalls);
    if (result.count.done)
        state.SkipWithError("the count-up ended while timed");
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
    result.onExit(nullptr);
}
BENCHMARK(BM_StoryResultCountingTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
