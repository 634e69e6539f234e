// One frame of the attract loop's ranking board on a car page (cRankingPlayer::tick: the board's
// state, its ten rows filled from the backup's car-best table, the update date formatted, the
// controls read) against the same cBackup look-ups, date formatting and row copies made
// directly, in the same iterations. The aim is a ratio within 1.5 and under 1% of a 60 Hz frame
// (167 us). The backup is the in-memory one over a state folder of its own, 32 cars of a small
// car database, every car-best entry filled.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/base/cTimer.h"
#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "player/database/cCarDB.h"
#include "seq/ranking/cRankingPlayer.h"
#include "seq/ranking/cRankingUpdater.h"
#include "ui/layout/cVeloObject.h"

namespace {

class BenchCarDB : public cCarDB
{
public:
    BenchCarDB()
    {
        for (int m = 0; m < 2; ++m) {
            sCarMaker maker;
            maker.cars.resize(16);
            makers.push_back(std::move(maker));
        }
        makerCount = 2;
    }
    int prepare() override { return 0; }
};

struct Stage
{
    benchstats::BenchFolder folder{"ranking_board_bench"};
    std::unique_ptr<cSystem> machine;
    BenchCarDB cars;
    cTimer* pool = nullptr;
    cUi ui;
    bool ready = false;

    Stage()
    {
        if (folder.path().empty() || amBackupInit(folder.path().c_str()) != AM_BACKUP_OK)
            return;
        amBackupSetDeferredSync(true);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        cUi::pInstance = &ui;
        cCarDB::_pInstance = &cars;
        cRankingUpdater::setLinkSource([] { return cRankingUpdater::Links{true, true}; });
        cBackup& backup = *machine->getBackup();
        for (uint32_t i = 0; i < uint32_t(sRankingStore::kCAR_BEST); ++i) {
            cRanker* entry = backup.getCarBestRecordByIndex(0, 0, i);
            const uint16_t car = uint16_t(((i / 16) << 8) | (i % 16));
            if (entry)
                entry->set("BENCH", car, 3, 0, i, 1136041200u, 30000, 31000, 32000, 93000 + i);
        }
        backup.setCarBestUpdateTime(0, 0, 1136041200u);
        ready = true;
    }
};

void BM_RankingBoardCarPage(benchmark::State& state)
{
    static Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the backup could not be set up");
        return;
    }
    cRankingPlayer::idxCourse = 0;
    cRankingPlayer player;
    player.initialize(cRankingPlayer::UPDATE_NONE);
    uint32_t clock = 500000u;
    auto step = [&] {
        clock += 16;
        cTimer::advanceFrame(clock);
        player.tick();
    };
    for (int i = 0; i < 3; ++i)
        step();
    player.turnOver();
    for (int i = 0; i < 100; ++i)
        step();
    if (player.page != 1 || player.board.rows[0].kind != cRankingBoard::ROW_RANKER) {
        state.SkipWithError("the board did not reach a filled car page");
        return;
    }
    cBackup& backup = *stage.machine->getBackup();
    cRankingBoard::Row rows[cRankingBoard::kROWS];
    char date[cRankingBoard::kDATE_BYTES];
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            step();
            benchmark::DoNotOptimize(player.board.rows[9].entry.totalTime);
        },
        [&] {
            long time = long(backup.getCarBestUpdateTime(0, 0));
            cVeloObject::createLocalTimeString(time, date, sizeof date);
            for (int i = 0; i < cRankingBoard::kROWS; ++i) {
                const cRanker* entry = backup.getCarBestRecord(0, 0, player.cars[i]);
                rows[i] = cRankingBoard::Row{};
                if (entry) {
                    rows[i].kind = cRankingBoard::ROW_RANKER;
                    rows[i].entry = *entry;
                }
            }
            benchmark::DoNotOptimize(rows[9].entry.totalTime);
            benchmark::DoNotOptimize(date[0]);
        });
    state.counters["frame_share_pct"] = t.ours * 60.0 * 100.0;
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_RankingBoardCarPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
