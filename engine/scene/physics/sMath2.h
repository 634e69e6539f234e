#pragma once

#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"

// Stateless geometric queries in single precision.
//
// A line is a point o and a direction d, the points o + d*t for any t; a segment the same with t
// in [0, 1]. A plane is a point q on it and a normal n of any length. Every tolerance is
// _sMath::EPSILON. Output pointers must be valid; detect* and the crossings return true for a
// hit.
//
// Polygons (triangles, quads, box faces) are tested by edge signs: with Ki = P - Vi and
// Ei = Ki x K(i+1) (the last one closing to K1), P is inside when Ei . Ek >= -EPSILON for every
// i < k. P is taken to lie in the polygon's plane; the corners may run either way round; the
// tolerance is absolute and applies to a product of two cross products.
class _sMath2
{
public:
    using Vec2 = _sSerial::_sVector2d;
    using Vec3 = _sSerial::_sVector3d;

    // Nearest points. getPointToLine needs a unit d.
    static void getPointToLine(const Vec3& point, const Vec3& o, const Vec3& d, Vec3* out);
    // True when the foot of the perpendicular lies on the segment (level with the start counts
    // as outside, level with the end as inside). A zero-length segment gives o and false.
    static bool getPointToSegment(const Vec3& point, const Vec3& o, const Vec3& d, Vec3* out);
    // point, already on the line, limited to the segment.
    static void clampLineToSegment(const Vec3& point, const Vec3& o, const Vec3& d, Vec3* out);

    // Crossings in the plane, exact compares: false for parallel lines (out untouched).
    // getCrossSegment also fails when the crossing is off either segment, but writes it.
    static bool getCrossLine(const Vec2* o1, const Vec2* d1, const Vec2* o2, const Vec2* d2,
                             Vec2* out);
    static bool getCrossSegment(const Vec2* o1, const Vec2* d1, const Vec2* o2, const Vec2* d2,
                                Vec2* out);

    // Nearest points of two lines in space, out1 on the first and out2 on the second; false
    // when parallel (outputs untouched). getCrossSegment limits them to the segments.
    static bool getCrossLine(const Vec3* o1, const Vec3* d1, const Vec3* o2, const Vec3* d2,
                             Vec3* out1, Vec3* out2);
    static bool getCrossSegment(const Vec3* o1, const Vec3* d1, const Vec3* o2, const Vec3* d2,
                                Vec3* out1, Vec3* out2);

    // Planes: false when parallel (out untouched); the segment form also when t is off [0, 1].
    static bool detectLineVsPlane(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n,
                                  Vec3* out);
    static bool detectSegmentVsPlane(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n,
                                     Vec3* out);

    static bool detectPointInTriangle(const Vec3& P, const Vec3& V1, const Vec3& V2,
                                      const Vec3& V3);
    static bool detectPointInQuad(const Vec3& P, const Vec3& V1, const Vec3& V2, const Vec3& V3,
                                  const Vec3& V4);

    // With a normal output the plane normal is (V1 - V2) x (V1 - V3), written unnormalised
    // first and as a unit vector once the segment meets the plane; with a given n, n is used.
    static bool detectSegmentVsTriangle(const Vec3& o, const Vec3& d, const Vec3& V1,
                                        const Vec3& V2, const Vec3& V3, Vec3* point, Vec3* normal);
    static bool detectSegmentVsTriangle(const Vec3& o, const Vec3& d, const Vec3& V1,
                                        const Vec3& V2, const Vec3& V3, const Vec3& n, Vec3* point);
    static bool detectLineVsQuad(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                 const Vec3& V3, const Vec3& V4, const Vec3& n, Vec3* point);
    static bool detectSegmentVsQuad(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                    const Vec3& V3, const Vec3& V4, Vec3* point, Vec3* normal);
    static bool detectSegmentVsQuad(const Vec3& o, const Vec3& d, const Vec3& V1, const Vec3& V2,
                                    const Vec3& V3, const Vec3& V4, const Vec3& n, Vec3* point);

    // corners: 8, numbered as _sPhysics::ulPlane2VertexList_Box; normals: 6, one per table row.
    // The whole line counts; the first face in table order that it crosses inside wins, not the
    // nearest one.
    static bool detectLineVsBox(const Vec3& o, const Vec3& d, const Vec3* corners,
                                const Vec3* normals, Vec3* point);

    // d of unit length. limit is compared with the squared distance of the foot from the
    // centre, so it acts as a squared radius.
    static bool detectLineVsSphere(const Vec3& o, const Vec3& d, const Vec3& centre, float limit,
                                   Vec3* foot);

    // The line is taken as the segment o -+ 4000*d. point: midway between the nearest points.
    static bool detectLineVsCylinder(const Vec3& o, const Vec3& d, const Vec3& axisStart,
                                     const Vec3& axisEnd, float radius, Vec3* point);
    // normal: unit, from the segment toward the axis; depth: radius - distance; point: midway
    // between the segment's nearest point and the cylinder surface behind it. Touching at
    // exactly the radius is no hit.
    static bool detectSegmentVsCylinder(const Vec3& segmentStart, const Vec3& segmentEnd,
                                        const Vec3& axisStart, const Vec3& axisEnd, float radius,
                                        Vec3* point, Vec3* normal, float* depth);

    // For a unit axis: the point of the circle (centre, axis, radius) furthest against the
    // plane normal, where a wheel touches a plane below it. The centre when the axis is
    // practically along the normal.
    static void getCircleToPlanePosition(const Vec3& centre, const Vec3& axis, float radius,
                                         const Vec3& planeNormal, Vec3* out);
};
