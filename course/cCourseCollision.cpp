/*
 * Loads a road file and two side paths, makes the file's bytes the solver's current road, and
 * turns the solver's answers into hit, wall and marked-wall results. The solver reads the buffer
 * in place, so the road is released before the buffer is changed or freed. There is one current
 * road at a time, so loading through another object replaces it for this one too. checkWall takes
 * the contact from the solver and then asks the side paths which lies nearer and whether its
 * stretch is marked. The caller's result record carries the side-path position from one contact to
 * the next as the search hint.
 */
#include "course/cCourseCollision.h"

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "app/cPrimitive.h"
#include "core/nuvoset/Platform.h"
#include "course/RoadSolver.h"

#include <algorithm>
#include <cmath>

namespace {

// A path position or hint as a point index; a value that is no number or out of range (from a
// corrupt probe point) is 0 rather than an undefined conversion.
long pointIndex(float position)
{
    const float whole = std::floor(position);
    // The test is written as a negated range because comparisons with NaN are false, so NaN lands
    // here too. The limits also fit a 32-bit long.
    if (!(whole >= -2.0e9f && whole <= 2.0e9f))
        return 0;
    return long(whole);
}

float squaredDistance(const _sSerial::_sVector3d& a, const _sSerial::_sVector3d& b)
{
    const _sSerial::_sVector3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool isNear(const float point[3], const _sSerial::_sVector3d& viewpoint)
{
    const float dx = point[0] - viewpoint.x, dy = point[1] - viewpoint.y,
                dz = point[2] - viewpoint.z;
    constexpr float kRadius2 = cCourseCollision::kDRAW_RADIUS * cCourseCollision::kDRAW_RADIUS;
    // The range is a sphere cut to a flat slab: a point 10 to the side and 6 above lies within the
    // radius of 30 but fails the height limit of 5.
    return dx * dx + dy * dy + dz * dz <= kRadius2 && std::fabs(dy) <= cCourseCollision::kDRAW_HEIGHT;
}

void line(_sSceneManager* manager, uint32_t argb, const float* const* points, int count,
          bool blend)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setColor(_sSerial::_sColor8(argb));
    cPrimitive::enableAlphaBlend(blend);
    for (int i = 0; i < count; ++i)
        cPrimitive::setVertex(points[i][0], points[i][1], points[i][2]);
    cPrimitive::end(manager);
}

} // namespace

cCourseCollision::cCourseCollision() = default;

cCourseCollision::~cCourseCollision()
{
    cColliCleanup();
    // The solver must not keep reading a buffer freed here.
    cReleaseRoad(_pRoadFile.data());
    delete _apSidePath[1];
    delete _apSidePath[0];
}

void cCourseCollision::load(const char* roadFile, const char* sidePathL, const char* sidePathR)
{
    // The release must come before the clear, while the solver may still point into the old bytes.
    cReleaseRoad(_pRoadFile.data());
    _pRoadFile.clear();
    const cFileUtil::ReadResult read =
        cFileUtil::readFile(roadFile != nullptr ? roadFile : "", kMAX_ROAD_FILE_BYTES, &_pRoadFile);
    if (read != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cCourseCollision] road file %s not read (%s); empty road\n",
                               roadFile != nullptr ? roadFile : "(null)",
                               cFileUtil::describe(read));
        _pRoadFile.clear();
    }
    // An empty buffer is refused too: the empty road, on which every query finds no area.
    cSetCurrentRoad(_pRoadFile.data(), _pRoadFile.size());

    // The old paths go before the names are checked, so loading a road without side paths does not
    // keep those of the previous road.
    dropSidePaths();
    if (sidePathL == nullptr || sidePathR == nullptr || *sidePathL == '\0' || *sidePathR == '\0')
        return;
    _apSidePath[0] = new cPathUtil;
    _apSidePath[1] = new cPathUtil;
    // The flag is set only when both paths have loaded. checkWall and drawColliPoly rely on it and
    // use both pointers without a null test.
    if (_apSidePath[0]->load(sidePathL) && _apSidePath[1]->load(sidePathR)) {
        _bSidePath = true;
        return;
    }
    nuvo::Platform::printf("[cCourseCollision] side paths %s, %s not loaded; no marked walls\n",
                           sidePathL, sidePathR);
    dropSidePaths();
}

void cCourseCollision::dropSidePaths()
{
    delete _apSidePath[1];
    delete _apSidePath[0];
    _apSidePath[0] = _apSidePath[1] = nullptr;
    _bSidePath = false;
}

void cCourseCollision::setRoadDirection(long direction)
{
    // _wallChkData is not a member of this class, so the choice is not kept per collision object.
    _wallChkData = direction == 0 ? 0x40u : direction == 1 ? 0x50u : 0x8000u;
}

cPathUtil* cCourseCollision::getPath(unsigned long i) const
{
    return i < 2 ? _apSidePath[i] : nullptr;
}

bool cCourseCollision::check(cCrsColliResult* r, const _sSerial::_sVector3d& position)
{
    r->vPosition = position;
    // The previous position is set to the same point, so the record describes no movement.
    r->vPrevPosition = position;
    r->bHit = cGetRoadOnly(r) == 1;
    return r->bHit;
}

