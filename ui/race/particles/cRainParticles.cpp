/*
 * Simulates rain drops in a fixed pool and draws each as a quad from its last drawn screen point
 * to its present one. store queues seeds, stream turns them into drops, update moves them and
 * chain writes the vertices. chain also records where each drop was drawn, so it changes state: a
 * second call with the same camera, no reset and no update between finds no movement and emits
 * nothing. update tests visibility with the camera that initialize or the latest chain left
 * behind.
 */
#include "ui/race/particles/cRainParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"
#include "ui/race/particles/ParticleMath.h"

using _sSerial::_sVector3d;
using namespace particle_math;

void cRainParticles::initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* c)
{
    destroy();
    particles.assign(count, sParticle{});
    seeds.assign(count, sSeed{});
    maxParticleNumber = count;
    if (c != nullptr)
        camera = *c;
    createStrip(texture, cPCTStrip::verticesForQuads(count), 6); // "efA"
    // chain writes positions already projected to the screen, so the strip must use the 2D matrix
    // mode.
    if (_sAttribute* a = strip.getAttribute()) {
        a->BlendMode = _sAttribute::kBLEND_ALPHA;
        a->isAlphaBlend = true;
        a->isPunchThrough = false;
        a->ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
        a->Color = _sSerial::_sColor8(0xFFFFFFFFu);
    }
}

void cRainParticles::destroy()
{
    particles.clear();
    seeds.clear();
    iParticles::destroy();
}

// False when the queue already holds as many seeds as the pool has drops; the new seed is then
// discarded.
bool cRainParticles::store(const _sVector3d& position, const _sVector3d& velocity, float size)
{
    if (seedNumber >= maxParticleNumber)
        return false;
    seeds[seedNumber++] = sSeed{position, velocity, size};
    return true;
}

// Takes the birth point as the streak's first tail, so a new drop shows nothing until it or the
// camera moves. The camera looks along negative z, hence the minus: size 5 at view z -10 with a
// half-angle tangent of 0.5 gives a half width of 5 / (10 * 0.5) = 1. The alive flag is not
// written here.
void cRainParticles::initializeParticle(sParticle& p, const sSeed& s, const _sViewport& viewport,
                                        const _sSerial::_sMatrix34& view,
                                        const _sSerial::_sMatrix44& VP,
                                        const _sSerial::_sMatrix44& P, float tanHalfFov)
{
    p.seed = s;
    p.position = s.position;
    p.velocity = s.velocity;
    _sVector3d sp;
    getScreenPosition(p.position, 0.0f, VP, P, float(viewport.width), float(viewport.height), sp);
    p.previousX = sp.x;
    p.previousY = sp.y;
    p.previousZ = sp.z;
    p.previousSize = s.size / (-viewRow(view, 2, p.position) * tanHalfFov);
}

void cRainParticles::stream(const _sViewport& viewport, const _sSerial::_sMatrix34& view,
                            const _sSerial::_sMatrix44& VP, const _sSerial::_sMatrix44& P,
                            float tanHalfFov)
{
    streamSeeds(particles.data(), maxParticleNumber, seeds.data(), seedNumber, particleNumber,
                streamCursor, [&](sParticle& p, const sSeed& s) {
                    initializeParticle(p, s, viewport, view, VP, P, tanHalfFov);
                });
}

void cRainParticles::update(const cPlanes*, uint32_t)
{
    // The count follows every birth and death: an empty pool has nothing to walk.
    if (particleNumber == 0)
        return;
    for (sParticle& p : particles) {
        if (!p.alive)
            continue;
        const _sVector3d from = p.position;
        // Velocity is a distance per call, with no time step, so the fall speed follows the update
        // rate. The planes are ignored: drops do not bounce.
        p.position += p.velocity;
        // Both ends of the step must be out of view, so a drop that has just entered or is just
        // leaving lives on. One born outside dies at once if its first step does not reach the
        // view.
        if (!pointVisible(camera, from) && !pointVisible(camera, p.position)) {
            p.alive = false;
            --particleNumber;
        }
    }
}

void cRainParticles::chain(const _sCamera& c, const _sVector3d&, const _sViewport& viewport,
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
        if (camera.fNear < zView && zView < camera.fFar) {
            p.alive = false;
            --particleNumber;
            continue;
        }
        // The floor keeps distant drops from thinning away: size 0.5 at depth 10 with t = 0.5
        // gives 0.1, raised to 0.75.
        const float b = std::max(0.75f, p.seed.size / (-zView * t));
        _sVector3d s;
        getScreenPosition(p.position, 0.0f, VP, camera.mProjection, W, H, s);
        // Without this, a camera cut would stretch each streak from its place in the old view to
        // its place in the new one.
        if (reset) {
            // The streak restarts one step long, from where the drop was a step ago.
            _sVector3d prev;
            getScreenPosition(p.position - p.seed.velocity, 0.0f, VP, camera.mProjection, W, H,
                              prev);
            p.previousX = prev.x;
            p.previousY = prev.y;
            p.previousZ = prev.z;
        }
        const float dx = s.x - p.previousX, dy = s.y - p.previousY;
        const float len2 = dx * dx + dy * dy;
        // A drop that has not moved on screen has no direction, and dividing by its length would
        // fail; NaN is skipped here too.
        if (!(len2 > 0.0f))
            continue;
        const float len = std::sqrt(len2);
        // (-dy, dx) is perpendicular to the streak and as long as it, so dividing by len leaves
        // the half width: dx = 0, dy = 10, b = 1 puts the head corners at x - 1 and x + 1. The
        // tail uses the previous width, so successive streaks join without a step.
        const float ha = b / len, ta = p.previousSize / len;
        const sPCTVertex quad[4] = {
            {s.x + ha * -dy, s.y + ha * dx * A, s.z, kCOLOUR, 0.0f, 0.0f},
            {s.x - ha * -dy, s.y - ha * dx * A, s.z, kCOLOUR, 0.0f, 1.0f},
            {p.previousX + ta * -dy, p.previousY + ta * dx * A, p.previousZ, kCOLOUR, 1.0f, 0.0f},
            {p.previousX - ta * -dy, p.previousY - ta * dx * A, p.previousZ, kCOLOUR, 1.0f, 1.0f},
        };
        n = cPCTStrip::appendQuad(out, n, quad);
        p.previousX = s.x;
        p.previousY = s.y;
        p.previousZ = s.z;
        p.previousSize = b;
    }
    validVertexNumber = n;
}
