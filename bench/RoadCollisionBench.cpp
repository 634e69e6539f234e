// One car's road and wall collision per frame on coursegen's bench road (about 100,000
// triangles, written as a road file and loaded by cCourseCollision): the road under the body and
// under each of four tyres (check) and the walls along each of four body corners' movement since
// the last frame (checkWall), the car driven along the road's centre line at 30 m/s, 60 frames a
// second, weaving across the lanes. Three ways of answering the same 9 queries of the same
// frames, timed in the same iterations (a batch of kFRAMES consecutive frames each, the drive
// carried on from one iteration to the next):
// - hinted: each probe's record kept from frame to frame, as a car keeps it;
// - reset: cInitResult before every query, so that each one scans the areas from the start;
// - brute force: every triangle tested for holding the point in x-z, the patch height evaluated
//   in those that do, the highest one not above the point kept.
// The counters are medians of per-iteration times per car-frame: hinted_us, reset_us, brute_us,
// brute_over_hinted (aim: at least 100), reset_over_hinted, and eight_cars_frame_percent, 8 cars'
// hinted queries as a share of a 60 Hz frame (aim: under 0.5%). Before timing, the whole drive is
// answered all three ways and the benchmark refuses to time answers that differ.
#include "bench/BenchFolder.h"
#include "bench/BenchRoad.h"
#include "bench/BenchStats.h"
#include "course/RoadSolver.h"
#include "course/cCourseCollision.h"
#include "course/cCrsColliResult.h"
#include "tools/coursegen/CourseGen.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using _sSerial::_sVector3d;
using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;
constexpr float kSPEED = 30.0f;                               // m/s
constexpr float kFRAME_STEP = kSPEED * float(kFRAME_SECONDS); // metres per frame
constexpr int kCARS = 8;
constexpr int kFRAMES = 16; // per iteration: the brute force takes milliseconds per frame
constexpr int kITERATIONS = 300;
// Brute force in the agreement check: every this many frames of the drive (every frame would
// take some 40 s), which still puts some 11,000 points, 8 m apart, against it.
constexpr int kCHECK_STRIDE = 16;
constexpr float kHEIGHT_TOLERANCE = 1e-3f;

// The weave across the lanes: the body corners stay within the lane strips (+-4 m).
constexpr float kWEAVE = 1.5f;
constexpr float kWEAVE_LENGTH = 150.0f;

// The probes in the car's frame: (right, up above the road's centre, forward).
constexpr int kPROBES = 9;
constexpr int kROAD_PROBES = 5; // body and tyres: check; the rest, body corners: checkWall
constexpr float kPROBE[kPROBES][3] = {
    {0.0f, 0.5f, 0.0f},                          // body
    {-0.8f, 0.3f, 1.3f},   {0.8f, 0.3f, 1.3f},   // front tyres
    {-0.8f, 0.3f, -1.3f},  {0.8f, 0.3f, -1.3f},  // rear tyres
    {-0.95f, 0.5f, 2.2f},  {0.95f, 0.5f, 2.2f},  // front corners
    {-0.95f, 0.5f, -2.2f}, {0.95f, 0.5f, -2.2f}, // rear corners
};

using FramePoints = std::array<_sVector3d, kPROBES>;

using benchstats::BenchFolder;
constexpr const char* kFOLDER_STEM = "road_collision_bench";

// The probe points of every frame of the drive along the mesh's centre column (lateral offset 0)
// from 5 m after its start to 5 m before its end, so that no probe leaves the mesh.
std::vector<FramePoints> drive(const coursegen::RoadMesh& mesh)
{
    int centre = -1;
    for (int c = 0; c < coursegen::kCOLUMNS; ++c)
        if (coursegen::kCOLUMN_OFFSET[c] == 0.0f)
            centre = c;
    const size_t rows = mesh.vertices.size() / coursegen::kCOLUMNS;
    std::vector<_sVector3d> line;
    for (size_t r = 0; centre >= 0 && r < rows; ++r) {
        const float* p = mesh.vertices[r * coursegen::kCOLUMNS + size_t(centre)].position;
        line.emplace_back(p[0], p[1], p[2]);
    }
    std::vector<FramePoints> frames;
    if (line.size() < 2)
        return frames;
    std::vector<double> along(line.size(), 0.0);
    for (size_t i = 1; i < line.size(); ++i) {
        const _sVector3d d = line[i] - line[i - 1];
        along[i] = along[i - 1] + std::sqrt(double(d.x) * d.x + double(d.z) * d.z);
    }
    constexpr double kMARGIN = 5.0;
    size_t segment = 0;
    for (double s = kMARGIN; s <= along.back() - kMARGIN; s += kFRAME_STEP) {
        // Repeated centre points (a zero-length segment) are passed over: no heading there.
        while (segment + 2 < line.size()
               && (along[segment + 1] < s || along[segment + 1] <= along[segment]))
            ++segment;
        const _sVector3d& a = line[segment];
        const _sVector3d& b = line[segment + 1];
        const double length = along[segment + 1] - along[segment];
        if (!(length > 0))
            break;
        const _sVector3d here = a + (b - a) * float((s - along[segment]) / length);
        const float fx = float((b.x - a.x) / length), fz = float((b.z - a.z) / length);
        // Right of the heading (fx, fz) is (-fz, fx).
        const float weave = kWEAVE * std::sin(float(2.0 * M_PI * s / kWEAVE_LENGTH));
        FramePoints points;
        for (int k = 0; k < kPROBES; ++k) {
            const float right = kPROBE[k][0] + weave, forward = kPROBE[k][2];
            points[size_t(k)] = {here.x - fz * right + fx * forward, here.y + kPROBE[k][1],
                                 here.z + fx * right + fz * forward};
        }
        frames.push_back(points);
    }
    return frames;
}

