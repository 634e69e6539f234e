// The game's configurable particle emitter with 1000 live particles per frame, in its full form
// (2001) and its twin (2041): the module's execution and draw steps, every particle moved, its
// scale, colour, alpha and brightness interpolated by their keys and its six vertices written
// into the queued primitive, against a plain loop doing the same job for the same record: the
// same motion (start velocity and an acceleration growing at its rate, no drag, follow, swing or
// turning as the record asks), the same key interpolation (scale and colour by the sine mode,
// alpha and brightness linearly, each over its own key time), the life count and, for the full
// form, the test against the camera's facing, the facing as placed (the particle's rotation at
// birth times its scale) and the same six vertices, written into an array. Before and after the
// timed frames both run one frame from the same state and the plain loop's vertices must equal
// the emitter's, so that it is known to do the same work. Aim: within 2x.
// Counters: ours_us, reference_us and ratio, medians of the per-iteration times.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/ModuleRig.h"
#include "engine/scene/scene/sPrimitive.h"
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
constexpr float kPI = 3.14159265358979f;

// One burst of 1000 particles from a box, each with its own velocity and acceleration, growing
// from scale 1 to 3 and turning from white to blue by the sine mode over the long key, facing as
// placed.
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

// What a plain particle system keeps of a particle for this record.
struct PlainParticle
{
    float position[3], velocity[3], acceleration[3], accelerationRate[3];
    float rotation[3][3]; // at birth
    float age, life;
    float halfWidth, halfHeight;
    float scaleTime, scale0[3], scale1[3], offset0[3], offset1[3];
    float colourTime, colour0[3], colour1[3];
    float alphaTime, alpha0, alpha1;
    float brightTime, bright0, bright1;
};

struct PlainVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PlainVertex) == 24, "the emitter's vertex form");

