#pragma once
// Small roads for the solver and collision tests: a gently curved grid of cells split into two
// triangles each, a one-cell strip, and the areas over them; each written through the road file
// writer and kept alive while it is the current road.
#include "course/RoadSolver.h"
#include "tools/coursegen/road/RoadFileWriter.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace roadfixture {

using coursegen::RoadArea;
using coursegen::RoadMesh;
using coursegen::RoadTriangle;
using coursegen::RoadVertex;

inline float edgeValue(float ax, float az, float bx, float bz, float px, float pz)
{
    return (bz - az) * (px - ax) - (bx - ax) * (pz - az);
}

// The triangle (a, b, c) in the file's orientation (positive signed area in x-z).
inline RoadTriangle oriented(const RoadMesh& mesh, int32_t a, int32_t b, int32_t c,
                             uint16_t attribute)
{
    const float* p0 = mesh.vertices[size_t(a)].position;
    const float* p1 = mesh.vertices[size_t(b)].position;
    const float* p2 = mesh.vertices[size_t(c)].position;
    if (roadfile::signedArea(p0, p1, p2) < 0.0f)
        std::swap(b, c);
    RoadTriangle t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.attribute = attribute;
    return t;
}

// An area over the x-z triangle (a, b, c) whose plane is y = floor (the road lies above it).
inline RoadArea area(float ax, float az, float bx, float bz, float cx, float cz, float floor,
                     int32_t start)
{
    if (edgeValue(cx, cz, ax, az, bx, bz) < 0.0f) {
        std::swap(bx, cx);
        std::swap(bz, cz);
    }
    RoadArea r = {};
    r.plane[1] = 1.0f;
    r.plane[3] = -floor;
    const float corners[3][2] = {{ax, az}, {bx, bz}, {cx, cz}};
    for (int k = 0; k < 3; ++k) {
        r.corner[k][0] = corners[k][0];
        r.corner[k][1] = floor;
        r.corner[k][2] = corners[k][1];
    }
    r.startTriangle = start;
    return r;
}

struct GridSpec
{
    int cellsX = 10;
    int cellsZ = 10;
    float cell = 2.0f;
    float x0 = 0.0f, z0 = 0.0f;
    // Height of the road at (x, z); the normals follow its slope.
    std::function<float(float, float)> height = [](float x, float z) {
        return 0.3f * std::sin(0.4f * x) + 0.2f * std::cos(0.3f * z) + 0.02f * x * z;
    };
    // Attribute of the two triangles of cell (i, j).
    std::function<uint16_t(int, int)> attribute = [](int i, int j) {
        return uint16_t(0x10 | ((i * 3 + j) % 16));
    };
    // Cells left out (a notch in the mesh).
    std::set<std::pair<int, int>> holes;
    float floor = -10.0f;
};

// Triangles of cell (i, j) are 2 * (cell index among the kept cells) and the next one.
inline RoadMesh grid(const GridSpec& spec)
{
    RoadMesh mesh;
    const int nx = spec.cellsX + 1;
    for (int j = 0; j <= spec.cellsZ; ++j) {
        for (int i = 0; i <= spec.cellsX; ++i) {
            const float x = spec.x0 + float(i) * spec.cell, z = spec.z0 + float(j) * spec.cell;
            const float h = spec.height(x, z);
            const float e = 0.01f;
            const float gx = (spec.height(x + e, z) - spec.height(x - e, z)) / (2 * e);
            const float gz = (spec.height(x, z + e) - spec.height(x, z - e)) / (2 * e);
            const float length = std::sqrt(gx * gx + 1.0f + gz * gz);
            RoadVertex v = {};
            v.position[0] = x;
            v.position[1] = h;
            v.position[2] = z;
            v.normal[0] = -gx / length;
            v.normal[1] = 1.0f / length;
            v.normal[2] = -gz / length;
            v.mark = (i + j) % 5 == 0 ? 1u : 0u;
            mesh.vertices.push_back(v);
        }
    }
    for (int j = 0; j < spec.cellsZ; ++j) {
        for (int i = 0; i < spec.cellsX; ++i) {
            if (spec.holes.count({i, j}) != 0)
                continue;
            const int32_t a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
            const uint16_t attribute = spec.attribute(i, j);
            mesh.triangles.push_back(oriented(mesh, a, b, d, attribute));
            mesh.triangles.push_back(oriented(mesh, a, d, c, attribute));
        }
    }
    return mesh;
}