// The 9 records of one car.
struct Car
{
    std::array<cCrsColliResult, kPROBES> probe;
};

// Frame f's queries (f >= 1: the corners move from frame f - 1). reset: every record reset first.
// The sum of the heights found keeps the work from being dropped.
float carFrame(cCourseCollision& collision, Car& car, const std::vector<FramePoints>& frames,
               size_t f, bool reset)
{
    float sum = 0.0f;
    for (int k = 0; k < kPROBES; ++k) {
        cCrsColliResult& r = car.probe[size_t(k)];
        if (reset)
            cInitResult(&r);
        if (k < kROAD_PROBES)
            collision.check(&r, frames[f][size_t(k)]);
        else
            collision.checkWall(&r, frames[f][size_t(k)], frames[f - 1][size_t(k)]);
        sum += r.vContact.y;
    }
    return sum;
}

// ---- Brute force ----

struct BruteAnswer
{
    int triangle = -1;  // the road under the point, -1 none
    float height = 0.0f;
    int holding = 0;    // triangles holding the point in x-z
};

// (B.z - A.z)(P.x - A.x) - (B.x - A.x)(P.z - A.z) >= 0 inside the edge A -> B; edges on the
// point count as holding it, as the solver counts them.
bool insideEdge(const float* a, const float* b, float x, float z)
{
    return (b[2] - a[2]) * (x - a[0]) - (b[0] - a[0]) * (z - a[2]) >= 0.0f;
}

// The cubic patch of surface s over triangle t at (x, z), from the barycentric weights.
float patchHeight(const _cRoad& road, const _cTriangle& t, const _cSurface& s, float x, float z)
{
    using namespace roadfile;
    const float* p0 = road.pVertex[t.vertex[0]].position;
    const float* p1 = road.pVertex[t.vertex[1]].position;
    const float* p2 = road.pVertex[t.vertex[2]].position;
    const float twice = 2.0f * s.area;
    const float u = ((p2[2] - p1[2]) * (x - p1[0]) - (p2[0] - p1[0]) * (z - p1[2])) / twice;
    const float v = ((p0[2] - p2[2]) * (x - p2[0]) - (p0[0] - p2[0]) * (z - p2[2])) / twice;
    const float w = ((p1[2] - p0[2]) * (x - p0[0]) - (p1[0] - p0[0]) * (z - p0[2])) / twice;
    const auto y = [&](int c) { return s.point[c][1]; };
    return u * u * u * y(kB300) + v * v * v * y(kB030) + w * w * w * y(kB003)
           + 3.0f * (u * u * v * y(kB210) + u * v * v * y(kB120) + v * v * w * y(kB021)
                     + v * w * w * y(kB012) + u * w * w * y(kB102) + u * u * w * y(kB201))
           + 6.0f * u * v * w * y(kB111);
}

BruteAnswer bruteForce(const _cRoad& road, const _sVector3d& point)
{
    BruteAnswer answer;
    for (int i = 0; i < road.nTriangle; ++i) {
        const _cTriangle& t = road.pTriangle[i];
        const float* p0 = road.pVertex[t.vertex[0]].position;
        const float* p1 = road.pVertex[t.vertex[1]].position;
        const float* p2 = road.pVertex[t.vertex[2]].position;
        if (!insideEdge(p2, p0, point.x, point.z) || !insideEdge(p0, p1, point.x, point.z)
            || !insideEdge(p1, p2, point.x, point.z))
            continue;
        ++answer.holding;
        const float height = patchHeight(road, t, road.pSurface[i], point.x, point.z);
        if (height <= point.y && (answer.triangle < 0 || height > answer.height)) {
            answer.triangle = i;
            answer.height = height;
        }
    }
    return answer;
}

