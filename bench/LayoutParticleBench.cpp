// One frame of a 512-particle billboard system, the shared buffer's full size: the orbit step
// (ring births with radial velocity, spin, air resistance, sixteen cells, three colour phases,
// time advancing by a 60 Hz frame so that births keep happening) and the draw into the default
// environment of a headless scene manager (queued, not drawn). The counters are medians of the
// per-iteration times: step_us, draw_us, total_us and frame_percent (total against a 60 Hz
// frame; the aim is under 1).
#include "bench/BenchStats.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/TzParticleBillboard.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int32_t kParticles = 512;
constexpr double kFrameSeconds = 1.0 / 60.0;

TzParticleBillboardParam burstParam()
{
    TzParticleBillboardParam p;
    std::memset(&p, 0, sizeof p);
    p.particleNum = kParticles;
    p.birthSpan = 2.0f;
    p.life = 2.0f;
    p.lifeRange = 0.5f;
    p.birthType = 0;
    p.birthRadius = 5.0f;
    p.radially = 1;
    p.radialSpeed = 4.0f;
    p.radialSpeedRange = 1.0f;
    p.radialElevation = 30.0f;
    p.radialElevationRange = 15.0f;
    p.acceleration = TzVector{0, -9.8f, 0, 0};
    p.resistance = 0.5f;
    p.spin = 45.0f;
    p.spinRange = 20.0f;
    p.patternTable = 1;
    p.patternNum = 16;
    p.patternPeriod = 0.1f;
    p.size = 1.0f;
    p.sizeRange = 0.25f;
    p.scaleSpeed = 0.5f;
    p.rotationRange = 180.0f;
    p.rotationSpeed = 90.0f;
    const float start[4] = {1, 1, 0.5f, 0}, middle[4] = {1, 0.5f, 0.25f, 1},
                end[4] = {0.2f, 0.2f, 0.2f, 0};
    std::memcpy(p.colorStart, start, sizeof start);
    std::memcpy(p.colorMiddle, middle, sizeof middle);
    std::memcpy(p.colorEnd, end, sizeof end);
    p.fadeIn = 0.25f;
    p.fadeOut = 0.5f;
    return p;
}

void BM_ParticleStepAndDraw512(benchmark::State& state)
{
    _sRandom::initRandMT(5489);
    _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
    scenePacket::rewind();
    OvContainer::Init(64);
    _sSceneManager scene;
    _sCamera camera;
    if (!scene.initialize(7) || !scene.createPacketList(2048)) {
        state.SkipWithError("the scene manager did not start");
        return;
    }
    camera.vEye = {0, 5, 30};
    camera.vTarget = {0, 0, 0};
    camera.setLookAt();
    camera.setPerspective(1.0f, 640.0f / 480.0f, 1.0f, 200.0f);
    scene.attachCamera(&camera);
    scene.beginPacketList();
    OvEnv::createOvEnv(&scene, true, 0);

    const TzParticleBillboardParam param = burstParam();
    struct Free
    {
        void operator()(unsigned char* p) const { ::operator delete(p); }
    };
    std::unique_ptr<unsigned char, Free> block(
        static_cast<unsigned char*>(::operator new(TzParticleBillboardCalcSize(&param))));
    auto* system = reinterpret_cast<TzParticleBillboard*>(block.get());
    TzParticleBillboardInit(system, &param, 0);
    TzParticleBillboard_SetRotationPatternAnimation(system, 1, 0.25f);
    ZrMatrix leaf;
    ZrMatrixInit(&leaf);
    leaf.m[1][3] = 2.0f;

    // Warm up past the first births so that every particle is live.
    double time = 0;
    for (int i = 0; i < 180; ++i, time += kFrameSeconds)
        TzParticleBillboardCalculateOrbit(system, float(time), &leaf);
    if (system->liveNum != kParticles) {
        state.SkipWithError("not every particle is live after the warm-up");
        return;
    }

    std::vector<double> stepTimes, drawTimes;
    uint64_t submitted = 0;
    for (auto _ : state) {
        scene.beginPacketList();
        _sPrimitive::reset();
        OvEnv::DrawAllPrimitive(g_pEnv);
        time += kFrameSeconds;

        auto begin = benchstats::Clock::now();
        TzParticleBillboardCalculateOrbit(system, float(time), &leaf);
        auto middle = benchstats::Clock::now();
        OvParticleBillboardDraw(system);
        auto end = benchstats::Clock::now();
        benchmark::ClobberMemory();
        stepTimes.push_back(benchstats::secondsBetween(begin, middle));
        drawTimes.push_back(benchstats::secondsBetween(middle, end));
        submitted += g_pEnv->GetVertexBudgetBytes() / 24u / 6u;
    }
    const double step = benchstats::median(stepTimes);
    const double draw = benchstats::median(drawTimes);
    state.counters["step_us"] = step * 1e6;
    state.counters["draw_us"] = draw * 1e6;
    state.counters["total_us"] = (step + draw) * 1e6;
    state.counters["frame_percent"] = (step + draw) / kFrameSeconds * 100.0;
    state.counters["particles_drawn"] =
        state.iterations() ? double(submitted) / double(state.iterations()) : 0;
    state.SetItemsProcessed(state.iterations() * kParticles);

    OvEnv::TerminateOvEnv();
    OvContainer::Terminate();
    scene.terminate();
    _sPrimitive::terminateWorkBuffer();
    scenePacket::rewind();
}

} // namespace

BENCHMARK(BM_ParticleStepAndDraw512)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
