/*
 * Gives each leaf of a batch its place from its index and the batch's size. ExecCalling1st does
 * the one-time work: it fixes an angle, an offset, a list index or a point on a polygon's outline
 * and stores it in the instance. The later calls only apply that stored result to the matrix they
 * are given, so they rely on ExecCalling1st having run. The location picker differs twice: it may
 * pick again on later steps, and it multiplies its matrix in Exec rather than in ExecCallingNow.
 */
#include "layout/momentum/vlmPlace.h"

#include <cmath>

#include "engine/scene/math/sRandom.h"

namespace {

// The count is cut to 16 bits, so 65536 reads as 0. Without a leaf status the size is 0, which the
// callers treat like a lone leaf.
uint32_t batchSize(const _vlkMomBase& m)
{
    return m._pLeafStatus ? uint16_t(m._pLeafStatus->makeCount) : 0u;
}

uint32_t batchIndex(const _vlkMomBase& m)
{
    return m._pLeafStatus ? uint16_t(m._pLeafStatus->makeIndex) : 0u;
}

} // namespace

// ---- fan ----

void _vlmPlaceFanShaped::ExecCalling1st(ZrMatrix*, float)
{
    const uint32_t n = batchSize(*this), i = batchIndex(*this);
    // A lone leaf has nothing to spread over and keeps the angle it holds, 0 from creation. This
    // also keeps n - 1 below from being 0.
    if (n < 2)
        return;
    const int32_t start = param().s32(1), end = param().s32(2);
    const bool circle = start == end;
    // In 64 bits: a span of 32-bit angles times a batch index overflows 32.
    const int64_t span = circle ? 65536 : int64_t(end) - start;
    // On a full circle the last leaf must not land on the first, so the turn is cut into n parts:
    // 4 leaves stand 16384 apart. An open fan has leaves on both ends and so n - 1 gaps: from 0 to
    // 16384 with 4 leaves, leaf 1 gets 16384 * 1 / 3 = 5461.
    const int64_t divisor = circle ? n : n - 1;
    _angle = int32_t(uint32_t(int64_t(start) + span * int64_t(i) / divisor));
}

void _vlmPlaceFanShaped::ExecCallingNow(ZrMatrix* matrix, float step)
{
    const uint32_t axis = param().u32(0);
    if (!matrix || axis > 2)
        return;
    // The radius is scaled by the step, so a step of 0 moves nothing, though an oriented leaf is
    // still turned.
    const float r = step * param().f32(3);
    // Oriented leaves are turned first and then pushed out along one axis, so they keep the turn.
    // The branch below only moves the leaf and leaves its orientation alone.
    if (param().u32(4) != 0) {
        switch (axis) {
        case 0:
            ZrMatrixRotateX(matrix, _angle);
            ZrMatrixTranslateZ(matrix, r);
            break;
        case 1:
            ZrMatrixRotateY(matrix, _angle);
            ZrMatrixTranslateZ(matrix, r);
            break;
        default:
            ZrMatrixRotateZ(matrix, _angle);
            ZrMatrixTranslateX(matrix, r);
            break;
        }
        return;
    }
    // Angle 0 lies on +Z for axes 0 and 1 and on +X for axis 2, the same axes the oriented branch
    // pushes along. With axis 2, angle 16384 and r = 10 the move is about (0, 10, 0).
    const float a = float(_angle) * vlm::kANGLE_TO_RADIAN;
    const float s = std::sin(a) * r, c = std::cos(a) * r;
    if (axis == 0)
        ZrMatrixTranslateXYZ(matrix, 0.0f, s, c);
    else if (axis == 1)
        ZrMatrixTranslateXYZ(matrix, s, 0.0f, c);
    else
        ZrMatrixTranslateXYZ(matrix, c, s, 0.0f);
}

// ---- line ----

void _vlmPlaceLineShaped::ExecCalling1st(ZrMatrix*, float)
{
    const uint32_t n = batchSize(*this), i = batchIndex(*this);
    if (n < 2) {
        // A lone leaf gets no offset at all, not the first point.
        _offset = {0, 0, 0, 0};
        return;
    }
    // Runs from exactly 0 for the first leaf to exactly 1 for the last, so both end points are
    // met. With 5 leaves, leaf 1 has t = 0.25, and an x from 0 to 100 gives 25.
    const float t = float(i) / float(n - 1);
    const VlkMomParamView& p = param();
    _offset = {(1.0f - t) * p.f32(0) + t * p.f32(3), (1.0f - t) * p.f32(1) + t * p.f32(4),
               (1.0f - t) * p.f32(2) + t * p.f32(5), 0.0f};
}

