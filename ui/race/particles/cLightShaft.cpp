/*
 * Projects successive positions of a light to the screen, strings them into a ribbon and lets that
 * ribbon fade. appendPoint() moves or adds the newest dynamic point, ribs the newest segment and,
 * at a sharp turn, calls fix() to copy the older points into the static store before they leave
 * the ring. cut() ends a trail through the same fix(), while update() fades both stores and prunes
 * spent points. cTailLight pairs one shaft with a primitive; its initialize() must run first,
 * since until then the ring has no capacity and there is no primitive to draw.
 */
#include "ui/race/particles/cLightShaft.h"

#include <cmath>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "ui/race/particles/cPCTStrip.h"
#include "ui/race/particles/ParticleMath.h"
#include "ui/race/particles/iParticles.h"

using _sSerial::_sVector3d;
using particle_math::kEPSILON;

namespace {

uint32_t shaftAlpha(uint32_t colour)
{
    return colour >> 24;
}

// Takes one fading step off a colour's alpha byte when it has that much left.
bool fadeStep(uint32_t& colour)
{
    if (shaftAlpha(colour) < cLightShaft::kFADE_STEP)
        return false;
    // Alpha is at least 6 here and the low 24 bits of the subtrahend are zero, so nothing borrows
    // or wraps: 0x80FFFFFF becomes 0x7AFFFFFF.
    colour -= cLightShaft::kFADE_STEP << 24;
    return true;
}

_sVector3d ribCentre(const _sVector3d& a, const _sVector3d& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

} // namespace

// ---- cDynamicPoints ----

void cLightShaft::cDynamicPoints::initialize(uint32_t n)
{
    points.assign(n, sPoint{});
    maxPointNumber = n;
    pointNumber = first = 0;
}

// Writes behind the newest point, wrapping round the end of the array: with 16 slots, first at 14
// and 5 points held, the new one lands in slot (14 + 5) % 16 = 3. A full ring refuses the point
// rather than overwriting the oldest, so the caller makes room with remove().
bool cLightShaft::cDynamicPoints::appendPoint(const sPoint& p)
{
    // Also catches a ring of capacity 0, for which the modulo below would divide by zero.
    if (pointNumber >= maxPointNumber)
        return false;
    points[(first + pointNumber) % maxPointNumber] = p;
    ++pointNumber;
    return true;
}

// Drops the n oldest points by moving the ring's start; no point is copied. Asking for more than
// are held removes nothing and returns false.
bool cLightShaft::cDynamicPoints::remove(uint32_t n)
{
    if (n > pointNumber)
        return false;
    if (maxPointNumber != 0)
        first = (first + n) % maxPointNumber;
    pointNumber -= n;
    return true;
}

// The midpoint is two-dimensional: z comes back as 0, so callers that need the depth take it from
// the sides. On a false return out is left untouched.
bool cLightShaft::cDynamicPoints::getCenterPosition(uint32_t i, _sVector3d& out) const
{
    if (i >= pointNumber)
        return false;
    const sPoint& p = getPoint(i);
    out = {(p.sideA.x + p.sideB.x) * 0.5f, (p.sideA.y + p.sideB.y) * 0.5f, 0.0f};
    return true;
}

void cLightShaft::cDynamicPoints::destroy()
{
    points.clear();
    points.shrink_to_fit();
    maxPointNumber = pointNumber = first = 0;
}

// ---- cStaticPoints ----

void cLightShaft::cStaticPoints::initialize(uint32_t n)
{
    points.assign(n, sPoint{});
    maxPointNumber = n;
    pointNumber = 0;
}

bool cLightShaft::cStaticPoints::appendPoint(const sPoint& p)
{
    if (pointNumber >= maxPointNumber)
        return false;
    points[pointNumber++] = p;
    return true;
}

// Frees the oldest strip together with the connector behind it, so the next strip moves to index
// 0. Without a connector the whole store is one strip and is emptied.
bool cLightShaft::cStaticPoints::removeStrip()
{
    if (pointNumber == 0)
        return false;
    uint32_t n = 0;
    while (n < pointNumber && points[n].indexInStrip >= 0)
        ++n;
    if (n == pointNumber) {
        pointNumber = 0;
        return true;
    }
    return removePoints(0, n + 1);
}

// Closes the gap by shifting the later points down, so an index or reference past the gap then
// refers to a different point.
bool cLightShaft::cStaticPoints::removePoints(uint32_t from, uint32_t n)
{
    // The sum is taken in 64 bits because in 32 bits a large from plus n could wrap to a small
    // number and pass the test.
    if (uint64_t(from) + n > pointNumber)
        return false;
    for (uint32_t i = from; i + n < pointNumber; ++i)
        points[i] = points[i + n];
    pointNumber -= n;
    return true;
}

// Counts from i to the end of its strip, not from the strip's start, and includes the closing
// connector if there is one.
uint32_t cLightShaft::cStaticPoints::getPointNumberInStrip(uint32_t i) const
{
    if (i >= pointNumber)
        return 0;
    uint32_t n = 0;
    for (uint32_t k = i; k < pointNumber; ++k) {
        ++n;
        if (points[k].indexInStrip < 0)
            break;
    }
    return n;
}

void cLightShaft::cStaticPoints::destroy()
{
    points.clear();
    points.shrink_to_fit();
    maxPointNumber = pointNumber = 0;
}

// ---- cLightShaft ----

void cLightShaft::initialize(uint32_t dynamicCount, uint32_t staticCount, float start, float end)
{
    uStart = start;
    uEnd = end;
    dynamicPoints.initialize(dynamicCount);
    staticPoints.initialize(staticCount);
}

void cLightShaft::destroy()
{
    dynamicPoints.destroy();
    staticPoints.destroy();
}

void cLightShaft::clearPoints()
{
    dynamicPoints.clear();
    staticPoints.clear();
}

// The newest point slides along with the light until a new one is warranted, so slow, straight
// motion doesn't use up the ring. Distances are in pixels with x scaled by aspect. The steps
// depend on their order: place the point, rib the newest segment, spread u, then test the turn on
// the finished points.
void cLightShaft::appendPoint(const _sVector3d& position, uint32_t colour, float halfWidth,
                              float depthBlend, float minSegmentSquared,
                              const _sSerial::_sMatrix44& VP, const _sSerial::_sMatrix44& P,
                              float aspect, const _sViewport& viewport)
{
    _sVector3d s;
    iParticles::getScreenPosition(position, depthBlend, VP, P, float(viewport.width),
                                  float(viewport.height), s);
    // Both sides start at the centre; the point gets its width only when a segment gives it a
    // direction.
    const cDynamicPoints::sPoint fresh{colour, s, s, uStart, halfWidth};
    cDynamicPoints& dyn = dynamicPoints;
    if (dyn.getPointNumber() == 0) {
        dyn.appendPoint(fresh);
        return;
    }
    uint32_t k = dyn.getPointNumber();
    _sVector3d last;
    dyn.getCenterPosition(k - 1, last);
    const float dx = (last.x - s.x) * aspect, dy = last.y - s.y;
    const float t = dx * dx + dy * dy;
    // Less than a pixel (or not a number): nothing changes.
    if (!(t > kEPSILON) || std::sqrt(t) < 1.0f)
        return;

    bool startNew = k == 1;
    if (!startNew) {
        // The light moved further in this one call than the minimum allows; a limit of 400 means
        // more than 20 pixels.
        startNew = minSegmentSquared < t;
        if (k == 2 && shaftAlpha(dyn.getPoint(0).colour) < 128)
            startNew = true;
        _sVector3d prev;
        dyn.getCenterPosition(k - 2, prev);
        const float ex = (prev.x - last.x) * aspect, ey = prev.y - last.y;
        // The cross product divided by the length of the new step is the distance of the point
        // before last from the line of that step. Comparing squares with 256 t therefore asks
        // whether it is more than 16 pixels off, in which case sliding the newest point would
        // flatten a visible bend.
        const float c = dx * ey - dy * ex;
        if (c * c > 256.0f * t)
            startNew = true;
    }
    // The whole live trail takes the depth of the newest position.
    for (uint32_t i = 0; i < k; ++i) {
        dyn.getPoint(i).sideA.z = s.z;
        dyn.getPoint(i).sideB.z = s.z;
    }
    if (startNew) {
        // appendPoint() refuses when the ring is full, so the oldest point has to go first.
        if (k == dyn.getMaxPointNumber())
            dyn.remove(1);
        dyn.appendPoint(fresh);
    } else {
        dyn.getPoint(k - 1) = fresh;
    }
    k = dyn.getPointNumber();

    // Rib the two newest points across the segment between them.
    if (k >= 2) {
        cDynamicPoints::sPoint& second = dyn.getPoint(k - 2);
        cDynamicPoints::sPoint& newest = dyn.getPoint(k - 1);
        _sVector3d q;
        dyn.getCenterPosition(k - 2, q);
        const float fx = (q.x - s.x) * aspect, fy = q.y - s.y;
        const float f2 = fx * fx + fy * fy;
        if (f2 > kEPSILON) {
            const float l = std::sqrt(f2);
            // The segment direction turned by a right angle gives the rib's direction.
            float nx = fy / l, ny = -fx / l;
            // Keeps side A on the side where the neighbour already has it; otherwise the ribbon
            // would cross over itself between the two ribs. A neighbour without width gives 0 and
            // leaves the normal alone.
            if ((second.sideB.x - second.sideA.x) * nx + (second.sideB.y - second.sideA.y) * ny
                < 0.0f) {
                nx = -nx;
                ny = -ny;
            }
            newest.sideA = {s.x - halfWidth * nx, s.y - halfWidth * ny, s.z};
            newest.sideB = {s.x + halfWidth * nx, s.y + halfWidth * ny, s.z};
            const float cz = (second.sideA.z + second.sideB.z) * 0.5f;
            const float w = second.halfWidth;
            second.sideA = {q.x - w * nx, q.y - w * ny, cz};
            second.sideB = {q.x + w * nx, q.y + w * ny, cz};
        }
    }
    // u runs evenly by index from the oldest point to the newest, whatever the segment lengths:
    // five points over 0 to 1 get 0, 0.25, 0.5, 0.75 and 1.
    for (uint32_t i = 0; i < k; ++i)
        dyn.getPoint(i).u = k > 1 ? uStart + float(i) * (uEnd - uStart) / float(k - 1) : uStart;
    if (k < 3)
        return;

    // The turn at the second newest point.
    _sVector3d p1, p2, p3;
    dyn.getCenterPosition(k - 1, p1);
    dyn.getCenterPosition(k - 2, p2);
    dyn.getCenterPosition(k - 3, p3);
    const float ax = (p3.x - p2.x) * aspect, ay = p3.y - p2.y;
    const float bx = (p1.x - p2.x) * aspect, by = p1.y - p2.y;
    const float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    if (!(a2 > kEPSILON) || !(b2 > kEPSILON))
        return;
    const float al = std::sqrt(a2), bl = std::sqrt(b2);
    const float ahx = ax / al, ahy = ay / al;
    // Both vectors point away from p2, hence the minus sign: straight on gives 1, a right angle 0
    // and a full reversal -1. The limit of 0.6 is a turn of about 53 degrees. A position appended
    // with alpha 0 breaks the trail even when it runs straight.
    const float cosine = -(ahx * bx / bl + ahy * by / bl);
    if (cosine >= 0.6f && shaftAlpha(colour) != 0)
        return;

    // Break the trail at p2: freeze all but the newest, keep p2 and p1 as the new head.
    fix(dyn, staticPoints, k - 1);
    // Must follow fix(), which reads these points. p2 was copied and also stays, so the frozen
    // strip and the new head meet at the corner.
    dyn.remove(k - 2);
    // Both remaining ribs are set square to the outgoing segment, as p2's old rib belonged to the
    // bend.
    const float mx = by / bl, my = -bx / bl;
    cDynamicPoints::sPoint& q2 = dyn.getPoint(0);
    cDynamicPoints::sPoint& q1 = dyn.getPoint(1);
    q2.sideA = {p2.x - q2.halfWidth * mx, p2.y - q2.halfWidth * my, q2.sideA.z};
    q2.sideB = {p2.x + q2.halfWidth * mx, p2.y + q2.halfWidth * my, q2.sideB.z};
    q2.u = uStart;
    q1.sideA = {p1.x - q1.halfWidth * mx, p1.y - q1.halfWidth * my, q1.sideA.z};
    q1.sideB = {p1.x + q1.halfWidth * mx, p1.y + q1.halfWidth * my, q1.sideB.z};
    q1.u = uEnd;

    // Square off the frozen strip's end along the incoming direction.
    cStaticPoints& st = staticPoints;
    const uint32_t n = st.getPointNumber();
    if (n < 2)
        return;
    const cStaticPoints::sPoint& before = st.getPoint(n - 2);
    const _sVector3d rib = before.sideB - before.sideA;
    const float r2 = rib.lengthSquared();
    if (!(r2 > kEPSILON))
        return;
    const _sVector3d r = rib * (1.0f / std::sqrt(r2));
    const float w = q2.halfWidth;
    cStaticPoints::sPoint& end = st.getPoint(n - 1);
    const _sVector3d c = ribCentre(end.sideA, end.sideB);
    // Pushes the end half a width past the corner, since ah points backwards along the strip. For
    // a strip running right with w = 4 and r = (0, 1), ah is (-1, 0) and the sides land at (c.x +
    // 4, c.y - 4) and (c.x + 4, c.y + 4).
    end.sideA.x = c.x - w * r.x - w * ahx;
    end.sideA.y = c.y - w * r.y - w * ahy;
    end.sideB.x = c.x + w * r.x - w * ahx;
    end.sideB.y = c.y + w * r.y - w * ahy;
    end.u = uEnd;
}

// Copies the n oldest dynamic points to the end of the static store as one strip and leaves the
// ring as it is; the caller removes them. Old strips are given up to make room, but a strip that
// could not fit is refused before any is lost.
bool cLightShaft::fix(cDynamicPoints& dyn, cStaticPoints& st, uint32_t n)
{
    if (n <= 1 || dyn.getPointNumber() < n)
        return false;
    // Evaluated afresh on each pass, because the connector is no longer needed once the store is
    // empty. With room for 32, 30 held and 5 to add, 30 + 6 is too many; dropping a strip of 10
    // and its connector leaves 19, and 25 fits.
    const auto needed = [&] { return n + (st.getPointNumber() != 0 ? 1u : 0u); };
    if (needed() > st.getMaxPointNumber())
        return false;
    while (st.getPointNumber() + needed() > st.getMaxPointNumber())
        if (!st.removeStrip())
            break;
    const uint32_t count = st.getPointNumber();
    if (count >= 2) {
        cStaticPoints::sPoint& last = st.getPoint(count - 1);
        if (last.indexInStrip < 0) {
            // The strip that followed this connector has faded away, so the connector is re-aimed
            // at the new strip instead of adding a second one.
            last.sideA = st.getPoint(count - 2).sideB;
            last.sideB = dyn.getPoint(0).sideA;
        } else {
            // Runs from the old strip's last side B to the new strip's first side A. Written out
            // as A, B pairs in a triangle strip, both vertices repeat a neighbour, and the
            // triangles between the strips have no area.
            st.appendPoint({last.sideB, dyn.getPoint(0).sideA, 0u, 0.0f, -1});
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const cDynamicPoints::sPoint& p = dyn.getPoint(i);
        if (!st.appendPoint({p.sideA, p.sideB, p.colour, p.u, int32_t(i)}))
            break;
    }
    return true;
}

void cLightShaft::cut(float)
{
    const uint32_t k = dynamicPoints.getPointNumber();
    // A trail of one or two points is dropped, not frozen.
    if (k > 2)
        fix(dynamicPoints, staticPoints, k);
    dynamicPoints.clear();
}

void cLightShaft::update()
{
    cDynamicPoints& dyn = dynamicPoints;
    for (uint32_t i = 0; i < dyn.getPointNumber(); ++i)
        fadeStep(dyn.getPoint(i).colour);
    // At most one live point goes per step, from the old end.
    if (dyn.getPointNumber() != 0 && shaftAlpha(dyn.getPoint(0).colour) < kFADE_STEP)
        dyn.remove(1);
    updateStatic();
}

// One pass that fades strip points and removes spent ones from the ends of their strips. After a
// removal i stays put, because the point that moved into its place has not been handled yet. A
// spent point in the middle of a strip stays until an end reaches it.
void cLightShaft::updateStatic()
{
    cStaticPoints& st = staticPoints;
    uint32_t i = 0;
    while (i < st.getPointNumber()) {
        cStaticPoints::sPoint& p = st.getPoint(i);
        if (p.indexInStrip < 0) {
            // A connector with no strip before it joins nothing.
            if (i == 0) {
                st.removePoints(0, 1);
                continue;
            }
            ++i;
            continue;
        }
        if (fadeStep(p.colour)) {
            ++i;
            continue;
        }
        const uint32_t n = st.getPointNumber();
        const bool nextIsConnector = i + 1 < n && st.getPoint(i + 1).indexInStrip < 0;
        if (p.indexInStrip == 0) {
            st.removePoints(i, 1);
            const uint32_t left = st.getPointNumber();
            // A single point is left before the connector; it spans no ribbon, so both go.
            if (i + 1 < left && st.getPoint(i).indexInStrip >= 0
                && st.getPoint(i + 1).indexInStrip < 0) {
                st.removePoints(i, 2);
                continue;
            }
            // Renumber what is left of the strip and spread its u again.
            uint32_t end = i;
            while (end < left && st.getPoint(end).indexInStrip >= 0)
                ++end;
            const uint32_t m = end - i;
            for (uint32_t k = 0; k < m; ++k) {
                cStaticPoints::sPoint& q = st.getPoint(i + k);
                // The new first point must carry index 0, or it would not be recognised as the
                // strip's start when it runs out.
                q.indexInStrip = int32_t(k);
                q.u = m > 1 ? uStart + float(k) * (uEnd - uStart) / float(m - 1) : uStart;
            }
            continue;
        }
        if (nextIsConnector && p.indexInStrip >= 2) {
            st.removePoints(i, 1);
            // The connector has moved into slot i and must start from the strip's new last point.
            st.getPoint(i).sideA = st.getPoint(i - 1).sideB;
            continue;
        }
        if (i + 1 == n) {
            // The last two points of the store go together, as one alone has no segment.
            if (p.indexInStrip == 1 && i >= 1)
                st.removePoints(i - 1, 2);
            else
                st.removePoints(i, 1);
            break;
        }
        ++i;
    }
}

void cLightShaft::drawRib() const
{
    cRenderer* r = cRenderer::_pInstance;
    _sSceneManager* m = _sSceneManager::get(12);
    const _sCamera* camera = m != nullptr ? m->getAttachedCamera() : nullptr;
    if (r == nullptr || camera == nullptr)
        return;
    _sViewport vp;
    m->getViewport(&vp);
    if (vp.width == 0 || vp.height == 0)
        return;
    _sSerial::_sMatrix44 vpm, inv;
    vpm.setMul(camera->mProjection, camera->mView);
    inv.setInverse44(vpm);
    const auto world = [&](const _sVector3d& s) {
        // Undoes the viewport mapping: pixels 0 to width become -1 to 1, y is flipped and depth 0
        // to 1 becomes -1 to 1. On a viewport 800 wide, x = 400 gives 0.
        const _sSerial::_sVector4d ndc{2.0f * s.x / float(vp.width) - 1.0f,
                                       1.0f - 2.0f * s.y / float(vp.height), s.z * 2.0f - 1.0f,
                                       1.0f};
        const _sSerial::_sVector4d w = inv.transform(ndc);
        return w.w != 0.0f ? _sVector3d{w.x / w.w, w.y / w.w, w.z / w.w} : _sVector3d{};
    };
    static const uint32_t kColours[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                         0xFFFF00FFu};
    for (uint32_t i = 0; i < dynamicPoints.getPointNumber(); ++i) {
        const _sSerial::_sColor8 c(kColours[i % 5]);
        r->drawVector(world(dynamicPoints.getPoint(i).sideA),
                      world(dynamicPoints.getPoint(i).sideB), &c, false);
    }
    for (uint32_t i = 0; i < staticPoints.getPointNumber(); ++i) {
        const _sSerial::_sColor8 c(kColours[i % 5]);
        r->drawVector(world(staticPoints.getPoint(i).sideA), world(staticPoints.getPoint(i).sideB),
                      &c, false);
    }
}

// ---- cTailLight ----

void cTailLight::initialize(_sSerial::_sTexture* texture)
{
    // Releases the state and primitive of an earlier call, so initialising again does not leak
    // them.
    destroy();
    const cPrimitiveShaderPreset* preset = cRenderer::primitiveShaderPreset();
    state = preset != nullptr ? preset->createClonedState(6) : nullptr;
    primitive = new _sPrimitive();
    _sAttribute& a = primitive->attribute;
    a.pState = state;
    a.pTexture = texture;
    a.isAlphaBlend = true;
    a.BlendMode = _sAttribute::kBLEND_ADD;
    a.scDepthBias = 15;
    // The shaft's points are already in viewport pixels, so no camera transform may be applied
    // again.
    a.ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
    a.Color = _sSerial::_sColor8(0xFFFFFFFFu);
    a.ulCullMode = _sAttribute::kCULL_NONE;
    a.ulVertexFormat = cPCTStrip::kVERTEX_FORMAT;
    shaft.initialize(16, 32, 0.0f, 1.0f);
}

void cTailLight::appendVertex(const _sVector3d& position, uint32_t colour, float halfWidth,
                              uint32_t sceneManagerId)
{
    _sSceneManager* m = _sSceneManager::get(sceneManagerId);
    const _sCamera* camera = m != nullptr ? m->getAttachedCamera() : nullptr;
    if (camera == nullptr)
        return;
    _sViewport vp;
    m->getViewport(&vp);
    _sSerial::_sMatrix44 vpm;
    vpm.setMul(camera->mProjection, camera->mView);
    shaft.appendPoint(position, colour, halfWidth, -0.1f, 400.0f, vpm, camera->mProjection,
                      camera->fAspect, vp);
}

// Builds the vertices anew on each call. Fewer than two points form no segment, and nothing is
// queued unless the manager is collecting packets.
void cTailLight::draw(uint32_t sceneManagerId)
{
    const cLightShaft::cDynamicPoints& dyn = shaft.getDynamicPoints();
    const uint32_t n = dyn.getPointNumber();
    _sSceneManager* m = _sSceneManager::get(sceneManagerId);
    if (n < 2 || primitive == nullptr || m == nullptr || !m->isBeginPacketList())
        return;
    primitive->terminate();
    if (!primitive->setup(cPCTStrip::kTRIANGLE_STRIP, cPCTStrip::kVERTEX_FORMAT, 2 * n))
        return;
    auto* out = static_cast<sPCTVertex*>(primitive->getVertexList());
    for (uint32_t i = 0; i < n; ++i) {
        const cLightShaft::cDynamicPoints::sPoint& p = dyn.getPoint(i);
        // The oldest rib borrows its neighbour's colour, so the first segment has one even alpha
        // along its length.
        const uint32_t colour = i == 0 ? dyn.getPoint(1).colour : p.colour;
        out[2 * i] = {p.sideA.x, p.sideA.y, p.sideA.z, colour, p.u, 0.0f};
        out[2 * i + 1] = {p.sideB.x, p.sideB.y, p.sideB.z, colour, p.u, 1.0f};
    }
    m->addPrimitive(primitive);
}

void cTailLight::destroy()
{
    // The clone goes back to the preset that made it; with no preset available the pointer is only
    // dropped. Clearing both pointers lets the destructor run after an explicit destroy().
    if (state != nullptr) {
        if (const cPrimitiveShaderPreset* preset = cRenderer::primitiveShaderPreset())
            preset->destroyClonedState(state);
        state = nullptr;
    }
    delete primitive;
    primitive = nullptr;
    shaft.destroy();
}
