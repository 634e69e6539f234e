// A car-selection frame on the colour step (the scene's tick, update and draw: the lists, the
// preview's car and colour changers, its colour and turning placement) against the car
// selector's own calls of that frame (requests, both changers, the colour, the update at the
// same turn, the draw) in a renderer frame of their own, on the same selector with the same car
// shown, in the same run. Aim: within 1.3x (ratio: whole frames; calls_ratio: the calls alone,
// the engine's execution of what they queued left out). frame_percent: the scene's calls
// against a 60 Hz frame (aim under 1%). On tools/scenegen's car folder; the files load through
// the file manager and two job workers in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "cabinet/cUi.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "engine/scene/scene/sPrimitive.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "render/cRenderer.h"
#include "seq/select/seqCarSelect.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/scenegen/CarSceneGen.h"

namespace {

constexpr double kFRAME_60HZ = 1.0 / 60.0;

// The folder's car in maker 0, with the default set-up the scene reads its drive system from.
std::vector<cCarData> benchCars()
{
    std::vector<cCarData> out;
    cCarData car = carfoldertest::generatedCar(scenegen::CarFolder().prefix, {"RED", "BLUE"});
    car.defaultSpec = std::make_unique<cCarSpec>();
    car.defaultSpec->init();
    car.defaultSpec->carFlag = 0x200;
    out.push_back(std::move(car));
    return out;
}

struct Bench
{
    static constexpr const char* kLACK = "no graphics, no programs, no car folder or no preview";
    bool ready = false;
    rendergl::RendererRig rig;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    cUi ui;
    cGameSession session;
    std::unique_ptr<carfoldertest::GeneratedCarDB> db;
    std::unique_ptr<seqCarSelect> select;
    uint32_t clock = 1000000;
    unsigned long turn = 0;

    Bench()
    {
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT))
            return;
        _sPrimitive::initializeWorkBuffer(1 << 18, 1024);
        rig.look({0, 0, 4}, {0, 0, 0}, 0.8f, 1.0f, 0.5f, 100.0f);
        if (!rig.startRenderer(RC_RENDER_DATA))
            return;
        static benchstats::BenchFolder folder("car_selection_bench");
        if (folder.path().empty() || !scenegen::writeCarFolder(folder.path(), scenegen::CarFolder())
            || chdir(folder.path().c_str()) != 0)
            return;
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        if (!manager)
            return;
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        cTimer::advanceFrame(clock);
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session; // a guest: no plate step
        session.getPlayer()->data.garage.init();
        db = std::make_unique<carfoldertest::GeneratedCarDB>(benchCars());

        select = std::make_unique<seqCarSelect>(0);
        select->carDB = db.get();
        // To the colour step: maker 0, then its car, each decided at once.
        sceneFrame();
        for (int i = 0; i < 10 && select->state != seqCarSelect::STATE_MAKER; ++i)
            sceneFrame();
        for (const int32_t step : {seqCarSelect::STATE_CAR, seqCarSelect::STATE_COLOR}) {
            sceneFrame(cUi::KEY_START);
            sceneFrame();
            if (select->state != step)
                return;
        }
        cCarSelector* s = select->selector;
        if (!s)
            return;
        // Until the car is built and shown and the colour model waits beside it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int quiet = 0;
        while (std::chrono::steady_clock::now() < until && quiet < 120) {
            sceneFrame();
            const bool shown =
                s->current.model && s->current.key == 0 && s->fade == 0 && s->wipe == 0;
            quiet = shown ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ready = quiet >= 120 && select->state == seqCarSelect::STATE_COLOR;
    }
    ~Bench()
    {
        if (select && select->life != cSequence::LIFE_DEAD)
            select->onExit(nullptr);
        select.reset();
        cGameSession::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
    }

    // The seconds of the last frame's calls, the engine's execution of the drawing left out.
    double calls = 0;

    // The scene's frame; the clock stands still, so that no step times out.
    void sceneFrame(uint32_t keys = 0)
    {
        manager->execute();
        ui._ulTrigger = keys;
        calls = 0;
        rig.rendererFrame(
            [this] {
                const auto begin = benchstats::Clock::now();
                select->stubTick(nullptr);
                select->stubUpdate(nullptr);
                calls += benchstats::secondsBetween(begin, benchstats::Clock::now());
            },
            [this] {
                const auto begin = benchstats::Clock::now();
                select->stubDraw(nullptr);
                calls += benchstats::secondsBetween(begin, benchstats::Clock::now());
            });
        ui._ulTrigger = 0;
    }
    // What the scene asks of its selector in that frame, called directly.
    void selectorFrame()
    {
        manager->execute();
        cCarSelector* s = select->selector;
        calls = 0;
        rig.rendererFrame(
            [this, s] {
                const auto begin = benchstats::Clock::now();
                s->pumpRequest();
                s->pumpColorChanger(0, 0);
                s->pumpCarChanger(0, 0);
                s->setColor(0, 0);
                _sSerial::_sMatrix34 placement;
                placement.setRotationY(float(++turn) * 0.6f * 3.14159265f / 180.0f);
                s->update(placement, false);
                calls += benchstats::secondsBetween(begin, benchstats::Clock::now());
            },
            [this, s] {
                const auto begin = benchstats::Clock::now();
                s->draw();
                calls += benchstats::secondsBetween(begin, benchstats::Clock::now());
            });
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

void BM_CarSelectionSceneFrameAgainstItsSelector(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    std::vector<double> sceneCalls, selectorCalls;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            b.sceneFrame();
            sceneCalls.push_back(b.calls);
        },
        [&] {
            b.selectorFrame();
            selectorCalls.push_back(b.calls);
        });
    benchstats::reportPaired(state, t);
    // Besides drawing: the calls alone, without the engine's execution of what they queued.
    const double ours = benchstats::median(sceneCalls);
    const double reference = benchstats::median(selectorCalls);
    state.counters["calls_us"] = ours * 1e6;
    state.counters["selector_calls_us"] = reference * 1e6;
    state.counters["calls_ratio"] = reference > 0 ? ours / reference : 0;
    state.counters["frame_percent"] = ours / kFRAME_60HZ * 100.0;
    state.counters["still_on_colour_step"] = b.select->state == seqCarSelect::STATE_COLOR;
}
BENCHMARK(BM_CarSelectionSceneFrameAgainstItsSelector)->UseRealTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
