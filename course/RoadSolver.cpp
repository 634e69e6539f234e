#include "course/RoadSolver.h"

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

const uint32_t* pVertexAttr = nullptr;
uint32_t _wallChkData = 0;
const _cSurface* pSurfaceBuffer = nullptr;

namespace {

_cRoad _rc = {};
_cRoad* rc = nullptr;
const void* s_image = nullptr;               // the image _rc points into
std::vector<_cSurface> s_builtSurfaces;      // cInitSurfaceBuffer's table

constexpr float kNoBound = 3.4028235e38f;
constexpr float kMinMovement = 1.1754944e-38f; // squared horizontal length of a real movement

// (B.z - A.z)(P.x - A.x) - (B.x - A.x)(P.z - A.z): below 0 outside the edge A -> B; 0 (on the
// edge) and NaN count as inside.
inline bool outside(const float a[3], const float b[3], float x, float z)
{
    return (b[2] - a[2]) * (x - a[0]) - (b[0] - a[0]) * (z - a[2]) < 0.0f;
}

// Edge k ends at vertex k and starts at the vertex before it.
inline const float* edgeStart(const _cTriangle& t, int k)
{
    return rc->pVertex[t.vertex[(k + 2) % 3]].position;
}
inline const float* edgeEnd(const _cTriangle& t, int k)
{
    return rc->pVertex[t.vertex[k]].position;
}

void setEmptyRoad()
{
    _rc.nAttribute = _rc.nVertex = _rc.nTriangle = _rc.nExtra = 0;
    _rc.nArea = _rc.nSurface = _rc.nVertexAttr = 0;
    _rc.pAttribute = nullptr;
    _rc.pVertex = nullptr;
    _rc.pTriangle = nullptr;
    _rc.pExtra = nullptr;
    _rc.pArea = nullptr;
    _rc.pSurface = nullptr;
    _rc.pVertexAttr = nullptr;
    rc = &_rc;
    s_image = nullptr;
    // The old image may be freed next: nothing may keep pointing into it.
    pSurfaceBuffer = nullptr;
    pVertexAttr = nullptr;
    s_builtSurfaces = {};
}

int failure(_cResult* result, uint32_t code)
{
    result->nArea = -1;
    result->nTriangle = -1;
    result->vNormal = {0.0f, 1.0f, 0.0f};
    result->fDistance = 0.0f;
    result->ulAttribute = code;
    return 0;
}

// Why an image cannot be the road, or null when it can. Every count, offset and index a query
// follows is checked here once, so that the queries need no checks of their own.
const char* refusal(const uint8_t* image, size_t size, uint32_t counts[], uint32_t offsets[])
{
    using namespace roadfile;
    if (image == nullptr || size == 0)
        return "empty file";
    if (size < kHeaderBytes)
        return "shorter than its header";
    if (reinterpret_cast<uintptr_t>(image) % 4 != 0)
        return "image not 4-byte aligned";
    if (nuvo::loadLE<uint32_t>(image + kMagicAt) != kMagic)
        return "bad magic";
    if (nuvo::loadLE<uint32_t>(image + kVersionAt) > kMaxVersion)
        return "unknown version";
    for (int t = 0; t < kTableCount; ++t) {
        counts[t] = nuvo::loadLE<uint32_t>(image + countAt(t));
        offsets[t] = nuvo::loadLE<uint32_t>(image + offsetAt(t));
        if (counts[t] > uint32_t(std::numeric_limits<int32_t>::max()))
            return "a count above 2^31 - 1";
        if (offsets[t] % 4 != 0)
            return "a table offset not a multiple of 4";
        if (offsets[t] > size || uint64_t(counts[t]) * kRecordBytes[t] > size - offsets[t])
            return "a table outside the file";
    }
    if (counts[kTABLE_SURFACE] != counts[kTABLE_TRIANGLE])
        return "surface count differs from the triangle count";
    if (counts[kTABLE_VERTEX_MARK] != counts[kTABLE_VERTEX])
        return "vertex-mark count differs from the vertex count";

    const int32_t vertices = int32_t(counts[kTABLE_VERTEX]);
    const int32_t triangles = int32_t(counts[kTABLE_TRIANGLE]);
    const auto* tri = reinterpret_cast<const _cTriangle*>(image + offsets[kTABLE_TRIANGLE]);
    for (int32_t i = 0; i < triangles; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (tri[i].vertex[k] < 0 || tri[i].vertex[k] >= vertices)
                return "a vertex index out of range";
            if (tri[i].neighbour[k] >= triangles)
                return "a neighbour index out of range";
        }
    }
    const auto* area = reinterpret_cast<const _cArea*>(image + offsets[kTABLE_AREA]);
    for (uint32_t i = 0; i < counts[kTABLE_AREA]; ++i)
        if (area[i].startTriangle >= triangles)
            return "an area's start triangle out of range";
    const auto* surface = reinterpret_cast<const _cSurface*>(image + offsets[kTABLE_SURFACE]);
    for (int32_t i = 0; i < triangles; ++i) {
        if (surface[i].triangle < 0 || surface[i].triangle >= triangles)
            return "a surface's triangle index out of range";
        // The height divides by the area: zero, negative or not finite is no triangle.
        if (!(surface[i].area > 0.0f) || !std::isfinite(surface[i].area))
            return "a surface's signed area not positive and finite";
    }
    return nullptr;
}