// The offset is applied whole on each call, whatever the step.
void _vlmPlaceLineShaped::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (matrix)
        ZrMatrixTranslate(matrix, &_offset, nullptr);
}

// ---- select location ----

_vlmPlaceSelectLocation::_vlmPlaceSelectLocation(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                 _vlkLeafStatus* l)
    : VlmMotionBase(t, b, l)
{
    ZrMatrixInit(&_location);
    _locations = VlmList::at(param(), 0);
    // With no locations there is nothing to pick. The disabled state stops ExecCalling1st before
    // setActive, and Exec then leaves the matrix alone.
    if (_locations.count() == 0)
        disableForGood();
}

uint32_t _vlmPlaceSelectLocation::_SetRandomParam(bool mersenne) const
{
    const uint32_t count = _locations.count();
    if (count == 0)
        return 0;
    const uint32_t i = batchIndex(*this);
    // The flag forces the Mersenne Twister whatever the parameter says; ExecCallingNow uses it for
    // its repeated picks.
    switch (mersenne ? 3u : param().u32(1)) {
    case 0:
        // Leaves beyond the list start over: with 3 locations, leaf 4 takes location 1.
        return i % count;
    case 1:
        // The mask turns the signed table value into 0 to 255 before the modulo, so the index
        // can't be negative: 200 with 7 locations gives 4. Locations past the first 256 are not
        // reached this way. Adding the batch index to the key sets leaves with the same clock
        // apart.
        return (uint32_t(_vlkGetEasyRndInteger(uint32_t(_vlkTruncS32(_localTime)) + i)) & 255u)
               % count;
    case 2:
        return (uint32_t(_vlkGetEasyRndInteger(uint32_t(_vlkTruncS32(GetBranchCounter())) + i))
                & 255u)
               % count;
    case 3:
    case 4:
        return _sRandom::getRandMT_U32() % count;
    default:
        return 0;
    }
}

void _vlmPlaceSelectLocation::build()
{
    const uint32_t* w = _locations.itemRef(_index).as<uint32_t>(kLOCATION_WORDS);
    uint32_t z[kLOCATION_WORDS] = {};
    // An unreadable location counts as nine zeros, its scale included, so it shrinks the leaf to
    // nothing.
    if (!w)
        w = z;
    float f[kLOCATION_WORDS];
    for (uint32_t k = 0; k < kLOCATION_WORDS; ++k)
        f[k] = VlmWordFloat(w, k);
    // Starting from a fresh matrix matters because selection 4 builds again and again; otherwise
    // each location would pile up on the one before.
    ZrMatrixInit(&_location);
    ZrMatrixTranslateXYZ(&_location, f[0], f[1], f[2]);
    ZrMatrixRotateXYZ(&_location, vlm::angle(f[3]), vlm::angle(f[4]), vlm::angle(f[5]));
    ZrMatrixScaleXYZ(&_location, f[6], f[7], f[8]);
}

void _vlmPlaceSelectLocation::ExecCalling1st(ZrMatrix*, float)
{
    if (disabled())
        return;
    _index = _SetRandomParam(false);
    build();
    setActive();
}

void _vlmPlaceSelectLocation::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled())
        return;
    // The first call keeps the pick made by ExecCalling1st, and a step of 0 keeps the current one,
    // so a halted layout does not flicker between locations.
    if (hasRun() && param().u32(1) == 4 && step != 0.0f) {
        _index = _SetRandomParam(true);
        build();
    }
    setHasRun();
}

void _vlmPlaceSelectLocation::Exec(ZrMatrix* matrix, float)
{
    if (active() && matrix)
        ZrMatrixMul(matrix, &_location);
}

// ---- polygon ----

