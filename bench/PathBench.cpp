// searchPointEx on a 10,000-point closed path (tests/app/PathFiles.h's loop curve) at 512
// positions up to a metre off the curve, each with a hint within 50 points of its nearest point,
// against a brute-force nearest point: a plain scan of all 10,000 points, kept as a contiguous
// std::vector of vectors, for the least squared distance. Both sides alternate within each
// iteration after one untimed run each; the counters are medians of the per-iteration times:
// ours_us, reference_us and ratio (our time / the reference's; the aim is at most 0.6, the search
// scanning half the path). Both sides are checked once to land on the same point of the path.
#include "app/cPathUtil.h"
#include "bench/BenchStats.h"
#include "tests/app/PathFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using _sSerial::_sVector3d;

constexpr int kPoints = 10000;
constexpr int kPositions = 512;

struct Probe
{
    _sVector3d position;
    long hint;
};

long bruteForceNearest(const std::vector<_sVector3d>& points, const _sVector3d& position)
{
    float best = std::numeric_limits<float>::infinity();
    long bestIndex = -1;
    const long n = long(points.size());
    for (long i = 0; i < n; ++i) {
        const float squared = (points[size_t(i)] - position).lengthSquared();
        if (squared < best) {
            best = squared;
            bestIndex = i;
        }
    }
    return bestIndex;
}

void BM_PathSearchPointExVsBruteForceNearest(benchmark::State& state)
{
    const std::vector<PATH_VERTEX> records = path_files::loopCurve(kPoints, 3);
    const path_files::Bytes bytes = path_files::pathFile(cPathUtil::kKIND_POINT, records);
    cPathUtil path;
    if (!path.loadFromMemory(bytes.data(), bytes.size())) {
        state.SkipWithError("the generated path file was refused");
        return;
    }
    std::vector<_sVector3d> points;
    for (const PATH_VERTEX& r : records)
        points.emplace_back(r.x, r.y, r.z);

    std::mt19937 random(17);
    std::uniform_real_distribution<float> anywhere(0.0f, float(kPoints));
    std::uniform_real_distribution<float> side(-1.0f, 1.0f);
    std::uniform_int_distribution<long> hintOffset(-50, 50);
    std::vector<Probe> probes;
    for (int i = 0; i < kPositions; ++i) {
        _sVector3d base;
        const float at = anywhere(random);
        path.getPointByLerp(at, base);
        // One draw per statement: the order of draws in one expression is unspecified.
        const float dx = side(random);
        const float dy = 0.5f * side(random);
        const float dz = side(random);
        const _sVector3d position = base + _sVector3d(dx, dy, dz);
        probes.push_back({position, long(at) + hintOffset(random)});
    }
    for (const Probe& probe : probes) {
        const long nearest = bruteForceNearest(points, probe.position);
        const float found = path.searchPointEx(probe.position, probe.hint, 1);
        // The position found lies on a segment next to the nearest point.
        float apart = std::fabs(found - float(nearest));
        apart = std::min(apart, float(kPoints) - apart);
        if (apart > 1.5f) {
            state.SkipWithError("the search and brute force disagree");
            return;
        }
    }

    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    double sink = 0;
    for (auto _ : state) {
        auto begin = benchstats::Clock::now();
        for (const Probe& probe : probes)
            sink += path.searchPointEx(probe.position, probe.hint, 1);
        auto end = benchstats::Clock::now();
        ourTimes.push_back(benchstats::secondsBetween(begin, end));

        begin = benchstats::Clock::now();
        for (const Probe& probe : probes)
            sink += double(bruteForceNearest(points, probe.position));
        end = benchstats::Clock::now();
        referenceTimes.push_back(benchstats::secondsBetween(begin, end));
    }
    benchmark::DoNotOptimize(sink);
    const double ourSeconds = benchstats::median(ourTimes);
    const double referenceSeconds = benchstats::median(referenceTimes);
    state.counters["ours_us"] = ourSeconds * 1e6;
    state.counters["reference_us"] = referenceSeconds * 1e6;
    state.counters["ratio"] = referenceSeconds > 0 ? ourSeconds / referenceSeconds : 0;
}

} // namespace

BENCHMARK(BM_PathSearchPointExVsBruteForceNearest)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