struct PlainSystem
{
    std::vector<PlainParticle> particles;
    bool cameraTest = false; // the full form's death behind the camera
    float eye[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    float scaleMultiplier = 1, alphaMultiplier = 1;
};

// The emitter's particles as a plain system takes them over; false when one is not in the state
// this plain loop was written for (every sequence on its first key from time 0, one clock).
bool plainCopy(const cVlmParticleEmitter& e, const benchmodules::ModuleRig& rig, bool full,
               PlainSystem& out)
{
    out.particles.clear();
    out.cameraTest = full;
    const _sCamera& cam = rig.camera;
    const float eye[3] = {cam.vEye.x, cam.vEye.y, cam.vEye.z};
    const float direction[3] = {cam.vDirection.x, cam.vDirection.y, cam.vDirection.z};
    std::copy(eye, eye + 3, out.eye);
    std::copy(direction, direction + 3, out.direction);
    for (const _stParticlePV* p = e.liveHead(); p; p = p->next) {
        out.scaleMultiplier = p->scaleMultiplier;
        out.alphaMultiplier = p->alphaMultiplier;
        const VlmParticleSegment* segments[4] = {&p->scale, &p->colour, &p->alpha, &p->bright};
        for (const VlmParticleSegment* s : segments)
            if (s->key != 0 || s->startTime != 0.0f || s->runs != 1)
                return false;
        if (p->colourClock != p->scaleClock || p->alphaClock != p->scaleClock
            || p->brightClock != p->scaleClock || p->scale.mode != 1 || p->colour.mode != 1
            || p->alpha.mode != 0 || p->bright.mode != 0 || !p->hasFrame)
            return false;
        PlainParticle q{};
        for (int k = 0; k < 3; ++k) {
            q.position[k] = (&p->position.x)[k];
            q.velocity[k] = (&p->startVelocity.x)[k];
            q.acceleration[k] = (&p->acceleration.x)[k];
            q.accelerationRate[k] = (&p->accelerationRate.x)[k];
            for (int j = 0; j < 3; ++j)
                q.rotation[k][j] = p->rotation.m[k][j];
            q.scale0[k] = p->scale.start[k];
            q.scale1[k] = p->scale.target[k];
            q.offset0[k] = p->scale.startOffset[k];
            q.offset1[k] = p->scale.targetOffset[k];
            q.colour0[k] = p->colour.start[k];
            q.colour1[k] = p->colour.target[k];
        }
        q.age = p->scaleClock;
        q.life = p->life;
        q.halfWidth = p->width / 2.0f;
        q.halfHeight = p->height / 2.0f;
        q.scaleTime = p->scale.endTime;
        q.colourTime = p->colour.endTime;
        q.alphaTime = p->alpha.endTime;
        q.alpha0 = p->alpha.start[0];
        q.alpha1 = p->alpha.target[0];
        q.brightTime = p->bright.endTime;
        q.bright0 = p->bright.start[0];
        q.bright1 = p->bright.target[0];
        out.particles.push_back(q);
    }
    return true;
}

uint8_t unit8(float v)
{
    return uint8_t(std::clamp(int32_t(v), 0, 255));
}

// Key weights over a key of the given time: the sine mode and the linear one.
float sineWeight(float age, float time)
{
    return std::sin(std::min(age / time, 1.0f) * kPI * 0.5f);
}
float linearWeight(float age, float time)
{
    return std::min(age / time, 1.0f);
}

// One frame of the plain particles: motion, life, the four key interpolations, the matrix and
// the six vertices.
void plainFrame(PlainSystem& system, std::vector<PlainVertex>& out)
{
    PlainVertex* v = out.data();
    const float dt = kFrame;
    for (PlainParticle& p : system.particles) {
        for (int k = 0; k < 3; ++k) {
            p.acceleration[k] += dt * p.accelerationRate[k];
            p.position[k] += dt * p.velocity[k] + dt * p.acceleration[k];
        }
        p.age += dt;
        p.life -= dt;
        bool dead = p.life <= 0.0f;
        if (system.cameraTest) {
            float facing = 0.0f;
            for (int k = 0; k < 3; ++k)
                facing += (p.position[k] - system.eye[k]) * system.direction[k];
            dead = dead || facing < 0.0f;
        }
        if (dead) {
            for (int i = 0; i < 6; ++i, ++v)
                *v = PlainVertex{0, 0, 0, system.cameraTest ? 0xFFFF0000u : 0u, 0, 0};
            continue;
        }
        const float ws = sineWeight(p.age, p.scaleTime);
        const float wc = sineWeight(p.age, p.colourTime);
        const float wa = linearWeight(p.age, p.alphaTime);
        const float wb = linearWeight(p.age, p.brightTime);
        float scale[3], offset[3];
        uint8_t rgba[4];
        const float bright = p.bright0 + (p.bright1 - p.bright0) * wb;
        for (int k = 0; k < 3; ++k) {
            scale[k] = (p.scale0[k] + (p.scale1[k] - p.scale0[k]) * ws) * system.scaleMultiplier;
            offset[k] = p.offset0[k] + (p.offset1[k] - p.offset0[k]) * ws;
            const uint8_t byte = unit8((p.colour0[k] + (p.colour1[k] - p.colour0[k]) * wc) * 255.0f);
            rgba[k] = unit8(float(byte) * bright);
        }
        rgba[3] = unit8(float(unit8((p.alpha0 + (p.alpha1 - p.alpha0) * wa) * 255.0f))
                     * system.alphaMultiplier);
        const uint32_t colour = _sSerial::_sColor8(rgba[0], rgba[1], rgba[2], rgba[3]).color;
        // The particle's matrix: its rotation times its scale, at its position.
        float m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = p.rotation[i][j] * scale[j];
        const float xs[2] = {offset[0] - p.halfWidth, offset[0] + p.halfWidth};
        const float ys[2] = {offset[1] + p.halfHeight, offset[1] - p.halfHeight};
        // Top left, bottom left, top right, bottom right; two triangles of three.
        float corner[4][3];
        for (int c = 0; c < 4; ++c) {
            const float x = xs[c / 2], y = ys[c % 2];
            for (int k = 0; k < 3; ++k)
                corner[c][k] = m[k][0] * x + m[k][1] * y + m[k][2] * offset[2] + p.position[k];
        }
        static constexpr int kCorner[6] = {0, 1, 2, 1, 2, 3};
        for (int i = 0; i < 6; ++i, ++v) {
            const int c = kCorner[i];
            *v = PlainVertex{corner[c][0], corner[c][1], corner[c][2], colour, float(c / 2),
                             float(c % 2)};
        }
    }
    benchmark::DoNotOptimize(out.data());
}

// The frame's vertices the emitter wrote into the work buffer, the only room this frame took,
// equal to the plain loop's (as numbers: a zero's sign aside).
bool sameVertices(const std::vector<PlainVertex>& plain)
{
    if (_sPrimitive::getUsedVertexSize() != plain.size() * sizeof(PlainVertex))
        return false;
    const auto* ours = reinterpret_cast<const PlainVertex*>(_sPrimitive::pVertexBuffer);
    for (size_t i = 0; i < plain.size(); ++i) {
        const PlainVertex& a = ours[i];
        const PlainVertex& b = plain[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z || a.colour != b.colour || a.u != b.u
            || a.v != b.v)
            return false;
    }
    return true;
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
        PlainSystem plain;
        if (!plainCopy(*e, rig, Emitter::GetId() == 2001, plain)) {
            state.SkipWithError("the particles are not in the plain loop's state");
            rig.module.reset();
            cVeloGlobalSpace::Finalize();
            return;
        }
        std::vector<PlainVertex> out(size_t(kParticles) * 6);
        // One frame of each from the same state: the same vertices, and queued.
        auto sameFrame = [&] {
            rig.newFrame();
            const uint32_t queued = _sPrimitive::getUsedAttributeNumber();
            rig.frame(e, kFrame);
            plainFrame(plain, out);
            return _sPrimitive::getUsedAttributeNumber() > queued && sameVertices(out);
        };
        if (!sameFrame()) {
            state.SkipWithError("the plain loop does not write the emitter's vertices");
            rig.module.reset();
            cVeloGlobalSpace::Finalize();
            return;
        }
        const auto t = benchstats::timePairedAfter(
            state, [&] { rig.newFrame(); }, [&] { rig.frame(e, kFrame); },
            [&] { plainFrame(plain, out); });
        if (!sameFrame())
            state.SkipWithError("the plain loop no longer writes the emitter's vertices");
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
