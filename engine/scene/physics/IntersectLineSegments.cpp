/*
 * Finds the nearest pair of points between two 3D segments or infinite lines, and the nearest
 * point on a single one. The public functions take loose floats, pack them into vectors, run one
 * of the helpers in the unnamed namespace and unpack the result with put. A full query goes
 * through intersect: a segment that is nearly a point is handled by projection, a nearly parallel
 * pair by parallelSegments, and the rest by solving for both line parameters, which adjust then
 * pulls back onto bounded segments. Parameters are fractions of a segment, 0 at its start and 1 at
 * its end. Nothing is kept between calls.
 */
#include "engine/scene/physics/IntersectLineSegments.h"

#include "engine/scene/math/sVector3d.h"

using _sSerial::_sVector3d;

namespace {

// The value is the reciprocal of what the name suggests; both constants are powers of two and so
// exact in float.
constexpr float k2Pow23 = 1.0f / 8388608.0f;                // 2^-23
constexpr float k2Pow46 = 1.0f / (8388608.0f * 8388608.0f); // 2^-46

// The thresholds of one family. The caller's e gives {e*e, e, e, e, e}; the _SV variants fix
// them.
struct Thresholds
{
    float degenerate; // a segment is a point when its squared length is below this
    float project;    // no projection onto a segment whose squared length is below this
    // det is Da * Db * sin² of the angle between the directions, so the angle at which this cuts
    // off depends on the lengths. For two unit segments 2^-23 means about 0.00035 radians.
    float det;        // parallel when |det| is below this
    float parallel;   // threshold handed to the parallel case
    float adjust;     // threshold handed to the end-point correction
};

constexpr Thresholds kSV = {k2Pow46, k2Pow46, k2Pow23, k2Pow46, k2Pow23};

// 1 for x >= 1 and for a NaN, 0 for x < 0, else x.
float clamp01(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x < 1.0f)
        return x;
    return 1.0f;
}

bool inRange(float x)
{
    // A NaN fails both comparisons and counts as outside, so adjust moves it to an end point
    // through clamp01.
    return x >= 0.0f && x <= 1.0f;
}

// A squared length that cannot be divided by: below the threshold, or zero whatever the
// threshold (a caller's e of 0 would otherwise divide 0 by 0).
bool tooShort(float lengthSquared, float threshold)
{
    return threshold > lengthSquared || lengthSquared == 0.0f;
}

// The point of start + dir*t nearest to p, t clamped when clamped is set; start itself when the
// direction is too short.
_sVector3d project(const _sVector3d& p, const _sVector3d& start, const _sVector3d& dir,
                   float dirLengthSquared, float threshold, bool clamped)
{
    if (tooShort(dirLengthSquared, threshold))
        return start;
    // Dividing by the squared length makes t a fraction of dir, not a distance: with dir (4,0,0)
    // and p - start (1,2,0), t = 4 / 16 = 0.25.
    float t = (p - start).dot(dir) / dirLengthSquared;
    if (clamped)
        t = clamp01(t);
    return start + dir * t;
}

