// The boot cacher over a generated car database (three generated cars of 1, 2 and 3 colours):
// every car loaded, built and painted in each colour, against loading the same cars' storages
// alone (the file reads and scene set-up the cacher cannot avoid). Both read the files through
// the file manager and the job workers from a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "bench/EngineGraphics.h"
#include "carmodel/cache/cCarModelCacher.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "render/objects/cResourceStorage.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

// Three generated cars, each in a folder of its own, with 1, 2 and 3 colours.
class BenchCarDB : public carfoldertest::GeneratedCarDB
{
public:
    BenchCarDB() : GeneratedCarDB(cars()) {}

private:
    static std::vector<cCarData> cars()
    {
        const std::vector<std::string> colourNames = {"RED", "BLUE", "GREEN"};
        std::vector<cCarData> out;
        for (int c = 1; c <= 3; ++c) {
            cCarData car = carfoldertest::generatedCar(
                "CARGEN" + std::to_string(c),
                std::vector<std::string>(colourNames.begin(), colourNames.begin() + c));
            car.defaultSpec = std::make_unique<cCarSpec>();
            car.defaultSpec->init();
            car.defaultSpec->carId = uint16_t(c - 1);
            car.defaultSpec->parts[0] = 0xFE00;
            car.defaultSpec->parts[1] = cCarSpec::kLIST_END;
            out.push_back(std::move(car));
        }
        return out;
    }
};

struct Bench
{
    bool ready = false;
    std::string folder;
    cJobThread jobs;
    BenchCarDB db;

    Bench()
    {
        if (!enginegraphics::start())
            return;
        char pattern[] = "/tmp/car_cacher_bench_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        for (int c = 1; c <= 3; ++c) {
            scenegen::CarFolder car;
            car.prefix = "CARGEN" + std::to_string(c);
            if (!scenegen::writeCarFolder(folder, car))
                return;
        }
        if (chdir(folder.c_str()) != 0)
            return;
        if (!ostrel::FileManager::create(nullptr, 1, nullptr))
            return;
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        ready = true;
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void frame()
{
    ostrel::FileManager::_pInstance->execute();
    std::this_thread::yield();
}

// Reference: each car's storage (the cacher's list) read to completion, one car after another
// with up to two at once, as the cacher loads them.
void BM_StoragesAlone(benchmark::State& state)
{
    if (!bench().ready) {
        state.SkipWithError("no graphics or no car folder");
        return;
    }
    for (auto _ : state) {
        std::vector<cResourceStorage*> storages;
        for (const cCarData& car : bench().db.makers[0].cars) {
            cResourceList list;
            cCarModel::getResourceList(car.defaultSpec.get(), true, true, true, true, &list);
            auto* storage = new cResourceStorage;
            storage->initialize(&list);
            list.destroy();
            storage->load(false);
            storages.push_back(storage);
        }
        for (bool done = false; !done;) {
            frame();
            done = true;
            for (cResourceStorage* storage : storages) {
                if (!storage->isCompletedLoad())
                    storage->updateLoadingState(10);
                done = done && storage->isCompletedLoad() && storage->completeDependency();
            }
        }
        for (cResourceStorage* storage : storages) {
            storage->destroy();
            delete storage;
        }
    }
}
BENCHMARK(BM_StoragesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cacher(benchmark::State& state)
{
    if (!bench().ready) {
        state.SkipWithError("no graphics or no car folder");
        return;
    }
    uint32_t units = 0;
    for (auto _ : state) {
        cCarModelCacher cacher;
        cacher.initialize();
        while (!cacher.isCompleted()) {
            frame();
            cacher.update();
        }
        units = cacher.totalWork;
        cacher.destroy();
    }
    state.counters["units"] = double(units);
}
BENCHMARK(BM_Cacher)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
