// One frame of the debug text overlay: 200 formatted strings of a diagnostics screen queued and
// drawn with the built-in font through the shipped default programs (Mesa's software renderer
// under xvfb-run), glFinish included, reported per frame and against the budget of 5% of a 60 Hz
// frame ("budget_ratio"). The queueing alone and the drawing alone are timed too, to tell them
// apart.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/EngineGraphics.h"
#include "engine/render/sFix.h"
#include "engine/render/sScene.h"

namespace {

constexpr int kStrings = 200;
constexpr double kBudgetSeconds = 0.05 / 60.0; // 5% of a 60 Hz frame

struct Fixture
{
    bool ok = false;

    Fixture()
    {
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        if (!enginegraphics::start())
            return;
        _sScene::initializeShader();
        if (!_sScene::pShaderManager)
            return;
        // No font file under the shader root: the overlay takes its built-in font.
        _sFix::initialize(true, "./data/FONT/");
        _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
        ok = _sFix::isActive();
    }

    // Before the process ends, while the GL context is still there.
    void terminate()
    {
        _sFix::terminate();
        _sScene::terminateShader();
        ok = false;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// A frame's strings: 40 rows in 5 columns, every sixth on a box, about 28 characters each.
void queueFrame(int frame)
{
    for (int i = 0; i < kStrings; ++i) {
        const auto colour = static_cast<_sFix::FIX_COLOR_TYPE>(i % 6 == 0 ? 9 + i % 9 : i % 9);
        _sFix::put(long(i / 40) * 30, long(i % 40), colour, "%03d %-8s %6.2f ms %5d", i,
                   i % 2 ? "update" : "draw", 0.01 * (i + frame), frame * 7 + i);
    }
}

bool skipWithoutGraphics(benchmark::State& state)
{
    if (fixture().ok)
        return false;
    state.SkipWithError("no GL, no shader manager or no overlay font");
    return true;
}

void BM_DebugTextFrame(benchmark::State& state)
{
    if (skipWithoutGraphics(state))
        return;
    int frame = 0;
    for (auto _ : state) {
        _sFix::clear();
        queueFrame(frame++);
        _sFix::execute();
        glFinish();
    }
    state.counters["strings"] = kStrings;
    state.counters["budget_ratio"] =
        benchmark::Counter(double(state.iterations()) * kBudgetSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DebugTextFrame)->Unit(benchmark::kMicrosecond);

void BM_DebugTextQueueOnly(benchmark::State& state)
{
    if (skipWithoutGraphics(state))
        return;
    int frame = 0;
    for (auto _ : state) {
        _sFix::clear();
        queueFrame(frame++);
        benchmark::DoNotOptimize(_sFix::getEntryCount());
    }
    _sFix::clear();
    state.counters["strings"] = kStrings;
}
BENCHMARK(BM_DebugTextQueueOnly)->Unit(benchmark::kMicrosecond);

void BM_DebugTextDrawOnly(benchmark::State& state)
{
    if (skipWithoutGraphics(state))
        return;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        _sFix::clear();
        queueFrame(frame++);
        state.ResumeTiming();
        _sFix::execute();
        glFinish();
    }
    state.counters["strings"] = kStrings;
}
BENCHMARK(BM_DebugTextDrawOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    fixture().terminate();
    benchmark::Shutdown();
    return 0;
}