// The triangle walk: from start toward (x, z), crossing the first edge the point lies outside
// of, never straight back over the edge just crossed.
int walk(int start, float x, float z)
{
    const _cTriangle* triangles = rc->pTriangle;
    int current = start;
    int previous = -2;
    for (int visited = 1;; ++visited) {
        const _cTriangle& t = triangles[current];
        int next = -1;
        bool crossed = false;
        for (int k = 0; k < 3; ++k) {
            if (t.neighbour[k] == previous)
                continue;
            if (outside(edgeStart(t, k), edgeEnd(t, k), x, z)) {
                next = t.neighbour[k];
                crossed = true;
                break;
            }
        }
        if (!crossed)
            return current;
        if (next < 0 || visited >= kROAD_WALK_LIMIT)
            return -1;
        previous = current;
        current = next;
    }
}

// A triangle that stops a movement entering it: a wall triangle, or one of the barrier kind.
bool blocks(int triangle)
{
    const uint16_t attribute = rc->pTriangle[triangle].attribute;
    return (attribute & roadfile::kATTR_WALL) != 0
           || (attribute & roadfile::kATTR_KIND_MASK) == _wallChkData;
}

bool holds(int triangle, float x, float z)
{
    const _cTriangle& t = rc->pTriangle[triangle];
    for (int k = 0; k < 3; ++k)
        if (outside(edgeStart(t, k), edgeEnd(t, k), x, z))
            return false;
    return true;
}

// Triangles looked at around a start on a blocking triangle's edge or corner: more than a
// corner's fan on any road the tool builds.
constexpr int kSTART_FAN_LIMIT = 16;

// The triangle a movement starts in. A point on an edge counts inside both triangles by the edge
// test, so a walk toward a start on a wall's edge line may stop on the wall's side of it, and the
// movement would then cross no edge into the wall. Of the triangles that hold the start, reached
// over edges that hold it (a corner's fan at most), the first passable one is taken.
int movementStart(int triangle, float x, float z)
{
    if (!blocks(triangle) || !std::isfinite(x) || !std::isfinite(z))
        return triangle;
    int seen[kSTART_FAN_LIMIT] = {triangle};
    int count = 1;
    for (int i = 0; i < count; ++i) {
        const _cTriangle& t = rc->pTriangle[seen[i]];
        for (int k = 0; k < 3; ++k) {
            const int next = t.neighbour[k];
            if (next < 0 || std::find(seen, seen + count, next) != seen + count
                || !holds(next, x, z))
                continue;
            if (!blocks(next))
                return next;
            if (count < kSTART_FAN_LIMIT)
                seen[count++] = next;
        }
    }
    return triangle;
}

} // namespace

