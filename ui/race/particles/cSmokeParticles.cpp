/*
 * Simulates smoke puffs that slow, spin, grow and fade, and draws them as lit, screen-aligned
 * quads from far to near. store queues seeds, stream moves them into the particle pool, update
 * ages them and chain projects, sorts and lights the survivors. Particles die in update and also
 * in chain, and both lower particleNumber along with the alive flag, because the early exits rely
 * on that count.
 */
#include "ui/race/particles/cSmokeParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/ParticleMath.h"

using _sSerial::_sVector3d;
using namespace particle_math;

void cSmokeParticles::initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera*)
{
    destroy();
    particles.assign(count, sParticle{});
    seeds.assign(count, sSeed{});
    packets.clear();
    // chain adds at most one packet per particle, so this room suffices and sorting needs no
    // allocation in a frame.
    packets.reserve(count);
    maxParticleNumber = count;
    createStrip(texture, cPCTStrip::verticesForQuads(count), 8); // "efGgAdd"
    if (_sAttribute* a = strip.getAttribute()) {
        a->BlendMode = _sAttribute::kBLEND_ALPHA;
        a->isAlphaBlend = true;
        a->isPunchThrough = false;
        a->ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
        a->Color = _sSerial::_sColor8(0xFFFFFFFFu);
    }
}

void cSmokeParticles::destroy()
{
    particles.clear();
    seeds.clear();
    packets.clear();
    iParticles::destroy();
}

bool cSmokeParticles::store(const _sVector3d& position, const _sVector3d& velocity, float damping,
                            float size, float rotation, float spin, float growth, float alpha,
                            float fade, const float uvMin[2], const float uvMax[2],
                            uint32_t litColour, uint32_t shadedColour)
{
    if (seedNumber >= maxParticleNumber)
        return false;
    // The fields are filled by position and in another order than the parameters: rotation, size
    // and alpha come before damping here. Swapping two floats would still compile.
    seeds[seedNumber++] = sSeed{position,
                                velocity,
                                rotation,
                                size,
                                alpha,
                                damping,
                                spin,
                                growth,
                                fade,
                                {uvMin[0], uvMin[1]},
                                {uvMax[0], uvMax[1]},
                                litColour,
                                shadedColour};
    return true;
}

void cSmokeParticles::initializeParticle(sParticle& p, const sSeed& s)
{
    // Copies only the seed part, which then serves as the live state that update changes; alive is
    // left untouched.
    static_cast<sSeed&>(p) = s;
}

void cSmokeParticles::stream()
{
    streamSeeds(particles.data(), maxParticleNumber, seeds.data(), seedNumber, particleNumber,
                streamCursor, [](sParticle& p, const sSeed& s) { initializeParticle(p, s); });
}

void cSmokeParticles::update(const cPlanes*, uint32_t)
{
    // The count follows every birth and death: an empty pool has nothing to walk.
    if (particleNumber == 0)
        return;
    for (sParticle& p : particles) {
        if (!p.alive)
            continue;
        // Damping comes before the move, so the first step is already slowed: speed 1 with damping
        // 0.9 moves 0.9, then 0.81.
        p.velocity *= p.damping;
        p.position += p.velocity;
        p.rotation += p.spin;
        p.size += p.growth;
        p.alpha *= p.fade;
        // A NaN alpha or size fails both comparisons below: such a particle dies as well.
        if (!(p.alpha >= 2.0f / 255.0f) || !(p.size >= 1.0f)) {
            p.alive = false;
            --particleNumber;
        }
    }
}

// Brightness of a view-space normal under light travelling along L, never below 0 for finite
// input. The larger of the full term and its vertical part wins: n = (0.6, 0.8, 0) with L = (0.6,
// -0.8, 0) gives 0.28 and 0.64, so 0.64. Light from above thus still brightens upward-facing
// corners that are turned sideways from it.
float cSmokeParticles::getLuminance(const _sSerial::_sMatrix34& view, const _sVector3d& L, float x,
                                    float y, float z)
{
    // Back to world space by the transpose of the view's rotation.
    _sVector3d n{view.m[0][0] * x + view.m[1][0] * y + view.m[2][0] * z,
                 view.m[0][1] * x + view.m[1][1] * y + view.m[2][1] * z,
                 view.m[0][2] * x + view.m[1][2] * y + view.m[2][2] * z};
    const float l2 = n.lengthSquared();
    if (l2 > 0.0f)
        n *= 1.0f / std::sqrt(l2);
    return std::max(std::max(0.0f, -0.1f * n.y * L.y) * 10.0f, -n.dot(L));
}