// La and Lb must equal A2 - A1 and B2 - B1: results are built from the end points in some branches
// and from the directions in others.
void parallelSegments(const _sVector3d& A1, const _sVector3d& A2, const _sVector3d& La,
                      const _sVector3d& B1, const _sVector3d& B2, const _sVector3d& Lb,
                      bool infinite, float e, _sVector3d& PA, _sVector3d& PB)
{
    const float Da = La.lengthSquared();
    const float Db = Lb.lengthSquared();
    if (tooShort(Da, e)) {
        // A is a point: nothing to take parameters along. PB is the point of B nearest to it.
        PA = A1;
        PB = project(A1, B1, Lb, Db, e, !infinite);
        return;
    }
    const float s1 = (B1 - A1).dot(La) / Da; // parameter of B1 along A
    // Only the infinite case keeps this value; each bounded case below assigns PA again.
    PA = A1 + La * s1;
    if (infinite) {
        PB = B1;
        return;
    }
    const float s2 = (B2 - A1).dot(La) / Da; // parameter of B2 along A
    if (s1 < 0.0f && s2 < 0.0f) {
        PA = A1;
        // All of B lies before A1, so its end with the larger parameter is nearer: s1 = -3 and s2
        // = -1 pick B2. Beyond A2 the choice is mirrored.
        PB = s1 < s2 ? B2 : B1;
        return;
    }
    if (s1 > 1.0f && s2 > 1.0f) {
        PA = A2;
        PB = s1 < s2 ? B1 : B2;
        return;
    }
    // Overlapping along the common direction: the middle of the overlap. PB's parameter is
    // deliberately not clamped.
    const float m = (clamp01(s1) + clamp01(s2)) / 2.0f;
    // With A from x = 0 to 4 and B from 2 to 8, s1 = 0.5 and s2 = 2 clamp to 0.5 and 1, so m =
    // 0.75 and PA is at x = 3.
    PA = A1 + La * m;
    PB = project(PA, B1, Lb, Db, e, false);
}

// PA and PB must already hold the points for s and t, because they are left as they are when both
// parameters are in range.
void adjust(const _sVector3d& A1, const _sVector3d& La, const _sVector3d& B1, const _sVector3d& Lb,
            float e, float s, float t, _sVector3d& PA, _sVector3d& PB)
{
    const bool sIn = inRange(s);
    const bool tIn = inRange(t);
    if (sIn && tIn)
        return;
    const float Da = La.lengthSquared();
    const float Db = Lb.lengthSquared();
    if (!sIn && tIn) {
        PA = A1 + La * clamp01(s);
        // Moving PA changes which point of B is nearest, so PB is projected afresh instead of
        // being taken from t.
        PB = project(PA, B1, Lb, Db, e, true);
        return;
    }
    if (sIn) {
        PB = B1 + Lb * clamp01(t);
        PA = project(PB, A1, La, Da, e, true);
        return;
    }
    // Both parameters are outside. A is clamped first and B's parameter is measured again from
    // there; if that lands within B, the pair is final.
    PA = A1 + La * clamp01(s);
    float t2 = t;
    PB = B1;
    if (!tooShort(Db, e)) {
        t2 = (PA - B1).dot(Lb) / Db;
        PB = B1 + Lb * t2;
    }
    if (inRange(t2))
        return;
    // For A from (0,0,0) along (1,0,0) and B from (3,1,0) along (1,1,0), s = 2 and t = -1.
    // Clamping s gives PA (1,0,0), then t2 = -1.5 clamps to 0 and PB is (3,1,0); the two
    // projections below leave both in place.
    PB = B1 + Lb * clamp01(t2);
    PA = project(PB, A1, La, Da, e, true);
    PB = project(PA, B1, Lb, Db, e, true);
}

void intersect(const _sVector3d& A1, const _sVector3d& A2, const _sVector3d& B1,
               const _sVector3d& B2, bool infinite, const Thresholds& th, _sVector3d& PA,
               _sVector3d& PB)
{
    const _sVector3d La = A2 - A1;
    const _sVector3d Lb = B2 - B1;
    const float Da = La.lengthSquared();
    const float Db = Lb.lengthSquared();
    // Two points end up here as well, where project returns B1 when B is too short. Past this test
    // and the next, neither squared length is zero, which the division by Da relies on.
    if (tooShort(Da, th.degenerate)) {
        PA = A1;
        PB = project(A1, B1, Lb, Db, th.project, !infinite);
        return;
    }
    if (tooShort(Db, th.degenerate)) {
        PB = B1;
        PA = project(B1, A1, La, Da, th.project, !infinite);
        return;
    }
    const float c = La.dot(Lb);
    const float det = Da * Db - c * c;
    // Rounding can push det slightly below zero, hence the absolute value; the zero test protects
    // the divisions when the threshold is 0.
    if (th.det > __builtin_fabsf(det) || det == 0.0f) {
        parallelSegments(A1, A2, La, B1, B2, Lb, infinite, th.parallel, PA, PB);
        return;
    }
    // The unconstrained nearest points of the two lines.
    const _sVector3d AB = B1 - A1;
    const float I = AB.dot(La);
    const float J = AB.dot(Lb);
    // Follows from requiring PB - PA to be perpendicular to both directions. For A (0,0,0) to
    // (2,0,0) and B (1,1,0) to (1,3,0), c = 0, det = 16 and I = J = 2, so t = -0.5 and s = 0.5;
    // adjust then moves PB to B1.
    const float t = (c * I - Da * J) / det;
    const float s = (I + c * t) / Da;
    PA = A1 + La * s;
    PB = B1 + Lb * t;
    if (!infinite)
        adjust(A1, La, B1, Lb, th.adjust, s, t, PA, PB);
}

