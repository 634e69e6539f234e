/*
 * Fills triangle strips with quads from two fixed-size pools: sprites turned to the camera, and
 * particles that fall, bounce and carry their own orientation. Each pool is sized by initialize,
 * and its draw walks the entries, writes the active ones into the strip's vertex array and
 * finishes through finishStrip. getAlpha stands apart from the pools and evaluates a small table
 * of keyed angles.
 */
#include "ui/race/particles/cLightGlareSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "ui/race/particles/ParticleMath.h"

using _sSerial::_sVector3d;
using namespace particle_math;

namespace {

// Writes one quad per shown item and hands the strip over, or empties it.
void finishStrip(cPCTStrip& strip, uint32_t n, uint32_t sceneManagerId)
{
    strip.flush(n);
    if (n != 0)
        strip.draw(sceneManagerId);
}

// One key of the opacity curve. curve, power and easeIn shape the stretch that ends at this key,
// not the one that begins there.
struct sKey
{
    float angle, value;
    bool curve;
    float power;
    bool easeIn;
};
constexpr float kPI = 3.14159265358979f;
// Angles must ascend, as getAlpha searches them in order. The values hold 0 up to 135 degrees and
// then rise to 1 at 180.
const sKey kGlareKeys[4] = {
    {0.0f, 0.0f, false, 0.0f, false},
    {kPI / 4.0f, 0.0f, true, 2.0f, false},
    {3.0f * kPI / 4.0f, 0.0f, false, 0.0f, false},
    {kPI, 1.0f, true, 2.0f, true},
};

} // namespace

void cLightGlareSprite::initialize(_sSerial::_sTexture* texture, uint32_t count)
{
    destroy();
    sprites.assign(count, sSprite{});
    maxSpriteNumber = count;
    strip.intialize(texture, cPCTStrip::verticesForQuads(count));
    if (_sAttribute* a = strip.getAttribute()) {
        a->isAlphaBlend = true;
        a->BlendMode = _sAttribute::kBLEND_ADD;
        a->scDepthBias = 64;
    }
}

void cLightGlareSprite::clear()
{
    for (sSprite& s : sprites)
        s.enabled = false;
}

void cLightGlareSprite::draw(uint32_t sceneManagerId)
{
    _sSceneManager* m = _sSceneManager::get(sceneManagerId);
    const _sCamera* camera = m != nullptr ? m->getAttachedCamera() : nullptr;
    const bool any =
        std::any_of(sprites.begin(), sprites.end(), [](const sSprite& s) { return s.enabled; });
    // With nothing to show, the strip is still flushed with zero so that it does not keep an
    // earlier vertex count.
    if (!any || camera == nullptr) {
        strip.flush(0);
        return;
    }
    // The first two rows of the view matrix serve as the camera's right and up axes in world
    // space, which makes each quad face the view.
    const _sVector3d R{camera->mView.m[0][0], camera->mView.m[0][1], camera->mView.m[0][2]};
    const _sVector3d U{camera->mView.m[1][0], camera->mView.m[1][1], camera->mView.m[1][2]};
    sPCTVertex* out = strip.getVertexArray();
    uint32_t n = 0;
    for (const sSprite& s : sprites) {
        if (!s.enabled)
            continue;
        const _sVector3d r = R * s.halfSize, u = U * s.halfSize;
        const _sVector3d c[4] = {s.position + r - u, s.position - r - u, s.position + r + u,
                                 s.position - r + u};
        // The corners go right, left, right, left from bottom to top, as a strip needs. u
        // therefore runs upward and v from right to left.
        const sPCTVertex quad[4] = {
            {c[0].x, c[0].y, c[0].z, s.colour, s.uMin, s.vMin},
            {c[1].x, c[1].y, c[1].z, s.colour, s.uMin, s.vMax},
            {c[2].x, c[2].y, c[2].z, s.colour, s.uMax, s.vMin},
            {c[3].x, c[3].y, c[3].z, s.colour, s.uMax, s.vMax},
        };
        n = cPCTStrip::appendQuad(out, n, quad);
    }
    finishStrip(strip, n, sceneManagerId);
}

// getSprite takes its index modulo the pool size, so it needs an initialize with a nonzero count
// before it is used again.
void cLightGlareSprite::destroy()
{
    strip.destroy();
    sprites.clear();
    maxSpriteNumber = 0;
}

float cLightGlareSprite::getAlpha(const _sVector3d& a, const _sVector3d& b)
{
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would give
    // NaN.
    const float c = std::clamp(a.dot(b), -1.0f, 1.0f);
    const float angle = std::acos(c);
    // NaN directions: no glare.
    if (!(angle == angle))
        return 0.0f;
    // k becomes the first key at or beyond the angle. It stays 0 just for an angle of 0, and 4
    // means the angle lies past the last key, so the end values are held there.
    uint32_t k = 0;
    while (k < 4 && kGlareKeys[k].angle < angle)
        ++k;
    if (k == 0)
        return kGlareKeys[0].value;
    if (k == 4)
        return kGlareKeys[3].value;
    const sKey& k0 = kGlareKeys[k - 1];
    const sKey& k1 = kGlareKeys[k];
    const float span = k1.angle - k0.angle;
    float t = (angle - k0.angle) / span;
    // Ease-in starts slowly, the other form starts fast. At 157.5 degrees t is 0.5, and squaring
    // it gives an opacity of 0.25.
    if (k1.curve)
        t = k1.easeIn ? std::pow(t, k1.power)
                      : 1.0f - std::pow((k1.angle - angle) / span, k1.power);
    t = std::clamp(t, 0.0f, 1.0f);
    return k0.value + (k1.value - k0.value) * t;
}

