// The particle side paths of a 1,000-point course (both sides, the whole files built) on
// coursegen's bench road, loaded by cCourseCollision, against the same checkWall calls in a plain
// loop: for every point and side the probes 1 to 50 units out until the first wall contact, the
// lateral vectors computed beforehand and nothing written. The centre path is 1,000 points of the
// mesh's centre column, open. Both sides run back to back in every iteration; the counters are
// medians of the per-iteration times: ours_ms, reference_ms and ratio (ours / reference; the aim
// is at most 1.2). Before timing, both are checked to make the same number of calls.
#include "bench/BenchFolder.h"
#include "bench/BenchRoad.h"
#include "bench/BenchStats.h"
#include "course/RoadSolver.h"
#include "course/cCourseCollision.h"
#include "course/cCrsColliResult.h"
#include "devtools/SidePath.h"
#include "tools/coursegen/CourseGen.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using _sSerial::_sVector3d;

constexpr int32_t kPOINTS = 1000;

struct Counted
{
    cCourseCollision* collision = nullptr;
    long calls = 0;
};

bool countedCheckWall(void* context, cCrsColliResult* result, const _sVector3d& position,
                      const _sVector3d& previous)
{
    auto* counted = static_cast<Counted*>(context);
    ++counted->calls;
    return counted->collision->checkWall(result, position, previous);
}

std::vector<_sVector3d> centreLine(const coursegen::RoadMesh& mesh)
{
    int centre = -1;
    for (int c = 0; c < coursegen::kCOLUMNS; ++c)
        if (coursegen::kCOLUMN_OFFSET[c] == 0.0f)
            centre = c;
    std::vector<_sVector3d> line;
    const size_t rows = mesh.vertices.size() / coursegen::kCOLUMNS;
    if (centre < 0 || rows < size_t(kPOINTS))
        return line;
    // Evenly spread over the road, kept off its two ends.
    for (int32_t i = 0; i < kPOINTS; ++i) {
        const size_t r = 1 + size_t(i) * (rows - 2) / size_t(kPOINTS);
        const float* p = mesh.vertices[r * coursegen::kCOLUMNS + size_t(centre)].position;
        line.emplace_back(p[0], p[1] + 0.5f, p[2]);
    }
    return line;
}

// The same probes in a plain loop; the sum of the distances keeps the work.
float plainProbes(Counted& counted, const std::vector<_sVector3d>& points,
                  const std::vector<_sVector3d>& laterals)
{
    cCrsColliResult result;
    float sum = 0.0f;
    for (int32_t side = 0; side < 2; ++side) {
        const float sign = float(2 * side - 1);
        for (size_t i = 0; i < points.size(); ++i) {
            const _sVector3d l = laterals[i] * sign;
            for (int32_t k = 1; k <= SidePath::kPROBES; ++k) {
                const bool hit = countedCheckWall(&counted, &result, points[i] + l * float(k), points[i]);
                if (hit && (result.ulAttribute & 0x8000) != 0) {
                    sum += float(k) - result.fDistance;
                    break;
                }
            }
        }
    }
    return sum;
}

void BM_SidePathsVsPlainProbes(benchmark::State& state)
{
    benchstats::BenchFolder folder("side_path_bench");
    const coursegen::RoadMesh mesh = coursegen::benchRoad();
    cCourseCollision collision;
    if (const char* why = benchstats::loadBenchRoad(folder, mesh, collision)) {
        state.SkipWithError(why);
        return;
    }
    const std::vector<_sVector3d> points = centreLine(mesh);
    if (points.size() != size_t(kPOINTS)) {
        state.SkipWithError("the bench road is too short for the path");
        return;
    }
    const SidePath::Centre centre{points.data(), kPOINTS, false};
    std::vector<_sVector3d> laterals;
    for (int32_t i = 0; i < kPOINTS; ++i)
        laterals.push_back(SidePath::lateral(centre, i));

    Counted ours{&collision, 0};
    Counted reference{&collision, 0};
    std::vector<uint8_t> left, right;
    SidePath::build(centre, 0, countedCheckWall, &ours, &left);
    SidePath::build(centre, 1, countedCheckWall, &ours, &right);
    plainProbes(reference, points, laterals);
    if (ours.calls != reference.calls || left.size() != SidePath::kHEADER_BYTES + 16u * kPOINTS) {
        state.SkipWithError("the side paths and the plain loop disagree");
        return;
    }
    state.counters["calls"] = double(ours.calls);

    float sink = 0.0f;
    const benchstats::PairedSeconds seconds = benchstats::timePaired(
        state,
        [&] {
            SidePath::build(centre, 0, countedCheckWall, &ours, &left);
            SidePath::build(centre, 1, countedCheckWall, &ours, &right);
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        },
        [&] { sink += plainProbes(reference, points, laterals); });
    benchmark::DoNotOptimize(sink);
    state.counters["ours_ms"] = seconds.ours * 1e3;
    state.counters["reference_ms"] = seconds.reference * 1e3;
    state.counters["ratio"] = seconds.reference > 0 ? seconds.ours / seconds.reference : 0;
}

} // namespace

BENCHMARK(BM_SidePathsVsPlainProbes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
