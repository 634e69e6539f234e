/*
 * Simulates and draws tumbling, leaf-like quads in world space. Seeds queued by store become
 * particles in stream; update moves them, lets them bounce or come to rest on the plane set of
 * their car, and chain builds one lit quad for each live particle beyond the near distance.
 * Orientation and position are kept apart, so spin turns a particle about its own centre. update
 * culls with the camera that the last chain, or initialize, copied.
 */
#include "ui/race/particles/cWaysideParticles.h"

#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sAttribute.h"
#include "ui/race/particles/ParticleMath.h"
#include "ui/race/particles/cPlanes.h"

using _sSerial::_sVector3d;
using namespace particle_math;

void cWaysideParticles::initialize(uint32_t count, _sSerial::_sTexture* texture, const _sCamera* c)
{
    destroy();
    particles.assign(count, sParticle{});
    seeds.assign(count, sSeed{});
    maxParticleNumber = count;
    if (c != nullptr)
        camera = *c;
    createStrip(texture, cPCTStrip::verticesForQuads(count), 6); // "efA"
    if (_sAttribute* a = strip.getAttribute()) {
        a->BlendMode = _sAttribute::kBLEND_ADD;
        a->isAlphaBlend = false;
        a->ulMatrixMode = _sAttribute::kMATRIX_CAMERA;
        a->Color = _sSerial::_sColor8(0xFFFFFFFFu);
    }
}

void cWaysideParticles::destroy()
{
    particles.clear();
    seeds.clear();
    iParticles::destroy();
}

bool cWaysideParticles::store(uint32_t carIndex, const _sSerial::_sMatrix34& placement,
                              const _sVector3d& velocity, const _sVector3d& acceleration,
                              const _sSerial::_sMatrix34& spin, float restitution, float drag,
                              float bounceShrink, const float uvMin[2], const float uvMax[2],
                              float halfWidth, float halfLength, float lift, uint32_t litColour,
                              uint32_t shadedColour)
{
    if (seedNumber >= maxParticleNumber)
        return false;
    sSeed& s = seeds[seedNumber++];
    s.placement = placement;
    s.velocity = velocity;
    s.halfWidth = halfWidth;
    s.halfLength = halfLength;
    s.carIndex = carIndex;
    s.acceleration = acceleration;
    const float l2 = acceleration.lengthSquared();
    // Normalised once here so that update can use it for the drag of each step. A zero
    // acceleration stays a zero vector instead of dividing by zero, and the drag then has no
    // effect.
    s.accelerationDirection = l2 > 0.0f ? acceleration * (1.0f / std::sqrt(l2)) : acceleration;
    s.spin = spin;
    s.uvMin[0] = uvMin[0];
    s.uvMin[1] = uvMin[1];
    s.uvMax[0] = uvMax[0];
    s.uvMax[1] = uvMax[1];
    s.lift = lift;
    s.restitution = restitution;
    s.drag = drag;
    s.bounceShrink = bounceShrink;
    s.litColour = litColour;
    s.shadedColour = shadedColour;
    return true;
}

// Splits the placement into a pure rotation and a position. The sizes are copied because update
// shrinks them for this particle alone. alive is not touched.
void cWaysideParticles::initializeParticle(sParticle& p, const sSeed& s)
{
    p.orientation = s.placement;
    // Without this the translation would be carried along when update multiplies the orientation
    // by the spin.
    p.orientation.setTranslation({});
    p.position = s.placement.getTranslation();
    p.velocity = s.velocity;
    p.halfWidth = s.halfWidth;
    p.halfLength = s.halfLength;
    p.carIndex = s.carIndex;
    p.acceleration = s.acceleration;
    p.accelerationDirection = s.accelerationDirection;
    p.spin = s.spin;
    p.uvMin[0] = s.uvMin[0];
    p.uvMin[1] = s.uvMin[1];
    p.uvMax[0] = s.uvMax[0];
    p.uvMax[1] = s.uvMax[1];
    p.lift = s.lift;
    p.restitution = s.restitution;
    p.drag = s.drag;
    p.bounceShrink = s.bounceShrink;
    p.litColour = s.litColour;
    p.shadedColour = s.shadedColour;
}

void cWaysideParticles::stream()
{
    streamSeeds(particles.data(), maxParticleNumber, seeds.data(), seedNumber, particleNumber,
                streamCursor, [](sParticle& p, const sSeed& s) { initializeParticle(p, s); });
}