bool cCourseCollision::checkWall(cCrsColliResult* r, const _sSerial::_sVector3d& position,
                                 const _sSerial::_sVector3d& previous)
{
    r->vPosition = position;
    r->vPrevPosition = previous;
    r->bMarkedWall = false;
    // On a miss fSidePathPos keeps its value, so the hint of the last wall contact survives for
    // the next one.
    if (cGetRoadCollision(r) == 0) {
        r->bHit = false;
        return false;
    }
    r->bHit = true;
    // True means any contact, road or wall; callers tell them apart by ulAttribute. Without side
    // paths a wall is still a hit, just never a marked one.
    if ((r->ulAttribute & roadfile::kATTR_WALL) == 0 || !_bSidePath)
        return true;

    const _sSerial::_sVector3d q = r->vContact;
    const long hint = pointIndex(r->fSidePathPos);
    float tL = _apSidePath[0]->searchPointEx(q, hint, 1);
    float tR = _apSidePath[1]->searchPointEx(q, hint, 1);
    float dL = squaredDistance(q, _apSidePath[0]->getPointEx(tL));
    float dR = squaredDistance(q, _apSidePath[1]->getPointEx(tR));
    // The search sees only the half of a path around the hint, and the hint moves only at wall
    // contacts: after a long run without one the nearest point lies in the other half. A contact
    // this far from both paths is not where the hint says; the other halves decide then.
    if (std::min(dL, dR) > kSIDE_PATH_REACH * kSIDE_PATH_REACH) {
        const auto otherHalf = [&](const cPathUtil* path, float& t, float& d) {
            // The second search starts half the path away: with 1000 points and a hint of 100, at
            // point 600. Its answer replaces the first only when strictly nearer. Distances are
            // squared, so a nearer path 2 m away (4 against 9) skips this step.
            const float other = path->searchPointEx(q, hint + long(path->pointCount) / 2, 1);
            const float squared = squaredDistance(q, path->getPointEx(other));
            if (squared < d) {
                t = other;
                d = squared;
            }
        };
        otherHalf(_apSidePath[0], tL, dL);
        otherHalf(_apSidePath[1], tR, dR);
    }
    // A tie goes to the right path.
    const bool right = dR <= dL;
    const cPathUtil* path = _apSidePath[right ? 1 : 0];
    const float t = right ? tR : tL;
    // U is truncated, so values from 1 up to just below 2 count as marked. Both ends of the
    // stretch must be: for t = 41.3, points 41 and 42.
    const auto marked = [&](long point) { return std::trunc(path->getU(point)) == 1.0f; };
    if (marked(pointIndex(t)) && marked(pointIndex(t + 1.0f)))
        r->bMarkedWall = true;
    r->fSidePathPos = t;
    return true;
}

void cCourseCollision::drawColliPoly(_sSceneManager* manager, _sSerial::_sVector3d& viewpoint)
{
    const _cRoad* road = cGetCurrentRoad();
    if (road == nullptr)
        return;
    using namespace roadfile;
    if (pSurfaceBuffer != nullptr) {
        for (int i = 0; i < road->nTriangle; ++i) {
            const _cSurface& s = pSurfaceBuffer[i];
            // This one control point decides for the whole triangle, so a large triangle can be
            // left out although a corner is near.
            if (!isNear(s.point[kB111], viewpoint))
                continue;
            const bool wall = (road->pTriangle[i].attribute & kATTR_WALL) != 0;
            // The first corner is repeated as the fourth point to close the outline.
            const float* outline[4] = {s.point[kB300], s.point[kB030], s.point[kB003],
                                       s.point[kB300]};
            line(manager, wall ? 0x7FFF0000u : 0x7FFFFFFFu, outline, 4, true);
        }
    }
    for (int i = 0; i < road->nVertex; ++i) {
        const _cVertex& v = road->pVertex[i];
        if (!isNear(v.position, viewpoint))
            continue;
        const float tip[3] = {v.position[0] + 0.3f * v.normal[0], v.position[1] + 0.3f * v.normal[1],
                              v.position[2] + 0.3f * v.normal[2]};
        const float* normal[2] = {v.position, tip};
        const bool markedVertex = pVertexAttr != nullptr && pVertexAttr[i] != 0;
        line(manager, markedVertex ? 0xFFFF0000u : 0xFFFFFF00u, normal, 2, false);
    }
    if (!_bSidePath)
        return;
    // Both paths are stepped with the left path's count; the right path's indices wrap.
    for (long j = 1; j - 1 < long(_apSidePath[0]->pointCount) - 1; ++j) {
        // The colours show where a path begins and which way it runs: the first segment is black
        // (0, 0), the second blue (0, 255), and from the third on red and blue are both 255.
        const uint8_t red = uint8_t(std::clamp(255L * (j - 2), 0L, 255L));
        const uint8_t blue = uint8_t(std::clamp(255L * (j - 1), 0L, 255L));
        for (const cPathUtil* path : _apSidePath) {
            const _sSerial::_sVector3d a = path->getPoint(j - 1);
            const _sSerial::_sVector3d b = path->getPoint(j);
            const float pa[3] = {a.x, a.y, a.z};
            // Only the segment's first point is tested for range.
            if (!isNear(pa, viewpoint))
                continue;
            const float pb[3] = {b.x, b.y, b.z};
            const float* segment[2] = {pa, pb};
            line(manager, _sSerial::_sColor8(red, 0, blue, 255).color, segment, 2, false);
        }
    }
}
