// Fuzz target: road-collision files of any bytes, loaded through the course collision from a
// file and through the solver from memory, then road and wall queries at points taken from the
// input, at the road's vertices and between them, each with a fresh and a carried record. Then
// the same again with two side paths along the road read from it: its even and its odd vertices,
// each point marked as a guard rail (U = 1) or not by a bit of the input, so that the wall
// contacts are told apart on what the file holds. Checked: a refused file leaves the empty road,
// an answer names an area and a triangle of the road, a failure leaves the record reset, and only
// a wall that was hit is a marked one.
#include "core/nuvoset/Platform.h"
#include "course/RoadSolver.h"
#include "course/cCourseCollision.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzsupport::check;

float floatAt(const uint8_t* data, size_t size, size_t offset)
{
    if (size < 4)
        return 0.0f;
    float value;
    std::memcpy(&value, data + offset % (size - 3), 4);
    return value;
}

void expectSound(const _cResult& r, int answer)
{
    const _cRoad* road = cGetCurrentRoad();
    if (answer == 1) {
        check(r.nArea >= 0 && r.nArea < road->nArea);
        check(r.nTriangle >= 0 && r.nTriangle < road->nTriangle);
    } else {
        check(answer == 0);
        check(r.nArea == -1 && r.nTriangle == -1);
        check(r.vNormal.y == 1.0f && r.fDistance == 0.0f);
    }
}

// The files of an input, in a folder of its own that goes when the run ends.
std::string scratchFile(const char* name)
{
    static const std::string folder = fuzzsupport::scratchFolder("road_fuzz");
    return folder + "/" + name;
}

// Writes a 'P' path file of the points: "Path", the kind, the block's size and the count, then
// x, y, z, U records.
bool writeSidePath(const std::string& name, const std::vector<float>& records)
{
    const int32_t count = int32_t(records.size() / 4);
    uint8_t header[32] = {'P', 'a', 't', 'h', 'P'};
    const int32_t bytes = count * 16;
    std::memcpy(header + 8, &bytes, 4);
    std::memcpy(header + 12, &count, 4);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header
                         && std::fwrite(records.data(), 4, records.size(), file) == records.size();
    std::fclose(file);
    return written;
}

// The current road's even (left) and odd (right) vertices as side paths, at most 256 points
// each, marked by the input's bits; false when the road has too few vertices for two paths.
bool writeSidePaths(const uint8_t* data, size_t size, const std::string& left,
                    const std::string& right)
{
    const _cRoad* road = cGetCurrentRoad();
    if (road == nullptr || road->nVertex < 4 || size == 0)
        return false;
    std::vector<float> paths[2];
    for (int i = 0; i < road->nVertex && i < 512; ++i) {
        const float* p = road->pVertex[i].position;
        const bool marked = (data[size_t(i / 8) % size] >> (i % 8) & 1) != 0;
        paths[i % 2].insert(paths[i % 2].end(), {p[0], p[1], p[2], marked ? 1.0f : 0.0f});
    }
    return writeSidePath(left, paths[0]) && writeSidePath(right, paths[1]);
}

void queries(cCourseCollision& collision, const uint8_t* data, size_t size)
{
    std::vector<_sSerial::_sVector3d> points;
    for (size_t i = 0; i < 12; ++i)
        points.emplace_back(floatAt(data, size, 12 * i), floatAt(data, size, 12 * i + 4),
                            floatAt(data, size, 12 * i + 8));
    const _cRoad* road = cGetCurrentRoad();
    for (int i = 0; i < road->nVertex && i < 12; ++i) {
        const float* p = road->pVertex[i].position;
        points.emplace_back(p[0], p[1] + 1.0f, p[2]);
        if (i > 0) {
            const float* q = road->pVertex[i - 1].position;
            points.emplace_back((p[0] + q[0]) * 0.5f, p[1], (p[2] + q[2]) * 0.5f);
        }
    }
    cCrsColliResult carried;
    for (size_t i = 0; i < points.size(); ++i) {
        cCrsColliResult fresh;
        const _sSerial::_sVector3d& p = points[i];
        const _sSerial::_sVector3d& before = points[(i + 1) % points.size()];
        expectSound(fresh, collision.check(&fresh, p) ? 1 : 0);
        expectSound(carried, collision.check(&carried, p) ? 1 : 0);
        cCrsColliResult wall;
        expectSound(wall, collision.checkWall(&wall, p, before) ? 1 : 0);
        check(!wall.bMarkedWall || wall.bHit);
        expectSound(carried, collision.checkWall(&carried, before, p) ? 1 : 0);
        check(!carried.bMarkedWall || carried.bHit);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 22))
        return 0;
    static bool quiet = [] {
        std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink != nullptr)
            nuvo::Platform::setOutputStream(sink);
        return true;
    }();
    (void)quiet;

    // From memory: an aligned copy, as the course collision's buffer is.
    std::vector<uint32_t> aligned((size + 3) / 4 + 1);
    if (size > 0)
        std::memcpy(aligned.data(), data, size);
    const int accepted = cSetCurrentRoad(aligned.data(), size);
    if (!accepted) {
        check(cGetCurrentRoad()->nTriangle == 0 && cGetCurrentRoad()->nArea == 0);
        check(pVertexAttr == nullptr);
    }
    cReleaseRoad(aligned.data());

    // Through the file, as a course loads it.
    static const std::string name = scratchFile("road.bin");
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    cCourseCollision collision;
    collision.load(name.c_str(), "", "");
    // The same bytes are judged alike from memory and from the file.
    if (!accepted)
        check(cGetCurrentRoad()->nTriangle == 0 && cGetCurrentRoad()->nArea == 0);
    for (const long direction : {0L, 1L, 2L}) {
        collision.setRoadDirection(direction);
        queries(collision, data, size);
    }

    static const std::string left = scratchFile("left.pth"), right = scratchFile("right.pth");
    if (!writeSidePaths(data, size, left, right))
        return 0;
    collision.load(name.c_str(), left.c_str(), right.c_str());
    check(collision.getPath(0) != nullptr && collision.getPath(1) != nullptr);
    for (const long direction : {0L, 1L, 2L}) {
        collision.setRoadDirection(direction);
        queries(collision, data, size);
    }
    return 0;
}
