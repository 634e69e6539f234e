// The race's particle kinds and their executor, headless (nothing drawn):
// - full pools (2048 sparks, 1024 smoke, 1024 leaves, 256 rain drops, 8 light trails), one step
//   of every kind's update and chain, against a plain loop over plain structs doing the same
//   steps, writing the same vertices and std::sort-ing the smoke depths (aim: within 1.5x);
// - the main thread's share of a frame pipelined on the job queue's workers (emission, draw and
//   the vertex hand-over callback) against the same frame run inline (aim: at most 0.15x).
// Counters: ours_us, reference_us and ratio, medians of the per-iteration times.
// The second case's smoke counter is the inline executor's live smoke (a check that its frames
// drew).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "bench/BenchStats.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "ui/race/particles/cLightParticles.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cRainParticles.h"
#include "ui/race/particles/cSmokeParticles.h"
#include "ui/race/particles/cSparkParticles.h"
#include "ui/race/particles/cTaskExecutor.h"
#include "ui/race/particles/cWaysideParticles.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;

// These sizes fill both cases' pools and set the length of the reference's arrays, so a change
// here moves both sides of the comparison together.
constexpr uint32_t kSPARKS = 2048, kSMOKE = 1024, kLEAVES = 1024, kRAIN = 256, kTRAILS = 8;
const float kUvMin[2] = {0, 0};
const float kUvMax[2] = {1, 1};

