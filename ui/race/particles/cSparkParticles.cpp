/*
 * Simulates and draws short-lived streaks: store queues a seed, stream starts particles from the
 * queue, update moves, fades, shrinks and bounces the live ones, and chain turns them into quads
 * in the strip. A dead particle is just a slot with alive false, so particleNumber has to drop
 * with each death. update tests visibility against the camera copied by the last chain, or by
 * initialize before that. The previous screen point, size and alpha link one frame to the next:
 * update saves the alpha, while chain draws from the point and size and then replaces them.
 */
#include "ui/race/particles/cSparkParticles.h"

#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"
#include "ui/race/particles/ParticleMath.h"
#include "ui/race/particles/cPlanes.h"

using _sSerial::_sVector3d;
using namespace particle_math;

void cSparkParticles::initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* c)
{
    // Has to come first: destroy empties both vectors, so after the two assigns it would wipe the
    // new pool.
    destroy();
    particles.assign(count, sParticle{});
    seeds.assign(count, sSeed{});
    maxParticleNumber = count;
    if (c != nullptr)
        camera = *c;
    createStrip(texture, cPCTStrip::verticesForQuads(count), 8); // "efGgAdd"
    if (_sAttribute* a = strip.getAttribute()) {
        // Added light gives the same sum in whatever order the quads are drawn, so chain can write
        // them in pool order without sorting by depth.
        a->BlendMode = _sAttribute::kBLEND_ADD;
        a->isAlphaBlend = true;
        a->isPunchThrough = false;
        a->ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
        a->Color = _sSerial::_sColor8(0xFFFFFFFFu);
    }
}

void cSparkParticles::destroy()
{
    particles.clear();
    seeds.clear();
    iParticles::destroy();
}

bool cSparkParticles::store(uint32_t carIndex, const _sVector3d& position,
                            const _sVector3d& velocity, const _sVector3d& acceleration, float size,
                            float restitution, float bounceSizeFactor, float bounceAlphaFactor,
                            float sizeDecay, float alphaDecay, uint32_t headColour,
                            uint32_t tailColour)
{
    // A full queue drops the new seed and leaves the waiting ones as they are; the caller learns
    // of it by the false result.
    if (seedNumber >= maxParticleNumber)
        return false;
    seeds[seedNumber++] =
        sSeed{carIndex,         position,          velocity,  acceleration, size,       restitution,
              bounceSizeFactor, bounceAlphaFactor, sizeDecay, alphaDecay,   headColour, tailColour};
    return true;
}

// Copies the seed whole, because update and chain keep reading its decay rates, bounce factors and
// colours. The birth point is projected here so that the first chain has a tail to draw from.
// alive is not touched.
void cSparkParticles::initializeParticle(sParticle& p, const sSeed& s, const _sViewport& viewport,
                                         const _sSerial::_sMatrix34& view,
                                         const _sSerial::_sMatrix44& VP,
                                         const _sSerial::_sMatrix44& P, float tanHalfFov)
{
    p.seed = s;
    p.position = s.position;
    p.velocity = s.velocity;
    p.alpha = p.previousAlpha = 1.0f;
    p.size = s.size;
    _sVector3d sp;
    getScreenPosition(p.position, 0.0f, VP, P, float(viewport.width), float(viewport.height), sp);
    p.previousX = sp.x;
    p.previousY = sp.y;
    p.previousZ = sp.z;
    // Same formula as b in chain, so the first tail and head are in the same units: size 2, a view
    // row value of -10 and a tangent of 0.5 give 2 / 5 = 0.4.
    p.previousSize = p.size / (-viewRow(view, 2, p.position) * tanHalfFov);
}

void cSparkParticles::stream(const _sViewport& viewport, const _sSerial::_sMatrix34& view,
                             const _sSerial::_sMatrix44& VP, const _sSerial::_sMatrix44& P,
                             float tanHalfFov)
{
    streamSeeds(particles.data(), maxParticleNumber, seeds.data(), seedNumber, particleNumber,
                streamCursor, [&](sParticle& p, const sSeed& s) {
                    initializeParticle(p, s, viewport, view, VP, P, tanHalfFov);
                });
}