float bruteFrame(const _cRoad& road, const FramePoints& points)
{
    float sum = 0.0f;
    for (const _sVector3d& p : points)
        sum += bruteForce(road, p).height;
    return sum;
}

// ---- Agreement ----

// Why the hinted, reset and brute-force answers of the drive differ, or null when they agree.
const char* disagreement(cCourseCollision& collision, const _cRoad& road,
                         const std::vector<FramePoints>& frames)
{
    Car hinted, reset;
    for (size_t f = 1; f < frames.size(); ++f) {
        carFrame(collision, hinted, frames, f, false);
        carFrame(collision, reset, frames, f, true);
        for (int k = 0; k < kPROBES; ++k) {
            const cCrsColliResult& h = hinted.probe[size_t(k)];
            const cCrsColliResult& r = reset.probe[size_t(k)];
            if (!h.bHit || !r.bHit)
                return "a query found no road";
            if ((h.ulAttribute & roadfile::kATTR_WALL) != 0 || (r.ulAttribute & roadfile::kATTR_WALL) != 0)
                return "a corner hit a wall on a drive that keeps to the lanes";
            if (std::fabs(h.vContact.y - r.vContact.y) > kHEIGHT_TOLERANCE)
                return "hinted and reset heights differ";
            if (f % kCHECK_STRIDE != 0)
                continue;
            const BruteAnswer b = bruteForce(road, frames[f][size_t(k)]);
            if (b.triangle < 0)
                return "brute force found no road under a probe";
            if (std::fabs(h.vContact.y - b.height) > kHEIGHT_TOLERANCE)
                return "hinted and brute-force heights differ";
            if (b.holding == 1 && (h.nTriangle != b.triangle || r.nTriangle != b.triangle))
                return "hinted, reset and brute force found different triangles";
        }
    }
    return nullptr;
}

void BM_RoadCollisionCarFrame(benchmark::State& state)
{
    BenchFolder folder(kFOLDER_STEM);
    const coursegen::RoadMesh mesh = coursegen::benchRoad();
    cCourseCollision collision;
    if (const char* why = benchstats::loadBenchRoad(folder, mesh, collision)) {
        state.SkipWithError(why);
        return;
    }
    const _cRoad* road = cGetCurrentRoad();
    const std::vector<FramePoints> frames = drive(mesh);
    if (frames.size() < size_t(kFRAMES) + 1) {
        state.SkipWithError("the bench road is too short for a drive");
        return;
    }
    if (const char* why = disagreement(collision, *road, frames)) {
        state.SkipWithError(why);
        return;
    }

    Car hinted, reset;
    size_t next = 1; // the first frame of the next batch
    std::vector<double> hintedTimes, resetTimes, bruteTimes;
    float sink = 0.0f;
    for (auto _ : state) {
        // At the end of the road the car starts again, its records new.
        if (next + kFRAMES > frames.size()) {
            hinted = Car();
            next = 1;
        }
        const size_t first = next;
        next += kFRAMES;
        const Clock::time_point t0 = Clock::now();
        for (size_t f = first; f < first + kFRAMES; ++f)
            sink += carFrame(collision, hinted, frames, f, false);
        const Clock::time_point t1 = Clock::now();
        for (size_t f = first; f < first + kFRAMES; ++f)
            sink += carFrame(collision, reset, frames, f, true);
        const Clock::time_point t2 = Clock::now();
        for (size_t f = first; f < first + kFRAMES; ++f)
            sink += bruteFrame(*road, frames[f]);
        const Clock::time_point t3 = Clock::now();
        hintedTimes.push_back(secondsBetween(t0, t1) / kFRAMES);
        resetTimes.push_back(secondsBetween(t1, t2) / kFRAMES);
        bruteTimes.push_back(secondsBetween(t2, t3) / kFRAMES);
    }
    benchmark::DoNotOptimize(sink);
    const double h = median(hintedTimes), r = median(resetTimes), b = median(bruteTimes);
    state.counters["hinted_us"] = h * 1e6;
    state.counters["reset_us"] = r * 1e6;
    state.counters["brute_us"] = b * 1e6;
    state.counters["brute_over_hinted"] = h > 0 ? b / h : 0;
    state.counters["reset_over_hinted"] = h > 0 ? r / h : 0;
    state.counters["eight_cars_frame_percent"] = 100.0 * kCARS * h / kFRAME_SECONDS;
}

} // namespace

BENCHMARK(BM_RoadCollisionCarFrame)->Unit(benchmark::kMillisecond)->Iterations(kITERATIONS);
BENCHMARK_MAIN();
