/*
 * Turns a stream of wheel positions into textured ribbons on the ground. appendPoint grows a live
 * ribbon and, when it fills up, turns sharply or fades out, hands it to fix, which copies it into
 * a static strip; draw then has buildVertices write the visible ribbons of both kinds into one
 * vertex array. In both kinds a count of zero means an empty slot, whatever the other fields hold.
 * initialize must run before draw can show anything, and update advances the ages by which fix
 * chooses a strip to reuse.
 */
#include "ui/race/particles/cBlackMark.h"

#include <cmath>
#include <cstring>

#include "engine/database/sState.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "ui/race/particles/ParticleMath.h"

using _sSerial::_sVector3d;
using particle_math::kEPSILON;

namespace {

// Points store just their two edges, so the centre is recovered as the average. This also holds
// for a point not yet widened, whose edges coincide.
_sVector3d markMid(const cBlackMark::sMarkPoint& p)
{
    return (p.left + p.right) * 0.5f;
}

bool frustumAccepts(const cBlackMark::sSphere& s, const _sCamera& c)
{
    const _sSerial::_sVector4d v{s.centre.x, s.centre.y, s.centre.z, s.radius};
    return c.isVisible(&v);
}

} // namespace

cBlackMark::cBlackMark()
{
    std::memset(dynamicMarks, 0, sizeof dynamicMarks);
    std::memset(staticMarks, 0, sizeof staticMarks);
}

void cBlackMark::initialize(_sSerial::_sTexture* texture)
{
    destroy();
    std::memset(dynamicMarks, 0, sizeof dynamicMarks);
    std::memset(staticMarks, 0, sizeof staticMarks);
    strip.intialize(texture, kVERTICES);
    _sAttribute* a = strip.getAttribute();
    state = a != nullptr ? a->pState : nullptr;
    if (state != nullptr) {
        // Pulled toward the camera so the marks win over the road they lie on.
        state->depthBias = 1;
        state->depthBiasRate = 72.266f;
        state->depthBiasSlope = 15.625f;
    }
    if (a != nullptr) {
        a->ulMatrixMode = _sAttribute::kMATRIX_CAMERA;
        a->isAlphaBlend = true;
        a->isPunchThrough = false;
        a->BlendMode = _sAttribute::kBLEND_ALPHA;
    }
}

void cBlackMark::destroy()
{
    strip.destroy();
    state = nullptr;
}

void cBlackMark::update()
{
    // Empty slots age too, which does no harm because fix zeroes the age when it fills one.
    // Joining a ribbon to a used strip leaves the age alone, so it counts from the strip's first
    // ribbon.
    for (sStaticMark& s : staticMarks)
        ++s.age;
}

// Grows s to the smallest sphere holding both. With radius 1 at x = 0 and radius 1 at x = 4, d is
// 4 and t is 0.5, giving centre 2 and radius 3, which spans -1 to 5.
void cBlackMark::expandSphere(sSphere& s, const sSphere& a)
{
    const float d = (a.centre - s.centre).length();
    if (a.radius > d + s.radius) {
        s = a;
        return;
    }
    if (s.radius > d + a.radius)
        return;
    if (d > 0.0f) {
        const float t = (d - s.radius + a.radius) * 0.5f / d;
        s.centre = s.centre * (1.0f - t) + a.centre * t;
        s.radius = (d + a.radius + s.radius) * 0.5f;
    } else if (a.radius > s.radius) {
        s.radius = a.radius;
    }
}

// Accepts everything without a camera. Otherwise the sphere's surface must come within 70 units of
// the centre of the near plane before the frustum is tested, so a radius of 2 passes up to 72
// units away.
bool cBlackMark::isVisible(const sSphere& s, const _sCamera* camera)
{
    if (camera == nullptr)
        return true;
    const _sVector3d ref = camera->vEye + particle_math::viewDirection(*camera) * camera->fNear;
    const float d2 = (s.centre - ref).lengthSquared();
    const bool near = s.radius * s.radius > d2 || d2 < (s.radius + 70.0f) * (s.radius + 70.0f);
    return near && frustumAccepts(s, *camera);
}

// Widens the newest segment by offsetting its two points sideways in the horizontal plane; older
// ribs keep their edges. A segment along +x with h = 0.15 gives o = (0, 0, -0.15), so left lies at
// z + 0.15 and right at z - 0.15.
void cBlackMark::updateRib(sDynamicMark& R, float h)
{
    const uint32_t n = R.count;
    if (n < 2)
        return;
    const _sVector3d a = markMid(R.points[n - 2]), b = markMid(R.points[n - 1]);
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float l = std::sqrt(dx * dx + dz * dz);
    // A purely vertical segment has no sideways direction, and dividing by its zero length would
    // spoil the edges.
    if (!(l > 0.0f))
        return;
    _sVector3d o{h * dz / l, 0.0f, -h * dx / l};
    // The sideways vector is compared with the rib before the segment and flipped if it points the
    // other way; otherwise left and right would swap and the strip would cross itself.
    if (n >= 3) {
        const sMarkPoint& ref = R.points[n - 3];
        if (o.dot(ref.right - ref.left) < 0.0f)
            o = -o;
    }
    const uint32_t from = n == 2 ? 0 : n - 2;
    for (uint32_t i = from; i < n; ++i) {
        const _sVector3d m = markMid(R.points[i]);
        R.points[i].left = m - o;
        R.points[i].right = m + o;
    }
}

