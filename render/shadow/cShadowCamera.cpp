// The shadow clippers and the light cameras' warp and fit.
#include "render/shadow/cShadowCamera.h"

#include <cmath>
#include <cstring>

#include "engine/database/sShapeHeader.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/physics/sMath2.h"
#include "render/cRendererUtility.h"

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

namespace {

// Bound for near-zero tests in this code: a determinant, squared edge lengths, and slopes and
// distances against a plane.
constexpr float kEpsilon = _sMath::EPSILON;

// Corner quads of the view frustum (corner numbers of cRendererUtility::getViewFrustum); with
// these orders the computed normal points into the frustum.
constexpr uint32_t aulVertexIndex[6][4] = {{1, 5, 7, 3}, {0, 2, 6, 4}, {0, 4, 5, 1},
                                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};

// Vectors are columns here, so the offsets stand in the fourth column and are multiplied by w.
// That lets a step be put in front of a projection before the divide by w.
_sMatrix44 translation(float x, float y, float z)
{
    _sMatrix44 m = _sMatrix44::unit;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    return m;
}

_sMatrix44 scale(float x, float y, float z)
{
    _sMatrix44 m = _sMatrix44::unit;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

// Divides by w, so w must not be 0. The warp in applyLightSpacePerspective keeps w at about 1 or
// more for the gathered casters.
_sVector3d project(const _sMatrix44& m, const _sVector4d& p)
{
    const _sVector4d q = m.transform(p);
    const float k = 1.0f / q.w;
    return {q.x * k, q.y * k, q.z * k};
}

// Plain comparisons rather than std::fmin and std::fmax, which are library calls here. A NaN
// point leaves the bound as it was.
inline float lower(float bound, float v)
{
    return v < bound ? v : bound;
}

inline float upper(float bound, float v)
{
    return v > bound ? v : bound;
}

// The inverse of an affine view: the 3x3 part by cofactors (identity when singular), then -R^-1 t.
_sMatrix44 inverseOfView(const _sMatrix34& v)
{
    const float(*a)[4] = v.m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    _sMatrix44 r = _sMatrix44::unit;
    // The cofactors go in transposed, c01 to row 1 of column 0. With a singular 3x3 part the
    // identity stays, and the loop below then gives just -t.
    if (std::fabs(det) > kEpsilon) {
        const float k = 1.0f / det;
        r.m[0][0] = c00 * k;
        r.m[1][0] = c01 * k;
        r.m[2][0] = c02 * k;
        r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
        r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
        r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
        r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
        r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
        r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    }
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * a[0][3] + r.m[i][1] * a[1][3] + r.m[i][2] * a[2][3]);
    return r;
}

} // namespace

// The 0.5 offsets multiply w, so the mapping may come before the divide: x = -2 with w = 4 gives
// 1, and 1 / 4 = 0.25, the same as -0.5 * 0.5 + 0.5.
const _sMatrix44 cShadowCamera::s_m4Proj2ShadowMap = {{{0.5f, 0.0f, 0.0f, 0.5f},
                                                       {0.0f, 0.5f, 0.0f, 0.5f},
                                                       {0.0f, 0.0f, 1.0f, 0.0f},
                                                       {0.0f, 0.0f, 0.0f, 1.0f}}};
const _sMatrix44 cShadowCamera::s_m4Proj2ShadowMap_CorrectDepth = {{{0.5f, 0.0f, 0.0f, 0.5f},
                                                                    {0.0f, 0.5f, 0.0f, 0.5f},
                                                                    {0.0f, 0.0f, 0.5f, 0.5f},
                                                                    {0.0f, 0.0f, 0.0f, 1.0f}}};
// A point with w = 1 goes to (0, 0, 0, 1), so a triangle shrinks to one point and covers no texel.
const _sMatrix44 cShadowCamera::s_m4EmptyLightProj = {{{0.0f, 0.0f, 0.0f, 0.0f},
                                                       {0.0f, 0.0f, 0.0f, 0.0f},
                                                       {0.0f, 0.0f, 0.0f, 0.0f},
                                                       {0.0f, 0.0f, 0.0f, 1.0f}}};