int cSetCurrentRoad(const void* image, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(image);
    uint32_t counts[roadfile::kTableCount] = {};
    uint32_t offsets[roadfile::kTableCount] = {};
    if (const char* why = refusal(bytes, size, counts, offsets)) {
        nuvo::Platform::printf("[cSetCurrentRoad] road refused: %s\n", why);
        // The descriptor keeps the magic and version of the road before; only its tables go.
        setEmptyRoad();
        return 0;
    }
    using namespace roadfile;
    _rc.ulMagic = kMagic;
    _rc.ulVersion = nuvo::loadLE<uint32_t>(bytes + kVersionAt);
    auto at = [&](int table) { return bytes + offsets[table]; };
    _rc.nAttribute = int32_t(counts[kTABLE_ATTRIBUTE]);
    _rc.pAttribute = reinterpret_cast<const _cAttribute*>(at(kTABLE_ATTRIBUTE));
    _rc.nVertex = int32_t(counts[kTABLE_VERTEX]);
    _rc.pVertex = reinterpret_cast<const _cVertex*>(at(kTABLE_VERTEX));
    _rc.nTriangle = int32_t(counts[kTABLE_TRIANGLE]);
    _rc.pTriangle = reinterpret_cast<const _cTriangle*>(at(kTABLE_TRIANGLE));
    _rc.nExtra = int32_t(counts[kTABLE_EXTRA]);
    _rc.pExtra = at(kTABLE_EXTRA);
    _rc.nArea = int32_t(counts[kTABLE_AREA]);
    _rc.pArea = reinterpret_cast<const _cArea*>(at(kTABLE_AREA));
    _rc.nSurface = int32_t(counts[kTABLE_SURFACE]);
    _rc.pSurface = reinterpret_cast<const _cSurface*>(at(kTABLE_SURFACE));
    _rc.nVertexAttr = int32_t(counts[kTABLE_VERTEX_MARK]);
    _rc.pVertexAttr = reinterpret_cast<const uint32_t*>(at(kTABLE_VERTEX_MARK));
    rc = &_rc;
    s_image = image;
    s_builtSurfaces = {};
    _wallChkData = 0;
    pVertexAttr = _rc.pVertexAttr;
    pSurfaceBuffer = _rc.pSurface;
    return 1;
}

void cReleaseRoad(const void* image)
{
    if (image != nullptr && image == s_image)
        setEmptyRoad();
}

_cRoad* cGetCurrentRoad()
{
    return rc;
}

const _cSurface* cGetSurface(int index)
{
    return pSurfaceBuffer + index;
}

const _cAttribute* cGetAttribute(int index)
{
    return rc->pAttribute + index;
}

float cTestArea(const _cArea* area, const float point[3])
{
    const float value = area->plane[0] * point[0] + area->plane[1] * point[1]
                        + area->plane[2] * point[2] + area->plane[3];
    if (value < 0.0f)
        return value;
    const float x = point[0], z = point[2];
    if (outside(area->corner[2], area->corner[0], x, z)
        || outside(area->corner[0], area->corner[1], x, z)
        || outside(area->corner[1], area->corner[2], x, z))
        return -1.0f;
    return value;
}

int cSearchArea(int hint, const float point[3])
{
    if (rc == nullptr || rc->nArea <= 0)
        return -1;
    const int n = rc->nArea;
    const _cArea* areas = rc->pArea;
    if (hint < 0 || hint >= n) {
        // The lowest plane value above or on the plane: the road nearest under the point; the
        // lower index wins a tie.
        int best = -1;
        float bound = kNoBound;
        for (int i = 0; i < n; ++i) {
            const float value = cTestArea(&areas[i], point);
            if (value >= 0.0f && value < bound) {
                bound = value;
                best = i;
            }
        }
        return best;
    }
    // Neighbouring indices first, alternately below and above the hint, wrapping at both ends.
    if (cTestArea(&areas[hint], point) >= 0.0f)
        return hint;
    int lower = hint, upper = hint;
    for (int tested = 1; tested < n;) {
        lower = lower == 0 ? n - 1 : lower - 1;
        if (cTestArea(&areas[lower], point) >= 0.0f)
            return lower;
        if (++tested == n)
            break;
        upper = upper == n - 1 ? 0 : upper + 1;
        if (cTestArea(&areas[upper], point) >= 0.0f)
            return upper;
        ++tested;
    }
    return -1;
}

int cSearchTriangle(int start, const float point[3])
{
    if (rc == nullptr || start < 0 || start >= rc->nTriangle)
        return -1;
    return walk(start, point[0], point[2]);
}

