// The ghost's two costs, each against a reference in the same iterations.
//   load: cGhostResource::load of a two-car ghost of 21,600 frames (the longest a race records,
//   1.9 MB) against read() of the same file's bytes into a buffer. Counters: load_ms, read_ms,
//   load_over_read (aim: within 2).
//   get: one frame of two ghost cars near the ghost's end (the last second), each car's pose
//   through get, against a binary search over the frames' times for both cars. Counters: get_us,
//   search_us, get_over_search, get_frame_percent (aim: under 1 % of a 60 Hz frame).
// Medians of per-iteration times; the file stays in the page cache.
#include "bench/BenchStats.h"
#include "car/cGhostResource.h"
#include "carmodel/state/cCarState.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchstats::timePaired;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;
constexpr int32_t kFRAMES = 21600;

// A recorded race: both cars circling at 60 Hz race times.
struct Fixture
{
    Fixture()
    {
        char name[] = "/tmp/ghost_bench_XXXXXX";
        if (mkdtemp(name) == nullptr)
            return;
        folder = name;
        path = folder + "/race.gst";
        cGhostResource g;
        g.prepareRecording(2);
        cCarState cs;
        cs.init();
        for (int32_t f = 0; f < kFRAMES; ++f) {
            const int32_t time = int32_t((int64_t(f) * 1000) / 60);
            times.push_back(time);
            for (int32_t slot = 0; slot < 2; ++slot) {
                const float a = float(f) * 0.002f + float(slot);
                cs.position = _sSerial::_sVector3d(300.0f * std::sin(a), 0.5f * float(slot), 300.0f * std::cos(a));
                cs.yaw = a + 1.5707963f;
                cs.pitch = 0.01f * std::sin(a * 7.0f);
                cs.roll = 0.02f;
                cs.updateMatrix();
                g.set(slot, f, time, 4, cs);
            }
        }
        g.closeRecording(0, nullptr, nullptr);
        ready = g.save(path.c_str(), 0, &g.header.spec[0], &g.header.spec[1], nullptr);
        bytes = std::filesystem::file_size(path);
    }
    ~Fixture()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::string folder, path;
    std::vector<int32_t> times;
    size_t bytes = 0;
    bool ready = false;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadAgainstRead(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the ghost file could not be written");
        return;
    }
    std::vector<char> buffer(f.bytes);
    cGhostResource ghost;
    bool loaded = true;
    const benchstats::PairedSeconds s = timePaired(
        state, [&] { loaded = ghost.load(f.path.c_str()) && loaded; },
        [&] {
            const int fd = open(f.path.c_str(), O_RDONLY);
            size_t got = 0;
            while (fd >= 0 && got < buffer.size()) {
                const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            if (fd >= 0)
                close(fd);
            benchmark::DoNotOptimize(buffer.data());
        });
    if (!loaded || ghost.frameCount != kFRAMES)
        state.SkipWithError("the ghost did not load");
    state.counters["load_ms"] = s.ours * 1e3;
    state.counters["read_ms"] = s.reference * 1e3;
    state.counters["load_over_read"] = s.reference > 0 ? s.ours / s.reference : 0;
}
BENCHMARK(BM_LoadAgainstRead)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_GetNearTheEnd(benchmark::State& state)
{
    Fixture& f = fixture();
    cGhostResource ghost;
    if (!f.ready || !ghost.load(f.path.c_str())) {
        state.SkipWithError("the ghost did not load");
        return;
    }
    cCarState cars[2];
    cars[0].init();
    cars[1].init();
    const int32_t end = f.times.back();
    int32_t t = end - 1000;
    int64_t found = 0;
    const benchstats::PairedSeconds s = timePaired(
        state,
        [&] {
            t = t + 16 > end ? end - 1000 : t + 16;
            ghost.get(0, t, cars[0]);
            ghost.get(1, t, cars[1]);
            benchmark::DoNotOptimize(cars);
        },
        [&] {
            // The same interval for both cars, found by halving, then its two records read.
            for (int32_t slot = 0; slot < 2; ++slot) {
                const auto it = std::lower_bound(f.times.begin() + 1, f.times.end(), t);
                const size_t frame = size_t(it - f.times.begin());
                const RECORD* r = ghost.record(int32_t(frame), slot);
                found += r != nullptr ? r->time : 0;
            }
            benchmark::DoNotOptimize(found);
        });
    state.counters["get_us"] = s.ours * 1e6;
    state.counters["search_us"] = s.reference * 1e6;
    state.counters["get_over_search"] = s.reference > 0 ? s.ours / s.reference : 0;
    state.counters["get_frame_percent"] = s.ours / kFRAME_SECONDS * 100.0;
}
BENCHMARK(BM_GetNearTheEnd)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