// Adds to the boxes already held, so a clipper that is used again needs destroy first. The matrix
// is kept by pointer and must outlive its use here; null leaves the corners in local space.
void cShadowClipper::initialize(const _sVector3d& centre, const _sVector3d& size,
                                _sMatrix34* world)
{
    m_pWorld = world;
    appendBox(centre, size * 0.5f);
}

void cShadowClipper::initialize(_sSerial::_sShapeHeader* header, _sMatrix34* world)
{
    m_pWorld = world;
    appendClipper(header);
}

// A null header adds nothing, and a clipper without corners passes through update untouched.
void cShadowClipper::appendClipper(_sSerial::_sShapeHeader* header)
{
    if (header == nullptr)
        return;
    _sVector3d centre = header->BBoxCenter;
    _sVector3d half = _sVector3d(header->BBoxSize) * 0.5f;
    // A flat box with half extents (2, 0, 3) still counts as a box. Only when none of the three is
    // positive does the cube around the sphere replace it.
    if (half.x <= 0.0f && half.y <= 0.0f && half.z <= 0.0f) {
        const _sVector4d& sphere = header->BSphere;
        centre.set(sphere.x, sphere.y, sphere.z);
        half.set(sphere.w, sphere.w, sphere.w);
    }
    appendBox(centre, half);
}

// Grows both arrays by eight corners. The old local corners are copied before their array is
// freed, while the world corners start again at zero, so update must run before they are read.
// Pointers handed out earlier by getLocalPositions and getWorldPositions are dead after this call.
void cShadowClipper::appendBox(const _sVector3d& c, const _sVector3d& s)
{
    _sVector3d* local = new _sVector3d[m_ulNumber + 8];
    for (uint32_t i = 0; i < m_ulNumber; ++i)
        local[i] = m_pLocal[i];
    _sVector3d* box = local + m_ulNumber;
    box[0] = {c.x - s.x, c.y - s.y, c.z - s.z};
    box[1] = {c.x - s.x, c.y + s.y, c.z - s.z};
    box[2] = {c.x + s.x, c.y + s.y, c.z - s.z};
    box[3] = {c.x + s.x, c.y - s.y, c.z - s.z};
    box[4] = {c.x + s.x, c.y - s.y, c.z + s.z};
    box[5] = {c.x + s.x, c.y + s.y, c.z + s.z};
    box[6] = {c.x - s.x, c.y + s.y, c.z + s.z};
    box[7] = {c.x - s.x, c.y - s.y, c.z + s.z};
    delete[] m_pLocal;
    m_pLocal = local;
    m_ulNumber += 8;
    delete[] m_pWorldPositions;
    m_pWorldPositions = new _sVector3d[m_ulNumber]();
    m_bFresh = false;
}

// Compares the matrix by value, so the owner may change it in place without telling the clipper.
void cShadowClipper::update()
{
    if (m_ulNumber == 0)
        return;
    // Exact compare: the corners are what this matrix gives them.
    if (m_bFresh && m_pWorld && std::memcmp(&m_lastWorld, m_pWorld, sizeof m_lastWorld) == 0)
        return;
    for (uint32_t i = 0; i < m_ulNumber; ++i)
        m_pWorldPositions[i] = m_pWorld ? m_pWorld->transformPoint(m_pLocal[i]) : m_pLocal[i];
    // Without a matrix the corners never count as fresh and are copied again at each call.
    m_bFresh = m_pWorld != nullptr;
    if (m_pWorld)
        m_lastWorld = *m_pWorld;
}

// May run twice, and the clipper can take boxes again afterwards. The world matrix pointer is
// kept.
void cShadowClipper::destroy()
{
    delete[] m_pLocal;
    delete[] m_pWorldPositions;
    m_pLocal = nullptr;
    m_pWorldPositions = nullptr;
    m_ulNumber = 0;
    m_bFresh = false;
}

cShadowCamera::cShadowCamera() = default;

cShadowCamera::~cShadowCamera()
{
    destroy();
}

// Frees the old arrays first, so it can be called again to change the sizes. Points are counted
// per corner: 100 casters of one box each need maxPoints of 800.
void cShadowCamera::initialize(unsigned long maxClippers, unsigned long maxPoints)
{
    destroy();
    m_ppClipper = new cShadowClipper*[maxClippers]();
    m_ulClipperCapacity = uint32_t(maxClippers);
    m_pPoints = new _sVector4d[maxPoints]();
    m_ulPointCapacity = uint32_t(maxPoints);
    m_projected.clear();
}

