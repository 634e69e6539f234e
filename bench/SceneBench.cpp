// One frame of a scene manager's packet work: 4096 packets (1365 models of one opaque, one
// punch-through and one transparent shape at scattered depths, and one callback) queued into a
// begun manager and sorted by key, as every frame does before drawing. Measured against the frame
// budget of 1% of a 60 Hz frame (167 us, the "budget_ratio" counter) and, in the same binary,
// against std::sort of the same 4096 keys as a plain array. Queueing and sorting are also timed
// apart, so that a change in either shows on its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/morvane/System.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"

namespace {

constexpr uint32_t kPackets = scenePacket::kPOOL_PACKETS;
constexpr uint32_t kModels = (kPackets - 1) / 3; // three groups each, and one callback
constexpr double kBudgetSeconds = 0.01 / 60.0;   // 1% of a 60 Hz frame

void noop(void*) {}

struct Fixture
{
    _sSerial::_sShapeHeader* header = nullptr;
    std::vector<_sSerial::_sState*> states;
    std::vector<std::unique_ptr<_sStandardModel>> models;
    _sCamera camera;
    _sSceneManager manager;
    std::vector<uint64_t> keys;             // the keys of one frame, in queueing order
    std::vector<scenePacket*> unsortedList; // the packet pointers of one frame, unsorted

    Fixture()
    {
        morvane::System::initializeSystem(0, nullptr);
        _sSerial::_sShapeHeader::registerClass();
        _sSerial::_sState::registerClass();
        header = _sSerial::_sShapeHeader::_create();
        header->createShape(3);
        for (int i = 0; i < 3; ++i) {
            states.push_back(_sSerial::_sState::_create());
            states.back()->stateId = 40 + i;
            header->shape[i]->state = states.back();
        }
        header->opaqueShapeNumber = 1;
        header->punchThroughShapeNumber = 1;
        header->transparentShapeNumber = 1;
        header->BSphere = {0.0f, 0.0f, 0.0f, 1.0f};

        camera.fNear = 1.0f;
        camera.fFar = 1000.0f;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> depth(-990.0f, -1.0f);
        for (uint32_t n = 0; n < kModels; ++n) {
            models.push_back(std::make_unique<_sStandardModel>());
            _sStandardModel& m = *models.back();
            m.initialize(header);
            m.setSortGroup(static_cast<uint16_t>(rng() % 4));
            m.getWorldMatrix()->m[0][3] = static_cast<float>(rng() % 100);
            m.getWorldMatrix()->m[2][3] = depth(rng);
        }
        manager.initialize(1);
        manager.createPacketList(kPackets);
        manager.attachCamera(&camera);

        queueFrame();
        for (uint32_t n = 0; n < manager.getPacketNumber(); ++n) {
            keys.push_back(manager.getPacketList()[n]->key);
            unsortedList.push_back(manager.getPacketList()[n]);
        }
    }

    // One update phase: begin, queue every model and the callback. The draw phase's part that
    // ends a frame (list cleared, pool rewound) is done first, so every frame starts alike.
    void queueFrame()
    {
        manager.initializePacketList();
        scenePacket::rewind();
        _sScene::bPacketOverflow = false;
        manager.beginPacketList();
        for (auto& m : models)
            manager.addModel(m.get());
        manager.addCallBack(_sSceneManager::kCALLBACK_TRANSPARENT, &noop, nullptr);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void setBudgetCounter(benchmark::State& state)
{
    // Seconds per iteration over the budget: below 1 fits 1% of a frame.
    state.counters["budget_ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBudgetSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["packets"] = kPackets;
}

void BM_QueueAndSortFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.queueFrame();
        f.manager.sortPacket();
        benchmark::DoNotOptimize(f.manager.getPacketList()[0]);
    }
    if (f.manager.getPacketNumber() != kPackets || _sScene::bPacketOverflow)
        state.SkipWithError("the frame did not queue 4096 packets");
    setBudgetCounter(state);
}
BENCHMARK(BM_QueueAndSortFrame)->Unit(benchmark::kMicrosecond);

void BM_QueueFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.queueFrame();
        benchmark::DoNotOptimize(f.manager.getPacketList()[kPackets - 1]);
    }
    if (f.manager.getPacketNumber() != kPackets)
        state.SkipWithError("the frame did not queue 4096 packets");
    setBudgetCounter(state);
}
BENCHMARK(BM_QueueFrame)->Unit(benchmark::kMicrosecond);

// The packet sort of one frame's list, restored to queueing order outside the timing.
void BM_SortPacketList(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<scenePacket*> list(f.unsortedList.size());
    for (auto _ : state) {
        state.PauseTiming();
        list = f.unsortedList;
        state.ResumeTiming();
        QuickSort(list.data(), 0, static_cast<int32_t>(list.size()) - 1);
        benchmark::DoNotOptimize(list.data());
    }
    setBudgetCounter(state);
}
BENCHMARK(BM_SortPacketList)->Unit(benchmark::kMicrosecond);

// Reference: std::sort of the same 4096 keys held in a plain array.
void BM_StdSortKeys(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<uint64_t> keys(f.keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        keys = f.keys;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    setBudgetCounter(state);
}
BENCHMARK(BM_StdSortKeys)->Unit(benchmark::kMicrosecond);

// Reference: std::sort of the packet pointers by key, the same work as the packet sort through
// the standard library.
void BM_StdSortPacketList(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<scenePacket*> list(f.unsortedList.size());
    for (auto _ : state) {
        state.PauseTiming();
        list = f.unsortedList;
        state.ResumeTiming();
        std::sort(list.begin(), list.end(),
                  [](const scenePacket* a, const scenePacket* b) { return a->key < b->key; });
        benchmark::DoNotOptimize(list.data());
    }
    setBudgetCounter(state);
}
BENCHMARK(BM_StdSortPacketList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