void cSparkParticles::update(const cPlanes* planes, uint32_t planeSetCount)
{
    // The count follows every birth and death: an empty pool has nothing to walk.
    if (particleNumber == 0)
        return;
    for (sParticle& p : particles) {
        if (!p.alive)
            continue;
        const auto die = [&] {
            p.alive = false;
            --particleNumber;
        };
        p.previousAlpha = p.alpha;
        p.alpha *= p.seed.alphaDecay;
        // Written as a negated comparison so that a NaN alpha also dies. With alphaDecay 0.5 and
        // no bounce, alpha is 0.0156 after six updates and 0.0078 after the seventh, under 2/255 =
        // 0.00784, so the spark dies there.
        if (!(p.alpha >= 2.0f / 255.0f)) {
            die();
            continue;
        }
        p.size *= p.seed.sizeDecay;
        if (!(p.size >= 0.1f)) {
            die();
            continue;
        }
        const _sVector3d from = p.position;
        p.velocity += p.seed.acceleration;
        p.position += p.velocity;
        if (!pointVisible(camera, p.position)) {
            die();
            continue;
        }
        // Without a plane set for its car the spark flies on and doesn't bounce.
        if (planes == nullptr || p.seed.carIndex >= planeSetCount)
            continue;
        float hOld = 0.0f, hNew = 0.0f;
        const int32_t hit = planes[p.seed.carIndex].findHit(from, p.position, hOld, hNew);
        if (hit < 0)
            continue;
        const cPlanes::sPlane& plane = planes[p.seed.carIndex].getPlane(uint32_t(hit));
        // Stay on the side it came from.
        const float e = hOld < 0.0f ? 0.005f : -0.005f;
        // With hOld -0.2 and hNew 0.1 the spark is moved 0.105 along the normal; the 0.005 keeps
        // it from ending exactly on the plane.
        p.position += plane.normal * (hNew + e);
        // The next update adds the acceleration before it moves the spark. Taking it off here
        // makes the first step after the bounce exactly the reflected velocity times restitution.
        p.velocity = reflect(p.velocity, plane.normal) * p.seed.restitution - p.seed.acceleration;
        p.alpha *= p.seed.bounceAlphaFactor;
        p.size *= p.seed.bounceSizeFactor;
    }
}

void cSparkParticles::chain(const _sCamera& c, const _sVector3d&, const _sViewport& viewport,
                            bool reset)
{
    camera = c;
    if (particleNumber == 0) {
        validVertexNumber = 0;
        return;
    }
    _sSerial::_sMatrix44 VP;
    VP.setMul(camera.mProjection, camera.mView);
    const float t = std::tan(camera.fFovY * 0.5f);
    const float W = float(viewport.width), H = float(viewport.height), A = camera.fAspect;
    sPCTVertex* out = strip.getVertexArray();
    uint32_t n = 0;
    for (sParticle& p : particles) {
        if (!p.alive)
            continue;
        const float zView = viewRow(camera.mView, 2, p.position);
        const float b = p.size / (-zView * t);
        if (camera.fNear < zView && zView < camera.fFar && b < 0.1f) {
            p.alive = false;
            --particleNumber;
            continue;
        }
        _sVector3d s;
        getScreenPosition(p.position, 0.0f, VP, camera.mProjection, W, H, s);
        // After a reset the stored point belongs to another view and would draw a streak across
        // the screen. The tail is put one unit away in y instead: dx = 0 and dy = -1 give len 1,
        // which also passes the length test below.
        if (reset) {
            p.previousX = s.x;
            p.previousY = s.y + 1.0f;
            p.previousZ = s.z;
            p.previousSize = b;
        }
        const float dx = s.x - p.previousX, dy = s.y - p.previousY;
        const float len2 = dx * dx + dy * dy;
        // Not moved on the screen (or not a number): no streak this frame.
        if (!(len2 > 0.0f))
            continue;
        const float len = std::sqrt(len2);
        // (-dy, dx) is perpendicular to the streak and as long as it, so dividing by len leaves a
        // half width of b however far the spark moved. With dx 3, dy 4, b 10 and A 1, the head
        // offset is (-8, 6), length 10. The tail gets three quarters of the previous size.
        const float ha = b / len, ta = p.previousSize / len * 0.75f;
        const float ax = ha * -dy, ay = ha * dx * A;
        const float bx = ta * -dy, by = ta * dx * A;
        const uint32_t head = dimColor(p.seed.headColour);
        // The tail alpha is half the alpha from before this update's decay: 1.0 gives 127. It is
        // ORed in, so the top byte of tailColour should be zero or its bits stay set.
        const uint32_t tail =
            p.seed.tailColour | (truncU32(255.0f * p.previousAlpha * 0.5f) & 0xFF) << 24;
        const sPCTVertex quad[4] = {
            {s.x + ax, s.y + ay, s.z, head, 0.0f, 0.0f},
            {s.x - ax, s.y - ay, s.z, head, 0.0f, 0.0627451f},
            {p.previousX + bx, p.previousY + by, p.previousZ, tail, 0.0626223f, 0.0f},
            {p.previousX - bx, p.previousY - by, p.previousZ, tail, 0.0626223f, 0.0627451f},
        };
        n = cPCTStrip::appendQuad(out, n, quad);
        // Stored after the quad is built, so that the next streak starts where this one ended.
        p.previousX = s.x;
        p.previousY = s.y;
        p.previousZ = s.z;
        p.previousSize = b;
    }
    validVertexNumber = n;
}
