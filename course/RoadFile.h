#pragma once
// The road-collision file ("2LCR"): a 64-byte header of seven (count, offset) pairs, then the
// tables, little-endian. The solver uses the tables in place, so the records below are the
// file's byte layouts; the loader checks every count, offset and index before a query reads them.
//
//     header | attributes (0) | vertices (1) | triangles (2) | table 3 | areas (4) | surfaces (5)
//            | vertex marks (6)
#include <cmath>
#include <cstddef>
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the road tables are little-endian and read in place");

namespace roadfile {

constexpr uint32_t kMagic = 0x52434C32u; // the bytes "2LCR" read as a little-endian word
constexpr uint32_t kMaxVersion = 2;      // 0, 1 and 2 read alike
constexpr size_t kHeaderBytes = 64;
constexpr int kTableCount = 7;

enum Table {
    kTABLE_ATTRIBUTE = 0, // 36-byte records, carried, never read
    kTABLE_VERTEX = 1,
    kTABLE_TRIANGLE = 2,
    kTABLE_EXTRA = 3, // a layout of the tool's own, carried, never read
    kTABLE_AREA = 4,
    kTABLE_SURFACE = 5,    // one per triangle
    kTABLE_VERTEX_MARK = 6 // one u32 per vertex
};

// Record size of each table in header order. Table 3's layout is not known to the game: only its
// offset can be checked (size 0).
constexpr size_t kRecordBytes[kTableCount] = {36, 32, 32, 0, 56, 128, 4};

// Header word offsets: magic, version, then (count, offset) of table t at 8 + 8t.
constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t countAt(int table)
{
    return 8 + 8 * size_t(table);
}
constexpr size_t offsetAt(int table)
{
    return 12 + 8 * size_t(table);
}

// Surface attribute word of a triangle.
constexpr uint16_t kATTR_WALL = 0x8000;        // entering the triangle over an edge is a wall
constexpr uint16_t kATTR_KIND_MASK = 0x00F0;   // major kind, also the one-way barrier's key
constexpr uint16_t kATTR_SURFACE_MASK = 0x000F;

enum Kind { kKIND_WALL = 0, kKIND_ROAD = 1, kKIND_GUTTER = 2, kKIND_APRON = 3, kKIND_TOP = 4,
            kKIND_BTM = 5 };

// Names of the kinds (bits 4 to 7) and surfaces (bits 0 to 3) as the attribute display spells them.
inline constexpr const char* kKindNames[16] = {
    "wall", "road", "gutter", "apron", "top", "btm", "N/A", "N/A",
    "N/A",  "N/A",  "N/A",    "N/A",   "N/A", "N/A", "N/A", "N/A",
};
inline constexpr const char* kSurfaceNames[16] = {
    "BASE",  "N/A",   "deadleaf", "N/A",  "redline", "bump", "N/A",  "N/A",
    "water", "grass", "dirt",     "mizo", "jump",    "N/A",  "hard", "soft",
};

inline const char* kindName(uint16_t attribute)
{
    return kKindNames[(attribute & kATTR_KIND_MASK) >> 4];
}
inline const char* surfaceName(uint16_t attribute)
{
    return kSurfaceNames[attribute & kATTR_SURFACE_MASK];
}

// The ten control points of a surface record's cubic patch, in stored order.
enum ControlPoint { kB300 = 0, kB030, kB003, kB210, kB120, kB021, kB012, kB102, kB201, kB111,
                    kCONTROL_POINTS };

} // namespace roadfile

// Vertex record, 32 bytes.
struct _cVertex
{
    float position[3];
    float normal[3];
    uint32_t reserved[2]; // not read
};

// Triangle record, 32 bytes. Edge k ends at vertex k: edge 0 runs v2 -> v0, edge 1 v0 -> v1,
// edge 2 v1 -> v2; neighbour k lies beyond edge k, negative at the border of the mesh.
struct _cTriangle
{
    int32_t vertex[3];
    int32_t neighbour[3];
    uint16_t reserved0; // not read
    uint16_t attribute;
    uint32_t reserved1; // not read
};

// Area record, 56 bytes: a coarse triangle of the mesh's index with the plane its road lies on
// or above (a*x + b*y + c*z + d >= 0); corners ordered like triangles, only x and z read.
struct _cArea
{
    float plane[4];
    float corner[3][3];
    int32_t startTriangle; // negative: none
};

// Surface record, 128 bytes: one triangle's cubic patch.
struct _cSurface
{
    int32_t triangle;
    float area; // signed area in the x-z plane, positive for a well-formed triangle
    float point[roadfile::kCONTROL_POINTS][3];
};

// Attribute record, 36 bytes; the game only hands out its address.
struct _cAttribute
{
    uint8_t bytes[36];
};

static_assert(sizeof(_cVertex) == 32 && sizeof(_cTriangle) == 32 && sizeof(_cArea) == 56
              && sizeof(_cSurface) == 128 && sizeof(_cAttribute) == 36);
static_assert(offsetof(_cTriangle, attribute) == 26 && offsetof(_cArea, startTriangle) == 52
              && offsetof(_cSurface, point) == 8);

namespace roadfile {

// Signed area of a triangle in the x-z plane (positive in the file's orientation).
inline float signedArea(const float p0[3], const float p1[3], const float p2[3])
{
    return 0.5f * ((p1[2] - p0[2]) * (p2[0] - p1[0]) - (p1[0] - p0[0]) * (p2[2] - p1[2]));
}

// The cubic patch over corners p[0..2] with vertex normals n[0..2]. Each edge point is pulled
// toward the corner's tangent plane by the normal's product with the unit edge, so the pull does
// not grow with the edge's length.
inline void patchControlPoints(const float p[3][3], const float n[3][3],
                               float out[kCONTROL_POINTS][3])
{
    auto edgePoint = [&](int a, int b, float* dst) {
        float e[3] = {p[b][0] - p[a][0], p[b][1] - p[a][1], p[b][2] - p[a][2]};
        const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        float w = 0.0f;
        if (length > 0.0f)
            w = (e[0] * n[a][0] + e[1] * n[a][1] + e[2] * n[a][2]) / length;
        for (int i = 0; i < 3; ++i)
            dst[i] = p[a][i] + (e[i] - w * n[a][i]) * 0.33333334f;
    };
    for (int i = 0; i < 3; ++i) {
        out[kB300][i] = p[0][i];
        out[kB030][i] = p[1][i];
        out[kB003][i] = p[2][i];
    }
    edgePoint(0, 1, out[kB210]);
    edgePoint(1, 0, out[kB120]);
    edgePoint(1, 2, out[kB021]);
    edgePoint(2, 1, out[kB012]);
    edgePoint(2, 0, out[kB102]);
    edgePoint(0, 2, out[kB201]);
    for (int i = 0; i < 3; ++i) {
        const float edges = out[kB210][i] + out[kB120][i] + out[kB021][i] + out[kB012][i]
                            + out[kB102][i] + out[kB201][i];
        out[kB111][i] = edges * 0.25f - (p[0][i] + p[1][i] + p[2][i]) * 0.16666667f;
    }
}

} // namespace roadfile