// The fixed view both sides draw from. The vertical angle is 0.8 radians, which is why refill
// hands std::tan(0.4f), the half angle's tangent, to the streaming calls; the two must change
// together. The 4:3 aspect matches the 640 x 480 viewport.
struct View
{
    _sCamera camera;
    _sViewport viewport;
    View()
    {
        camera.vEye = {0, 3, 12};
        camera.vTarget = {0, 0, 0};
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.setPerspective(0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
        camera.updateViewFrustum();
        viewport.width = 640;
        viewport.height = 480;
    }
};

// A small repeatable spread in [-1, 1).
float spread(uint32_t i, uint32_t salt)
{
    // Each coordinate passes its own salt, so the same i gives unrelated values for x, y and z.
    // Unsigned overflow wraps, which makes the result the same on every run.
    uint32_t h = (i + 1) * 2654435761u ^ salt * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits become the result: 0 gives -1, 32768 gives 0 and 65535 gives 0.99997, so 1
    // itself is never reached.
    return float(h & 0xFFFF) / 32768.0f - 1.0f;
}

// ---- Plain reference: the same steps over plain structs ----

struct V3
{
    float x, y, z;
};
V3 add(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 mul(V3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector comes back unchanged instead of being divided by its zero length.
V3 unit(V3 a)
{
    const float l2 = dot(a, a);
    return l2 > 0.0f ? mul(a, 1.0f / std::sqrt(l2)) : a;
}
// The kinds' colour blend: t of 255 parts of a, the rest of b.
uint32_t blend(uint32_t a, uint32_t b, uint32_t t)
{
    t &= 0xFF;
    // Red and blue are blended in one multiplication: blue's product is at most 255 * 255 =
    // 0xFE01, which stays below red's bits at 16 and up. The weights add up to 255 but the shift
    // divides by 256, so a channel of 255 in both colours comes out as 254.
    const uint32_t rb = ((t * (a & 0xFF00FF) + (255 - t) * (b & 0xFF00FF)) >> 8) & 0xFF00FF;
    const uint32_t g = ((t * (a & 0xFF00) + (255 - t) * (b & 0xFF00)) >> 8) & 0xFF00;
    return 0xFF000000u | rb | g;
}

struct Vtx
{
    float x, y, z;
    uint32_t c;
    float u, v;
};

// Copies what the reference needs from the camera into plain floats once, so its loops call
// nothing of the engine. The matrices are indexed by row and then column, with the point as a
// column vector on the right. It is a snapshot: a camera changed later would need a new Projector.
struct Projector
{
    float M[4][4];
    float P23, W, H, A, t, nearZ, farZ;
    float view2[4];
    float R[3][3];
    explicit Projector(const View& v)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                R[r][c] = v.camera.mView.m[r][c];
        _sMatrix44 vp;
        vp.setMul(v.camera.mProjection, v.camera.mView);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                M[r][c] = vp.m[r][c];
        for (int c = 0; c < 4; ++c)
            view2[c] = v.camera.mView.m[2][c];
        P23 = v.camera.mProjection.m[2][3];
        // These repeat the viewport size set in View and have to stay equal to it.
        W = 640, H = 480, A = v.camera.fAspect, t = std::tan(v.camera.fFovY * 0.5f);
        nearZ = v.camera.fNear, farZ = v.camera.fFar;
    }
    float row(int r, V3 p) const { return M[r][0] * p.x + M[r][1] * p.y + M[r][2] * p.z + M[r][3]; }
    float zView(V3 p) const { return view2[0] * p.x + view2[1] * p.y + view2[2] * p.z + view2[3]; }
    // Divides by w and maps -1..1 to pixels with y pointing down: x / w = 0.5 gives (320 + 640) *
    // 0.5 = 480, and y / w = 1 gives 0, the top row. The point must lie in front of the camera,
    // since w is not checked here.
    V3 screen(V3 p) const
    {
        const float w = 1.0f / row(3, p);
        return {(row(0, p) * w * W + W) * 0.5f, (H - row(1, p) * w * H) * 0.5f,
                (row(2, p) - P23 * 0.5f) * w};
    }
    // A view-space direction back in world space.
    V3 world(V3 d) const
    {
        // Multiplies by the transpose of the view's rotation, which is its inverse because a
        // rotation's axes are orthonormal.
        return {R[0][0] * d.x + R[1][0] * d.y + R[2][0] * d.z,
                R[0][1] * d.x + R[1][1] * d.y + R[2][1] * d.z,
                R[0][2] * d.x + R[1][2] * d.y + R[2][2] * d.z};
    }
    // Tests a single point against the six clip planes, so a particle counts as gone once its
    // centre leaves, even if its edge would still show. A point behind the camera has a negative w
    // and fails at the first pair of comparisons.
    bool visible(V3 p) const
    {
        const float w = row(3, p), x = row(0, p), y = row(1, p), z = row(2, p);
        return -w <= x && x <= w && -w <= y && y <= w && -w <= z && z <= w;
    }
};

uint32_t quad(Vtx* out, uint32_t n, const Vtx q[4])
{
    // Repeating the last vertex and the next quad's first one joins separate quads into one strip
    // through triangles of zero area. The first quad takes 4 vertices and each later one 6, so
    // three quads take 16. With n at 0 there is no previous vertex to repeat.
    if (n != 0) {
        out[n] = out[n - 1];
        out[n + 1] = q[0];
        n += 2;
    }
    for (int i = 0; i < 4; ++i)
        out[n++] = q[i];
    return n;
}

// One struct serves both sparks and rain. px, py, pz and psize keep the screen position and width
// of the last drawn step, which become the tail of the next streak.
struct RefStreak
{
    bool alive;
    V3 p, v, a;
    float alpha, size, alphaDecay, sizeDecay, px, py, pz, psize;
};
struct RefSmoke
{
    bool alive;
    V3 p, v;
    float damping, rot, spin, size, growth, alpha, fade;
};
// The first two columns of m are the leaf's in-plane axes, which w and l scale to half its sides;
// the third is its normal and the fourth its position.
struct RefLeaf
{
    bool alive;
    float m[3][4];
    V3 v, a, dir;
    float spin[3][3], drag, w, l;
};

// Pools are fixed arrays with an alive flag: a dead particle is skipped where it lies and its slot
// is reused by refillReference. Nothing is compacted, so a slot keeps its index, and with it its
// spread values, for the whole run.
struct Reference
{
    std::vector<RefStreak> sparks, rain;
    std::vector<RefSmoke> smoke;
    std::vector<RefLeaf> leaves;
    std::vector<V3> trails;
    std::vector<std::pair<float, const RefSmoke*>> depths;
    std::vector<Vtx> out;

    void step(const Projector& P, V3 light)
    {
        uint32_t n = 0;
        Vtx* o = out.data();
        // The lambda captures n and o by reference, so rain continues the vertex run where sparks
        // ended, and smoke and leaves follow on from there.
        const auto streaks = [&](std::vector<RefStreak>& pool, bool decays) {
            for (RefStreak& s : pool) {
                if (!s.alive)
                    continue;
                // Sparks change their speed before they move, so the new speed already counts in
                // this step. Rain keeps its speed, size and alpha.
                if (decays) {
                    s.alpha *= s.alphaDecay;
                    s.size *= s.sizeDecay;
                    s.v = add(s.v, s.a);
                }
                s.p = add(s.p, s.v);
                if (!P.visible(s.p)) {
                    s.alive = false;
                    continue;
                }
                const float z = P.zView(s.p);
                // The divisor is half the height of the view at the particle's depth, so a streak
                // narrows with distance: twice as far gives half the width.
                const float b = s.size / (-z * P.t);
                const V3 sc = P.screen(s.p);
                const float dx = sc.x - s.px, dy = sc.y - s.py, len2 = dx * dx + dy * dy;
                // A streak that has not moved on screen has no direction, and the divisions by len
                // below would be by zero.
                if (!(len2 > 0.0f))
                    continue;
                // These scale the vector perpendicular to the motion to the width at the head and
                // at the tail. With dx = 3, dy = 4 and b = 10, len is 5 and ha is 2, so the head's
                // corners lie 8 to either side in x and 6 times the aspect in y.
                const float len = std::sqrt(len2), ha = b / len, ta = s.psize / len;
                const uint32_t c = 0xFFFFFF00u | (uint32_t(s.alpha * 255.0f) & 0xFF);
                const Vtx q[4] = {{sc.x - ha * dy, sc.y + ha * dx * P.A, sc.z, c, 0, 0},
                                  {sc.x + ha * dy, sc.y - ha * dx * P.A, sc.z, c, 0, 1},
                                  {s.px - ta * dy, s.py + ta * dx * P.A, s.pz, c, 1, 0},
                                  {s.px + ta * dy, s.py - ta * dx * P.A, s.pz, c, 1, 1}};
                n = quad(o, n, q);
                s.px = sc.x, s.py = sc.y, s.pz = sc.z, s.psize = b;
            }
        };
        streaks(sparks, true);
        streaks(rain, false);

        // Clearing keeps the capacity reserved by the caller, so no allocation falls into the
        // timed step. The entries point into the smoke vector, which must not be resized before
        // the drawing loop below has ended.
        depths.clear();
        for (RefSmoke& s : smoke) {
            if (!s.alive)
                continue;
            // Smoke is not tested against the view. It starts within 4 units of the origin in x
            // and z and damping limits its drift to about 0.01 * 0.99 / (1 - 0.99) = 0.99 units,
            // so it stays in front of the camera and the depths used as divisors stay positive.
            s.v = mul(s.v, s.damping);
            s.p = add(s.p, s.v);
            s.rot += s.spin;
            s.size += s.growth;
            s.alpha *= s.fade;
            depths.push_back({-P.zView(s.p), &s});
        }
        // Farthest first, so that nearer puffs blend over those behind them: a depth of 12 is
        // drawn before one of 8.
        std::sort(depths.begin(), depths.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& d : depths) {
            const RefSmoke& s = *d.second;
            const float k = 0.5f * s.size / (P.t * d.first), size = (P.W / 240.0f) * k;
            const V3 sc = P.screen(s.p);
            const float c = std::cos(s.rot), sn = std::sin(s.rot);
            static const float corner[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
            Vtx q[4];
            for (int i = 0; i < 4; ++i) {
                const float cx = corner[i][0], cy = corner[i][1];
                // Each corner's normal leans outward and towards the viewer, so the flat quad is
                // shaded as if it were round. Its y is negated because screen y points down. The
                // squared length is 1 + 0.25, hence unit(), and it is turned to world space
                // because the light is given there.
                const V3 nrm = unit(P.world(
                    {0.70710677f * (cx * c - cy * sn), -0.70710677f * (cx * sn + cy * c), 0.5f}));
                // With the light pointing straight down, both terms reduce to the normal's y, and
                // the inner maximum keeps the result from going below 0. A y of 0.5 gives a shade
                // of 127.
                const float lum =
                    std::max(std::max(0.0f, -0.1f * nrm.y * light.y) * 10.0f, -dot(nrm, light));
                const uint32_t shade = uint32_t(int32_t(lum * 255.0f)) & 0xFF;
                q[i] = {sc.x + size * (cx * c - cy * sn * P.A),
                        sc.y + size * P.A * (cx * sn + cy * c),
                        sc.z,
                        (blend(0xFFFBFFFFu, 0xFF111B2Au, shade) & 0xFFFFFFu) | 0xC0000000u,
                        float(i >> 1),
                        float(i & 1)};
            }
            n = quad(o, n, q);
        }

        for (RefLeaf& f : leaves) {
            if (!f.alive)
                continue;
            V3 p{f.m[0][3], f.m[1][3], f.m[2][3]};
            p = add(p, f.v);
            const V3 c2{f.m[0][2], f.m[1][2], f.m[2][2]};
            // The position above has moved with the old speed; only now does the speed change.
            // Drag depends on how the leaf faces dir: edge-on it keeps all its speed, and flat to
            // it a drag of 0.03 leaves 0.97. It reads the normal from before this step's spin.
            f.v = mul(add(f.v, f.a), 1.0f - f.drag * std::fabs(dot(c2, f.dir)));
            // The product goes to a temporary because each new element needs the whole old row.
            // The spin stands on the right, so the leaf turns about its own axes, and the position
            // column is left out and written separately.
            float r[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r[i][j] = f.m[i][0] * f.spin[0][j] + f.m[i][1] * f.spin[1][j]
                              + f.m[i][2] * f.spin[2][j];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    f.m[i][j] = r[i][j];
            }
            f.m[0][3] = p.x, f.m[1][3] = p.y, f.m[2][3] = p.z;
            if (!P.visible(p)) {
                f.alive = false;
                continue;
            }
            const V3 c0{f.m[0][0], f.m[1][0], f.m[2][0]}, c1{f.m[0][1], f.m[1][1], f.m[2][1]};
            const V3 corners[4] = {
                add(p, add(mul(c0, -f.w), mul(c1, f.l))), add(p, add(mul(c0, -f.w), mul(c1, -f.l))),
                add(p, add(mul(c0, f.w), mul(c1, f.l))), add(p, add(mul(c0, f.w), mul(c1, -f.l)))};
            // The normal is turned to the side the light falls on, so a leaf is shaded alike
            // whichever face is up.
            const V3 nf = -dot(light, c2) >= 0.0f ? c2 : mul(c2, -1.0f);
            // The last three sums are of three perpendicular unit vectors, so their length is the
            // square root of 3 and the constant 0.57735026 normalises them without a root. That
            // holds only while the matrix stays a pure rotation. The first corner uses sides
            // scaled by w and l and so needs unit().
            const V3 normals[4] = {unit(add(add(mul(c0, -f.w), mul(c1, f.l)), nf)),
                                   mul(add(mul(c0, -1), add(mul(c1, -1), nf)), 0.57735026f),
                                   mul(add(c0, add(c1, nf)), 0.57735026f),
                                   mul(add(c0, add(mul(c1, -1), nf)), 0.57735026f)};
            // The camera's forward direction, the negated third row of the view matrix. The leaf's
            // brightness below therefore depends on how its normals face the viewer; the light
            // only chose which side they point to.
            const V3 D{-P.view2[0], -P.view2[1], -P.view2[2]};
            Vtx q[4];
            for (int i = 0; i < 4; ++i) {
                const float lit = -dot(D, normals[i]);
                // A corner facing the viewer blends towards the light colour, 0.5 giving 127 parts
                // of 255. One facing away takes the dark colour directly, as a negative value
                // would wrap in the blend's mask.
                const uint32_t colour =
                    lit >= 0.0f ? blend(0xFFCCC66Cu, 0xFF1C0704u, uint32_t(int32_t(lit * 255.0f)))
                                : 0xFF1C0704u;
                // Leaves, like the trails below, are written in world space, whereas streaks and
                // smoke are written in screen coordinates.
                q[i] = {corners[i].x, corners[i].y,  corners[i].z,
                        colour,       float(i >> 1), float(i & 1)};
            }
            n = quad(o, n, q);
        }

        for (size_t i = 0; i + 1 < trails.size(); i += 2) {
            o[n++] = {trails[i].x, trails[i].y, trails[i].z, 0xFFFFFFFFu, 0, 0};
            o[n++] = {trails[i + 1].x, trails[i + 1].y, trails[i + 1].z, 0xFFFFFFFFu, 0, 1};
        }
        benchmark::DoNotOptimize(n);
    }
};

// ---- Ours ----

struct Kinds
{
    View view;
    cSparkParticles sparks;
    cSmokeParticles smoke;
    cWaysideParticles leaves;
    cRainParticles rain;
    cLightParticles lights;
    _sMatrix44 vp;
    Kinds()
    {
        sparks.initialize(kSPARKS, nullptr, &view.camera);
        smoke.initialize(kSMOKE, nullptr, &view.camera);
        leaves.initialize(kLEAVES, nullptr, &view.camera);
        rain.initialize(kRAIN, nullptr, &view.camera);
        lights.initialize(kTRAILS, nullptr, &view.camera);
        vp.setMul(view.camera.mProjection, view.camera.mView);
        // Light trails filled once: a seed a trail a frame until every trail is full.
        for (int f = 0; f < 64; ++f) {
            // The seed's z falls by 0.2 a frame, from 4 to -8.6 over the 64 frames, which draws
            // each trail out along the view. refill adds no seeds to the lights, so this is their
            // whole supply.
            for (uint32_t s = 0; s < kTRAILS; ++s)
                lights.store(s, {float(s) - 4.0f, 0.6f, 4.0f - 0.2f * float(f)}, 0xFFFF0000, 4.0f,
                             -0.1f, 0.01f);
            lights.stream(view.viewport, vp, view.camera.mProjection, view.camera.fAspect);
            lights.clearSeeds();
            lights.update(nullptr, 0);
        }
    }
    // Every empty slot seeded again: the pools full for the next step.
    void refill()
    {
        // Waiting seeds are counted with the live particles, so the loop stops when both together
        // fill the pool. That is also why the seeds are cleared after streaming: left over, they
        // would take up room in the next count. The salts and values match those in
        // refillReference, to keep both sides' work alike.
        for (uint32_t i = 0; sparks.getParticleNumber() + sparks.getSeedNumber() < kSPARKS; ++i)
            sparks.store(0, {spread(i, 1) * 4, spread(i, 2) + 1.5f, spread(i, 3) * 4},
                         {0.02f * spread(i, 4), 0.01f, 0.01f}, {0, -0.001f, 0}, 1.0f, 0.55f, 0.9f,
                         0.9f, 0.999f, 0.999f, 0xFFFFFF7E, 0xFFDB0000);
        sparks.stream(view.viewport, view.camera.mView, vp, view.camera.mProjection,
                      std::tan(0.4f));
        sparks.clearSeeds();
        for (uint32_t i = 0; smoke.getParticleNumber() + smoke.getSeedNumber() < kSMOKE; ++i)
            smoke.store({spread(i, 5) * 4, spread(i, 6) + 1.0f, spread(i, 7) * 4},
                        {0.01f, 0.01f, 0}, 0.99f, 3.0f, spread(i, 8), 0.01f, 0.001f, 0.8f, 0.999f,
                        kUvMin, kUvMax, 0xFFFBFFFF, 0xFF111B2A);
        smoke.stream();
        smoke.clearSeeds();
        _sMatrix34 spin;
        spin.setRotationY(0.05f);
        for (uint32_t i = 0; leaves.getParticleNumber() + leaves.getSeedNumber() < kLEAVES; ++i) {
            _sMatrix34 placement = _sMatrix34::unit;
            placement.setTranslation({spread(i, 9) * 4, spread(i, 10) + 1.5f, spread(i, 11) * 4});
            leaves.store(0, placement, {0.01f, -0.02f, 0}, {0, -0.0005f, 0}, spin, 0.65f, 0.03f,
                         0.995f, kUvMin, kUvMax, 0.05f, 0.05f, 0.04f, 0xFFCCC66C, 0xFF1C0704);
        }
        leaves.stream();
        leaves.clearSeeds();
        for (uint32_t i = 0; rain.getParticleNumber() + rain.getSeedNumber() < kRAIN; ++i)
            rain.store({spread(i, 12) * 4, spread(i, 13) * 2 + 2.0f, spread(i, 14) * 4},
                       {0, -0.05f, 0}, 2.5f);
        rain.stream(view.viewport, view.camera.mView, vp, view.camera.mProjection, std::tan(0.4f));
        rain.clearSeeds();
    }
    void step()
    {
        // Every kind is updated before the first one is chained, with the same downward light that
        // the reference's step is given.
        iParticles* kinds[5] = {&sparks, &smoke, &leaves, &rain, &lights};
        for (iParticles* k : kinds)
            k->update(nullptr, 0);
        for (iParticles* k : kinds)
            k->chain(view.camera, {0, -1, 0}, view.viewport, false);
        benchmark::DoNotOptimize(sparks.getStrip().getVertexArray());
    }
};

// The initialisers are positional and follow the member order of the Ref structs, so reordering or
// adding a member there silently shifts these values. Live particles are left as they are.
void refillReference(Reference& r)
{
    for (uint32_t i = 0; i < kSPARKS; ++i)
        if (!r.sparks[i].alive)
            r.sparks[i] = {true,
                           {spread(i, 1) * 4, spread(i, 2) + 1.5f, spread(i, 3) * 4},
                           {0.02f * spread(i, 4), 0.01f, 0.01f},
                           {0, -0.001f, 0},
                           0.55f,
                           1.0f,
                           0.999f,
                           0.999f,
                           0,
                           0,
                           0,
                           0};
    for (uint32_t i = 0; i < kRAIN; ++i)
        if (!r.rain[i].alive)
            r.rain[i] = {true,
                         {spread(i, 12) * 4, spread(i, 13) * 2 + 2.0f, spread(i, 14) * 4},
                         {0, -0.05f, 0},
                         {0, 0, 0},
                         1,
                         2.5f,
                         1,
                         1,
                         0,
                         0,
                         0,
                         0};
    for (uint32_t i = 0; i < kSMOKE; ++i)
        if (!r.smoke[i].alive || r.smoke[i].alpha < 0.01f)
            r.smoke[i] = {true,
                          {spread(i, 5) * 4, spread(i, 6) + 1.0f, spread(i, 7) * 4},
                          {0.01f, 0.01f, 0},
                          0.99f,
                          spread(i, 8),
                          0.01f,
                          3.0f,
                          0.001f,
                          0.8f,
                          0.999f};
    // The same turn about y as the spin matrix in Kinds::refill, written out by hand.
    const float c = std::cos(0.05f), s = std::sin(0.05f);
    for (uint32_t i = 0; i < kLEAVES; ++i)
        if (!r.leaves[i].alive)
            r.leaves[i] = {true,
                           {{1, 0, 0, spread(i, 9) * 4},
                            {0, 1, 0, spread(i, 10) + 1.5f},
                            {0, 0, 1, spread(i, 11) * 4}},
                           {0.01f, -0.02f, 0},
                           {0, -0.0005f, 0},
                           {0, -1, 0},
                           {{c, 0, s}, {0, 1, 0}, {-s, 0, c}},
                           0.03f,
                           0.05f,
                           0.05f};
}

void BM_FullPoolsAgainstAPlainLoop(benchmark::State& state)
{
    Kinds ours;
    Reference ref;
    // Value-initialised entries are not alive, so the first refillReference fills every slot.
    ref.sparks.assign(kSPARKS, RefStreak{});
    ref.rain.assign(kRAIN, RefStreak{});
    ref.smoke.assign(kSMOKE, RefSmoke{});
    ref.leaves.assign(kLEAVES, RefLeaf{});
    ref.trails.assign(size_t(kTRAILS) * 2
                          * (cLightParticles::kDYNAMIC_POINTS + cLightParticles::kSTATIC_POINTS),
                      V3{0, 0.6f, 0});
    for (size_t i = 0; i < ref.trails.size(); ++i)
        ref.trails[i].z = float(i) * 0.01f;
    ref.depths.reserve(kSMOKE);
    // Reference::step writes without a bounds check, so this must cover the worst case: 6 vertices
    // for each quad, joins included, which is 6 * 4352 = 26112, plus the trail points and a few
    // spare.
    ref.out.assign(size_t(6) * (kSPARKS + kRAIN + kSMOKE + kLEAVES) + ref.trails.size() + 16,
                   Vtx{});
    const Projector projector(ours.view);
    const auto t = benchstats::timePairedAfter(
        state,
        [&] {
            // Both pools are topped up together, so each pair of steps starts with full pools on
            // both sides even though particles leave the view in between.
            ours.refill();
            refillReference(ref);
        },
        [&] { ours.step(); },
        [&] {
            ref.step(projector, {0, -1, 0});
        });
    benchstats::reportPaired(state, t);
    // Read after the last step and before another refill, so it falls short of 4352 by the
    // particles that step lost. Light trails are not counted.
    state.counters["live"] =
        double(ours.sparks.getParticleNumber() + ours.smoke.getParticleNumber()
               + ours.leaves.getParticleNumber() + ours.rain.getParticleNumber());
}
BENCHMARK(BM_FullPoolsAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);

// ---- The executor's frame ----

struct Frame
{
    _sSceneManager managers[3];
    _sCamera camera;
    Frame()
    {
        // The order matters: run takes an index into this array, not an id, and frameSeconds
        // passes ids 12 and 7 to draw.
        const uint32_t ids[3] = {12, 6, 7};
        for (int i = 0; i < 3; ++i) {
            managers[i].initialize(ids[i]);
            managers[i].createPacketList(64);
            managers[i].setViewport(0, 0, 640, 480);
            managers[i].attachCamera(&camera);
            managers[i].beginPacketList();
        }
        View v;
        camera = v.camera;
    }
    ~Frame()
    {
        for (_sSceneManager& m : managers)
            m.terminate();
    }
    // Runs the frame's callbacks of `type` (or every one when 0), in each manager's key order.
    void run(uint32_t onlyManager, bool onlyFirst)
    {
        _sSceneManager& m = managers[onlyManager];
        if (onlyFirst) {
            m.sortPacket();
            for (uint32_t i = 0; i < m.getPacketNumber(); ++i)
                if (m.getPacketList()[i]->pCallback == &cParticleExecutor::_onSyncChain)
                    m.getPacketList()[i]->pCallback(m.getPacketList()[i]->pCallbackData);
            return;
        }
        for (uint32_t i = 0; i < m.getPacketNumber(); ++i)
            if (m.getPacketList()[i]->pCallback != nullptr
                && m.getPacketList()[i]->pCallback != &cParticleExecutor::_onSyncChain)
                m.getPacketList()[i]->pCallback(m.getPacketList()[i]->pCallbackData);
    }
    void end()
    {
        for (_sSceneManager& m : managers) {
            // The lists are emptied before the packets are rewound, so no list still refers to a
            // packet that is about to be reused. Both executors end their own frame, so the count
            // below rises twice per iteration.
            m.initializePacketList();
            m.beginPacketList();
        }
        // The frame's packets back to the pool, as the engine's frame does.
        scenePacket::rewind();
        ++_sSystem::ulCount;
    }
};

void emit(cParticleExecutor& e, uint32_t f)
{
    _sMatrix34 spin;
    spin.setRotationY(0.05f);
    for (uint32_t i = 0; i < 64; ++i) {
        // Each frame takes its own range of k, frame 2 using 128 to 191, so particles do not
        // repeat from frame to frame, while both executors get identical ones for the same f.
        const uint32_t k = f * 64 + i;
        e.emitSpark(0, {spread(k, 1) * 4, spread(k, 2) + 1.5f, spread(k, 3) * 4},
                    {0.05f * spread(k, 4), 0.04f, 0.01f}, {0, -0.01f, 0}, 1.0f, 0.55f, 0.97f, 0.93f,
                    0.98f, 0.96f, 0xFFFFFF7E, 0xFFDB0000);
    }
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t k = f * 32 + i;
        e.emitSmoke({spread(k, 5) * 4, spread(k, 6) + 1.0f, spread(k, 7) * 4}, {0.01f, 0.01f, 0},
                    0.99f, 3.0f, spread(k, 8), 0.01f, 0.001f, 0.8f, 0.99f, kUvMin, kUvMax,
                    0xFFFBFFFF, 0xFF111B2A);
        _sMatrix34 placement = _sMatrix34::unit;
        placement.setTranslation({spread(k, 9) * 4, spread(k, 10) + 1.5f, spread(k, 11) * 4});
        e.emitDeadLeaf(0, placement, {0.01f, -0.02f, 0}, {0, -0.0005f, 0}, spin, 0.65f, 0.03f,
                       0.995f, kUvMin, kUvMax, 0.05f, 0.05f, 0.04f, 0xFFCCC66C, 0xFF1C0704);
    }
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t k = f * 16 + i;
        e.emitRain({spread(k, 12) * 4, spread(k, 13) * 2 + 4.0f, spread(k, 14) * 4}, {0, -0.3f, 0},
                   2.5f);
    }
    for (uint32_t s = 0; s < kTRAILS; ++s)
        e.emitLightShaft(s, {float(s) - 4.0f, 0.6f, 4.0f - 0.2f * float(f % 40)}, 0xFFFF0000, 4.0f,
                         -0.1f, 0.01f);
}

// One frame; the seconds the main thread spent in emission, draw and the hand-over callback (and,
// inline, the update). Pipelined, the rest of the frame (the engine's other work) is stood in for
// by waiting, untimed, until the job has finished its tasks.
double frameSeconds(cParticleExecutor& e, Frame& frame, uint32_t f)
{
    const bool pipelined = e.isStarted();
    const auto t0 = benchstats::Clock::now();
    emit(e, f);
    // Inline, the update falls between t0 and t1 and so counts as main thread time; pipelined,
    // that work is left to the job.
    if (!pipelined)
        e.update();
    e.draw(12, 12, 7, {0, -1, 0}, 100);
    const auto t1 = benchstats::Clock::now();
    if (pipelined)
        while (!e.getTaskExecutor()->isTaskFinished(cParticleExecutor::kTASK_CHAIN))
            std::this_thread::yield();
    const auto t2 = benchstats::Clock::now();
    // The sync callbacks are the timed hand-over. The remaining callbacks run after t3 and are not
    // counted.
    frame.run(0, true);
    const auto t3 = benchstats::Clock::now();
    frame.run(0, false);
    frame.run(1, false);
    frame.run(2, false);
    frame.end();
    // Waiting here keeps this frame's update from running on while the other executor's frame is
    // being timed.
    if (pipelined)
        while (!e.getTaskExecutor()->isTaskFinished(cParticleExecutor::kTASK_UPDATE))
            std::this_thread::yield();
    // The wait between t1 and t2 is left out: with marks at 0, 40, 300 and 310 us the result is 50
    // us.
    return benchstats::secondsBetween(t0, t1) + benchstats::secondsBetween(t2, t3);
}

void BM_PipelinedMainThreadAgainstInline(benchmark::State& state)
{
    cJobThread jobs;
    jobs.initialize(2);
    // The instance is set before the executors exist and cleared after the inner scope, so they
    // are started, destroyed and destructed while the job threads are still there. Clearing it
    // matters because jobs is a local.
    cJobThread::_pInstance = &jobs;
    {
        // One set of scene managers (their ids are global): each frame is drawn and ended before the
        // other executor's.
        Frame frame;
        cParticleExecutor pipelined, inlined;
        pipelined.initialize(kSPARKS, nullptr, kSMOKE, nullptr, kLEAVES, nullptr, kRAIN, nullptr,
                             kTRAILS, nullptr, 1);
        inlined.initialize(kSPARKS, nullptr, kSMOKE, nullptr, kLEAVES, nullptr, kRAIN, nullptr,
                           kTRAILS, nullptr, 1);
        // Only this executor is started; frameSeconds tells the two apart by isStarted, and
        // everything else about them is the same.
        pipelined.start();
        uint32_t f = 0;
        // The pools filled before timing.
        for (; f < 120; ++f) {
            frameSeconds(pipelined, frame, f);
            frameSeconds(inlined, frame, f);
        }
        std::vector<double> ours, reference;
        for (auto _ : state) {
            (void)_;
            // Both executors draw the same f, and it advances only after the pair, so each pair of
            // times covers the same emission.
            ours.push_back(frameSeconds(pipelined, frame, f));
            reference.push_back(frameSeconds(inlined, frame, f));
            ++f;
        }
        benchstats::reportPaired(state, {benchstats::median(ours), benchstats::median(reference)});
        state.counters["smoke"] = double(inlined.getSmokeNumber());
        pipelined.destroy();
        inlined.destroy();
    }
    cJobThread::_pInstance = nullptr;
}
BENCHMARK(BM_PipelinedMainThreadAgainstInline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