int cResolvePosition(_cResult* result)
{
    if (rc == nullptr)
        return failure(result, kROAD_WALK_FAILED);
    const float point[3] = {result->vPosition.x, result->vPosition.y, result->vPosition.z};
    const int area = cSearchArea(result->nArea, point);
    if (area < 0)
        return failure(result, kROAD_NO_AREA);
    int start = result->nTriangle;
    // The record is the caller's: a cached triangle out of range is no hint.
    if (area != result->nArea || start < 0 || start >= rc->nTriangle) {
        result->nArea = area;
        start = rc->pArea[area].startTriangle;
        result->nTriangle = start;
        if (start < 0)
            return failure(result, kROAD_NO_START);
    }
    const int triangle = walk(start, point[0], point[2]);
    if (triangle < 0)
        return failure(result, kROAD_WALK_FAILED);
    result->nTriangle = triangle;
    return 1;
}

int cProcessRoad(_cResult* result)
{
    if (pSurfaceBuffer == nullptr)
        return 0;
    using namespace roadfile;
    const _cTriangle& t = rc->pTriangle[result->nTriangle];
    const _cSurface& s = pSurfaceBuffer[result->nTriangle];
    const _cVertex& v0 = rc->pVertex[t.vertex[0]];
    const _cVertex& v1 = rc->pVertex[t.vertex[1]];
    const _cVertex& v2 = rc->pVertex[t.vertex[2]];
    const float* p0 = v0.position;
    const float* p1 = v1.position;
    const float* p2 = v2.position;
    const float x = result->vPosition.x, z = result->vPosition.z;
    const float k = 0.5f / s.area;
    const float w0 = ((p2[2] - p1[2]) * (x - p1[0]) - (p2[0] - p1[0]) * (z - p1[2])) * k;
    const float w1 = ((p0[2] - p2[2]) * (x - p2[0]) - (p0[0] - p2[0]) * (z - p2[2])) * k;
    const float w2 = ((p1[2] - p0[2]) * (x - p0[0]) - (p1[0] - p0[0]) * (z - p0[2])) * k;
    auto y = [&](int c) { return s.point[c][1]; };
    const float height = w0 * w0 * w0 * y(kB300) + w1 * w1 * w1 * y(kB030) + w2 * w2 * w2 * y(kB003)
                         + 3.0f * w0 * w0 * w1 * y(kB210) + 3.0f * w0 * w1 * w1 * y(kB120)
                         + 3.0f * w1 * w1 * w2 * y(kB021) + 3.0f * w1 * w2 * w2 * y(kB012)
                         + 3.0f * w0 * w2 * w2 * y(kB102) + 3.0f * w0 * w0 * w2 * y(kB201)
                         + 6.0f * w0 * w1 * w2 * y(kB111);
    result->fDistance = result->vPosition.y - height;
    result->ulAttribute = t.attribute;
    result->vContact = {x, height, z};
    result->vNormal = {w0 * v0.normal[0] + w1 * v1.normal[0] + w2 * v2.normal[0],
                       w0 * v0.normal[1] + w1 * v1.normal[1] + w2 * v2.normal[1],
                       w0 * v0.normal[2] + w1 * v1.normal[2] + w2 * v2.normal[2]};
    return 1;
}

int cTestWall_Init(_cTestWallC* w, const _cResult* result)
{
    w->startX = result->vPrevPosition.x;
    w->startZ = result->vPrevPosition.z;
    w->endX = result->vPosition.x;
    w->endZ = result->vPosition.z;
    w->dx = w->endX - w->startX;
    w->dz = w->endZ - w->startZ;
    // No neighbour entry holds the triangle count, so the first step skips no edge.
    w->previous = rc != nullptr ? rc->nTriangle : 0;
    w->hit = 0;
    // Set only by a hit; defined here so that a copied or inspected walk holds no garbage.
    w->nx = w->nz = w->d = w->t = 0.0f;
    w->active = 0;
    w->current = -1;
    if (rc == nullptr || result->nArea < 0 || result->nArea >= rc->nArea)
        return 0;
    // The walk toward the start begins at the area's first triangle, never at the end's: a start
    // on an edge of the end's triangle would be found in it, and the movement would then cross
    // no edge at all, so one starting inside a wall band would pass through the wall.
    const int first = rc->pArea[result->nArea].startTriangle;
    const int start = first >= 0 ? walk(first, w->startX, w->startZ) : -1;
    if (start < 0 || w->dx * w->dx + w->dz * w->dz < kMinMovement)
        return 0;
    w->current = movementStart(start, w->startX, w->startZ);
    w->active = 1;
    return 1;
}