void put(const _sVector3d& v, float& x, float& y, float& z)
{
    x = v.x;
    y = v.y;
    z = v.z;
}

} // namespace

// epsilon is compared with the squared length of L. When L is too short, N is A and s keeps the
// value the caller had in it.
void FindNearestPointOnLineSegment(float A_x, float A_y, float A_z, float L_x, float L_y, float L_z,
                                   float B_x, float B_y, float B_z, bool infinite_line,
                                   float epsilon, float& N_x, float& N_y, float& N_z, float& s)
{
    const _sVector3d A{A_x, A_y, A_z}, L{L_x, L_y, L_z}, B{B_x, B_y, B_z};
    const float D = L.lengthSquared();
    if (tooShort(D, epsilon)) {
        put(A, N_x, N_y, N_z);
        return;
    }
    s = (B - A).dot(L) / D;
    if (!infinite_line)
        s = clamp01(s);
    put(A + L * s, N_x, N_y, N_z);
}

void FindNearestPointOnLineSegment_SV(float A_x, float A_y, float A_z, float L_x, float L_y,
                                      float L_z, float B_x, float B_y, float B_z, float& N_x,
                                      float& N_y, float& N_z)
{
    const _sVector3d A{A_x, A_y, A_z}, L{L_x, L_y, L_z}, B{B_x, B_y, B_z};
    put(project(B, A, L, L.lengthSquared(), k2Pow46, true), N_x, N_y, N_z);
}

void FindNearestPointOfParallelLineSegments(float A1_x, float A1_y, float A1_z, float A2_x,
                                            float A2_y, float A2_z, float La_x, float La_y,
                                            float La_z, float B1_x, float B1_y, float B1_z,
                                            float B2_x, float B2_y, float B2_z, float Lb_x,
                                            float Lb_y, float Lb_z, bool infinite_line,
                                            float epsilon, float& PA_x, float& PA_y, float& PA_z,
                                            float& PB_x, float& PB_y, float& PB_z)
{
    _sVector3d PA, PB;
    parallelSegments({A1_x, A1_y, A1_z}, {A2_x, A2_y, A2_z}, {La_x, La_y, La_z}, {B1_x, B1_y, B1_z},
                     {B2_x, B2_y, B2_z}, {Lb_x, Lb_y, Lb_z}, infinite_line, epsilon, PA, PB);
    put(PA, PA_x, PA_y, PA_z);
    put(PB, PB_x, PB_y, PB_z);
}

