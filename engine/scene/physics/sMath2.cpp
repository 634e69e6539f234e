#include "engine/scene/physics/sMath2.h"

#include <cmath>

#include "engine/scene/math/sMath.h"
#include "engine/scene/physics/IntersectLineSegments.h"
#include "engine/scene/physics/sPhysics.h"

using Vec2 = _sMath2::Vec2;
using Vec3 = _sMath2::Vec3;

namespace {

constexpr float kEps = _sMath::EPSILON;

bool inRange(float t)
{
    return t >= 0.0f && t <= 1.0f;
}

// The edge-sign test. A NaN product fails it.
bool inside(const Vec3& P, const Vec3* const* corners, int count)
{
    Vec3 K[4];
    for (int i = 0; i < count; ++i)
        K[i] = P - *corners[i];
    const Vec3 closing = K[count - 1].cross(K[0]);
    for (int i = 0; i < count - 1; ++i)
        if (!(K[i].cross(K[i + 1]).dot(closing) >= -kEps))
            return false;
    return true;
}

bool inside3(const Vec3& P, const Vec3& V1, const Vec3& V2, const Vec3& V3)
{
    const Vec3* c[3] = {&V1, &V2, &V3};
    return inside(P, c, 3);
}

bool inside4(const Vec3& P, const Vec3& V1, const Vec3& V2, const Vec3& V3, const Vec3& V4)
{
    const Vec3* c[4] = {&V1, &V2, &V3, &V4};
    return inside(P, c, 4);
}

// Where o + d*t meets the plane through q with normal n; false when parallel or, for a
// segment, when t is off [0, 1].
bool hitPlane(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n, bool segment, Vec3& out)
{
    const float den = n.dot(d);
    if (std::fabs(den) < kEps)
        return false;
    const float t = (q - o).dot(n) / den;
    if (segment && !inRange(t))
        return false;
    out = o + d * t;
    return true;
}

// The 2D crossing of two lines with exact compares; false for parallel lines and for two
// vertical ones.
bool crossLines2(const Vec2& o1, const Vec2& d1, const Vec2& o2, const Vec2& d2, Vec2& out)
{
    float x, y;
    if (d1.x != 0.0f) {
        const float m1 = d1.y / d1.x;
        if (d2.x != 0.0f) {
            const float m2 = d2.y / d2.x;
            if (m1 == m2)
                return false;
            x = (o2.y - o1.y + m1 * o1.x - m2 * o2.x) / (m1 - m2);
        } else {
            x = o2.x;
        }
        y = m1 * (x - o1.x) + o1.y;
    } else {
        if (d2.x == 0.0f)
            return false;
        x = o1.x;
        y = (d2.y / d2.x) * (o1.x - o2.x) + o2.y;
    }
    out = {x, y};
    return true;
}

// The parameter of a point of the line along it, from x, else y.
float parameter2(const Vec2& p, const Vec2& o, const Vec2& d)
{
    return d.x != 0.0f ? (p.x - o.x) / d.x : (p.y - o.y) / d.y;
}

// Only a parameter below 0 or above 1 is off the segment. A segment of zero length gives 0/0
// exactly when the crossing is its point, so the NaN counts as on it.
bool offSegment(float s)
{
    return s < 0.0f || s > 1.0f;
}

float component(const Vec3& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

void setComponent(Vec3& v, int i, float value)
{
    (i == 0 ? v.x : i == 1 ? v.y : v.z) = value;
}

bool crossLines3(const Vec3& o1, const Vec3& d1, const Vec3& o2, const Vec3& d2, Vec3& out1,
                 Vec3& out2)
{
    const Vec3 n = d1.cross(d2);
    const float n2 = n.lengthSquared();
    if (std::sqrt(n2) <= kEps)
        return false;
    // Move the second line along n into the plane through o1 that holds both directions.
    const float k = (o2 - o1).dot(n) / n2;
    const Vec3 q2 = o2 - n * k;

    // Cross the two coplanar lines in the first coordinate plane, XY, YZ or ZX, in which both
    // project to proper, non-parallel lines; c is the remaining coordinate.
    static constexpr int kPlanes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    bool found = false;
    for (const auto& plane : kPlanes) {
        const int a = plane[0], b = plane[1], c = plane[2];
        const Vec2 p1{component(o1, a), component(o1, b)};
        const Vec2 e1{component(d1, a), component(d1, b)};
        const Vec2 p2{component(q2, a), component(q2, b)};
        const Vec2 e2{component(d2, a), component(d2, b)};
        if (!(e1.lengthSquared() > kEps && e2.lengthSquared() > kEps))
            continue;
        Vec2 cross;
        if (!crossLines2(p1, e1, p2, e2, cross))
            continue;
        const float oc = component(o1, c), dc = component(d1, c);
        const float value = e1.x != 0.0f ? oc + dc * ((cross.x - p1.x) / e1.x)
                                         : oc + dc * ((cross.y - p1.y) / e1.y);
        setComponent(out1, a, cross.x);
        setComponent(out1, b, cross.y);
        setComponent(out1, c, value);
        found = true;
        break;
    }
    if (!found) {
        // Directions too short in every coordinate plane: take the crossing in closed form
        // rather than leave out1 as the caller had it.
        out1 = o1 + d1 * ((q2 - o1).cross(d2).dot(n) / n2);
    }
    out2 = out1 + n * k;
    return true;
}

// A unit vector perpendicular to a non-zero v: v crossed with the coordinate axis along which
// v is shortest.
Vec3 perpendicular(const Vec3& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const Vec3& axis = ax <= ay && ax <= az ? Vec3::unitPX : ay <= az ? Vec3::unitPY : Vec3::unitPZ;
    return v.cross(axis).normalized();
}

// The push-out direction for a segment that meets the cylinder's axis, where the distance
// gives none: perpendicular to both the axis and the segment when they are not parallel, else
// to whichever of them has a length.
Vec3 normalOnAxis(const Vec3& axis, const Vec3& segment)
{
    const Vec3 both = axis.cross(segment);
    const float b2 = both.lengthSquared();
    if (b2 > kEps * axis.lengthSquared() * segment.lengthSquared() && b2 > 0.0f)
        return both.normalized();
    if (axis.lengthSquared() > 0.0f)
        return perpendicular(axis);
    if (segment.lengthSquared() > 0.0f)
        return perpendicular(segment);
    return Vec3::unitPY;
}

void nearestPoints(const Vec3& A1, const Vec3& A2, const Vec3& B1, const Vec3& B2, Vec3& PA,
                   Vec3& PB)
{
    IntersectLineSegments_SV(A1.x, A1.y, A1.z, A2.x, A2.y, A2.z, B1.x, B1.y, B1.z, B2.x, B2.y, B2.z,
                             PA.x, PA.y, PA.z, PB.x, PB.y, PB.z);
}

} // namespace

void _sMath2::getPointToLine(const Vec3& point, const Vec3& o, const Vec3& d, Vec3* out)
{
    *out = o + d * (point - o).dot(d);
}

bool _sMath2::getPointToSegment(const Vec3& point, const Vec3& o, const Vec3& d, Vec3* out)
{
    const float len = d.length();
    if (!(len > 0.0f)) {
        // A point, not a segment: no direction to divide by.
        *out = o;
        return false;
    }
    const Vec3 u = d / len;
    const float t = (point - o).dot(u);
    if (t <= 0.0f) {
        *out = o;
        return false;
    }
    if (t > len) {
        *out = o + d;
        return false;
    }
    *out = o + u * t;
    return true;
}

void _sMath2::clampLineToSegment(const Vec3& point, const Vec3& o, const Vec3& d, Vec3* out)
{
    const float s = d.x != 0.0f   ? (point.x - o.x) / d.x
                    : d.y != 0.0f ? (point.y - o.y) / d.y
                                  : (point.z - o.z) / d.z;
    if (s <= 0.0f)
        *out = o;
    else if (s > 1.0f)
        *out = o + d;
    else
        *out = point;
}

bool _sMath2::getCrossLine(const Vec2* o1, const Vec2* d1, const Vec2* o2, const Vec2* d2,
                           Vec2* out)
{
    return crossLines2(*o1, *d1, *o2, *d2, *out);
}

bool _sMath2::getCrossSegment(const Vec2* o1, const Vec2* d1, const Vec2* o2, const Vec2* d2,
                              Vec2* out)
{
    if (!crossLines2(*o1, *d1, *o2, *d2, *out))
        return false;
    return !offSegment(parameter2(*out, *o1, *d1)) && !offSegment(parameter2(*out, *o2, *d2));
}

bool _sMath2::getCrossLine(const Vec3* o1, const Vec3* d1, const Vec3* o2, const Vec3* d2,
                           Vec3* out1, Vec3* out2)
{
    return crossLines3(*o1, *d1, *o2, *d2, *out1, *out2);
}

bool _sMath2::getCrossSegment(const Vec3* o1, const Vec3* d1, const Vec3* o2, const Vec3* d2,
                              Vec3* out1, Vec3* out2)
{
    Vec3 p1{}, p2{};
    if (!crossLines3(*o1, *d1, *o2, *d2, p1, p2))
        return false;
    clampLineToSegment(p1, *o1, *d1, &p1);
    clampLineToSegment(p2, *o2, *d2, &p2);
    getPointToSegment(p2, *o1, *d1, &p1);
    getPointToSegment(p1, *o2, *d2, &p2);
    *out1 = p1;
    *out2 = p2;
    return true;
}

bool _sMath2::detectLineVsPlane(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n,
                                Vec3* out)
{
    return hitPlane(o, d, q, n, false, *out);
}

bool _sMath2::detectSegmentVsPlane(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n,
                                   Vec3* out)
{
    return hitPlane(o, d, q, n, true, *out);
}

bool _sMath2::detectPointInTriangle(const Vec3& P, const Vec3& V1, const Vec3& V2, const Vec3& V3)
{
    return inside3(P, V1, V2, V3);
}

bool _sMath2::detectPointInQuad(const Vec3& P, const Vec3& V1, const Vec3& V2, const Vec3& V3,
                                const Vec3& V4)
{
    return inside4(P, V1, V2, V3, V4);
}

bool _sMath2::detectSegmentVsTriangle(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                      const Vec3& V3, Vec3* point, Vec3* normal)
{
    const Vec3 N = (V1 - V2).cross(V1 - V3);
    *normal = N;
    if (!hitPlane(o, d, V1, N, true, *point))
        return false;
    *normal = N / N.length();
    return inside3(*point, V1, V2, V3);
}

bool _sMath2::detectSegmentVsTriangle(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                      const Vec3& V3, const Vec3& n, Vec3* point)
{
    if (!hitPlane(o, d, V1, n, true, *point))
        return false;
    return inside3(*point, V1, V2, V3);
}

bool _sMath2::detectLineVsQuad(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                               const Vec3& V3, const Vec3& V4, const Vec3& n, Vec3* point)
{
    if (!hitPlane(o, d, V1, n, false, *point))
        return false;
    return inside4(*point, V1, V2, V3, V4);
}

bool _sMath2::detectSegmentVsQuad(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                  const Vec3& V3, const Vec3& V4, Vec3* point, Vec3* normal)
{
    const Vec3 N = (V1 - V2).cross(V1 - V3);
    *normal = N;
    if (!hitPlane(o, d, V1, N, true, *point))
        return false;
    *normal = N / N.length();
    return inside4(*point, V1, V2, V3, V4);
}

bool _sMath2::detectSegmentVsQuad(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                  const Vec3& V3, const Vec3& V4, const Vec3& n, Vec3* point)
{
    if (!hitPlane(o, d, V1, n, true, *point))
        return false;
    return inside4(*point, V1, V2, V3, V4);
}

bool _sMath2::detectLineVsBox(const Vec3& o, const Vec3& d, const Vec3* corners,
                              const Vec3* normals, Vec3* point)
{
    for (int f = 0; f < 6; ++f) {
        const uint32_t* face = _sPhysics::ulPlane2VertexList_Box[f];
        const Vec3& c0 = corners[face[0]];
        if (!hitPlane(o, d, c0, normals[f], false, *point))
            continue;
        if (inside4(*point, c0, corners[face[1]], corners[face[2]], corners[face[3]]))
            return true;
    }
    return false;
}

bool _sMath2::detectLineVsSphere(const Vec3& o, const Vec3& d, const Vec3& centre, float limit,
                                 Vec3* foot)
{
    *foot = o + d * (centre - o).dot(d);
    return (*foot - centre).lengthSquared() <= limit;
}

bool _sMath2::detectLineVsCylinder(const Vec3& o, const Vec3& d, const Vec3& axisStart,
                                   const Vec3& axisEnd, float radius, Vec3* point)
{
    Vec3 PA, PB;
    nearestPoints(o - d * 4000.0f, o + d * 4000.0f, axisStart, axisEnd, PA, PB);
    if ((PA - PB).lengthSquared() >= radius * radius)
        return false;
    *point = PB + (PA - PB) * 0.5f;
    return true;
}

bool _sMath2::detectSegmentVsCylinder(const Vec3& segmentStart, const Vec3& segmentEnd,
                                      const Vec3& axisStart, const Vec3& axisEnd, float radius,
                                      Vec3* point, Vec3* normal, float* depth)
{
    Vec3 PA, PB; // PA on the axis, PB on the segment
    nearestPoints(axisStart, axisEnd, segmentStart, segmentEnd, PA, PB);
    const float dist2 = (PA - PB).lengthSquared();
    if (dist2 >= radius * radius)
        return false;
    const float dist = std::sqrt(dist2);
    *depth = radius - dist;
    *normal = dist > 0.0f ? (PA - PB) / dist
                          : normalOnAxis(axisEnd - axisStart, segmentEnd - segmentStart);
    *point = PA - *normal * ((radius + dist) / 2.0f);
    return true;
}

void _sMath2::getCircleToPlanePosition(const Vec3& centre, const Vec3& axis, float radius,
                                       const Vec3& planeNormal, Vec3* out)
{
    const Vec3 v = axis.cross(axis.cross(planeNormal));
    const float v2 = v.lengthSquared();
    if (v2 <= kEps) {
        *out = centre;
        return;
    }
    *out = centre + v * (radius / std::sqrt(v2));
}