void cWaysideParticles::update(const cPlanes* planes, uint32_t planeSetCount)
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
        const _sVector3d from = p.position;
        // Moves with the velocity of the previous step; acceleration and drag count from the next
        // one.
        p.position += p.velocity;
        // A leaf lying flat against its fall is slowed most.
        const float f = std::fabs(column(p.orientation, 2).dot(p.accelerationDirection));
        p.velocity = (p.velocity + p.acceleration) * (1.0f - p.drag * f);
        // Tumbles only while moving down faster than 0.01 per step.
        if (p.velocity.y < -0.01f)
            p.orientation.setMul(p.orientation, p.spin);
        if (!pointVisible(camera, p.position)) {
            die();
            continue;
        }
        if (planes == nullptr || p.carIndex >= planeSetCount)
            continue;
        float hOld = 0.0f, hNew = 0.0f;
        const int32_t hit = planes[p.carIndex].findHit(from, p.position, hOld, hNew);
        if (hit < 0)
            continue;
        const cPlanes::sPlane& plane = planes[p.carIndex].getPlane(uint32_t(hit));
        // Each hit shrinks both sides, so the area falls with the square of bounceShrink. Half
        // sizes of 0.03 with a factor of 0.5 give 0.000225 after one hit and 0.000056 after the
        // second, which is below the limit and ends the particle.
        p.halfWidth *= p.bounceShrink;
        p.halfLength *= p.bounceShrink;
        if (!(p.halfWidth * p.halfLength >= 0.0001f)) {
            die();
            continue;
        }
        const _sVector3d& n = plane.normal;
        p.position += n * (hNew + (hOld < 0.0f ? 0.0025f : -0.0025f));
        p.velocity = reflect(p.velocity, n);
        // The speed is tested before restitution is applied. Below a length of about 0.032 the
        // particle stops instead of making ever smaller bounces.
        if (p.velocity.lengthSquared() >= 0.001f) {
            p.velocity *= p.restitution;
            continue;
        }
        // At rest: laid on the plane unless it already lies within 60 degrees of it.
        p.velocity = {};
        const _sVector3d c0 = column(p.orientation, 0), c2 = column(p.orientation, 2);
        // When the normal equals column 0 the cross product below would vanish, so such a particle
        // is left as it lies.
        const bool same = std::fabs(n.x - c0.x) <= kEPSILON && std::fabs(n.y - c0.y) <= kEPSILON
                          && std::fabs(n.z - c0.z) <= kEPSILON;
        if (same || std::fabs(n.dot(c2)) >= 0.5f)
            continue;
        // Rebuilds a perpendicular set around the plane normal: column 2 becomes n, column 1 is n
        // x c0, and column 0 is column 1 x n. c0 was copied before, so its old direction decides
        // how the quad is turned on the plane.
        setColumn(p.orientation, 2, n);
        _sVector3d c1 = n.cross(c0);
        // The product also vanishes when n is opposite to column 0. Column 1 then keeps its old
        // value, and column 0 becomes the old column 2, which still gives a valid rotation.
        if (c1.lengthSquared() > kEPSILON) {
            c1.normalize();
            setColumn(p.orientation, 1, c1);
        }
        _sVector3d a = column(p.orientation, 1).cross(n);
        if (a.lengthSquared() > kEPSILON) {
            a.normalize();
            setColumn(p.orientation, 0, a);
        }
        p.orientation.setTranslation({});
    }
}

// Shades by how far a corner normal faces against direction, which chain passes as the view
// direction and not the light's. Facing away gives the dimmed shaded colour; otherwise s sets the
// blend weight, so 0.5 gives 127. Unit vectors keep s at 1 or less and the weight within a byte.
uint32_t cWaysideParticles::getColor(const _sVector3d& normal, const _sVector3d& direction,
                                     uint32_t lit, uint32_t shaded)
{
    const float s = -direction.dot(normal);
    if (s >= 0.0f)
        return blendColor(lit, shaded, truncByteWrap(s * 255.0f));
    return dimColor(shaded);
}

void cWaysideParticles::chain(const _sCamera& c, const _sVector3d& L, const _sViewport&, bool)
{
    camera = c;
    if (particleNumber == 0) {
        validVertexNumber = 0;
        return;
    }
    const _sVector3d E = camera.vEye;
    const _sVector3d D = viewDirection(camera);
    sPCTVertex* out = strip.getVertexArray();
    uint32_t n = 0;
    constexpr float k = 0.57735026f;
    for (const sParticle& p : particles) {
        // Particles nearer than the near distance, or behind the eye, are left out of the strip
        // but stay alive.
        if (!p.alive || !((p.position - E).dot(D) >= camera.fNear))
            continue;
        const _sVector3d c0 = column(p.orientation, 0), c1 = column(p.orientation, 1),
                         c2 = column(p.orientation, 2);
        // Picks the side of the quad that faces the light, so a particle lying upside down is lit
        // like an upright one.
        const _sVector3d nf = -L.dot(c2) >= 0.0f ? c2 : -c2;
        const float w = p.halfWidth, l = p.halfLength;
        // The lift raises just this corner off the plane of the other three, which bends the quad;
        // its normal is therefore worked out on its own.
        const _sVector3d o0 = c0 * -w + c1 * l + c2 * p.lift;
        _sVector3d n0 = o0 + nf;
        const float n0l = n0.lengthSquared();
        if (n0l > 0.0f)
            n0 *= 1.0f / std::sqrt(n0l);
        const _sVector3d corners[4] = {p.position + o0, p.position - c0 * w - c1 * l,
                                       p.position + c0 * w + c1 * l, p.position + c0 * w - c1 * l};
        // Three perpendicular unit vectors add up to a length of the square root of 3, and k
        // brings the sum back to 1. The corner normals lean outwards, so the shade varies across
        // the quad.
        const _sVector3d normals[4] = {n0, (-c0 - c1 + nf) * k, (c0 + c1 + nf) * k,
                                       (c0 - c1 + nf) * k};
        // Follows the corner order above: corners 0 and 1 share the -w side and uvMin[0], corners
        // 0 and 2 the +l side and uvMin[1].
        const float us[4] = {p.uvMin[0], p.uvMin[0], p.uvMax[0], p.uvMax[0]};
        const float vs[4] = {p.uvMin[1], p.uvMax[1], p.uvMin[1], p.uvMax[1]};
        sPCTVertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = {corners[i].x, corners[i].y,
                       corners[i].z, getColor(normals[i], D, p.litColour, p.shadedColour),
                       us[i],        vs[i]};
        n = cPCTStrip::appendQuad(out, n, quad);
    }
    validVertexNumber = n;
}
