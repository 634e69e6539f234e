// The pooled particle, tail and line modules against plain loops doing the same work, timed back
// to back in the same iterations, queued into a headless scene manager (nothing drawn):
// - 1000 live particles of module 101 and of module 103, one frame (exec and draw, queued),
//   against a plain loop doing the same motion and writing the same vertices into an array
//   (aim: within 2x);
// - a 64-entry, 32-segment billboard tail (122) in spline mode, its update, against building its
//   64-key spline and sampling it 33 times (aim: within 1.5x);
// - 100 ribbon lines of 16 points (102), one frame, against shifting the same points and writing
//   the same ribbon vertices (aim: within 2x), and the update alone (the vertices written into
//   the module's buffer, nothing queued) against the same.
// Counters: ours_us, reference_us and ratio, medians of the per-iteration times.
#include "bench/BenchStats.h"
#include "bench/ModuleRig.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/vlmBillboardTail.h"
#include "layout/momentum/vlmLineEx.h"
#include "layout/momentum/vlmParticleBillboardEx.h"
#include "layout/momentum/vlmParticleBillboardPV.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenParticles.h"
#include "tools/layoutgen/LayoutGenTails.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One module on a textured-quad leaf over the cell texture.
class Rig : public benchmodules::ModuleRig
{
public:
    // Builds the rig around one module description with the cell texture's resources. Each
    // benchmark checks the result before it calls SetUp, which takes the rig's trunk, branch and
    // leaf; on false it reports an error and returns.
    bool start(const layoutgen::MomDesc& mom)
    {
        return ModuleRig::start(mom, 8, layoutgen::cellTextureResources(), false);
    }
};

// The particle and ribbon benchmarks step by this on both sides, so the motion stays comparable.
// The tail benchmark steps by 1.0 instead.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kParticles = 1000;

// 1000 particles born in the first frame in a box, moving and falling, never dying.
layoutgen::PooledParticleParams thousand()
{
    layoutgen::PooledParticleParams p;
    p.particleNum = kParticles;
    p.emitNum = kParticles;
    // One emission already fills the pool, as emitNum equals particleNum. The huge interval keeps
    // a second one out of the run, so the load stays at 1000 particles.
    p.emitInterval = 1e6f;
    p.emitterShape = 2;
    p.boxSize[0] = p.boxSize[1] = p.boxSize[2] = 10;
    // The range arrays hold low and high pairs: -1 to 1, then 0 to 2. Where both ends are equal,
    // as in the acceleration and size below, the particles do not differ in that value.
    p.velocityRange[0] = -1;
    p.velocityRange[1] = 1;
    p.velocityRange[2] = 0;
    p.velocityRange[3] = 2;
    p.accelerationRange[2] = p.accelerationRange[3] = -9.8f;
    p.deleteMode = 3;
    p.widthMin = p.widthMax = p.heightMin = p.heightMax = 0.5f;
    return p;
}

// Only what the motion and the vertices need, held side by side in a vector, where the module's
// pool is a linked list.
struct PlainParticle
{
    TzVector position, velocity, acceleration;
    float half[2];
};

// Walks the pool's active list once, after the warm-up frame, so that the reference starts from
// the module's own particles. From then on the two sides move their copies independently. Sizes
// are halved here because corners are offsets from the centre.
std::vector<PlainParticle> plainCopy(const VlmParticlePool& pool)
{
    std::vector<PlainParticle> out;
    for (const VlmParticle* p = pool.active(); p; p = p->next)
        out.push_back({p->position, p->velocity, p->acceleration, {p->width / 2, p->height / 2}});
    return out;
}

// Velocity is updated first and the position then uses the new value, so swapping the two halves
// would change the path. With velocity.y 1, acceleration.y -9.8 and s 1/60, velocity.y becomes
// about 0.837 and the particle rises about 0.0139, not 0.0167.
void plainStep(PlainParticle& p, float s)
{
    p.velocity.x += p.acceleration.x * s;
    p.velocity.y += p.acceleration.y * s;
    p.velocity.z += p.acceleration.z * s;
    p.position.x += p.velocity.x * s;
    p.position.y += p.velocity.y * s;
    p.position.z += p.velocity.z * s;
}

