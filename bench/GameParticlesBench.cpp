// The game's configurable particle emitter with 1000 live particles per frame, in its full form
// (2001) and its twin (2041): the module's execution and draw steps, every particle moved, its
// scale and colour interpolated between two keys and its six vertices written into the queued
// primitive, against a plain loop doing the same motion and key interpolation and writing the
// same six vertices into an array. Aim: within 2x.
// Counters: ours_us, reference_us and ratio, medians of the per-iteration times.
#include <cstdint>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/ModuleRig.h"
#include "tools/layoutgen/LayoutGenEmitters.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/vlmCustomParticle.h"
#include "ui/modules/vlmParticleSystem.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kParticles = 1000;
constexpr float kFrame = 1.0f;
// Long enough that no particle dies and no key ends while the benchmark runs.
constexpr float kLong = 1.0e7f;

// One burst of 1000 particles from a box, each with its own velocity and acceleration, growing
// from scale 1 to 3 and turning from red to blue over the long key, facing as placed.
layoutgen::EmitterParams thousand()
{
    layoutgen::EmitterParams p = layoutgen::plainEmitter(kLong);
    p.maxCount = kParticles;
    p.burstMin = p.burstMax = kParticles;
    p.interval = kLong;
    p.shape = 2;
    p.box[0] = p.box[1] = p.box[2] = 4;
    p.velocityMode = 2;
    const float velocity[6] = {-0.1f, 0.1f, 0.0f, 0.2f, -0.1f, 0.1f};
    const float acceleration[6] = {0, 0, -0.01f, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        p.velocity[i] = velocity[i];
        p.acceleration[i] = acceleration[i];
    }
    p.life = kLong;
    p.lifeRange[0] = p.lifeRange[1] = kLong;
    p.scaleKeys = {layoutgen::scaleKey(kLong, kLong, 0, 1, 1, {3, 3, 3, 3, 3, 3})};
    p.colourKeys = {layoutgen::colourKey(kLong, kLong, 0, 1, 1, {0, 0, 0, 0, 1, 1})};
    p.facing = 7;
    return p;
}

struct PlainParticle
{
    float position[3], velocity[3], acceleration[3];
    float clock;
    float scale0, scale1;
    float colour0[3], colour1[3];
};

struct PlainVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

std::vector<PlainParticle> plainCopy(const cVlmParticleEmitter& e)
{
    std::vector<PlainParticle> out;
    for (const _stParticlePV* p = e.liveHead(); p; p = p->next)
        out.push_back({{p->position.x, p->position.y, p->position.z},
                       {p->startVelocity.x, p->startVelocity.y, p->startVelocity.z},
                       {p->acceleration.x, p->acceleration.y, p->acceleration.z},
                       0.0f,
                       1.0f,
                       3.0f,
                       {1, 0, 0},
                       {0, 0, 1}});
    return out;
}

uint8_t unit8(float v)
{
    const int32_t b = int32_t(v * 255.0f);
    return uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
}

// One frame of the plain particles: motion, both keys, the matrix and the six vertices.
void plainFrame(std::vector<PlainParticle>& plain, std::vector<PlainVertex>& out)
{
    PlainVertex* v = out.data();
    for (PlainParticle& p : plain) {
        for (int k = 0; k < 3; ++k) {
            p.velocity[k] += p.acceleration[k] * kFrame;
            p.position[k] += p.velocity[k] * kFrame;
        }
        p.clock += kFrame;
        const float f = p.clock / kLong;
        const float s = p.scale0 + (p.scale1 - p.scale0) * f;
        uint8_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = unit8(p.colour0[k] + (p.colour1[k] - p.colour0[k]) * f);
        const uint32_t colour = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        const float cx[6] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f};
        const float cy[6] = {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
        for (int i = 0; i < 6; ++i, ++v) {
            v->x = p.position[0] + s * cx[i];
            v->y = p.position[1] + s * cy[i];
            v->z = p.position[2];
            v->colour = colour;
            v->u = cx[i] + 0.5f;
            v->v = 0.5f - cy[i];
        }
    }
    benchmark::DoNotOptimize(out.data());
}

template <class Emitter>
void emitterAgainstAPlainLoop(benchmark::State& state)
{
    cVeloGlobalSpace::Initialize();
    {
        benchmodules::ModuleRig rig;
        const layoutgen::ParamBlock block = Emitter::GetId() == 2001
                                                ? layoutgen::customParticleBlock(thousand())
                                                : layoutgen::particleSystemBlock(thousand());
        if (!rig.start(layoutgen::paramMom(Emitter::GetId(), block), 8,
                       layoutgen::moduleResources(), false)) {
            state.SkipWithError("the rig did not start");
            cVeloGlobalSpace::Finalize();
            return;
        }
        auto* e = static_cast<Emitter*>(Emitter::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
        rig.module.reset(e);
        for (int i = 0; i < 4 && e->liveCount() < kParticles; ++i) {
            rig.newFrame();
            rig.frame(e, kFrame);
        }
        if (e->isDisabled() || e->liveCount() != kParticles) {
            state.SkipWithError("the emitter did not fill");
            rig.module.reset();
            cVeloGlobalSpace::Finalize();
            return;
        }
        std::vector<PlainParticle> plain = plainCopy(*e);
        std::vector<PlainVertex> out(size_t(kParticles) * 6);
        const auto t = benchstats::timePairedAfter(
            state, [&] { rig.newFrame(); }, [&] { rig.frame(e, kFrame); },
            [&] { plainFrame(plain, out); });
        benchstats::reportPaired(state, t);
        state.counters["live"] = double(e->liveCount());
        rig.module.reset();
    }
    cVeloGlobalSpace::Finalize();
}

void BM_CustomParticlesAgainstAPlainLoop(benchmark::State& state)
{
    emitterAgainstAPlainLoop<_vlmCustomParticle>(state);
}
BENCHMARK(BM_CustomParticlesAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_ParticleSystemAgainstAPlainLoop(benchmark::State& state)
{
    emitterAgainstAPlainLoop<_vlmParticleSystem>(state);
}
BENCHMARK(BM_ParticleSystemAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchmodules::runBenchmarks(argc, argv);
}