// Frees the pointer list but not the clippers, which belong to their owners.
void cShadowCamera::destroy()
{
    delete[] m_pPoints;
    delete[] m_ppClipper;
    m_pPoints = nullptr;
    m_ppClipper = nullptr;
    m_ulPointCapacity = m_ulPointNumber = 0;
    m_ulClipperCapacity = m_ulClipperNumber = 0;
}

// A clipper appended twice is stored twice, and its corners then weigh double in the mean and the
// principal axis of the fit.
uint32_t cShadowCamera::appendClipper(cShadowClipper* clipper)
{
    if (clipper != nullptr && m_ulClipperNumber < m_ulClipperCapacity)
        m_ppClipper[m_ulClipperNumber++] = clipper;
    return m_ulClipperNumber;
}

// Takes the normal from the edge p0-p1 and the diagonal p0-p2, and leaves out untouched when these
// are too short or point the same way. The normal is not of unit length: for a square it is sin 45
// = 0.707 long. fDistance carries the same factor, so it cancels in isIntersect.
bool cShadowCamera::calculatePlane(const _sVector3d& p0, const _sVector3d& p1,
                                   const _sVector3d& p2, const _sVector3d& p3, sQuadPlane& out)
{
    _sVector3d e1 = p1 - p0;
    _sVector3d e2 = p2 - p0;
    if (e1.lengthSquared() < kEpsilon || e2.lengthSquared() < kEpsilon)
        return false;
    e1.normalize();
    e2.normalize();
    // Written as a negation so that a NaN is refused as well.
    if (!(e1.dot(e2) < 1.0f))
        return false;
    out.vCorner[0] = p0;
    out.vCorner[1] = p1;
    out.vCorner[2] = p2;
    out.vCorner[3] = p3;
    out.vNormal = e1.cross(e2);
    out.fDistance = out.vNormal.dot(p0);
    return true;
}

// Follows the ray from point along direction to a plane whose normal faces against it. t has the
// opposite sign of the travel, so a plane ahead gives a negative t. With normal (0, 1, 0),
// distance 0, a point at y = 3 and direction (0, -1, 0), v is -1, t is -3 and the hit lies at y =
// 0.
bool cShadowCamera::isIntersect(const _sVector3d& point, const _sVector3d& direction,
                                const sQuadPlane& plane)
{
    const float v = plane.vNormal.dot(direction);
    if (!(v <= -kEpsilon))
        return false;
    const float t = (plane.fDistance - plane.vNormal.dot(point)) / -v;
    if (!(t <= -kEpsilon))
        return false;
    const _sVector3d hit = point - direction * t;
    return _sMath2::detectPointInQuad(hit, plane.vCorner[0], plane.vCorner[1], plane.vCorner[2],
                                      plane.vCorner[3]);
}