void BM_ExtendedParticlesAgainstAPlainLoop(benchmark::State& state)
{
    Rig rig;
    if (!rig.start(layoutgen::paramMom(101, layoutgen::particleExBlock(thousand())))) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmParticleBillboardEx*>(
        _vlmParticleBillboardEx::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    // The rig holds the module from here on; m stays a plain pointer for reaching the concrete
    // type's members, and is good only while the rig keeps the module.
    rig.module.reset(m);
    rig.newFrame();
    // This untimed frame gives birth to the particles. It has to come before the count check and
    // the copy, which would otherwise find an empty pool.
    rig.frame(m, kFrame);
    // The check also guards the array below: the loop writes four vertices for each copied
    // particle, and out has room for exactly 1000 of them.
    if (m->IsFailed() || m->pool.activeCount() != uint32_t(kParticles)) {
        state.SkipWithError("the pool did not fill");
        return;
    }
    std::vector<PlainParticle> plain = plainCopy(m->pool);
    std::vector<OvTextureVertex> out(size_t(kParticles) * 4);
    // A reference, not a copy, so the plain loop reads whatever matrix the module holds at that
    // moment.
    const ZrMatrix& b = m->billboardMatrix;
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); }, [&] { rig.frame(m, kFrame); },
        [&] {
            // The same motion, and the four corners turned by the billboard, into an array.
            OvTextureVertex* v = out.data();
            for (PlainParticle& p : plain) {
                plainStep(p, kFrame);
                // Corners run top left, bottom left, top right, bottom right. The texture
                // coordinates follow from the index: i >> 1 gives u as 0, 0, 1, 1 and i & 1 gives
                // v as 0, 1, 0, 1. So i = 2 is the top right corner with u 1 and v 0.
                const float cx[4] = {-p.half[0], -p.half[0], p.half[0], p.half[0]};
                const float cy[4] = {p.half[1], -p.half[1], p.half[1], -p.half[1]};
                for (int i = 0; i < 4; ++i, ++v) {
                    // A corner has no depth of its own, so only the matrix's first two columns
                    // count. The particle's position is added after the turn and is not rotated.
                    v->x = p.position.x + b.m[0][0] * cx[i] + b.m[0][1] * cy[i];
                    v->y = p.position.y + b.m[1][0] * cx[i] + b.m[1][1] * cy[i];
                    v->z = p.position.z + b.m[2][0] * cx[i] + b.m[2][1] * cy[i];
                    v->u = float(i >> 1);
                    v->v = float(i & 1);
                    v->colour.color = 0xFFFFFFFFu;
                }
            }
            // Nothing reads the vertices, so without this the compiler could drop the loop that is
            // being timed.
            benchmark::DoNotOptimize(out.data());
        });
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_ExtendedParticlesAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_ParticleVerticesAgainstAPlainLoop(benchmark::State& state)
{
    Rig rig;
    if (!rig.start(layoutgen::paramMom(103, layoutgen::particlePVBlock(thousand())))) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmParticleBillboardPV*>(
        _vlmParticleBillboardPV::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    rig.module.reset(m);
    rig.newFrame();
    rig.frame(m, kFrame);
    if (m->IsFailed() || m->pool.activeCount() != uint32_t(kParticles)) {
        state.SkipWithError("the pool did not fill");
        return;
    }
    std::vector<PlainParticle> plain = plainCopy(m->pool);
    // One vertex stands for a whole particle in this format, so the array needs no factor of four
    // and the loop neither builds corners nor reads the billboard matrix.
    std::vector<OvParticleVertex> out(static_cast<size_t>(kParticles));
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); }, [&] { rig.frame(m, kFrame); },
        [&] {
            OvParticleVertex* v = out.data();
            for (PlainParticle& p : plain) {
                plainStep(p, kFrame);
                *v++ = OvParticleVertex{p.position.x, p.position.y, p.position.z,
                                        _sSerial::_sColor8{0xFFFFFFFFu}, p.half[0] * 2,
                                        p.half[1] * 2, 0, 0, 1, 1, 0, 0};
            }
            benchmark::DoNotOptimize(out.data());
        });
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_ParticleVerticesAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_SplineTailAgainstItsSpline(benchmark::State& state)
{
    Rig rig;
    layoutgen::BillboardTailParams p;
    // A length of 63 goes with 64 stored entries, indices 0 to 63. The headIndex check, the key
    // array and the reference loop below all rely on that number and must change with it.
    p.historyLength = 63;
    p.segmentNum = 32;
    p.useLinear = 0;
    p.headWidth = 1;
    p.tailWidth = 0;
    p.alphaStep = 1.0f / 32.0f;
    if (!rig.start(layoutgen::paramMom(122, layoutgen::billboardTailBlock(p)))) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmBillboardTail*>(
        _vlmBillboardTail::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    rig.module.reset(m);
    // A leaf on a circle; 80 frames fill the history.
    float angle = 0.0f;
    // Each call moves the leaf 0.05 radians along a circle of radius 10, about half a unit, so
    // neighbouring history points differ. The 64 entries span some 3.15 radians, about half a
    // turn. The angle is captured by reference and carries on from the warm-up into the timed
    // iterations.
    auto move = [&] {
        angle += 0.05f;
        rig.matrix.m[0][3] = 10.0f * std::cos(angle);
        rig.matrix.m[1][3] = 10.0f * std::sin(angle);
    };
    for (int i = 0; i < 80; ++i) {
        move();
        rig.newFrame();
        rig.frame(m, 1.0f);
    }
    // The reference reads all 64 history points and key times, so the timing must not start on a
    // partly filled history.
    if (m->IsFailed() || m->headIndex != 63) {
        state.SkipWithError("the history did not fill");
        return;
    }
    std::vector<ZrInterpolationKBSpline::Key> keys(64);
    // 32 segments have 33 end points.
    std::vector<TzVector> points(33);
    ZrInterpolationKBSpline spline;
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); },
        [&] {
            // The leaf's move is timed along with the update, as the tail needs a new position
            // each time. Only exec runs here, so the local time is advanced by hand, by the same
            // step that exec was given.
            move();
            rig.exec(m, 1.0f);
            m->_localTime += 1.0f;
        },
        [&] {
            // The keys are reloaded from the module's current history in every iteration, because
            // the timed update keeps changing it. The spline is therefore built anew each time
            // too.
            for (int i = 0; i < 64; ++i) {
                const TzVector& h = m->history[i];
                ZrInterpolationKBSpline::SetKey(keys[size_t(i)], m->keyTimes[i], h.x, h.y, h.z, 0,
                                                0, 0, 0, 0);
            }
            spline.Create(keys.data(), 64);
            // Sampling starts at the newest key and goes back 63/33, about 1.91, per point. The
            // 33rd point lies about 61.1 before the start, inside a span of 63.
            float s = m->keyTimes[63];
            for (TzVector& point : points) {
                spline.GetPosition(point, s);
                s -= 63.0f / 33.0f;
            }
            benchmark::DoNotOptimize(points.data());
        });
    benchstats::reportPaired(state, t);
}
BENCHMARK(BM_SplineTailAgainstItsSpline)->Unit(benchmark::kMicrosecond);

