#pragma once
// coursegen's bench road loaded as the current road, for the benchmarks that probe it: the mesh
// written as a road file into the benchmark's folder and read by the course collision.
#include "bench/BenchFolder.h"
#include "course/RoadSolver.h"
#include "course/cCourseCollision.h"
#include "tools/coursegen/CourseGen.h"

#include <cstdint>
#include <string>

namespace benchstats {

// Null when the file could not be written or the road was refused; the message says which.
inline const char* loadBenchRoad(const BenchFolder& folder, const coursegen::RoadMesh& mesh,
                                 cCourseCollision& collision)
{
    const std::string file = folder.path() + "/bench.col";
    std::string error;
    if (folder.path().empty() || !coursegen::writeWhole(file, coursegen::writeRoadFile(mesh), &error))
        return "the bench road file was not written";
    collision.load(file.c_str(), "", "");
    const _cRoad* road = cGetCurrentRoad();
    if (road == nullptr || road->nTriangle != int32_t(mesh.triangles.size()))
        return "the bench road was refused";
    return nullptr;
}

} // namespace benchstats