void cBlackMark::appendPoint(uint32_t ribbon, const _sVector3d& p, float s, const _sCamera* camera)
{
    sDynamicMark& R = dynamicMarks[ribbon & 7];
    // Points that are not numbers would poison the ribbon's sphere and every strip it joins.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(s))
        return;
    // A full ribbon is stored and continued from a copy of its last point, which keeps its edges,
    // alpha and v, so the mark and its texture run on without a gap.
    if (R.count == kDYNAMIC_POINTS) {
        const sMarkPoint last = R.points[kDYNAMIC_POINTS - 1];
        fix(R, camera);
        R.points[0] = last;
        R.sphere = {p, kHALF_WIDTH};
        R.count = 1;
    }
    if (s < kEPSILON && R.count == 0)
        return;
    uint32_t at = R.count;
    if (R.count == 0) {
        R.sphere = {p, kHALF_WIDTH};
    } else {
        const sMarkPoint& last = R.points[R.count - 1];
        _sVector3d dir = p - markMid(last);
        const float l2 = dir.lengthSquared();
        if (!(l2 > 0.0f))
            return;
        dir *= 1.0f / std::sqrt(l2);
        if (R.count == 1) {
            R.direction = dir;
        } else {
            const float c = dir.dot(R.direction);
            // 0.7 is the cosine of about 45.6 degrees. Within that, a new rib is added when p is
            // at least 0.5 from the rib before the head and the turn is at least about 2.2 degrees
            // (sine 0.038). A straight skid therefore just stretches its last segment and uses two
            // points however long it is.
            if (c >= 0.7f) {
                const bool far = (p - markMid(R.points[R.count - 2])).lengthSquared() >= 0.25f;
                if (far && dir.cross(R.direction).lengthSquared() >= 0.0014439999f)
                    R.direction = dir;
                else
                    at = R.count - 1; // the head moves
            } else {
                // A sharp turn ends the ribbon here; a new one starts just behind its end.
                if (!(R.sphere.radius > kMIN_RADIUS)) {
                    // A ribbon this small is dropped together with p, so the next call starts
                    // afresh.
                    R.count = 0;
                    return;
                }
                // Copied before its colour is zeroed, because the old strength decides below
                // whether the new ribbon's first point is accepted. The zeroed alpha lets the old
                // ribbon fade out at the corner.
                const sMarkPoint L = R.points[R.count - 1];
                R.points[R.count - 1].colour = 0;
                fix(R, camera);
                R.count = 0;
                // Both nested calls meet a count of 0 or 1, so neither can reach this branch
                // again.
                appendPoint(ribbon, markMid(L) - dir * kHALF_WIDTH, float(L.colour >> 24) / 255.0f,
                            camera);
                appendPoint(ribbon, p, s, camera);
                return;
            }
        }
        expandSphere(R.sphere, {p, kHALF_WIDTH});
    }
    float v = 0.0f;
    if (at != 0) {
        const sMarkPoint& before = R.points[at - 1];
        // Measured from the rib before, so moving the head recomputes its v instead of adding to
        // it. A segment 0.5 long adds 5 repeats.
        v = kTEXTURE_REPEAT * (markMid(before) - p).length() + before.v;
    }
    // The first point is transparent so that the mark fades in. Without the cap, an alpha of 256
    // would be shifted out of the 32 bits and come out as 0.
    uint32_t alpha = at == 0 ? 0 : particle_math::truncU32(255.0f * s);
    if (alpha > 255)
        alpha = 255;
    // Both edges start at p, so markMid gives back p until updateRib spreads them.
    R.points[at] = {p, p, alpha << 24, v};
    R.count = at + 1;
    if (R.count >= 2)
        updateRib(R, kHALF_WIDTH);
    // Vanishing strength ends the ribbon, after its last point has been stored with that faint
    // alpha.
    if (s < kEPSILON && R.count >= 2) {
        if (R.sphere.radius > kMIN_RADIUS)
            fix(R, camera);
        R.count = 0;
    }
}

