/*
 * Keeps a list of triangles and answers whether a particle's step passes through one of them. The
 * corners go through updatePlane, which derives the normal, distance and edge data that isOnPlane
 * and findHit read, so a corner written without it leaves those stale. The setters work on a copy
 * and store it only once updatePlane accepts it, so a refusal leaves the old triangle usable.
 */
#include "ui/race/particles/cPlanes.h"

#include <cmath>

#include "core/nuvoset/Platform.h"
#include "render/cRenderer.h"

using _sSerial::_sVector3d;

namespace {

bool finite(const _sVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

_sVector3d& corner(cPlanes::sPlane& p, uint32_t k)
{
    return k == 0 ? p.point0 : (k == 1 ? p.point1 : p.point2);
}

} // namespace

void cPlanes::initialize(uint32_t n)
{
    planes.clear();
    sPlane p{};
    p.point0 = {0.0f, 0.0f, 0.0f};
    p.point1 = {0.0f, 0.0f, 1.0f};
    p.point2 = {1.0f, 0.0f, 0.0f};
    updatePlane(p);
    planes.assign(n, p);
}

bool cPlanes::validPlane(uint32_t i, const char* what) const
{
    if (i < planes.size())
        return true;
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "cPlanes::%s: plane %u of %u", what, unsigned(i),
                              unsigned(planes.size()));
    return false;
}

bool cPlanes::setPlane(uint32_t i, const _sVector3d& a, const _sVector3d& b, const _sVector3d& c)
{
    if (!validPlane(i, "setPlane"))
        return false;
    sPlane p = planes[i];
    p.point0 = a;
    p.point1 = b;
    p.point2 = c;
    if (!updatePlane(p))
        return false;
    planes[i] = p;
    return true;
}

// Each call must leave a valid triangle by itself: moving a plane corner by corner is refused at a
// step where the three corners line up, which setPlane avoids by taking all three at once.
bool cPlanes::setPoint(uint32_t i, uint32_t k, const _sVector3d& v)
{
    if (!validPlane(i, "setPoint"))
        return false;
    if (k > 2) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "cPlanes::setPoint: corner %u", unsigned(k));
        return false;
    }
    sPlane p = planes[i];
    corner(p, k) = v;
    if (!updatePlane(p))
        return false;
    planes[i] = p;
    return true;
}

bool cPlanes::updatePlane(sPlane& p)
{
    // The corner order sets the facing: (0,0,0), (0,0,1), (1,0,0) gives (0,0,-1) x (-1,0,0) =
    // (0,1,0), and swapping two corners flips it.
    _sVector3d n = (p.point0 - p.point1).cross(p.point0 - p.point2);
    const float l2 = n.lengthSquared();
    // Collinear or non-finite corners have no unit normal: the collision test would read NaN.
    if (!(l2 > 0.0f) || !std::isfinite(l2) || !finite(p.point0) || !finite(p.point1)
        || !finite(p.point2))
        return false;
    n *= 1.0f / std::sqrt(l2);
    p.normal = n;
    p.distance = -n.dot(p.point0);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Dropping the normal's largest axis keeps the projected triangle from collapsing to a line; a
    // normal of (0.6, 0.8, 0) drops y.
    if (ay > ax)
        p.axisMask = ay < az ? _sVector3d{1.0f, 1.0f, 0.0f} : _sVector3d{1.0f, 0.0f, 1.0f};
    else
        p.axisMask = az > ax ? _sVector3d{1.0f, 1.0f, 0.0f} : _sVector3d{0.0f, 1.0f, 1.0f};
    const _sVector3d a = _sVector3d{1.0f, 1.0f, 1.0f} - p.axisMask;
    const auto unit = [](const _sVector3d& v) {
        const float l = v.lengthSquared();
        return l > 0.0f ? v * (1.0f / std::sqrt(l)) : v;
    };
    p.edgeNormal0 = unit(a.cross(p.point1 - p.point0));
    p.edgeNormal1 = unit(a.cross(p.point2 - p.point1));
    p.edgeNormal2 = unit(a.cross(p.point0 - p.point2));
    // The third corner's offset from each edge records which side is inside, so the test works for
    // either corner order.
    p.edgeSide0 = p.edgeNormal0.dot(p.point2 - p.point0);
    p.edgeSide1 = p.edgeNormal1.dot(p.point0 - p.point1);
    p.edgeSide2 = p.edgeNormal2.dot(p.point1 - p.point2);
    return true;
}

// Points on an edge count as inside. With the default triangle (0.25, 5, 0.25) passes, since y is
// ignored, while (-0.1, 0, 0.5) fails at the first edge with -0.1 * 1.
bool cPlanes::isOnPlane(const sPlane& p, const _sVector3d& v)
{
    return (v - p.point0).dot(p.edgeNormal0) * p.edgeSide0 >= 0.0f
           && (v - p.point1).dot(p.edgeNormal1) * p.edgeSide1 >= 0.0f
           && (v - p.point2).dot(p.edgeNormal2) * p.edgeSide2 >= 0.0f;
}

bool cPlanes::isOnPlane(uint32_t i, const _sVector3d& v) const
{
    return validPlane(i, "isOnPlane") && isOnPlane(planes[i], v);
}

void cPlanes::clone(const cPlanes& other)
{
    // Plain records: the vector's own copy moves them as one block, into the room already held
    // when the sizes match (the per-frame case).
    if (&other != this)
        planes = other.planes;
}

_sVector3d cPlanes::getNormal(uint32_t i) const
{
    // A refused index reads as the floor y = 0, together with getDistance's 0.
    return validPlane(i, "getNormal") ? planes[i].normal : _sVector3d{0.0f, 1.0f, 0.0f};
}

float cPlanes::getDistance(uint32_t i) const
{
    return validPlane(i, "getDistance") ? planes[i].distance : 0.0f;
}

_sVector3d cPlanes::getPoint(uint32_t i, uint32_t k) const
{
    if (!validPlane(i, "getPoint") || k > 2)
        return {};
    return k == 0 ? planes[i].point0 : (k == 1 ? planes[i].point1 : planes[i].point2);
}

void cPlanes::draw() const
{
    cRenderer* r = cRenderer::_pInstance;
    if (r == nullptr)
        return;
    for (const sPlane& p : planes) {
        r->drawVector(p.point0, p.point1, nullptr, false);
        r->drawVector(p.point1, p.point2, nullptr, false);
        r->drawVector(p.point2, p.point0, nullptr, false);
        const _sVector3d c = (p.point0 + p.point1 + p.point2) * (1.0f / 3.0f);
        r->drawVector(c, c + p.normal * 0.4f, nullptr, true);
    }
}

// Returns the lowest index that is hit, not the nearest along the step, and leaves hOld and hNew
// unwritten on -1.
int32_t cPlanes::findHit(const _sVector3d& from, const _sVector3d& to, float& hOld,
                         float& hNew) const
{
    for (size_t i = 0; i < planes.size(); ++i) {
        const sPlane& p = planes[i];
        const float a = -(p.normal.dot(from) + p.distance);
        const float b = -(p.normal.dot(to) + p.distance);
        // Heights are negative on the normal's side: y going from 1 to -0.5 over the default
        // triangle gives a = -1, b = 0.5. An end exactly on the plane gives 0 and is no hit; NaN
        // is skipped too.
        if (!(a * b < 0.0f))
            continue;
        // Adding normal * b moves the step's end along the normal back onto the plane, and that
        // point is tested against the edges.
        if (!isOnPlane(p, to + p.normal * b))
            continue;
        hOld = a;
        hNew = b;
        return int32_t(i);
    }
    return -1;
}
