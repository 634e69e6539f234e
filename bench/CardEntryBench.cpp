// One tick of the card entry in its busiest state, the record fetch (10), with the server
// request and the card read both running, the access dialog open and the time limit drawn:
// the scene's tick and draw against polling the two jobs and updating the same time limit
// directly, in the same iterations. The aim is a ratio within 2 and under 1% of a 60 Hz frame
// (167 us). The layouts are the game's generated ones.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "bench/BenchStats.h"
#include "cabinet/cSystem.h"
#include "core/morvane/System.h"
#include "net/cNetStatMonitor.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "seq/entry/EntrySupport.h"
#include "seq/entry/seqUserEntry.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace {

// Ticks per timed run: one tick is near the clock's resolution.
constexpr int kTICKS = 64;

int32_t idle(cJobDesc*)
{
    return 0;
}

// The layout manager with its message dialog on the generated layouts, a session, a card unit
// that is answering, and a job queue without workers that keeps the server request queued.
struct Stage
{
    cSystem machine;
    cCardIF card;
    cJobThread queue;
    cNetStatMonitor monitor;
    cTimer* pool = nullptr;
    bool ready = false;

    Stage()
    {
        morvane::System::initializeSystem(0, nullptr);
        char pattern[] = "/tmp/card_entry_bench_XXXXXX";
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
        cVeloManager::get()->createMessageDialog();
        cCardIF::pInstance = &card;
        cJobThread::_pInstance = &queue;
        cNetStatMonitor::_pInstance = &monitor;
        cGameSession::_pInstance = new cGameSession;
        cGameSession::_pInstance->initialize();
        ready = true;
    }
};

void BM_CardEntryRecordFetchTick(benchmark::State& state)
{
    static Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the layouts could not be set up");
        return;
    }
    cJobDesc cardJob;
    seqUserEntry entry(&cardJob);
    entry.onCreate(nullptr);
    if (!entry.timeLimit) {
        state.SkipWithError("the scene made no time limit");
        return;
    }
    entry.timeLimit->startTimer(30, 6);
    // Both jobs in flight: the card read running on the unit, the record request queued.
    cardJob.state.store(cJobDesc::STATE_RUNNING);
    entry.serverJob.callback = &idle;
    stage.queue.addJob(&entry.serverJob);
    entry.changeState(seqUserEntry::GetUserInfo);
    entry.onTick(nullptr); // step 0: the access dialog opens, the limit is noted
    cVeloManager::update();
    if (entry.state != seqUserEntry::GetUserInfo || entry.stateCount != 1) {
        state.SkipWithError("the record fetch did not start");
        return;
    }
    cVeloTimeLeft* limit = entry.timeLimit;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            for (int i = 0; i < kTICKS; ++i) {
                entry.onTick(nullptr);
                entry.onDraw(nullptr);
                benchmark::DoNotOptimize(entry.serverDone);
            }
        },
        [&] {
            for (int i = 0; i < kTICKS; ++i) {
                const bool server = entry_support::isJobSettled(entry.serverJob);
                const bool read = entry_support::isJobSettled(cardJob);
                limit->updateTimer();
                benchmark::DoNotOptimize(server);
                benchmark::DoNotOptimize(read);
                benchmark::DoNotOptimize(limit->shownSeconds);
            }
        });
    if (entry.state != seqUserEntry::GetUserInfo)
        state.SkipWithError("the record fetch left its state while timed");
    const benchstats::PairedSeconds perTick{t.ours / kTICKS, t.reference / kTICKS};
    state.counters["frame_share_pct"] = perTick.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, perTick);
    stage.queue.cancelJob(&entry.serverJob);
    cardJob.state.store(cJobDesc::STATE_DONE);
    entry.onExit(nullptr);
}
BENCHMARK(BM_CardEntryRecordFetchTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