// Gathers the corners of the casters that matter, then either warps the light space or fits the
// camera as it stands. Both directions must be of unit length, as their dot product is used as a
// cosine. Having no casters is a success with the empty projection, not a refusal.
bool cShadowCamera::applyLightSpacePerspective(float distanceToNear, const _sCamera* viewCamera,
                                               _sCamera& lightCamera)
{
    if (m_ulClipperNumber == 0 || viewCamera == nullptr) {
        lightCamera.mProjection = s_m4EmptyLightProj;
        return true;
    }
    m_ulPointNumber = 0;
    const _sVector3d L = lightCamera.vDirection;
    const _sVector3d V = viewCamera->vDirection;
    const _sVector3d E = viewCamera->vEye;
    _sVector3d corner[8];
    cRendererUtility::getViewFrustum(viewCamera->mView, E, viewCamera->fFovY, viewCamera->fNear,
                                     viewCamera->fFar, viewCamera->fAspect, corner);
    sQuadPlane faces[6];
    uint32_t faceNumber = 0;
    // Keeps the faces through which light leaves the frustum. A ray that meets the convex frustum
    // must leave by one of them, so the entry faces need no test. A rejected face is overwritten
    // by the next, since faceNumber moves on only after a match.
    for (const auto& index : aulVertexIndex) {
        sQuadPlane& face = faces[faceNumber];
        if (calculatePlane(corner[index[0]], corner[index[1]], corner[index[2]], corner[index[3]],
                           face) &&
            face.vNormal.dot(L) < 0.0f)
            ++faceNumber;
    }

    const _sVector3d nearCentre = E + V * viewCamera->fNear;
    bool cutsNear = false;
    for (uint32_t c = 0; c < m_ulClipperNumber; ++c) {
        cShadowClipper* clipper = m_ppClipper[c];
        clipper->update();
        const uint32_t number = clipper->getPositionNumber();
        const _sVector3d* world = clipper->getWorldPositions();
        bool relevant = false;
        // One corner whose ray hits a face is enough, and then all corners of the caster go into
        // the fit.
        for (uint32_t k = 0; k < number && !relevant; ++k)
            for (uint32_t f = 0; f < faceNumber && !relevant; ++f)
                relevant = isIntersect(world[k], L, faces[f]);
        if (!relevant)
            continue;
        // The used count never exceeds the capacity, so the subtraction cannot wrap. With room for
        // 20 points and 16 used, a box of 8 is refused, before the view or projection is touched.
        if (number > m_ulPointCapacity - m_ulPointNumber)
            return false; // more casters than the map was sized for: the last fit stands
        for (uint32_t k = 0; k < number; ++k)
            m_pPoints[m_ulPointNumber++] = {world[k].x, world[k].y, world[k].z, 1.0f};
        // Signed distances to the near plane with opposite signs mean that the caster straddles
        // it: 2 and -0.5 multiply to -1. A corner exactly on the plane gives 0 and does not count.
        if (!cutsNear && number > 0) {
            const float first = (world[0] - nearCentre).dot(V);
            for (uint32_t k = 1; k < number && !cutsNear; ++k)
                cutsNear = (world[k] - nearCentre).dot(V) * first < 0.0f;
        }
    }
    if (m_ulPointNumber == 0) {
        lightCamera.mProjection = s_m4EmptyLightProj;
        return true;
    }
    // No warp for a straddling caster, nor for light parallel to the view, where the up vector
    // would vanish and sinGamma, a divisor below, would be 0. This path fits the view and
    // projection the light camera already holds, so they must be set beforehand.
    if (cutsNear || L.cross(V).lengthSquared() <= kEpsilon)
        return clipShadowMap(m_pPoints, m_ulPointNumber, lightCamera);

    // The part of V at right angles to L. For L = (0, -1, 0) and V = (0.6, -0.8, 0) it is (0.6, 0,
    // 0), normalised to (1, 0, 0), and sinGamma is 0.6.
    _sVector3d u = L.cross(V).cross(L);
    u = u == _sVector3d::zero ? _sVector3d::unitPY : u.normalized();
    const float cosGamma = V.dot(L);
    const float sinGamma = std::sqrt(1.0f - cosGamma * cosGamma);

    // The light looks down its negative z axis, and yAxis comes out equal to u, so the perspective
    // runs across the light and not along it.
    const _sVector3d zAxis = (-L).normalized();
    const _sVector3d xAxis = u.cross(zAxis).normalized();
    const _sVector3d yAxis = zAxis.cross(xAxis);
    float minY = 0.0f;
    float maxY = 0.0f;
    for (uint32_t i = 0; i < m_ulPointNumber; ++i) {
        const _sVector3d p(m_pPoints[i].x, m_pPoints[i].y, m_pPoints[i].z);
        const float y = yAxis.dot(p - E);
        minY = i == 0 || y < minY ? y : minY;
        maxY = i == 0 || y > maxY ? y : maxY;
    }
    // With sinGamma = 1, distanceToNear = 1 and casters spread over d = 3, zNear is 1, n is 1 +
    // sqrt(4) = 3 and f is 6.
    const float d = std::fabs(maxY - minY);
    const float zNear = distanceToNear / sinGamma;
    const float n = float((double(zNear) + std::sqrt(double((sinGamma * d + zNear) * zNear))) /
                          double(sinGamma));
    const float f = n + d;

    const _sVector3d K = E - u * (n - distanceToNear);
    _sMatrix34 view;
    const _sVector3d* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int row = 0; row < 3; ++row) {
        view.m[row][0] = axes[row]->x;
        view.m[row][1] = axes[row]->y;
        view.m[row][2] = axes[row]->z;
        view.m[row][3] = -axes[row]->dot(K);
    }
    float nearestY = 0.0f;
    for (uint32_t i = 0; i < m_ulPointNumber; ++i) {
        const _sVector3d p(m_pPoints[i].x, m_pPoints[i].y, m_pPoints[i].z);
        const float y = view.transformPoint(p).y;
        nearestY = i == 0 || y < nearestY ? y : nearestY;
    }
    // Slides the view so that the lowest caster point lies at y = 1. The projection below takes w
    // from y, so without this a point could reach w = 0 or below and break the divide.
    view.m[1][3] += 1.0f - nearestY;

    // From here on the camera is written to. If clipShadowMap then refuses, the warp's view and
    // projection stay in it, and update puts the last accepted pair back.
    lightCamera.mView = view;
    _sMatrix44& p = lightCamera.mProjection;
    p = _sMatrix44::zero;
    p.m[0][0] = 1.0f;
    // Maps y = n to -1 and y = f to 1 after the divide by w = y. With n = 2 and f = 4 the terms
    // are 3 and -8: y = 2 gives (6 - 8) / 2 = -1 and y = 4 gives (12 - 8) / 4 = 1.
    p.m[1][1] = (f + n) / (f - n);
    p.m[1][3] = -2.0f * f * n / (f - n);
    p.m[2][2] = -1.0f;
    p.m[3][1] = 1.0f;
    return clipShadowMap(m_pPoints, m_ulPointNumber, lightCamera);
}