namespace {

TzVector polyCross(const TzVector& a, const TzVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float polyDot(const TzVector& a, const TzVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TzVector polyScaled(TzVector v, float s)
{
    return {v.x * s, v.y * s, v.z * s, 0.0f};
}

// The rotation matrix of a unit quaternion, for column vectors.
void polyMatrix(const _vlmPlacePolygonShaped::Quaternion& q, float m[3][3])
{
    // Column k holds where axis k ends up, which is how _Establishment reads the turned X axis. A
    // quarter turn about Z, z = w = 0.7071, gives m[1][0] = 1: X goes to Y.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

constexpr float kPOLY_RADIAN_TO_ANGLE = 10430.378f;

} // namespace

// Works without trigonometry: for an angle t between the vectors, s is 2 cos(t/2) and the cross
// product has length sin t, so dividing by s leaves the axis times sin(t/2). Both inputs must be
// unit vectors.
_vlmPlacePolygonShaped::Quaternion
_vlmPlacePolygonShaped::_TwoVectors_to_Quaternion(const TzVector& a, const TzVector& b,
                                                  const TzVector* fallback)
{
    const float d = polyDot(a, b);
    // Close to opposed, s nears 0 and the division would blow up, so those pairs take the half
    // turn below.
    if (d >= -0.999f) {
        const float s = std::sqrt(2.0f * (1.0f + d));
        const TzVector v = polyCross(a, b);
        return {v.x / s, v.y / s, v.z / s, s * 0.5f};
    }
    TzVector axis;
    if (fallback) {
        axis = *fallback;
    } else {
        const TzVector x = {1, 0, 0, 0};
        // Any axis across a will do. The cross with X is nearly zero when a lies along X itself,
        // hence Y there.
        axis = std::fabs(polyDot(a, x)) > 0.999f ? TzVector{0, 1, 0, 0} : polyCross(a, x);
    }
    ZrVectorUnit(&axis);
    return {axis.x, axis.y, axis.z, 0.0f};
}

// Rodrigues' formula: v cos + (k x v) sin + k (k . v)(1 - cos). X turned about Y by 16384 gives
// (0, 0, -1).
TzVector _vlmPlacePolygonShaped::_ArbitraryRotation(const TzVector& v, const TzVector& axis,
                                                    int32_t angle)
{
    const float a = float(angle) * vlm::kANGLE_TO_RADIAN;
    const float c = std::cos(a), s = std::sin(a);
    const TzVector k = axis;
    const TzVector kv = polyCross(k, v);
    const float kd = polyDot(k, v) * (1.0f - c);
    return {v.x * c + kv.x * s + k.x * kd, v.y * c + kv.y * s + k.y * kd,
            v.z * c + kv.z * s + k.z * kd, 0.0f};
}

void _vlmPlacePolygonShaped::_Establishment(const TzVector& up, const TzVector& edge)
{
    TzVector u = up, o = edge;
    ZrVectorUnit(&u);
    ZrVectorUnit(&o);
    const TzVector yAxis = {0, 1, 0, 0};
    // Two turns build the frame: the first takes Y onto the up vector, the second takes the turned
    // X onto up x edge. Short of the opposed case, the second turn is about the up vector and so
    // keeps it. With the edge square to up, Z then lies along the edge.
    const Quaternion q1 = _TwoVectors_to_Quaternion(yAxis, u, nullptr);
    float m1[3][3];
    polyMatrix(q1, m1);
    const TzVector x1 = {m1[0][0], m1[1][0], m1[2][0], 0.0f};
    TzVector w = polyCross(u, o);
    ZrVectorUnit(&w);
    const Quaternion q2 = _TwoVectors_to_Quaternion(x1, w, &o);
    // q2 after q1.
    const Quaternion q = {q2.w * q1.x + q2.x * q1.w + q2.y * q1.z - q2.z * q1.y,
                          q2.w * q1.y - q2.x * q1.z + q2.y * q1.w + q2.z * q1.x,
                          q2.w * q1.z + q2.x * q1.y - q2.y * q1.x + q2.z * q1.w,
                          q2.w * q1.w - q2.x * q1.x - q2.y * q1.y - q2.z * q1.z};
    float m[3][3];
    polyMatrix(q, m);
    // The size of the cosine of the Y angle. Near 0 the X and Z turns share one axis and can't be
    // told apart, so the else branch sets Z to 0 and gives the whole turn to X.
    const float c = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
    float ax, ay, az;
    if (c > 1.9073486e-06f) {
        ax = std::atan2(m[1][2], m[2][2]);
        ay = std::atan2(-m[0][2], c);
        az = std::atan2(m[0][1], m[0][0]);
    } else {
        ax = std::atan2(-m[2][1], m[1][1]);
        ay = std::atan2(-m[0][2], c);
        az = 0.0f;
    }
    _rotation = {_vlkTruncS32(ax * kPOLY_RADIAN_TO_ANGLE), _vlkTruncS32(ay * kPOLY_RADIAN_TO_ANGLE),
                 _vlkTruncS32(az * kPOLY_RADIAN_TO_ANGLE)};
}

void _vlmPlacePolygonShaped::ExecCalling1st(ZrMatrix*, float)
{
    const uint32_t n = batchSize(*this), i = batchIndex(*this);
    if (n < 2)
        return;
    const VlkMomParamView& p = param();
    const bool closed = p.u32(0) != 0;
    const VlmList vertices = VlmList::at(p, 3);
    const uint32_t m = vertices.count();
    // A closed outline needs three vertices and an open one two. Below that, position and rotation
    // stay as they are.
    if (m < (closed ? 3u : 2u))
        return;
    _points.clear();
    // A closed outline repeats its first vertex at the end, so edge k runs from point k to k + 1
    // in both cases. Four vertices make 4 edges closed and 3 open.
    for (uint32_t k = 0; k <= (closed ? m : m - 1); ++k) {
        const uint32_t* w = vertices.itemRef(k % m).as<uint32_t>(kVERTEX_WORDS);
        const uint32_t z[kVERTEX_WORDS] = {};
        if (!w)
            w = z;
        _points.push_back(
            {VlmWordFloat(w, 0), VlmWordFloat(w, 1), VlmWordFloat(w, 2), int32_t(w[3]), w[4]});
    }
    const uint32_t edges = uint32_t(_points.size()) - 1;
    auto edge = [&](uint32_t e) {
        return TzVector{_points[e + 1].x - _points[e].x, _points[e + 1].y - _points[e].y,
                        _points[e + 1].z - _points[e].z, 0.0f};
    };
    auto length = [&](uint32_t e) {
        const TzVector v = edge(e);
        return std::sqrt(polyDot(v, v));
    };
    uint32_t e = 0;
    float d = 0.0f;
    if (p.u32(1) == 0) {
        float total = 0.0f;
        for (uint32_t k = 0; k < edges; ++k)
            total += length(k);
        // Even spacing by length. On a closed square of side 100 with 8 leaves, leaf 3 has D =
        // 150: edge 0 leaves 50, so it stands 50 along edge 1.
        float D = float(i) * total / float(closed ? n : n - 1);
        bool found = false;
        for (uint32_t k = 0; k < edges; ++k) {
            // Keeps the distance from the start of this edge, before its length is taken off. A
            // leaf right on a corner stays at the end of the earlier edge.
            d = D;
            D -= length(k);
            if (D <= 0.0001f) {
                e = k;
                found = true;
                break;
            }
        }
        if (!found)
            e = 0;
    } else {
        // Spacing by the leaf counts of the edges. With counts 2 and 3, leaf 3 passes edge 0
        // (before = 2) and stands a third of the way along edge 1.
        int64_t sum = 0, before = 0;
        bool found = false;
        for (uint32_t k = 0; k < edges; ++k) {
            before = sum;
            sum += _points[k].count;
            if (sum > int64_t(i)) {
                e = k;
                found = true;
                break;
            }
        }
        if (!found) {
            e = 0;
            before = sum;
        }
        const int32_t count = _points[e].count;
        // An edge of no leaves takes none along it.
        d = count > 0 ? length(e) * float(int64_t(i) - before) / float(count) : 0.0f;
    }
    // The edge vector is scaled by d and then serves as a direction, so it must not be zero: a
    // leaf on a vertex moves 0.1 along. The negated test also catches NaN.
    if (!(d >= 0.0001f))
        d = 0.1f;
    TzVector o = edge(e);
    ZrVectorUnit(&o);
    o = polyScaled(o, d);
    _position = {_points[e].x + o.x, _points[e].y + o.y, _points[e].z + o.z, 0.0f};
    const uint32_t upDirection = p.u32(2);
    // An up direction above 5 turns nothing.
    if (upDirection > 5) {
        _rotation = {0, 0, 0};
        return;
    }
    // R lies 10000 out from the leaf along +X, -X, +Y, -Y, +Z or -Z for directions 0 to 5. The two
    // crosses below keep the part of R square to the edge: direction 2 with an edge along X near
    // the origin gives an up of +Y.
    const float sign = upDirection % 2 == 0 ? 10000.0f : -10000.0f;
    TzVector R = _position;
    (upDirection < 2 ? R.x : upDirection < 4 ? R.y : R.z) += sign;
    TzVector A = polyCross(o, R);
    ZrVectorUnit(&A);
    _reference = polyScaled(A, 10.0f);
    TzVector U = polyCross(_reference, o);
    if (polyDot(U, U) <= 1.1920929e-07f)
        U = {0, 1, 0, 0};
    else
        ZrVectorUnit(&U);
    _up = polyScaled(U, 10.0f);
    TzVector facing = o;
    switch (_points[e].facing) {
    case 1:
        break;
    case 2:
        facing = _ArbitraryRotation(o, U, 16384);
        break;
    case 3:
        facing = _ArbitraryRotation(o, U, -16384);
        break;
    // Other facings, such as the 0 of an unreadable vertex, place the leaf but do not turn it.
    default:
        _rotation = {0, 0, 0};
        return;
    }
    _Establishment(_up, facing);
}

void _vlmPlacePolygonShaped::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (disabled() || !matrix)
        return;
    ZrMatrixTranslate(matrix, &_position, nullptr);
    ZrMatrixRotate(matrix, &_rotation, nullptr);
}