// bool: whether the module's draw (the lines queued as one primitive) is timed with its update.
void ribbonLines(benchmark::State& state, bool withDraw)
{
    Rig rig;
    layoutgen::LineParams p;
    p.polygonMode = 1;
    // The 16 is repeated in PlainLine's array, in the loops over points and in the 32 vertices per
    // line of the output array; they must change together.
    p.pointNum = 16;
    p.emitNum = 100;
    p.emitInterval = 1e6f;
    // A life this long keeps lines from expiring during the run, so the module goes on working on
    // the same 100 lines as the reference.
    p.lineLife = 1e6f;
    p.emitEndTime = 0;
    p.emitRadius = 5;
    p.velocity[0] = -1;
    p.velocity[1] = 1;
    p.velocity[2] = 0;
    p.velocity[3] = 2;
    p.accel[2] = p.accel[3] = -0.5f;
    if (!rig.start(layoutgen::paramMom(102, layoutgen::lineBlock(p)))) {
        state.SkipWithError("the rig did not start");
        return;
    }
    auto* m = static_cast<_vlmLineEx*>(_vlmLineEx::SetUp(&rig.trunk, &rig.branch, &rig.leaf));
    rig.module.reset(m);
    rig.newFrame();
    rig.frame(m, kFrame);
    if (m->IsFailed() || m->count() != 100u) {
        state.SkipWithError("the lines were not made");
        return;
    }
    // The age is kept because the head's speed is worked out from it in every step.
    struct PlainLine
    {
        TzVector points[16];
        TzVector velocity, acceleration;
        float age;
    };
    std::vector<PlainLine> plain;
    for (const _vlmLineEx::_line* l = m->lines; l; l = l->older) {
        PlainLine q{};
        for (int j = 0; j < 16; ++j)
            q.points[j] = l->points[size_t(j)];
        q.velocity = l->velocity;
        q.acceleration = l->acceleration;
        q.age = l->age;
        plain.push_back(q);
    }
    std::vector<OvTextureVertex> out(100 * 32);
    // A fixed direction along -z. Its cross product with a segment gives the sideways direction in
    // which the ribbon is widened.
    const TzVector E{0, 0, -1, 0};
    const auto t = benchstats::timePairedAfter(
        state, [&] { rig.newFrame(); },
        [&] {
            if (withDraw) {
                rig.frame(m, kFrame);
            } else {
                rig.exec(m, kFrame);
                m->_localTime += kFrame;
            }
        },
        [&] {
            OvTextureVertex* v = out.data();
            for (PlainLine& l : plain) {
                l.age += kFrame;
                // Shifting runs from the tail to the head so that each point is read before it is
                // overwritten; the other direction would spread point 0 over the whole line. Point
                // 0 keeps its old position until the lines below move it.
                for (int j = 15; j > 0; --j)
                    l.points[j] = l.points[j - 1];
                // The stored velocity never changes; acceleration enters through the age, already
                // advanced for this frame. With velocity.y 1 and acceleration.y -0.5, the head
                // stops rising at age 2 and sinks after that.
                l.points[0].x += (l.velocity.x + l.acceleration.x * l.age) * kFrame;
                l.points[0].y += (l.velocity.y + l.acceleration.y * l.age) * kFrame;
                l.points[0].z += (l.velocity.z + l.acceleration.z * l.age) * kFrame;
                for (int j = 0; j < 16; ++j, v += 2) {
                    // 16 points make only 15 segments, so the last point borrows the one before
                    // it: j = 15 uses points 14 and 15, and nothing is read past the array.
                    const TzVector& a = j < 15 ? l.points[j] : l.points[j - 1];
                    const TzVector& b = j < 15 ? l.points[j + 1] : l.points[j];
                    const TzVector G{a.x - b.x, a.y - b.y, a.z - b.z, 0};
                    TzVector s{E.y * G.z - E.z * G.y, E.z * G.x - E.x * G.z,
                               E.x * G.y - E.y * G.x, 0};
                    const float l2 = s.x * s.x + s.y * s.y + s.z * s.z;
                    // Scales the side vector to half a unit, which makes the ribbon one unit wide.
                    // For G = (0, 2, 0), s is (2, 0, 0), l2 is 4 and k is 0.25, an offset of 0.5.
                    // Points that coincide get k = 0, so both vertices fall on the point instead
                    // of dividing by zero.
                    const float k = l2 > _sMath::EPSILON ? 0.5f / std::sqrt(l2) : 0.0f;
                    v[0].x = l.points[j].x + s.x * k;
                    v[0].y = l.points[j].y + s.y * k;
                    v[0].z = l.points[j].z + s.z * k;
                    v[1].x = l.points[j].x - s.x * k;
                    v[1].y = l.points[j].y - s.y * k;
                    v[1].z = l.points[j].z - s.z * k;
                    v[0].colour.color = v[1].colour.color = 0xFFFFFFFFu;
                }
            }
            benchmark::DoNotOptimize(out.data());
        });
    benchstats::reportPaired(state, t);
}
void BM_RibbonLinesAgainstShiftingThePoints(benchmark::State& state)
{
    // Times the queued draw with the update; the reference does the same work in both variants, so
    // the two ratios can be compared.
    ribbonLines(state, true);
}
BENCHMARK(BM_RibbonLinesAgainstShiftingThePoints)->Unit(benchmark::kMicrosecond);
// The update alone: the same vertices written into the module's own buffer, nothing queued.
void BM_RibbonLinesUpdateAgainstShiftingThePoints(benchmark::State& state)
{
    ribbonLines(state, false);
}
BENCHMARK(BM_RibbonLinesUpdateAgainstShiftingThePoints)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchmodules::runBenchmarks(argc, argv);
}