// Projects the points, turns their longest spread onto x, and scales the result to fill the map.
// Only the projection changes, and only on success; the view must be affine and invertible because
// it is divided out at the end. No points count as success and change nothing.
bool cShadowCamera::clipShadowMap(const _sVector4d* points, unsigned long count,
                                  _sCamera& lightCamera)
{
    if (count == 0)
        return true;
    _sMatrix44 M;
    M.setMul(lightCamera.mProjection, lightCamera.mView);

    m_projected.resize(count);
    float mx = 0.0f, my = 0.0f;
    const _sVector3d first = project(M, points[0]);
    float minX = first.x, maxX = minX, minY = first.y, maxY = minY;
    for (unsigned long i = 0; i < count; ++i) {
        const _sVector3d q = project(M, points[i]);
        m_projected[i] = q;
        mx += q.x;
        my += q.y;
        minX = lower(minX, q.x);
        maxX = upper(maxX, q.x);
        minY = lower(minY, q.y);
        maxY = upper(maxY, q.y);
    }
    mx /= float(count);
    my /= float(count);
    const float cx = (minX + maxX) * 0.5f;
    const float cy = (minY + maxY) * 0.5f;
    // Brings both sides to length 1 so that the longer one does not decide the axis: x from 2 to 6
    // gives 0.25. A side without extent keeps the factor 1 instead of dividing by 0.
    const float g = maxX - minX > 0.0f ? 1.0f / (maxX - minX) : 1.0f;
    const float f = maxY - minY > 0.0f ? 1.0f / (maxY - minY) : 1.0f;

    float cxx = 0.0f, cxy = 0.0f, cyy = 0.0f;
    for (const _sVector3d& q : m_projected) {
        const float dx = g * (q.x - mx);
        const float dy = f * (q.y - my);
        cxx += dx * dx;
        cxy += dx * dy;
        cyy += dy * dy;
    }
    cxx /= float(count);
    cxy /= float(count);
    cyy /= float(count);
    const float tr = cxx + cyy;
    // Never below 0 in exact arithmetic; rounding can take it there.
    const float disc = std::fmax(tr * tr - 4.0f * (cxx * cyy - cxy * cxy), 0.0f);
    // The larger eigenvalue of the covariance matrix, the spread along the principal axis. With
    // cxx = cyy = 0.1 and cxy = 0.05, disc is 0.01 and lambda 0.15.
    const float lambda = float((double(tr) + std::sqrt(double(disc))) * 0.5);
    // Those numbers give atan(-1), a turn of -45 degrees that lays the diagonal (1, 1) on the x
    // axis. With cxy at 0 the axes already fit, and the division is avoided.
    const float theta = cxy * cxy > 0.0f ? std::atan(-(lambda - cxx) / cxy) : 0.0f;

    // Each pre adds its step after those already in M: centre, scale, mean to the origin, turn.
    // The lambda below repeats the same steps, so the two must change together.
    M.pre(translation(-cx, -cy, 0.0f));
    M.pre(scale(g, f, 1.0f));
    M.pre(translation(-(mx - cx) * g, -(my - cy) * f, 0.0f));
    const float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    _sMatrix44 R = _sMatrix44::unit;
    R.m[0][0] = cosTheta;
    R.m[0][1] = -sinTheta;
    R.m[1][0] = sinTheta;
    R.m[1][1] = cosTheta;
    M.pre(R);

    // The four steps above move x and y only and keep w, so a point projected through the new M
    // is its first projection moved by the same plane transform: x' = R (s (q - c) - (m - c) s).
    const auto moved = [&](const _sVector3d& q) {
        const float x = g * (q.x - cx) - (mx - cx) * g;
        const float y = f * (q.y - cy) - (my - cy) * f;
        return _sVector3d(cosTheta * x - sinTheta * y, sinTheta * x + cosTheta * y, q.z);
    };
    _sVector3d lo = moved(m_projected[0]);
    _sVector3d hi = lo;
    for (unsigned long i = 1; i < count; ++i) {
        const _sVector3d q = moved(m_projected[i]);
        lo.set(lower(lo.x, q.x), lower(lo.y, q.y), lower(lo.z, q.z));
        hi.set(upper(hi.x, q.x), upper(hi.y, q.y), upper(hi.z, q.z));
    }
    // The negated tests refuse a NaN extent too, and past them the divisions below have positive
    // divisors.
    if (!(hi.x - lo.x > 0.0f) || !(hi.y - lo.y > 0.0f) || !(hi.z - lo.z > 0.0f))
        return false; // a flat or degenerate fit: the last projection stands

    const float W = m_fShadowMapWidth;
    const float H = m_fShadowMapHeight;
    M.pre(translation(-(lo.x + hi.x) * 0.5f, -(lo.y + hi.y) * 0.5f, -lo.z));
    // Leaves one texel free on each side: a width of 512 gives 510 / 512, so x ends at 0.9961, and
    // a texel is 2 / 512 = 0.0039 wide.
    M.pre(scale(2.0f / (hi.x - lo.x) * (W - 2.0f) / W, 2.0f / (hi.y - lo.y) * (H - 2.0f) / H,
                1.0f / (hi.z - lo.z)));
    // M goes from world straight to clip space. Taking the view out again makes projection x view
    // equal M, which is how update multiplies them.
    lightCamera.mProjection = M * inverseOfView(lightCamera.mView);
    return true;
}

// The bias is added before the divide by w, so a caster point at w = 4 gets a quarter of it. Both
// matrices are rebuilt first, so it does not pile up from frame to frame.
void cShadowCamera::update(_sCamera* viewCamera, bool removeClippers, float depthBias)
{
    if (applyLightSpacePerspective(m_fDistanceToNear, viewCamera, *this)) {
        _sMatrix44 product;
        product.setMul(mProjection, mView);
        m_m4World2ShadowMapCorrectDepth = s_m4Proj2ShadowMap_CorrectDepth * product;
        m_m4World2ShadowMap = s_m4Proj2ShadowMap * product;
        m_m4World2ShadowMapCorrectDepth.m[2][3] += depthBias;
        m_m4World2ShadowMap.m[2][3] += depthBias;
        m_m34FittedView = mView;
        m_m4FittedProjection = mProjection;
    } else {
        // A refused fit draws the casters with the last fit, which the matrices still hold.
        mView = m_m34FittedView;
        mProjection = m_m4FittedProjection;
    }
    // Happens after a refused fit too, so with removeClippers set the casters must be appended
    // again before the next update.
    if (removeClippers)
        m_ulClipperNumber = 0;
}