void cSmokeParticles::chain(const _sCamera& camera, const _sVector3d& L, const _sViewport& viewport,
                            bool)
{
    if (particleNumber == 0) {
        packets.clear();
        validVertexNumber = 0;
        return;
    }
    _sSerial::_sMatrix44 VP;
    VP.setMul(camera.mProjection, camera.mView);
    const float t = std::tan(camera.fFovY * 0.5f);
    const float W = float(viewport.width), H = float(viewport.height), A = camera.fAspect;

    packets.clear();
    for (sParticle& p : particles) {
        if (!p.alive)
            continue;
        const float depth = -viewRow(camera.mView, 2, p.position);
        // A NaN depth fails this test, so the sort below only compares ordered numbers.
        if (depth > camera.fNear) {
            packets.push_back({&p, depth});
            continue;
        }
        // Too near to draw: it fades one more step meanwhile.
        p.alpha *= p.fade;
        // Twice the limit in update, so puffs too near or behind the camera free their slots
        // sooner.
        if (!(p.alpha >= 4.0f / 255.0f)) {
            p.alive = false;
            --particleNumber;
        }
    }
    // Alpha blending depends on order: the farthest must be drawn first for nearer smoke to cover
    // it.
    std::sort(packets.begin(), packets.end(),
              [](const sPacket& a, const sPacket& b) { return a.depth > b.depth; });

    sPCTVertex* out = strip.getVertexArray();
    uint32_t n = 0;
    static const float kCorner[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    constexpr float q = 0.70710677f;
    for (const sPacket& k : packets) {
        const sParticle& p = *k.particle;
        const float s = 0.5f * p.size / (t * k.depth);
        // Fades puffs that would fill the screen: full strength up to s = H / 6, none from H / 3.
        // With H = 720, s = 120 gives 1, 180 gives 0.5 and 240 gives 0.
        const float nearFade = std::clamp((1.0f - 3.0f * s / H) * 2.0f, 0.0f, 1.0f);
        const uint32_t alpha = alphaByte(nearFade * p.alpha);
        // Skips the drawing only; the puff stays alive and can show again once it is farther away.
        if (alpha < 2)
            continue;
        _sVector3d sp;
        getScreenPosition(p.position, 0.0f, VP, camera.mProjection, W, H, sp);
        const float size = (W / 240.0f) * s;
        const float c = std::cos(p.rotation), sn = std::sin(p.rotation);
        // Corners 0 and 1 share u and differ in v, so the texture's v runs across the sprite and u
        // runs along its height.
        const float us[4] = {p.uvMin[0], p.uvMin[0], p.uvMax[0], p.uvMax[0]};
        const float vs[4] = {p.uvMin[1], p.uvMax[1], p.uvMin[1], p.uvMax[1]};
        sPCTVertex quad[4];
        for (int i = 0; i < 4; ++i) {
            const float cx = kCorner[i][0], cy = kCorner[i][1];
            // Each corner gets a normal leaning outward from the centre and turned with the
            // sprite, so the flat quad is shaded as if it bulged. The y sign is opposite to the
            // screen offset's below, and getLuminance normalises the length.
            const float lum = getLuminance(camera.mView, L, q * (cx * c - cy * sn),
                                           -q * (cx * sn + cy * c), 0.5f);
            // The mask removes the blended colour's own alpha, making room for the faded alpha
            // added below.
            const uint32_t rgb =
                blendColor(p.litColour, p.shadedColour, truncByteWrap(lum * 255.0f)) & 0xFFFFFFu;
            quad[i] = {sp.x + size * (cx * c - cy * sn * A),
                       sp.y + size * A * (cx * sn + cy * c),
                       sp.z,
                       rgb | (alpha << 24),
                       us[i],
                       vs[i]};
        }
        n = cPCTStrip::appendQuad(out, n, quad);
    }
    // At most one quad per particle is written, which is what the strip was sized for.
    validVertexNumber = n;
}