// Copies R into a static strip: a nearby one with room, else an empty one, else one that is
// evicted. R itself is left unchanged, so the caller must reset its count.
void cBlackMark::fix(sDynamicMark& R, const _sCamera* camera)
{
    if (R.count == 0)
        return;
    int32_t pick = -1;
    for (uint32_t i = 0; i < kSTATIC_MARKS && pick < 0; ++i) {
        const sStaticMark& s = staticMarks[i];
        // Spheres less than 15 units apart may share a strip. The strip also needs room for the
        // join rib, so a full ribbon of 16 fits a strip holding up to 130 points.
        const float reach = s.sphere.radius + 15.0f + R.sphere.radius;
        if (s.count != 0 && s.count + R.count + 2 <= kSTATIC_POINTS
            && (s.sphere.centre - R.sphere.centre).lengthSquared() < reach * reach)
            pick = int32_t(i);
    }
    for (uint32_t i = 0; i < kSTATIC_MARKS && pick < 0; ++i)
        if (staticMarks[i].count == 0)
            pick = int32_t(i);
    if (pick < 0) {
        uint32_t oldest = 0;
        for (uint32_t i = 1; i < kSTATIC_MARKS; ++i)
            if (staticMarks[i].age >= staticMarks[oldest].age)
                oldest = i;
        if (staticMarks[oldest].age > kEVICT_AGE || camera == nullptr) {
            pick = int32_t(oldest);
        } else {
            // The farthest hidden strip, else the farthest of all.
            float farHidden = -1.0f, farAny = -1.0f;
            int32_t hidden = -1, any = 0;
            for (uint32_t i = 0; i < kSTATIC_MARKS; ++i) {
                const sStaticMark& s = staticMarks[i];
                // Distance to the sphere's surface, taken as 0 when the eye is inside it. The
                // maxima start at -1 so that a distance of 0 can still be chosen.
                float d = (s.sphere.centre - camera->vEye).length() - s.sphere.radius;
                if (!(d > 0.0f))
                    d = 0.0f;
                if (!frustumAccepts(s.sphere, *camera)) {
                    if (d > farHidden) {
                        farHidden = d;
                        hidden = int32_t(i);
                    }
                } else if (d > farAny) {
                    farAny = d;
                    any = int32_t(i);
                }
            }
            pick = hidden >= 0 ? hidden : any;
        }
        staticMarks[pick].count = 0;
    }
    sStaticMark& S = staticMarks[pick];
    if (S.count != 0) {
        // This rib runs from the old strip's last right edge to the new ribbon's first left edge.
        // Each triangle between the two then has a repeated corner and no area, so no mark appears
        // across the gap.
        sMarkPoint join = R.points[0];
        join.left = S.points[S.count - 1].right;
        join.right = R.points[0].left;
        S.points[S.count++] = join;
        expandSphere(S.sphere, R.sphere);
    } else {
        S.sphere = R.sphere;
        S.age = 0;
    }
    for (uint32_t i = 0; i < R.count && S.count < kSTATIC_POINTS; ++i)
        S.points[S.count++] = R.points[i];
}

uint32_t cBlackMark::buildVertices(const _sCamera* camera, sPCTVertex* out) const
{
    uint32_t n = 0;
    const auto run = [&](const sMarkPoint* points, uint32_t count, const sSphere& sphere) {
        if (count == 0 || !isVisible(sphere, camera))
            return;
        // Repeats the last vertex and the next run's first one, hiding the link between runs. In
        // the fullest case the ribbons take 256 vertices, the static strips 3552 and the 19 links
        // 38, in all 3846 of kVERTICES.
        if (n != 0 && n + 2 <= kVERTICES) {
            out[n] = out[n - 1];
            out[n + 1] = {
                points[0].left.x, points[0].left.y, points[0].left.z, points[0].colour, 0.0f,
                points[0].v};
            n += 2;
        }
        for (uint32_t i = 0; i < count && n + 2 <= kVERTICES; ++i) {
            const sMarkPoint& p = points[i];
            out[n++] = {p.left.x, p.left.y, p.left.z, p.colour, 0.0f, p.v};
            out[n++] = {p.right.x, p.right.y, p.right.z, p.colour, 1.0f, p.v};
        }
    };
    for (const sDynamicMark& d : dynamicMarks)
        run(d.points, d.count, d.sphere);
    for (const sStaticMark& s : staticMarks)
        run(s.points, s.count, s.sphere);
    return n;
}

uint32_t cBlackMark::draw(uint32_t sceneManager)
{
    _sSceneManager* frame = _sSceneManager::get(12);
    _sCamera* camera = frame != nullptr ? frame->getAttachedCamera() : nullptr;
    // Must come before buildVertices, whose visibility tests read this frustum.
    if (camera != nullptr)
        camera->updateViewFrustum();
    if (strip.getCapacity() == 0)
        return 0;
    const uint32_t n = buildVertices(camera, strip.getVertexArray());
    if (n == 0)
        return 0;
    strip.flush(n);
    strip.draw(sceneManager);
    return n;
}
