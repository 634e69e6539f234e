#pragma once
// The road and wall collision solver: plain functions over one current road, the road file's
// image used in place. Everything runs in the horizontal plane (x, z) except the height, which
// comes from the cubic patch of the triangle under the point. The areas, large triangles with a
// plane each, tell which part of the mesh, and on a road over itself which level, a point is on.
//
// Per query the caller fills vPosition (and vPrevPosition) and keeps nArea and nTriangle from
// its previous query: a point that stays in its area starts its walk at last frame's triangle.
// Main thread only; nothing is locked and a query allocates nothing.
#include "course/RoadFile.h"
#include "course/cCrsColliResult.h"

#include <cstddef>
#include <cstdint>

// The current road: the file header with its offsets turned into addresses inside the image.
struct _cRoad
{
    uint32_t ulMagic;
    uint32_t ulVersion;
    int32_t nAttribute;
    const _cAttribute* pAttribute;
    int32_t nVertex;
    const _cVertex* pVertex;
    int32_t nTriangle;
    const _cTriangle* pTriangle;
    int32_t nExtra; // table 3, never read
    const void* pExtra;
    int32_t nArea;
    const _cArea* pArea;
    int32_t nSurface;
    const _cSurface* pSurface;
    int32_t nVertexAttr;
    const uint32_t* pVertexAttr;
};

// One wall walk from the movement's start to its end.
struct _cTestWallC
{
    int32_t active;
    float startX, startZ;
    float endX, endZ;
    float dx, dz;
    int32_t current;
    int32_t previous;
    int32_t hit;
    float nx, nz; // wall normal, pointing back into the triangle the walk came from
    float d;      // wall line: nx * x + nz * z + d = 0
    float t;      // the crossing lies at end + t * movement, t in [-1, 0]
};

// Module-wide state. pVertexAttr: the current road's vertex marks (one u32 per vertex; the
// diagnostic drawing's, never the solver's). _wallChkData: the kind (attribute & 0xF0) that acts
// as a one-way barrier; 0 after a road is set, 0x8000 matches no kind.
extern const uint32_t* pVertexAttr;
extern uint32_t _wallChkData;
extern const _cSurface* pSurfaceBuffer;

// The longest triangle walk: a query never visits more.
constexpr int kROAD_WALK_LIMIT = 100;

// Makes the image of `size` bytes the current road: 1. The image is refused, with the reason
// logged, unless it is 4-byte aligned, starts with "2LCR" and a version of 2 or less, every table
// lies inside it at a multiple of 4, the surface and mark counts equal the triangle and vertex
// counts, every index is in range (a negative neighbour or start triangle meaning none) and every
// surface's signed area is positive and finite: 0 and the empty road (every count 0; every query
// finds no area). The image stays the caller's and must outlive its use as the current road.
int cSetCurrentRoad(const void* image, size_t size);
// The empty road in place of image when image is the current road (its owner is freeing it).
void cReleaseRoad(const void* image);
// Null before the first cSetCurrentRoad.
_cRoad* cGetCurrentRoad();

// Records at an index of the current road; neither checks the index.
const _cSurface* cGetSurface(int index);
const _cAttribute* cGetAttribute(int index);

// The road under vPosition: 1 with normal, contact, height above the road and attribute; 0 with
// the failure reset (area and triangle -1, normal (0, 1, 0), distance 0, the code).
int cGetRoadOnly(_cResult* result);
// The movement from vPrevPosition to vPosition against walls: 1 with a wall result (attribute
// with bit 15 set) or, when no wall is crossed, the road under vPosition; 0 with the failure
// reset, whose attribute is left alone when the start is not found or nothing moved in x-z. A
// start on the edge of a wall or barrier triangle starts in a passable triangle holding it.
int cGetRoadCollision(_cResult* result);

// A surface table made anew from the triangles and vertex normals, made current; the file's own
// table is current again after cFreeSurfaceBuffer or the next road.
void cInitSurfaceBuffer();
void cFreeSurfaceBuffer();
void cColliCleanup();
void cRecalcNormalVertices();

// The steps of the queries, each usable alone.
// The area of point (hint: the last area, negative none), or -1.
int cSearchArea(int hint, const float point[3]);
// Plane value when below 0; -1 when outside the corners; else the plane value (>= 0: a match).
float cTestArea(const _cArea* area, const float point[3]);
// The triangle holding point, walking from start; -1 when the walk leaves the mesh, runs past
// kROAD_WALK_LIMIT triangles, start is out of range or no road is set.
int cSearchTriangle(int start, const float point[3]);
int cResolvePosition(_cResult* result);
int cProcessRoad(_cResult* result);
int cTestWall_Init(_cTestWallC* walk, const _cResult* result);
int cTestWall_Test(_cTestWallC* walk);
int cProcessWall(_cResult* result, const _cTestWallC* walk);
