// The card image's per-session work on the main thread: packing the record, checking and
// computing the five CRCs, and the two unpacks, each timed against memcpy of the 1808 bytes in
// the same iterations (batches of kBATCH, so that the clock's own cost is spread out).
// "ratio_to_memcpy" is the median operation over the median copy; "frame_percent" is the
// operation's share of a 60 Hz frame (aim: under 1%).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchStats.h"
#include "carmodel/spec/cCarDBLink.h"
#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"

namespace {

using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr int kBATCH = 64;
constexpr double kFRAME_SECONDS = 1.0 / 60.0;

bool findCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    if (flags != nullptr)
        *flags = 0;
    if (enabled != nullptr)
        *enabled = true;
    return carId < 0x0400;
}

bool findPart(uint16_t, uint16_t, const uint16_t** members)
{
    if (members != nullptr)
        *members = nullptr;
    return true;
}

// A record with three cars, every best time and the story filled, packed once.
struct Session
{
    cCourseDB courses;
    cPlayerData record;
    cGameConfig config;
    cPlayerDataManager manager{&record};

    Session()
    {
        cCarDBLink::findCar = &findCar;
        cCarDBLink::findPart = &findPart;
        courses.count = 12;
        cCourseDB::_pInstance = &courses;
        config.init();
        manager.gameConfig = &config;
        manager.initialize();
        record.init();
        record.userId = 77;
        for (int i = 0; i < 3; ++i) {
            cCarSpec car;
            car.init();
            car.carId = uint16_t(0x0100 + i);
            for (int p = 0; p < 20; ++p)
                car.parts[p] = uint16_t(0x0100 + p);
            record.garage.add(&car, false);
        }
        for (int i = 0; i < cPlayerData::kNUM_BEST_TIMES; ++i) {
            record.bestTimes[i].carId = 0x0100;
            record.bestTimes[i].time = uint32_t(60000 + i);
            record.bestTimes[i].details[0] = uint32_t(i);
        }
        manager.syncCardData(0x3E);
        cCardIF::CalcAllCRC(manager.image);
    }
    ~Session()
    {
        cCourseDB::_pInstance = nullptr;
        cCarDBLink::findCar = nullptr;
        cCarDBLink::findPart = nullptr;
    }
};

enum Operation { PACK, CHECK_CRC, CALC_CRC, UNPACK, UNPACK_EX, ALL };

void BM_CardImage(benchmark::State& state)
{
    Session session;
    cPlayerDataManager& manager = session.manager;
    const Operation op = Operation(state.range(0));
    uint8_t copy[cCardIF::kIMAGE_SIZE];
    cPlayerData fresh;
    fresh.init();
    std::vector<cPlayerData> targets(kBATCH, fresh);
    std::vector<double> ops;
    std::vector<double> copies;
    uint32_t sink = 0;
    for (auto _ : state) {
        // Unpacking expects a fresh record (an empty garage); that set-up is not timed.
        state.PauseTiming();
        for (cPlayerData& target : targets)
            target = fresh;
        state.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        for (int i = 0; i < kBATCH; ++i) {
            switch (op) {
            case PACK:
                manager.syncCardData(0x3E);
                break;
            case CHECK_CRC:
                sink += cCardIF::CheckAllCRC(manager.image);
                break;
            case CALC_CRC:
                cCardIF::CalcAllCRC(manager.image);
                break;
            case UNPACK:
                manager.applyCardData(&targets[size_t(i)]);
                break;
            case UNPACK_EX:
                manager.applyCardDataEx(&targets[size_t(i)]);
                break;
            case ALL:
                manager.syncCardData(0x3E);
                cCardIF::CalcAllCRC(manager.image);
                sink += cCardIF::CheckAllCRC(manager.image);
                manager.applyCardData(&targets[size_t(i)]);
                manager.applyCardDataEx(&targets[size_t(i)]);
                break;
            }
            benchmark::ClobberMemory();
        }
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < kBATCH; ++i) {
            std::memcpy(copy, manager.image, sizeof copy);
            benchmark::ClobberMemory();
        }
        const Clock::time_point end = Clock::now();
        ops.push_back(secondsBetween(begin, middle) / kBATCH);
        copies.push_back(secondsBetween(middle, end) / kBATCH);
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(copy);
    const double one = median(ops);
    state.counters["op_us"] = one * 1e6;
    state.counters["memcpy_us"] = median(copies) * 1e6;
    state.counters["ratio_to_memcpy"] = one / median(copies);
    state.counters["frame_percent"] = 100.0 * one / kFRAME_SECONDS;
}
BENCHMARK(BM_CardImage)
    ->ArgName("pack_checkcrc_calccrc_unpack_unpackex_all")
    ->DenseRange(PACK, ALL)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(500);

} // namespace

BENCHMARK_MAIN();