// Two areas that together cover the whole grid, starting at start.
inline void coverGrid(RoadMesh& mesh, const GridSpec& spec, int32_t start)
{
    const float x1 = spec.x0 + float(spec.cellsX) * spec.cell;
    const float z1 = spec.z0 + float(spec.cellsZ) * spec.cell;
    mesh.areas.push_back(area(spec.x0, spec.z0, x1, spec.z0, x1, z1, spec.floor, start));
    mesh.areas.push_back(area(spec.x0, spec.z0, x1, z1, spec.x0, z1, spec.floor, start));
}

// A road file in memory made the current road; the bytes live as long as this object.
struct Installed
{
    std::string bytes;
    int accepted = 0;

    explicit Installed(std::string file) : bytes(std::move(file))
    {
        accepted = cSetCurrentRoad(bytes.data(), bytes.size());
    }
    explicit Installed(const RoadMesh& mesh) : Installed(coursegen::writeRoadFile(mesh)) {}
    ~Installed() { cReleaseRoad(bytes.data()); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

// A fresh query record at (x, y, z).
inline _cResult at(float x, float y, float z)
{
    _cResult r = {};
    cInitResult(&r);
    r.vPosition = {x, y, z};
    r.vPrevPosition = r.vPosition;
    return r;
}

// The test's own height: the Bernstein sum of a surface record at (x, z), the weights computed
// in double from the triangle's corners.
inline double patchHeight(const _cSurface& s, double x, double z)
{
    using namespace roadfile;
    const float* p0 = s.point[kB300];
    const float* p1 = s.point[kB030];
    const float* p2 = s.point[kB003];
    const double twice = (double(p1[2]) - p0[2]) * (double(p2[0]) - p0[0])
                         - (double(p1[0]) - p0[0]) * (double(p2[2]) - p0[2]);
    const double u = ((double(p2[2]) - p1[2]) * (x - p1[0]) - (double(p2[0]) - p1[0]) * (z - p1[2]))
                     / twice;
    const double v = ((double(p0[2]) - p2[2]) * (x - p2[0]) - (double(p0[0]) - p2[0]) * (z - p2[2]))
                     / twice;
    const double w = 1.0 - u - v;
    auto y = [&](int c) { return double(s.point[c][1]); };
    return u * u * u * y(kB300) + v * v * v * y(kB030) + w * w * w * y(kB003)
           + 3 * u * u * v * y(kB210) + 3 * u * v * v * y(kB120) + 3 * v * v * w * y(kB021)
           + 3 * v * w * w * y(kB012) + 3 * u * w * w * y(kB102) + 3 * u * u * w * y(kB201)
           + 6 * u * v * w * y(kB111);
}

// Brute force: the first triangle of the current road whose x-z interior holds the point, or -1.
inline int bruteForceTriangle(float x, float z)
{
    const _cRoad* road = cGetCurrentRoad();
    for (int i = 0; i < road->nTriangle; ++i) {
        const _cTriangle& t = road->pTriangle[i];
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const float* a = road->pVertex[t.vertex[(k + 2) % 3]].position;
            const float* b = road->pVertex[t.vertex[k]].position;
            inside = edgeValue(a[0], a[2], b[0], b[2], x, z) >= 0.0f;
        }
        if (inside)
            return i;
    }
    return -1;
}

} // namespace roadfixture