// ---- cParticles ----

void cParticles::initialize(_sSerial::_sTexture* texture, uint32_t count)
{
    destroy();
    particles.assign(count, Particle{});
    maxParticleNumber = count;
    particleNumber = 0;
    strip.intialize(texture, cPCTStrip::verticesForQuads(count));
}

int32_t cParticles::getFreeIndex() const
{
    for (size_t i = 0; i < particles.size(); ++i)
        if (!particles[i].alive)
            return int32_t(i);
    return -1;
}

// Hands out a dead slot still holding its former contents, so the caller must set every field,
// floorHeight included. The pointer lasts until the pool is initialized or destroyed again.
cParticles::Particle* cParticles::append()
{
    const int32_t i = particleNumber < maxParticleNumber ? getFreeIndex() : -1;
    if (i < 0)
        return nullptr;
    Particle& p = particles[size_t(i)];
    p.alive = true;
    ++particleNumber;
    return &p;
}

bool cParticles::append(const Particle& particle)
{
    const int32_t i = particleNumber < maxParticleNumber ? getFreeIndex() : -1;
    if (i < 0)
        return false;
    Particle& p = particles[size_t(i)];
    p = particle;
    p.alive = true;
    // Replaces the caller's value: the particle bounces at the height where it starts.
    p.floorHeight = particle.position.y;
    ++particleNumber;
    return true;
}

void cParticles::clear()
{
    for (Particle& p : particles)
        p.alive = false;
    // particleNumber must equal the number of living particles, since both append methods use it
    // to skip the search when the pool is full.
    particleNumber = 0;
}

void cParticles::update()
{
    for (Particle& p : particles) {
        if (!p.alive)
            continue;
        // Speeds are per call, with no time step. Drag slows the horizontal motion, while gravity
        // acts on the vertical before the move.
        p.velocity.x *= p.drag;
        p.velocity.z *= p.drag;
        p.velocity.y -= p.gravity;
        p.position += p.velocity;
        // The quad turns just while it falls; on the way up it keeps its orientation.
        if (p.velocity.y < 0.0f)
            p.orientation.setMul(p.orientation, p.spin);
        if (p.floorHeight > p.position.y) {
            // A fall of -0.2 with a restitution of 0.5 becomes a rise of 0.1. Putting the particle
            // back on the floor stops it from sinking further.
            p.velocity.y = -p.restitution * p.velocity.y;
            p.position.y = p.floorHeight;
            // Particles die here on touching the floor with a horizontal speed below about 0.045;
            // slow ones in the air live on.
            if (p.velocity.x * p.velocity.x + p.velocity.z * p.velocity.z < 0.002f) {
                p.alive = false;
                --particleNumber;
            }
        }
    }
}

void cParticles::draw(uint32_t sceneManagerId)
{
    _sSceneManager* m = _sSceneManager::get(sceneManagerId);
    const _sCamera* camera = m != nullptr ? m->getAttachedCamera() : nullptr;
    if (camera == nullptr) {
        strip.flush(0);
        return;
    }
    const _sVector3d E = camera->vEye, D = viewDirection(*camera);
    sPCTVertex* out = strip.getVertexArray();
    uint32_t n = 0;
    for (Particle& p : particles) {
        if (!p.alive)
            continue;
        // A particle behind the eye is killed, not just skipped, so drawing changes the pool and
        // frees slots for append.
        if ((p.position - E).dot(D) < 0.0f) {
            p.alive = false;
            --particleNumber;
            continue;
        }
        const _sVector3d c0 = column(p.orientation, 0) * p.halfSize,
                         c1 = column(p.orientation, 1) * p.halfSize;
        // Added to the first corner alone, this lifts it out of the plane of the other three and
        // bends the quad.
        const _sVector3d c2 = column(p.orientation, 2) * p.cornerLift;
        const _sVector3d c[4] = {p.position - c0 + c1 + c2, p.position - c0 - c1,
                                 p.position + c0 + c1, p.position + c0 - c1};
        const sPCTVertex quad[4] = {
            {c[0].x, c[0].y, c[0].z, p.colour, p.uMin, p.vMin},
            {c[1].x, c[1].y, c[1].z, p.colour, p.uMin, p.vMax},
            {c[2].x, c[2].y, c[2].z, p.colour, p.uMax, p.vMin},
            {c[3].x, c[3].y, c[3].z, p.colour, p.uMax, p.vMax},
        };
        n = cPCTStrip::appendQuad(out, n, quad);
    }
    finishStrip(strip, n, sceneManagerId);
}

void cParticles::destroy()
{
    strip.destroy();
    particles.clear();
    // With both counts at zero the append methods refuse new particles until the next initialize.
    maxParticleNumber = particleNumber = 0;
}