int cTestWall_Test(_cTestWallC* w)
{
    if (!w->active)
        return 1;
    const _cTriangle& t = rc->pTriangle[w->current];
    for (int k = 0; k < 3; ++k) {
        if (t.neighbour[k] == w->previous)
            continue;
        const float* v = edgeStart(t, k);
        const float* b = edgeEnd(t, k);
        const float ex = b[0] - v[0], ez = b[2] - v[2];
        const float denominator = ez * w->dx - ex * w->dz;
        const float s = ((v[0] - w->startX) * w->dz - w->dx * (v[2] - w->startZ)) / denominator;
        if (!(s >= 0.0f && s <= 1.0f))
            continue; // also NaN: parallel or degenerate
        const float c = (w->endZ - v[2]) * ex - (w->endX - v[0]) * ez;
        if (!(c > 0.0f))
            continue;
        const int next = t.neighbour[k];
        w->previous = w->current;
        w->current = next;
        if (next >= 0) {
            if (!blocks(next))
                return 0;
        }
        const float length = std::sqrt(ex * ex + ez * ez);
        w->nx = ez / length;
        w->nz = -ex / length;
        w->d = -(v[0] * w->nx + v[2] * w->nz);
        w->t = c / denominator;
        w->hit = 1;
        return 1;
    }
    return 1;
}

int cProcessWall(_cResult* result, const _cTestWallC* w)
{
    const _sSerial::_sVector3d position = result->vPosition;
    result->vNormal = {w->nx, 0.0f, w->nz};
    result->fDistance = -(w->nx * position.x + w->nz * position.z + w->d);
    result->ulAttribute = uint32_t(rc->pTriangle[result->nTriangle].attribute) | roadfile::kATTR_WALL;
    result->vContact = position - (result->vPrevPosition - position) * w->t;
    return 1;
}

int cGetRoadOnly(_cResult* result)
{
    if (!cResolvePosition(result))
        return 0;
    return cProcessRoad(result) != 0 ? 1 : 0;
}

int cGetRoadCollision(_cResult* result)
{
    if (!cResolvePosition(result))
        return 0;
    _cTestWallC w;
    if (!cTestWall_Init(&w, result))
        return failure(result, result->ulAttribute);
    int steps = 0;
    while (steps < kROAD_WALK_LIMIT && cTestWall_Test(&w) == 0)
        ++steps;
    if (w.hit)
        return cProcessWall(result, &w);
    return cProcessRoad(result) != 0 ? 1 : 0;
}

void cInitSurfaceBuffer()
{
    if (rc == nullptr)
        return;
    std::vector<_cSurface> built(size_t(rc->nTriangle));
    for (int i = 0; i < rc->nTriangle; ++i) {
        const _cTriangle& t = rc->pTriangle[i];
        float p[3][3], n[3][3];
        for (int k = 0; k < 3; ++k) {
            std::memcpy(p[k], rc->pVertex[t.vertex[k]].position, sizeof p[k]);
            std::memcpy(n[k], rc->pVertex[t.vertex[k]].normal, sizeof n[k]);
        }
        _cSurface& s = built[size_t(i)];
        s.triangle = i;
        s.area = roadfile::signedArea(p[0], p[1], p[2]);
        roadfile::patchControlPoints(p, n, s.point);
    }
    s_builtSurfaces = std::move(built);
    pSurfaceBuffer = s_builtSurfaces.data();
}

void cFreeSurfaceBuffer()
{
    if (s_builtSurfaces.empty())
        return;
    s_builtSurfaces = {};
    pSurfaceBuffer = rc != nullptr ? rc->pSurface : nullptr;
}

void cColliCleanup()
{
    cFreeSurfaceBuffer();
}

void cRecalcNormalVertices()
{
}