void FindNearestPointOfParallelLineSegments_SV(float A1_x, float A1_y, float A1_z, float A2_x,
                                               float A2_y, float A2_z, float La_x, float La_y,
                                               float La_z, float B1_x, float B1_y, float B1_z,
                                               float B2_x, float B2_y, float B2_z, float Lb_x,
                                               float Lb_y, float Lb_z, float& PA_x, float& PA_y,
                                               float& PA_z, float& PB_x, float& PB_y, float& PB_z)
{
    _sVector3d PA, PB;
    parallelSegments({A1_x, A1_y, A1_z}, {A2_x, A2_y, A2_z}, {La_x, La_y, La_z}, {B1_x, B1_y, B1_z},
                     {B2_x, B2_y, B2_z}, {Lb_x, Lb_y, Lb_z}, false, k2Pow46, PA, PB);
    put(PA, PA_x, PA_y, PA_z);
    put(PB, PB_x, PB_y, PB_z);
}

void AdjustNearestPoints(float A1_x, float A1_y, float A1_z, float La_x, float La_y, float La_z,
                         float B1_x, float B1_y, float B1_z, float Lb_x, float Lb_y, float Lb_z,
                         float epsilon, float s, float t, float& PA_x, float& PA_y, float& PA_z,
                         float& PB_x, float& PB_y, float& PB_z)
{
    // Loaded from the caller's references because adjust may leave either pair untouched.
    _sVector3d PA{PA_x, PA_y, PA_z}, PB{PB_x, PB_y, PB_z};
    adjust({A1_x, A1_y, A1_z}, {La_x, La_y, La_z}, {B1_x, B1_y, B1_z}, {Lb_x, Lb_y, Lb_z}, epsilon,
           s, t, PA, PB);
    put(PA, PA_x, PA_y, PA_z);
    put(PB, PB_x, PB_y, PB_z);
}

bool IntersectLineSegments(float A1_x, float A1_y, float A1_z, float A2_x, float A2_y, float A2_z,
                           float B1_x, float B1_y, float B1_z, float B2_x, float B2_y, float B2_z,
                           bool infinite_lines, float epsilon, float& PA_x, float& PA_y,
                           float& PA_z, float& PB_x, float& PB_y, float& PB_z, float& M_x,
                           float& M_y, float& M_z, float& V_x, float& V_y, float& V_z)
{
    // With epsilon 0.01 a segment counts as a point below length 0.01, but the later projections
    // already refuse directions shorter than 0.1, since they compare epsilon with a squared
    // length.
    const Thresholds th = {epsilon * epsilon, epsilon, epsilon, epsilon, epsilon};
    _sVector3d PA, PB;
    intersect({A1_x, A1_y, A1_z}, {A2_x, A2_y, A2_z}, {B1_x, B1_y, B1_z}, {B2_x, B2_y, B2_z},
              infinite_lines, th, PA, PB);
    put(PA, PA_x, PA_y, PA_z);
    put(PB, PB_x, PB_y, PB_z);
    put((PA + PB) / 2.0f, M_x, M_y, M_z);
    const _sVector3d V = PB - PA;
    put(V, V_x, V_y, V_z);
    // The gap is measured as the sum of the absolute components, which is never less than the
    // distance: V = (0.06, 0.06, 0) is about 0.085 long but sums to 0.12 and fails for epsilon
    // 0.1. The comparison is strict, so an epsilon of 0 gives false even for coinciding points.
    return __builtin_fabsf(V.x) + __builtin_fabsf(V.y) + __builtin_fabsf(V.z) < epsilon;
}

void IntersectLineSegments_SV(float A1_x, float A1_y, float A1_z, float A2_x, float A2_y,
                              float A2_z, float B1_x, float B1_y, float B1_z, float B2_x,
                              float B2_y, float B2_z, float& PA_x, float& PA_y, float& PA_z,
                              float& PB_x, float& PB_y, float& PB_z)
{
    _sVector3d PA, PB;
    // Bounded segments only, and no hit flag: a caller has to judge the gap between PA and PB
    // itself.
    intersect({A1_x, A1_y, A1_z}, {A2_x, A2_y, A2_z}, {B1_x, B1_y, B1_z}, {B2_x, B2_y, B2_z}, false,
              kSV, PA, PB);
    put(PA, PA_x, PA_y, PA_z);
    put(PB, PB_x, PB_y, PB_z);
}
