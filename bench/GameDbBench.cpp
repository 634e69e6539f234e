// The full generated data set (12 courses, 134 cars in both language folders' Japanese one, 96
// rivals, the game settings) loaded into the four game databases, against open() and read() of
// the same files into memory. Both sides alternate within each iteration after one untimed run
// each; the counters are medians of the per-iteration times: ours_us, reference_us and ratio
// (our time / the reference's, aim within 10). The load is checked once to hold the whole set.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

struct Loaded
{
    cCourseDB_Dynamic courses;
    cCarDB_CSV cars;
    cRivalDB_Dynamic rivals;
    cGameDB_Dynamic game;
};

// The start-up order: courses, cars, then rivals and game settings, which read the first two.
void loadAll(const std::string& folder, Loaded& db)
{
    db.courses.dataPath = folder + "/COURSE/COURSE_DATA.ini";
    db.courses.prepare();
    db.cars.setTableFolder((folder + "/CAR/info_csv").c_str());
    db.cars.prepare();
    cCourseDB::_pInstance = &db.courses;
    cCarDB::_pInstance = &db.cars;
    db.rivals.dataPath = folder + "/GAME/RIVAL_DATA.ini";
    db.rivals.specPath = folder + "/GAME/RIVALSPEC_DATA.ini";
    db.rivals.prepare();
    db.game.dataPath = folder + "/GAME/GAME_SETTING.ini";
    db.game.prepare();
    cCourseDB::_pInstance = nullptr;
    cCarDB::_pInstance = nullptr;
}

// The bytes of every file the load reads, by open() and read().
size_t readAll(const std::vector<std::string>& paths, std::vector<char>& buffer)
{
    size_t total = 0;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            total += size_t(got);
        }
        ::close(fd);
    }
    return total;
}

void BM_GameDatabasesLoad(benchmark::State& state)
{
    char pattern[] = "/tmp/game_db_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    std::string error;
    if (!gamedbgen::writeDataFolder(model, folder, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> paths;
    for (const gamedbgen::File& file : gamedbgen::textFiles(model)) {
        if (file.path.rfind("CAR/eng_info_csv/", 0) != 0)
            paths.push_back(folder + "/" + file.path);
    }
    {
        Loaded check;
        loadAll(folder, check);
        if (check.courses.count != 13 || check.cars.carTotal != model.carCount()
            || check.rivals.recordCount != 96 || !check.game.setting) {
            state.SkipWithError("the full set did not load");
            std::filesystem::remove_all(folder);
            return;
        }
    }
    std::vector<char> buffer(65536);
    readAll(paths, buffer);

    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    size_t bytes = 0;
    for (auto _ : state) {
        auto begin = benchstats::Clock::now();
        {
            Loaded db;
            loadAll(folder, db);
            benchmark::DoNotOptimize(db.cars.carTotal);
        }
        auto end = benchstats::Clock::now();
        ourTimes.push_back(benchstats::secondsBetween(begin, end));

        begin = benchstats::Clock::now();
        bytes += readAll(paths, buffer);
        end = benchstats::Clock::now();
        referenceTimes.push_back(benchstats::secondsBetween(begin, end));
    }
    benchmark::DoNotOptimize(bytes);
    std::filesystem::remove_all(folder);
    const double ourSeconds = benchstats::median(ourTimes);
    const double referenceSeconds = benchstats::median(referenceTimes);
    state.counters["files"] = double(paths.size());
    state.counters["ours_us"] = ourSeconds * 1e6;
    state.counters["reference_us"] = referenceSeconds * 1e6;
    state.counters["ratio"] = referenceSeconds > 0 ? ourSeconds / referenceSeconds : 0;
}

} // namespace

BENCHMARK(BM_GameDatabasesLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
